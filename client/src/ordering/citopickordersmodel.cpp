/*
 * Loads the orders of a period and then their invoices in two chained requests and serves them as
 * a flat table. fetchMore shows a loading row and asks for the orders; receivePickOrders replaces
 * that row with the orders and asks for the invoices, and receiveInvoices copies the PDF links
 * into the matching rows and ends the load. The pending hash names the one answer that is awaited,
 * and the timer started by fetchMore keeps running across both steps. resetRows breaks off the
 * chain by clearing both.
 */
#include "client/src/ordering/citopickordersmodel.h"
#include "client/src/ordering/citotexts.h"
#include "client/src/kit/badge.h"
#include "client/src/kit/kitresources.h"
#include "client/src/ordering/citobasketmanager.h"
#include "client/src/ordering/citocontext.h"
#include "data/stream/requesttype.h"

#include <QIcon>
#include <QUrl>

static void initBadgeIcons()
{
    // The area libraries are static: their icons load only once asked for.
    Q_INIT_RESOURCE(idcard);
    initKitResources();
    Q_INIT_RESOURCE(ordering);
}

namespace {
// A medicine order carries its own PDF (or is signed already): its sums and payment date are
// not the order's to show.
bool isMedicineOrder(const Data::Cito::DocumentHeader &header)
{
    return !header.pdfContent().isEmpty() || header.isSigned();
}

// Only web links of the supplier are offered; any other scheme could start a local program.
bool isWebLink(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

Data::Request periodRequest(int type, const QDate &from, const QDate &to)
{
    Data::Request request(type);
    request.setParameter(QStringLiteral("from"), from);
    request.setParameter(QStringLiteral("to"), to);
    return request;
}
} // namespace

CitoPickOrdersModel::CitoPickOrdersModel(CitoContext *context, QObject *parent) : QAbstractItemModel(parent), m_context(context)
{
    initBadgeIcons();
    connect(context, &CitoContext::resetRequested, this, &CitoPickOrdersModel::clear);
    connect(context->basketManager(), &CitoBasketManager::confirmed, this, &CitoPickOrdersModel::clear);
}

CitoPickOrdersModel::~CitoPickOrdersModel() = default;

QModelIndex CitoPickOrdersModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    // No pointer is stored: a row is known by its position alone, and the position just past
    // m_rows is the loading row.
    return createIndex(row, column);
}

QModelIndex CitoPickOrdersModel::parent(const QModelIndex &) const
{
    return {};
}

int CitoPickOrdersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size() + (m_loading ? 1 : 0);
}

int CitoPickOrdersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QUrl CitoPickOrdersModel::programLink(const QString &authority, const QString &documentId)
{
    const QString encoded = QString::fromLatin1(documentId.toUtf8().toPercentEncoding());
    // Both values go in with a single arg call, so the percent signs of the encoded id are not
    // taken for place markers. The id A/1, for example, is written as A%2F1.
    return QUrl(QStringLiteral("x-zuvelo://%1/?%2").arg(authority, encoded), QUrl::StrictMode);
}

QVariant CitoPickOrdersModel::badges(const Data::Cito::DocumentHeader &header) const
{
    // The icons are built on the first call and kept; by then the constructor has registered the
    // resources they are read from.
    static const QIcon pdf(QStringLiteral(":/images/images/pdfIcon.png"));
    static const QIcon contract(QStringLiteral(":/images/images/contract_32x32.png"));
    static const QIcon certificate(QStringLiteral(":/images/images/document_certificate_32x32.png"));
    BadgeList list;
    if (!header.pdfUrl().isEmpty()) {
        const QUrl url(header.pdfUrl(), QUrl::TolerantMode);
        // A link that fails the check gets no badge at all. The tooltip speaks of an invoice once
        // the row has an invoice number, otherwise of an order.
        if (isWebLink(url))
            list.append(Badge(pdf, header.invoiceNumber().isEmpty() ? tr("Ava tellimus PDF kujul") : tr("Ava arve PDF kujul"), url));
    }
    if (!header.pdfContent().isEmpty()) {
        list.append(Badge(pdf, tr("Ava tellimus PDF kujul"), programLink(QStringLiteral("pdfcontent.cito.zuvelo"), header.id())));
        if (!header.isSigned())
            list.append(Badge(contract, tr("Allkirjasta tellimus"), programLink(QStringLiteral("sign.cito.zuvelo"), header.id())));
    }
    if (!header.bdocContent().isEmpty())
        list.append(Badge(certificate, tr("Ava allkirjastatud BDOC konteiner"), programLink(QStringLiteral("bdoc.cito.zuvelo"), header.id())));
    return QVariant::fromValue(list);
}

