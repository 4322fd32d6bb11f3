#pragma once
// TQVNumericOut: the user types a number and sends it to one channel as a number command.
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVFont.h"

class TFileLoad;

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

class TQVNumericOut : public TQVElement
{
    Q_OBJECT
public:
    explicit TQVNumericOut(QWidget *owner);

    static TQVNumericOut *CreateNew();
    static void EEInit();
    // Registers the project-file section with the loader.
    static void FLInit(TFileLoad &loader);
    static TFLSet *Section() { return s_section; }
    static TEEListing *Listing() { return s_listing; }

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
    TEEListing *GetListing() const override { return s_listing; }
    TQVElement *Duplicate() override;

    // Sends the typed text (button or Enter); returns the activity shown.
    TActivity Send();

    QString UnitText() const { return m_unitText; }
    void SetUnitText(const QString &s);
    bool ShowName() const { return m_showName; }
    void SetShowName(bool b);
    bool ShowSource() const { return m_showSource; }
    void SetShowSource(bool b);
    bool ShowUnit() const { return m_showUnit; }
    void SetShowUnit(bool b);
    bool IntOnly() const { return m_intOnly; }
    void SetIntOnly(bool b) { m_intOnly = b; }
    int UnitWidth() const { return m_unitWidth; }
    TFontValue Font() const;
    void SetFont(const TFontValue &f);

    // Whether the key filter lets a typed character into the input box.
    bool Admits(QChar c) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_unitText;
    bool m_showName = false;
    bool m_showSource = false;
    bool m_showUnit = false;
    bool m_intOnly = false;
    int m_unitWidth = 0;
    uint32_t m_fontColor = clDefault;

    static inline QPointer<TEEListing> s_listing;
    static inline TFLSet *s_section = nullptr; // owned by the file loader
};
