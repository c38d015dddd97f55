#pragma once

// The work types that the user's clinic offers (the visitTypes code table), flat with one level
// of sub-types, each with the number of the current visit's codes filed under it and its own
// background colour.

#include "data/records/billparts.h"

#include <QHash>
#include <QSqlQueryModel>

class VisitWorkTypesModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit VisitWorkTypesModel(QObject *parent = nullptr);

    // The visit's bill rows by work type; the counts follow at once.
    void setCodes(const QHash<quint8, Data::BillRowList> &codes);
    // The types whose parent is `code`, in the database's order.
    static QList<quint8> childCodes(const QString &code);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    // What the name and count cells need of a type's place in the tree, read once: the table
    // is a code table that does not change while the model lives.
    struct Place
    {
        bool known = false;
        qint64 parent = 0;
        QList<quint8> children;
    };
    const Place &place(const QString &code) const;

    QHash<quint8, Data::BillRowList> m_codes;
    mutable QHash<QString, Place> m_places;
};
