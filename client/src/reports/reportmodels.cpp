/*
 * Turns report text into item models. The table model splits the text into lines and fields,
 * decodes each cell once while loading, and answers display text, alignment and link from those
 * decoded cells. The reports model builds on it: it swaps ids for names, picks row fonts, and
 * keeps looked-up names until the next load. The tree model uses the same line splitter but groups
 * the rows under their first field. Loading runs inside a model reset, so indexes taken earlier
 * must not be used afterwards. A failed answer becomes a small table of its own, while the tree
 * then keeps what it had.
 */
#include "client/src/reports/reportmodels.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/reports/reportview.h"
#include "data/stream/response.h"

#include <QFont>
#include <QLocale>

namespace {

// The four arrows are neighbouring code points, U+2190 to U+2193; hasCellMarks() relies on that to
// test them as one range.
const QChar LeftMark(0x2190);
const QChar UpMark(0x2191);
const QChar RightMark(0x2192);
const QChar DownMark(0x2193);

// Returns a reference to a static built on first use, so setNameLookups() can replace the function
// for later calls.
ReportsModel::NameLookup &doctorLookup()
{
    static ReportsModel::NameLookup lookup = [](quint32 id) {
        return Model::doctor(quint16(id), false).displayName(false);
    };
    return lookup;
}

ReportsModel::NameLookup &clinicLookup()
{
    static ReportsModel::NameLookup lookup = [](quint32 id) { return ClinicListModel::clinicName(quint16(id)); };
    return lookup;
}

// One scan without a copy, so that a plain cell skips the splitting in decode().
bool hasCellMarks(const QString &raw)
{
    for (const QChar c : raw) {
        if (c.unicode() >= LeftMark.unicode() && c.unicode() <= DownMark.unicode())
            return true;
    }
    return false;
}

// Whether the C locale reads the cell, its blanks left out, as a number. Most cells are words
// or dates: a word is told by its first letter, without a copy or a parse.
bool readsAsNumber(const QString &raw)
{
    // The first character that is no space decides. The letters i and n pass so that spellings
    // such as "inf" and "nan" still reach the parser; an empty cell falls through to the parse,
    // which finds no number.
    for (const QChar c : raw) {
        if (c.isSpace())
            continue;
        const char l = c.toLatin1();
        if (!((l >= '0' && l <= '9') || l == '+' || l == '-' || l == '.' || l == 'i' || l == 'I' || l == 'n'
              || l == 'N'))
            return false;
        break;
    }
    // "1 234.50" is parsed as "1234.50" and counts as a number; the copy is made just for cells
    // that hold a blank.
    bool number = false;
    if (raw.contains(QLatin1Char(' ')))
        QLocale::c().toDouble(QString(raw).remove(QLatin1Char(' ')), &number);
    else
        QLocale::c().toDouble(raw, &number);
    return number;
}

} // namespace

// Splits at commas that have no backslash right before them: "a\,b,c" gives "a,b" and "c". The
// result holds at least one field, even for an empty line, and the tree's takeFirst() depends on
// that.
QStringList reportLineFields(const QString &line)
{
    QStringList fields;
    int start = 0;
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char(',') && (i == 0 || line.at(i - 1) != QLatin1Char('\\'))) {
            fields << line.mid(start, i - start);
            start = i + 1;
        }
    }
    // What follows the last comma is a field too, even when empty: "a," gives "a" and "".
    fields << line.mid(start);
    // Unescaping waits until the line is split; done earlier, it would turn a kept comma into a
    // separator.
    if (line.contains(QLatin1Char('\\'))) {
        for (QString &field : fields)
            field.replace(QLatin1String("\\,"), QLatin1String(","));
    }
    return fields;
}

// ---- CSVTableModel ----

CSVTableModel::CSVTableModel(QObject *parent) : QAbstractTableModel(parent) {}

CSVTableModel::~CSVTableModel() = default;

QString CSVTableModel::errorTitle() { return tr("Viga"); }

// Takes the marks apart: "→12.50↑42↓7" loses its leading arrow, splits at "↑" into "12.50" and
// "42↓7", and ends as display "12.50", link {"42", "7"}, aligned right. Without a leading arrow
// the alignment depends on whether the cell reads as a number.
CSVTableModel::Cell CSVTableModel::decode(const QString &raw)
{
    Cell cell;
    if (!hasCellMarks(raw)) {
        cell.display = raw;
        cell.alignment = readsAsNumber(raw) ? Qt::AlignRight : Qt::AlignLeft;
        return cell;
    }
    QString text = raw;
    text.remove(LeftMark);
    text.remove(RightMark);
    const QStringList parts = text.split(UpMark, Qt::SkipEmptyParts);
    // value(0) gives an empty string when the cell held nothing but an alignment arrow.
    cell.display = parts.value(0);
    if (parts.size() > 1)
        cell.link = parts.at(1).split(DownMark, Qt::SkipEmptyParts);
    if (raw.startsWith(LeftMark)) {
        cell.alignment = Qt::AlignLeft;
    } else if (raw.startsWith(RightMark)) {
        cell.alignment = Qt::AlignRight;
    } else {
        cell.alignment = readsAsNumber(raw) ? Qt::AlignRight : Qt::AlignLeft;
    }
    return cell;
}

