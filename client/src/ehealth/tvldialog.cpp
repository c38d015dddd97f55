/*
 * Fills the older sick-leave form from a certificate, writes the form back on a save, and takes a
 * finished sheet through the Fund in two exchanges. The constructor locks a stored or listed
 * sheet, or puts defaults into m_tvl for a new one, and then shows m_tvl in the fields. save()
 * goes the other way and starts the Fund's check when the stored sheet has an end reason and an
 * end date. receivedResponse handles both answers: a passed check leads to the submission, and the
 * submission's answer to the stored Fund state. While m_printRequested is set, closing is left to
 * the print handler.
 */
#include "client/src/ehealth/tvldialog.h"
#include "ui_tvldialog.h"

#include "client/src/cache/model.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/print/print.h"
#include "data/records/healthfund.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QDomDocument>
#include <QSqlQueryModel>
#include <QSqlRecord>

TVLDialog::TVLDialog(const Data::TVL &tvl, const Data::Appoint &appoint, QWidget *parent)
    : SickLeaveDialog(tvl, appoint, parent), ui(new Ui::TVLDialog)
{
    initKitResources();
    Q_INIT_RESOURCE(ehealth);
    ui->setupUi(this);
    // fieldsOf copies widget pointers out of the form, so setupUi must have created them first.
    bindCommon(fieldsOf(ui));

    QComboBox *const treatments[] = {ui->treatment1, ui->treatment2, ui->treatment3, ui->treatment4};
    QSqlQueryModel *kinds = Model::instance()->tvlTreatmentTypeComboModel();
    for (QComboBox *box : treatments) {
        box->setModel(kinds);
        // A combo box may select a row by itself when it gets a model. With -1 an unused period
        // has an empty text, which save() reads back as no kind.
        box->setCurrentIndex(-1);
    }
    // Only a starting choice for the first period; the fill loop below replaces it when the
    // certificate's own kind is in the list.
    ui->treatment1->setCurrentIndex(1);
    ui->endReason->setModel(Model::instance()->tvlEndTypeComboModel());
    ui->endReason->setModelColumn(1);
    ui->endReason->setCurrentIndex(-1);

    // A stored sheet or one from the Fund's list opens locked. Otherwise the sheet is new and gets
    // its defaults in m_tvl, so that one fill path below serves both cases.
    if (m_tvl.m_id != 0 || m_tvl.isFromList()) {
        if (m_tvl.m_deletedDate.isValid()) {
            ui->tvlClear->setEnabled(false);
            ui->buttonTVLPrint->setEnabled(false);
        }
        // Once forwarded, a sheet can no longer be unlocked for editing here.
        ui->tvlChange->setEnabled(!m_tvl.m_xtee);
        setEditable(false);
        ui->tvlNumber->setText(QString::fromLatin1(m_tvl.m_number));
        if (m_tvl.isFromList()) {
            ui->buttonTVLPrint->setEnabled(false);
            // The number is a line edit, which setEditable passes over, so a listed sheet has it
            // locked by name.
            ui->tvlNumber->setEnabled(false);
            ui->diagnosis->setEnabled(false);
            ui->tvlClear->setEnabled(false);
        }
    } else {
        startInsuredCheck();
        // Without a link the number is simply not proposed; with one, the answer goes to
        // setQuickList.
        if (Socket *link = Socket::instance()) {
            Data::Request request(Data::QuickListType, QString());
            request.setParameter(QStringLiteral("id"), quint32(m_patient.id()));
            request.setParameter(QStringLiteral("TVL"), QVariant(QString()));
            link->sendTo(request, this, &TVLDialog::setQuickList);
        }
        // Taken once, so that the sheet's date and the start of its first period are the same day.
        const QDate day = today();
        m_tvl.m_date = day;
        m_tvl.m_initial = true;
        m_tvl.m_type = "1";
        m_tvl.m_appointId = m_appoint.appId();
        m_tvl.m_clientId = m_patient.id();
        m_tvl.m_ssId = m_patient.patientCode();
        m_tvl.m_firstName = m_patient.firstName();
        m_tvl.m_lastName = m_patient.lastName();
        m_tvl.m_treatmentType1 = "A";
        m_tvl.m_treatmentFrom1 = day;
        // A sheet made on 1 March runs to 8 March, eight days with both ends counted.
        m_tvl.m_treatmentTo1 = day.addDays(7);
        fillIssuer();
        m_tvl.m_action = 1;
        m_tvl.m_reason = 1;
        ui->tvlChange->setEnabled(false);
        ui->tvlClear->setEnabled(false);
    }

    // A date edit ignores an invalid date, so an unset one is shown as emptyDate(), which
    // isEmptyDate recognises when the form is read back.
    ui->date->setDate(m_tvl.m_date.isValid() ? m_tvl.m_date : emptyDate());
    showCommon();
    const QByteArray types[] = {m_tvl.m_treatmentType1, m_tvl.m_treatmentType2, m_tvl.m_treatmentType3,
                                m_tvl.m_treatmentType4};
    const QDate froms[] = {m_tvl.m_treatmentFrom1, m_tvl.m_treatmentFrom2, m_tvl.m_treatmentFrom3, m_tvl.m_treatmentFrom4};
    const QDate tos[] = {m_tvl.m_treatmentTo1, m_tvl.m_treatmentTo2, m_tvl.m_treatmentTo3, m_tvl.m_treatmentTo4};
    QDateEdit *const fromEdits[] = {ui->treatmentFrom1, ui->treatmentFrom2, ui->treatmentFrom3, ui->treatmentFrom4};
    QDateEdit *const toEdits[] = {ui->treatmentTo1, ui->treatmentTo2, ui->treatmentTo3, ui->treatmentTo4};
    for (int row = 0; row < 4; ++row) {
        if (types[row].isEmpty())
            continue;
        // Only a whole, case-sensitive match selects a kind. For an unknown kind the box keeps its
        // selection, while the dates are still shown.
        const int found = treatments[row]->findText(QString::fromLatin1(types[row]), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0)
            treatments[row]->setCurrentIndex(found);
        fromEdits[row]->setDate(froms[row]);
        toEdits[row]->setDate(tos[row]);
    }
    ui->disability->setChecked(m_tvl.m_disability);
    if (m_tvl.m_endReason != 0) {
        QAbstractItemModel *model = ui->endReason->model();
        // The code is looked up as text in column 0, although the box displays column 1. The -1
        // asks for all hits, and only a single one is selected; none or several leave the box
        // empty.
        const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole,
                                                   QString::number(m_tvl.m_endReason), -1, Qt::MatchExactly);
        if (found.size() == 1)
            ui->endReason->setCurrentIndex(found.first().row());
    }
    // Must come after the end reason: selecting that runs on_endReason_currentIndexChanged, which
    // puts today in this field, and the stored date then replaces it.
    ui->endDate->setDate(m_tvl.m_endDate.isValid() ? m_tvl.m_endDate : emptyDate());
    ui->AEKDate->setDate(m_tvl.m_AEKDate.isValid() ? m_tvl.m_AEKDate : emptyDate());
    ui->AEKDecisionDate->setDate(m_tvl.m_AEKDecisionDate.isValid() ? m_tvl.m_AEKDecisionDate : emptyDate());
    ui->AEKDecision->setChecked(m_tvl.m_AEKDecision);
    // Without a visit the sheet can be neither changed nor cancelled. This stands after the
    // branches above because it overrides what they enabled.
    if (m_appoint.appId() == 0) {
        ui->tvlClear->setEnabled(false);
        ui->tvlChange->setEnabled(false);
    }
    // Connected after the form is filled, so that opening keeps the stored dates.
    for (int row = 0; row < 4; ++row)
        connect(treatments[row], &QComboBox::currentTextChanged, this,
                [this, row](const QString &text) { treatmentChanged(row, text); });
}

