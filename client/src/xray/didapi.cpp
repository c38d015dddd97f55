/*
 * Binds two device libraries at run time and hides each behind an abstract class, Didapi for the
 * single device calls and DidapiUi for one capture call. Each load() first asks a factory, if one
 * was set, and otherwise resolves the functions from the library that the machine settings name.
 * The caller gets either an object whose function pointers are all filled in or a null pointer, so
 * the forwarding methods call without checking.
 */
#include "client/src/xray/didapi.h"

#include "client/src/settings/settings.h"

#include <QDir>
#include <QLibrary>

#include <cwchar>

namespace {

// A static inside a function is built on first use, so setFactory works regardless of the order in
// which other files' statics are built. The reference lets setFactory and load share one object.
std::function<std::unique_ptr<Didapi>()> &didapiFactory()
{
    static std::function<std::unique_ptr<Didapi>()> made;
    return made;
}

std::function<std::unique_ptr<DidapiUi>()> &didapiUiFactory()
{
    static std::function<std::unique_ptr<DidapiUi>()> made;
    return made;
}

// Only an absolute path the machine's administrator set: never a bare name for the library search
// to resolve, nor the user's own settings.
QString libraryPath(const char *key)
{
    // A missing setting and a relative path such as "lib/x.dll" both give an empty string, on
    // which the loaders give up.
    const QString path = SettingsSystem().value(QLatin1String(key)).toString();
    return QDir::isAbsolutePath(path) ? path : QString();
}

extern "C" {
using Initialize = short (*)(short *);
using InquireDevices = short (*)(short, char *, short *, short *, short *, short *, short *);
using ShortCall = short (*)(short);
using GetSetParams = short (*)(short, void *);
using SetDparam = short (*)(short, double);
using DidInquireImage = short (*)(short, short, short, short *, short *, short *, short *, short *, short *);
using GetDeviceStatus = short (*)(short *);
using DidCall = short (*)();
using SaveImage = short (*)(const char *, short *, short);
using CaptureImage = short (*)(short, short, short, short, short, const char *, short, const char *, const wchar_t *,
                               const wchar_t *, const char *, void *);
}

// The pointers start out null and are filled by Didapi::load, which hands the object out only when
// every one was resolved.
class LibraryDidapi : public Didapi
{
public:
    DidCall exitCall = nullptr;
    DidCall finishGrabbingCall = nullptr;
    GetDeviceStatus getDeviceStatusCall = nullptr;
    ShortCall initGrabbingCall = nullptr;
    Initialize initializeCall = nullptr;
    InquireDevices inquireDevicesCall = nullptr;
    DidInquireImage inquireImageCall = nullptr;
    SaveImage saveImageCall = nullptr;
    ShortCall selectDeviceCall = nullptr;
    SetDparam setDparamCall = nullptr;
    ShortCall patientSelectedCall = nullptr;
    GetSetParams getSetParamsCall = nullptr;

    short initialize(short *handle) override { return initializeCall(handle); }
    short inquireDevices(short index, char *buffer, short *type) override
    {
        // The library function takes four more output pointers; they need somewhere to point, and
        // their values are dropped.
        short a = 0, b = 0, c = 0, d = 0;
        return inquireDevicesCall(index, buffer, type, &a, &b, &c, &d);
    }
    short selectDevice(short index) override { return selectDeviceCall(index); }
    short patientSelected(short selected) override { return patientSelectedCall(selected); }
    // No length is passed along, so the caller must provide a block as large as the library
    // expects for the mode.
    short getSetParams(short mode, char *block) override { return getSetParamsCall(mode, block); }
    short setDparam(short number, double value) override { return setDparamCall(number, value); }
    short inquireImage(short calibration, short *valueA, short *valueB, short *imageKind) override
    {
        short c = 0, d = 0, e = 0;
        // The three local outputs stand between valueB and imageKind in the argument list. All are
        // short pointers, so the compiler would not notice a swap.
        return inquireImageCall(-1, -1, calibration, valueA, valueB, &c, &d, &e, imageKind);
    }
    short initGrabbing(short calibration) override { return initGrabbingCall(calibration); }
    short getDeviceStatus(short *value) override { return getDeviceStatusCall(value); }
    short finishGrabbing() override { return finishGrabbingCall(); }
    short saveImage(const QByteArray &path) override
    {
        short out = 0;
        return saveImageCall(path.constData(), &out, 3);
    }
    short exit() override { return exitCall(); }
};

class LibraryDidapiUi : public DidapiUi
{
public:
    explicit LibraryDidapiUi(const QString &path)
        : library(path)
    {
    }
    // After the unload the capture pointer may lead nowhere, so the object must outlive any call
    // made through it.
    ~LibraryDidapiUi() override { library.unload(); }

