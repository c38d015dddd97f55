/*
 * Turns a room record into JSON or QDataStream form and back through two tables of member
 * pointers. Each pair of functions shares one table, so writing and reading stay in step. Equality
 * lists the fields by hand, so a new field has to be added there as well as in both tables.
 */
#include "data/records/xrayrooms.h"

#include "data/core/fields.h"

namespace Data {

struct XRayRoomsTables
{
    static const Fields::JsonFields<XRayRooms> &json()
    {
        using X = XRayRooms;
        static const Fields::JsonFields<X> fields{
            {"m_action", &X::m_action},   {"m_parameters", &X::m_parameters}, {"m_xrayroomId", &X::m_xrayroomId},
            {"m_yksusId", &X::m_yksusId}, {"m_ruumId", &X::m_ruumId},         {"m_ruumNum", &X::m_ruumNum},
            {"m_ctime", &X::m_ctime},     {"m_dtime", &X::m_dtime},           {"m_yksusNimi", &X::m_yksusNimi},
            {"m_ruumNimi", &X::m_ruumNimi},
        };
        return fields;
    }

    // The action comes last and in one byte.
    static const Fields::StreamFields<XRayRooms> &stream()
    {
        using X = XRayRooms;
        // The entries carry no names, so their order is the stream form: moving one makes bytes
        // written earlier load into the wrong fields. An action of 300 does not survive its single
        // byte.
        static const Fields::StreamFields<X> fields{
            &X::m_xrayroomId, &X::m_yksusId,   &X::m_ruumId,   &X::m_ruumNum,     &X::m_ctime,
            &X::m_dtime,      &X::m_yksusNimi, &X::m_ruumNimi, &X::m_parameters, Fields::asByte(&X::m_action),
        };
        return fields;
    }
};

XRayRooms::XRayRooms() = default;
XRayRooms::XRayRooms(const XRayRooms &other) = default;
XRayRooms &XRayRooms::operator=(const XRayRooms &other) = default;
XRayRooms::~XRayRooms() = default;

bool XRayRooms::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, XRayRoomsTables::json());
}

QJsonValue XRayRooms::toJson(int flags) const
{
    return Fields::writeJson(*this, XRayRoomsTables::json(), flags);
}

// Gives m_ruumId, not the cache row's m_xrayroomId. Ids above 2147483647 come out negative:
// 4294967295 gives -1.
int XRayRooms::id() const { return int(m_ruumId); }

// The cache row id and the action count too, so the same room held under two row ids is unequal.
bool XRayRooms::operator==(const XRayRooms &o) const
{
    return m_action == o.m_action && m_parameters == o.m_parameters && m_xrayroomId == o.m_xrayroomId
        && m_yksusId == o.m_yksusId && m_ruumId == o.m_ruumId && m_ruumNum == o.m_ruumNum && m_ctime == o.m_ctime
        && m_dtime == o.m_dtime && m_yksusNimi == o.m_yksusNimi && m_ruumNimi == o.m_ruumNimi;
}

QDataStream &operator<<(QDataStream &stream, const XRayRooms &rooms)
{
    Fields::save(stream, rooms, XRayRoomsTables::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, XRayRooms &rooms)
{
    Fields::load(stream, rooms, XRayRoomsTables::stream());
    return stream;
}

} // namespace Data
