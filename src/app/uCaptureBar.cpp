/*
 * Runs the controls for recording frames to a file and for playing such a file back. Clicks go
 * through the toggle handlers to the writer or the replay, and UpdateState then sets the buttons
 * from what those objects report, not from what was clicked. Recording needs a connection and
 * playback is offered without one, so the two exclude each other. Until Attach has supplied the
 * objects, the handlers do nothing.
 */
#include "uCaptureBar.h"

#include "uCaptureFile.h"
#include "uCaptureWriter.h"
#include "uFileHandling.h"
#include "uReceiveClock.h"
#include "uReplay.h"
#include "uTerminal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A checkable button has already changed its look when its handler runs. A start that is refused
// or cancelled must therefore end in UpdateState, which takes the check mark back.
QToolButton *NewToggle(QWidget *parent, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setText(caption);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setFixedHeight(22);
    return b;
}

constexpr int PositionStepUs = 100'000; // the slider moves in tenths of a second
} // namespace

TCaptureBar::TCaptureBar(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 3, 4, 1);
    column->setSpacing(1);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    column->addLayout(grid, 1);

    ButtonCapture = NewToggle(this, QStringLiteral("Mitschnitt"));
    ButtonCapture->setToolTip(QStringLiteral("Schreibt alle empfangenen und gesendeten Rahmen in "
                                             "eine Datei neben dem Projekt."));
    // The name of a capture is chosen from the button's menu; a click takes the default.
    auto *menu = new QMenu(ButtonCapture);
    ActionCaptureAs = menu->addAction(QStringLiteral("Mitschnitt unter…"));
    ButtonCapture->setMenu(menu);
    ButtonCapture->setPopupMode(QToolButton::MenuButtonPopup);
    ButtonReplay = NewToggle(this, QStringLiteral("Wiedergabe"));
    ButtonReplay->setToolTip(QStringLiteral("Spielt einen Mitschnitt ab, statt zu verbinden."));
    ButtonPause = NewToggle(this, QStringLiteral("Pause"));
    SpeedBox = new QComboBox(this);
    // The number travels as item data, so the handlers do not parse the caption; 0 is the value
    // shown as "max.".
    for (int speed : TReplay::Speeds)
        SpeedBox->addItem(speed == 0 ? QStringLiteral("max.") : QStringLiteral("%1x").arg(speed),
                          speed);
    SpeedBox->setFixedHeight(22);
    Position = new QSlider(Qt::Horizontal, this);
    Position->setFixedHeight(16);
    CheckLoop = new QCheckBox(QStringLiteral("Schleife"), this);

    grid->addWidget(ButtonCapture, 0, 0);
    grid->addWidget(ButtonReplay, 0, 1);
    grid->addWidget(ButtonPause, 1, 0);
    grid->addWidget(SpeedBox, 1, 1);
    grid->addWidget(Position, 2, 0);
    grid->addWidget(CheckLoop, 2, 1);

    auto *label = new QLabel(QStringLiteral("Mitschnitt"), this);
    label->setAlignment(Qt::AlignHCenter);
    label->setStyleSheet(QStringLiteral("color: #505050;"));
    column->addWidget(label);

    connect(ButtonCapture, &QToolButton::toggled, this, &TCaptureBar::CaptureToggled);
    connect(ActionCaptureAs, &QAction::triggered, this, &TCaptureBar::CaptureAsClicked);
    connect(ButtonReplay, &QToolButton::toggled, this, &TCaptureBar::ReplayToggled);
    // UpdateState also sets this button and the speed box, hence the m_updating test: a value just
    // read from the replay must not be sent back as a command.
    connect(ButtonPause, &QToolButton::toggled, this, [this](bool on) {
        if (m_replay && !m_updating)
            m_replay->SetPaused(on);
    });
    connect(SpeedBox, &QComboBox::currentIndexChanged, this, [this] {
        if (m_replay && !m_updating)
            m_replay->SetSpeed(SpeedBox->currentData().toInt());
    });
    // Needs no such test, since UpdateState leaves this box alone.
    connect(CheckLoop, &QCheckBox::toggled, this, [this](bool on) {
        if (m_replay)
            m_replay->SetLoop(on);
    });
    // Seeks on release, so a drag causes one jump instead of many. Value 25 means 2 500 000
    // microseconds. The widening to 64 bits comes before the multiplication because a 32-bit
    // product would overflow at 21 475 steps, about 36 minutes.
    connect(Position, &QSlider::sliderReleased, this, [this] {
        if (m_replay)
            m_replay->Seek(int64_t(Position->value()) * PositionStepUs);
    });
    // Nothing is attached yet, so this disables the buttons and the slider. The speed box and the
    // loop box stay usable.
    UpdateState();
}

