#pragma once

#include "client/lib/future/future.h"
#include "data/records/material.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QVector>

// Every material of the clinic, a flat list by lower-case full name, with one check column per
// visit type (the rows of the visit-type model, `Model::priceGroupsModel` in the program). A
// change made here goes to the server first; only a change that went out reaches the row and the
// local tables. A material the server pushed is applied without being sent back. Codes are
// written to and compared in the tables as text, as the code-table refresh writes them.
class MaterialModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { IdColumn, CodeColumn, NameColumn, UnitColumn, RateColumn, SpareColumn, FirstVisitTypeColumn };
    enum Role { MaterialRole = Qt::UserRole, CornerBrushRole = 1283 };

    // Without a visit-type model, the one of `Model` when there is one, else a list of its own.
    explicit MaterialModel(QObject *parent = nullptr, QAbstractItemModel *visitTypes = nullptr);
    ~MaterialModel() override;

    // Reloads every material and its visit types from the local tables.
    void setupModelData();

    // Adds a material or changes the row with its id. A new one (id 0) is stored by the server
    // first (request 39, 5000 ms) and comes back with its id; a known one is pushed. The future
    // holds the material as stored, an empty one when the server refused it, did not answer or
    // the push could not be sent; then nothing changed.
    Future<Data::Material> setMaterial(const Data::Material &material);
    // Pushes the material as deleted, then removes its row, its record and its visit-type links.
    // False (and nothing removed) for id 0 or when the push could not be sent.
    bool removeMaterial(const Data::Material &material);
    // A material the server pushed: its row and tables changed, or with `deleted` removed; never
    // sent back.
    bool applyFromServer(const Data::Material &material);

    Data::Material material(const QModelIndex &index) const;
    // The first material, in row order, whose code is exactly `code`; an empty one when none.
    Data::Material materialByCode(const QByteArray &code) const;
    // The visit type of each check column.
    QVector<quint8> visitTypes() const { return m_visitTypes; }

    // Writes one material and, when it has a code, its visit-type links (an empty set removes them).
    static bool storeMaterial(const Data::Material &material);
    // Pushes one material to the server as a one-material list; false when it did not go out.
    static bool sendMaterial(const Data::Material &material);
    // Unit code -> unit name, from the code table materialUnits.
    static QHash<QByteArray, QString> unitNames();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void readVisitTypes();
    void reloadVisitTypes();
    int rowOfId(quint32 id) const;
    // Puts the material into its row (a new row by name) and the tables.
    void place(const Data::Material &material);
    void takeOut(const Data::Material &material);

    QVector<Data::Material> m_materials;
    QHash<QByteArray, QString> m_unitNames;
    QPointer<QAbstractItemModel> m_visitTypeModel;
    QVector<quint8> m_visitTypes;
    QStringList m_visitTypeNames;
    bool m_readingVisitTypes = false;
};