TVLDialog::~TVLDialog()
{
    delete ui;
}

// Proposes the dates of a period when its kind changes. If the first period runs from 1 to 8
// March, choosing a kind in the second row gives 9 to 16 March. Later rows are not moved along.
void TVLDialog::treatmentChanged(int row, const QString &text)
{
    QDateEdit *const fromEdits[] = {ui->treatmentFrom1, ui->treatmentFrom2, ui->treatmentFrom3, ui->treatmentFrom4};
    QDateEdit *const toEdits[] = {ui->treatmentTo1, ui->treatmentTo2, ui->treatmentTo3, ui->treatmentTo4};
    if (text.isEmpty()) {
        fromEdits[row]->setDate(emptyDate());
        toEdits[row]->setDate(emptyDate());
        return;
    }
    const QDate from = row == 0 ? today() : toEdits[row - 1]->date().addDays(1);
    fromEdits[row]->setDate(from);
    toEdits[row]->setDate(from.addDays(7));
}

// Choosing an end reason proposes today as the end date, and clearing it empties the date, so the
// two are set or unset together.
void TVLDialog::on_endReason_currentIndexChanged(QString text)
{
    ui->endDate->setDate(text.isEmpty() ? emptyDate() : today());
}

// Works by widget type through the whole widget tree, so a date edit or combo box added to the
// form is covered without a change here. Line edits and the buttons other than save keep their
// state.
void TVLDialog::setEditable(bool editable)
{
    ui->tvlSave->setEnabled(editable);
    for (QWidget *field : findChildren<QWidget *>()) {
        if (qobject_cast<QRadioButton *>(field) || qobject_cast<QDateEdit *>(field) || qobject_cast<QComboBox *>(field)
            || qobject_cast<QCheckBox *>(field))
            field->setEnabled(editable);
    }
}

