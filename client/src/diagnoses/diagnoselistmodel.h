#pragma once

// A document's list of diagnoses (referrals, their answers, e-consultations): code, description,
// kind and statistical type per row, read from and written to the documents' JSON array
// [{"rhk10": {"code", "name"}, "type", "statType"}].

#include <QAbstractItemModel>
#include <QJsonValue>

class DiagnoseListModelPrivate;

struct DiagnoseListRow
{
    QString code;
    QString name;
    QString kind = QStringLiteral("MAIN");
    quint8 statisticalType = 3;
};

class DiagnoseListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit DiagnoseListModel(QObject *parent = nullptr);
    ~DiagnoseListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Anything but an array gives an empty list.
    void fromJson(const QJsonValue &value);
    // Rows without a code are left out.
    QJsonValue toJson() const;

public slots:
    void setReadOnly(bool readOnly);
    void appendRow();
    void removeRow(int row);

private:
    bool isOwn(const QModelIndex &index) const;

    DiagnoseListModelPrivate *d;
};
