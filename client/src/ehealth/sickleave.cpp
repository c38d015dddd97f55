/*
 * Holds what the dialogs for a certificate of incapacity for work share: choosing and running the
 * right dialog, moving data between the form and m_tvl, and storing, cancelling and forwarding the
 * certificate. A dialog hands over its widgets through bindCommon; showCommon then fills them from
 * m_tvl, and checkForm and readCommon take the user's input back. saveRequest stores the result on
 * the practice server, newForwarding and sendForwarding pass it to the Fund, and stateUpdate
 * stores the forwarding state. Lost answers are tracked in m_saves and m_cancels, so a repeated
 * request is not taken for a new one.
 */
#include "client/src/ehealth/sickleave.h"

#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/ehealth/tvldialog.h"
#include "client/src/ehealth/tvldialognew.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/core/xmlpath.h"
#include "data/records/healthfund.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDomElement>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSqlRecord>
#include <QSqlTableModel>

namespace {

const char SickLeaveSaveTitle[] = "Töövõimetuslehe salvestamine";
const char SickLeaveForwardTitle[] = "Töövõimetuslehe edastamine Tervisekassasse";
const char SickLeaveSaveFailed[] = "Viga töövõimetuslehe salvestamisel serverisse!\nPalun proovige uuesti.";

// The function-local static is built on first use. While it is empty, runDialog opens dialogs with
// exec().
SickLeaveDialog::Run &sickLeaveRun()
{
    static SickLeaveDialog::Run run;
    return run;
}

} // namespace

// No widgets exist for this class yet: m_fields is filled by bindCommon, which has to run before
// any method that reads or shows the form.
SickLeaveDialog::SickLeaveDialog(const Data::TVL &tvl, const Data::Appoint &appoint, QWidget *parent)
    : PersistentDialog(parent), m_tvl(tvl), m_appoint(appoint), m_patient(appoint.appPat())
{
}

SickLeaveDialog::~SickLeaveDialog() = default;

// Maps the object name of a kind button to the reason codes allowed for it. The result is placed
// unchanged inside an SQL IN list by typeClicked, so it must stay a comma-separated list of
// numbers. Any other name, "type1" included, gets the general list. Renaming a button in the form
// therefore changes its reasons without an error.
QString SickLeaveDialog::reasonCodes(const QString &kindButton)
{
    if (kindButton == QLatin1String("type2"))
        return QStringLiteral("15");
    if (kindButton == QLatin1String("type3"))
        return QStringLiteral("12,13,14");
    if (kindButton == QLatin1String("type4"))
        return QStringLiteral("16");
    return QStringLiteral("1,2,3,4,5,6,7,8,10");
}

QStringList SickLeaveDialog::warnings(const QDomElement &errors)
{
    QStringList messages;
    for (QDomNode entry = errors.firstChild(); !entry.isNull(); entry = entry.nextSibling()) {
        if (!entry.isElement())
            continue;
        if (Data::xmlPathText(entry.toElement(), QStringLiteral("kood")) == QLatin1String("Z01.002"))
            continue;
        messages << Data::xmlPathText(entry.toElement(), QStringLiteral("teade"));
    }
    return messages;
}

// Runs the dialog that suits the certificate and returns the certificate as it stands afterwards.
// A follow-up announced through replacedBy takes precedence over the dialog's own data; if the
// dialog is gone without one, the caller gets back what it passed in.
Data::TVL SickLeaveDialog::open(QWidget *parent, const Data::TVL &tvl, const Data::Appoint &appoint)
{
    SickLeaveDialog *dialog = nullptr;
    if (tvl.parameter(QStringLiteral("isNew")) == QLatin1String("true") || tvl.isFromList())
        dialog = new TVLDialogNew(tvl, appoint, parent);
    else
        dialog = new TVLDialog(tvl, appoint, parent);
    // The dialog can delete itself while it runs, so the raw pointer must not be used after
    // runDialog. The QPointer turns null in that case, and deleting null does nothing.
    QPointer<SickLeaveDialog> running = dialog;
    // A follow-up sheet replaces the dialog (which deletes itself); the opener then reads the
    // follow-up's certificate.
    bool replaced = false;
    Data::TVL result = tvl;
    // The lambda writes to locals of this function, so the connection must not outlive it;
    // deleting the dialog before the return ends it.
    connect(dialog, &SickLeaveDialog::replacedBy, [&replaced, &result](const Data::TVL &next) {
        replaced = true;
        result = next;
    });
    runDialog(dialog);
    if (!replaced && running)
        result = running->tvl();
    delete running.data();
    return result;
}