// Keeps the addresses of the three objects, which must therefore outlive their use here. A loop
// setting ticked earlier is handed to the replay now, as its handler had no replay to tell.
void TCaptureBar::Attach(TTerminal &terminal, TCaptureWriter &writer, TReplay &replay,
                         THooks hooks)
{
    m_terminal = &terminal;
    m_writer = &writer;
    m_replay = &replay;
    m_hooks = std::move(hooks);
    m_replay->SetLoop(CheckLoop->isChecked());
    connect(m_replay, &TReplay::Progress, this, &TCaptureBar::ShowProgress);
    UpdateState();
}

// Puts the file beside the project, or in the current directory under the program's name when
// there is no project file. Just the last suffix is dropped: "Pumpe.v2.txt" gives
// "Pumpe.v2_Mitschnitt_" and the time. The time uses hyphens because Windows allows no colons in
// file names. Two calls within one second give the same name.
QString TCaptureBar::DefaultCapturePath(const QString &projectFile, const QDateTime &when)
{
    const QFileInfo project(projectFile);
    const QString dir = projectFile.isEmpty() ? QDir::currentPath() : project.absolutePath();
    const QString base = projectFile.isEmpty() ? QStringLiteral("Quelvi") : project.completeBaseName();
    return QDir(dir).filePath(base + QStringLiteral("_Mitschnitt_") +
                              when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
                              QStringLiteral(".txt"));
}

// Without a message hook the text is dropped silently, so callers must not rely on the user having
// seen it.
void TCaptureBar::Tell(const QString &text)
{
    if (m_hooks.Dialogs && m_hooks.Dialogs->Message)
        m_hooks.Dialogs->Message(text);
}

// An empty path stands for the default name. The result tells whether the writer started; the
// reason for a refusal goes to the user through Tell, not to the caller.
bool TCaptureBar::StartCapture(const QString &path)
{
    if (!m_writer || !m_terminal)
        return false;
    // A running replay counts as not connected, the same rule UpdateState applies.
    if (!m_terminal->Connected || (m_replay && m_replay->Active())) {
        Tell(QStringLiteral("Ein Mitschnitt läuft nur, solange verbunden ist."));
        UpdateState();
        return false;
    }
    const QString file = path.isEmpty()
                             ? DefaultCapturePath(m_hooks.ProjectFile ? m_hooks.ProjectFile()
                                                                      : QString(),
                                                  QDateTime::currentDateTime())
                             : path;
    const bool ok = m_writer->Start(file, TCaptureWriter::ProjectPorts(), ReceiveClockNs());
    if (!ok)
        Tell(m_writer->Error());
    UpdateState();
    return ok;
}

void TCaptureBar::StopCapture()
{
    if (m_writer && m_writer->Running())
        EndCapture();
    UpdateState();
}

// Expects a running writer; both callers test that. It must not call UpdateState, which itself
// calls this method. A failed stop is reported in place of the count of dropped frames, so the
// user gets one message at most.
void TCaptureBar::EndCapture()
{
    if (!m_writer->Stop())
        Tell(m_writer->Error());
    else if (const uint64_t dropped = m_writer->Dropped())
        Tell(QStringLiteral("Im Mitschnitt „%1“ fehlen %2 Rahmen: Das Laufwerk kam nicht nach. "
                            "Die Datei vermerkt, wo sie fehlen.")
                 .arg(m_writer->Path())
                 .arg(dropped));
}

void TCaptureBar::CaptureToggled(bool on)
{
    if (m_updating)
        return;
    if (on)
        StartCapture();
    else
        StopCapture();
}

void TCaptureBar::CaptureAsClicked()
{
    // Refuses while a capture runs, so a second Start cannot reach the busy writer from here.
    if (!m_hooks.Dialogs || !m_hooks.Dialogs->Save || (m_writer && m_writer->Running()))
        return;
    const QString suggested =
        DefaultCapturePath(m_hooks.ProjectFile ? m_hooks.ProjectFile() : QString(),
                           QDateTime::currentDateTime());
    const std::optional<QString> path =
        m_hooks.Dialogs->Save(QStringLiteral("Mitschnitt speichern unter"), suggested,
                     QString::fromLatin1(FileFilter), QStringLiteral("txt"));
    // A cancelled dialog gives no path and changes nothing.
    if (path)
        StartCapture(*path);
}

