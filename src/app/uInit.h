#pragma once
// Start-up: builds the program's single instances into the main window in their fixed order
// and wires them. SecondInit runs once when the application first becomes idle.
#include <QString>

class TMainForm;

void Init(TMainForm &form);
void SecondInit(TMainForm &form);
