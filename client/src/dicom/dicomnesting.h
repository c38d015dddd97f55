#pragma once

// dcmtk reads a sequence by recursion, one stretch of the C stack per level of nesting: a file
// whose sequences nest some thousands deep ends the program that reads it. Devices write a few
// levels (a structured report a dozen or so), so a file nested past a limit far above that is
// refused before dcmtk sees it, by a scan of its sequences and items that keeps no stack of its
// own beyond the limit. Used by the program's DICOM reader and by the stand-in alike.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace Dicom {

constexpr int MaxNesting = 64;

// How deep the sequences of a DICOM file nest: 0 for a data set without any, one more for each
// sequence within an item of another (encapsulated pixel data counts as one level, its fragments
// are never read as data). A Part 10 file (preamble, "DICM", the meta group in explicit VR little
// endian) is read in the transfer syntax its meta group names (implicit or explicit VR, little or
// big endian, deflated); a bare data set, or one whose syntax the meta group does not name, in
// the syntax its first element shows. The meta group's own elements are measured as well, each
// of group 0002 at its start, past its group length too, as dcmtk reads them all. A deflated data
// set that inflates far past what its compressed bytes hold in any real file is -1. An element of VR UN and undefined length holds a sequence
// in implicit VR little endian; so may a value of defined length in implicit VR (or of VR UN)
// whose bytes start with an item. The count stops at MaxNesting + 1. -1 when the structure breaks
// (an element that overruns what holds it, a delimiter out of place): no reader should trust it.
// Data cut short ends the scan: what is there was counted. The whole file is scanned, the data
// after the pixel data too; values are skipped, not read, where the device can seek.
int nestingDepth(QIODevice &device);
int nestingDepth(const QByteArray &data);

// The file or bytes may be handed to dcmtk: their structure holds and nests no deeper than
// MaxNesting. A file that does not open is not refused here (the reader finds that itself).
bool nestsWithinLimit(const QString &path);
bool nestsWithinLimit(const QByteArray &data);

} // namespace Dicom
