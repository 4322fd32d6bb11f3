#pragma once
// What the command line asks of the program once its window is set up: the project to open,
// the sheet to show, connecting, full screen.
#include "uCommandLine.h"

#include <QString>

class TMainForm;

// Opens the project, shows the sheet and starts connecting, in that order. False with error
// set (one line, German, naming the file or sheet) when the project cannot be opened or has no
// such sheet; nothing is shown to the user then, the caller reports it and ends.
bool ApplyStartOptions(TMainForm &form, const TCommandLine &options, QString &error);

// Shows the window as the options ask (full screen or as designed).
void ShowMainWindow(TMainForm &form, const TCommandLine &options);

// For the tests of the real program: once the connection has settled, writes the window
// state, the mode, the sheet shown and the connection status into the file the environment
// variable QUELVI_START_REPORT names (nothing when it is not set).
void ReportStartWhenSettled(TMainForm &form);
