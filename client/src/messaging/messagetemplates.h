#pragma once

// The clinic's message templates from the local table messageTemplates (refilled at each login),
// and the marks a template's text may hold, filled for a patient, a clinic and a reservation.

#include "data/records/clinic.h"
#include "data/records/favorites.h"
#include "data/records/patient.h"
#include "data/records/reserved.h"

#include <QCoreApplication>
#include <QSqlQueryModel>

// Column 0 the template's id, column 1 its name, then the texts and subjects by language.
class MessageTemplatesModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit MessageTemplatesModel(QObject *parent = nullptr);
    void refresh();

    // The stored template of that id; id 0 when there is none. Subjects and texts by "EST",
    // "ENG", "RUS", "FIN", "SWE".
    static Data::MessageTemplate templateById(int id);
};

// Every replacement is case-sensitive and replaces each occurrence. With `html` every value put
// in is escaped, so that a name such as "<b>Mari</b>" reaches the reader as text.
class MessageTags
{
    Q_DECLARE_TR_FUNCTIONS(MessageTags)

public:
    // "{kp}": today by the server's clock, "dd.MM".
    static QString updateDateTags(QString text);
    // "{kp}", "{pfirst}", "{plast}", "{refNo}" (the patient's payment reference).
    static QString updatePatientTags(QString text, const Data::Patient &patient, bool html = false);
    // The company's and the clinic's names, phones, addresses, free text, e-mail and directions.
    static QString updateClinicTags(QString text, const Data::Clinic &clinic, const Data::Patient &patient,
                                    bool html = false);
    // "{reservedExpires}", "{reservedList}" (numbered booking links), "{reservedServices}", "{reservedSum}".
    static QString updateReservedTags(QString text, const Data::Reserved &reserved, bool html = false);
    // The clinic's own booking address (request 122); empty when the server gives none.
    static QString bookingHost();
};
