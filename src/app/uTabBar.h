#pragma once
// TTabBar: the mode tab bar of the main window ("Ausführen", "Bearbeiten", "Konsole",
// "Terminal", "Schnittstelle"). The selected tab stands out: it is taller and 2 pixels wider on
// each side. TTabElement is one tab, drawn from a cached face image.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

class TTabElement : public QWidget
{
    Q_OBJECT
public:
    TTabElement(QWidget *parent, const QString &caption);

    QString Caption() const { return m_caption; }
    bool Selected() const { return m_selected; }
    void SetSelected(bool selected);

signals:
    void Pressed(TTabElement *tab);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void RebuildFace();

    QString m_caption;
    bool m_selected = false;
    QImage m_face;
    bool m_faceValid = false;
};

class TTabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr uint32_t BarColour = 0xC0C0C0;
    static constexpr int BarHeight = 30;
    static constexpr int ModeTabWidth = 100;

    // An empty bar; AddTab fills it. CreateModeBar builds the one with the five modes.
    explicit TTabBar(QWidget *parent = nullptr);
    static TTabBar *CreateModeBar(QWidget *parent);
    static const QStringList &ModeCaptions();

    void AddTab(const QString &caption, int width);
    int Count() const { return int(m_tabs.size()); }
    TTabElement *Tab(int i) const;
    // Left edge of tab i while not selected.
    int TabX(int i) const;
    // The room the tabs take from the bar's left edge, a selected last tab included.
    int TabsWidth() const;

    // -1 until a tab is selected.
    int SelectedIndex() const { return m_selected; }
    // Ignored for the current index and for indexes that are no tab.
    void SelectTab(int i);

signals:
    void OnChange(TTabBar *bar);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry
    {
        TTabElement *tab; // child of the bar
        int x;
        int width;
    };
    void PlaceTab(int i);

    std::vector<Entry> m_tabs;
    int m_selected = -1;
};
