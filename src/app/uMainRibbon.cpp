// The ribbon of the main window: five pages, each a row of captioned groups.
#include "uAppPictures.h"
#include "uCaptureBar.h"
#include "uConsoleSheet.h"
#include "uInterfaceSheet.h"
#include "uMain.h"
#include "uManualCommands.h"
#include "uQVKinds.h"
#include "uRibbonButton.h"
#include "uTermSheet.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

namespace {
constexpr int CaptionMargin = 6; // free room between a caption and the button's frame
// The instrument buttons stand close together; their design face is 81 x 64. Six of them must
// leave room for the page's other groups in the designed window width, also in a wider font.
constexpr int TallButtonWidth = 81;
constexpr int TallCaptionMargin = 3;

// The room a button's caption needs in the font it is drawn with (a desktop font may be wider
// than the designed one: the button grows rather than cutting the caption).
int CaptionWidth(const TRibbonButton *b)
{
    // Reads the caption back from the button, so SetCaption has to come before the size is fixed.
    // A later change of caption or font does not widen the button.
    return QFontMetrics(b->font()).horizontalAdvance(b->Caption());
}

// A group: its controls in a row, its caption centred below, a thin line on its right.
QWidget *AddGroup(QWidget *page, const QString &caption, QHBoxLayout *&row)
{
    // The page must already have its layout, as NewPage gives it. The row is handed back through
    // the reference, so a caller can use one variable for several groups: the earlier row stays in
    // its group's layout.
    auto *group = new QWidget(page);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(4, 3, 4, 1);
    column->setSpacing(1);
    row = new QHBoxLayout;
    row->setSpacing(3);
    // The row gets the stretch, so it takes the spare height and the caption stays at the bottom
    // of the ribbon.
    column->addLayout(row, 1);
    auto *label = new QLabel(caption, group);
    label->setAlignment(Qt::AlignHCenter);
    label->setStyleSheet(QStringLiteral("color: #505050;"));
    column->addWidget(label);
    page->layout()->addWidget(group);
    auto *line = new QFrame(page);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    page->layout()->addWidget(line);
    return group;
}

TRibbonButton *AddButton(QWidget *group, QHBoxLayout *row, const QString &caption,
                         TAppPicture picture, int width = 100)
{
    auto *b = new TRibbonButton(group);
    b->SetCaption(caption);
    b->SetPicture(AppPicture(picture, QSize(24, 24)));
    b->SetPicLeft(4);
    b->SetTextLeft(32);
    // The given width is a minimum. With the text at 32, a caption of 50 pixels needs 88 and the
    // button stays at 100; one of 80 pixels makes it 118. A width of 0 fits the button to its
    // caption.
    b->setFixedSize(std::max(width, b->TextLeft() + CaptionWidth(b) + CaptionMargin), 50);
    row->addWidget(b, 0, Qt::AlignTop);
    return b;
}

struct TButtonFace
{
    QString Caption;
    TAppPicture Picture;
};

// Two buttons of half the height, one above the other, each with its picture beside its caption.
std::pair<TRibbonButton *, TRibbonButton *>
AddButtonPair(QWidget *group, QHBoxLayout *row, const TButtonFace &top, const TButtonFace &bottom)
{
    // Two buttons of 24 and a gap of 2 make 50, the height of a button from AddButton, so both
    // sorts line up in a row.
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    row->addLayout(column);
    TRibbonButton *made[2] = {};
    for (int i = 0; i < 2; ++i) {
        const TButtonFace &face = i == 0 ? top : bottom;
        auto *b = new TRibbonButton(group);
        b->SetCaption(face.Caption);
        b->SetPicture(AppPicture(face.Picture, QSize(18, 18)));
        b->SetPicLeft(3);
        b->SetPicTop(3);
        b->SetTextLeft(25);
        // Each button is sized to its own caption, so the two can differ in width.
        b->setFixedSize(b->TextLeft() + CaptionWidth(b) + CaptionMargin, 24);
        column->addWidget(b);
        made[i] = b;
    }
    column->addStretch(1);
    // The top button comes first; callers unpack the pair in that order.
    return {made[0], made[1]};
}

// Picture above caption, for the instrument buttons.
TRibbonButton *AddTallButton(QWidget *group, QHBoxLayout *row, const QString &caption)
{
    auto *b = new TRibbonButton(group);
    b->SetCaption(caption);
    b->SetPicture(AppPicture(TAppPicture::Add, QSize(24, 24)));
    b->SetAlignHorz(false);
    b->SetPicTop(7);
    b->SetTextTop(35);
    // The margin counts on both sides because the caption is centred under the picture: up to 75
    // pixels fit into the 81, a caption of 90 makes the button 96 wide.
    b->setFixedSize(std::max(TallButtonWidth, CaptionWidth(b) + 2 * TallCaptionMargin), 64);
    row->addWidget(b, 0, Qt::AlignTop);
    return b;
}

// Gives the page the row layout that AddGroup and the closing stretches rely on. The notebook
// numbers its pages in the order of these calls.
QWidget *NewPage(QStackedWidget *notebook)
{
    auto *page = new QWidget(notebook);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    notebook->addWidget(page);
    return page;
}

void AddHelp(QWidget *page, const QString &text)
{
    QHBoxLayout *row = nullptr;
    QWidget *group = AddGroup(page, QStringLiteral("Hilfe"), row);
    auto *help = new QLabel(text, group);
    // Without wrapping, the longest line of the help text would set the page's minimum width, and
    // through MinimumWidthNeeded that of the window.
    help->setWordWrap(true);
    help->setTextInteractionFlags(Qt::TextSelectableByMouse);
    help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    help->setObjectName(QStringLiteral("HelpText"));
    row->addWidget(help);
    // Lets the help group take the width that the other groups leave.
    group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}
} // namespace

