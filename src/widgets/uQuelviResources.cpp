#include "uQuelviResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterPictures()
{
    Q_INIT_RESOURCE(quelvi);
}

void InitQuelviResources()
{
    static const bool done = (RegisterPictures(), true);
    (void)done;
}
