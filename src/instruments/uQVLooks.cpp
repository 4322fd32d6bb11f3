/*
 * Picks a look number for a value and keeps rows and file entries in step with the number of looks
 * in use. SetRow collects the rows while a listing is built; Apply later shows or hides them and
 * switches the matching file entries.
 */
#include "uQVLooks.h"

#include "uEEEintrag.h"
#include "uFileLoader.h"
#include "uPropertyEditor.h"

#include <algorithm>
#include <cmath>

int ChooseLook(double v, int count)
{
    const double t = v - 0.000001;
    // Negated so that NaN, which fails every comparison, also picks 0.
    if (!(t >= 0))
        return 0;
    // Must come before the cast below: a double beyond the int range cannot be converted.
    if (t >= count)
        return count;
    // 1.2 gives floor(1.199999) + 1 = 2, while 1 gives floor(0.999999) + 1 = 1.
    return std::min(count, int(std::floor(t)) + 1);
}

int ClampLookCount(int n)
{
    return ClampTo(n, 1, MaxLooks);
}

void TLookRows::SetRow(int look, TEEEintrag *row)
{
    if (look < 1 || look > MaxLooks || !row)
        return;
    m_rows[std::size_t(look)] = row;
    row->Index = look;
    m_listing = TPropertyEditor::BuildingListing();
}

void TLookRows::Apply(int count) const
{
    count = ClampLookCount(count);
    TFLSet *set = FileLoad() ? FileLoad()->FindSet(QString::fromLatin1(m_section)) : nullptr;
    bool moved = false;
    for (int look = 1; look <= MaxLooks; ++look) {
        const bool used = look <= count;
        if (set)
            if (TFLEintrag *e = set->Find(QString::fromLatin1(m_keyStem) + QString::number(look)))
                e->SaveEnabled = used;
        TEEEintrag *row = m_rows[std::size_t(look)];
        // True only when the row's state is wrong, so an unchanged count causes no rearranging.
        if (row && row->isHidden() == used) {
            row->setHidden(!used);
            moved = true;
        }
    }
    if (moved)
        TPropertyEditor::ArrangeRows(m_listing);
}

QString NameSourceCaption(const QString &denom, const QString &source, bool showName,
                          bool showSource)
{
    const bool n = showName && !denom.isEmpty();
    const bool s = showSource && !source.isEmpty();
    if (n && s)
        return denom + u'=' + source;
    if (n)
        return denom;
    if (s)
        return u'=' + source;
    return {};
}
