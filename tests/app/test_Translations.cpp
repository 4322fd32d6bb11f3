// Qt's German catalogues: the platform dialogs speak German.
#include "uTranslations.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Removes what a test installed, so other suites see Qt's own texts.
struct TTranslatorsGuard
{
    // Runs at the end of the test's scope, also when a failed ASSERT leaves the test early.
    ~TTranslatorsGuard()
    {
        // Finds only translators whose direct parent is the application. findChildren returns a
        // separate list, so deleting children does not upset the loop.
        for (QTranslator *t : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

TEST(Translations, DialogTextsBecomeGerman)
{
    TTranslatorsGuard guard;
    ASSERT_TRUE(InstallQtTranslations(*qApp)) << "qt6-translations-l10n is missing";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    EXPECT_EQ(QCoreApplication::translate("QColorDialog", "&Basic colors"),
              QStringLiteral("Grundfar&ben"));
    EXPECT_EQ(QCoreApplication::translate("QFontDialog", "Select Font"),
              QStringLiteral("Schriftart auswählen"));
}

TEST(Translations, MissingCataloguesLeaveQtsOwnTexts)
{
    TTranslatorsGuard guard;
    QTemporaryDir empty;
    // The empty directory stands in for the catalogue path. Without a translator, translate()
    // falls back to the source text, so "Cancel" comes back unchanged.
    EXPECT_FALSE(InstallQtTranslations(*qApp, empty.path()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

} // namespace
