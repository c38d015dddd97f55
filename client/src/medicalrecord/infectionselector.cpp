/*
 * Offers the same three infection states in two combo boxes and reads the choices back as numbers;
 * separately, turns JSON rows into diagnoses, all or none.
 */
#include "client/src/medicalrecord/infectionselector.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace Zuvelo {

InfectionSelectorHandler::InfectionSelectorHandler(QComboBox *mrsa, QComboBox *esbl, QObject *parent)
    : QObject(parent), m_mrsa(mrsa), m_esbl(esbl), m_model(new QStandardItemModel(this))
{
    const char *const texts[] = {QT_TR_NOOP("Pole teada"), QT_TR_NOOP("Negatiivne"), QT_TR_NOOP("Positiivne")};
    for (int value = InfectionUnknown; value <= InfectionPositive; ++value) {
        auto *item = new QStandardItem(tr(texts[value]));
        item->setData(value, Qt::UserRole);
        m_model->appendRow(item);
    }
    // Both boxes share one model, yet each keeps its own current row, so the choices stay
    // independent.
    m_mrsa->setModel(m_model);
    m_esbl->setModel(m_model);
}

InfectiousDiseaseInfo InfectionSelectorHandler::selections() const
{
    // With no row selected the index is -1, the model returns no data and the result is 0.
    const auto chosen = [this](QComboBox *box) { return m_model->index(box->currentIndex(), 0).data(Qt::UserRole).toInt(); };
    return {chosen(m_mrsa), chosen(m_esbl)};
}

Checked<QList<Diagnosis>> readDiagnoses(const QJsonArray &rows)
{
    Checked<QList<Diagnosis>> result;
    for (const QJsonValue &row : rows) {
        const QJsonObject object = row.toObject();
        const QJsonObject rhk10 = object.value(QLatin1String("rhk10")).toObject();
        const int statType = object.value(QLatin1String("statType")).toInt();
        // A missing or non-numeric statType reads as 0 and is refused here too.
        if (statType < 1 || statType > 3) {
            // Rows already read are dropped, so an error never comes with a partial list.
            result.value.clear();
            result.error = QStringLiteral("Diagnosis statistical type value '%1' is unexpected").arg(statType);
            return result;
        }
        // The type is stored counting from zero: statType 3 becomes 2.
        result.value.append({rhk10.value(QLatin1String("code")).toString(), rhk10.value(QLatin1String("name")).toString(),
                             statType - 1});
    }
    return result;
}

} // namespace Zuvelo
