#include "client/src/patients/searchpatientedit.h"

#include "client/src/patients/patientlistview.h"

#include <QApplication>
#include <QKeyEvent>

SearchPatientEdit::SearchPatientEdit(QWidget *parent) : QLineEdit(parent), m_list(new PatientListView(false, this))
{
    setPlaceholderText(tr("Nimi või isikukood"));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textEdited, this, &SearchPatientEdit::edited);
    connect(m_list, &PatientListView::selected, this, &SearchPatientEdit::choose);
    // A click on a result picks it, as in any list that pops up under a field.
    connect(m_list, &QAbstractItemView::clicked, m_list, [this] { m_list->action_triggered(PatientListView::Select); });
}

void SearchPatientEdit::selectPatient(uint id)
{
    Data::Patient found;
    if (PatientListModel *shared = PatientListModel::shared())
        found = shared->patient(id, 2);
    m_patient = found;
    setText(found.id() == 0 ? QString() : found.fullName(true));
}

void SearchPatientEdit::choose(const Data::Patient &patient)
{
    m_patient = patient;
    setText(patient.fullName(true));
    emit selected(patient);
}

void SearchPatientEdit::edited(const QString &text)
{
    m_patient = Data::Patient();
    const PatientSearchTerms terms = PatientSearch::termsFromText(text);
    m_list->setSearch(terms.firstName, terms.lastName, terms.personalCode, terms.phone);
}

void SearchPatientEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_list->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            QApplication::sendEvent(m_list, event);
            // The list's keys are the list's: one it passed over (Down on its last row) must not
            // reach the field's owner, where it would move on in a table holding the field.
            event->accept();
            return;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void SearchPatientEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The keyboard gone to the list itself (a window manager hands it the window clicked) leaves
    // the list in use.
    if (!m_list->underMouse() && QApplication::activeWindow() != m_list)
        m_list->hide();
}
