#pragma once

// The Health Insurance Fund's quarterly limits (local table HKLimits) and the bill packages
// sent to the Fund (HKPackages), as the cache holds them: read-only models and their views.

#include <QSqlTableModel>
#include <QTreeView>

class HKLimitsModel : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit HKLimitsModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class HKLimitsView : public QTreeView
{
    Q_OBJECT

public:
    explicit HKLimitsView(QWidget *parent = nullptr);
};

// The packages of one status.
class HKPackageModel : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit HKPackageModel(quint8 status, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    quint8 status() const { return m_status; }

private:
    quint8 m_status;
};

// The package id shows only to users whose level has the administrator bit.
class HKPackageView : public QTreeView
{
    Q_OBJECT

public:
    explicit HKPackageView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
};

class HKPackageViewRavi : public QTreeView
{
    Q_OBJECT

public:
    explicit HKPackageViewRavi(QWidget *parent = nullptr);
};
