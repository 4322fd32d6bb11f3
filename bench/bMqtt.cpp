// End-to-end reception through a local MQTT broker: a publisher sends frames (1 or 50 in each
// message, QoS 0 or 1) through the broker to an MQTT port's own thread, the framing and Decode.
// The same run measures what the broker delivers to a plain subscriber that does nothing with
// the messages (the ceiling), and states the port's rate as a share of it.
#include "BenchSmoke.h"
#include "BenchTerminal.h"
#include "MqttBroker.h"
#include "MqttPeer.h"
#include "uDependencies.h"
#include "uFormulaBase.h"
#include "uMqttPort.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <mosquitto.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Counts every value Decode hands to the element that shows channel 5.
class TCountSink : public TFormulaBase
{
public:
    void SetValue(double) override { Count.fetch_add(1, std::memory_order_release); }
    std::atomic<long> Count{0};
};

// The ceiling: a subscriber that only counts what arrives, on a network loop of its own.
class TPlainSubscriber
{
public:
    TPlainSubscriber()
    {
        mosquitto_lib_init();
        m_client = mosquitto_new(nullptr, true, this);
        mosquitto_message_callback_set(m_client, [](mosquitto *, void *self, const mosquitto_message *) {
            static_cast<TPlainSubscriber *>(self)->Count.fetch_add(1, std::memory_order_release);
        });
        mosquitto_threaded_set(m_client, true);
    }
    ~TPlainSubscriber()
    {
        m_stop.store(true);
        mosquitto_disconnect(m_client);
        if (m_loop.joinable())
            m_loop.join();
        mosquitto_destroy(m_client);
    }
    bool Open(int port, const QByteArray &topic, int qos)
    {
        if (mosquitto_connect(m_client, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS ||
            mosquitto_subscribe(m_client, nullptr, topic.constData(), qos) != MOSQ_ERR_SUCCESS)
            return false;
        // The library's own loop thread would do; one of ours keeps thread checkers able to follow.
        m_loop = std::thread([this] {
            while (!m_stop.load() && mosquitto_loop(m_client, 100, 1) == MOSQ_ERR_SUCCESS) {
            }
        });
        return true;
    }
    std::atomic<long> Count{0};

private:
    mosquitto *m_client = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_loop;
};

// Waits until count reaches target; gives up once it has not moved for a while (QoS 0 may
// lose). Returns when the last one came.
Clock::time_point WaitForCount(const std::function<long()> &count, long target)
{
    long seen = count();
    auto last = Clock::now();
    while (seen < target && Clock::now() - last < 3s) {
        std::this_thread::sleep_for(200us);
        const long now = count();
        if (now != seen) {
            seen = now;
            last = Clock::now();
        }
    }
    return last;
}

// Publishes a marker until the subscriber shows it has its subscription in place.
bool Subscribed(TMqttPeer &publisher, const QByteArray &topic, const std::function<long()> &count)
{
    const auto deadline = Clock::now() + 10s;
    while (count() == 0) {
        if (Clock::now() > deadline)
            return false;
        publisher.Publish(topic, "#6F1;", 0);
        std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(20ms); // markers still on their way arrive before the run
    return true;
}

// Publishes messages of framesPerMessage frames each; returns the time taken until the
// subscriber counted them all, and how many it counted.
std::pair<double, long> Run(TMqttPeer &publisher, const QByteArray &topic, int messages,
                            int framesPerMessage, int qos, const std::function<long()> &count,
                            long perMessage)
{
    QByteArray payload;
    for (int i = 0; i < framesPerMessage; ++i)
        payload += "#5F" + QByteArray::number(i) + ";";
    const long before = count();
    const long target = before + long(messages) * perMessage;
    const auto start = Clock::now();
    for (int i = 0; i < messages; ++i)
        publisher.Publish(topic, payload, qos);
    const auto end = WaitForCount(count, target);
    return {std::chrono::duration<double>(end - start).count(), count() - before};
}

void BM_MqttEndToEnd(benchmark::State &state)
{
    const int framesPerMessage = int(state.range(0));
    const int qos = int(state.range(1));
    if (!TMqttBroker::Installed()) {
        state.SkipWithError("mosquitto is not installed (tools/install-deps.sh installs it)");
        return;
    }
    TMqttBroker broker;
    if (!broker.Start()) {
        state.SkipWithError(qPrintable(broker.Error()));
        return;
    }
    TBenchTerminal term;
    SetTerminal(&term);
    TCountSink sink;
    sink.Source = QStringLiteral("#5");
    TElementLists elements;
    elements.Sheets = {{&sink}};
    SetElementSource(&elements);
    CompileAll();
    const auto cleanup = qScopeGuard([] {
        TQVPort::DeleteAll();
        SetElementSource(nullptr);
        SetTerminal(nullptr);
    });

    auto *port = new TMqttPort; // the port list owns it
    port->SetHost(QStringLiteral("127.0.0.1"));
    port->SetBrokerPort(broker.Port());
    port->SetSubscribe(QStringLiteral("bench/quelvi"));
    port->SetQos(qos);
    port->Connect();
    while (port->Opening())
        std::this_thread::sleep_for(1ms);
    port->FinishOpening();
    if (!port->Connected) {
        state.SkipWithError(qPrintable(port->ErrorText()));
        return;
    }
    port->StartReceive();
    TPlainSubscriber plain;
    TMqttPeer publisher("bench-publisher");
    if (!plain.Open(broker.Port(), "bench/plain", qos) || !publisher.Connect(broker.Port())) {
        state.SkipWithError("the plain clients did not connect");
        return;
    }
    const auto decoded = [&] { return sink.Count.load(std::memory_order_acquire); };
    const auto plainCount = [&] { return plain.Count.load(std::memory_order_acquire); };
    const auto frames = [&] { return long(port->FramesReceived()); };
    if (!Subscribed(publisher, "bench/quelvi", frames) || !Subscribed(publisher, "bench/plain", plainCount)) {
        state.SkipWithError("no subscription came through");
        return;
    }

    // Half a second or more per run at 50 frames a message too: shorter runs vary by half.
    const int messages = BenchLoad(framesPerMessage == 1 ? 20000 : 10000, 4);
    long sent = 0, got = 0;
    double quelviSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto [ps, pn] = Run(publisher, "bench/plain", messages, framesPerMessage, qos,
                                  plainCount, 1);
        const auto [qs, qn] = Run(publisher, "bench/quelvi", messages, framesPerMessage, qos,
                                  decoded, framesPerMessage);
        (void)pn;
        plainSeconds += ps;
        quelviSeconds += qs;
        sent += long(messages) * framesPerMessage;
        got += qn;
        state.SetIterationTime(qs);
    }
    const double quelviRate = got / quelviSeconds;
    const double plainRate = double(sent) / plainSeconds;
    state.counters["frames_per_s"] = quelviRate;
    state.counters["ceiling_frames_per_s"] = plainRate;
    state.counters["share_pct"] = 100.0 * quelviRate / plainRate;
    state.counters["lost"] = double(sent - got);
}
BENCHMARK(BM_MqttEndToEnd)
    ->ArgsProduct({{1, 50}, {0, 1}})
    ->Iterations(BenchIterations(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
