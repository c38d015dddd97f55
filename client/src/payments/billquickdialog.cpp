/*
 * Lets the user write one bill in a single window, for a client found by code or name, created on
 * the spot, or taken from an existing visit. The type buttons decide which row model the bill view
 * holds, and changes of doctor, profile, type or end date flow through the slots into that model
 * and the payment date. Saving composes copies of the visit and the bill, checks them, books the
 * calendar time, sends the visit and its card entry, and stores the bill last. m_bill and
 * m_appoint take over those copies once the bill is stored; m_visitSent remembers a visit that
 * already went out, so a retry does not book it twice. Closing asks the server about a bill whose
 * storing got no answer.
 */
#include "client/src/payments/billquickdialog.h"

#include "client/src/billeditor/billdialog.h"
#include "client/src/billeditor/billpagesave.h"
#include "client/src/bills/billpricing.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientinsurance.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/patientlistview.h"
#include "client/src/patients/personalcode.h"
#include "client/src/payments/billpaysettings.h"
#include "client/src/link/linktexts.h"
#include "data/core/personalcode.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/records/toothvisit.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include "ui_billquickdialog.h"

#include <QCalendarWidget>
#include <QHostInfo>
#include <QRegExpValidator>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

// Longest wait, in milliseconds, for storing a bill, learning its fate at close and creating a
// client; booking a visit uses it too, capped at 5000.
int g_quickCallMs = 30000;
// Wait for the doctor's day in isTimeFree(), in milliseconds; when it runs out, the save stops
// instead of booking.
int g_quickCalendarMs = 5000;

// The code (column 0) of a combo box's current row.
QVariant quickCurrentCode(const QComboBox *box)
{
    const QAbstractItemModel *model = box->model();
    // No model or no current row gives an invalid variant, which callers read as 0 through
    // toUInt() or as an empty string through toString().
    if (!model || box->currentIndex() < 0)
        return QVariant();
    return model->index(box->currentIndex(), 0).data(Qt::EditRole);
}

// Selects the first row whose column 0 equals the value; no hit leaves the box as it is.
bool quickSelectCode(QComboBox *box, const QVariant &value)
{
    QAbstractItemModel *model = box->model();
    if (!model)
        return false;
    // The exact match compares whole variants, not parts of text, and stops at the first hit. The
    // result tells the caller whether a fallback is needed: selectPatient() and the doctor slot
    // then take the first row, while the constructor keeps what the box shows.
    const QModelIndexList hits = model->match(model->index(0, 0), Qt::EditRole, value, 1, Qt::MatchExactly);
    if (hits.isEmpty())
        return false;
    box->setCurrentIndex(hits.first().row());
    return true;
}

// Fixed-width byte fields (personal codes, the pension marks) end at their first zero byte.
QString quickTextToZero(const QByteArray &bytes)
{
    // Example: the bytes 3, 8, zero, 5 give "38"; a field with no zero byte is taken whole.
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

// Finds the id in column 1 of the country model and returns the text of column 2 in that row. An
// id that is not found comes back as its own digits, so 77 gives "77"; an empty code or no model
// at all gives "EST".
QByteArray quickCountryCode(uint countryId)
{
    QByteArray code;
    // No country at all is the home country, not "0".
    if (countryId == 0)
        return QByteArrayLiteral("EST");
    if (Model *model = Model::instance()) {
        QAbstractItemModel *countries = model->countryModel();
        const QModelIndexList hits =
            countries->match(countries->index(0, 1), Qt::EditRole, countryId, 1, Qt::MatchExactly);
        // The search asks for at most one hit, so the size is 0 or 1 here.
        if (hits.size() == 1)
            code = countries->index(hits.first().row(), 2).data().toString().toLatin1();
        else
            code = QByteArray::number(countryId);
    }
    return code.isEmpty() ? QByteArrayLiteral("EST") : code;
}

} // namespace

// The two waits belong to the whole program, not to one window: a change reaches windows that are
// already open, from their next request on.
void BillQuickDialog::setWaitTimeouts(int callMs, int calendarMs)
{
    g_quickCallMs = callMs;
    g_quickCalendarMs = calendarMs;
}

// The order matters. setupUi() connects the on_... slots by name, so filling the boxes below
// already runs them; the doctor slot therefore checks m_profiles and the profile slot checks for a
// row model. The boxes get their models before codes are selected in them, and the first row model
// comes after that, so that it can take over the chosen profile and type.
BillQuickDialog::BillQuickDialog(QWidget *parent)
    : PersistentDialog(parent), ui(new Ui::BillQuickDialog), m_bill(std::make_unique<Data::Bill>()),
      m_storedBill(std::make_unique<Data::Bill>())
{
    // The window deletes itself when closed, so it has to live on the heap and its creator must
    // not use the pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);

    m_busy = new LoadingOverlay(this);
    m_busy->setTitle(tr("Salvestamine"));
    m_busy->hide();

    Model *model = Model::instance();
    m_profiles = new QSqlQueryModel(this);
    // An empty list of codes means no narrowing: the box starts with the profiles of every doctor
    // and is narrowed when a doctor is selected.
    reloadProfiles({});
    ui->profileSelect->setModel(m_profiles);
    ui->profileSelect->setModelColumn(1);
    m_types = new QSqlQueryModel(this);
    reloadVisitTypes({});
    ui->type->setModel(m_types);
    ui->type->setModelColumn(1);
    if (model) {
        ui->reason->setModel(model->billEndReasonModel());
        ui->reason->setModelColumn(1);
        ui->doctorSelect->setModel(model->doctorsQueryModel(0, {}, QStringLiteral("lastname|firstname")));
        ui->doctorSelect->setModelColumn(1);
        auto *assistants = new AssistantFilterModel(true, model->assistantModel(), this);
        assistants->setFilterFixedString(QStringLiteral("Assistent"));
        ui->assistantSelect->setModel(assistants);
        ui->assistantSelect->setModelColumn(1);
        ui->clinicSelect->setModel(model->clinicListModel());
        ui->clinicSelect->setModelColumn(1);
    }

    m_search = new PatientListView(false, this);
    m_search->hide();
    connect(m_search, &PatientListView::selected, this, &BillQuickDialog::selectPatient);

    if (model) {
        ui->patientAddressCountry->setModel(model->countryModel());
        new RegionView(ui->patientAddressCountry, ui->patientAddressState, ui->patientAddressCity, nullptr,
                       model->regionModel(), model->regionOtherModel(), this);
        const Data::Clinic clinic = Socket::clinic();
        // The clinic's own region is the starting value, used for a client typed in by hand;
        // selectPatient() overwrites it. An id that the box does not hold gives index -1, which
        // leaves the box with no selection.
        ui->patientAddressCountry->setCurrentIndex(ui->patientAddressCountry->findData(uint(clinic.country()), Qt::UserRole));
        ui->patientAddressState->setCurrentIndex(ui->patientAddressState->findData(uint(clinic.state()), Qt::UserRole));
        ui->patientAddressCity->setCurrentIndex(ui->patientAddressCity->findData(uint(clinic.city()), Qt::UserRole));
    }

    const Data::User user = Socket::user();
    m_bill->setBillStarted(Socket::dateTime().date());
    m_bill->setDoctor(user);
    m_bill->setStatus(Data::BillStatus(m_bill->billId(), Data::BillOpen));
    // The defaults are set on the bill first and then read back to select the rows of the type and
    // reason boxes, so bill and window start out equal.
    m_bill->setAppType("4");
    m_bill->setReferredTo("15");
    ui->dateBegin->setDate(m_bill->billStarted());
    ui->dateEnd->setDate(m_bill->billStarted());

    quickSelectCode(ui->type, QString::fromLatin1(m_bill->appType()));
    quickSelectCode(ui->reason, QString::fromLatin1(m_bill->referredTo()));
    quickSelectCode(ui->doctorSelect, user.id());
    quickSelectCode(ui->clinicSelect, Socket::clinic().id());

    // Called by hand because the view needs its first row model even if no button has been toggled
    // yet.
    on_HKType_toggled();

    // One of "+", "-" and "0", and nothing else.
    auto *sign = new QRegExpValidator(QRegExp(QStringLiteral("[-+0]")), this);
    for (QComboBox *box : {ui->diagAddl1, ui->diagAddl2, ui->diagAddl3, ui->diagAddl4})
        box->setValidator(sign);

    ui->patientSS->setFocus();
    ui->dateBegin->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    ui->dateEnd->calendarWidget()->setFirstDayOfWeek(Qt::Monday);

    // textEdited comes from typing, not from setText() or clear(). That keeps selectPatient() and
    // finishSave(), which write these same fields, from starting a new search.
    for (QLineEdit *edit : {ui->patientFirst, ui->patientLast, ui->patientSS})
        connect(edit, &QLineEdit::textEdited, this, &BillQuickDialog::handleSearch);
    // A new begin date is copied to the end date, and that change in turn moves the payment date.
    // It works one way: changing the end date leaves the begin date alone.
    connect(ui->dateBegin, &QDateEdit::dateChanged, ui->dateEnd, &QDateEdit::setDate);
    connect(ui->addRow, &QToolButton::clicked, ui->billView, &BillsRowView::addRow);
    connect(ui->deleteRow, &QToolButton::clicked, ui->billView, &BillsRowView::deleteRow);
    connect(ui->billView, &QTreeView::pressed, this, &BillQuickDialog::pressed);

    // The level is a set of bits, so it is tested with a mask. Ticking the button swaps the row
    // model through on_cashType_toggled().
    if (user.level() & Data::User::ReceptionLevel)
        ui->cashType->setChecked(true);
    // Paying is offered for a bill of an existing visit; setAppoint() shows the button again.
    ui->btnPay->hide();
    const int interval = BillPay::firm("Calendar/interval", 15).toInt();
    ui->startTime->setStep(QTime(0, interval));
    // The blank first item means that no value was given. checkHKBill() tells it apart from "0",
    // and save() then leaves the "dv1" parameter out.
    ui->diagVal1->addItem(QString());
    for (int dmf = 0; dmf <= 32; ++dmf)
        ui->diagVal1->addItem(QString::number(dmf));
    ui->editBillComment->setText(m_bill->parameter(QStringLiteral("bComm")));
    // The tick is remembered per user: finishSave() writes the same key after a successful save.
    ui->boxTreatment->setChecked(Socket::value("billQuick/addAppoint", Data::UserLevel, true).toBool());
    // setDate() signals a change of date and nothing else, so the payment date is worked out once
    // by hand in case the date box already held today's date.
    on_dateEnd_dateChanged(ui->dateEnd->date());
}

