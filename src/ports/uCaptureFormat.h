#pragma once
// The capture file's lines: "<microseconds>\t<E|S>\t<port>\t<frame>\n" after a header line.
// Port and frame bytes outside printable ASCII, and the backslash, are written as "\xHH" or
// "\\", so that a frame never breaks its line and the file reads in any text tool.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <string>

namespace Capture {

inline constexpr char Header[] = "# Quelvi-Mitschnitt 1";
inline constexpr char Received = 'E'; // empfangen
inline constexpr char Sent = 'S';     // gesendet
// The port name of frames typed into "Eingang", and of a port the capture did not know.
inline constexpr char TypedPort[] = "-";
inline constexpr char UnknownPort[] = "?";

void AppendEscaped(std::string &out, QByteArrayView bytes);
// Appends one whole line; port is already escaped.
void AppendLine(std::string &out, int64_t us, char direction, std::string_view port,
                QByteArrayView frame);
// Undoes AppendEscaped; false for a broken escape.
bool Unescape(QByteArrayView text, QByteArray &out);

struct TLine
{
    int64_t Us = 0;
    char Direction = Received;
    QByteArray Port;
    QByteArray Frame;
};
// One line without its line feed; false when it is not a frame line.
bool ParseLine(QByteArrayView line, TLine &out);

} // namespace Capture
