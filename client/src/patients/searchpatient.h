#pragma once

// The modal patient search: the user types a name or a personal code, picks a patient from the
// list, or asks to add a new one; the purpose sets the title and the accept button.

#include "data/records/patient.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class PatientSearch;

class SearchPatient : public QDialog
{
    Q_OBJECT

public:
    enum Purpose { EHealth = 0, Bill = 1, AddVisit = 2, Given = 5 };
    enum Choice { NoChoice = 0, AddNew = 1, Chosen = 2, Cancelled = 3 };

    explicit SearchPatient(QWidget *parent = nullptr);

    // Sets title and button by purpose (0 "Digilugu", 2 "Visiidi lisamine"; 5 and the others
    // take the two texts when given), clears the previous choice and runs modally; the choice,
    // which is also the dialog's result().
    int execFor(int purpose, const QString &title, const QString &buttonText);
    int choice() const { return m_choice; }
    // The chosen patient, or a new one made from the typed text (digits give the personal
    // code, words the last and first name).
    Data::Patient patient() const;
    // Empties the text, the choice and the patient, and hides the dialog.
    void reset();

    QLineEdit *searchLine() const { return m_line; }
    QTableView *list() const { return m_list; }
    PatientSearch *patientSearch() const { return m_search; }

public slots:
    // The current patient of the list (or the typed text) is the choice.
    void accept() override;
    void reject() override;

private:
    void finish(int choice);

    QLabel *m_hint;
    QLineEdit *m_line;
    QTableView *m_list;
    QPushButton *m_accept;
    QPushButton *m_addNew;
    PatientSearch *m_search;
    Data::Patient m_patient;
    int m_choice = NoChoice;
};
