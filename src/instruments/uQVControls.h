#pragma once
// TQVElement: the base of every instrument on a sheet. A widget with a frame, a name and a
// formula, the shared accessors that property rows and project entries bind to, the virtual
// operations through which the rest of the program drives any instrument, and the send
// convention of output instruments.
#include "uFormulaBase.h"
#include "uQVLimits.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TEEListing;
class TFLSet;
class TQVElement;

// The list of instruments that a sheet keeps, in stacking and saving order. The sheets
// implement it and say which one is current; an instrument joins the current list when it is
// made and leaves its list when it is destroyed.
class TElementList
{
public:
    virtual void AddElement(TQVElement *e) = 0;
    virtual void RemoveElement(TQVElement *e) = 0;
    // The widget new instruments of this list are placed on.
    virtual QWidget *ListWidget() = 0;

protected:
    ~TElementList() = default;
};

// Installed by the sheets: the list new instruments join (null while there is none).
void SetCurrentElementList(std::function<TElementList *()> current);
// The current list's widget as the parent of new instruments (null without one).
QWidget *CurrentSheetWidget();

// The terminal's DecodeLock, held while the returned lock lives (nothing without a terminal).
// The user-interface thread takes it to write a value slot that Decode also writes.
std::unique_lock<std::mutex> LockDecode();

constexpr int MaxDenomLength = 32;
constexpr int MaxSourceLength = 255;

constexpr uint32_t CompiledOkColor = 0x00AFD2AE;   // light green
constexpr uint32_t SourceEmptyColor = 0x00C0C0C0;  // silver
constexpr uint32_t CompileErrorColor = 0x00ADADD3; // light red

// Outcome of a send, shown by the activity marker.
enum class TActivity : int { Sent = 1, NotSent = 2, Refused = 3 };

// An instrument's edit-mode handle. Edit mode installs the factory; without one, instruments
// have no handle.
class TEditComp
{
public:
    virtual ~TEditComp() = default;
    // Re-align with the instrument's bounds.
    virtual void Sync() = 0;
    // Position or size changed: redraw the selection marks.
    virtual void GeometryChanged() {}
};
using TEditCompFactory = std::function<std::unique_ptr<TEditComp>(TQVElement *)>;

// One formula of an instrument and the short German label it goes by in messages.
struct TNamedFormula
{
    QString Label;
    const TFormulaBase *Formula;
};

class TQVElement : public QWidget, public TFormulaBase
{
    Q_OBJECT
public:
    // owner is the sheet (or, for a sub-element, the instrument); the element joins the current
    // sheet's element list.
    explicit TQVElement(QWidget *owner);
    ~TQVElement() override;

    // A hidden element carrying a second formula of its instrument (for example an output
    // line); owned by the instrument and freed with it.
    static TQVElement *CreateSubElement(TQVElement *instrument, int inputKind);

    TFLSet *QVFileLoadSet = nullptr;
    std::unique_ptr<TEditComp> EditComp;

    // --- virtual operations (SetValue, SetText, UpdateDisplay, ResetValue, StreamStart,
    // StreamStop and SetInitValue come from TFormulaBase) ---
    virtual void UpdateCaption() {}
    virtual void SourceChanged() {}
    virtual void Relayout() {}
    // A new instrument of the same class with the same settings, on the current sheet.
    virtual TQVElement *Duplicate() { return nullptr; }
    virtual TEEListing *GetListing() const { return nullptr; }
    // Colours the frame by compile state (by this element's formula; a class whose state comes
    // from several formulas overrides it with CompileStateColor of those).
    virtual void ShowCompileState();
    // The formulas whose compile state the instrument shows, each with a short label. Default:
    // its own formula, then its sub-elements in creation order, labelled by their use ("Eingang",
    // "Ausgang", "Textkanal"; numbered when a label repeats). A kind overrides it to name its
    // formulas otherwise.
    virtual std::vector<TNamedFormula> CompileFormulas() const;
    virtual void HideCompileState();
    virtual uint32_t GetBckGndColor() const { return m_bckGndColor; }
    virtual void SetBckGndColor(uint32_t c);

