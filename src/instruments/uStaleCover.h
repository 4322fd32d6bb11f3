#pragma once
// A value that is no longer computed (a formula of the instrument does not compile) is never
// shown as current: a pale wash lies over the instrument until its formulas compile again.
// Hovering still gives the compile message. User-interface thread only.
#include <QWidget>

class TQVElement;

// Whether a formula the instrument shows the state of fails to compile (empty ones do not).
bool HasStaleValue(const TQVElement &e);
// Lays the wash over e, or takes it away.
void ShowStale(TQVElement &e, bool stale);
bool StaleShown(const TQVElement &e);

class TStaleCover : public QWidget
{
    Q_OBJECT
public:
    explicit TStaleCover(TQVElement &e);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Follows the instrument's size and stays above its parts.
    bool eventFilter(QObject *watched, QEvent *event) override;
};