void TVLDialog::on_tvlChange_clicked()
{
    setEditable(true);
    ui->tvlChange->setEnabled(false);
}

void TVLDialog::on_btnCancel_clicked()
{
    close();
}

void TVLDialog::on_tvlClear_clicked()
{
    cancelRequest();
}

// True means that the server stored the sheet, not that the Fund took it. m_tvl is overwritten
// only after checkForm passes.
bool TVLDialog::save()
{
    if (!checkForm())
        return false;
    readCommon();
    m_tvl.m_date = ui->date->date();
    QComboBox *const treatments[] = {ui->treatment1, ui->treatment2, ui->treatment3, ui->treatment4};
    // Pointers here, where the constructor uses copies, because the loop writes into the
    // certificate's numbered members.
    QByteArray *const types[] = {&m_tvl.m_treatmentType1, &m_tvl.m_treatmentType2, &m_tvl.m_treatmentType3,
                                 &m_tvl.m_treatmentType4};
    QDate *const froms[] = {&m_tvl.m_treatmentFrom1, &m_tvl.m_treatmentFrom2, &m_tvl.m_treatmentFrom3,
                            &m_tvl.m_treatmentFrom4};
    QDate *const tos[] = {&m_tvl.m_treatmentTo1, &m_tvl.m_treatmentTo2, &m_tvl.m_treatmentTo3, &m_tvl.m_treatmentTo4};
    QDateEdit *const fromEdits[] = {ui->treatmentFrom1, ui->treatmentFrom2, ui->treatmentFrom3, ui->treatmentFrom4};
    QDateEdit *const toEdits[] = {ui->treatmentTo1, ui->treatmentTo2, ui->treatmentTo3, ui->treatmentTo4};
    for (int row = 0; row < 4; ++row) {
        *types[row] = treatments[row]->currentText().toLatin1();
        *froms[row] = fromEdits[row]->date();
        *tos[row] = toEdits[row]->date();
    }
    m_tvl.m_disability = ui->disability->isChecked();
    const auto *ends = static_cast<QSqlQueryModel *>(ui->endReason->model());
    // The code comes from column 0 of the selected row. With nothing selected the index is -1, the
    // record has no values and the code becomes 0, no end reason.
    m_tvl.m_endReason = quint8(ends->record(ui->endReason->currentIndex()).value(0).toInt());
    m_tvl.m_endDate = ui->endDate->date();
    m_tvl.m_AEKDate = ui->AEKDate->date();
    m_tvl.m_AEKDecisionDate = ui->AEKDecisionDate->date();
    m_tvl.m_AEKDecision = ui->AEKDecision->isChecked();
    if (!saveRequest(SaveTimeoutMs))
        return false;
    // Tests the certificate as the server returned it. If the forwarding cannot start, the sheet
    // is saved all the same and the dialog stays open.
    if (!m_tvl.m_xtee && m_tvl.m_id != 0 && m_tvl.m_endReason != 0 && !isEmptyDate(m_tvl.m_endDate)) {
        if (newForwarding())
            sendForwarding(MispXteeDialog::Query::SickLeaveCheck);
        return true;
    }
    if (!m_printRequested)
        closeAccepted();
    return true;
}

