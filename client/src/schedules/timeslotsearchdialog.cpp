/*
 * Lists free periods found by a schedule search and either hands a clicked one to a listener or
 * reserves the selected ones for a patient. search() empties the table and sends the request;
 * updateQuery() turns the answer into rows, cutting periods already running with offeredFrom().
 * The row texts, hidden columns included, are the only store of a period: selectedSlots() parses
 * them back into m_selected, which both the click path and the reservation path read. Reserving
 * runs in a fixed order: patient, reservation record, hold on the periods, then the dialog built
 * by the registered factory, with the reservation cancelled if a step after its grant fails.
 */
#include "client/src/cache/sqlplaceholders.h"
#include "client/src/schedules/timeslotsearchdialog.h"

#include "ui_timeslotsearchdialog.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/secondclickguard.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/searchpatient.h"
#include "client/src/schedules/schedulepictures.h"
#include "data/records/workschedule.h"
#include "data/stream/requesttype.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QSqlQuery>
#include <QStandardItemModel>

#include <algorithm>
#include "client/src/kit/wiring.h"

namespace {

// Holds the factory outside any dialog instance, so that one registration serves all dialogs.
// on_reserveSlots_clicked() tests it for emptiness before it asks for a patient or sends anything.
Wiring::StaticHook<TimeSlotSearchDialog::ReservationFactory> reservationFactoryHook("TimeSlotSearchDialog", "reservationFactory");

// Returns a reference, because setReservationFactory() assigns through it and
// on_reserveSlots_clicked() calls through it.
TimeSlotSearchDialog::ReservationFactory &reservationFactory()
{
    return *reservationFactoryHook;
}

// Minutes of one schedule row, a firm-wide setting with 15 as the default. The value is returned
// as read; offeredFrom() and selectedSlots(), which divide by it, raise it to at least 1
// themselves.
int slotInterval()
{
    return Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt();
}

// Looks a clinic up once per id and keeps the name in the caller's hash. updateQuery() depends on
// that side effect: after the rows are built, the hash holds the names of the listed clinics and
// is used to size the clinic column.
QString clinicName(QHash<quint16, QString> &names, quint16 id)
{
    auto found = names.find(id);
    if (found == names.end())
        found = names.insert(id, ClinicListModel::clinic(id).name());
    return *found;
}

// Sends a request and waits for its answer within timeoutMs. Without a socket the result is a
// default response, so callers judge the content of the answer and need no null check of their
// own.
Data::Response waitFor(const Data::Request &request, int timeoutMs)
{
    Socket *link = Socket::instance();
    return link ? link->wait(request, timeoutMs) : Data::Response();
}

} // namespace

// The factory hands the dialog over as a unique_ptr to this base, so the destructor has to be
// virtual for the derived dialog to be destroyed through it.
SlotReservationDialog::~SlotReservationDialog() = default;

void TimeSlotSearchDialog::setReservationFactory(const ReservationFactory &factory)
{
    reservationFactory() = factory;
}


// The model is a child of the dialog and starts empty; setHeaders() must run before the widths are
// set, since the columns come into being with their labels.
TimeSlotSearchDialog::TimeSlotSearchDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::TimeSlotSearchDialogUi), m_model(new QStandardItemModel(this))
{
    initScheduleResources();
    ui->setupUi(this);
    ui->tableView->setModel(m_model);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->tableView->horizontalHeader()->setStretchLastSection(true);
    connect(ui->tableView, &QTableView::clicked, this, &TimeSlotSearchDialog::slot_rowClicked);
    // A period is taken on the click's release and the list closes at once onto the calendar,
    // which then shows the period's week: a second click at that spot, the rest of a double-click
    // or a later one, must not reach the visit or reservation that lies there now.
    m_releaseSpot = new ReleaseSpot(ui->tableView->viewport());
    setHeaders();
    // Wide enough for a date, a time, a clinic's and a doctor's name without measuring every row.
    const QList<QPair<int, int>> widths{{0, 90}, {2, 75}, {3, 190}, {4, 170}, {5, 60}};
    for (const auto &width : widths)
        ui->tableView->setColumnWidth(width.first, width.second);
    // A click already chooses a period; the reservation is reached through its slot.
    ui->reserveSlots->hide();
}

