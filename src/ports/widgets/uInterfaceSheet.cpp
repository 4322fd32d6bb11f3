/*
 * Builds the settings page of the ports and keeps three things in step: the port objects, their
 * boxes in the list and the controls of the selected port. A factory handed to TQVPort makes a box
 * for a new port; a click on a box goes to SelectBox, which shows the matching page and loads it
 * from the port. From then on the editing-done handlers write the controls back into
 * m_selected->Port and refresh its box. m_selected is the shared state the handlers test first,
 * since null means there is nothing to write to. A pending edit has to be committed before
 * m_selected changes, or its text would reach the wrong port or none.
 */
#include "uInterfaceSheet.h"

#include "uMqttPage.h"
#include "uMqttPort.h"

#include "uComPort.h"
#include "uDebugTrace.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int BoxGap = 1;
// Caps the memo and the port drop-down alike; with 120 devices both show the first 100.
constexpr int MaxDeviceNames = 100;
constexpr int ComboLeft = 110;
constexpr int RowHeight = 24;
constexpr int FilterRowTop1 = 276;
constexpr int FilterRowTop2 = 308;
// Indexed by the row of ComboBoxParity, so the order must match its items: row 0 "Keine" is N, row
// 1 "Gerade" is E, row 4 "Leerzeichen" is S. Reordering one without the other changes the parity
// that is set.
constexpr char Parities[] = "NEOMS";

QString U8(const char *text) { return QString::fromUtf8(text); }

QLabel *Caption(const QString &text, QWidget *parent, int x, int y, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    // The 4 pixels bring the text level with a control placed at the same y, so callers pass one y
    // for both. No layout manages these labels, hence the explicit adjustSize.
    label->move(x, y + 4);
    label->adjustSize();
    return label;
}

QComboBox *Combo(QWidget *parent, int y, bool editable, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(editable);
    // A typed value belongs to the selected port only; the shared item list stays as designed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    combo->setGeometry(ComboLeft, y, 170, RowHeight);
    return combo;
}

QLineEdit *Edit(QWidget *parent, int x, int y, int w)
{
    auto *edit = new QLineEdit(parent);
    edit->setGeometry(x, y, w, RowHeight);
    return edit;
}

} // namespace