void TVLDialog::on_tvlSave_clicked()
{
    save();
}

void TVLDialog::on_buttonTVLPrint_clicked()
{
    if (m_tvl.m_id != 0) {
        if (Print *print = Print::instance())
            print->print(Print::TVL, QVariant::fromValue(m_tvl));
        return;
    }
    // A new certificate prints once it is stored; a forwarding it starts goes on without waiting.
    m_printRequested = true;
    const bool saved = save();
    // Set only around save(), so that neither save() nor an answer arriving during it closes the
    // dialog before the printing below.
    m_printRequested = false;
    if (!saved)
        return;
    if (Print *print = Print::instance())
        print->print(Print::TVL, QVariant::fromValue(m_tvl));
    closeAccepted();
}

void TVLDialog::receivedResponse(Data::Response resp)
{
    if (m_xteeDialog)
        m_xteeDialog->hide();
    // The "list" parameter tells the two answers apart: "tvl_valid" belongs to the check, and
    // other values are treated as the submission's answer.
    if (resp.parameter(QStringLiteral("list")).toString() == QLatin1String("tvl_valid")) {
        if (resp.status() != Data::StatusSuccess) {
            // The query frame's own error text is preferred; the answer's data is shown only when
            // that is empty.
            const QString error = m_xteeDialog ? m_xteeDialog->errorText() : QString();
            Notifier::warning(this, tr("Töövõimetuslehe edastamine Tervisekassasse"),
                              tr("Töövõimetuslehe edastamine Tervisekassasse ebaõnnestus!\n\n%1")
                                  .arg(error.isEmpty() ? resp.data().toString() : error));
            return;
        }
        QDomDocument document;
        if (document.setContent(resp.parameter(QStringLiteral("content")).toByteArray())) {
            const QStringList messages = warnings(document.elementsByTagName(QStringLiteral("vead")).item(0).toElement());
            if (!messages.isEmpty()
                && !askWarnings(messages,
                                tr("Töövõimetuslehe valideerimisel leidus hoiatusi:\n\n%1\n\nKas soovite lehe ikkagi "
                                   "edastada?"),
                                tr("Töövõimetuslehe salvestamine")))
                return;
        }
        // Reached when there was nothing to ask or the user agreed. The submission's answer comes
        // back to this method and passes on to reportResult.
        sendForwarding(MispXteeDialog::Query::SickLeave);
        return;
    }
    const bool forwarded = reportResult(resp);
    // The server is asked only when the state differs from the one held. If it does not store it,
    // the dialog stays open for another save.
    if (forwarded != m_tvl.m_xtee && !stateUpdate(forwarded))
        return;
    if (!m_printRequested)
        closeAccepted();
}

void TVLDialog::setQuickList(Data::Response response)
{
    const QMap<QByteArray, QVariant> values = response.data().value<Data::QuickList>().values();
    // An answer without a "TVL" entry leaves the number field as it is.
    if (values.contains("TVL"))
        ui->tvlNumber->setText(values.value("TVL").toString());
}
