#pragma once

// What the patient card shows of the patient's visits. The visits belong to the calendar area,
// which depends on this one; the application installs the card's source here once at start.
// Until it does, the card has no visit list.

#include "client/src/kit/hooktable.h"
#include <QList>

#include <functional>

class QAbstractItemModel;
class QObject;
namespace Data {
class Patient;
}

struct PatientVisits : Wiring::Listed<PatientVisits>
{
    // A model of one patient's visits, owned by `parent`; it shows nothing until `show`.
    std::function<QAbstractItemModel *(QObject *parent)> makeModel;
    // Asks the server for the patient's visits and shows them in the model when they arrive.
    std::function<void(QAbstractItemModel *model, const Data::Patient &patient)> show;
    // The model's columns the card shows; the first one carries the visits' badges.
    QList<int> columns;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("makeModel", makeModel);
        t.member("show", show);
        t.member("columns", columns);
        return t;
    }

    static const PatientVisits &installed();
    static void install(const PatientVisits &visits);
};
