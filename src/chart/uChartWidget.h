#pragma once
// TChartWidget: a time chart drawn with QPainter. It keeps the points in a TChartData (at most
// a set number; the oldest go and the chart says so), draws them through the per-column
// reduction into a cached image, and lets the user zoom (drag a rectangle, wheel), pan (drag
// with the right or middle button) and return to the set range (double click, or a rectangle
// dragged to the left). Hovering shows a crosshair with the nearest sample of each curve.
// Measuring: Shift and a click place two markers, Escape removes them. The space bar or the
// right-click menu pause the view ("Anhalten", "Weiter") while points are still stored; the menu
// also scales the value axis to the data and saves a picture or the data.
// User-interface thread only.
#include "uChartData.h"
#include "uChartMeasure.h"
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
    // One point of one curve, or one sample of every curve (CurveCount values).
    void Append(int curve, double time, double value);
    void AppendRow(double time, const double *values);
    void Clear();
    // The most points the chart keeps; beyond it the oldest go.
    void SetCapacity(int64_t points);

    // The set axis ranges. A zoomed view stays unless unzoom is asked for.
    void SetAxisRange(TRange x, TRange y, bool unzoom);
    TRange AxisX() const { return m_view.ExtentX(); }
    TRange AxisY() const { return m_view.ExtentY(); }
    const TChartView &View() const { return m_view; }
    // The value range drawn: the view's, or the data's while scaling automatically.
    TRange ShownY();
    // The user has zoomed or panned, so that the chart shows a part of the set range.
    bool IsZoomed() const { return m_view.Zoomed(); }
    // Zoomed or paused: the owner keeps the set range still.
    bool HoldsView() const { return m_view.Zoomed() || m_paused; }
    // The gestures, for callers that drive them directly.
    bool ZoomTo(TRange x, TRange y);
    bool ZoomTime(double anchor, double factor, double anchorTolerance = 0);
    bool Pan(double dx, double dy);
    void Unzoom();

    // A paused chart shows the points it held when it paused; new points are still stored.
    // Going on returns to the live view (the set range).
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    // The value axis follows the data in view while on.
    void SetAutoScale(bool on);
    bool AutoScale() const { return m_autoScale; }

    // Measuring markers on the time axis.
    void PlaceMarker(double time);
    void ClearMarkers();
    const TChartMarkers &Markers() const { return m_markers; }
    // The measurement between both markers, over the points the view shows; none without both.
    std::optional<TMeasurement> Measurement();

    const TChartStyle &Style() const { return m_style; }
    void SetSurroundColor(uint32_t c);
    void SetPlotColor(uint32_t c);
    void SetCurveColor(int curve, uint32_t c);
    void SetCurveVisible(int curve, bool visible);
    void SetCurveName(int curve, const QString &name);
    void SetTickCounts(int x, int y);
    void SetLegendVisible(bool visible);

    // The plot area in widget coordinates, as last laid out.
    QRect PlotRect();
    // The chart as shown, without the crosshair.
    QImage Picture();

    // Writes a PNG of the chart / a CSV of every stored point. False (and a notice on the
    // chart) when the file cannot be written.
    bool SaveImage(const QString &path);
    bool SaveData(const QString &path);
    // The right-click menu: "Anhalten" or "Weiter", "Automatisch skalieren", "Marken entfernen"
    // while there are markers, "Als Bild speichern..." and "Daten speichern...".
    QMenu *CreateContextMenu(QWidget *parent);

    // Asks for a file name to save to (title, start folder, filter); empty: cancelled. Tests
    // replace it; by default the platform's save dialog.
    std::function<std::optional<QString>(const QString &, const QString &, const QString &)>
        PickSaveFile;
    // The folder save dialogs start in (the project folder).
    std::function<QString()> StartFolder;

    // The crosshair: the sample of a curve nearest to the pointer, if the pointer is over the
    // plot and the sample in view.
    std::optional<int64_t> HoverSample(int curve = 0) const;
    // A short message drawn on the chart (a failed save), empty when none.
    QString Notice() const { return m_notice; }
    // The tooltip of the note that points were dropped; empty while none were.
    QString DroppedText() const;
    // Where the notes in the corner of the plot were drawn last ("Angehalten", the dropped
    // points), for their tooltips.
    QRect DroppedNoteBox() const { return m_droppedBox; }

signals:
    // The user changed the view (zoom, pan, back to the set range, pause, going on).
    void ViewChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    enum class TDrag { None, Zoom, PanPending, Pan };

    void Invalidate();
    void Render();
    TRange DataRangeY();
    const std::vector<int64_t> *Ends();
    void PaintCrosshair(QPainter &p);
    void PaintMeasurement(QPainter &p);
    void PaintNotes(QPainter &p);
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
    TRange m_shownY{0, 10};

    bool m_paused = false;
    std::vector<int64_t> m_frozenEnds; // per curve, absolute: what the paused view shows
    std::vector<int64_t> m_ends;       // the same counted from the oldest point kept
    bool m_autoScale = false;
    TChartMarkers m_markers;
    std::optional<TMeasurement> m_measurement;
    bool m_measureDirty = true;
    QRect m_droppedBox;

    TDrag m_drag = TDrag::None;
    QPoint m_dragStart;
    QPoint m_dragNow;
    TRange m_panX, m_panY; // the view when panning started
    std::optional<QPoint> m_hover;
    QString m_notice;
    QTimer m_noticeTimer;
};
