/*
 * Edits the insurance document data that a patient record keeps as text parameters. load() turns
 * the parameters into widget states and apply() turns them back, so the two must stay in step key
 * by key. In both directions an empty row, an empty text or the null date of DateEdit stands for a
 * missing value.
 */
#include "client/src/patients/euinsurancegroup.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/dateedit.h"
#include "client/src/kit/emptyitemproxymodel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {
// The stored form of both dates, independent of how the date fields display them.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// Text that is empty or no real date gives the null date: "2024-02-30" has the right form, but
// QDate rejects it.
QDate storedDate(const QString &text)
{
    const QDate date = QDate::fromString(text, DateFormat);
    return date.isValid() ? date : DateEdit::nullDate();
}

// The reverse of storedDate(): the null date becomes an empty text, so that apply() removes the
// key instead of storing a placeholder day.
QString dateText(const QDateEdit *edit)
{
    return edit->date() == DateEdit::nullDate() ? QString() : edit->date().toString(DateFormat);
}
} // namespace

EuInsuranceGroup::EuInsuranceGroup(QWidget *parent)
    : QGroupBox(tr("EL liikmesriigi kindlustatu dokumendi andmed"), parent),
      m_country(new QComboBox(this)),
      m_kind(new QComboBox(this)),
      m_from(new DateEdit(this)),
      m_to(new DateEdit(this)),
      m_institution(new QLineEdit(this)),
      m_institutionName(new QLineEdit(this)),
      m_card(new QLineEdit(this))
{
    setObjectName(QStringLiteral("euGroup"));
    // The object names of the inputs are the same as the parameter keys in load() and apply().
    m_country->setObjectName(QStringLiteral("elc"));
    m_kind->setObjectName(QStringLiteral("elt"));
    m_from->setObjectName(QStringLiteral("elf"));
    m_to->setObjectName(QStringLiteral("elto"));
    m_institution->setObjectName(QStringLiteral("eli"));
    m_institutionName->setObjectName(QStringLiteral("eln"));
    m_card->setObjectName(QStringLiteral("elco"));
    auto *countries = new EmptyItemProxyModel(this);
    if (Model *model = Model::instance())
        countries->setSourceModel(model->euCountryModel());
    m_country->setModel(countries);
    // Row 0 is the empty choice, and load() relies on that for both boxes.
    m_country->setCurrentIndex(0);
    // The kind is stored as its visible text, so changing an entry here would leave records with
    // the old text unmatched.
    m_kind->addItems({QString(), QStringLiteral("EHIC"), QStringLiteral("REPL"), QStringLiteral("E112"),
                      QStringLiteral("E123")});

    auto *form = new QFormLayout(this);
    form->addRow(tr("Riik:"), m_country);
    form->addRow(tr("Dokument:"), m_kind);
    form->addRow(tr("Kehtiv alates:"), m_from);
    form->addRow(tr("Kehtiv kuni:"), m_to);
    form->addRow(tr("Asutuse kood:"), m_institution);
    form->addRow(tr("Asutuse nimi:"), m_institutionName);
    form->addRow(tr("Kaardi number:"), m_card);
    for (QWidget *input : std::initializer_list<QWidget *>{m_country, m_kind, m_from, m_to, m_institution,
                                                           m_institutionName, m_card})
        input->setProperty("isInput", true);
}

void EuInsuranceGroup::load(const Data::Patient &patient)
{
    const QString country = patient.parameter(QStringLiteral("elc"));
    // The key holds the id as decimal text. findData() gives -1 for an id that is not listed,
    // which qMax() below turns into row 0.
    const int row = country.isEmpty() ? 0 : m_country->findData(country.toUInt(), Qt::UserRole);
    m_country->setCurrentIndex(qMax(0, row));
    m_kind->setCurrentIndex(qMax(0, m_kind->findText(patient.parameter(QStringLiteral("elt")))));
    m_from->setDate(storedDate(patient.parameter(QStringLiteral("elf"))));
    m_to->setDate(storedDate(patient.parameter(QStringLiteral("elto"))));
    m_institution->setText(patient.parameter(QStringLiteral("eli")));
    m_institutionName->setText(patient.parameter(QStringLiteral("eln")));
    m_card->setText(patient.parameter(QStringLiteral("elco")));
}

void EuInsuranceGroup::apply(Data::Patient &patient) const
{
    const QVariant country = m_country->currentData(Qt::UserRole);
    // A row without an id and an id of 0 both count as no country.
    patient.setParameterOrRemove(QStringLiteral("elc"), country.isValid() && country.toUInt() != 0
                                                            ? QString::number(country.toUInt())
                                                            : QString());
    patient.setParameterOrRemove(QStringLiteral("elt"), m_kind->currentText());
    patient.setParameterOrRemove(QStringLiteral("elf"), dateText(m_from));
    patient.setParameterOrRemove(QStringLiteral("elto"), dateText(m_to));
    // Trimming makes a field holding only spaces count as empty.
    patient.setParameterOrRemove(QStringLiteral("eli"), m_institution->text().trimmed());
    patient.setParameterOrRemove(QStringLiteral("eln"), m_institutionName->text().trimmed());
    patient.setParameterOrRemove(QStringLiteral("elco"), m_card->text().trimmed());
}
