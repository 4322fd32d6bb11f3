#pragma once
// Files a project names (pictures, record files) and the built-in pictures. A relative name is
// looked up in the project's folder, so a project folder copied elsewhere together with its
// pictures still finds them; the name stored in the project stays as it was.
#include <QImage>
#include <QString>

// The path a stored name stands for: an absolute name as it is, a relative one inside the
// project's folder (as it is while the project has no folder yet).
QString ProjectPath(const QString &stored);

// The picture a stored name stands for: looked up in the project's folder first and, for names
// saved by older projects relative to the working directory, as it is. A missing, unreadable or
// oversized file gives a null image; error (when given) then says why.
QImage LoadPictureFile(const QString &stored, QString *error = nullptr);

// A picture carried by the program ("forward", "filerec", ...); null for an unknown name.
QImage BuiltInPicture(const QString &name);
