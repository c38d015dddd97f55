/*
 * Runs the newer sick-leave form, which has a single treatment period, and forwards the sheet to
 * the Fund first as a test and then for real. saveToServer stores the form, and startForwarding
 * marks the certificate as a test and sends the query. receivedResponse sends the same query again
 * without the mark, then reports the result and stores the Fund state. An m_endReason of 6 marks
 * the sheet as finished and is withdrawn when the save or the forwarding fails. on_tvlNext_clicked
 * replaces the dialog with one for a follow-up sheet, whose last state travels back through
 * replacedBy.
 */
#include "client/src/ehealth/tvldialognew.h"
#include "ui_tvldialognew.h"

#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/notifier.h"
#include "data/core/xmlpath.h"
#include "data/records/healthfund.h"

#include <QDomDocument>
#include <QPointer>

namespace {

const char NewSheetForwardTitle[] = "Töövõimetuslehe edastamine Tervisekassasse";

} // namespace

TVLDialogNew::TVLDialogNew(const Data::TVL &tvl, const Data::Appoint &appoint, QWidget *parent)
    : SickLeaveDialog(tvl, appoint, parent), ui(new Ui::TVLDialogNew)
{
    initKitResources();
    Q_INIT_RESOURCE(ehealth);
    ui->setupUi(this);
    bindCommon(fieldsOf(ui));
    ui->labelInfo->hide();

    // A follow-up sheet counts as fresh too, since on_tvlNext_clicked clears its id and its list
    // mark.
    const bool fresh = m_tvl.m_id == 0 && !m_tvl.isFromList();
    if (fresh) {
        startInsuredCheck();
        // With an initial id the sheet is a follow-up whose period and kind were set by
        // on_tvlNext_clicked; the defaults would overwrite them.
        if (m_tvl.initialId().isEmpty()) {
            const QDate day = today();
            m_tvl.m_date = day;
            m_tvl.m_initial = true;
            m_tvl.m_type = "1";
            m_tvl.m_treatmentType1 = "A";
            m_tvl.m_treatmentFrom1 = day;
            m_tvl.m_treatmentTo1 = day.addDays(7);
            m_tvl.m_reason = 1;
        }
        m_tvl.setNew();
        // Visit, patient and issuer are set for a follow-up as well, replacing what was copied
        // from the sheet before it.
        m_tvl.m_appointId = m_appoint.appId();
        m_tvl.m_clientId = m_patient.id();
        m_tvl.m_ssId = m_patient.patientCode();
        m_tvl.m_firstName = m_patient.firstName();
        m_tvl.m_lastName = m_patient.lastName();
        fillIssuer();
        m_tvl.m_action = 1;
        ui->tvlChange->setEnabled(false);
        ui->tvlClear->setEnabled(false);
        ui->tvlNext->setEnabled(false);
    } else {
        if (m_tvl.isFromList()) {
            m_tvl.setNew();
            // A sheet from the Fund's list is tied to the current visit, patient and issuer, while
            // its person code and names stay as the list gave them.
            m_tvl.m_appointId = m_appoint.appId();
            m_tvl.m_clientId = m_patient.id();
            fillIssuer();
            m_tvl.m_action = 1;
        }
        // A follow-up needs a number to refer to, because the first sheet's number becomes the
        // initial id of the next.
        ui->tvlNext->setEnabled(!m_tvl.m_number.isEmpty());
        setEditable(false);
        // Must follow setEditable(false), which enables the cancel button.
        if (m_tvl.m_deletedDate.isValid())
            ui->tvlClear->setEnabled(false);
        ui->tvlNumber->setText(QString::fromLatin1(m_tvl.m_number));
        if (m_tvl.isFromList()) {
            ui->tvlNumber->setEnabled(false);
            ui->diagnosis->setEnabled(false);
            ui->tvlClear->setEnabled(false);
            ui->tvlOpen->setEnabled(false);
        }
        if (m_tvl.m_xtee) {
            ui->tvlOpen->setEnabled(false);
            // With end reason 1 or 6 a forwarded sheet can no longer be changed or finished, but
            // may be followed up. With another reason it is the reverse: no follow-up until it is
            // finished.
            if (m_tvl.m_endReason == 1 || m_tvl.m_endReason == 6) {
                ui->tvlChange->setEnabled(false);
                ui->tvlFinish->setEnabled(false);
            } else {
                ui->tvlNext->setEnabled(false);
            }
        }
    }
    if (!m_tvl.m_number.isEmpty() && m_tvl.m_xtee) {
        ui->labelInfo->setText(m_tvl.m_endReason == 6 ? tr("Töövõimetusleht on Tervisekassasse edastatud ja lõpetatud")
                                                      : tr("Töövõimetusleht on Tervisekassasse edastatud aga see on avatud"));
        ui->labelInfo->show();
    }

    ui->tvlNumberInitial->setText(m_tvl.initialId());
    showCommon();
    // Without a treatment kind the date edits keep what the form gave them.
    if (!m_tvl.m_treatmentType1.isEmpty()) {
        ui->treatmentFrom1->setDate(m_tvl.m_treatmentFrom1);
        ui->treatmentTo1->setDate(m_tvl.m_treatmentTo1);
    }
    // Kept after setEditable, which would otherwise leave cancelling enabled for a sheet opened
    // without a visit.
    if (m_appoint.appId() == 0) {
        ui->tvlClear->setEnabled(false);
        ui->tvlChange->setEnabled(false);
    }
    // Repeated here because setEditable chose the focus before showCommon had filled in the
    // diagnosis.
    focusFirst();
}

