#pragma once
// Text/number conversions shared by the decoder, the project file, the property rows and the
// instruments. None of them throws; each reports success through its flag.
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

// The user's decimal separator, read once from the system locale at start-up. Tests set it
// explicitly so that nothing depends on the machine's locale.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar sep);
void InitDecimalSeparatorFromSystem();

bool StrToIntCheck(QStringView s, int32_t &value);
// Accepts "." and "," as separator (at most one), optional sign, digits, optional fraction,
// optional exponent with E/e; surrounding blanks are ignored. Independent of the C locale.
bool StrToFloatCheck(QStringView s, double &value);
bool ParseNumberPayload(QByteArrayView s, double &value);
// General format: up to 15 significant digits, no trailing zeros, exponent form ("1E-5",
// "1,5E20") below 1E-4 or from 1E15 on, with the user's decimal separator.
bool FloatToTextCheck(double v, QString &text);
// The same format as ASCII with "." standing for the separator, for writers that build bytes
// themselves; returns the length. out must hold GeneralFormatMax characters.
constexpr int GeneralFormatMax = 32;
int FormatGeneral(double v, char *out);
QString FloatToText(double v);
bool StrToIntTry(QStringView s, int32_t &value);
bool StrToBoolCheck(QStringView s, bool &value);
QString BoolToText(bool b);
QString ColorToText(uint32_t colour);
QString FormatDecimals(const QString &s, int n, bool fixed);
QString ZeroString(int n);
// At most the first units UTF-16 units of s, one fewer where the cut would part a surrogate
// pair: a text limit never splits a character.
QString CutText(const QString &s, qsizetype units);
