#pragma once

// Treatment plans: a patient's plans (36 by "id", echoed) and their saves (35: 8 adds one with a
// new id, 6 changes, 7 deletes, each answered with the stored plan in "data"). A plan carrying
// "approved" is frozen: a change or deletion of it is refused with status 3, whatever the
// client sends.

#include "data/records/treatmentplan.h"

#include <QObject>

class DevServer;

class PlanBook : public QObject
{
public:
    static PlanBook *of(DevServer &server);

    Data::TreatmentPlanList plans() const { return m_plans; }
    Data::TreatmentPlan add(Data::TreatmentPlan plan);

private:
    explicit PlanBook(DevServer &server);
    friend void installPlans(DevServer &server);
    Data::TreatmentPlanList m_plans;
    quint32 m_nextId = 1;
};

void installPlans(DevServer &server);
// Two plans of demo patient 1 by mari: a graphic one, approved, with its chart rows (type 3, 12),
// and a textual one with variants.
void addDemoPlans(DevServer &server);
