#pragma once
// Looking at a kind's property listing in a test.
#include "uEEEintrag.h"
#include "uPropertyEditor.h"

#include <QStringList>

// The caption of every row, in order ("" for lines and descriptions).
inline QStringList RowCaptions(const TEEListing &listing)
{
    QStringList out;
    for (const TEEEintrag *row : listing.Rows)
        out << row->Caption();
    return out;
}
