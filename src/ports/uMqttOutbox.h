#pragma once
// Messages on their way to the broker. Any thread hands a message over without waiting; the
// port's input/output thread, woken through a descriptor in its poll set, takes them and gives
// them to the MQTT client there, so that the client is only ever used on that thread. Bounded:
// while the broker is away or slower than the senders, memory stops at CapacityBytes and
// further messages are refused whole.
#include "uMqttPayload.h"
#include "uPorts.h"

#include <deque>
#include <mutex>
#include <vector>

class TMqttOutbox
{
public:
    static constexpr qsizetype CapacityBytes = 256 * 1024;

    TMqttOutbox(); // opens the wake-up descriptor
    ~TMqttOutbox();
    TMqttOutbox(const TMqttOutbox &) = delete;
    TMqttOutbox &operator=(const TMqttOutbox &) = delete;

    int WakeFd() const { return m_wakeFd; }
    // Any thread: None when every message was taken; otherwise none of them was (a batch is
    // taken or refused whole, so a relay never leaves half its frames behind).
    TSendRefusal Push(std::vector<TMqttMessage> &&messages);
    TSendRefusal Push(TMqttMessage &&message);
    // Any thread: the owner's poll returns at once.
    void Wake();
    // Owner: clears the wake-up.
    void ClearWake();
    // Owner: the oldest message, if any, moved out.
    bool Take(TMqttMessage &message);
    // Owner: a message it took but could not hand on goes back to the front.
    void PutBack(TMqttMessage &&message);
    // Owner: every waiting message is given up; returns how many.
    uint64_t DropAll();
    bool Empty() const;

private:
    static qsizetype Cost(const TMqttMessage &m) { return m.Topic.size() + m.Payload.size() + 16; }

    int m_wakeFd = -1;
    mutable std::mutex m_lock; // guards the queue and its byte count
    std::deque<TMqttMessage> m_queue;
    qsizetype m_bytes = 0;
};