TInterfaceSheet::TInterfaceSheet(QWidget *parent) : QWidget(parent)
{
    ListScroll = new QScrollArea(this);
    ListScroll->setFrameShape(QFrame::NoFrame);
    ListScroll->setWidgetResizable(true);
    ListScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget below passes ownership to the scroll area.
    ListPanel = new QWidget;
    ListScroll->setWidget(ListPanel);
    // Clicks on the free area below the boxes and changes of the width reach the sheet through
    // eventFilter.
    ListPanel->installEventFilter(this);

    Notebook1 = new QStackedWidget(this);

    // ---- serial page
    PageComPort = new QWidget;
    PanelCOM = new QFrame(PageComPort);
    PanelCOM->setFrameShape(QFrame::StyledPanel);
    PanelCOM->setGeometry(0, 0, 300, FilterPanelClosedHeight);
    Caption(QStringLiteral("Serielle Schnittstelle"), PanelCOM, 10, 4, true);
    const char *rowCaptions[] = {"Port", "Baudrate", "Datenbit", "Parität", "Stoppbit"};
    // The step of 36 from 40 gives 40, 76, 112, 148 and 184, the same y values the five drop-downs
    // below use.
    for (int i = 0; i < 5; ++i)
        Caption(U8(rowCaptions[i]), PanelCOM, 10, 40 + i * 36);
    ComboBoxPort = Combo(PanelCOM, 40, true, {}); // the present devices, see ShowDevices
    ComboBoxBaudrate = Combo(PanelCOM, 76, true,
                             {"300", "600", "1200", "2400", "4800", "7200", "9600", "14400", "19200",
                              "38400", "57600", "115200", "230400", "460800", "921600"});
    ComboBoxDatenbit = Combo(PanelCOM, 112, false, {"7", "8"});
    ComboBoxParity = Combo(PanelCOM, 148, false,
                           {"Keine", "Gerade", "Ungerade", "Markierung", "Leerzeichen"});
    ComboBoxStoppbit = Combo(PanelCOM, 184, false, {"1", "2"});
    Caption(QStringLiteral("Kanalfilter"), PanelCOM, 10, 230, true);
    CheckBoxComFilter = new QCheckBox(QStringLiteral("aktiv"), PanelCOM);
    CheckBoxComFilter->move(ComboLeft, 232);

    PanelDevices = new QFrame(PageComPort);
    PanelDevices->setFrameShape(QFrame::StyledPanel);
    PanelDevices->setGeometry(310, 0, 240, PanelCOM->height());
    auto *devices = new QVBoxLayout(PanelDevices);
    auto *devicesTitle = new QLabel(U8("Verfügbare Schnittstellen"), PanelDevices);
    QFont bold = devicesTitle->font();
    bold.setBold(true);
    devicesTitle->setFont(bold);
    devices->addWidget(devicesTitle);
    Memo1 = new QPlainTextEdit(PanelDevices);
    Memo1->setReadOnly(true);
    devices->addWidget(Memo1);
    ButtonRefresh = new QPushButton(QStringLiteral("Aktualisieren"), PanelDevices);
    devices->addWidget(ButtonRefresh, 0, Qt::AlignLeft);
    // Installed after PanelDevices exists, because the resize handler behind this filter
    // dereferences it.
    PanelCOM->installEventFilter(this);

    // ---- UDP page
    PageUDPPort = new QWidget;
    UDPPanel = new QFrame(PageUDPPort);
    UDPPanel->setFrameShape(QFrame::StyledPanel);
    UDPPanel->setGeometry(0, 0, 300, FilterPanelClosedHeight);
    Caption(QStringLiteral("UDP Socket"), UDPPanel, 10, 4, true);
    Caption(QStringLiteral("Eigene Adresse"), UDPPanel, 10, 36, true);
    Caption(QStringLiteral("IP-Adresse"), UDPPanel, 20, 64);
    QStringList ownAddresses;
    // The drop-down offers the IPv4 addresses of this machine; the field is editable, so another
    // address can still be typed.
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            ownAddresses << a.toString();
    ComboBoxUDPLocalIP = Combo(UDPPanel, 64, true, ownAddresses);
    Caption(QStringLiteral("Port"), UDPPanel, 20, 96);
    EditUDPLocalPort = Edit(UDPPanel, ComboLeft, 96, 80);
    Caption(QStringLiteral("Gegenstelle"), UDPPanel, 10, 130, true);
    Caption(QStringLiteral("IP-Adresse"), UDPPanel, 20, 158);
    ComboBoxUDPClientIP = Combo(UDPPanel, 158, true, {});
    Caption(QStringLiteral("Port"), UDPPanel, 20, 190);
    EditUDPClientPort = Edit(UDPPanel, ComboLeft, 190, 80);
    Caption(QStringLiteral("Kanalfilter"), UDPPanel, 10, 230, true);
    CheckBoxUDPFilter = new QCheckBox(QStringLiteral("aktiv"), UDPPanel);
    CheckBoxUDPFilter->move(ComboLeft, 232);

    // ---- filter rows: "Bereich 1" fixed, "Bereich 2" editable
    auto filterRows = [this](QFrame *panel, QLineEdit *&a, QLineEdit *&b, QList<QWidget *> &rows) {
        // The fixed pair is kept only in the row list, for showing and hiding. The second pair
        // goes out through the references a and b into the members that IsRangeEdit compares
        // against.
        auto *fixedLow = Edit(panel, ComboLeft, FilterRowTop1, 60);
        fixedLow->setText(QStringLiteral("#0"));
        fixedLow->setEnabled(false);
        auto *fixedHigh = Edit(panel, 210, FilterRowTop1, 60);
        fixedHigh->setText(QStringLiteral("#49"));
        fixedHigh->setEnabled(false);
        a = Edit(panel, ComboLeft, FilterRowTop2, 60);
        b = Edit(panel, 210, FilterRowTop2, 60);
        rows << Caption(QStringLiteral("Bereich 1"), panel, 10, FilterRowTop1) << fixedLow
             << Caption(QStringLiteral("bis"), panel, 180, FilterRowTop1) << fixedHigh
             << Caption(QStringLiteral("Bereich 2"), panel, 10, FilterRowTop2) << a
             << Caption(QStringLiteral("bis"), panel, 180, FilterRowTop2) << b;
        for (QLineEdit *edit : {a, b}) {
            edit->installEventFilter(this);
            // Return leaves the focus in the field, so the value is applied without the "#";
            // leaving the field goes through eventFilter and puts the "#" back.
            connect(edit, &QLineEdit::returnPressed, this, [this, edit] { EditEditingDone(edit); });
        }
    };
    filterRows(PanelCOM, EditComA, EditComB, m_comFilterRows);
    filterRows(UDPPanel, EditUDPA, EditUDPB, m_udpFilterRows);
    // Both panels start closed, in line with the check boxes, which start unchecked.
    ShowFilterRows(false, false);
    ShowFilterRows(true, false);

    // The pages were made without a parent; addWidget gives them to the stack.
    Notebook1->addWidget(PageComPort);
    Notebook1->addWidget(PageUDPPort);
    // The MQTT page borrows this sheet's key filter, so its range edits accept the same keys as
    // those here.
    PageMqtt = new TMqttPage([this](QLineEdit *e, QKeyEvent *k) { return EditKeyPress(e, k); });
    connect(PageMqtt, &TMqttPage::Changed, this, [this] {
        // The MQTT page has written to its port by itself; what remains here is to refresh the
        // box, provided an MQTT port is still the selected one.
        if (m_selected && m_selected->Kind == TPortBoxPanel::KindMqtt) {
            m_selected->HideIndicator();
            m_selected->UpdateBox();
        }
    });
    Notebook1->addWidget(PageMqtt);
    // The width of 550 is what the serial page needs: its device panel starts at 310 and is 240
    // wide.
    Notebook1->setGeometry(PortListWidth + 10, 0, 550, FilterPanelOpenHeight);
    Notebook1->hide();

    // ---- editing done
    for (QComboBox *combo : {ComboBoxPort, ComboBoxBaudrate}) {
        // An editable drop-down can be finished in two ways: typing ends in editingFinished of its
        // line edit, picking an item ends in activated. Both are needed. activated comes from the
        // user alone, so loading a port with setCurrentIndex does not write back.
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, &TInterfaceSheet::ComboBoxEditingDone);
        connect(combo, &QComboBox::activated, this, &TInterfaceSheet::ComboBoxEditingDone);
    }
    for (QComboBox *combo : {ComboBoxDatenbit, ComboBoxParity, ComboBoxStoppbit})
        connect(combo, &QComboBox::activated, this, &TInterfaceSheet::ComboBoxEditingDone);
    for (QComboBox *combo : {ComboBoxUDPLocalIP, ComboBoxUDPClientIP}) {
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                &TInterfaceSheet::ParamsUDPPortEditingDone);
        connect(combo, &QComboBox::activated, this, &TInterfaceSheet::ParamsUDPPortEditingDone);
    }
    for (QLineEdit *edit : {EditUDPLocalPort, EditUDPClientPort})
        connect(edit, &QLineEdit::editingFinished, this, &TInterfaceSheet::ParamsUDPPortEditingDone);
    // Unlike activated, toggled also fires when code changes the check box, which is why
    // FillFilter blocks it while loading.
    connect(CheckBoxComFilter, &QCheckBox::toggled, this, &TInterfaceSheet::CheckBoxFilterChange);
    connect(CheckBoxUDPFilter, &QCheckBox::toggled, this, &TInterfaceSheet::CheckBoxFilterChange);
    connect(ButtonRefresh, &QPushButton::clicked, this, &TInterfaceSheet::ButtonRefreshClick);

    m_deviceWatch = new QTimer(this);
    m_deviceWatch->setInterval(DeviceWatchMs);
    connect(m_deviceWatch, &QTimer::timeout, this, &TInterfaceSheet::WatchDevices);

    // Set last, since MakeBox needs ListPanel and the selection handlers need the pages. The
    // lambda holds this, so the destructor has to remove it again.
    TQVPort::SetPortBoxFactory([this](TQVPort *port) { return MakeBox(port); });
    // Ports created before this page never went through the factory, so their boxes are made here;
    // a port that already has a box keeps it.
    for (TQVPort *port : TQVPort::PortList())
        if (!port->PortBox)
            port->PortBox = MakeBox(port);
}

