#pragma once
// Qt's own German texts (the buttons and labels inside the colour, font, file and message
// dialogs), so that the platform's dialogs speak the language of the rest of the program.
#include <QString>

class QCoreApplication;

// Loads Qt's German catalogues from dir (default: where Qt keeps its translations; Debian's
// package qt6-translations-l10n puts them there) and installs them on app. Returns whether the
// catalogue of the dialogs was found; without it the dialogs stay English.
bool InstallQtTranslations(QCoreApplication &app, const QString &dir = QString());
