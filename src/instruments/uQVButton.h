#pragma once
// TQVButton: a push button that sends 1 on a click or, in its on/off mode ("Ein-Aus-Signal"),
// 1 when pressed and 0 when the press ends.
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVFont.h"

#include <QPointer>
#include <QPushButton>

class TFileLoad;

class TQVButton : public TQVElement
{
    Q_OBJECT
public:
    explicit TQVButton(QWidget *owner);
    ~TQVButton() override;

    static TQVButton *CreateNew();
    static void EEInit();
    // Registers the project-file section with the loader.
    static void FLInit(TFileLoad &loader);
    static TFLSet *Section() { return s_section; }
    static TEEListing *Listing() { return s_listing; }

    QPushButton *ButtonControl;

    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;
    TEEListing *GetListing() const override { return s_listing; }
    TQVElement *Duplicate() override;
    // The connection is about to go: a press still held ends now, while its 0 can be sent.
    void ReleaseHeld() override { EndPress(); }

    bool ShowName() const { return m_showName; }
    void SetShowName(bool b);
    bool ShowSource() const { return m_showSource; }
    void SetShowSource(bool b);
    bool DoubleNotify() const { return m_doubleNotify; }
    void SetDoubleNotify(bool b);
    TFontValue Font() const;
    void SetFont(const TFontValue &f);

    // A press in on/off mode has sent its 1 and not yet its 0.
    bool Held() const { return m_held; }

    // The three events of the control.
    void B1MouseClick();
    void B1MouseDown();
    void B1MouseUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Ends a press in on/off mode, however it ends: sends the 0 once.
    void EndPress();

    bool m_showName = false;
    bool m_showSource = false;
    bool m_doubleNotify = false;
    bool m_held = false;
    uint32_t m_fontColor = clDefault;

    static inline QPointer<TEEListing> s_listing;
    static inline TFLSet *s_section = nullptr; // owned by the file loader
};
