#pragma once

// What the referral window takes from its form that is not free text: the patient's MRSA and
// ESBL statuses from two combo boxes, and the diagnoses of a diagnosis list.

#include "client/src/medicalrecord/referralrecords.h"

#include <QJsonArray>
#include <QObject>

class QComboBox;
class QStandardItemModel;

namespace Zuvelo {

class InfectionSelectorHandler : public QObject
{
    Q_OBJECT

public:
    // Both combo boxes show one model of the three choices; each keeps its own current row.
    InfectionSelectorHandler(QComboBox *mrsa, QComboBox *esbl, QObject *parent = nullptr);

    InfectiousDiseaseInfo selections() const;

private:
    QComboBox *m_mrsa;
    QComboBox *m_esbl;
    QStandardItemModel *m_model;
};

// The rows of a diagnosis list as its widget gives them ({"rhk10": {"code", "name"},
// "statType"}), in order; fails as a whole on a statistical type outside 1 to 3.
Checked<QList<Diagnosis>> readDiagnoses(const QJsonArray &rows);

} // namespace Zuvelo