void SickLeaveDialog::openStored(QWidget *parent, const Data::Appoint &appoint, quint32 tvlId)
{
    Socket *link = Socket::instance();
    Data::TVL tvl;
    if (link) {
        Data::Request request(Data::TVLListType, QString());
        request.setParameter(QStringLiteral("tvlId"), tvlId);
        const Data::Response resp = link->call(parent, request, 10000);
        // value(0) returns a default-constructed certificate when the list is empty, so an empty
        // answer ends in the same warning as a failed one.
        if (resp.status() == Data::StatusSuccess)
            tvl = resp.data().value<Data::TVLList>().value(0);
    }
    // The owner is compared too: a certificate of another patient must not open under this
    // appointment.
    if (tvl.m_id == 0 || tvl.m_clientId != quint32(appoint.patientId())) {
        Notifier::warning(parent, tr("Töövõimetusleht"), tr("Töövõimetuslehe laadimine serverist ebaõnnestus."));
        return;
    }
    open(parent, tvl, appoint);
}

void SickLeaveDialog::runDialog(SickLeaveDialog *dialog)
{
    if (!dialog)
        return;
    if (sickLeaveRun())
        sickLeaveRun()(dialog);
    else
        dialog->exec();
}

void SickLeaveDialog::setRun(const Run &run)
{
    sickLeaveRun() = run;
}

namespace {
// The hook receives the intended timeout in milliseconds and returns the one saveRequest will use.
SickLeaveDialog::WaitHook &sickLeaveWaitHook()
{
    static SickLeaveDialog::WaitHook hook;
    return hook;
}
} // namespace

void SickLeaveDialog::setWaitHook(const WaitHook &hook)
{
    sickLeaveWaitHook() = hook;
}

// Takes over the widgets of the concrete dialog and wires them. The order matters: the reason
// model and the typeClicked connection must be in place before the final click, because that click
// sets the first reason filter.
void SickLeaveDialog::bindCommon(const Fields &fields)
{
    m_fields = fields;
    m_fields.hooldatavBox->setEnabled(false);
    // Bound to toggled, not clicked, so the box also follows when showCommon checks the button
    // from code.
    connect(m_fields.type[2], &QRadioButton::toggled, m_fields.hooldatavBox, &QGroupBox::setEnabled);
    m_neglects = new QButtonGroup(this);
    // An exclusive group would not let the user clear the last check. setNeglect keeps at most one
    // box checked instead, and none is allowed.
    m_neglects->setExclusive(false);
    // Ids run from 1 to 3 so that they equal the stored neglect type, where 0 means none.
    for (int i = 0; i < 3; ++i)
        m_neglects->addButton(m_fields.neglect[i], i + 1);
    connect(m_neglects, &QButtonGroup::idClicked, this, [this](int id) { setNeglect(id, false); });
    m_fields.reason->setModel(Model::instance()->tvlReasonsModel());
    m_fields.reason->setModelColumn(1);
    m_fields.reason->setCurrentIndex(0);
    connect(m_fields.typeGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &SickLeaveDialog::typeClicked);
    m_fields.type[0]->click();
}

QDate SickLeaveDialog::today() const
{
    return Socket::dateTime().date();
}

// Limits the reason list to the codes of the chosen kind; "type2", for example, gives `code` IN
// (15). The filter changes the rows, so the earlier row number means nothing afterwards and the
// first reason is selected.
void SickLeaveDialog::typeClicked(QAbstractButton *btn)
{
    auto *model = qobject_cast<QSqlTableModel *>(m_fields.reason->model());
    if (!btn || !model)
        return;
    model->setFilter(QStringLiteral("`code` IN (%1)").arg(reasonCodes(btn->objectName())));
    m_fields.reason->setCurrentIndex(0);
}

