/*
 * Binds one RadiologyStudy record to the form: setStudy fills the fields, setMode decides what is
 * visible and editable, and the builders turn the form back into JSON requests. setMode also picks
 * a validator and a builder, which sendCurrent runs in that order. The answer reaches
 * handleResponse, which makes a new record from it and hands it to setStudy, so a successful send
 * ends in ViewMode. Devices arrive separately, and choosing one refills the procedure box. m_study
 * may be null or belong to the caller, while m_ownStudy holds the record made from the latest good
 * answer.
 */
#include "client/src/radiology/radiologystudydialog.h"

#include "client/src/kit/kitresources.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/radiology/radiologycodes.h"
#include "client/src/radiology/radiologystudy.h"
#include "client/src/radiology/radiologyworklist.h"
#include "data/stream/requesttype.h"

#include "ui_radiologystudydialog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

// The icons live in the area's own resources, which a static library loads before first use.
static void initRadiologyResources()
{
    // Q_INIT_RESOURCE declares an external function, so it has to be expanded at global scope;
    // moved inside namespace Zuvelo, it would refer to a symbol that does not exist there.
    Q_INIT_RESOURCE(radiology);
    initKitResources();
}

namespace Zuvelo {

namespace {

const QLatin1String JsonBody("jsonBody");

// The whole body travels as compact JSON bytes in one parameter, and the request type alone tells
// the worklist actions apart.
Data::Request worklistRequest(int type, const QJsonObject &body)
{
    Data::Request request(type, QString());
    request.setParameter(JsonBody, QVariant(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    return request;
}

// Returns the message for the first field that fails, in the order first name, last name, code, or
// an empty string when all three pass. Orderer and reporter share it, and the caller supplies the
// wording.
QString doctorCheck(const QString &first, const QString &last, const QString &code, const QString &noFirst,
                    const QString &noLast, const QString &badCode)
{
    // One capital letter and exactly five digits: "D12345" passes, while "d12345" and "D1234" do
    // not. Being static, the pattern is built once.
    static const QRegularExpression licence(QStringLiteral("^[A-Z][0-9]{5}$"));
    if (first.isEmpty())
        return noFirst;
    if (last.isEmpty())
        return noLast;
    if (!licence.match(code).hasMatch())
        return badCode;
    return QString();
}

// loadOrderer reads a record's ordering doctor under these same three keys, so a key renamed here
// must be renamed there too.
QJsonObject doctorObject(const QString &licenceNumber, const QString &first, const QString &last)
{
    return QJsonObject{{QStringLiteral("licenceNumber"), licenceNumber},
                       {QStringLiteral("firstName"), first},
                       {QStringLiteral("lastName"), last}};
}

} // namespace

RadiologyStudyDialog::RadiologyStudyDialog(QWidget *parent)
    : PersistentDialog(parent), m_codes(radiologyCodeTable()), ui(std::make_unique<Ui::RadiologyStudy>())
{
    // Must come before setupUi, which creates the widgets and looks up their icons in these
    // resources.
    initRadiologyResources();
    ui->setupUi(this);
    m_busy = new LoadingOverlay(this);
    m_busy->setTitle(tr("Laadimine..."));
    m_busy->hide();

    radiologySend(buildCodesRequest()).then(this, &RadiologyStudyDialog::handleResponse);
    ui->cb_radiologyCode->setItemDelegate(new RadiologyCodeDelegate(this));

    connect(ui->btn_describe, &QToolButton::clicked, this, [this] { setMode(DescribeMode); });
    connect(ui->btn_cancel, &QToolButton::clicked, this, [this] { setMode(CancelMode); });
    // With no record, or one that is still New, there is nothing to go back to, so the window
    // closes.
    connect(ui->btn_back, &QToolButton::clicked, this, [this] {
        if (!m_study || m_study->status() == RadiologyStudy::New)
            reject();
        setMode(ViewMode);
    });
    // Unticking drops what was typed and restores the orderer from the record, so the fields show
    // the doctor the study already has.
    connect(ui->checkBox_modifyOrderer, &QCheckBox::toggled, this, [this](bool on) {
        ui->gb_doctor->setEnabled(on);
        if (!on)
            loadOrderer();
    });
    // Unticking also resets the date to today, so a day picked earlier does not linger in the
    // disabled field.
    connect(ui->cb_scheduleDate, &QCheckBox::toggled, this, [this](bool on) {
        ui->de_scheduleDate->setEnabled(on);
        if (!on)
            ui->de_scheduleDate->setDate(today());
    });
    connect(ui->cb_radiologyDevice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RadiologyStudyDialog::onDeviceChanged);
    // One connection for the dialog's life: a mode entered twice still sends once per click.
    for (QToolButton *button : {ui->btn_send, ui->btn_send_describe, ui->btn_send_cancel})
        connect(button, &QToolButton::clicked, this, &RadiologyStudyDialog::sendCurrent);
    // The handler above runs when the tick changes, so the starting state has to be set by hand.
    ui->de_scheduleDate->setEnabled(false);
}

// Defined here because the unique_ptr members need the complete types of RadiologyStudy and
// Ui::RadiologyStudy, which the header just forward-declares.
RadiologyStudyDialog::~RadiologyStudyDialog() = default;

// The date reset, OrderMode's default and the past-day check in validateOrder all take the day
// from here, so they cannot disagree about which clock counts.
QDate RadiologyStudyDialog::today() const
{
    return Socket::dateTime().date();
}

void RadiologyStudyDialog::setStudy(RadiologyStudy *study)
{
    // Stored even when null; the methods that read m_study test it first.
    m_study = study;
    if (!study)
        return;
    // Setting the same record twice must not make showPatient run twice per signal, hence the
    // unique connection.
    connect(study, &RadiologyStudy::patientChanged, this, &RadiologyStudyDialog::showPatient, Qt::UniqueConnection);
    showPatient();
    loadOrderer();
    ui->le_orderclinic_name->setText(study->orderingClinic().name());
    ui->le_orderclinic_code->setText(QString::fromUtf8(study->orderingClinic().regNo()));
    ui->le_fulfillclinic_name->setText(study->performingClinic().name());
    ui->le_fulfillclinic_code->setText(QString::fromUtf8(study->performingClinic().regNo()));
    // Both values go into one arg call, so a percent sign in the procedure's name is not taken for
    // a placeholder. A code missing from m_codes leaves the name part empty.
    ui->le_procedure->setText(
        QStringLiteral("%1 (%2)").arg(m_codes.value(study->procedureCode()), study->procedureCode()));
    ui->studyDescription->setPlainText(study->studyResultBody());
    ui->le_fulfillclinic_room->setText(study->modalityRoom());
    ui->studyComments->setPlainText(study->studyReasonBody());
    if (study->procedureScheduleDate().isValid())
        ui->de_scheduleDate->setDate(study->procedureScheduleDate());
    ui->cb_scheduleDate->setChecked(study->procedureScheduleDate() != study->orderCreationDate());
    // The answer comes later through receiveDevices; the rest of the form is filled without
    // waiting for it.
    loadDevices(uint(study->performingClinic().id()));
    updateStatusLabel();
    setMode(ViewMode);
    m_busy->hide();
}

// Runs from setStudy and again on the record's patientChanged. For example, if patient 57 is on
// show and an answer for patientId 57 arrives with an empty patient, the name stays; with
// patientId 58 the empty patient replaces it.
void RadiologyStudyDialog::showPatient()
{
    if (!m_study)
        return;
    // An answer's record may still wait for its patient: the one shown for the same id stays.
    Data::Patient patient = m_study->patient();
    if (patient.id() == 0 && m_shownPatient.id() != 0 && uint(m_shownPatient.id()) == m_study->patientId())
        patient = m_shownPatient;
    m_shownPatient = patient;
    ui->le_pat_code->setText(QString::fromUtf8(patient.patientCode()));
    ui->le_pat_name->setText(QStringLiteral("%1   (%2)").arg(patient.fullName(false)).arg(m_study->patientId()));
}

void RadiologyStudyDialog::loadOrderer()
{
    if (!m_study)
        return;
    // A doctor named explicitly in the order wins; without one, the user stored in the record
    // counts as the orderer.
    const QJsonObject doctor = m_study->orderingDoctor();
    if (doctor.isEmpty()) {
        const Data::User user = m_study->user();
        ui->le_orderdoc_code->setText(QString::fromUtf8(user.license()));
        ui->le_orderdoc_firstName->setText(user.firstName());
        ui->le_orderdoc_lastName->setText(user.lastName());
        return;
    }
    ui->le_orderdoc_code->setText(doctor.value(QLatin1String("licenceNumber")).toString());
    ui->le_orderdoc_firstName->setText(doctor.value(QLatin1String("firstName")).toString());
    ui->le_orderdoc_lastName->setText(doctor.value(QLatin1String("lastName")).toString());
}

void RadiologyStudyDialog::updateStatusLabel()
{
    // Without a record the label reads as for a New study, the same state setMode assumes.
    ui->lbl_studyStatus->setText(m_study ? m_study->statusText() : RadiologyStudy::statusText(RadiologyStudy::New));
    // The number the imaging room and the image bank know the study by.
    const QString accession = m_study ? m_study->accessionNumber() : QString();
    ui->lbl_accessionNumber->setText(accession.isEmpty() ? QString() : tr("Uuringu number: %1").arg(accession));
    ui->lbl_accessionNumber->setVisible(!accession.isEmpty());
}

// ---- devices ----

Future<RadiologyStudyDialog::DevicesResp> RadiologyStudyDialog::requestDevices(uint clinicId)
{
    Data::Request request(Data::RadiologyDeviceType, QString());
    request.setParameter(QStringLiteral("task"), QStringLiteral("getDevices"));
    request.setParameter(QStringLiteral("clinicId"), clinicId);
    // Converting here lets callers work with a plain DevicesResp and leaves reading the response
    // to devicesFromResponse.
    return radiologySend(request).then([](const Data::Response &response) { return devicesFromResponse(response); });
}

RadiologyStudyDialog::DevicesResp RadiologyStudyDialog::devicesFromResponse(const Data::Response &response)
{
    DevicesResp answer;
    if (response.status() != Data::StatusSuccess)
        return answer;
    // ok means the request succeeded, not that devices were found: a clinic without devices gives
    // ok with an empty list, which receiveDevices shows without a warning.
    answer.ok = true;
    const QVariant devices = response.parameter(QStringLiteral("devices"));
    // The type is compared first, so a missing or differently typed parameter leaves the list
    // empty instead of being converted.
    if (devices.userType() == qMetaTypeId<Data::RadiologyDeviceList>())
        answer.devices = devices.value<Data::RadiologyDeviceList>();
    return answer;
}

void RadiologyStudyDialog::loadDevices(uint clinicId)
{
    // The loading row carries an empty room id, so currentDevice finds nothing and validateOrder
    // refuses an order until the devices are in. Changing the rows also fires onDeviceChanged,
    // which empties the procedure box.
    ui->cb_radiologyDevice->clear();
    ui->cb_radiologyDevice->addItem(tr("Laadimine..."), QString());
    ui->cb_radiologyDevice->setEnabled(false);
    requestDevices(clinicId).then(this, [this](const DevicesResp &answer) { receiveDevices(answer); });
}

void RadiologyStudyDialog::receiveDevices(const DevicesResp &answer)
{
    ui->cb_radiologyDevice->clear();
    ui->cb_radiologyDevice->setEnabled(true);
    // After a failure the box stays empty, so no device counts as chosen, even though m_devices
    // still holds the previous list.
    if (!answer.ok) {
        Notifier::warning(this, tr("Seadmete päring"), tr("Seadmete päring ebaõnnestus"));
        return;
    }
    // Must be stored before the rows are added: the first addItem selects its row and fires
    // onDeviceChanged at once, which looks the device up in m_devices.
    m_devices = answer.devices;
    // A single device becomes the first row and is thereby selected. With two or more, the empty
    // first row is selected instead, so the user has to choose.
    if (m_devices.size() > 1)
        ui->cb_radiologyDevice->addItem(tr("(valimata)"), QString());
    for (const Data::RadiologyDevice &device : qAsConst(m_devices))
        ui->cb_radiologyDevice->addItem(device.deviceName(), device.roomId());
}

// The box keeps just the room id, and the full device is found in m_devices by it. An empty box,
// the loading row and the unchosen row all have an empty id and give nullopt.
std::optional<Data::RadiologyDevice> RadiologyStudyDialog::currentDevice() const
{
    const QString room = ui->cb_radiologyDevice->currentData().toString();
    if (room.isEmpty())
        return std::nullopt;
    for (const Data::RadiologyDevice &device : m_devices) {
        if (device.roomId() == room)
            return device;
    }
    return std::nullopt;
}

void RadiologyStudyDialog::onDeviceChanged()
{
    // The codes depend on the device, so the old ones go first. The first row has an empty code,
    // which validateOrder treats as no procedure chosen.
    ui->cb_radiologyCode->clear();
    ui->cb_radiologyCode->addItem(tr("(valimata)"), QString());
    if (const std::optional<Data::RadiologyDevice> device = currentDevice())
        fillProcedureCodes(device->procedureCodes());
}

void RadiologyStudyDialog::fillProcedureCodes(const QStringList &codes)
{
    fillRadiologyCodeBox(ui->cb_radiologyCode, m_codes, codes);
}

// ---- modes ----

void RadiologyStudyDialog::setMode(Mode mode)
{
    m_mode = mode;
    // Everything is hidden or disabled first and the chosen mode then switches on what it needs,
    // so most of what the previous mode showed need not be undone case by case.
    for (QToolButton *button : ui->btn_Box->findChildren<QToolButton *>())
        button->hide();
    ui->gb_Description->hide();
    ui->gb_radStudy->setEnabled(false);
    ui->stackedWidget_procedure->setCurrentWidget(ui->page_procedureDisplay);
    ui->gb_doctor->setEnabled(false);
    ui->checkBox_modifyOrderer->hide();
    ui->gb_reporter->hide();
    ui->gb_scheduleDate->hide();
    ui->gb_scheduleDate->setEnabled(false);

    const RadiologyStudy::Status state = m_study ? m_study->status() : RadiologyStudy::New;
    // Cleared on each entry, so a mode that sets no builder, such as ViewMode, sends nothing:
    // sendCurrent returns when m_builder is null.
    m_sendButton = nullptr;
    m_builder = nullptr;
    m_validator = nullptr;
    switch (mode) {
    case ViewMode:
        // A completed study can have its description changed but not be cancelled; a scheduled one
        // offers both. In other states ViewMode shows no buttons.
        if (state == RadiologyStudy::Completed) {
            ui->gb_Description->show();
            ui->gb_Description->setEnabled(false);
            ui->btn_edit->show();
            ui->btn_describe->show();
            ui->btn_describe->setText(tr("Muuda kirjeldust"));
        } else if (state == RadiologyStudy::Scheduled) {
            ui->btn_edit->show();
            ui->btn_cancel->show();
            ui->btn_describe->show();
            ui->gb_scheduleDate->show();
        }
        break;
    case OrderMode:
        m_sendButton = ui->btn_send;
        // An order names the doctor who orders it: another user sees the form but sends nothing.
        ui->btn_send->setEnabled(radiologyOrderAllowed());
        m_validator = &RadiologyStudyDialog::validateOrder;
        m_builder = &RadiologyStudyDialog::buildCreateRequest;
        ui->gb_radStudy->setEnabled(true);
        ui->stackedWidget_procedure->setCurrentWidget(ui->page_procedureSelection);
        ui->checkBox_modifyOrderer->show();
        // The tick outlives a change of mode, so the doctor fields follow it instead of staying
        // disabled.
        ui->gb_doctor->setEnabled(ui->checkBox_modifyOrderer->isChecked());
        ui->gb_scheduleDate->show();
        ui->gb_scheduleDate->setEnabled(true);
        ui->de_scheduleDate->setDate(today());
        break;
    case DescribeMode:
        m_sendButton = ui->btn_send_describe;
        m_validator = &RadiologyStudyDialog::validateDescription;
        m_builder = &RadiologyStudyDialog::buildCompleteRequest;
        ui->gb_Description->show();
        ui->gb_reporter->show();
        // ViewMode disables the description of a completed study, so it has to be enabled again
        // before it can be corrected.
        if (state == RadiologyStudy::Completed) {
            ui->gb_Description->setEnabled(true);
            ui->studyDescription->setEnabled(true);
            ui->btn_send_describe->setText(tr("Saada muudetud kirjeldus"));
        }
        break;
    case CancelMode:
        m_sendButton = ui->btn_send_cancel;
        // Cancelling has no validator, because its request takes nothing from the form fields,
        // just the record's accession number.
        m_builder = &RadiologyStudyDialog::buildCancelRequest;
        break;
    }
    // Modes that send also get the way back; ViewMode has neither button.
    if (m_sendButton) {
        m_sendButton->show();
        ui->btn_back->show();
    }
}

void RadiologyStudyDialog::sendCurrent()
{
    // m_waiting keeps a second click from sending the same request again before the first is
    // answered.
    if (!m_builder || m_waiting)
        return;
    // setMode checks this right just once, on entry; asking again covers a change since then.
    if (m_mode == OrderMode && !radiologyOrderAllowed())
        return;
    // A validator returns true to refuse, after showing its message, so true stops the send.
    if (m_validator && (this->*m_validator)())
        return;
    // Set after the refusals above, so a rejected form leaves the buttons working. handleResponse
    // clears it.
    m_waiting = true;
    m_busy->show();
    radiologySend((this->*m_builder)()).then(this, &RadiologyStudyDialog::handleResponse);
}

// ---- validation ----

bool RadiologyStudyDialog::validateOrder()
{
    QString message;
    // The first failing check gives the one message shown. The date matters just when its box is
    // ticked: if today is the 5th, the 5th passes and the 4th is refused. The orderer is checked
    // last.
    if (!currentDevice())
        message = tr("Seade valimata");
    else if (ui->cb_radiologyCode->currentData().toString().isEmpty())
        message = tr("Protseduur valimata");
    else if (ui->studyComments->toPlainText().isEmpty())
        message = tr("Puudub uuringu põhjus");
    else if (ui->cb_scheduleDate->isChecked() && ui->de_scheduleDate->date() < today())
        message = tr("Uuringu aeg ei saa olla minevikus");
    else
        message = validateOrderer();
    if (message.isEmpty())
        return false;
    Notifier::warning(this, tr("Uuringu tellimine"), message);
    return true;
}

QString RadiologyStudyDialog::validateOrderer() const
{
    // Unticked means the orderer is not being changed, so the fields are not checked; ordererJson
    // sends null in the same case.
    if (!ui->checkBox_modifyOrderer->isChecked())
        return QString();
    return doctorCheck(ui->le_orderdoc_firstName->text(), ui->le_orderdoc_lastName->text(),
                       ui->le_orderdoc_code->text(), tr("Puudub tellija eesnimi"), tr("Puudub tellija perekonnanimi"),
                       tr("Vigane tellija THT kood"));
}

bool RadiologyStudyDialog::validateDescription()
{
    QString message;
    if (ui->studyDescription->toPlainText().isEmpty())
        message = tr("Kirjeldus ei tohi olla tühi");
    else
        message = validateReporter();
    if (message.isEmpty())
        return false;
    Notifier::warning(this, tr("Kirjelduse lisamine"), message);
    return true;
}

QString RadiologyStudyDialog::validateReporter() const
{
    // The reporter is optional: an unchecked group passes here and becomes null in reporterJson,
    // so the two conditions must stay alike.
    if (!ui->gb_reporter->isChecked())
        return QString();
    return doctorCheck(ui->le_reporterFirstName->text(), ui->le_reporterLastName->text(), ui->le_reporterCode->text(),
                       tr("Puudub kirjeldaja eesnimi"), tr("Puudub kirjeldaja perekonnanimi"),
                       tr("Vigane kirjeldaja THT kood"));
}

// Null says that no other orderer is named, which differs from an object with empty strings. Names
// and code are sent as typed, having passed validateOrderer on the way through sendCurrent.
QJsonValue RadiologyStudyDialog::ordererJson() const
{
    if (!ui->checkBox_modifyOrderer->isChecked())
        return QJsonValue(QJsonValue::Null);
    return doctorObject(ui->le_orderdoc_code->text(), ui->le_orderdoc_firstName->text(),
                        ui->le_orderdoc_lastName->text());
}

QJsonValue RadiologyStudyDialog::reporterJson() const
{
    if (!ui->gb_reporter->isChecked())
        return QJsonValue(QJsonValue::Null);
    return doctorObject(ui->le_reporterCode->text(), ui->le_reporterFirstName->text(),
                        ui->le_reporterLastName->text());
}

// ---- requests ----

QString RadiologyStudyDialog::accessionPrefix(const Data::RadiologyDevice &device) const
{
    const RadiologySession &session = RadiologySession::installed();
    const unsigned clinicId = m_study ? unsigned(m_study->orderingClinic().id()) : 0;
    // The account callback may be unset, which leaves this part empty. With account "ABCDEF",
    // device id "X" gives "ABCDX", while "XY" is not a single letter and gives "ABCD".
    QString prefix = session.imageBankAccount ? session.imageBankAccount(clinicId).left(4) : QString();
    if (device.deviceId().size() == 1)
        prefix += device.deviceId();
    return prefix;
}

Data::Request RadiologyStudyDialog::buildCreateRequest() const
{
    // Through sendCurrent a device is certain, since validateOrder demands one. A direct call
    // without one builds a request from a default device instead of failing.
    const Data::RadiologyDevice device = currentDevice().value_or(Data::RadiologyDevice());
    QJsonObject body;
    body.insert(QStringLiteral("procedureCodes"), ui->cb_radiologyCode->currentData().toString());
    body.insert(QStringLiteral("modalityRoom"), device.roomId());
    body.insert(QStringLiteral("studyReasonBody"), ui->studyComments->toPlainText());
    body.insert(QStringLiteral("accPrefix"), accessionPrefix(device));
    const Data::Appoint *appointment = m_study ? m_study->appointment() : nullptr;
    // An order made without an appointment still carries the key, with null as its value.
    body.insert(QStringLiteral("appointmentId"),
                appointment ? QJsonValue(qint64(appointment->appId())) : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("studyStatus"), QStringLiteral("Scheduled"));
    body.insert(QStringLiteral("patientId"), qint64(m_study ? m_study->patientId() : 0));
    body.insert(QStringLiteral("orderingDoctor"), ordererJson());
    body.insert(QStringLiteral("userId"), qint64(m_study ? m_study->user().id() : 0));
    // Unticked leaves the key out altogether. Ticked, the day is written as midnight UTC, so 5
    // March 2024 becomes "2024-03-05T00:00:00.000Z" and the workstation's time zone cannot shift
    // it.
    if (ui->cb_scheduleDate->isChecked()) {
        const QDateTime midnight(ui->de_scheduleDate->date(), QTime(0, 0), Qt::UTC);
        body.insert(QStringLiteral("procedureScheduleTime"), midnight.toString(Qt::ISODateWithMs));
    }
    return worklistRequest(Data::PacistahlStudyType, body);
}

Data::Request RadiologyStudyDialog::buildCompleteRequest() const
{
    QJsonObject body;
    // The accession number is what ties the description to an existing study; patient and
    // procedure are not sent again.
    body.insert(QStringLiteral("accessionNumber"), m_study ? m_study->accessionNumber() : QString());
    body.insert(QStringLiteral("studyResultBody"), ui->studyDescription->toPlainText());
    body.insert(QStringLiteral("reportingDoctor"), reporterJson());
    return worklistRequest(Data::PacistahlCompleteType, body);
}

Data::Request RadiologyStudyDialog::buildCancelRequest() const
{
    QJsonObject body;
    body.insert(QStringLiteral("accessionNumber"), m_study ? m_study->accessionNumber() : QString());
    return worklistRequest(Data::PacistahlCancelType, body);
}

Data::Request RadiologyStudyDialog::buildCodesRequest()
{
    return worklistRequest(Data::PacistahlRadiologyCodesType, QJsonObject());
}

// ---- answers ----

void RadiologyStudyDialog::handleResponse(const Data::Response &resp)
{
    // Other answer types leave here untouched, so they neither free m_waiting nor replace the
    // record while a send is pending.
    const int type = resp.type();
    if (type != Data::PacistahlStudyType && type != Data::PacistahlCancelType && type != Data::PacistahlCompleteType)
        return;
    m_waiting = false;
    const QVariant data = resp.data();
    // The body may come as bytes or as a string; both are brought to UTF-8 bytes, which fromJson
    // expects.
    const QByteArray text = data.type() == QVariant::ByteArray ? data.toByteArray() : data.toString().toUtf8();
    const QJsonDocument document = QJsonDocument::fromJson(text);
    // Malformed JSON gives a null document, so it fails isObject and counts as a failure even with
    // a success status.
    if (resp.status() != Data::StatusSuccess || !document.isObject()) {
        // A refused or lost request keeps the shown record: a blank new one would read as if the
        // order were gone.
        m_busy->hide();
        QString reason = resp.parameter(QStringLiteral("error")).toString();
        // Without an "error" parameter, a body that is not a JSON object is shown as the reason,
        // cut to 500 characters. A JSON object body gives no reason, just the general message.
        if (reason.isEmpty() && !document.isObject())
            reason = QString::fromUtf8(text).left(500);
        Notifier::warning(this, tr("Radioloogiline uuring"),
                          reason.isEmpty() ? tr("Uuringu saatmine ebaõnnestus")
                                           : tr("Uuringu saatmine ebaõnnestus") + QStringLiteral(":\n") + reason);
        return;
    }
    auto next = std::make_unique<RadiologyStudy>(document.object());
    // The order matters: m_study must point to the new record before the assignment below deletes
    // the previous answer's record, or it would dangle for a while. A caller's record is not
    // deleted here.
    setStudy(next.get());
    m_ownStudy = std::move(next);
    // Emitted last, so a listener that asks the dialog for its study gets the new one.
    emit radiologyStudyListChanged();
}

} // namespace Zuvelo
