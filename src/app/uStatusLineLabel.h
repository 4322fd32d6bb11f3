#pragma once
// The status line along the bottom of the main window: it shows what TStatusLine holds (why
// the last action was refused) and clears it at the user's next action, a click or a key. A
// text too long for the line is cut with "…" and shown whole in the tooltip.
#include <QLabel>
#include <QPointF>
#include <optional>
#include <tuple>

class TStatusLineLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int LineHeight = 20;
    static constexpr uint32_t TextColour = 0x000090; // dark red, $00BBGGRR

    explicit TStatusLineLabel(QWidget *parent);
    ~TStatusLineLabel() override;

    // The whole text (the label may show it cut).
    QString FullText() const { return m_text; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Show(const QString &text);
    void Fit();

    // A press or a key: its kind, time, place and button or key.
    using TAction = std::tuple<int, quint64, QPointF, int>;

    QString m_text;
    std::optional<TAction> m_delivering; // the action being delivered, the line cleared for it
};
