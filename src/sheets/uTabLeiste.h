#pragma once
// TTabLeiste: the strip of sheet tabs below the sheets. It owns only the tabs; the sheet list
// follows through the events (OnChange, OnAdd, OnInsert, OnDelete, OnMove) and never the other
// way round, so tab i always belongs to sheet i as long as every event is handled.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QLineEdit;
class QMenu;
class TTab;
class TTabArrow;
class TTabDummy;

class TTabLeiste : public QWidget
{
    Q_OBJECT
public:
    static constexpr uint32_t BackgroundColour = 0xE4E4E4;
    static constexpr uint32_t DefaultStripColour = 0xD2EAEC;
    static constexpr int MinTabWidth = 80;
    static constexpr int MaxTabWidth = 200;

    explicit TTabLeiste(QWidget *parent = nullptr);

    int Count() const { return int(m_tabs.size()); }
    TTab *Tab(int i) const { return IsTabIndex(i) ? m_tabs[size_t(i)] : nullptr; }
    int IndexOf(const TTab *tab) const;

    int ActiveIndex() const { return m_activeIndex; }
    int PreviousIndex() const { return m_previousIndex; }
    int HalfHeight() const { return m_halfHeight; }
    int FirstVisible() const { return m_firstVisible; }
    int LastVisible() const { return m_lastVisible; }

    uint32_t StripColour() const { return m_stripColour; }
    void SetStripColour(uint32_t colour);

    // Caption of tab i, "-" when there is no such tab.
    QString Caption(int i) const;
    void SetCaption(int i, const QString &caption);
    // Width of tab i when not selected: bold caption + HalfHeight + 6, within 80..200.
    int TabWidth(int i) const;

    // The commands; each ignores what cannot apply.
    void AddTab();
    void DeleteTab(int i);
    void MoveLeft(int i);
    void MoveRight(int i);
    void Rename(int i);
    void SelectTab(int i);
    void ScrollRight();
    void ScrollLeft();
    void HomeClick();
    // Back to the single tab "Blatt 1", selected.
    void Reset();
    // A tab at i (0..Count) with caption, not selected; fires OnInsert. Undo of a delete.
    void InsertTab(int i, const QString &caption);

    // What the menu and the rename box ask for. With a hook installed (the edit history), a
    // request goes to it instead of acting at once, and the hook calls the commands above.
    enum class TRequest { Add, Delete, MoveLeft, MoveRight, Rename };
    using TRequestHook = std::function<void(TRequest request, int index, const QString &caption)>;
    void SetRequestHook(TRequestHook hook) { m_requestHook = std::move(hook); }

    QMenu *Menu() const { return m_menu; }
    // Index of the tab the menu was last opened on, -1 if none or gone.
    int MenuTab() const;
    QLineEdit *RenameEdit() const { return m_renameEdit; }
    TTabArrow *LeftArrow() const { return m_leftArrow; }
    TTabArrow *RightArrow() const { return m_rightArrow; }
    TTabDummy *Home() const { return m_home; }

signals:
    void OnChange(TTabLeiste *strip);
    void OnAdd(TTabLeiste *strip);
    void OnInsert(TTabLeiste *strip, int index);
    void OnDelete(TTabLeiste *strip, int index);
    void OnMove(TTabLeiste *strip, int from, int to);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool IsTabIndex(int i) const { return i >= 0 && i < Count(); }
    TTab *NewTab(const QString &caption);
    int HomeWidth() const { return m_halfHeight + 10; }
    // Whether tabs from..to fit beside the arrows and Home (selected tabs count unwidened).
    bool Fits(int from, int to) const;
    int SmallestFittingStart(int last) const;
    void Layout();
    void FinishRename();
    void OnTabClicked(TTab *tab, Qt::MouseButton button, const QPoint &globalPos);
    void BuildMenu();
    void Request(TRequest request, int index, const QString &caption = QString());

    std::vector<TTab *> m_tabs; // children of the strip
    int m_activeIndex = 0;
    int m_previousIndex = 0;
    uint32_t m_stripColour = DefaultStripColour;
    int m_halfHeight = 10;
    int m_firstVisible = 0;
    int m_lastVisible = 0;
    TTabArrow *m_leftArrow;
    TTabArrow *m_rightArrow;
    TTabDummy *m_home;
    QMenu *m_menu;
    QPointer<TTab> m_menuTab;
    QLineEdit *m_renameEdit;
    QPointer<TTab> m_renameTab;
    TRequestHook m_requestHook;
};
