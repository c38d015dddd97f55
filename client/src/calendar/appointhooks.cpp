/*
 * Keeps one process-wide table of callbacks, filled piece by piece through install and read
 * through installed. Both reach the same object, so a reference taken earlier also shows hooks set
 * or cleared later.
 */
#include "client/src/calendar/appointhooks.h"
#include "client/src/kit/wiring.h"

namespace {
AppointHooks &hooks()
{
    // Built on the first call, so an install that runs during static initialisation still finds a
    // constructed table.
    static AppointHooks installed;
    return installed;
}
} // namespace

const AppointHooks &AppointHooks::installed()
{
    return hooks();
}

// Merges rather than replaces: a call that sets only print keeps an earlier documents hook. A new
// member needs its own test here, or installing it has no effect.
void AppointHooks::install(const AppointHooks &given)
{
    AppointHooks &h = hooks();
    if (given.openToothDialog)
        h.openToothDialog = given.openToothDialog;
    if (given.documents)
        h.documents = given.documents;
    if (given.fillDocumentTemplate)
        h.fillDocumentTemplate = given.fillDocumentTemplate;
    if (given.print)
        h.print = given.print;
    if (given.messagePanel)
        h.messagePanel = given.messagePanel;
    if (given.documentsPanel)
        h.documentsPanel = given.documentsPanel;
    if (given.picturesStrip)
        h.picturesStrip = given.picturesStrip;
    if (given.benefitWidget)
        h.benefitWidget = given.benefitWidget;
    if (given.loadBenefit)
        h.loadBenefit = given.loadBenefit;
    if (given.payBills)
        h.payBills = given.payBills;
    if (given.billEditor)
        h.billEditor = given.billEditor;
    if (given.codePrice)
        h.codePrice = given.codePrice;
    if (given.notifyUser)
        h.notifyUser = given.notifyUser;
    if (given.healthRecords)
        h.healthRecords = given.healthRecords;
    if (given.orderRadiology)
        h.orderRadiology = given.orderRadiology;
    if (given.radiologyOffered)
        h.radiologyOffered = given.radiologyOffered;
}

void AppointHooks::clear()
{
    // install skips empty members, so only assigning a fresh table can unset a hook.
    hooks() = AppointHooks();
}

ZUVELO_WIRED_TABLE("AppointHooks", AppointHooks::installed())
