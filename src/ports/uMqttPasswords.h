#pragma once
// Where an MQTT port's password comes from: the environment variable QUELVI_MQTT_PASSWORD, or
// what the user typed on the interface page or when asked at connect. Typed passwords stay in
// this process's memory until it ends (across opening another project) and are never written
// anywhere.
#include <QString>
#include <functional>
#include <optional>

inline constexpr char MqttPasswordVariable[] = "QUELVI_MQTT_PASSWORD";

// The account a password belongs to: user, broker and port.
QString MqttAccount(const QString &user, const QString &host, int port);
// True when the environment supplies the password (it then wins over a typed one).
bool MqttPasswordFromEnvironment();
// The environment's password, else the one typed for account, else empty. Any thread.
QString MqttPassword(const QString &account);
// What the user typed for account; an empty text forgets it. Any thread.
void RememberMqttPassword(const QString &account, const QString &password);

// Asks the user for account's password at connect; nothing when cancelled.
using TMqttPasswordPrompt = std::function<std::optional<QString>(const QString &account)>;
// Installed by the window (empty: none). Without one a missing password is not asked for.
void SetMqttPasswordPrompt(TMqttPasswordPrompt prompt);
// User-interface thread. Nothing when no prompt is installed or the user cancelled.
std::optional<QString> AskMqttPassword(const QString &account);
bool CanAskMqttPassword();
