#pragma once
// The pictures of the main window's buttons, drawn here (our own artwork): the file buttons of
// the title row, the about button and the arrows of the manual commands.
#include <QImage>
#include <QSize>

enum class TAppPicture {
    New,
    Open,
    SaveAs,
    Save,
    About,
    Connect,
    Disconnect,
    Erase,
    Add,
    Tool,
    Undo,
    Redo
};

// A picture of size on a transparent background.
QImage AppPicture(TAppPicture which, QSize size = QSize(27, 27));
// A named built-in picture ("eingang", "ausgang4") drawn centred on a transparent face of size;
// the pictures' own $DDDDDD background is left out.
QImage ManualCommandPicture(const QString &name, QSize size);
