#pragma once
// The property panel: listings of rows declared once per kind of object, shown bound to one
// object at a time. Rows read through getters and write through setters of that object, the
// same accessors the project file uses. User-interface thread only.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class QScrollArea;
class TEEEintrag;

// One setting's getter and setter; the object is supplied at call time (CurrentObject).
template <class T> struct TEEAccessor
{
    std::function<T(QObject *)> Get;
    std::function<void(QObject *, const T &)> Set;
};

// Every change a row makes to its object runs through here, so that the edit history can see
// the object before and after it (TPropertyEditor::SetChangeRecorder).
void EEApplyChange(QObject *object, const std::function<void()> &change);

// Binds a getter/setter pair of class C (members or callables taking C&). Calls on an object
// of another class do nothing.
template <class C, class G, class S> auto EEBind(G get, S set)
{
    using T = std::decay_t<std::invoke_result_t<G, C &>>;
    TEEAccessor<T> a;
    a.Get = [get](QObject *o) -> T {
        if (auto *c = dynamic_cast<C *>(o))
            return std::invoke(get, *c);
        return T{};
    };
    a.Set = [set](QObject *o, const T &v) {
        if (auto *c = dynamic_cast<C *>(o))
            EEApplyChange(o, [&] { std::invoke(set, *c, v); });
    };
    return a;
}

// The platform dialogs the rows open; tests replace them. An empty result means cancelled.
struct TEEDialogs
{
    std::function<std::optional<uint32_t>(uint32_t preset)> PickColor;
    std::function<std::optional<QFont>(const QFont &preset)> PickFont;
    std::function<std::optional<QString>(const QString &title, const QString &dir)> PickSaveFile;
    std::function<std::optional<QString>(const QString &title, const QString &dir,
                                         const QString &filter)>
        PickPicture;
};

// Where chosen file names are made relative. By default the project folder and MakeRelative of
// the program's file loader (FileLoad()), so every file and picture row follows the project
// without anything to wire per instrument kind; tests may install their own.
struct TEEFileContext
{
    std::function<QString()> ProjectDir;
    std::function<QString(const QString &)> MakeRelative;
};

class TEEListing : public QObject
{
    Q_OBJECT
public:
    explicit TEEListing(QWidget *panel);
    std::vector<TEEEintrag *> Rows;
    QWidget *Panel; // owns this listing and its rows
};

class TPropertyEditor
{
public:
    static constexpr int MaxListings = 100;
    static constexpr uint32_t PanelColor = 0xF0F0F0;

    // Once at start-up, before any listing is built: the property form fills panelProperties.
    // Calling it again drops every listing made so far.
    static void Init(QWidget *panelProperties);
    // Starts a listing; rows added afterwards go to it. Null before Init or past the limit.
    static TEEListing *CreateListing();
    static void Show(TEEListing *listing, QObject *object);
    static void Hide();
    // Applies what is typed into a field of the shown listing and not yet finished; the panel
    // stays.
    static void FinishEditing();
    static void Refresh();
    static void ArrangeRows();
    // Stacks the visible rows of one listing (an object that shows or hides rows of its own
    // listing while another listing is current).
    static void ArrangeRows(TEEListing *listing);

    static TEEListing *CurrentListing();
    static QObject *CurrentObject();
    static TEEListing *BuildingListing();
    static int CurrentIndex();
    static void SetCurrentIndex(int index);
    static QWidget *PropertyForm();
    static QWidget *SparePanel();
    static QWidget *PanelProperties();
    // The scroll area of the property form: every row stays reachable however small the
    // window.
    static QScrollArea *Scroller();
    static int ListingCount();

    // Creates a row of kind R on the listing being built, below the previous row.
    template <class R, class... A> static R *Add(A &&...args)
    {
        TEEListing *l = BuildingListing();
        if (!l)
            return nullptr;
        auto *row = new R(l->Panel, std::forward<A>(args)...);
        Place(row);
        return row;
    }

    static TEEDialogs &Dialogs();
    static TEEFileContext &Files();
    static void SetMessageHandler(std::function<void(const QString &)> handler);
    // Receives every change a row makes: it runs change itself and may record what the change
    // did to object. Without a recorder a change simply runs.
    using TChangeRecorder =
        std::function<void(QObject *object, const std::function<void()> &change)>;
    static void SetChangeRecorder(TChangeRecorder recorder);

private:
    static void Place(TEEEintrag *row);
};