TInterfaceSheet::~TInterfaceSheet()
{
    // Removed first, so that a port created from now on does not call into a page being destroyed.
    TQVPort::SetPortBoxFactory(nullptr);
    // The ports outlive this page; their boxes, which are children here, go now.
    for (TQVPort *port : TQVPort::PortList()) {
        // If the box were left to Qt's deletion of child widgets, the port's unique_ptr would
        // still point to it and delete it a second time. Boxes missing from m_boxes were not made
        // by this page and stay.
        auto *box = dynamic_cast<TPortBoxPanel *>(port->PortBox.get());
        if (box && m_boxes.contains(box))
            port->PortBox.reset();
    }
}

std::unique_ptr<TPortBox> TInterfaceSheet::MakeBox(TQVPort *port)
{
    // The casts see the derived class only once construction has got past the TQVPort base; called
    // from the base constructor, this would return null. A port of another type gets no box.
    TPortBoxPanel *box = nullptr;
    if (auto *com = dynamic_cast<TComPort *>(port))
        box = new TPBCom(com, this, ListPanel);
    else if (auto *udp = dynamic_cast<TUDPPort *>(port))
        box = new TPBUDP(udp, this, ListPanel);
    else if (auto *mqtt = dynamic_cast<TMqttPort *>(port))
        box = new TPBMqtt(mqtt, this, ListPanel);
    else
        return nullptr;
    box->ShowSettings();
    connect(box, &TPortBoxPanel::Clicked, this, &TInterfaceSheet::SelectBox);
    // Queued: the box must not be destroyed inside its own key handler.
    connect(box, &TPortBoxPanel::DeleteRequested, this, &TInterfaceSheet::BitBtnEntfClick,
            Qt::QueuedConnection);
    // m_boxes holds plain pointers. The port owns the box through the returned unique_ptr, while
    // ListPanel displays it.
    m_boxes.append(box);
    Restack();
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    box->show();
    return std::unique_ptr<TPortBox>(box);
}