TVLDialogNew::~TVLDialogNew()
{
    delete ui;
}

void TVLDialogNew::focusFirst()
{
    if (ui->diagnosis->text().isEmpty())
        ui->diagnosis->setFocus();
    else
        ui->treatmentFrom1->setFocus();
}

// Save and cancel exclude each other: unlocking the form for changes turns cancelling off, and
// locking it turns cancelling on.
void TVLDialogNew::setEditable(bool editable)
{
    ui->tvlSave->setEnabled(editable);
    ui->tvlClear->setEnabled(!editable);
    for (QWidget *field : findChildren<QWidget *>()) {
        if (qobject_cast<QRadioButton *>(field) || qobject_cast<QDateEdit *>(field) || qobject_cast<QComboBox *>(field)
            || qobject_cast<QCheckBox *>(field))
            field->setEnabled(editable);
    }
    // Must follow the loop, which enables radio buttons and combo boxes by type. These three stay
    // locked even while the rest of the sheet is edited.
    ui->initial->setEnabled(false);
    ui->subsequent->setEnabled(false);
    ui->reason->setEnabled(false);
    ui->diagnosis->setEnabled(editable);
    focusFirst();
}

void TVLDialogNew::on_tvlChange_clicked()
{
    setEditable(true);
    ui->tvlChange->setEnabled(false);
}

void TVLDialogNew::on_tvlClear_clicked()
{
    cancelRequest();
}

void TVLDialogNew::on_tvlSave_clicked()
{
    saveToServer(true);
}

// closeDialog is false for callers that go on to forward, as the dialog must stay to receive the
// answer.
bool TVLDialogNew::saveToServer(bool closeDialog)
{
    if (!checkForm())
        return false;
    readCommon();
    // The single period also gives the sheet's date and its end: a period from 1 to 8 March stores
    // 1 March as m_date and 8 March as m_endDate.
    m_tvl.m_date = ui->treatmentFrom1->date();
    m_tvl.m_treatmentFrom1 = ui->treatmentFrom1->date();
    m_tvl.m_treatmentTo1 = ui->treatmentTo1->date();
    m_tvl.m_endDate = ui->treatmentTo1->date();
    if (!saveRequest(NewSaveTimeoutMs))
        return false;
    if (closeDialog)
        closeAccepted();
    return true;
}

