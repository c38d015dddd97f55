#pragma once

// The patient search pop-up under a search field: lists the patients matching what was typed,
// and on a command opens the card of the current patient or hands it to the owner.

#include "client/src/patients/patientsearch.h"

#include <QTableView>

class PatientListView : public QTableView
{
    Q_OBJECT

public:
    enum Command { OpenCard = 0, Select = 2 };

    // openCard: Enter and a double click open the card (command 0) instead of choosing the
    // patient (command 2).
    explicit PatientListView(bool openCard, QWidget *parent = nullptr);
    explicit PatientListView(QWidget *parent = nullptr);

    // Stores the terms and searches 500 ms later when a name is longer than 1 character, the
    // code longer than 4 or the phone longer than 3; otherwise stops a pending search and hides.
    void setSearch(const QString &firstName, const QString &lastName, const QString &personalCode,
                   const QString &phone);
    void search(const QString &firstName, const QString &lastName, const QString &personalCode, const QString &phone)
    {
        setSearch(firstName, lastName, personalCode, phone);
    }

    PatientSearch *patientSearch() const { return m_search; }
    Data::Patient currentPatient() const;

public slots:
    // 0 opens the card of the current patient, 2 chooses it and hides the list.
    void action_triggered(int command);

signals:
    void selected(const Data::Patient &patient);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showResults(int rows);
    void placeUnderOwner();

    PatientSearch *m_search;
    bool m_openCard;
};
