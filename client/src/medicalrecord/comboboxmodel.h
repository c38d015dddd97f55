#pragma once

// The list model of every combo box and service list of the medical-record windows: one text
// per record, optionally behind a placeholder row such as "(valimata)".

#include <QAbstractItemModel>
#include <QList>

#include <optional>

namespace Zuvelo {

template <class T>
class ComboBoxModel : public QAbstractItemModel
{
public:
    explicit ComboBoxModel(QObject *parent = nullptr) : QAbstractItemModel(parent) {}
    ~ComboBoxModel() override = default;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || column != 0 || row < 0 || row >= rowCount())
            return QModelIndex();
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex &) const override { return QModelIndex(); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_items.size() + (m_placeholder ? 1 : 0);
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 || index.column() < 0)
            return QVariant();
        if (const std::optional<T> record = item(index.row()))
            return displayText(*record);
        if (m_placeholder && index.row() == 0)
            return m_placeholderText;
        return QVariant();
    }

    virtual QString displayText(const T &record) const = 0;

    void setItems(const QList<T> &items)
    {
        beginResetModel();
        m_items = items;
        endResetModel();
    }
    QList<T> items() const { return m_items; }

    // The record of a row; none for the placeholder row and rows out of range.
    std::optional<T> item(int row) const
    {
        const int at = m_placeholder ? row - 1 : row;
        if (at < 0 || at >= m_items.size())
            return std::nullopt;
        return m_items.at(at);
    }

    void setPlaceholderText(const QString &text)
    {
        beginResetModel();
        m_placeholderText = text;
        m_placeholder = true;
        endResetModel();
    }

private:
    bool m_placeholder = false;
    QString m_placeholderText;
    QList<T> m_items;
};

} // namespace Zuvelo
