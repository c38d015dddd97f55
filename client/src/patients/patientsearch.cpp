/*
 * Turns typed terms into a list of patients, up to twice for each search. setTerms starts a timer
 * that ends in run, which lists the matches of the shared PatientListModel and, when the socket is
 * connected, also asks the server. The answer is first stored in the shared model and then listed
 * by the same local query, so order and row limit are the same both times. A generation counter
 * ties each answer to the terms it was asked for.
 */
#include "client/src/patients/patientsearch.h"

#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"

namespace {

// One long enough term suffices, and blanks around it do not count: "Ta" is searched, "T " is not.
bool worthSearching(const PatientSearchTerms &terms)
{
    return terms.firstName.trimmed().size() > 1 || terms.lastName.trimmed().size() > 1
        || terms.personalCode.trimmed().size() > 4 || terms.phone.trimmed().size() > 3;
}

} // namespace

PatientSearch::PatientSearch(QObject *parent) : QObject(parent), m_results(new PatientTableModel(this))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DelayMs);
    connect(&m_timer, &QTimer::timeout, this, &PatientSearch::run);
    // A patient pushed while the list is open shows its new data, a deleted one goes.
    if (PatientListModel *shared = PatientListModel::shared()) {
        connect(shared, &PatientListModel::patientChanged, m_results, &PatientTableModel::replacePatient);
        connect(shared, &PatientListModel::patientRemoved, m_results, &PatientTableModel::removePatient);
    }
}

bool PatientSearch::setTerms(const PatientSearchTerms &terms)
{
    m_terms = terms;
    // Counted on every call, even for terms too short to search, so that an answer still under way
    // for earlier terms is not listed over the new state.
    ++m_generation;
    if (!worthSearching(terms)) {
        m_timer.stop();
        // The rows go without a searched signal; the caller learns of it from the false result.
        m_results->setPatients({});
        return false;
    }
    // Starting a running timer begins the pause anew: keys typed at 0, 200 and 400 ms give one
    // search at 900 ms.
    m_timer.start();
    return true;
}

PatientSearchTerms PatientSearch::termsFromText(const QString &text)
{
    PatientSearchTerms terms;
    const QString trimmed = text.simplified();
    if (trimmed.isEmpty())
        return terms;
    bool digits = true;
    for (const QChar c : trimmed)
        digits = digits && c.isDigit();
    if (digits) {
        terms.personalCode = trimmed;
        return terms;
    }
    // simplified() left single blanks, so the first one ends the last name: "Tamm Mari Liis" gives
    // "Tamm" and "Mari Liis". Digits with a blank between them also come here, as names.
    const int blank = trimmed.indexOf(QLatin1Char(' '));
    terms.lastName = blank < 0 ? trimmed : trimmed.left(blank);
    terms.firstName = blank < 0 ? QString() : trimmed.mid(blank + 1);
    return terms;
}

void PatientSearch::listLocal()
{
    PatientListModel *shared = PatientListModel::shared();
    m_results->setPatients(shared ? shared->search(m_terms, RowLimit) : Data::PatientList());
    emit searched(m_results->rowCount());
}

void PatientSearch::run()
{
    // run can be called directly while the timer is pending; without the stop the same search
    // would run again.
    m_timer.stop();
    if (!worthSearching(m_terms))
        return;
    listLocal();
    Socket *link = Socket::instance();
    if (!link || link->linkState() != Socket::Connected)
        return;
    Data::PatientFilters filters;
    if (!m_terms.firstName.trimmed().isEmpty())
        filters.insert(QStringLiteral("firstName"), m_terms.firstName.trimmed());
    if (!m_terms.lastName.trimmed().isEmpty())
        filters.insert(QStringLiteral("lastName"), m_terms.lastName.trimmed());
    if (!m_terms.personalCode.trimmed().isEmpty())
        filters.insert(QStringLiteral("patientCode"), m_terms.personalCode.trimmed());
    if (!m_terms.phone.trimmed().isEmpty())
        filters.insert(QStringLiteral("phone"), m_terms.phone.trimmed());
    Data::Request request(Data::PatientListType);
    request.setParameter(QStringLiteral("filters"), QVariant::fromValue(filters));
    request.setParameter(QStringLiteral("sort"),
                         QVariant::fromValue(Data::PatientSort{Data::PatientSortRule(QStringLiteral("lastName"), 0),
                                                               Data::PatientSortRule(QStringLiteral("firstName"), 0)}));
    request.setParameter(QStringLiteral("fetchType"), 1);
    request.setParameter(QStringLiteral("limit"), RowLimit);
    const int generation = m_generation;
    link->send(request, 30000).then(this, [this, generation](const Data::Response &response) {
        // After a failed answer the local rows stay listed.
        if (response.status() != Data::StatusSuccess)
            return;
        if (PatientListModel *shared = PatientListModel::shared())
            shared->applySearchAnswer(response.data().value<Data::PatientList>());
        // An answer to terms typed over meanwhile is kept in the cache but not listed.
        if (generation == m_generation)
            listLocal();
    });
}
