#pragma once

// The administrative regions of the home country (RegionList) and of other countries
// (RegionOtherList) as trees, and the chain of combo boxes that lists each level's children.

#include "data/records/address.h"
#include "data/records/rawaddress.h"
#include "data/records/region.h"

#include <QAbstractItemModel>
#include <QPointer>

class QComboBox;

struct RegionNode
{
    explicit RegionNode(const Data::Region &record = Data::Region(), RegionNode *parent = nullptr)
        : record(record), parent(parent)
    {}
    ~RegionNode() { qDeleteAll(children); }
    RegionNode *appendChild(const Data::Region &child);

    Data::Region record;
    RegionNode *parent;
    QList<RegionNode *> children;
};

struct RegionOtherNode
{
    explicit RegionOtherNode(const Data::RegionOther &record = Data::RegionOther(), RegionOtherNode *parent = nullptr)
        : record(record), parent(parent)
    {}
    ~RegionOtherNode() { qDeleteAll(children); }
    RegionOtherNode *appendChild(const Data::RegionOther &child);

    Data::RegionOther record;
    RegionOtherNode *parent;
    QList<RegionOtherNode *> children;
};

class RegionModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr quint16 HomeCountry = 49;

    explicit RegionModel(QObject *parent = nullptr);
    ~RegionModel() override;

    void setRegions(const Data::RegionList &regions);
    // Rebuilds the tree from the table.
    void reload();

    static int code(quint16 id);
    static QString name(quint16 id);
    static QString regionName(quint16 id, quint16 country);
    // The insurance region code of the region; "01" when there is none.
    static QByteArray insuranceRegion(quint16 id);
    static Data::RawAddress toRawAddress(const Data::Address &address);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void loadChildren(quint16 parentId, quint8 level, RegionNode *parent);
    RegionNode *nodeOf(const QModelIndex &index) const;

    RegionNode *m_root = nullptr;
};

class RegionOtherModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit RegionOtherModel(QObject *parent = nullptr);
    ~RegionOtherModel() override;

    void setRegions(const Data::RegionOtherList &regions);
    // Loads the regions of one country (its second code) below a blank entry.
    void loadCountry(const QByteArray &code2);
    QByteArray country() const;

    static QString name(quint16 id);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void loadChildren(const QByteArray &parentCode, quint8 level, RegionOtherNode *parent);
    RegionOtherNode *nodeOf(const QModelIndex &index) const;

    RegionOtherNode *m_root = nullptr;
};

// Country, county, parish and village combo boxes, each listing the children of the choice above.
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

    QPointer<QComboBox> m_country, m_state, m_city, m_village;
    RegionModel *m_regions;
    RegionOtherModel *m_otherRegions;
    QAbstractItemModel *m_empty = nullptr;
};
