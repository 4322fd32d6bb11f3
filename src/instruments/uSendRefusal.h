#pragma once
// A send the user asked for was refused: besides the red activity marker, the reason goes to
// the status line, after the instrument's name, where the user is looking.
#include <QString>

class TQVElement;

void ShowSendRefusal(const TQVElement &e, const QString &reason);
