/*
 * Shows one certificate of a visit, either a stored one or a new one prefilled from visit,
 * patient, doctor and clinic, and lets the user save, change, cancel or print it. The fields are
 * copied into m_proof only on save; saving and deleting then both go through pushAndConfirm, which
 * sends m_proof, reads the server's copy back and hands the outcome to confirmed. Success closes
 * the dialog, failure leaves it open for another try. Printing a new certificate is a save with
 * m_printAfterSave set, so each way out of a save has to reset that flag.
 */
#include "client/src/anamnesis/proofdialog.h"

#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/kit/dialogactionstoolbar.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/print/print.h"
#include "client/src/link/linktexts.h"
#include "data/records/rights.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_proofdialog.h"

#include <QMessageBox>

namespace {

// Milliseconds to wait for the confirming re-read, shared by every dialog. It is returned by
// reference so that setConfirmTimeout can assign to it.
int &confirmTimeout()
{
    static int ms = 5000;
    return ms;
}

const QString ProofTitle = QStringLiteral("Tõendi salvestamine");

QString joined(const QStringList &parts)
{
    return parts.join(QStringLiteral(", "));
}

// Whether the stored certificate shows what was pushed.
bool shows(const Data::Proof &stored, const Data::Proof &pushed)
{
    // Action 3 is a deletion: the text no longer matters, only that this certificate now carries a
    // deletion time.
    if (pushed.m_action == 3)
        return stored.m_proofId == pushed.m_proofId && stored.m_deletedTime.isValid();
    // A new certificate has no id yet, so its creation time identifies it among the patient's
    // others. A stored one is matched by id, and the texts must agree too, or the old version
    // would pass as proof that a change arrived.
    return stored.m_output == pushed.m_output && stored.m_decision == pushed.m_decision
        && stored.m_date == pushed.m_date && stored.m_appointId == pushed.m_appointId
        && !stored.m_deletedTime.isValid()
        && (pushed.m_proofId != 0 ? stored.m_proofId == pushed.m_proofId
                                  : stored.m_createdTime == pushed.m_createdTime);
}

} // namespace

// A non-zero proof id opens a stored certificate locked for reading; id 0 starts a new one, which
// stays under the overlay until the patient record arrives.
ProofDialog::ProofDialog(const Data::Appoint &appoint, const Data::Proof &proof, QWidget *parent)
    : PersistentDialog(parent), ui(new Ui::ProofDialog), m_appoint(appoint)
{
    ui->setupUi(this);
    resize(650, 516);
    m_toolBar = new DialogActionsToolBar(this);
    m_toolBar->addAction(ui->actionCancel);
    m_toolBar->addStretch();
    for (QAction *action : {ui->actionPrint, ui->actionPDF, ui->actionDelete, ui->actionChange, ui->actionSave})
        m_toolBar->addAction(action);
    ui->mainLayout->addWidget(m_toolBar);
    connect(ui->actionCancel, &QAction::triggered, this, &QDialog::reject);
    m_overlay = new LoadingOverlay(this);
    m_overlay->hide();

    if (proof.m_proofId != 0) {
        setProof(proof);
        ui->actionSave->setEnabled(false);
        // A deleted certificate, or one the signed-in user may not alter, can still be viewed and
        // printed, but neither changed nor deleted.
        const bool live = proof.m_deletedTime.isNull() && mayChange(proof);
        ui->actionChange->setEnabled(live);
        ui->actionDelete->setEnabled(live);
        ui->output->setReadOnly(true);
        ui->decision->setReadOnly(true);
        ui->date->setReadOnly(true);
    } else {
        m_overlay->show();
        // The patient arrives later, possibly after the dialog was closed, so the continuation
        // checks the guard before it touches the form.
        QPointer<ProofDialog> guard(this);
        const Data::Appoint visit = appoint;
        // The record is made on the GUI thread: it reads the local doctors, clinics and regions.
        Model::instance()->patientListModel()->patientFuture(appoint.appPat().id(), 2)
            .then(this, [guard, visit](const Data::Patient &patient) {
                if (!guard)
                    return;
                guard->setProof(prefill(visit, patient));
                // Nothing is stored yet that could be changed or deleted.
                guard->ui->actionDelete->setEnabled(false);
                guard->ui->actionChange->setEnabled(false);
                guard->ui->output->setFocus();
                guard->m_overlay->hide();
            });
    }
    // Without a visit id even a stored certificate cannot be changed or deleted, whatever the
    // rights said above.
    if (appoint.appId() == 0) {
        ui->actionChange->setEnabled(false);
        ui->actionDelete->setEnabled(false);
    }
}

