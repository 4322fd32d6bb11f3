/*
 * Looks a password up by account, first in the environment and then in a table that lives as long
 * as the process. The table is locked for use from several threads; the prompt beside it is not,
 * so it must stay on the user-interface thread.
 */
#include "uMqttPasswords.h"

#include <QHash>
#include <mutex>

namespace {
struct TTypedPasswords
{
    std::mutex Lock; // guards Entries
    QHash<QString, QString> Entries;
    TMqttPasswordPrompt Prompt; // user-interface thread only
};
TTypedPasswords &Typed()
{
    static TTypedPasswords typed;
    return typed;
}
} // namespace

QString MqttAccount(const QString &user, const QString &host, int port)
{
    // User "user", host " broker " and port 1883 give "user@broker:1883"; trimming keeps stray
    // spaces from making a second account.
    return user + u'@' + host.trimmed() + u':' + QString::number(port);
}

bool MqttPasswordFromEnvironment() { return qEnvironmentVariableIsSet(MqttPasswordVariable); }

QString MqttPassword(const QString &account)
{
    // A variable that is set but empty counts too: the result is then empty, even if a password
    // was typed.
    if (MqttPasswordFromEnvironment())
        return qEnvironmentVariable(MqttPasswordVariable);
    TTypedPasswords &t = Typed();
    std::lock_guard<std::mutex> lock(t.Lock);
    return t.Entries.value(account);
}

void RememberMqttPassword(const QString &account, const QString &password)
{
    TTypedPasswords &t = Typed();
    std::lock_guard<std::mutex> lock(t.Lock);
    if (password.isEmpty())
        t.Entries.remove(account);
    else
        t.Entries.insert(account, password);
}

void SetMqttPasswordPrompt(TMqttPasswordPrompt prompt) { Typed().Prompt = std::move(prompt); }

bool CanAskMqttPassword() { return bool(Typed().Prompt); }

std::optional<QString> AskMqttPassword(const QString &account)
{
    // A copy: the dialog runs an event loop, in which the window could install another.
    const TMqttPasswordPrompt prompt = Typed().Prompt;
    if (!prompt)
        return std::nullopt;
    return prompt(account);
}
