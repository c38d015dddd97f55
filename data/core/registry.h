#pragma once

// The registration of every data type with Qt's meta-type system (name and stream operators)
// and the registry that reads a typed JSON envelope back into a variant of the named type.

#include <QByteArray>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Data {

// Registers every data type under its name, with its stream operators, in the fixed order.
// Called once at start-up, before anything puts a data value into a variant, a stream or a
// queued connection. Running it again changes nothing.
void registerTypes();
// The supplier's record types, registered right after registerTypes().
void registerCitoTypes();

// Reads the "data" of a typed envelope named `typeName` into `out`.
bool registryRead(const QString &typeName, const QJsonValue &data, QVariant &out);

namespace Registry {

using WriteFn = QJsonValue (*)(const QVariant &value, int flags);
using ReadFn = bool (*)(const QJsonValue &data, QVariant &out);

// One data type known to the library.
struct Entry
{
    const char *name = nullptr;          // the registered meta-type name, "Data::Patient"
    int (*typeId)() = nullptr;           // its meta-type id (made on first use)
    void (*registerType)() = nullptr;    // name + stream operators; null: not done by registerTypes()
    WriteFn write = nullptr;             // null: written as the unhandled-type object
    ReadFn read = nullptr;               // null: not read back by name
};

// Every type the library knows (defined next to the record headers, so a new record is added
// in one place).
const QVector<Entry> &entries();
// The supplier's record types (registered under bare names, never read or written as JSON).
const QVector<Entry> &citoEntries();
// The names registerTypes() registers, in their fixed order; names of records that this build
// does not have yet are skipped.
const QStringList &registrationOrder();
const QStringList &citoRegistrationOrder();
// The entry of a meta-type id, or null.
const Entry *findByTypeId(int typeId);
// The entry whose typed-form name is `typeName`, or null.
const Entry *findByTypedName(const QString &typeName);

} // namespace Registry
} // namespace Data