// Returns a copy. After a successful save of a visit's bill it is the bill as stored; in a window
// without a visit finishSave() has already put a fresh open bill in its place.
Data::Bill BillQuickDialog::bill() const
{
    return *m_bill;
}

// Defaulted here, where Data::Bill is a complete type, as the unique_ptr members need to delete
// what they own.
BillQuickDialog::~BillQuickDialog() = default;

// Can be null before a row model is installed, so callers test the result before using it.
BillsRowModel *BillQuickDialog::rowModel() const
{
    return ui->billView->rowModel();
}

// Lists the given profiles, or the whole table when the list is empty. Setting the query resets
// the model and the box loses its current row, so a caller that wants to keep the selection reads
// the code first and selects it again afterwards.
void BillQuickDialog::reloadProfiles(const QList<QByteArray> &codes)
{
    QSqlQuery query;
    if (codes.isEmpty()) {
        query.prepare(QStringLiteral("SELECT code, desc1 FROM appProfiles ORDER BY desc1"));
    } else {
        // One placeholder for each code: two codes give "IN (?,?)", and the values are then bound
        // in the same order.
        QStringList marks;
        for (int i = 0; i < codes.size(); ++i)
            marks << QStringLiteral("?");
        query.prepare(QStringLiteral("SELECT code, desc1 FROM appProfiles WHERE code IN (%1) ORDER BY desc1")
                          .arg(marks.join(QLatin1Char(','))));
        for (const QByteArray &code : codes)
            query.addBindValue(QString::fromLatin1(code));
    }
    query.exec();
    m_profiles->setQuery(query);
    // The query model loads rows in portions when the driver cannot tell the size of the result.
    // quickSelectCode() searches loaded rows, so without this loop a code far down the list would
    // not be found.
    while (m_profiles->canFetchMore())
        m_profiles->fetchMore();
}

void BillQuickDialog::reloadVisitTypes(const QStringList &excluded)
{
    // The window's own list: narrowing it by a client's age must not narrow other windows'.
    QSqlQuery query;
    // The window reads the result by position: column 0 must be the code and column 1 the text
    // shown. There is no ORDER BY, so the types come in the order the database gives them.
    if (excluded.isEmpty()) {
        query.prepare(QStringLiteral("SELECT * FROM appTypes"));
    } else {
        QStringList marks;
        for (int i = 0; i < excluded.size(); ++i)
            marks << QStringLiteral("?");
        query.prepare(QStringLiteral("SELECT * FROM appTypes WHERE code NOT IN (%1)").arg(marks.join(QLatin1Char(','))));
        for (const QString &code : excluded)
            query.addBindValue(code);
    }
    query.exec();
    m_types->setQuery(query);
    while (m_types->canFetchMore())
        m_types->fetchMore();
}

// Runs on each typed change in the code and name fields. A code being typed wins over the names;
// an emptied code field falls back to searching by name. A code that belongs to a known client
// fills in the window at once, while a valid code of an unknown client starts the insurance query,
// whose answer can supply the name for a new client.
void BillQuickDialog::handleSearch()
{
    const QString code = ui->patientSS->text();
    if (!code.isEmpty() && ui->patientSS->hasFocus()) {
        m_search->search(QString(), QString(), code, QString());
        Model *model = Model::instance();
        const Data::Patient found = model ? model->patientListModel()->patientByCode(code.toLatin1(), 2) : Data::Patient();
        if (isValidPersonalCode(code) && found.id() == 0 && DiagnosesSession::estonian())
            startInsuredQuery(code);
        else if (found.id() != 0)
            selectPatient(found);
    } else {
        m_search->search(ui->patientFirst->text(), ui->patientLast->text(), QString(), QString());
    }
    QWidget *anchor = ui->patientFirst->hasFocus() ? ui->patientFirst : ui->patientSS;
    QWidget *owner = m_search->parentWidget();
    // move() takes coordinates of the list's parent, so the point below the field goes to screen
    // coordinates and back into the parent's.
    m_search->move(owner->mapFromGlobal(anchor->mapToGlobal(QPoint(0, anchor->height()))));
}

// Asks for the insurance status of a personal code through the installed query and hands the
// answer to setInjuredStatus(). With no query installed nothing happens and the label keeps its
// text.
void BillQuickDialog::startInsuredQuery(const QString &code)
{
    const PatientInsurance &insurance = PatientInsurance::installed();
    if (!insurance.injuredQuery)
        return;
    insurance.injuredQuery(code, this, [this](const Data::Response &answer) { setInjuredStatus(answer); });
}

