#pragma once

// The client's catalogue of radiology procedure codes and their groups, the filling of a
// procedure box from a device's codes, and the delegate that indents the code rows.

#include "data/records/radiologycodetable.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

class QComboBox;

// The group of a code: its leading run of capital letters A-Z (empty when none).
QString radiologyCodeGroup(const QString &code);

// Appends a disabled group row before the first code of each group and a row per code, the
// codes sorted; the box already holds its "nothing chosen" row.
void fillRadiologyCodeBox(QComboBox *box, const QMap<QString, QString> &table, const QStringList &codes);

namespace Zuvelo {

class RadiologyCodeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Code rows (data ending in a digit) are drawn 20 pixels further right; group rows and the
    // "nothing chosen" row in gray, unindented.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Zuvelo
