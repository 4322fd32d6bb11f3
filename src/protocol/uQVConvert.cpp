#include "uQVConvert.h"

#include <QLocale>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {
std::atomic<char16_t> g_decimalSeparator{u','};

inline bool IsBlank(char c) { return c == ' '; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Validates the grammar  [sign] digits [sep digits] [(E|e) [sign] digits]  with at least one
// mantissa digit, and copies it into buf with "." as separator for std::from_chars.
bool ParseAsciiNumber(const char *p, const char *end, double &value)
{
    while (p < end && IsBlank(*p))
        ++p;
    while (end > p && IsBlank(end[-1]))
        --end;
    if (p == end || end - p > 400)
        return false;
    char buf[512];
    int n = 0;
    const char *q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = *q == '-';
        ++q;
    }
    int digits = 0;
    while (q < end && IsDigit(*q)) {
        buf[n++] = *q++;
        ++digits;
    }
    if (q < end && (*q == '.' || *q == ',')) {
        buf[n++] = '.';
        ++q;
        while (q < end && IsDigit(*q)) {
            buf[n++] = *q++;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (q < end && (*q == 'E' || *q == 'e')) {
        buf[n++] = 'e';
        ++q;
        if (q < end && (*q == '+' || *q == '-'))
            buf[n++] = *q++;
        int expDigits = 0;
        while (q < end && IsDigit(*q)) {
            buf[n++] = *q++;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (q != end)
        return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(buf, buf + n, v);
    if (ec != std::errc() || ptr != buf + n)
        return false;
    value = negative ? -v : v;
    return true;
}
} // namespace

QChar DecimalSeparator() { return QChar(g_decimalSeparator.load(std::memory_order_relaxed)); }

void SetDecimalSeparator(QChar sep)
{
    g_decimalSeparator.store(sep.unicode(), std::memory_order_relaxed);
}

void InitDecimalSeparatorFromSystem()
{
    const QString dp = QLocale::system().decimalPoint();
    SetDecimalSeparator(dp.isEmpty() ? QChar(u'.') : dp.at(0));
}

bool StrToIntCheck(QStringView s, int32_t &value)
{
    value = 0;
    if (s.trimmed().isEmpty())
        return false;
    int64_t v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
        if (v > std::numeric_limits<int32_t>::max())
            return false;
    }
    value = int32_t(v);
    return true;
}

bool ParseNumberPayload(QByteArrayView s, double &value)
{
    return ParseAsciiNumber(s.data(), s.data() + s.size(), value);
}

bool StrToFloatCheck(QStringView s, double &value)
{
    value = 0;
    if (s.size() > 400)
        return false;
    char buf[401];
    int n = 0;
    for (QChar c : s) {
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

bool FloatToTextCheck(double v, QString &text)
{
    if (std::isnan(v)) {
        text = QStringLiteral("Nan");
        return true;
    }
    if (std::isinf(v)) {
        text = v > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
        return true;
    }
    if (v == 0) {
        text = QStringLiteral("0");
        return true;
    }
    // 15 significant digits: d.dddddddddddddde±x
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    const char *p = buf;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    char digits[16];
    int nd = 0;
    digits[nd++] = *p++;
    if (*p == '.')
        ++p;
    while (*p >= '0' && *p <= '9')
        digits[nd++] = *p++;
    int exponent = 0;
    if (*p == 'e')
        exponent = std::atoi(p + 1);
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;

    const QChar sep = DecimalSeparator();
    QString out;
    out.reserve(24);
    if (negative)
        out += u'-';
    if (exponent >= 15 || exponent < -4) {
        out += QLatin1Char(digits[0]);
        if (nd > 1) {
            out += sep;
            for (int i = 1; i < nd; ++i)
                out += QLatin1Char(digits[i]);
        }
        out += u'E';
        out += QString::number(exponent);
    } else if (exponent < 0) {
        out += u'0';
        out += sep;
        for (int i = 0; i < -exponent - 1; ++i)
            out += u'0';
        for (int i = 0; i < nd; ++i)
            out += QLatin1Char(digits[i]);
    } else {
        for (int i = 0; i <= exponent; ++i)
            out += i < nd ? QLatin1Char(digits[i]) : QLatin1Char('0');
        if (nd > exponent + 1) {
            out += sep;
            for (int i = exponent + 1; i < nd; ++i)
                out += QLatin1Char(digits[i]);
        }
    }
    text = out;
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
    if (base == 16)
        v = int64_t(int32_t(uint32_t(v)));
    value = int32_t(negative ? -v : v);
    return true;
}

bool StrToBoolCheck(QStringView s, bool &value)
{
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
    return u'$' + QStringLiteral("%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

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
        result = n > 0 ? s.left(p + n) : s.left(p - 1);
    }
    return result + exponentPart;
}

QString ZeroString(int n) { return n <= 0 ? QString() : QString(n, u'0'); }
