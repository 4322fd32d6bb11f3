/*
 * Holds one sheet's background: two colours, a picture file and the way the picture is scaled. The
 * property editor's rows and the project file's section use the same setters, which store the
 * value, let Render() rebuild the scaled copy where the picture is concerned, and ask for a
 * repaint. Paint() then only copies that ready image. Listing and section are static and serve all
 * sheets, so EEInit() has to run before editing and FLInit() before reading or saving.
 */
#include "uSheetBckgnd.h"

#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"
#include "uEditPanel.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uPropertyEditor.h"
#include "uQVColor.h"
#include "uQVPictureFile.h"
#include "uRunSheet.h"
#include "uSheetList.h"
#include "uTabLeiste.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <cmath>

namespace {
// A QPointer turns null once its object is deleted; UpdateSizeRow() relies on that.
QPointer<TEEListing> s_listing;
QPointer<TEEEIntPaar> s_sizeRow;
TFLSet *s_section = nullptr; // owned by the file loader

QSize ScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1920, 1080);
}

TTabLeiste *Strip()
{
    return RunSheet() ? RunSheet()->TabLeiste() : nullptr;
}
} // namespace

TSheetBckgnd::TSheetBckgnd(TSheet *sheet)
    : QObject(sheet), m_sheet(sheet), m_picWidth(ScreenSize().width()),
      m_picHeight(ScreenSize().height())
{
}

void TSheetBckgnd::SetBckColor(uint32_t c)
{
    m_bckColor = c;
    Changed();
}

void TSheetBckgnd::SetEditColor(uint32_t c)
{
    m_editColor = c;
    Changed();
    // Takes the colour from the current sheet, not from c: when another sheet is changed, the
    // strip must go on showing the one in view.
    if (TTabLeiste *strip = Strip(); strip && CurrentSheet())
        strip->SetStripColour(CurrentSheet()->Background()->EditColor());
}

void TSheetBckgnd::SetPicMode(int mode)
{
    if (mode == m_picMode || mode < pmStretch || mode > pmOrig)
        return;
    m_picMode = mode;
    Render();
    UpdateSizeRow();
    Changed();
}

void TSheetBckgnd::SetPicFile(const QString &name)
{
    m_picFile = name;
    LoadPicture();
    Render();
    Changed();
    UpdateSizeRow();
}

void TSheetBckgnd::SetPicWidth(int w)
{
    // Only the upper bound is refused; 0 or less is stored, and Render() then drops the image in
    // the modes that use this size.
    if (w > MaxPicSize)
        return;
    m_picWidth = w;
    Render();
    Changed();
    UpdateSizeRow();
}

void TSheetBckgnd::SetPicHeight(int h)
{
    if (h > MaxPicSize)
        return;
    m_picHeight = h;
    Render();
    Changed();
    UpdateSizeRow();
}

// The size fields show the real result: a side the mode derives comes from the last rendering, the
// other from the setting. A 1600x1200 picture at fixed width 800 shows 800 and 600, while
// m_picHeight keeps its own value for a later mode.
int TSheetBckgnd::ShownWidth() const
{
    return m_picMode == pmFixHeight || m_picMode == pmOrig ? m_renderedWidth : m_picWidth;
}

int TSheetBckgnd::ShownHeight() const
{
    return m_picMode == pmFixWidth || m_picMode == pmOrig ? m_renderedHeight : m_picHeight;
}

QString TSheetBckgnd::SheetName() const
{
    TTabLeiste *strip = Strip();
    if (!strip || !SheetList())
        return QStringLiteral("-");
    // Tab i belongs to sheet i, so the sheet's place in the list finds its caption.
    return strip->Caption(SheetList()->IndexOf(m_sheet));
}

void TSheetBckgnd::SetSheetName(const QString &name)
{
    if (TTabLeiste *strip = Strip(); strip && SheetList())
        strip->SetCaption(SheetList()->IndexOf(m_sheet), name);
}

void TSheetBckgnd::ResetToDefaults()
{
    m_picMode = pmFixWidth;
    m_picFile.clear();
    LoadedPicture = QImage();
    Rendered = QImage();
    m_renderedWidth = m_renderedHeight = 0;
    m_bckColor = DefaultBckColor;
    m_editColor = DefaultEditColor;
    m_picWidth = ScreenSize().width();
    m_picHeight = ScreenSize().height();
    Changed();
    UpdateSizeRow();
    if (TTabLeiste *strip = Strip())
        strip->SetStripColour(m_editColor);
}

void TSheetBckgnd::Paint(QPainter &p, const QRect &area, uint32_t colour) const
{
    p.fillRect(area, ToQColor(colour));
    if (Rendered.isNull())
        return;
    // The image is cut, not scaled: of 1920x1080, an area of 800x579 shows the upper left 800x579.
    const int w = std::min(Rendered.width(), area.width());
    const int h = std::min(Rendered.height(), area.height());
    p.drawImage(QPoint(0, 0), Rendered, QRect(0, 0, w, h));
}

void TSheetBckgnd::LoadPicture()
{
    // An unreadable file leaves the picture empty, silently.
    LoadedPicture = LoadPictureFile(m_picFile);
}

