#pragma once
// The property rows and project-file keys that every instrument class binds to the accessors of
// the instrument base. Each class calls them where its own list places them.
#include "uFLBind.h"

class TQVElement;

// Rows "Position" (X =, Y =) and "Abmaße" (Breite, Höhe).
void AddGeometryRows();
// Rows "Hintergrundfarbe", "Rahmenfarbe" and "Rahmenbreite".
void AddFrameRows();
// Keys "position" and "size".
void BindGeometryKeys(TFLBinder<TQVElement> &b);
// Keys "bckGndColor", "frameColor" and "framewidth".
void BindFrameKeys(TFLBinder<TQVElement> &b);