// Fills the window from a client, whether picked in the list, matched by code or brought by a
// visit. It also sets what depends on the client: the bill's country code, the insurance query,
// the visit types allowed at that age and, for a company, the sales bill.
void BillQuickDialog::selectPatient(const Data::Patient &patient)
{
    Data::Patient client = patient;
    Model *model = Model::instance();
    // A record of fetch type 1 is replaced by the one that the list model gives for the same id,
    // before its fields are read. A client without an id is used as it came.
    if (client.fetchType() == Data::Patient::FetchType(1) && client.id() != 0 && model)
        client = model->patientListModel()->patient(client.id(), 2);

    ui->patientSS->setText(quickTextToZero(client.patientCode()));
    ui->patientFirst->setText(client.firstName());
    ui->patientLast->setText(client.lastName());
    ui->patientAddress->setText(client.address());
    ui->patientAddressCountry->setCurrentIndex(ui->patientAddressCountry->findData(uint(client.country()), Qt::UserRole));
    ui->patientAddressState->setCurrentIndex(ui->patientAddressState->findData(uint(client.state()), Qt::UserRole));
    ui->patientAddressCity->setCurrentIndex(ui->patientAddressCity->findData(uint(client.city()), Qt::UserRole));

    m_bill->setPatientCountryCode(quickCountryCode(client.country()));

    const QString code = quickTextToZero(client.patientCode());
    if (isValidPersonalCode(code) && DiagnosesSession::estonian() && !client.isComp())
        startInsuredQuery(code);

    ui->isCompany->setChecked(client.isComp());
    // A company gets no card entry, so the tick follows the kind of client and overrides the
    // remembered setting.
    ui->boxTreatment->setChecked(!client.isComp());

    // Read before the list is reloaded, because the reload drops the current row.
    const QVariant typeCode = quickCurrentCode(ui->type);
    const qint8 age = qint8(client.age());
    QStringList excluded;
    // Example: at 16 the types 13, 14 and 3 drop out; at 21 it is 13, 14, 12, 10 and 4. An age
    // below 1 and a company leave the list whole.
    if (age >= 1 && !client.isComp()) {
        if (age > 14)
            excluded << QStringLiteral("13") << QStringLiteral("14");
        if (age > 19)
            excluded << QStringLiteral("12") << QStringLiteral("10");
        if (age > 20)
            excluded << QStringLiteral("4");
        if (age < 19)
            excluded << QStringLiteral("3");
    }
    reloadVisitTypes(excluded);
    ui->type->setModelColumn(1);
    // The type chosen before stays if the new list still has it; otherwise the first row is taken,
    // or none when the list is empty.
    if (!quickSelectCode(ui->type, typeCode))
        ui->type->setCurrentIndex(ui->type->count() > 0 ? 0 : -1);

    if (client.isComp())
        ui->cashType->setChecked(true);
}

// Shows the answer to the insurance query and takes over what the bill and the client lack. An
// empty ssid means that the answer holds no person, and then neither the fund code nor the names
// are touched.
void BillQuickDialog::setInjuredStatus(const Data::Response &response)
{
    // Clears the red left by an earlier client before the new status decides the colour.
    ui->labelInjured->setStyleSheet(QString());
    m_injured = response.data().value<Data::Injured>();
    const QString status = m_injured.status();
    if (status == QLatin1String("Kehtib")) {
        ui->labelInjured->setText(tr("Kindlustatus: %1        Vanaduspensionär: %2        Töövõimetuspensionär: %3")
                                      .arg(status, quickTextToZero(m_injured.pensioner()),
                                           quickTextToZero(m_injured.tvlPensioner())));
    } else {
        ui->labelInjured->setText(tr("Kindlustatus: %1").arg(status));
    }
    // Red marks both an answer without a person and a person whose status is not "Kehtib".
    if (m_injured.ssid().isEmpty() || status != QLatin1String("Kehtib"))
        ui->labelInjured->setStyleSheet(QStringLiteral("color: red;"));
    // A bill that already has an id keeps the fund code it was made with.
    if (m_bill->billId() == 0 && !m_injured.ssid().isEmpty())
        m_bill->setPatientHKCode(m_injured.hk());
    // One blank name is enough for both to be replaced, so first and last name come from the same
    // source.
    if (!m_injured.ssid().isEmpty()
        && (ui->patientFirst->text().trimmed().isEmpty() || ui->patientLast->text().trimmed().isEmpty())) {
        ui->patientFirst->setText(capitalizeName(m_injured.firstName()));
        ui->patientLast->setText(capitalizeName(m_injured.lastName()));
    }
}

// Gives the view a row model of the kind that the buttons ask for. A change of kind starts with an
// empty model, so rows entered before are dropped; code that adds rows must choose the kind first,
// as setAppoint() does.
void BillQuickDialog::installRowModel()
{
    const bool sales = ui->cashType->isChecked();
    BillsRowModel *old = ui->billView->rowModel();
    // One switch can toggle both buttons and call this twice. The second call finds the right kind
    // in place and leaves the rows alone.
    if (old && old->kind() == (sales ? Data::Bill::SalesBill : Data::Bill::FundBill))
        return;
    BillsRowModel *rows;
    if (sales)
        rows = new BillsRowModel(Data::Appoint(), Socket::clinic().id(), Data::Bill::SalesBill, {}, false, ui->billView);
    else
        rows = new BillsRowModel(Data::Appoint(0, ui->dateEnd->date(), Data::Patient()), 0, Data::Bill::FundBill, {},
                                 false, ui->billView);
    // The old model is cut off from the total, so it cannot write its sum over the new one's. It
    // is deleted later, from the event loop, because the view still uses it until setRowModel()
    // below.
    if (old) {
        disconnect(old, &BillsRowModel::totalChanged, nullptr, nullptr);
        old->deleteLater();
    }
    ui->billView->setRowModel(rows);
    connect(rows, &BillsRowModel::totalChanged, ui->billTotal, [this](const QString &total) { ui->billTotal->setText(total); });
    ui->billTotal->clear();
    ui->deleteRow->setEnabled(false);
    // A new model knows neither profile nor type, so both are passed on as if the profile had just
    // been chosen.
    on_profileSelect_currentIndexChanged(ui->profileSelect->currentIndex());
}

void BillQuickDialog::on_HKType_toggled()
{
    installRowModel();
}

void BillQuickDialog::on_cashType_toggled()
{
    installRowModel();
}

void BillQuickDialog::pressed()
{
    QItemSelectionModel *selection = ui->billView->selectionModel();
    ui->deleteRow->setEnabled(selection && selection->hasSelection());
}

// Narrows the profile box to the profiles of the chosen doctor. Blank codes are skipped, and a
// doctor who is unknown or has no codes leaves the list empty, which reloadProfiles() takes as all
// profiles.
void BillQuickDialog::on_doctorSelect_currentIndexChanged(int index)
{
    if (!m_profiles || index < 0)
        return;
    const quint16 id = quint16(ui->doctorSelect->model()->index(index, 0).data(Qt::DisplayRole).toUInt());
    const Data::User doctor = Model::doctor(id, false);
    // Kept from before the reload, so that the same profile can be selected again if the new
    // doctor has it too.
    const QVariant profile = quickCurrentCode(ui->profileSelect);
    QList<QByteArray> codes;
    if (doctor.id() != 0) {
        for (const QByteArray &code : doctor.profiles()) {
            if (!code.trimmed().isEmpty())
                codes << code.trimmed();
        }
    }
    reloadProfiles(codes);
    ui->profileSelect->setModelColumn(1);
    if (!profile.isValid() || !quickSelectCode(ui->profileSelect, profile))
        ui->profileSelect->setCurrentIndex(ui->profileSelect->count() > 0 ? 0 : -1);
}

