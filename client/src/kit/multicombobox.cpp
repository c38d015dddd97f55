/*
 * Keeps the entries as checkable items in a model of its own and paints the ticked ones as the
 * box's text. The ticks live only in the items' check states, and selectedItems() gathers them for
 * the painted text, the reports and the saved setting. A tick from the popup or from setSelected()
 * raises the model's dataChanged, which emitDataChange() turns into currentTextChanged. Entries
 * must be added before loadSelection(), since a key without an entry ticks nothing.
 */
#include "client/src/kit/multicombobox.h"

#include "client/src/link/socket.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {
// Holds an entry's key on its item: sorting moves the rows, so a row number cannot identify an
// entry.
constexpr int KeyRole = Qt::UserRole + 1;
}

MultiComboBox::MultiComboBox(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    // The combo box deletes its own initial model here.
    setModel(m_model);
    // The platform's combo delegate draws no check boxes.
    setItemDelegate(new QStyledItemDelegate(this));
    connect(m_model, &QStandardItemModel::dataChanged, this, &MultiComboBox::emitDataChange);
}

void MultiComboBox::addItems(const QMap<quint32, QString> &items, bool checkSingle)
{
    // Counts this call's checkable entries only; entries of earlier calls stay in the model.
    // Adding {0: "", 5: "A"} gives a count of 1 and firstKey 5, so checkSingle ticks 5.
    int checkable = 0;
    quint32 firstKey = 0;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        // The item gets its data before it joins the model, so filling the list raises no
        // dataChanged.
        auto *item = new QStandardItem(it.value());
        item->setData(it.key(), KeyRole);
        if (it.key() != 0 && !it.value().isEmpty()) {
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setData(Qt::Unchecked, Qt::CheckStateRole);
            if (checkable++ == 0)
                firstKey = it.key();
        } else {
            item->setFlags(Qt::ItemIsEnabled);
        }
        m_model->appendRow(item);
    }
    m_model->setSortRole(Qt::DisplayRole);
    m_model->sort(0, Qt::AscendingOrder);
    if (checkable == 1 && checkSingle)
        setSelected(firstKey);
}

void MultiComboBox::clearSelection()
{
    // Detached so that clearing many rows gives one report instead of one per row. The call at the
    // end makes that report even if nothing was ticked.
    disconnect(m_model, &QStandardItemModel::dataChanged, this, &MultiComboBox::emitDataChange);
    {
        // The combo box would report its current item's text on each change; the one report
        // that counts is the ticked texts below.
        const QSignalBlocker blocker(this);
        for (int row = 0; row < m_model->rowCount(); ++row)
            m_model->item(row)->setData(Qt::Unchecked, Qt::CheckStateRole);
    }
    connect(m_model, &QStandardItemModel::dataChanged, this, &MultiComboBox::emitDataChange);
    update();
    emitDataChange();
}

void MultiComboBox::setSelected(quint32 key)
{
    // Only adds ticks: those already set stay, so a caller that wants exactly these keys calls
    // clearSelection() first.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *item = m_model->item(row);
        if (item->data(KeyRole).toUInt() == key)
            item->setData(Qt::Checked, Qt::CheckStateRole);
    }
}

void MultiComboBox::setSelected(const QList<quint32> &keys)
{
    for (quint32 key : keys)
        setSelected(key);
}

void MultiComboBox::setSelected(const QStringList &keys)
{
    for (const QString &key : keys)
        setSelected(key.toUInt());
}

QMap<quint32, QString> MultiComboBox::selectedItems() const
{
    // The map orders by key, not by the popup's text order, and entries sharing a key collapse
    // into one. Ticked keys 4 and 1 come out as 1, 4.
    QMap<quint32, QString> selected;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem *item = m_model->item(row);
        if (item && item->data(Qt::CheckStateRole).toInt() == Qt::Checked)
            selected.insert(item->data(KeyRole).toUInt(), item->data(Qt::DisplayRole).toString());
    }
    return selected;
}

QList<quint32> MultiComboBox::selectedKeys() const { return selectedItems().keys(); }

QStringList MultiComboBox::selectedKeyStrings() const
{
    QStringList keys;
    for (quint32 key : selectedKeys())
        keys.append(QString::number(key));
    return keys;
}

QString MultiComboBox::selectedText() const
{
    return QStringList(selectedItems().values()).join(QLatin1Char(','));
}

void MultiComboBox::emitDataChange() { emit currentTextChanged(selectedText()); }

void MultiComboBox::loadSelection(const QByteArray &key, Data::SettingLevels level)
{
    if (key.isEmpty())
        return;
    const QVariant value = Socket::value(key, level, QStringList());
    // A list read back from a settings file comes split at the commas already.
    const QString stored = value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(','))
                                                                : value.toString();
    // Stored keys without an entry here are passed over, as 64 and 128 are in a list that has no
    // such entries. The loaded ticks join those already set.
    setSelected(stored.split(QLatin1Char(',')));
}

void MultiComboBox::saveSelection(const QByteArray &key, Data::SettingLevels level)
{
    if (key.isEmpty())
        return;
    // Ticked keys 1 and 4 are stored as "1,4,64,128".
    const QString value = (selectedKeyStrings() << QStringLiteral("64") << QStringLiteral("128")).join(QLatin1Char(','));
    // Without a Socket instance nothing is stored.
    if (Socket *socket = Socket::instance())
        socket->setValue(key, level, value);
}

void MultiComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Draws only the frame and the arrow. The style's label is left out because it would show the
    // current item's text instead of the ticked ones.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawText(rect().adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, selectedText());
}

UserLevelComboBox::UserLevelComboBox(QWidget *parent) : MultiComboBox(parent)
{
    // addItems() sorts by text, so the popup shows Arved, Juhataja, Raviarst, Registraator, while
    // the selected keys still come in the order 1, 2, 4, 8.
    addItems({{1, QStringLiteral("Registraator")},
              {2, QStringLiteral("Raviarst")},
              {4, QStringLiteral("Juhataja")},
              {8, QStringLiteral("Arved")}},
             false);
}
