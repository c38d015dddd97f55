#pragma once

// What a request type's handler may change, said where the handler is registered: the store,
// what the stand-in keeps for later answers (its books, the registers and services it plays) or
// what other users are sent. A request that only reads is served in a read transaction, which
// never waits for another connection's (or another process's) write; a user with no level makes
// none of the writes but those every signed-in user makes of his own.

#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <type_traits>

// The record a write carries (a request's "data", a push's record), by its type, so that what
// the one rule refuses as no record can be made from the table itself.
class CarriedRecord
{
public:
    // None: the write says what it does by its parameters.
    CarriedRecord() = default;
    template<class Record>
    static CarriedRecord of()
    {
        CarriedRecord record;
        record.m_metaType = qMetaTypeId<Record>();
        record.m_empty = [] { return QVariant::fromValue(emptyOf<Record>(0)); };
        return record;
    }

    bool isNone() const { return m_metaType == QMetaType::UnknownType; }
    int metaType() const { return m_metaType; }
    // A record of the type that holds nothing, as a client that fills in nothing sends it: the
    // type's default record, for a list a list of one such item (an empty list may be a list that
    // empties another). Invalid for none.
    QVariant empty() const { return m_empty ? m_empty() : QVariant(); }

private:
    template<class List, class Item = typename List::value_type,
             std::enable_if_t<std::is_base_of<QList<Item>, List>::value, int> = 0>
    static List emptyOf(int)
    {
        List list;
        list.append(Item());
        return list;
    }
    template<class Record>
    static Record emptyOf(long)
    {
        return Record();
    }

    int m_metaType = QMetaType::UnknownType;
    std::function<QVariant()> m_empty;
};

class HandlerAccess
{
public:
    using Test = std::function<bool(const Data::Request &request)>;
    // Requests of one kind of write, their type left to be set: the tests send each.
    using Examples = std::function<QList<Data::Request>()>;
    using Refusal = std::function<Data::Response(const Data::Request &request)>;

    // Not said: a fault of the installation (the stand-in does not start); served as a write.
    HandlerAccess() = default;

    // No request of the type writes.
    static HandlerAccess reads();
    // Every request of the type may write.
    static HandlerAccess writes();
    // Requests of these actions may write; the others only read.
    static HandlerAccess writesOn(std::initializer_list<int> actions);
    // Requests whose parameter has one of the values (is there at all, when none is given) may
    // write, whatever their action.
    static HandlerAccess writesWith(const QString &parameter, const QVariantList &values = {});
    // Requests the test picks may write; `examples` makes one of each kind.
    static HandlerAccess writesWhen(const Test &test, const Examples &examples);

    // What these writes change is each signed-in user's own (his record and password, his own
    // settings and favourites, the log of what he did): a user with no level makes them too, and
    // the handler's own rules decide the rest.
    HandlerAccess forEveryone() const;
    // A write refused to a user with no level is answered so (the form the feature's window
    // reads), not with the plain refusal.
    HandlerAccess refusedAs(const Refusal &refusal) const;
    // These writes carry a record of this type as their "data" (a list: its items), which the
    // handler reads; the others of a handler that hands requests on keep theirs.
    template<class Record>
    HandlerAccess takes() const
    {
        return taking(CarriedRecord::of<Record>());
    }
    HandlerAccess taking(const CarriedRecord &record) const;
    // A handler that answers some requests and hands the rest on writes what either does.
    HandlerAccess operator|(const HandlerAccess &other) const;

    bool isSaid() const { return m_said; }
    bool writes(const Data::Request &request) const { return ruleOf(request) != nullptr; }
    // Whether the request's write is one every signed-in user makes.
    bool forEveryone(const Data::Request &request) const;
    // The answer to a write of a user with no level.
    Data::Response refusalOf(const Data::Request &request) const;
    // The record a write carries: that of the first of its rules that names one (none for a
    // request that does not write).
    CarriedRecord recordOf(const Data::Request &request) const;

    struct Example
    {
        Data::Request request;
        bool forEveryone = false;
        CarriedRecord record;
    };
    // A request of each way the type writes.
    QList<Example> writeExamples(int type) const;

private:
    struct Rule
    {
        Test test;
        Examples examples;
        bool everyone = false;
        Refusal refusal;
        CarriedRecord record;
    };
    const Rule *ruleOf(const Data::Request &request) const;

    QList<Rule> m_rules;
    bool m_said = false;
};

// The plain answer to a write of a user with no level.
Data::Response noLevelRefusal(const Data::Request &request);