// Passes profile and type to the row model together; while either is unselected the model keeps
// what it had. A change of type and a newly installed row model come through here as well.
void BillQuickDialog::on_profileSelect_currentIndexChanged(int)
{
    if (!ui->billView)
        return;
    const QString profile = quickCurrentCode(ui->profileSelect).toString();
    const QString type = quickCurrentCode(ui->type).toString();
    // Going through a number evens out the type's text: "04" becomes "4".
    if (!profile.isEmpty() && !type.isEmpty() && ui->billView->rowModel())
        ui->billView->rowModel()->setProfile(profile.toLatin1(), QString::number(type.toInt()));
}

void BillQuickDialog::on_type_currentIndexChanged(int)
{
    on_profileSelect_currentIndexChanged(ui->profileSelect->currentIndex());
}

// Works out the payment date from the end date by the firm's rule. "p7" and "p14" add days, "k1"
// and "k3" add calendar months, so "k1" turns 31 January into the last day of February. Other text
// is read as a number of days: "10" adds ten, and text that is no number adds none.
void BillQuickDialog::on_dateEnd_dateChanged(const QDate &date)
{
    const QString rule = BillPay::firm("Bills/dueDate", QStringLiteral("p7")).toString();
    QDate due;
    if (rule == QLatin1String("p7"))
        due = date.addDays(7);
    else if (rule == QLatin1String("p14"))
        due = date.addDays(14);
    else if (rule == QLatin1String("k1"))
        due = date.addMonths(1);
    else if (rule == QLatin1String("k3"))
        due = date.addMonths(3);
    else
        due = date.addDays(rule.toInt());
    ui->datePay->setDate(due);
}

// ---- a quick bill of an existing visit ----

void BillQuickDialog::setAppoint(const Data::Appoint &appoint)
{
    m_appoint = appoint;
    ui->btnPay->show();
    m_fromAppoint = true;

    // The doctor comes before the profile, because a change of doctor rebuilds the profile list
    // and would undo a profile selected earlier.
    quickSelectCode(ui->doctorSelect, uint(appoint.appDoc()));
    ui->doctorSelect->setEnabled(false);
    quickSelectCode(ui->type, uint(appoint.appType()));
    ui->type->setEnabled(false);
    quickSelectCode(ui->profileSelect, QString::fromLatin1(appoint.appProfile()));
    ui->profileSelect->setEnabled(false);
    ui->clinicSelect->setEnabled(false);

    selectPatient(appoint.appPat());
    for (QLineEdit *edit : ui->patientBox->findChildren<QLineEdit *>()) {
        // Skips the line edits that sit inside combo boxes; those boxes are disabled as a whole in
        // the next loop.
        if (!qobject_cast<QComboBox *>(edit->parentWidget()))
            edit->setEnabled(false);
    }
    for (QComboBox *box : ui->patientBox->findChildren<QComboBox *>())
        box->setEnabled(false);

    ui->dateBegin->setDate(appoint.appDate());
    ui->dateEnd->setDate(appoint.appDate());
    ui->startTime->setTime(appoint.appStart());
    ui->dateBegin->setEnabled(false);
    ui->dateEnd->setEnabled(false);
    ui->startTime->setEnabled(false);

    // Has to come before the fee row is added: switching to a sales bill installs a new row model,
    // and a row added earlier would be lost with the old one.
    ui->cashType->setChecked(true);

    Data::BillRow visitRow;
    if (BillsRowModel *rows = rowModel(); rows && visitFeeRow(appoint, &visitRow)) {
        rows->appendRow(visitRow);
        rows->recalcTotal();
    }
}

void BillQuickDialog::addServices(const QStringList &codes)
{
    const int age = qint8(m_appoint.appPat().age());
    for (const QString &code : codes)
        addServiceRow(code, age);
}

// Adds one service with amount 1 at the clinic's price for the client's age and the visit's date.
// With no pricing installed or no price found the text is empty, the price becomes 0, and the row
// is added all the same.
void BillQuickDialog::addServiceRow(const QString &code, int age)
{
    BillsRowModel *rows = rowModel();
    if (!rows)
        return;
    Data::BillRow row;
    row.setServiceCode(code.toLatin1());
    row.setServiceDesc(Model::priceListItemName(code));
    row.setVisitDate(m_appoint.appDate());
    row.setAmount(1.0);
    const BillPricing *pricing = billPricing();
    const QString price = pricing ? pricing->clinicPriceForCode(code.toLatin1(), age, Socket::clinic().id(), QByteArray(),
                                                                m_appoint.appDate())
                                  : QString();
    row.setPrice(price.toDouble());
    rows->appendRow(row);
    rows->recalcTotal();
}

// ---- the Fund's rules ----

