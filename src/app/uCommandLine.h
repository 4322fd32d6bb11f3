#pragma once
// The program's command line: the project to open, the options that answer and end at once
// (--version, --help), and how the program starts (--connect, --fullscreen, --sheet NAME,
// --replay CAPTURE with --speed N).
// Parsing prints nothing and ends nothing, so main decides and tests see the outcome; new
// options are added here.
#include <QString>
#include <QStringList>

struct TCommandLine
{
    bool Exit = false; // print Output and Error, then end with ExitCode instead of starting
    int ExitCode = 0;
    QString Output;          // for standard output
    QString Error;           // for standard error
    QString ProjectFile;     // opened once the window is up; empty: none
    bool Connect = false;    // connect (in "Ausführen") once the project is open
    bool FullScreen = false; // the window fills the screen
    QString Sheet;           // the sheet to show, by its tab's caption; empty: the first
    QString Replay;          // a capture to replay instead of connecting; empty: none
    int Speed = 1;           // of the replay: 1, 2, 5, 10, or 0 for as fast as possible
};

// Exit code of a project that cannot be opened or a sheet it does not have.
inline constexpr int StartFailure = 1;

// arguments as the program received them, its own name first. Needs no application object:
// --version reports the application's name and version, which may be set before one exists.
TCommandLine ParseCommandLine(const QStringList &arguments);
