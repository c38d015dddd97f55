/*
 * Opens a patient in Romexis through a dynamically loaded bridge library and passes the patient's
 * pictures on as files. PmBridge::load binds the library's C functions to a LibraryBridge; the
 * Romexis constructor keeps that bridge, or null with an error text. openPatient selects, inserts
 * or updates the patient, then either fills m_images from the library's records and has
 * exportOverviews write and announce the overviews, or asks for the Romexis window. An announced
 * image carries the id and format number with which getImage later fetches the full picture.
 */
#include "client/src/xray/romexis.h"

#include "client/src/pictures/imagemodel.h"
#include "client/src/settings/settings.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryFile>
#include <QtEndian>

namespace {

// Holds the replacement set by setFactory, shared with load. As a static inside a function it is
// constructed on first use, so a call made during static initialisation still finds it ready.
std::function<std::unique_ptr<PmBridge>(QString *)> &bridgeFactory()
{
    static std::function<std::unique_ptr<PmBridge>(QString *)> made;
    return made;
}

extern "C" {
using BridgeCall = quint16 (*)();
using SetUser = quint16 (*)(const char *, int);
using SelectPatient = quint16 (*)(const char16_t *, qint16 *);
using PatientCall = quint16 (*)(const char *, const char16_t *, const char16_t *, const char *, const char16_t *,
                                const char *);
using BridgeInquireImage = quint16 (*)(qint16, uchar *, qint16 *);
using OverviewById = quint16 (*)(quint32, quint32, const char *);
using ImageById = quint16 (*)(quint32, int, int, quint32, const char *);
}

// Forwards each call through a function pointer that stays null until PmBridge::load has resolved
// it. The methods don't test the pointers, so an instance may leave load only when all of them are
// set.
class LibraryBridge : public PmBridge
{
public:
    explicit LibraryBridge(const QString &path)
        : library(path)
    {
    }
    // After the unload the function pointers may no longer be called, so the bridge has to outlive
    // every call made through it.
    ~LibraryBridge() override { library.unload(); }

    quint16 getDbStatus() override { return dbStatus(); }
    quint16 setUser(const QByteArray &user, int mode) override { return user_(user.constData(), mode); }
    quint16 selectPatient(const QString &code, qint16 *count) override
    {
        return select(reinterpret_cast<const char16_t *>(code.utf16()), count);
    }
    quint16 insertPatient(const QByteArray &code, const QString &last, const QString &first, const QByteArray &birth,
                          const QByteArray &sex) override
    {
        return patient(insert, code, last, first, birth, sex);
    }
    quint16 updatePatient(const QByteArray &code, const QString &last, const QString &first, const QByteArray &birth,
                          const QByteArray &sex) override
    {
        return patient(update, code, last, first, birth, sex);
    }
    quint16 setWindowPlacement() override { return placement(); }
    quint16 inquireImage(qint16 index, uchar *record, qint16 *value) override { return inquire(index, record, value); }
    quint16 getOverviewImageById(quint32 id, quint32 format, const QByteArray &path) override
    {
        return overview(id, format, path.constData());
    }
    quint16 getImageById(quint32 id, quint32 format, const QByteArray &path) override
    {
        return image(id, 0, 1, format, path.constData());
    }

    QLibrary library;
    BridgeCall dbStatus = nullptr;
    SetUser user_ = nullptr;
    SelectPatient select = nullptr;
    PatientCall update = nullptr;
    PatientCall insert = nullptr;
    BridgeCall placement = nullptr;
    BridgeInquireImage inquire = nullptr;
    ImageById image = nullptr;
    OverviewById overview = nullptr;

private:
    // Insert and update share one signature, so only the function pointer differs. Names go as
    // UTF-16, while code, birth date and sex go as 8-bit text; the fifth argument is always an
    // empty UTF-16 string. The pointers borrow the arguments' buffers and hold only for the
    // duration of the call.
    static quint16 patient(PatientCall call, const QByteArray &code, const QString &last, const QString &first,
                           const QByteArray &birth, const QByteArray &sex)
    {
        return call(code.constData(), reinterpret_cast<const char16_t *>(last.utf16()),
                    reinterpret_cast<const char16_t *>(first.utf16()), birth.constData(), u"", sex.constData());
    }
};

QByteArray latin1(const QString &text)
{
    // A character outside Latin-1 becomes "?".
    return text.toLatin1();
}

} // namespace

PmBridge::~PmBridge() = default;

