// The Health Insurance Fund's side of the bill administration window: sending fund bills in
// batches and reading the Fund's answers, and the actions on the fund packages.

#include "client/src/billadmin/billadmindialog.h"

#include "client/lib/future/localwait.h"

#include "client/src/bills/accessrights.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billchanges.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/link/socket.h"
#include "data/core/xmlpath.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"

#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>

namespace {

// Upper limit of one request to the Fund. sendNextBatch takes up to this many bills off the queue
// at a time, so 120 queued bills go out as 50, 50 and 20.
const int fundBatchSize = 50;

QString sendTitle()
{
    return QStringLiteral("Arvete edastamine Tervisekassasse");
}

// A static inside the function, returned by reference, so that setSendQuestion and the sending
// code share one hook for all windows. While it is empty, the real question box is shown.
BillAdminDialog::SendQuestion &sendQuestionHook()
{
    static BillAdminDialog::SendQuestion hook;
    return hook;
}

BillAdminDialog::CreditChoice &creditChoiceHook()
{
    static BillAdminDialog::CreditChoice hook;
    return hook;
}

// Queries sent at once, their answers taken in the order asked, each as soon as it and those
// before it are in: a run of bill queries costs one round trip's latency, not one per bill, and
// what an answer leads to is sent while the server still answers the rest. A query without an
// answer (in time, or without a link) gives a response without data.
class QueryRun
{
public:
    // The query's place in the run.
    int add(const Data::Request &request, int timeoutMs)
    {
        // Without a link a finished, empty answer takes the query's place. Every call still adds
        // exactly one future, so the places stay in step with the caller's own list.
        Socket *socket = Socket::instance();
        m_futures << (socket ? socket->send(request, QString(), timeoutMs) : Future<Data::Response>::ready(Data::Response(QString())));
        return m_futures.size() - 1;
    }

    // Hands every answer on in the run's order, also those of queries `take` adds. False when
    // `context` (the window that waits) was destroyed meanwhile: the caller stops at once.
    bool run(QObject *context, const std::function<void(int place, const Data::Response &answer)> &take)
    {
        // One wait, on the first query still open: when it has its answer most of those after
        // it have theirs too. A wait per query would cost more than the server takes to answer it.
        QPointer<QObject> guard(context);
        // The size is read anew on each turn, because `take` may add queries while the run is
        // going. They land at the end and are handled by this same loop.
        for (int next = 0; next < m_futures.size();) {
            // A copy, not a reference: `take` may append to m_futures, and the list may then move
            // its elements.
            const Future<Data::Response> future = m_futures.at(next);
            if (!future.isFinished() && !future.isCanceled()) {
                LocalWait wait(context);
                if (wait.until(future) == LocalWait::ContextGone || !guard)
                    return false;
                // Goes round without moving on: the same place is tested again, and only a
                // finished or cancelled future gets past the test.
                continue;
            }
            // A cancelled future, or one that finished without a result, has nothing to read, so
            // an empty response stands in and `take` is still called once for that place.
            const Data::Response answer =
                !future.isCanceled() && future.resultCount() > 0 ? future.resultAt(0) : Data::Response(QString());
            take(next++, answer);
        }
        return true;
    }

private:
    QList<Future<Data::Response>> m_futures;
};

// The number by which handleBillAnswer finds a sent bill again: the Fund's reply names the bill by
// its number, not by our id.
QString fundNumber(const Data::Bill &bill)
{
    return QString::fromUtf8(Data::billSerialNumber(bill));
}

// Sums are equal when they differ by no more than a trillionth of the smaller one.
bool fundSumsEqual(double a, double b)
{
    // Relative to the size of the sums, so it absorbs rounding rests but not a cent. 100.00
    // against 100.01 gives 0.01 * 1e12, far above 100, and they differ. Zero equals only zero,
    // since the smaller side is then 0.
    return qAbs(a - b) * 1e12 <= qMin(qAbs(a), qAbs(b));
}

} // namespace

