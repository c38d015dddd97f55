/*
 * Drives a TWAIN source to fetch one image and hand it over as a bitmap file. m_state records how
 * far the session has got: 1 without a manager, 2 with one loaded, 3 manager open, 4 source open,
 * 5 source enabled. start() climbs to 5, native messages then reach processEvent(), and a ready
 * message makes transferImage() fetch the image, after which closeSource() steps back to 3.
 * Requests to the manager go through call(), whose result in m_returnCode is overwritten by the
 * next one.
 */
#include "client/src/xray/htwain.h"

#include "client/src/pictures/imagemodel.h"
#include "client/src/settings/settings.h"

#include <QDir>
#include <QLibrary>
#include <QTemporaryFile>
#include <QWidget>
#include <QtEndian>

#include <climits>
#include <cstdlib>
#include <limits>
#include <cstring>

namespace Twain {

namespace {

using EntryPoint = quint16 (*)(Identity *, Identity *, quint32, quint16, quint16, void *);

std::function<std::unique_ptr<Manager>()> &managerFactory()
{
    static std::function<std::unique_ptr<Manager>()> made;
    return made;
}

// The manager library of the machine; its handles are plain memory on this platform.
class LibraryManager : public Manager
{
public:
    explicit LibraryManager(EntryPoint entryPoint)
        : m_entry(entryPoint)
    {
    }

    quint16 entry(Identity *origin, Identity *destination, quint32 group, quint16 dat, quint16 msg,
                  void *data) override
    {
        return m_entry(origin, destination, group, dat, msg, data);
    }
    void *allocate(quint32 size) override { return std::calloc(1, size); }
    void *lock(void *handle) override { return handle; }
    void unlock(void *) override {}
    void free(void *handle) override { std::free(handle); }

private:
    EntryPoint m_entry;
};

} // namespace

Manager::~Manager() = default;

std::unique_ptr<Manager> Manager::load()
{
    if (managerFactory())
        return managerFactory()();
    // Only an absolute path the machine's administrator set: never a bare name that the library
    // search would resolve, nor the user's own settings.
    const QString path = SettingsSystem().value(QStringLiteral("Twain/managerLibrary")).toString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return nullptr;
    // The local QLibrary does not unload the library when it goes out of scope, so the resolved
    // address stays usable.
    QLibrary library(path);
    auto entryPoint = reinterpret_cast<EntryPoint>(library.resolve("DSM_Entry"));
    if (!entryPoint)
        return nullptr;
    return std::make_unique<LibraryManager>(entryPoint);
}

void Manager::setFactory(std::function<std::unique_ptr<Manager>()> made)
{
    managerFactory() = std::move(made);
}

} // namespace Twain

using namespace Twain;

namespace {

// The last byte is not written: a text that fills the field ends in a null only if the field was
// zeroed before.
void copyText(Str32 &target, const char *text)
{
    std::strncpy(target.text, text, sizeof(target.text) - 1);
}

QString productName(const Identity &identity)
{
    return QString::fromLatin1(identity.productName.text, int(qstrnlen(identity.productName.text, 34)));
}

quint32 readU32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

HTwain::HTwain(const QVariantMap &settings, QObject *parent)
    : XRay(settings, parent)
    , m_manager(Manager::load())
{
    m_identity.version.majorNum = 2;
    m_identity.version.minorNum = 10;
    m_identity.version.language = 53;
    m_identity.version.country = 372;
    copyText(m_identity.version.info, "Zuvelo 2.10.38.260810");
    m_identity.protocolMajor = 2;
    m_identity.protocolMinor = 1;
    m_identity.supportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    copyText(m_identity.manufacturer, "Quorvalent");
    copyText(m_identity.productFamily, "Dental Software");
    copyText(m_identity.productName, "Zuvelo");
    // Without a manager the state stays 1 and call() refuses, so the methods below can run their
    // course without testing the pointer.
    m_state = m_manager ? 2 : 1;
}

HTwain::~HTwain()
{
    closeSource();
    if (m_state >= 3) {
        void *parent = parentHandle();
        call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
        m_state = 2;
    }
}

void *HTwain::parentHandle() const
{
    auto *widget = qobject_cast<QWidget *>(parent());
    return widget ? reinterpret_cast<void *>(widget->winId()) : nullptr;
}

// A call refused here leaves m_returnCode as the last real request set it.
quint16 HTwain::call(Identity *destination, quint32 group, quint16 dat, quint16 msg, void *data)
{
    if (m_state < 2 || !m_manager)
        return TWRC_FAILURE;
    m_returnCode = m_manager->entry(&m_identity, destination, group, dat, msg, data);
    return m_returnCode;
}

bool HTwain::openManager()
{
    if (m_state == 2) {
        void *parent = parentHandle();
        if (call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) == TWRC_SUCCESS)
            m_state = 3;
    }
    return m_state >= 3;
}

