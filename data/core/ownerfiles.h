#pragma once

// Files that hold a clinic's data (the client's local cache, the stand-in's store and its
// write-ahead log) or a user's own settings are read by their owner only: the workstation's
// other users see neither personal codes nor what a user keeps of his login. The machine-wide
// settings are not among them: every user of the workstation reads those.

#include <QString>

namespace OwnerFiles {

// Makes the folder and those above it that are missing; the folder itself is its owner's only
// (0700). False when it could not be made or kept so.
bool keepFolder(const QString &path);
// The file is its owner's only (0600), made empty so when it is missing, before anything is
// written to it, so that it is never readable by others. False when it could not be.
bool keepFile(const QString &path);
// The same for a file and its folder that may not exist yet (nothing is made): true when
// there is nothing to change.
bool restrict(const QString &path);

} // namespace OwnerFiles
