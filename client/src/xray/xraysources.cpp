#include "client/src/xray/xraysources.h"

#include "client/src/xray/drivermodel.h"
#include "client/src/xray/fimet.h"
#include "client/src/xray/htwain.h"
#include "client/src/xray/picturessettings.h"
#include "client/src/xray/planmeca.h"

#include <QPointer>
#include <QWidget>

namespace {

// The newest TWAIN bridge: the source answers through the window of the strip that enabled it.
QPointer<HTwain> &newestTwain()
{
    static QPointer<HTwain> bridge;
    return bridge;
}

QList<ImagingDevice> devices()
{
    DriverModel model;
    QList<ImagingDevice> list;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVariantHash entry = model.index(row, 1).data(Qt::EditRole).toHash();
        QVariantMap settings;
        for (auto it = entry.cbegin(); it != entry.cend(); ++it)
            settings.insert(it.key(), it.value());
        list.append({model.index(row, 0).data().toString(), settings});
    }
    return list;
}

XRay *bridge(const QVariantMap &device, QObject *parent)
{
    const QString driver = device.value(QStringLiteral("driver")).toString();
    if (driver == QLatin1String("Fimet"))
        return new Fimet(device, parent);
    if (driver == QLatin1String("Planmeca"))
        return new Planmeca(device, parent);
    if (driver == QLatin1String("Twain")) {
        auto *twain = new HTwain(device, parent);
        newestTwain() = twain;
        return twain;
    }
    return nullptr;
}

bool nativeEvent(QWidget *strip, void *message)
{
    HTwain *twain = newestTwain();
    return twain && twain->parent() == strip && twain->processEvent(message);
}

} // namespace

void XRaySources::install()
{
    ImagingSources sources;
    sources.devices = devices;
    sources.submitDevices = [] {
        DriverModel model;
        model.submit();
    };
    sources.bridge = bridge;
    sources.nativeEvent = nativeEvent;
    sources.settingsDialog = [](QWidget *parent) {
        auto *dialog = new PicturesSettings(parent);
        return dialog->exec() == QDialog::Accepted;
    };
    ImagingSources::install(sources);
}