std::unique_ptr<PmBridge> PmBridge::load(QString *error)
{
    // A factory takes precedence before the setting is read, so a replaced bridge needs neither a
    // configured path nor a library on disk.
    if (bridgeFactory())
        return bridgeFactory()(error);
    // Only an absolute path the machine's administrator set; never the per-user Romexis folder.
    const QString path = SettingsSystem().value(QStringLiteral("Romexis/pmBridgeLibrary")).toString();
    // An unset setting gives an empty string, which is not an absolute path either and ends here.
    // The empty error tells the Romexis constructor to name a path built from its own settings
    // instead.
    if (!QDir::isAbsolutePath(path)) {
        *error = QString();
        return nullptr;
    }
    auto bridge = std::make_unique<LibraryBridge>(path);
    if (!bridge->library.load()) {
        *error = path;
        return nullptr;
    }
    // The position in this list is the index used in the assignments below: "DxSelectPatient_Ext"
    // is third, hence resolved[2]. A name inserted in the middle shifts the later indexes and
    // would bind functions to pointers of the wrong signature.
    const char *const names[] = {"DxStart", "DxExit", "DxSelectPatient_Ext", "DxUpdatePatientW_Ex",
                                 "DxInsertPatientW_Ex", "DxSetWindowPlacement", "DxGetDBStatus", "DxSetUser",
                                 "DxInquireImage", "DxGetImage", "DxGetImageByID", "DxGetOverviewImage",
                                 "DxGetOverviewImageByID"};
    QFunctionPointer resolved[13] = {};
    for (int i = 0; i < 13; ++i) {
        resolved[i] = bridge->library.resolve(names[i]);
        // One missing name rejects the library, even a name that is not bound below. Returning
        // destroys the bridge, which unloads the library again.
        if (!resolved[i]) {
            *error = bridge->library.errorString();
            return nullptr;
        }
    }
    bridge->select = reinterpret_cast<SelectPatient>(resolved[2]);
    bridge->update = reinterpret_cast<PatientCall>(resolved[3]);
    bridge->insert = reinterpret_cast<PatientCall>(resolved[4]);
    bridge->placement = reinterpret_cast<BridgeCall>(resolved[5]);
    bridge->dbStatus = reinterpret_cast<BridgeCall>(resolved[6]);
    bridge->user_ = reinterpret_cast<SetUser>(resolved[7]);
    bridge->inquire = reinterpret_cast<BridgeInquireImage>(resolved[8]);
    bridge->image = reinterpret_cast<ImageById>(resolved[10]);
    bridge->overview = reinterpret_cast<OverviewById>(resolved[12]);
    return bridge;
}

// Affects later calls of load only; a Romexis that already exists keeps its bridge. An empty
// function brings back loading from the setting, because load tests the holder before calling it.
void PmBridge::setFactory(std::function<std::unique_ptr<PmBridge>(QString *error)> made)
{
    bridgeFactory() = std::move(made);
}

// A failed load does not stop the construction: m_library stays null and the error text is set.
// start, openPatient and getImage each check for that null.
Romexis::Romexis(const QVariantMap &settings, QObject *parent)
    : XRay(settings, parent)
{
    QString error;
    m_library = PmBridge::load(&error);
    if (!m_library) {
        // The message names the library Romexis's own folder would hold when no other is set.
        const QString named = settings.value(QStringLiteral("Romexis/romexisPath")).toString()
                              + QStringLiteral("\\PmBridge.dll");
        setErrorText(tr("Ei suutnud laadida Romexise PmBridge moodulit:\n%1").arg(error.isEmpty() ? named : error));
    }
}

Romexis::~Romexis()
{
    // The overviews belong to this object, so their files live only as long as it does. A record
    // whose export failed or was never reached has an empty path and is skipped.
    for (const RomexisImageInfo &info : qAsConst(m_images)) {
        if (!info.path.isEmpty())
            QFile::remove(info.path);
    }
}

