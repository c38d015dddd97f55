#pragma once

// Planmeca's device libraries as the Planmeca bridges call them: "Didapi" (the device itself) and
// "didapiUI" (the vendor's capture dialog). Each is loaded only from the absolute path of a
// machine setting ("Planmeca/didapiLibrary", "Planmeca/didapiUiLibrary"); without it there is none.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class Didapi
{
public:
    virtual ~Didapi();

    virtual short initialize(short *handle) = 0;
    // A 300-byte buffer; the first out-value is the device type.
    virtual short inquireDevices(short index, char *buffer, short *type) = 0;
    virtual short selectDevice(short index) = 0;
    virtual short patientSelected(short selected) = 0;
    // Mode 2 reads the 60-byte block, 3 writes it.
    virtual short getSetParams(short mode, char *block) = 0;
    virtual short setDparam(short number, double value) = 0;
    virtual short inquireImage(short calibration, short *valueA, short *valueB, short *imageKind) = 0;
    virtual short initGrabbing(short calibration) = 0;
    virtual short getDeviceStatus(short *value) = 0;
    virtual short finishGrabbing() = 0;
    virtual short saveImage(const QByteArray &path) = 0;
    virtual short exit() = 0;

    // Null when no library is configured or one of its entry points is missing.
    static std::unique_ptr<Didapi> load();
    static void setFactory(std::function<std::unique_ptr<Didapi>()> factory);
};

class DidapiUi
{
public:
    virtual ~DidapiUi();

    // Runs the vendor's capture dialog; 1 when the image was saved to the path.
    virtual short captureImage(short deviceKind, const QByteArray &path, const QByteArray &personalCode,
                               const QString &firstName, const QString &lastName, const QByteArray &birthDate,
                               char *block) = 0;

    // Null with the reason in `error` when no library can be loaded.
    static std::unique_ptr<DidapiUi> load(QString *error);
    static void setFactory(std::function<std::unique_ptr<DidapiUi>()> factory);
};
