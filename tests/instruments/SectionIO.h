#pragma once
// Writing one instrument's section to text and reading project text back, through the file
// loader's own writer and reader.
#include "uFileLoader.h"
#include "uQVControls.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace sectionio {
inline QString Write(TFileLoad &loader, TQVElement *e)
{
    loader.SetProjectWriter(
        [e](TFileLoad &l) { l.SaveSet(e->QVFileLoadSet, TFLItem::Of<TQVElement>(e)); });
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(loader.SaveTo(buf));
    return QString::fromUtf8(buf.data());
}

inline void Read(TFileLoad &loader, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    EXPECT_TRUE(loader.LoadFrom(buf));
}

inline QStringList Keys(const TFLSet *set)
{
    QStringList keys;
    for (int i = 0; i < set->Count(); ++i)
        keys << set->Entry(i)->Name();
    return keys;
}
} // namespace sectionio
