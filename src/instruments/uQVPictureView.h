#pragma once
// One picture drawn into a control in one of the picture display's view modes. The scaled
// picture is made by area averaging (ResampleBitmap) for the part that can be seen, and kept
// until the size, the mode or the picture changes.
#include <QImage>
#include <QWidget>

// x rounded to the nearest integer, halves to even, held inside the range of int (NaN gives 0):
// a very narrow or flat picture scaled to a size makes sides far beyond it.
int NearestInt(double x);

enum TViewMode : int { vmFit = 0, vmStretch = 1, vmFixWidth = 2, vmFixHeight = 3, vmOrig = 4 };

class TPictureView : public QWidget
{
    Q_OBJECT
public:
    static constexpr uint32_t PanelColor = 0x00808080;

    explicit TPictureView(QWidget *parent);

    // Transparent parts laid onto the panel's grey, in the format drawn; a picture that is
    // so already comes back shared.
    static QImage Prepare(const QImage &picture);
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return m_picture; }
    bool IsEmpty() const { return m_picture.isNull(); }
    void SetMode(int mode);
    int Mode() const { return m_mode; }

    // Where the whole picture lies in this control for the mode.
    QRect TargetRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    int m_mode = vmFixWidth;
    QImage m_scaled;    // the visible part of the target, scaled
    QRect m_scaledRect; // where m_scaled lies
    QSize m_scaledFor;  // the target size m_scaled was made for
};