QString Romexis::errorText(int code)
{
    // The position of a text is its code, so the order must stay: start relies on 2 and 8,
    // openPatient on 3 and exportOverviews on 14.
    static const char *const texts[] = {
        "OK",
        "Romexis/Dimaxis has not been successfully started",
        "Romexis user/Dimaxis has not been able to login to DB",
        "Specified patient not found in the DB",
        "Failed to insert the patient. Dubl.prim. key?",
        "Failed to update the patient",
        "Failed to delete/in-activate the patient",
        "(Dimaxis) Can't delete the patient because [s]he has images in the database",
        "Romexis/Dimaxis has not yet done login to DB (slow LAN may be reason for this)",
        "Romexis/Dimaxis is busy (a modal dialog open)",
        "Could not handle image in the given index",
        "No patient has been selected",
        "The selected patient don't have any images",
        "Failed to get the image from the database",
        "Failed to write the image to desired location; out of disk space?",
        "ID or name missing for DxInsertPatient() or DxUpdatePatient()",
        "Patient with the same ID and name exists",
        "Patient with the same ID but different name exists",
        "Image is in long term archive and is not available",
        "More than one patient found with the specified patient ID",
        "If BirthDate is present, format must be YYYYMMDD",
        "Open image failed",
        "Caputre image failed",
        "CamCam case not found",
        "Clinic status not found",
        "Select module failed",
        "Set image diagnose failed",
        "Set image diagnose not found",
        "Set image diagnose failed",
        "Incorrect dynamic port",
        "Used if an unexpected error state is encountered",
        "Failed to get study",
        "Get patient info failed",
    };
    // Codes arrive as unsigned 16-bit numbers, but high ones are shown as negative: 65535 becomes
    // -1, misses the table and is reported with that -1.
    const qint16 signedCode = qint16(quint16(code));
    if (signedCode >= 0 && signedCode < qint16(sizeof(texts) / sizeof(texts[0])))
        return tr(texts[signedCode]);
    return tr("Uknown %1").arg(signedCode);
}

// The result serves both as the file suffix in reserveName and as the image's "format" parameter.
// Any number outside 1 to 4, 0 included, gives TIF.
QString Romexis::formatName(quint32 format)
{
    switch (format) {
    case 1:
        return QStringLiteral("JPG");
    case 2:
        return QStringLiteral("BMP");
    case 3:
        return QStringLiteral("PNG");
    case 4:
        return QStringLiteral("DCM");
    default:
        return QStringLiteral("TIF");
    }
}

QDateTime Romexis::imageTime(quint32 date, quint32 time)
{
    const QDate day = QDate::fromString(QString::number(date), QStringLiteral("yyyyMMdd"));
    // Romexis writes the time as a number: 9:30:15 comes as 93015.
    const QTime clock = QTime::fromString(QStringLiteral("%1").arg(time, 6, 10, QLatin1Char('0')), QStringLiteral("hhmmss"));
    // Digits that form no time, such as 250000, fall back to midnight so that the day is kept. A
    // date that cannot be read, such as 0, makes the whole result invalid.
    return QDateTime(day, clock.isValid() ? clock : QTime(0, 0));
}

bool Romexis::start()
{
    if (!m_library)
        return false;
    const QString user = settings().value(QStringLiteral("Romexis/romexisUser")).toString();
    // Without a configured user the library is not called at all and the start counts as
    // successful.
    if (user.isEmpty())
        return true;
    const quint16 code = m_library->setUser(latin1(user), 3);
    if (code == 0)
        return true;
    // Codes 2 and 8 are the two database login failures of the errorText table, so they get a
    // message of their own.
    if (code == 2 || code == 8)
        setErrorText(tr("Viga PmBridge kasutaja logimisel andmebaasi: %1").arg(errorText(code)));
    else
        setErrorText(tr("Viga PmBridge kasutaja määramisel: %1").arg(errorText(code)));
    return false;
}

