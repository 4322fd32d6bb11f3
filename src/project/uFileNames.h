#pragma once
// File-name operations for names stored in a project relative to the project's directory.
// Both "/" and "\" count as directory separators, so names written on either platform work.
#include <QString>

// The directory part of a file name, with its trailing separator; empty when the name has no
// extension or no separator, or when its first "." lies in a directory name.
QString ExtractPath(const QString &name);
// name without projectDir when that is exactly its directory part; otherwise name unchanged.
QString MakeRelative(const QString &name, const QString &projectDir);
// projectDir + name for a bare file name; an empty name, or one with any directory in it, stays.
QString MakeAbsolute(const QString &name, const QString &projectDir);
// The text before the last "."; the whole name if it has none.
QString StripExtension(const QString &name);
