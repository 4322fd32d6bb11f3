#pragma once
// The property rows and project-file keys that every instrument class binds to the accessors of
// the instrument base. Each class calls them where its own list places them; the finer pieces
// serve the classes that put other rows between them.
#include "uFLBind.h"

class TQVElement;
class TEEEIntPaar;

// Rows "Position" (X =, Y =) and "Abmaße" (Breite, Höhe); returns the size row, for kinds
// whose size follows other settings.
TEEEIntPaar *AddGeometryRows();
// Row "Hintergrundfarbe".
void AddBckGndColorRow();
// Rows "Rahmenfarbe" and "Rahmenbreite".
void AddFrameLineRows();
// Rows "Hintergrundfarbe", "Rahmenfarbe" and "Rahmenbreite".
void AddFrameRows();

// Keys "position" and "size".
void BindGeometryKeys(TFLBinder<TQVElement> &b);
// Key "bckGndColor".
void BindBckGndColorKey(TFLBinder<TQVElement> &b);
// Keys "frameColor" and "framewidth".
void BindFrameLineKeys(TFLBinder<TQVElement> &b);
// Keys "bckGndColor", "frameColor" and "framewidth".
void BindFrameKeys(TFLBinder<TQVElement> &b);
