/*
 * Runs the dialog for a patient's reserved periods, new or stored: it lists them, counts down the
 * minutes left, and on sending saves the reservation and mails the offer. The periods go from the
 * reservation's map into the item model, whose hidden columns carry ids and hashes, and
 * savedSlots() turns the rows back into a map. m_adding separates a new reservation, whose holds
 * are extended before the save, from a stored one. The caller sets the patient after construction
 * and before run(). Server requests go through call() and are waited for.
 */
#include "client/src/reservations/reserveslots.h"

#include "ui_reserveslots.h"

#include "client/src/cache/model.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/messagetemplates.h"
#include "client/src/messaging/reminderrules.h"
#include "client/src/messaging/smsmodel.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/patients/patientdialog.h"
#include "data/stream/requesttype.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTextDocument>
#include <QTimerEvent>

// Q_INIT_RESOURCE has to be used outside a namespace, so this function stands before the unnamed
// one.
static void initReservationPictures()
{
    Q_INIT_RESOURCE(reservations);
    Q_INIT_RESOURCE(calendar);
}

namespace {

// The longer limit serves the requests on holds, the cancelling and the sending of the e-mail; the
// shorter one serves the save.
const int SaveTimeoutMs = 5000;
const int HoldTimeoutMs = 30000;

// The marks the offer e-mail's fillers replace.
const QStringList KnownMarks{"kp",       "plast",    "pfirst",   "reservedList", "reservedExpires",
                             "reservedServices",     "reservedSum",           "fnimi", "ftel",
                             "faddr",    "knimi",    "ktel",     "kaddr",        "clinicText", "cemail"};

// The order must match the items appended in fillSlots(), the header labels and the hidden column
// numbers in the constructor.
enum Column { ItemNum, Clinic, Doctor, Date, Time, Duration, ClinicId, DoctorId, Interval, Length, Hash, AppId, Profile };

// Background for a period by its own status; 2 and 4 share a colour, and an unlisted status is
// white.
QString statusColour(int status)
{
    switch (status) {
    case 1: return QStringLiteral("#ABFD9F");
    case 2:
    case 4: return QStringLiteral("#FED9C0");
    case 3: return QStringLiteral("#F9F9C1");
    default: return QStringLiteral("#FFFFFF");
    }
}

// Empty until setRunHook() is called; while it is empty, run() shows the dialog with exec().
ReserveSlots::RunHook &runHook()
{
    static ReserveSlots::RunHook hook;
    return hook;
}

} // namespace

void ReserveSlots::setRunHook(const RunHook &hook)
{
    runHook() = hook;
}

int ReserveSlots::run()
{
    return runHook() ? runHook()(this) : exec();
}