// Works in two ways. With set true it shows a stored type: the matching box is checked, the others
// are cleared, an id of 0 clears all three, and the date stays as it is. With set false it follows
// a user's click and stamps today's date.
void SickLeaveDialog::setNeglect(int id, bool set)
{
    if (set) {
        for (int i = 0; i < 3; ++i)
            m_fields.neglect[i]->setChecked(i + 1 == id);
        return;
    }
    // The clicked box has already changed its state here. If it is now checked, the others are
    // cleared; if it was just unchecked, nothing stays checked. setChecked does not emit
    // idClicked, so this does not call itself again.
    if (id >= 1 && id <= 3 && m_fields.neglect[id - 1]->isChecked()) {
        for (int i = 0; i < 3; ++i) {
            if (i + 1 != id)
                m_fields.neglect[i]->setChecked(false);
        }
    }
    m_fields.neglectDate->setDate(today());
}

// Copies the billing clinic and the logged-in user into the certificate, so that it carries its
// own issuer details. Only m_tvl changes; the form shows the values once showCommon runs. The
// address is joined as street address, city name and postal code, separated by commas.
void SickLeaveDialog::fillIssuer()
{
    const Data::Clinic clinic = Model::billingClinic(quint16(m_appoint.appClinicId()), false);
    m_tvl.m_regNo = clinic.regNo();
    m_tvl.m_phone = clinic.phone1();
    m_tvl.m_name = clinic.name();
    m_tvl.m_address = clinic.address() + QStringLiteral(", ") + RegionModel::name(clinic.city()) + QStringLiteral(", ")
        + clinic.zip();
    const Data::User doctor = Socket::user();
    m_tvl.m_doctorId = doctor.id();
    m_tvl.m_doctorSpeciality = doctor.param(QStringLiteral("speciality")).toByteArray();
    m_tvl.m_doctorCode = doctor.license();
    m_tvl.m_doctorName = doctor.displayName(false);
}

void SickLeaveDialog::showCommon()
{
    // Stored types "1" to "4" become button indexes 0 to 3; an empty or unknown type falls back to
    // the first button. readCommon does the reverse.
    const int kind = m_tvl.m_type == "2" ? 1 : m_tvl.m_type == "3" ? 2 : m_tvl.m_type == "4" ? 3 : 0;
    m_fields.type[kind]->setChecked(true);
    // setChecked does not emit buttonClicked, so the reason filter is set by hand. It has to
    // happen before the reason is looked up below, since the search sees only the filtered rows.
    typeClicked(m_fields.type[kind]);
    m_fields.ssID->setText(QString::fromLatin1(m_tvl.m_ssId));
    m_fields.first->setText(m_tvl.m_firstName);
    m_fields.last->setText(m_tvl.m_lastName);
    m_fields.ssID2->setText(QString::fromLatin1(m_tvl.m_ssId2));
    m_fields.first2->setText(m_tvl.m_firstName2);
    m_fields.last2->setText(m_tvl.m_lastName2);
    if (m_tvl.m_reason != 0) {
        QAbstractItemModel *model = m_fields.reason->model();
        // Searches the code column, while the box displays column 1. The row is selected only when
        // exactly one matches; otherwise the first reason of the kind stays selected.
        const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, QString::number(m_tvl.m_reason),
                                                   -1, Qt::MatchExactly);
        if (found.size() == 1)
            m_fields.reason->setCurrentIndex(found.first().row());
    }
    // A date edit cannot be blank, so a missing date is shown as emptyDate(), which readCommon
    // turns back into an invalid date.
    m_fields.neglectDate->setDate(m_tvl.m_neglectDate.isValid() ? m_tvl.m_neglectDate : emptyDate());
    setNeglect(m_tvl.m_neglectType, true);
    m_fields.regNo->setText(QString::fromUtf8(m_tvl.m_regNo));
    m_fields.name->setText(m_tvl.m_name);
    m_fields.phone->setText(QString::fromUtf8(m_tvl.m_phone));
    m_fields.address->setText(m_tvl.m_address);
    m_fields.speciality->setText(QString::fromUtf8(m_tvl.m_doctorSpeciality));
    m_fields.code->setText(QString::fromUtf8(m_tvl.m_doctorCode));
    m_fields.doctorName->setText(m_tvl.m_doctorName);
    m_fields.diagnosis->setText(m_tvl.parameter(QStringLiteral("diag")));
    if (!m_tvl.m_initial)
        m_fields.subsequent->setChecked(true);
}

