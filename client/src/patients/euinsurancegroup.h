#pragma once

// The patient card's group "EL liikmesriigi kindlustatu dokumendi andmed": the insurance
// document of another member state of the European Union, kept in the patient's parameters
// that prescriptions copy ("elc" the issuing country's id, "elt" the document kind, "elf" and
// "elto" the validity, "eli" the institution's code, "eln" its name, "elco" the card number).

#include "data/records/patient.h"

#include <QGroupBox>

class QComboBox;
class QDateEdit;
class QLineEdit;

class EuInsuranceGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit EuInsuranceGroup(QWidget *parent = nullptr);

    void load(const Data::Patient &patient);
    // Writes the group into the patient's parameters; an empty field removes its key.
    void apply(Data::Patient &patient) const;

private:
    QComboBox *m_country;
    QComboBox *m_kind;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_institution;
    QLineEdit *m_institutionName;
    QLineEdit *m_card;
};
