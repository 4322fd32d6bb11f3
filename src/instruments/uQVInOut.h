#pragma once
// TQVInOut: an invisible relay. Its input formula is computed on every number that reaches one
// of its channels and the result goes out at once to its output channel, on the decoding
// thread; a text reaching the single input channel goes out unchanged. In edit mode it shows
// its name and both formulas; in run mode it is hidden.
#include "uQVKind.h"

#include <QLabel>
#include <QPointer>

class TEEEIntPaar;

class TQVInOut : public TQVKind<TQVInOut, TQVElement>
{
    Q_OBJECT
public:
    explicit TQVInOut(QWidget *owner);

    static constexpr char SectionName[] = "QVINOUT";
    static void Describe(TKindSettings<TQVInOut> &s);

    QLabel *NameLabel;
    QLabel *InLabel;
    QLabel *OutLabel;
    QLabel *ForwardImage;
    TQVElement *OutLine; // the output formula; a sub-element, freed with the instrument

    // Decoding thread, DecodeLock held: store, then relay when connected and both formulas
    // are compiled.
    void SetValue(double v) override;
    void SetText(const QString &s) override;
    void ResetValue() override {}
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;
    void ShowCompileState() override;

    bool ShowDenom() const { return m_showDenom; }
    void SetShowDenom(bool b);
    QString OutSource() const { return OutLine->Source; }
    void SetOutSource(const QString &s);
    bool GetHideInRun() const { return HideInRun; }
    void SetHideInRun(bool b) { HideInRun = b; }

private:
    void Relay(QChar type, const QString &payload);

    bool m_showDenom = true;

    static inline QPointer<TEEEIntPaar> s_sizeRow;
};
