#include "uQVPictureFile.h"

#include "uFileLoader.h"
#include "uQuelviResources.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

QString ProjectPath(const QString &stored)
{
    if (stored.isEmpty() || QFileInfo(stored).isAbsolute())
        return stored;
    const QString dir = FileLoad() ? FileLoad()->ProjectDir() : QString();
    return dir.isEmpty() ? stored : dir + stored;
}

namespace {
QImage Read(const QString &path, QString &error)
{
    // The reader refuses pictures whose pixels would take more than its allocation limit, so
    // a huge file cannot exhaust the memory.
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        error = reader.errorString();
    return image;
}
} // namespace

QImage LoadPictureFile(const QString &stored, QString *error)
{
    QString why;
    QImage image;
    if (!stored.isEmpty()) {
        const QString inProject = ProjectPath(stored);
        image = Read(inProject, why);
        if (image.isNull() && inProject != stored && QFileInfo::exists(stored))
            image = Read(stored, why);
    }
    if (error)
        *error = image.isNull() ? why : QString();
    return image;
}

QImage BuiltInPicture(const QString &name)
{
    InitQuelviResources();
    return QImage(QStringLiteral(":/pictures/%1.png").arg(name));
}
