#pragma once

// The patients this workstation has seen: the latest search answer as rows, every patient
// fetched so far by id (with how completely it was fetched), the temporary table PatientList
// that the local search and the patient combo read, and the look-ups by id and personal code
// that ask the server for what is not here.

#include "client/lib/future/future.h"
#include "client/src/patients/patienttablemodel.h"
#include "data/stream/response.h"

#include <QHash>

class QSqlTableModelEx;

// What a search looks for; empty terms do not restrict.
struct PatientSearchTerms
{
    QString firstName;
    QString lastName;
    QString personalCode;
    QString phone;
};

class PatientListModel : public PatientTableModel
{
    Q_OBJECT

public:
    // How long the blocking look-ups wait for the server.
    static constexpr int DefaultWaitMs = 5000;

    explicit PatientListModel(QObject *parent = nullptr);

    // The shared model of the running application's Model; null without one.
    static PatientListModel *shared();

    // The patient from the cache when it was fetched at least as completely as asked (the same
    // depth, depth 2 for any request, depth 1 for a request of depth 0), else from the server;
    // an empty patient when none arrives within the wait.
    Data::Patient patient(uint id, int fetchType = Data::Patient::FetchType(2));
    // The same without blocking: finished at once for id 0 (an empty patient) and for a
    // cached patient.
    Future<Data::Patient> patientFuture(uint id, int fetchType);
    // By personal or registry code, waiting in 50 ms steps; an empty patient when none is found.
    Data::Patient patientByCode(const QByteArray &code, int fetchType = 2);
    // The same without blocking: finished at once for an empty code and for a cached patient.
    Future<Data::Patient> patientFutureByCode(const QByteArray &code, int fetchType = 2);

    // The names of the patient's missing required data, joined with ", "; empty when complete.
    QString missingData(uint id);
    static QString missingData(const Data::Patient &patient);

    // The cached record (id 0 when none).
    Data::Patient cached(uint id) const { return m_cache.value(id); }
    // Keeps a record fetched elsewhere (a saved card, an answer of request 22).
    void remember(const Data::Patient &patient);
    // A record saved here or pushed by the server: the cache, the local table and the shown
    // lists take it.
    void patientSaved(const Data::Patient &patient);

    // The patients of the local table that match, ordered by last and first name.
    Data::PatientList search(const PatientSearchTerms &terms, int limit) const;

    // Tests shorten the waits of the blocking look-ups.
    void setWaitTimeout(int ms) { m_waitMs = ms; }
    int waitTimeout() const { return m_waitMs; }

    // A search answer: its patients go into the model and the table, and the patient combo of
    // the shared Model is filled again.
    void applySearchAnswer(const Data::PatientList &patients);

    // Gives the patient combo model its statement over the table (blank row first).
    static void setComboQuery(QSqlTableModelEx *model);

public slots:
    void insertPatients(const Data::PatientList &patients);
    // A patient pushed by the server (type 84; action 8 add, 6 change, 7 delete).
    void update(const Data::Response &response);

signals:
    void patientChanged(const Data::Patient &patient);
    void patientRemoved(uint id);

private:
    bool ensureTable() const;
    void createIndexes() const;
    void storeRows(const Data::PatientList &patients);
    void removeRow(uint id);
    void refreshCombo();
    Future<Data::Patient> fetch(const QString &key, const QVariant &value, int fetchType);

    QHash<uint, Data::Patient> m_cache;
    QHash<QByteArray, uint> m_byCode;
    int m_waitMs = DefaultWaitMs;
    mutable bool m_tableMade = false;
};
