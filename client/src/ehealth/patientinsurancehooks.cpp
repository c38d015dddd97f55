/*
 * Fills a PatientInsurance table with lambdas that create and load the insured-status query, the
 * visit-fee label and the benefit widget, and installs it.
 */
#include "client/src/ehealth/patientinsurancehooks.h"

#include "client/src/ehealth/hkprotees.h"
#include "client/src/ehealth/visitfeelabel.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/patients/patientinsurance.h"

void installPatientInsurance()
{
    PatientInsurance services;
    services.injuredQuery = [](const QString &code, QObject *parent, const PatientInsurance::InsuredAnswer &answered) -> QObject * {
        auto *query = new Xtee::Injured(code, parent);
        // With the parent as context, the callback is no longer called once the parent is
        // destroyed.
        QObject::connect(query, &Xtee::Injured::receivedResponse, parent, answered);
        return query;
    };
    services.visitFeeLabel = [](QWidget *parent) -> QWidget * { return new VisitFeeLabel(parent); };
    services.loadVisitFee = [](QWidget *label, const Data::Patient &patient) {
        // The caller holds a plain QWidget; the cast makes a null or foreign widget a silent
        // no-op.
        if (auto *fee = qobject_cast<VisitFeeLabel *>(label))
            fee->load(patient);
    };
    services.benefitWidget = [](QWidget *parent) -> QWidget * {
        auto *widget = new HKProtees(parent);
        widget->setObjectName(QStringLiteral("protees"));
        return widget;
    };
    services.loadBenefit = [](QWidget *widget, const QByteArray &code, bool protEntitled) {
        if (auto *benefit = qobject_cast<HKProtees *>(widget))
            benefit->setPatient(code, protEntitled, true);
    };
    PatientInsurance::install(services);
}
