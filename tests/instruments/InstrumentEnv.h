/*
 * Builds the surroundings for instrument tests: the constructor registers the terminal and the
 * sheet list, then puts an 800 by 600 sheet on a host widget and makes it current. A port created
 * beside it collects the texts in Sent instead of transmitting them. The destructor goes the other
 * way, widgets first and registrations last.
 */
#pragma once
// A terminal, a sheet list with one current sheet, and a recording port: the world an
// instrument lives in, without a main window.
#include "uPorts.h"
#include "WiredTerminal.h"
#include "uQVConvert.h"
#include "uSheetList.h"
#include "uTerminal.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class TRecordingPort : public TQVPort
{
public:
    TRecordingPort() { EnterList(); }
    std::vector<QString> Sent;
    void Connect() override
    {
        Connected = true;
        TQVPort::Connect();
    }
    void Disconnect() override { Connected = false; }
    void StartReceive() override {}
    bool Send(const QString &text) override
    {
        Sent.push_back(text);
        return true;
    }
};

class TInstrumentEnv
{
public:
    explicit TInstrumentEnv(QChar separator = u',')
    {
        SetDecimalSeparator(separator);
        SetTerminal(&Term);
        SetSheetList(&Sheets);
        Host = std::make_unique<QWidget>();
        Host->resize(800, 600);
        Sheet = new TSheet(Host.get());
        Sheet->resize(800, 600);
        Sheets.AddSheet(Sheet);
        Sheets.SetCurrentSheet(Sheet);
    }
    ~TInstrumentEnv()
    {
        // The sheet was created with Host as its parent and goes here, while the terminal and the
        // sheet list are still registered.
        Host.reset();
        SetSheetList(nullptr);
        SetTerminal(nullptr);
    }
    TInstrumentEnv(const TInstrumentEnv &) = delete;
    TInstrumentEnv &operator=(const TInstrumentEnv &) = delete;

    TWiredTerminal Term;
    TSheetList Sheets;
    std::unique_ptr<QWidget> Host;
    TSheet *Sheet = nullptr;
};
