#pragma once
// The edit-mode overlay of a sheet (TEditPanel), the snapshot that stands for one instrument on
// it (TEditCompView) and the frame that marks a selected snapshot (TEditMarker). The live
// instruments below are never touched by the mouse in edit mode: the user clicks and drags
// their snapshots. Mouse events go to the program's edit state (TEditMode).
#include "uQVControls.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <vector>

class TSheet;
class TSheetBckgnd;
class TEditCompView;

class TEditPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TEditPanel(TSheet *sheet);

    TSheet *Sheet() const { return m_sheet; }
    TSheetBckgnd *Background() const;
    const std::vector<TEditCompView *> &EditComps() const { return m_editComps; }
    void AddEditComp(TEditCompView *c) { m_editComps.push_back(c); }
    void RemoveEditComp(TEditCompView *c);
    // Every snapshot repaints itself from its instrument.
    void RefreshAll();
    // In edit mode, and not while dragging, the snapshots that were cut at the edge of the
    // shown area are taken again (the area grew or scrolled).
    void RefreshClipped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TSheet *m_sheet;
    std::vector<TEditCompView *> m_editComps;
};

// The snapshot: an image of its instrument at the instrument's place on the overlay. Only the
// part of the instrument that the sheet shows at the moment is taken, so a snapshot never costs
// more than the visible area, however large the instrument or the page.
class TEditCompView : public QWidget
{
    Q_OBJECT
public:
    TEditCompView(TEditPanel *panel, TQVElement *element);
    ~TEditCompView() override;

    TQVElement *Element() const { return m_element; }
    TEditPanel *Panel() const { return m_panel; }
    // Takes the instrument's bounds and lets it paint its visible part into the picture.
    void Refresh();
    // Takes the instrument's bounds and returns the part of it that the sheet shows, in the
    // instrument's coordinates; the picture of that part is then given with SetPicture.
    QRect TakeBounds();
    void SetPicture(const QPixmap &picture);
    const QPixmap &Picture() const { return m_picture; }
    // Where the picture lies in the snapshot (the instrument's coordinates).
    QPoint PictureAt() const { return m_pictureAt; }
    // Part of the instrument lay outside the shown area when the picture was taken.
    bool Clipped() const { return m_clipped; }

protected:
    // Hovering tells why the instrument's formulas do not compile, as the instrument does.
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TQVElement *m_element;
    TEditPanel *m_panel;
    QPixmap m_picture;
    QPoint m_pictureAt;
    bool m_clipped = false;
};

// The handle an instrument owns (TQVElement::EditComp). The snapshot widget is a child of the
// overlay; whichever dies first, the handle never touches a dead widget.
class TEditCompHandle : public TEditComp
{
public:
    explicit TEditCompHandle(TEditCompView *view) : m_view(view) {}
    ~TEditCompHandle() override;
    // Outside edit mode, and while a project file is read, only the bounds follow; the picture
    // is taken when edit mode starts or the sheet is shown.
    void Sync() override;
    void GeometryChanged() override;
    TEditCompView *View() const { return m_view; }

private:
    QPointer<TEditCompView> m_view;
};

// The snapshot of an instrument, if it has one.
TEditCompView *EditCompOf(const TQVElement *e);

// The selection frame: a 3-pixel band around a marked snapshot, open in the middle.
class TEditMarker : public QWidget
{
    Q_OBJECT
public:
    static constexpr uint32_t Colour = 0xCFC45A;
    static constexpr int Band = 3;
    TEditMarker(QWidget *parent, TEditCompView *target);
    TEditCompView *Target() const { return m_target; }
    // Around the target, frame-shaped, visible.
    void Place();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<TEditCompView> m_target;
};
