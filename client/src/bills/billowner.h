#pragma once

// The window a bill editor is opened over, as the editor tells it what it did: a window listing
// the patient's bills reads them again after the editor stored one, a window showing the visit
// follows a payment made from the editor. Each kind of window that opens the editor over itself
// is registered by the application with a way to find its part in such a window (a window that
// no longer implements the part does not compile there), and a kind left out is named at start.

#include "client/src/kit/hooktable.h"
#include "data/records/appoint.h"

#include <QList>

#include <functional>

class QObject;

class BillListOwner
{
public:
    // The editor stored bills of the window's patient: the window's list is read again.
    virtual void reloadBills() = 0;

protected:
    ~BillListOwner() = default;
};

class VisitBillOwner
{
public:
    // The patient paid bills of the visit (their ids) in the pay window the editor opened.
    virtual void visitBillsPaid(const Data::Appoint &visit, const QList<int> &billIds) = 0;

protected:
    ~VisitBillOwner() = default;
};

namespace BillOwners {

// The windows that open the editor over themselves.
enum Kind { TreatmentCard, PayWindow, Calendar, VisitDialog };

// What a window of a kind is to the editor; null for a part the window does not have.
struct Found
{
    BillListOwner *list = nullptr;
    VisitBillOwner *visit = nullptr;
};
// The window's parts when it is one of its kind, else nothing.
using Find = std::function<Found(QObject *window)>;

void set(Kind kind, const Find &find);
// The parts of the window an editor was opened over (none for a window of no registered kind).
Found of(QObject *window);
// The kinds not registered, by name.
HookTable unregistered();

} // namespace BillOwners