ProofDialog::~ProofDialog()
{
    delete ui;
}

// Waits up to ms for the certificate. With no link, an id of 0, no usable answer or another
// patient's certificate, the result is a default proof, which openStored recognises by its id of
// 0.
Data::Proof ProofDialog::fetchStored(quint32 proofId, quint32 patientId, int ms)
{
    Socket *link = Socket::instance();
    if (!link || proofId == 0)
        return Data::Proof();
    Data::Request request(Data::ProofListType, QString());
    request.setParameter(QStringLiteral("proofId"), proofId);
    const Data::ProofList proofs = link->wait(request, ms).data().value<Data::ProofList>();
    // The patient must match, so that a certificate of someone else is never opened against this
    // visit.
    if (proofs.isEmpty() || proofs.first().m_clientId != patientId)
        return Data::Proof();
    return proofs.first();
}

// Blocks until the dialog is closed. When the certificate cannot be fetched it returns without
// opening anything or showing a message.
void ProofDialog::openStored(QWidget *parent, const Data::Appoint &appoint, quint32 proofId)
{
    const Data::Proof proof = fetchStored(proofId, quint32(appoint.patientId()));
    if (proof.m_proofId == 0)
        return;
    ProofDialog dialog(appoint, proof, parent);
    dialog.exec();
}

void ProofDialog::setConfirmTimeout(int ms)
{
    confirmTimeout() = ms;
}

// Decides from the signed-in user, the certificate's doctor and its creator. The constructor uses
// the answer to enable the change and delete actions.
bool ProofDialog::mayChange(const Data::Proof &proof)
{
    const Data::User user = Socket::user();
    return Data::Rights::mayChangeProof(Data::Rights::writerOf(user), quint32(proof.m_doctorId), quint32(proof.m_createdBy));
}

// The proof id is left unset, which marks the result as new for setProof and for the save.
Data::Proof ProofDialog::prefill(const Data::Appoint &appoint, const Data::Patient &patient)
{
    Data::Proof proof;
    // Read once, so the certificate's date and creation time cannot fall on different sides of
    // midnight. The creation time later identifies the new certificate in the confirming re-read.
    const QDateTime now = Socket::dateTime();
    proof.m_date = now.date();
    proof.m_createdTime = now;
    proof.m_appointId = appoint.appId();
    proof.m_clientId = patient.id();
    proof.m_clientFirstName = patient.firstName();
    proof.m_clientLastName = patient.lastName();
    proof.m_clientDOB = patient.birthDate();
    proof.m_clientSSID = patient.patientCode();
    proof.m_clientAddress = joined({RegionModel::name(patient.city()), patient.address()});

    const Data::User signedIn = Socket::user();
    // A signed-in doctor issues the certificate personally, even for a colleague's visit; for a
    // user without the doctor bit the visit's own doctor is named.
    const Data::User doctor = (signedIn.level() & Data::User::DoctorLevel) ? signedIn : Model::doctor(appoint.appDoc(), true);
    const Data::Clinic issuer = Model::billingClinic(appoint.appClinicId(), false);
    proof.m_doctorId = doctor.id();
    proof.m_doctorName = doctor.displayName(false);
    proof.m_doctorCode = doctor.license();
    proof.m_doctorPhone = doctor.phone().toLatin1();
    // A doctor without a phone number is listed with the clinic's.
    if (proof.m_doctorPhone.isEmpty())
        proof.m_doctorPhone = issuer.phone1();
    proof.m_companyName = issuer.name();
    proof.m_companyAddress = joined({issuer.address(), RegionModel::name(issuer.city()), issuer.zip()});
    proof.m_companyRegNo = issuer.regNo();
    proof.m_companyPhone = issuer.phone1();
    return proof;
}

