#include "uCopyPaste.h"

#include "uQVControls.h"
#include "uSheetList.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QtEndian>

const QString TCopyPaste::Format = QStringLiteral("CF_QVELEMENT");

namespace {
const char *const IdProperty = "qvCopyId";
}

// Starting at a random value makes an identifier from another program instance unlikely to
// name one of ours; even then it would only ever duplicate a living instrument.
TCopyPaste::TCopyPaste() : m_nextId(QRandomGenerator::global()->generate() | 1u) {}

uint32_t TCopyPaste::IdOf(TQVElement *e)
{
    const QVariant v = e->property(IdProperty);
    if (v.isValid())
        return v.toUInt();
    uint32_t id = m_nextId++;
    if (id == 0)
        id = m_nextId++;
    e->setProperty(IdProperty, id);
    return id;
}

void TCopyPaste::Copy(TQVElement *e)
{
    if (!e)
        return;
    m_stream.close();
    m_stream.setData(QByteArray());
    m_stream.open(QIODevice::WriteOnly);
    char bytes[4];
    qToLittleEndian(IdOf(e), bytes);
    m_stream.write(bytes, 4);
    m_stream.close();
    auto *mime = new QMimeData;
    mime->setData(Format, m_stream.data());
    if (QClipboard *clip = QGuiApplication::clipboard())
        clip->setMimeData(mime);
    else
        delete mime;
}

uint32_t TCopyPaste::Paste(bool &ok)
{
    ok = false;
    QClipboard *clip = QGuiApplication::clipboard();
    const QMimeData *mime = clip ? clip->mimeData() : nullptr;
    if (!mime || !mime->hasFormat(Format))
        return 0;
    m_stream.close();
    m_stream.setData(mime->data(Format));
    m_stream.open(QIODevice::ReadOnly);
    char bytes[4];
    const bool complete = m_stream.read(bytes, 4) == 4;
    m_stream.close();
    if (!complete)
        return 0;
    ok = true;
    return qFromLittleEndian<uint32_t>(bytes);
}

TQVElement *TCopyPaste::PastedElement(const TSheetList &sheets)
{
    bool ok = false;
    const uint32_t id = Paste(ok);
    if (!ok)
        return nullptr;
    for (TSheet *s : sheets.Sheets())
        for (TQVElement *e : s->Elements()) {
            const QVariant v = e->property(IdProperty);
            if (!e->IsSubElement && v.isValid() && v.toUInt() == id)
                return e;
        }
    return nullptr;
}
