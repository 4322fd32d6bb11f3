#pragma once
// The question for an MQTT password at connect, when neither the environment nor the port's
// page supplies one: a masked field, its answer kept only in memory.
#include <QString>
#include <optional>

class QWidget;

// Modal over parent; nothing when cancelled.
std::optional<QString> AskMqttPasswordDialog(QWidget *parent, const QString &account);
