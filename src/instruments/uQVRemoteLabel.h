#pragma once
// TQVRemoteLabel: shows the last text received on one channel, centred and word wrapped;
// "leer" until a text arrives.
#include "uQVFont.h"
#include "uQVKind.h"

class TQVWrapLabel;

class TQVRemoteLabel : public TQVKind<TQVRemoteLabel, TQVElement>
{
    Q_OBJECT
public:
    explicit TQVRemoteLabel(QWidget *owner);

    static constexpr char SectionName[] = "QVREMOTELABEL";
    static void Describe(TKindSettings<TQVRemoteLabel> &s);

    TQVWrapLabel *ValueLabel;

    // Draws the last text; the pending flag stays, so every refresh tick redraws.
    void UpdateDisplay() override;
    void ResetValue() override;
    void Relayout() override;

    TFontValue Font() const;
    void SetFont(const TFontValue &f);

private:
    uint32_t m_fontColor = clDefault;
};

// What the text display shows before any text.
QString EmptyRemoteText();
