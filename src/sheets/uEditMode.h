#pragma once
// The program's edit state: whether edit mode is on, the selected snapshots with their markers,
// dragging, nudging on the 10-pixel grid, deleting, stacking order and the copy and paste
// commands. What changes the project is a step of the edit history (TEditHistory). One
// instance, owned by TRunSheet. User-interface thread only.
#include "uEditPanel.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class TQVElement;
class TRunSheet;

class TEditMode : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxMarked = 100;
    static constexpr int DragThreshold = 5;
    static constexpr int Grid = 10;
    static constexpr uint32_t EditHostColour = 0xD2EAEC;
    static constexpr uint32_t RunHostColour = 0xE9DCD1;

    explicit TEditMode(TRunSheet *host);
    ~TEditMode() override;

    bool EditMode() const { return m_editMode; }
    // Shows every overlay in front of its instruments, refreshes every snapshot, focuses the
    // current sheet and applies the edit colours.
    void Enter();
    // Hides every overlay, clears the selection and applies the run colours.
    void Leave();

    // --- selection
    int QtyMarked() const { return int(m_marked.size()); }
    // Marked snapshots in selection order (index 0 is the first selected).
    std::vector<TEditCompView *> Marked() const;
    std::vector<TQVElement *> MarkedElements() const;
    // Ignored past 100 or when already marked.
    void Select(TEditCompView *view);
    // Selects the instrument's snapshot, if it has one.
    void SelectElement(TQVElement *e);
    void ClearSelection();
    void PlaceMarkers();
    // After undo or redo: marks of instruments that went are dropped, the others follow their
    // instruments.
    void KeepLivingSelection();
    // Destroys the marked instruments (no question asked: undo brings them back); nothing when
    // none is marked.
    void DeleteMarkedElements();

    // --- menu commands; RightClicked is the snapshot the snapshot menu was opened on
    TEditCompView *RightClicked() const { return m_rightClicked; }
    void SetRightClicked(TEditCompView *v) { m_rightClicked = v; }
    void ToFront(TEditCompView *view);
    void ToBack(TEditCompView *view);
    void CopyFromMenu();
    void CopyFromKeyboard();
    // Duplicates the clipboard's instrument onto the current sheet if it still exists; when it
    // is gone the status line says so.
    TQVElement *Paste();
    // A new instrument made by make on the current sheet, as one step of the history.
    TQVElement *AddInstrument(const std::function<TQVElement *()> &make,
                              const QString &step = QStringLiteral("Neues Instrument"));

    // --- input, forwarded by the overlays, snapshots and the host form
    void SnapshotPressed(TEditCompView *view, QMouseEvent *event);
    void PointerMoved(QWidget *source, QMouseEvent *event);
    void SnapshotReleased(TEditCompView *view, QMouseEvent *event);
    void PanelPressed(TEditPanel *panel, QMouseEvent *event);
    void PanelReleased(TEditPanel *panel, QMouseEvent *event);
    // True when the key was consumed.
    bool HandleKey(QKeyEvent *event);

    bool Dragging() const { return m_dragging; }
    bool Moved() const { return m_moved; }

private:
    QPoint SheetPos(QMouseEvent *event) const;
    // Moves the marked instruments to where their snapshots are now, as one step.
    void MoveMarkedToSnapshots(bool continues = false);
    void HideSidePanels();

    TRunSheet *m_host;
    bool m_editMode = false;
    struct TMark
    {
        QPointer<TEditCompView> View;
        QPointer<TEditMarker> Marker;
    };
    std::vector<TMark> m_marked;
    bool m_dragging = false;
    bool m_rightPending = false;
    bool m_moved = false;
    QPoint m_lastPos;
    QPointer<TEditCompView> m_rightClicked;
};