QStringList BillQuickDialog::checkHKBill() const
{
    if (!ui->HKType->isChecked() || !DiagnosesSession::estonian())
        return {};
    QByteArray type = quickCurrentCode(ui->type).toString().toLatin1();
    // With no code behind the current row, the shown text still makes it type 1.
    if (type.isEmpty() && ui->type->currentText() == QLatin1String("Ambulatoorne"))
        type = "1";
    const QByteArray profile = quickCurrentCode(ui->profileSelect).toString().toLatin1();
    const QString diagnoses[4] = {ui->diag1->text(), ui->diag2->text(), ui->diag3->text(), ui->diag4->text()};
    const QString marks[4] = {ui->diagAddl1->currentText(), ui->diagAddl2->currentText(), ui->diagAddl3->currentText(),
                              ui->diagAddl4->currentText()};
    const QString dmf = ui->diagVal1->currentText();
    const QString externalCause = ui->diagOther->text();
    const Data::BillRowList rows = rowModel() ? rowModel()->rows() : Data::BillRowList();
    const qint8 age = qint8(m_appoint.appPat().age());
    const auto fail = [](const QString &message) { return QStringList{message}; };
    const auto anyDiagnosis = [&](const auto &test) {
        for (const QString &text : diagnoses) {
            if (test(text))
                return true;
        }
        return false;
    };

    if (!anyDiagnosis([](const QString &text) { return !text.isEmpty(); }))
        return fail(tr("Tervisekassa arvele on vajalik märkida vähemalt üks diagnoos."));
    if (type == "1" && profile != "A36" && profile != "A54" && !DiagnosesSession::specialties())
        return fail(tr("Tervisekassa arvel ei tohi raviteenuse tüüp olla \"1 - Ambulatoorne\"."));
    // A filled diagnosis needs its mark; a mark beside an empty diagnosis is not looked at.
    for (int k = 0; k < 4; ++k) {
        if (!diagnoses[k].isEmpty() && marks[k].isEmpty())
            return fail(tr("Diagnoosi esmane/korduvhaigestumine määramata."));
    }
    if (diagnoses[0].isEmpty() && anyDiagnosis([](const QString &text) { return !text.isEmpty(); }))
        return fail(tr("Diagnoos number 1 on märkimata."));
    // save() writes "CUSTOM" into the card entry when no diagnosis is given; as a diagnosis on a
    // Fund bill it is refused.
    if (anyDiagnosis([](const QString &text) { return text == QLatin1String("CUSTOM"); }))
        return fail(tr("Kontrollige diagnoose."));
    if (anyDiagnosis([](const QString &text) { return text.contains(QLatin1Char(',')); }))
        return fail(tr("Kontrollige diagnoose - koma?"));
    for (const QString &text : diagnoses) {
        if (!text.isEmpty() && (text.size() < 3 || !RhkModel::codeExists(text)))
            return fail(tr("Kontrollige diagnoose."));
    }

    // The lists are searched as text: a part of a code, and an empty code, count as listed.
    static const QString emergency = QStringLiteral(
        "2202,2203,2204,2112,2047,52400,52401,52413,52414,52450,52451,52452,52457,52458,52460,52453,52405,52406,"
        "2285K,9515,52467");
    static const QString dmfList = QStringLiteral("52400,52412");
    static const QString rangeList = QStringLiteral("52425");
    static const QString oneTooth = QStringLiteral(
        "52405,52409,52411,52415,52416,52417,52418,52419,52420,52421,52422,52423,52424,52426,52427,52428,52429,"
        "52430,52431,52432,52433,52434,52435,52436,52437,52438,52439,52442,52443,52446,52447,52450,52451,52452,"
        "52453,52465,52466,52632");
    static const QString toothOrRange =
        QStringLiteral("52408,52410,52413,52414,52440,52441,52444,52445,52448,52449,52454,52455,52457");
    const auto listed = [](const QString &list, const Data::BillRow &row) {
        return list.contains(QString::fromLatin1(row.serviceCode()));
    };

    // From 19 years on, a type 3 bill is refused as soon as one row's code is not in the emergency
    // list.
    if (type == "3" && age >= 19) {
        for (const Data::BillRow &row : rows) {
            if (!listed(emergency, row))
                return fail(tr("Vältimatu ravi üle 19-aastate puhul tohib kasutada ainult koode:\n\t%1!").arg(emergency));
        }
    }
    const QList<QByteArray> toothTypes{"4", "10", "11", "3", "34"};
    // Example: 52425 passes with teeth "11-14" but not with "11". 52405 passes with "11", but not
    // with "11,12" or "11-14". 52408 accepts both "11" and "11-14", but not "11,12". 52400 needs a
    // DMF value, and "0" counts as one.
    if ((profile == "A66" || profile == "A68") && toothTypes.contains(type)) {
        for (const Data::BillRow &row : rows) {
            const QString code = QString::fromLatin1(row.serviceCode());
            const QString teeth = QString::fromLatin1(row.toothFormula());
            if (listed(dmfList, row) && dmf.isEmpty())
                return fail(tr("Teenuse koodi \"%1\" kasutamisel on vaja märkida DMF!").arg(code));
            if (listed(rangeList, row) && !teeth.contains(QLatin1Char('-')))
                return fail(tr("Teenuse koodi \"%1\" kasutamisel peab olema märgitud hammaste vahemik!").arg(code));
            if (listed(oneTooth, row)
                && (teeth.isEmpty() || teeth.contains(QLatin1Char(',')) || teeth.contains(QLatin1Char('-'))))
                return fail(tr("Teenuse koodi \"%1\" kasutamisel peab olema märgitud hambavalem!").arg(code));
            if (listed(toothOrRange, row) && (teeth.isEmpty() || teeth.contains(QLatin1Char(','))))
                return fail(tr("Teenuse koodi \"%1\" kasutamisel peab olema märgitud hambavalem või hammaste vahemik!")
                                .arg(code));
        }
    }
    const QList<QByteArray> a66Refused{"1", "11", "13", "31"};
    if (profile == "A66" && a66Refused.contains(type))
        return fail(tr("Profiili A66 korral ravitüübid 1, 11, 13, 31 lubamatud!"));
    // The first letter alone is tested, in either case: "w54" passes and "A10" does not. An empty
    // field is accepted.
    if (!externalCause.isEmpty() && !QStringLiteral("VXYWZ").contains(externalCause.at(0).toUpper()))
        return fail(tr("Välispõhjusel on lubatud märkida diagnoosid V01-Y98 ning Z00-Z99!"));
    // Z10.8 may stand in whichever of the four fields, but has to be written exactly so.
    if (type == "13" && !anyDiagnosis([](const QString &text) { return text == QLatin1String("Z10.8"); }))
        return fail(tr("Ravitüüp 13 korral on lubatud kasutada ainult põhidiagnoosi koodi Z10.8!"));
    const QList<QByteArray> childTypes{"4", "10", "11", "12"};
    if (age >= 20 && childTypes.contains(type))
        return fail(tr("Kui isiku vanus on suurem kui 19, siis on ravitüübid 4, 10, 11, 12 lubamatud!"));
    for (const Data::BillRow &row : rows) {
        if (!row.visitDate().isValid())
            return fail(tr("Tervisekassa arvel peavad ridade kuupäevad olema märgitud!"));
        // The amount is a floating-point number, so values within 1e-12 of zero count as zero.
        if (row.amount() < 0 || qAbs(row.amount()) <= 1e-12)
            return fail(tr("Tervisekassa arvel peab olema kogus suurem kui 0!"));
    }
    // save() asks this once more for Fund bills outside an Estonian session, where this method
    // returns at its top.
    if (!ui->boxTreatment->isChecked())
        return fail(tr("Tervisekassa arve puhul peab kalendrisse ja ravikaart märkme tegema!"));
    return {};
}

// ---- saving ----

QString BillQuickDialog::saveTitle()
{
    return tr("Arve salvestamine");
}

void BillQuickDialog::showSaveError(const QString &text)
{
    m_busy->hide();
    Notifier::warning(this, saveTitle(), text);
}

// Looks after a bill whose storing got no answer before the window closes. It asks the server
// about that attempt, tells the user the outcome, and then closes whatever the answer was. With no
// unanswered attempt it closes at once.
void BillQuickDialog::done(int result)
{
    // While the question to the server is running, a further attempt to close is ignored;
    // otherwise the same question would start a second time inside the first.
    if (m_learning)
        return;
    if (m_billStore.unknown()) {
        m_learning = true;
        m_busy->show();
        Socket *link = Socket::instance();
        const bool connected = link && link->linkState() == Socket::Connected;
        // Without a connection there is no point in waiting, so the outcome stays unknown and the
        // user is told to look the bills over.
        const BillChanges::Outcome outcome =
            connected ? BillPageSave::learn(this, m_billStore, g_quickCallMs, *m_storedBill, saveTitle())
                      : BillChanges::Outcome::Unknown;
        m_busy->hide();
        m_learning = false;
        if (outcome == BillChanges::Outcome::Stored)
            Notifier::information(this, saveTitle(), storedAtCloseText());
        else if (outcome == BillChanges::Outcome::Unknown)
            Notifier::warning(this, saveTitle(), unknownAtCloseText());
        // Refused: the steps told the server's reason.
    }
    PersistentDialog::done(result);
}

QString BillQuickDialog::storedAtCloseText()
{
    return tr("Arve on serveris salvestatud.");
}

QString BillQuickDialog::unknownAtCloseText()
{
    return tr("Server ei vastanud: pole teada, kas arve salvestati.\n"
              "Palun vaadake kliendi arved üle, enne kui koostate arve uuesti.");
}

