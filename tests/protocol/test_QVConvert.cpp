/*
 * Checks the conversions between text and numbers, booleans and colours, mostly through tables of
 * inputs and expected results. The checking readers return whether they accepted the text and hand
 * the value back through a parameter, so their rows test both. Two tests compare many generated
 * values with an independent reference instead, from fixed seeds so that a failure repeats. The
 * decimal separator is state shared between tests: one that depends on it sets it first.
 */
#include "uQVConvert.h"

#include <gtest/gtest.h>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(QVConvert, StrToIntCheck)
{
    struct Case { const char *text; bool ok; int32_t value; };
    const Case cases[] = {
        {"007", true, 7},   {"0", true, 0},    {"2147483647", true, 2147483647},
        {"-5", false, 0},   {"", false, 0},    {"   ", false, 0},  {"12a", false, 0},
        {"+5", false, 0},   {" 5", false, 0},  {"2147483648", false, 0}, {"99999999999", false, 0},
    };
    for (const auto &c : cases) {
        // Starts at -1, which no row expects, so a refused text passes only if the function itself
        // writes 0.
        int32_t v = -1;
        EXPECT_EQ(StrToIntCheck(QString::fromLatin1(c.text), v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(QVConvert, StrToFloatCheckAcceptsBothSeparatorsWhateverTheLocale)
{
    // The same table runs under both settings: with the comma set, 2.5 must still read as 2.5.
    // 1e400 is refused because it lies beyond the range of a double.
    for (QChar sep : {QChar(u','), QChar(u'.')}) {
        SetDecimalSeparator(sep);
        struct Case { const char *text; bool ok; double value; };
        const Case cases[] = {
            {"2,5", true, 2.5},   {"2.5", true, 2.5},   {"-1,5e2", true, -150},
            {" 3 ", true, 3},     {"1E-5", true, 1e-5}, {"", false, 0},
            {"1.000,5", false, 0}, {"1e", false, 0},    {"--1", false, 0},
            {"1 2", false, 0},    {"abc", false, 0},    {"1e400", false, 0},
        };
        for (const auto &c : cases) {
            double v = -1;
            EXPECT_EQ(StrToFloatCheck(QString::fromLatin1(c.text), v), c.ok) << c.text;
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

// Numbers on the wire are read correctly rounded, whether the quick path or from_chars
// takes them: compared bit for bit with from_chars on random and boundary cases.
TEST(QVConvert, NumberPayloadsAreCorrectlyRounded)
{
    const auto reference = [](std::string text, double &v) {
        for (char &c : text)
            if (c == ',')
                c = '.';
        // from_chars takes no leading plus, so the sign is skipped here and a minus applied
        // afterwards. That also turns -0 into a negative zero.
        const char *b = text.data() + (text[0] == '+' || text[0] == '-' ? 1 : 0);
        const auto [ptr, ec] = std::from_chars(b, text.data() + text.size(), v);
        if (text[0] == '-')
            v = -v;
        return ec == std::errc() && ptr == text.data() + text.size();
    };
    // Values where rounding is hard. 9007199254740992 is 2^53; the integer after it lies halfway
    // between two doubles and must go to the even one, 9007199254740992 again. 1e22 is the largest
    // power of ten a double holds exactly; 1e23 is already rounded.
    std::vector<std::string> texts = {
        "9007199254740992", "9007199254740993", "-9007199254740993", "0.1", "1e22", "1e23",
        "1e-22", "1e-23", "123456789012345678901234567890", "-0", "0e999999", "4.9e-324",
        "1.7976931348623157e308", "0000000000000000000000012,5", "12345678901234567890",
        "1844674407370955161,5", "0,000000000000000000000000001", "+7.25E+3"};
    std::mt19937_64 rng(7);
    const auto digits = [&](int n) {
        std::string d;
        for (int i = 0; i < n; ++i)
            d += char('0' + rng() % 10);
        return d;
    };
    // Up to 20 digits before the separator and 19 after it can exceed what a 64-bit integer holds.
    // The part after the separator may be empty, as in "12.", which still counts as a number.
    for (int i = 0; i < 20000; ++i) {
        std::string t = rng() % 4 == 0 ? "-" : "";
        t += digits(1 + int(rng() % 20));
        if (rng() % 2)
            t += (rng() % 2 ? ',' : '.') + digits(int(rng() % 20));
        if (rng() % 3 == 0)
            t += "e" + std::to_string(int(rng() % 81) - 40);
        texts.push_back(t);
    }
    for (const std::string &t : texts) {
        double expected = 0;
        double got = -1;
        const bool valid = reference(t, expected);
        ASSERT_EQ(ParseNumberPayload(QByteArrayView(t.data(), qsizetype(t.size())), got), valid)
            << t;
        // The bits are compared because == would take 0 and -0 as equal.
        if (valid) {
            EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected)) << t;
        }
    }
}

// Plain notation covers decimal exponents from -4 to 14: 0.0001 stays 0,0001 but 1e-5 becomes
// 1E-5, and 123456789012345 stays whole but 1e15 becomes 1E15. Rounding to 15 digits turns 0.1 +
// 0.2, which is stored slightly above 0.3, into 0,3.
TEST(QVConvert, FloatToTextGeneralFormat)
{
    SetDecimalSeparator(u',');
    struct Case { double v; const char *text; };
    const Case cases[] = {
        {0, "0"},                {10, "10"},             {12.5, "12,5"},
        {-150, "-150"},          {0.1 + 0.2, "0,3"},     {1e-5, "1E-5"},
        {0.0001, "0,0001"},      {1.5e20, "1,5E20"},     {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},          {-2.5e-7, "-2,5E-7"},
        {1.0 / 3.0, "0,333333333333333"},                {1e300, "1E300"},
        {std::numeric_limits<double>::quiet_NaN(), "Nan"},
        {std::numeric_limits<double>::infinity(), "+Inf"},
    };
    for (const auto &c : cases) {
        QString t;
        EXPECT_TRUE(FloatToTextCheck(c.v, t));
        EXPECT_EQ(t, QString::fromLatin1(c.text)) << c.v;
    }
    SetDecimalSeparator(u'.');
    EXPECT_EQ(FloatToText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(FloatToText(1.5e20), QStringLiteral("1.5E20"));
}

// The digits come from the shortest exact scientific form with 15 significant digits; the
// C library's printf gives the same digits, so it serves as the reference.
TEST(QVConvert, FormatGeneralAgreesWithPrintfDigits)
{
    // Rebuilds the expected text from printf's digits and exponent. For 12.5 the buffer holds
    // 1.25000000000000e+01: the digits shrink to 125 and the exponent is 1, so two digits go
    // before the point.
    auto reference = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.14e", v);
        std::string mantissa(buf, std::strchr(buf, 'e'));
        const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
        const bool negative = mantissa[0] == '-';
        std::string digits;
        for (char c : mantissa)
            if (c >= '0' && c <= '9')
                digits += c;
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
        std::string out = negative ? "-" : "";
        if (exponent >= 15 || exponent < -4) {
            out += digits.substr(0, 1);
            if (digits.size() > 1)
                out += "." + digits.substr(1);
            out += "E" + std::to_string(exponent);
        } else if (exponent < 0) {
            out += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        } else {
            // Zeros stripped above come back here: 1500 has the digits 15 and exponent 3, so two
            // zeros are filled in.
            for (int i = 0; i <= exponent; ++i)
                out += i < int(digits.size()) ? digits[std::size_t(i)] : '0';
            if (int(digits.size()) > exponent + 1)
                out += "." + digits.substr(std::size_t(exponent + 1));
        }
        return out;
    };
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 200000; ++i) {
        // Every third value is a random bit pattern, which reaches the whole exponent range; the
        // others are scaled by 1e-30 to 1e30, so that plain notation is covered too.
        const double v = i % 3 == 0 ? std::bit_cast<double>(rng())
                                    : mantissa(rng) * std::pow(10.0, exponent(rng));
        // Infinity and NaN print without an exponent, so the reference would find no 'e' to split
        // at.
        if (!std::isfinite(v) || v == 0)
            continue;
        char buf[GeneralFormatMax];
        const int n = FormatGeneral(v, buf);
        ASSERT_EQ(std::string(buf, std::size_t(n)), reference(v)) << v;
    }
}

TEST(QVConvert, FloatTextRoundTrips)
{
    SetDecimalSeparator(u',');
    for (double v : {3.14159265358979, -0.000123, 98765.4321, 7e-12, 6.02214076e23}) {
        double back = 0;
        ASSERT_TRUE(StrToFloatCheck(FloatToText(v), back)) << v;
        // Fifteen digits do not always identify a double. Rounding to them shifts a value by a
        // relative 5e-15 at most, which the tolerance covers.
        EXPECT_NEAR(back, v, std::abs(v) * 1e-14);
    }
}

// Unlike StrToIntCheck, this reader takes a sign, and hex after a $. Hex is read as a 32-bit
// pattern, so $FFFFFFFF is -1, while $1FFFFFFFF needs a 33rd bit and is refused.
TEST(QVConvert, StrToIntTryAcceptsSignAndHex)
{
    struct Case { const char *text; bool ok; int32_t value; };
    const Case cases[] = {
        {"-5", true, -5},   {"+7", true, 7},      {"$FF", true, 255},
        {"$00C0C0C0", true, 0xC0C0C0}, {"$FFFFFFFF", true, -1}, {"x", false, 0},
        {"", false, 0},     {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN},
        {"$1FFFFFFFF", false, 0},
    };
    for (const auto &c : cases) {
        int32_t v = 99;
        EXPECT_EQ(StrToIntTry(QString::fromLatin1(c.text), v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// The boolean reader lets letters follow "true" but minds the case, so "True" is refused. Colours
// are written as $ and eight hex digits, leading zeros included.
TEST(QVConvert, BoolsAndColours)
{
    bool b = false;
    EXPECT_TRUE(StrToBoolCheck(u"trueness", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(StrToBoolCheck(u"false", b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(StrToBoolCheck(u"True", b));
    EXPECT_FALSE(StrToBoolCheck(u"", b));
    EXPECT_EQ(BoolToText(true), QStringLiteral("true"));
    EXPECT_EQ(BoolToText(false), QStringLiteral("false"));
    EXPECT_EQ(ColorToText(0xC0C0C0), QStringLiteral("$00C0C0C0"));
    EXPECT_EQ(ColorToText(0xFFAFD2AE), QStringLiteral("$FFAFD2AE"));
}

// The count applies to the digits between separator and exponent, and the exponent is kept: 1,5E-5
// with two fixed places becomes 1,50E-5. Without fixed, a short text is not padded. With zero
// places the separator goes as well.
TEST(QVConvert, FormatDecimalsCutsWithoutRounding)
{
    SetDecimalSeparator(u',');
    struct Case { const char *in; int n; bool fixed; const char *out; };
    const Case cases[] = {
        {"13,3", 2, false, "13,3"}, {"13,3", 2, true, "13,30"},  {"2,999", 2, false, "2,99"},
        {"2,999", 0, false, "2"},   {"13", 2, true, "13,00"},    {"1,5E-5", 2, true, "1,50E-5"},
        {"13,5", 0, true, "13"},    {"13", 0, true, "13"},      {"13", 3, false, "13"},
        {"-0,123456", 3, false, "-0,123"}, {"1,23456E20", 2, false, "1,23E20"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDecimals(QString::fromLatin1(c.in), c.n, c.fixed), QString::fromLatin1(c.out))
            << c.in << " " << c.n;
    EXPECT_EQ(ZeroString(3), QStringLiteral("000"));
    EXPECT_EQ(ZeroString(0), QString());
    EXPECT_EQ(ZeroString(-2), QString());
}

// The string has five UTF-16 units, the emoji taking the third and fourth. A cut at 3 would halve
// it, so only 2 units remain; a cut at 4 keeps it. Negative counts give an empty text, counts past
// the end the whole one.
TEST(QVConvert, CutTextKeepsSurrogatePairsWhole)
{
    const QString s = QStringLiteral("ab\U0001F600c");
    struct Case
    {
        qsizetype units;
        QString cut;
    };
    const Case cases[] = {{-1, {}},
                          {0, {}},
                          {2, QStringLiteral("ab")},
                          {3, QStringLiteral("ab")},
                          {4, QStringLiteral("ab\U0001F600")},
                          {5, s},
                          {99, s}};
    for (const Case &c : cases)
        EXPECT_EQ(CutText(s, c.units), c.cut) << c.units;
}

} // namespace
