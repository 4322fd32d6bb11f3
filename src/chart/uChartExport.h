#pragma once
// The stored points of a chart as a text table: a header line, then one line per time with the
// value of each curve that has a point at that time, ";" separated, numbers in the program's
// format. A curve without a point at a line's time leaves its field empty.
#include <QString>
#include <QStringList>

class QIODevice;
class TChartData;

// Writes the table; false when the device refuses a write.
bool WriteChartCsv(QIODevice &out, const TChartData &data, const QStringList &curveNames);
