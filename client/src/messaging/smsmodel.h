#pragma once

// The sent messages of the local table `smsList` (refilled from the server's list, request 62),
// filtered by patient, kind and delivery state, and the tree views that show them.

#include "data/records/sms.h"

#include <QHash>
#include <QSet>
#include <QSqlQueryModel>
#include <QTreeView>

class SMSModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    // Result filter 0 lists any state, 666 the failed ones (neither finally sent nor still being
    // sent), any other value exactly that result. Patient 0 lists every patient's messages.
    explicit SMSModel(int patientId, int kind, int resultFilter, QObject *parent = nullptr);

    void setFilter(int kind, int resultFilter);
    int patientId() const { return m_patientId; }
    int kind() const { return m_kind; }
    int resultFilter() const { return m_resultFilter; }
    // The statement of the current filter, as run.
    QString statement() const { return m_statement; }

    // The row's full message with its attachments' names (their contents stay on the server).
    Data::SMS getSMS(int row) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The Estonian text of a result code; "Teadmata" for a code the service does not use.
    static QString statusText(int code);

public slots:
    void reload();

private:
    // Names of the rows' patients and users, looked up once per reload: a patient not cached
    // yet comes later and repaints its column, so painting never waits for the server.
    void collectNames();

    int m_patientId = 0;
    int m_kind = 2;
    int m_resultFilter = 0;
    QString m_statement;
    QHash<int, QString> m_patientNames;
    QHash<int, QString> m_userNames;
    QSet<int> m_patientsAsked;
};

// The message list with a context menu that cancels a message still waiting to be sent.
class SMSManagerView : public QTreeView
{
    Q_OBJECT

public:
    using QTreeView::QTreeView;
    void setModel(QAbstractItemModel *model) override;
    // The menu's action for the current row: "Kustuta SMS"/"Kustuta e-mail" only while it waits
    // (result 99); empty otherwise.
    QString cancelActionText() const;

signals:
    void refreshView();

public slots:
    void deleteSMS();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};

// The list of the patient's message panel: the same view with fewer columns.
class SMSView : public SMSManagerView
{
    Q_OBJECT

public:
    using SMSManagerView::SMSManagerView;
    void setModel(QAbstractItemModel *model) override;
};
