#include "uFileHandling.h"
#include "uInit.h"
#include "uMain.h"
#include "uQVConvert.h"
#include "uTranslations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelvi"));
    QApplication::setApplicationVersion(QStringLiteral(QUELVI_VERSION));
    InitDecimalSeparatorFromSystem();
    InstallQtTranslations(app);

    TMainForm form;
    Init(form);
    form.show();
    OpenFromCommandLine(form, QApplication::arguments());
    return QApplication::exec();
}
