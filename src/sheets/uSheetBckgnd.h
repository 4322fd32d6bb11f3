#pragma once
// TSheetBckgnd: a sheet's colours for run and edit mode and its optional picture, scaled by
// one of four modes into the bitmap that is painted. The accessors serve both the property
// rows and the "QVSHEET" file entries. User-interface thread only.
#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>

class TSheet;
class TEEListing;
class TFileLoad;
class TFLSet;
class QPainter;

enum TPicMode : int { pmStretch = 0, pmFixWidth = 1, pmFixHeight = 2, pmOrig = 3 };

class TSheetBckgnd : public QObject
{
    Q_OBJECT
public:
    static constexpr uint32_t DefaultBckColor = 0xE9DCD1;
    static constexpr uint32_t DefaultEditColor = 0xD2EAEC;
    static constexpr int MaxPicSize = 9000; // larger widths and heights are ignored

    explicit TSheetBckgnd(TSheet *sheet);

    QImage LoadedPicture;
    QImage Rendered;
    TSheet *Sheet() const { return m_sheet; }
    int RenderedWidth() const { return m_renderedWidth; }
    int RenderedHeight() const { return m_renderedHeight; }

    uint32_t BckColor() const { return m_bckColor; }
    void SetBckColor(uint32_t c);
    // Also gives the tab strip the current sheet's edit colour, in either mode.
    uint32_t EditColor() const { return m_editColor; }
    void SetEditColor(uint32_t c);
    int PicMode() const { return m_picMode; }
    void SetPicMode(int mode);
    QString PicFile() const { return m_picFile; }
    void SetPicFile(const QString &name);
    // The fixed sizes used by the scaling modes (file entries "picWidth", "picHeight").
    int PicWidth() const { return m_picWidth; }
    void SetPicWidth(int w);
    int PicHeight() const { return m_picHeight; }
    void SetPicHeight(int h);
    // The size row: RenderedWidth in modes 2 and 3, else PicWidth; RenderedHeight in modes 1
    // and 3, else PicHeight. Setting stores PicWidth or PicHeight.
    int ShownWidth() const;
    int ShownHeight() const;

    // The sheet's tab caption ("-" without a tab strip entry).
    QString SheetName() const;
    void SetSheetName(const QString &name);

    // Back to the defaults (New); the tab strip gets the edit colour.
    void ResetToDefaults();

    // Fills rect's area with colour and copies Rendered unscaled to the top-left corner,
    // clipped to the area.
    void Paint(QPainter &p, const QRect &area, uint32_t colour) const;

    // Shows the listing bound to this background, with the size row's editable fields set
    // for the mode (the main window's button "Hintergrund" on the current sheet).
    void ShowProperties();

    // The one listing shared by all sheets; built once after TPropertyEditor::Init.
    static void EEInit();
    static TEEListing *Listing();
    // Registers "QVSHEET". The section's target is the sheet the read goes into (see
    // TRunSheet::SectionTarget).
    static void FLInit(TFileLoad &loader);
    static TFLSet *Section();
    // The file values of the scaling modes, in mode order.
    static const QStringList &PicModeNames();

private:
    void LoadPicture();
    void Render();
    void Changed(); // repaint the sheet and its overlay
    void UpdateSizeRow();

    TSheet *m_sheet;
    int m_renderedWidth = 0;
    int m_renderedHeight = 0;
    uint32_t m_bckColor = DefaultBckColor;
    uint32_t m_editColor = DefaultEditColor;
    QString m_picFile;
    int m_picWidth;
    int m_picHeight;
    int m_picMode = pmFixWidth;
};
