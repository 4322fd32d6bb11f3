/*
 * Runs a row of tabs whose order in m_tabs is the sheet order. Menu actions and a finished rename
 * become a Request, which goes either to the installed hook or straight to the matching command;
 * scrolling and tab clicks bypass it. Commands change the vector and the indexes that point into
 * it, call Layout and tell listeners by signal. Scrolling sets m_firstVisible; Layout then places
 * the tabs and derives m_lastVisible, from which the next scroll or selection starts.
 */
#include "uTabLeiste.h"

#include "uQVColor.h"
#include "uTab.h"
#include "uTabArrow.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <algorithm>

namespace {
const QString FirstCaption = QStringLiteral("Blatt 1");
constexpr int DefaultHeight = 20;
} // namespace

TTabLeiste::TTabLeiste(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_leftArrow = new TTabArrow(this, TTabArrow::Direction::Left);
    m_rightArrow = new TTabArrow(this, TTabArrow::Direction::Right);
    m_home = new TTabDummy(this);
    connect(m_leftArrow, &TTabArrow::Clicked, this, &TTabLeiste::ScrollLeft);
    connect(m_rightArrow, &TTabArrow::Clicked, this, &TTabLeiste::ScrollRight);
    connect(m_home, &TTabDummy::Clicked, this, &TTabLeiste::HomeClick);

    m_renameEdit = new QLineEdit(this);
    m_renameEdit->hide();
    connect(m_renameEdit, &QLineEdit::editingFinished, this, &TTabLeiste::FinishRename);

    BuildMenu();

    TTab *first = NewTab(FirstCaption);
    first->SetActive(true);
    m_tabs.push_back(first);
    resize(400, DefaultHeight);
    // Qt holds back the resize event of a widget that is not shown yet, so the first placement is
    // done here.
    Layout();
}

void TTabLeiste::BuildMenu()
{
    m_menu = new QMenu(this);
    auto onMenuTab = [this](TRequest request) {
        return [this, request] {
            // The tab is looked up when the action fires, not when the menu is built; if it has
            // been deleted since the menu opened, MenuTab gives -1 and nothing is asked.
            const int i = MenuTab();
            if (i >= 0)
                Request(request, i);
        };
    };
    connect(m_menu->addAction(QStringLiteral("Neues Blatt")), &QAction::triggered, this,
            [this] { Request(TRequest::Add, Count()); });
    connect(m_menu->addAction(QStringLiteral("Blatt Löschen")), &QAction::triggered, this,
            onMenuTab(TRequest::Delete));
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("Nach Links")), &QAction::triggered, this,
            onMenuTab(TRequest::MoveLeft));
    connect(m_menu->addAction(QStringLiteral("Nach Rechts")), &QAction::triggered, this,
            onMenuTab(TRequest::MoveRight));
    m_menu->addSeparator();
    // Renaming asks only when the edit is done (FinishRename).
    connect(m_menu->addAction(QStringLiteral("Umbenennen")), &QAction::triggered, this, [this] {
        if (const int i = MenuTab(); i >= 0)
            Rename(i);
    });
}

void TTabLeiste::Request(TRequest request, int index, const QString &caption)
{
    if (m_requestHook) {
        m_requestHook(request, index, caption);
        return;
    }
    switch (request) {
    case TRequest::Add:
        AddTab();
        break;
    case TRequest::Delete:
        DeleteTab(index);
        break;
    case TRequest::MoveLeft:
        MoveLeft(index);
        break;
    case TRequest::MoveRight:
        MoveRight(index);
        break;
    case TRequest::Rename:
        SetCaption(index, caption);
        break;
    }
}

TTab *TTabLeiste::NewTab(const QString &caption)
{
    auto *tab = new TTab(this, caption);
    tab->SetLook(m_stripColour, m_halfHeight);
    tab->resize(MinTabWidth, height());
    connect(tab, &TTab::Pressed, this, [this](TTab *) {
        FinishRename();
        m_renameEdit->hide();
    });
    connect(tab, &TTab::Clicked, this, &TTabLeiste::OnTabClicked);
    return tab;
}

int TTabLeiste::IndexOf(const TTab *tab) const
{
    if (!tab)
        return -1;
    const auto it = std::find(m_tabs.begin(), m_tabs.end(), tab);
    return it == m_tabs.end() ? -1 : int(it - m_tabs.begin());
}

int TTabLeiste::MenuTab() const
{
    return IndexOf(m_menuTab.data());
}

void TTabLeiste::SetStripColour(uint32_t colour)
{
    if (colour == m_stripColour)
        return;
    m_stripColour = colour;
    for (TTab *t : m_tabs)
        t->SetLook(m_stripColour, m_halfHeight);
    update();
}

QString TTabLeiste::Caption(int i) const
{
    return IsTabIndex(i) ? m_tabs[size_t(i)]->Caption() : QStringLiteral("-");
}

void TTabLeiste::SetCaption(int i, const QString &caption)
{
    if (!IsTabIndex(i))
        return;
    m_tabs[size_t(i)]->SetCaption(caption);
    Layout();
}

