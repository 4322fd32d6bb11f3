#pragma once
// TSheet: one page of instruments with its background and its edit-mode overlay, shown in a
// scroll box (TSheetScrollBox) on the host form; a sheet made on its own has none and shows
// all of itself. TSheetList: all sheets in tab order and the current sheet; it serves the
// formula machinery as the element source (every sheet's elements in list order, sub-elements
// included).
#include "uFormulaBase.h"
#include "uQVControls.h"

#include <QWidget>
#include <atomic>
#include <vector>

class TQVElement;
class TEditPanel;
class TSheetBckgnd;
class TSheetScrollBox;

class TSheet : public QWidget, public TElementList
{
    Q_OBJECT
public:
    explicit TSheet(QWidget *parent = nullptr);
    ~TSheet() override;

    // Stacking and saving order: first = bottom-most.
    const std::vector<TQVElement *> &Elements() const { return m_elements; }
    void AddElement(TQVElement *e) override;
    void RemoveElement(TQVElement *e) override;
    QWidget *ListWidget() override { return this; }
    bool Contains(const TQVElement *e) const;
    // The place of e among the sheet's instruments (sub-elements not counted), -1 if absent.
    int StackIndexOf(const TQVElement *e) const;
    // Moves e to that place among the instruments (the end when past it) and stacks the widgets
    // anew.
    void MoveElementToStackIndex(TQVElement *e, int index);
    // Stacks the instruments and their snapshots in list order, the overlay above them.
    void Restack();

    // Destroys every instrument (not the sub-elements, which die with their instrument),
    // from the last to the first, and empties Elements.
    void Clear();

    TEditPanel *EditPanel() const { return m_editPanel; }
    TSheetBckgnd *Background() const { return m_background; }

    // The box the sheet is shown in (null for a sheet made on its own). Set by the box.
    TSheetScrollBox *ScrollBox() const { return m_scrollBox; }
    void AttachScrollBox(TSheetScrollBox *box) { m_scrollBox = box; }
    // The sheet's place on its host: the scroll box, or the sheet itself without one.
    QWidget *Frame();
    // The part of the sheet that can be seen now, in sheet coordinates.
    QRect ShownRect() const;
    // The smallest rectangle holding every instrument placed on the sheet (empty when none).
    QRect InstrumentsExtent() const;

    // A sheet is shown and hidden together with its scroll box.
    void setVisible(bool visible) override;

protected:
    // Instruments report moves and resizes here, so the page follows them.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Fit();
    // Once, when the event loop next runs, however often it is asked until then.
    void FitLater();

    std::vector<TQVElement *> m_elements;
    TSheetBckgnd *m_background; // child QObject
    TEditPanel *m_editPanel;    // child widget
    TSheetScrollBox *m_scrollBox = nullptr;
    bool m_fitDue = false;
};

// The sheet whose list holds e (null once the sheet is going away).
inline TSheet *SheetOf(const TQVElement *e)
{
    return static_cast<TSheet *>(e->Sheet());
}

// Forgets the instruments in the channel and refresh lists (with their sub-elements) and
// destroys them. The one way the sheets destroy instruments.
void DestroyElements(const std::vector<TQVElement *> &instruments);

class TSheetList : public TElementSource
{
public:
    TSheetList();
    ~TSheetList() override;
    TSheetList(const TSheetList &) = delete;
    TSheetList &operator=(const TSheetList &) = delete;

    const std::vector<TSheet *> &Sheets() const { return m_sheets; }
    int Count() const { return int(m_sheets.size()); }
    TSheet *Sheet(int i) const;
    int IndexOf(const TSheet *sheet) const;
    void AddSheet(TSheet *sheet);
    void RemoveSheet(TSheet *sheet);
    // Swaps the sheets at the two indices; ignored unless both are valid.
    void Swap(int from, int to);
    // Moves the sheet at from to index to, the sheets between shifting by one; ignored unless
    // both are valid.
    void Move(int from, int to);
    TSheet *CurrentSheet() const { return m_current; }
    void SetCurrentSheet(TSheet *sheet);

    // Readable from any thread (the formula function "sheet" runs while decoding): the number
    // of sheets and the number (from 1) of the sheet shown, 0 when none.
    int SharedCount() const { return m_sharedCount.load(); }
    int SharedShownNumber() const { return m_sharedShown.load(); }

    // While set, the next "QVSHEET" section read fills the current sheet instead of a new one.
    bool ReuseFirstSheet = false;

    // Whether e is in the Elements of any sheet. Compares pointers only, never dereferences e.
    bool ContainsElement(const TQVElement *e) const;

    void ForEachElement(const std::function<void(TFormulaBase *)> &fn) const override;
    void ForEachQVElement(const std::function<void(TQVElement *)> &fn) const;

private:
    void Publish();

    std::vector<TSheet *> m_sheets;
    TSheet *m_current = nullptr;
    std::atomic<int> m_sharedCount{0};
    std::atomic<int> m_sharedShown{0};
};

// The single sheet list of the program; installing it also makes it the element source.
TSheetList *SheetList();
void SetSheetList(TSheetList *list);
// The sheet new instruments are created on (null before start-up made one).
TSheet *CurrentSheet();
