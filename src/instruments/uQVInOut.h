#pragma once
// TQVInOut: an invisible relay. Its input formula is computed on every number that reaches one
// of its channels and the result goes out at once to its output channel, on the decoding
// thread; a text reaching the single input channel goes out unchanged. In edit mode it shows
// its name and both formulas; in run mode it is hidden.
#include "uQVKind.h"
#include "uRelayGuard.h"

#include <QLabel>
#include <QPointer>

class TEEEIntPaar;

class TQVInOut : public TQVKind<TQVInOut, TQVElement>
{
    Q_OBJECT
public:
    explicit TQVInOut(QWidget *owner);
    ~TQVInOut() override;

    static constexpr char SectionName[] = "QVINOUT";
    static void Describe(TKindSettings<TQVInOut> &s);

    QLabel *NameLabel;
    QLabel *InLabel;
    QLabel *OutLabel;
    QLabel *ForwardImage;
    TQVElement *OutLine; // the output formula; a sub-element, freed with the instrument

    // Decoding thread, DecodeLock held: store, then relay when connected and both formulas
    // are compiled. A value that is no finite number, a text too long for one frame and a relay
    // that runs in a loop are not sent; the instrument shows why.
    void SetValue(double v) override;
    void SetText(const QString &s) override;
    // Connected: a relay stopped before runs again.
    void StreamStart() override;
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

    // Why the last relay was not sent, empty while none was refused since the connect.
    // User-interface thread.
    QString RelayProblem() const { return m_problem; }
    static QString RefusalText(TRelayRefusal refusal);

signals:
    // Emitted under DecodeLock on the decoding thread; queued to the user-interface thread.
    void RelayProblemDue(int refusal);

protected:
    bool event(QEvent *event) override;

private:
    void Relay(QChar type, const QString &payload);
    // DecodeLock held: the outcome of one relay; the first refusal, and a loop, are shown.
    void NoteRelay(TRelayRefusal refusal);
    void ShowRelayProblem(TRelayRefusal refusal); // user-interface thread

    TRelayGuard m_guard;                         // DecodeLock
    TRelayRefusal m_noted = TRelayRefusal::None; // DecodeLock: what was last posted
    QString m_problem;                           // user-interface thread

    bool m_showDenom = true;

    static inline QPointer<TEEEIntPaar> s_sizeRow;
};
