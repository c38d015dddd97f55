/*
 * Keeps one process-wide table of imaging callbacks that install() fills and installed() hands out
 * for reading. Installs add up, so a partial table leaves the other callbacks alone until clear()
 * empties them. isSourceEnabled() stands apart from the table and reads the local settings afresh
 * on each call.
 */
#include "client/src/pictures/imagingsources.h"

#include "client/src/settings/settings.h"
#include "client/src/kit/wiring.h"

XRay::XRay(const QVariantMap &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
}

XRay::~XRay() = default;

void XRay::canceled()
{
}

namespace {

ImagingSources &current()
{
    // Built at the first call, so code running during static initialisation can already install
    // into it.
    static ImagingSources sources;
    return sources;
}

} // namespace

const ImagingSources &ImagingSources::installed()
{
    return current();
}

void ImagingSources::install(const ImagingSources &sources)
{
    ImagingSources &s = current();
    // A later non-empty member replaces the earlier one; an empty one cannot unset it, which takes
    // clear().
    if (sources.devices)
        s.devices = sources.devices;
    if (sources.submitDevices)
        s.submitDevices = sources.submitDevices;
    if (sources.bridge)
        s.bridge = sources.bridge;
    if (sources.preparePatient)
        s.preparePatient = sources.preparePatient;
    if (sources.openRomexis)
        s.openRomexis = sources.openRomexis;
    if (sources.romexisAvailable)
        s.romexisAvailable = sources.romexisAvailable;
    if (sources.romexisImages)
        s.romexisImages = sources.romexisImages;
    if (sources.dropRomexis)
        s.dropRomexis = sources.dropRomexis;
    if (sources.romexisImage)
        s.romexisImage = sources.romexisImage;
    if (sources.nativeEvent)
        s.nativeEvent = sources.nativeEvent;
    if (sources.settingsDialog)
        s.settingsDialog = sources.settingsDialog;
    if (sources.watchFolder)
        s.watchFolder = sources.watchFolder;
    if (sources.upload3d)
        s.upload3d = sources.upload3d;
}

void ImagingSources::clear()
{
    current() = ImagingSources();
}

bool ImagingSources::isSourceEnabled(const QString &name)
{
    Settings settings;
    const QString key = name + QStringLiteral("/enabled");
    // The stored value decides first: an explicit false must win even where a group of that name
    // exists.
    if (settings.contains(key))
        return settings.value(key).toBool();
    return settings.childGroups().contains(name);
}

ZUVELO_WIRED_TABLE("ImagingSources", ImagingSources::installed())
