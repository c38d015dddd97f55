/*
 * Holds one room record as a plain value: the setters store what they get without checks. JSON and
 * stream conversion work on the private fields directly through a befriended table struct, past
 * the accessors. The record and its list are both declared to Qt's meta-type system, so either can
 * be held in a QVariant.
 */
#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

namespace Data {

// One room of a radiology unit, from the code table the referral windows offer.
class XRayRooms : public ToJson
{
public:
    XRayRooms();
    XRayRooms(const XRayRooms &other);
    XRayRooms &operator=(const XRayRooms &other);
    ~XRayRooms() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    // The room's id.
    int id() const override;

    qint32 action() const { return m_action; }
    void setAction(qint32 action) { m_action = action; }
    // Returns a copy: to change an entry, edit the copy and hand it back through setParameters().
    StringMap parameters() const { return m_parameters; }
    void setParameters(const StringMap &parameters) { m_parameters = parameters; }
    // The local cache's row id.
    quint32 xrayroomId() const { return m_xrayroomId; }
    void setXrayroomId(quint32 id) { m_xrayroomId = id; }
    quint32 yksusId() const { return m_yksusId; }
    void setYksusId(quint32 id) { m_yksusId = id; }
    quint32 ruumId() const { return m_ruumId; }
    void setRuumId(quint32 id) { m_ruumId = id; }
    quint32 ruumNum() const { return m_ruumNum; }
    void setRuumNum(quint32 number) { m_ruumNum = number; }
    QDateTime ctime() const { return m_ctime; }
    void setCtime(const QDateTime &time) { m_ctime = time; }
    QDateTime dtime() const { return m_dtime; }
    void setDtime(const QDateTime &time) { m_dtime = time; }
    QString yksusNimi() const { return m_yksusNimi; }
    void setYksusNimi(const QString &name) { m_yksusNimi = name; }
    QString ruumNimi() const { return m_ruumNimi; }
    void setRuumNimi(const QString &name) { m_ruumNimi = name; }

    bool operator==(const XRayRooms &other) const;
    bool operator!=(const XRayRooms &other) const { return !(*this == other); }

private:
    friend struct XRayRoomsTables;

    // The defaulted constructor relies on the initialisers here; without them a new record's
    // numbers would be indeterminate, and operator== would compare garbage.
    qint32 m_action = 0;
    StringMap m_parameters;
    quint32 m_xrayroomId = 0;
    quint32 m_yksusId = 0;
    quint32 m_ruumId = 0;
    quint32 m_ruumNum = 0;
    QDateTime m_ctime;
    QDateTime m_dtime;
    QString m_yksusNimi;
    QString m_ruumNimi;
};

QDataStream &operator<<(QDataStream &stream, const XRayRooms &rooms);
QDataStream &operator>>(QDataStream &stream, XRayRooms &rooms);

typedef QList<XRayRooms> XRayRoomsList;

} // namespace Data

// Has to stand outside the namespace with the full type name, because the macro specialises a Qt
// template that does not live in Data.
Q_DECLARE_METATYPE(Data::XRayRooms)
Q_DECLARE_METATYPE(Data::XRayRoomsList)