QVariant CitoPickOrdersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Has to come before m_rows.at: with 3 orders and the loading row, rowCount() is 4 and row 3
    // has no header behind it.
    if (index.row() >= m_rows.size())
        return role == Qt::DisplayRole && index.column() == NumberColumn ? QVariant(tr("Andmete laadimine...")) : QVariant();
    const Data::Cito::DocumentHeader &header = m_rows.at(index.row());
    if (role == Qt::UserRole)
        return index.column() == IdColumn ? QVariant::fromValue(header) : QVariant();
    if (role == Badge::BadgeListRole)
        return index.column() == BadgesColumn ? badges(header) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const bool medicine = isMedicineOrder(header);
    switch (index.column()) {
    case IdColumn: return header.id();
    case NumberColumn: return header.number();
    case DateColumn: return CitoTexts::date(header.date());
    case SumColumn: return medicine ? QVariant() : QVariant(QString::number(double(header.sum()), 'f', 2));
    case VatColumn: return medicine ? QVariant() : QVariant(QString::number(double(header.vatSum()), 'f', 2));
    case TotalColumn: return medicine ? QVariant() : QVariant(QString::number(double(header.totalSum()), 'f', 2));
    case PaymentDateColumn: return medicine ? QVariant() : QVariant(CitoTexts::date(header.paymentDate()));
    // The first match wins: an unsigned order with its own PDF asks for a signature even when it
    // has an invoice number. Once signed it shows that number, or without one the plain submitted
    // text.
    case StateColumn:
        if (!header.pdfContent().isEmpty() && !header.isSigned())
            return tr("allkirjasta");
        if (!header.invoiceNumber().isEmpty())
            return tr("arve %1").arg(header.invoiceNumber());
        return tr("esitatud");
    default: return {};
    }
}

QVariant CitoPickOrdersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NumberColumn: return tr("Number");
    case DateColumn: return tr("Kuupäev");
    case SumColumn: return tr("Summa");
    case VatColumn: return tr("Käibemaks");
    case TotalColumn: return tr("Kogusumma");
    case PaymentDateColumn: return tr("Maksekuupäev");
    case StateColumn: return tr("Olek");
    default: return {};
    }
}

bool CitoPickOrdersModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid() || m_loaded)
        return false;
    // The limit of 500000000 ms is nearly six days, so in practice a running timer refuses further
    // fetches, also while the invoices are awaited.
    return !(m_requestTimer.isValid() && m_requestTimer.elapsed() <= RefetchMs);
}

void CitoPickOrdersModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const Data::Request request = periodRequest(Data::CitoPickOrderHeaderListType, m_from, m_to);
    // Skipped when the loading row already stands, so a repeated request does not add a second
    // one. rowCount() rises with m_loading, which is why the flag changes between the begin and
    // end calls.
    if (!m_loading) {
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_loading = true;
        endInsertRows();
    }
    m_requestTimer.start();
    m_pendingHash = request.hash();
    m_context->send(request).then(this, &CitoPickOrdersModel::receivePickOrders);
}

void CitoPickOrdersModel::receivePickOrders(const Data::Response &response)
{
    // resetRows leaves the hash empty; the first test then drops a late answer, even one whose own
    // hash is empty.
    if (m_pendingHash.isEmpty() || response.hash() != m_pendingHash)
        return;
    const Data::Cito::DocumentHeaderList headers = response.data().value<Data::Cito::DocumentHeaderList>();
    if (m_loading) {
        const int row = m_rows.size();
        beginRemoveRows(QModelIndex(), row, row);
        m_loading = false;
        endRemoveRows();
    }
    // For an empty list the last row would come out as first - 1, a range that beginInsertRows
    // does not accept.
    if (!headers.isEmpty()) {
        const int first = m_rows.size();
        beginInsertRows(QModelIndex(), first, first + headers.size() - 1);
        for (const Data::Cito::DocumentHeader &header : headers) {
            m_context->cacheDocumentHeader(header);
            m_rows.append(header);
        }
        endInsertRows();
    }
    // Without orders there is nothing to attach invoices to, so the load ends after one request.
    if (headers.isEmpty()) {
        m_loaded = true;
        m_requestTimer.invalidate();
        m_pendingHash.clear();
        return;
    }
    // The period is still the one the orders were asked for: setPeriod clears the pending hash, so
    // an answer for an earlier period does not get this far.
    const Data::Request invoices = periodRequest(Data::CitoInvoiceHeaderListType, m_from, m_to);
    m_pendingHash = invoices.hash();
    m_context->send(invoices).then(this, &CitoPickOrdersModel::receiveInvoices);
}

void CitoPickOrdersModel::receiveInvoices(const Data::Response &response)
{
    if (m_pendingHash.isEmpty() || response.hash() != m_pendingHash)
        return;
    const Data::Cito::DocumentHeaderList invoices = response.data().value<Data::Cito::DocumentHeaderList>();
    if (!invoices.isEmpty()) {
        beginResetModel();
        for (const Data::Cito::DocumentHeader &invoice : invoices) {
            // The loop does not stop at a match, because several orders can carry the same invoice
            // number. A row with invoice number 17 gets the PDF link of invoice 17, from which
            // badges() makes its invoice badge.
            for (Data::Cito::DocumentHeader &row : m_rows) {
                if (row.invoiceNumber() == invoice.number()) {
                    row.setMatchedInvoiceNumber(invoice.number());
                    row.setPdfUrl(invoice.pdfUrl());
                }
            }
        }
        endResetModel();
    }
    // Up to this point it is the running timer, not m_loaded, that keeps a view from fetching
    // again while the reset is signalled.
    m_loaded = true;
    m_requestTimer.invalidate();
    m_pendingHash.clear();
}

void CitoPickOrdersModel::resetRows()
{
    beginResetModel();
    m_rows.clear();
    m_loading = false;
    m_requestTimer.invalidate();
    m_pendingHash.clear();
    m_loaded = false;
    endResetModel();
}

void CitoPickOrdersModel::clear()
{
    resetRows();
}

// Sends nothing itself; the rows of the new period load when a view next calls fetchMore.
void CitoPickOrdersModel::setPeriod(const QDate &from, const QDate &to)
{
    resetRows();
    m_from = from;
    m_to = to;
}
