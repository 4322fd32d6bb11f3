#include "uCommandLine.h"
#include "uFileHandling.h"
#include "uInit.h"
#include "uMain.h"
#include "uQVConvert.h"
#include "uStartOptions.h"
#include "uTranslations.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

int Answer(const TCommandLine &commandLine)
{
    std::fputs(qPrintable(commandLine.Output), stdout);
    std::fputs(qPrintable(commandLine.Error), stderr);
    return commandLine.ExitCode;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication::setApplicationName(QStringLiteral("Quelvi"));
    QApplication::setApplicationVersion(QStringLiteral(QUELVI_VERSION));
    // --version and --help answer before the window system is asked for, so they work without a
    // display. Qt's own options (-platform, -style, ...) are known only to QApplication, which
    // takes them out: whatever this first reading does not answer is read again after it.
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    if (const TCommandLine early = ParseCommandLine(raw); early.Exit && early.ExitCode == 0)
        return Answer(early);

    QApplication app(argc, argv);
    // Lets a Wayland desktop give the window the menu entry's icon and name.
    QApplication::setDesktopFileName(QStringLiteral("quelvi"));
    InitDecimalSeparatorFromSystem();
    InstallQtTranslations(app);
    const TCommandLine commandLine = ParseCommandLine(QApplication::arguments());
    if (commandLine.Exit)
        return Answer(commandLine);

    TMainForm form;
    Init(form);
    QString error;
    if (!ApplyStartOptions(form, commandLine, error)) {
        const QString program = QFileInfo(QApplication::arguments().value(0)).fileName();
        std::fputs(qPrintable(program + QStringLiteral(": ") + error + u'\n'), stderr);
        return StartFailure;
    }
    ShowMainWindow(form, commandLine);
    ReportStartWhenSettled(form);
    return QApplication::exec();
}