// Edits still in the fields are not included until a save has copied them.
Data::Proof ProofDialog::proof() const
{
    return m_proof;
}

void ProofDialog::setProof(const Data::Proof &proof)
{
    ui->patientFirst->setText(proof.m_clientFirstName);
    ui->patientLast->setText(proof.m_clientLastName);
    ui->patientSS->setText(QString::fromLatin1(proof.m_clientSSID));
    ui->patientAddress->setText(proof.m_clientAddress);
    ui->patientDOB->setText(proof.m_clientDOB.toString(QStringLiteral("dd.MM.yyyy")));
    ui->date->setDate(proof.m_date);
    ui->output->setText(proof.m_output);
    // A new certificate is offered a standard decision text. It stands only in the field, and
    // m_proof gets it when the save copies the fields.
    ui->decision->setPlainText(proof.m_proofId != 0 ? proof.m_decision : tr("Viibis hambaravil"));
    ui->doctorName->setText(proof.m_doctorName);
    ui->doctorCode->setText(QString::fromLatin1(proof.m_doctorCode));
    ui->doctorPhone->setText(QString::fromLatin1(proof.m_doctorPhone));
    ui->name->setText(proof.m_companyName);
    ui->phone->setText(QString::fromLatin1(proof.m_companyPhone));
    ui->regNo->setText(QString::fromLatin1(proof.m_companyRegNo));
    ui->address->setText(proof.m_companyAddress);
    m_proof = proof;
}

// Both texts are required. A refusal also drops a pending print, or the next ordinary save would
// print unasked.
void ProofDialog::on_actionSave_triggered()
{
    if (m_saving)
        return;
    if (ui->output->text().isEmpty()) {
        Notifier::warning(this, ProofTitle, tr("Väljastatud puudub."));
        ui->output->setFocus();
        m_printAfterSave = false;
        return;
    }
    if (ui->decision->toPlainText().isEmpty()) {
        Notifier::warning(this, ProofTitle, tr("Otsus puudub."));
        ui->decision->setFocus();
        m_printAfterSave = false;
        return;
    }
    m_proof.m_date = ui->date->date();
    m_proof.m_output = ui->output->text();
    m_proof.m_decision = ui->decision->toPlainText();
    // Action 2 marks a change to a stored certificate. It also replaces the 3 left behind by a
    // deletion that was not confirmed.
    if (m_proof.m_proofId != 0)
        m_proof.m_action = 2;
    if (m_printAfterSave && !m_proof.m_createdTime.date().isValid())
        m_proof.m_createdTime = Socket::dateTime();
    pushAndConfirm();
}

