/*
 * Carries an instrument's identifier across the clipboard as four bytes and finds the element
 * again by looking that identifier up. Copying and pasting share one buffer.
 */
#include "uCopyPaste.h"

#include "uInstrumentId.h"
#include "uQVControls.h"
#include "uSheetList.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>

const QString TCopyPaste::Format = QStringLiteral("CF_QVELEMENT");

void TCopyPaste::Copy(TQVElement *e)
{
    if (!e)
        return;
    // QBuffer refuses setData() while it is open, so it is closed first.
    m_stream.close();
    m_stream.setData(QByteArray());
    m_stream.open(QIODevice::WriteOnly);
    char bytes[4];
    // The byte order is fixed: identifier 258 is written as 2, 1, 0, 0.
    qToLittleEndian(InstrumentId(e), bytes);
    m_stream.write(bytes, 4);
    m_stream.close();
    auto *mime = new QMimeData;
    mime->setData(Format, m_stream.data());
    // The clipboard takes ownership of mime; without a clipboard it is deleted here.
    if (QClipboard *clip = QGuiApplication::clipboard())
        clip->setMimeData(mime);
    else
        delete mime;
}

uint32_t TCopyPaste::Paste(bool &ok)
{
    // Callers must test ok, since the 0 returned on failure is no answer in itself.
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
    return ok ? FindInstrument(sheets, id) : nullptr;
}
