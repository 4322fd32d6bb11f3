#pragma once
// The property rows and project-file keys that every instrument class binds to the accessors of
// the instrument base. Each class calls them where its own list places them; the finer pieces
// serve the classes that put other rows between them.
#include "uEERows.h"
#include "uFLBind.h"

class TQVElement;
class TEEEIntPaar;

// Rows "Name" and "Signalausgang", each with its "Zeigen" switch, for an output class C with
// ShowName and ShowSource.
template <class C> void AddNameAndOutputRows()
{
    TEEEZeichenUAuswahl::Add(QStringLiteral("Name"), QStringLiteral("Zeigen"),
                             EEBind<C>(&C::Denom, &C::SetDenom),
                             EEBind<C>(&C::ShowName, &C::SetShowName));
    TEEEAusgangUAuswahl::Add(EEBind<C>(&C::GetSource, &C::SetSource),
                             EEBind<C>(&C::ShowSource, &C::SetShowSource));
}

// Rows "Position" (X =, Y =) and "Abmaße" (Breite, Höhe); returns the size row, for kinds
// whose size follows other settings.
TEEEIntPaar *AddGeometryRows();
// Row "Hintergrundfarbe".
void AddBckGndColorRow();
// Rows "Rahmenfarbe" and "Rahmenbreite".
void AddFrameLineRows();
// Rows "Hintergrundfarbe", "Rahmenfarbe" and "Rahmenbreite".
void AddFrameRows();

// Keys "denom" and "source".
void BindNameKeys(TFLBinder<TQVElement> &b);
// Keys "position" and "size".
void BindGeometryKeys(TFLBinder<TQVElement> &b);
// Key "bckGndColor".
void BindBckGndColorKey(TFLBinder<TQVElement> &b);
// Keys "frameColor" and "framewidth".
void BindFrameLineKeys(TFLBinder<TQVElement> &b);
// Keys "bckGndColor", "frameColor" and "framewidth".
void BindFrameKeys(TFLBinder<TQVElement> &b);
