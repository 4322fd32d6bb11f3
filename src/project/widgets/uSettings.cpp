/*
 * Forwards the general settings to the installed hooks and to TQVPort, and registers them as a
 * section whose entries use these same accessors for reading and writing. With a hook unset, its
 * getter answers a fixed default and its setter does nothing. SetAutoReconnect also switches the
 * writing of its key, which works only after FLInit has stored the entry.
 */
#include "uSettings.h"

#include "uFLBind.h"
#include "uFileLoader.h"
#include "uPorts.h"

bool TSettings::ShowCompileState() const
{
    return m_hooks.CompileStateShown ? m_hooks.CompileStateShown() : true;
}

void TSettings::SetShowCompileState(bool on)
{
    if (m_hooks.SetCompileStateShown)
        m_hooks.SetCompileStateShown(on);
}

bool TSettings::ConsoleActive() const
{
    return m_hooks.ConsoleActive ? m_hooks.ConsoleActive() : false;
}

void TSettings::SetConsoleActive(bool on)
{
    if (m_hooks.SetConsoleActive)
        m_hooks.SetConsoleActive(on);
}

bool TSettings::AutoReconnect() const
{
    return TQVPort::AutoReconnect();
}

void TSettings::SetAutoReconnect(bool on)
{
    TQVPort::SetAutoReconnect(on);
    if (m_autoReconnectEntry)
        m_autoReconnectEntry->SaveEnabled = on;
    if (m_hooks.ShowAutoReconnect)
        m_hooks.ShowAutoReconnect(on);
}

TFLSet *TSettings::FLInit(TFileLoad &loader, TSettings *settings)
{
    TFLSet *set = loader.AddSet(QString::fromLatin1(GeneralSection),
                                [settings] { return TFLItem::Of<TSettings>(settings); });
    TFLBinder<TSettings> b(set);
    b.Bool(QStringLiteral("showCompileState"), &TSettings::ShowCompileState,
           &TSettings::SetShowCompileState);
    b.Bool(QStringLiteral("consoleActive"), &TSettings::ConsoleActive,
           &TSettings::SetConsoleActive);
    TFLEintrag *autoReconnect = b.Bool(QStringLiteral("autoReconnect"), &TSettings::AutoReconnect,
                                       &TSettings::SetAutoReconnect);
    if (settings) {
        settings->m_autoReconnectEntry = autoReconnect;
        // Add leaves SaveEnabled true, so the flag is matched to the current setting here;
        // otherwise the key would be written while off until the first SetAutoReconnect.
        autoReconnect->SaveEnabled = settings->AutoReconnect();
    }
    return set;
}
