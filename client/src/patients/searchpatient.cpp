/*
 * Runs the modal patient search: typed text becomes search terms, the search fills the list, and
 * the row that is current at accept becomes the patient. The buttons, a double click and reject
 * all end in finish, which records the choice and closes the dialog with the same number. One
 * dialog object can be run repeatedly, so execFor clears the last choice and patient first. When
 * no listed patient was taken, patient() builds one from the typed text.
 */
#include "client/src/patients/searchpatient.h"

#include "client/src/patients/patientsearch.h"
#include "client/src/patients/patienttablemodel.h"
#include "client/src/patients/personalcode.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

SearchPatient::SearchPatient(QWidget *parent)
    : QDialog(parent), m_hint(new QLabel(tr("Sisesta kliendi nimi (perekonnanimi eesnimi) või isikukood"), this)),
      m_line(new QLineEdit(this)), m_list(new QTableView(this)), m_search(new PatientSearch(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_hint);
    m_line->setClearButtonEnabled(true);
    layout->addWidget(m_line);
    m_list->setModel(m_search->results());
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAlternatingRowColors(true);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);

    auto *buttons = new QDialogButtonBox(this);
    m_addNew = buttons->addButton(tr("Lisa uus klient"), QDialogButtonBox::ActionRole);
    m_accept = buttons->addButton(tr("Vali"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Loobu"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    resize(640, 420);

    // textEdited answers typing but not clear() or setText(), which is why reset empties the
    // search terms itself.
    connect(m_line, &QLineEdit::textEdited, this, [this](const QString &text) {
        const PatientSearchTerms terms = PatientSearch::termsFromText(text);
        m_search->setTerms(terms);
    });
    connect(m_search, &PatientSearch::searched, this, [this](int rows) {
        PatientTableModel::fitColumns(m_list);
        // The first row becomes current only when none is, so a row the user moved to stays;
        // accept takes whichever row is current.
        if (rows > 0 && !m_list->currentIndex().isValid())
            m_list->setCurrentIndex(m_list->model()->index(0, 0));
    });
    connect(m_list, &QAbstractItemView::doubleClicked, this, &SearchPatient::accept);
    connect(m_addNew, &QPushButton::clicked, this, [this] { finish(AddNew); });
    connect(buttons, &QDialogButtonBox::accepted, this, &SearchPatient::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SearchPatient::reject);
}

int SearchPatient::execFor(int purpose, const QString &title, const QString &buttonText)
{
    QString windowTitle = title.isEmpty() ? tr("Kliendi otsing") : title;
    QString acceptText = buttonText.isEmpty() ? tr("Vali") : buttonText;
    if (purpose == EHealth) {
        windowTitle = tr("Digilugu");
        acceptText = tr("Digilugu päringusse");
    } else if (purpose == AddVisit) {
        windowTitle = tr("Visiidi lisamine");
        acceptText = tr("Lisa visiit");
    }
    setWindowTitle(windowTitle);
    m_accept->setText(acceptText);
    // Cleared before exec, or a run that ends without a pick would hand out the patient of the run
    // before.
    m_choice = NoChoice;
    m_patient = Data::Patient();
    m_line->setFocus();
    exec();
    return m_choice;
}

Data::Patient SearchPatient::patient() const
{
    if (m_patient.id() != 0)
        return m_patient;
    Data::Patient typed;
    const PatientSearchTerms terms = PatientSearch::termsFromText(m_line->text());
    if (!terms.personalCode.isEmpty()) {
        typed.setPatientCode(terms.personalCode.toUtf8());
        // An invalid code is still kept as typed, but birth date and gender are filled from a
        // valid one alone.
        if (isValidPersonalCode(terms.personalCode)) {
            typed.setBirthDate(birthDateFromPersonalCode(terms.personalCode));
            typed.setGender(genderFromPersonalCode(terms.personalCode));
        }
    } else {
        typed.setLastName(capitalizeName(terms.lastName));
        typed.setFirstName(capitalizeName(terms.firstName));
    }
    return typed;
}

void SearchPatient::reset()
{
    m_line->clear();
    m_search->setTerms({});
    m_choice = NoChoice;
    m_patient = Data::Patient();
    hide();
    setResult(NoChoice);
}

void SearchPatient::reject()
{
    finish(Cancelled);
}

void SearchPatient::accept()
{
    const QModelIndex current = m_list->currentIndex();
    if (current.isValid())
        m_patient = m_search->results()->patientAt(current.row());
    // With no patient and a blank line there is nothing to choose, so the dialog stays open.
    if (m_patient.id() == 0 && m_line->text().trimmed().isEmpty())
        return;
    finish(Chosen);
}

// The dialog's result is the choice too: callers read 1 (add) and 2 (picked) from either.
void SearchPatient::finish(int choice)
{
    // Set before done, because execFor returns m_choice as soon as exec ends. Chosen is 2 while
    // QDialog::Accepted is 1, so compare results with Choice.
    m_choice = choice;
    done(choice);
}
