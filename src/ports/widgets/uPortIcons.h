#pragma once
// The interface icons "44x12_COM", "44x12_UDP" and "44x12_MQTT", drawn at run time.
#include <QPixmap>
#include <QString>

// A 44 by 12 picture for a known name; a null pixmap otherwise.
QPixmap PortIcon(const QString &name);
