// quelvi_shots PROJECT OUTDIR [charts|replay]: opens PROJECT in the real main window at its designed
// size on an X display, shows each mode, the property panel scrolled to its end and the tooltip
// of an instrument whose formula does not compile, and saves what the screen shows as PNG files
// in OUTDIR. Values come in through the manual receive command, as a device's frames would.
// Last, two time charts fed with the same 1 kHz sine at 10 kHz, one sampling per period and one
// storing every value, are drawn side by side; with "charts" only that picture is taken (it is
// drawn by the widgets themselves, so it needs no screen to read). The run mode during a replay
// of the capture beside the project (demo_capture.txt) is taken last; with "replay" only that
// picture is taken, drawn by the window itself.
#include "uCaptureBar.h"
#include "uConsoleSheet.h"
#include "uDependencies.h"
#include "uEditMode.h"
#include "uFileHandling.h"
#include "uInit.h"
#include "uMain.h"
#include "uManualCommands.h"
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVConvert.h"
#include "uQVTimeChart.h"
#include "uReceiveClock.h"
#include "uRunSheet.h"
#include "uSheetList.h"
#include "uTabBar.h"
#include "uTabLeiste.h"
#include "uTerminal.h"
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
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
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

// Two time charts on the current sheet, fed through Decode with a 1 kHz sine sampled at 10 kHz
// in real time: the left one samples once per period (0,01 s), the right one stores every
// value. Both then show the same 50 ms.
bool ShootChartModes(const QDir &out)
{
    TTerminal *term = Terminal();
    if (!term)
        return false;
    std::array<TQVTimeChart *, 2> charts{};
    for (int i = 0; i < 2; ++i) {
        TQVTimeChart *c = TQVTimeChart::CreateNew();
        c->SetLeft(i * 460);
        c->SetTop(0);
        c->SetWidth(460);
        c->SetHeight(300);
        c->SetSource(QStringLiteral("#9"));
        c->SetDenom(i == 0 ? QStringLiteral("Abtastperiode 0,01 s") : QStringLiteral("Jeder Wert"));
        c->SetShowName(true);
        c->SetSamplePeriod(0.01);
        c->SetScaleYMin(-1.2);
        c->SetScaleYMax(1.2);
        c->SetEveryValue(i == 1);
        c->raise();
        charts[std::size_t(i)] = c;
    }
    CompileAll();
    for (TQVTimeChart *c : charts)
        c->StreamStart();
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const int64_t startNs = ReceiveClockNs();
    constexpr int Values = 5000; // half a second
    for (int k = 0; k < Values; ++k) {
        while (steady_clock::now() < start + microseconds(100 * k)) {
        }
        const double v = std::sin(2 * M_PI * 1000 * k / 10'000.0);
        std::lock_guard lock(term->DecodeLock);
        const QString number = QString::number(v, 'f', 4).replace(u'.', DecimalSeparator());
        // Stamped as a device's frames are when the reads keep up: a busy machine must not
        // bunch them in the picture.
        term->Decode(QStringLiteral("#9F%1;").arg(number), nullptr, startNs + 100'000 * k);
    }
    for (TQVTimeChart *c : charts) {
        c->StreamStop();
        c->UpdateDisplay();
    }
    const double end = std::min(charts[0]->CurrentTime(), charts[1]->CurrentTime());
    for (TQVTimeChart *c : charts)
        c->Chart->ZoomTo({end - 0.05, end}, {-1.2, 1.2});
    QWidget *sheet = charts[0]->parentWidget();
    Wait(200);
    const QImage shot = sheet->grab(QRect(0, 0, 920, 300)).toImage();
    const QString path = out.filePath(QStringLiteral("charts-every-value.png"));
    for (TQVTimeChart *c : charts)
        delete c;
    if (shot.isNull() || !shot.convertToFormat(QImage::Format_RGB888).save(path, "PNG", 0)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Replays the capture beside the project at 1x for a few seconds on the first sheet.
bool StartDemoReplay(TMainForm &form, const QString &project)
{
    const QString capture = QFileInfo(project).dir().filePath(QStringLiteral("demo_capture.txt"));
    form.TabBar->SelectTab(ModeRun);
    QString why;
    if (!form.CaptureBar->StartReplay(capture, 1, why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return false;
    }
    Wait(6000);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool chartsOnly = argc == 4 && QByteArray(argv[3]) == "charts";
    const bool replayOnly = argc == 4 && QByteArray(argv[3]) == "replay";
    if (argc != 3 && !chartsOnly && !replayOnly) {
        std::fprintf(stderr, "usage: quelvi_shots PROJECT OUTDIR [charts|replay]\n");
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
    if (chartsOnly)
        return ShootChartModes(out) ? 0 : 1;
    if (replayOnly) {
        if (!StartDemoReplay(form, project))
            return 1;
        const QString path = out.filePath(QStringLiteral("replay.png"));
        if (!form.grab().toImage().convertToFormat(QImage::Format_RGB888).save(path, "PNG", 0)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        return 0;
    }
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

    form.TabBar->SelectTab(ModeRun);
    const bool charts = ShootChartModes(out);
    // Last, as it replaces what the sheets show.
    maximum->SetSource(QStringLiteral("max(#1;#2/10)")); // the demo's formula again
    if (StartDemoReplay(form, project))
        shooter.Shoot(QStringLiteral("replay"));
    return shooter.Failed() || !charts ? 1 : 0;
}