    // --- shared accessors ---
    QString Denom() const { return m_denom; }
    void SetDenom(const QString &s);
    QString GetSource() const { return Source; }
    void SetSource(const QString &s);
    int Left() const { return x(); }
    void SetLeft(int v);
    int Top() const { return y(); }
    void SetTop(int v);
    int Width() const { return width(); }
    void SetWidth(int v);
    int Height() const { return height(); }
    void SetHeight(int v);
    uint32_t FrameColor() const { return m_frameColor; }
    void SetFrameColor(uint32_t c);
    int FrameWidth() const { return m_frameWidth; }
    void SetFrameWidth(int w);
    double GetInitValue() const { return InitValue; }

    // SetValue from the user-interface thread, under the decode lock.
    void SetValueLocked(double v);

    // The colour the frame line is drawn in now (FrameColor or a compile-state colour).
    uint32_t FramePenColor() const { return m_penColor; }

    void SyncEditComp();
    void SetSyncSuspended(bool b);
    bool SyncSuspended() const { return m_syncSuspended; }

    // The sheet list that holds this element (null once the sheet is going away).
    TElementList *Sheet() const { return m_sheet; }
    void DetachFromSheet() { m_sheet = nullptr; }
    // Whether the sheets are in edit mode; the sheets set it.
    bool EditMode() const { return m_editMode; }
    void SetEditMode(bool b) { m_editMode = b; }

    static void SetEditCompFactory(TEditCompFactory factory);

    // The compile-state colour of a group of formulas: silver when all are empty, light green
    // when each is compiled or empty, light red otherwise. For one formula this is the
    // instrument's own rule.
    static uint32_t CompileStateColor(std::initializer_list<const TFormulaBase *> formulas);

    // Why the formulas do not compile, from their current text (never stale, also in edit mode
    // after a change): the lexer's or parser's message as it is, one line per failing formula,
    // each after its label when there are several. Empty when every formula compiles or is empty.
    QString CompileMessage() const;
    // Why the last send of this instrument went nowhere (a replay runs), while that is still
    // so; empty otherwise.
    QString SendProblem() const;

protected:
    // A new instrument of class T on the current sheet, shown; null without a sheet.
    template <class T> static T *CreateOnCurrentSheet();
    // The shared part of Duplicate: copies every value of this instrument's section into copy
    // (made by the class's CreateNew), moves it to 0, 0 and aligns its edit handle.
    TQVElement *DuplicateInto(TQVElement *copy);
    // A resize the instrument makes itself (orientation swap, keeping a gauge's size): lays out
    // again and redraws the edit-mode selection marks. Sizes above the maximum are ignored.
    void ResizeSelf(int w, int h);
    // Frame line colour without changing FrameColor (compile states).
    void SetFramePenColor(uint32_t c);
    void CreateEditComp();
    // SetText from the user-interface thread, under the decode lock.
    void SetTextLocked(const QString &s);
    // The send convention: decides, sends "#" channel type payload ";" for out's OutChannel
    // and starts the activity marker on this instrument. A missing payload is refused.
    TActivity SendCommand(const TFormulaBase &out, QChar type,
                          const std::optional<QString> &payload);
    // v in the general number format; NaN and infinite values are refused.
    TActivity SendNumber(const TFormulaBase &out, double v);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Hovering over the instrument shows CompileMessage.
    bool event(QEvent *event) override;

private:
    void GeometrySet();

    QString m_denom;
    int m_frameWidth = 6;
    uint32_t m_frameColor = 0x00C0C0C0;
    uint32_t m_penColor = 0x00C0C0C0;
    uint32_t m_bckGndColor = 0x00FFFFFF;
    bool m_syncSuspended = false;
    bool m_editMode = false;
    TElementList *m_sheet = nullptr;
    QString m_sendProblem;
};

template <class T> T *TQVElement::CreateOnCurrentSheet()
{
    QWidget *sheet = CurrentSheetWidget();
    if (!sheet)
        return nullptr;
    auto *e = new T(sheet);
    e->show();
    return e;
}

// Answers a tooltip event on at (the instrument or its edit-mode snapshot) with the element's
// CompileMessage, or else SendProblem; without either the event goes on to the widget below.
bool ShowCompileMessageTip(const TQVElement *element, QWidget *at, QEvent *event);
