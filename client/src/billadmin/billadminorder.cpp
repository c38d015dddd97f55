// The Fund's summary bills of the benefits it pays directly: the benefit summary bills of a
// period shown as a tree, or a provisional prosthetics summary bill kept as a package of
// status 4. Asked over X-tee, or signed with the ID card.

#include "client/src/billadmin/billadmindialog.h"

#include "client/src/bills/billchanges.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/ehealth/fundsigning.h"
#include "client/src/ehealth/hkproteesorder.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/core/enumtexts.h"
#include "data/core/money.h"
#include "data/core/xmlpath.h"
#include "data/records/healthfund.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QDateEdit>
#include <QDomDocument>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// The body of a Fund answer: the first "keha", else the first "response".
QDomElement orderAnswerBody(const QDomDocument &document, bool *found)
{
    // Tag names are compared in full, prefix included, over the whole document, so "keha" is found
    // at any depth but "x:keha" is not. The second name is tried only when the first gives
    // nothing.
    QDomNodeList bodies = document.elementsByTagName(QStringLiteral("keha"));
    if (bodies.isEmpty())
        bodies = document.elementsByTagName(QStringLiteral("response"));
    *found = !bodies.isEmpty();
    // On an empty list item(0) is a null node and the result a null element. The caller therefore
    // tests found first, which lets it tell a missing body from an unusable one.
    return bodies.item(0).toElement();
}

} // namespace

// Takes the tree path: the answer is only shown, and no package is saved.
void BillAdminDialog::on_btnHKOrderRavi_clicked()
{
    on_btnHKOrder_clicked(true);
}

// Takes the package path: the answer ends as one package pushed through BillChanges.
void BillAdminDialog::on_btnHKOrder_clicked()
{
    on_btnHKOrder_clicked(false);
}