ReserveSlots::ReserveSlots(QWidget *parent, Data::Reserved reserved, bool adding)
    : PersistentDialog(parent), ui(new Ui::ReserveSlots), m_reserved(reserved), m_adding(adding),
      m_slotModel(new QStandardItemModel(this))
{
    // The resources are registered before setupUi(), so that pictures named in the form can be
    // found while it is built.
    initKitResources();
    initReservationPictures();
    ui->setupUi(this);
    if (!m_adding)
        ui->sendReserveSlots->setText(tr("Salvesta"));
    fillSlots();
    setupEmail();

    // Minutes are cut to whole hours: 150 gives 2. A value below 1 means no period is set, and the
    // stored default is used.
    int hours = m_reserved.expiresInMin() < 1
                    ? Socket::value("ReserveSlots/defTimeout", Data::FirmLevel, 1).toInt()
                    : m_reserved.expiresInMin() / 60;
    ui->reservTimeout->setValue(hours);
    // Reads the box back because its limits may have changed the value; 2 hours are kept as 120
    // minutes.
    m_reserved.setExpiresInMin(quint16(ui->reservTimeout->value() * 60));

    const int status = m_reserved.status();
    // Once an expiry is set, the choice of period is closed and the minutes left come from the
    // clock: 150000 ms give 2, and a moment already past gives 0.
    if (m_reserved.firstExpiresEpoch() != 0) {
        ui->groupBox_2->setEnabled(false);
        const qint64 msecs = Socket::dateTime().msecsTo(QDateTime::fromSecsSinceEpoch(m_reserved.firstExpiresEpoch()));
        m_minutesLeft = int(qMax<qint64>(0, msecs / 60000));
        updateCountdown();
    }
    if (status == Data::Reserved::Cancelled && m_reserved.firstExpiresEpoch() == 0) {
        m_minutesLeft = 0;
        updateCountdown();
    }
    // The countdown is in whole minutes, so one coarse tick a minute will do. The other statuses
    // show a fixed text and need no timer.
    if (m_minutesLeft > 0 && (status == 0 || status == 1))
        m_timerId = startTimer(60000, Qt::CoarseTimer);
    if (status != 0 && status != 1)
        lockSending();

    // Connected after setupEmail(), so checking the stored choice there does not write it back to
    // the settings.
    connect(ui->radioButtonCompany, &QRadioButton::toggled, this, qOverload<>(&ReserveSlots::autosetEmailFrom));
    connect(ui->radioButtonPersonal, &QRadioButton::toggled, this, qOverload<>(&ReserveSlots::autosetEmailFrom));
    ui->slotList->setModel(m_slotModel);
    ui->slotList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->slotList->horizontalHeader()->setStretchLastSection(true);
    ui->slotList->horizontalHeader()->setSortIndicatorShown(false);
    m_slotModel->setHorizontalHeaderLabels({QStringLiteral("itemNum"), tr("Kliinik"), tr("Arst"), tr("Kuupäev"),
                                            tr("Kellaaeg"), tr("Kestus"), tr("clinicID"), tr("doctorID"), tr("interval"),
                                            tr("length"), tr("hash"), tr("appID"), tr("profiil")});
    // Hides the row number and the ids, hashes and other technical values, leaving clinic to
    // duration in view; the model and its columns have to be in place first.
    for (int column : {0, 6, 7, 8, 9, 10, 11, 12})
        ui->slotList->setColumnHidden(column, true);
    ui->slotList->resizeColumnsToContents();

    m_overlay = new LoadingOverlay(this);
    m_overlay->setTitle(tr("Saadan teadet..."));
    // Stays hidden until sendMessage() shows it for the wait.
    m_overlay->hide();
}

ReserveSlots::~ReserveSlots()
{
    delete ui;
}

// Rebuilds the rows from the reservation's map. They follow the map's key order, which is text
// order: "10" comes before "2".
void ReserveSlots::fillSlots()
{
    m_slotModel->removeRows(0, m_slotModel->rowCount());
    const QVariantMap slotMap = m_reserved.appList();
    for (auto it = slotMap.constBegin(); it != slotMap.constEnd(); ++it) {
        const QVariantMap slot = it.value().toMap();
        const auto text = [&slot](const char *key) { return slot.value(QLatin1String(key)).toString(); };
        QList<QStandardItem *> row;
        // The items are listed in the order of the Column enum, through which the other methods
        // read them. Date and time are formatted here in the patterns savedSlots() parses.
        row << new QStandardItem(text("row")) << new QStandardItem(text("slotClinicName"))
            << new QStandardItem(text("slotDocName"))
            << new QStandardItem(slot.value(QStringLiteral("slotDate")).toDate().toString(QStringLiteral("dd.MM.yyyy")))
            << new QStandardItem(slot.value(QStringLiteral("slotTime")).toTime().toString(QStringLiteral("hh:mm")))
            << new QStandardItem(QStringLiteral("%1min").arg(text("slotDurMin"))) << new QStandardItem(text("slotClinic"))
            << new QStandardItem(text("slotDoc")) << new QStandardItem(text("interval")) << new QStandardItem(text("length"))
            << new QStandardItem(text("hash")) << new QStandardItem(text("appId")) << new QStandardItem(text("profile"));
        // A period without a status keeps the view's background; column 0 is hidden, so colouring
        // starts at 1.
        if (slot.contains(QStringLiteral("status"))) {
            const QColor colour(statusColour(slot.value(QStringLiteral("status")).toInt()));
            for (int column = 1; column < row.size(); ++column)
                row.at(column)->setData(colour, Qt::BackgroundRole);
        }
        // The model takes ownership of the items.
        m_slotModel->appendRow(row);
    }
    if (slotMap.isEmpty())
        ui->sendReserveSlots->setEnabled(false);
    // Removal waits for a click on a row.
    ui->removeSlot->setEnabled(false);
}

