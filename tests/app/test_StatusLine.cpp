// The status line of the main window says why the last action was refused until the next one,
// and the status indicator's tooltip gives the current state's reason before older notices.
#include "MainFormEnv.h"
#include "TestSupport.h"
#include "uPorts.h"
#include "uStatusLine.h"
#include "uStatusLineLabel.h"
#include "uStatusShape.h"
#include "uTabBar.h"
#include "uUDPPort.h"

#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

class StatusLine : public ::testing::Test, public TMainFormEnv
{
protected:
    void SetUp() override
    {
        Form->resize(TMainForm::DesignWidth, TMainForm::DesignHeight);
        Form->show();
        TStatusLine::Clear();
    }
};

TEST_F(StatusLine, ARefusalStaysUntilTheNextClickOrKey)
{
    const QString reason = QStringLiteral("Sollwert: Nicht gesendet: Der Wert ist keine Zahl.");
    struct Next
    {
        const char *name;
        QEvent::Type type;
    };
    for (const Next &next :
         {Next{"click", QEvent::MouseButtonPress}, Next{"key", QEvent::KeyPress}}) {
        SCOPED_TRACE(next.name);
        TStatusLine::Show(reason);
        EXPECT_EQ(Form->StatusLine->text(), reason);
        EXPECT_TRUE(Form->StatusLine->isVisible());
        // The line lies along the bottom, below the work area.
        EXPECT_EQ(Form->StatusLine->geometry().bottom(), Form->height() - 1);
        EXPECT_LE(Form->Panel1->geometry().bottom(), Form->StatusLine->geometry().top());
        QCoreApplication::processEvents(); // repaints and timers are no action of the user
        EXPECT_EQ(Form->StatusLine->text(), reason);
        if (next.type == QEvent::KeyPress)
            ctlevents::Key(Form->TabBar, Qt::Key_Shift);
        else
            ctlevents::Click(Form->Panel1, QPoint(5, 5));
        EXPECT_TRUE(Form->StatusLine->text().isEmpty());
    }
}

// Refuses every press and leaves it to its parent, as many controls do.
class TRefusingControl : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        TStatusLine::Show(QStringLiteral("Nicht gesendet"));
        event->ignore();
    }
};

TEST_F(StatusLine, ARefusalMadeByAPressStaysWhenThePressGoesOnToTheParent)
{
    auto *control = new TRefusingControl(Form->Panel1);
    control->setGeometry(0, 0, 50, 20);
    control->show();
    ctlevents::Click(control, QPoint(5, 5));
    EXPECT_EQ(Form->StatusLine->text(), "Nicht gesendet");
    QCoreApplication::processEvents();
    ctlevents::Click(Form->Panel1, QPoint(300, 300));
    EXPECT_TRUE(Form->StatusLine->text().isEmpty());
}

TEST_F(StatusLine, ALongReasonIsCutOnTheLineAndWholeInItsTooltip)
{
    Form->resize(Form->minimumSize());
    const QString reason = QStringLiteral("Verbindung fehlgeschlagen: ") + QString(300, u'x');
    TStatusLine::Show(reason);
    EXPECT_TRUE(Form->StatusLine->text().endsWith(QChar(0x2026)));
    EXPECT_LE(Form->StatusLine->fontMetrics().horizontalAdvance(Form->StatusLine->text()),
              Form->StatusLine->width());
    EXPECT_EQ(Form->StatusLine->toolTip(), reason);
    EXPECT_EQ(Form->StatusLine->FullText(), reason);
}

TEST_F(StatusLine, AFailedConnectIsSaidOnTheLineAndInTheIndicator)
{
    TQVPort::DeleteAll();
    auto *udp = new TUDPPort;
    udp->SetIp(QStringLiteral("256.1.1.1"));
    // An older notice of an instrument is still there.
    Form->ShowNotices({QStringLiteral("Aufzeichnung: Datei kann nicht geschrieben werden")});
    Form->TabBar->SelectTab(ModeRun);
    Form->ConnectClick();
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return Form->TabBar->SelectedIndex() == ModeInterface; }));
    ASSERT_FALSE(Terminal()->Connected);
    EXPECT_TRUE(TStatusLine::Text().startsWith("Verbindung fehlgeschlagen"));
    EXPECT_TRUE(Form->StatusLine->FullText().startsWith("Verbindung fehlgeschlagen"));
    // The state's own reason first, for the shape and the caption over it alike.
    for (QWidget *w :
         {static_cast<QWidget *>(Form->ConnectStatus3), static_cast<QWidget *>(Form->StatusLabel)})
        EXPECT_TRUE(w->toolTip().startsWith("Verbindung fehlgeschlagen"))
            << w->toolTip().toStdString();

    // A state without a reason leaves only the notices.
    Form->ShowStatusHint(QString());
    EXPECT_EQ(Form->ConnectStatus3->toolTip(),
              QStringLiteral("Aufzeichnung: Datei kann nicht geschrieben werden"));
    Form->ShowNotices({});
    EXPECT_TRUE(Form->ConnectStatus3->toolTip().isEmpty());
}

} // namespace