void TVLDialogNew::startForwarding(MispXteeDialog::Query query)
{
    if (!newForwarding())
        return;
    // Set only once a query frame exists, so a failed start leaves no test mark. The mark is what
    // makes receivedResponse send the query a second time.
    m_tvl.setTest(true);
    sendForwarding(query);
}

void TVLDialogNew::on_tvlOpen_clicked()
{
    // Saved first, so that the Fund gets the sheet as the server stored it.
    if (saveToServer(false))
        forwardSaved();
}

void TVLDialogNew::forwardSaved()
{
    // A sheet the Fund already has is not sent again, and one without an id is not stored yet.
    if (m_tvl.m_xtee || m_tvl.m_id == 0)
        return;
    // Without an end date there is nothing the Fund would take.
    if (isEmptyDate(m_tvl.m_treatmentTo1))
        return;
    startForwarding(MispXteeDialog::Query::SickLeaveCheck);
}

void TVLDialogNew::on_tvlFinish_clicked()
{
    if (m_tvl.m_number.isEmpty()) {
        // Finished as the save stores it; a save that did not happen leaves the sheet as it was, so
        // that a later "edasta avatud TVL" sends it open.
        const quint8 before = m_tvl.m_endReason;
        m_tvl.m_endReason = 6;
        if (!saveToServer(false)) {
            m_tvl.m_endReason = before;
            return;
        }
        forwardSaved();
        return;
    }
    if (!saveToServer(false))
        return;
    // Set after the save, because the server's answer replaces m_tvl. The finish is therefore not
    // part of that save; receivedResponse stores it through stateUpdate once the Fund has
    // answered.
    m_tvl.m_endReason = 6;
    if (m_tvl.m_id != 0 && !isEmptyDate(m_tvl.m_treatmentTo1))
        startForwarding(MispXteeDialog::Query::SickLeave);
}

void TVLDialogNew::receivedResponse(Data::Response resp)
{
    if (m_xteeDialog)
        m_xteeDialog->hide();
    // ok turns false on a failed exchange or on warnings, and true again if the user accepts them.
    // declined is set only when the user refuses.
    bool ok = true;
    bool declined = false;
    if (resp.status() == Data::StatusSuccess) {
        QDomDocument document;
        if (document.setContent(resp.parameter(QStringLiteral("content")).toByteArray())) {
            const QDomElement response = document.elementsByTagName(QStringLiteral("response")).item(0).toElement();
            QStringList messages;
            if (response.isNull()) {
                Notifier::warning(this, tr(NewSheetForwardTitle),
                                  tr("Töövõimetuslehe edastamine Tervisekassasse ebaõnnestus!\n\n%1")
                                      .arg(tr("XMLi response puudub")));
                ok = false;
            } else {
                messages = warnings(response.firstChildElement(QStringLiteral("vead")));
                if (!messages.isEmpty())
                    ok = false;
                // Only the real submission may set the number; one in a test answer is ignored. An
                // answer without a "tvl" element keeps the number there was.
                if (!response.firstChildElement(QStringLiteral("tvl")).isNull() && !m_tvl.isTest())
                    m_tvl.m_number = Data::xmlPathText(response, QStringLiteral("tvl/tvlId")).toLatin1();
            }
            if (!ok) {
                ok = askWarnings(messages,
                                 tr("Töövõimetuslehe edastamisel leidus hoiatusi:\n\n%1\n\nKas soovite lehe ikkagi "
                                    "edastada?"),
                                 tr("Töövõimetuslehe edastamine"));
                declined = !ok;
            }
        }
        // A test run is followed by the real submission, unless the user declined its warnings.
        if (m_tvl.isTest()) {
            // Cleared before sending again, or the next answer would count as another test and the
            // query would repeat without end.
            m_tvl.setTest(false);
            if (!declined) {
                // The second query is of the same kind as the first: an answer marked "tvl_valid"
                // leads to another SickLeaveCheck, others to SickLeave.
                const bool check = resp.parameter(QStringLiteral("list")).toString() == QLatin1String("tvl_valid");
                sendForwarding(check ? MispXteeDialog::Query::SickLeaveCheck : MispXteeDialog::Query::SickLeave);
                return;
            }
        }
    } else {
        ok = false;
    }

    bool forwarded = false;
    if (declined) {
        // The exchange went well, but nothing was submitted.
        Notifier::warning(this, tr(NewSheetForwardTitle), tr("Töövõimetuslehte ei edastatud Tervisekassasse."));
    } else {
        forwarded = reportResult(resp);
    }
    // The second condition is for finishing a sheet the Fund already holds: forwarded and m_xtee
    // are then both true, yet the new end reason still has to be stored.
    if (forwarded != m_tvl.m_xtee || m_tvl.m_endReason == 6) {
        // A finish that failed or was declined is taken back before the state is stored, so the
        // sheet stays open.
        if (!ok)
            m_tvl.m_endReason = 0;
        if (!stateUpdate(forwarded)) {
            keepUnstoredState();
            return;
        }
    }
    if (ok)
        closeAccepted();
}