// Status and closing date go onto m_bill before saving, because save() starts from a copy of it.
// From the status it derives the visit's status and whether the bill keeps a closing and a payment
// date.
void BillQuickDialog::on_btnApprove_clicked()
{
    m_bill->setStatus(Data::BillStatus(m_bill->billId(), Data::BillApproved));
    m_bill->setBillClosed(ui->dateEnd->date());
    on_btnSave_clicked();
}

void BillQuickDialog::on_btnPay_clicked()
{
    on_btnApprove_clicked();
}

void BillQuickDialog::on_btnSave_clicked()
{
    m_busy->show();
    if (save())
        finishSave();
    m_busy->hide();
}

// Returns false, so that each check in save() can show its message and leave in one statement.
bool BillQuickDialog::stopSave(const QString &text)
{
    showSaveError(text);
    return false;
}

// Goes from checks on the window's input, through finding or creating the client, to sending the
// visit, its card entry and finally the bill. A step that fails ends the save with false, but what
// reached the server before it, such as a new client or a booked visit, stays there. The order
// therefore puts the checks that need no server change ahead of the booking.
bool BillQuickDialog::save()
{
    const bool estonian = DiagnosesSession::estonian();
    const QByteArray profile = quickCurrentCode(ui->profileSelect).toString().toLatin1();
    const QString code = ui->patientSS->text();
    // Profile V99 is the exception that may go to the Fund without a valid personal code.
    if (estonian && profile != "V99" && ui->HKType->isChecked() && !isValidPersonalCode(code))
        return stopSave(tr("Isikukood on vigane"));
    if (ui->isCompany->isChecked() && code.isEmpty())
        return stopSave(tr("Ettevõtte registri kood on puudu!"));
    ui->labelInjured->setStyleSheet(QStringLiteral("color: black;"));

    // The records are composed on copies: a save that stops leaves the window as it was.
    Data::Appoint appoint = m_appoint;
    Data::Bill bill = *m_bill;
    Model *model = Model::instance();
    Data::Patient client = model ? model->patientListModel()->patientByCode(code.toLatin1(), 2) : Data::Patient();
    // The bill of an existing visit takes its client from the visit, not from the code field, and
    // carries the visit's id in the "app" parameter.
    if (m_fromAppoint) {
        client = model ? model->patientListModel()->patient(uint(appoint.patientId()), 2) : Data::Patient();
        setBillParameter(bill, QStringLiteral("app"), QString::number(appoint.appId()));
    }
    // A code that no known client has means a new client; createPatient() reports failure with id
    // 0.
    if (client.id() == 0)
        client = createPatient();
    if (client.id() == 0)
        return stopSave(tr("Kliendi lisamine nurjus!"));
    // createPatient() sets the country code on m_bill, after the copy above was made, so it is
    // fetched again here.
    bill.setPatientCountryCode(m_bill->patientCountryCode());
    appoint.setAppPat(client);
    bill.setPatient(client);
    // The Fund's rules read the client's age from the window's visit.
    m_appoint.setAppPat(client);

    BillsRowModel *rows = rowModel();
    if (!rows || rows->rowCount() == 0)
        return stopSave(tr("Arve read on sisestamata."));
    const QStringList broken = checkHKBill();
    if (!broken.isEmpty())
        return stopSave(broken.join(QLatin1Char('\n')));
    const bool company = client.isComp();
    const bool cardEntry = ui->boxTreatment->isChecked();
    // A Fund bill exists only with its visit and card entry; without them nothing would be sent.
    if (ui->HKType->isChecked() && !cardEntry && !company)
        return stopSave(tr("Tervisekassa arve puhul peab kalendrisse ja ravikaart märkme tegema!"));

    // A box without a selection gives 0, which the code below treats as no doctor, clinic or
    // assistant.
    const quint16 doctorId = quint16(quickCurrentCode(ui->doctorSelect).toUInt());
    const quint16 clinicId = quint16(quickCurrentCode(ui->clinicSelect).toUInt());
    // A new visit is made unless the bill already has one, the client is a company, or an earlier
    // attempt in this window has sent it.
    const bool book = !m_fromAppoint && !company && !m_visitSent;
    Socket *link = Socket::instance();
    if (book) {
        if (cardEntry) {
            const bool free = isTimeFree();
            // isTimeFree() returns false both for a taken time and for no answer; the flag tells
            // which message is right.
            if (m_timeCheckFailed)
                return stopSave(LinkTexts::linkDown());
            if (!free)
                return stopSave(tr("Valitud visiidi aeg on juba kinni"));
            // The server refuses a time taken meanwhile, so it is told which one.
            appoint.setAppDate(ui->dateBegin->date());
            appoint.setAppStart(ui->startTime->time());
            appoint.setAppDoc(doctorId);
            appoint.setAppClinicId(clinicId);
            Data::Request booking(Data::AppointType, QString());
            booking.setParameter(QStringLiteral("patientId"), uint(client.id()));
            booking.setParameter(QStringLiteral("appoint"), QVariant::fromValue(appoint));
            // The booking waits at most five seconds: with the default of 30000 it is 5000, and
            // with a setting of 2000 it is 2000.
            const Data::Response answer = link ? link->call(this, booking, qMin(g_quickCallMs, 5000)) : Data::Response();
            const uint id = answer.status() == Data::StatusSuccess ? answer.data().toUInt() : 0;
            if (id == 0)
                return stopSave(tr("Viga visiidi salvestamisel kalendrisse"));
            // The id from the server ties everything together: the visit sent below, the card
            // entry and the bill rows all refer to it.
            appoint.setAppId(id);
            appoint.setAppStart(ui->startTime->time());
        }
        appoint.setAppDate(ui->dateBegin->date());
    }

    const Data::User doctor = Model::doctor(doctorId, false);
    appoint.setAppDoc(doctorId);
    const quint16 assistantId = quint16(quickCurrentCode(ui->assistantSelect).toUInt());
    if (assistantId != 0) {
        const Data::Assistant assistant = Model::assistant(assistantId, false);
        if (assistant.id() != 0)
            setBillParameter(bill, QStringLiteral("aaId"), QString::number(assistant.id()));
    }
    appoint.setAppClinicId(clinicId);
    // An open bill gives the visit status 3. Otherwise it is 8 for a Fund bill and 4 for a sale.
    appoint.setAppStatusId(bill.status().status() == Data::BillOpen ? 3 : (ui->HKType->isChecked() ? 8 : 4));
    appoint.setAppProfile(profile);
    appoint.setAppReasonId(64);
    quint8 type = quint8(quickCurrentCode(ui->type).toUInt());
    const qint8 age = qint8(client.age());
    // A client aged 0 to 18 with type 1 is billed as type 4, so a ten-year-old's visit is changed
    // here whatever the box shows.
    if (type == 1 && age >= 0 && age <= 18)
        type = 4;
    appoint.setAppType(type);
    // Types 11 and 31 bring their own profile, which replaces the chosen one. Rows and bill read
    // the profile from the visit later on, so they follow.
    if (type == 11)
        appoint.setAppProfile("A68");
    else if (type == 31)
        appoint.setAppProfile("A67");
    appoint.setAction(3);
    if (cardEntry && book) {
        if (!link || !link->write(QVariant::fromValue(Data::Response(Data::AppointType, QVariant::fromValue(appoint)))))
            return stopSave(LinkTexts::linkDown());
    }

    Data::ToothVisit entry;
    entry.setAppoint(appoint);
    entry.setTreatmentAppoint(Data::Appoint(0));
    QByteArray rhk = ui->diag1->text().trimmed().toLatin1();
    // The card entry is given a code in any case; "CUSTOM" stands in for an empty first diagnosis
    // and gets no description.
    if (rhk.isEmpty())
        rhk = "CUSTOM";
    entry.setRhkCode(rhk);
    entry.setRhkDescription(rhk == "CUSTOM" ? QString() : ui->diag1->description());
    if (!ui->diag2->text().isEmpty()) {
        entry.setMapValue(QStringLiteral("diag2"), ui->diag2->text());
        entry.setMapValue(QStringLiteral("desc2"), ui->diag2->description());
    }
    entry.setMapValue(QStringLiteral("cBy"), QString::number(Socket::user().id()));
    entry.setComment(ui->visitComment->toPlainText());
    entry.setWell(ui->visitWell->isChecked());
    entry.setCreatedBy(doctorId);
    entry.setAssistant(assistantId);
    // Works on the copied bill: a failed attempt leaves m_bill's rows as they were, so a retry
    // does not add the same rows twice.
    Data::BillRowList billRows = bill.rows();
    for (int i = 0; i < rows->rowCount(); ++i) {
        Data::BillRow row = rows->rows().value(i);
        row.setRowOrder(quint8(i));
        row.setStructure(appoint.appProfile());
        // The visit's date replaces the date in the row. A company's bill has no visit booked
        // here, so when the visit has no valid date the end date is used.
        row.setVisitDate(appoint.appDate().isValid() ? appoint.appDate() : ui->dateEnd->date());
        row.setVisitID(QByteArray::number(appoint.appId()));
        billRows << row;
        Data::StringMap parameters;
        parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
        entry.addHKCode(Model::priceCodeVisitType(row.serviceCode()), row.serviceCode(), row.serviceDesc(), 1.0,
                        parameters);
    }
    bill.setRows(billRows);
    Data::ToothVisitList entries;
    entries << entry;
    if (cardEntry && !company && !m_visitSent) {
        if (!link
            || !link->write(QVariant::fromValue(Data::Response(Data::ToothVisitType, QVariant::fromValue(entries)))))
            return stopSave(LinkTexts::linkDown());
    }
    // The visit and its entry are on the server: a retry after a failed bill sends only the bill.
    if (book && cardEntry) {
        m_visitSent = true;
        // Keeps the booked visit with its id, so that a retry builds its rows and bill for the
        // same visit without booking again.
        m_appoint = appoint;
    }

    bill.setAppType(QByteArray::number(appoint.appType()));
    bill.setAppProfile(appoint.appProfile());
    Data::Clinic issuer = Model::billingClinic(appoint.appClinicId(), true);
    const bool fundIssuer = BillPay::firm("Clinics/locked", false).toBool()
                            || (!issuer.regNo().isEmpty() && !issuer.licenceNo().isEmpty());
    // A clinic can name another issuer for Fund bills of a given type. For type 4, a true
    // "hkCType4" takes the company's data but keeps this clinic's id and parameters; otherwise
    // "hkType4" holds the id of the clinic to use. If that clinic is not found, the issuer stays
    // as it was.
    if (fundIssuer && issuer.parameter(QStringLiteral("HKUseSelectedClinic")).toBool() && ui->HKType->isChecked()) {
        const QString kind = QString::fromLatin1(bill.appType());
        Data::Clinic chosen;
        const bool asCompany = issuer.parameter(QStringLiteral("hkCType") + kind).toBool();
        if (asCompany) {
            chosen = Model::company();
            chosen.setId(issuer.id());
            chosen.setParameters(issuer.parameters());
        } else {
            chosen = ClinicListModel::clinic(issuer.parameter(QStringLiteral("hkType") + kind).toUInt());
        }
        if (asCompany || chosen.id() != 0)
            issuer = chosen;
    }
    bill.setCompanyRegNo(issuer.regNo());
    // The bill gets the address as one line, such as "Street 1, Town, 12345". It is put together
    // on a local copy of the clinic.
    issuer.setAddress(issuer.address() + QStringLiteral(", ") + RegionModel::name(issuer.city()) + QStringLiteral(", ")
                      + issuer.zip());
    bill.setClinic(issuer);
    bill.setDoctor(doctor);

    const bool closed = bill.status().status() == Data::BillApproved;
    bill.setBillStarted(ui->dateBegin->date());
    // A bill that is not approved has no closing date, and through the next condition gets no new
    // payment date either.
    if (!closed)
        bill.setBillClosed(QDate());
    if (bill.billClosed().isValid())
        bill.setPayDate(ui->datePay->date());
    bill.setAction(Data::BillNewAction);
    // The sum is read from the total's text, so that field must hold a plain number; an empty text
    // counts as 0.
    bill.setBillSum(ui->billTotal->text().toDouble());
    setBillParameter(bill, QStringLiteral("host"), QHostInfo::localHostName());
    setBillParameter(bill, QStringLiteral("bComm"), ui->editBillComment->text());
    // Estonia changed to the euro on 1 January 2011, so a bill closed on 31 December 2010 is still
    // marked in kroons.
    if (closed && bill.billClosed() < QDate(2011, 1, 1) && cardEntry)
        setBillParameter(bill, QStringLiteral("cur"), QStringLiteral("EEK"));

    bool send = false;
    if (ui->cashType->isChecked()) {
        // A sale carries no serial number; its prefix comes from the issuer, and the whole total
        // counts as paid by the patient.
        bill.setSerialNo(QByteArray());
        bill.setBillPrefix(billNumberPrefix(issuer.id()));
        bill.setBillPatientPaid(ui->billTotal->text().toDouble());
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setType(Data::Bill::SalesBill);
        send = true;
    } else if (ui->HKType->isChecked() && cardEntry && !company) {
        bill.setBillPrefix(QByteArray());
        bill.setBillDiscount(QByteArray());
        // Type 3 and the urgent mark are kept in step both ways: a visit of type 3 makes the bill
        // urgent, and a bill that is already urgent becomes type 3.
        if (appoint.appType() == 3)
            bill.setUrgent(true);
        if (bill.urgent() && bill.appType() != "3")
            bill.setAppType("3");
        bill.setType(Data::Bill::FundBill);
        // A serial number already on the bill is kept; otherwise the firm's setting gives it, or
        // "H1" without one.
        if (bill.serialNo().isEmpty())
            bill.setSerialNo(BillPay::firm("Bills/serialNo", QStringLiteral("H1")).toString().toLatin1());
        bill.setBillPatientPaid(0);
        bill.setReferredByType("T0002");
        bill.setReferredTo(quickCurrentCode(ui->reason).toString().toLatin1());
        QHash<quint8, Data::DiagnoseHash> diagnoses;
        const PlainDiagnoseEdit *fields[4] = {ui->diag1, ui->diag2, ui->diag3, ui->diag4};
        const QComboBox *marks[4] = {ui->diagAddl1, ui->diagAddl2, ui->diagAddl3, ui->diagAddl4};
        // The four diagnoses go under keys 1 to 4 with their marks, and the external cause under
        // key 0. Empty fields are entered too, with an empty code, so the keys are the same for
        // every Fund bill.
        for (int k = 0; k < 4; ++k) {
            Data::DiagnoseHash one;
            one.insert(fields[k]->text().toLatin1().toUpper(), marks[k]->currentText().toLatin1());
            diagnoses.insert(quint8(k + 1), one);
        }
        Data::DiagnoseHash external;
        external.insert(ui->diagOther->text().toLatin1().toUpper(), QByteArray());
        diagnoses.insert(0, external);
        bill.setDiagnoses(diagnoses);
        Data::StringMap parameters = bill.parameters();
        // Removed instead of stored blank, so that a value carried over in the copied parameters
        // does not stay behind.
        if (ui->diagVal1->currentText().isEmpty())
            parameters.remove(QStringLiteral("dv1"));
        else
            parameters.insert(QStringLiteral("dv1"), ui->diagVal1->currentText());
        bill.setParameters(parameters);
        bill.setNoWorkSheet(false);
        bill.setPayor(Data::Bill::HealthInsuranceFundPayor);
        send = true;
    }
    if (send) {
        // The road of every bill: an answer lost is learned under the first request id, never
        // told as a link that is down, and a sale sent again is one bill on the server.
        const BillChanges::Outcome outcome =
            BillPageSave::store(this, bill, g_quickCallMs, m_billStore, *m_storedBill, nullptr, saveTitle());
        // A refusal and an unknown outcome both keep the window open with its data, so the user
        // can try again. After an unknown one done() still asks the server when the window is
        // closed.
        if (outcome != BillChanges::Outcome::Stored) {
            // The steps told the user what is known.
            m_busy->hide();
            return false;
        }
    }
    // The composed records replace the window's own ones here, after the bill is stored and not
    // before.
    m_appoint = appoint;
    *m_bill = bill;
    return true;
}

