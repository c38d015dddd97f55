#pragma once

// The canals of one tooth for the endodontic mode: per canal the working length (row 0, group
// 62) and the widening (row 1, group 63) in a working copy of the tooth's side actions.

#include "data/records/tooth.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class EndoModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit EndoModel(QObject *parent = nullptr);
    ~EndoModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setTooth(Data::Tooth *tooth);
    Data::Tooth *tooth() const { return m_tooth; }
    quint8 value(quint8 group, quint8 side) const;
    void setValue(quint8 group, quint8 side, quint8 value);
    bool isModified() const;
    QMap<quint16, quint8> values() const { return m_values; }

signals:
    void toothChanged(uchar objectId, uchar groupId, uchar sideId);

private:
    bool inside(const QModelIndex &index) const;

    QStringList m_canalNames;
    QList<quint8> m_canalSides;
    Data::Tooth *m_tooth = nullptr;
    QMap<quint16, quint8> m_values;
};

// Line editors that take a length of 0-200 mm with up to two decimals, and in the widening row
// also the file codes F1-F5, S1-S2, SX and D1-D3.
class EndoDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QString pattern(int row);
};
