/*
 * Reads identifiers and arrays out of a JSON answer and reports by a bool whether they had the
 * expected shape, so that callers can tell a malformed body from an empty one.
 */
#include "client/src/medicalrecord/servicejson.h"

namespace Zuvelo {

bool readRequiredId(const QJsonObject &body, const char *key, ItemId *id)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    const QJsonValue root = object.value(QLatin1String("root"));
    const QJsonValue extension = object.value(QLatin1String("extension"));
    // An empty root passes, an empty extension does not. The output is written only after every
    // check, so a failed read leaves the caller's value untouched.
    if (!root.isString() || !extension.isString() || extension.toString().isEmpty())
        return false;
    *id = {root.toString(), extension.toString()};
    return true;
}

bool readRequiredArray(const QJsonObject &body, const char *key, QJsonArray *array)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (!value.isArray())
        return false;
    *array = value.toArray();
    return true;
}

DeletionResult toDeletionResult(const MedicalRecordManagerClient::ServiceResponse &response)
{
    return {response.ok, response.error};
}

} // namespace Zuvelo