void ReserveSlots::setPatient(const Data::Patient &patient)
{
    // A patient without an id is ignored, and what was shown before stays.
    if (patient.id() == 0)
        return;
    m_patient = patient;
    ui->patFirstName->setText(patient.firstName());
    ui->patLastName->setText(patient.lastName());
    ui->patEmail->setText(QString::fromUtf8(patient.email()));
    // The names the template greets with come from the patient, who arrives after the set-up.
    if (ui->emailTempl->currentIndex() > 0)
        refreshEmailPreview();
}

void ReserveSlots::setMinutesLeft(int minutes)
{
    m_minutesLeft = minutes;
    updateCountdown();
}

// The minutes matter for statuses 0 and 1: 12 left gives "Aega jäänud: 12 min", 0 gives "Aegunud".
// The others have a text of their own, and a cancelled one also tells whether it happened while
// adding.
void ReserveSlots::updateCountdown()
{
    QString text;
    switch (m_reserved.status()) {
    case 0:
    case 1: text = m_minutesLeft > 0 ? tr("Aega jäänud: %1 min").arg(m_minutesLeft) : tr("Aegunud"); break;
    case 3: text = tr("Broneeritud"); break;
    case 4: text = m_adding ? tr("Tühistatud lisamisel") : tr("Tühistatud"); break;
    default: text = tr("Aegunud"); break;
    }
    ui->timeRemaining->setText(text);
}

void ReserveSlots::timerEvent(QTimerEvent *event)
{
    Q_UNUSED(event)
    tick();
}

