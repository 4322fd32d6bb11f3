#pragma once
// TQVled: an LED whose face takes one of up to ten lit colours, picked by its formula's value,
// or its night colour for 0. The decoding thread only stores the value and asks the
// user-interface thread once for a new face; however fast values come, at most one such
// request is waiting.
#include "uQVCaptioned.h"
#include "uQVFont.h"
#include "uQVKind.h"
#include "uQVLooks.h"

#include <QLabel>
#include <array>
#include <atomic>

class TQVled : public TQVKind<TQVled, TQVCaptioned>
{
    Q_OBJECT
public:
    static constexpr uint32_t DefaultColors[MaxLooks + 1] = {
        0x00001122, 0x0007F113, 0x000000FF, 0x0000FFFF, 0x000080FF, 0x00FF5413,
        0x008000FF, 0x00FFFF00, 0x00008080, 0x00008000, 0x00F5F5F5};
    static constexpr uint32_t CaptionColor = 0x00808080;

    explicit TQVled(QWidget *owner);

    static constexpr char SectionName[] = "QVLED";
    static void Describe(TKindSettings<TQVled> &s);

    QLabel *CaptionLabel;

    // Decoding thread, DecodeLock held: stores the value and queues one face update.
    void SetValue(double v) override;
    void ResetValue() override;
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;

    // Colour 0 is the night colour, 1 to 10 the lit colours; others are ignored.
    uint32_t LedColor(int index) const;
    void SetLedColor(int index, uint32_t c);
    // Reading the count also brings the colour rows and file entries in step with it.
    int ColorQty() const;
    void SetColorQty(int n);

    // The colour the face shows now.
    uint32_t FaceColor() const { return GetBckGndColor(); }
    // Face updates asked of the user-interface thread so far (one per burst of values).
    uint64_t FaceUpdatesQueued() const { return m_faceUpdates.load(std::memory_order_relaxed); }
    // Of those, the ones served (user-interface thread).
    uint64_t FaceUpdatesServed() const { return m_faceServed.load(std::memory_order_relaxed); }

protected:
    QFont CaptionFont() const override { return CaptionLabel->font(); }
    void ApplyFont(const TFontValue &f) override;

signals:
    // Emitted on the decoding thread; connected queued to ServeFace in the constructor.
    void FaceDue();

private:
    // User-interface thread: the face takes the colour of the current value.
    void ApplyFace();
    void ServeFace(); // a queued request

    std::array<uint32_t, MaxLooks + 1> m_colors;
    int m_colorQty = 1;
    std::atomic<bool> m_faceQueued{false};
    std::atomic<uint64_t> m_faceUpdates{0};
    std::atomic<uint64_t> m_faceServed{0}; // written on the user-interface thread only

    static inline TLookRows s_lookRows{"QVLED", "ledColor"};
};
