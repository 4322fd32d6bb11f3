#include "uFileNames.h"

namespace {
qsizetype LastSeparator(const QString &name)
{
    return std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
}
} // namespace

QString ExtractPath(const QString &name)
{
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0 || dot == name.size() - 1)
        return {};
    const qsizetype sep = LastSeparator(name);
    if (sep < 0 || dot < sep)
        return {};
    return name.left(sep + 1);
}

QString MakeRelative(const QString &name, const QString &projectDir)
{
    const QString dir = ExtractPath(name);
    if (dir != projectDir)
        return name;
    return name.mid(dir.size());
}

QString MakeAbsolute(const QString &name, const QString &projectDir)
{
    // Any separator means the name already says where it lives; prefixing the project
    // directory would make a wrong path of a full name whose directories contain a ".".
    if (name.isEmpty() || LastSeparator(name) >= 0)
        return name;
    return projectDir + name;
}

QString StripExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}
