#pragma once
// What the chart widget draws over its cached picture: boxes of coloured text lines, the
// measuring markers, and short state notes in the corner of the plot.
#include "uChartAxis.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStringList>
#include <optional>
#include <vector>

class QPainter;

// A box of text lines, line i in colours[i], placed at its top-left corner where it fits in
// bounds, else moved or turned to the other side of the anchor it was placed beside. Lines
// wider than bounds are cut with an ellipsis. Returns the box drawn.
QRect PaintTextBox(QPainter &p, const QFont &font, const QStringList &lines,
                   const std::vector<QColor> &colours, QPoint at, const QRect &bounds);

// The markers as dashed vertical lines across the plot, numbered at the top.
void PaintMarkerLines(QPainter &p, const QFont &font, const QRect &plot, TRange x,
                      std::optional<double> first, std::optional<double> second);

// Short notes stacked in the top right corner of the plot; returns the box of each.
std::vector<QRect> PaintNotes(QPainter &p, const QFont &font, const QRect &plot,
                              const QStringList &notes, const std::vector<QColor> &colours);
