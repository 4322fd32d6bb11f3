#pragma once
// The program's command line: the project to open, and the options that answer and end at once
// (--version, --help). Parsing prints nothing and ends nothing, so main decides and tests see
// the outcome; new options are added here.
#include <QString>
#include <QStringList>

struct TCommandLine
{
    bool Exit = false; // print Output and Error, then end with ExitCode instead of starting
    int ExitCode = 0;
    QString Output;      // for standard output
    QString Error;       // for standard error
    QString ProjectFile; // opened once the window is up; empty: none
};

// arguments as the program received them, its own name first. Needs no application object:
// --version reports the application's name and version, which may be set before one exists.
TCommandLine ParseCommandLine(const QStringList &arguments);
