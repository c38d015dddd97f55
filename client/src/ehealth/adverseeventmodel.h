#pragma once

// A patient's incident reports as the documents panel lists them: one row per report, in the
// server's order, with its creation, last-change and detection dates and its identifier.

#include <QAbstractItemModel>
#include <QDate>
#include <QTreeView>
#include <QVector>

class AdverseEventModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    struct Entry
    {
        QDate createdDate;
        QDate modifiedDate;
        QDate detectedDate;
        QString sourceIdentifier;
        int id = 0;
    };

    explicit AdverseEventModel(QObject *parent = nullptr);
    ~AdverseEventModel() override;

    // The entry of the index's row; an empty entry (id 0) for an index out of range.
    Entry entry(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    // Asks the server for the patient's reports (waited for, at most 5000 ms); a failed answer
    // keeps the rows there were when they are the same patient's, else leaves the list empty.
    void loadFromJson(uint patientId, bool list);
    // Resets the attached views; the rows stay.
    void clear();

private:
    QVector<Entry> m_entries;
    // Whose rows m_entries holds.
    uint m_patientId = 0;
};

// The incident list of the documents panel.
class PojuView : public QTreeView
{
    Q_OBJECT

public:
    explicit PojuView(QWidget *parent = nullptr);
};
