/*
 * Builds and draws a row of tabs of which at most one is selected. A left press on a TTabElement
 * reaches the bar as a signal; SelectTab then swaps the selection, places the old and the new tab
 * again and emits OnChange. A tab paints from a cached image that is rebuilt at the first paint
 * after its size or selection changed.
 */
#include "uTabBar.h"

#include "uQVColor.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr uint32_t FaceTop = 0xFAFAFA;
constexpr uint32_t FaceBottom = 0xDCDCDC;
constexpr uint32_t SelectedTop = 0xFFFFFF;
constexpr uint32_t SelectedBottom = 0xF0F0F0;
constexpr uint32_t FrameColour = 0x808080;
} // namespace

TTabElement::TTabElement(QWidget *parent, const QString &caption)
    : QWidget(parent), m_caption(caption)
{
    // Qt does not clear the background of such a widget, so the face must cover all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTabElement::SetSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_faceValid = false;
    update();
}

void TTabElement::RebuildFace()
{
    // At least 1 by 1, as a QImage of no size is null and cannot be painted on.
    m_face = QImage(qMax(width(), 1), qMax(height(), 1), QImage::Format_RGB32);
    m_faceValid = true;
    const uint32_t top = m_selected ? SelectedTop : FaceTop;
    const uint32_t bottom = m_selected ? SelectedBottom : FaceBottom;
    QPainter p(&m_face);
    const int h = m_face.height();
    for (int y = 0; y < h; ++y) {
        // f falls from 1 in the top row to 0 in the bottom one: with h = 26, row 0 gives 1 and row
        // 25 gives 0. A single row gets 1, which avoids dividing by zero.
        const double f = h > 1 ? 1.0 - double(y) / double(h - 1) : 1.0;
        p.setPen(ToQColor(Blend(top, bottom, f)));
        p.drawLine(0, y, m_face.width() - 1, y);
    }
    p.setPen(ToQColor(FrameColour));
    p.drawRect(0, 0, m_face.width() - 1, h - 1);
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(m_face.rect(), Qt::AlignCenter, m_caption);
}

void TTabElement::paintEvent(QPaintEvent *)
{
    if (!m_faceValid)
        RebuildFace();
    QPainter p(this);
    p.drawImage(0, 0, m_face);
}

void TTabElement::resizeEvent(QResizeEvent *)
{
    m_faceValid = false;
}

void TTabElement::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit Pressed(this);
}

TTabBar::TTabBar(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(5 * (ModeTabWidth + 1) + 2, BarHeight);
}

const QStringList &TTabBar::ModeCaptions()
{
    static const QStringList captions = {QStringLiteral("Ausführen"), QStringLiteral("Bearbeiten"),
                                         QStringLiteral("Konsole"), QStringLiteral("Terminal"),
                                         QStringLiteral("Schnittstelle")};
    return captions;
}

TTabBar *TTabBar::CreateModeBar(QWidget *parent)
{
    auto *bar = new TTabBar(parent);
    for (const QString &caption : ModeCaptions())
        bar->AddTab(caption, ModeTabWidth);
    return bar;
}

void TTabBar::AddTab(const QString &caption, int width)
{
    // The first tab starts at 2 so that it can grow to the left when selected. Tabs of width 100
    // then start at 2, 103, 204, with a gap of one pixel.
    const int x = m_tabs.empty() ? 2 : m_tabs.back().x + m_tabs.back().width + 1;
    auto *tab = new TTabElement(this, caption);
    connect(tab, &TTabElement::Pressed, this, [this](TTabElement *t) {
        for (int i = 0; i < Count(); ++i)
            if (m_tabs[size_t(i)].tab == t)
                SelectTab(i);
    });
    m_tabs.push_back({tab, x, width});
    PlaceTab(Count() - 1);
    // A child added to a parent that is already visible stays hidden until it is shown.
    tab->show();
}

TTabElement *TTabBar::Tab(int i) const
{
    return i >= 0 && i < Count() ? m_tabs[size_t(i)].tab : nullptr;
}

int TTabBar::TabsWidth() const
{
    if (m_tabs.empty())
        return 0;
    const Entry &last = m_tabs.back();
    return last.x + last.width + 2; // a selected tab stands out by 2 on either side
}

int TTabBar::TabX(int i) const
{
    return i >= 0 && i < Count() ? m_tabs[size_t(i)].x : 0;
}

void TTabBar::PlaceTab(int i)
{
    const Entry &e = m_tabs[size_t(i)];
    if (i == m_selected) {
        e.tab->setGeometry(e.x - 2, 0, e.width + 4, height());
        // The selected tab covers the edges of its neighbours: one with x = 103 and width 100
        // reaches from 101 to 204, and the next begins at 204.
        e.tab->raise();
    } else {
        e.tab->setGeometry(e.x, 4, e.width, height() - 4);
    }
}

void TTabBar::SelectTab(int i)
{
    if (i == m_selected || i < 0 || i >= Count())
        return;
    const int old = m_selected;
    // Set before the tabs are placed, because PlaceTab compares with m_selected to choose the
    // geometry.
    m_selected = i;
    if (old >= 0) {
        m_tabs[size_t(old)].tab->SetSelected(false);
        PlaceTab(old);
    }
    m_tabs[size_t(i)].tab->SetSelected(true);
    PlaceTab(i);
    // Emitted last, so a listener that reads SelectedIndex gets the new tab.
    emit OnChange(this);
}

void TTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(BarColour));
}

void TTabBar::resizeEvent(QResizeEvent *)
{
    // The tabs take their height from the bar, so each is placed again.
    for (int i = 0; i < Count(); ++i)
        PlaceTab(i);
}