// Shows no error itself: why is handed to the loading and starting steps, and the caller decides
// what to do with it. If nothing is attached, it returns false with why untouched.
bool TCaptureBar::StartReplay(const QString &path, int speed, QString &why)
{
    if (!m_replay || !m_terminal)
        return false;
    TCapture capture;
    if (!LoadCapture(path, capture, why)) {
        UpdateState();
        return false;
    }
    // Read now because the capture is moved into the replay on the next line and must not be used
    // afterwards.
    const bool cut = capture.CutLine;
    if (!m_replay->Start(std::move(capture), speed, why)) {
        UpdateState();
        return false;
    }
    QStringList notes;
    notes << QStringLiteral("Wiedergabe von „%1“.").arg(QFileInfo(path).fileName());
    if (cut)
        notes << QStringLiteral("Der Mitschnitt endet mitten in einer Zeile; sie fehlt.");
    if (!m_replay->UnknownPorts().isEmpty())
        notes << QStringLiteral("Schnittstellen, die das Projekt nicht hat (ohne Filter): %1")
                     .arg(m_replay->UnknownPorts().join(QStringLiteral(", ")));
    if (TTerminalObserver *o = m_terminal->Observer())
        o->ShowStatusHint(notes.join(u'\n'));
    UpdateState();
    return true;
}

void TCaptureBar::ReplayToggled(bool on)
{
    if (m_updating || !m_replay)
        return;
    if (!on) {
        m_replay->Stop();
        UpdateState();
        return;
    }
    std::optional<QString> path;
    if (m_hooks.Dialogs && m_hooks.Dialogs->Open) {
        const QString project = m_hooks.ProjectFile ? m_hooks.ProjectFile() : QString();
        path = m_hooks.Dialogs->Open(QStringLiteral("Mitschnitt wiedergeben"),
                            project.isEmpty() ? QDir::currentPath()
                                              : QFileInfo(project).absolutePath(),
                            QString::fromLatin1(FileFilter));
    }
    QString why;
    if (path && !StartReplay(*path, SpeedBox->currentData().toInt(), why))
        Tell(why);
    // Also covers the cancelled dialog, where no replay started but the click has already checked
    // the button.
    UpdateState();
}

void TCaptureBar::ShowProgress()
{
    if (!m_replay)
        return;
    // While the user holds the handle, progress leaves it alone, or it would jump away from the
    // pointer. The maximum is set before the value because a slider clamps values to its range. 12
    // 340 000 microseconds show as step 123.
    if (m_replay->Active() && !Position->isSliderDown()) {
        const QSignalBlocker block(Position);
        Position->setMaximum(int(m_replay->Length() / PositionStepUs));
        Position->setValue(int(m_replay->Position() / PositionStepUs));
    }
    // Catches a replay that started or ended without a click here. Comparing first avoids a full
    // refresh at every progress signal.
    if (m_replay->Active() != ButtonReplay->isChecked())
        UpdateState();
}

// Call this after a change of connection, capture or replay; it may be called repeatedly, as it
// derives everything anew.
void TCaptureBar::UpdateState()
{
    const bool attached = m_terminal && m_writer && m_replay;
    const bool replaying = attached && m_replay->Active();
    const bool connected = attached && m_terminal->Connected && !replaying;
    // A capture ends with its connection.
    if (attached && m_writer->Running() && !connected)
        EndCapture();
    // Asked again rather than reused, since EndCapture may just have stopped the writer.
    const bool capturing = attached && m_writer->Running();
    // setChecked emits toggled at once, inside this method. With the flag set the handlers return
    // early; otherwise checking the replay button for a replay started elsewhere would open the
    // file dialog.
    m_updating = true;
    ButtonCapture->setChecked(capturing);
    ButtonCapture->setEnabled(connected);
    ActionCaptureAs->setEnabled(connected && !capturing);
    ButtonReplay->setChecked(replaying);
    // Stays enabled during a replay, as the same button stops it.
    ButtonReplay->setEnabled(attached && (replaying || !m_terminal->Connected));
    ButtonPause->setEnabled(replaying);
    ButtonPause->setChecked(replaying && m_replay->Paused());
    Position->setEnabled(replaying);
    if (replaying) {
        // A speed that is not in the list gives -1, and the box then keeps its former choice.
        const int at = SpeedBox->findData(m_replay->Speed());
        if (at >= 0)
            SpeedBox->setCurrentIndex(at);
    }
    m_updating = false;
    if (capturing)
        ButtonCapture->setToolTip(QStringLiteral("Mitschnitt in „%1“").arg(m_writer->Path()));
}
