#pragma once

// The workstation's list of imaging devices, kept in the per-user settings as the groups
// "Driver0".."Driver<n-1>": one entry per device button of the image strip.

#include <QAbstractTableModel>
#include <QList>
#include <QVariantHash>

// "<group>/enabled" when that key exists, else whether a top-level group of that exact name exists
// (the strip's `ImagingSources::isSourceEnabled`).
bool isGroupEnabled(const QString &group);

class DriverModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DriverModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

public slots:
    bool submit() override;
    void revert() override;

private:
    QString name(int row) const;
    QString settingsText(int row) const;

    QList<QVariantHash> m_entries;
};

// Image type of a Planmeca device kind: panoramic 2, cephalometric 3, anything else intraoral 1.
int planmecaImageType(int device);
