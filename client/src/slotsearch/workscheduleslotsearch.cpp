/*
 * Turns the panel's boxes into a search request and passes the period picked in the search dialog
 * on as a signal. The optional service choice feeds the same search: its picker moves the
 * least-length box while it is open, and on Ok leaves the codes, their price sum and a new
 * selection in the doctor list. Codes and sum wait in members for the next search, so the choice
 * has to come before it.
 */
#include "client/src/slotsearch/workscheduleslotsearch.h"

#include "ui_workscheduleslotsearch.h"
#include "ui_servicestack.h"

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/cache/model.h"
#include "client/src/schedules/timeslotsearchdialog.h"
#include "client/src/slotsearch/servicestack.h"
#include "data/records/appoint.h"
#include "data/stream/requesttype.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QPropertyAnimation>
#include <QSqlQuery>
#include <QStyle>

namespace {

const int MaxMinutes = 180;

// Shared by the setter and the click handler through the reference; while it is empty the box runs
// modally.
WorkScheduleSlotSearch::ServiceChoiceRun &serviceChoiceRun()
{
    static WorkScheduleSlotSearch::ServiceChoiceRun run;
    return run;
}

} // namespace

void WorkScheduleSlotSearch::setServiceChoiceRun(const ServiceChoiceRun &run)
{
    serviceChoiceRun() = run;
}

int WorkScheduleSlotSearch::calendarInterval()
{
    const int interval = Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt();
    // A zero or negative interval would never advance the lengths.
    return interval > 0 ? interval : 15;
}

WorkScheduleSlotSearch::WorkScheduleSlotSearch(QWidget *parent)
    : QWidget(parent), ui(new Ui::WorkScheduleSlotSearch), m_animation(new QPropertyAnimation(this, "geometry", this)),
      m_searchDialog(nullptr), m_interval(calendarInterval()), m_panelRect()
{
    ui->setupUi(this);
    ui->buttonClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_animation->setDuration(250);

    // An interval of 15 gives 12 entries, 15 to 180; an interval of 50 stops at 150. The minutes
    // kept as item data are what the search and findData() read.
    for (int minutes = m_interval; minutes <= MaxMinutes; minutes += m_interval)
        ui->comboBoxMinLen->addItem(Data::Appoint::durationText(minutes), minutes);

    QSqlQuery query;
    // The numeric cast sorts 10 after 9, which a text order would not. When the query fails the
    // list stays empty and the search sends an empty type list.
    if (query.exec(QStringLiteral("SELECT code,desc1 AS 'name',desc2 AS 'type', desc3 AS 'text' FROM appSlotTypes "
                                  "ORDER BY CAST(desc4 AS int)"))) {
        while (query.next()) {
            auto *item = new QListWidgetItem(query.value(1).toString(), ui->listWidgetVisitType);
            item->setData(Qt::UserRole, query.value(3).toString());
        }
    }

    const QDate today = Socket::dateTime().date();
    ui->dateFrom->setDate(today);
    ui->dateTill->setDate(today.addDays(Socket::value("WorkSchedule/v2searchRange", Data::FirmLevel, 7).toInt()));

    m_searchDialog = new TimeSlotSearchDialog(parentWidget());
    connect(m_searchDialog, &TimeSlotSearchDialog::selected, this, &WorkScheduleSlotSearch::slot_selected);

    // QLabel derives from QFrame, so without the second rule the labels would get the border as
    // well.
    ui->frame->setStyleSheet(QStringLiteral("QFrame {border: 1px solid black;} QLabel { border: 0px;}"));
    // The panel floats over the calendar: its own background keeps the visits' text from showing
    // through between its labels.
    setAutoFillBackground(true);
    ui->selectServiceStack->hide();
    ui->doctorList->hide();
}

WorkScheduleSlotSearch::~WorkScheduleSlotSearch()
{
    delete ui;
}

QComboBox *WorkScheduleSlotSearch::clinicBox() const
{
    return ui->comboBoxClinic;
}

QComboBox *WorkScheduleSlotSearch::groupBox() const
{
    return ui->comboBoxGroup;
}