// The form object is no QObject and has no parent to free it, so it is deleted by hand; the model,
// the busy label and the patient search are children of the dialog and go with it.
TimeSlotSearchDialog::~TimeSlotSearchDialog()
{
    delete ui;
}

// Has to run again after each m_model->clear(), which drops the columns with their labels and so
// the view's hidden state for them. The hidden columns still matter: 1 is the sortable date, and
// selectedSlots() reads 1, 8, 9 and 10 back. A change of column order must be carried through to
// the rows in updateQuery() and the numbers in selectedSlots().
void TimeSlotSearchDialog::setHeaders()
{
    m_model->setHorizontalHeaderLabels({tr("Kuupäev"), tr("Kuupäev yyyy-MM-dd"), tr("Tööaeg"), tr("Kliinik"), tr("Arst"),
                                        tr("Algus"), tr("Visiit lõpp"), tr("Kestvus"), tr("Visiidi kestvus min"),
                                        tr("Arst ID"), tr("Clinic ID")});
    for (int column : {1, 6, 8, 9, 10})
        ui->tableView->setColumnHidden(column, true);
}

// Starts a new search: the old selection and rows go first, so nothing from the previous list can
// be reserved while the answer is awaited. The answer arrives later in updateQuery().
void TimeSlotSearchDialog::search(const Data::Request &request)
{
    m_selected.clear();
    ui->reserveSlots->setText(tr("Reserveeri ajad"));
    // Emptied as a whole: taking thousands of rows out one by one costs seconds.
    m_model->clear();
    setHeaders();
    // The request carries the shortest visit in seconds, m_minLength keeps minutes: 1800 becomes
    // 30. A request without the parameter leaves the previous value in force.
    if (request.parameters().contains(QStringLiteral("minVisitLen")))
        m_minLength = request.parameter(QStringLiteral("minVisitLen")).toInt() / 60;
    // Made at the first search and reused afterwards; updateQuery() only hides it.
    if (!m_busyLabel) {
        m_busyLabel = new QLabel(tr("Vabu aegu otsitakse.\nPikemast perioodis otsimiseks võib kuluda rohkem aega."), this);
        m_busyLabel->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray; font-size: 14px; padding-left: 20px;"));
    }
    // Centres the 450 by 80 label, for example at x = 175 in a dialog 800 wide; in a smaller
    // dialog it is pinned to 0 so that its start stays visible.
    m_busyLabel->setGeometry(width() > 451 ? (width() - 450) / 2 : 0, height() > 81 ? (height() - 80) / 2 : 0, 450, 80);
    m_busyLabel->show();
    m_busyLabel->raise();
    if (Socket *link = Socket::instance())
        link->sendTo(request, this, &TimeSlotSearchDialog::updateQuery);
}

// Rounds the elapsed time up to whole rows. With a start of 09:00, rows of 15 minutes and a clock
// of 09:20, 20 minutes round up to two rows and the result is 09:30. At exactly 09:15 the row
// starting then still counts, as the rounding leaves 15 minutes at one row.
std::optional<QTime> TimeSlotSearchDialog::offeredFrom(const QDate &date, const QTime &start, const QTime &lastStart,
                                                       const QDateTime &now, int stepMinutes)
{
    if (date > now.date())
        return start;
    if (date < now.date())
        return std::nullopt;
    const QTime clock = now.time();
    if (start >= clock)
        return start;
    // Worked in milliseconds, so that a row begun even a moment ago is passed over; a step below
    // one minute is raised to one to keep the division valid.
    const qint64 step = qint64(qMax(1, stepMinutes)) * 60000;
    const qint64 begun = start.msecsTo(clock);
    const QTime from = start.addMSecs(int((begun + step - 1) / step * step));
    // A period whose rows run past midnight has none left today.
    const QTime last = lastStart.isValid() ? lastStart : start;
    // QTime wraps at midnight: 23:50 plus 15 minutes gives 00:05, which is less than the start and
    // so means that no row is left today. The second test drops a period whose last row has begun.
    if (from < start || from > last)
        return std::nullopt;
    return from;
}

