/*
 * Turns the argument list into one TCommandLine value. QCommandLineParser splits the arguments,
 * --help and --version are answered next, and then the other options are checked one after
 * another, the first problem ending the work. Answer and Fail build the results that have Exit
 * set; a result that passes the checks keeps Exit false and carries the start options. The order
 * of the checks matters, because later ones read fields that earlier ones filled.
 */
#include "uCommandLine.h"

#include "uReplay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <iterator>

namespace {

// Differs from StartFailure (1), so the exit code tells wrong arguments from a project or sheet
// that could not be opened.
constexpr int UsageError = 2;

// The help is our own text rather than the parser's, so that it reads German before any
// translation is loaded.
QString HelpText(const QString &program, const QList<QCommandLineOption> &options)
{
    QString text = QStringLiteral("Aufruf: %1 [Optionen] [projekt.zorp]\n\n"
                                  "Dashboard für Geräte an seriellen und UDP-Schnittstellen.\n\n"
                                  "Optionen:\n")
                       .arg(program);
    for (const QCommandLineOption &o : options) {
        QStringList shown;
        // One-letter names take one dash and longer ones two, so help is listed as "-h, --help".
        for (const QString &name : o.names())
            shown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = shown.join(QStringLiteral(", "));
        if (!o.valueName().isEmpty())
            left += QStringLiteral(" <%1>").arg(o.valueName());
        // A width of -16 pads on the right but cuts nothing: "--sheet <NAME>" (14 characters) gets
        // two spaces, while "--replay <MITSCHNITT>" (21) pushes its description out of the column.
        text += QStringLiteral("  %1  %2\n").arg(left, -16).arg(o.description());
    }
    text += QStringLiteral("\nArgumente:\n  %1  %2\n")
                .arg(QStringLiteral("projekt.zorp"), -16)
                .arg(QStringLiteral("Die Projektdatei, die nach dem Start geöffnet wird."));
    return text;
}

// ExitCode keeps its default 0, so asking for the help or the version counts as success.
TCommandLine Answer(const QString &output)
{
    TCommandLine result;
    result.Exit = true;
    result.Output = output;
    return result;
}

TCommandLine Fail(const QString &program, const QString &message)
{
    TCommandLine result;
    result.Exit = true;
    result.ExitCode = UsageError;
    // Both texts go in through one arg call, which replaces in a single pass; a "%2" that the user
    // typed and message repeats is therefore not taken for a placeholder.
    result.Error =
        QStringLiteral("%1: %2\n\"%1 --help\" zeigt die Optionen.\n").arg(program, message);
    return result;
}

} // namespace

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Zeigt diese Hilfe."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Zeigt die Version."));
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("Verbindet, sobald das Projekt geöffnet ist "
                                                    "(Seite „Ausführen“)."));
    const QCommandLineOption fullScreen(QStringLiteral("fullscreen"),
                                        QStringLiteral("Startet im Vollbild."));
    const QCommandLineOption sheet(QStringLiteral("sheet"),
                                   QStringLiteral("Zeigt das Blatt mit diesem Namen."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption replay(QStringLiteral("replay"),
                                    QStringLiteral("Spielt den Mitschnitt ab, statt zu verbinden."),
                                    QStringLiteral("MITSCHNITT"));
    const QCommandLineOption speed(QStringLiteral("speed"),
                                   QStringLiteral("Geschwindigkeit der Wiedergabe: 1, 2, 5, 10 "
                                                  "oder max."),
                                   QStringLiteral("N"));
    const QList<QCommandLineOption> options = {help,  version, connect, fullScreen,
                                               sheet, replay,  speed};
    QCommandLineParser parser;
    parser.addOptions(options);
    const QString program =
        arguments.isEmpty() ? QStringLiteral("quelvi") : QFileInfo(arguments.first()).fileName();

    // parse only reports errors, where process would print them and end the program. It comes
    // first, so an unknown option fails even beside --help.
    if (!parser.parse(arguments))
        return Fail(program, parser.errorText());
    if (parser.isSet(help))
        return Answer(HelpText(program, options));
    if (parser.isSet(version))
        return Answer(QCoreApplication::applicationName() + u' ' +
                      QCoreApplication::applicationVersion() + u'\n');

    TCommandLine result;
    result.Connect = parser.isSet(connect);
    result.FullScreen = parser.isSet(fullScreen);
    if (parser.isSet(sheet)) {
        const QStringList names = parser.values(sheet);
        if (names.size() > 1)
            return Fail(program, QStringLiteral("--sheet darf nur einmal angegeben werden."));
        result.Sheet = names.first();
        // Only the test trims; the name is kept as typed. A blank name is refused because an empty
        // Sheet stands for the first sheet.
        if (result.Sheet.trimmed().isEmpty())
            return Fail(program, QStringLiteral("--sheet braucht den Namen eines Blatts."));
    }
    if (parser.isSet(replay)) {
        const QStringList captures = parser.values(replay);
        if (captures.size() > 1)
            return Fail(program, QStringLiteral("--replay darf nur einmal angegeben werden."));
        result.Replay = captures.first();
        // An empty Replay means "no replay" to the checks below and to the caller, so an empty
        // path must not get through.
        if (result.Replay.isEmpty())
            return Fail(program, QStringLiteral("--replay braucht eine Mitschnittdatei."));
        if (result.Connect)
            return Fail(program,
                        QStringLiteral("--replay und --connect schließen einander aus."));
    }
    if (parser.isSet(speed)) {
        if (result.Replay.isEmpty())
            return Fail(program, QStringLiteral("--speed gilt nur mit --replay."));
        // The last --speed wins, unlike --sheet and --replay, which may not be repeated.
        const QString text = parser.values(speed).last();
        // toInt gives 0 for text that is no number, the same value that stands for "max", so the
        // text is compared again: "abc" and "0" both give 0 and are refused. The lookup runs for
        // "max" too, so TReplay::Speeds must contain 0.
        const int n = text == QStringLiteral("max") ? 0 : text.toInt();
        if ((n == 0 && text != QStringLiteral("max")) ||
            std::find(std::begin(TReplay::Speeds), std::end(TReplay::Speeds), n) ==
                std::end(TReplay::Speeds))
            return Fail(program, QStringLiteral("--speed %1: erlaubt sind 1, 2, 5, 10 und max.")
                                     .arg(text));
        result.Speed = n;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return Fail(program, QStringLiteral("Nur eine Projektdatei kann geöffnet werden, nicht %1.")
                                 .arg(files.size()));
    if (!files.isEmpty())
        result.ProjectFile = files.first();
    // Has to follow the assignment of ProjectFile, which is still empty before it.
    if (!result.Replay.isEmpty() && result.ProjectFile.isEmpty())
        return Fail(program, QStringLiteral("--replay braucht die Projektdatei, in die der "
                                            "Mitschnitt spielt."));
    return result;
}