void WorkScheduleSlotSearch::setVisibleAnimate(bool visible)
{
    if (isVisible() == visible)
        return;
    const QWidget *window = parentWidget();
    const int width = window ? window->width() : 0;
    const int height = window ? window->height() : 0;
    m_animation->stop();
    // The start is an empty rectangle at the parent's bottom-right corner. In a 1000 by 800 parent
    // the default end runs from (620, 325) to (982, 749), 363 by 425 pixels; a dragged panel
    // returns to its own rectangle instead.
    m_animation->setStartValue(QRect(QPoint(width, height), QPoint(width - 1, height - 1)));
    m_animation->setEndValue(m_panelRect.isValid()
                                 ? m_panelRect
                                 : QRect(QPoint(width - 380, height - 475), QPoint(width - 18, height - 51)));
    // Closing plays the same values backward, from the end rectangle to the corner, so they need
    // no swapping.
    m_animation->setDirection(visible ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_animation->start();
    if (visible) {
        // A connection left from an earlier close would hide the panel as soon as it had slid in.
        disconnect(m_animation, &QAbstractAnimation::finished, this, &QWidget::hide);
        show();
        raise();
    } else {
        connect(m_animation, &QAbstractAnimation::finished, this, &QWidget::hide, Qt::UniqueConnection);
    }
}

void WorkScheduleSlotSearch::on_buttonClose_clicked()
{
    setVisibleAnimate(false);
}

void WorkScheduleSlotSearch::mousePressEvent(QMouseEvent *event)
{
    // The parent's screen position is part of this offset and cancels out on moving: a panel at
    // (600, 300) pressed at (720, 410) keeps (120, 110), and a pointer at (730, 410) then puts it
    // at (610, 300).
    m_dragOffset = event->globalPos() - pos();
    event->accept();
}

void WorkScheduleSlotSearch::mouseMoveEvent(QMouseEvent *event)
{
    move(event->globalPos() - m_dragOffset);
    m_panelRect = geometry();
    event->accept();
}

void WorkScheduleSlotSearch::loadClinicDoctors(int index)
{
    const int clinicId = ui->comboBoxClinic->itemData(index, Qt::UserRole).toInt();
    const Data::UserList doctors = clinicDoctors(clinicId, true);
    ui->comboBoxDoc->clear();
    // Row 0 stands for no doctor; its -1 goes out as userId.
    ui->comboBoxDoc->addItem(QStringLiteral("   "), -1);
    for (const Data::User &doctor : doctors)
        ui->comboBoxDoc->addItem(doctor.lastName() + QLatin1Char(' ') + doctor.firstName(), int(doctor.id()));
}

void WorkScheduleSlotSearch::on_comboBoxClinic_currentIndexChanged(int index)
{
    loadClinicDoctors(index);
    emit clinicSelectionChanged(index);
}

void WorkScheduleSlotSearch::on_comboBoxGroup_currentIndexChanged(int ndx)
{
    // Back to the blank row, so a doctor picked earlier does not limit the new group's search; a
    // doctor picked afterwards goes out together with groupId.
    Q_UNUSED(ndx)
    ui->comboBoxDoc->setCurrentIndex(0);
}

void WorkScheduleSlotSearch::on_buttonSearch_clicked()
{
    Data::Request request(Data::WorkScheduleSlotsType, QString());
    const int groupId = ui->comboBoxGroup->currentData(Qt::UserRole).toInt();
    const QString doctor = QString::number(ui->comboBoxDoc->currentData(Qt::UserRole).toInt());
    QStringList types;
    for (const QListWidgetItem *item : ui->listWidgetVisitType->selectedItems())
        types << item->data(Qt::UserRole).toString();
    request.setParameter(QStringLiteral("textColList"), types);
    if (groupId > 0)
        request.setParameter(QStringLiteral("groupId"), groupId);
    const int minimum = ui->comboBoxMinLen->currentData(Qt::UserRole).toInt();
    // An empty length box reads as 0 and is refused here; the shortest entry filled in by the
    // constructor equals the interval and passes.
    if (minimum < m_interval) {
        Notifier::warning(nullptr, tr("Miinimum pikkus"), tr("Otsingu aja miinimum pikkus liiga lühike!"));
        return;
    }
    request.setParameter(QStringLiteral("ffa"), Socket::value("WorkSchedule/freeForAllSearch", Data::FirmLevel, false).toBool());
    request.setParameter(QStringLiteral("dateFrom"), ui->dateFrom->date());
    request.setParameter(QStringLiteral("dateTill"), ui->dateTill->date());
    request.setParameter(QStringLiteral("clinicId"), ui->comboBoxClinic->currentData(Qt::UserRole).toInt());
    request.setParameter(QStringLiteral("userId"), doctor);
    // Minutes go out as seconds: 45 becomes 2700.
    request.setParameter(QStringLiteral("minVisitLen"), minimum * 60);
    m_searchDialog->setCodes(m_services);
    m_searchDialog->setServiceCost(m_servicesSum);
    m_searchDialog->search(request);
    m_searchDialog->show();
}

void WorkScheduleSlotSearch::slot_selected(QDate d, int doctorId, QTime startTime, int duration, int clinicId)
{
    emit selected(d, doctorId, startTime, duration, clinicId);
}

void WorkScheduleSlotSearch::serviceStackLengthChange(int length)
{
    // At an interval of 15, a length of 3 selects 45 minutes, while 14 gives 210, which is
    // appended after 180 and stays in the box. A length of 0 finds no entry, and index -1 empties
    // the box, so the search is refused until a length is picked.
    const int minutes = m_interval * length;
    int found = ui->comboBoxMinLen->findData(minutes, Qt::UserRole);
    if (minutes > 0 && found < 0) {
        ui->comboBoxMinLen->addItem(Data::Appoint::durationText(minutes), minutes);
        found = ui->comboBoxMinLen->findData(minutes, Qt::UserRole);
    }
    ui->comboBoxMinLen->setCurrentIndex(found);
}

void WorkScheduleSlotSearch::searchDialogClosed(int)
{
    ui->comboBoxMinLen->setCurrentIndex(0);
    m_services.clear();
    ui->doctorList->clearSelection();
    ui->selectServiceStack->setText(tr("Vali teenused"));
}

void WorkScheduleSlotSearch::on_selectServiceStack_clicked()
{
    QMessageBox box(QMessageBox::NoIcon, tr("Teenuste valik"), tr("Vali teenused"), QMessageBox::Ok | QMessageBox::Cancel);
    // The grid or setParent() below makes the box its parent, so the picker is destroyed with the
    // box when this method returns; its results must be read before that.
    auto *picker = new ServiceStack;
    const QList<QListWidgetItem *> chosenDoctors = ui->doctorList->selectedItems();
    if (!chosenDoctors.isEmpty()) {
        QHash<QString, Data::User> doctors;
        QStringList names;
        for (const QListWidgetItem *item : chosenDoctors) {
            const Data::User doctor = Model::doctor(quint16(item->data(Qt::UserRole).toUInt()), false);
            doctors.insert(doctor.userName(), doctor);
            names << doctor.firstName() + QLatin1Char(' ') + doctor.lastName();
        }
        picker->setDoctors(doctors);
        box.setText(tr("Vali teenused - %1").arg(names.join(QStringLiteral(", "))));
    }
    if (!m_services.isEmpty()) {
        // The earlier choice is restored before lengthChange is connected, so nothing the picker
        // emits meanwhile moves the length box.
        picker->setParameter(QStringLiteral("docCodes"), QStringList(m_services.keys()).join(QLatin1Char(',')));
        picker->setupCodes();
    }
    picker->ui->docAddBill->hide();
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(picker, 1, 1);
    else
        picker->setParent(&box);
    picker->setMinimumSize(800, 500);
    connect(picker, &ServiceStack::lengthChange, this, &WorkScheduleSlotSearch::serviceStackLengthChange);
    const int answer = serviceChoiceRun() ? serviceChoiceRun()(&box, picker) : box.exec();
    if (answer == QMessageBox::Ok) {
        // The map is keyed by the first column, so a code listed twice counts once and keeps its
        // last text.
        m_services.clear();
        QTreeWidget *chosen = picker->ui->doctorSelected;
        for (int row = 0; row < chosen->topLevelItemCount(); ++row)
            m_services.insert(chosen->topLevelItem(row)->text(0), chosen->topLevelItem(row)->text(1));
        m_servicesSum = picker->totalPrice();
        ui->doctorList->clearSelection();
        const QHash<QString, Data::User> candidates = picker->doctors();
        for (const Data::User &candidate : candidates) {
            for (int row = 0; row < ui->doctorList->count(); ++row) {
                QListWidgetItem *item = ui->doctorList->item(row);
                const Data::User doctor = Model::doctor(quint16(item->data(Qt::UserRole).toUInt()), false);
                // Without the check for 0, two records lacking an id would pass as the same
                // doctor. A candidate with the user name ODE also takes in each row of speciality
                // N500, so one candidate can mark several rows.
                const bool same = doctor.id() != 0 && doctor.id() == candidate.id();
                const bool nurse = candidate.userName() == QLatin1String("ODE") && doctor.speciality() == "N500";
                if (same || nurse)
                    item->setSelected(true);
            }
        }
        if (!ui->doctorList->selectedItems().isEmpty())
            ui->doctorList->scrollToItem(ui->doctorList->selectedItems().first());
        // Having no candidates at all passes silently; the warning is for candidates who are
        // missing from this panel's list.
        if (!candidates.isEmpty() && ui->doctorList->selectedItems().isEmpty())
            Notifier::warning(nullptr, tr("Teenuse pakkujaid ei leitud!"),
                              tr("Valitud teenustega seotud teenusepakkuvaid ei leitud arstide nimekirjas!"));
        ui->selectServiceStack->setText(m_services.isEmpty()
                                            ? tr("Vali teenused")
                                            : tr("Vali teenused") + QStringLiteral(" (%1)").arg(m_services.size()));
    } else {
        // Any answer but Ok also drops the services of an earlier choice. The length is reset
        // because the picker may have moved it while the box was open.
        m_services.clear();
        ui->doctorList->setEnabled(true);
        ui->doctorList->clearSelection();
        ui->selectServiceStack->setText(tr("Vali teenused"));
        ui->comboBoxMinLen->setCurrentIndex(0);
    }
}
