#pragma once
// The instrument world of InstrumentEnv plus a property area and a file loader that know every
// kind of the table; helpers to write one instrument's section and to read a project text.
#include "InstrumentEnv.h"
#include "uWireText.h"
#include "uFileLoader.h"
#include "uPropertyEditor.h"
#include "uQVFileRec.h"
#include "uQVInOut.h"
#include "uQVKinds.h"
#include "uQVPicture.h"
#include "uQVled.h"

#include <QBuffer>
#include <QStringList>
#include <gtest/gtest.h>

class TKindsEnv
{
public:
    explicit TKindsEnv(QChar separator = u',') : Env(separator)
    {
        SetFileLoad(&Loader);
        PropArea = std::make_unique<QWidget>();
        PropArea->resize(400, 2000);
        TPropertyEditor::Init(PropArea.get());
        InitInstrumentKinds(Loader);
    }
    ~TKindsEnv()
    {
        Env.Host.reset(); // the instruments go before the loader and the panel
        TPropertyEditor::Files() = TEEFileContext{};
        TPropertyEditor::Dialogs() = TEEDialogs{};
        PropArea.reset();
        SetFileLoad(nullptr);
    }
    TKindsEnv(const TKindsEnv &) = delete;
    TKindsEnv &operator=(const TKindsEnv &) = delete;

    QString Write(TQVElement *e)
    {
        Loader.SetProjectWriter(
            [e](TFileLoad &l) { l.SaveSet(e->QVFileLoadSet, TFLItem::Of<TQVElement>(e)); });
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        EXPECT_TRUE(Loader.SaveTo(buf));
        return QString::fromUtf8(buf.data());
    }
    QStringList WriteLines(TQVElement *e)
    {
        QStringList lines = Write(e).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    void Read(const QString &text)
    {
        QByteArray bytes = text.toUtf8();
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        EXPECT_TRUE(Loader.LoadFrom(buf));
    }
    // The instruments of the current sheet of class T, in list order.
    template <class T> std::vector<T *> All() const
    {
        std::vector<T *> found;
        for (TQVElement *e : Env.Sheet->Elements())
            if (auto *t = dynamic_cast<T *>(e))
                found.push_back(t);
        return found;
    }
    void Receive(const QString &frame)
    {
        // As a receive thread does: the relays leave once DecodeLock is free.
        Env.Term.DecodeAndRelay(TextToWire(frame), nullptr);
    }

    TInstrumentEnv Env;
    TFileLoad Loader;
    std::unique_ptr<QWidget> PropArea;
};

// Readable failures for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QByteArray &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline QStringList SectionKeys(const TFLSet *set)
{
    QStringList keys;
    for (int i = 0; i < set->Count(); ++i)
        keys << set->Entry(i)->Name();
    return keys;
}