// Replaces the question box of the bill transmission. Setting an empty function brings the box
// back.
void BillAdminDialog::setSendQuestion(const SendQuestion &question)
{
    sendQuestionHook() = question;
}

void BillAdminDialog::setCreditChoice(const CreditChoice &choice)
{
    creditChoiceHook() = choice;
}

const BillAdminDialog::CreditChoice &BillAdminDialog::creditChoice()
{
    return creditChoiceHook();
}

QUrl BillAdminDialog::fundRegisterLoginUrl()
{
    const QUrl base(Socket::value("Bills/HKRegisterUrl", Data::FirmLevel, QStringLiteral("https://eteenus.haigekassa.ee"))
                        .toString());
    // Only an https address with a host is used. Any other setting gives an empty QUrl, which
    // openFundRegister takes as a sign to open nothing.
    if (base.scheme() != QLatin1String("https") || base.host().isEmpty())
        return QUrl();
    QUrl login = base;
    // The path, query and fragment of the setting are replaced, so a setting that points at some
    // page of the register still leads to the login page.
    login.setPath(QStringLiteral("/auth/index.asp"));
    login.setQuery(QString());
    login.setFragment(QString());
    return login;
}

void BillAdminDialog::openFundRegister()
{
    const QUrl login = fundRegisterLoginUrl();
    if (login.isValid())
        UrlHandler::openOnDesktop(login);
}

MispXteeDialog *BillAdminDialog::fundFrame(const QString &title)
{
    // One dialog serves all Fund queries of this window. The connection is made only together with
    // the dialog: made on each call, it would deliver every answer several times.
    if (!m_xteeDialog) {
        m_xteeDialog = new MispXteeDialog(title, this);
        connect(m_xteeDialog, &MispXteeDialog::receivedResponse, this, &BillAdminDialog::receivedResponse);
    } else {
        m_xteeDialog->setTitle(title);
    }
    return m_xteeDialog;
}

Data::Clinic BillAdminDialog::fundQueryClinic(const QComboBox *selector) const
{
    Data::Clinic clinic = Model::issuerClinic();
    // The selector counts only when the firm setting is on. Otherwise, and whenever the selection
    // gives no usable clinic, the issuer clinic stays.
    if (selector && Socket::value("Clinics/locked", Data::FirmLevel, false).toBool()) {
        const QAbstractItemModel *model = selector->model();
        const quint16 key = model && selector->currentIndex() >= 0
                                ? quint16(model->index(selector->currentIndex(), 0).data().toUInt())
                                : 0;
        // The key is 0 when nothing is selected. A chosen clinic is taken only if it is found and
        // has a registration number, because the bills are sent under that number.
        if (key != 0 && key != clinic.id()) {
            const Data::Clinic chosen = ClinicListModel::clinic(key);
            if (chosen.id() != 0 && !chosen.regNo().isEmpty())
                clinic = chosen;
        }
    }
    return clinic;
}

