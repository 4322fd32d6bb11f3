/*
 * Tries the German catalogues one by one and installs those that load, so a missing one does not
 * stop the next.
 */
#include "uTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtTranslations(QCoreApplication &app, const QString &dir)
{
    const QString path = dir.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : dir;
    bool dialogs = false;
    // qtbase holds the dialogs and standard buttons, qtserialport the device errors.
    for (const char *catalogue : {"qtbase", "qtserialport"}) {
        // The application owns the translator, which must outlive this call to keep translating.
        auto *translator = new QTranslator(&app);
        if (!translator->load(QLatin1String(catalogue) + QLatin1String("_de"), path)) {
            delete translator;
            continue;
        }
        QCoreApplication::installTranslator(translator);
        dialogs = dialogs || qstrcmp(catalogue, "qtbase") == 0;
    }
    return dialogs;
}
