#pragma once
// TQVButton: a push button that sends 1 on a click or, in its on/off mode ("Ein-Aus-Signal"),
// 1 when pressed and 0 when the press ends.
#include "uQVCaptioned.h"
#include "uQVFont.h"
#include "uQVKind.h"

#include <QPushButton>

class TQVButton : public TQVKind<TQVButton, TQVCaptioned>
{
    Q_OBJECT
public:
    explicit TQVButton(QWidget *owner);
    ~TQVButton() override;

    static constexpr char SectionName[] = "QVBUTTON";
    static void Describe(TKindSettings<TQVButton> &s);

    QPushButton *ButtonControl;

    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;
    // The connection is about to go: a press still held ends now, while its 0 can be sent.
    void ReleaseHeld() override { EndPress(); }

    bool DoubleNotify() const { return m_doubleNotify; }
    void SetDoubleNotify(bool b);

    // A press in on/off mode has sent its 1 and not yet its 0.
    bool Held() const { return m_held; }

    // The three events of the control.
    void B1MouseClick();
    void B1MouseDown();
    void B1MouseUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QFont CaptionFont() const override { return ButtonControl->font(); }
    void ApplyFont(const TFontValue &f) override;

private:
    // Ends a press in on/off mode, however it ends: sends the 0 once.
    void EndPress();

    bool m_doubleNotify = false;
    bool m_held = false;
};
