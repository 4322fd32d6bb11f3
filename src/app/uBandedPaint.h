#pragma once
// Painting tall areas band by band. Qt's raster engine hands a fill of more than about a hundred
// lines to its thread pool in pieces and waits for them; on a busy machine that hand-over costs
// more than the fill itself. The diagnostic views repaint their text area and their scroll bar at
// every update of a flood, so they paint those in bands that the engine fills on the painting
// thread: the same pixels at a fraction of the cost.
#include <QProxyStyle>

class QAbstractScrollArea;
class QBrush;
class QPainter;
class QRegion;

// Lines of device pixels that the raster engine still fills on the painting thread.
constexpr int PaintBandLines = 64;

// Fills region with brush, band by band.
void FillInBands(QPainter &painter, const QRegion &region, const QBrush &brush);

// The application's style, drawing scroll bars band by band.
class TBandedScrollBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    TBandedScrollBarStyle();
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
};

// From now on the view's background and its vertical scroll bar are painted band by band.
void PaintInBands(QAbstractScrollArea *view);
