#pragma once

// A patient's radiology studies as the documents panel shows them: order date, accession
// number, procedures, state and the scheduled day, each row coloured by the study's state.

#include <QAbstractItemModel>
#include <QJsonDocument>
#include <QTreeView>
#include <QVector>

namespace Zuvelo {
class RadiologyStudy;
}

class RadiologyStudyModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit RadiologyStudyModel(QObject *parent = nullptr);
    ~RadiologyStudyModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Column 0 by order date, column 4 by scheduled day; others leave the order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const Zuvelo::RadiologyStudy *study(int row) const;

public slots:
    void clear();
    // Every member of the document's object is one study; the list is shown newest first.
    void setStudyList(const QJsonDocument &document);

private:
    void deleteStudies();

    QVector<Zuvelo::RadiologyStudy *> m_studies;
};

class RadiologyStudyView : public QTreeView
{
    Q_OBJECT

public:
    explicit RadiologyStudyView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
};
