#include "uCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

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
        for (const QString &name : o.names())
            shown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = shown.join(QStringLiteral(", "));
        if (!o.valueName().isEmpty())
            left += QStringLiteral(" <%1>").arg(o.valueName());
        text += QStringLiteral("  %1  %2\n").arg(left, -16).arg(o.description());
    }
    text += QStringLiteral("\nArgumente:\n  %1  %2\n")
                .arg(QStringLiteral("projekt.zorp"), -16)
                .arg(QStringLiteral("Die Projektdatei, die nach dem Start geöffnet wird."));
    return text;
}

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
    const QList<QCommandLineOption> options = {help, version, connect, fullScreen, sheet};
    QCommandLineParser parser;
    parser.addOptions(options);
    const QString program =
        arguments.isEmpty() ? QStringLiteral("quelvi") : QFileInfo(arguments.first()).fileName();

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
        if (result.Sheet.trimmed().isEmpty())
            return Fail(program, QStringLiteral("--sheet braucht den Namen eines Blatts."));
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return Fail(program, QStringLiteral("Nur eine Projektdatei kann geöffnet werden, nicht %1.")
                                 .arg(files.size()));
    if (!files.isEmpty())
        result.ProjectFile = files.first();
    return result;
}
