/*
 * Stores the identifier as a dynamic property on the instrument itself, so no separate table has
 * to follow its lifetime.
 */
#include "uInstrumentId.h"

#include "uQVControls.h"
#include "uSheetList.h"

#include <QRandomGenerator>

namespace {
const char *const IdProperty = "qvInstrumentId";

uint32_t NextId()
{
    // The set lowest bit rules out a random start of 0.
    static uint32_t next = QRandomGenerator::global()->generate() | 1u;
    uint32_t id = next++;
    // After 0xFFFFFFFF the counter wraps to 0, which is skipped, so 1 comes next.
    if (id == 0)
        id = next++;
    return id;
}
} // namespace

uint32_t InstrumentId(TQVElement *e)
{
    const QVariant v = e->property(IdProperty);
    if (v.isValid())
        return v.toUInt();
    const uint32_t id = NextId();
    e->setProperty(IdProperty, id);
    return id;
}

void SetInstrumentId(TQVElement *e, uint32_t id)
{
    e->setProperty(IdProperty, id);
}

TQVElement *FindInstrument(const TSheetList &sheets, uint32_t id)
{
    for (TSheet *s : sheets.Sheets())
        for (TQVElement *e : s->Elements()) {
            // Read directly, since InstrumentId() would number every instrument the search passes.
            const QVariant v = e->property(IdProperty);
            if (!e->IsSubElement && v.isValid() && v.toUInt() == id)
                return e;
        }
    return nullptr;
}
