#include "client/src/cache/featuremodels.h"

#include <QSqlQuery>

namespace {

// The HKType of the code in the master price list; -1 when it is not there.
int masterHkType(const QByteArray &code)
{
    if (code.isEmpty() || code == "0")
        return -1;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT p.HKType FROM PriceList p JOIN PriceListClinic c ON c.code = p.code "
                                 "WHERE p.code = ? AND c.masterId = 0 AND c.clinicId = 0 LIMIT 1"));
    query.bindValue(0, QString::fromUtf8(code));
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return -1;
}

} // namespace

DocumentsModel::DocumentsModel(const Data::DocumentList &documents, QObject *parent)
    : QAbstractTableModel(parent), m_documents(documents)
{
}

void DocumentsModel::setDocuments(const Data::DocumentList &documents)
{
    beginResetModel();
    m_documents = documents;
    endResetModel();
}

int DocumentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_documents.size();
}

int DocumentsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant DocumentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_documents.size())
        return QVariant();
    const Data::Document &document = m_documents.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return document.titleText();
    if (role == Qt::UserRole)
        return QVariant::fromValue(document);
    return QVariant();
}

PriceListVisitModel::PriceListVisitModel(QObject *parent) : QObject(parent) {}

QByteArray PriceListVisitModel::hkSubCode(const QByteArray &code) const
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT p.subCode FROM PriceList p JOIN PriceListClinic c ON c.code = p.code "
                                 "WHERE p.code = ? AND c.masterId = 0 AND c.clinicId > 0 AND p.subCode IS NOT NULL LIMIT 1"));
    query.bindValue(0, QString::fromUtf8(code));
    if (!query.exec() || !query.next())
        return QByteArray();
    const QByteArray subCode = query.value(0).toString().toUtf8();
    return masterHkType(subCode) == 5 ? subCode : QByteArray();
}

bool PriceListVisitModel::isHkPriceCode(const QByteArray &code) const
{
    const int type = masterHkType(code);
    return type >= 0 && type <= 3;
}

bool PriceListVisitModel::hasHkTypeBit2(const QByteArray &code) const
{
    const int type = masterHkType(code);
    return type >= 0 && (type & 2);
}

bool PriceListVisitModel::hasHkTypeBits1Or4(const QByteArray &code) const
{
    const int type = masterHkType(code);
    return type >= 0 && (type & (1 | 4));
}

HPAppReasonModel::HPAppReasonModel(bool durationEditable, QObject *parent)
    : QSqlTableModel(parent), m_durationEditable(durationEditable)
{
    setTable(QStringLiteral("hpAppReasons"));
    select();
}

Qt::ItemFlags HPAppReasonModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_durationEditable && index.column() == 6)
        return Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
