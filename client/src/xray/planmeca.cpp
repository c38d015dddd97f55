/*
 * Takes X-ray images through two vendor libraries and hands each one on as a file path in
 * `receivedImage`. `Planmeca` selects and sets up the device in its constructor; `start()` then
 * begins grabbing and a timer polls the status until `imageDone()` saves the picture. `PlanmecaUI`
 * does it all in one call that returns when the capture is over. Both report a failed load through
 * the error text, and their `start()` then returns false.
 */
#include "client/src/xray/planmeca.h"

#include "client/src/pictures/imagemodel.h"
#include "client/src/xray/didapi.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTimerEvent>
#include <QtEndian>

#include <cstring>

namespace {

// A fresh, unguessable name in the login's own folder for the library to write the image to.
QString handOverPath()
{
    const QString folder = ImageModel::temporaryFolder();
    if (folder.isEmpty())
        return QString();
    // Opening the file replaces the X's with a unique part and creates it. With automatic removal
    // off it stays behind when the object goes; callers delete it just before the library writes
    // under that name.
    QTemporaryFile file(folder + QStringLiteral("/planmeca-XXXXXX.tiff"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

// Writes two little-endian 16-bit words, the mode at byte 2 and zero at byte 4, and leaves the
// other bytes of the block alone.
void putResolution(char *block, int deviceKind, int level)
{
    qToLittleEndian<qint16>(planmecaResolutionMode(deviceKind, level), block + 2);
    qToLittleEndian<qint16>(0, block + 4);
}

} // namespace

short planmecaResolutionMode(int deviceKind, int level)
{
    static const short modes[3][3] = {{4, 3, 3}, {2, 1, 1}, {4, 3, 2}};
    // Kinds other than 2 and 3 share the last row, and the level is clamped to 0..2. Kind 3 at
    // level 5 reads `modes[1][2]`, which is 1.
    const int row = deviceKind == 2 ? 0 : deviceKind == 3 ? 1 : 2;
    return modes[row][qBound(0, level, 2)];
}

Planmeca::Planmeca(const QVariantMap &settings, QObject *parent)
    : XRay(settings, parent)
    , m_library(Didapi::load())
{
    if (!m_library) {
        setErrorText(tr("Ei suutnud laadida Planmeca DIDAPI mooduleid"));
        return;
    }
    if (m_library->initialize(&m_handle) != 1) {
        setErrorText(tr("Ei suutnud käivitada Planmeca DIDAPI mooduleid"));
        return;
    }
    if (m_handle >= 0) {
        const int wanted = settings.value(QStringLiteral("device"), 1).toInt();
        char buffer[300] = {};
        short type = 0;
        // Walks the devices until the library has no further index. The first one of the wanted
        // type that can be selected wins; one that refuses is passed over. `m_deviceKind` stays 0
        // when none was taken.
        for (short index = 0; m_library->inquireDevices(index, buffer, &type) == 1; ++index) {
            if (type == wanted && m_library->selectDevice(index) == 1) {
                m_deviceKind = type;
                m_library->patientSelected(1);
                break;
            }
        }
        if (m_deviceKind == 0)
            setErrorText(tr("Ei suutnud valida Planmeca seadet"));
    }
    m_calibration = settings.value(QStringLiteral("calibration"), 1).toBool() ? 1 : 0;
    if (m_handle >= 0) {
        const int level = settings.value(QStringLiteral("resolution"), 0).toInt();
        char block[60] = {};
        // This call comes before `putResolution()`, so whatever it puts in the rest of the block
        // reaches the second call unchanged.
        m_library->getSetParams(2, block);
        putResolution(block, m_deviceKind, level);
        short result = m_library->getSetParams(3, block);
        // Kind 3 also gets its resolution as a number: 2.0 at level 0 and 1.0 at the others.
        if (m_deviceKind == 3)
            result = m_library->setDparam(108, level == 0 ? 2.0 : 1.0);
        if (result != 1)
            setErrorText(tr("DIDAPI setResolution failed: %1").arg(result));
    }
}

Planmeca::~Planmeca()
{
    if (m_library && m_handle >= 0) {
        char buffer[300] = {};
        short type = 0;
        m_library->inquireDevices(0, buffer, &type);
        m_library->patientSelected(0);
        m_library->exit();
    }
    // The image lasts only as long as this object, so a receiver must have read or copied it by
    // then.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

bool Planmeca::start()
{
    if (!m_library || m_handle < 0)
        return false;
    m_maximum = 0;
    short valueA = 0;
    short valueB = 0;
    m_library->inquireImage(m_calibration, &valueA, &valueB, &m_imageKind);
    if (valueA != 0 || valueB != 0) {
        // Image kinds 1 and 2 take their maximum from the first value, the others from the second.
        // `timerEvent()` needs it again for the progress.
        m_maximum = (m_imageKind == 1 || m_imageKind == 2) ? valueA : valueB;
        emit range(0, m_maximum);
    }
    if (m_library->initGrabbing(m_calibration) == 1) {
        m_timer.start(500, Qt::CoarseTimer, this);
        return true;
    }
    emit message(tr("Ei suutnud aktiveerida Planmeca seadet"));
    return false;
}

void Planmeca::stop()
{
    if (m_library && m_handle >= 0) {
        m_library->finishGrabbing();
        m_library->selectDevice(100);
    }
    m_timer.stop();
    // The bridge is finished after this: it must live on the heap and can't be started again.
    deleteLater();
}

void Planmeca::canceled()
{
    stop();
}

void Planmeca::imageDone()
{
    // The name is made once and reused, so a later image replaces the earlier file. When no name
    // could be made, the save is skipped and the error message is sent.
    if (m_path.isEmpty())
        m_path = handOverPath();
    QFile::remove(m_path);
    if (!m_path.isEmpty() && m_library->saveImage(m_path.toLatin1()) == 1)
        emit receivedImage(m_path);
    else
        emit message(tr("Pildi laadimisel tekkis viga"));
    m_library->patientSelected(0);
    m_timer.stop();
}

void Planmeca::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        XRay::timerEvent(event);
        return;
    }
    if (!m_library || m_handle < 0)
        return;
    short value = 0;
    const short status = m_library->getDeviceStatus(&value);
    switch (status) {
    case 1:
        // `finishGrabbing()` stands first so that it runs for every kind. A result of 21 means
        // that another slice follows, except for kind 3: grabbing starts again and the timer keeps
        // polling.
        if (m_library->finishGrabbing() != 21 || m_deviceKind == 3) {
            imageDone();
        } else {
            emit message(tr("Waiting for Exposure (next slice)"));
            if (m_library->initGrabbing(m_calibration) != 1) {
                m_timer.stop();
                emit message(tr("Pildi genereerimisel tekkis viga"));
            }
        }
        break;
    case 7:
        emit message(tr("Waiting for Ready"));
        break;
    case 8:
        emit message(tr("Waiting for Exposure"));
        if (value > 0)
            emit progress((m_imageKind == 2 || m_imageKind == 4) ? m_maximum - value : value);
        break;
    case 29:
        m_timer.stop();
        emit message(QStringLiteral("X-ray might be in use. If not please reboot X-ray device"));
        break;
    default:
        m_timer.stop();
        emit message(tr("Probleem DIDAPI_get_status funktsiooniga. Error: %1").arg(status));
        break;
    }
}

PlanmecaUI::PlanmecaUI(const QVariantMap &settings, QObject *parent)
    : XRay(settings, parent)
{
    QString error;
    m_library = DidapiUi::load(&error);
    if (!m_library)
        setErrorText(tr("Ei suutnud laadida Planmeca DIDAPI_UI moodulit: %1").arg(error));
}

PlanmecaUI::~PlanmecaUI() = default;

// To be called before `start()`, which passes these fields to the capture dialog as they are,
// empty if never set.
void PlanmecaUI::setPatient(const QString &firstName, const QString &lastName, const QByteArray &personalCode,
                            const QByteArray &birthDate)
{
    m_firstName = firstName;
    m_lastName = lastName;
    m_personalCode = personalCode;
    m_birthDate = birthDate;
}

bool PlanmecaUI::start()
{
    if (!m_library)
        return false;
    const int level = settings().value(QStringLiteral("resolution"), 0).toInt();
    const int kind = settings().value(QStringLiteral("device"), 1).toInt();
    char block[60] = {};
    putResolution(block, kind, level);
    const QString path = handOverPath();
    QFile::remove(path);
    // Blocks until the capture ends, so `receivedImage` is emitted before `start()` returns. The
    // path isn't kept here; the signal is the only place it is given out.
    const short result = m_library->captureImage(short(kind), path.toLatin1(), m_personalCode, m_firstName, m_lastName,
                                                 m_birthDate, block);
    if (result == 1) {
        emit receivedImage(path);
        return true;
    }
    if (result == 2)
        emit message(tr("Device not present. (Or device reserved/occupated)\nDIDAPI errno=%1").arg(2));
    else
        emit message(tr("Error on grabbing.DIDAPI errno = %1").arg(result));
    return false;
}
