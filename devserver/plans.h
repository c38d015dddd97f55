#pragma once

// Treatment plans: a patient's plans (36 by "id", echoed) and their saves (35: 8 adds one with a
// new id, 6 changes, 7 deletes, each answered with the stored plan in "data"). A plan carrying
// "approved" is frozen: a change or deletion of it is refused with status 3, whatever the
// client sends.

#include "data/records/treatmentplan.h"
#include "devserver/storedrecords.h"

#include <QObject>

class DevServer;

class PlanBook : public QObject
{
public:
    static PlanBook *of(DevServer &server);

    Data::TreatmentPlanList plans() const;
    Data::TreatmentPlan add(Data::TreatmentPlan plan);

private:
    explicit PlanBook(DevServer &server);
    friend void installPlans(DevServer &server);
    friend void addDemoPlans(DevServer &server);
    // Kept in the server's store by the plan's id.
    StoredMap<quint32, Data::TreatmentPlan> m_plans;
    StoredCounter m_nextId;
    bool m_newStore = false;
};

void installPlans(DevServer &server);
// Two plans of demo patient 1 by mari: a graphic one, approved, with its chart rows (type 3, 12),
// and a textual one with variants.
void addDemoPlans(DevServer &server);
