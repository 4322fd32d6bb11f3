/*
 * Shows one of up to ten pictures, picked by the value. UpdateDisplay gets the number from
 * ChooseLook, and HideLook or ShowLook carries it out, with SelectPicture swapping the visible
 * view. SetPicFile loads a file into its slot, where it stays ready whether shown or not. Relayout
 * fits the panel to the instrument and the views to the panel, and in the fixed modes the
 * instrument to its picture. The property rows are shared by the whole class, so getters also
 * refresh them for the object being read.
 */
#include "uQVPicture.h"

#include "uDebugTrace.h"
#include "uQVColor.h"
#include "uQVNumericDisp.h"
#include "uQVPictureFile.h"

#include <cmath>

namespace {
TFontValue StartFont()
{
    TFontValue f;
    f.Color = TQVPicture::CaptionColor;
    return f;
}
} // namespace

TQVPicture::TQVPicture(QWidget *owner) : TQVKind(owner)
{
    InputKind = 1;
    resize(200, 200);
    PicturePanel = new QWidget(this);
    QPalette pal = PicturePanel->palette();
    pal.setColor(QPalette::Window, ToQColor(TPictureView::PanelColor));
    PicturePanel->setPalette(pal);
    PicturePanel->setAutoFillBackground(true);
    // All views are made at once, so later code can use slots 1 to MaxLooks without a null check.
    // Only the view of m_current is visible.
    for (int n = 1; n <= MaxLooks; ++n) {
        PictureImages[std::size_t(n)] = new TPictureView(PicturePanel);
        PictureImages[std::size_t(n)]->SetMode(m_viewMode);
        PictureImages[std::size_t(n)]->setVisible(n == m_current);
    }
    ProblemLabel = new QLabel(PicturePanel);
    ProblemLabel->setTextFormat(Qt::PlainText);
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Mouse clicks pass through the text to what lies beneath it.
    ProblemLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ProblemLabel->hide();
    CaptionLabel = new QLabel(PicturePanel);
    CaptionLabel->setTextFormat(Qt::PlainText);
    CaptionLabel->move(4, 2);
    InitFontColor(CaptionColor);
    ApplyFontValue(CaptionLabel, StartFont());
    Relayout();
    CreateEditComp();
    TimerRefresh = true;
    // The value 1 picks picture 1, so an instrument without a formula works as a static picture.
    InitValue = 1.0;
    Value = 1.0;
    ValueIsNumber = true;
}

const QStringList &TQVPicture::ViewModeNames()
{
    // The words for the modes in the file. Their order must stay that of the labels in Describe.
    static const QStringList names{QStringLiteral("fit"), QStringLiteral("stretch"),
                                   QStringLiteral("fixWidth"), QStringLiteral("fixHeight"),
                                   QStringLiteral("orig")};
    return names;
}

void TQVPicture::UpdateDisplay()
{
    // ValuePending stays set: from the first value on, every refresh tick picks again.
    const int n = ChooseLook(TakeValue().Value, m_picQty);
    // With three pictures, 0 hides the instrument, 1.2 shows picture 2 and 7 shows picture 3.
    if (n == 0)
        HideLook();
    else
        ShowLook(n);
}

void TQVPicture::HideLook()
{
    // UpdateDisplay comes here on every refresh tick while the value picks 0; only the first call
    // has work to do.
    if (HideInRun)
        return;
    HideInRun = true;
    // A hidden instrument could not be edited, so in edit mode picture 1 stands in for it.
    if (EditMode())
        SelectPicture(1);
    else
        setVisible(false);
}

void TQVPicture::ShowLook(int n)
{
    SelectPicture(n);
    // Visibility is touched only to undo an earlier HideLook, not on each tick.
    if (HideInRun) {
        setVisible(true);
        HideInRun = false;
    }
}

void TQVPicture::SetInitValue(double v)
{
    TQVElement::SetInitValue(v);
    UpdateDisplay();
    SyncEditComp();
}

