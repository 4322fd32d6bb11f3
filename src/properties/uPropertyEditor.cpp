/*
 * Runs the property panel: it holds the listings, stacks their rows, and shows one listing for one
 * object. Init builds the form and its scroll area and must come before CreateListing; Place then
 * adds rows to the listing created last. Show fills the rows from an object and brings their panel
 * up, Refresh fills them again, and FinishEditing and Hide flush pending edits. All of this works
 * on one shared state, which also holds the replaceable dialogs, file functions, message handler
 * and change recorder.
 */
#include "uPropertyEditor.h"

#include "uEEEintrag.h"
#include "uFileLoader.h"
#include "uQVColor.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// The panel's class-level state; user-interface thread only.
struct TEditorState
{
    // The widgets and objects here are held by QPointer, which turns null when Qt deletes them, so
    // a deleted parent leaves no dangling pointers in this state.
    QPointer<QWidget> PanelProperties;
    QPointer<QWidget> PropertyForm;
    QPointer<QScrollArea> Scroller;
    QPointer<QWidget> Content; // inside the form's scroll area: holds the listing panels
    QPointer<QWidget> SparePanel;
    // In order of creation. The entry of a destroyed listing stays as a null pointer until Init
    // clears the list.
    std::vector<QPointer<TEEListing>> Listings;
    QPointer<TEEListing> CurrentListing;
    QPointer<QObject> CurrentObject;
    // The listing that Place adds to. Show changes CurrentListing but not this one.
    QPointer<TEEListing> BuildingListing;
    // Where the next row goes, which is the summed height of the rows placed so far.
    int RowTop = 0;
    TEEDialogs Dialogs;
    TEEFileContext Files;
    // When empty, Show uses a message box instead.
    std::function<void(const QString &)> Message;
    TPropertyEditor::TChangeRecorder Recorder;
};

// The state is created on the first call, so it can also be used while other static objects are
// being initialised.
TEditorState &State()
{
    static TEditorState s;
    return s;
}

void Fill(QWidget *w, uint32_t colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ToQColor(colour));
    w->setPalette(pal);
    // Without this a plain child widget would ignore the palette colour set above.
    w->setAutoFillBackground(true);
}

// Wraps Qt's dialogs so that a cancel comes back as an empty optional, whatever sign the dialog
// itself uses for it.
TEEDialogs PlatformDialogs()
{
    TEEDialogs d;
    d.PickColor = [](uint32_t preset) -> std::optional<uint32_t> {
        const QColor c = QColorDialog::getColor(ToQColor(preset));
        // A cancelled colour dialog returns an invalid colour.
        if (!c.isValid())
            return std::nullopt;
        return FromQColor(c);
    };
    d.PickFont = [](const QFont &preset) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, preset);
        // On cancel getFont still returns a font, so only ok tells the two cases apart.
        if (!ok)
            return std::nullopt;
        return f;
    };
    d.PickSaveFile = [](const QString &title, const QString &dir) -> std::optional<QString> {
        const QString name = QFileDialog::getSaveFileName(nullptr, title, dir);
        if (name.isEmpty())
            return std::nullopt;
        return name;
    };
    d.PickPicture = [](const QString &title, const QString &dir,
                       const QString &filter) -> std::optional<QString> {
        const QString name = QFileDialog::getOpenFileName(nullptr, title, dir, filter);
        if (name.isEmpty())
            return std::nullopt;
        return name;
    };
    return d;
}

const QString NoListingMessage =
    QStringLiteral("EEList nicht initialisiert! Fehlender Aufruf von EEInit in uInit?");
} // namespace

// The listing is a child of its panel and is destroyed with it.
TEEListing::TEEListing(QWidget *panel) : QObject(panel), Panel(panel) {}

