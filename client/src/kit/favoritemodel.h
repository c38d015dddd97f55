#pragma once

#include "data/stream/response.h"

#include <QSqlTableModel>

// The user's favourite phrases of one type, from the local table favoriteList. A local change
// is written to the table, marked as altered and sent to the server (request 29); the mark is
// cleared only when the server confirms, so a save that failed is sent again with the next
// submit.
class FavoriteModel : public QSqlTableModel
{
    Q_OBJECT

public:
    enum Column { LocalId = 0, Id, TypeId, Alias, Text, Order, Altered };

    FavoriteModel(uchar typeId, QObject *parent = nullptr);

    uchar typeId() const;

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

public slots:
    bool submit() override;
    // The server's answer to an add or a change.
    void received(const Data::Response &response);

private:
    // Applied whether or not the model that sent the change still exists.
    static void applyAnswer(const Data::Response &response);

    uchar m_typeId;
};