void TInterfaceSheet::BoxDestroyed(TPortBoxPanel *box)
{
    // The box is being destroyed, so its pointer is compared but not dereferenced.
    m_boxes.removeOne(box);
    // Covers a selected port deleted from elsewhere: the MQTT page drops its port pointer and the
    // settings disappear. After BitBtnEntfClick the selection is already null and this is skipped.
    if (m_selected == box) {
        m_selected = nullptr;
        PageMqtt->Show(nullptr);
        Notebook1->hide();
    }
    QV_TRACE(QStringLiteral("Remaining PortBoxes:"), QString::number(m_boxes.size()));
    Restack();
}

void TInterfaceSheet::Restack()
{
    // Boxes are placed by hand from their index: box 0 at the top, box 2 at 2 * (PortBoxHeight +
    // 1). This must run after m_boxes changes and when the panel's width does.
    const int w = ListPanel->width();
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setGeometry(0, i * (PortBoxHeight + BoxGap), w, PortBoxHeight);
    // The scroll area resizes its widget to fit the view, so without a minimum height a long list
    // would be cut off instead of getting a scroll bar.
    ListPanel->setMinimumHeight(int(m_boxes.size()) * (PortBoxHeight + BoxGap));
}

void TInterfaceSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the list follows the height of the page; Notebook1 keeps the geometry given to it
    // elsewhere.
    ListScroll->setGeometry(0, 0, PortListWidth, height());
}

// ---- page and selection

void TInterfaceSheet::EnterPage()
{
    // The page opens with no port selected, and an edit left pending is committed on the way.
    BackgroundClick();
    for (TPortBoxPanel *box : m_boxes)
        box->UpdateBox();
    show();
    // Fills the device list at once; the timer started by showing the page would take 1.5 seconds
    // to look.
    UpdatePorts();
}

