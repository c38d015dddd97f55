#pragma once

// The search behind the patient pop-up and the search dialog: the terms typed so far, the
// 500 ms pause before searching, the local table first and then the server's answer.

#include "client/src/patients/patientlistmodel.h"

#include <QObject>
#include <QTimer>

class PatientSearch : public QObject
{
    Q_OBJECT

public:
    static constexpr int DelayMs = 500;
    static constexpr int RowLimit = 200;

    explicit PatientSearch(QObject *parent = nullptr);

    // Stores the terms; schedules a search when a name is longer than 1 character, the code
    // longer than 4 or the phone longer than 3, else cancels the pending one. True when scheduled.
    bool setTerms(const PatientSearchTerms &terms);
    PatientSearchTerms terms() const { return m_terms; }
    // A name or a personal code typed into one line: digits are a code, words are the last
    // name and then the first name.
    static PatientSearchTerms termsFromText(const QString &text);

    PatientTableModel *results() const { return m_results; }
    // The pause before searching; tests fire it directly.
    QTimer *timer() { return &m_timer; }

public slots:
    // Lists the local matches at once and asks the server for the rest.
    void run();

signals:
    // The results changed (the local rows, and again with the server's answer).
    void searched(int rows);

private:
    void listLocal();

    PatientSearchTerms m_terms;
    QTimer m_timer;
    PatientTableModel *m_results;
    int m_generation = 0;
};
