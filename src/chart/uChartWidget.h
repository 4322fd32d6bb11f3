#pragma once
// TChartWidget: a time chart drawn with QPainter. It keeps every point in a TChartData, draws
// them through the per-column reduction into a cached image, and lets the user zoom (drag a
// rectangle, wheel over the time axis), pan (drag with the right or middle button) and return
// to the set range (double click, or a rectangle dragged to the left). Hovering shows a
// crosshair with the nearest sample; a right click offers to save a picture or the data.
// User-interface thread only.
#include "uChartData.h"
#include "uChartPaint.h"
#include "uChartView.h"

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

class TChartWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TChartWidget(int curves, QWidget *parent = nullptr);

    const TChartData &Data() const { return m_data; }
    int CurveCount() const { return m_data.CurveCount(); }

    // Appends between BeginUpdate and EndUpdate are drawn once, at EndUpdate.
    void BeginUpdate() { ++m_updateDepth; }
    void EndUpdate();
    // One sample: its time and CurveCount values.
    void Append(double time, const double *values);
    void Clear();

    // The set axis ranges. A zoomed view stays unless unzoom is asked for.
    void SetAxisRange(TRange x, TRange y, bool unzoom);
    TRange AxisX() const { return m_view.ExtentX(); }
    TRange AxisY() const { return m_view.ExtentY(); }
    const TChartView &View() const { return m_view; }
    // The user has zoomed or panned, so that the chart shows a part of the set range.
    bool IsZoomed() const { return m_view.Zoomed(); }
    // The gestures, for callers that drive them directly.
    bool ZoomTo(TRange x, TRange y);
    bool ZoomTime(double anchor, double factor);
    bool Pan(double dx, double dy);
    void Unzoom();

    const TChartStyle &Style() const { return m_style; }
    void SetSurroundColor(uint32_t c);
    void SetPlotColor(uint32_t c);
    void SetCurveColor(int curve, uint32_t c);
    void SetCurveVisible(int curve, bool visible);
    void SetCurveName(int curve, const QString &name);
    void SetTickCounts(int x, int y);

    // The plot area in widget coordinates, as last laid out.
    QRect PlotRect();
    // The chart as shown, without the crosshair.
    QImage Picture();

    // Writes a PNG of the chart / a CSV of every stored point. False (and a notice on the
    // chart) when the file cannot be written.
    bool SaveImage(const QString &path);
    bool SaveData(const QString &path);
    // The right-click menu: "Als Bild speichern..." and "Daten speichern...".
    QMenu *CreateContextMenu(QWidget *parent);

    // Asks for a file name to save to (title, start folder, filter); empty: cancelled. Tests
    // replace it; by default the platform's save dialog.
    std::function<std::optional<QString>(const QString &, const QString &, const QString &)>
        PickSaveFile;
    // The folder save dialogs start in (the project folder).
    std::function<QString()> StartFolder;

    // The crosshair: the sample nearest to the pointer, if the pointer is over the plot.
    std::optional<int64_t> HoverSample() const;
    // A short message drawn on the chart (a failed save), empty when none.
    QString Notice() const { return m_notice; }

signals:
    // The user changed the view (zoom, pan, back to the set range).
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    enum class TDrag { None, Zoom, PanPending, Pan };

    void Invalidate();
    void Render();
    void PaintCrosshair(QPainter &p);
    void ShowNotice(const QString &text);
    void SaveImageAs();
    void SaveDataAs();
    QString DialogFolder() const;

    TChartData m_data;
    TChartView m_view;
    TChartStyle m_style;
    TChartLayout m_layout;
    TChartScratch m_scratch;
    QImage m_cache;
    bool m_dirty = true;
    int m_updateDepth = 0;

    TDrag m_drag = TDrag::None;
    QPoint m_dragStart;
    QPoint m_dragNow;
    TRange m_panX, m_panY; // the view when panning started
    std::optional<QPoint> m_hover;
    QString m_notice;
    QTimer m_noticeTimer;
};
