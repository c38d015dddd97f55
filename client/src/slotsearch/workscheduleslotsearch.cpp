#include "client/src/slotsearch/workscheduleslotsearch.h"

#include "ui_workscheduleslotsearch.h"

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/schedules/timeslotsearchdialog.h"
#include "data/records/appoint.h"
#include "data/stream/requesttype.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSqlQuery>
#include <QStyle>

namespace {

const int MaxMinutes = 180;

} // namespace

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

    for (int minutes = m_interval; minutes <= MaxMinutes; minutes += m_interval)
        ui->comboBoxMinLen->addItem(Data::Appoint::durationText(minutes), minutes);

    QSqlQuery query;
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

    ui->frame->setStyleSheet(QStringLiteral("QFrame {border: 1px solid black;} QLabel { border: 0px;}"));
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
    m_animation->setStartValue(QRect(QPoint(width, height), QPoint(width - 1, height - 1)));
    m_animation->setEndValue(m_panelRect.isValid()
                                 ? m_panelRect
                                 : QRect(QPoint(width - 380, height - 475), QPoint(width - 18, height - 51)));
    m_animation->setDirection(visible ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_animation->start();
    if (visible) {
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
    if (minimum < m_interval) {
        Notifier::warning(nullptr, tr("Miinimum pikkus"), tr("Otsingu aja miinimum pikkus liiga lühike!"));
        return;
    }
    request.setParameter(QStringLiteral("ffa"), Socket::value("WorkSchedule/freeForAllSearch", Data::FirmLevel, false).toBool());
    request.setParameter(QStringLiteral("dateFrom"), ui->dateFrom->date());
    request.setParameter(QStringLiteral("dateTill"), ui->dateTill->date());
    request.setParameter(QStringLiteral("clinicId"), ui->comboBoxClinic->currentData(Qt::UserRole).toInt());
    request.setParameter(QStringLiteral("userId"), doctor);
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
