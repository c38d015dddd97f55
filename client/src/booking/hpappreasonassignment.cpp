/*
 * Turns a doctor's assignments into selected rows of the reasons model and reads them back from
 * that selection. Column 1 identifies a row by its reason id and column 6 holds the length, which
 * HPRowEdit edits with an HPLineEdit.
 */
#include "client/src/booking/hpappreasonassignment.h"

#include "client/src/link/socket.h"

HPAppReasonAssignmentSelectionModel::HPAppReasonAssignmentSelectionModel(QAbstractItemModel *model)
    : QItemSelectionModel(model)
{
}

void HPAppReasonAssignmentSelectionModel::setAssignments(const Data::HPAppReasonAssignmentList &assignments)
{
    clearSelection();
    QAbstractItemModel *reasons = model();
    for (const Data::HPAppReasonAssignment &assignment : assignments) {
        for (int row = 0; row < reasons->rowCount(); ++row) {
            if (quint16(reasons->index(row, 1).data(Qt::DisplayRole).toUInt()) != assignment.reasonId())
                continue;
            // The Rows flag matters: selectedRows in assignments() returns only rows that are
            // selected in full.
            select(reasons->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            if (assignment.hplength() != 0)
                reasons->setData(reasons->index(row, 6), int(assignment.hplength()), Qt::EditRole);
            break;
        }
    }
}

Data::HPAppReasonAssignmentList HPAppReasonAssignmentSelectionModel::assignments(quint16 clinicId, quint16 userId) const
{
    Data::HPAppReasonAssignmentList list;
    for (const QModelIndex &index : selectedRows(1)) {
        Data::HPAppReasonAssignment assignment;
        assignment.setReasonId(quint16(index.data(Qt::DisplayRole).toUInt()));
        assignment.setClinicId(clinicId);
        assignment.setUserId(userId);
        // The length is the one the row holds now: a reason loaded with 0 whose row says 30 goes
        // back as 30.
        assignment.setHplength(quint16(index.sibling(index.row(), 6).data(Qt::EditRole).toUInt()));
        list << assignment;
    }
    return list;
}

QWidget *HPRowEdit::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return new HPLineEdit(parent);
}

void HPRowEdit::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Only loading is done here; QItemDelegate writes the result back through the editor's user
    // property.
    if (auto *length = qobject_cast<HPLineEdit *>(editor))
        length->setValue(index.data(Qt::EditRole).toInt());
}

HPLineEdit::HPLineEdit(QWidget *parent) : SpinBox(parent)
{
    setRange(0, 240);
    setSuffix(QStringLiteral(" m"));
    // The step is 15 when no calendar interval is set.
    setSingleStep(Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt());
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}
