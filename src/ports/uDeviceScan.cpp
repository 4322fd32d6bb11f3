/*
 * Answers which serial devices and local addresses this machine has, and finds a known serial
 * device again, by its USB identity or by its path. The system scan keeps no state, so one shared
 * instance serves every caller.
 */
#include "uDeviceScan.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>

namespace {
class TSystemScan final : public TDeviceScan
{
public:
    std::vector<TSerialDevice> SerialDevices() const override { return TComPort::Devices(); }
    bool HasLocalAddress(const QString &ip) const override
    {
        QHostAddress address;
        // Text that is not a numeric address, such as a host name, counts as present.
        if (!address.setAddress(ip.trimmed()))
            return true;
        if (address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 ||
            address.isLoopback())
            return true;
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            if (a.isEqual(address, QHostAddress::TolerantConversion))
                return true;
        return false;
    }
};

// The file a path leads to; the path itself where it leads nowhere (the device is gone).
QString Resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}
} // namespace

const TDeviceScan &TDeviceScan::System()
{
    static const TSystemScan scan;
    return scan;
}

TSerialIdentity TSerialIdentity::Of(const TSerialDevice &device)
{
    return {device.SerialNumber, device.VendorId, device.ProductId};
}

bool TSerialIdentity::Matches(const TSerialDevice &device) const
{
    if (!Known())
        return false;
    const bool idsKnown = VendorId != 0 && device.VendorId != 0;
    const bool idsAgree = VendorId == device.VendorId && ProductId == device.ProductId;
    // A serial number must be equal, and the ids can only veto it when both sides have them.
    // Without one, vendor and product decide, so two boards of the same model both match.
    if (!SerialNumber.isEmpty())
        return device.SerialNumber == SerialNumber && (!idsKnown || idsAgree);
    return VendorId != 0 && idsAgree;
}

const TSerialDevice *FindDevice(const std::vector<TSerialDevice> &devices, const QString &location)
{
    // Both sides are resolved, so a link to /dev/ttyUSB0 finds the device listed under that name.
    // The result points into the caller's vector.
    const QString wanted = Resolved(location);
    for (const TSerialDevice &d : devices)
        if (d.Location == location || Resolved(d.Location) == wanted)
            return &d;
    return nullptr;
}