// Adds the answer's periods to the table. Into an empty table the rows go already sorted; when two
// answers meet in one list, the view sorts the whole instead.
void TimeSlotSearchDialog::updateQuery(Data::Response resp)
{
    const int interval = slotInterval();
    // A period that has already begun is offered from its next row, one that has ended not at all.
    const QDateTime now = Socket::dateTime();
    setHeaders();
    if (m_busyLabel)
        m_busyLabel->hide();
    const Data::WorkScheduleItemList items = resp.data().value<Data::WorkScheduleItemList>();
    // In seconds, as in the request; an answer without it gives 0 and no period is dropped for its
    // length.
    const int minVisit = resp.parameter(QStringLiteral("minVisitLen")).toInt();
    // The list ends as the view's sorts by the indicator's column, then by start, then by date left
    // it, each keeping ties (after a search the headers made again moved the indicator past the
    // columns, so ties keep the server's order): the rows are put in that order at once instead of
    // the model being sorted three times over. An answer that adds to rows already listed is
    // sorted with them by the view.
    QHeaderView *header = ui->tableView->horizontalHeader();
    // Read before the sorting calls below, because they and the indicator set at the end change
    // what the header reports.
    const int tieColumn = header->sortIndicatorSection();
    const Qt::SortOrder tieOrder = header->sortIndicatorOrder();
    const bool listedInOrder = m_model->rowCount() == 0;
    if (!listedInOrder)
        ui->tableView->setSortingEnabled(false);
    else if (!ui->tableView->isSortingEnabled())
        ui->tableView->setSortingEnabled(true); // nothing to sort yet
    // A long search finds thousands of periods over a few clinics, dates and clock times: each
    // name is read, each text made and each end time parsed once.
    QHash<quint16, QString> clinicNames;
    QHash<QDate, QPair<QString, QString>> dateTexts;
    QHash<QTime, QString> timeTexts;
    QHash<QString, QTime> endTimes;
    QHash<int, QString> lengthTexts;
    QVector<QVector<QString>> rows;
    rows.reserve(items.size());
    for (const Data::WorkScheduleItem &item : items) {
        const QString endText = item.parameters().value(QStringLiteral("endTime"));
        auto end = endTimes.constFind(endText);
        if (end == endTimes.constEnd())
            end = endTimes.insert(endText, QTime::fromString(endText, QStringLiteral("hh:mm:ss")));
        // endTime is the start of the period's last row, not the moment the period ends, which is
        // why offeredFrom() takes it as lastStart.
        const std::optional<QTime> from = offeredFrom(item.date(), item.time(), *end, now, interval);
        if (!from)
            continue;
        const int span = from->secsTo(*end);
        // The last row's own length is added to the distance between the starts. From 09:30 to a
        // last row at 11:45 is 8100 seconds; with rows of 15 minutes the total is 9000 seconds, or
        // 150 minutes. An end time that does not parse gives a distance of 0, so such a period
        // counts as a single row.
        const int total = interval * 60 + span;
        // Tested on what is left from the offered start, so a running period can fall out of the
        // list although it was long enough as a whole.
        if (total < minVisit)
            continue;
        const int length = total / 60;
        auto lengthText = lengthTexts.constFind(length);
        if (lengthText == lengthTexts.constEnd())
            lengthText = lengthTexts.insert(length, tr("%1 minutit").arg(length));
        auto date = dateTexts.constFind(item.date());
        if (date == dateTexts.constEnd())
            date = dateTexts.insert(item.date(), qMakePair(item.date().toString(QStringLiteral("dd.MM.yyyy")),
                                                           item.date().toString(QStringLiteral("yyyy-MM-dd"))));
        auto time = timeTexts.constFind(*from);
        if (time == timeTexts.constEnd())
            time = timeTexts.insert(*from, from->toString(QStringLiteral("hh:mm:ss")));
        // The start shown is the one offered.
        const QString startText = *from == item.time() ? item.text() : from->toString(QStringLiteral("hh:mm"));
        // The order must match the labels in setHeaders(). The last three texts are plain numbers
        // for selectedSlots() to parse; the length in column 7 is only for display.
        rows.append({date->first, date->second, *time, clinicName(clinicNames, item.clinicId()),
                     item.parameters().value(QStringLiteral("doctorName")), startText, endText,
                     *lengthText, QString::number(length), QString::number(item.userId()),
                     QString::number(item.clinicId())});
    }
    const bool ties = tieColumn >= 0 && tieColumn < m_model->columnCount();
    // Date and time are compared as text, which works because yyyy-MM-dd and hh:mm:ss have fixed
    // widths with the largest unit first. The shown date in column 0 would not do: "09.02." sorts
    // ahead of "10.01.". The stable sort keeps the server's order where the tie column does not
    // decide.
    std::stable_sort(rows.begin(), rows.end(), [&](const QVector<QString> &a, const QVector<QString> &b) {
        if (a.at(1) != b.at(1))
            return a.at(1) < b.at(1);
        if (a.at(2) != b.at(2))
            return a.at(2) < b.at(2);
        if (!ties)
            return false;
        return tieOrder == Qt::AscendingOrder ? a.at(tieColumn) < b.at(tieColumn) : b.at(tieColumn) < a.at(tieColumn);
    });
    for (const QVector<QString> &texts : qAsConst(rows)) {
        QList<QStandardItem *> row;
        for (const QString &text : texts)
            row << new QStandardItem(text);
        m_model->appendRow(row);
    }
    // The few clinic and doctor names are measured, not the rows: each shows whole.
    const QFontMetrics metrics = ui->tableView->fontMetrics();
    const int padding = 2 * metrics.horizontalAdvance(QLatin1Char('M'));
    // Starts from the present widths, so a column can grow to fit a name but is not narrowed below
    // what the user or an earlier answer set.
    QHash<int, int> widest{{3, ui->tableView->columnWidth(3)}, {4, ui->tableView->columnWidth(4)}};
    for (const QString &name : qAsConst(clinicNames))
        widest[3] = qMax(widest[3], metrics.horizontalAdvance(name) + padding);
    // Taken from all items of the answer, including periods that were passed over above, so the
    // column may be wider than the listed names need.
    QSet<QString> doctorNames;
    for (const Data::WorkScheduleItem &item : items)
        doctorNames.insert(item.parameters().value(QStringLiteral("doctorName")));
    for (const QString &name : qAsConst(doctorNames))
        widest[4] = qMax(widest[4], metrics.horizontalAdvance(name) + padding);
    for (auto column = widest.cbegin(); column != widest.cend(); ++column)
        ui->tableView->setColumnWidth(column.key(), column.value());
    if (listedInOrder) {
        // Already in that order: the indicator moves without a sort.
        const QSignalBlocker blocker(header);
        header->setSortIndicator(1, Qt::AscendingOrder);
        return;
    }
    // Enabling sorts at once by the indicator's column; the start and then the date follow. Since
    // each sort keeps ties, the last one ranks highest, and swapping the two calls would order the
    // list by clock time across dates.
    ui->tableView->setSortingEnabled(true);
    ui->tableView->sortByColumn(2, Qt::AscendingOrder);
    ui->tableView->sortByColumn(1, Qt::AscendingOrder);
}