void TInterfaceSheet::CommitEditing()
{
    // The window's own focus widget is asked because it is remembered even while the window is
    // inactive, when the application as a whole reports none.
    QWidget *focus = window()->focusWidget();
    if (!focus || !Notebook1->isAncestorOf(focus))
        return;
    // Losing the focus finishes the edit, which writes into the port still selected.
    const bool hadFocus = focus->hasFocus();
    // hadFocus has to be read before this call, since afterwards it would be false in either case.
    focus->clearFocus();
    if (hadFocus)
        return;
    // The window is not active, so no focus-out arrived: finish the edit the same way. An
    // editable drop-down keeps the focus for its line edit.
    auto *edit = qobject_cast<QLineEdit *>(focus);
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        edit = combo->lineEdit();
    if (!edit)
        return;
    // The range edits of the serial and UDP pages are not connected to editingFinished; they
    // normally finish on FocusOut, so that handler is called directly.
    if (IsRangeEdit(edit))
        EditExit(edit);
    else
        emit edit->editingFinished();
}

void TInterfaceSheet::SelectBox(TPortBoxPanel *box)
{
    // A null pointer or a box no longer in the list is ignored. The list is searched by address,
    // so a stale pointer is not dereferenced.
    if (!box || !m_boxes.contains(box))
        return;
    // Runs while m_selected and the MQTT page still refer to the old port, so the pending text
    // lands there.
    CommitEditing();
    if (m_selected && m_selected != box)
        m_selected->SetSelected(false);
    m_selected = box;
    box->SetSelected(true);
    box->UpdateBox();
    // The MQTT page has more rows than the designed height of the other two.
    Notebook1->resize(Notebook1->width(), FilterPanelOpenHeight);
    // Detaches the MQTT page from the old port; it is attached again below if the new port is an
    // MQTT one.
    PageMqtt->Show(nullptr);
    if (box->Kind == TPortBoxPanel::KindCom) {
        Notebook1->setCurrentWidget(PageComPort);
        ComPortSettingUpdate();
    } else if (box->Kind == TPortBoxPanel::KindMqtt) {
        Notebook1->setCurrentWidget(PageMqtt);
        // Kind has just been tested, which is what justifies the static cast.
        PageMqtt->Show(static_cast<TMqttPort *>(box->Port));
        // Grows the stack to the page's preferred height plus 20, never below 344: a hint of 300
        // gives 344, one of 500 gives 520.
        Notebook1->resize(Notebook1->width(), std::max(FilterPanelOpenHeight,
                                                       PageMqtt->sizeHint().height() + 20));
    } else {
        Notebook1->setCurrentWidget(PageUDPPort);
        UDPSettingUpdate();
    }
    Notebook1->show();
}

void TInterfaceSheet::BackgroundClick()
{
    // Has to come before the selection is cleared, or the handlers would find no port and drop the
    // text.
    CommitEditing();
    if (m_selected)
        m_selected->SetSelected(false);
    m_selected = nullptr;
    Notebook1->hide();
}

void TInterfaceSheet::mousePressEvent(QMouseEvent *event)
{
    // Clicks that reach the form from the settings pages' free area do not count.
    if (Notebook1->isVisible() && Notebook1->geometry().contains(event->position().toPoint()))
        return;
    BackgroundClick();
}

std::vector<TSerialDevice> TInterfaceSheet::PresentDevices() const
{
    // The manual refresh, the timer and the creation of a serial port all ask here, so a source
    // set by SetDeviceListSource applies to all three.
    return m_deviceList ? m_deviceList() : TComPort::Devices();
}

void TInterfaceSheet::UpdatePorts()
{
    ShowDevices(PresentDevices());
}

void TInterfaceSheet::ShowDevices(const std::vector<TSerialDevice> &devices)
{
    // Kept in full, beyond the display cap, so that WatchDevices compares complete lists.
    m_shownDevices = devices;
    Memo1->clear();
    if (devices.empty())
        Memo1->appendPlainText(U8(NoDevicesText));
    for (std::size_t i = 0; i < devices.size() && i < MaxDeviceNames; ++i)
        Memo1->appendPlainText(DeviceLine(devices[i]));

    // The drop-down offers the same devices; what the selected port uses stays in the field.
    const QString typed = ComboBoxPort->currentText();
    const QSignalBlocker block(ComboBoxPort);
    ComboBoxPort->clear();
    for (std::size_t i = 0; i < devices.size() && i < MaxDeviceNames; ++i) {
        // The item text is the bare location, because ComboBoxEditingDone passes the field's text
        // to SetPort; the longer device line goes into the tooltip.
        ComboBoxPort->addItem(devices[i].Location);
        ComboBoxPort->setItemData(ComboBoxPort->count() - 1, DeviceLine(devices[i]),
                                  Qt::ToolTipRole);
    }
    ComboBoxPort->setEditText(typed);
}

