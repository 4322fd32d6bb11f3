#pragma once
// What the machine has now: the serial devices present and the addresses of its network
// interfaces. The reconnection asks it while a device is away; tests put a machine of their
// own in its place.
#include "uComPort.h"

#include <QString>
#include <vector>

class TDeviceScan
{
public:
    virtual ~TDeviceScan() = default;
    virtual std::vector<TSerialDevice> SerialDevices() const = 0;
    // True when ip (as the user typed it) is an address of this machine, or one that any
    // address covers ("0.0.0.0", "::"); text that is no address counts as present, since
    // there is nothing to compare.
    virtual bool HasLocalAddress(const QString &ip) const = 0;

    // The machine this program runs on.
    static const TDeviceScan &System();
};

// Who a serial device is, as far as it tells: its serial number, else its vendor and product
// id. A device without either (a built-in port, a pseudo-terminal) is known by its path alone.
struct TSerialIdentity
{
    QString SerialNumber;
    uint16_t VendorId = 0;
    uint16_t ProductId = 0;

    static TSerialIdentity Of(const TSerialDevice &device);
    bool Known() const { return !SerialNumber.isEmpty() || VendorId != 0; }
    // The same device: the serial numbers agree where one is known (and the ids, where both
    // sides have them); otherwise vendor and product id agree.
    bool Matches(const TSerialDevice &device) const;
};

// The entry of devices that location opens (compared through symbolic links), or null.
const TSerialDevice *FindDevice(const std::vector<TSerialDevice> &devices, const QString &location);