// Rebuilds m_selected from the given rows, keyed "0", "1" and so on in the order of the indexes.
// slot_rowClicked() relies on the key "0", and on_reserveSlots_clicked() sends the whole map as
// the periods to hold.
QVariantMap TimeSlotSearchDialog::selectedSlots(const QModelIndexList &rows)
{
    m_selected.clear();
    const bool fixedSize = Socket::value("WorkSchedule/v2fixedSize", Data::FirmLevel, false).toBool();
    const int interval = qMax(1, slotInterval());
    int i = 0;
    for (const QModelIndex &index : rows) {
        const int row = index.row();
        const auto text = [this, row](int column) { return m_model->item(row, column) ? m_model->item(row, column)->text() : QString(); };
        const int minutes = text(8).toInt();
        // A number of schedule rows, not minutes. With rows of 15 minutes, a period of 150 minutes
        // gives 10 at fixed size; otherwise a shortest visit of 30 minutes gives 2. The division
        // drops a remainder.
        const int length = fixedSize ? minutes / interval : m_minLength / interval;
        const int doctor = text(9).toInt();
        const QList<QByteArray> profiles = Model::doctor(quint16(doctor), false).profiles();
        QVariantMap slot;
        slot.insert(QStringLiteral("slotDate"), QDate::fromString(text(1), QStringLiteral("yyyy-MM-dd")));
        slot.insert(QStringLiteral("slotTime"), QTime::fromString(text(2), QStringLiteral("hh:mm:ss")));
        slot.insert(QStringLiteral("slotDurMin"), minutes);
        slot.insert(QStringLiteral("interval"), interval);
        slot.insert(QStringLiteral("length"), length);
        slot.insert(QStringLiteral("slotClinic"), text(10).toInt());
        slot.insert(QStringLiteral("slotDoc"), doctor);
        slot.insert(QStringLiteral("slotClinicName"), text(3));
        slot.insert(QStringLiteral("slotDocName"), text(4));
        slot.insert(QStringLiteral("row"), i);
        // A doctor without a profile, or with an empty first one, is sent as "A99".
        slot.insert(QStringLiteral("docProfile"), profiles.isEmpty() || profiles.first().isEmpty() ? QStringLiteral("A99") : QString::fromUtf8(profiles.first()));
        m_selected.insert(QString::number(i), slot);
        ++i;
    }
    if (ui->reserveSlots->isVisible())
        ui->reserveSlots->setText(tr("Reserveeri ajad (%1)").arg(m_selected.size()));
    return m_selected;
}

