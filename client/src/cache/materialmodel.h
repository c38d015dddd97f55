#pragma once

#include "client/lib/future/future.h"
#include "data/records/material.h"

#include <QSqlQueryModel>

// The clinic's materials from the local table Materials, a flat list: column 2 the name, the
// columns above 5 flags shown as check states.
class MaterialModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit MaterialModel(QObject *parent = nullptr);

    void refresh();

    // The cached material with this code (bound as text: the column holds text); an empty
    // material when none.
    static Data::Material materialByCode(const QString &code);
    // Stores a material on the server: a new one (id 0) with request 39, whose answer carries
    // it with its id and is added to the cache; an existing one is pushed as a one-material
    // list. The future holds the stored material, an empty one when the server refused it.
    static Future<Data::Material> setMaterial(const Data::Material &material);
    // Adds (or replaces) the material in the local tables.
    static bool storeLocally(const Data::Material &material);
    // A material the server pushed: stored, or with its deleted flag removed with its visit-type
    // links; never sent back.
    static bool applyFromServer(const Data::Material &material);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
