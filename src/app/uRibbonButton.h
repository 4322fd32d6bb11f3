#pragma once
// TRibbonButton: the button of the ribbon pages. A flat face with a vertical gradient, a
// one-pixel frame, a picture with a transparent colour and a caption; the colours follow the
// pointer (over it, pressed). The face is painted into an off-screen image and copied.
#include <QImage>
#include <QWidget>
#include <cstdint>

class TRibbonButton : public QWidget
{
    Q_OBJECT
public:
    struct ColourSet
    {
        uint32_t top;
        uint32_t bottom;
        uint32_t frame;
        bool operator==(const ColourSet &) const = default;
    };
    static constexpr ColourSet NormalColours{0x00EEEEEE, 0x00E2E2E2, 0x00B4B4B4};
    static constexpr ColourSet HoverColours{0x00FEF1E0, 0x00FEEFDA, 0x00D0A886};
    static constexpr ColourSet PressedColours{0x00FDE2BD, 0x00FDDCB0, 0x00D0A886};

    explicit TRibbonButton(QWidget *parent = nullptr);

    QImage Picture() const { return m_picture; }
    void SetPicture(const QImage &picture);
    uint32_t Alpha() const { return m_alpha; }
    void SetAlpha(uint32_t alpha);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    int TextLeft() const { return m_textLeft; }
    void SetTextLeft(int v);
    int TextTop() const { return m_textTop; }
    void SetTextTop(int v);
    int PicLeft() const { return m_picLeft; }
    void SetPicLeft(int v);
    int PicTop() const { return m_picTop; }
    void SetPicTop(int v);
    bool AlignHorz() const { return m_alignHorz; }
    void SetAlignHorz(bool v);

    bool Pressed() const { return m_pressed; }
    bool Hovered() const { return m_hovered; }
    ColourSet Colours() const { return m_colours; }

    // The face as it is painted (rebuilt when stale).
    const QImage &Face();
    // Where the picture's top-left corner and the caption's rectangle lie on the face.
    QPoint PicturePos() const;
    QRect CaptionRect() const;

    QSize sizeHint() const override { return QSize(100, 50); }

signals:
    void Clicked();
    void MouseDown(Qt::MouseButton button, const QPoint &pos);
    void MouseUp(Qt::MouseButton button, const QPoint &pos);
    void MouseMove(const QPoint &pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A disabled button is drawn faint.
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void SetColours(const ColourSet &set);
    void SetLayoutValue(int &member, int v);
    void RebuildPicture();
    void Invalidate();
    void PaintFace();

    QImage m_picture;
    uint32_t m_alpha = 0;
    QString m_caption;
    int m_textLeft = 30;
    int m_textTop = 30;
    int m_picLeft = 1;
    int m_picTop = 1;
    bool m_alignHorz = true;

    ColourSet m_colours = NormalColours;
    QImage m_pictureBitmap; // the picture with Alpha made transparent
    QImage m_face;
    bool m_faceValid = false;
    bool m_pressed = false;
    bool m_hovered = false;
};
