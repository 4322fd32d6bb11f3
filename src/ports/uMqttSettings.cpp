/*
 * Checks the settings from host to CA file and returns the first problem found as a German
 * sentence for the user.
 */
#include "uMqttSettings.h"

#include <QFileInfo>
#include <mosquitto.h>

QString TMqttSettings::Problem() const
{
    if (Host.trimmed().isEmpty())
        return QString::fromUtf8("Kein Broker angegeben.");
    if (Port < 1 || Port > 65535)
        return QString::fromUtf8("Port %1 des Brokers ist ungültig.").arg(Port);
    // The check runs on the topic really subscribed, including what ChannelSubscription makes of a
    // prefix; the prefix itself is tested for being empty.
    if (Subscribe.isEmpty() || mosquitto_sub_topic_check(Subscription().constData()) != MOSQ_ERR_SUCCESS)
        return QString::fromUtf8("Das Abo-Thema „%1“ ist ungültig (ein Platzhalter „#“ darf nur am "
                                 "Ende stehen, „+“ und „#“ nur allein zwischen „/“).")
            .arg(Subscribe);
    if (Publish.isEmpty() || mosquitto_pub_topic_check(Publish.toUtf8().constData()) != MOSQ_ERR_SUCCESS)
        return QString::fromUtf8("Das Sende-Thema „%1“ ist ungültig (keine Platzhalter „+“ oder "
                                 "„#“ beim Senden).")
            .arg(Publish);
    // With TLS off, a leftover path to a missing file does not block the connect.
    if (Tls && !CaFile.isEmpty()) {
        const QFileInfo ca(CaFile);
        if (!ca.isFile() || !ca.isReadable())
            return QString::fromUtf8("Die CA-Datei „%1“ kann nicht gelesen werden.").arg(CaFile);
    }
    return QString();
}
