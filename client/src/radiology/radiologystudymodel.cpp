/*
 * Presents a flat list of studies as a five-column Qt model, with a tree view set up to sort it.
 * setStudyList builds the studies from JSON and the model owns them as raw pointers until the next
 * list or its destruction. Each index carries its study's pointer, which data reads directly and
 * sort uses to find where a row went. Changes to the list therefore have to be wrapped in a model
 * reset or a layout change.
 */
#include "client/src/radiology/radiologystudymodel.h"

#include "client/src/radiology/radiologystudy.h"

#include <QBrush>
#include <QColor>
#include <QDebug>
#include <QHeaderView>
#include <QJsonObject>

#include <algorithm>
#include <limits>

RadiologyStudyModel::RadiologyStudyModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

RadiologyStudyModel::~RadiologyStudyModel()
{
    deleteStudies();
}

// Sends no model signals itself, so a caller with views attached must already be inside a reset,
// as setStudyList is.
void RadiologyStudyModel::deleteStudies()
{
    qDeleteAll(m_studies);
    m_studies.clear();
}

QModelIndex RadiologyStudyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= m_studies.size() || column >= 5)
        return QModelIndex();
    // The study's pointer goes into the index, where data and sort read it back. With three
    // studies, rows 0 to 2 are valid and row 3 gives an empty index.
    return createIndex(row, column, m_studies.at(row));
}

QModelIndex RadiologyStudyModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int RadiologyStudyModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent gives 0; otherwise the tree view would show the
    // list again beneath each row.
    return parent.isValid() ? 0 : m_studies.size();
}

// The same 5 stands in index and data, and the switches in data and headerData cover columns 0 to
// 4; a new column has to be added in all of them.
int RadiologyStudyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

// The pointer still belongs to the model and dies with the next setStudyList. A row out of range,
// such as -1 for no selection, gives null.
const Zuvelo::RadiologyStudy *RadiologyStudyModel::study(int row) const
{
    return row >= 0 && row < m_studies.size() ? m_studies.at(row) : nullptr;
}

QVariant RadiologyStudyModel::data(const QModelIndex &index, int role) const
{
    // The model check matters because the internal pointer is cast below: an index from another
    // model, such as a proxy, would hold something else there.
    if (!index.isValid() || index.model() != this || index.row() >= m_studies.size() || index.column() >= 5)
        return QVariant();
    const auto *study = static_cast<const Zuvelo::RadiologyStudy *>(index.internalPointer());
    if (!study) {
        qWarning() << "Invalid study pointer for index:" << index.row();
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return study->orderCreationDate().toString(QStringLiteral("dd.MM.yyyy"));
        case 1: return study->accessionNumber();
        case 2: return study->procedureCode();
        case 3: return study->statusText();
        case 4: return study->procedureScheduleDate().toString(QStringLiteral("dd.MM.yyyy"));
        default: return QVariant();
        }
    }
    if (role == Qt::BackgroundRole) {
        switch (study->status()) {
        case Zuvelo::RadiologyStudy::InProgress: return QBrush(QColor(QStringLiteral("#EBE6B3")));
        case Zuvelo::RadiologyStudy::Completed: return QBrush(QColor(QStringLiteral("#8FBC8F")));
        // Both ways of ending without a result share one grey, and states not listed stay white.
        case Zuvelo::RadiologyStudy::Cancelled:
        case Zuvelo::RadiologyStudy::Discontinued: return QBrush(QColor(QStringLiteral("#DEDEDE")));
        case Zuvelo::RadiologyStudy::Scheduled: return QBrush(QColor(QStringLiteral("#BBDFF2")));
        default: return QBrush(QColor(QStringLiteral("#FFFFFF")));
        }
    }
    return QVariant();
}

QVariant RadiologyStudyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("Kuupäev");
    case 1: return tr("AccNr");
    case 2: return tr("Uuring");
    case 3: return tr("Olek");
    case 4: return tr("Uuringu kpv");
    default: return QVariant();
    }
}

void RadiologyStudyModel::sort(int column, Qt::SortOrder order)
{
    if (column != 0 && column != 4)
        return;
    // Views keep their selection and current row in persistent indexes, so these must be
    // announced, moved and confirmed around the sort.
    emit layoutAboutToBeChanged();
    auto dayOf = [column](const Zuvelo::RadiologyStudy *study) {
        const QDate date = column == 0 ? study->orderCreationDate() : study->procedureScheduleDate();
        // A missing date counts as earlier than any real day: undated studies come first in
        // ascending order and last in descending order.
        return date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(m_studies.begin(), m_studies.end(), [&](const auto *a, const auto *b) {
        // Descending swaps the operands instead of negating the result, since a negated comparison
        // would be true for equal days and break the ordering std::stable_sort requires. Studies
        // of the same day keep their previous order.
        return order == Qt::AscendingOrder ? dayOf(a) < dayOf(b) : dayOf(b) < dayOf(a);
    });
    // Rows moved: the indexes' study pointers follow their new rows.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex &old : persistent) {
        // If the study at row 0 has moved to row 2, its old index still holds the same pointer, so
        // the search finds 2 and the column is kept.
        const int row = m_studies.indexOf(static_cast<Zuvelo::RadiologyStudy *>(old.internalPointer()));
        moved << (row < 0 ? QModelIndex() : createIndex(row, old.column(), m_studies.at(row)));
    }
    changePersistentIndexList(persistent, moved);
    emit layoutChanged();
}

void RadiologyStudyModel::clear()
{
    beginResetModel();
    endResetModel();
}

void RadiologyStudyModel::setStudyList(const QJsonDocument &document)
{
    beginResetModel();
    deleteStudies();
    const QJsonObject studies = document.object();
    // QJsonObject iterates in key order, so studies of the same day end up sorted by key; the key
    // itself is not kept. A document that is not an object gives an empty list.
    for (auto it = studies.constBegin(); it != studies.constEnd(); ++it)
        m_studies.append(new Zuvelo::RadiologyStudy(it.value().toObject()));
    auto dayOf = [](const Zuvelo::RadiologyStudy *study) {
        const QDate date = study->orderCreationDate();
        return date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min();
    };
    // Sorts directly instead of calling sort, because the reset already tells the views that
    // everything changed. Undated studies go to the end.
    std::stable_sort(m_studies.begin(), m_studies.end(),
                     [&](const auto *a, const auto *b) { return dayOf(b) < dayOf(a); });
    endResetModel();
}

RadiologyStudyView::RadiologyStudyView(QWidget *parent)
    : QTreeView(parent)
{
    setSortingEnabled(true);
}

void RadiologyStudyView::setModel(QAbstractItemModel *model)
{
    // The base call comes first, because sorting and column widths act on header sections that
    // exist once a model with columns is set.
    QTreeView::setModel(model);
    if (!model)
        return;
    // Puts the sort arrow on the order date, newest first, matching the order setStudyList
    // produces.
    sortByColumn(0, Qt::DescendingOrder);
    setColumnWidth(0, 90);
    setColumnWidth(1, 220);
}