void ReserveSlots::tick()
{
    --m_minutesLeft;
    // Tests for exactly 0 so that running out acts once: a new reservation closes as rejected, a
    // stored one stays open but locked.
    if (m_minutesLeft == 0) {
        if (m_adding)
            reject();
        else
            lockSending();
    }
    updateCountdown();
    // Stops the timer so that the count does not run on below zero; the id is cleared so that the
    // timer is not killed twice.
    if (m_timerId > 0 && m_minutesLeft < 1) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

// Closes the dialog for changes. m_readOnly is needed besides the disabled buttons, because a
// click in the list would otherwise enable removal again.
void ReserveSlots::lockSending()
{
    ui->senderInfo->setEnabled(false);
    ui->reservedTab->setTabEnabled(1, false);
    ui->cancelReserv->setEnabled(false);
    ui->sendReserveSlots->setEnabled(false);
    m_readOnly = true;
}

// Without a connection the caller gets a default-built answer instead of a null to check.
Data::Response ReserveSlots::call(const Data::Request &request, int timeoutMs)
{
    Socket *link = Socket::instance();
    return link ? link->wait(request, timeoutMs) : Data::Response();
}

void ReserveSlots::on_patDialog_clicked()
{
    if (m_patient.id() == 0)
        return;
    auto *card = new PatientDialog(this);
    card->setPatient(m_patient, true, true);
    card->exec();
    delete card;
}

void ReserveSlots::on_cancelReserv_clicked()
{
    reject();
}

void ReserveSlots::on_slotList_clicked(QModelIndex index)
{
    if (!m_readOnly && index.isValid())
        ui->removeSlot->setEnabled(true);
}

void ReserveSlots::on_reservTimeout_valueChanged(int timeout)
{
    // The box counts hours and the record minutes: 3 becomes 180.
    m_reserved.setExpiresInMin(quint16(timeout * 60));
}

// Releases the hold on the server first, then drops the period from the record and the table. When
// the server refuses, both stay as they were.
void ReserveSlots::on_removeSlot_clicked()
{
    const int row = ui->slotList->currentIndex().row();
    if (row < 0)
        return;
    const QString hash = m_slotModel->item(row, Hash) ? m_slotModel->item(row, Hash)->text() : QString();
    // A row without a hash has no hold to release, so it just leaves the table.
    if (!hash.isEmpty()) {
        Data::Request request(Data::HPTemporaryRemoveType, Data::DeleteAction, QVariantMap{{QStringLiteral("0"), hash}},
                              QStringLiteral("on_removeSlot_clicked"));
        request.setParameter(QStringLiteral("realDelete"), true);
        if (call(request, HoldTimeoutMs).status() != Data::StatusSuccess) {
            Notifier::warning(this, tr("Katkestatud!"), tr("Reserveeringu eemaldamisel esines tõrge!"));
            return;
        }
        QVariantMap slotMap = m_reserved.appList();
        for (auto it = slotMap.begin(); it != slotMap.end(); ++it) {
            if (it.value().toMap().value(QStringLiteral("hash")).toString() == hash) {
                // erase() makes the iterator invalid, so the loop must end in this branch. The
                // record is updated before the preview, whose list of periods is filled from it.
                slotMap.erase(it);
                m_reserved.setAppList(slotMap);
                refreshEmailPreview();
                break;
            }
        }
    }
    m_slotModel->removeRow(row);
    ui->slotList->clearSelection();
    ui->removeSlot->setEnabled(false);
    // With no period left there is nothing to send.
    if (m_slotModel->rowCount() == 0)
        ui->sendReserveSlots->setEnabled(false);
}

// Builds the map that is saved, keyed by row number from "0". It reads the table, not the record,
// so removed rows are left out.
QVariantMap ReserveSlots::savedSlots() const
{
    QVariantMap slotMap;
    for (int row = 0; row < m_slotModel->rowCount(); ++row) {
        const auto text = [this, row](int column) {
            return m_slotModel->item(row, column) ? m_slotModel->item(row, column)->text() : QString();
        };
        QVariantMap slot{{QStringLiteral("hash"), text(Hash)},         {QStringLiteral("appID"), text(AppId)},
                         {QStringLiteral("clinic"), text(Clinic)},     {QStringLiteral("doctor"), text(Doctor)},
                         {QStringLiteral("appStart"), text(Time)},     {QStringLiteral("appDate"), text(Date)},
                         {QStringLiteral("doctorID"), text(DoctorId)}, {QStringLiteral("clinicID"), text(ClinicId)},
                         {QStringLiteral("length"), text(Length)}};
        // The same period under the keys a reopened reservation is read with, whichever set the
        // server keeps.
        slot.insert(QStringLiteral("row"), text(ItemNum));
        slot.insert(QStringLiteral("slotClinicName"), text(Clinic));
        slot.insert(QStringLiteral("slotDocName"), text(Doctor));
        // Date and time go back from shown text to typed values, as fillSlots() reads them with
        // toDate() and toTime().
        slot.insert(QStringLiteral("slotDate"), QDate::fromString(text(Date), QStringLiteral("dd.MM.yyyy")));
        slot.insert(QStringLiteral("slotTime"), QTime::fromString(text(Time), QStringLiteral("hh:mm")));
        // Takes off the unit that fillSlots() added: "30min" becomes "30".
        slot.insert(QStringLiteral("slotDurMin"), text(Duration).remove(QStringLiteral("min")));
        slot.insert(QStringLiteral("slotClinic"), text(ClinicId));
        slot.insert(QStringLiteral("slotDoc"), text(DoctorId));
        slot.insert(QStringLiteral("interval"), text(Interval));
        slot.insert(QStringLiteral("appId"), text(AppId));
        slot.insert(QStringLiteral("profile"), text(Profile));
        slotMap.insert(QString::number(row), slot);
    }
    return slotMap;
}

// Checks the input, extends the holds of a new reservation, saves the record, and mails the offer
// last, so no offer goes out for a reservation that was not saved.
void ReserveSlots::on_sendReserveSlots_clicked()
{
    const QString recipient = ui->patEmail->text().trimmed();
    const QString replyTo = ui->replyToEmail->text().trimmed();
    QString refusal;
    // Index 0 is the prompt to choose a template. The checks form one chain, so the user is told
    // the first reason that applies.
    if (ui->emailTempl->currentIndex() <= 0)
        refusal = tr("Reserveeringu saatmiseks peab olema valitud mall!");
    else if (ui->emailSubPreview->text().isEmpty())
        refusal = tr("E-maili pealkiri ei tohi olla tühi!");
    else if (ui->emailPreview->toPlainText().isEmpty())
        refusal = tr("E-maili sisu ei tohi olla tühi!");
    else if (recipient.isEmpty() || replyTo.isEmpty())
        refusal = tr("Saatja ega saaja e-maili ei tohi olla tühi!");
    else if (!SMSWidget::isValidEmail(recipient) || !SMSWidget::isValidEmail(replyTo))
        refusal = tr("Saatja või saaja e-maili aadress ei ole korrektne!");
    if (!refusal.isEmpty()) {
        Notifier::warning(this, tr("Katkestatud!"), refusal);
        return;
    }

    const QVariantMap slotMap = savedSlots();
    // A stored reservation keeps its expiry; a new one gets it from the server's answer to the
    // extension.
    qint64 expiry = m_reserved.firstExpiresEpoch();
    if (m_adding) {
        Data::Request extend(Data::HPTemporaryExtendType, Data::AddAction, slotMap, QStringLiteral("on_sendReserveSlots_clicked"));
        extend.setParameter(QStringLiteral("timeout"), int(m_reserved.expiresInMin()));
        const Data::Response extended = call(extend, HoldTimeoutMs);
        if (extended.status() != Data::StatusSuccess) {
            Notifier::warning(this, tr("Katkestatud!"), tr("Reserveeringu salvestamisel esines tõrge!"));
            reject();
            return;
        }
        expiry = qint64(extended.parameter(QStringLiteral("firstExpires")).toUInt());
    }
    // The record is the body of the save request, so expiry, status and periods have to be in it
    // before the request is built.
    m_reserved.setFirstExpiresEpoch(expiry);
    m_reserved.setStatus(Data::Reserved::Active);
    m_reserved.setAppList(slotMap);
    Data::Request save(Data::ReserveType, Data::ChangeAction, QVariant::fromValue(m_reserved), QStringLiteral("on_sendReserveSlots_clicked"));
    save.setParameter(QStringLiteral("updateOnlyMaster"), !m_adding);
    if (call(save, SaveTimeoutMs).status() != Data::StatusSuccess) {
        reject();
        return;
    }
    Notifier::information(this, tr("Salvestatud"),
                          tr("Reserveering aegub %1")
                              .arg(QDateTime::fromSecsSinceEpoch(expiry).toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))));
    const int templateId = ui->emailTempl->currentData().toInt();
    // Writes the setting just when the choice differs from the remembered one.
    if (templateId != m_templateId) {
        if (Socket *link = Socket::instance())
            link->setValue("ReserveSlots/template", Data::IntermediateLevel, templateId);
        m_templateId = templateId;
    }
    // The result is not used: the reservation is already saved, so the dialog is accepted whether
    // or not the e-mail went out.
    sendOfferEmail();
    accept();
}