void TQVPicture::SelectPicture(int n)
{
    // The limit is MaxLooks, not the count in use. Choosing the current picture again does
    // nothing, which keeps the refresh ticks cheap.
    if (n == m_current || n < 1 || n > MaxLooks)
        return;
    PictureImages[std::size_t(m_current)]->hide();
    m_current = n;
    PictureImages[std::size_t(n)]->show();
    CaptionLabel->raise();
    SizeImage(n);
    // In a fixed mode a picture of other proportions resizes the instrument, and the panel and
    // views must then follow.
    if (FitInstrument())
        Relayout();
    ShowProblem();
}

void TQVPicture::LoadPicture(int n)
{
    // A reference into the slot, so the loader's reason for a failure is stored there for
    // ShowProblem and PictureProblem.
    QString &why = m_problems[std::size_t(n)];
    // Shared with every slot and instrument that names the same file.
    const QImage picture =
        LoadSharedPicture(m_files[std::size_t(n)], &TPictureView::Prepare, &why);
    // An empty file name also gives a null picture, but that is just an unused slot and is not
    // traced.
    if (picture.isNull() && !m_files[std::size_t(n)].isEmpty())
        QV_TRACE(QStringLiteral("TQVPicture.LoadPicture: Datei konnte nicht geladen werden"), why);
    else if (!picture.isNull())
        QV_TRACE(QStringLiteral("Bild geladen"));
    TPictureView *view = PictureImages[std::size_t(n)];
    view->SetPicture(picture);
    view->setVisible(n == m_current);
    SizeImage(n);
    Relayout(); // fits the instrument, aligns the edit handle and its marks
    ShowProblem();
}

QString TQVPicture::PictureProblem(int n) const
{
    return n >= 1 && n <= MaxLooks ? m_problems[std::size_t(n)] : QString();
}

void TQVPicture::ShowProblem()
{
    const QString &problem = m_problems[std::size_t(m_current)];
    ProblemLabel->setText(problem);
    ProblemLabel->setVisible(!problem.isEmpty());
    ProblemLabel->raise();
    CaptionLabel->raise();
    // The tooltip repeats the text in full where the panel is too small for it.
    setToolTip(problem);
}

void TQVPicture::SizeImage(int n)
{
    // Slots beyond the count in use are not sized; SetPicQty catches up on them when the count
    // grows.
    if (n < 1 || n > m_picQty) {
        QV_TRACE(QStringLiteral("FEHLER-aIndex außerhalb des Bereichs:"), QString::number(n));
        return;
    }
    TPictureView *view = PictureImages[std::size_t(n)];
    if (view->IsEmpty())
        return;
    const QSize inner = PicturePanel->size();
    const double r = double(view->Picture().width()) / view->Picture().height();
    // In a panel of 200 x 100, a picture of 300 x 100 gets a view of 300 x 100 and loses its right
    // part, while one of 100 x 100 gets 200 x 200 and loses its lower half. The height test
    // prevents a division by zero.
    if (m_viewMode == vmFit && inner.height() > 0) {
        // As large as needed to cover the panel; what reaches beyond it is cut off.
        if (r > double(inner.width()) / inner.height())
            view->setGeometry(0, 0, NearestInt(inner.height() * r), inner.height());
        else
            view->setGeometry(0, 0, inner.width(), NearestInt(inner.width() / r));
    } else {
        view->setGeometry(0, 0, inner.width(), inner.height());
    }
}

void TQVPicture::SizeImages()
{
    for (int n = 1; n <= m_picQty; ++n)
        SizeImage(n);
}