// The clicked index is not used; the view's selection is read instead. Several rows may be
// selected, but the signal carries just the one stored under "0", with the period's full length as
// its duration.
void TimeSlotSearchDialog::slot_rowClicked(QModelIndex i)
{
    Q_UNUSED(i)
    const QVariantMap slotList = selectedSlots(ui->tableView->selectionModel()->selectedRows(0));
    if (slotList.isEmpty())
        return;
    if (const std::optional<QPoint> spot = m_releaseSpot->take())
        SecondClickGuard::arm(this, *spot);
    // Hidden before the signal, so that a listener shows its week without this dialog lying over
    // it.
    hide();
    const QVariantMap first = slotList.value(QStringLiteral("0")).toMap();
    emit selected(first.value(QStringLiteral("slotDate")).toDate(), first.value(QStringLiteral("slotDoc")).toInt(),
                  first.value(QStringLiteral("slotTime")).toTime(), first.value(QStringLiteral("slotDurMin")).toInt(),
                  first.value(QStringLiteral("slotClinic")).toInt());
    close();
}

void TimeSlotSearchDialog::on_discardSearch_clicked()
{
    reject();
}

// Created on first need and then kept, which is why on_reserveSlots_clicked() resets it after use.
SearchPatient *TimeSlotSearchDialog::searchPatient()
{
    if (!m_searchPatient)
        m_searchPatient = new SearchPatient(this);
    return m_searchPatient;
}

// Gives back a reservation by its id, together with what belongs to it through cancelAll. The
// answer is not looked at, so callers report their own failure to the user.
void TimeSlotSearchDialog::cancelReservation(quint32 id)
{
    Data::Reserved cancelled;
    cancelled.setId(id);
    Data::Request request(Data::ReserveType, Data::DeleteAction, QVariant::fromValue(cancelled), QStringLiteral("cancelReservation"));
    request.setParameter(QStringLiteral("cancelAll"), true);
    waitFor(request, ReserveTimeoutMs);
}

