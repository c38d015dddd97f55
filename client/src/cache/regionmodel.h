#pragma once

// The administrative regions of the home country (RegionList) and of other countries
// (RegionOtherList) as trees, and the chain of combo boxes that lists each level's children.

#include "data/records/address.h"
#include "data/records/rawaddress.h"
#include "data/records/region.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QVariant>

class QComboBox;

template <typename Record>
struct RegionTreeNode
{
    explicit RegionTreeNode(const Record &record = Record(), RegionTreeNode *parent = nullptr)
        : record(record), parent(parent)
    {}
    ~RegionTreeNode() { qDeleteAll(children); }
    RegionTreeNode *appendChild(const Record &child)
    {
        auto *node = new RegionTreeNode(child, this);
        children.append(node);
        return node;
    }

    Record record;
    RegionTreeNode *parent;
    QList<RegionTreeNode *> children;
};

using RegionNode = RegionTreeNode<Data::Region>;
using RegionOtherNode = RegionTreeNode<Data::RegionOther>;

// The tree walk both region models share; each model says what its columns hold and how it loads.
template <typename Node>
class RegionTreeModel : public QAbstractItemModel
{
public:
    using QAbstractItemModel::QAbstractItemModel;
    ~RegionTreeModel() override { delete m_root; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

protected:
    Node *nodeOf(const QModelIndex &index) const;

    Node *m_root = nullptr;
};

class RegionModel : public RegionTreeModel<RegionNode>
{
    Q_OBJECT

public:
    static constexpr quint16 HomeCountry = 49;

    explicit RegionModel(QObject *parent = nullptr);

    void setRegions(const Data::RegionList &regions);
    // Rebuilds the tree from the table.
    void reload();

    static int code(quint16 id);
    static QString name(quint16 id);
    static QString regionName(quint16 id, quint16 country);
    // The insurance region code of the region; "01" when there is none.
    static QByteArray insuranceRegion(quint16 id);
    static Data::RawAddress toRawAddress(const Data::Address &address);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void loadChildren(quint16 parentId, quint8 level, RegionNode *parent);
};

class RegionOtherModel : public RegionTreeModel<RegionOtherNode>
{
    Q_OBJECT

public:
    explicit RegionOtherModel(QObject *parent = nullptr);

    void setRegions(const Data::RegionOtherList &regions);
    // Loads the regions of one country (its second code) below a blank entry.
    void loadCountry(const QByteArray &code2);
    QByteArray country() const;

    static QString name(quint16 id);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void loadChildren(const QByteArray &parentCode, quint8 level, RegionOtherNode *parent);
};

// Country, county, parish and village combo boxes, each listing the children of the choice above.
// A refill of the countries or the home country's regions keeps the four choices.
class RegionView : public QObject
{
    Q_OBJECT

public:
    RegionView(QComboBox *country, QComboBox *state, QComboBox *city, QComboBox *village, RegionModel *regions,
               RegionOtherModel *otherRegions, QObject *parent = nullptr);

public slots:
    void countryChanged(const QString &text);
    void stateChanged(int index);
    void cityChanged(int index);

private:
    void showChildren(QComboBox *from, int index, QComboBox *to);
    bool isHomeCountry() const;
    void rememberChoice();
    void restoreChoice();

    QPointer<QComboBox> m_country, m_state, m_city, m_village;
    RegionModel *m_regions;
    RegionOtherModel *m_otherRegions;
    QAbstractItemModel *m_empty = nullptr;
    // The keys of the four boxes while a refill runs; empty when none does.
    QVariantList m_kept;
    bool m_restoring = false;
};
