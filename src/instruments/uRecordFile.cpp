/*
 * Opens, extends and closes one record file through POSIX calls on m_fd. Open checks the file and
 * asks admit before it changes any content, then sets m_size to the place where writing starts.
 * WriteLines writes at m_size, not at the descriptor's own position, and moves it on by what stays
 * in the file. StillNamed compares the name with the device and inode kept by Open.
 */
#include "uRecordFile.h"

#include "uRecordLines.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
} // namespace

bool TRecordFile::Open(const QString &path, bool create, QString &error,
                       const std::function<QString()> &admit)
{
    Close();
    if (path.isEmpty()) {
        error = QStringLiteral("kein Dateiname");
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: a FIFO named as the record file would wait for a reader forever.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                          0666);
    if (fd < 0) {
        error = SystemError(errno);
        return false;
    }
    struct stat st{};
    // Asked of the descriptor, not of the name, so the answer holds for the very file that is open
    // even if the name is moved meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = QStringLiteral("keine gewöhnliche Datei");
        ::close(fd);
        return false;
    }
    if (st.st_size > 0) {
        char head[RecordHeadBytes];
        const ssize_t n = ::pread(fd, head, sizeof head, 0);
        if (n < 0 || !LooksLikeRecordFile(QByteArrayView(head, n))) {
            error = n < 0 ? SystemError(errno)
                          : QStringLiteral("sie wurde nicht von einem Dateirekorder geschrieben "
                                           "und bleibt unverändert");
            ::close(fd);
            return false;
        }
    }
    // Set before admit is called, so that it can ask this object for Device and Inode.
    m_fd = fd;
    m_path = path;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    if (admit) {
        if (const QString refused = admit(); !refused.isEmpty()) {
            error = refused;
            m_fd = -1;
            ::close(fd);
            return false;
        }
    }
    // Emptied only here and not by O_TRUNC on opening, which would have destroyed a foreign or
    // refused file before the checks.
    if (create && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
        error = SystemError(errno);
        Close();
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_size = create ? 0 : ::lseek(fd, 0, SEEK_END);
    if (m_size < 0)
        m_size = 0;
    return true;
}

qsizetype TRecordFile::WriteLines(QByteArrayView text, QString &error)
{
    if (m_fd < 0) {
        error = QStringLiteral("die Datei ist nicht geöffnet");
        return 0;
    }
    if (m_brokenLine) {
        // A line cut earlier could not be taken back: the next one starts on a line of its own.
        if (::pwrite(m_fd, "\r\n", 2, m_size) != 2) {
            error = SystemError(errno);
            return 0;
        }
        m_size += 2;
        m_brokenLine = false;
    }
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(m_fd, text.data() + done, std::size_t(text.size() - done),
                                   m_size + done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes 0 bytes sets no errno, so it is reported as a full device.
        error = SystemError(n < 0 ? errno : ENOSPC);
        break;
    }
    if (done < text.size()) {
        // A cut line would stay in the file: back to the end of the last whole one.
        const qsizetype whole = text.first(done).lastIndexOf('\n') + 1;
        if (whole < done && ::ftruncate(m_fd, m_size + whole) != 0) {
            error = SystemError(errno);
            // The fragment counts in m_size so that the next call writes behind it, while the
            // caller is told of whole lines only and can send the cut one again.
            m_size += done;
            m_brokenLine = true;
            return whole;
        }
        done = whole;
    }
    m_size += done;
    return done;
}

bool TRecordFile::StillNamed() const
{
    struct stat st{};
    // The open descriptor keeps the inode from being reused, so equal numbers do mean the same
    // file.
    return m_fd >= 0 && ::stat(QFile::encodeName(m_path).constData(), &st) == 0 &&
           st.st_dev == m_device && st.st_ino == m_inode;
}

bool TRecordFile::Close(QString *error)
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    // Cleared before the close, so the object counts as closed even on an error and the destructor
    // does not close the number a second time.
    m_fd = -1;
    if (::close(fd) != 0) {
        if (error)
            *error = SystemError(errno);
        return false;
    }
    return true;
}
