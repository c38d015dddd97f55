/*
 * Holds the device list in memory as one hash per row and exchanges it with the settings at two
 * points. The constructor reads the groups with a fixed name first and then the numbered ones;
 * submit() drops both kinds and writes the rows back as Driver0, Driver1 and so on. In between,
 * edits change the rows alone, so one that is not submitted is lost with the model. Column 0 is
 * the name and column 1 the rest of the hash, as text for display and as the hash itself for
 * editing.
 */
#include "client/src/xray/drivermodel.h"

#include "client/src/pictures/imagingsources.h"
#include "client/src/settings/settings.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QRegularExpression &driverGroupPattern()
{
    static const QRegularExpression pattern(QStringLiteral("Driver(\\d+)"));
    return pattern;
}

// The device groups in the order of their number: text order would put Driver10 before Driver2
// and the next submit would renumber them so, changing the order of the buttons for good.
QStringList driverGroups(const QSettings &settings)
{
    QList<QPair<qint64, QString>> groups;
    for (const QString &group : settings.childGroups()) {
        const QRegularExpressionMatch match = driverGroupPattern().match(group);
        // At most 18 digits are converted, because 18 nines still fit a qint64 while a longer
        // number could overflow, which toLongLong() answers with 0.
        if (match.hasMatch())
            groups.append({match.captured(1).left(18).toLongLong(), group});
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const QPair<qint64, QString> &a, const QPair<qint64, QString> &b) { return a.first < b.first; });
    QStringList names;
    for (const auto &group : groups)
        names << group.second;
    return names;
}

// Groups with a fixed name that the constructor turns into ordinary rows. A group read there must
// also stand here: submit() would otherwise leave it beside its new numbered copy, and the next
// load would show the device twice.
const char *const OldGroups[] = {"Planmeca", "PlanmecaUI", "Twain", "Fimet"};

} // namespace

bool isGroupEnabled(const QString &group)
{
    return ImagingSources::isSourceEnabled(group);
}

int planmecaImageType(int device)
{
    switch (device) {
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 1;
    }
}

// Fixed groups come before the numbered ones, so they get the lowest numbers at the next submit:
// with Twain enabled beside Driver0, Twain is row 0 and is saved as Driver0, while the former
// Driver0 becomes Driver1.
DriverModel::DriverModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    Settings settings;
    if (isGroupEnabled(QStringLiteral("Planmeca"))) {
        const int device = settings.value(QStringLiteral("Planmeca/device"), 1).toInt();
        m_entries.append({{QStringLiteral("name"), QStringLiteral("Planmeca")},
                          {QStringLiteral("driver"), QStringLiteral("Planmeca")},
                          {QStringLiteral("device"), device},
                          {QStringLiteral("type"), planmecaImageType(device)},
                          {QStringLiteral("calibration"), settings.value(QStringLiteral("Planmeca/calibration"), 1)},
                          {QStringLiteral("resolution"), settings.value(QStringLiteral("Planmeca/resolution"), 0)}});
    }
    if (isGroupEnabled(QStringLiteral("PlanmecaUI"))) {
        const int device = settings.value(QStringLiteral("PlanmecaUI/device"), 1).toInt();
        m_entries.append({{QStringLiteral("name"), QStringLiteral("PlanmecaUI")},
                          {QStringLiteral("driver"), QStringLiteral("PlanmecaUI")},
                          {QStringLiteral("device"), device},
                          {QStringLiteral("type"), planmecaImageType(device)},
                          {QStringLiteral("resolution"), settings.value(QStringLiteral("PlanmecaUI/resolution"), 0)}});
    }
    if (isGroupEnabled(QStringLiteral("Twain"))) {
        m_entries.append({{QStringLiteral("name"), QStringLiteral("Twain")},
                          {QStringLiteral("driver"), QStringLiteral("Twain")},
                          {QStringLiteral("device"), settings.value(QStringLiteral("Twain/deviceName"))},
                          {QStringLiteral("type"), 1},
                          {QStringLiteral("ui"), settings.value(QStringLiteral("Twain/ui"), true)},
                          {QStringLiteral("colors"), settings.value(QStringLiteral("Twain/colors"), 1)}});
    }
    if (isGroupEnabled(QStringLiteral("Fimet"))) {
        m_entries.append({{QStringLiteral("name"), QStringLiteral("Fimet")},
                          {QStringLiteral("driver"), QStringLiteral("Fimet")},
                          {QStringLiteral("type"), 1},
                          {QStringLiteral("ver"), settings.value(QStringLiteral("Fimet/ver"), 2)},
                          {QStringLiteral("path"), settings.value(QStringLiteral("Fimet/path"))}});
    }
    for (const QString &group : driverGroups(settings)) {
        // Inside the group childKeys() and value() work with bare keys, so every direct key is
        // taken over, known to this class or not. endGroup() has to come before the next round, or
        // the groups would nest.
        settings.beginGroup(group);
        QVariantHash entry;
        for (const QString &key : settings.childKeys())
            entry.insert(key, settings.value(key));
        settings.endGroup();
        m_entries.append(entry);
    }
}

int DriverModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

int DriverModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant DriverModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Nimi");
    if (section == 1)
        return tr("Seaded");
    return QVariant();
}

// A row fresh from insertRows() holds an empty hash, so it gets the default name here; submit()
// saves that same text.
QString DriverModel::name(int row) const
{
    const QVariant name = m_entries.at(row).value(QStringLiteral("name"));
    return name.isValid() ? name.toString() : tr("Uus seade");
}

// Works on a copy, so taking keys out leaves the row intact. An entry with driver Twain, ui true
// and colors 1 reads "Twain (colors=1,ui=true)".
QString DriverModel::settingsText(int row) const
{
    QVariantHash entry = m_entries.at(row);
    const QString driver = entry.take(QStringLiteral("driver")).toString();
    entry.remove(QStringLiteral("name"));
    QStringList keys = entry.keys();
    keys.sort(); // a stable text for the user; the order has no meaning
    QStringList pairs;
    for (const QString &key : keys)
        pairs << key + QLatin1Char('=') + entry.value(key).toString();
    return driver + QStringLiteral(" (") + pairs.join(QLatin1Char(',')) + QLatin1Char(')');
}

QVariant DriverModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    if (index.column() == 0)
        return name(index.row());
    if (role == Qt::DisplayRole)
        return settingsText(index.row());
    QVariantHash entry = m_entries.at(index.row());
    entry.remove(QStringLiteral("name"));
    return entry;
}

Qt::ItemFlags DriverModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (flags & Qt::ItemIsEnabled)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DriverModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_entries.size())
        return false;
    if (index.column() == 0) {
        m_entries[index.row()].insert(QStringLiteral("name"), value);
    } else {
        // The new hash replaces the old one whole, so keys it lacks are gone. The name is read
        // from the old row before that happens, since the editor's hash has none.
        QVariantHash entry = value.toHash();
        entry.insert(QStringLiteral("name"), name(index.row()));
        m_entries[index.row()] = entry;
    }
    emit dataChanged(index, index);
    return true;
}

bool DriverModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > m_entries.size() || count < 1)
        return false;
    // The last index is inclusive: three rows at row 2 are announced as 2 to 4. A row equal to the
    // size passes the check above and appends.
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_entries.insert(row, QVariantHash());
    endInsertRows();
    return true;
}

bool DriverModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_entries.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // Each removal moves the next row up to the same index, so the index stays fixed.
    for (int i = 0; i < count; ++i)
        m_entries.removeAt(row);
    endRemoveRows();
    return true;
}

// Clears the stored groups before writing, or a shortened list would leave its old tail: with
// Driver0 to Driver2 stored and two rows left, Driver2 would come back at the next load. Nothing
// is lost by it, as the rows are already in memory.
bool DriverModel::submit()
{
    Settings settings;
    for (const char *group : OldGroups)
        settings.remove(QString::fromLatin1(group));
    for (const QString &group : settings.childGroups()) {
        if (driverGroupPattern().match(group).hasMatch())
            settings.remove(group);
    }
    for (int row = 0; row < m_entries.size(); ++row) {
        settings.beginGroup(QStringLiteral("Driver%1").arg(row));
        settings.setValue(QStringLiteral("name"), name(row));
        const QVariantHash entry = data(index(row, 1), Qt::EditRole).toHash();
        for (auto it = entry.cbegin(); it != entry.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.endGroup();
    }
    return true;
}

void DriverModel::revert()
{
}