QStringList HTwain::listSources()
{
    QStringList names;
    if (!openManager())
        return names;
    Identity source{};
    quint16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source);
    // MSG_GETNEXT goes on from the manager's own position; any code but success ends the list. The
    // identity is zeroed for each round so that nothing of the last source remains.
    while (rc == TWRC_SUCCESS) {
        names << productName(source);
        source = Identity{};
        rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source);
    }
    return names;
}

QString HTwain::defaultSource()
{
    if (!openManager())
        return QString();
    Identity source{};
    if (call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source) != TWRC_SUCCESS)
        return QString();
    return productName(source);
}

bool HTwain::selectSource()
{
    if (!openManager())
        return false;
    m_source = Identity{};
    const QString device = settings().value(QStringLiteral("device")).toString();
    Identity source{};
    quint16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source);
    while (rc == TWRC_SUCCESS) {
        if (productName(source) == device) {
            // The whole identity is copied, not just the name, since the later calls address the
            // source by it.
            m_source = source;
            return true;
        }
        source = Identity{};
        rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source);
    }
    return call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &m_source) == TWRC_SUCCESS;
}

// TWAIN lets capabilities be set while the source is open but not yet enabled, hence exactly state
// 4. The container's memory belongs to this side and is freed whether or not the source accepts
// the value.
bool HTwain::setCapability(quint16 capability, quint16 itemType, quint32 value)
{
    if (m_state != 4)
        return false;
    void *handle = m_manager->allocate(sizeof(OneValue));
    if (!handle)
        return false;
    if (auto *one = static_cast<OneValue *>(m_manager->lock(handle))) {
        one->itemType = itemType;
        one->item = value;
        m_manager->unlock(handle);
    }
    Capability container{capability, TWON_ONEVALUE, handle};
    const bool done = call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &container) == TWRC_SUCCESS;
    m_manager->free(handle);
    return done;
}

bool HTwain::enableSource(bool modal)
{
    if (m_state < 4)
        return false;
    if (m_state > 4)
        return true;
    UserInterface ui{quint16(settings().value(QStringLiteral("ui"), true).toBool() ? 1 : 0), quint16(modal ? 1 : 0),
                     parentHandle()};
    const quint16 rc = call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    // TWRC_CHECKSTATUS means the source is enabled but could not follow the request about its
    // dialog, so it counts as enabled.
    m_state = (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) ? 5 : 4;
    return m_state == 5;
}

// Falls through the states: 5 disables and then closes, 4 just closes, and 3 or lower does
// nothing, so a repeated call is harmless. The state drops whatever the source answers.
void HTwain::closeSource()
{
    if (m_state == 5) {
        UserInterface ui{255, 255, parentHandle()};
        call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        m_state = 4;
    }
    if (m_state == 4) {
        call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
        m_state = 3;
    }
}

bool HTwain::start()
{
    if (!selectSource()) {
        emit message(QStringLiteral("Seadme valik ebaõnnestus"));
        return false;
    }
    if (openManager() && m_state == 3 && call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source) == TWRC_SUCCESS)
        m_state = 4;
    if (m_state < 4) {
        emit message(QStringLiteral("Seadme avamine ebaõnnestus"));
        return false;
    }
    // The results are ignored: a source that refuses one of these keeps its own setting and the
    // session goes on. One image is asked for, and mechanism 0 is the native transfer that
    // transferImage() uses.
    setCapability(CAP_XFERCOUNT, TWTY_INT16, 1);
    setCapability(ICAP_XFERMECH, TWTY_UINT16, 0);
    setCapability(ICAP_PIXELTYPE, TWTY_UINT16, settings().value(QStringLiteral("colors"), 1).toUInt());
    if (!enableSource(true)) {
        emit message(QStringLiteral("Seadme aktiveerimine ebaõnnestus"));
        return false;
    }
    return true;
}

