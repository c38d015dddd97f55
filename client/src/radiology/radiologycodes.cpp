/*
 * Fills a procedure box with sorted code rows under disabled group headings and paints the two
 * kinds of row differently; both parts depend on the code or group kept in each row's
 * Qt::UserRole.
 */
#include "client/src/radiology/radiologycodes.h"

#include <QComboBox>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

QString radiologyCodeGroup(const QString &code)
{
    // "RGIPE001" gives "RGIPE"; the match is anchored at the start, so capitals after a digit are
    // not taken.
    static const QRegularExpression leading(QStringLiteral("^[A-Z]+"));
    const QRegularExpressionMatch match = leading.match(code);
    return match.hasMatch() ? match.captured(0) : QString();
}

void fillRadiologyCodeBox(QComboBox *box, const QMap<QString, QString> &table, const QStringList &codes)
{
    QStringList sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    // Remembers the groups that already have a heading, so each gets one; repeated codes are not
    // merged and each gets its own row.
    QSet<QString> seen;
    for (const QString &code : qAsConst(sorted)) {
        const QString group = radiologyCodeGroup(code);
        if (!seen.contains(group)) {
            seen.insert(group);
            // A key missing from the table gives an empty caption, but the row still carries the
            // key as its data.
            box->addItem(table.value(group), group);
            // A group row is a heading: neither chosen nor selected.
            box->model()->setData(box->model()->index(box->count() - 1, 0), 0, Qt::UserRole - 1);
        }
        box->addItem(table.value(code), code);
    }
}

namespace Zuvelo {

void RadiologyCodeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem changed(option);
    initStyleOption(&changed, index);
    static const QRegularExpression endsInDigit(QStringLiteral("\\d$"));
    // "RGIPE001" ends in a digit and is indented; the heading "RGIPE" is not.
    if (endsInDigit.match(index.data(Qt::UserRole).toString()).hasMatch()) {
        changed.rect.setLeft(changed.rect.left() + 20);
    } else {
        painter->setPen(Qt::gray);
        changed.palette.setColor(QPalette::Text, Qt::gray);
        changed.palette.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    }
    QStyledItemDelegate::paint(painter, changed, index);
}

QSize RadiologyCodeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

} // namespace Zuvelo
