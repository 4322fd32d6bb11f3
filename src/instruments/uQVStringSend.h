#pragma once
// TQVStringSend: a one-line text box and a send button; the box's text goes to one channel as
// a text command.
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVFont.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

class TFileLoad;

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

class TQVStringSend : public TQVElement
{
    Q_OBJECT
public:
    explicit TQVStringSend(QWidget *owner);

    static TQVStringSend *CreateNew();
    static void EEInit();
    // Registers the project-file section with the loader.
    static void FLInit(TFileLoad &loader);
    static TFLSet *Section() { return s_section; }
    static TEEListing *Listing() { return s_listing; }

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
    TEEListing *GetListing() const override { return s_listing; }
    TQVElement *Duplicate() override;

    // Sends the box's text (button or Enter); returns the activity shown. A text that cannot
    // be a payload is refused whatever the connection: nothing goes out, the box keeps it and
    // its tooltip says why.
    TActivity Send();

    bool ShowName() const { return m_showName; }
    void SetShowName(bool b);
    bool ShowSource() const { return m_showSource; }
    void SetShowSource(bool b);
    QString EditText() const { return InputEdit->text(); }
    void SetEditText(const QString &s);
    uint32_t EditBackColor() const { return m_editBackColor; }
    void SetEditBackColor(uint32_t c);
    TFontValue Font() const;
    void SetFont(const TFontValue &f);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_showName = false;
    bool m_showSource = false;
    uint32_t m_editBackColor = 0x00FFFFFF;
    uint32_t m_fontColor = clDefault;

    static inline QPointer<TEEListing> s_listing;
    static inline TFLSet *s_section = nullptr; // owned by the file loader
};
