/*
 * Fills an ImagingSources table with the functions above install() and hands it over, so the image
 * strip reaches the devices only through that table. Local devices go through bridge, which picks
 * a class by driver name, then preparePatient and nativeEvent. Romexis has its own path: a started
 * bridge is a child of the strip and replaces the earlier one, while romexisImage works with a
 * temporary one.
 */
#include "client/src/xray/xraysources.h"
#include "client/src/xray/dicom3dsubmissiondialog.h"
#include "client/src/xray/xraypoller.h"
#include "client/src/xray/xraypollermanagerwidget.h"

#include "client/src/xray/drivermodel.h"
#include "client/src/xray/fimet.h"
#include "client/src/xray/htwain.h"
#include "client/src/xray/picturessettings.h"
#include "client/src/xray/planmeca.h"
#include "client/src/xray/romexis.h"
#include "client/src/kit/notifier.h"
#include "client/src/settings/settings.h"

#include <QPointer>
#include <QWidget>

namespace {

// The newest TWAIN bridge: the source answers through the window of the strip that enabled it.
QPointer<HTwain> &newestTwain()
{
    static QPointer<HTwain> bridge;
    return bridge;
}

// Each row of the driver model gives one device: column 0 holds its name, column 1 its settings as
// a hash, copied here into the map that bridge later receives.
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

// The driver name must match exactly, case included; an unknown or absent one gives null. The
// parent owns the bridge made.
XRay *bridge(const QVariantMap &device, QObject *parent)
{
    const QString driver = device.value(QStringLiteral("driver")).toString();
    if (driver == QLatin1String("Fimet"))
        return new Fimet(device, parent);
    if (driver == QLatin1String("Planmeca"))
        return new Planmeca(device, parent);
    if (driver == QLatin1String("PlanmecaUI"))
        return new PlanmecaUI(device, parent);
    if (driver == QLatin1String("Twain")) {
        auto *twain = new HTwain(device, parent);
        newestTwain() = twain;
        return twain;
    }
    return nullptr;
}

void preparePatient(XRay *bridge, const Data::Patient &patient)
{
    // The cast gives null for the other bridge classes and for a null bridge, so the call does
    // nothing for them.
    if (auto *capture = qobject_cast<PlanmecaUI *>(bridge)) {
        const QByteArray code = patient.patientCode();
        // The code ends at its first zero byte: "AB12\0\0" is passed as "AB12". Without a zero
        // byte indexOf gives -1 and the whole code is used.
        const int zero = code.indexOf('\0');
        capture->setPatient(patient.firstName(), patient.lastName(), zero < 0 ? code : code.left(zero),
                            patient.birthDate().toString(QStringLiteral("dd.MM.yyyy")).toLatin1());
    }
}

QVariantMap romexisSettings()
{
    Settings settings;
    QVariantMap values;
    settings.beginGroup(QStringLiteral("Romexis"));
    // Inside the group the keys come without their prefix. It is put back so that the bridge gets
    // full names such as "Romexis/romexisPath", the form romexisAvailable reads.
    for (const QString &key : settings.childKeys())
        values.insert(QStringLiteral("Romexis/") + key, settings.value(key));
    return values;
}

bool romexisAvailable()
{
    // The group is asked about only when a path is set.
    return !Settings().value(QStringLiteral("Romexis/romexisPath")).toString().isEmpty()
           && isGroupEnabled(QStringLiteral("Romexis"));
}

// Cuts the code at its first zero byte as preparePatient does, but writes the birth date without
// dots: 5 March 1980 becomes "19800305" here and "05.03.1980" there.
void openPatient(Romexis *romexis, const Data::Patient &patient, bool withImages)
{
    const QByteArray code = patient.patientCode();
    const int zero = code.indexOf('\0');
    romexis->openPatient(patient.firstName(), patient.lastName(), QString::fromLatin1(zero < 0 ? code : code.left(zero)),
                         patient.birthDate().toString(QStringLiteral("yyyyMMdd")),
                         patient.gender() == 2 ? QStringLiteral("M") : QStringLiteral("F"), withImages);
}

void dropRomexis(QWidget *strip)
{
    // Deletion waits for the event loop, so an earlier bridge may still exist when startRomexis
    // makes the new one; the search runs before that, so the new one is not caught.
    for (Romexis *earlier : strip->findChildren<Romexis *>())
        earlier->deleteLater();
}

// A started bridge, the strip's only one; null after the warning when Romexis cannot be reached.
Romexis *startRomexis(QWidget *strip)
{
    dropRomexis(strip);
    auto *romexis = new Romexis(romexisSettings(), strip);
    // The error text is read before the failed bridge is given up, and callers need only test for
    // null.
    if (!romexis->start()) {
        Notifier::warning(strip, QObject::tr("Seadme aktiveerimine"), romexis->errorText());
        romexis->deleteLater();
        return nullptr;
    }
    return romexis;
}

// The user takes pictures in Romexis: it shows the patient, added or brought up to date there.
void openRomexis(QWidget *strip, const Data::Patient &patient)
{
    if (Romexis *romexis = startRomexis(strip))
        openPatient(romexis, patient, false);
}

// The overviews stay with the bridge, which removes them when the strip goes or asks again.
void romexisImages(QWidget *strip, const Data::Patient &patient, const std::function<void(const Data::Image &)> &add)
{
    Romexis *romexis = startRomexis(strip);
    if (!romexis)
        return;
    // Connected before the patient is opened, so that images reported during that call are not
    // lost. The lambda holds its own copy of add, which therefore outlives this function.
    QObject::connect(romexis, &Romexis::newItem, strip, [add](const Data::Image &image) { add(image); });
    openPatient(romexis, patient, true);
}

bool romexisImage(QWidget *strip, const Data::Patient &patient, const Data::Image &image, Data::Image *full)
{
    // Lives on the stack and goes at return. The strip's started bridge is not dropped, so the
    // overviews it holds stay in place.
    Romexis romexis(romexisSettings(), strip);
    openPatient(&romexis, patient, false);
    if (!romexis.errorText().isEmpty()) {
        Notifier::warning(strip, QObject::tr("Seadme aktiveerimine"), romexis.errorText());
        return false;
    }
    *full = romexis.getImage(image);
    // Getting back the path that was passed in counts as failure, since no other picture was
    // obtained. *full has been written by then, so callers must go by the result.
    return !full->imagePath().isEmpty() && full->imagePath() != image.imagePath();
}

bool nativeEvent(QWidget *strip, void *message)
{
    HTwain *twain = newestTwain();
    // Only the strip that owns the newest bridge may pass messages to it. Once that bridge is
    // deleted the pointer is null and the message is reported as not handled.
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
    sources.preparePatient = preparePatient;
    sources.openRomexis = openRomexis;
    sources.romexisAvailable = romexisAvailable;
    sources.romexisImages = romexisImages;
    sources.dropRomexis = dropRomexis;
    sources.romexisImage = romexisImage;
    sources.settingsDialog = [](QWidget *parent) {
        auto *dialog = new PicturesSettings(parent);
        return dialog->exec() == QDialog::Accepted;
    };
    sources.watchFolder = [](const QString &folder, uint patientId, uint appointId, int clinicId, bool only3dFiles,
                             const QMap<quint8, Data::Tooth *> &teeth) {
        XRayPollerManagerWidget *manager = XRayPollerManagerWidget::instance();
        // The panel is the parent, so the poller does not go with the strip. It polls every 1000
        // ms.
        auto *poller = new XRayPoller(folder, 1000, patientId, appointId, uint(clinicId), teeth, manager);
        // After a refusal the new poller is already due for deletion and must not be started.
        if (!manager->addPoller(poller))
            return;
        // Set before polling starts, so that the first poll already follows the filter.
        poller->setOnly3dFiles(only3dFiles);
        poller->startPolling();
    };
    sources.upload3d = [](const Data::Patient &patient, uint appointId, QWidget *parent) {
        auto *window = new Dicom3DSubmissionDialog(patient, appointId, parent);
        // show() returns at once and nothing here keeps the pointer, so the window has to delete
        // itself on closing.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowFlag(Qt::Window);
        window->show();
        window->raise();
        window->activateWindow();
    };
    ImagingSources::install(sources);
}
