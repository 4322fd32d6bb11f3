#pragma once
// The file a recorder writes, opened by the rules for files a project names: only a regular
// file, and only one that is empty or was written by a recorder (its first line says so) is
// replaced or appended to. Writes end on a line end: what the system takes of a line it cannot
// take whole is cut off again. Writer thread only.
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <sys/types.h>

class TRecordFile
{
public:
    TRecordFile() = default;
    ~TRecordFile() { Close(); }
    TRecordFile(const TRecordFile &) = delete;
    TRecordFile &operator=(const TRecordFile &) = delete;

    // Creates the file (create: an existing record file is emptied) or opens it for appending.
    // admit, asked once the file is known and before anything is changed, may refuse it with a
    // reason. On failure error says why, in the system's words or ours.
    bool Open(const QString &path, bool create, QString &error,
              const std::function<QString()> &admit = {});
    bool IsOpen() const { return m_fd >= 0; }
    QString Path() const { return m_path; }
    // The file's identity on its device, for telling two names of one file apart.
    dev_t Device() const { return m_device; }
    ino_t Inode() const { return m_inode; }

    // Writes text, which ends with a line end; returns how many bytes of it are in the file,
    // always whole lines. Less than all sets error.
    qsizetype WriteLines(QByteArrayView text, QString &error);
    // Whether the name still leads to this file (not deleted, renamed or replaced).
    bool StillNamed() const;
    // False when the system reports an error on closing.
    bool Close(QString *error = nullptr);

private:
    int m_fd = -1;
    QString m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    off_t m_size = 0; // where the last whole line ends
    bool m_brokenLine = false; // a cut line stays at the end
};
