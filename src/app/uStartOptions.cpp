/*
 * Carries out the command line's wishes on a main window that is already built. ApplyStartOptions
 * goes through project, sheet, connecting and replay in that order and stops at the first step
 * that fails; its texts are for the caller to report. ReportStartWhenSettled works apart from
 * this: it polls the connection from the event loop and writes a short key=value file once
 * connecting is over.
 */
#include "uStartOptions.h"

#include "uCaptureBar.h"
#include "uConnection.h"
#include "uFileHandling.h"
#include "uFileLoader.h"
#include "uMain.h"
#include "uRunSheet.h"
#include "uTabBar.h"
#include "uTabLeiste.h"
#include "uTerminal.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStringList>
#include <QTimer>

namespace {
QString Quoted(const QString &s)
{
    return QString::fromUtf8("„") + s + QString::fromUtf8("“");
}

// Why fileName cannot be opened as a project, or empty when it can.
QString ProjectProblem(const TFileLoad &loader, const QString &fileName)
{
    const QFileInfo info(fileName);
    // The order of the checks decides the reason given: a missing path would fail isFile too and
    // would then be called no file instead of missing.
    if (!info.exists())
        return QStringLiteral("Die Projektdatei %1 gibt es nicht.").arg(Quoted(fileName));
    if (!info.isFile())
        return QStringLiteral("%1 ist keine Datei.").arg(Quoted(fileName));
    if (!info.isReadable())
        return QStringLiteral("Die Projektdatei %1 darf nicht gelesen werden.")
            .arg(Quoted(fileName));
    if (!loader.IsProjectFile(fileName))
        return QStringLiteral("%1 ist keine Quelvi-Projektdatei.").arg(Quoted(fileName));
    return QString();
}

bool OpenProject(TMainForm &form, const QString &fileName, QString &error)
{
    if (!form.Files || !form.Loader)
        return false;
    error = ProjectProblem(*form.Loader, fileName);
    if (!error.isEmpty())
        return false;
    // What the file commands would show in a box goes to the caller instead.
    TFileDialogs &dialogs = form.Files->Dialogs;
    const auto message = dialogs.Message;
    QString told;
    // Each message overwrites the one before, so the last one is kept. The lambda refers to the
    // local told, so the old handler must be back in place before this function returns.
    dialogs.Message = [&told](const QString &text) { told = text; };
    const bool ok = form.Files->OpenFile(fileName);
    dialogs.Message = message;
    // Both values go into one arg call, so a "%2" within the file name is not taken for the
    // placeholder. If no message came, trimmed removes the blank left at the end.
    if (!ok)
        error = QStringLiteral("Die Projektdatei %1 kann nicht geöffnet werden. %2")
                    .arg(Quoted(fileName), told)
                    .trimmed();
    return ok;
}

bool ShowSheet(TMainForm &form, const QString &name, QString &error)
{
    TTabLeiste *tabs = form.RunSheet ? form.RunSheet->TabLeiste() : nullptr;
    if (!tabs)
        return false;
    QStringList names;
    for (int i = 0; i < tabs->Count(); ++i) {
        // The match is exact, case included, and the first of several tabs with the same caption
        // wins.
        if (tabs->Caption(i) == name) {
            tabs->SelectTab(i);
            form.RunSheet->SheetChange();
            return true;
        }
        names << Quoted(tabs->Caption(i));
    }
    error = QStringLiteral("Das Projekt hat kein Blatt %1 (Blätter: %2).")
                .arg(Quoted(name), names.join(QStringLiteral(", ")));
    return false;
}

QString WindowState(const TMainForm &form)
{
    // Qt keeps full screen and maximized as separate flags that can both be set, so full screen is
    // asked first.
    if (form.isFullScreen())
        return QStringLiteral("fullscreen");
    if (form.isMaximized())
        return QStringLiteral("maximized");
    return QStringLiteral("normal");
}

void WriteReport(TMainForm &form, const QString &path)
{
    TTabLeiste *tabs = form.RunSheet ? form.RunSheet->TabLeiste() : nullptr;
    QStringList lines;
    lines << QStringLiteral("window=") + WindowState(form);
    // -1 stands for a missing tab bar as well as for a bar with no tab selected yet.
    lines << QStringLiteral("mode=%1").arg(form.TabBar ? form.TabBar->SelectedIndex() : -1);
    lines << QStringLiteral("sheet=") + (tabs ? tabs->Caption(tabs->ActiveIndex()) : QString());
    lines << QStringLiteral("status=") + (form.StatusLabel ? form.StatusLabel->text() : QString());
    // Written whole under another name first: a reader never sees half a report.
    QFile file(path + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write((lines.join(u'\n') + u'\n').toUtf8());
        file.close();
        // QFile::rename does not overwrite an existing file, so an earlier report has to go first.
        QFile::remove(path);
        file.rename(path);
    }
}
} // namespace

bool ApplyStartOptions(TMainForm &form, const TCommandLine &options, QString &error)
{
    error.clear();
    if (!options.ProjectFile.isEmpty() && !OpenProject(form, options.ProjectFile, error))
        return false;
    // The sheet comes after the project because its name is looked up among the tabs of the
    // project just opened.
    if (!options.Sheet.isEmpty() && !ShowSheet(form, options.Sheet, error))
        return false;
    if (options.Connect) {
        // Run mode keeps the sheet shown; connecting then runs in the event loop.
        if (form.TabBar)
            form.TabBar->SelectTab(ModeRun);
        form.ConnectClick();
    }
    if (!options.Replay.isEmpty()) {
        // SelectTab ignores the current index, so nothing changes here if run mode is already on.
        if (form.TabBar)
            form.TabBar->SelectTab(ModeRun);
        QString why;
        // Without a capture bar why stays empty, and the message ends after its first sentence.
        if (!form.CaptureBar || !form.CaptureBar->StartReplay(options.Replay, options.Speed, why)) {
            error = QStringLiteral("Der Mitschnitt %1 kann nicht wiedergegeben werden. %2")
                        .arg(Quoted(options.Replay), why)
                        .trimmed();
            return false;
        }
    }
    return true;
}

void ShowMainWindow(TMainForm &form, const TCommandLine &options)
{
    if (options.FullScreen)
        form.showFullScreen();
    else
        form.show();
}

void ReportStartWhenSettled(TMainForm &form)
{
    const QString path = qEnvironmentVariable("QUELVI_START_REPORT");
    if (path.isEmpty())
        return;
    auto *poll = new QTimer(&form);
    poll->setInterval(20);
    TMainForm *f = &form;
    // path is captured by value because this function has returned before the first timeout. With
    // form as parent and context, the timer ends with the window.
    QObject::connect(poll, &QTimer::timeout, &form, [f, poll, path] {
        // A missing connection counts as settled, as does a failed one: only Connecting makes the
        // poll wait.
        if (f->Connection && f->Connection->State() == TConnectionState::Connecting)
            return;
        // deleteLater takes effect only back in the event loop; stopping first keeps the report
        // from being written twice.
        poll->stop();
        poll->deleteLater();
        WriteReport(*f, path);
    });
    poll->start();
}
