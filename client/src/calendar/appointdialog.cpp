/*
 * Edits one visit: setAppoint copies it in and fills the form from the cache, and a save writes a
 * changed copy through AppointManager. setAppoint has to come before showing, because showEvent
 * takes the lock and asks the server by the ids it has set. The answers come back through
 * callbacks that adjust labels, flags, the treatment type and the patient's name. m_appoint is the
 * shared state: most fields reach it on saving, while date, doctor, patient and deletion change it
 * at once. Two free functions move a visit or a bill to another patient without the form.
 */
#include "client/src/calendar/appointdialog.h"

#include "ui_appointdialog.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/calendar/appointdeletedialog.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/kit/comboboxdialog.h"
#include "client/src/kit/dateeditdialog.h"
#include "client/src/kit/icoletterwidget.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/lockobject.h"
#include "client/src/calendar/pixmaps.h"
#include "client/src/kit/kitresources.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/reminderrules.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientinsurance.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/personalcode.h"
#include "client/src/patients/searchpatientedit.h"
#include "client/src/link/linktexts.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/records/rights.h"
#include "data/records/setting.h"
#include "data/records/toothvisit.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// Reads at firm level, and a setting that is not there counts as off unless the caller passes
// another default. The one personal setting here, the favourite visit length, is therefore read
// through Socket directly.
QVariant setting(const char *key, const QVariant &defaultValue = false)
{
    return Socket::value(key, Data::FirmLevel, defaultValue);
}

QString longDate(const QDate &date)
{
    if (!date.isValid())
        return AppointDialog::tr("Kuupäev määramata");
    return QLocale().toString(date, QStringLiteral("dddd, d. MMMM yyyy"));
}

// The row of a list view whose first column holds the value (edit role), one hit.
QModelIndex findRow(const QAbstractItemModel *model, const QVariant &value)
{
    // Values are compared as text, so a number 7 finds a code stored as the text 7. The first hit
    // wins, and an invalid index stands for a missing model, an empty list and no match alike.
    if (!model || model->rowCount() == 0)
        return QModelIndex();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::EditRole).toString() == value.toString())
            return index;
    }
    return QModelIndex();
}

// Values are bound in the order of the question marks in the statement. The query is run before
// the model gets it, because the model shows the result of a query that is already active.
void setQuery(QSqlQueryModel *model, const QString &statement, const QVariantList &values = {})
{
    QSqlQuery query;
    query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    query.exec();
    model->setQuery(query);
}

// An invalid colour becomes a white square, so that the entry still has an icon.
QIcon colourIcon(const QColor &colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(colour.isValid() ? colour : QColor(Qt::white));
    return QIcon(pixmap);
}

// Replaces a placeholder of the form with a widget of the same object name and place. The
// widget goes into the placeholder's own box, which then drops the placeholder; a replacement
// through the outer layout as well would count the widget twice and put it over the box after
// the placeholder (the visit's times and statuses).
void replacePlaceholder(QWidget *placeholder, QWidget *widget, const QString &name)
{
    widget->setObjectName(name);
    if (QWidget *column = placeholder->parentWidget()) {
        // The placeholders sit in nested layouts of the column.
        const auto boxes = column->findChildren<QBoxLayout *>();
        // indexOf sees only the direct items of a layout, so each nested box is asked in turn.
        // Inserting at the found place before removing keeps the position: the placeholder moves
        // one step down and is then taken out.
        for (QBoxLayout *box : boxes) {
            const int at = box->indexOf(placeholder);
            if (at >= 0) {
                box->insertWidget(at, widget);
                box->removeWidget(placeholder);
                break;
            }
        }
    }
    // The name is the widget's now: a look-up by name finds it, not the hidden placeholder.
    placeholder->setObjectName(name + QStringLiteral("Placeholder"));
    // Leaving the layout does not hide a widget. The placeholder is still a child of the column
    // and would be drawn at its old place.
    placeholder->hide();
}

} // namespace

// Up to 45 minutes the text is plain minutes, beyond that hours and minutes: 45 gives "45 min", 90
// gives "1h 30min" (90 / 60 = 1, 90 % 60 = 30).
QString appointLengthItemText(int minutes)
{
    if (minutes < 46)
        return AppointDialog::tr("%1 min").arg(minutes);
    return AppointDialog::tr("%1h %2min").arg(minutes / 60).arg(minutes % 60);
}

