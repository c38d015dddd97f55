#pragma once

// The files a user keeps (exports): the folder their dialog opens in is the one last used, kept in
// the settings, while it still is a folder on this computer, else the user's documents folder
// (the home folder without one; never a drive of another system); each export offers a name of its own there. And why a file
// could not be written, in the user's words: the one place that turns the system's reasons into
// Estonian.

#include <QString>

class QIODevice;

namespace UserFiles {

// The folder a folder dialog opens in, from the setting's stored value.
QString startFolder(const QString &stored);
// The path a save dialog offers: the export's own file name in the folder of the path last chosen
// (or the last folder chosen), else in the user's documents folder.
QString offeredPath(const QString &lastUsed, const QString &fileName);
// Why the device failed (a file's open, write or rename); a generic text where the system says
// nothing; a device of the program's own (not a file) gives its own reason.
QString failureReason(const QIODevice *device);
// The reason of a system error number, as a user reads it; empty for an unknown number.
QString systemReason(int errorNumber);

} // namespace UserFiles