// Each early return leaves m_patient as it is, so a second try after a failure does not ask for
// the patient again.
void TimeSlotSearchDialog::on_reserveSlots_clicked()
{
    if (m_selected.isEmpty()) {
        Notifier::warning(this, tr("Viga"), tr("Aegade broneerimiseks peab olema valitud vähemalt 1 rida!"));
        return;
    }
    if (!reservationFactory()) {
        Notifier::warning(this, tr("Katkestatud!"), tr("Reserveerimine käigus esines tõrge! Tehing katkestatud."));
        return;
    }
    if (m_patient.id() == 0) {
        SearchPatient *search = searchPatient();
        const int choice = search->execFor(SearchPatient::Given, tr("Aegade reserveerimine"), tr("Reserveeri ajad"));
        if (choice == SearchPatient::AddNew) {
            auto *card = new PatientDialog(this);
            card->setPatient(search->patient(), true, false);
            card->queryInsuredStatus(true);
            card->exec();
            if (card->patient().id() != 0)
                m_patient = card->patient();
            // The card is a child of this dialog and would otherwise live on until the dialog
            // itself is destroyed.
            delete card;
        } else if (choice == SearchPatient::Chosen && search->patient().id() != 0) {
            m_patient = search->patient();
        }
        search->reset();
    }
    if (m_patient.id() == 0) {
        Notifier::information(this, tr("Viga"), tr("Aegade reserveerimiseks peab valitud olema vähemalt üks patsient!"));
        return;
    }
    Data::Reserved reserved;
    reserved.setPatientID(m_patient.id());
    reserved.setSelectedCodes(m_codes);
    if (!m_codes.isEmpty()) {
        const QStringList codes = m_codes.keys();
        // One placeholder per code, bound by position from 0. The descriptions come back in the
        // database's order, not necessarily that of the codes; if the query fails, the reservation
        // goes out with an empty description.
        const QString marks = sqlPlaceholders(int(codes.size()));
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT desc2 FROM priceList_additional WHERE desc1 IN (%1)").arg(marks));
        for (int i = 0; i < codes.size(); ++i)
            query.bindValue(i, codes.at(i));
        QStringList names;
        if (query.exec()) {
            while (query.next())
                names << query.value(0).toString();
        }
        reserved.setParameter(QStringLiteral("codesDesc"), names.join(QLatin1Char(',')));
        reserved.setParameter(QStringLiteral("sum"), QString::number(m_serviceCost, 'f', 2));
    }
    const Data::Response granted =
        waitFor(Data::Request(Data::ReserveType, Data::AddAction, QVariant::fromValue(reserved), QStringLiteral("on_reserveSlots_clicked")),
                ReserveTimeoutMs);
    // The server's copy replaces the local one. From here on id, codes, descriptions and sum are
    // those of the answer, and an id of 0 means that nothing was granted.
    reserved = granted.data().value<Data::Reserved>();
    if (reserved.id() == 0) {
        Notifier::warning(this, tr("Katkestatud!"), tr("Reserveerimine käigus esines tõrge! Tehing katkestatud."));
        return;
    }
    // Asks for the periods to be held under the reservation's id, for 15 minutes unless the answer
    // names another time, which the dialog then counts down from.
    Data::Request hold(Data::HPTemporaryAddType, Data::AddAction, m_selected, QStringLiteral("on_reserveSlots_clicked"));
    hold.setParameter(QStringLiteral("timeout"), 15);
    hold.setParameter(QStringLiteral("patient"), m_patient.id());
    hold.setParameter(QStringLiteral("reservedId"), reserved.id());
    hold.setParameter(QStringLiteral("docCodes"), reserved.parameter(QStringLiteral("codes")));
    hold.setParameter(QStringLiteral("docCodesDesc"), reserved.parameter(QStringLiteral("codesDesc")));
    hold.setParameter(QStringLiteral("serviceCost"), reserved.parameter(QStringLiteral("sum")));
    const Data::Response held = waitFor(hold, ReserveTimeoutMs);
    int minutes = 15;
    if (held.parameters().contains(QStringLiteral("timeout")))
        minutes = held.parameter(QStringLiteral("timeout")).toInt();
    if (held.status() != Data::StatusSuccess) {
        // Nothing is held for the patient: the reservation the server granted would stay behind.
        cancelReservation(reserved.id());
        Notifier::warning(this, tr("Katkestatud!"), tr("Reserveerimine käigus esines tõrge! Tehing katkestatud."));
        return;
    }
    // The selected codes were set on the local copy that the answer replaced, so they are set
    // again for the dialog, along with the held periods.
    reserved.setAppList(held.data().toMap());
    reserved.setSelectedCodes(m_codes);
    std::unique_ptr<SlotReservationDialog> dialog = reservationFactory()(this, reserved, true);
    if (!dialog) {
        cancelReservation(reserved.id());
        Notifier::warning(this, tr("Katkestatud!"), tr("Reserveerimine katkestatud!"));
        return;
    }
    dialog->setMinutesLeft(minutes);
    dialog->setPatient(m_patient);
    if (dialog->run() == QDialog::Accepted) {
        Notifier::information(this, tr("Edukas reserveerimine"), tr("Aegade reserveerimine õnnestus!"));
        reject();
    } else {
        // An unfinished dialog still has its periods held, so it releases them itself, before it
        // is destroyed at the end of this method.
        dialog->cleanupReserved();
        Notifier::warning(this, tr("Katkestatud!"), tr("Reserveerimine katkestatud!"));
    }
    // Reached once the dialog has run, whatever its result: the next reservation asks for its
    // patient anew.
    m_patient = Data::Patient();
}