void TPropertyEditor::Init(QWidget *panelProperties)
{
    TEditorState &s = State();
    // Deleting the form takes the scroll area, the panels and their listings with it; the lines
    // below reset what does not clear itself.
    delete s.PropertyForm.data(); // a second Init starts from scratch
    s.Listings.clear();
    s.CurrentListing = nullptr;
    s.BuildingListing = nullptr;
    s.CurrentObject = nullptr;
    s.RowTop = 0;
    s.PanelProperties = panelProperties;
    auto *form = new QWidget(panelProperties);
    form->setObjectName(QStringLiteral("TPropertyForm"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (panelProperties) {
        // A widget can have only one layout, so an existing one is reused, as on a second Init
        // with the same panel.
        auto *outer = panelProperties->layout() ? panelProperties->layout()
                                                : new QVBoxLayout(panelProperties);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(form);
    }
    // Listings taller than the window (the analog display has 35 rows) scroll.
    auto *scroll = new QScrollArea(form);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content widget follow the width of the scroll area; its height still respects the
    // panels' minimum heights.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    Fill(content, PanelColor);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    scroll->setWidget(content);
    layout->addWidget(scroll);
    s.PropertyForm = form;
    s.Scroller = scroll;
    s.Content = content;
    // Stays outside the stack layout and hidden, so it takes no room among the listings.
    s.SparePanel = new QWidget(content);
    s.SparePanel->hide();
    // Dialogs set before Init are kept. PickColor stands for the whole set: if it is empty, all of
    // them are replaced.
    if (!s.Dialogs.PickColor)
        s.Dialogs = PlatformDialogs();
}

// Returns null before Init or once MaxListings entries exist, so callers have to check the result.
// The panel stays hidden until Show.
TEEListing *TPropertyEditor::CreateListing()
{
    TEditorState &s = State();
    if (!s.Content || int(s.Listings.size()) >= MaxListings)
        return nullptr;
    auto *panel = new QWidget(s.Content);
    Fill(panel, PanelColor);
    panel->hide();
    s.Content->layout()->addWidget(panel);
    auto *listing = new TEEListing(panel);
    s.Listings.push_back(listing);
    s.CurrentListing = listing;
    s.BuildingListing = listing;
    s.RowTop = 0;
    return listing;
}

// Needs a listing from CreateListing. Rows of height 40, 1 and 40 land at 0, 40 and 41, and the
// panel's minimum height ends at 81.
void TPropertyEditor::Place(TEEEintrag *row)
{
    TEditorState &s = State();
    row->move(0, s.RowTop);
    s.BuildingListing->Rows.push_back(row);
    s.RowTop += row->height();
    // The rows are in no layout, so the scroll area learns of their extent only from this minimum.
    s.BuildingListing->Panel->setMinimumHeight(s.RowTop);
}

void TPropertyEditor::Show(TEEListing *listing, QObject *object)
{
    TEditorState &s = State();
    // Without a listing only the message appears; the current listing and object stay as they are.
    if (!listing) {
        if (s.Message)
            s.Message(NoListingMessage);
        else
            QMessageBox::warning(nullptr, QString(), NoListingMessage);
        return;
    }
    if (s.PanelProperties)
        s.PanelProperties->show();
    // Set before the rows are filled, so CurrentObject already returns the new object while
    // ShowValue runs.
    s.CurrentObject = object;
    // Has to be worked out before CurrentListing is overwritten below. For the same listing the
    // scroll position is kept.
    const bool other = s.CurrentListing != listing;
    if (s.CurrentListing && other)
        s.CurrentListing->Panel->hide();
    s.CurrentListing = listing;
    for (TEEEintrag *row : listing->Rows)
        row->ShowValue(object);
    listing->Panel->show();
    if (other && s.Scroller)
        s.Scroller->verticalScrollBar()->setValue(0); // another kind starts at its title
}

// Pending edits are applied before the panel is hidden, as FinishEditing does nothing once it is
// no longer visible.
void TPropertyEditor::Hide()
{
    TEditorState &s = State();
    if (!s.PanelProperties || !s.PanelProperties->isVisible())
        return;
    if (s.CurrentListing) {
        // Taking the focus away finishes the field being edited; whatever the focus change
        // did not deliver (an inactive window gets no focus events) is applied here.
        s.CurrentListing->Panel->setFocus();
        for (TEEEintrag *row : s.CurrentListing->Rows)
            row->FlushEdits();
    }
    s.PanelProperties->hide();
}

// Applies pending edits without closing the panel or moving the focus. isVisible is also false
// when a parent is hidden, and then nothing is flushed.
void TPropertyEditor::FinishEditing()
{
    TEditorState &s = State();
    if (!s.PanelProperties || !s.PanelProperties->isVisible() || !s.CurrentListing)
        return;
    for (TEEEintrag *row : s.CurrentListing->Rows)
        row->FlushEdits();
}

// Reads the values again from the current object. Text fields lose what was typed but not applied,
// so call FinishEditing first if it should be kept.
void TPropertyEditor::Refresh()
{
    TEditorState &s = State();
    if (!s.PanelProperties || !s.PanelProperties->isVisible() || !s.CurrentListing)
        return;
    for (TEEEintrag *row : s.CurrentListing->Rows)
        row->ShowValue(s.CurrentObject);
}

void TPropertyEditor::ArrangeRows()
{
    ArrangeRows(State().CurrentListing);
}

// Closes the gaps left by hidden rows. With three rows of 40 and the middle one hidden, the last
// moves to 40 and the panel's minimum height becomes 80.
void TPropertyEditor::ArrangeRows(TEEListing *listing)
{
    if (!listing)
        return;
    int top = 0;
    for (TEEEintrag *row : listing->Rows) {
        // isHidden asks about the row itself; isVisible would also be false while the panel around
        // it is hidden.
        if (row->isHidden())
            continue;
        row->move(0, top);
        top += row->height();
    }
    // The scroll area learns how far the rows reach.
    listing->Panel->setMinimumHeight(top);
}

TEEListing *TPropertyEditor::CurrentListing()
{
    return State().CurrentListing;
}
QObject *TPropertyEditor::CurrentObject()
{
    return State().CurrentObject;
}
TEEListing *TPropertyEditor::BuildingListing()
{
    return State().BuildingListing;
}
// The index variable is the one the project-file entries use.
int TPropertyEditor::CurrentIndex()
{
    // The leading :: picks the global function; without it this method would call itself.
    return ::CurrentIndex();
}
void TPropertyEditor::SetCurrentIndex(int index)
{
    ::SetCurrentIndex(index);
}
QWidget *TPropertyEditor::PropertyForm()
{
    return State().PropertyForm;
}
QWidget *TPropertyEditor::SparePanel()
{
    return State().SparePanel;
}
QWidget *TPropertyEditor::PanelProperties()
{
    return State().PanelProperties;
}
QScrollArea *TPropertyEditor::Scroller()
{
    return State().Scroller;
}

// Counts the listings that still exist, so the result can be smaller than the number of entries.
int TPropertyEditor::ListingCount()
{
    int n = 0;
    for (const auto &l : State().Listings)
        n += l ? 1 : 0;
    return n;
}

// Returns a reference, so callers can replace single dialogs. A set without PickColor is replaced
// as a whole, so that one has to be present.
TEEDialogs &TPropertyEditor::Dialogs()
{
    TEditorState &s = State();
    if (!s.Dialogs.PickColor)
        s.Dialogs = PlatformDialogs();
    return s.Dialogs;
}

TEEFileContext &TPropertyEditor::Files()
{
    // Every file and picture row of every kind asks here; unless told otherwise, the names are
    // those of the program's project file, looked up when a row asks.
    TEEFileContext &files = State().Files;
    // Each function gets its default on its own, so setting one of them keeps the default for the
    // other. Without a loaded file the folder is empty and names stay unchanged.
    if (!files.ProjectDir)
        files.ProjectDir = [] { return FileLoad() ? FileLoad()->ProjectDir() : QString(); };
    if (!files.MakeRelative)
        files.MakeRelative = [](const QString &name) {
            return FileLoad() ? FileLoad()->MakeRelative(name) : name;
        };
    return files;
}

void TPropertyEditor::SetMessageHandler(std::function<void(const QString &)> handler)
{
    State().Message = std::move(handler);
}

void TPropertyEditor::SetChangeRecorder(TChangeRecorder recorder)
{
    State().Recorder = std::move(recorder);
}

// With a recorder set, change is handed over and not run here; the recorder has to call it, or the
// object stays unchanged.
void EEApplyChange(QObject *object, const std::function<void()> &change)
{
    if (const auto &recorder = State().Recorder)
        recorder(object, change);
    else
        change();
}
