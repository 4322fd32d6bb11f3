/*
 * Builds two edit-and-button rows and leads a button click and the Enter key in an edit to the
 * same handler. Each handler fetches the terminal afresh from Terminal(), counts a null result as
 * a failed action, reduces what happened to one outcome code and hands it to ShowOutcome. That
 * starts the bar on the row's panel and emits OutcomeShown, so a listener also hears of actions
 * that failed.
 */
#include "uManualCommands.h"

#include "uSendAnim.h"
#include "uTerminal.h"
#include "uWireText.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int AnimPanelWidth = 125;
constexpr int AnimPanelHeight = 4;

QFrame *MakeAnimPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setFixedSize(AnimPanelWidth, AnimPanelHeight);
    return panel;
}
} // namespace

TManualCommands::TManualCommands(QWidget *parent) : QWidget(parent)
{
    PanelRecvSimu = MakeAnimPanel(this);
    EditSimulateRecv = new QLineEdit(QStringLiteral("#1F10;"), this);
    BitBtnRecvSimu = new QToolButton(this);
    BitBtnRecvSimu->setText(QStringLiteral("Eingang"));
    BitBtnRecvSimu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    PanelSendSimu = MakeAnimPanel(this);
    EditSimulateSend = new QLineEdit(QStringLiteral("#25STest;"), this);
    BitBtnSendSimu = new QToolButton(this);
    BitBtnSendSimu->setText(QStringLiteral("Ausgang"));
    BitBtnSendSimu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // The edits share the panels' width, so bar and edit line up in column 0. The filter lets this
    // widget see key presses before the edits do.
    for (QLineEdit *edit : {EditSimulateRecv, EditSimulateSend}) {
        edit->setFixedWidth(AnimPanelWidth);
        edit->installEventFilter(this);
    }

    // Created without a parent: addLayout below hands the grid to the outer layout, which then
    // owns it.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    grid->addWidget(PanelRecvSimu, 0, 0);
    grid->addWidget(EditSimulateRecv, 1, 0);
    grid->addWidget(BitBtnRecvSimu, 1, 1);
    grid->addWidget(PanelSendSimu, 2, 0);
    grid->addWidget(EditSimulateSend, 3, 0);
    grid->addWidget(BitBtnSendSimu, 3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(grid);
    auto *title = new QLabel(QStringLiteral("Manuelle Befehle"), this);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);

    connect(BitBtnRecvSimu, &QToolButton::clicked, this, &TManualCommands::BitBtnRecvSimuClick);
    connect(BitBtnSendSimu, &QToolButton::clicked, this, &TManualCommands::BitBtnSendSimuClick);
}

bool TManualCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Enter acts and is swallowed; every other key is ordinary input.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Return is the main key, Key_Enter the one on the numeric keypad; both have to be
        // tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EditSimulateRecv) {
                BitBtnRecvSimuClick();
                return true;
            }
            if (watched == EditSimulateSend) {
                BitBtnSendSimuClick();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TManualCommands::BitBtnRecvSimuClick()
{
    TTerminal *t = Terminal();
    // Text beyond MaxFrameLength characters is cut off before it is converted to wire form.
    const QString frame = EditSimulateRecv->text().left(MaxFrameLength);
    bool forwarded = false;
    if (t) // no port: no channel filter. Works connected or not.
        forwarded = t->DecodeAndRelay(TextToWire(frame), nullptr);
    // With no terminal, forwarded is still false, so the action shows as refused rather than
    // passing silently.
    ShowOutcome(PanelRecvSimu, forwarded ? OutcomeForwarded : OutcomeRefused);
    if (t)
        t->OnTimer(); // instruments that draw on the timer show the value at once
}

void TManualCommands::BitBtnSendSimuClick()
{
    TTerminal *t = Terminal();
    // Stays at "not sent" unless all three tests below succeed. They run left to right, so a null
    // terminal is not dereferenced and Send is not called while disconnected.
    int outcome = OutcomeNotSent;
    // Channel 1 is a broadcast channel: every port takes the text whatever its filter.
    if (t && t->Connected && t->Send(1, EditSimulateSend->text()))
        outcome = OutcomeForwarded;
    ShowOutcome(PanelSendSimu, outcome);
}

void TManualCommands::ShowOutcome(QWidget *host, int outcome)
{
    new TAnim(host, outcome); // removes itself with its bar when done
    emit OutcomeShown(host, outcome);
}
