/*
 * Handles the basket as a whole: refreshing its header, emptying it and submitting it as an order.
 * An accepted order sets off a fixed chain: the confirmation is announced, the header is cleared,
 * the day's documents are checked for missing signatures, a mail with the order goes out and
 * unknown products are offered to the clinic's materials. The mail and the materials work from a
 * copy of the lines taken at submission. The work sits in a private QObject, which also serves as
 * the receiver of the continuations.
 */
#include "client/src/ordering/citobasketmanager.h"
#include "client/src/cache/materialmodel.h"
#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/ordering/citobasketitemsmodel.h"
#include "client/src/ordering/citocontext.h"
#include "data/records/sms.h"
#include "data/stream/requesttype.h"

#include <QDebug>
#include <QSharedPointer>
#include <QSqlError>
#include <QSqlQuery>

class CitoBasketManagerPrivate : public QObject
{
public:
    CitoBasketManagerPrivate(CitoBasketManager *manager, CitoContext *context) : q(manager), context(context) {}

    // Every header change goes through here, so headerChanged follows each one, including the
    // reset to a default header.
    void setHeader(const Data::Cito::BasketHeader &newHeader)
    {
        header = newHeader;
        emit q->headerChanged(header);
    }
    void clearHeader() { setHeader(Data::Cito::BasketHeader()); }
    Data::Cito::BasketItemList basketItems() const;
    void checkDocuments();
    void sendEmail(const Data::Cito::BasketItemList &basket, const QString &userMessage);
    void createMaterials(const Data::Cito::BasketItemList &basket);

    CitoBasketManager *q;
    CitoContext *context;
    Data::Cito::BasketHeader header;

private:
    // State of one pass over an ordered basket, kept alive by the continuations that share it. The
    // field next is the index of the line to take up next; handed counts the materials given to
    // the list for saving.
    struct MaterialRun
    {
        Data::Cito::BasketItemList basket;
        int next = 0;
        int handed = 0;
    };
    void createNextMaterial(const QSharedPointer<MaterialRun> &run);
};

Data::Cito::BasketItemList CitoBasketManagerPrivate::basketItems() const
{
    Data::Cito::BasketItemList items;
    const QAbstractItemModel *model = context->basketItemsModel();
    // Depends on the items model returning the whole record for column 0 under Qt::UserRole; any
    // other column gives an empty value there, which would convert to a default line.
    for (int row = 0; row < model->rowCount(); ++row)
        items.append(model->index(row, 0).data(Qt::UserRole).value<Data::Cito::BasketItem>());
    return items;
}

void CitoBasketManagerPrivate::checkDocuments()
{
    // The local date is used only while the socket has no valid time. The period starts and ends
    // on this day, so documents of earlier days are not asked for.
    const QDate today = Socket::dateTime().isValid() ? Socket::dateTime().date() : QDate::currentDate();
    Data::Request request(Data::CitoPickOrderHeaderListType);
    request.setParameter(QStringLiteral("from"), today);
    request.setParameter(QStringLiteral("to"), today);
    context->request<Data::Cito::DocumentHeaderList>(request).then(this, [this](const Data::Cito::DocumentHeaderList &headers) {
        context->cacheDocumentHeaderList(headers);
        QStringList unsigned_;
        for (const Data::Cito::DocumentHeader &header : headers) {
            // Headers without PDF content are passed over, signed or not. The ids are collected so
            // that one signal carries them all.
            if (!header.pdfContent().isEmpty() && !header.isSigned())
                unsigned_.append(header.id());
        }
        if (!unsigned_.isEmpty())
            emit q->unsignedDocuments(unsigned_);
    });
}

void CitoBasketManagerPrivate::sendEmail(const Data::Cito::BasketItemList &basket, const QString &userMessage)
{
    const Data::Cito::Client client = context->currentClient();
    const QString name = client.name().isEmpty() ? QString::number(client.id()) : client.name();
    const QString sender = Socket::value("Cito/senderEmail", Data::FirmLevel).toString();

    Data::SMS mail;
    mail.setType(1);
    mail.setResult(100);
    mail.setSubject(CitoBasketManager::tr("Kliinik %1 kinnitas tellimuse Zuvelo keskkonnas").arg(name));
    // The supplier's test account gets its confirmations in a mailbox of its own.
    const QByteArray recipientKey = client.name() == QLatin1String("ORVI LAB") ? "Cito/testOrderEmail" : "Cito/orderEmail";
    mail.setSendTo(Socket::value(recipientKey, Data::FirmLevel).toString().toUtf8());
    mail.setFrom(sender.toUtf8());
    // Replies go to the clinic's own address when it has one, otherwise to the configured sender.
    QString replyTo = QString::fromUtf8(Model::billingClinic(quint16(context->clinicId()), false).email());
    if (replyTo.isEmpty())
        replyTo = sender;
    QVariantMap parameters = mail.parameters();
    parameters.insert(QStringLiteral("replyTo"), replyTo);
    mail.setParameters(parameters);

    QStringList lines;
    if (!userMessage.isEmpty())
        lines.append(CitoBasketManager::tr("Kliendi kommentaar:\r\n%1\r\n").arg(userMessage));
    lines.append(CitoBasketManager::tr("Toode - Kogus"));
    for (const Data::Cito::BasketItem &item : basket)
        lines.append(QStringLiteral("%1 - %2").arg(item.name()).arg(item.quantity()));
    mail.setText(lines.join(QStringLiteral("\r\n")));

    // The message's own parameters stay out of its stream form: the reply-to also travels as a
    // parameter of the request.
    Data::Request request(Data::SMSSendType, QVariant::fromValue(mail));
    request.setParameter(QStringLiteral("replyTo"), replyTo);
    // The order is already accepted at this point, and nothing here waits for the outcome of the
    // mail.
    if (Socket *socket = Socket::instance())
        socket->write(request.toVariant());
}