void TSheetBckgnd::Render()
{
    if (LoadedPicture.isNull())
        return;
    const long double pw = LoadedPicture.width();
    const long double ph = LoadedPicture.height();
    // Width over height, so dividing a width by it gives the height and multiplying a height gives
    // the width: 1600x1200 makes 1.333, and a fixed height of 300 a width of 400.
    const long double ratio = pw / ph;
    switch (m_picMode) {
    case pmStretch:
        m_renderedWidth = m_picWidth;
        m_renderedHeight = m_picHeight;
        break;
    case pmFixWidth:
        m_renderedWidth = m_picWidth;
        m_renderedHeight = int(std::lround(m_picWidth / ratio));
        break;
    case pmFixHeight:
        m_renderedWidth = int(std::lround(m_picHeight * ratio));
        m_renderedHeight = m_picHeight;
        break;
    default:
        m_renderedWidth = LoadedPicture.width();
        m_renderedHeight = LoadedPicture.height();
        break;
    }
    // Rounding can reach 0: a 3000x1 picture at fixed width 1000 gets lround(0.33) = 0 rows.
    if (m_renderedWidth <= 0 || m_renderedHeight <= 0) {
        Rendered = QImage();
        return;
    }
    // Scales from the loaded original each time, so the losses of repeated size changes do not add
    // up.
    Rendered = LoadedPicture.scaled(m_renderedWidth, m_renderedHeight, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
}

void TSheetBckgnd::Changed()
{
    m_sheet->update();
    if (TEditPanel *panel = m_sheet->EditPanel())
        panel->update();
}

void TSheetBckgnd::UpdateSizeRow()
{
    // All sheets share the one row; a background that is not being edited must not write into it.
    if (!s_sizeRow || TPropertyEditor::CurrentObject() != this)
        return;
    s_sizeRow->ShowValue(this);
    // A side can be typed only where the mode takes it from the setting: both for stretch, one for
    // a fixed side, none for the original size.
    s_sizeRow->Edit1->setReadOnly(!(m_picMode == pmStretch || m_picMode == pmFixWidth));
    s_sizeRow->Edit2->setReadOnly(!(m_picMode == pmStretch || m_picMode == pmFixHeight));
}

void TSheetBckgnd::ShowProperties()
{
    TPropertyEditor::Show(s_listing, this);
    // Follows Show(), because the row is filled only for the editor's current object.
    UpdateSizeRow();
}

const QStringList &TSheetBckgnd::PicModeNames()
{
    // These words are stored in project files. Their order must match the labels in EEInit(),
    // since both lists stand for the same mode numbers.
    static const QStringList names{QStringLiteral("stretch"), QStringLiteral("fixWidth"),
                                   QStringLiteral("fixHeight"), QStringLiteral("orig")};
    return names;
}

void TSheetBckgnd::EEInit()
{
    using C = TSheetBckgnd;
    s_listing = TPropertyEditor::CreateListing();
    if (!s_listing)
        return;
    TEEETitel::Add(QStringLiteral("Blatthintergrund"));
    TEEELinie::Add();
    TEEEFarbe::Add(QStringLiteral("Ausführen"), EEBind<C>(&C::BckColor, &C::SetBckColor));
    TEEEFarbe::Add(QStringLiteral("Bearbeiten"), EEBind<C>(&C::EditColor, &C::SetEditColor));
    TEEELinie::Add();
    TEEEAuswahlbox::Add(QStringLiteral("Bildmodus"),
                        {QStringLiteral("Strecken"), QStringLiteral("Feste Breite"),
                         QStringLiteral("Feste Höhe"), QStringLiteral("Originalgröße")},
                        EEBind<C>(&C::PicMode, &C::SetPicMode));
    s_sizeRow = TEEEIntPaar::Add(QStringLiteral("Abmaße"), QStringLiteral("Breite"),
                                 QStringLiteral("Höhe"), EEBind<C>(&C::ShownWidth, &C::SetPicWidth),
                                 EEBind<C>(&C::ShownHeight, &C::SetPicHeight));
    TEEEBildDatei::Add(QStringLiteral("Bilddatei"), EEBind<C>(&C::PicFile, &C::SetPicFile));
    TEEELinie::Add();
    TEEEBeschreibung::Add(80, QStringLiteral("Hintergrundfarben und Hintergrundbild.\rDie "
                                             "Einstellungen beziehen sich nur auf das aktuelle "
                                             "Blatt. Weitere Blätter werden getrennt eingestellt."));
    TEEELinie::Add();
}

TEEListing *TSheetBckgnd::Listing()
{
    return s_listing;
}

void TSheetBckgnd::FLInit(TFileLoad &loader)
{
    using C = TSheetBckgnd;
    // The function picks the background that receives a section being read, which may add a tab;
    // without a host window it yields a null item.
    s_section = loader.AddSet(QStringLiteral("QVSHEET"), [] {
        TSheet *sheet = RunSheet() ? RunSheet()->SectionTarget() : nullptr;
        return TFLItem::Of<TSheetBckgnd>(sheet ? sheet->Background() : nullptr);
    });
    TFLBinder<TSheetBckgnd> b(s_section);
    b.String(QStringLiteral("name"), &C::SheetName, &C::SetSheetName);
    b.String(QStringLiteral("picFile"), &C::PicFile, &C::SetPicFile);
    b.Enum(QStringLiteral("picMode"), PicModeNames(), &C::PicMode, &C::SetPicMode);
    b.Integer(QStringLiteral("picWidth"), &C::PicWidth, &C::SetPicWidth);
    b.Integer(QStringLiteral("picHeight"), &C::PicHeight, &C::SetPicHeight);
    b.Color(QStringLiteral("bckColor"), &C::BckColor, &C::SetBckColor);
    b.Color(QStringLiteral("editColor"), &C::EditColor, &C::SetEditColor);
}

// Null until FLInit() has run, so SaveSheets() needs that call first.
TFLSet *TSheetBckgnd::Section()
{
    return s_section;
}