void TMainForm::BuildRibbon()
{
    Notebook1 = new QStackedWidget(this);
    // A child widget paints no background of its own by default; without this the window's darker
    // grey would show through.
    Notebook1->setAutoFillBackground(true);
    QPalette pal = Notebook1->palette();
    pal.setColor(QPalette::Window, QColor(0xF3, 0xF3, 0xF3));
    Notebook1->setPalette(pal);
    // The order of the five pages gives them the indexes 0 to 4, which match ModeRun to
    // ModeInterface in uMain.h. All pages are made before the build methods fill them.
    PageRun = NewPage(Notebook1);
    PageEdit = NewPage(Notebook1);
    PageConsole = NewPage(Notebook1);
    PageTerm = NewPage(Notebook1);
    PageInterface = NewPage(Notebook1);
    BuildRunPage();
    BuildEditPage();
    BuildViewPage(PageConsole, ConsoleActionHost, ButtonConnect2, ButtonDisconnect2,
                  ConsoleHelpText());
    BuildViewPage(PageTerm, TermActionHost, ButtonConnect3, ButtonDisconnect3, TerminalHelpText());
    BuildInterfacePage();
}

void TMainForm::BuildRunPage()
{
    QHBoxLayout *row = nullptr;
    QWidget *g = AddGroup(PageRun, QStringLiteral("Schnittstelle"), row);
    ButtonConnect = AddButton(g, row, QStringLiteral("Verbinden"), TAppPicture::Connect);
    ButtonDisconnect = AddButton(g, row, QStringLiteral("Trennen"), TAppPicture::Disconnect);

    g = AddGroup(PageRun, QStringLiteral("Instrumente"), row);
    ButtonValReset = AddButton(g, row, QStringLiteral("Werte löschen"), TAppPicture::Erase, 110);

    CaptureBar = new TCaptureBar(PageRun);
    PageRun->layout()->addWidget(CaptureBar);

    // The manual commands bring their own group caption.
    ManualCommands = new TManualCommands(PageRun);
    PageRun->layout()->addWidget(ManualCommands);
    const QSize pic(20, 16);
    ManualCommands->BitBtnRecvSimu->setIcon(
        QPixmap::fromImage(ManualCommandPicture(QStringLiteral("eingang"), pic)));
    ManualCommands->BitBtnRecvSimu->setIconSize(pic);
    ManualCommands->BitBtnSendSimu->setIcon(
        QPixmap::fromImage(ManualCommandPicture(QStringLiteral("ausgang4"), pic)));
    ManualCommands->BitBtnSendSimu->setIconSize(pic);
    // The manual commands do not go through AddGroup, so their separating line is made here by
    // hand.
    auto *line = new QFrame(PageRun);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    PageRun->layout()->addWidget(line);

    g = AddGroup(PageRun, QStringLiteral("Anzeige"), row);
    CheckBoxCompileState = new QCheckBox(QStringLiteral("Kompilierstatus"), g);
    // Matches the initial value of CompileStateEnabled. The constructor connects toggled only
    // after the ribbon is built, so this call does not run the handler.
    CheckBoxCompileState->setChecked(true);
    row->addWidget(CheckBoxCompileState, 0, Qt::AlignTop);
    // layout() returns the general QLayout, which has no addStretch; the cast holds because
    // NewPage made it a QHBoxLayout. The stretch keeps the groups to the left at their natural
    // width.
    static_cast<QHBoxLayout *>(PageRun->layout())->addStretch(1);
}

