#pragma once
// The small controls at the ends of the sheet tab strip: the two scroll arrows (TTabArrow) and
// the "Home" field (TTabDummy) that shows whether tabs are hidden on the left.
#include <QWidget>

class TTabArrow : public QWidget
{
    Q_OBJECT
public:
    enum class Direction { Left, Right };
    static constexpr int ArrowWidth = 21;
    static constexpr int ArrowHeight = 20;

    TTabArrow(QWidget *parent, Direction direction);

    Direction Dir() const { return m_direction; }
    // Whether the arrow can be used; chooses the active or inactive picture.
    bool Usable() const { return m_usable; }
    void SetUsable(bool usable);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Direction m_direction;
    bool m_usable = false;
};

class TTabDummy : public QWidget
{
    Q_OBJECT
public:
    explicit TTabDummy(QWidget *parent);

    bool HiddenLeft() const { return m_hiddenLeft; }
    void SetHiddenLeft(bool hidden);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_hiddenLeft = false;
};
