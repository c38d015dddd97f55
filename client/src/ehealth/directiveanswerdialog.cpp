/*
 * Shows one answer to a referral, lets it be edited while it has not been forwarded, and saves or
 * forwards it. The answer's parameters are the single source: setDirectiveAnswer() spreads them
 * over the widgets, and formParams() merges the edited notes and decision back. Saving writes the
 * record to the link and closes at once, while forwarding sends a request and waits under the
 * overlay for one of two callbacks. Forwarding names the answer by its id, so a new answer has to
 * be saved first.
 */
#include "client/src/ehealth/directiveanswerdialog.h"

#include "client/src/ehealth/directiveanswerdialog_p.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "data/records/rawaddress.h"
#include "data/stream/requesttype.h"

namespace {

const QString ProfessionalRegistry = QStringLiteral("1.3.6.1.4.1.28284.6.2.4.9");

// Only a JSON number counts here: a missing "xtee" or one held as text reads as 0, which means not
// forwarded and therefore editable.
int xteeStateOf(const QJsonObject &params)
{
    return params.value(QStringLiteral("xtee")).toInt(0);
}

} // namespace

DirectiveAnswerDialogPrivate::DirectiveAnswerDialogPrivate(DirectiveAnswerDialog *dialog) : q(dialog) {}

void DirectiveAnswerDialogPrivate::fillForm(const QJsonObject &params)
{
    ui.notesTextEdit->setPlainText(params.value(QStringLiteral("notes")).toString());
    ui.decisionTab->setData(params.value(QStringLiteral("decision")));
    const QJsonObject directedBy = params.value(QStringLiteral("directedBy")).toObject();
    const QJsonObject person = directedBy.value(QStringLiteral("person")).toObject();
    const QJsonObject id = person.value(QStringLiteral("id")).toObject();
    const QJsonObject org = directedBy.value(QStringLiteral("org")).toObject();
    ui.directedByFirstName->setText(person.value(QStringLiteral("firstName")).toString());
    ui.directedByLastName->setText(person.value(QStringLiteral("lastName")).toString());
    // Only a licence of the health professionals' registry is one.
    ui.directedByLicence->setText(id.value(QStringLiteral("oid")).toString() == ProfessionalRegistry
                                      ? id.value(QStringLiteral("ext")).toString()
                                      : QString());
    ui.directedByOrgName->setText(org.value(QStringLiteral("name")).toString());
    ui.directedByOrgAddress->setPlainText(
        Data::RawAddress(org.value(QStringLiteral("address"))).toString(Data::RawAddress::TwoLines));
}

// Starts from the parameters as they were set, so keys the form does not edit, such as
// "directedBy", "directive" and "patient", go back unchanged; only "notes" and "decision" are
// replaced.
QJsonObject DirectiveAnswerDialogPrivate::formParams() const
{
    QJsonObject params = answer.params();
    params.insert(QStringLiteral("notes"), ui.notesTextEdit->toPlainText());
    params.insert(QStringLiteral("decision"), ui.decisionTab->toJson());
    return params;
}

// State 0 hides the label and leaves forwarding open; 1 and 2 show their text and close it. Any
// other number shows no text but closes forwarding too, since the button asks for exactly 0.
void DirectiveAnswerDialogPrivate::updateEtervisStatus()
{
    const int state = xteeStateOf(answer.params());
    QString text;
    if (state == 1)
        text = DirectiveAnswerDialog::tr("Vastus on E-tervisesse edastatud!");
    else if (state == 2)
        text = DirectiveAnswerDialog::tr("Vastus on E-tervisesse edastamisel!");
    ui.labelEtervis->setText(text);
    ui.labelEtervis->setVisible(!text.isEmpty());
    ui.btnEtervisSave->setEnabled(state == 0);
}

void DirectiveAnswerDialogPrivate::setEditMode(bool edit)
{
    ui.btnSave->setEnabled(edit);
    ui.decisionTab->setReadOnly(!edit);
    ui.notesTextEdit->setReadOnly(!edit);
}

