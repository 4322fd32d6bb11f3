#include "uPortBox.h"

#include "uComPort.h"
#include "uInterfaceSheet.h"
#include "uPortIcons.h"
#include "uUDPPort.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {
constexpr int IndicatorWidth = 6;
constexpr uint32_t FailedColour = 0x0000FF; // the red of a port that did not open or was lost
} // namespace

QColor BgrColour(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

TPortBoxPanel::TPortBoxPanel(int kind, const QString &title, const QString &icon, TQVPort *port,
                             TInterfaceSheet *sheet, QWidget *parent)
    : QFrame(parent), Kind(kind), TitleLabel(new QLabel(title, this)),
      SettingsLabel(new QLabel(this)), FilterLabel(new QLabel(this)), Port(port),
      Indicator(new QFrame(this)), Picture(new QLabel(this)), m_sheet(sheet)
{
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
    resize(parent ? parent->width() : 350, PortBoxHeight);

    // Clicks on the parts select the box itself.
    for (QWidget *part : {static_cast<QWidget *>(TitleLabel), static_cast<QWidget *>(SettingsLabel),
                          static_cast<QWidget *>(FilterLabel), static_cast<QWidget *>(Picture),
                          static_cast<QWidget *>(Indicator)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    Picture->setPixmap(PortIcon(icon));
    Picture->setGeometry(5, 20, 44, 12);
    TitleLabel->move(55, 5);
    TitleLabel->adjustSize();
    SettingsLabel->move(55, 30);
    FilterLabel->setGeometry(200, 5, 140, TitleLabel->height());
    FilterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FilterLabel->setText(QStringLiteral("50 - 999"));
    Indicator->setAutoFillBackground(true);
    Indicator->hide();
    Fill(PortBoxColour);
}

TPortBoxPanel::~TPortBoxPanel()
{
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
    // A red box says why: the device's error as the port words it.
    setToolTip(colour == FailedColour ? Port->ErrorText() : QString());
}

void TPortBoxPanel::HideIndicator()
{
    Indicator->hide();
    setToolTip(QString());
}

bool TPortBoxPanel::IndicatorShown() const { return !Indicator->isHidden(); }

void TPortBoxPanel::ShowSettings()
{
    SettingsLabel->setText(SettingsText());
    SettingsLabel->adjustSize();
}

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
    event->accept();
    emit Clicked(this);
}

void TPortBoxPanel::keyPressEvent(QKeyEvent *event)
{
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
    Indicator->setGeometry(width() - IndicatorWidth, 0, IndicatorWidth, height());
}

// ---- kinds ----

TPBCom::TPBCom(TComPort *port, TInterfaceSheet *sheet, QWidget *parent)
    : TPortBoxPanel(KindCom, QStringLiteral("Serielle Schnittstelle"), QStringLiteral("44x12_COM"),
                    port, sheet, parent)
{
}

QString TPBCom::SettingsText() const
{
    const auto *com = static_cast<const TComPort *>(Port);
    return com->GetPort() + QStringLiteral(" | ") + QString::number(com->GetBaudrate()) +
           QStringLiteral(" |");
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
