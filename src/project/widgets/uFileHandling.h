#pragma once
// TFileHandling: the file commands New, Open, Save and Save As with their dialogs, messages and
// the window title. What they do to the rest of the program goes through TFileHost, which the
// main window implements. The dialogs and message boxes are hooks so tests can answer them.
#include <QString>
#include <functional>
#include <optional>

class QIODevice;
class QWidget;
class TFileLoad;

inline constexpr char ProjectFilter[] = "Quelvi Projekt (*.zorp)";
inline constexpr char ProjectSuffix[] = "zorp";
inline constexpr char OpenTitle[] = "Öffnen";
inline constexpr char SaveTitle[] = "Speichern unter";
inline constexpr char MsgOpenFailed[] = "Fehler beim Öffnen der Datei.";
inline constexpr char MsgSaveFailed[] = "Fehler beim Speichern: Datei kann nicht geöffnet werden.";
inline constexpr int TitleNameLength = 32;

// What the file commands need from the main window.
class TFileHost
{
public:
    virtual ~TFileHost() = default;
    // New, steps up to the fresh first sheet: disconnect, clear selection and property panel,
    // remove every port, back to one empty sheet "Blatt 1".
    virtual void ClearProject() = 0;
    virtual void SelectEditMode() = 0;
    virtual void SelectFirstSheetTab() = 0;
    virtual void HideProperties() = 0;
    virtual void ShowLoadingCover(bool visible) = 0;
    virtual void SetTitle(const QString &title) = 0;
};

struct TFileDialogs
{
    // Each returns the chosen file, or nothing when cancelled.
    std::function<std::optional<QString>(const QString &title, const QString &dir,
                                         const QString &filter)>
        Open;
    std::function<std::optional<QString>(const QString &title, const QString &dir,
                                         const QString &filter, const QString &suffix)>
        Save;
    std::function<void(const QString &text)> Message;
};

class TFileHandling
{
public:
    // startDir: the dialogs' initial directory. parent: the dialogs' parent window.
    TFileHandling(TFileLoad &loader, TFileHost &host, QString startDir, QWidget *parent = nullptr);

    void NewClick();
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    // Open without the dialog (also the file given on the command line).
    void OpenFile(const QString &fileName);

    // The title for a project file; "Quelvi" without one.
    static QString TitleFor(const QString &fileName, const QString &projectDir);
    void UpdateTitle();

    TFileDialogs Dialogs;
    // Writes the project body to device; tests may replace it to make a write fail.
    std::function<bool(TFileLoad &, QIODevice &)> WriteBody;

private:
    // Writes FileName through a temporary file committed only when complete.
    bool WriteProjectFile();
    void Message(const QString &text);

    TFileLoad &m_loader;
    TFileHost &m_host;
    QString m_startDir;
    QWidget *m_parent;
};

// The single file commands object, installed at start-up.
TFileHandling *FileHandling();
void SetFileHandling(TFileHandling *handling);
