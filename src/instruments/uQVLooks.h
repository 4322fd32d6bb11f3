#pragma once
// Instruments that show one of up to ten prepared looks (the LED's colours, the picture
// display's pictures): which look a value picks, and the property rows and file entries of the
// looks, which follow the number of looks in use.
#include "uQVLimits.h"

#include <QPointer>
#include <QString>
#include <array>

class TEEEintrag;
class TEEListing;

// The smallest whole number n >= 0 with n > v - 0.000001, at most count: 0 for anything up to
// 0, 1 for 1, 2 for 1.2. NaN picks 0.
int ChooseLook(double v, int count);
// A count from a row or a file brought into 1..MaxLooks.
int ClampLookCount(int n);

// The rows of looks 1 to MaxLooks in one listing and the keys of their file entries. Apply shows
// and enables exactly the looks in use: look 1 always, looks 2..count shown, the rest hidden
// and left out of the file. Listings and sections are class-level, so this is too.
class TLookRows
{
public:
    // keyStem: the entries' keys are keyStem followed by the look number, in section.
    TLookRows(const char *section, const char *keyStem) : m_section(section), m_keyStem(keyStem) {}

    // The listing being built gets the row of one look.
    void SetRow(int look, TEEEintrag *row);
    void Apply(int count) const;

private:
    const char *m_section;
    const char *m_keyStem;
    QPointer<TEEListing> m_listing;
    std::array<QPointer<TEEEintrag>, MaxLooks + 1> m_rows; // by look number; 0 unused
};

// "Name=Formel", "Name", "=Formel" or nothing, as the name and formula are switched on and
// not empty.
QString NameSourceCaption(const QString &denom, const QString &source, bool showName,
                          bool showSource);
