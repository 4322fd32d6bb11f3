#pragma once
// TQVNumericOut: the user types a number and sends it to one channel as a number command.
#include "uQVCaptioned.h"
#include "uQVKind.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

class TQVNumericOut : public TQVKind<TQVNumericOut, TQVCaptioned>
{
    Q_OBJECT
public:
    explicit TQVNumericOut(QWidget *owner);

    static constexpr char SectionName[] = "QVNUMERICOUT";
    static void Describe(TKindSettings<TQVNumericOut> &s);

    QLabel *UnitLabel;
    QLabel *NameLabel;
    QLineEdit *InputEdit;
    QToolButton *SendButton;
    QImage ButtonImage; // 100 x 100 source of the button picture
    QImage ButtonGlyph; // ButtonImage scaled to the button

    void ResetValue() override;
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;

    // Sends the typed text (button or Enter); returns the activity shown.
    TActivity Send();

    bool IntOnly() const { return m_intOnly; }
    void SetIntOnly(bool b) { m_intOnly = b; }
    int UnitWidth() const { return m_unitWidth; }

    // Whether the key filter lets a typed character into the input box.
    bool Admits(QChar c) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QFont CaptionFont() const override { return InputEdit->font(); }
    void ApplyFont(const TFontValue &f) override;

private:
    bool m_intOnly = false;
    int m_unitWidth = 0;
};
