#pragma once

#include "data/records/user.h"

#include <QStandardItem>
#include <QStandardItemModel>

// One entry of the main window's doctors tree: a person, or a group ("Kõik arstid", a
// specialty or a tag group) whose calendar interval its members share.
class QStandardItemDoctors : public QStandardItem
{
public:
    explicit QStandardItemDoctors(const QString &text);

    bool isDoctor() const { return m_doctor; }
    void setDoctor(bool doctor) { m_doctor = doctor; }
    Data::User user() const { return m_user; }
    void setUser(const Data::User &user) { m_user = user; }
    bool isGroupItem() const { return m_groupItem; }
    void setGroupItem(bool group) { m_groupItem = group; }
    quint16 group() const { return m_group; }
    void setGroup(quint16 group) { m_group = group; }
    // Minutes; 0 when the group gives none.
    quint8 interval() const { return m_interval; }
    void setInterval(quint8 minutes) { m_interval = minutes; }

private:
    bool m_doctor = false;
    Data::User m_user;
    bool m_groupItem = false;
    quint16 m_group = 0;
    quint8 m_interval = 0;
};

// The doctors tree: persons show a figure by their gender, groups their own look.
class DoctorsTreeModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit DoctorsTreeModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Null for an index of another model or an item of another type.
    QStandardItemDoctors *doctorItem(const QModelIndex &index) const;
};
