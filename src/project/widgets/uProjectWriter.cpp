/*
 * Writes the project's sections through a loader that must be inside SaveTo, skipping general
 * settings without a definition and sheets without a run sheet.
 */
#include "uProjectWriter.h"

#include "uFLItem.h"
#include "uFileLoader.h"
#include "uPortSections.h"
#include "uSettings.h"
#include "uRunSheet.h"

void WriteProject(TFileLoad &loader)
{
    if (const TFLSet *general = loader.FindSet(QString::fromLatin1(GeneralSection)))
        loader.SaveSet(general, general->GetTarget());
    SavePortSections(loader);
    if (TRunSheet *host = RunSheet())
        host->SaveSheets(loader);
}