int TTabLeiste::TabWidth(int i) const
{
    if (!IsTabIndex(i))
        return 0;
    QFont bold = font();
    bold.setBold(true);
    // With a half height of 10, a caption 50 pixels wide gives 66 and is raised to 80, while one
    // of 100 gives 116. Measuring in bold regardless of the selection keeps the width the same
    // when a tab is selected.
    const int w =
        QFontMetrics(bold).horizontalAdvance(m_tabs[size_t(i)]->Caption()) + m_halfHeight + 6;
    return std::clamp(w, MinTabWidth, MaxTabWidth);
}

void TTabLeiste::AddTab()
{
    TTab *tab = NewTab(QStringLiteral("Blatt %1").arg(Count() + 1));
    m_tabs.push_back(tab);
    emit OnAdd(this);
    Layout();
}

void TTabLeiste::DeleteTab(int i)
{
    // The last tab stays, because Layout and Reset rely on at least one.
    if (Count() <= 1 || !IsTabIndex(i))
        return;
    if (i != m_activeIndex) {
        if (i < m_activeIndex)
            --m_activeIndex;
    } else if (i > 0) {
        SelectTab(i - 1);
    } else {
        // OnChange fires in here while both tabs still exist, so listeners see active index 1; the
        // removal then turns that tab into index 0, and OnDelete follows at the end.
        SelectTab(1);
        m_activeIndex = 0; // tab 1 moves down to index 0 below
    }
    TTab *tab = m_tabs[size_t(i)];
    m_tabs.erase(m_tabs.begin() + i);
    if (m_renameTab == tab) {
        // Cleared before hiding, so that the editingFinished caused by the hide finds no tab and
        // asks for no rename.
        m_renameTab = nullptr;
        m_renameEdit->hide();
    }
    delete tab;
    m_previousIndex = std::min(m_previousIndex, Count() - 1);
    Layout();
    emit OnDelete(this, i);
}

void TTabLeiste::MoveLeft(int i)
{
    if (Count() <= 1 || i <= 0 || i >= Count())
        return;
    std::swap(m_tabs[size_t(i - 1)], m_tabs[size_t(i)]);
    // The selection follows the tab, not the position: after swapping 1 and 2, an active index of
    // 2 becomes 1 and 1 becomes 2, without an OnChange.
    if (m_activeIndex == i)
        m_activeIndex = i - 1;
    else if (m_activeIndex == i - 1)
        m_activeIndex = i;
    Layout();
    emit OnMove(this, i - 1, i);
}

void TTabLeiste::MoveRight(int i)
{
    if (i < 0 || i >= Count() - 1)
        return;
    std::swap(m_tabs[size_t(i)], m_tabs[size_t(i + 1)]);
    if (m_activeIndex == i)
        m_activeIndex = i + 1;
    else if (m_activeIndex == i + 1)
        m_activeIndex = i;
    Layout();
    emit OnMove(this, i, i + 1);
}

void TTabLeiste::Rename(int i)
{
    if (!IsTabIndex(i))
        return;
    TTab *tab = m_tabs[size_t(i)];
    m_renameTab = tab;
    m_renameEdit->setGeometry(tab->geometry());
    m_renameEdit->setText(tab->Caption());
    m_renameEdit->show();
    m_renameEdit->raise();
    m_renameEdit->setFocus();
}

void TTabLeiste::FinishRename()
{
    TTab *tab = m_renameTab;
    if (!tab)
        return;
    m_renameTab = nullptr; // hiding the edit below ends editing a second time
    m_renameEdit->hide();
    const QString caption = m_renameEdit->text();
    if (caption != tab->Caption())
        Request(TRequest::Rename, IndexOf(tab), caption);
    Layout();
}

void TTabLeiste::InsertTab(int i, const QString &caption)
{
    if (i < 0 || i > Count())
        return;
    TTab *tab = NewTab(caption);
    m_tabs.insert(m_tabs.begin() + i, tab);
    // Tabs at i and beyond move up by one: with tab 2 active, an insert at 2 makes it 3, so the
    // same tab stays selected.
    if (i <= m_activeIndex)
        ++m_activeIndex;
    if (i <= m_previousIndex)
        ++m_previousIndex;
    emit OnInsert(this, i);
    Layout();
}

void TTabLeiste::SelectTab(int i)
{
    if (i == m_activeIndex || !IsTabIndex(i))
        return;
    m_previousIndex = m_activeIndex;
    m_activeIndex = i;
    if (IsTabIndex(m_previousIndex))
        m_tabs[size_t(m_previousIndex)]->SetActive(false);
    m_tabs[size_t(i)]->SetActive(true);
    if (i > m_lastVisible)
        m_firstVisible = SmallestFittingStart(i);
    Layout();
    emit OnChange(this);
}

bool TTabLeiste::Fits(int from, int to) const
{
    // At width 400 and half height 10 the fixed parts take 42 + 20 = 62, so four tabs of 80 fit
    // (382) and a fifth does not (462).
    int total = 2 * TTabArrow::ArrowWidth + HomeWidth();
    for (int k = from; k <= to; ++k)
        total += TabWidth(k);
    return total <= width();
}

