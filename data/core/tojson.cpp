/*
 * Gives records their shared defaults: a JSON text made from the record's own toJson, ids of 0 and
 * a caption spelled from the dynamic type.
 */
#include "data/core/tojson.h"

#include <QJsonObject>

#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace Data {

ToJson::~ToJson() = default;

QByteArray ToJson::toJsonBytes(int format) const
{
    const QJsonObject object = toJson(PlainJson).toObject();
    return QJsonDocument(object).toJson(QJsonDocument::JsonFormat(format));
}

int ToJson::id() const
{
    return 0;
}

int ToJson::patientId() const
{
    return 0;
}

QString ToJson::title() const
{
    return className(typeid(*this));
}

QString className(const std::type_info &type)
{
#if defined(__GNUG__)
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(type.name());
    // The demangled buffer comes from malloc and belongs to the caller; name has copied it by now,
    // and free accepts the null of a failed call.
    std::free(demangled);
    return QStringLiteral("class ") + name;
#else
    // MSVC already spells it "class Data::X".
    return QString::fromLatin1(type.name());
#endif
}

} // namespace Data