// The first line that is not empty gives the titles, and the later ones become rows.
void CSVTableModel::loadData(const QString &text)
{
    beginResetModel();
    m_headers.clear();
    m_rows.clear();
    // Empty lines are dropped, so a line break at the end of the text adds no row.
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    m_rows.reserve(lines.size());
    for (const QStringRef &line : lines) {
        const QStringList fields = reportLineFields(line.toString());
        if (m_headers.isEmpty()) {
            m_headers = fields;
            continue;
        }
        QVector<Cell> row;
        // Fields beyond the titles are never shown.
        const int count = qMin(fields.size(), m_headers.size());
        // A line shorter than the titles is stored as it is: with five titles and three fields the
        // row keeps three cells, and cell() answers for the other two.
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row << decode(fields.at(i));
        m_rows << row;
    }
    // Runs before the reset ends, because views read the model again at that point and must not
    // meet names cached for the old rows.
    loaded();
    endResetModel();
}

void CSVTableModel::loadData(const Data::Response &answer)
{
    if (answer.status() == Data::StatusSuccess) {
        loadData(answer.data().toString());
        return;
    }
    // The message is one cell: its commas escaped, its lines joined.
    QString message = answer.data().toString();
    // Without the escape the splitter would cut the message at its first comma; a line break left
    // in it would start another row.
    message.replace(QLatin1Char(','), QLatin1String("\\,"));
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Gives an empty title and the error title, then one row of "0" and the message. Kind 0 keeps
    // ReportsModel from reading the message as an id. The two-argument arg() fills both places in
    // one pass, so a "%1" inside the message stays untouched.
    loadData(QStringLiteral(",%1\n0,%2").arg(errorTitle(), message));
}

int CSVTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int CSVTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_headers.size(); }

// Null means the position lies outside the table; a position inside it that a short row does not
// reach gets the shared empty cell. The pointer leads into m_rows and is good until the next load.
const CSVTableModel::Cell *CSVTableModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size())
        return nullptr;
    const QVector<Cell> &cells = m_rows.at(row);
    static const Cell empty;
    return column < cells.size() ? &cells.at(column) : &empty;
}

QPair<quint32, quint32> CSVTableModel::link(int row, int column) const
{
    const Cell *c = cell(row, column);
    if (!c || c->link.size() < 2)
        return {0, 0};
    // toUInt() turns a part that is no number into 0, which the view does not open.
    return {c->link.at(0).toUInt(), c->link.at(1).toUInt()};
}

QVariant CSVTableModel::data(const QModelIndex &index, int role) const
{
    const Cell *c = index.isValid() ? cell(index.row(), index.column()) : nullptr;
    if (!c)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return c->display;
    // The edit role carries the raw link parts; ReportView reads them on a double-click.
    case Qt::EditRole:
        return c->link;
    case Qt::FontRole:
        if (c->link.size() == 2) {
            QFont font;
            font.setUnderline(true);
            return font;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        // Qt::AlignLeft is 1 and Qt::AlignRight is 2, so both fit the cell's quint8, whose default
        // of 1 means left.
        return int(c->alignment);
    default:
        return QVariant();
    }
}

QVariant CSVTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    // Rows are numbered from 1 in the vertical header.
    return section + 1;
}

// ---- ReportsModel ----

ReportsModel::ReportsModel(QObject *parent) : CSVTableModel(parent) {}

// The lookups are shared by all ReportsModel objects. Names a model has cached stay until its next
// load, and an empty function makes data() show the bare id.
void ReportsModel::setNameLookups(const NameLookup &doctor, const NameLookup &clinic)
{
    doctorLookup() = doctor;
    clinicLookup() = clinic;
}

void ReportsModel::loaded()
{
    m_doctorNames.clear();
    m_clinicNames.clear();
}

quint32 ReportsModel::rowKind(int row) const
{
    const Cell *kind = cell(row, 0);
    // A missing row and a first cell that is no number both come out as kind 0.
    return kind ? kind->display.toUInt() : 0;
}

bool ReportsModel::boldRow(int row) const
{
    const Cell *first = cell(row, 0);
    if (!first)
        return false;
    const quint32 kind = first->display.toUInt();
    return (kind == 0 || kind == 3) && !first->display.contains(QLatin1Char(','))
        && !first->display.contains(QLatin1Char('|'));
}

