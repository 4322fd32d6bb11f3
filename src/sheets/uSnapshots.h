#pragma once
// Taking the edit-mode snapshots of many instruments of one sheet at once. Each render of a
// widget first walks every widget of its window, so a snapshot taken on its own costs the size of
// the window, and a sheet full of instruments the square of it. Here the sheet is rendered once per
// layer of instruments that do not overlap, with everything else left out, and each snapshot is
// cut from its layer: the same pictures for a few walks.
#include <vector>

class TEditCompView;
class TSheet;

// Gives each snapshot its instrument's bounds and the picture of the instrument's shown part, as
// TEditCompView::Refresh does for one.
void TakeSnapshots(TSheet *sheet, const std::vector<TEditCompView *> &views);