// Releases the holds of the listed periods, then cancels the reservation itself. If the release
// fails, the record is left alone and no cancel request is sent.
void ReserveSlots::cleanupReserved()
{
    QVariantMap holds;
    for (int row = 0; row < m_slotModel->rowCount(); ++row) {
        const QString hash = m_slotModel->item(row, Hash) ? m_slotModel->item(row, Hash)->text() : QString();
        if (!hash.isEmpty())
            holds.insert(QString::number(row), hash);
    }
    if (call(Data::Request(Data::HPTemporaryRemoveType, Data::DeleteAction, holds, QStringLiteral("cleanupReserved")), HoldTimeoutMs).status()
        != Data::StatusSuccess) {
        Notifier::warning(this, tr("Katkestatud!"), tr("Reserveeringu eemaldamisel esines tõrge!"));
        return;
    }
    // From here the record's map leads from row number to a bare hash, not to a whole period as
    // fillSlots() expects.
    m_reserved.setAppList(holds);
    m_reserved.setStatus(Data::Reserved::Cancelled);
    Data::Request cancel(Data::ReserveType, Data::DeleteAction, QVariant::fromValue(m_reserved), QStringLiteral("cleanupReserved"));
    cancel.setParameter(QStringLiteral("cancelAll"), true);
    if (call(cancel, HoldTimeoutMs).status() != Data::StatusSuccess)
        Notifier::warning(this, tr("Katkestatud!"), tr("Reserveeringu tühistamisel esines tõrge!"));
}