// The preselected answer is No, and anything but Yes leaves m_proof untouched. The fields are not
// copied, so the push carries the certificate as last loaded or saved.
void ProofDialog::on_actionDelete_triggered()
{
    if (Questions::ask(this, tr("Tõendi tühistamine"), tr("Oled kindel, et soovid selle tõendi tühistada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_proof.m_action = 3;
    m_printAfterSave = false;
    pushAndConfirm();
}

// Unlocks the fields of a stored certificate; saving becomes possible only from here, as the
// constructor disabled it.
void ProofDialog::on_actionChange_triggered()
{
    ui->output->setReadOnly(false);
    ui->decision->setReadOnly(false);
    ui->date->setReadOnly(false);
    ui->actionChange->setEnabled(false);
    ui->actionSave->setEnabled(true);
}

void ProofDialog::on_actionPrint_triggered()
{
    print(Print::UserMode);
}

void ProofDialog::on_actionPDF_triggered()
{
    print(Print::PdfFile);
}

// A stored certificate is printed at once from m_proof, without the fields being read. A new one
// must be saved first, so the mode is kept in m_printMode until confirmed does the printing.
void ProofDialog::print(int mode)
{
    if (m_proof.m_proofId != 0) {
        if (Print *printer = Print::instance())
            printer->print(Print::PROOF, QVariant::fromValue(m_proof), mode);
        return;
    }
    m_printAfterSave = true;
    m_printMode = mode;
    on_actionSave_triggered();
}

// Locks the actions during a save and afterwards restores each to its earlier state, so one that
// was disabled before stays disabled. Calls must come in pairs: a second true in a row would
// record the locked state as the one to restore.
void ProofDialog::setSaving(bool saving)
{
    m_saving = saving;
    for (QAction *action : {ui->actionSave, ui->actionPrint, ui->actionPDF, ui->actionDelete})
        action->setProperty("enabledBeforeSave", saving ? action->isEnabled() : action->property("enabledBeforeSave"));
    for (QAction *action : {ui->actionSave, ui->actionPrint, ui->actionPDF, ui->actionDelete})
        action->setEnabled(saving ? false : action->property("enabledBeforeSave").toBool());
}

// A failed write ends here with a warning, before anything is locked, and the dialog stays open.
void ProofDialog::pushAndConfirm()
{
    Socket *link = Socket::instance();
    const Data::Response push(Data::ProofType, QVariant::fromValue(m_proof), QString());
    if (!link || !link->write(push.toVariant())) {
        Notifier::warning(this, QStringLiteral("No connection"),
                          LinkTexts::linkDown());
        m_printAfterSave = false;
        return;
    }
    // The push gets no answer: a re-read on the same link, answered after the push was applied,
    // tells whether the server took it.
    Data::Request reread(Data::ProofListType, QString());
    // A stored certificate is asked for by its id. A new one has none, so the patient's
    // certificates are fetched and searched for it.
    if (m_proof.m_proofId != 0)
        reread.setParameter(QStringLiteral("proofId"), m_proof.m_proofId);
    else
        reread.setParameter(QStringLiteral("id"), m_proof.m_clientId);
    setSaving(true);
    // The answer is compared with this copy of what was sent, not with whatever m_proof holds by
    // then.
    const Data::Proof pushed = m_proof;
    QPointer<ProofDialog> guard(this);
    link->send(reread, confirmTimeout())
        .then([guard, pushed](const Data::Response &answer) {
            if (!guard)
                return;
            bool stored = false;
            if (answer.status() == Data::StatusSuccess) {
                for (const Data::Proof &candidate : answer.data().value<Data::ProofList>()) {
                    if (shows(candidate, pushed)) {
                        // A new certificate takes over the id the server gave it, so the printout
                        // and any caller of proof() get the stored one's id.
                        guard->m_proof.m_proofId = pushed.m_proofId != 0 ? pushed.m_proofId : candidate.m_proofId;
                        stored = true;
                        break;
                    }
                }
            }
            guard->confirmed(stored);
        })
        .onCanceled([guard] {
            // A request cancelled instead of answered counts as not stored; without this the
            // actions would stay locked.
            if (guard)
                guard->confirmed(false);
        });
}

// Unlocks first, since after a failure the dialog stays open with its texts and the user may try
// again. On success a pending print is sent before accept closes the dialog.
void ProofDialog::confirmed(bool stored)
{
    setSaving(false);
    if (!stored) {
        Notifier::warning(this, ProofTitle, tr("Muudatus ei jõudnud serverisse."));
        m_printAfterSave = false;
        return;
    }
    if (m_printAfterSave) {
        m_printAfterSave = false;
        if (Print *printer = Print::instance())
            printer->print(Print::PROOF, QVariant::fromValue(m_proof), m_printMode);
    }
    accept();
}