// Both orders share the route from the dialog to the parsed answer; ravi picks the dialog variant,
// the title and what is done with the body. The direct X-tee route needs one call. The other route
// needs two: the first returns a challenge, the second sends its signature back. Each failure ends
// the method early, before any package is pushed or any tree replaced.
void BillAdminDialog::on_btnHKOrder_clicked(bool ravi)
{
    const QString title = ravi ? QStringLiteral("Hüvitise koondarvete laadimine") : QStringLiteral("Proteesi koondarve koostamine");
    HKProteesOrder dialog(ravi, this);
    QVariantMap choice;
    // A false result ends the order before the wait label exists and before anything is sent.
    if (!runQueryDialog(&dialog, &choice))
        return;
    auto *wait = new QLabel(QStringLiteral("%1.\nPalun oodake...").arg(title), this);
    wait->setObjectName(QStringLiteral("orderWait"));
    wait->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray; font-size: 14px; padding-left: 20px;"));
    wait->resize(250, 70);
    wait->move((width() - 250) / 2, 200);
    wait->show();
    // The label is deleted on every return below, so no exit has to remember it. It also stays up
    // behind the PIN prompt and the warnings, because those run before the method returns.
    const auto dropWait = qScopeGuard([wait] { delete wait; });
    const auto warn = [this, &title](const QString &text) { Notifier::warning(this, title, text); };

    Data::Clinic clinic = Model::issuerClinic();
    const quint16 key = quint16(choice.value(QStringLiteral("clinic")).toUInt());
    // The clinic picked in the dialog counts only when the Clinics/locked setting is on. It must
    // also be known and have a registration number, since that number is what the request carries;
    // otherwise the issuer clinic stays.
    if (Socket::value("Clinics/locked", Data::FirmLevel, false).toBool() && key != 0 && key != clinic.id()) {
        const Data::Clinic chosen = ClinicListModel::clinic(key);
        if (chosen.id() != 0 && !chosen.regNo().isEmpty())
            clinic = chosen;
    }
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    const bool direct = MispXteeDialog::directXteeMode();
    Data::Request request(direct ? Data::XteeType : Data::MISPType, QString());
    const XteeSession &session = XteeSession::installed();
    // Without the direct route the request has to be signed, so the session must have been opened
    // with the ID card: its certificate goes out now and its signer is used on the challenge
    // below.
    if (!direct) {
        if (session.authType() != Data::IdCardAuthMethod) {
            warn(QStringLiteral("Zuvelo programmi tuleb siseneda ID kaardiga!"));
            return;
        }
        request.setParameter(QStringLiteral("cert"), QVariant(session.signerCertificate()));
    }
    request.setParameter(QStringLiteral("action"), QVariant(9));
    // The two routes read the clinic under different parameter names. Both get the registration
    // number, while the saved package below keeps the clinic's id.
    request.setParameter(direct ? QStringLiteral("clinic2") : QStringLiteral("clinic"), QVariant(clinic.regNo()));
    request.setParameter(QStringLiteral("list"), QStringLiteral("HKorder"));
    // The dialog's answers are passed on under the same keys, so a key renamed in the dialog must
    // be renamed here as well.
    for (const char *name : {"dateType", "dateFrom", "dateTo", "orderType"})
        request.setParameter(QLatin1String(name), choice.value(QLatin1String(name)));
    Data::Response answer = socket->call(this, request, 180000);
    if (!direct) {
        const QByteArray challenge = QByteArray::fromBase64(answer.data().toByteArray());
        // In this first answer the data is the base64 challenge on success and the message text on
        // failure, which is why the warning shows it as it came.
        if (answer.status() == Data::StatusFailed || answer.data().toByteArray().isEmpty()) {
            warn(QStringLiteral("Ebaõnnestus!\n%1").arg(answer.data().toString()));
            return;
        }
        QString pin = session.askPin(this, title);
        // An empty PIN counts as giving up and ends the order without a warning.
        if (pin.isEmpty())
            return;
        const FundSignature signature = signFundChallenge(session.signer(), pin, challenge, session.signerCertificate());
        // The PIN is wiped straight after its only use, ahead of the error check, so the failing
        // path does not leave it behind either.
        wipeText(pin);
        if (signature.signature.isEmpty()) {
            warn(signature.error);
            return;
        }
        // The same request is sent again: setting action replaces 9 with 2 and value adds the
        // signature, while the certificate, clinic and period from the first call stay in place.
        request.setParameter(QStringLiteral("action"), QVariant(2));
        request.setParameter(QStringLiteral("value"), QVariant(signature.signature.toBase64()));
        answer = socket->call(this, request, 60000);
    }
    const QString dataText = answer.data().toString();
    // From here both routes are alike. A good answer has empty data and carries its XML in the
    // content parameter, so any text in data is taken as an error message, even when the status is
    // success.
    if (!dataText.isEmpty() || answer.status() != Data::StatusSuccess) {
        warn(QStringLiteral("Viga koondarve koostamisel:\n\n%1").arg(dataText));
        return;
    }
    QDomDocument document;
    if (!document.setContent(answer.parameter(QStringLiteral("content")).toByteArray())) {
        warn(QStringLiteral("Viga koondarve vastuse töötlemisel!"));
        return;
    }
    bool found = false;
    const QDomElement body = orderAnswerBody(document, &found);
    if (!found) {
        warn(QStringLiteral("Viga koondarve vastuse töötlemisel!\n\nPuudub element \"keha\"."));
        return;
    }
    if (body.isNull()) {
        warn(QStringLiteral("Viga koondarve vastuse töötlemisel!\n\nElement \"keha\" on NULL."));
        return;
    }
    // This branch always returns, so everything after it serves only the tree. The package is
    // filled step by step but pushed at the very end, so an answer lacking a required element
    // saves nothing.
    if (!ravi) {
        Data::HKPackage package;
        package.setHKCode(Socket::value("Bills/HKPack", Data::FirmLevel, QByteArray()).toByteArray());
        package.setDateCreated(Socket::dateTime().date());
        package.setDateFrom(choice.value(QStringLiteral("dateFrom")).toDate());
        package.setDateTo(choice.value(QStringLiteral("dateTo")).toDate());
        Data::HKPackageStatus status;
        status.setStatus(Data::HKPackageStatus::ProstheticsSummary);
        package.setStatus(status);
        // Only direct children of the body are looked at. A missing mustandi_id is reported as no
        // bills found, unlike the other missing elements, which are named in their warnings.
        const QDomElement id = body.firstChildElement(QStringLiteral("mustandi_id"));
        if (id.isNull()) {
            warn(QStringLiteral("Viga koondarve vastuse töötlemisel!\n\nÜhtegi arvet ei leitud."));
            return;
        }
        const QDomElement sum = body.firstChildElement(QStringLiteral("mustandi_summa"));
        if (sum.isNull()) {
            warn(QStringLiteral("Viga koondarve vastuse töötlemisel!\n\nPuudub element \"mustandi_summa\"."));
            return;
        }
        package.setTotal(sum.text().trimmed().toDouble());
        const QDomElement documents = body.firstChildElement(QStringLiteral("alusdokumendid"));
        if (documents.isNull()) {
            warn(QStringLiteral("Viga koondarve vastuse töötlemisel!\n\nPuudub element \"alusdokumendid\"."));
            return;
        }
        const QDomNodeList items = documents.elementsByTagName(QStringLiteral("item"));
        if (items.isEmpty()) {
            warn(QStringLiteral("Viga koondarve vastuse töötlemisel!\n\nElement \"alusdokumendid\" on tühi."));
            return;
        }
        QStringList lines;
        for (int i = 0; i < items.size(); ++i) {
            const QDomElement number = items.item(i).firstChildElement(QStringLiteral("alusdokumendi_number"));
            const QDomElement amount = items.item(i).firstChildElement(QStringLiteral("alusdokumendi_summa"));
            // An item lacking its number or its amount is left out, so cnt can be smaller than the
            // number of items: three items, one of them without an amount, give two lines and cnt
            // "2".
            if (!number.isNull() && !amount.isNull())
                lines << number.text() + QLatin1Char('\t') + amount.text();
        }
        // The lines are sorted as text, so a document numbered 10 comes before one numbered 9.
        lines.sort();
        // The package's own parameters are taken and extended, so entries already there survive
        // the write back.
        Data::StringMap parameters = package.parameters();
        parameters.insert(QStringLiteral("clinic"), QString::number(clinic.id()));
        parameters.insert(QStringLiteral("id"), id.text());
        parameters.insert(QStringLiteral("cnt"), QString::number(lines.size()));
        package.setParameters(parameters);
        QListWidget list;
        list.setObjectName(QStringLiteral("baseDocuments"));
        list.addItems(lines);
        // This box only informs: it has a single OK button and its result is not used, so the
        // package is pushed after it closes, however it was closed.
        Questions::askWith(this, QMessageBox::NoIcon, title,
                           QStringLiteral("Arvete summa: %1\nKoondarve id: %2").arg(Money::amountText(package.total()), id.text()),
                           &list, QMessageBox::Ok);
        // The package lists are refreshed only when the push reports success.
        if (BillChanges::push(this, Data::HKPackageType, QVariant::fromValue(package)))
            refreshPackages();
        return;
    }
    // A missing "arved" gives a null element whose first child is null too, so this one test
    // covers both a missing and an empty list.
    const QDomNode first = body.firstChildElement(QStringLiteral("arved")).firstChild();
    if (first.isNull()) {
        warn(QStringLiteral("Viga koondarve vastuse töötlemisel!\n\nÜhtegi arvet ei leitud."));
        return;
    }
    // Both maps share the summary number as key. QMap keeps keys in order, so the summaries come
    // out sorted as text whatever order the bills arrived in.
    QMap<QString, QStringList> billsBySummary;
    QMap<QString, qint64> sums;
    qint64 totalCents = 0;
    int count = 0;
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        const bool cancelled = Data::xmlPathText(node, QStringLiteral("arve_tyhistatud")) == QLatin1String("true");
        const QString summary = Data::xmlPathText(node, QStringLiteral("koondarve_number"));
        // Amounts are added as whole cents, so long sums gather no floating point error. Text that
        // is not a number counts as 0.
        const qint64 cents = Money::toCents(Data::xmlPathText(node, QStringLiteral("hyv_summa")).toDouble());
        const QDate date = QDate::fromString(Data::xmlPathText(node, QStringLiteral("arve_kuupaev")), QStringLiteral("yyyy-MM-dd"));
        // The four cells are kept as one tab-separated line and split again when the tree is
        // built, so no field may contain a tab. An unreadable date becomes an empty cell.
        billsBySummary[summary] << QStringList{Data::xmlPathText(node, QStringLiteral("arve_number")),
                                               date.toString(QStringLiteral("dd.MM.yyyy")), Money::text(cents),
                                               cancelled ? QStringLiteral("tühistatud") : QString()}
                                       .join(QLatin1Char('\t'));
        // A cancelled bill is listed with its amount but adds nothing to the sums. Bills of 100.00
        // and a cancelled 40.00 give a count of 2 and a total of 10000 cents.
        sums[summary] += cancelled ? 0 : cents;
        totalCents += cancelled ? 0 : cents;
        ++count;
    }
    if (auto *rows = findChild<QLabel *>(QStringLiteral("HKPackageRows_5")))
        rows->setText(QString::number(count));
    if (auto *total = findChild<QLabel *>(QStringLiteral("HKPackageTotal_5")))
        total->setText(Money::text(totalCents));
    auto *view = findChild<QTreeView *>(QStringLiteral("HKPackageView_5"));
    // The labels are already set by now; without the view no model is created, so nothing is left
    // over.
    if (!view)
        return;
    auto *tree = new QStandardItemModel(0, 5, view);
    tree->setHorizontalHeaderLabels({QStringLiteral("Koondarve/arve nr"), QStringLiteral("Kuupäev"), QStringLiteral("Summa"),
                                     QString(), QString()});
    // Each summary is a top row with its bills as children. The last column marks the level, "0"
    // for a summary and "1" for a bill.
    for (auto it = billsBySummary.cbegin(); it != billsBySummary.cend(); ++it) {
        QList<QStandardItem *> top{new QStandardItem(it.key()), new QStandardItem(QString()),
                                   new QStandardItem(Money::text(sums.value(it.key()))), new QStandardItem(QString()),
                                   new QStandardItem(QStringLiteral("0"))};
        // Bills are appended from the last to the first, the reverse of their order in the answer.
        for (int i = it.value().size() - 1; i >= 0; --i) {
            // The split keeps empty parts, so a bill that is not cancelled still yields four cells
            // and the level mark lands in the fifth column.
            const QStringList cells = it.value().at(i).split(QLatin1Char('\t'));
            QList<QStandardItem *> row;
            for (const QString &cell : cells)
                row << new QStandardItem(cell);
            row << new QStandardItem(QStringLiteral("1"));
            top.first()->appendRow(row);
        }
        tree->appendRow(top);
    }
    // A view does not delete the model it gives up, so the previous tree is disposed of here,
    // after the view has switched; otherwise each order would leave one more model behind.
    QAbstractItemModel *old = view->model();
    view->setModel(tree);
    if (old && old != tree)
        old->deleteLater();
    view->sortByColumn(4, Qt::DescendingOrder);
    // Expanding comes before the resize so that the width of the first column takes the indented
    // bill numbers into account.
    view->expandAll();
    view->resizeColumnToContents(0);
}
