/*
 * Lists the patients a PatientSearch finds and hands the chosen one on. Terms given to setSearch
 * come back as the searched signal with a row count, on which the list is sized, placed and shown,
 * or hidden at zero rows. Enter and a double click both end in action_triggered, which works on
 * the current row.
 */
#include "client/src/patients/patientlistview.h"

#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patienttablemodel.h"

#include <QHeaderView>
#include <QKeyEvent>

PatientListView::PatientListView(bool openCard, QWidget *parent)
    : QTableView(parent), m_search(new PatientSearch(this)), m_openCard(openCard)
{
    // A pop-up that leaves the keyboard with the field it belongs to.
    if (parent) {
        // These flags make the view a top-level window in spite of its parent, so isWindow() holds
        // in showResults and the parent serves as owner and anchor.
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    setModel(m_search->results());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    connect(m_search, &PatientSearch::searched, this, &PatientListView::showResults);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this] { action_triggered(m_openCard ? OpenCard : Select); });
    hide();
}

PatientListView::PatientListView(QWidget *parent) : PatientListView(false, parent)
{
}

void PatientListView::setSearch(const QString &firstName, const QString &lastName, const QString &personalCode,
                                const QString &phone)
{
    if (!m_search->setTerms({firstName, lastName, personalCode, phone}))
        hide();
}

Data::Patient PatientListView::currentPatient() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? m_search->results()->patientAt(index.row()) : Data::Patient();
}

void PatientListView::action_triggered(int command)
{
    // Taken as a copy, because the results can be reset while the card's own event loop runs
    // below. Without a current row it is the empty patient, with id 0.
    const Data::Patient patient = currentPatient();
    if (patient.id() == 0)
        return;
    if (command == OpenCard) {
        PatientDialog card(window());
        card.setPatient(patient, false, false);
        card.queryInsuredStatus(true);
        card.exec();
    } else if (command == Select) {
        // Hiding a visible list emits closed through hideEvent, so listeners get closed before
        // selected.
        hide();
        emit selected(patient);
    }
}

void PatientListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        action_triggered(m_openCard ? OpenCard : Select);
        return;
    case Qt::Key_Escape:
        hide();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

void PatientListView::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    emit closed();
}

void PatientListView::showResults(int rows)
{
    if (rows == 0) {
        hide();
        return;
    }
    PatientTableModel::fitColumns(this);
    // Listing resets the model, which clears the current index; with the first row current again,
    // Enter works without an arrow key.
    if (!currentIndex().isValid())
        setCurrentIndex(model()->index(0, 0));
    if (isWindow())
        placeUnderOwner();
    show();
}

void PatientListView::placeUnderOwner()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    const int width = qMax(owner->width(), horizontalHeader()->length() + 4);
    // At most 12 rows show and the rest scroll: with sections of 30 pixels, 5 rows take 150 and
    // 200 rows take 360, plus the header and 4.
    const int height = qMin(12, model()->rowCount()) * verticalHeader()->defaultSectionSize()
        + horizontalHeader()->height() + 4;
    setGeometry(QRect(owner->mapToGlobal(QPoint(0, owner->height())), QSize(width, height)));
}
