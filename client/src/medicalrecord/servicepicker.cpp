/*
 * Lists the services' names behind a filter and remembers the one the user picks. The names go
 * from a string list model through a filtering proxy to the view, so a picked row is mapped back
 * through the proxy to find its service. The button, a double click and Enter in the list all end
 * in chooseCurrentService, which stores the choice, emits it and only then accepts the dialog. Key
 * handling for both widgets sits in one event filter.
 */
#include "client/src/medicalrecord/servicepicker.h"

#include "client/src/kit/activation.h"
#include "client/src/kit/notifier.h"
#include "ui_servicepicker.h"

#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <QStringListModel>

namespace Zuvelo {

ServicePicker::ServicePicker(QWidget *parent)
    : PersistentDialog(parent), ui(new Ui::ServicePicker), m_names(new QStringListModel(this)),
      m_filter(new QSortFilterProxyModel(this))
{
    ui->setupUi(this);
    m_filter->setSourceModel(m_names);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setFilterKeyColumn(0);
    m_filter->setFilterRole(Qt::DisplayRole);
    ui->listView_services->setModel(m_filter);
    connect(ui->lineEdit_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The surrounding stars make this a "contains" match; a star or question mark typed by the
        // user works as a wildcard too.
        m_filter->setFilterWildcard(QLatin1Char('*') + text + QLatin1Char('*'));
    });
    connect(ui->btn_select, &QPushButton::clicked, this, &ServicePicker::chooseCurrentService);
    connect(ui->listView_services, &QListView::doubleClicked, this, &ServicePicker::chooseCurrentService);
    ui->lineEdit_filter->installEventFilter(this);
    ui->listView_services->installEventFilter(this);
}

ServicePicker::~ServicePicker()
{
    delete ui;
}

QString ServicePicker::serviceName(const MedicalService &service)
{
    return service.qualifiers.isEmpty() ? service.name : service.qualifiers.first().name;
}

void ServicePicker::setServices(const QList<MedicalService> &services)
{
    m_services = services;
    QStringList names;
    for (const MedicalService &service : services)
        names.append(serviceName(service));
    // Names are appended in the order of m_services, so a source row is also an index into that
    // list. Sorting or skipping names here would make chooseCurrentService pick the wrong service.
    m_names->setStringList(names);
    m_chosen.reset();
}

QString ServicePicker::chosenServiceName() const
{
    return m_chosen ? serviceName(*m_chosen) : QString();
}

void ServicePicker::chooseCurrentService()
{
    QItemSelectionModel *selection = ui->listView_services->selectionModel();
    // clearSelection in showEvent leaves the view's current index in place, so the selection has
    // to be asked; the current index alone could still point at a row from an earlier showing.
    if (!selection || !selection->hasSelection()) {
        Notifier::warning(this, QString(), tr("Teenus valimata"));
        return;
    }
    // The view counts filtered rows: if only the eighth service matches, its view row 0 maps to
    // source row 7.
    const int row = m_filter->mapToSource(ui->listView_services->currentIndex()).row();
    if (row < 0 || row >= m_services.size()) {
        Notifier::warning(this, QString(), tr("Teenus valimata"));
        return;
    }
    m_chosen = m_services.at(row);
    emit choiceChanged(*m_chosen);
    accept();
}

void ServicePicker::showEvent(QShowEvent *event)
{
    PersistentDialog::showEvent(event);
    ui->lineEdit_filter->setFocus();
    // Clearing the text also resets the filter through textChanged, so each showing starts with
    // the full list.
    ui->lineEdit_filter->clear();
    ui->listView_services->clearSelection();
}

void ServicePicker::hideEvent(QHideEvent *event)
{
    PersistentDialog::hideEvent(event);
    Activation::handBack(this);
}

bool ServicePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return PersistentDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    QListView *list = ui->listView_services;
    if (watched == ui->lineEdit_filter && key == Qt::Key_Down) {
        const QModelIndex first = m_filter->index(0, 0);
        if (first.isValid()) {
            list->setFocus();
            list->setCurrentIndex(first);
        }
        // Down is consumed even when nothing matches; the focus then stays in the filter.
        return true;
    }
    if (watched == list && key == Qt::Key_Up && list->selectionModel()->hasSelection() && list->currentIndex().row() == 0) {
        ui->lineEdit_filter->setFocus();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (watched == list)
            chooseCurrentService();
        // Enter is consumed in the filter line as well, where it chooses nothing, so it can't go
        // on to the dialog and press a default button.
        return true;
    }
    return PersistentDialog::eventFilter(watched, event);
}

} // namespace Zuvelo