    short captureImage(short deviceKind, const QByteArray &path, const QByteArray &personalCode,
                       const QString &firstName, const QString &lastName, const QByteArray &birthDate,
                       char *block) override
    {
        // The wide strings are held in locals so that the pointers from c_str() stay valid
        // throughout the call.
        const std::wstring first = firstName.toStdWString();
        const std::wstring last = lastName.toStdWString();
        return capture(1, deviceKind, 8, 3, 95, path.constData(), 1, personalCode.constData(), first.c_str(),
                       last.c_str(), birthDate.constData(), block);
    }

    QLibrary library;
    CaptureImage capture = nullptr;
};

} // namespace

Didapi::~Didapi() = default;

std::unique_ptr<Didapi> Didapi::load()
{
    // A factory replaces the settings and the library altogether, and its result is returned as it
    // is, null included.
    if (didapiFactory())
        return didapiFactory()();
    const QString path = libraryPath("Planmeca/didapiLibrary");
    if (path.isEmpty())
        return nullptr;
    // This object goes away when load returns, but QLibrary's destructor does not unload the
    // library, so the resolved pointers stay valid.
    QLibrary library(path);
    auto didapi = std::make_unique<LibraryDidapi>();
    const auto resolve = [&library](auto &call, const char *name) {
        // decltype(call) is a reference type here, DidCall& for exitCall, and the cast needs the
        // plain pointer type. resolve() loads the library at the first call and gives null when
        // that fails.
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(library.resolve(name));
        return call != nullptr;
    };
    // The first name not found ends the chain, and the partly filled object is destroyed.
    if (!resolve(didapi->exitCall, "DIDAPI_exit") || !resolve(didapi->finishGrabbingCall, "DIDAPI_finish_grabbing")
        || !resolve(didapi->getDeviceStatusCall, "DIDAPI_get_device_status")
        || !resolve(didapi->initGrabbingCall, "DIDAPI_init_grabbing")
        || !resolve(didapi->initializeCall, "DIDAPI_initialize")
        || !resolve(didapi->inquireDevicesCall, "DIDAPI_inquire_devices")
        || !resolve(didapi->inquireImageCall, "DIDAPI_inquire_image")
        || !resolve(didapi->saveImageCall, "DIDAPI_save_image")
        || !resolve(didapi->selectDeviceCall, "DIDAPI_select_device")
        || !resolve(didapi->setDparamCall, "DIDAPI_set_Dparam")
        || !resolve(didapi->patientSelectedCall, "DIDAPI_patient_selected")
        || !resolve(didapi->getSetParamsCall, "DIDAPI_get_set_params"))
        return nullptr;
    return didapi;
}

void Didapi::setFactory(std::function<std::unique_ptr<Didapi>()> factory)
{
    // Applies to later loads only; an empty function brings back loading from the library.
    didapiFactory() = std::move(factory);
}

DidapiUi::~DidapiUi() = default;

// Gives null on failure and then writes the reason to error, which may itself be null. On success
// error is left unchanged, so the caller should judge by the returned pointer.
std::unique_ptr<DidapiUi> DidapiUi::load(QString *error)
{
    if (didapiUiFactory()) {
        auto made = didapiUiFactory()();
        if (!made && error)
            *error = QStringLiteral("didapiUI");
        return made;
    }
    const QString path = libraryPath("Planmeca/didapiUiLibrary");
    if (path.isEmpty()) {
        if (error)
            *error = QObject::tr("the machine setting Planmeca/didapiUiLibrary names no library");
        return nullptr;
    }
    // The object is made before resolving because it owns the library that the function comes
    // from.
    auto ui = std::make_unique<LibraryDidapiUi>(path);
    ui->capture = reinterpret_cast<CaptureImage>(ui->library.resolve("DUI_capture_image_Ex2"));
    if (!ui->capture) {
        // The text must be fetched before the return, which destroys the object together with its
        // library.
        if (error)
            *error = ui->library.errorString();
        return nullptr;
    }
    return ui;
}

void DidapiUi::setFactory(std::function<std::unique_ptr<DidapiUi>()> factory)
{
    didapiUiFactory() = std::move(factory);
}