void TMainForm::BuildEditPage()
{
    QHBoxLayout *row = nullptr;
    QWidget *g = AddGroup(PageEdit, QStringLiteral("Bearbeiten"), row);
    // The width of 0 makes this button as narrow as its caption allows, which saves room for the
    // six instrument buttons.
    ButtonDelete = AddButton(g, row, QStringLiteral("Entfernen"), TAppPicture::Erase, 0);
    // Undo and redo share one column, so that the page fits the smallest window.
    std::tie(ButtonUndo, ButtonRedo) =
        AddButtonPair(g, row, {QStringLiteral("Rückgängig"), TAppPicture::Undo},
                      {QStringLiteral("Wiederholen"), TAppPicture::Redo});

    g = AddGroup(PageEdit, QStringLiteral("Instrumente Hinzufügen"), row);
    // Six buttons at their least width take 6 * 81 = 486 of the designed 954 pixels; the usual
    // spacing of 3 would add another 15.
    row->setSpacing(0);
    RibbonButton1 = AddTallButton(g, row, QStringLiteral("Analog/Digital"));
    RibbonButton2 = AddTallButton(g, row, QStringLiteral("Diagramme"));
    RibbonButton3 = AddTallButton(g, row, QStringLiteral("Textinstrumente"));
    RibbonButton4 = AddTallButton(g, row, QStringLiteral("Schaltinstrumente"));
    RibbonButton5 = AddTallButton(g, row, QStringLiteral("Optische Instr."));
    RibbonButton6 = AddTallButton(g, row, QStringLiteral("Erweiterte Instr."));

    Popup_AnalogDigital = new QMenu(this);
    Popup_Diagramme = new QMenu(this);
    Popup_Textinstrum = new QMenu(this);
    Popup_Schaltinstrum = new QMenu(this);
    Popup_Optische = new QMenu(this);
    Popup_Erweitert = new QMenu(this);
    // The position in this table is also the menu number: the loop casts i to TKindMenu. An entry
    // moved here without the enumeration would put its kinds under the wrong button.
    const std::pair<TRibbonButton *, QMenu *> menus[] = {
        {RibbonButton1, Popup_AnalogDigital}, {RibbonButton2, Popup_Diagramme},
        {RibbonButton3, Popup_Textinstrum},   {RibbonButton4, Popup_Schaltinstrum},
        {RibbonButton5, Popup_Optische},      {RibbonButton6, Popup_Erweitert}};
    for (int i = 0; i < 6; ++i) {
        QMenu *m = menus[i].second;
        TRibbonButton *b = menus[i].first;
        // Only the kinds that are built get an item.
        for (const TInstrumentKind *kind : KindsOfMenu(TKindMenu(i)))
            m->addAction(QString::fromUtf8(kind->MenuCaption), this, [this, kind] {
                // A kind that names a handler is called through that name, at once; one without a
                // name is added directly by its id. The lambda keeps a pointer to the kind, so the
                // table has to live as long as the menu.
                if (kind->Handler)
                    QMetaObject::invokeMethod(this, kind->Handler, Qt::DirectConnection);
                else
                    AddInstrument(kind->Id);
            });
        connect(b, &TRibbonButton::Clicked, this, [this, b, m] { OpenInstrumentMenu(b, m); });
        // A group whose instrument kinds are not built yet offers nothing to click.
        b->setEnabled(!m->isEmpty());
    }

    g = AddGroup(PageEdit, QStringLiteral("Hilfsmittel"), row);
    std::tie(ButtonKanalliste, ButtonHintergrund) =
        AddButtonPair(g, row, {QStringLiteral("Kanalliste"), TAppPicture::Tool},
                      {QStringLiteral("Hintergrund"), TAppPicture::Tool});
    static_cast<QHBoxLayout *>(PageEdit->layout())->addStretch(1);
}

