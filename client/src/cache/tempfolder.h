#pragma once

#include <QString>

// The per-login working folder "zuvelo_client-<user>" below `systemTemp`: created (or emptied
// when it is ours) with owner-only access. A folder that another account owns or that others
// may enter is refused, so no one else can read or plant files in it. Empty on failure.
QString prepareTemporaryFolder(const QString &systemTemp, const QString &userName);
