/*
 * Keeps one finder per kind of window and asks them in turn which parts a given window has; the
 * same table tells which kinds were left out.
 */
#include "client/src/bills/billowner.h"

#include "client/src/kit/wiring.h"

#include <QHash>

namespace {

QHash<int, BillOwners::Find> &ownerFinds()
{
    static QHash<int, BillOwners::Find> finds;
    return finds;
}

} // namespace

void BillOwners::set(Kind kind, const Find &find)
{
    // An empty finder unregisters its kind, so the table never holds one and of() can call each
    // entry unchecked.
    if (find)
        ownerFinds().insert(kind, find);
    else
        ownerFinds().remove(kind);
}

BillOwners::Found BillOwners::of(QObject *window)
{
    if (!window)
        return {};
    for (const Find &find : qAsConst(ownerFinds())) {
        const Found found = find(window);
        // The first finder to give either part ends the search, and QHash has no fixed order, so a
        // window should match one kind only.
        if (found.list || found.visit)
            return found;
    }
    return {};
}

HookTable BillOwners::unregistered()
{
    HookTable table = HookTable::standalone();
    const std::pair<Kind, const char *> kinds[] = {
        {TreatmentCard, "TreatmentCard"}, {PayWindow, "PayWindow"}, {Calendar, "Calendar"}, {VisitDialog, "VisitDialog"}};
    for (const auto &kind : kinds) {
        if (!ownerFinds().value(kind.first))
            table.missing(QString::fromLatin1(kind.second));
    }
    return table;
}

// An editor over a window of a kind left out tells it nothing of what it stored or paid.
ZUVELO_WIRED(Wiring::Registration, "BillOwners", BillOwners::unregistered())
