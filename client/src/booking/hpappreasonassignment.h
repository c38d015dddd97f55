#pragma once

// The reasons a doctor of a clinic accepts through the online-booking portal, as the selection
// of the reasons view, with the length of each such visit edited in the duration column.

#include "client/src/kit/lineedit.h"
#include "data/records/hpappreason.h"

#include <QItemDelegate>
#include <QItemSelectionModel>

// Its selected rows are the assigned reasons.
class HPAppReasonAssignmentSelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    explicit HPAppReasonAssignmentSelectionModel(QAbstractItemModel *model);

    // Selects the assigned reasons (a reason no row has is skipped) and writes each length that
    // is not 0 into the row's duration; 0 keeps the reason's nominal length.
    void setAssignments(const Data::HPAppReasonAssignmentList &assignments);
    // One assignment per selected row, with the row's duration.
    Data::HPAppReasonAssignmentList assignments(quint16 clinicId, quint16 userId) const;
};

// The editor of the duration column.
class HPRowEdit : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
};

// A length in minutes up to four hours, in steps of the calendar's interval.
class HPLineEdit : public SpinBox
{
    Q_OBJECT

public:
    explicit HPLineEdit(QWidget *parent = nullptr);
};
