#pragma once
// The "Mitschnitt" group of the "Ausführen" page: the capture toggle while connected, and the
// replay of a capture instead of connecting, with its pause, speed, position and loop.
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QSlider;
class QToolButton;
class TCaptureWriter;
struct TFileDialogs;
class TReplay;
class TTerminal;

class TCaptureBar : public QWidget
{
    Q_OBJECT
public:
    // What the bar needs of the window: the project's file, and the file commands' dialogs
    // and message box (looked up when used, so that tests may replace them).
    struct THooks
    {
        std::function<QString()> ProjectFile;
        TFileDialogs *Dialogs = nullptr;
    };

    explicit TCaptureBar(QWidget *parent = nullptr);
    // Once the window's single instances exist.
    void Attach(TTerminal &terminal, TCaptureWriter &writer, TReplay &replay, THooks hooks);

    QToolButton *ButtonCapture;   // "Mitschnitt": on while capturing
    QAction *ActionCaptureAs;     // in the button's menu: capture under a name of the user's
    QToolButton *ButtonReplay;    // "Wiedergabe": on while a replay runs
    QToolButton *ButtonPause;     // "Pause"
    QComboBox *SpeedBox;          // "1x" … "10x", "max."
    QSlider *Position;            // in tenths of a second
    QCheckBox *CheckLoop;         // "Schleife"

    // The capture's default file: beside the project (or in the working folder without one),
    // named after it with the date and time.
    static QString DefaultCapturePath(const QString &projectFile, const QDateTime &when);
    static constexpr const char *FileFilter = "Mitschnitte (*.txt);;Alle Dateien (*)";

    // Starts capturing into path (the default when empty); false, with a message, when the
    // file cannot be created or nothing is connected.
    bool StartCapture(const QString &path = QString());
    void StopCapture();
    // Replays the capture at path at speed (0: as fast as possible). False, with why, when it
    // is not a capture or cannot start; nothing else changes then.
    bool StartReplay(const QString &path, int speed, QString &why);
    // Buttons follow the connection and the replay; a capture ends with the connection.
    void UpdateState();

private:
    void CaptureToggled(bool on);
    void CaptureAsClicked();
    void ReplayToggled(bool on);
    void ShowProgress();
    void Tell(const QString &text);
    // Stops the running capture and says what went wrong with it, if anything.
    void EndCapture();

    TTerminal *m_terminal = nullptr;
    TCaptureWriter *m_writer = nullptr;
    TReplay *m_replay = nullptr;
    THooks m_hooks;
    bool m_updating = false; // buttons set by the code, not the user
};