// Adapts the instrument to the current picture in the fixed modes and tells whether its size
// changed, so that the caller knows to lay out again.
bool TQVPicture::FitInstrument()
{
    const TPictureView *view = PictureImages[std::size_t(m_current)];
    if (view->IsEmpty())
        return false;
    const QSize pic = view->Picture().size();
    const double r = double(pic.width()) / pic.height();
    const int fw = FrameWidth();
    const QSize before = size();
    switch (m_viewMode) {
    case vmFixWidth:
        // The frame is taken off before scaling and added again after: width 200, frame 2 and a
        // 400 x 200 picture give 4 + 196 / 2 = 102.
        if (const int h = NearestInt(2 * fw + (width() - 2 * fw) / r); h != height())
            SetHeight(h);
        break;
    case vmFixHeight:
        if (const int w = NearestInt(2 * fw + r * (height() - 2 * fw)); w != width())
            SetWidth(w);
        break;
    case vmOrig:
        // Here the panel has to match the picture pixel for pixel: 320 x 240 with a frame of 2
        // makes an instrument of 324 x 244.
        if (PicturePanel->size() != pic) {
            SetWidth(pic.width() + 2 * fw);
            SetHeight(pic.height() + 2 * fw);
        }
        break;
    default:
        break;
    }
    // Compares the real size, so a request that had no effect does not cause another pass.
    return size() != before;
}

void TQVPicture::Relayout()
{
    if (m_inRelayout)
        return; // a resize made below, by FitInstrument or by the snapshot
    m_inRelayout = true;
    const int fw = FrameWidth();
    PicturePanel->setGeometry(fw, fw, std::max(0, width() - 2 * fw),
                              std::max(0, height() - 2 * fw));
    ProblemLabel->setGeometry(4, 20, std::max(0, PicturePanel->width() - 8),
                              std::max(0, PicturePanel->height() - 24));
    SizeImages();
    // The resize made inside was ignored by the guard above, so the panel and views are fitted to
    // the new size here.
    if (FitInstrument()) {
        PicturePanel->setGeometry(fw, fw, std::max(0, width() - 2 * fw),
                                  std::max(0, height() - 2 * fw));
        SizeImages();
    }
    UpdateSizeRow();
    // Still guarded: taking the edit-mode snapshot delivers pending resize events.
    SyncEditComp();
    if (EditComp)
        EditComp->GeometryChanged();
    // Cleared at the very end; an early return added above would leave it set and block all later
    // layouts.
    m_inRelayout = false;
}

void TQVPicture::UpdateSizeRow() const
{
    // The row belongs to the class, so only the object currently in the property editor may write
    // to it.
    if (!s_sizeRow || TPropertyEditor::CurrentObject() != this)
        return;
    s_sizeRow->ShowValue(const_cast<TQVPicture *>(this));
    // The side a mode derives from the picture is read-only: the height at fixed width, the width
    // at fixed height, both at original size.
    const bool widthFree = m_viewMode != vmFixHeight && m_viewMode != vmOrig;
    const bool heightFree = m_viewMode != vmFixWidth && m_viewMode != vmOrig;
    s_sizeRow->Edit1->setReadOnly(!widthFree);
    s_sizeRow->Edit2->setReadOnly(!heightFree);
}

void TQVPicture::UpdateCaption()
{
    CaptionLabel->setText(NameSourceCaption(Denom(), Source, ShowName(), ShowSource()));
    CaptionLabel->adjustSize();
    CaptionLabel->raise();
}

QString TQVPicture::PicFile(int n) const
{
    return n >= 1 && n <= MaxLooks ? m_files[std::size_t(n)] : QString();
}

void TQVPicture::SetPicFile(int n, const QString &name)
{
    if (n < 1 || n > MaxLooks)
        return;
    m_files[std::size_t(n)] = name;
    LoadPicture(n);
}

int TQVPicture::PicQty() const
{
    // Reading the count also sets the shared rows and file entries, which may still reflect
    // another instrument of this class.
    s_lookRows.Apply(m_picQty);
    return m_picQty;
}

void TQVPicture::SetPicQty(int n)
{
    n = ClampLookCount(n);
    if (n == m_picQty)
        return;
    // File names and pictures beyond a lowered count stay in their slots, so raising it again
    // brings them back.
    m_picQty = n;
    s_lookRows.Apply(n);
    SizeImages();
    SyncEditComp();
}