void Romexis::openPatient(const QString &firstName, const QString &lastName, const QString &patientCode,
                          const QString &birthDate, const QString &sex, bool withImages)
{
    m_firstName = firstName;
    m_lastName = lastName;
    m_patientCode = patientCode;
    m_birthDate = birthDate;
    m_sex = sex;
    if (!m_library)
        return; // the construction's message stands
    quint16 code = m_library->getDbStatus();
    if (code != 0) {
        setErrorText(tr("Viga PmBridge andmebaasi valikul: %1").arg(errorText(code)));
        return;
    }
    // Stays -1 unless the library writes a count, and then no pictures are asked for.
    qint16 count = -1;
    code = m_library->selectPatient(patientCode, &count);
    // Code 3 means that the patient was not found, which leads to an insert rather than an error.
    // A patient who was found is updated with the names, birth date and sex given here.
    if (code == 3) {
        code = m_library->insertPatient(latin1(patientCode), lastName, firstName, latin1(birthDate), latin1(sex));
        if (code != 0) {
            setErrorText(tr("Viga PmBridge patsiendi lisamisel: %1").arg(errorText(code)));
            return;
        }
    } else if (code != 0) {
        setErrorText(tr("Viga PmBridge patsiendi valimisel: %1").arg(errorText(code)));
        return;
    } else {
        code = m_library->updatePatient(latin1(patientCode), lastName, firstName, latin1(birthDate), latin1(sex));
        if (code != 0) {
            setErrorText(tr("Viga PmBridge patsiendi uuendamisel: %1").arg(errorText(code)));
            return;
        }
    }
    // The window is requested only when no pictures are exported: with withImages set and a count
    // of 0 the code goes on to setWindowPlacement, with a count of 5 it returns before it.
    if (withImages && count > 0) {
        for (qint16 index = 0; index < count; ++index) {
            uchar record[80] = {};
            qint16 value = 0;
            // A failure part way returns before exportOverviews, so no picture is announced, not
            // even those whose records were already read.
            code = m_library->inquireImage(index, record, &value);
            if (code != 0) {
                setErrorText(tr("Viga PmBridge piltide pärimisel: %1").arg(errorText(code)));
                return;
            }
            RomexisImageInfo info;
            info.index = index;
            // The fields are little-endian 32-bit numbers at fixed byte offsets, read
            // independently of the machine's byte order. The bytes 02 00 00 00 at offset 8 give
            // format 2, which formatName calls BMP.
            info.format = qFromLittleEndian<quint32>(record + 8);
            info.date = qFromLittleEndian<quint32>(record + 16);
            info.time = qFromLittleEndian<quint32>(record + 20);
            info.imageId = qFromLittleEndian<quint32>(record + 40);
            m_images.append(info);
        }
        exportOverviews();
        return;
    }
    code = m_library->setWindowPlacement();
    if (code != 0)
        setErrorText(tr("Viga PmBridge akna näitamisel: %1").arg(errorText(code)));
}

QString Romexis::reserveName(quint32 format) const
{
    // An unguessable name in the login's own folder, where no one else can plant a file under it.
    const QString folder = ImageModel::temporaryFolder();
    if (folder.isEmpty())
        return QString();
    // open() replaces the XXXXXX with characters that make the name unique and creates the file.
    // It is then removed, so that only the name is left for the library to write to. Callers must
    // handle the empty string returned when there is no folder or the file cannot be created.
    QTemporaryFile file(folder + QStringLiteral("/XXXXXX.") + formatName(format));
    if (!file.open())
        return QString();
    const QString name = file.fileName();
    file.close();
    file.remove();
    return name;
}

void Romexis::exportOverviews()
{
    // Taken by reference because the path is written back into m_images for the destructor. The
    // first failure ends the loop; pictures announced before it stay.
    for (RomexisImageInfo &info : m_images) {
        const QString name = reserveName(info.format);
        // Without a name the library is not called; 14, the table's text for a failed write, sends
        // this case through the same error branch.
        const quint16 code = name.isEmpty() ? 14 : m_library->getOverviewImageById(info.imageId, info.format, latin1(name));
        if (code != 0) {
            setErrorText(tr("Viga PmBridge pildi pärimisel: %1").arg(errorText(code)));
            return;
        }
        Data::Image image;
        image.setTypeId(4);
        // The picture is expected under the requested name with ".bmp" added, whatever the format:
        // a name ending in ".JPG" is read back as ".JPG.bmp".
        image.setThumbnailPath(name + QStringLiteral(".bmp"));
        image.setId(info.imageId);
        image.setParam("romexis", "true");
        image.setParam("format", formatName(info.format).toLatin1());
        // getImage reads this number back to request the full picture in the same format; the
        // "format" parameter holds only its text.
        image.setParam("romexisFormat", QByteArray::number(info.format));
        image.setCreateDate(imageTime(info.date, info.time));
        // Set before the signal, so that a slot calling images() already sees the exported file.
        info.path = name + QStringLiteral(".bmp");
        emit newItem(image);
    }
}

// Returns a copy whose image path is set only on success. On a failure the copy comes back
// unchanged and no error text is set, so the caller can tell only from the path.
Data::Image Romexis::getImage(const Data::Image &image)
{
    Data::Image copy = image;
    if (!m_library)
        return copy;
    const quint32 format = image.param("romexisFormat").toUInt();
    const QString name = reserveName(format);
    if (name.isEmpty() || m_library->getImageById(image.id(), format, latin1(name)) != 0)
        return copy;
    copy.setImagePath(name + QStringLiteral(".bmp"));
    return copy;
}