void BillAdminDialog::on_btnHKPackRTA_clicked()
{
    // What an earlier transmission left behind goes first. m_rtaBills holds all bills of the
    // transmission and m_rtaQueue those not yet sent, and the two must start out equal for the
    // batch numbering to be right.
    m_rtaBills.clear();
    m_rtaQueue->clear();
    MispXteeDialog *frame = fundFrame(sendTitle());
    frame->show();
    QAbstractItemModel *model = billsView2->model();
    if (!model || model->rowCount() == 0) {
        Notifier::warning(this, sendTitle(), QStringLiteral("Arved puuduvad"));
        frame->hide();
        return;
    }
    // The model may hold only the first portion of its rows. Without fetching the rest, bills
    // further down the list would not be sent.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    const QDate today = AccessRights::today();
    const bool previousLocked = AccessRights::instance()->isBillingLocked(today.addMonths(-1));
    QList<quint32> candidates;
    bool leftOut = false;
    for (int row = 0; row < model->rowCount(); ++row) {
        const uint appType = model->index(row, BillsAdminModel::AppType).data(Qt::EditRole).toUInt();
        // Only the low byte is compared, so higher bits do not matter: 287 is 256 + 31 and is
        // skipped just as 31 is.
        if ((appType & 0xff) == 31 || (appType & 0xff) == 33)
            continue;
        if (model->index(row, 24).data(Qt::EditRole).toUInt() == 0)
            continue;
        // A bill without a valid closing date is not held back by the lock and stays a candidate.
        const QDate closed = model->index(row, BillsAdminModel::Closed).data(Qt::EditRole).toDate();
        // Any earlier month, also a December seen from January.
        if (previousLocked && closed.isValid()
            && (today.year() - closed.year() > 0 || today.month() - closed.month() > 0)) {
            // Set only for bills held back by the lock. Those skipped by the two tests above are
            // passed over without a message.
            leftOut = true;
            continue;
        }
        // Only the ids are kept here. The bills themselves are read from the server after the user
        // has agreed, so what is sent does not come from the list's rows.
        candidates << model->index(row, BillsAdminModel::Id).data().toUInt();
    }
    if (leftOut)
        Notifier::warning(this, sendTitle(),
                          QStringLiteral("Valimis oli arveid, mis jäävad eelmisesse kuusse või varasemasse preioodi,\n"
                                         "mis on tänase seisuga lukustatud.\nNeed arved jäeti valimist välja. Nende "
                                         "edastamiseks võta ühendust juhatajaga"));
    if (candidates.isEmpty()) {
        Notifier::warning(this, sendTitle(), QStringLiteral("Sellel perioodil ei leitud ühtegi sobivat arvet."));
        frame->hide();
        return;
    }
    const Data::Clinic clinic = fundQueryClinic(clinicSelect);
    const QString question =
        QStringLiteral("Arved edastatakse registrikoodiga: %1\nKas edastame arved?").arg(QString::fromUtf8(clinic.regNo()));
    bool test = false;
    bool yes = false;
    // The hook answers in place of the box and sets the test choice through the pointer.
    if (sendQuestionHook()) {
        yes = sendQuestionHook()(this, question, &test);
    } else {
        QCheckBox testBox(QStringLiteral("Testimine"));
        testBox.setObjectName(QStringLiteral("testRun"));
        yes = Questions::askWith(this, QMessageBox::Question, sendTitle(), question, &testBox,
                                 QMessageBox::Yes | QMessageBox::No)
              == QMessageBox::Yes;
        test = testBox.isChecked();
    }
    if (!yes) {
        frame->hide();
        return;
    }
    // All bills are asked for before the first answer is awaited, each with ten seconds to come.
    QueryRun loads;
    Data::Request request(Data::BillListType, QString());
    for (quint32 id : candidates) {
        request.setParameter(QStringLiteral("billId"), QVariant(uint(id)));
        loads.add(request, 10000);
    }
    const bool waited = loads.run(this, [this](int, const Data::Response &answer) {
        const Data::BillList found = answer.data().value<Data::BillList>();
        // An id that does not give exactly one bill with a patient is left out, and the rest go
        // on. Only when nothing at all was loaded does the transmission stop below.
        if (found.size() != 1 || found.first().patient().id() == 0)
            return;
        *m_rtaQueue << found.first();
        // Both lists grow together and in the same order, so later the difference of their sizes
        // is the number of bills already sent.
        m_rtaBills << qMakePair(quint32(found.first().billId()), fundNumber(found.first()));
    });
    // The window was destroyed during the wait, so neither its members nor the frame may be
    // touched any more.
    if (!waited)
        return;
    if (m_rtaQueue->isEmpty()) {
        Notifier::warning(nullptr, sendTitle(), QStringLiteral("Viga arvete laadimisel serverist\nPalun proovida uuesti!"));
        frame->hide();
        return;
    }
    frame->m_clinic = clinic;
    // The test choice travels as the text in the ssid argument. handleBillAnswer reads it back
    // from the answer's "ssid" parameter and passes it on with each further batch.
    sendNextBatch(test ? QByteArrayLiteral("true") : QByteArrayLiteral("false"), true);
}

