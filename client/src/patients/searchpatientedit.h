#pragma once

// A line where the user types a name or a personal code and picks the patient from the pop-up
// list below it.

#include "data/records/patient.h"

#include <QLineEdit>

class PatientListView;

class SearchPatientEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit SearchPatientEdit(QWidget *parent = nullptr);

    // Shows the patient of that id (from the patient list, else the server) as the choice.
    void selectPatient(uint id);
    // The chosen patient; id 0 when none is chosen or the text was changed since.
    Data::Patient patient() const { return m_patient; }
    PatientListView *listView() const { return m_list; }

signals:
    void selected(const Data::Patient &patient);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void choose(const Data::Patient &patient);
    void edited(const QString &text);

    PatientListView *m_list;
    Data::Patient m_patient;
};
