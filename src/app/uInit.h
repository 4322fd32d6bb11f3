#pragma once
// Start-up: builds the program's single instances into the main window in their fixed order
// and wires them. SecondInit runs once when the application first becomes idle.
#include <QStringList>

class TMainForm;

void Init(TMainForm &form);
void SecondInit(TMainForm &form);
// A project file named as the first argument after the program opens as with "Öffnen" once the
// window is up.
void OpenFromCommandLine(TMainForm &form, const QStringList &args);
