#pragma once

// A combo box over one of the shared models keeps its choice when the model is filled again
// (a new login, a reconnect): the row is chosen again by its key once the new rows are in.

#include <QObject>
#include <QPointer>
#include <QVariant>

class QAbstractItemModel;
class QComboBox;

class KeptChoice : public QObject
{
    Q_OBJECT

public:
    // Watches the box's model of the moment; the keeper lives as long as the box.
    static KeptChoice *keep(QComboBox *box, int role = Qt::UserRole);

    // Whether a refill took the key away and the rows holding it have not come back yet.
    bool isPending() const { return m_pending.isValid(); }

private:
    KeptChoice(QComboBox *box, int role);
    void remember();
    void restore();

    QPointer<QComboBox> m_box;
    QPointer<QAbstractItemModel> m_model;
    int m_role;
    QVariant m_pending;
};
