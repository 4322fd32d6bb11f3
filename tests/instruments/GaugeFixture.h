#pragma once
// A gauge instrument (analog display, bar graph) on a sheet, fed with values and made a slider
// on channel 6 the way the program does it.
#include "InstrumentEnv.h"
#include "uQVGauge.h"

#include <QImage>
#include <cstdint>
#include <gtest/gtest.h>
#include <mutex>

// The model colour ($00BBGGRR) of a pixel.
inline uint32_t PixelAt(const QImage &img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return uint32_t(qRed(p)) | (uint32_t(qGreen(p)) << 8) | (uint32_t(qBlue(p)) << 16);
}

template <class T> class TGaugeTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    T *It = nullptr;

    void SetUp() override { It = T::CreateNew(); }
    void TearDown() override { Env.Term.Connected = false; }

    // A value handed over as Decode does, then drawn as the refresh does.
    void Show(double v)
    {
        {
            std::lock_guard lock(Env.Term.DecodeLock);
            It->SetValue(v);
        }
        It->UpdateDisplay();
    }
    // Output line compiled for channel 6, terminal connected.
    void MakeSlider(int mode = TQVGauge::ModeOut)
    {
        It->SetMode(mode);
        It->OutLine->CompiledOk = true;
        It->OutLine->OutChannel = 6;
        Env.Term.Connected = true;
    }
};
