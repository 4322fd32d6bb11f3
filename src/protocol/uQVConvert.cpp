/*
 * Converts numbers to text and back, reporting failure through return values. Both float readers,
 * one for bytes and one for UTF-16 text, end in ParseAsciiNumber, which checks the grammar itself
 * and calls std::from_chars only when its exact shortcut does not apply. In the other direction
 * FormatGeneral writes ASCII with a point, and FloatToTextCheck swaps that point for the user's
 * separator. The separator is the only state kept between calls.
 */
#include "uQVConvert.h"

#include <QLocale>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {
// Relaxed access is enough because no other data is published through this character. It stays a
// comma until SetDecimalSeparator runs.
std::atomic<char16_t> g_decimalSeparator{u','};

inline bool IsBlank(char c) { return c == ' '; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten a double holds exactly. A mantissa up to 2^53 scaled by one of them is
// correctly rounded by one multiplication or division, so most frames need no from_chars.
constexpr double ExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MaxExactPow10 = 22;

// The general case: the number copied with "." as separator and without its sign, for
// std::from_chars. The grammar has been checked.
bool ParseWithFromChars(const char *p, const char *end, bool negative, double &value)
{
    // ParseAsciiNumber lets at most 400 characters through, so the copy needs no bounds check.
    char buf[512];
    int n = 0;
    for (const char *q = p; q < end; ++q) {
        // from_chars rejects a leading plus, so the mantissa's sign is dropped here and reapplied
        // from negative. A sign in the exponent is copied.
        if (q == p && (*q == '+' || *q == '-'))
            continue;
        buf[n++] = *q == ',' ? '.' : *q;
    }
    double v = 0;
    auto [ptr, ec] = std::from_chars(buf, buf + n, v);
    // A magnitude beyond a double, such as 1E999, fails here and leaves value untouched.
    if (ec != std::errc() || ptr != buf + n)
        return false;
    value = negative ? -v : v;
    return true;
}

// Validates the grammar  [sign] digits [sep digits] [(E|e) [sign] digits]  with at least one
// mantissa digit, where sep is "," or ".".
bool ParseAsciiNumber(const char *p, const char *end, double &value)
{
    while (p < end && IsBlank(*p))
        ++p;
    while (end > p && IsBlank(end[-1]))
        --end;
    if (p == end || end - p > 400)
        return false;
    const char *q = p;
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-')
        ++q;
    // Past 19 digits the mantissa wraps; such numbers take the general path.
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    for (; q < end && IsDigit(*q); ++q, ++digits)
        mantissa = mantissa * 10 + uint64_t(*q - '0');
    if (q < end && (*q == '.' || *q == ',')) {
        // Digits on either side of the separator count, so "5," and ",5" both pass.
        for (++q; q < end && IsDigit(*q); ++q, ++digits, ++fraction)
            mantissa = mantissa * 10 + uint64_t(*q - '0');
    }
    if (digits == 0)
        return false;
    int exponent = 0;
    if (q < end && (*q == 'E' || *q == 'e')) {
        ++q;
        const bool negativeExponent = q < end && *q == '-';
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        int expDigits = 0;
        // Digits past the cap are still consumed, so that q can reach the end of the text.
        for (; q < end && IsDigit(*q); ++q, ++expDigits)
            if (exponent < 100000) // far beyond any double; keeps the int from overflowing
                exponent = exponent * 10 + (*q - '0');
        if (expDigits == 0)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Whatever is left over, such as a second separator or an inner blank, rejects the whole text.
    if (q != end)
        return false;
    // "1,25E3" gives mantissa 125, fraction 2 and exponent 3, so scale is 1 and the result 125 *
    // 10 = 1250.
    const int scale = exponent - fraction;
    // The digit count must be tested too, because a wrapped mantissa can look small enough.
    if (digits <= 19 && mantissa <= (uint64_t(1) << 53) && scale >= -MaxExactPow10 &&
        scale <= MaxExactPow10) {
        double v = double(mantissa);
        // Negative scales divide because 0.1 and its powers are not exact in binary; multiplying
        // by them would round twice.
        v = scale < 0 ? v / ExactPow10[-scale] : v * ExactPow10[scale];
        value = negative ? -v : v;
        return true;
    }
    return ParseWithFromChars(p, end, negative, value);
}
} // namespace

QChar DecimalSeparator() { return QChar(g_decimalSeparator.load(std::memory_order_relaxed)); }

void SetDecimalSeparator(QChar sep)
{
    g_decimalSeparator.store(sep.unicode(), std::memory_order_relaxed);
}

void InitDecimalSeparatorFromSystem()
{
    // A locale may give a separator longer than one unit; only its first unit is kept.
    const QString dp = QLocale::system().decimalPoint();
    SetDecimalSeparator(dp.isEmpty() ? QChar(u'.') : dp.at(0));
}

bool StrToIntCheck(QStringView s, int32_t &value)
{
    value = 0;
    // Trimming serves only this emptiness test. The loop runs over s itself, so " 5" is refused,
    // as is any sign.
    if (s.trimmed().isEmpty())
        return false;
    int64_t v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
        // Testing after each digit keeps v far below the 64-bit limit however long the text is.
        if (v > std::numeric_limits<int32_t>::max())
            return false;
    }
    value = int32_t(v);
    return true;
}

