/*
 * Reads two tables of the local database, HKLimits and HKPackages, into Qt table models and sets
 * up the tree views that show them. Both models run select() in their constructor and override
 * data() so that the display role gets formatted text while other roles keep the stored value.
 * Columns are addressed by number throughout, so the column order of the two tables must match the
 * titles, the switch cases and the hidden columns here.
 */
#include "client/src/ehealth/hkmodels.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/kit/headerwidths.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"

#include <QHeaderView>

namespace {

QString amountText(const QVariant &value)
{
    return Money::amountText(value.toDouble());
}

QString shortDate(const QVariant &value)
{
    return value.toDate().toString(QStringLiteral("dd.MM.yy"));
}

} // namespace

HKLimitsModel::HKLimitsModel(QObject *parent) : QSqlTableModel(parent)
{
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(QStringLiteral("HKLimits"));
    // setSort() just stores the order; the select() after it runs the query, with the latest
    // quarter on top.
    setSort(1, Qt::DescendingOrder);
    select();
    setHeaderData(1, Qt::Horizontal, tr("Kvartal"), Qt::EditRole);
    setHeaderData(2, Qt::Horizontal, tr("Ravijuhtude arv"), Qt::EditRole);
    setHeaderData(3, Qt::Horizontal, tr("Summa"), Qt::EditRole);
}

QVariant HKLimitsModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = QSqlTableModel::data(index, role);
    if (role != Qt::DisplayRole || !index.isValid())
        return value;
    switch (index.column()) {
    case 1: {
        // Year and quarter as one number: 20241 is the first quarter of 2024.
        const QString text = value.toString();
        // So 20241 is shown as "2024 1"; the sort runs on the stored value, not on this text.
        return QStringLiteral("%1 %2").arg(text.left(4), text.right(1));
    }
    case 3:
        return amountText(value);
    default:
        return value;
    }
}

HKLimitsView::HKLimitsView(QWidget *parent) : QTreeView(parent)
{
    setModel(new HKLimitsModel(this));
    hideColumn(0);
}

HKPackageModel::HKPackageModel(quint8 status, QObject *parent) : QSqlTableModel(parent), m_status(status)
{
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(QStringLiteral("HKPackages"));
    // The status is written as a number, so status 3 gives the filter status='3'.
    setFilter(QStringLiteral("status='%1'").arg(status));
    select();
    const QStringList headers{tr("pakk:"),        tr("Koostamise kuupäev"), tr("Alates"), tr("Kuni"),
                              tr("Paki number"),  tr("Kliinik"),            tr("Arvete summa"), QString(),
                              tr("Valuuta"),      tr("Kreedit"),            tr("Kinnitatud")};
    for (int column = 0; column < headers.size(); ++column) {
        // Column 7 has no title here and keeps its field name; HKPackageView hides it.
        if (!headers[column].isEmpty())
            setHeaderData(column, Qt::Horizontal, headers[column], Qt::EditRole);
    }
}

QVariant HKPackageModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = QSqlTableModel::data(index, role);
    if (role != Qt::DisplayRole || !index.isValid())
        return value;
    switch (index.column()) {
    case 1:
    case 2:
    case 3:
        return shortDate(value);
    case 5: {
        const quint16 clinic = quint16(value.toUInt());
        // Clinic 0, which an empty field also turns into, stays blank and is not looked up.
        return clinic == 0 ? QString() : ClinicListModel::clinicName(clinic);
    }
    case 6:
        return amountText(value);
    case 9:
        return value.toInt() == 1 ? tr("jah") : QString();
    case 10:
        return value.toInt() == 1 ? tr("jah") : tr("ei");
    default:
        return value;
    }
}

HKPackageView::HKPackageView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
}

void HKPackageView::setModel(QAbstractItemModel *model)
{
    // The base class comes first: the header has no columns to hide or fit until it has a model.
    QTreeView::setModel(model);
    setColumnHidden(0, !(Socket::user().level() & Data::User::AdministratorLevel));
    hideColumn(7);
    hideColumn(10);
    // "Koostamise kuupäev" is wider than a column's first width.
    fitSectionsToTitles(header());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

HKPackageViewRavi::HKPackageViewRavi(QWidget *parent) : QTreeView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}
