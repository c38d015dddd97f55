#pragma once

#include "data/records/servermessage.h"

#include <QAbstractTableModel>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;

// The sessions the practice server holds, in arrival order, merged by the session's hash.
class SystemInfoModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Host, SocketId, UserName, Database, ClinicId, ClientVersion, Timestamp, Status, Resolution,
                  AuthMethod, ColumnCount };

    explicit SystemInfoModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QStringList headers();

public slots:
    void updateStatus(const Data::ClientStatus &item);

private:
    QList<Data::ClientStatus> m_items;
};

// The connected-clients view: the server streams the sessions while the window is open.
class SystemInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SystemInfoWidget(QWidget *parent = nullptr);

    QTreeView *view() const { return m_view; }
    SystemInfoModel *model() const { return m_model; }
    QSortFilterProxyModel *proxy() const { return m_proxy; }
    QLabel *countLabel() const { return m_count; }
    QComboBox *filterColumn() const { return m_filterColumn; }
    QLineEdit *filterText() const { return m_filterText; }

public slots:
    void closeClient();
    void hideApps();
    void kill();
    void tvClient();
    // The message to the connected users of chosen groups.
    void showBroadcastDialog();
    void updateCount();
    void updateFilter();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList selectedSocketIds() const;
    // One question, then one fire-and-forget request per session; false when the user cancelled.
    void askAndSend(const QString &title, const QString &text, int requestType, const QStringList &ids);

    SystemInfoModel *m_model;
    QSortFilterProxyModel *m_proxy;
    QTreeView *m_view;
    QComboBox *m_filterColumn;
    QLineEdit *m_filterText;
    QLabel *m_count;
    bool m_stopped = false;
};
