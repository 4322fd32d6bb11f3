/*
 * Runs a modal masked input box and returns what was typed, or nothing unless the box was
 * accepted.
 */
#include "uMqttPasswordDialog.h"

#include <QInputDialog>
#include <QLineEdit>

std::optional<QString> AskMqttPasswordDialog(QWidget *parent, const QString &account)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MqttPasswordDialog"));
    dialog.setWindowTitle(QStringLiteral("MQTT-Passwort"));
    dialog.setLabelText(QString::fromUtf8("Passwort für %1\n(bleibt nur bis zum Programmende im "
                                          "Speicher und wird nirgends gespeichert):")
                            .arg(account));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("Anmelden"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Confirming an empty field still yields a value, an empty string, so a caller can tell it
    // from cancelling.
    return dialog.textValue();
}