// Needs a filled queue and an existing m_xteeDialog; both callers see to this. Each call sends one
// batch, and the answer to it decides in handleBillAnswer whether the next one follows.
void BillAdminDialog::sendNextBatch(const QByteArray &ssid, bool first)
{
    // Both counts are taken before the loop empties the queue. With 120 bills and 70 still queued,
    // start is 120 - 70 + 1 = 51, and a batch of 50 is titled 51-100 of 120.
    const int total = m_rtaBills.size();
    const int remaining = m_rtaQueue->size();
    Data::BillList batch;
    while (batch.size() < fundBatchSize && !m_rtaQueue->isEmpty())
        batch << m_rtaQueue->takeFirst();
    const int start = total - remaining + 1;
    m_xteeDialog->setSubTitle(QStringLiteral("Arved %1-%2 (kokku %3)").arg(start).arg(start + batch.size() - 1).arg(total));
    // Showing it again would repaint the whole window for every batch.
    if (!m_xteeDialog->isVisible())
        m_xteeDialog->show();
    m_xteeDialog->setService(MispXteeDialog::Query::RtaBill, ssid, QVariant::fromValue(batch));
    // The first batch keeps the transmission's clinic for the rest; the last one lets it go.
    m_xteeDialog->sendRequest(!first && m_rtaQueue->isEmpty());
}

void BillAdminDialog::receivedResponse(const Data::Response &response)
{
    // The next batch is sent before the last one's bills are marked, so its answer can arrive
    // while handleBillAnswer still waits for its reads. It is held until then, or two markings
    // would run inside one another.
    if (m_markingBatch) {
        m_heldAnswers << response;
        return;
    }
    takeResponse(response);
    // Held answers are taken in the order they came. The list is looked at anew each time, since
    // handling one answer may send a further batch whose answer is held in turn.
    while (!m_heldAnswers.isEmpty() && !m_markingBatch)
        takeResponse(m_heldAnswers.takeFirst());
}

void BillAdminDialog::takeResponse(const Data::Response &response)
{
    if (auto *rows = findChild<QLabel *>(QStringLiteral("HKPackageRowsDefault")))
        rows->setText(QStringLiteral("0"));
    if (auto *total = findChild<QLabel *>(QStringLiteral("HKPackageTotalDefault")))
        total->setText(QStringLiteral("0.00"));
    const QString title = m_xteeDialog ? m_xteeDialog->title() : sendTitle();
    const QString list = response.parameter(QStringLiteral("list")).toString();
    const QString dataText = response.data().toString();
    // A bill answer without success still goes on to be parsed, because its XML can carry the
    // Fund's faults bill by bill. It ends here only when its text contains "Puudub"; any other
    // kind of query ends here on every failure.
    if (response.status() != Data::StatusSuccess && (list != QLatin1String("rta_bill") || dataText.contains(QLatin1String("Puudub")))) {
        // The dialog's own error text comes before the text in the answer.
        const QString reason = m_xteeDialog && !m_xteeDialog->errorText().isEmpty() ? m_xteeDialog->errorText() : dataText;
        Notifier::warning(nullptr, title, QStringLiteral("Päring ebaõnnestus!\n\n%1").arg(reason));
        if (m_xteeDialog) {
            // The transmission ends here, so its clinic and its error are dropped from the dialog,
            // which is kept for later queries.
            m_xteeDialog->m_clinic = Data::Clinic();
            m_xteeDialog->clearQueryError();
            m_xteeDialog->hide();
        }
        return;
    }
    const QString content = response.parameter(QStringLiteral("content")).toString();
    QDomDocument document;
    if (!document.setContent(content)) {
        Notifier::warning(nullptr, title, QStringLiteral("Viga XML parsimisel\n%1").arg(content));
        if (m_xteeDialog)
            m_xteeDialog->hide();
        return;
    }
    // The element is looked for at any depth, so it may sit inside an envelope. With no match,
    // item(0) gives a null node, which the next test catches.
    const QDomElement answer = document.elementsByTagName(QStringLiteral("response")).item(0).toElement();
    if (answer.isNull()) {
        Notifier::warning(nullptr, title, QStringLiteral("Viga XML parsimisel: puudub element \"response\""));
        if (m_xteeDialog)
            m_xteeDialog->hide();
        return;
    }
    // Handled before the dialog is hidden, because a further batch may follow and the dialog stays
    // open between batches. The other answers are complete in themselves.
    if (list == QLatin1String("rta_bill")) {
        handleBillAnswer(answer, response);
        return;
    }
    if (m_xteeDialog)
        m_xteeDialog->hide();
    if (list == QLatin1String("rta_leping"))
        handleContracts(answer, response);
    else if (list == QLatin1String("rta_leping_lisa"))
        handleContractAddition(answer, response);
    else if (list == QLatin1String("rta_koondarve"))
        handleSummaryBills(answer);
}

