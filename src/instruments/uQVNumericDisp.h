#pragma once
// TQVNumericDisp: shows its formula's result as a number with optional name, formula and unit.
#include "uQVCaptioned.h"
#include "uQVDrawing.h"
#include "uQVKind.h"

#include <QLabel>

class TQVNumericDisp : public TQVKind<TQVNumericDisp, TQVCaptioned>
{
    Q_OBJECT
public:
    explicit TQVNumericDisp(QWidget *owner);

    static constexpr char SectionName[] = "QVNUMERICDISP";
    static void Describe(TKindSettings<TQVNumericDisp> &s);

    QLabel *ValueLabel;
    QLabel *NameLabel;

    void UpdateDisplay() override;
    void ResetValue() override;
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;

    int Decimals() const { return m_decimals; }
    void SetDecimals(int n);
    bool FixedDecimal() const { return m_fixedDecimal; }
    void SetFixedDecimal(bool b);

protected:
    // The unit is part of the shown number.
    void UnitChanged() override { UpdateDisplay(); }
    QFont CaptionFont() const override { return ValueLabel->font(); }
    void ApplyFont(const TFontValue &f) override;

private:
    int m_decimals = 2;
    bool m_fixedDecimal = false;
};
