/*
 * Declares a table model that holds its own copy of the records and is filled in one go by
 * setupModelData(). Views read cells by column, while callers take the whole record of a row
 * through material().
 */
#pragma once

#include "data/records/material.h"

#include <QAbstractItemModel>

// The clinic's materials offered for one visit type (the links of Materials_byVisitType), each
// once, by full name; read-only.
class MaterialVisitModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // ColumnCount has to stay last, since it is the number of columns before it, now 5.
    enum Column { IdColumn, CodeColumn, NameColumn, UnitColumn, RateColumn, ColumnCount };

    explicit MaterialVisitModel(QObject *parent = nullptr);
    ~MaterialVisitModel() override;

    // Replaces the whole list and remembers the visit type, so that visitType() can be used to
    // fill it again.
    void setupModelData(quint8 visitType);
    quint8 visitType() const { return m_visitType; }
    Data::Material material(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Data::Material> m_materials;
    QHash<QByteArray, QString> m_unitNames;
    quint8 m_visitType = 0;
};
