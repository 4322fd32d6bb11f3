#pragma once
// A real MQTT broker for tests and benchmarks: the system's mosquitto, started on 127.0.0.1 and
// a free port with a configuration written here (optionally TLS with a certificate made here,
// a password file, persistence), stopped when the object goes.
#include "ChildProcess.h"

#include <QString>
#include <QTemporaryDir>

class TMqttBroker
{
public:
    struct TOptions
    {
        bool Tls = false;
        // A user with this password; anonymous clients are then refused.
        QString User;
        QString Password;
        // Queued messages survive a restart.
        bool Persistence = false;
    };

    explicit TMqttBroker(TOptions options);
    TMqttBroker() : TMqttBroker(TOptions{}) {}
    ~TMqttBroker();
    TMqttBroker(const TMqttBroker &) = delete;
    TMqttBroker &operator=(const TMqttBroker &) = delete;

    // True when the broker program is installed.
    static bool Installed();
    // Starts it and waits until it accepts connections; false (Error says why) otherwise.
    bool Start();
    // Asks it to end (it saves what it persists) and waits for that.
    void Stop();
    bool Restart()
    {
        Stop();
        return Start();
    }
    bool Running() const { return m_process.Running(); }

    int Port() const { return m_port; }
    // The certificate the TLS listener presents; it is its own authority.
    QString CaFile() const { return m_dir.filePath(QStringLiteral("broker.crt")); }
    QString Error() const { return m_error; }

private:
    // Starts the broker on m_port and waits until it accepts connections.
    bool Launch();
    bool WriteConfig();
    bool MakeCertificate();
    bool MakePasswordFile();

    TOptions m_options;
    QTemporaryDir m_dir;
    int m_port = 0;
    testsupport::TChildProcess m_process;
    QString m_error;
};

// A free TCP port on 127.0.0.1 (nobody listens there at the moment of asking).
int FreeTcpPort();

// A port on 127.0.0.1 that refuses every connection while this object lives: bound, never
// listening, so that no other program can start listening there meanwhile.
class TRefusingTcpPort
{
public:
    TRefusingTcpPort();
    ~TRefusingTcpPort();
    TRefusingTcpPort(const TRefusingTcpPort &) = delete;
    TRefusingTcpPort &operator=(const TRefusingTcpPort &) = delete;
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};
