#pragma once

// The TWAIN data source manager as the TWAIN bridge calls it: the one entry point of the
// standard and the manager's memory handles. The manager library is loaded only from the
// absolute path of the machine setting "Twain/managerLibrary"; without it there is none.

#include <QtGlobal>

#include <functional>
#include <memory>

namespace Twain {

#pragma pack(push, 2)
struct Str32
{
    char text[34];
};

struct Version
{
    quint16 majorNum;
    quint16 minorNum;
    quint16 language;
    quint16 country;
    Str32 info;
};

struct Identity
{
    quint32 id;
    Version version;
    quint16 protocolMajor;
    quint16 protocolMinor;
    quint32 supportedGroups;
    Str32 manufacturer;
    Str32 productFamily;
    Str32 productName;
};

struct OneValue
{
    quint16 itemType;
    quint32 item;
};

struct Capability
{
    quint16 cap;
    quint16 conType;
    void *container;
};

struct UserInterface
{
    quint16 showUi;
    quint16 modalUi;
    void *parent;
};

struct Event
{
    void *event;
    quint16 message;
};

struct PendingXfers
{
    quint16 count;
    quint32 reserved;
};

struct ImageInfo
{
    qint32 xResolution;
    qint32 yResolution;
    qint32 imageWidth;
    qint32 imageLength;
    qint16 samplesPerPixel;
    qint16 bitsPerSample[8];
    qint16 bitsPerPixel;
    quint16 planar;
    qint16 pixelType;
    quint16 compression;
};
#pragma pack(pop)

static_assert(sizeof(Identity) == 156, "the standard's identity record");
static_assert(sizeof(OneValue) == 6, "the standard's one-value container");

enum : quint32 { DG_CONTROL = 0x1, DG_IMAGE = 0x2, DF_APP2 = 0x20000000 };
enum : quint16 {
    DAT_CAPABILITY = 0x1,
    DAT_EVENT = 0x2,
    DAT_IDENTITY = 0x3,
    DAT_PARENT = 0x4,
    DAT_PENDINGXFERS = 0x5,
    DAT_USERINTERFACE = 0x9,
    DAT_IMAGEINFO = 0x101,
    DAT_IMAGENATIVEXFER = 0x104,
};
enum : quint16 {
    MSG_NULL = 0x0,
    MSG_GET = 0x1,
    MSG_GETDEFAULT = 0x3,
    MSG_GETFIRST = 0x4,
    MSG_GETNEXT = 0x5,
    MSG_SET = 0x6,
    MSG_RESET = 0x7,
    MSG_XFERREADY = 0x101,
    MSG_CLOSEDSREQ = 0x102,
    MSG_CLOSEDSOK = 0x103,
    MSG_OPENDSM = 0x301,
    MSG_CLOSEDSM = 0x302,
    MSG_OPENDS = 0x401,
    MSG_CLOSEDS = 0x402,
    MSG_DISABLEDS = 0x501,
    MSG_ENABLEDS = 0x502,
    MSG_PROCESSEVENT = 0x601,
    MSG_ENDXFER = 0x701,
};
enum : quint16 {
    TWRC_SUCCESS = 0,
    TWRC_FAILURE = 1,
    TWRC_CHECKSTATUS = 2,
    TWRC_CANCEL = 3,
    TWRC_DSEVENT = 4,
    TWRC_NOTDSEVENT = 5,
    TWRC_XFERDONE = 6,
};
enum : quint16 { CAP_XFERCOUNT = 0x1, ICAP_PIXELTYPE = 0x101, ICAP_XFERMECH = 0x103 };
enum : quint16 { TWON_ONEVALUE = 5, TWTY_INT16 = 1, TWTY_UINT16 = 4 };

class Manager
{
public:
    virtual ~Manager();

    virtual quint16 entry(Identity *origin, Identity *destination, quint32 group, quint16 dat, quint16 msg,
                          void *data) = 0;
    // Zero-filled memory of the manager, locked for use and freed.
    virtual void *allocate(quint32 size) = 0;
    virtual void *lock(void *handle) = 0;
    virtual void unlock(void *handle) = 0;
    virtual void free(void *handle) = 0;

    // The installed manager; null when none is configured or it lacks its entry point.
    static std::unique_ptr<Manager> load();
    // Tests install a scripted manager; an empty function restores loading.
    static void setFactory(std::function<std::unique_ptr<Manager>()> factory);
};

} // namespace Twain
