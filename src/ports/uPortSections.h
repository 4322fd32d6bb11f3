#pragma once
// The project-file sections of the port kinds. Every section read creates a new port with
// its defaults; the keys then overwrite them through the ports' setters.
class TFileLoad;

inline constexpr char ComPortSection[] = "QVCOMPORT";
inline constexpr char UDPPortSection[] = "QVUDPPORT";
// Files written before the MQTT port existed simply have no such section.
inline constexpr char MqttPortSection[] = "QVMQTTPORT";

// Registers "QVCOMPORT", "QVUDPPORT" then "QVMQTTPORT" on loader; called once at start-up.
void DeclarePortSections(TFileLoad &loader);
// Writes the section of every port, in port list order.
void SavePortSections(TFileLoad &loader);
