/*
 * Adds the property rows of the instrument base and binds its file keys, as free functions that
 * act at once instead of storing declarations. The row functions go through the Add functions of
 * the row classes, the key functions through the binder they are given. The caller's order of
 * calls therefore decides the order of rows and keys.
 */
#include "uQVSharedSettings.h"

#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uPropertyEditor.h"
#include "uQVControls.h"

using E = TQVElement;

TEEEIntPaar *AddGeometryRows()
{
    // The pointer to this row is dropped; only the size row goes back to the caller.
    TEEEIntPaar::Add(QStringLiteral("Position"), QStringLiteral("X ="), QStringLiteral("Y ="),
                     EEBind<E>(&E::Left, &E::SetLeft), EEBind<E>(&E::Top, &E::SetTop));
    return TEEEIntPaar::Add(QStringLiteral("Abmaße"), QStringLiteral("Breite"),
                            QStringLiteral("Höhe"), EEBind<E>(&E::Width, &E::SetWidth),
                            EEBind<E>(&E::Height, &E::SetHeight));
}

void AddBckGndColorRow()
{
    TEEEFarbe::Add(QStringLiteral("Hintergrundfarbe"),
                   EEBind<E>(&E::GetBckGndColor, &E::SetBckGndColor));
}

void AddFrameLineRows()
{
    TEEEFarbe::Add(QStringLiteral("Rahmenfarbe"), EEBind<E>(&E::FrameColor, &E::SetFrameColor));
    TEEEIntFeld::Add(QStringLiteral("Rahmenbreite"), EEBind<E>(&E::FrameWidth, &E::SetFrameWidth));
}

void AddFrameRows()
{
    AddBckGndColorRow();
    AddFrameLineRows();
}

// Binds the two texts only; the keys of their "Zeigen" switches are not bound here.
void BindNameKeys(TFLBinder<TQVElement> &b)
{
    b.String(QStringLiteral("denom"), &E::Denom, &E::SetDenom);
    b.String(QStringLiteral("source"), &E::GetSource, &E::SetSource);
}

void BindGeometryKeys(TFLBinder<TQVElement> &b)
{
    b.IntXY(QStringLiteral("position"), &E::Left, &E::SetLeft, &E::Top, &E::SetTop);
    b.IntXY(QStringLiteral("size"), &E::Width, &E::SetWidth, &E::Height, &E::SetHeight);
}

void BindBckGndColorKey(TFLBinder<TQVElement> &b)
{
    b.Color(QStringLiteral("bckGndColor"), &E::GetBckGndColor, &E::SetBckGndColor);
}

void BindFrameLineKeys(TFLBinder<TQVElement> &b)
{
    b.Color(QStringLiteral("frameColor"), &E::FrameColor, &E::SetFrameColor);
    b.Integer(QStringLiteral("framewidth"), &E::FrameWidth, &E::SetFrameWidth);
}

void BindFrameKeys(TFLBinder<TQVElement> &b)
{
    // Background before frame, the same order in which AddFrameRows adds the rows.
    BindBckGndColorKey(b);
    BindFrameLineKeys(b);
}
