#pragma once
// The host of the sheets in the work area: the sheets fill it above the sheet tab strip, and the
// strip's events keep the sheet list in step (tab i shows sheet i).
#include <QWidget>

class TSheet;
class TTabLeiste;

class TSheetHost : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StripHeight = 20;

    explicit TSheetHost(QWidget *parent = nullptr);

    TTabLeiste *TabLeiste = nullptr;

    // A new sheet at the end of the list (not yet shown).
    TSheet *AddSheet();
    // Shows sheet i and makes it current.
    void ShowSheet(int i);
    // Back to one empty sheet with the tab "Blatt 1".
    void ResetToOneSheet();
    // Deletes every instrument of sheet (sub-elements go with their owners).
    static void ClearSheet(TSheet *sheet);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void PlaceSheets();
    void TabAdded();
    void TabDeleted(int index);
    void TabMoved(int from, int to);
};