// Stops at the first problem, warns the user and returns false. A diagnosis under four characters
// counts as missing: "J06" is refused, "J06.9" passes. A certificate of the third kind also needs
// the code and both names of the person cared for.
bool SickLeaveDialog::checkForm()
{
    if (m_fields.diagnosis->text().size() < 4) {
        Notifier::warning(this, tr(SickLeaveSaveTitle), tr("Diagnoos on kohustuslik"));
        m_fields.diagnosis->setFocus();
        return false;
    }
    if (m_fields.type[2]->isChecked()
        && (m_fields.ssID2->text().isEmpty() || m_fields.first2->text().isEmpty() || m_fields.last2->text().isEmpty())) {
        Notifier::warning(this, tr(SickLeaveSaveTitle), tr("Hoolduslehe puhul on vaja sisestada hooldatava andmed"));
        return false;
    }
    return true;
}

// Writes the form back into m_tvl, the counterpart of showCommon. It checks nothing itself; that
// is the task of checkForm.
void SickLeaveDialog::readCommon()
{
    if (m_fields.type[2]->isChecked()) {
        m_tvl.m_ssId2 = m_fields.ssID2->text().toLatin1();
        m_tvl.m_firstName2 = m_fields.first2->text();
        m_tvl.m_lastName2 = m_fields.last2->text();
    } else {
        // Data entered for another kind can linger in the disabled box, so it is cleared here and
        // not stored with a certificate it does not belong to.
        m_tvl.m_ssId2.clear();
        m_tvl.m_firstName2.clear();
        m_tvl.m_lastName2.clear();
    }
    // Only a certificate that already has an id is marked as a change; 2 is the value used for a
    // cancellation.
    if (m_tvl.m_id != 0)
        m_tvl.m_action = 3;
    m_tvl.m_type = m_fields.type[0]->isChecked() ? "1"
        : m_fields.type[1]->isChecked()          ? "2"
        : m_fields.type[2]->isChecked()          ? "3"
                                                 : "4";
    m_tvl.m_initial = m_fields.initial->isChecked();
    // The cast is unchecked, so the box must hold a QSqlTableModel. Column 0 is the code. With no
    // row selected the value is null and the reason becomes 0.
    const QSqlRecord reason = static_cast<QSqlTableModel *>(m_fields.reason->model())->record(m_fields.reason->currentIndex());
    m_tvl.m_reason = quint8(reason.value(0).toInt());
    m_tvl.m_neglectType = 0;
    for (int i = 0; i < 3; ++i) {
        if (m_fields.neglect[i]->isChecked())
            m_tvl.m_neglectType = quint8(i + 1);
    }
    // The date belongs to a neglect, and the edit's start value is no date anybody entered.
    const QDate neglected = m_fields.neglectDate->date();
    m_tvl.m_neglectDate = m_tvl.m_neglectType != 0 && !isEmptyDate(neglected) ? neglected : QDate();
    m_tvl.m_number = m_fields.tvlNumber->text().toLatin1();
    m_tvl.setParameter(QStringLiteral("diag"), m_fields.diagnosis->text());
}

Data::TVL SickLeaveDialog::toStore() const
{
    // A test run marks one submission to the Fund; a stored sheet never carries the mark, also
    // when that run failed or was never sent.
    Data::TVL stored = m_tvl;
    if (stored.isTest())
        stored.setTest(false);
    return stored;
}

