#pragma once
// TQVled: an LED whose face takes one of up to ten lit colours, picked by its formula's value,
// or its night colour for 0. The decoding thread only stores the value and asks the
// user-interface thread once for a new face; however fast values come, at most one such
// request is waiting.
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVFont.h"
#include "uQVLooks.h"

#include <QLabel>
#include <QPointer>
#include <array>
#include <atomic>

class TFileLoad;

class TQVled : public TQVElement
{
    Q_OBJECT
public:
    static constexpr uint32_t DefaultColors[MaxLooks + 1] = {
        0x00001122, 0x0007F113, 0x000000FF, 0x0000FFFF, 0x000080FF, 0x00FF5413,
        0x008000FF, 0x00FFFF00, 0x00008080, 0x00008000, 0x00F5F5F5};
    static constexpr uint32_t CaptionColor = 0x00808080;

    explicit TQVled(QWidget *owner);

    static TQVled *CreateNew();
    static void EEInit();
    static void FLInit(TFileLoad &loader);
    static TFLSet *Section() { return s_section; }
    static TEEListing *Listing() { return s_listing; }

    QLabel *CaptionLabel;

    // Decoding thread, DecodeLock held: stores the value and queues one face update.
    void SetValue(double v) override;
    void ResetValue() override;
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;
    TEEListing *GetListing() const override { return s_listing; }
    TQVElement *Duplicate() override;

    // Colour 0 is the night colour, 1 to 10 the lit colours; others are ignored.
    uint32_t LedColor(int index) const;
    void SetLedColor(int index, uint32_t c);
    // Reading the count also brings the colour rows and file entries in step with it.
    int ColorQty() const;
    void SetColorQty(int n);
    bool ShowName() const { return m_showName; }
    void SetShowName(bool b);
    bool ShowSource() const { return m_showSource; }
    void SetShowSource(bool b);
    TFontValue Font() const;
    void SetFont(const TFontValue &f);

    // The colour the face shows now.
    uint32_t FaceColor() const { return GetBckGndColor(); }
    // Face updates asked of the user-interface thread so far (one per burst of values).
    uint64_t FaceUpdatesQueued() const { return m_faceUpdates.load(std::memory_order_relaxed); }

signals:
    // Emitted on the decoding thread; connected queued to ApplyFace in the constructor.
    void FaceDue();

private:
    // User-interface thread: the face takes the colour of the current value.
    void ApplyFace();

    std::array<uint32_t, MaxLooks + 1> m_colors;
    int m_colorQty = 1;
    bool m_showName = false;
    bool m_showSource = false;
    uint32_t m_fontColor = CaptionColor;
    std::atomic<bool> m_faceQueued{false};
    std::atomic<uint64_t> m_faceUpdates{0};

    static inline QPointer<TEEListing> s_listing;
    static inline TFLSet *s_section = nullptr; // owned by the file loader
    static inline TLookRows s_lookRows{"QVLED", "ledColor"};
};