QVariant ReportsModel::data(const QModelIndex &index, int role) const
{
    // Once this has passed, the code below can use cell(row, 1) without a null test, as it does so
    // for column 1 alone.
    if (!index.isValid() || !cell(index.row(), index.column()))
        return QVariant();
    if (role == Qt::DisplayRole && index.column() == 1) {
        const quint32 kind = rowKind(index.row());
        if (kind == 1 || kind == 2) {
            const quint32 id = cell(index.row(), 1)->display.toUInt();
            if (id == 0)
                return QStringLiteral("0");
            QHash<quint32, QString> &names = kind == 1 ? m_doctorNames : m_clinicNames;
            // The answer is cached whatever it is, so repeated painting does not repeat the
            // lookup. insert() returns the new entry's iterator, which keeps found usable after
            // the hash has grown.
            auto found = names.constFind(id);
            if (found == names.constEnd()) {
                const NameLookup &lookup = kind == 1 ? doctorLookup() : clinicLookup();
                found = names.insert(id, lookup ? lookup(id) : QString::number(id));
            }
            return *found;
        }
    }
    // Comes before the link font, so a linked cell in a bold row is bold without an underline.
    if (role == Qt::FontRole && boldRow(index.row())) {
        QFont font(QStringLiteral("Arial"), 10);
        font.setBold(true);
        return font;
    }
    // The cell was decoded from a numeric id and would otherwise stand right, though a name is
    // shown.
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return int(Qt::AlignLeft);
    // A link whose window is not installed is not offered.
    if (role == Qt::FontRole && !ReportHooks::installed().opens(link(index.row(), index.column()).first))
        return QVariant();
    return CSVTableModel::data(index, role);
}

// ---- CSVTreeModel ----

struct CSVTreeModel::CSVTreeItem
{
    // The titles in the root, the key alone in a group, and the fields after the key in a row.
    QStringList data;
    // A plain back pointer: the parent owns this item through its children, so it outlives it.
    CSVTreeItem *parent = nullptr;
    std::vector<std::unique_ptr<CSVTreeItem>> children;

    // Searches the parent's children for this item, so the cost grows with the size of the group.
    int row() const
    {
        if (!parent)
            return 0;
        for (size_t i = 0; i < parent->children.size(); ++i) {
            if (parent->children[i].get() == this)
                return int(i);
        }
        return 0;
    }
};

// The root exists from the start, so the methods can use m_root before the first load.
CSVTreeModel::CSVTreeModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_unique<CSVTreeItem>()) {}

// Defined here because the unique_ptr needs the complete CSVTreeItem to delete it.
CSVTreeModel::~CSVTreeModel() = default;

void CSVTreeModel::loadData(const QString &text)
{
    beginResetModel();
    // Frees the old items that existing indexes point to, which is why the reset has to be open
    // already.
    m_root = std::make_unique<CSVTreeItem>();
    // Keeps the keys in the order they first appear, since the hash has no order of its own.
    QStringList keys;
    QMultiHash<QString, QStringList> rows;
    bool first = true;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields = reportLineFields(line);
        // The key is taken off the title line as well, so the titles line up with the fields of
        // the rows below.
        const QString key = fields.takeFirst();
        if (first) {
            m_root->data = fields;
            first = false;
            continue;
        }
        if (!keys.contains(key))
            keys << key;
        rows.insert(key, fields);
    }
    for (const QString &key : qAsConst(keys)) {
        auto group = std::make_unique<CSVTreeItem>();
        group->data = QStringList{key};
        group->parent = m_root.get();
        // values() gives the rows stored last first.
        for (const QStringList &fields : rows.values(key)) {
            auto child = std::make_unique<CSVTreeItem>();
            child->data = fields;
            child->parent = group.get();
            group->children.push_back(std::move(child));
        }
        // Moving the pointer leaves the group at its address, so the parent pointers of its rows
        // still hold.
        m_root->children.push_back(std::move(group));
    }
    endResetModel();
}

void CSVTreeModel::loadData(const Data::Response &answer)
{
    if (answer.status() == Data::StatusSuccess)
        loadData(answer.data().toString());
}

QModelIndex CSVTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() checks against rowCount() and columnCount(), which keeps the access to children
    // within bounds.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const CSVTreeItem *item = parent.isValid() ? static_cast<CSVTreeItem *>(parent.internalPointer()) : m_root.get();
    return createIndex(row, column, item->children[size_t(row)].get());
}

QModelIndex CSVTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const CSVTreeItem *item = static_cast<CSVTreeItem *>(child.internalPointer());
    CSVTreeItem *up = item->parent;
    // The root is not shown, so a group, whose parent is the root, reports no parent.
    if (!up || up == m_root.get())
        return QModelIndex();
    return createIndex(up->row(), 0, up);
}

int CSVTreeModel::rowCount(const QModelIndex &parent) const
{
    // Children hang on column 0 alone, matching the column that parent() gives.
    if (parent.column() > 0)
        return 0;
    const CSVTreeItem *item = parent.isValid() ? static_cast<CSVTreeItem *>(parent.internalPointer()) : m_root.get();
    return int(item->children.size());
}

// At least one column, so that group keys can be shown even when the title line has nothing after
// its key.
int CSVTreeModel::columnCount(const QModelIndex &) const { return qMax(1, m_root->data.size()); }

QVariant CSVTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    // value() gives an empty string past the end, as for column 1 of a group.
    return static_cast<CSVTreeItem *>(index.internalPointer())->data.value(index.column());
}

QVariant CSVTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_root->data.value(section);
    return QVariant();
}
