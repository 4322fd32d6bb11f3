#pragma once
// TSheetScrollBox: the borderless scroll box a sheet is shown in. The sheet inside is the page
// the instruments lie on: as large as the visible area, grown to the lower right corner of the
// farthest instrument, so scroll bars appear exactly when an instrument lies beyond the visible
// area. Everything on the page (instruments, the edit overlay, the background) keeps sheet
// coordinates: scrolling moves the page, never an instrument. User-interface thread only.
#include <QRect>
#include <QScrollArea>

class TSheet;

class TSheetScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    // Creates the box with its sheet.
    explicit TSheetScrollBox(QWidget *parent);
    ~TSheetScrollBox() override;

    // Null once the sheet is gone.
    TSheet *Sheet() const { return m_sheet; }
    // The sheet forgets the box and leaves it (the sheet is being destroyed).
    void ReleaseSheet();

    // Sizes the page to the instruments (and the room a drag asks for), at least the visible
    // area.
    void Fit();
    // The part of the page the box shows, in sheet coordinates.
    QRect ShownRect() const;

    // While snapshots are dragged: keeps room for them on the page and scrolls so that the
    // pointer (sheet coordinates) stays visible. EndDrag gives the room back.
    void FollowDrag(const QRect &dragged, const QPoint &pointer);
    void EndDrag();

protected:
    bool viewportEvent(QEvent *event) override;
    // Keys go on to the host form in edit mode (arrows nudge there); in run mode the box
    // scrolls with them.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The shown area moved or changed size: the snapshots cut at its edge are taken again.
    void Scrolled();

    TSheet *m_sheet;
    QRect m_dragRoom;
    bool m_fitting = false;
    bool m_refreshQueued = false;
};
