// quelvi_shots PROJECT OUTDIR: opens PROJECT in the real main window at its designed size on an
// X display, shows each mode, the property panel scrolled to its end and the tooltip of an
// instrument whose formula does not compile, and saves what the screen shows as PNG files in
// OUTDIR. Values come in through the manual receive command, as a device's frames would.
#include "uConsoleSheet.h"
#include "uEditMode.h"
#include "uFileHandling.h"
#include "uInit.h"
#include "uMain.h"
#include "uManualCommands.h"
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVConvert.h"
#include "uRunSheet.h"
#include "uSheetList.h"
#include "uTabBar.h"
#include "uTabLeiste.h"
#include "uTermSheet.h"
#include "uTranslations.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <cstdio>
#include <functional>

namespace {

// Lets the window paint (and a tooltip appear) before the screen is read.
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitFor(const std::function<bool()> &done, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (done())
            return true;
        Wait(20);
    }
    return done();
}

class TShooter
{
public:
    TShooter(TMainForm &form, const QDir &out) : m_form(form), m_out(out) {}

    // The window's rectangle as the screen shows it, with whatever lies on top (a tooltip).
    bool Shoot(const QString &name)
    {
        Wait(400);
        const QPoint at = m_form.mapToGlobal(QPoint(0, 0));
        const QPixmap shot =
            m_form.screen()->grabWindow(0, at.x(), at.y(), m_form.width(), m_form.height());
        const QString path = m_out.filePath(name + QStringLiteral(".png"));
        // Lossless; the strongest compression keeps the pictures small.
        if (shot.isNull() ||
            !shot.toImage().convertToFormat(QImage::Format_RGB888).save(path, "PNG", 0)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            m_failed = true;
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    bool Failed() const { return m_failed; }

private:
    TMainForm &m_form;
    QDir m_out;
    bool m_failed = false;
};

// The first instrument of the named sheet tab with the given name and type tag.
TQVElement *Find(const QString &sheetName, const QString &typeTag, const QString &denom)
{
    const TSheetList *list = SheetList();
    for (int i = 0; list && i < list->Count(); ++i) {
        if (RunSheet()->TabLeiste()->Caption(i) != sheetName)
            continue;
        for (TQVElement *e : list->Sheet(i)->Elements())
            if (!e->IsSubElement && e->TypeTag == typeTag && e->Denom() == denom)
                return e;
    }
    return nullptr;
}

void ShowSheetOf(const TQVElement *e)
{
    RunSheet()->TabLeiste()->SelectTab(SheetList()->IndexOf(SheetOf(e)));
}

void Receive(TMainForm &form, const QString &frame)
{
    form.ManualCommands->EditSimulateRecv->setText(frame);
    form.ManualCommands->BitBtnRecvSimuClick();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quelvi_shots PROJECT OUTDIR\n");
        return 2;
    }
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!QFileInfo(project).isReadable() || !out.exists()) {
        std::fprintf(stderr, "no project %s or no folder %s\n", argv[1], argv[2]);
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Quelvi"));
    SetDecimalSeparator(u','); // as on a German desktop, whatever this machine's locale
    InstallQtTranslations(app);

    TMainForm form;
    Init(form);
    form.resize(TMainForm::DesignWidth, TMainForm::DesignHeight);
    form.move(0, 0);
    form.show();
    if (!WaitFor([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }, 5000)) {
        std::fprintf(stderr, "the window was never shown: is there an X display?\n");
        return 1;
    }
    form.Files->OpenFile(project);
    TShooter shooter(form, out);

    TQVElement *maximum = Find(QStringLiteral("Messwerte"), QStringLiteral("TQVNumericDisp"),
                               QStringLiteral("Maximum"));
    TQVElement *gauge = Find(QStringLiteral("Zeiger und Balken"), QStringLiteral("TQVAnalogDisp"),
                             QStringLiteral("Sinus"));
    if (!maximum || !gauge) {
        std::fprintf(stderr, "%s lacks the demo's instruments\n", argv[1]);
        return 1;
    }

    // Run mode, fed by a few frames.
    form.TabBar->SelectTab(ModeRun);
    ShowSheetOf(maximum);
    for (const char *frame : {"#1F3,7;", "#2F42;", "#0SDemo gestartet\\n;", "#0F12,3;"})
        Receive(form, QString::fromUtf8(frame));
    shooter.Shoot(QStringLiteral("mode-run"));

    // Edit mode: one instrument marked.
    form.TabBar->SelectTab(ModeEdit);
    form.RunSheet->Edit().SelectElement(maximum);
    shooter.Shoot(QStringLiteral("mode-edit"));

    form.TabBar->SelectTab(ModeConsole);
    shooter.Shoot(QStringLiteral("mode-console"));

    // The terminal lists what the first port would echo.
    form.TabBar->SelectTab(ModeTerminal);
    form.TerminalSheet->SetActive(true);
    for (const char *frame : {"#1F3,7;", "#2F42;", "#25SPumpe läuft;", "#77F1;"}) {
        form.TerminalSheet->AddChars(QByteArrayView(frame));
        form.TerminalSheet->AddCommand(QStringLiteral("'%1'").arg(QString::fromUtf8(frame)),
                                       frame[1] != '7');
    }
    form.TerminalSheet->Flush();
    shooter.Shoot(QStringLiteral("mode-terminal"));
    form.TerminalSheet->SetActive(false);

    form.TabBar->SelectTab(ModeInterface);
    shooter.Shoot(QStringLiteral("mode-interface"));

    // The longest property listing, scrolled to its end.
    form.TabBar->SelectTab(ModeEdit);
    ShowSheetOf(gauge);
    form.RunSheet->Edit().ClearSelection();
    form.RunSheet->Edit().SelectElement(gauge);
    TPropertyEditor::Show(gauge->GetListing(), gauge);
    Wait(100);
    if (QScrollArea *scroller = TPropertyEditor::Scroller())
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    shooter.Shoot(QStringLiteral("properties-end"));
    TPropertyEditor::Hide();

    // A formula that does not compile: red frame in run mode, the reason on hover.
    form.TabBar->SelectTab(ModeEdit);
    ShowSheetOf(maximum);
    maximum->SetSource(QStringLiteral("max(#1;#2/"));
    form.TabBar->SelectTab(ModeRun);
    Wait(100);
    const QPoint at(maximum->width() / 2, maximum->height() / 2);
    QHelpEvent hover(QEvent::ToolTip, at, maximum->mapToGlobal(at));
    QApplication::sendEvent(maximum, &hover);
    if (!WaitFor([] { return QToolTip::isVisible(); }, 2000))
        std::fprintf(stderr, "no tooltip appeared\n");
    shooter.Shoot(QStringLiteral("error-tooltip"));
    QToolTip::hideText();

    return shooter.Failed() ? 1 : 0;
}