// Runs after a successful save. A visit's window closes; the plain window is emptied for the next
// client, with the doctor, profile and dates left as chosen.
void BillQuickDialog::finishSave()
{
    // The next client needs a visit of his own, so booking is allowed again.
    m_visitSent = false;
    *m_storedBill = Data::Bill();
    ui->labelInjured->setText(tr("Salvestamine õnnestus"));
    if (Socket *link = Socket::instance())
        link->setValue("billQuick/addAppoint", Data::UserLevel, ui->boxTreatment->isChecked());
    // Leaves before the reset below, so bill() still gives the saved bill after the window was
    // accepted.
    if (m_fromAppoint) {
        m_busy->hide();
        accept();
        return;
    }
    *m_bill = Data::Bill();
    m_bill->setStatus(Data::BillStatus(m_bill->billId(), Data::BillOpen));
    m_appoint = Data::Appoint();
    for (QLineEdit *edit : {ui->patientSS, ui->patientLast, ui->patientFirst, ui->patientAddress, ui->editBillComment})
        edit->clear();
    ui->patientSS->setFocus(Qt::OtherFocusReason);
    ui->visitWell->setChecked(false);
    // Suggests the next start a quarter of an hour later: 10:00 becomes 10:15.
    ui->startTime->setTime(ui->startTime->time().addSecs(900));
}

