/*
 * Shows and edits the canals of one tooth as a table with a column per canal, on a copy of the
 * tooth's side actions. setTooth() takes the copy and reads the canals that belong to the tooth's
 * type; data() and setData() then translate between the stored bytes and the text the user sees.
 * Edits stay in the copy, which isModified() compares with the tooth and values() hands out. The
 * delegate limits typing to the texts that setData() can store.
 */
#include "client/src/chart/endomodel.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlQuery>

namespace {

// Packs both numbers as the tooth's own map does, so its entries can be looked up directly: group
// 62, side 10 gives 62 * 256 + 10 = 15882.
quint16 key(quint8 group, quint8 side)
{
    return quint16(group << 8 | side);
}

// The side that holds a canal's decimal digits.
quint8 decimalSide(quint8 side)
{
    // Side 110 keeps its decimals at side 10; the mask wraps a side below 100, so 50 leads to 206.
    return quint8((side - 100) & 0xff);
}

QString lengthText(quint8 whole, quint8 decimals)
{
    // Nothing entered and a plain 0 both show as empty text, while 0 with decimals 5 shows as
    // "0,5".
    if (decimals == 0)
        return whole ? QString::number(whole) : QString();
    return QStringLiteral("%1,%2").arg(whole).arg(decimals);
}

} // namespace

EndoModel::EndoModel(QObject *parent) : QAbstractTableModel(parent) {}

EndoModel::~EndoModel() = default;

void EndoModel::setTooth(Data::Tooth *tooth)
{
    beginResetModel();
    m_tooth = tooth;
    m_values.clear();
    m_canalNames.clear();
    m_canalSides.clear();
    if (tooth && !tooth->isDeciduous()) {
        m_values = tooth->sideActions();
        // The canals depend on the type in group 61 as it is now; after a change of type the
        // columns follow only when setTooth() is called again. A failed query leaves the table
        // without columns.
        QSqlQuery query;
        query.prepare(
            QStringLiteral("SELECT rootCharId,rootSideId FROM toothTypes_canals WHERE toothId = ? AND toothTypeId = ?"));
        query.addBindValue(tooth->rightSideToothId());
        query.addBindValue(tooth->groupAction(61));
        if (query.exec()) {
            while (query.next()) {
                m_canalNames << query.value(0).toString();
                m_canalSides << quint8(query.value(1).toUInt());
            }
        }
    }
    endResetModel();
}

quint8 EndoModel::value(quint8 group, quint8 side) const
{
    return m_values.value(key(group, side), 0);
}

void EndoModel::setValue(quint8 group, quint8 side, quint8 value)
{
    m_values.insert(key(group, side), value);
}

bool EndoModel::isModified() const
{
    return m_tooth && m_values != m_tooth->sideActions();
}

int EndoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

int EndoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_canalSides.size();
}

bool EndoModel::inside(const QModelIndex &index) const
{
    return m_tooth && index.isValid() && index.row() >= 0 && index.row() < 2 && index.column() >= 0
           && index.column() < m_canalSides.size();
}

QVariant EndoModel::data(const QModelIndex &index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !inside(index))
        return QVariant();
    const quint8 side = m_canalSides.at(index.column());
    if (index.row() == 0)
        return lengthText(value(62, side), value(62, decimalSide(side)));
    // Lengths end at 200, which leaves the values above free for file codes: 203 reads as F3, 207
    // as S2, 208 as SX and 210 as D2. Decimals are not looked at for a code.
    const quint8 h = value(63, side);
    if (h >= 201 && h <= 205)
        return QStringLiteral("F%1").arg(h - 200);
    if (h >= 206 && h <= 207)
        return QStringLiteral("S%1").arg(h - 205);
    if (h == 208)
        return QStringLiteral("SX");
    if (h >= 209 && h <= 211)
        return QStringLiteral("D%1").arg(h - 208);
    return lengthText(h, value(63, decimalSide(side)));
}

bool EndoModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !inside(index))
        return false;
    const QString text = value.toString();
    // Comma and point both separate the decimals: "21.5" has no comma, is split at the point and
    // stored as 21 and 5. Empty text gives 0 for both parts, which clears the entry.
    QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2)
        parts = text.split(QLatin1Char('.'));
    const auto part = [&parts](int i) { return i < parts.size() ? quint8(parts.at(i).toInt() % 256) : quint8(0); };
    const quint8 side = m_canalSides.at(index.column());
    if (index.row() == 0) {
        setValue(62, side, part(0));
        setValue(62, decimalSide(side), part(1));
    } else {
        const QString upper = text.toUpper();
        const int number = upper.mid(1).toInt();
        // SX has to be tested before the general S: its "X" would count as number 0 and store 205,
        // which data() shows as F5.
        if (upper.startsWith(QLatin1Char('F')))
            setValue(63, side, quint8(200 + number));
        else if (upper == QLatin1String("SX"))
            setValue(63, side, 208);
        else if (upper.startsWith(QLatin1Char('S')))
            setValue(63, side, quint8(205 + number));
        else if (upper.startsWith(QLatin1Char('D')))
            setValue(63, side, quint8(208 + number));
        else {
            setValue(63, side, part(0));
            setValue(63, decimalSide(side), part(1));
        }
    }
    emit dataChanged(index, index);
    return true;
}

QVariant EndoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_canalNames.size() ? m_canalNames.at(section) : QString();
    if (section == 0)
        return tr("Pikkus");
    if (section == 1)
        return tr("Laiendus");
    return QVariant();
}

Qt::ItemFlags EndoModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QAbstractTableModel::flags(index);
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QString EndoDelegate::pattern(int row)
{
    // Two decimals may not begin with 0, because they are stored as a plain number: "05" would
    // come back as 5.
    QString pattern = QStringLiteral("(([0-9]|[1-9][0-9]|1[0-9][0-9]|200)([,.][0-9]|[,.][1-9][0-9])?)");
    if (row == 1)
        pattern += QStringLiteral("|([fF][1-5]|[sS][1-2]|[sS][xX]|[dD][1-3])");
    return pattern;
}

QWidget *EndoDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern(index.row())));
        // The line edit is the validator's parent and deletes it together with itself.
        line->setValidator(new QRegularExpressionValidator(whole, line));
    }
    return editor;
}
