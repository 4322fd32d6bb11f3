#pragma once
// The channel list ("Kanalliste"): which input and output channels the project uses, each
// list sorted by channel number. Clicking a channel selects, in edit mode, every instrument
// that uses it. The list is rebuilt from scratch each time it is shown. One instance
// (ChannelTable()); user-interface thread only.
#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QScrollArea;
class TChannelTable;

// A bold title row.
class TChTitel : public QWidget
{
    Q_OBJECT
public:
    TChTitel(QWidget *parent, const QString &caption);
    QLabel *LblTitel;
};

// One channel row: "#" and the channel number.
class TChannelSet : public QWidget
{
    Q_OBJECT
public:
    static constexpr uint32_t Colour = 0xE0E0E0;
    static constexpr uint32_t HoverColour = 0xFEEFE7;
    static constexpr uint32_t SelectColour = 0xFBC7AA;

    TChannelSet(QWidget *parent, TChannelTable *table, int channel, int kind);
    int Channel() const { return m_channel; }
    int Kind() const { return m_kind; }
    QLabel *Label;
    void SetColour(uint32_t c);
    uint32_t ColourNow() const { return m_colour; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TChannelTable *m_table;
    int m_channel;
    int m_kind;
    uint32_t m_colour = Colour;
};

struct TChSetList
{
    std::vector<TChannelSet *> Rows;
    int Kind = 1; // 1 input, 2 output
};

class TChannelTable : public QObject
{
    Q_OBJECT
public:
    // The rows live in a scroll box inside panelChannelArea, which the table shows and hides.
    explicit TChannelTable(QWidget *panelChannelArea);
    ~TChannelTable() override;

    // Compiles everything, rebuilds both lists from the elements of every sheet and shows
    // the panel.
    void Show();
    // Hides the panel and forgets the selected row.
    void Hide();
    bool Visible() const;

    // Appends a row for channel unless the list has one.
    void Add(TChSetList &list, int channel);
    // Selects the row and, through edit mode, the instruments behind its channel.
    void RowClicked(TChannelSet *row);
    void RowEntered(TChannelSet *row);
    void RowLeft(TChannelSet *row);

    TChTitel *InTitle;
    TChTitel *OutTitle;
    TChSetList InList;
    TChSetList OutList;
    TChannelSet *SelectedRow() const { return m_selected; }
    QWidget *PanelChannelArea() const { return m_area; }

private:
    void ClearList(TChSetList &list);
    void Layout();

    QWidget *m_area;
    QScrollArea *m_scroll;
    QWidget *m_content;
    TChannelSet *m_selected = nullptr;
};

TChannelTable *ChannelTable();
