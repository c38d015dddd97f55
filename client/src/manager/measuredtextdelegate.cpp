#include "client/src/manager/measuredtextdelegate.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace {

// Both versions of a price list's texts (codes, names, prices); beyond that the measures start again.
const int MeasuredTexts = 20000;

} // namespace

QSize MeasuredTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid())
        return given.value<QSize>();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Only text alone measures the same wherever it stands: an icon, a check box or a wrapped
    // text take the cell's own measure.
    const QStyleOptionViewItem::ViewItemFeatures plain = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::Alternate;
    if ((opt.features & ~plain) || !opt.icon.isNull())
        return QStyledItemDelegate::sizeHint(option, index);
    const QWidget *widget = option.widget;
    Looks looks;
    looks.text = opt.text;
    looks.font = opt.font;
    looks.features = opt.features;
    looks.decorationSize = opt.decorationSize;
    looks.state = opt.state;
    looks.style = widget ? widget->style() : QApplication::style();
    const auto known = m_sizes.constFind(looks);
    if (known != m_sizes.cend())
        return *known;
    if (m_sizes.size() >= MeasuredTexts)
        m_sizes.clear();
    const QSize size = looks.style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    m_sizes.insert(looks, size);
    return size;
}