// ---- the offer e-mail ----

void ReserveSlots::setupEmail()
{
    // The clinic's address is the default, and it also wins when both settings are on.
    if (Socket::value("ReserveSlots/replyToComp", Data::UserLevel, false).toBool())
        ui->radioButtonCompany->setChecked(true);
    else if (Socket::value("ReserveSlots/replyToPers", Data::UserLevel, false).toBool())
        ui->radioButtonPersonal->setChecked(true);
    else
        ui->radioButtonCompany->setChecked(true);
    m_templatesModel = Model::instance() ? Model::instance()->messageTemplatesModel() : nullptr;
    m_templateId = Socket::value("ReserveSlots/template", Data::IntermediateLevel, 0).toInt();
    // The prompt carries id 0 and sits at index 0, which the sending refuses.
    ui->emailTempl->addItem(tr("<Vali mall>"), 0);
    if (m_templatesModel) {
        for (int row = 0; row < m_templatesModel->rowCount(); ++row) {
            const int id = m_templatesModel->index(row, 0).data().toInt();
            ui->emailTempl->addItem(m_templatesModel->index(row, 1).data().toString(), id);
            // Selects the remembered template if it is still in the list; otherwise the prompt
            // stays selected. The item was just added, so it is the last one.
            if (id == m_templateId)
                ui->emailTempl->setCurrentIndex(ui->emailTempl->count() - 1);
        }
    }
    // Fills in the address without storing the choice, which was just read from the settings.
    autosetEmailFrom(false);
}

void ReserveSlots::autosetEmailFrom()
{
    autosetEmailFrom(true);
}

// Takes the reply address from the signed-in user or the billing clinic, replacing what stood in
// the field. Both settings are written together, so the earlier choice is cleared.
void ReserveSlots::autosetEmailFrom(bool save)
{
    QByteArray address;
    if (ui->radioButtonPersonal->isChecked())
        address = Socket::user().email();
    else
        address = Model::billingClinic(quint16(Socket::clinic().id()), true).email();
    ui->replyToEmail->setText(QString::fromUtf8(address));
    if (save) {
        if (Socket *link = Socket::instance()) {
            link->setValue("ReserveSlots/replyToComp", Data::UserLevel, ui->radioButtonCompany->isChecked());
            link->setValue("ReserveSlots/replyToPers", Data::UserLevel, ui->radioButtonPersonal->isChecked());
        }
    }
}

void ReserveSlots::on_emailTempl_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    refreshEmailPreview();
}

// Finds the marks in braces that the fillers do not know: "Tere {pfirst} {abc}" gives "{abc}". The
// name without braces is compared, and the mark with them is returned for the question.
QStringList ReserveSlots::unlistedPlaceholders(const QString &text)
{
    static const QRegularExpression mark(QStringLiteral("\\{(\\w+)\\}"));
    QStringList unlisted;
    auto matches = mark.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (!KnownMarks.contains(match.captured(1)))
            unlisted << match.captured(0);
    }
    return unlisted;
}

