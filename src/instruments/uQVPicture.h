#pragma once
// TQVPicture: shows one of up to ten picture files, picked by its formula's value, on a grey
// panel; a value of 0 hides it in run mode. With an empty formula its initial value picks the
// picture (a static picture). The fixed view modes adapt the instrument's size to the picture.
#include "uQVCaptioned.h"
#include "uQVFont.h"
#include "uQVKind.h"
#include "uQVLooks.h"
#include "uQVPictureView.h"

#include <QLabel>
#include <QPointer>
#include <array>

class TEEEIntPaar;

class TQVPicture : public TQVKind<TQVPicture, TQVCaptioned>
{
    Q_OBJECT
public:
    static constexpr uint32_t CaptionColor = 0x0000FF00;

    explicit TQVPicture(QWidget *owner);

    static constexpr char SectionName[] = "QVPICTURE";
    static void Describe(TKindSettings<TQVPicture> &s);
    // The file values of the view modes, in mode order.
    static const QStringList &ViewModeNames();

    QWidget *PicturePanel;
    QLabel *CaptionLabel;
    // Says why the picture shown is missing (which file, where it was looked for) or refused.
    QLabel *ProblemLabel;
    // Pictures 1 to 10 (index 0 unused).
    std::array<TPictureView *, MaxLooks + 1> PictureImages{};

    // Picks the picture from the value at the refresh; stays pending, so it runs every tick.
    void UpdateDisplay() override;
    // The initial value picks the picture at once, also in edit mode.
    void SetInitValue(double v) override;
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;

    // File names as stored (relative to the project's folder when they lie in it).
    QString PicFile(int n) const;
    void SetPicFile(int n, const QString &name);
    // Reading the count also brings the picture rows and file entries in step with it.
    int PicQty() const;
    void SetPicQty(int n);
    // Reading the mode also brings the size row's fields in step with it.
    int ViewMode() const;
    void SetViewMode(int mode);
    int CurrentPicture() const { return m_current; }
    // Why picture n is empty although a file is named; empty when it is not.
    QString PictureProblem(int n) const;

protected:
    QFont CaptionFont() const override { return CaptionLabel->font(); }
    void ApplyFont(const TFontValue &f) override;

private:
    void LoadPicture(int n);
    void SizeImage(int n);
    void SizeImages();
    // True when it changed the instrument's size.
    bool FitInstrument();
    void SelectPicture(int n);
    void HideLook();
    void ShowLook(int n);
    void UpdateSizeRow() const;
    void ShowProblem();

    std::array<QString, MaxLooks + 1> m_files;
    std::array<QString, MaxLooks + 1> m_problems;
    int m_picQty = 1;
    int m_viewMode = vmFixWidth;
    int m_current = 1;
    bool m_inRelayout = false;

    static inline QPointer<TEEEIntPaar> s_sizeRow;
    static inline TLookRows s_lookRows{"QVPICTURE", "picFile"};
};
