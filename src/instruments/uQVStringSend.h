#pragma once
// TQVStringSend: a one-line text box and a send button; the box's text goes to one channel as
// a text command.
#include "uQVCaptioned.h"
#include "uQVFont.h"
#include "uQVKind.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Why a text cannot go out as the payload of a text command, if it cannot.
enum class TTextRefusal {
    None,
    // ";" ends the command early at the receiver, and what follows would be read as a command
    // of its own.
    Semicolon,
    // The command would be longer than a receiver takes (it counts bytes of UTF-8).
    TooLong,
};
TTextRefusal CheckTextPayload(int channel, const QString &text);

class TQVStringSend : public TQVKind<TQVStringSend, TQVCaptioned>
{
    Q_OBJECT
public:
    explicit TQVStringSend(QWidget *owner);

    static constexpr char SectionName[] = "QVSTRINGSEND";
    static void Describe(TKindSettings<TQVStringSend> &s);

    QWidget *TextFrame;
    QLineEdit *InputEdit;
    QToolButton *SendButton;
    QLabel *NameLabel;
    QImage ButtonImage; // the built-in picture "ausgang4", 120 x 120
    QImage ButtonGlyph; // ButtonImage scaled to the button
    int CaptionHeight = 0;

    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;

    // Sends the box's text (button or Enter); returns the activity shown. A text that cannot
    // be a payload is refused whatever the connection: nothing goes out, the box keeps it and
    // its tooltip says why.
    TActivity Send();

    QString EditText() const { return InputEdit->text(); }
    void SetEditText(const QString &s);
    uint32_t EditBackColor() const { return m_editBackColor; }
    void SetEditBackColor(uint32_t c);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    QFont CaptionFont() const override { return InputEdit->font(); }
    void ApplyFont(const TFontValue &f) override { ApplyFontValue(InputEdit, f); }

private:
    uint32_t m_editBackColor = 0x00FFFFFF;
};
