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
inline constexpr char MsgUnsaved[] =
    "Das Projekt wurde geändert.\nSollen die Änderungen gespeichert werden?";
// The buttons of the question, in German whether or not Qt's own translations are installed.
inline constexpr char CaptionSave[] = "Speichern";
inline constexpr char CaptionDiscard[] = "Verwerfen";
inline constexpr char CaptionCancel[] = "Abbrechen";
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
    // Whether the project holds changes that are not saved.
    virtual bool ProjectModified() { return false; }
    // The project as it is now counts as saved (after a save, an open, a new project).
    virtual void ProjectSaved() {}
};

enum class TUnsavedAnswer { Save, Discard, Cancel };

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
    // Asked before unsaved changes would be lost.
    std::function<TUnsavedAnswer(const QString &text)> AskUnsaved;
};

class TFileHandling
{
public:
    // startDir: the dialogs' initial directory. parent: the dialogs' parent window.
    TFileHandling(TFileLoad &loader, TFileHost &host, QString startDir, QWidget *parent = nullptr);

    // New and Open first ask whether unsaved changes are to be saved.
    void NewClick();
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    // Open without the dialog (also the file given on the command line). False when the file
    // is no project or cannot be read; the user has been told.
    bool OpenFile(const QString &fileName);
    // Before unsaved changes would be lost: asks "Speichern", "Verwerfen" or "Abbrechen" when
    // there are any. True when the caller may go on: nothing to lose, saved, or discarded.
    bool MayDiscardChanges();

    // The title for a project file; "Quelvi" without one. A changed project has an asterisk
    // after the name.
    static QString TitleFor(const QString &fileName, const QString &projectDir,
                            bool modified = false);
    void UpdateTitle();

    TFileDialogs Dialogs;
    // Writes the project body to device; tests may replace it to make a write fail.
    std::function<bool(TFileLoad &, QIODevice &)> WriteBody;
    // Runs before a file is read: settings whose key a file may lack go back to their default.
    std::function<void()> BeforeLoad;

private:
    // New without the question.
    void NewProject();
    // Writes FileName through a temporary file committed only when complete; a complete write
    // makes the project count as saved.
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