void TInterfaceSheet::WatchDevices()
{
    std::vector<TSerialDevice> devices = PresentDevices();
    // Rebuilding only on a difference leaves the memo's scroll position and the drop-down alone
    // between changes. The comparison respects order, so the same devices in another sequence
    // count as a change.
    if (devices != m_shownDevices)
        ShowDevices(devices);
}

void TInterfaceSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_deviceWatch->start();
}

void TInterfaceSheet::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_deviceWatch->stop();
}

// Keeps the device panel as tall as the serial panel beside it when the filter rows open (344) or
// close (270).
void TInterfaceSheet::PanelCOMResize() { PanelDevices->setFixedHeight(PanelCOM->height()); }

// ---- serial settings

void TInterfaceSheet::ComPortSettingUpdate()
{
    auto *com = m_selected ? dynamic_cast<TComPort *>(m_selected->Port) : nullptr;
    if (!com)
        return;
    // setEditText and setCurrentIndex trigger neither editingFinished nor activated, so loading
    // does not write back into the port.
    ComboBoxPort->setEditText(com->GetPort());
    ComboBoxBaudrate->setEditText(QString::number(com->GetBaudrate()));
    // 7 maps to row 0 and 8 to row 1; another value leaves the choice as it is.
    if (com->GetDatabit() == 7 || com->GetDatabit() == 8)
        ComboBoxDatenbit->setCurrentIndex(com->GetDatabit() - 7);
    // The inverse of the lookup in ComboBoxEditingDone: 'O' is found at 2 and selects "Ungerade".
    // An unknown character gives -1 and changes nothing.
    const int parity = int(QLatin1String(Parities).indexOf(QLatin1Char(com->GetParity().toLatin1())));
    if (parity >= 0)
        ComboBoxParity->setCurrentIndex(parity);
    // The port codes one stop bit as 0 and two as 2, so the stored number is not the text of the
    // row.
    if (com->GetStopbit() == 0)
        ComboBoxStoppbit->setCurrentIndex(0);
    else if (com->GetStopbit() == 2)
        ComboBoxStoppbit->setCurrentIndex(1);
    FillFilter(CheckBoxComFilter, EditComA, EditComB, false);
}