// Sorts the Fund's reply into refused and accepted bills, sends the next batch if nothing was
// refused, then stores the Fund's id and sum on the accepted bills and checks that they were
// stored.
void BillAdminDialog::handleBillAnswer(const QDomElement &answer, const Data::Response &response)
{
    const QDomElement container = answer.firstChildElement(QStringLiteral("raviarved"));
    if (container.isNull() || container.firstChild().isNull()) {
        Notifier::warning(this, QStringLiteral("Arve päring"), QStringLiteral("Viga vastuse töötlemisel!\n\nÜhtegi arvet ei leitud."));
        m_xteeDialog->hide();
        return;
    }
    // The common part of the first reads: the filters as they stand in the window now. Each read
    // adds its own billId to a copy.
    Data::Request query(Data::BillListType, QString());
    query.setParameter(QStringLiteral("payor"), QStringLiteral("0"));
    query.setParameter(QStringLiteral("dateRTAFrom"), dateFrom->date());
    query.setParameter(QStringLiteral("dateRTATo"), dateTo->date());
    query.setParameter(QStringLiteral("byEndDate"), dateFilterEnd->isChecked());
    QMap<QString, QString> errors;
    QStringList notUpdated;
    QSet<quint32> answered;
    struct Accepted
    {
        quint32 billId;
        QString number;
        QString hkId;
        // A QDomElement refers into the answer's document rather than copying it, so this entry is
        // of use only while the answer is being handled.
        QDomElement reply;
    };
    QList<Accepted> accepted;
    // The whole transmission's bills by number, in queue order.
    QHash<QString, QList<quint32>> byNumber;
    for (const auto &sent : qAsConst(m_rtaBills))
        byNumber[sent.second] << sent.first;
    for (QDomNode node = container.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QString hkId = Data::xmlPathText(node, QStringLiteral("arveHkId"));
        const QString number = Data::xmlPathText(node, QStringLiteral("arveNumber"));
        // A node without the Fund's id is a refused bill; its faults are gathered under its number
        // and it is not marked.
        if (hkId.isEmpty()) {
            QStringList lines;
            const QDomElement faults = node.firstChildElement(QStringLiteral("vead"));
            for (QDomNode fault = faults.firstChild(); !fault.isNull(); fault = fault.nextSibling())
                // The Fund's texts are shown as text, never as markup.
                lines << QStringLiteral("%1-%2: %3")
                             .arg(Data::xmlPathText(fault, QStringLiteral("tyyp")), Data::xmlPathText(fault, QStringLiteral("kood")),
                                  Data::xmlPathText(fault, QStringLiteral("teade")))
                             .toHtmlEscaped();
            if (!lines.isEmpty())
                errors.insert(number, lines.join(QStringLiteral("<br>")));
            continue;
        }
        // Bills are known by id: of two bills sharing a number each node takes the next one.
        quint32 billId = 0;
        // If ids 11 and 12 share a number, the first node with that number in this reply gets 11
        // and the second gets 12, as 11 is then in `answered`.
        for (quint32 id : byNumber.value(number)) {
            if (!answered.contains(id)) {
                billId = id;
                break;
            }
        }
        // No sent bill is left for this number, so there is nothing to mark.
        if (billId == 0)
            continue;
        answered.insert(billId);
        accepted.append({billId, number, hkId, node.firstChildElement(QStringLiteral("raviarveVastus"))});
    }
    // Each accepted bill is read again, changed and pushed, and read once more: a change counts
    // when that last read shows it (the server applies a push before the reads sent after it).
    // A bill's push and read go out as soon as its first read is in.
    QueryRun reads;
    // One read for each accepted bill and in the same order, so a place below accepted.size() is
    // also the index into `accepted`.
    for (const Accepted &bill : qAsConst(accepted)) {
        Data::Request one = query;
        one.setParameter(QStringLiteral("billId"), QVariant(uint(bill.billId)));
        reads.add(one, 30000);
    }
    // The first refusal ends the transmission; without one the Fund gets the next batch now,
    // and checks it while these bills are read and marked.
    const QString ssidText = response.parameter(QStringLiteral("ssid")).toString();
    const bool test = ssidText == QLatin1String("true");
    // Must be read before sendNextBatch takes bills off the queue. Read afterwards, it would call
    // this batch the last one as soon as the next had emptied the queue.
    const bool lastBatch = m_rtaQueue->isEmpty();
    const bool goOn = errors.isEmpty() && !lastBatch;
    if (goOn)
        sendNextBatch(ssidText.toUtf8(), false);
    // From here until the method is left, receivedResponse holds back the answer to the batch just
    // sent.
    const QScopedValueRollback<bool> marking(m_markingBatch, true);
    Socket *socket = Socket::instance();
    QList<int> pushed; // the accepted bills whose confirming reads follow the first reads
    // Puts the Fund's decision on a freshly read bill and pushes it. False means that the read
    // gave no usable bill or the push did not go out; true says only that it was sent, which is
    // why a confirming read follows.
    const auto applyAnswer = [&](const Accepted &sent, const Data::Response &found) {
        const Data::BillList bills = found.data().value<Data::BillList>();
        if (found.status() != Data::StatusSuccess || bills.size() != 1 || bills.first().billId() != sent.billId
            || bills.first().patient().id() == 0)
            return false;
        Data::Bill bill = bills.first();
        Data::BillStatus status(sent.billId, 7);
        status.setType(0);
        bill.setStatus(status);
        Data::StringMap parameters = bill.parameters();
        parameters.insert(QStringLiteral("xtee"), QStringLiteral("1"));
        parameters.insert(QStringLiteral("HKID"), sent.hkId);
        bill.setParameters(parameters);
        bool numeric = false;
        // A missing or unreadable sum counts as 0 and is then treated like a sum of 0 from the
        // Fund.
        double fundSum = Data::xmlPathText(sent.reply, QStringLiteral("arveSummad/arveSumma")).toDouble(&numeric);
        if (!numeric)
            fundSum = 0;
        // When the sums agree, the bill's sum and rows stay as they are. Otherwise the Fund's sum
        // replaces ours and the rows get the Fund's coefficient.
        if (!fundSumsEqual(fundSum, bill.billSum())) {
            bill.setBillSum(fundSum);
            // Stays 1 unless the first coefficient in the reply is of the kind ZLKF; later ones
            // are not looked at. A value of 1.2 is written to every row as "1.20".
            double coefficient = 1.0;
            const QDomNode first = sent.reply.firstChildElement(QStringLiteral("lepinguKoefitsiendid")).firstChild();
            if (!first.isNull() && Data::xmlPathText(first, QStringLiteral("koefitsiendiLiik")) == QLatin1String("ZLKF"))
                coefficient = Data::xmlPathText(first, QStringLiteral("koefitsiendiVaartus")).toDouble();
            Data::BillRowList rows = bill.rows();
            for (Data::BillRow &row : rows) {
                row.setMultiplier2(QByteArray::number(coefficient, 'f', 2));
                // With a Fund sum of nothing the rows must not add up to something either, so
                // their prices go to 0 too.
                if (qAbs(fundSum) <= 1e-12)
                    row.setPrice(0);
            }
            bill.setRows(rows);
        }
        return socket && socket->write(Data::Response(Data::BillType, QVariant::fromValue(bill)).toVariant());
    };
    // The run hands the answers on in the order asked, every first read before any confirming
    // one, so the bills not updated are named in the order they always were.
    const bool waited = reads.run(this, [&](int place, const Data::Response &answer) {
        if (place < accepted.size()) {
            const Accepted &sent = accepted.at(place);
            if (!applyAnswer(sent, answer)) {
                // Without a push there is nothing to confirm, so the bill is named at once and no
                // second read is asked for.
                notUpdated << sent.number;
                return;
            }
            Data::Request reread(Data::BillListType, QString());
            reread.setParameter(QStringLiteral("billId"), QVariant(uint(sent.billId)));
            // Added while the run is going, and after the push went out on the same socket. The
            // run reaches it once all first reads are done.
            reads.add(reread, BillChanges::ConfirmTimeoutMs);
            pushed << place;
            return;
        }
        // Confirming reads follow the first ones without gaps. With three accepted bills of which
        // the second failed, pushed is 0, 2 and the confirming places are 3 and 4: place 4 gives
        // pushed.at(1) = 2, the third bill.
        const Accepted &sent = accepted.at(pushed.at(place - accepted.size()));
        const Data::BillList now = answer.data().value<Data::BillList>();
        // The Fund's id is compared as well as the status, so a bill that already had this status
        // from before does not pass for one updated now.
        if (now.size() != 1 || now.first().status().status() != Data::BillSentToFund || now.first().parameter(QStringLiteral("HKID")) != sent.hkId)
            notUpdated << sent.number;
    });
    if (!waited)
        return;
    if (!notUpdated.isEmpty())
        Notifier::warning(this, QStringLiteral("Arvete edastamine"),
                          QStringLiteral("Tervisekassa kinnitatud arveid ei õnnestunud uuendada:\n%1").arg(notUpdated.join(QLatin1Char('\n'))));
    if (!errors.isEmpty()) {
        QStringList entries;
        // The number is escaped here, the fault lines were escaped when gathered. Escaping the
        // value again would show its line breaks as text.
        for (auto it = errors.cbegin(); it != errors.cend(); ++it)
            entries << QStringLiteral("<b>%1</b><br>%2").arg(it.key().toHtmlEscaped(), it.value());
        const QString html = entries.join(QStringLiteral("<br><br>"));
        QTextEdit text;
        text.setObjectName(QStringLiteral("refusedBills"));
        text.setReadOnly(true);
        text.setMinimumSize(700, 500);
        text.setHtml(html);
        Questions::askWith(this, QMessageBox::Warning, QStringLiteral("Arvete edastamine"), QStringLiteral("Vigased arved:"), &text,
                           QMessageBox::Ok);
    }
    // Said once, after the last batch. A batch with faults to show stops the transmission, so
    // getting this far means the earlier batches had none either.
    if (test && errors.isEmpty() && lastBatch)
        Notifier::information(nullptr, QStringLiteral("Arvete edastamine"), QStringLiteral("Vigaseid arveid ei leitud!"));
    // The next batch is already under way and needs the dialog, the bill list and the queue, so
    // the clearing below waits for the end of the transmission.
    if (goOn)
        return;
    m_xteeDialog->hide();
    m_rtaBills.clear();
    m_rtaQueue->clear();
    // A real transmission changed the status of bills, so the list is loaded again. After a test
    // run it stays as it is.
    if (!test)
        on_filterButton_clicked();
}
