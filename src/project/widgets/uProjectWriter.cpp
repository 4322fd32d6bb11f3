#include "uProjectWriter.h"

#include "uFLItem.h"
#include "uFileLoader.h"
#include "uQVControls.h"
#include "uSettings.h"
#include "uSheetList.h"

void WriteProject(TFileLoad &loader)
{
    if (const TFLSet *general = loader.FindSet(QString::fromLatin1(GeneralSection)))
        loader.SaveSet(general, general->GetTarget());
    loader.SavePorts();
    TSheetList *sheets = SheetList();
    if (!sheets)
        return;
    const TFLSet *sheetSet = loader.FindSet(QStringLiteral("QVSHEET"));
    for (TSheet *sheet : sheets->Sheets()) {
        // Without a sheet section the instruments still land on the sheet being read.
        if (sheetSet)
            loader.SaveSet(sheetSet, TFLItem::Of<TSheet>(sheet));
        for (TQVElement *e : sheet->Elements()) {
            if (e->IsSubElement)
                continue;
            loader.SaveSet(e->QVFileLoadSet, TFLItem::Of<TQVElement>(e));
        }
    }
}