int TQVPicture::ViewMode() const
{
    UpdateSizeRow();
    return m_viewMode;
}

void TQVPicture::SetViewMode(int mode)
{
    if (mode == m_viewMode || mode < vmFit || mode > vmOrig)
        return;
    m_viewMode = mode;
    // Unused slots get the mode too, so they are right when they come into use.
    for (int n = 1; n <= MaxLooks; ++n)
        PictureImages[std::size_t(n)]->SetMode(mode);
    Relayout();
}

void TQVPicture::ApplyFont(const TFontValue &f)
{
    ApplyFontValue(CaptionLabel, f);
    CaptionLabel->adjustSize();
}

void TQVPicture::Describe(TKindSettings<TQVPicture> &s)
{
    using C = TQVPicture;
    using S = TKindSettings<C>;
    s.CaptionStart(QStringLiteral("Bildanzeige"), "showDenom");
    s.Line();
    s.Choice(QStringLiteral("Bildmodus"),
             {QStringLiteral("Einpassen"), QStringLiteral("Strecken"),
              QStringLiteral("Feste Breite"), QStringLiteral("Feste Höhe"),
              QStringLiteral("Originalgröße")},
             "viewMode", ViewModeNames(), &C::ViewMode, &C::SetViewMode);
    s.Line();
    s.Geometry();
    // The cast gives null for a row of another type, which UpdateSizeRow tests for.
    s.Keep([](TEEEintrag *row) { s_sizeRow = qobject_cast<TEEEIntPaar *>(row); });
    s.Line();
    s.Int(QStringLiteral("Anzahl Bilder"), "picQty", &C::PicQty, &C::SetPicQty);
    // One pair of accessors serves all the file rows; CurrentIndex tells which picture is meant.
    const auto file = EEBind<C>(
        [](C &c) { return c.PicFile(TPropertyEditor::CurrentIndex()); },
        [](C &c, const QString &name) { c.SetPicFile(TPropertyEditor::CurrentIndex(), name); });
    for (int n = 1; n <= MaxLooks; ++n)
        s.Custom(
            [=] {
                TEEEBildDatei *row =
                    TEEEBildDatei::Add(QStringLiteral("Bilddatei (=%1)").arg(n), file);
                s_lookRows.SetRow(n, row);
                return row;
            },
            {S::StringAtKey(QStringLiteral("picFile%1").arg(n), n, &C::PicFile, &C::SetPicFile)});
    s.Line();
    s.Real(QStringLiteral("Anfangswert"), "init", &C::GetInitValue,
           [](C &c, double v) { c.SetInitValue(v); });
    s.Line();
    s.Font();
    s.FrameLine();
    s.Line();
    s.Description(
        220, QStringLiteral("Bildanzeige für die Formate PNG, BMP und JPG. Es können bis zu 10 "
                            "Bilder hinterlegt werden. Jedem Bild ist ein Index zugeordnet über "
                            "welchen es über den Eingang angewählt werden kann. Ein Eingangswert "
                            "von 0 blendet das Instrument aus, ein Wert von 1 zeigt Bild 1 usw.. "
                            "Zwischenwerte werden aufgerundet.\rDas Instrument ist genauso zur "
                            "statischen Anzeige eines Bildes geeignet. Der Eingang bleibt in "
                            "diesem Fall frei."));
    s.Line();
    // A fresh listing starts with the first file row alone, until PicQty is read for a real
    // instrument.
    s.AfterRows([] { s_lookRows.Apply(1); });
    // The mode before the size: a fixed mode adapts the size as soon as a picture is loaded.
    // The count before the files: its getter leaves out the files not in use.
    QStringList order{"denom",    "source",   "showDenom", "showSource",
                      "viewMode", "position", "size",      "picQty"};
    for (int n = 1; n <= MaxLooks; ++n)
        order << QStringLiteral("picFile%1").arg(n);
    order << QStringList{"init", "font", "frameColor", "framewidth"};
    s.FileOrder(order);
}
