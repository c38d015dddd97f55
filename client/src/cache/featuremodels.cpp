#include "client/src/cache/featuremodels.h"

#include "data/core/enumtexts.h"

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

Data::DocumentList DocumentsModel::documents(int kind) const
{
    if (kind == -1)
        return m_documents;
    Data::DocumentList chosen;
    for (const Data::Document &document : m_documents) {
        if (document.type() == kind)
            chosen << document;
    }
    return chosen;
}

bool DocumentsModel::hasType(int kind) const
{
    for (const Data::Document &document : m_documents) {
        if (document.type() == kind)
            return true;
    }
    return false;
}

int DocumentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_documents.size();
}

int DocumentsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant DocumentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_documents.size() || index.column() > 3)
        return QVariant();
    const Data::Document &document = m_documents.at(index.row());
    if (role == Qt::UserRole)
        return QVariant::fromValue(document);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (index.column()) {
    case 0: return document.id();
    case 1: return role == Qt::DisplayRole ? QVariant(Data::documentTypeText(document.type())) : QVariant(int(document.type()));
    case 2: return document.titleText();
    default: return document.text();
    }
}

QVariant DocumentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("ID");
    case 1: return tr("Tüüp");
    case 2: return tr("Nimi");
    case 3: return tr("Tekst");
    default: return QVariant();
    }
}

bool DocumentsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::UserRole || !index.isValid() || index.row() >= m_documents.size())
        return false;
    m_documents[index.row()] = value.canConvert<Data::Document>() ? value.value<Data::Document>() : Data::Document();
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 3));
    return true;
}

bool DocumentsModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > m_documents.size() || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        Data::Document document;
        document.setTitle(tr("Pealkiri"));
        m_documents.insert(row, document);
    }
    endInsertRows();
    return true;
}

bool DocumentsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_documents.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_documents.removeAt(row);
    endRemoveRows();
    return true;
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