void TInterfaceSheet::ComboBoxEditingDone()
{
    auto *com = m_selected ? dynamic_cast<TComPort *>(m_selected->Port) : nullptr;
    if (!com)
        return;
    m_selected->HideIndicator();
    // Whichever control changed, the whole page is written, so the page must have been loaded from
    // this port beforehand.
    com->SetPort(ComboBoxPort->currentText());
    const QString baud = ComboBoxBaudrate->currentText();
    // toInt alone would also accept a sign or surrounding blanks, such as "+9600" or " 9600".
    const bool digitsOnly = !baud.isEmpty() && std::all_of(baud.begin(), baud.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    bool ok = false;
    const int rate = baud.toInt(&ok);
    // Text that is no plain number, or digits too large for an int, leave the port's rate
    // unchanged.
    if (digitsOnly && ok)
        com->SetBaudrate(rate);
    if (ComboBoxDatenbit->currentIndex() >= 0)
        com->SetDatabit(ComboBoxDatenbit->currentText().toInt());
    const int parity = ComboBoxParity->currentIndex();
    if (parity >= 0 && parity < 5)
        com->SetParity(QLatin1Char(Parities[parity]));
    // Item "1" is stored as 0 and "2" as 2, matching how ComPortSettingUpdate reads them.
    if (ComboBoxStoppbit->currentText() == QLatin1String("1"))
        com->SetStopbit(0);
    else if (ComboBoxStoppbit->currentText() == QLatin1String("2"))
        com->SetStopbit(2);
    m_selected->UpdateBox();
}

// ---- UDP settings

void TInterfaceSheet::UDPSettingUpdate()
{
    auto *udp = m_selected ? dynamic_cast<TUDPPort *>(m_selected->Port) : nullptr;
    if (!udp)
        return;
    ComboBoxUDPLocalIP->setEditText(udp->GetIp());
    EditUDPLocalPort->setText(udp->GetPort());
    ComboBoxUDPClientIP->setEditText(udp->GetClientIp());
    EditUDPClientPort->setText(udp->GetClientPort());
    FillFilter(CheckBoxUDPFilter, EditUDPA, EditUDPB, true);
}

void TInterfaceSheet::ParamsUDPPortEditingDone()
{
    auto *udp = m_selected ? dynamic_cast<TUDPPort *>(m_selected->Port) : nullptr;
    if (!udp)
        return;
    m_selected->HideIndicator();
    // The four texts go to the port as typed; no number or address check happens on this side.
    udp->SetIp(ComboBoxUDPLocalIP->currentText());
    udp->SetPort(EditUDPLocalPort->text());
    udp->SetClientIp(ComboBoxUDPClientIP->currentText());
    udp->SetClientPort(EditUDPClientPort->text());
    m_selected->UpdateBox();
}

// ---- channel filter

void TInterfaceSheet::FillFilter(QCheckBox *check, QLineEdit *low, QLineEdit *high, bool udp)
{
    // The callers have already checked that a port is selected.
    const TQVPort *port = m_selected->Port;
    {
        // Without the block, setChecked would run CheckBoxFilterChange and write to the port in
        // the middle of loading.
        const QSignalBlocker block(check);
        check->setChecked(port->GetFilterActive());
    }
    // With the signal blocked, the rows have to be opened or closed by hand.
    ShowFilterRows(udp, check->isChecked());
    low->setText(QLatin1Char('#') + QString::number(port->GetFilterLow()));
    high->setText(QLatin1Char('#') + QString::number(port->GetFilterHigh()));
}

void TInterfaceSheet::ShowFilterRows(bool udp, bool open)
{
    QFrame *panel = udp ? UDPPanel : PanelCOM;
    // The second filter row starts at 308 and is 24 high, ending at 332: inside the open height of
    // 344, beyond the closed 270. For the serial panel the new height also reaches PanelDevices
    // through the resize event.
    panel->setFixedHeight(open ? FilterPanelOpenHeight : FilterPanelClosedHeight);
    for (QWidget *w : udp ? m_udpFilterRows : m_comFilterRows)
        w->setVisible(open);
}

void TInterfaceSheet::CheckBoxFilterChange()
{
    // The slot is public; called directly it has no sender, and the kind of the selected port
    // decides which check box is read.
    const bool udp = sender() ? sender() == CheckBoxUDPFilter
                              : (m_selected && m_selected->Kind == TPortBoxPanel::KindUDP);
    const bool checked = (udp ? CheckBoxUDPFilter : CheckBoxComFilter)->isChecked();
    ShowFilterRows(udp, checked);
    const int kind = udp ? TPortBoxPanel::KindUDP : TPortBoxPanel::KindCom;
    // The rows have followed the check box by now, but the port is written only if its kind
    // belongs to that check box.
    if (!m_selected || m_selected->Kind != kind)
        return;
    m_selected->Port->SetFilterActive(checked);
    m_selected->UpdateBox();
}

// ---- range edits

bool TInterfaceSheet::IsRangeEdit(QObject *o) const
{
    // The null test matters because the four members are themselves null until the constructor has
    // filled them.
    return o && (o == EditComA || o == EditComB || o == EditUDPA || o == EditUDPB);
}

bool TInterfaceSheet::EditKeyPress(QLineEdit *, QKeyEvent *event)
{
    // Only typed characters are filtered; editing keys (Delete, Ctrl+A, cursor movement,
    // shortcuts) carry no printable character or a control modifier and pass.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    // Return, Backspace and similar keys deliver no text or a control character, so they reach the
    // edit.
    if (text.isEmpty() || !text[0].isPrint())
        return false;
    // True means swallow. Even "#" is refused, as the code adds it itself. Pasted text does not
    // pass this test, which is why RangeValue has to cope with any content.
    return !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9');
}

int TInterfaceSheet::RangeValue(const QString &text)
{
    // "#0042" loses the "#", then the zeros, and gives 42; "#0001000" shrinks to four digits and
    // gives 999; "##5" gives 1, because one "#" is removed and the second is no digit.
    QStringView digits(text);
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return 1;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return 1;
    // Long digit runs are past 999 whatever they hold; no overflow on the way.
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    if (digits.size() > 3)
        return 999;
    const int v = digits.toInt();
    // The zero loop keeps the last digit, so "000" arrives as "0" and becomes 1.
    return v == 0 ? 1 : v;
}

void TInterfaceSheet::ApplyRange(QLineEdit *edit, bool withHash)
{
    const int v = RangeValue(edit->text());
    // The corrected number goes back into the field, even without a selected port, so the user
    // sees the value in force: "abc" turns into "1".
    edit->setText(withHash ? QLatin1Char('#') + QString::number(v) : QString::number(v));
    if (!m_selected)
        return;
    // Keeps an edit of the UDP page from writing into a port of another kind, and the other way
    // round for a UDP port.
    const bool udpEdit = edit == EditUDPA || edit == EditUDPB;
    if (udpEdit != (m_selected->Kind == TPortBoxPanel::KindUDP))
        return;
    if (edit == EditComA || edit == EditUDPA)
        m_selected->Port->SetFilterLow(v);
    else
        m_selected->Port->SetFilterHigh(v);
    m_selected->UpdateBox();
}

void TInterfaceSheet::EditEnter(QLineEdit *edit)
{
    // While the field has the focus it shows bare digits; EditExit restores the "#".
    if (edit->text().startsWith(u'#'))
        edit->setText(edit->text().mid(1));
}

void TInterfaceSheet::EditExit(QLineEdit *edit) { ApplyRange(edit, true); }

void TInterfaceSheet::EditEditingDone(QLineEdit *edit) { ApplyRange(edit, false); }

bool TInterfaceSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (IsRangeEdit(watched)) {
        auto *edit = static_cast<QLineEdit *>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            // Returning true stops the key before the edit sees it. The focus events are only
            // observed and go on to the edit, which needs them for its cursor.
            if (EditKeyPress(edit, static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::FocusIn:
            EditEnter(edit);
            break;
        case QEvent::FocusOut:
            EditExit(edit);
            break;
        default:
            break;
        }
    } else if (watched == PanelCOM && event->type() == QEvent::Resize) {
        PanelCOMResize();
    } else if (watched == ListPanel) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The click is consumed; passed on, it would travel up to mousePressEvent and clear
            // the selection a second time.
            BackgroundClick();
            return true;
        }
        if (event->type() == QEvent::Resize)
            Restack();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- ribbon buttons

void TInterfaceSheet::BitBtnEntfClick()
{
    // A port removed while the connection walks the ports is skipped by it.
    if (!m_selected)
        return;
    // Hidden while the port is still alive and selected, so a field that loses the focus through
    // this finishes against a valid port.
    Notebook1->hide();
    TQVPort *port = m_selected->Port;
    // The selection and the MQTT page let go of the port before it is deleted, so nothing called
    // during the deletion can reach it through them. A delete request from a box also ends here
    // and removes the selected port.
    m_selected = nullptr;
    PageMqtt->Show(nullptr);
    delete port; // disconnects if needed; its box leaves the list and the rest restack
    Restack();
    // Connected without a single port is no connection.
    if (TQVPort::PortList().empty() && Terminal() && Terminal()->Connected)
        Terminal()->Disconnect();
}

void TInterfaceSheet::BitBtnComClick()
{
    // CreateNew receives the same device list the page displays, including one from a replaced
    // source.
    TComPort::CreateNew(PresentDevices());
}

// The pointer is not kept: the page reaches ports through TQVPort::PortList and the boxes, and
// BitBtnEntfClick deletes them.
void TInterfaceSheet::BitBtnUDPClick() { new TUDPPort; }

void TInterfaceSheet::BitBtnMqttClick() { new TMqttPort; }

void TInterfaceSheet::ButtonTestClick() { TQVPort::ConnectionTest(); }
