#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// The client's log goes to the standard output and, but for a few noisy texts, to the practice
// server's log of the clients (request 163).
namespace Diagnostics {

using Writer = std::function<void(const QVariant &request)>;

// Where the messages go to the server; null while there is no link (start-up, shut-down).
void setWriter(const Writer &writer);
Writer writer();
bool isSuppressed(const QString &text);
// Qt's message handler: every line with its card data masked (`CardMask::forLog`).
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);
// Whether the bridge to an X-ray device is enabled on this workstation.
bool isXrayDeviceEnabled(const QString &name);
// "[XRayDevices] Kodak=false Romexis=false ...".
QString xrayDevicesLine();

} // namespace Diagnostics