// While the source is enabled it must see the application's native messages, as it reports a ready
// image through them. True means the message was the source's own and needs no further handling.
bool HTwain::processEvent(void *nativeMessage)
{
    if (m_state < 5)
        return false;
    Event event{nativeMessage, MSG_NULL};
    call(&m_source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    // Kept now because the transfer or the close below makes further calls that overwrite
    // m_returnCode.
    const quint16 rc = m_returnCode;
    switch (event.message) {
    case MSG_XFERREADY:
        transferImage();
        break;
    case MSG_CLOSEDSREQ:
    case MSG_CLOSEDSOK:
        closeSource();
        break;
    default:
        break;
    }
    return rc == TWRC_DSEVENT;
}

int HTwain::colourTableBytes(quint16 bitCount, quint32 coloursUsed)
{
    // The header's count of used colours when given, else the full palette of the depth: a 4-bit
    // image or a reduced palette needs the table it actually has.
    if (coloursUsed > 0 && coloursUsed <= 256)
        return int(coloursUsed) * 4;
    if (bitCount >= 1 && bitCount <= 8)
        return (1 << bitCount) * 4;
    return 0;
}

namespace {

// The image bytes of a header; 0 when it gives none.
qint64 imageBytes(const char *header)
{
    const quint32 sizeImage = readU32(header + 20);
    if (sizeImage != 0)
        return sizeImage;
    const qint64 width = qint32(readU32(header + 4));
    // A negative height marks rows stored from the top. Widening before qAbs() keeps the smallest
    // 32-bit value from overflowing.
    const qint64 height = qAbs(qint64(qint32(readU32(header + 8))));
    const quint16 bitCount = qFromLittleEndian<quint16>(header + 14);
    // Rows are padded to 4 bytes: 101 pixels of 24 bits are 2424 bits, rounded up to 2432, or 304
    // bytes; 10 rows take 3040.
    qint64 bytes = ((bitCount * width + 31) & ~qint64(31)) / 8 * height;
    if (readU32(header + 16) != 0)
        bytes = bytes * 3 / 2;
    return bytes;
}

} // namespace

qint64 HTwain::bitmapBytes(const char *header)
{
    return 40 + colourTableBytes(qFromLittleEndian<quint16>(header + 14), readU32(header + 32)) + imageBytes(header);
}

QByteArray HTwain::bitmapFile(const QByteArray &dib)
{
    if (dib.size() < 40)
        return QByteArray();
    const char *header = dib.constData();
    const int table = colourTableBytes(qFromLittleEndian<quint16>(header + 14), readU32(header + 32));
    const qint64 image = imageBytes(header);
    // A computed size is zero or less when the width is negative and ends here, as does a block
    // shorter than its header claims; the caller treats the empty result as a failure. The last
    // test is there because the file header stores the total in 32 bits.
    if (image <= 0 || dib.size() < 40 + table + image || 54 + table + image > std::numeric_limits<quint32>::max())
        return QByteArray();
    char head[14 + 40] = {'B', 'M'};
    qToLittleEndian<quint32>(quint32(image + table + 54), head + 2);
    qToLittleEndian<quint32>(quint32(table + 54), head + 10);
    std::memcpy(head + 14, header, 40);
    // A computed size is written back into the header, as readers of the file expect it.
    qToLittleEndian<quint32>(quint32(image), head + 14 + 20);
    QByteArray file(head, sizeof(head));
    file.append(dib.constData() + 40, int(table + image));
    return file;
}

void HTwain::transferImage()
{
    ImageInfo info{};
    void *handle = nullptr;
    // If the information request fails, its code stays in m_returnCode and the check below leaves;
    // otherwise the transfer's code replaces it.
    if (call(&m_source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) == TWRC_SUCCESS)
        call(&m_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (m_returnCode != TWRC_XFERDONE && m_returnCode != TWRC_CANCEL)
        return;
    if (m_returnCode == TWRC_XFERDONE) {
        const char *dib = handle ? static_cast<const char *>(m_manager->lock(handle)) : nullptr;
        if (!dib) {
            // A finished transfer's handle is ours, whether it can be read or not.
            if (handle)
                m_manager->free(handle);
            emit message(QStringLiteral("Twain protokolli viga"));
            return;
        }
        // fromRawData() copies nothing, so bitmapFile() has to build its own copy before the
        // handle is freed. A size capped at INT_MAX fails the length check there and comes back
        // empty.
        const QByteArray bytes = bitmapFile(QByteArray::fromRawData(dib, int(qMin<qint64>(bitmapBytes(dib), INT_MAX))));
        m_manager->unlock(handle);
        m_manager->free(handle);
        // A private, unguessable name in the login's own folder: no other account can read or plant it.
        const QString folder = ImageModel::temporaryFolder();
        QTemporaryFile file(folder + QStringLiteral("/twain-XXXXXX.bmp"));
        // The file has to outlive this function because the receiver gets just its path; the
        // failure branch therefore removes it by hand.
        file.setAutoRemove(false);
        if (!folder.isEmpty() && !bytes.isEmpty() && file.open() && file.write(bytes) == bytes.size()) {
            file.close();
            emit receivedImage(file.fileName());
        } else {
            file.remove();
            emit message(QStringLiteral("Ajutise faili loomine ebaõnnestus"));
        }
    }
    PendingXfers pending{};
    // A transfer has to be ended after success and cancel alike. If the source still has images,
    // say 2, the reset drops them, so one session gives one image.
    if (call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) == TWRC_SUCCESS && pending.count != 0)
        call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    closeSource();
}
