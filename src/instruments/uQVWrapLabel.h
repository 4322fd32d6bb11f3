#pragma once
// A label that wraps its text at word boundaries and, where a word is wider than the label,
// inside the word: a long text without blanks stays inside the label instead of running out of
// it. Font and colour as set on the label.
#include <QLabel>

class TQVWrapLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TQVWrapLabel(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
