#pragma once
// Start-up: builds the program's single instances into the main window in their fixed order
// and wires them. SecondInit runs once when the application first becomes idle.
#include <QString>

class TMainForm;

void Init(TMainForm &form);
void SecondInit(TMainForm &form);
// The project file named on the command line opens as with "Öffnen" once the window is up; an
// empty name opens nothing.
void OpenFromCommandLine(TMainForm &form, const QString &file);
