/*
 * Replaces real input and output with counters and a list of texts, while a test steers the
 * outcome through canOpen and lost. Connected links the calls: Connect sets it, Send records only
 * while it holds, and Disconnect clears it.
 */
#pragma once
// A port kind of the tests' own: records what it is asked to do.
#include "uPorts.h"

#include <QStringList>
#include <functional>

class FakePort : public TQVPort
{
public:
    bool canOpen = true;
    bool lost = false;
    int connects = 0;
    int disconnects = 0;
    int starts = 0;
    QStringList sent;
    std::function<void()> onConnect; // runs at the end of each Connect

    FakePort()
    {
        CreatePortBox();
        EnterList();
    }
    ~FakePort() override { Disconnect(); }
    void Connect() override
    {
        ++connects;
        // Set before the base call and onConnect, so that both already see whether the port
        // opened.
        Connected = canOpen;
        TQVPort::Connect();
        if (onConnect)
            onConnect();
    }
    void Disconnect() override
    {
        // Counts only calls that end a connection; repeated ones leave the number alone.
        if (Connected)
            ++disconnects;
        Connected = false;
    }
    void StartReceive() override { ++starts; }
    bool IsLost() const override { return lost; }
    bool Send(const QString &text) override
    {
        if (Connected)
            sent << text;
        return Connected;
    }
};

class SpyPortBox : public TPortBox
{
public:
    bool visible = false;
    uint32_t colour = 0;
    void ShowIndicator(uint32_t c) override
    {
        visible = true;
        colour = c;
    }
    void HideIndicator() override { visible = false; }
};
