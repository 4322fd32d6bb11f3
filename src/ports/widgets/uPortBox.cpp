/*
 * Draws one port's box in the interface list and keeps its texts, colours and tooltip in step with
 * the state reported to it. Calls such as ShowIndicator, ShowWaiting, ShowLost and ShowRefused
 * store what they are given, then run private layout steps that read it back together with the
 * port's own settings. When the counts or the width change, PlaceSettings must run before
 * PlaceReason, because the reason is fitted beside the count label that PlaceSettings positions.
 * The kinds at the end supply the port-specific wording through SettingsText and LostText. Clicks
 * and the delete key leave the box as signals.
 */
#include "uPortBox.h"


#include "uComPort.h"
#include "uInterfaceSheet.h"
#include "uMqttPort.h"
#include "uPortIcons.h"
#include "uUDPPort.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStringList>

namespace {
constexpr int IndicatorWidth = 6;
constexpr int SettingsLeft = 55;
constexpr int SettingsTop = 30;
constexpr int LostGap = 8; // between the settings text and the lost count
constexpr uint32_t LostColour = 0x0000C0; // $00BBGGRR
constexpr uint32_t FailedColour = 0x0000FF; // the red of a port that did not open or was lost
constexpr uint32_t WaitingColour = 0x00FFFF; // yellow: lost, waiting for the device
} // namespace

