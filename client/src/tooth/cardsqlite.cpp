#include "client/src/tooth/cardsqlite.h"

#include <QSqlQuery>

#include <dlfcn.h>

namespace CardSqlite {

namespace {

bool directAllowed = true;

// The loaded object a code or data address lies in; none when it lies in none.
const void *objectOf(const void *address)
{
    Dl_info info;
    if (!address || dladdr(address, &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

// Qt's driver keeps its SQLite in the object its code lies in, or in a library that object
// loaded: the symbol as that object's own scope resolves it.
const void *driverLibrary(const QSqlDriver *driver, QString *file)
{
    Dl_info info;
    // The driver's table of virtual functions lies in the object that made it.
    const void *table = *reinterpret_cast<const void *const *>(driver);
    if (dladdr(table, &info) == 0 || !info.dli_fname)
        return nullptr;
    *file = QString::fromLocal8Bit(info.dli_fname);
    void *object = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!object)
        return nullptr;
    const void *version = dlsym(object, "sqlite3_libversion");
    dlclose(object);
    return objectOf(version);
}

bool checkShared(QString *why)
{
    const QSqlDatabase db = CacheSql::database();
    const QSqlDriver *driver = db.driver();
    QString driverFile;
    const void *theirs = driverLibrary(driver, &driverFile);
    const void *ours = objectOf(dlsym(RTLD_DEFAULT, "sqlite3_libversion"));
    if (!theirs || theirs != ours) {
        *why = QStringLiteral("Qt's driver (%1) does not run on the SQLite library the program links").arg(driverFile);
        return false;
    }
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("SELECT sqlite_version(), sqlite_source_id()")) || !version.next()) {
        *why = QStringLiteral("Qt's driver does not tell its SQLite version");
        return false;
    }
    const QString linked = QString::fromLatin1(sqlite3_libversion());
    const QString source = QString::fromLatin1(sqlite3_sourceid());
    if (version.value(0).toString() != linked || version.value(1).toString() != source) {
        *why = QStringLiteral("Qt's driver runs SQLite %1, the program links %2").arg(version.value(0).toString(), linked);
        return false;
    }
    return true;
}

} // namespace

bool sharesLibrary()
{
    // Both libraries stay what they are for the life of the process; a cache that is not open yet
    // tells nothing, and is asked again.
    static int shared = -1;
    if (shared < 0) {
        const QVariant handle = CacheSql::database().driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return false;
        QString why;
        shared = checkShared(&why) ? 1 : 0;
        if (!shared)
            qInfo("Treatment card: %s; its rows go through Qt's driver.", qPrintable(why));
    }
    return shared == 1;
}

void setDirectPathAllowed(bool allowed)
{
    directAllowed = allowed;
}

sqlite3 *cacheHandle()
{
    if (!directAllowed || !sharesLibrary())
        return nullptr;
    const QVariant handle = CacheSql::database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace CardSqlite