// Stores m_tvl and, on success, replaces it with the certificate the server returned. An id of 0
// makes the request an addition, any other id a change. On failure the user is warned and m_tvl
// keeps the entered data for another try.
bool SickLeaveDialog::saveRequest(int timeoutMs)
{
    Socket *link = Socket::instance();
    const int wait = sickLeaveWaitHook() ? sickLeaveWaitHook()(timeoutMs) : timeoutMs;
    Data::Response resp;
    if (link) {
        Data::Request request(Data::TVLType, m_tvl.m_id != 0 ? Data::ChangeAction : Data::AddAction,
                              QVariant::fromValue(toStore()), QString());
        // A save whose answer was lost may have been stored. Saved again as it was, it goes under
        // its first id and the server answers from its memory; with the form changed, that first
        // save is learned before, and the change then changes what it stored.
        if (m_saves.unknown() && !m_saves.isSame(request)) {
            const Data::Response first = link->call(this, m_saves.first(), wait);
            // While the outcome of the first save is still unknown, nothing new is sent: an
            // addition now could create a second certificate. The attempt stays pending for the
            // next try.
            if (!SaveAttempts::answered(first)) {
                Notifier::warning(this, tr(SickLeaveSaveTitle), tr(SickLeaveSaveFailed));
                return false;
            }
            m_saves.settle();
            const Data::TVL stored = first.data().value<Data::TVL>();
            // If the lost save was an addition that did succeed, its id is adopted and the request
            // rebuilt as a change. For example, the first save was stored as 57 and the form was
            // then edited: certificate 57 is changed instead of a second one being added. If the
            // server had refused the first save, the addition goes out as built above.
            if (first.status() == Data::StatusSuccess && m_tvl.m_id == 0 && stored.m_id != 0) {
                m_tvl.m_id = stored.m_id;
                m_tvl.m_action = 3;
                request = Data::Request(Data::TVLType, Data::ChangeAction, QVariant::fromValue(toStore()), QString());
            }
        }
        resp = link->call(this, m_saves.next(request), wait);
        if (SaveAttempts::answered(resp))
            m_saves.settle();
    }
    if (resp.status() != Data::StatusSuccess) {
        Notifier::warning(this, tr(SickLeaveSaveTitle), tr(SickLeaveSaveFailed));
        return false;
    }
    // The server's copy brings the id that later changes need. A successful answer without a
    // certificate leaves a default-constructed one in m_tvl.
    const QVariant data = resp.data();
    if (data.canConvert<Data::TVL>())
        m_tvl = data.value<Data::TVL>();
    else
        m_tvl = Data::TVL();
    return true;
}

// Cancels the certificate on the practice server only; the closing notice reminds the user to
// cancel it at the Fund as well. Its attempts are kept in m_cancels, apart from m_saves, so an
// unanswered save and an unanswered cancellation do not get mixed up. The dialog closes only on
// success.
bool SickLeaveDialog::cancelRequest()
{
    m_tvl.m_action = 2;
    Socket *link = Socket::instance();
    Data::Response resp;
    if (link) {
        // A cancellation whose answer was lost, asked again, is answered by what the first did.
        const Data::Request request(Data::TVLType, Data::DeleteAction, QVariant::fromValue(toStore()), QString());
        resp = link->call(this, m_cancels.next(request), 10000);
        if (SaveAttempts::answered(resp))
            m_cancels.settle();
    }
    if (resp.status() != Data::StatusSuccess) {
        Notifier::warning(this, tr(SickLeaveSaveTitle), tr("Viga töövõimetuslehe tühistamisel!\nPalun proovige uuesti."));
        return false;
    }
    Notifier::warning(this, tr(SickLeaveSaveTitle),
                      tr("Töövõimetuslehe tühistamine õnnestus\n\nTöövõimetusleht tuleb tühistada ka Tervisekassas!"));
    closeAccepted();
    return true;
}

// Records whether the Fund has the certificate and stores that as a change. Unlike saveRequest, it
// does not take over the server's copy, so m_tvl stays as the dialog has it.
bool SickLeaveDialog::stateUpdate(bool forwarded)
{
    m_tvl.m_action = 3;
    m_tvl.m_xtee = forwarded;
    Socket *link = Socket::instance();
    Data::Response resp;
    if (link) {
        // The Fund has taken what it was sent: a state the server did not store stays the
        // dialog's, and its next save (the user is asked to try again) is this one again, under
        // its first id when its answer was lost.
        const Data::Request request(Data::TVLType, Data::ChangeAction, QVariant::fromValue(toStore()), QString());
        resp = link->call(this, m_saves.next(request), 10000);
        if (SaveAttempts::answered(resp))
            m_saves.settle();
    }
    if (resp.status() != Data::StatusSuccess) {
        Notifier::warning(boxParent(), tr(SickLeaveSaveTitle), tr(SickLeaveSaveFailed));
        return false;
    }
    return true;
}

// Returns at once; the answer arrives later in setInjuredStatus through the signal. The dialog is
// the query's parent, so the query cannot outlive it.
void SickLeaveDialog::startInsuredCheck()
{
    auto *query = new Xtee::Injured(QString::fromLatin1(m_patient.patientCode()), this);
    connect(query, &Xtee::Injured::receivedResponse, this, &SickLeaveDialog::setInjuredStatus);
}

