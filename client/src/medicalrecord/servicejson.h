#pragma once

// Reading the parts of the service's answers that the managers need, where an expected status
// with a body that lacks them is a broken answer rather than an empty success.

#include "client/src/medicalrecord/referralrecords.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Zuvelo {

// The identifier under `key`: an object with the texts "root" and a non-empty "extension".
bool readRequiredId(const QJsonObject &body, const char *key, ItemId *id);
// The array under `key`.
bool readRequiredArray(const QJsonObject &body, const char *key, QJsonArray *array);

} // namespace Zuvelo