void DirectiveAnswerDialogPrivate::saveAndClose()
{
    // The edits go into a copy, so after a failed write the kept answer is still the one that was
    // set, and the typed values stay in the widgets for another try.
    Data::DirectiveAnswer saved = answer;
    saved.setParams(formParams());
    Socket *link = Socket::instance();
    // The answer is pushed without a reply: a link that is down would drop it unseen.
    if (!link || !link->write(QVariant::fromValue(Data::Response(Data::DirectiveAnswerType, QVariant::fromValue(saved), QString())))) {
        Notifier::warning(q, DirectiveAnswerDialog::tr("Vastus saatekirjale"),
                          DirectiveAnswerDialog::tr("Vastust ei saanud salvestada: ühendus serveriga puudub."));
        return;
    }
    q->accept();
}

void DirectiveAnswerDialogPrivate::saveToEtervis()
{
    // An id of 0 marks an answer that has not been stored yet; the request below carries nothing
    // but the id, so there would be nothing to forward.
    if (answer.id() == 0) {
        Notifier::warning(q, DirectiveAnswerDialog::tr("E-tervis"), DirectiveAnswerDialog::tr("Vastus tuleb esmalt salvestada!"));
        return;
    }
    setEditMode(false);
    Data::Request request(Data::XteeType, QString());
    request.setParameter(QStringLiteral("action"), 36);
    request.setParameter(QStringLiteral("answerId"), quint32(answer.id()));
    overlay->setTitle(DirectiveAnswerDialog::tr("Vastuse edastamine E-tervisesse"));
    overlay->setSubTitle(DirectiveAnswerDialog::tr("Palun oota"));
    overlay->show();
    Socket *link = Socket::instance();
    // Without a link the failure goes through the same handler as a real answer, which hides the
    // overlay again and tells the user.
    if (!link) {
        Data::Response failed(Data::XteeType);
        failed.setStatus(Data::StatusFailed);
        receiveEtervisSaveResponse(failed);
        return;
    }
    link->send(request, 60000)
        .then(this, &DirectiveAnswerDialogPrivate::receiveEtervisSaveResponse)
        .onCanceled(this, &DirectiveAnswerDialogPrivate::receiveEtervisSaveCancel);
}

void DirectiveAnswerDialogPrivate::receiveEtervisSaveResponse(Data::Response response)
{
    overlay->hide();
    // Only StatusFailed counts as a failure; any other status closes the dialog as accepted.
    if (response.status() == Data::StatusFailed) {
        Notifier::warning(q, DirectiveAnswerDialog::tr("E-tervis"),
                          DirectiveAnswerDialog::tr("Vastuse edastamine E-tervisesse nurjus!") + QStringLiteral("\n\n")
                              + response.data().toString());
        return;
    }
    Notifier::information(q, DirectiveAnswerDialog::tr("E-tervis"),
                          DirectiveAnswerDialog::tr("Saatekirja edastamine E-tervisesse oli edukas!"));
    q->accept();
}

void DirectiveAnswerDialogPrivate::receiveEtervisSaveCancel()
{
    overlay->hide();
    Notifier::warning(q, DirectiveAnswerDialog::tr("E-tervis"),
                      DirectiveAnswerDialog::tr("Saatekirja edastamine E-tervisesse katkestatud!"));
}

DirectiveAnswerDialog::DirectiveAnswerDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), d(new DirectiveAnswerDialogPrivate(this))
{
    d->ui.setupUi(this);
    d->overlay = new LoadingOverlay(this);
    d->overlay->hide();
    d->ui.labelEtervis->hide();
    d->setEditMode(false);
    connect(d->ui.btnSave, &QPushButton::clicked, d, &DirectiveAnswerDialogPrivate::saveAndClose);
    connect(d->ui.btnEtervisSave, &QPushButton::clicked, d, &DirectiveAnswerDialogPrivate::saveToEtervis);
}

DirectiveAnswerDialog::~DirectiveAnswerDialog()
{
    // The private object has no parent, so it is deleted here; the widgets and the overlay are
    // children of the dialog and go with it.
    delete d;
}

void DirectiveAnswerDialog::setDirectiveAnswer(const Data::DirectiveAnswer &answer)
{
    d->answer = answer;
    d->fillForm(answer.params());
    d->updateEtervisStatus();
    // Comes after the form is filled and relies on the same state as the label: only an answer
    // with state 0 can be edited and saved.
    d->setEditMode(xteeStateOf(answer.params()) == 0);
}
