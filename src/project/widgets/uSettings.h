#pragma once
// TSettings: the general settings every project carries (section "QVGENERAL"). It keeps no
// data of its own: its accessors read and write the main window's check boxes and the console
// view through the hooks the main window installs.
#include <functional>

class TFileLoad;
class TFLEintrag;
class TFLSet;

inline constexpr char GeneralSection[] = "QVGENERAL";

class TSettings
{
public:
    struct THooks
    {
        std::function<bool()> CompileStateShown;
        std::function<void(bool)> SetCompileStateShown;
        std::function<bool()> ConsoleActive;
        std::function<void(bool)> SetConsoleActive;
        std::function<void(bool)> ShowAutoReconnect; // the check box follows the setting
    };

    explicit TSettings(THooks hooks) : m_hooks(std::move(hooks)) {}

    bool ShowCompileState() const;
    void SetShowCompileState(bool on);
    bool ConsoleActive() const;
    void SetConsoleActive(bool on);
    // "Automatisch neu verbinden". Its key is written only while it is on, so a project that
    // does not use it keeps the bytes older files have; opening a file turns it off first
    // (ResetForOpen), so a file without the key opens with it off.
    bool AutoReconnect() const;
    void SetAutoReconnect(bool on);
    void ResetForOpen() { SetAutoReconnect(false); }

    // Registers "QVGENERAL" on loader with settings as its one target.
    static TFLSet *FLInit(TFileLoad &loader, TSettings *settings);

private:
    THooks m_hooks;
    TFLEintrag *m_autoReconnectEntry = nullptr;
};
