#pragma once
// TCopyPaste: copying an instrument puts a 4-byte reference to it on the system clipboard under
// the format "CF_QVELEMENT"; pasting reads it back. The reference is an identifier handed out
// by the instruments (InstrumentId), never an address: it is only ever compared with the
// identifiers of living instruments, so stale or foreign clipboard data matches nothing and is
// never dereferenced. An instrument that undo brings back is found again.
#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <cstdint>

class TQVElement;
class TSheetList;

class TCopyPaste
{
public:
    static const QString Format; // "CF_QVELEMENT"

    // Puts the reference of e on the clipboard (replacing what was there).
    void Copy(TQVElement *e);
    // The reference on the clipboard; ok is false when there is none or it has under 4 bytes.
    uint32_t Paste(bool &ok);
    // The living instrument the clipboard refers to, searched in every sheet in order, or null.
    TQVElement *PastedElement(const TSheetList &sheets);

private:
    QBuffer m_stream; // TElementStream: builds and reads the clipboard bytes
};