// The three references are members of the window, set here separately for the console and the
// terminal page. The constructor connects the buttons afterwards, so both calls have to come
// before that.
void TMainForm::BuildViewPage(QWidget *page, QWidget *&actionHost, TRibbonButton *&connectButton,
                              TRibbonButton *&disconnectButton, const QString &help)
{
    QHBoxLayout *row = nullptr;
    QWidget *g = AddGroup(page, QStringLiteral("Aktion"), row);
    // The host stays empty here and has no margins, so the controls put into it later line up with
    // the group's own edge.
    actionHost = new QWidget(g);
    auto *hostLayout = new QVBoxLayout(actionHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(actionHost);
    // As wide as its controls: the rest of the ribbon goes to the help text.
    g->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    g = AddGroup(page, QStringLiteral("Schnittstelle"), row);
    connectButton = AddButton(g, row, QStringLiteral("Verbinden"), TAppPicture::Connect);
    disconnectButton = AddButton(g, row, QStringLiteral("Trennen"), TAppPicture::Disconnect);
    AddHelp(page, help);
}

void TMainForm::BuildInterfacePage()
{
    QHBoxLayout *row = nullptr;
    QWidget *g = AddGroup(PageInterface, QString::fromUtf8(GroupBearbeiten), row);
    BitBtnEntf = AddButton(g, row, QString::fromUtf8(CaptionEntfernen), TAppPicture::Erase);
    g = AddGroup(PageInterface, QString::fromUtf8(GroupHinzufuegen), row);
    BitBtnCom = AddButton(g, row, QString::fromUtf8(CaptionSerielle), TAppPicture::Add);
    BitBtnUDP = AddButton(g, row, QString::fromUtf8(CaptionUDPVerbindung), TAppPicture::Add, 130);
    // A low button under "UDP-Verbindung" rather than one beside it: the help text keeps its
    // width.
    BitBtnMqtt = AddButton(g, row, QString::fromUtf8(CaptionMqtt), TAppPicture::Add, 130);
    BitBtnMqtt->SetPicture(AppPicture(TAppPicture::Add, QSize(14, 14)));
    // Replaces the height of 50 from AddButton. The two buttons then stack to 68; of the ribbon's
    // 90 pixels the group's margins and spacing take 5, which leaves 17 for the caption. The width
    // can be read already, because setFixedSize resizes a widget at once.
    BitBtnMqtt->setFixedSize(BitBtnUDP->width(), 18);
    // AddButton has already put both into the row. They are taken out before the column takes
    // them, since a widget belongs to one layout at a time; removeWidget neither hides nor deletes
    // them.
    row->removeWidget(BitBtnUDP);
    row->removeWidget(BitBtnMqtt);
    auto *addColumn = new QVBoxLayout;
    addColumn->setSpacing(0);
    addColumn->addWidget(BitBtnUDP);
    addColumn->addWidget(BitBtnMqtt);
    addColumn->addStretch(1);
    row->addLayout(addColumn);
    g = AddGroup(PageInterface, QString::fromUtf8(GroupHilfsmittel), row);
    ButtonTest =
        AddButton(g, row, QString::fromUtf8(CaptionVerbindungstest), TAppPicture::Tool, 130);
    CheckBoxAutoReconnect = new QCheckBox(QString::fromUtf8(CaptionAutoReconnect), g);
    CheckBoxAutoReconnect->setToolTip(QString::fromUtf8(
        "Geht ein Gerät verloren (abgezogen, zurückgesetzt), laufen die anderen Schnittstellen "
        "weiter; die verlorene wird jede halbe Sekunde neu geöffnet, bis das Gerät wieder da "
        "ist."));
    // Under the button rather than beside it: the help text keeps its width.
    row->removeWidget(ButtonTest);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(ButtonTest);
    column->addWidget(CheckBoxAutoReconnect);
    // Takes up the spare height, so the button and the check box stay together at the top.
    column->addStretch(1);
    row->addLayout(column);
    // The help group comes last and expands, so this page needs no closing stretch, unlike the run
    // and edit pages.
    AddHelp(PageInterface, QString::fromUtf8(InterfaceHelpText));
}