// The lowest byte is red, so the selected background 0xE1DEC4 becomes red 196, green 222, blue
// 225. The top byte is ignored.
QColor BgrColour(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// SettingsText is still pure virtual while this constructor runs, so the settings line stays empty
// here and nothing may call PlaceSettings; ShowSettings or UpdateBox fills it once the derived box
// exists. The resize below is harmless, since Qt holds back the resize event of a widget that is
// not shown yet.
TPortBoxPanel::TPortBoxPanel(int kind, const QString &title, const QString &icon, TQVPort *port,
                             TInterfaceSheet *sheet, QWidget *parent)
    : QFrame(parent), Kind(kind), TitleLabel(new QLabel(title, this)),
      SettingsLabel(new QLabel(this)), FilterLabel(new QLabel(this)), LostLabel(new QLabel(this)),
      Port(port),
      Indicator(new QFrame(this)), Picture(new QLabel(this)), ReasonLabel(new QLabel(this)),
      m_sheet(sheet)
{
    for (QLabel *l : {TitleLabel, SettingsLabel, FilterLabel, LostLabel})
        l->setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
    resize(parent ? parent->width() : 350, PortBoxHeight);

    // Clicks on the parts select the box itself.
    for (QWidget *part : {static_cast<QWidget *>(TitleLabel), static_cast<QWidget *>(SettingsLabel),
                          static_cast<QWidget *>(FilterLabel), static_cast<QWidget *>(LostLabel),
                          static_cast<QWidget *>(Picture), static_cast<QWidget *>(Indicator),
                          static_cast<QWidget *>(ReasonLabel)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    Picture->setPixmap(PortIcon(icon));
    Picture->setGeometry(5, 20, 44, 12);
    TitleLabel->move(55, 5);
    TitleLabel->adjustSize();
    SettingsLabel->move(SettingsLeft, SettingsTop);
    QPalette lostPalette = LostLabel->palette();
    lostPalette.setColor(QPalette::WindowText, BgrColour(LostColour));
    LostLabel->setPalette(lostPalette);
    ReasonLabel->setPalette(lostPalette);
    ReasonLabel->hide();
    LostLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LostLabel->hide();
    // Takes its height from the title, so the title's adjustSize has to come first.
    FilterLabel->setGeometry(200, 5, 140, TitleLabel->height());
    FilterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FilterLabel->setText(QStringLiteral("50 - 999"));
    Indicator->setAutoFillBackground(true);
    Indicator->hide();
    Fill(PortBoxColour);
}

TPortBoxPanel::~TPortBoxPanel()
{
    // The guarded pointer is null once the sheet itself is gone, and then nobody needs telling.
    // The derived part of the box is already destroyed here, so the sheet must not call anything
    // that reaches SettingsText or LostText.
    if (m_sheet)
        m_sheet->BoxDestroyed(this);
}

void TPortBoxPanel::Fill(uint32_t colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, BgrColour(colour));
    setPalette(pal);
}

void TPortBoxPanel::SetSelected(bool selected)
{
    // Background reads this flag, so it has to be set before the fill.
    m_selected = selected;
    Fill(Background());
}

void TPortBoxPanel::ShowIndicator(uint32_t colour)
{
    m_indicatorColour = colour;
    QPalette pal = Indicator->palette();
    pal.setColor(QPalette::Window, BgrColour(colour)); // filled and outlined alike
    Indicator->setPalette(pal);
    Indicator->show();
    Indicator->update();
    // Both calls ask IndicatorShown and the stored colour, so they come after the indicator has
    // been shown.
    UpdateToolTip();
    PlaceReason();
}

void TPortBoxPanel::HideIndicator()
{
    Indicator->hide();
    UpdateToolTip();
    PlaceReason();
}

// Swaps the settings line for the port's error while a red indicator is shown, and back otherwise.
// A yellow box keeps the settings line, which then carries the waiting text.
void TPortBoxPanel::PlaceReason()
{
    const bool failed = IndicatorShown() && m_indicatorColour == FailedColour;
    // simplified folds line breaks into blanks, because the label has room for one line; the
    // tooltip keeps the port's own layout.
    const QString reason = failed ? Port->ErrorText().simplified() : QString();
    ReasonLabel->setVisible(!reason.isEmpty());
    SettingsLabel->setVisible(reason.isEmpty());
    if (reason.isEmpty())
        return;
    // isVisibleTo also answers true while the page itself is hidden, where isVisible would be
    // false and the reason would run under the count.
    const int right = LostLabel->isVisibleTo(this) ? LostLabel->x() - LostGap
                                                   : width() - IndicatorWidth - 2;
    const int room = std::max(0, right - SettingsLeft);
    ReasonLabel->setText(ReasonLabel->fontMetrics().elidedText(reason, Qt::ElideRight, room));
    ReasonLabel->setGeometry(SettingsLeft, SettingsTop, room, SettingsLabel->height());
}

void TPortBoxPanel::UpdateToolTip()
{
    // A red box says why (the device's error as the port words it), then what was lost.
    QStringList parts;
    // The colour is kept after HideIndicator, so it explains something only together with
    // IndicatorShown.
    const bool explains = m_indicatorColour == FailedColour || m_indicatorColour == WaitingColour;
    if (IndicatorShown() && explains && !Port->ErrorText().isEmpty())
        parts << Port->ErrorText();
    if (m_lost > 0)
        parts << LostText(m_lost);
    if (m_refused > 0)
        parts << QStringLiteral("%1 Befehle nicht gesendet. ").arg(m_refused) + m_refusal;
    setToolTip(parts.join(QStringLiteral("\n\n")));
}

bool TPortBoxPanel::IndicatorShown() const { return !Indicator->isHidden(); }

void TPortBoxPanel::ShowSettings() { PlaceSettings(); }

void TPortBoxPanel::ShowWaiting(bool waiting)
{
    // A repeated report changes nothing and costs no new layout.
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    PlaceSettings();
    UpdateToolTip();
}

// Writes the settings line, or the waiting text in its place, and cuts it only when a count needs
// room at the right. The count's text must already be set, as its width is measured here.
void TPortBoxPanel::PlaceSettings()
{
    const QString full = m_waiting ? QString::fromUtf8(PortWaitingText) : SettingsText();
    if (m_lost == 0 && m_refused == 0) {
        SettingsLabel->setText(full);
        SettingsLabel->adjustSize();
        return;
    }
    const QFontMetrics fm(LostLabel->font());
    const int lostWidth = fm.horizontalAdvance(LostLabel->text()) + 2;
    const int right = width() - IndicatorWidth - 2;
    LostLabel->setGeometry(right - lostWidth, SettingsTop, lostWidth, SettingsLabel->height());
    // In a box 350 wide with a count label of 80, right is 342 and the text gets 342 - 80 - 8 - 55
    // = 199 pixels. The clamp keeps a very narrow box from producing a negative width.
    const int room = std::max(0, right - lostWidth - LostGap - SettingsLeft);
    SettingsLabel->setText(SettingsLabel->fontMetrics().elidedText(full, Qt::ElideRight, room));
    SettingsLabel->adjustSize();
}

void TPortBoxPanel::ShowLost(uint64_t lost)
{
    // The number replaces the former one instead of adding to it, so 0 removes it from the box.
    m_lost = lost;
    ShowCounts();
}

void TPortBoxPanel::ShowRefused(uint64_t refused, const QString &reason)
{
    m_refused = refused;
    m_refusal = reason;
    ShowCounts();
}

// Joins both counts into the one red label, leaving out a count of zero; with both at zero the
// label is hidden and the settings text gets its full width back.
void TPortBoxPanel::ShowCounts()
{
    QStringList parts;
    if (m_lost > 0)
        parts << QStringLiteral("Verloren: %1").arg(m_lost);
    if (m_refused > 0)
        parts << QStringLiteral("Nicht gesendet: %1").arg(m_refused);
    LostLabel->setVisible(!parts.isEmpty());
    LostLabel->setText(parts.join(QStringLiteral("  ")));
    UpdateToolTip();
    PlaceSettings();
    PlaceReason();
}

// While the box is waiting, the settings line keeps the waiting text even after this call. An
// inactive filter leaves its label empty.
void TPortBoxPanel::UpdateBox()
{
    ShowSettings();
    FilterLabel->setText(Port->GetFilterActive() ? QStringLiteral("%1 - %2")
                                                       .arg(Port->GetFilterLow())
                                                       .arg(Port->GetFilterHigh())
                                                 : QString());
}

void TPortBoxPanel::mousePressEvent(QMouseEvent *event)
{
    // Accepting stops the click from going on to the parent widget. The box does not select
    // itself; that is left to whoever receives the signal and calls SetSelected.
    event->accept();
    emit Clicked(this);
}

void TPortBoxPanel::keyPressEvent(QKeyEvent *event)
{
    // Delete counts only for a selected box, since keyboard focus alone does not mean selection.
    // The box only asks and does not remove itself or its port.
    if (event->key() == Qt::Key_Delete && m_selected) {
        event->accept();
        emit DeleteRequested(this);
        return;
    }
    QFrame::keyPressEvent(event);
}

void TPortBoxPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Keeps the indicator on the right edge at full height; the texts are then fitted again to the
    // new width.
    Indicator->setGeometry(width() - IndicatorWidth, 0, IndicatorWidth, height());
    PlaceSettings();
    PlaceReason();
}

// ---- kinds ----

TPBCom::TPBCom(TComPort *port, TInterfaceSheet *sheet, QWidget *parent)
    : TPortBoxPanel(KindCom, QStringLiteral("Serielle Schnittstelle"), QStringLiteral("44x12_COM"),
                    port, sheet, parent)
{
}

QString TPBCom::SettingsText() const
{
    // The cast needs no check, because the constructor accepts nothing but a TComPort; the other
    // kinds rely on the same rule.
    const auto *com = static_cast<const TComPort *>(Port);
    return com->GetPort() + QStringLiteral(" | ") + QString::number(com->GetBaudrate()) +
           QStringLiteral(" |");
}

QString TPBCom::LostText(uint64_t lost) const
{
    return QStringLiteral("%1 Pufferüberläufe seit dem Verbinden: empfangene Daten gingen "
                          "verloren.")
        .arg(lost);
}

TPBUDP::TPBUDP(TUDPPort *port, TInterfaceSheet *sheet, QWidget *parent)
    : TPortBoxPanel(KindUDP, QStringLiteral("IP/UDP Socket"), QStringLiteral("44x12_UDP"), port,
                    sheet, parent)
{
}

QString TPBUDP::SettingsText() const
{
    const auto *udp = static_cast<const TUDPPort *>(Port);
    return udp->GetIp() + QStringLiteral(" /") + udp->GetPort() + QStringLiteral(" | ") +
           udp->GetClientIp() + QStringLiteral(" /") + udp->GetClientPort() + QStringLiteral(" |");
}

QString TPBUDP::LostText(uint64_t lost) const
{
    const auto *udp = static_cast<const TUDPPort *>(Port);
    QString text = QStringLiteral("%1 Datagramme gingen seit dem Verbinden verloren: der "
                                  "Empfangspuffer war voll.")
                       .arg(lost);
    // The extra line appears only for a known size below the wanted one; zero or less adds
    // nothing. A granted size of 212992 bytes is shown as 208 KiB.
    const int granted = udp->ReceiveBufferGranted();
    if (granted > 0 && granted < TUdpSocket::ReceiveBufferWanted)
        text += QStringLiteral("\nEmpfangspuffer: %1 KiB statt %2 KiB (Systemgrenze).")
                    .arg(granted / 1024)
                    .arg(TUdpSocket::ReceiveBufferWanted / 1024);
    return text;
}

TPBMqtt::TPBMqtt(TMqttPort *port, TInterfaceSheet *sheet, QWidget *parent)
    : TPortBoxPanel(KindMqtt, QStringLiteral("MQTT-Broker"), QStringLiteral("44x12_MQTT"), port,
                    sheet, parent)
{
}

QString TPBMqtt::SettingsText() const
{
    const auto *mqtt = static_cast<const TMqttPort *>(Port);
    return mqtt->GetHost() + QStringLiteral(" /") + QString::number(mqtt->GetBrokerPort()) +
           QStringLiteral(" | ") + mqtt->GetSubscribe() + QStringLiteral(" |");
}

QString TPBMqtt::LostText(uint64_t lost) const
{
    return QStringLiteral("%1 empfangene Nachrichten gingen seit dem Verbinden verloren.").arg(lost);
}
