#pragma once
// TSettings: the general settings every project carries (section "QVGENERAL"). It keeps no
// data of its own: its accessors read and write the main window's check boxes and the console
// view through the hooks the main window installs.
#include <functional>

class TFileLoad;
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
    };

    explicit TSettings(THooks hooks) : m_hooks(std::move(hooks)) {}

    bool ShowCompileState() const;
    void SetShowCompileState(bool on);
    bool ConsoleActive() const;
    void SetConsoleActive(bool on);

    // Registers "QVGENERAL" on loader with settings as its one target.
    static TFLSet *FLInit(TFileLoad &loader, TSettings *settings);

private:
    THooks m_hooks;
};
