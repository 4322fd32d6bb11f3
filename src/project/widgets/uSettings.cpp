#include "uSettings.h"

#include "uFLBind.h"
#include "uFileLoader.h"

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

TFLSet *TSettings::FLInit(TFileLoad &loader, TSettings *settings)
{
    TFLSet *set = loader.AddSet(QString::fromLatin1(GeneralSection),
                                [settings] { return TFLItem::Of<TSettings>(settings); });
    TFLBinder<TSettings> b(set);
    b.Bool(QStringLiteral("showCompileState"), &TSettings::ShowCompileState,
           &TSettings::SetShowCompileState);
    b.Bool(QStringLiteral("consoleActive"), &TSettings::ConsoleActive,
           &TSettings::SetConsoleActive);
    return set;
}