bool ParseNumberPayload(QByteArrayView s, double &value)
{
    // On failure value keeps its old content, whereas StrToFloatCheck sets it to 0.
    return ParseAsciiNumber(s.data(), s.data() + s.size(), value);
}

bool StrToFloatCheck(QStringView s, double &value)
{
    value = 0;
    // Blanks count towards this limit, since trimming happens later in ParseAsciiNumber.
    if (s.size() > 400)
        return false;
    char buf[401];
    int n = 0;
    for (QChar c : s) {
        // Must precede the narrowing: U+0135 cut to one byte would read as the digit 5.
        if (c.unicode() > 127)
            return false;
        buf[n++] = char(c.unicode());
    }
    double v = 0;
    if (!ParseAsciiNumber(buf, buf + n, v))
        return false;
    value = v;
    return true;
}

// Writes no terminating zero. The longest results, such as -1.23456789012345E-308, take 22
// characters.
int FormatGeneral(double v, char *out)
{
    char *o = out;
    if (std::isnan(v)) {
        std::char_traits<char>::copy(out, "Nan", 3);
        return 3;
    }
    if (std::isinf(v)) {
        std::char_traits<char>::copy(out, v > 0 ? "+Inf" : "-Inf", 4);
        return 4;
    }
    // Negative zero also compares equal to 0 and loses its sign here.
    if (v == 0) {
        *o = '0';
        return 1;
    }
    // 15 significant digits: d.dddddddddddddde±x
    char buf[40];
    // The exponent is read from the rounded text, so a carry is already included:
    // 9.9999999999999999 becomes 1.00000000000000e+01 and prints as 10.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const char *p = buf;
    if (*p == '-') {
        *o++ = '-';
        ++p;
    }
    char digits[16];
    int nd = 0;
    digits[nd++] = *p++;
    if (*p == '.')
        ++p;
    while (p < res.ptr && IsDigit(*p))
        digits[nd++] = *p++;
    int exponent = 0;
    // from_chars takes a minus but no plus, so the plus of "e+05" is skipped.
    if (p < res.ptr && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+'), res.ptr, exponent);
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;

    if (exponent >= 15 || exponent < -4) {
        *o++ = digits[0];
        if (nd > 1) {
            *o++ = '.';
            for (int i = 1; i < nd; ++i)
                *o++ = digits[i];
        }
        *o++ = 'E';
        o = std::to_chars(o, o + 8, exponent).ptr;
    } else if (exponent < 0) {
        *o++ = '0';
        *o++ = '.';
        // 0.00125 has digits 125 and exponent -3, so two zeros follow the point.
        for (int i = 0; i < -exponent - 1; ++i)
            *o++ = '0';
        for (int i = 0; i < nd; ++i)
            *o++ = digits[i];
    } else {
        // 1500 has digits 15 and exponent 3; positions beyond the stored digits are filled with
        // zeros. 12.5 has exponent 1, so the point follows two digits.
        for (int i = 0; i <= exponent; ++i)
            *o++ = i < nd ? digits[i] : '0';
        if (nd > exponent + 1) {
            *o++ = '.';
            for (int i = exponent + 1; i < nd; ++i)
                *o++ = digits[i];
        }
    }
    return int(o - out);
}

bool FloatToTextCheck(double v, QString &text)
{
    char buf[GeneralFormatMax];
    const int n = FormatGeneral(v, buf);
    const QChar sep = DecimalSeparator();
    text.resize(n);
    QChar *t = text.data();
    for (int i = 0; i < n; ++i)
        t[i] = buf[i] == '.' ? sep : QLatin1Char(buf[i]);
    // Not-a-number and infinity count as success too and come out as "Nan", "+Inf" or "-Inf".
    return true;
}

QString FloatToText(double v)
{
    QString t;
    FloatToTextCheck(v, t);
    return t;
}

bool StrToIntTry(QStringView s, int32_t &value)
{
    value = 0;
    QStringView t = s.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    // The sign comes before any hexadecimal prefix, so "-$10" gives -16.
    if (t.front() == u'+' || t.front() == u'-') {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    int base = 10;
    if (!t.isEmpty() && t.front() == u'$') {
        base = 16;
        t = t.mid(1);
    } else if (t.size() > 2 && t.front() == u'0' && (t[1] == u'x' || t[1] == u'X')) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return false;
    int64_t v = 0;
    for (QChar c : t) {
        int d;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c.unicode() - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        else
            return false;
        v = v * base + d;
        // Hexadecimal may fill all 32 bits (colours); decimal must fit a signed integer.
        if (v > (base == 16 ? int64_t(0xFFFFFFFF) : int64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0)))
            return false;
    }
    // Values above 7FFFFFFF wrap to negative: $FFFFFFFF becomes -1.
    if (base == 16)
        v = int64_t(int32_t(uint32_t(v)));
    value = int32_t(negative ? -v : v);
    return true;
}

bool StrToBoolCheck(QStringView s, bool &value)
{
    // Only the beginning is compared, and case matters. Text that starts with neither word sets
    // value to false and reports failure.
    if (s.startsWith(u"true")) {
        value = true;
        return true;
    }
    value = false;
    return s.startsWith(u"false");
}

QString BoolToText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

QString ColorToText(uint32_t colour)
{
    // 0xFFFF becomes "$0000FFFF", which StrToIntTry reads back through its $ prefix.
    return u'$' + QStringLiteral("%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

// Works on the text alone, so surplus digits are cut, not rounded: "1,239" with n = 2 gives
// "1,23". With fixed set, missing digits are filled with zeros.
QString FormatDecimals(const QString &input, int n, bool fixed)
{
    if (n < 0)
        n = 0;
    QString s = input;
    int p = 0; // 1-based position of the first separator
    for (int i = 0; i < s.size(); ++i)
        if (s[i] == u',' || s[i] == u'.') {
            p = i + 1;
            break;
        }
    // The exponent is set aside so that padding lands in the mantissa: "1,5E20" with three fixed
    // decimals becomes "1,500E20".
    QString exponentPart;
    for (int i = 0; i < s.size(); ++i)
        if (s[i] == u'E' || s[i] == u'e') {
            exponentPart = s.mid(i);
            s.truncate(i);
            break;
        }
    QString result;
    if (p == 0) {
        result = s;
        // No separator without digits after it: 13 with no decimals stays 13.
        if (fixed && n > 0)
            result += DecimalSeparator() + ZeroString(n);
    } else if (s.size() - p <= n) {
        result = s;
        if (fixed)
            result += ZeroString(n - (s.size() - p));
    } else {
        // With no decimals the separator goes as well, so "1,5" becomes "1".
        result = n > 0 ? s.left(p + n) : s.left(p - 1);
    }
    return result + exponentPart;
}

QString ZeroString(int n) { return n <= 0 ? QString() : QString(n, u'0'); }

QString CutText(const QString &s, qsizetype units)
{
    if (units <= 0)
        return {};
    if (s.size() <= units)
        return s;
    // Only the last unit kept can be a first half whose partner is cut off, so testing that one is
    // enough.
    return s.left(s[units - 1].isHighSurrogate() ? units - 1 : units);
}