AppointDialog::AppointDialog(QWidget *parent) : PersistentDialog(parent), ui(new Ui::addAppoint)
{
    // The icons of the form live in the kit and the calendar resources.
    initKitResources();
    Pixmaps::instance();
    ui->setupUi(this);
    ui->inputAppReasonText->setFavoriteId(6);
    // The lock has no object yet: setAppoint gives it the visit's id, showEvent tries to take it,
    // and the ways out of the dialog release it.
    m_lock = new LockObject(Data::AppointType, this);
    connect(m_lock, &LockObject::lockStatusChanged, this, &AppointDialog::lockStatusChanged);
    // buttons_clicked tells the buttons apart by these ids: 1 cancels, while 2, 3 and 4 run the
    // same save and leave their id in m_closeButton. refusesToClose relies on the 1 as well.
    m_buttons.addButton(ui->buttonCancel, 1);
    m_buttons.addButton(ui->buttonSave, 2);
    m_buttons.addButton(ui->buttonSaveTooth, 3);
    m_buttons.addButton(ui->buttonSaveAdd, 4);
    connect(&m_buttons, qOverload<int>(&QButtonGroup::buttonClicked), this, &AppointDialog::buttons_clicked);
    m_v2enabled = setting("WorkSchedule/v2enabled").toBool();
    m_v2fixedSize = setting("WorkSchedule/v2fixedSize").toBool();
    m_waitingList = setting("Modules/waitinglist").toBool();
    ui->listTimes->setEnabled(!(m_v2enabled && m_v2fixedSize));
    m_reasons = new QSqlQueryModel(this);
    m_profiles = new QSqlQueryModel(this);
    m_types = new QSqlQueryModel(this);
    ui->inputAppReason->setModel(m_reasons);
    ui->inputAppProfile->setModel(m_profiles);
    ui->inputAppType->setModel(m_types);
    // Column 0 of each code list is the code and column 1 the name. The views show the name, and
    // chosenCode goes back to column 0 of the same row.
    for (QListView *view : {ui->inputAppReason, ui->inputAppProfile, ui->inputAppType}) {
        view->setModelColumn(1);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // These start hidden, and being hidden is read later as a state: a hidden smsCheckBox makes
    // the save keep the visit's own reminder flag, and a hidden labelLast counts as no last visit
    // when infoBox is shown or not.
    ui->labelChanges->hide();
    ui->smsCheckBox->hide();
    ui->labelNotice->hide();
    ui->labelLast->hide();
    ui->infoBox->hide();

    const AppointHooks &hooks = AppointHooks::installed();
    ui->buttonPrint->setVisible(hooks.documents && !hooks.documents(4).isEmpty());
    ui->sendMessageToolButton->setEnabled(bool(hooks.messagePanel));
    // Without a treatment card there is nothing to open after the save.
    ui->buttonSaveTooth->setEnabled(bool(hooks.openToothDialog));
    // The widget comes from a hook, so this dialog handles it without knowing its type.
    // setInjuredStatus tests both m_benefit and the load hook before filling it.
    if (hooks.benefitWidget) {
        m_benefit = hooks.benefitWidget(this);
        replacePlaceholder(ui->protees, m_benefit, QStringLiteral("protees"));
    } else {
        ui->protees->hide();
    }
    const PatientInsurance &insurance = PatientInsurance::installed();
    if (insurance.visitFeeLabel) {
        m_visitFee = insurance.visitFeeLabel(this);
        replacePlaceholder(ui->visitFeePlace, m_visitFee, QStringLiteral("visitFeeLabel"));
    } else {
        ui->visitFeePlace->hide();
    }
}

AppointDialog::~AppointDialog()
{
    delete ui;
}

// ---- filling ----

bool AppointDialog::setAppoint(const Data::Appoint &appoint, const QModelIndex &index)
{
    // The opening is logged before the test for a patient further down, so the log row goes out
    // even when this method then returns false.
    if (Socket *link = Socket::instance()) {
        const Data::LogDataRow row(quint32(appoint.patientId()), QStringLiteral("Visiit"), 0, 14, QByteArray());
        link->write(Data::Request(Data::LogDataClientActionType, Data::ChangeAction, QVariant::fromValue(row), QString()).toVariant());
    }
    m_appoint = appoint;
    m_index = index;
    m_lock->setId(appoint.appId());
    m_patient = appoint.patientId() != 0 ? Model::instance()->patientListModel()->patient(uint(appoint.patientId()), 2)
                                         : Data::Patient();
    const PatientInsurance &insurance = PatientInsurance::installed();
    if (m_visitFee && insurance.loadVisitFee)
        insurance.loadVisitFee(m_visitFee, m_patient);
    // The patient from the list model replaces the visit's copy only when one was found; otherwise
    // the names and contacts that came with the visit stay in use.
    if (m_patient.id() != 0)
        m_appoint.setAppPat(m_patient);
    // Without a patient the form is left unfilled. The visit, its index and the lock's id are set
    // by then, so callers that need a filled form have to look at the result.
    if (m_appoint.patientId() == 0)
        return false;
    ui->sendConfirmEmail->hide();
    // Has to follow setAppPat above, since the default type depends on the age and code of the
    // visit's patient.
    const quint8 type = defaultType();
    // The lists are loaded before anything is selected: giving a model a new query resets its view
    // and clears the current row.
    loadCodeLists();
    ui->inputAppTime->setTime(m_appoint.appStart());
    ui->inputAppClient->setText(m_appoint.appPat().fullName(false));
    ui->inputAppReasonText->setText(m_appoint.appComment());
    ui->appDate->setText(longDate(m_appoint.appDate()));
    if (m_appoint.appDoc() != 0)
        ui->inputAppDoc->setText(Model::doctor(m_appoint.appDoc(), false).displayName(false));

    // A new visit (action 2) can start with the patient's own tags if the firm wants that;
    // otherwise the visit's parameters decide. For tag 3 that means il_3 of the patient being
    // non-zero, or ili3 or ill3 of the visit being non-empty.
    const bool patientTags = setting("Patient/tags").toBool() && m_appoint.action() == 2;
    for (uint tag = 0; tag < 15; ++tag) {
        IcoLetterWidget *widget = IcoLetterWidget::create(tag);
        if (!widget)
            continue;
        m_tags.insert(int(tag), widget);
        const bool checked = patientTags ? m_appoint.appPat().parameter(QStringLiteral("il_%1").arg(tag)).toInt() != 0
                                         : (!m_appoint.parameter(QStringLiteral("ili%1").arg(tag)).isEmpty()
                                            || !m_appoint.parameter(QStringLiteral("ill%1").arg(tag)).isEmpty());
        // Set before the signal is connected, so the initial ticks do not raise m_tagsChanged and
        // make an untouched visit look edited.
        widget->setChecked(checked);
        connect(widget, &IcoLetterWidget::stateChanged, this, &AppointDialog::letterIco_X_stateChanged);
        ui->lettersAndIconsLayout->addWidget(widget);
    }

    const QModelIndex reason = findRow(m_reasons, m_appoint.appReasonId());
    if (reason.isValid())
        ui->inputAppReason->setCurrentIndex(m_reasons->index(reason.row(), 1));
    // A type that is not in the list falls back to the first row, so the save finds some type
    // chosen as long as the list has rows.
    const QModelIndex typeRow = findRow(m_types, type);
    if (typeRow.isValid())
        ui->inputAppType->setCurrentIndex(m_types->index(typeRow.row(), 1));
    else if (m_types->rowCount() > 0)
        ui->inputAppType->setCurrentIndex(m_types->index(0, 1));
    const QModelIndex profile = findRow(m_profiles, QString::fromLatin1(m_appoint.appProfile()));
    // Setting the current index sends no click, so the handler is called by hand. It runs after
    // the type was selected and may replace it: with type 0 not in the list and profile A67,
    // defaultType gives 1 or 4 and the handler then selects 31.
    if (profile.isValid()) {
        ui->inputAppProfile->setCurrentIndex(m_profiles->index(profile.row(), 1));
        on_inputAppProfile_clicked(profile);
    }
    // A status is preselected only on exactly one match. With none or several the list is left as
    // loadCodeLists made it, and a save without a chosen status is refused.
    QListWidgetItem *statusItem = nullptr;
    int matches = 0;
    for (int row = 0; row < ui->inputAppStatus->count(); ++row) {
        if (ui->inputAppStatus->item(row)->data(Qt::UserRole).toInt() == m_appoint.appStatusId()) {
            statusItem = ui->inputAppStatus->item(row);
            ++matches;
        }
    }
    if (matches == 1)
        ui->inputAppStatus->setCurrentItem(statusItem);
    // The visit's length is counted in slots of the firm's interval, not in minutes: start 10:00,
    // length 3 and interval 15 give 3 * 15 * 60 = 2700 seconds, so 10:45.
    ui->inputAppTime2->setTime(m_appoint.appStart().addSecs(m_appoint.appLength() * calendarInterval() * 60));
    if (m_appoint.appId() != 0) {
        ui->labelChanges->setText(changeHistory());
        ui->labelChanges->show();
        // isHidden is used rather than isVisible because the dialog itself is not shown yet, and
        // until then no child counts as visible.
        ui->infoBox->setVisible(!ui->labelLast->isHidden() || !changeHistory().isEmpty());
    }
    fillLengths();
    // Date and doctor can be changed here only for status 10. Both click handlers test the status
    // again.
    ui->btnChangeAppDate->setVisible(m_appoint.appStatusId() == 10);
    ui->btnChangeAppDoc->setVisible(m_appoint.appStatusId() == 10);
    ui->btnDeleteApp->setVisible(deleteAllowed());
    ui->timeFrame->setVisible(m_appoint.appStart().isValid());
    updateConfirmEmailButton();
    updateReminderCheckBox();
    updateTitle(QString());
    return true;
}

// A type already stored wins, and 0 means none. Age 255 stands for an unknown age and does not
// count as a minor. With profile A68, age 12 gives 11 and age 30 gives 1. With a profile not named
// here, age 12 gives 4 if the patient code is present and does not start with an exclamation mark,
// otherwise 1.
quint8 AppointDialog::defaultType() const
{
    if (m_appoint.appType() != 0)
        return m_appoint.appType();
    const QByteArray profile = m_appoint.appProfile();
    const Data::Patient patient = m_appoint.appPat();
    const int age = patient.age();
    const bool minor = age != 255 && age < 19;
    if (profile == "A68")
        return minor ? 11 : 1;
    if (profile == "A36" || profile == "A54")
        return 1;
    const QByteArray code = patient.patientCode();
    return minor && !code.isEmpty() && !code.startsWith('!') ? 4 : 1;
}

// Returns an empty text when neither a creator nor a changer is known, and callers use that to
// decide whether infoBox has anything to show. Status 6 or a delete reason turns the second entry
// from changed into deleted.
QString AppointDialog::changeHistory() const
{
    QString text;
    const QString format = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    if (m_appoint.createdBy() != 0)
        text = tr("Lisatud:\t%1, %2")
                   .arg(m_appoint.createdDate().toString(format), Model::doctor(m_appoint.createdBy(), true).displayName(false));
    if (m_appoint.changedBy() != 0) {
        const bool deleted = m_appoint.appStatusId() == 6 || m_appoint.deleteReasonId() != 0;
        text += QStringLiteral("\n%1:\t%2, %3")
                    .arg(deleted ? tr("Kustutatud") : tr("Muudetud"), m_appoint.changedDate().toString(format),
                         Model::doctor(m_appoint.changedBy(), true).displayName(false));
    }
    return text;
}

// Fills the length list in one of three ways: from the free cells below the visit when a calendar
// opened the dialog, from a fixed series for status 10, or with the present length alone. Each
// item keeps its minutes as user data; chosenMinutes and the end time work from that, not from the
// text.
void AppointDialog::fillLengths()
{
    const int interval = calendarInterval();
    const auto addItem = [this](int minutes) {
        auto *item = new QListWidgetItem(appointLengthItemText(minutes), ui->listTimes);
        item->setData(Qt::UserRole, minutes);
        return item;
    };
    const auto addCurrent = [&] {
        auto *item = new QListWidgetItem(m_appoint.lengthText(interval), ui->listTimes);
        item->setData(Qt::UserRole, m_appoint.appLength() * interval);
    };
    // The grid is reachable only when the dialog's parent is the Calendar itself; with another
    // parent the cast gives null and the other two ways apply.
    auto *calendar = qobject_cast<Calendar *>(parentWidget());
    CalendarModel *grid = calendar ? calendar->calendarModel() : nullptr;
    if (grid && m_index.isValid()) {
        const int visible = calendarVisibleInterval();
        const int favourite = Socket::value("workFav/VisitLength", Data::UserLevel, 1).toInt();
        int chosen = -1;
        // Offers at most two hours: 15 visible minutes give 120 / 15 = 8 steps. Testing visible
        // first also keeps the division from running with zero. The row ends early at the edge of
        // the grid or at a cell held by another visit; cells of this visit count as free.
        for (int n = 0; visible > 0 && n < 120 / visible; ++n) {
            const QModelIndex cell = grid->index(m_index.row() + n, m_index.column());
            if (!cell.isValid())
                break;
            const Data::Appoint there = grid->appointAt(cell, false, QDate(), 0);
            if (there.appId() != 0 && there.appId() != m_appoint.appId())
                break;
            const int minutes = (n + 1) * visible;
            addItem(minutes);
            // The last match wins. For a new visit one slot long, with 15 visible minutes and a
            // favourite length of 2, the 15-minute row matches first and the 30-minute row then
            // replaces it.
            if (minutes == visible * m_appoint.appLength()
                || (m_appoint.action() == 2 && m_appoint.appLength() == 1 && minutes == visible * favourite))
                chosen = ui->listTimes->count() - 1;
        }
        if (chosen < 0) {
            addCurrent();
            chosen = ui->listTimes->count() - 1;
        }
        ui->listTimes->setCurrentRow(chosen);
        return;
    }
    // The test for a positive interval is needed: with 0 the minutes would stay 0 and the
    // open-ended loop below would not end.
    if (m_appoint.appStatusId() == 10 && interval > 0) {
        int chosen = -1;
        for (int n = 0;; ++n) {
            const int minutes = (n + 1) * interval;
            // The first eight multiples are taken as they are; after them only quarter hours below
            // 90 and half hours up to 120. Interval 5 gives 5 to 40 in steps of 5, then 45, 60,
            // 75, 90 and 120. Interval 20 gives 20 to 160, because the limit of 120 is not tested
            // for the first eight.
            if (n >= 8) {
                if (minutes > 120)
                    break;
                if (!(minutes < 90 ? minutes % 15 == 0 : minutes % 30 == 0))
                    continue;
            }
            addItem(minutes);
            if (n + 1 == m_appoint.appLength())
                chosen = ui->listTimes->count() - 1;
        }
        // The visit's own length is added when the series lacks it, so that opening the dialog
        // does not change the length by itself.
        if (chosen < 0) {
            addCurrent();
            chosen = ui->listTimes->count() - 1;
        }
        ui->listTimes->setCurrentRow(chosen);
        return;
    }
    addCurrent();
    ui->listTimes->setCurrentRow(0);
}

// A new visit (action 2) and one already deleted are refused for everyone. Statuses 0 and 1 may
// then be deleted by any user; for the others a manager or receptionist needs the firm's setting
// for that level.
bool AppointDialog::deleteAllowed() const
{
    if (m_appoint.action() == 2 || m_appoint.appStatusId() == 6 || m_appoint.deleteReasonId() != 0)
        return false;
    const quint32 level = Socket::user().level();
    return m_appoint.appStatusId() == 0 || m_appoint.appStatusId() == 1
        || ((level & Data::User::ManagerLevel) && setting("Calendar/visitDelManager").toBool())
        || ((level & Data::User::ReceptionLevel) && setting("Calendar/visitDelReception").toBool());
}

void AppointDialog::updateTitle(const QString &extra)
{
    setWindowTitle(tr("Klient: %1 %2").arg(m_appoint.appPat().fullName(false), extra));
}

void AppointDialog::updateReminderCheckBox()
{
    // With automatic messages off the box stays hidden, and buttons_clicked then saves the visit's
    // reminder flag as it was.
    if (!setting("SMSSettings/autoMsg").toBool())
        return;
    // A message result on a saved visit means there is nothing left to choose, so the box is
    // ticked and locked. Otherwise it appears only if the reminder rules accept the visit, and it
    // starts ticked for a new one.
    if (m_appoint.appId() != 0 && m_appoint.smsResult() != 0) {
        ui->smsCheckBox->show();
        ui->smsCheckBox->setChecked(true);
        ui->smsCheckBox->setEnabled(false);
        ui->smsCheckBox->setText(tr("patsiendile saadeti teade"));
    } else if (AutoReminderRules::instance().check(m_appoint)) {
        ui->smsCheckBox->show();
        ui->smsCheckBox->setChecked(m_appoint.remind() || m_appoint.action() == 2);
        ui->smsCheckBox->setText(tr("patsiendile saadetakse automaatne meeldetuletus"));
    }
}

void AppointDialog::updateConfirmEmailButton()
{
    ui->sendConfirmEmail->setEnabled(false);
    if (m_appoint.action() == 2)
        ui->sendConfirmEmail->setToolTip(tr("Uue visiidi korral saadetakse visiidi kinnitus pärast visiidi salvestamist."));
    else if (!SMSWidget::isValidEmail(QString::fromUtf8(m_appoint.appPat().email().constData()).trimmed()))
        ui->sendConfirmEmail->setToolTip(tr("Patsiendil puudub korrektne e-maili aadress!"));
    else if (senderAddress().isEmpty())
        ui->sendConfirmEmail->setToolTip(tr("Kliinikul ja firmal puudub korrektne e-maili aadress."));
}

// The clinic's own address comes first. The address of clinic 1 is the fallback only for a clinic
// without its own registry and licence numbers; one that has them gets its own address twice, so
// an invalid one ends in an empty result.
QString AppointDialog::senderAddress() const
{
    const Data::Clinic clinic = ClinicListModel::clinic(m_appoint.appClinicId());
    const QString first = QString::fromUtf8(clinic.email().constData()).trimmed();
    const QString second = clinic.hasRegNoAndLicenceNo() ? first : QString::fromUtf8(ClinicListModel::clinic(1).email().constData()).trimmed();
    if (SMSWidget::isValidEmail(first))
        return first;
    if (SMSWidget::isValidEmail(second))
        return second;
    return QString();
}

// ---- code lists ----

void AppointDialog::loadCodeLists()
{
    setQuery(m_reasons, QStringLiteral("SELECT * from appReasons"));
    QList<QByteArray> profiles = Model::doctor(m_appoint.appDoc(), false).profiles();
    profiles.removeAll("V99");
    profiles.removeAll(QByteArray());
    // WHERE 0 gives no rows but keeps the columns of the table, so the view still has its column
    // 1, and no IN list has to be built from nothing.
    if (profiles.isEmpty()) {
        setQuery(m_profiles, QStringLiteral("SELECT * from appProfiles WHERE 0"));
    } else {
        // One question mark is made for each code, so three profiles give IN (?,?,?) and the codes
        // are bound as values, not written into the statement.
        QStringList marks;
        QVariantList values;
        for (const QByteArray &code : profiles) {
            marks << QStringLiteral("?");
            values << QString::fromLatin1(code);
        }
        setQuery(m_profiles, QStringLiteral("SELECT * from appProfiles WHERE `code` IN (%1)").arg(marks.join(QLatin1Char(','))), values);
    }
    // Sorting by length first puts codes kept as text in numeric order: 1, 4, 11, 31 instead of 1,
    // 11, 31, 4.
    setQuery(m_types, QStringLiteral("SELECT * from appTypes ORDER BY LENGTH(`code`),`code`"));
    // The views show the names; a model column set before the query had its columns is lost.
    for (QListView *view : {ui->inputAppReason, ui->inputAppProfile, ui->inputAppType})
        view->setModelColumn(1);

    // This method runs again after a change of doctor, so the status items are cleared first or
    // they would double.
    ui->inputAppStatus->clear();
    for (const StatusChoice &choice : statusChoices(m_appoint.appStatusId(), m_waitingList)) {
        auto *item = new QListWidgetItem(choice.name, ui->inputAppStatus);
        item->setData(Qt::UserRole, choice.code);
        if (choice.waiting)
            item->setIcon(QIcon(QPixmap(QStringLiteral(":/calendar/images/clock_16x16.png"))
                                    .scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        else
            item->setIcon(colourIcon(choice.colour));
    }
    // A single possible status is selected for the user, who would otherwise have to click it
    // before each save.
    if (ui->inputAppStatus->count() == 1)
        ui->inputAppStatus->setCurrentRow(0);
}

// Gives the statuses that may follow the present one. They are found through desc4, an order
// number: a user with the right to give any status gets all rows, others those of the same order
// and, if desc1 is 1, those one step below or above. A status missing from the table yields no
// rows from it, but the waiting entry at the end can still be added.
QList<AppointDialog::StatusChoice> AppointDialog::statusChoices(int status, bool waitingList)
{
    QList<StatusChoice> choices;
    const quint32 level = Socket::user().level();
    const bool any = ((level & Data::User::ManagerLevel) && setting("Calendar/managerChangeVisitStatus").toBool())
        || ((level & Data::User::ReceptionLevel) && setting("Calendar/receptionChangeVisitStatus").toBool())
        || Data::Rights::mayGiveAnyVisitStatus(Data::Rights::writerOf(Socket::user()));
    QSqlQuery group;
    group.prepare(QStringLiteral("SELECT `desc4` FROM appStatus WHERE `code`=?"));
    group.addBindValue(status);
    if (group.exec() && group.next()) {
        int order = group.value(0).toInt();
        // Order 9 is treated as 1, so the neighbours become 0 and 2 instead of 8 and 10.
        if (order == 9)
            order = 1;
        QSqlQuery rows;
        if (any) {
            rows.prepare(QStringLiteral("SELECT * from appStatus ORDER BY desc4"));
        } else {
            rows.prepare(QStringLiteral("SELECT * from appStatus WHERE desc4=? OR ( desc1 = '1' AND ( desc4=? OR desc4=? ) ) ORDER BY desc4"));
            rows.addBindValue(order);
            rows.addBindValue(order - 1);
            rows.addBindValue(order + 1);
        }
        if (rows.exec()) {
            while (rows.next()) {
                const int code = rows.value(QStringLiteral("code")).toInt();
                // Status 10 is offered only with the waiting-list module, and a visit in status 10
                // is offered nothing but 10. Its list then normally has one entry, which
                // loadCodeLists selects.
                if (code == 10 && !waitingList)
                    continue;
                if (status == 10 && code != 10)
                    continue;
                choices.append({code, rows.value(QStringLiteral("desc2")).toString(),
                                QColor(Calendar::statusColor(code, rows.value(QStringLiteral("desc3")).toString())), false});
            }
        }
    }
    // The waiting entry has code 0, which is why chosenStatus reports separately whether anything
    // was chosen at all.
    if (status == 0 || status == 1 || status == 7)
        choices.append({0, tr("Ootel"), QColor(), true});
    return choices;
}

// ---- derived choices ----

void AppointDialog::selectType(int code)
{
    // A code missing from the list leaves the present choice alone.
    const QModelIndex row = findRow(m_types, code);
    if (row.isValid())
        ui->inputAppType->setCurrentIndex(m_types->index(row.row(), 1));
}

void AppointDialog::on_inputAppProfile_clicked(const QModelIndex &index)
{
    // A type stored with the visit and known to the list is kept when the profile changes; the
    // rules below apply to visits that have none.
    if (findRow(m_types, m_appoint.appType()).isValid())
        return;
    const QByteArray profile = m_profiles->index(index.row(), 0).data(Qt::EditRole).toByteArray();
    const int age = m_appoint.appPat().age();
    // For other profiles age decides, and an unknown age (255) counts with the young: age 35 gives
    // 1, age 12 and age 255 both give 4.
    if (profile == "A67")
        selectType(31);
    else if (profile == "A68")
        selectType(11);
    else if (profile == "A36" || profile == "A54")
        selectType(1);
    else
        selectType(age != 255 && age >= 20 ? 1 : 4);
}

// Runs when the benefit amounts arrive, after the form was filled, and adjusts the type of a new
// visit only. The chosen profile must also be one the doctor has. The amount type TASUTA counts
// even when the amount itself is 0.
void AppointDialog::HKlimit(double ravi, double prot, const QByteArray &amountType)
{
    const QModelIndex current = ui->inputAppProfile->currentIndex();
    const QByteArray profile = current.isValid() ? m_profiles->index(current.row(), 0).data(Qt::EditRole).toByteArray() : QByteArray();
    const QList<QByteArray> doctorProfiles = Model::doctor(m_appoint.appDoc(), false).profiles();
    const bool isNew = m_appoint.action() == 2;
    const bool free = amountType == "TASUTA";
    const int age = m_appoint.appPat().age();
    if ((ravi > 0 || free) && isNew && profile == "A66" && doctorProfiles.contains("A66")) {
        // A patient aged 19 without the free type, or a visit already of type 3, keeps its type.
        // Otherwise free gives 35, and a plain amount gives 1 or 33 by the firm's setting: age 45,
        // amount 40 and the setting off give 33.
        if ((age == 19 && !free) || m_appoint.appType() == 3)
            return;
        if (free)
            selectType(35);
        else
            selectType(setting("Bills/billForceType").toBool() ? 1 : 33);
        return;
    }
    if (prot > 0 && isNew && profile == "A67" && doctorProfiles.contains("A67") && age != 255 && age >= 20)
        selectType(31);
}

// Keeps the reminder box in step with the status. Compared with the visit's stored status, going
// from 7 back to 1 ticks it if the rules allow a reminder, and choosing 7 clears it. The save
// reads the box, so the change counts there.
void AppointDialog::on_inputAppStatus_currentItemChanged(QListWidgetItem *current, QListWidgetItem *)
{
    if (!current)
        return;
    const int status = current->data(Qt::UserRole).toInt();
    if (m_appoint.appStatusId() == 7 && status == 1) {
        if (AutoReminderRules::instance().check(m_appoint))
            ui->smsCheckBox->setChecked(true);
    } else if (status == 7) {
        ui->smsCheckBox->setChecked(false);
    }
}

void AppointDialog::on_listTimes_currentRowChanged(int row)
{
    // Row -1 is what the list reports when it has no current item, for instance after being
    // emptied; the end time then stays as it was.
    if (row == -1 || !ui->listTimes->currentItem())
        return;
    ui->inputAppTime2->setTime(ui->inputAppTime->time().addSecs(ui->listTimes->currentItem()->data(Qt::UserRole).toInt() * 60));
}

// Takes the length in slots, while the list is searched in minutes: length 3 at interval 15 looks
// for 45. A missing length gets its own row at the end.
void AppointDialog::appLengthChanged(int length)
{
    const int minutes = calendarInterval() * length;
    for (int row = 0; row < ui->listTimes->count(); ++row) {
        if (ui->listTimes->item(row)->data(Qt::UserRole).toInt() == minutes) {
            ui->listTimes->clearSelection();
            ui->listTimes->setCurrentRow(row);
            m_appoint.setAppLength(quint8(length));
            return;
        }
    }
    // Set before the item is made, because lengthText builds the row's text from the visit's
    // length.
    m_appoint.setAppLength(quint8(length));
    auto *item = new QListWidgetItem(m_appoint.lengthText(calendarInterval()), ui->listTimes);
    item->setData(Qt::UserRole, m_appoint.appLength() * calendarInterval());
    ui->listTimes->setCurrentRow(ui->listTimes->count() - 1);
    ui->listTimes->scrollToItem(item);
}

// ---- opening ----

void AppointDialog::showEvent(QShowEvent *event)
{
    // The lock is tried on showing, not in setAppoint, so a dialog that is filled but not shown
    // holds nothing. applyReadOnly further down asks the lock whether someone else has the visit.
    m_lock->tryLock();
    ui->inputAppReasonText->setFocus();
    event->accept();
    Data::Request quick(Data::QuickListType, QString());
    quick.setParameter(QStringLiteral("id"), m_appoint.patientId());
    quick.setParameter(QStringLiteral("lastVisit"), m_appoint.appDate());
    quick.setParameter(QStringLiteral("firstTime"), m_appoint.appDate());
    // Pairs a firm setting with the question it switches on. The parameter has no value because
    // its name alone is the question, and setQuickList reads each answer only if its key came
    // back.
    const std::pair<const char *, const char *> optional[] = {{"Calendar/missed", "missed"},       {"Calendar/case", "case"},
                                                              {"Calendar/checkBalance", "debtAmount"}, {"Calendar/checkOrto", "orto"},
                                                              {"Calendar/checkPay", "badPay"},    {"Calendar/checkUnpaid", "debtUnpaid"}};
    for (const auto &entry : optional) {
        if (setting(entry.first).toBool())
            quick.setParameter(QString::fromLatin1(entry.second), QVariant());
    }
    if (Socket *link = Socket::instance())
        link->sendTo(quick, this, &AppointDialog::setQuickList);

    const Data::Patient patient = m_appoint.appPat();
    const PatientInsurance &insurance = PatientInsurance::installed();
    const bool estonianFirm = ClinicListModel::isEstonianFirm();
    // The fund is asked only where the hook is installed, the firm is Estonian with one of its
    // fund settings on, and the patient passes est() and is not isComp(). In all other cases the
    // label is hidden instead of staying empty.
    if (insurance.injuredQuery && estonianFirm
        && (setting("Company/HK", true).toBool() || setting("Company/HK2").toBool()) && patient.est() && !patient.isComp()) {
        insurance.injuredQuery(QString::fromLatin1(patient.patientCode()), this,
                               [this](const Data::Response &answer) { setInjuredStatus(answer); });
    } else {
        ui->labelInjured->hide();
    }
    applyReadOnly();
    const quint32 level = Socket::user().level();
    if (!(level & Data::User::DoctorLevel) && !(level & Data::User::ManagerLevel) && !setting("ToothDialog/showReg").toBool())
        ui->buttonSaveTooth->hide();
    adjustSize();
    PersistentDialog::showEvent(event);
}

// Handles each key of the answer by itself, so a question that was not asked leaves its text and
// flag untouched. firstTime and case are not shown but kept in m_firstTime and m_case, which the
// save writes into the visit.
void AppointDialog::setQuickList(const Data::Response &response)
{
    const QMap<QByteArray, QVariant> values = response.data().value<Data::QuickList>().values();
    QStringList last;
    QStringList notices;
    if (values.contains("lastVisit"))
        last << tr("Viimane visiit:\t%1").arg(values.value("lastVisit").toDate().toString(QStringLiteral("dd.MM.yyyy")));
    if (values.contains("firstTime"))
        m_firstTime = values.value("firstTime").toBool();
    if (values.contains("case"))
        m_case = values.value("case").toBool();
    if (values.contains("orto") && values.value("orto").toBool())
        last << tr("Orto kaart:\tdigitaalne");
    // The colour is appended to the style the label already has, so its other properties stay.
    if (values.contains("lastVisitStatus") && values.value("lastVisitStatus").toInt() == 7)
        ui->labelLast->setStyleSheet(ui->labelLast->styleSheet() + QStringLiteral("; color: red; font-weight: bold;"));
    if (values.contains("missed") && values.value("missed").toUInt() != 0)
        notices << tr("Mitteilmumisi: %1").arg(values.value("missed").toString());
    // Gives an empty text for zero and negative amounts, and the notice is then left out: 12.5
    // becomes 12.50, 0 and -3 give nothing.
    const auto amount = [&values](const char *key) {
        const double value = values.value(key).toDouble();
        return value > 0 && qAbs(value) > 1e-12 ? QString::number(value, 'f', 2) : QString();
    };
    if (values.contains("debtAmount") && !amount("debtAmount").isEmpty())
        notices << tr("Võlgnevus: %1€").arg(amount("debtAmount"));
    if (values.contains("debtUnpaid") && !amount("debtUnpaid").isEmpty())
        notices << tr("Tasumata arveid kokku: %1€").arg(amount("debtUnpaid"));
    if (values.contains("badPay"))
        notices << tr("Tähtaegselt tasumata arveid: %1").arg(values.value("badPay").toString());
    ui->labelNotice->setText(notices.join(QLatin1Char('\n')));
    ui->labelNotice->setVisible(!notices.isEmpty());
    ui->labelLast->setText(last.join(QLatin1Char('\n')));
    ui->labelLast->setVisible(!last.isEmpty());
    // The tabular label holds a table even for no text: the history is asked again.
    ui->infoBox->setVisible(!last.isEmpty() || (m_appoint.appId() != 0 && !changeHistory().isEmpty()));
}

// Shows the insurance status, then asks for the benefit amounts and compares the names. An answer
// without a first or last name stops after the label, since there is nobody to compare with.
void AppointDialog::setInjuredStatus(const Data::Response &response)
{
    const Data::Injured injured = response.data().value<Data::Injured>();
    ui->labelInjured->show();
    ui->labelInjured->setText(tr("Kindlustatus: %1").arg(injured.status()));
    if (injured.ssid().isEmpty() || injured.status() != QLatin1String("Kehtib"))
        ui->labelInjured->setStyleSheet(ui->labelInjured->styleSheet() + QStringLiteral(";color: red;"));
    if (injured.firstName().isEmpty() || injured.lastName().isEmpty())
        return;
    if (injured.pensioner() == "Jah")
        ui->labelInjured->setText(tr("%1   Vanaduspensionär: %2").arg(ui->labelInjured->text(), QString::fromUtf8(injured.pensioner())));
    else if (injured.tvlPensioner() == "Jah")
        ui->labelInjured->setText(tr("%1   Töövõimetuspensionär: %2").arg(ui->labelInjured->text(), QString::fromUtf8(injured.tvlPensioner())));
    const Data::Patient patient = m_appoint.appPat();
    const bool rate = PatientInsurance::elevatedBenefit(injured, patient);
    const AppointHooks &hooks = AppointHooks::installed();
    if (m_benefit && hooks.loadBenefit && !patient.isComp()) {
        // The amounts may arrive after the dialog is gone. The guarded pointer turns null then,
        // and the answer is dropped.
        QPointer<AppointDialog> self(this);
        hooks.loadBenefit(m_benefit, QString::fromLatin1(injured.ssid()), rate, [self](double ravi, double prot, const QByteArray &type) {
            if (self)
                self->HKlimit(ravi, prot, type);
        });
    }
    // The names go through capitalizeName before they are compared, so the user is asked about the
    // same form of the name that would be stored.
    const QString first = capitalizeName(injured.firstName());
    const QString last = capitalizeName(injured.lastName());
    if (patient.firstName() == first && patient.lastName() == last)
        return;
    if (Questions::ask(this, tr("Patsiendi andmed"),
                       tr("Tervisekassa andmetel on selle patsiendi nimi: %1 %2.\nKas soovite nime uuendada Tervisekassa andmetega?").arg(first, last),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    // The card is used without being shown: it loads the patient and takes the names. The visit is
    // then given the card's patient, so the title and a later save carry the new name.
    PatientDialog card(this);
    card.setPatient(Model::instance()->patientListModel()->patient(uint(m_appoint.patientId()), 2), false, true);
    card.applyInsuredNames(first, last);
    if (card.patient().id() != 0) {
        ui->inputAppClient->setText(card.patient().fullName(false));
        m_appoint.setAppPat(card.patient());
    }
    updateTitle(QString());
}

void AppointDialog::applyReadOnly()
{
    // Any one of the three reasons is enough: the visit's own state, a lock reported by the
    // server, or what the lock object says now. Fields are disabled but stay readable, while the
    // save buttons disappear.
    if (m_readOnly || m_lockedElsewhere || m_lock->lockedByOther()) {
        const QDate today = Socket::dateTime().date();
        const int status = m_appoint.appStatusId();
        // The status list stays usable for a visit of today or later with a status below 3, and
        // for 7 and 10 at any date: status 2 tomorrow is enabled, status 2 yesterday is not.
        ui->inputAppStatus->setEnabled((m_appoint.appDate() >= today && status < 3) || status == 7 || status == 10);
        for (QWidget *widget : std::initializer_list<QWidget *>{ui->inputAppReasonText, ui->inputAppReason, ui->inputAppProfile,
                                                                 ui->inputAppType, ui->listTimes})
            widget->setEnabled(false);
        ui->buttonSave->hide();
        ui->buttonSaveAdd->hide();
        ui->buttonSaveTooth->hide();
        return;
    }
    const int status = m_appoint.appStatusId();
    const QDate date = m_appoint.appDate();
    // Statuses 0, 1, 2 and 10 stay editable; 7 does so without a date or from today on. The flag
    // is read by the branch above on a later call.
    m_readOnly = !(status == 0 || status == 1 || status == 2 || status == 10
                   || (status == 7 && (!date.isValid() || date >= Socket::dateTime().date())));
}

// Picks the visit status that fits a bill and selects it in the list; nothing is saved here. An
// open bill gives 3; an approved or sent one gives 4 if the patient pays and 8 otherwise. No bill,
// another bill status or a visit already at 5 gives 5.
void AppointDialog::updateAppBill(const Data::Bill &bill)
{
    const QListWidgetItem *current = ui->inputAppStatus->currentItem();
    const int status = current && current->isSelected() ? current->data(Qt::UserRole).toInt() : 0;
    int target = 5;
    if (bill.billId() != 0 && status != 5) {
        const int billStatus = bill.status().status();
        if (billStatus == Data::BillOpen)
            target = 3;
        else if (billStatus == Data::BillApproved || billStatus == Data::BillSentToFund)
            target = bill.payor() == Data::Bill::PatientPayor ? 4 : 8;
    }
    QListWidgetItem *found = nullptr;
    int matches = 0;
    for (int row = 0; row < ui->inputAppStatus->count(); ++row) {
        if (ui->inputAppStatus->item(row)->data(Qt::UserRole).toInt() == target) {
            found = ui->inputAppStatus->item(row);
            ++matches;
        }
    }
    // A target that the user may not choose, or that stands in the list twice, leaves the present
    // choice alone.
    if (matches == 1)
        ui->inputAppStatus->setCurrentItem(found);
}

void AppointDialog::updateAppBill()
{
    updateAppBill(Data::Bill());
}

void AppointDialog::visitBillsPaid(const Data::Appoint &, const QList<int> &)
{
    updateAppBill();
}

void AppointDialog::lockStatusChanged(const Data::Response &response)
{
    // An answer that names no lock holder says nothing about the lock, so title and button stay as
    // they are.
    if (!response.parameters().contains(QStringLiteral("lockedBy_id")))
        return;
    const bool locked = response.status() == Data::StatusLocked;
    updateTitle(locked ? tr("Lukustatud %1 poolt").arg(response.parameter(QStringLiteral("lockedBy_name")).toString()) : QString());
    ui->buttonSave->setEnabled(!locked);
    if (locked) {
        // Set before the call, because applyReadOnly tests this flag to decide whether to close
        // the form.
        m_lockedElsewhere = true;
        applyReadOnly();
    }
}

// ---- saving and closing ----

int AppointDialog::chosenStatus(bool *ok) const
{
    const QListWidgetItem *item = ui->inputAppStatus->currentItem();
    // An item can be current without being selected, for example after clearSelection, so both are
    // asked. The flag is separate from the result because 0 is a real status and cannot also stand
    // for nothing chosen.
    const bool chosen = item && item->isSelected();
    if (ok)
        *ok = chosen;
    return chosen ? item->data(Qt::UserRole).toInt() : 0;
}

// Returns the code from column 0 of the current row, though the view shows column 1. Without a
// choice the value is null, which callers turn into 0 or an empty profile; a status 10 visit may
// be saved with such an empty profile.
QVariant AppointDialog::chosenCode(const QListView *view) const
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return QVariant();
    return view->model()->index(current.row(), 0).data(Qt::EditRole);
}

// -1 means that no length is chosen, and the save then leaves the visit's length alone.
// lengthMinutes below turns the same case into the stored length, for callers that need a number.
int AppointDialog::chosenMinutes() const
{
    const QListWidgetItem *item = ui->listTimes->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

int AppointDialog::lengthMinutes() const
{
    const int minutes = chosenMinutes();
    return minutes >= 0 ? minutes : m_appoint.appLength() * calendarInterval();
}

void AppointDialog::letterIco_X_stateChanged(int)
{
    // A flag is needed because the save copies the tags into m_appoint before it looks for
    // changes, so a comparison would find none.
    m_tagsChanged = true;
}

// Checks the form, warns about overlaps and missing contacts, and writes the visit if something
// differs. Each early return leaves the dialog open with the user's input; the end is reached with
// a written visit or with nothing to write, and both count as accepted.
void AppointDialog::buttons_clicked(int id)
{
    // Cancelling goes through close, so closeEvent can still refuse it or release the lock.
    if (id == 1) {
        emit rejected();
        close();
        return;
    }
    const QString title = tr("Visiidi salvestamine");
    // Returns nothing, so "return fail(...)" reports one missing field, puts the focus there and
    // ends the save. The user sees the first gap only, in the order of the tests.
    const auto fail = [this, &title](const QString &text, QWidget *focus) {
        Notifier::warning(this, title, text);
        focus->setFocus();
    };
    bool statusChosen = false;
    const int status = chosenStatus(&statusChosen);
    if (!statusChosen)
        return fail(tr("Staatus puudub"), ui->inputAppStatus);
    if (!ui->inputAppReason->currentIndex().isValid())
        return fail(tr("Põhjus puudub"), ui->inputAppReason);
    // A visit in status 10 may still be without a doctor or a profile; reason and type are
    // required for it as well.
    if (status != 10) {
        if (m_appoint.appDoc() == 0)
            return fail(tr("Raviarst puudub"), ui->inputAppDoc);
        if (!ui->inputAppProfile->currentIndex().isValid())
            return fail(tr("Profiil puudub"), ui->inputAppProfile);
    }
    if (!ui->inputAppType->currentIndex().isValid())
        return fail(tr("Ravitüüp puudub"), ui->inputAppType);

    // A tag with an icon is written as ili and its number, one with a letter as ill, and one with
    // both as both. An unticked tag writes an empty text, which setAppoint reads back as not
    // ticked.
    for (auto it = m_tags.constBegin(); it != m_tags.constEnd(); ++it) {
        const QString value = it.value()->isChecked() ? QStringLiteral("1") : QString();
        if (!it.value()->icon().isNull())
            m_appoint.setParameter(QStringLiteral("ili%1").arg(it.key()), value);
        if (!it.value()->letter().isEmpty())
            m_appoint.setParameter(QStringLiteral("ill%1").arg(it.key()), value);
    }

    Socket *link = Socket::instance();
    if (setting("Calendar/double").toBool() && link) {
        Data::Request overlap(Data::QuickListType, QString());
        const QDateTime start(m_appoint.appDate(), m_appoint.appStart());
        overlap.setParameter(QStringLiteral("id"), m_appoint.patientId());
        overlap.setParameter(QStringLiteral("duplicateApp"), m_appoint.appId());
        overlap.setParameter(QStringLiteral("startDate"), start);
        // The end is put one minute early so that visits back to back do not overlap: 10:00 with
        // 30 minutes asks up to 10:29, and the next visit starts at 10:30.
        overlap.setParameter(QStringLiteral("endDate"), start.addSecs(lengthMinutes() * 60 - 60));
        const QMap<QByteArray, QVariant> answer = link->wait(overlap, 3000).data().value<Data::QuickList>().values();
        // The same key means different things each way: the request sends this visit's id, the
        // answer brings the doctor of the other visit. An answer without it lets the save go on
        // unasked.
        if (answer.contains("duplicateApp") && answer.value("duplicateApp").toInt() != 0) {
            const int interval = calendarInterval();
            const QTime from = answer.value("startTime").toTime();
            // endTime holds a number of slots, not a time: from 10:00 with 2 slots of 15 minutes
            // the other visit ends at 10:30.
            const QTime to = from.addSecs(answer.value("endTime").toInt() * interval * 60);
            const QString doctor = Model::doctor(quint16(answer.value("duplicateApp").toUInt()), false).displayName(false);
            if (Questions::ask(this, title,
                               tr("Visiit kattub raviarsti %1 ajaga kell %2 - %3\nKas soovite visiidi ikkagi salvestada?")
                                   .arg(doctor, from.toString(QStringLiteral("HH:mm")), to.toString(QStringLiteral("HH:mm"))),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes)
                return;
        }
    }
    // Missing contacts are only pointed out; the save goes on after the message.
    const Data::Patient patient = m_appoint.appPat();
    if (setting("Patient/Mob").toBool() && patient.cell().isEmpty())
        Notifier::warning(this, QStringLiteral("Zuvelo"), tr("Patsiendil puudub mobiili number."));
    if (setting("Patient/Email").toBool() && patient.email().isEmpty())
        Notifier::warning(this, QStringLiteral("Zuvelo"), tr("Patsiendil puudub e-posti aadress."));

    bool remind = ui->smsCheckBox->isHidden() ? m_appoint.remind() : ui->smsCheckBox->isChecked();
    const QString comment = ui->inputAppReasonText->toPlainText();
    const int reason = chosenCode(ui->inputAppReason).toInt();
    const int type = chosenCode(ui->inputAppType).toInt();
    const QByteArray profile = chosenCode(ui->inputAppProfile).toByteArray();
    const int interval = calendarInterval();
    const int minutes = chosenMinutes();
    // The length item holds minutes, the visit slots of the firm's interval.
    const bool lengthChanged = minutes >= 0 && interval > 0 && minutes / interval != m_appoint.appLength();
    // A new visit (action 2) counts as changed even if no field was touched. When nothing differs,
    // no write goes out and updateApp is not sent, yet the dialog still ends accepted.
    const bool changed = comment != m_appoint.appComment() || reason != m_appoint.appReasonId() || type != m_appoint.appType()
        || profile != m_appoint.appProfile() || status != m_appoint.appStatusId() || lengthChanged || m_appoint.action() == 2
        || remind != m_appoint.remind() || m_tagsChanged || m_dateChanged;
    if (changed) {
        // The fields are set on a copy, so after a failed write the visit still holds its old
        // values, the form still differs from them and the next try is again seen as a change.
        Data::Appoint saved = m_appoint;
        saved.setAppComment(comment.trimmed());
        saved.setAppReasonId(quint8(reason));
        saved.setAppType(quint8(type));
        saved.setAppProfile(profile);
        saved.setAppStatusId(quint8(status));
        if (minutes >= 0 && interval > 0)
            saved.setAppLength(quint8(minutes / interval));
        // A missed visit gets no reminder, whenever it lies.
        if (status == 7) {
            ui->smsCheckBox->setChecked(false);
            remind = false;
        }
        saved.setAction(3);
        saved.setChangedBy(quint16(Socket::user().id()));
        saved.setParameter(QStringLiteral("first"), m_firstTime ? QStringLiteral("1") : QStringLiteral("0"));
        saved.setParameter(QStringLiteral("case"), m_case ? QStringLiteral("1") : QStringLiteral("0"));
        // The start of waiting is stamped once: a visit saved again in status 0 or 10 keeps the
        // time it has. Any other status empties it.
        if (status == 0 || status == 10) {
            if (!saved.parameters().contains(QStringLiteral("waitingSince")))
                saved.setParameter(QStringLiteral("waitingSince"), Socket::dateTime().toString(Qt::ISODate));
        } else {
            saved.setParameter(QStringLiteral("waitingSince"), QString());
        }
        saved.setRemind(remind);
        const Future<Data::Appoint> written = AppointManager::instance()->write(saved);
        if (written.isCanceled()) {
            Notifier::warning(this, title, LinkTexts::linkDown());
            return;
        }
        // The visit takes the new values only after the write was accepted for sending, and before
        // updateApp, so receivers and callers see the same state.
        m_appoint = saved;
        m_saved = true;
        emit updateApp(m_appoint, m_index);
        const uint doctor = m_appoint.appPat().doctorId();
        // The visit's doctor becomes the patient's doctor if the patient has none, or whenever
        // they differ if the setting is on. Patient doctor 0 and visit doctor 7 assigns 7; patient
        // doctor 5 with the setting off stays 5; a visit without a doctor changes nothing for a
        // patient without one.
        if ((doctor == 0 || setting("Calendar/doctor").toBool()) && doctor != m_appoint.appDoc()) {
            PatientDialog card(this);
            Data::Patient own = Model::instance()->patientListModel()->patient(uint(m_appoint.patientId()), 2);
            // The patient is read again from the list model, and the visit's copy serves if the
            // model has none.
            card.setPatient(own.id() != 0 ? own : m_appoint.appPat(), false, true);
            card.assignDoctor(m_appoint.appDoc());
        }
    }
    m_closeButton = id;
    done(QDialog::Accepted);
}

// Refuses to close if the firm forbids cancelling after a message, one was sent from this dialog,
// and it is being left without a save. m_closeButton is 0 until a save or a move sets it, so
// closing by the window frame or by Escape is covered.
bool AppointDialog::refusesToClose()
{
    if (setting("Appoint/disableVisitCancelWhenMessageSent").toBool() && m_messageSent && (m_closeButton == 0 || m_closeButton == 1)) {
        Notifier::warning(this, tr("Visiidi tühistamine"), tr("Tühistamine pole võimalik peale SMS/e-mail saatmist"));
        return true;
    }
    return false;
}

void AppointDialog::closeEvent(QCloseEvent *event)
{
    if (refusesToClose()) {
        event->ignore();
        return;
    }
    // Released only after the refusal test: a dialog that stays open has to keep its lock.
    m_lock->releaseLock();
    PersistentDialog::closeEvent(event);
}

// Escape reaches reject without a close event, so the refusal is tested here as well as in
// closeEvent.
void AppointDialog::reject()
{
    if (refusesToClose())
        return;
    PersistentDialog::reject();
}

// ---- patient, doctor and date ----

Data::Appoint changeAppointPatient(uint oldPatientId, uint newPatientId, int appointId)
{
    // Moves a saved visit to another patient without needing an open dialog. Every failure returns
    // a default visit, which the caller recognises by appId 0. The two requests wait up to 3
    // seconds each, so the caller is blocked meanwhile.
    Socket *link = Socket::instance();
    if (!link)
        return Data::Appoint();
    Data::Request reload(Data::ClientAppointListType, QString());
    reload.setParameter(QStringLiteral("appointId"), appointId);
    const Data::AppointList list = link->wait(reload, 3000).data().value<Data::AppointList>();
    // The visit is read anew and must still belong to the old patient; if it was moved or removed
    // in between, nothing is written.
    if (list.isEmpty() || uint(list.first().patientId()) != oldPatientId)
        return Data::Appoint();
    Data::Appoint appoint = list.first();
    appoint.setChangedBy(quint16(Socket::user().id()));
    const Data::Patient patient = Model::instance()->patientListModel()->patient(newPatientId, 2);
    // Makes sure the list model really gave the wanted patient, since the visit would otherwise be
    // written with another or an empty one.
    if (patient.id() != newPatientId)
        return Data::Appoint();
    appoint.setAppPat(patient);
    // The first-visit and case marks describe the patient, not the time, so they are asked again
    // for the new patient instead of being carried over.
    Data::Request quick(Data::QuickListType, QString());
    quick.setParameter(QStringLiteral("id"), newPatientId);
    quick.setParameter(QStringLiteral("firstTime"), appoint.appDate());
    if (setting("Calendar/case").toBool())
        quick.setParameter(QStringLiteral("case"), QVariant());
    const QMap<QByteArray, QVariant> values = link->wait(quick, 3000).data().value<Data::QuickList>().values();
    appoint.setParameter(QStringLiteral("first"), values.value("firstTime").toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    appoint.setParameter(QStringLiteral("case"), values.value("case").toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    appoint.setAction(6);
    if (AppointManager::instance()->write(appoint).isCanceled())
        return Data::Appoint();
    return appoint;
}

bool changeBillPatient(uint oldPatientId, uint newPatientId, int billId, QString *message)
{
    Socket *link = Socket::instance();
    if (!link)
        return false;
    // The bill is held from its reading to its push, so that no one's change in between is lost.
    LockObject lock(Data::BillType);
    lock.setId(uint(billId));
    // This is the one failure that fills message; the others return false without a text, so
    // callers need a general wording of their own.
    if (!lock.tryLock()) {
        if (message)
            *message = AppointDialog::tr("Arve on avatud teise kasutaja poolt, arve patsienti ei muudetud.");
        return false;
    }
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("billId"), billId);
    Data::BillList bills = link->wait(request, 3000).data().value<Data::BillList>();
    bool moved = false;
    // The bill must come back exactly once and still belong to the old patient, otherwise it is
    // left as it is.
    if (bills.size() == 1 && uint(bills.first().patient().id()) == oldPatientId) {
        Data::Bill bill = bills.first();
        bill.setPatient(Model::instance()->patientListModel()->patient(newPatientId, 2));
        bill.setAction(Data::BillMovedAction);
        // The patient is tested before the write, so a bill whose new patient was not found is not
        // sent. Both outcomes go on to the release of the lock.
        moved = bill.patient().id() == newPatientId
            && link->write(Data::Response(Data::BillType, QVariant::fromValue(bill), QString()).toVariant());
    }
    lock.releaseLock();
    return moved;
}

// Moves the visit to another patient. The choice box is built first but shown only if the server
// knows of nothing tied to the visit, because bills, certificates or messages would stay with the
// old patient.
void AppointDialog::on_btnChangePatient_clicked()
{
    const QString title = tr("Kliendi muutmine");
    QMessageBox box(QMessageBox::NoIcon, title, QString(), QMessageBox::Ok | QMessageBox::Cancel, this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Vali uus klient"), &box), 0, 0);
    auto *search = new SearchPatientEdit(&box);
    search->setObjectName(QStringLiteral("newPatient"));
    search->setMinimumWidth(200);
    search->selectPatient(uint(m_appoint.patientId()));
    grid->addWidget(search, 0, 1);
    if (auto *layout = qobject_cast<QGridLayout *>(box.layout()))
        layout->addLayout(grid, 0, 1);

    if (Socket *link = Socket::instance()) {
        Data::Request check(Data::CheckDataType, QString());
        check.setParameter(QStringLiteral("appointId"), m_appoint.appId());
        check.setParameter(QStringLiteral("patientId"), m_appoint.patientId());
        const QVariant data = link->wait(check, 5000).data();
        if (!data.isNull()) {
            const QVariantMap linked = data.toMap();
            QString text;
            for (auto it = linked.constBegin(); it != linked.constEnd(); ++it) {
                const QString &key = it.key();
                if (key == QLatin1String("anamnesis"))
                    text += tr("anamnees\n");
                else if (key == QLatin1String("bills")) {
                    QStringList numbers;
                    // An entry has two parts divided by a bar, and the user sees what follows the
                    // first one: 15|203 is listed as 203.
                    for (const QString &bill : it.value().toStringList())
                        numbers << bill.section(QLatin1Char('|'), 1);
                    text += tr("arved: %1\n").arg(numbers.join(QLatin1Char(',')));
                } else if (key == QLatin1String("directives"))
                    text += tr("saatekirjad\n");
                else if (key == QLatin1String("proofs"))
                    text += tr("tõendid\n");
                else if (key == QLatin1String("sms"))
                    text += tr("SMS/e-mail\n");
                else if (key == QLatin1String("status"))
                    text += tr("staatus\n");
                else if (key == QLatin1String("tvls"))
                    text += tr("töövõimetuslehed\n");
                else if (key == QLatin1String("visits"))
                    text += tr("ravipäeviku kanded\n");
            }
            // Keys that are not named above add no text, so they do not stop the move.
            if (!text.isEmpty()) {
                Notifier::warning(this, title, tr("Selle visiidiga on juba seotud andmeid:\n%1").arg(text));
                return;
            }
        }
    }
    if (box.exec() != QMessageBox::Ok)
        return;
    const Data::Patient chosen = search->patient();
    // Choosing nobody, or the same patient again, ends without a message and without a write.
    if (chosen.id() == 0 || int(chosen.id()) == m_appoint.patientId())
        return;
    const Data::Appoint moved = changeAppointPatient(uint(m_appoint.patientId()), chosen.id(), int(m_appoint.appId()));
    if (moved.appId() == 0) {
        Notifier::warning(this, title, tr("Viga andmete muutmisel"));
        return;
    }
    m_appoint = moved;
    // Marks the dialog as left by a save, so that the rule against cancelling after a message does
    // not apply.
    m_closeButton = 2;
    // A plain close would reject; the move was saved, so the dialog ends accepted.
    m_lock->releaseLock();
    done(QDialog::Accepted);
}

void AppointDialog::on_btnChangeAppDoc_clicked()
{
    if (m_appoint.appStatusId() != 10)
        return;
    ComboBoxDialog dialog(this);
    dialog.setText(tr("Uus raviarst:"));
    dialog.comboBox()->setModel(Model::instance()->doctorsQueryModel(0, {}, QStringLiteral("lastname|firstname")));
    dialog.comboBox()->setModelColumn(1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const quint16 doctor = quint16(dialog.comboBox()->currentData(Qt::UserRole).toUInt());
    // The new doctor is kept in m_appoint only and goes out with the next save.
    m_appoint.setAppDoc(doctor);
    m_appoint.setAction(3);
    ui->inputAppDoc->setText(Model::doctor(doctor, false).displayName(false));
    // The profiles on offer depend on the doctor, so the lists are read again. This clears the
    // chosen reason, profile and type, and the save asks for reason and type again.
    loadCodeLists();
}

void AppointDialog::on_btnChangeAppDate_clicked()
{
    if (m_appoint.appStatusId() != 10)
        return;
    DateEditDialog dialog(this);
    // A visit in status 10 may have no date, so the dialog lets the user clear it; longDate then
    // shows its text for a missing date.
    dialog.setNullButtonVisible(true);
    dialog.setDate(m_appoint.appDate().isValid() ? m_appoint.appDate() : Socket::dateTime().date());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The save cannot see this by comparing, because m_appoint already holds the new date, so the
    // flag tells it to write.
    m_dateChanged = true;
    m_appoint.setAppDate(dialog.date());
    ui->appDate->setText(longDate(m_appoint.appDate()));
}

// ---- the other actions ----

void AppointDialog::on_btnDeleteApp_clicked()
{
    if (Questions::ask(this, tr("Selle visiidi kustutamine"), tr("Kas olete kindel, et soovite kustutada seda visiiti?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    AppointDeleteDialog dialog(m_appoint, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // AppointDeleteDialog has already sent the deletion. The reason and the action are copied so
    // that this dialog's visit, which the caller may read afterwards, shows the same.
    m_appoint.setDeleteReasonId(dialog.deleteReasonId());
    m_appoint.setAction(1);
    m_deleted = true;
    // If the firm wants a trace, an entry with the reason's name is added to the treatment
    // records. It is sent without waiting for an answer, and the deletion stands even if no link
    // is there.
    if (setting("Calendar/visitRecordDelete").toBool()) {
        Data::ToothVisit entry;
        entry.setAppoint(m_appoint);
        entry.setTreatmentAppoint(Data::Appoint(0));
        entry.setCommentC(tr("Visiit kustutati: %1").arg(Model::appDReasonName(m_appoint.deleteReasonId())));
        entry.setCreatedBy(quint16(Socket::user().id()));
        entry.setMapValue(QStringLiteral("cBy"), QString::number(Socket::user().id()));
        Data::ToothVisitList list;
        list << entry;
        if (Socket *link = Socket::instance())
            link->write(Data::Response(Data::ToothVisitType, QVariant::fromValue(list), QString()).toVariant());
    }
    m_lock->releaseLock();
    done(QDialog::Accepted);
}

void AppointDialog::on_btnAppClient_clicked()
{
    auto *card = new PatientDialog(this);
    card->setPatient(Model::instance()->patientListModel()->patient(uint(m_appoint.patientId()), 2), false, false);
    const AppointHooks &hooks = AppointHooks::installed();
    if (hooks.documentsPanel)
        hooks.documentsPanel(card, m_appoint);
    // The card may change the reminder while it is open. Both the visit and the box are set,
    // because the save reads the box when it is shown and the visit's flag when it is hidden.
    connect(card, &PatientDialog::setRemindFlag, this, [this](bool remind) {
        m_appoint.setRemind(remind);
        ui->smsCheckBox->setChecked(remind);
    });
    card->exec();
    if (card->patient().id() != 0)
        m_appoint.setAppPat(card->patient());
    updateTitle(QString());
    // A box that is already shown is left alone, or a tick the user had just changed would be
    // overwritten. A hidden one is tested again, as new contact data may make a reminder possible.
    if (ui->smsCheckBox->isHidden())
        updateReminderCheckBox();
    card->deleteLater();
}

void AppointDialog::on_sendMessageToolButton_clicked()
{
    const AppointHooks &hooks = AppointHooks::installed();
    if (!hooks.messagePanel)
        return;
    std::function<void()> sent;
    // The callback is filled only for a new visit under the firm's rule; otherwise it is passed on
    // empty. Once the message is sent it disables the cancel button, and m_messageSent makes
    // refusesToClose stop the other ways out.
    if (setting("Appoint/disableVisitCancelWhenMessageSent").toBool() && m_appoint.action() == 2) {
        // The message panel may outlive this dialog, so the callback holds a guarded pointer
        // instead of this.
        QPointer<AppointDialog> self(this);
        sent = [self] {
            if (!self)
                return;
            self->m_messageSent = true;
            self->ui->buttonCancel->setEnabled(false);
            self->ui->buttonCancel->setToolTip(tr("Tühistamine pole võimalik peale SMS/e-mail saatmist"));
        };
    }
    hooks.messagePanel(this, Model::instance()->patientListModel()->patient(uint(m_appoint.patientId()), 2), m_appoint, sent);
}

void AppointDialog::on_buttonPrint_clicked()
{
    const AppointHooks &hooks = AppointHooks::installed();
    // All three hooks are needed, since each feeds the next: the templates, their filling with the
    // visit's data, and the printing.
    if (!hooks.documents || !hooks.fillDocumentTemplate || !hooks.print)
        return;
    const QList<Data::Document> templates = hooks.documents(4);
    Data::Document document;
    // A single template is used at once, several are offered in a table. With none, or after a
    // cancelled choice, document stays empty and the test of its text below ends the method.
    if (templates.size() == 1) {
        document = templates.first();
    } else if (templates.size() > 1) {
        QMessageBox box(QMessageBox::NoIcon, tr("Teatise printimine"), tr("Vali dokument"), QMessageBox::Ok | QMessageBox::Cancel, this);
        auto *table = new QTableView(&box);
        table->setMinimumSize(200, 150);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        auto *model = new QStandardItemModel(&box);
        for (const Data::Document &candidate : templates) {
            auto *name = new QStandardItem(candidate.titleText());
            // The whole template travels with its row, so the chosen row gives it back without a
            // second look-up.
            name->setData(QVariant::fromValue(candidate), Qt::UserRole);
            model->appendRow(name);
        }
        table->setModel(model);
        if (auto *layout = qobject_cast<QGridLayout *>(box.layout()))
            layout->addWidget(table, 1, 1);
        if (box.exec() == QMessageBox::Ok && table->currentIndex().isValid())
            document = table->currentIndex().data(Qt::UserRole).value<Data::Document>();
    }
    if (document.text().isEmpty())
        return;
    hooks.print(13, hooks.fillDocumentTemplate(document.text(), m_appoint.appClinicId(), m_appoint.appDoc(),
                                               uint(m_appoint.patientId()), m_appoint));
}

void AppointDialog::on_sendConfirmEmail_clicked()
{
    // The button is never enabled: the confirmation goes out with the saving of a new visit.
}
