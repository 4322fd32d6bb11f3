#pragma once
// Files a project names (pictures, record files) and the built-in pictures. A relative name is
// looked up in the project's folder, so a project folder copied elsewhere together with its
// pictures still finds them; the name stored in the project stays as it was.
//
// A picture file is outside input: only a regular file is opened (a FIFO would wait for a
// writer forever), and its size is read before it is decoded, so that a small file cannot
// unfold into more memory than MaxPicturePixels allow.
#include <QImage>
#include <QString>

// 16 megapixels: a photo of a current camera fits, and one decoded picture takes at most
// 64 MiB.
constexpr qint64 MaxPicturePixels = qint64(4096) * 4096;

// The path a stored name stands for: an absolute name as it is, a relative one inside the
// project's folder (as it is while the project has no folder yet).
QString ProjectPath(const QString &stored);

// The picture a stored name stands for: looked up in the project's folder first and, for names
// saved by older projects relative to the working directory, as it is. A missing, unreadable,
// not regular or oversized file gives a null image; problem (when given) then says why and,
// for a missing one, where it was looked for, in the user's words.
QImage LoadPictureFile(const QString &stored, QString *problem = nullptr);

// The same, made ready by prepare and shared: every caller naming the same unchanged file with
// the same prepare gets the one decoded copy. User-interface thread only.
QImage LoadSharedPicture(const QString &stored, QImage (*prepare)(const QImage &),
                         QString *problem = nullptr);

// A picture carried by the program ("forward", "filerec", ...); null for an unknown name.
QImage BuiltInPicture(const QString &name);
