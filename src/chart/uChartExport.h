#pragma once
// The stored points of a chart as a text table: a header line, then one line per sample with
// its time and the value of each curve, ";" separated, numbers in the program's format.
#include <QString>
#include <QStringList>

class QIODevice;
class TChartData;

// Writes the table; false when the device refuses a write.
bool WriteChartCsv(QIODevice &out, const TChartData &data, const QStringList &curveNames);
