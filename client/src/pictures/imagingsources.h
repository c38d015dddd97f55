#pragma once

// What the strip takes of the imaging devices and bridges: the device list and its settings,
// the bridges that acquire a picture, the imaging settings dialog, the Kodak folder poller and
// the 3D upload window. The imaging-device area fills the registry once at start; what stays
// unset hides its buttons. The base of the bridges, `XRay`, lives here so that areas and tests
// can make bridges without the strip.

#include "client/src/kit/hooktable.h"
#include "data/records/image.h"
#include "data/records/patient.h"
#include "data/records/tooth.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

// One device bridge: constructed with its settings ("Group/key" names), started once; it reports
// progress and hands over the path of each acquired picture.
class XRay : public QObject
{
    Q_OBJECT

public:
    explicit XRay(const QVariantMap &settings, QObject *parent = nullptr);
    ~XRay() override;

    // Whether the bridge is ready; on failure errorText says why.
    virtual bool start() = 0;
    QString errorText() const { return m_errorText; }
    QVariantMap settings() const { return m_settings; }
    // Whether the bridge waits for its device's program now. The program's events run meanwhile;
    // the bridge, in use below the wait, may not be ended under it.
    virtual bool waiting() const { return false; }

signals:
    void message(const QString &text);
    void progress(int value);
    void range(int minimum, int maximum);
    void receivedImage(const QString &path);

public slots:
    virtual void canceled();

protected:
    void setErrorText(const QString &text) { m_errorText = text; }

private:
    QVariantMap m_settings;
    QString m_errorText;
};

struct ImagingDevice
{
    QString name;         // the button's text
    QVariantMap settings; // "driver", "type", "ui" and the bridge's own keys
};

struct ImagingSources : Wiring::Listed<ImagingSources>
{
    // The configured devices, in the order of their buttons.
    std::function<QList<ImagingDevice>()> devices;
    // Stores the device list back into the local settings.
    std::function<void()> submitDevices;
    // The bridge of a device's "driver"; null for a driver it does not know.
    std::function<XRay *(const QVariantMap &device, QObject *parent)> bridge;
    // Hands a new bridge the strip's current patient (a bridge whose device asks for the patient).
    std::function<void(XRay *bridge, const Data::Patient &patient)> preparePatient;
    // Opens the patient in the Romexis program (its button); false hides the button.
    std::function<void(QWidget *strip, const Data::Patient &patient)> openRomexis;
    std::function<bool()> romexisAvailable;
    // The patient's Romexis overview pictures, each handed to `add` (when the strip is shown and
    // the workstation asks for them).
    std::function<void(QWidget *strip, const Data::Patient &patient,
                       const std::function<void(const Data::Image &image)> &add)>
        romexisImages;
    // Ends the strip's Romexis bridges: a new image list is shown, whether or not it asks Romexis again.
    std::function<void(QWidget *strip)> dropRomexis;
    // The full picture of a Romexis overview, exported to a file: true with `full`'s image path set.
    std::function<bool(QWidget *strip, const Data::Patient &patient, const Data::Image &image, Data::Image *full)>
        romexisImage;
    // A native window message of a strip's window, for the newest TWAIN bridge of that strip;
    // true when the bridge took it.
    std::function<bool(QWidget *strip, void *message)> nativeEvent;
    // The imaging settings dialog, run modally; true when accepted.
    std::function<bool(QWidget *parent)> settingsDialog;
    // Watches a patient's Kodak folder for new pictures (one watcher per folder); its upload pages
    // start from the strip's teeth.
    std::function<void(const QString &folder, uint patientId, uint appointId, int clinicId, bool only3dFiles,
                       const QMap<quint8, Data::Tooth *> &teeth)>
        watchFolder;
    // Opens the 3D study upload window for a patient and a visit (0: none).
    std::function<void(const Data::Patient &patient, uint appointId, QWidget *parent)> upload3d;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("devices", devices);
        t.member("submitDevices", submitDevices);
        t.member("bridge", bridge);
        t.member("preparePatient", preparePatient);
        t.member("openRomexis", openRomexis);
        t.member("romexisAvailable", romexisAvailable);
        t.member("romexisImages", romexisImages);
        t.member("dropRomexis", dropRomexis);
        t.member("romexisImage", romexisImage);
        t.member("nativeEvent", nativeEvent);
        t.member("settingsDialog", settingsDialog);
        t.member("watchFolder", watchFolder);
        t.member("upload3d", upload3d);
        return t;
    }

    static const ImagingSources &installed();
    // Members left empty stay unset.
    static void install(const ImagingSources &sources);
    static void clear();

    // The local setting "<name>/enabled" when it exists; otherwise whether the local settings
    // have a group of that name.
    static bool isSourceEnabled(const QString &name);
};
