/*
 * The answer form fills itself through its own signals: each setter stores a value and emits a
 * change signal, and the constructor connects that signal to the method that displays the value.
 * Submitting runs in two asynchronous steps, first a query for existing answers and then the
 * sending, each continued in a callback. The referral has to be set before submitting, because the
 * patient and the referral id come from its XML and not from the visible fields.
 */
#include "client/src/medicalrecord/econsultanswercreationdialog.h"

#include "client/src/kit/notifier.h"
#include "client/src/medicalrecord/errordialog.h"
#include "client/src/medicalrecord/loadingdialog.h"
#include "client/src/medicalrecord/recordquery.h"
#include "client/src/medicalrecord/referraltexts.h"
#include "ui_econsultanswercreationdialog.h"

namespace Zuvelo {

// The two managers are only borrowed: nothing here deletes them, so they have to outlive the
// dialog. The loading dialog is a child of this one and goes with it, while the ui object is
// deleted in the destructor.
EConsultAnswerCreationDialog::EConsultAnswerCreationDialog(ReferralAnswerStateManager *answerStates,
                                                           ReferralAnswerQueryManager *answerQueries, QWidget *parent)
    : PersistentDialog(parent), ui(new Ui::EConsultAnswerCreationDialog), m_answerStates(answerStates),
      m_answerQueries(answerQueries), m_loading(new LoadingDialog(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // The decision type values index this array, so the order of the texts must follow the order
    // of those values; a type added in the middle needs its text at the same place.
    const QString decisions[] = {tr("E-konsultatsioon"),
                                 tr("Vastuvõtt 7 päeva jooksul"),
                                 tr("Vastuvõtt 8-42 päeva jooksul"),
                                 tr("Vastuvõtt rohkem kui 42 päeva pärast"),
                                 tr("Mittesobiv saatekiri"),
                                 tr("Patsient suunatakse haiglaravile"),
                                 tr("Patsient suunatakse päevaravile/päevakirurgiasse")};
    // The type travels as item data and answer() reads it back with currentData(), so the wording
    // shown can be translated without changing what is sent.
    for (int type = DecisionEConsultation; type <= DecisionReferredToDayCare; ++type)
        ui->comboBox_decisionType->addItem(decisions[type], type);
    ui->comboBox_decisionType->setCurrentIndex(0);

    connect(this, &EConsultAnswerCreationDialog::referralXmlDataChanged, this, &EConsultAnswerCreationDialog::showReferral);
    connect(this, &EConsultAnswerCreationDialog::authorChanged, this, &EConsultAnswerCreationDialog::showAuthor);
    connect(this, &EConsultAnswerCreationDialog::authorOrganizationChanged, this,
            &EConsultAnswerCreationDialog::showOrganization);
    connect(ui->button_submitAnswer, &QPushButton::clicked, this, &EConsultAnswerCreationDialog::submitAnswer);
}

EConsultAnswerCreationDialog::~EConsultAnswerCreationDialog()
{
    delete ui;
}

void EConsultAnswerCreationDialog::setReferralXmlData(const QByteArray &referralXmlData)
{
    // The member is set before the signal goes out, because showReferral() takes no argument and
    // parses the member.
    m_referralXml = referralXmlData;
    emit referralXmlDataChanged();
}

void EConsultAnswerCreationDialog::setAuthorOrganization(const Organization &organization)
{
    m_organization = organization;
    emit authorOrganizationChanged();
}

void EConsultAnswerCreationDialog::setAuthor(const Data::User &author)
{
    m_author = author;
    emit authorChanged();
}

void EConsultAnswerCreationDialog::showReferral()
{
    const CdaDocument document(m_referralXml);
    // Patient and referral id are kept besides being shown: answer() and the query for existing
    // answers use these members, and the line edits only display them.
    m_patient = document.patient();
    m_referralId = document.documentId();
    ui->lineEdit_patientName->setText(QStringLiteral("%1 %2").arg(m_patient.name.given, m_patient.name.family));
    ui->lineEdit_patientIdCode->setText(m_patient.idDocument.idCode);
    ui->lineEdit_patientPhone->setText(m_patient.contactInfo.phoneNumber);
    ui->lineEdit_patientEmail->setText(m_patient.contactInfo.emailAddress);
}

void EConsultAnswerCreationDialog::showAuthor()
{
    ui->lineEdit_authorName->setText(QStringLiteral("%1 %2").arg(m_author.firstName(), m_author.lastName()));
    ui->lineEdit_authorHealthWorkerCode->setText(licenceCode(m_author));
    ui->lineEdit_authorPhone->setText(m_author.phone());
    // The user's "email" parameter goes before the email field of the record, which is used only
    // when the parameter is missing or empty.
    QString email = m_author.param(QStringLiteral("email")).toString();
    if (email.isEmpty())
        email = fieldText(m_author.email());
    ui->lineEdit_authorEmail->setText(email);
}

void EConsultAnswerCreationDialog::showOrganization()
{
    ui->lineEdit_organizationName->setText(m_organization.name);
    ui->lineEdit_organizationCode->setText(m_organization.registrationCode);
}

EConsultationAnswer EConsultAnswerCreationDialog::answer() const
{
    EConsultationAnswer answer;
    answer.referralId = m_referralId;
    answer.patient = m_patient;
    answer.authorOrganization = m_organization;
    answer.decision.explanation = ui->textEdit_decisionExplanation->toPlainText();
    answer.decision.type = ui->comboBox_decisionType->currentData().toInt();
    answer.notes = ui->textEdit_notes->toPlainText();
    return answer;
}

void EConsultAnswerCreationDialog::submitAnswer()
{
    // The answer is built once, before the query starts, and the callback carries this copy. Text
    // typed while the query is under way therefore does not change what is sent.
    const EConsultationAnswer built = answer();
    // Only the explanation is required; empty notes are accepted.
    if (built.decision.explanation.isEmpty()) {
        Notifier::warning(this, QString(), tr("Otsuse selgitus on puudu"));
        return;
    }
    // The message stays up through both steps. Each way out has to hide it: the callback below for
    // a referral already answered, send() for a finished submission.
    m_loading->showMessage(tr("Vastuse edastamine"));
    ReferralAnswerQuery query;
    query.inquirerOrganizationCode = m_organization.registrationCode;
    query.patientId = m_patient.idDocument;
    query.referralId = m_referralId;
    // A failed query lists nothing, so the submission is tried and its own failure shown.
    m_answerQueries->queryAnswers(query).then(this, [this, built](const ReferralAnswerQueryManager::ListQueryResponse &response) {
        if (!response.answers.isEmpty()) {
            m_loading->hide();
            Notifier::warning(this, QString(), tr("Saatekirjale on juba vastatud"));
            close();
            emit foundAlreadyAnsweredReferral();
            return;
        }
        // Reached only with an empty list of answers, with the loading message still showing.
        send(built);
    });
}

void EConsultAnswerCreationDialog::send(const EConsultationAnswer &answer)
{
    m_answerStates->submitEConsultationAnswer(answer).then(this, [this](const ReferralAnswerStateManager::SubmissionResponse &response) {
        // Hidden before the outcome is looked at, so that it is gone for success and failure alike
        // before another message appears.
        m_loading->hide();
        if (!response.success) {
            // After a failure the form stays open with its texts, so the user can submit again;
            // answerSubmitted() is not emitted.
            showErrorDialog(tr("Vastuse edastamine ebaõnnestus"), response.errorMessage, this);
            return;
        }
        Notifier::information(this, QString(), tr("Vastus edukalt edastatud"));
        emit answerSubmitted();
        close();
    });
}

} // namespace Zuvelo
