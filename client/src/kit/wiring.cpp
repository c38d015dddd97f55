#include "client/src/kit/wiring.h"

#include "client/src/cache/model.h"

#include <QByteArray>
#include <QVector>

#include <algorithm>

namespace {

QVector<Wiring::Check> &checks()
{
    static QVector<Wiring::Check> all;
    return all;
}

} // namespace

namespace Wiring {

bool add(const Check &check)
{
    checks() << check;
    return true;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Table: return QStringLiteral("hook");
    case Static: return QStringLiteral("static hook");
    case Registration: return QStringLiteral("registration");
    case Opener: return QStringLiteral("opener");
    case Instance: return QStringLiteral("instance");
    case Connection: return QStringLiteral("connection");
    }
    return QString();
}

QStringList unset(bool mainWindow)
{
    // Static initialisers run in the linker's order of the files: sorted, the list reads the same
    // in every build.
    QVector<Check> sorted = checks();
    std::stable_sort(sorted.begin(), sorted.end(), [](const Check &a, const Check &b) {
        return a.kind != b.kind ? a.kind < b.kind : qstrcmp(a.name, b.name) < 0;
    });
    QStringList found;
    for (const Check &check : qAsConst(sorted)) {
        if (check.withMainWindow && !mainWindow)
            continue;
        const HookTable table = check.table();
        const QString prefix = kindName(check.kind) + QLatin1Char(' ') + QString::fromLatin1(check.name);
        if (!check.complete(table))
            found << prefix + QStringLiteral(" has a member its table() does not list once");
        for (const QString &member : table.names())
            found << prefix + QStringLiteral("::") + member;
    }
    return found;
}

bool strict()
{
#if defined(ZUVELO_STRICT_WIRING) || !defined(NDEBUG)
    return true;
#else
    return qgetenv("CI") == "true";
#endif
}

} // namespace Wiring

// The cache's shared models, which the application makes for every area: the cache lies below
// this list, so its instance is listed here.
ZUVELO_WIRED(Wiring::Instance, "Model", HookTable::standalone().member("instance", Model::instance()))
