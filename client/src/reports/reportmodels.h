#pragma once

// Item models over the report text that the server's report scripts answer (request 82): lines
// of comma-separated fields, a backslash before a comma keeps it in the field; a field may start
// with "←" or "→" (alignment) and end in "↑kind↓id", a link to a record (2 visit, 6 patient,
// 42 bill, 50 payment).

#include "data/stream/response.h"

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

// The fields of one report line, with "\," turned into ",".
QStringList reportLineFields(const QString &line);

class CSVTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CSVTableModel(QObject *parent = nullptr);
    ~CSVTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The link of a cell as kind and id; {0, 0} for a cell without a whole link.
    QPair<quint32, quint32> link(int row, int column) const;
    // The title of a failed answer's table.
    static QString errorTitle();

public slots:
    void loadData(const Data::Response &answer);
    void loadData(const QString &text);

protected:
    // A cell decoded once per load: views and the CSV writer read it many times over.
    struct Cell
    {
        QString display;
        QStringList link;
        quint8 alignment = 1;
    };
    const Cell *cell(int row, int column) const;
    // Called after every load, before the reset ends.
    virtual void loaded() {}

private:
    static Cell decode(const QString &raw);

    QStringList m_headers;
    QVector<QVector<Cell>> m_rows;
};

// A report table whose first column is the row kind: 1 shows column 1's user id as the doctor's
// name, 2 its clinic id as the clinic's name; 3, and a kind that is no number (unless the text
// holds "," or "|"), make the row bold.
class ReportsModel : public CSVTableModel
{
    Q_OBJECT

public:
    explicit ReportsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // How names are found; the cache's doctors and clinics unless a test sets others.
    using NameLookup = std::function<QString(quint32 id)>;
    static void setNameLookups(const NameLookup &doctor, const NameLookup &clinic);

protected:
    void loaded() override;

private:
    quint32 rowKind(int row) const;
    bool boldRow(int row) const;

    // Names by id, looked up once per load.
    mutable QHash<quint32, QString> m_doctorNames;
    mutable QHash<quint32, QString> m_clinicNames;
};

// The report text as a two-level tree: rows grouped under their first field.
class CSVTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit CSVTreeModel(QObject *parent = nullptr);
    ~CSVTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void loadData(const Data::Response &answer);
    void loadData(const QString &text);

private:
    struct CSVTreeItem;
    std::unique_ptr<CSVTreeItem> m_root;
};
