/*
 * Turns a stored picture name into a decoded QImage, or into a German message saying why there is
 * none. Find tries the candidate paths through OpenSource, which hands over the open file together
 * with its stat data; Decode then checks the size before it reads pixels from that same handle.
 * LoadPictureFile runs this chain afresh on each call, while LoadSharedPicture puts a look-up in a
 * process-wide map between opening and decoding.
 */
#include "uQVPictureFile.h"

#include "uFileLoader.h"
#include "uQuelviResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

QString ProjectPath(const QString &stored)
{
    if (stored.isEmpty() || QFileInfo(stored).isAbsolute())
        return stored;
    // Joined without adding a slash, so ProjectDir() has to end in one: "/p/" and "a.png" give
    // "/p/a.png".
    const QString dir = FileLoad() ? FileLoad()->ProjectDir() : QString();
    return dir.isEmpty() ? stored : dir + stored;
}

namespace {
// A picture file opened for reading: only a regular one, never waiting on a FIFO.
struct TPictureSource
{
    QString Path; // as it was found, made absolute
    QFile File;
    struct stat Stat{};
};

// Missing lets Find go on to the next candidate; Refused ends the search with problem already
// filled in.
enum class TFound { Opened, Missing, Refused };

TFound OpenSource(const QString &path, TPictureSource &source, QString &problem)
{
    // O_NONBLOCK lets a FIFO open at once, so the type check below can turn it down. Checking the
    // descriptor rather than the path means the file checked is the file read.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    source.Path = QFileInfo(path).absoluteFilePath();
    if (fd < 0) {
        const int code = errno;
        // ENOTDIR, a path running through something that is no folder, counts as missing too, so
        // the next candidate still gets its turn.
        if (code == ENOENT || code == ENOTDIR)
            return TFound::Missing;
        problem = QStringLiteral("„%1“ kann nicht geöffnet werden: %2.")
                      .arg(source.Path, QString::fromLocal8Bit(std::strerror(code)));
        return TFound::Refused;
    }
    // The descriptor is closed by hand here because source.File does not own it yet.
    if (::fstat(fd, &source.Stat) != 0 || !S_ISREG(source.Stat.st_mode)) {
        ::close(fd);
        problem = QStringLiteral("„%1“ ist keine gewöhnliche Datei und wird nicht geöffnet.")
                      .arg(source.Path);
        return TFound::Refused;
    }
    // From here the QFile owns the descriptor and closes it when source goes out of scope.
    source.File.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    return TFound::Opened;
}

// The candidates in order: the project's folder, then the name as it is.
TFound Find(const QString &stored, TPictureSource &source, QString &problem)
{
    QStringList tried;
    for (const QString &path : {ProjectPath(stored), stored}) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        // An absolute name gives the same path twice; it is tried and reported once.
        if (tried.contains(absolute))
            continue;
        tried << absolute;
        const TFound found = OpenSource(path, source, problem);
        if (found != TFound::Missing)
            return found;
    }
    QStringList places;
    for (const QString &t : tried)
        places << QStringLiteral("„%1“").arg(t);
    // The two-argument arg() replaces both places in one pass, so a "%2" inside a file name stays
    // as it is.
    problem = QStringLiteral("Bilddatei „%1“ fehlt.\nGesucht: %2")
                  .arg(stored, places.join(QStringLiteral(", ")));
    return TFound::Missing;
}

QImage Decode(TPictureSource &source, QString &problem)
{
    QImageReader reader(&source.File);
    const QSize size = reader.size();
    // A format that cannot tell its size without decoding is refused here as well, since the limit
    // could not be checked.
    if (!size.isValid()) {
        problem = QStringLiteral("„%1“ kann nicht als Bild gelesen werden: %2.")
                      .arg(source.Path, reader.errorString());
        return {};
    }
    // Widened before multiplying: 65536 × 65536 would overflow int. Exactly MaxPicturePixels is
    // still allowed.
    if (qint64(size.width()) * size.height() > MaxPicturePixels) {
        const QLocale locale;
        problem = QStringLiteral("„%1“ ist zu groß: %2 × %3 Bildpunkte, erlaubt sind höchstens "
                                 "%4 Bildpunkte.")
                      .arg(source.Path, locale.toString(size.width()),
                           locale.toString(size.height()), locale.toString(MaxPicturePixels));
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        problem = QStringLiteral("„%1“ kann nicht als Bild gelesen werden: %2.")
                      .arg(source.Path, reader.errorString());
    return image;
}

QImage Load(const QString &stored, TPictureSource &source, QString &problem)
{
    // An empty name gives a null image with problem left empty, which tells "no picture chosen"
    // from a failure.
    if (stored.isEmpty() || Find(stored, source, problem) != TFound::Opened)
        return {};
    return Decode(source, problem);
}

// Decoded pictures by file and preparation; an entry that no one else holds any more goes
// at the next look-up.
struct TSharedKey
{
    QString Path;
    qint64 Size;
    qint64 Changed; // modification time, nanoseconds
    // The same file with two preparations makes two entries; no preparation counts as one of its
    // own.
    std::uintptr_t Prepare; // the preparation's address
    bool operator<(const TSharedKey &o) const
    {
        return std::tie(Path, Size, Changed, Prepare) <
               std::tie(o.Path, o.Size, o.Changed, o.Prepare);
    }
};

std::map<TSharedKey, QImage> &SharedPictures()
{
    static std::map<TSharedKey, QImage> pictures;
    return pictures;
}
} // namespace

QImage LoadPictureFile(const QString &stored, QString *problem)
{
    TPictureSource source;
    QString why;
    QImage image = Load(stored, source, why);
    if (problem)
        *problem = why;
    return image;
}

QImage LoadSharedPicture(const QString &stored, QImage (*prepare)(const QImage &),
                         QString *problem)
{
    auto &shared = SharedPictures();
    // isDetached() is true when the map holds the only reference. As this runs before the look-up,
    // a picture its last user has dropped is decoded again even when the same file is wanted now.
    std::erase_if(shared, [](const auto &entry) { return entry.second.isDetached(); });
    if (problem)
        problem->clear();
    TPictureSource source;
    QString why;
    if (stored.isEmpty() || Find(stored, source, why) != TFound::Opened) {
        if (problem)
            *problem = why;
        return {};
    }
    // The key needs the stat data, so even a hit opens the file; only decoding is saved. A changed
    // size or modification time makes a new key.
    const TSharedKey key{source.Path, qint64(source.Stat.st_size),
                         qint64(source.Stat.st_mtim.tv_sec) * 1000000000 +
                             source.Stat.st_mtim.tv_nsec,
                         reinterpret_cast<std::uintptr_t>(prepare)};
    if (const auto it = shared.find(key); it != shared.end())
        return it->second;
    QImage image = Decode(source, why);
    if (image.isNull()) {
        if (problem)
            *problem = why;
        return {};
    }
    if (prepare)
        image = prepare(image);
    // Stored after preparation, and only on success, so a failed file is tried again at the next
    // call. The returned image shares its pixels with the entry and thereby keeps it alive.
    shared.emplace(key, image);
    return image;
}

QImage BuiltInPicture(const QString &name)
{
    InitQuelviResources();
    return QImage(QStringLiteral(":/pictures/%1.png").arg(name));
}
