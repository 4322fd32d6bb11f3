/*
 * Runs a private mosquitto for a test out of a temporary directory that holds its configuration,
 * certificate, password file and stored messages. Start settles the port and hands over to Launch,
 * which writes the configuration, starts the process and polls the port until a connection
 * succeeds. Port and files outlive a stop, so a new start brings back the same broker for its
 * clients. Failures in these steps leave their reason in m_error. Beside it stand helpers that
 * find a free port or hold one that refuses connections.
 */
#include "MqttBroker.h"

#include "TestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <chrono>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The broker lives in sbin, which a user's search path may lack.
QString Program(const QString &name)
{
    // The user's search path wins; the fixed directories are tried only when it has no match. An
    // empty result means the program is not there.
    const QString inPath = QStandardPaths::findExecutable(name);
    if (!inPath.isEmpty())
        return inPath;
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                 QStringLiteral("/usr/bin")});
}

QString BrokerProgram() { return Program(QStringLiteral("mosquitto")); }

bool Accepts(int port)
{
    // SOCK_CLOEXEC keeps the descriptor out of programs started meanwhile, the broker among them.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On loopback a port without a listener refuses at once, so this is cheap enough to poll. No
    // MQTT is spoken; the connection is closed again directly.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0;
    ::close(fd);
    return ok;
}

bool RunTool(const QString &name, const QStringList &args, QString &error)
{
    const QString program = Program(name);
    testsupport::TChildProcess p;
    // An empty path is caught before Start is called, so a missing tool and a failed start give
    // the same message.
    if (program.isEmpty() || !p.Start(program, args)) {
        error = name + QStringLiteral(" cannot be started");
        return false;
    }
    if (p.WaitExit() != 0) {
        error = name + QStringLiteral(" failed (its messages are above)");
        return false;
    }
    return true;
}
} // namespace

int FreeTcpPort()
{
    // Binding with port 0 lets the kernel choose; getsockname then tells which port it was. The
    // port is free again after the close, so a caller must be ready to lose it. 0 means that a
    // step failed.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// Chooses a port as FreeTcpPort does but keeps the socket bound, which reserves it. If a step
// fails, Port() stays 0.
TRefusingTcpPort::TRefusingTcpPort() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0
        && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len) == 0)
        m_port = ntohs(sa.sin_port);
}

TRefusingTcpPort::~TRefusingTcpPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TMqttBroker::TMqttBroker(TOptions options) : m_options(std::move(options)) {}

// The broker has to end before m_dir is destroyed, because its files lie in that directory.
TMqttBroker::~TMqttBroker() { Stop(); }

// Looks for the broker only. Tls also needs openssl, and a User needs mosquitto_passwd; a lack of
// those shows at Start.
bool TMqttBroker::Installed() { return !BrokerProgram().isEmpty(); }

bool TMqttBroker::MakeCertificate()
{
    // A restart keeps the certificate, so clients that already loaded CaFile() can still verify
    // the broker.
    if (QFile::exists(CaFile()))
        return true;
    // Self-signed, so the same file serves as certificate and authority. The key has no
    // passphrase, since nobody could type one, and the alternative names cover both ways of
    // addressing the loopback host.
    return RunTool(QStringLiteral("openssl"),
                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                    QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                    QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("broker.key")),
                    QStringLiteral("-out"), CaFile()},
                   m_error);
}

bool TMqttBroker::MakePasswordFile()
{
    const QString file = m_dir.filePath(QStringLiteral("passwords"));
    if (QFile::exists(file))
        return true;
    // -b takes the password from the arguments instead of prompting; -c creates the file.
    return RunTool(QStringLiteral("mosquitto_passwd"),
                   {QStringLiteral("-b"), QStringLiteral("-c"), file, m_options.User,
                    m_options.Password},
                   m_error);
}

bool TMqttBroker::WriteConfig()
{
    QByteArray conf;
    // Started as root, the broker would drop to its own account, which cannot read this
    // directory; it stays the user who runs the tests.
    if (const passwd *me = ::getpwuid(::getuid()))
        conf += "user " + QByteArray(me->pw_name) + "\n";
    // The TLS lines below belong to the listener named before them, so this line comes first.
    conf += "listener " + QByteArray::number(m_port) + " 127.0.0.1\n";
    if (m_options.Tls) {
        if (!MakeCertificate())
            return false;
        conf += "certfile " + CaFile().toUtf8() + "\n";
        conf += "keyfile " + m_dir.filePath(QStringLiteral("broker.key")).toUtf8() + "\n";
    }
    if (!m_options.User.isEmpty()) {
        if (!MakePasswordFile())
            return false;
        conf += "allow_anonymous false\n";
        conf += "password_file " + m_dir.filePath(QStringLiteral("passwords")).toUtf8() + "\n";
    } else {
        // Said outright, because a broker with a configured listener may refuse anonymous clients
        // by default.
        conf += "allow_anonymous true\n";
    }
    // The store lives in m_dir: it survives Restart but not this object.
    if (m_options.Persistence) {
        conf += "persistence true\n";
        conf += "persistence_location " + m_dir.path().toUtf8() + "/\n";
    }
    // Nothing a test or benchmark sends may be dropped by the broker's own queue limits.
    conf += "max_queued_messages 0\nmax_queued_bytes 0\nmax_inflight_messages 0\n";
    conf += "log_dest stderr\nlog_type error\n";
    QFile f(m_dir.filePath(QStringLiteral("broker.conf")));
    // The write is buffered; f closes on return, so the file is complete before Launch starts the
    // broker.
    if (!f.open(QIODevice::WriteOnly) || f.write(conf) != conf.size()) {
        m_error = QStringLiteral("cannot write the broker configuration");
        return false;
    }
    return true;
}

bool TMqttBroker::Start()
{
    if (Running())
        return true;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    if (m_port != 0)
        return Launch(); // a restart keeps the port, as a real broker does
    // A free port may be taken by another program before the broker binds it: take another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt takes a new port, and Launch writes the configuration again to match. After
        // three failures m_port goes back to 0, so a later Start chooses afresh.
        m_port = FreeTcpPort();
        if (m_port != 0 && Launch())
            return true;
    }
    m_port = 0;
    return false;
}

bool TMqttBroker::Launch()
{
    if (!WriteConfig())
        return false;
    if (!m_process.Start(BrokerProgram(),
                         {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("broker.conf"))})) {
        m_error = QStringLiteral("mosquitto did not start");
        return false;
    }
    // Ready once it accepts a connection; a broker that exits (port taken) ends the wait.
    bool ready = false;
    const bool settled = testsupport::WaitFor(
        [&] {
            ready = Accepts(m_port);
            return ready || m_process.Ended();
        },
        std::chrono::seconds(10));
    // An accepted connection is not enough: if another program holds the port, it may have
    // answered while our broker ended.
    if (ready && !m_process.Ended())
        return true;
    // settled without success means the process ended; otherwise the ten seconds ran out.
    m_error = settled ? QStringLiteral("mosquitto ended at start")
                      : QStringLiteral("mosquitto does not listen on port %1").arg(m_port);
    m_process.Stop();
    return false;
}

// m_port stays set, which makes the next Start reuse it.
void TMqttBroker::Stop() { m_process.Stop(); }
