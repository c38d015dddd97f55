#include "client/src/calendar/calendar.h"

#include "client/src/link/socket.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStandardItemModel>

namespace {

// The first row brought into view when a day is shown.
const QTime MorningStart(8, 0);

QString doctorTitle(const Data::User &user)
{
    return user.lastName() + QLatin1Char(' ') + user.firstName();
}

} // namespace

Calendar::Calendar(QWidget *parent) : QTableView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_infoLabel = new QLabel(viewport());
    m_infoLabel->setStyleSheet(QStringLiteral("background: #ffffe0; border: 1px solid gray; padding: 2px;"));
    m_infoLabel->hide();
    m_date = QDate::currentDate();
    rebuild();
}

int Calendar::defaultInterval()
{
    return Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt();
}

QDate Calendar::toDate() const
{
    return m_weekView ? m_date.addDays(7) : m_date;
}

Data::User Calendar::doctor(int column) const
{
    if (m_weekView)
        return m_doctors.isEmpty() ? Data::User() : m_doctors.first();
    if (column < 0 || column >= m_doctors.size())
        return Data::User();
    return m_doctors.at(column);
}

int Calendar::columnCount() const
{
    return m_model->columnCount();
}

void Calendar::fitColumns(int count)
{
    int visible = 0;
    for (int column = 0; column < count; ++column) {
        if (!isColumnHidden(column))
            ++visible;
    }
    if (visible > 0)
        horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void Calendar::setConcealPatients(bool conceal)
{
    m_concealPatients = conceal;
    fillAppointments();
}

void Calendar::showSlot(const QDate &date, const QTime &start, int doctorId)
{
    int column = 0;
    if (m_weekView) {
        column = int(m_date.daysTo(date));
    } else {
        for (int i = 0; i < m_doctors.size(); ++i) {
            if (m_doctors.at(i).id() == doctorId)
                column = i;
        }
    }
    const QModelIndex index = m_model->index(rowOf(start), column);
    if (index.isValid()) {
        scrollTo(index, QAbstractItemView::PositionAtTop);
        setCurrentIndex(index);
    }
}

void Calendar::resizeRows()
{
    const int height = Socket::value("Calendar/rowHeight", Data::UserLevel, 22).toInt();
    verticalHeader()->setDefaultSectionSize(qMax(12, height));
}

void Calendar::cancelPending()
{
    // The main window sets the add-visit cursor itself: that mode ends with the plain cursor too.
    if (m_customCursor || addVisitMode) {
        viewport()->unsetCursor();
        m_customCursor = false;
        emit setVisitCursor(QString());
    }
    pendingPatient = Data::Patient();
    addVisitMode = false;
    m_infoLabel->hide();
    clearSelection();
}

void Calendar::updateInfoLabel(const QString &text)
{
    m_infoLabel->setText(text);
    m_infoLabel->adjustSize();
    m_infoLabel->setVisible(!text.isEmpty());
}

QString Calendar::cellText(int row, int column) const
{
    return m_model->data(m_model->index(row, column)).toString();
}

int Calendar::rowOf(const QTime &time) const
{
    if (!time.isValid() || m_interval <= 0)
        return 0;
    return (time.hour() * 60 + time.minute()) / m_interval;
}

void Calendar::doctorsChanged(const Data::UserList &list, bool weekView, const QStringList &ids)
{
    m_doctors = list;
    m_weekView = weekView;
    m_ids = ids;
    m_appointments.clear();
    rebuild();
}

void Calendar::doctorsChanged(const Data::UserList &list, bool weekView)
{
    QStringList ids;
    for (const Data::User &user : list)
        ids << QString::number(user.id());
    doctorsChanged(list, weekView, ids);
}

void Calendar::setDateCalendar(const QDate &date)
{
    if (date == m_date)
        return;
    m_date = date;
    m_appointments.clear();
    rebuild();
}

void Calendar::getDeleteReasons()
{
    m_deleteReasons.clear();
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT code, desc1 FROM appDReasons")))
        return;
    while (query.next())
        m_deleteReasons.insert(query.value(0).toInt(), query.value(1).toString());
}

void Calendar::setAppointments(const Data::AppointList &list)
{
    m_appointments.clear();
    for (const Data::Appoint &appoint : list) {
        if (appoint.appDate() >= m_date && appoint.appDate() <= toDate() && columnOf(appoint) >= 0)
            m_appointments << appoint;
    }
    fillAppointments();
}

void Calendar::on_this_clicked(const QModelIndex &index)
{
    Q_UNUSED(index)
    if (m_weekView && !m_doctors.isEmpty())
        emit singleDocFound(m_doctors.first());
}

void Calendar::rebuild()
{
    const int interval = Socket::value("Calendar/visibleinterval", Data::UserLevel, defaultInterval()).toInt();
    m_interval = interval > 0 && interval <= 120 ? interval : 15;
    m_model->clear();
    const int rows = (24 * 60 + m_interval - 1) / m_interval;
    const int columns = m_weekView ? 7 : m_doctors.size();
    m_model->setRowCount(rows);
    m_model->setColumnCount(columns);
    for (int row = 0; row < rows; ++row)
        m_model->setVerticalHeaderItem(row, new QStandardItem(QTime(0, 0).addSecs(row * m_interval * 60).toString(QStringLiteral("HH:mm"))));
    const QLocale locale = this->locale();
    for (int column = 0; column < columns; ++column) {
        QString title;
        if (m_weekView) {
            const QDate day = m_date.addDays(column);
            title = locale.toString(day, QStringLiteral("ddd d.MM"));
        } else {
            title = doctorTitle(m_doctors.at(column));
        }
        m_model->setHorizontalHeaderItem(column, new QStandardItem(title));
    }
    for (int column = 0; column < columns; ++column)
        setColumnHidden(column, false);
    resizeRows();
    fillAppointments();
    if (rows > 0)
        scrollTo(m_model->index(rowOf(MorningStart), 0), QAbstractItemView::PositionAtTop);
}

int Calendar::columnOf(const Data::Appoint &appoint) const
{
    if (m_weekView) {
        if (m_doctors.isEmpty() || int(appoint.appDoc()) != m_doctors.first().id())
            return -1;
        const qint64 day = m_date.daysTo(appoint.appDate());
        return day >= 0 && day < 7 ? int(day) : -1;
    }
    for (int i = 0; i < m_doctors.size(); ++i) {
        if (m_doctors.at(i).id() == int(appoint.appDoc()))
            return i;
    }
    return -1;
}

void Calendar::fillAppointments()
{
    clearSpans();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int column = 0; column < m_model->columnCount(); ++column)
            m_model->setItem(row, column, nullptr);
    }
    for (const Data::Appoint &appoint : m_appointments) {
        const int column = columnOf(appoint);
        const int row = rowOf(appoint.appStart());
        if (column < 0 || row >= m_model->rowCount())
            continue;
        const Data::Patient patient = appoint.appPat();
        QString text = m_concealPatients ? QStringLiteral("***")
                                         : (patient.lastName() + QLatin1Char(' ') + patient.firstName()).trimmed();
        if (!appoint.appComment().isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + appoint.appComment();
        auto *item = new QStandardItem(text);
        item->setBackground(QColor(198, 224, 250));
        item->setToolTip(appoint.appStart().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + text);
        m_model->setItem(row, column, item);
        const int span = appoint.appLength() > 0 ? (appoint.appLength() + m_interval - 1) / m_interval : 1;
        if (span > 1)
            setSpan(row, column, qMin(span, m_model->rowCount() - row), 1);
    }
}

MainCalendarWidget::MainCalendarWidget(QWidget *parent) : QCalendarWidget(parent)
{
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
}
