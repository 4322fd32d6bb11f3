#include "uPortSections.h"

#include "uComPort.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uMqttPort.h"
#include "uUDPPort.h"

namespace {

// The keys both kinds write after their own.
void DeclareFilter(TFLBinder<TQVPort> &b)
{
    b.Bool("filterActive", &TQVPort::GetFilterActive, &TQVPort::SetFilterActive);
    b.IntXY("filterBounds", &TQVPort::GetFilterLow, &TQVPort::SetFilterLow,
            &TQVPort::GetFilterHigh, &TQVPort::SetFilterHigh);
}

// A new port of kind P for each section read; the port owns itself through the port list.
template <class P>
TFLSet::TTarget NewPort(TFileLoad &loader, const char *section)
{
    return [&loader, section] {
        auto *port = new P;
        port->FileSet = loader.FindSet(QString::fromLatin1(section));
        return TFLItem::Of<TQVPort>(port);
    };
}

} // namespace

void DeclarePortSections(TFileLoad &loader)
{
    {
        TFLBinder<TQVPort> b(loader.AddSet(ComPortSection, NewPort<TComPort>(loader, ComPortSection)));
        b.String("port", &TComPort::GetPort, &TComPort::SetPort);
        b.Integer("baudrate", &TComPort::GetBaudrate, &TComPort::SetBaudrate);
        b.Integer("databit", &TComPort::GetDatabit, &TComPort::SetDatabit);
        // One character; the first character of a read value counts, an empty one changes nothing.
        b.String(
            "parity",
            [](TQVPort *p) {
                auto *com = dynamic_cast<TComPort *>(p);
                return com ? QString(com->GetParity()) : QString();
            },
            [](TQVPort *p, const QString &v) {
                auto *com = dynamic_cast<TComPort *>(p);
                if (com && !v.isEmpty())
                    com->SetParity(v.front());
            });
        b.Integer("stopbit", &TComPort::GetStopbit, &TComPort::SetStopbit);
        DeclareFilter(b);
    }
    {
        TFLBinder<TQVPort> b(loader.AddSet(UDPPortSection, NewPort<TUDPPort>(loader, UDPPortSection)));
        b.String("ip", &TUDPPort::GetIp, &TUDPPort::SetIp);
        b.String("port", &TUDPPort::GetPort, &TUDPPort::SetPort);
        b.String("clientIp", &TUDPPort::GetClientIp, &TUDPPort::SetClientIp);
        b.String("clientPort", &TUDPPort::GetClientPort, &TUDPPort::SetClientPort);
        DeclareFilter(b);
    }
    {
        // No password key: the password never goes into a file.
        TFLBinder<TQVPort> b(loader.AddSet(MqttPortSection, NewPort<TMqttPort>(loader, MqttPortSection)));
        b.String("host", &TMqttPort::GetHost, &TMqttPort::SetHost);
        // TLS before the port: switching it moves the usual port, and the port read next wins.
        b.Bool("tls", &TMqttPort::GetTls, &TMqttPort::SetTls);
        b.Integer("port", &TMqttPort::GetBrokerPort, &TMqttPort::SetBrokerPort);
        b.String("caFile", &TMqttPort::GetCaFile, &TMqttPort::SetCaFile);
        b.String("clientId", &TMqttPort::GetClientId, &TMqttPort::SetClientId);
        b.String("user", &TMqttPort::GetUser, &TMqttPort::SetUser);
        b.String("subscribe", &TMqttPort::GetSubscribe, &TMqttPort::SetSubscribe);
        b.String("publish", &TMqttPort::GetPublish, &TMqttPort::SetPublish);
        b.Integer("payload", &TMqttPort::GetFormIndex, &TMqttPort::SetFormIndex);
        b.Integer("qos", &TMqttPort::GetQos, &TMqttPort::SetQos);
        b.Integer("keepAlive", &TMqttPort::GetKeepAlive, &TMqttPort::SetKeepAlive);
        DeclareFilter(b);
    }
}

void SavePortSections(TFileLoad &loader)
{
    for (TQVPort *port : TQVPort::PortList())
        loader.SaveSet(port->FileSet, TFLItem::Of<TQVPort>(port));
}
