#pragma once
// The group "Manuelle Befehle" of the run page: "Eingang" feeds a typed frame into the decoder
// as if a device had sent it, "Ausgang" sends a typed text through the ports. Each edit acts on
// its button and on the Enter key; a thin panel above each edit hosts the activity bar.
#include <QWidget>

class QFrame;
class QLineEdit;
class QToolButton;

class TManualCommands : public QWidget
{
    Q_OBJECT
public:
    static constexpr int OutcomeForwarded = 1; // sent, or reached an instrument or the console
    static constexpr int OutcomeNotSent = 2;
    static constexpr int OutcomeRefused = 3; // received frame not forwarded

    explicit TManualCommands(QWidget *parent = nullptr);

    void BitBtnRecvSimuClick(); // manual receive
    void BitBtnSendSimuClick(); // manual send

    QFrame *PanelRecvSimu;
    QLineEdit *EditSimulateRecv;
    QToolButton *BitBtnRecvSimu;
    QFrame *PanelSendSimu;
    QLineEdit *EditSimulateSend;
    QToolButton *BitBtnSendSimu;

signals:
    // The outcome of one action, shown on host (PanelRecvSimu or PanelSendSimu).
    void OutcomeShown(QWidget *host, int outcome);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowOutcome(QWidget *host, int outcome);
};
