/*
 * Measures two texts in their controls' fonts, divides the row between them and sets both
 * geometries. SplitCaptionRow is pure arithmetic; PlaceCaptionRow feeds it from ShownWidth and
 * turns ValueFits into the alignment. Nothing is kept between calls, so a changed text or font
 * needs a new call.
 */
#include "uQVCaptionRow.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

TCaptionSplit SplitCaptionRow(const TCaptionRow &row, int captionNeed, int valueNeed)
{
    TCaptionSplit s;
    captionNeed = std::max(0, captionNeed);
    valueNeed = std::max(0, valueNeed);
    // The caption keeps what the number leaves of the row.
    const int roomForCaption = row.ValueRight - valueNeed - row.Gap - row.CaptionLeft;
    // With CaptionLeft 5, ValueRight 100, Gap 4 and a number of 40, 51 pixels remain: a caption
    // needing 60 gets 51, and the number starts at 60 with its full 40.
    s.CaptionWidth = std::clamp(roomForCaption, 0, captionNeed);
    s.ValueLeft = s.CaptionWidth > 0 ? row.CaptionLeft + s.CaptionWidth + row.Gap
                                     : row.ValueLeftAlone;
    s.ValueWidth = std::max(0, row.ValueRight - s.ValueLeft);
    s.ValueFits = s.ValueWidth >= valueNeed;
    return s;
}

int ShownWidth(const QWidget *control, const QString &text)
{
    const int textWidth = QFontMetrics(control->font()).horizontalAdvance(text);
    if (auto *edit = qobject_cast<const QLineEdit *>(control)) {
        // The frame and the text margins around the text, as the edit draws them.
        const QMargins m = edit->textMargins();
        const int frame = edit->hasFrame() ? 2 * 2 : 0;
        return textWidth + m.left() + m.right() + frame + 2 * 2;
    }
    if (auto *label = qobject_cast<const QLabel *>(control)) {
        // A negative indent is QLabel's automatic setting and must not make the width smaller.
        const int indent = std::max(0, label->indent());
        return textWidth + 2 * label->margin() + indent + 2 * label->frameWidth();
    }
    return textWidth;
}

TCaptionSplit PlaceCaptionRow(const TCaptionRow &row, QWidget *caption, QWidget *value,
                              const QString &captionText, const QString &valueText)
{
    // An empty caption needs 0 rather than its margins; otherwise the number would not move to
    // ValueLeftAlone.
    const int captionNeed = captionText.isEmpty() ? 0 : ShownWidth(caption, captionText);
    const TCaptionSplit s = SplitCaptionRow(row, captionNeed, ShownWidth(value, valueText));
    caption->setGeometry(row.CaptionLeft, row.CaptionTop, s.CaptionWidth, row.CaptionHeight);
    value->setGeometry(s.ValueLeft, row.ValueTop, s.ValueWidth, row.ValueHeight);
    // Right-aligned text wider than its control loses its left part; read it from the start.
    const Qt::Alignment horizontal = s.ValueFits ? Qt::AlignRight : Qt::AlignLeft;
    if (auto *label = qobject_cast<QLabel *>(value))
        label->setAlignment(horizontal | (label->alignment() & Qt::AlignVertical_Mask));
    else if (auto *edit = qobject_cast<QLineEdit *>(value))
        edit->setAlignment(horizontal | (edit->alignment() & Qt::AlignVertical_Mask));
    return s;
}
