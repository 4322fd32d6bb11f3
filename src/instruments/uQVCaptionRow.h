#pragma once
// A caption (name, formula) and a shown number side by side on one row of an instrument. The
// number is never cut: it gets the room its text needs, and the caption gets what is left (its
// text is cut at the right). Every instrument that shows a number next to a caption lays the
// two out with PlaceCaptionRow, the number's label after each new number included.
#include <QString>

class QWidget;

struct TCaptionRow
{
    int CaptionLeft = 0;    // where the caption starts
    int ValueRight = 0;     // where the number's control ends
    int Gap = 0;            // from the caption's end to the number's start; negative: overlap
    int ValueLeftAlone = 0; // where the number starts when there is no caption
    int CaptionTop = 0, CaptionHeight = 0;
    int ValueTop = 0, ValueHeight = 0;
};

struct TCaptionSplit
{
    int CaptionWidth = 0;
    int ValueLeft = 0;
    int ValueWidth = 0;
    bool ValueFits = true; // false: the row is narrower than the number itself
};

// captionNeed, valueNeed: widths in pixels the two texts take (TextWidthOf and the like).
TCaptionSplit SplitCaptionRow(const TCaptionRow &row, int captionNeed, int valueNeed);

// Width a control needs to show text whole: the text's width in the control's font plus the
// control's own margins (a line edit's frame and padding, a label's margin and indent).
int ShownWidth(const QWidget *control, const QString &text);

// Splits the row and places both controls. A number wider than the whole row starts at the
// row's left end and reads from its first character (sign and leading digits stay).
TCaptionSplit PlaceCaptionRow(const TCaptionRow &row, QWidget *caption, QWidget *value,
                              const QString &captionText, const QString &valueText);