// Sets one parameter by changing a copy of the map and putting it back; a value already under that
// key is replaced and the other keys stay.
void BillQuickDialog::setBillParameter(Data::Bill &bill, const QString &key, const QString &value)
{
    Data::StringMap parameters = bill.parameters();
    parameters.insert(key, value);
    bill.setParameters(parameters);
}

// Asks the server for the doctor's visits on the begin date and compares their times with the
// wanted one. When false comes back, m_timeCheckFailed has to be read as well, since it separates
// a taken time from a day that could not be fetched.
bool BillQuickDialog::isTimeFree()
{
    m_timeCheckFailed = false;
    const quint16 doctorId = quint16(quickCurrentCode(ui->doctorSelect).toUInt());
    const Data::User doctor = Model::doctor(doctorId, false);
    const int step = BillPay::firm("Calendar/interval", 15).toInt();
    Data::Request request(Data::ClientAppointListType, QString());
    request.setParameter(QStringLiteral("doctors"), uint(doctor.id() != 0 ? doctor.id() : doctorId));
    request.setParameter(QStringLiteral("fromDate"), ui->dateBegin->date());
    request.setParameter(QStringLiteral("toDate"), ui->dateBegin->date());
    Socket *link = Socket::instance();
    const Data::Response answer =
        link ? link->send(request, 20000).waitForResult(g_quickCalendarMs, Data::Response()) : Data::Response();
    // Without the doctor's day nothing is known of the time: the save must not book blindly.
    if (answer.status() != Data::StatusSuccess) {
        m_timeCheckFailed = true;
        return false;
    }
    const QTime start = ui->startTime->time();
    // A length counts calendar steps, not minutes. A new visit with length 0 is taken as one step,
    // so with a step of 15 a start at 10:00 ends at 10:15.
    const QTime end = start.addSecs(qMax<int>(1, m_appoint.appLength()) * step * 60);
    for (const Data::Appoint &visit : answer.data().value<Data::AppointList>()) {
        // A visit without a start time takes up no place in the day.
        if (!visit.appStart().isValid())
            continue;
        const QTime visitEnd = visit.appStart().addSecs(int(visit.appLength()) * step * 60);
        // Visits that merely touch do not collide. For 10:00 to 10:15, a visit ending at 10:00
        // leaves the time free, while one starting at 10:10 takes it.
        if (start < visitEnd && end > visit.appStart())
            return false;
    }
    return true;
}

// Builds a client from the fields of the window and has the server add it. A person whose code
// does not start with a digit from 1 to 8 is turned down before a request is sent. Failure comes
// back as an empty patient, which save() recognises by id 0.
Data::Patient BillQuickDialog::createPatient()
{
    Data::Patient patient;
    patient.setCommonId(0);
    const QByteArray code = ui->patientSS->text().toLatin1();
    patient.setPatientCode(code);
    patient.setFirstName(ui->patientFirst->text());
    patient.setLastName(ui->patientLast->text());
    patient.setCountry(quint16(ui->patientAddressCountry->currentData(Qt::UserRole).toUInt()));
    patient.setState(quint16(ui->patientAddressState->currentData(Qt::UserRole).toUInt()));
    patient.setCity(quint16(ui->patientAddressCity->currentData(Qt::UserRole).toUInt()));
    patient.setAddress(ui->patientAddress->text());
    // The first of village, city and state that is not zero gives the code, so the most exact
    // place known is used.
    const quint16 region = patient.village() ? patient.village() : (patient.city() ? patient.city() : patient.state());
    patient.setEhakCode(QByteArray::number(RegionModel::code(region)));
    m_bill->setPatientCountryCode(quickCountryCode(patient.country()));
    const bool company = ui->isCompany->isChecked();
    patient.setParameter(QStringLiteral("isComp"), company ? QStringLiteral("true") : QStringLiteral("false"));
    if (!company) {
        const int digit = code.isEmpty() ? -1 : code.at(0) - '0';
        if (digit < 1 || digit > 8)
            return Data::Patient();
        // The first digit of the code gives the gender: odd gives 2 and even gives 1, so a code
        // starting with 3 is stored as 2. The birth date comes from the same code; a company gets
        // neither.
        patient.setGender(digit % 2 == 1 ? 2 : 1);
        patient.setBirthDate(Data::personalCodeDate(QString::fromLatin1(code)));
    }
    Data::Request request(Data::PatientType, QString());
    request.setAction(Data::AddAction);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(patient));
    Socket *link = Socket::instance();
    if (!link)
        return Data::Patient();
    const Data::Response answer = link->call(this, request, g_quickCallMs);
    // Either a success status or the add action in the answer is accepted; save() still checks
    // that the returned client has an id.
    if (answer.status() == Data::StatusSuccess || answer.action() == Data::AddAction)
        return answer.data().value<Data::Patient>();
    return Data::Patient();
}