void TVLDialogNew::keepUnstoredState()
{
    // What the Fund took stays the dialog's until the server stores it: the form shows the Fund's
    // number, which a save reads back, and "salvesta" stores it all; forwarding it again would
    // submit it twice.
    ui->tvlNumber->setText(QString::fromLatin1(m_tvl.m_number));
    ui->tvlSave->setEnabled(true);
    if (m_tvl.m_xtee)
        ui->tvlOpen->setEnabled(false);
}

void TVLDialogNew::on_tvlNext_clicked()
{
    hide();
    // Qt carries out the deletion only when control is back in the event loop that called this
    // method, so the members stay usable while the follow-up runs in its own loop.
    deleteLater();
    Data::TVL next = m_tvl;
    next.m_initial = false;
    // Must come before the number is cleared. If sheet A is followed by B and B by C, both carry
    // A's number as initial id, since one already set is kept.
    if (next.initialId().isEmpty())
        next.setParameter(QStringLiteral("initialId"), QString::fromLatin1(next.m_number));
    next.m_number.clear();
    next.m_id = 0;
    next.m_endReason = 0;
    next.m_xtee = false;
    // A sheet ending on 8 March is followed by one from 9 to 16 March.
    next.m_treatmentFrom1 = next.m_treatmentTo1.addDays(1);
    next.m_treatmentTo1 = next.m_treatmentFrom1.addDays(7);
    next.setParameter(QStringLiteral("fromList"), QStringLiteral("false"));
    // The follow-up gets a parent above this dialog, because a child of this dialog would be
    // deleted along with it.
    QWidget *above = parentWidget();
    if (above && above->parentWidget())
        above = above->parentWidget()->window();
    // A follow-up that is itself followed up deletes itself; the guarded pointer then turns null,
    // and both the final read and the delete cope with that.
    QPointer<TVLDialogNew> followUp = new TVLDialogNew(next, m_appoint, above);
    // A follow-up of the follow-up speaks for the whole chain.
    bool replaced = false;
    // The local flag is captured by reference, which holds because the follow-up is run and
    // deleted before this method returns.
    connect(followUp, &SickLeaveDialog::replacedBy, this, [this, &replaced](const Data::TVL &last) {
        replaced = true;
        emit replacedBy(last);
    });
    runDialog(followUp);
    // Reports the follow-up's own certificate only when no later sheet has reported already, so
    // the opener gets one result for the chain.
    if (!replaced)
        emit replacedBy(followUp ? followUp->tvl() : next);
    delete followUp.data();
}

void TVLDialogNew::setInjuredStatus(Data::Response resp)
{
    SickLeaveDialog::setInjuredStatus(resp);
    const QVariant data = resp.data();
    // An insured status of "Ei" blocks saving and cancelling. An answer that carries no such
    // record leaves the buttons alone.
    if (data.canConvert<Data::Injured>() && data.value<Data::Injured>().tvl() == "Ei") {
        ui->tvlClear->setEnabled(false);
        ui->tvlSave->setEnabled(false);
    }
}