int TTabLeiste::SmallestFittingStart(int last) const
{
    int start = last;
    while (start > 0 && Fits(start - 1, last))
        --start;
    return start;
}

void TTabLeiste::ScrollRight()
{
    if (m_lastVisible >= Count() - 1)
        return;
    // With ten tabs of 80 at width 400, tabs 0 to 3 show first. Tabs 4 to 9 do not fit together,
    // so the next page starts at 4; then 8 and 9 do fit, and the start becomes 6 so that the last
    // page is full.
    if (Fits(m_lastVisible + 1, Count() - 1))
        m_firstVisible = SmallestFittingStart(Count() - 1);
    else
        m_firstVisible = m_lastVisible + 1;
    Layout();
}

void TTabLeiste::ScrollLeft()
{
    if (m_firstVisible <= 0)
        return;
    // The tab just left of the view becomes the last of the new page: with the same ten tabs,
    // going back from 6 shows 2 to 5.
    m_firstVisible = SmallestFittingStart(m_firstVisible - 1);
    Layout();
}

void TTabLeiste::HomeClick()
{
    if (m_firstVisible <= 0)
        return;
    --m_firstVisible;
    SelectTab(m_firstVisible);
    // SelectTab returns early when this tab is already the active one, and the scroll step would
    // then not show.
    Layout();
}

// No OnDelete or OnChange fires for the tabs dropped here, so listeners that follow the signals
// are not told.
void TTabLeiste::Reset()
{
    m_renameTab = nullptr;
    m_renameEdit->hide();
    while (Count() > 1) {
        TTab *tab = m_tabs.back();
        m_tabs.pop_back();
        delete tab;
    }
    m_activeIndex = 0;
    m_previousIndex = 0;
    m_firstVisible = 0;
    m_tabs.front()->SetCaption(FirstCaption);
    m_tabs.front()->SetActive(true);
    Layout();
}

void TTabLeiste::Layout()
{
    const int count = Count();
    // Deleting tabs while scrolled can leave the first visible index past the end.
    m_firstVisible = std::clamp(m_firstVisible, 0, count - 1);

    m_leftArrow->setGeometry(0, 0, TTabArrow::ArrowWidth, TTabArrow::ArrowHeight);
    m_rightArrow->setGeometry(width() - TTabArrow::ArrowWidth, 0, TTabArrow::ArrowWidth,
                              TTabArrow::ArrowHeight);
    m_home->setGeometry(TTabArrow::ArrowWidth, 0, HomeWidth(), height());

    // Tabs may run 10 pixels under the right arrow, which is raised above them. That is 10 more
    // than Fits allows, so a range that Fits accepts is shown whole.
    const int limit = width() - TTabArrow::ArrowWidth + 10;
    int x = TTabArrow::ArrowWidth + HomeWidth();
    m_lastVisible = count - 1;
    bool hiding = false;
    for (int i = 0; i < count; ++i) {
        TTab *tab = m_tabs[size_t(i)];
        if (i < m_firstVisible || hiding) {
            tab->hide();
            continue;
        }
        const int w = TabWidth(i);
        if (x + w > limit) {
            // Once one tab does not fit, later ones are hidden even if narrower, so the visible
            // tabs stay one unbroken run.
            hiding = true;
            m_lastVisible = i - 1;
            tab->hide();
            continue;
        }
        const bool active = i == m_activeIndex;
        // The active tab reaches half the height further left, over its neighbour: at x 121 with w
        // 80 and half height 10 it gets x 111 and width 90. x still advances by w alone, so
        // selecting a tab does not move the others.
        tab->setGeometry(active ? x - m_halfHeight : x, 0, active ? w + m_halfHeight : w, height());
        tab->show();
        x += w;
    }
    // The raising order matters: the active tab covers its neighbours, and the arrows cover the
    // active tab.
    if (TTab *active = Tab(m_activeIndex))
        active->raise();
    m_leftArrow->SetUsable(m_firstVisible > 0);
    m_rightArrow->SetUsable(m_lastVisible < count - 1);
    m_home->SetHiddenLeft(m_firstVisible > 0);
    m_leftArrow->raise();
    m_rightArrow->raise();
    if (m_renameEdit->isVisible())
        m_renameEdit->raise();
    update();
}

void TTabLeiste::OnTabClicked(TTab *tab, Qt::MouseButton button, const QPoint &globalPos)
{
    const int i = IndexOf(tab);
    if (i < 0)
        return;
    if (button == Qt::LeftButton) {
        SelectTab(i);
    } else if (button == Qt::RightButton) {
        m_menuTab = tab;
        m_menu->popup(globalPos);
    }
}

void TTabLeiste::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(BackgroundColour));
}

void TTabLeiste::resizeEvent(QResizeEvent *)
{
    m_halfHeight = height() / 2;
    for (TTab *t : m_tabs)
        t->SetLook(m_stripColour, m_halfHeight);
    Layout();
}