// Only the exact answer "Ei" (no) brings a warning. It informs the user and blocks nothing: the
// certificate can still be saved.
void SickLeaveDialog::setInjuredStatus(Data::Response resp)
{
    const QVariant data = resp.data();
    const Data::Injured injured = data.canConvert<Data::Injured>() ? data.value<Data::Injured>() : Data::Injured();
    if (injured.tvl() == "Ei")
        Notifier::warning(this, tr("Tervisekassa"), tr("Sellel patsiendil puudub õigus töövõimetuslehele."));
}

// Creates the query frame for a forwarding and must succeed before sendForwarding is called. The
// frame may report an error right after construction; the message then says that the certificate
// itself was saved, so this belongs after a successful save. The frame is a child of the dialog.
bool SickLeaveDialog::newForwarding()
{
    m_xteeDialog = new MispXteeDialog(tr(SickLeaveForwardTitle), this);
    connect(m_xteeDialog, &MispXteeDialog::receivedResponse, this, &SickLeaveDialog::receivedResponse);
    if (!m_xteeDialog->errorText().isEmpty()) {
        Notifier::warning(this, tr(SickLeaveForwardTitle),
                          tr("Töövõimetuslehe salvestamine õnnestus, kuid töövõimetuslehe edastamine Tervisekassasse "
                             "ebaõnnestus!\n\n%1")
                              .arg(m_xteeDialog->errorText()));
        return false;
    }
    return true;
}

// Uses the frame made by newForwarding without checking for null. It passes m_tvl itself and not
// toStore(), so a test mark reaches the Fund. Once the frame is visible, reject() keeps the dialog
// open.
void SickLeaveDialog::sendForwarding(MispXteeDialog::Query query)
{
    m_xteeDialog->show();
    m_xteeDialog->setService(query, QByteArray(), QVariant::fromValue(m_tvl));
    m_xteeDialog->sendRequest(true);
}

QWidget *SickLeaveDialog::boxParent()
{
    return this;
}

void SickLeaveDialog::closeAccepted()
{
    // Accepted as it closes: a close of the shown window would go through reject and end it
    // rejected.
    done(QDialog::Accepted);
}

void SickLeaveDialog::reject()
{
    // The Fund's answer to a forwarding is stored with the certificate (its number, its Fund
    // state): Esc or the window's close does not drop it. The frame ends each query by its time
    // limit, and hides itself when the PIN is not given.
    if (m_xteeDialog && !m_xteeDialog->isHidden())
        return;
    PersistentDialog::reject();
}

// The question must contain %1, which is replaced by the messages, one per line. Yes is the
// default button, and anything but Yes returns false.
bool SickLeaveDialog::askWarnings(const QStringList &messages, const QString &question, const QString &title)
{
    return Questions::ask(this, title, question.arg(messages.join(QLatin1Char('\n'))), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Yes)
        == QMessageBox::Yes;
}

// Tells the user how the forwarding ended and returns whether it succeeded. Success needs both a
// successful response and a frame without an error. Text in a successful response is shown as a
// notice and does not make it a failure; after a failure the frame's own error is preferred to the
// response text.
bool SickLeaveDialog::reportResult(const Data::Response &resp)
{
    const QString error = m_xteeDialog ? m_xteeDialog->errorText() : QString();
    const bool succeeded = resp.status() == Data::StatusSuccess && error.isEmpty();
    const QString text = resp.data().toString();
    if (succeeded) {
        Notifier::information(this, tr(SickLeaveSaveTitle),
                              text.isEmpty() ? tr("Töövõimetuslehe edastamine Tervisekassasse õnnestus!")
                                             : tr("Töövõimetuslehe edastamine Tervisekassasse õnnestus, kuid saadeti "
                                                  "teade:\n\n%1")
                                                   .arg(text));
    } else {
        Notifier::warning(this, tr(SickLeaveForwardTitle),
                          tr("Töövõimetuslehe salvestamine õnnestus, kuid töövõimetuslehe edastamine Tervisekassasse "
                             "ebaõnnestus!\n\n%1")
                              .arg(error.isEmpty() ? text : error));
    }
    return succeeded;
}
