/*
 * Turns frames into capture lines and back. AppendLine puts tabs between the fields and escapes
 * the frame through AppendEscaped; ParseLine splits at the tabs and undoes the escapes with
 * Unescape. This works because AppendEscaped never writes a raw tab or line feed, so neither can
 * be taken for a separator.
 */
#include "uCaptureFormat.h"

#include <charconv>

namespace Capture {

namespace {
constexpr char HexDigits[] = "0123456789ABCDEF";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Plain(uint8_t c) { return c >= 0x20 && c < 0x7F && c != '\\'; }
} // namespace

void AppendEscaped(std::string &out, QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p < end) {
        // Frames are nearly always plain: copy runs, not bytes.
        const char *run = p;
        while (p < end && Plain(uint8_t(*p)))
            ++p;
        out.append(run, size_t(p - run));
        if (p == end)
            break;
        const uint8_t c = uint8_t(*p++);
        if (c == '\\') {
            out.append("\\\\", 2);
        } else {
            // The high four bits come first: a line feed, 0x0A, becomes \x0A.
            const char esc[4] = {'\\', 'x', HexDigits[c >> 4], HexDigits[c & 15]};
            out.append(esc, 4);
        }
    }
}

void AppendLine(std::string &out, int64_t us, char direction, std::string_view port,
                QByteArrayView frame)
{
    // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room.
    char number[24];
    const auto r = std::to_chars(number, number + sizeof number, us);
    out.append(number, size_t(r.ptr - number));
    out.push_back('\t');
    out.push_back(direction);
    out.push_back('\t');
    out.append(port);
    out.push_back('\t');
    AppendEscaped(out, frame);
    out.push_back('\n');
}

bool Unescape(QByteArrayView text, QByteArray &out)
{
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out.append(c);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out.append('\\');
            ++i;
            continue;
        }
        // Four characters are needed from the backslash on; a text that ends earlier holds a
        // broken escape. On failure out keeps what was undone so far.
        if (i + 3 >= text.size() || text[i + 1] != 'x')
            return false;
        const int hi = HexValue(text[i + 2]);
        const int lo = HexValue(text[i + 3]);
        if (hi < 0 || lo < 0)
            return false;
        out.append(char(hi * 16 + lo));
        i += 3;
    }
    return true;
}

bool ParseLine(QByteArrayView line, TLine &out)
{
    const qsizetype tab1 = line.indexOf('\t');
    if (tab1 <= 0)
        return false;
    const char *first = line.data();
    const auto r = std::from_chars(first, first + tab1, out.Us);
    // The number must fill the whole field: "12a" stops before the tab and is refused, as is a
    // negative time.
    if (r.ec != std::errc() || r.ptr != first + tab1 || out.Us < 0)
        return false;
    if (line.size() < tab1 + 3 || line[tab1 + 2] != '\t')
        return false;
    out.Direction = line[tab1 + 1];
    if (out.Direction != Received && out.Direction != Sent)
        return false;
    // With the time 1500, tab1 is 4, the direction stands at 5, its tab at 6, and the port begins
    // at 7.
    const qsizetype portAt = tab1 + 3;
    const qsizetype tab3 = line.indexOf('\t', portAt);
    if (tab3 < 0)
        return false;
    return Unescape(line.sliced(portAt, tab3 - portAt), out.Port) &&
           Unescape(line.sliced(tab3 + 1), out.Frame);
}

} // namespace Capture