void CitoBasketManagerPrivate::createMaterials(const Data::Cito::BasketItemList &basket)
{
    auto run = QSharedPointer<MaterialRun>::create();
    run->basket = basket;
    createNextMaterial(run);
}

// One line at a time, each step a continuation, so that the GUI thread never waits for the
// product, the group or the save.
void CitoBasketManagerPrivate::createNextMaterial(const QSharedPointer<MaterialRun> &run)
{
    // Ends the pass. The signal comes once, after the last line, and only if something was handed
    // over: 3 lines with 2 new products emit it once, with handed at 2.
    if (run->next >= run->basket.size()) {
        if (run->handed > 0)
            emit q->materialsCreated();
        return;
    }
    // Moving next on before the request means the continuation takes up the following line,
    // whether this one is skipped or saved.
    const Data::Cito::BasketItem item = run->basket.at(run->next++);
    context->product(qint64(item.productId())).then(this, [this, run](const Data::Cito::Product &product) {
        const Data::Cito::ProductGroup group = context->productGroup(product.groupId()).result();
        MaterialModel *materials = Model::instance() ? Model::instance()->materialModel() : nullptr;
        if (!materials)
            qWarning() << "No clinic materials list: ordered products are not added to it";
        // A missing materials list counts as known, which keeps the null pointer from being used
        // further down. A product with an empty code is skipped too, as there is nothing to look
        // it up by.
        const bool known =
            !materials || product.code().isEmpty() || materials->materialByCode(product.code().toUtf8()).id() != 0;
        if (known || group.serviceGroups().isEmpty() || group.hasMmPrefix()) {
            createNextMaterial(run);
            return;
        }
        Data::Material material;
        material.setDescription(product.name());
        material.setCode(product.code().toUtf8());
        material.setCito(true);
        material.setWorkTypes(workTypes(group.serviceGroups()));
        ++run->handed;
        materials->setMaterial(material).then(this, [this, run](const Data::Material &) { createNextMaterial(run); });
    });
}

CitoBasketManager::CitoBasketManager(CitoContext *context, QObject *parent)
    : QObject(parent), d(new CitoBasketManagerPrivate(this, context))
{
}

CitoBasketManager::~CitoBasketManager()
{
    delete d;
}

Data::Cito::BasketHeader CitoBasketManager::header() const
{
    return d->header;
}

// The header is replaced only when the answer comes; until then header() returns the previous one.
void CitoBasketManager::reloadHeader()
{
    d->context->request<Data::Cito::BasketHeader>(
                   Data::Request(Data::CitoBasketHeaderType, QStringLiteral("CitoBasketManager::reloadHeader")))
        .then(d, [this](const Data::Cito::BasketHeader &header) { d->setHeader(header); });
}

Future<Data::Cito::BasketEmptyResponse> CitoBasketManager::emptyBasket()
{
    Data::Request request(Data::CitoBasketType, Data::DeleteAction, QVariant());
    const Future<Data::Cito::BasketEmptyResponse> answer = d->context->request<Data::Cito::BasketEmptyResponse>(request);
    answer.then(d, [this](const Data::Cito::BasketEmptyResponse &) {
        emit emptied();
        d->clearHeader();
    });
    return answer;
}

Future<Data::Cito::BasketSubmitResponse> CitoBasketManager::submit(const QString &userMessage)
{
    Data::Request request(Data::CitoBasketConfirmType);
    request.setParameter(QStringLiteral("userMessage"), QVariant(userMessage));
    const Future<Data::Cito::BasketSubmitResponse> answer = d->context->request<Data::Cito::BasketSubmitResponse>(request);
    // The lines as shown when the user confirmed, not a later state.
    const Data::Cito::BasketItemList basket = d->basketItems();
    answer.then(d, [this, basket, userMessage](const Data::Cito::BasketSubmitResponse &response) {
        // A refused or failed order keeps the basket and sends nothing on: the caller shows why.
        if (!response.ok())
            return;
        // The items model clears its rows on this signal, so reading the lines from it after this
        // point would give an empty order; the steps below use the captured copy.
        emit confirmed();
        d->clearHeader();
        d->checkDocuments();
        d->sendEmail(basket, userMessage);
        d->createMaterials(basket);
    });
    return answer;
}

QSet<quint8> workTypes(const Data::Cito::ProductServiceGroupList &serviceGroups)
{
    QSet<quint8> result;
    // Without groups the condition would read IN (), so the empty set is returned before a query
    // is built.
    if (serviceGroups.isEmpty())
        return result;
    QStringList placeholders;
    for (int i = 0; i < serviceGroups.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    QSqlQuery query;
    // There is one placeholder per group and the codes are bound in the same order: three groups
    // give IN (?,?,?).
    query.prepare(QStringLiteral("SELECT code FROM visitTypes WHERE desc5 IN (%1)").arg(placeholders.join(QLatin1Char(','))));
    for (const Data::Cito::ProductServiceGroup &group : serviceGroups)
        query.addBindValue(group.code());
    if (!query.exec()) {
        // A failed query counts as no work types: the material is still created, with an empty
        // set.
        qWarning() << "Could not query work types for new material" << query.lastError().text();
        return result;
    }
    while (query.next())
        result.insert(quint8(query.value(0).toInt() & 0xff));
    return result;
}
