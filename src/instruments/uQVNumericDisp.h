#pragma once
// TQVNumericDisp: shows its formula's result as a number with optional name, formula and unit.
// The unit also holds the drawing helpers other instruments share.
#include "uQVControls.h"
#include "uQVDrawing.h"
#include "uQVFont.h"

#include "uPropertyEditor.h"
#include <QImage>
#include <QLabel>
#include <QPointer>

class TEEListing;
class TFileLoad;


// Applies a font setting to a label or edit box (colour through the palette).
void ApplyFontValue(QWidget *w, const TFontValue &f);

class TQVNumericDisp : public TQVElement
{
    Q_OBJECT
public:
    explicit TQVNumericDisp(QWidget *owner);

    static TQVNumericDisp *CreateNew();
    static void EEInit();
    // Registers the project-file section with the loader.
    static void FLInit(TFileLoad &loader);
    static TFLSet *Section() { return s_section; }
    static TEEListing *Listing() { return s_listing; }

    QLabel *ValueLabel;
    QLabel *NameLabel;

    void UpdateDisplay() override;
    void ResetValue() override;
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;
    TEEListing *GetListing() const override { return s_listing; }
    TQVElement *Duplicate() override;

    int Decimals() const { return m_decimals; }
    void SetDecimals(int n);
    bool FixedDecimal() const { return m_fixedDecimal; }
    void SetFixedDecimal(bool b);
    QString UnitText() const { return m_unitText; }
    void SetUnitText(const QString &s);
    bool ShowName() const { return m_showName; }
    void SetShowName(bool b);
    bool ShowSource() const { return m_showSource; }
    void SetShowSource(bool b);
    bool ShowUnit() const { return m_showUnit; }
    void SetShowUnit(bool b);
    TFontValue Font() const;
    void SetFont(const TFontValue &f);

private:
    int m_decimals = 2;
    bool m_fixedDecimal = false;
    QString m_unitText;
    bool m_showName = false;
    bool m_showSource = false;
    bool m_showUnit = false;
    uint32_t m_fontColor = clDefault;

    static inline QPointer<TEEListing> s_listing;
    static inline TFLSet *s_section = nullptr; // owned by the file loader
};

constexpr int MaxUnitLength = 10;

// "Name=" and "Formel=" as shown in front of values.
QString CaptionText(const TQVElement &e, bool showName, bool showSource);