void ReserveSlots::refreshEmailPreview()
{
    const Data::MessageTemplate chosen = MessageTemplatesModel::templateById(ui->emailTempl->currentData().toInt());
    // Cleared first, so that an early return leaves no text of an earlier template to be sent.
    m_body.clear();
    if (chosen.id() == 0) {
        ui->emailSubPreview->clear();
        ui->emailPreview->clear();
        return;
    }
    const QString subject = chosen.subject().value("EST");
    const QString raw = chosen.text().value("EST");
    const QStringList unlisted = unlistedPlaceholders(raw);
    if (!unlisted.isEmpty()) {
        const auto answer = Questions::ask(
            nullptr, QString(),
            tr("Sõnum sisaldab märke, mida ei saa asendada: %1\nKas soovite siiski jätkata?").arg(unlisted.join(QStringLiteral(", "))),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            // With subject and text empty, on_sendReserveSlots_clicked() refuses to send until a
            // template is filled in.
            ui->emailSubPreview->clear();
            ui->emailPreview->clear();
            return;
        }
    }
    // The message goes out as HTML: every value put in is escaped, and a plain template keeps
    // its line breaks.
    QString body = SMSWidget::updateDateTag(raw);
    body = SMSWidget::updatePatientTags(body, m_patient, true);
    body = SMSWidget::updateClinicTags(body, Socket::clinic(), m_patient, true);
    body = SMSWidget::updateReservedTags(body, m_reserved, true);
    // The template is tested, not the filled text, since the fillers may have brought in markup.
    // In a plain one "a\nb" becomes "a<br>\nb".
    if (!Qt::mightBeRichText(raw))
        body.replace(QLatin1Char('\n'), QStringLiteral("<br>\n"));
    // The e-mail is sent from this copy; reading it back from the preview would give the markup
    // that Qt writes for its own document.
    m_body = body;
    ui->emailSubPreview->setText(subject);
    ui->emailPreview->setHtml(body);
}

// Returns whether the e-mail was sent; a "no" to sending again for a stored reservation also gives
// false.
bool ReserveSlots::sendOfferEmail()
{
    if (!m_adding) {
        const auto answer = Questions::ask(
            parentWidget(), tr("Saada teavitus e-mail"),
            tr("Tegemist on juba salvestatud broneeringuga. Kas saadame kinnituskirja e-mailile uuesti?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return false;
    }
    Data::SMS message;
    message.setType(1);
    message.setResult(100);
    message.setDataType(8);
    message.setDataId(quint32(m_reserved.id()));
    message.setTargetPatientId(m_patient.id());
    message.setSubject(ui->emailSubPreview->text());
    message.setText(m_body);
    message.setSendTo(ui->patEmail->text().trimmed().toUtf8());
    message.setFrom(ui->replyToEmail->text().trimmed().toUtf8());
    // sendMessage() looks for this key and repeats it on the request.
    message.setParameters({{QStringLiteral("html"), true}});
    const bool sent = sendMessage(message);
    if (sent)
        ToastWidget::showMessage(this, tr("Teade saadetud"), 5000);
    return sent;
}

// Shows the overlay for as long as the answer is awaited and hides it on both ways out, so the
// dialog does not stay covered after a failure.
bool ReserveSlots::sendMessage(const Data::SMS &message)
{
    m_overlay->show();
    Data::Request request(Data::SMSSendType, QVariant::fromValue(message), QString());
    if (message.parameters().contains(QStringLiteral("html")))
        request.setParameter(QStringLiteral("html"), message.parameters().value(QStringLiteral("html")).toBool());
    const Data::Response answer = call(request, HoldTimeoutMs);
    if (answer.status() == Data::StatusSuccess) {
        m_overlay->hide();
        return true;
    }
    // The error code comes as a parameter of the answer and is turned into text for the warning.
    const uint code = answer.parameter(QStringLiteral("error")).toUInt();
    Notifier::warning(this, QString(), tr("Viga teate saatmisel: %1").arg(SMSModel::statusText(int(code))));
    m_overlay->hide();
    return false;
}
