/*
 * Turns the anamnesis records into JSON and QDataStream bytes and back, and compares them.
 * Question and Anamnesis each hand two field tables to the Fields helpers: one names the JSON
 * keys, the other fixes the stream order, so a new field has to go into both tables and into
 * operator== too. QuestionList has no tables; it handles its two ids by hand and leaves the
 * questions to the code of its base list. The stream readers fill temporaries first and only then
 * replace the target.
 */
#include "data/records/anamnesis.h"

#include "data/stream/boundedread.h"

#include "data/core/bytemaps.h"
#include "data/core/fields.h"
#include "data/core/listjson.h"

#include <QJsonObject>

namespace Data {

// ---- Question ----

struct QuestionTables
{
    // Being static members of a friend struct, these two can be named in the table below and still
    // reach the private m_options.
    static QJsonValue writeOptions(const Question &q, int flags) { return toJsonObject(q.m_options, flags); }
    static bool readOptions(const QJsonValue &value, Question &q) { return fromJsonObject(value, q.m_options); }

    static const Fields::JsonFields<Question> &json()
    {
        // Built on the first call and shared by later ones. The keys carry the m_ prefix, unlike
        // those of Anamnesis further down; a renamed key would no longer match JSON written
        // before.
        static const Fields::JsonFields<Question> fields{
            {"m_questionId", &Question::m_questionId},
            {"m_options", &QuestionTables::writeOptions, &QuestionTables::readOptions},
            {"m_pageId", &Question::m_pageId},
        };
        return fields;
    }

    static const Fields::StreamFields<Question> &stream()
    {
        // The entries have no names, so position alone identifies a field. Reordering them would
        // read existing bytes into the wrong members.
        static const Fields::StreamFields<Question> fields{
            &Question::m_questionId, &Question::m_options, &Question::m_pageId};
        return fields;
    }
};

Question::Question() = default;
Question::Question(const Question &other) = default;
Question &Question::operator=(const Question &other) = default;
Question::~Question() = default;

bool Question::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, QuestionTables::json());
}

QJsonValue Question::toJson(int flags) const
{
    return Fields::writeJson(*this, QuestionTables::json(), flags);
}

bool Question::operator==(const Question &o) const
{
    return m_questionId == o.m_questionId && m_options == o.m_options && m_pageId == o.m_pageId;
}

QDataStream &operator<<(QDataStream &stream, const Question &question)
{
    Fields::save(stream, question, QuestionTables::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Question &question)
{
    // Reading into a fresh Question keeps old values of the target from mixing with the new ones.
    // Success is not reported here; the caller has to look at stream.status().
    Question read;
    Fields::load(stream, read, QuestionTables::stream());
    question = read;
    return stream;
}

// ---- QuestionList ----

QuestionList::QuestionList() = default;
QuestionList::QuestionList(quint32 patientId, quint32 appointId) : m_patientId(patientId), m_appointId(appointId) {}
QuestionList::QuestionList(const QuestionList &other) = default;
QuestionList &QuestionList::operator=(const QuestionList &other) = default;
QuestionList::~QuestionList() = default;

bool QuestionList::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // The &= below evaluates its right side even when ok is already false, so a bad patient id
    // does not stop the visit id and the questions from being read. On a false return the record
    // may therefore be partly updated.
    bool ok = readKey(object, "m_patientId", m_patientId);
    ok &= readKey(object, "m_appointId", m_appointId);
    ok &= Data::fromJson(object.value(QLatin1String("m_list")), static_cast<QList<Question> &>(*this));
    return ok;
}

QJsonValue QuestionList::toJson(int flags) const
{
    QJsonObject object;
    object.insert(QLatin1String("m_patientId"), toJsonValue(m_patientId));
    object.insert(QLatin1String("m_appointId"), toJsonValue(m_appointId));
    // The qualified call reaches the base version, which yields the array. A plain toJson(flags)
    // would come back to this method and recurse without end.
    object.insert(QLatin1String("m_list"), RecordList<Question>::toJson(flags));
    return object;
}

// Stored unsigned but returned signed, so 4294967295 comes out as -1.
int QuestionList::patientId() const { return int(m_patientId); }
QString QuestionList::title() const { return QStringLiteral("Anamnees"); }

bool QuestionList::operator==(const QuestionList &other) const
{
    // The casts pick the comparison of the base lists; without them this operator would call
    // itself.
    return m_patientId == other.m_patientId && m_appointId == other.m_appointId
        && static_cast<const QList<Question> &>(*this) == static_cast<const QList<Question> &>(other);
}

QDataStream &operator<<(QDataStream &stream, const QuestionList &list)
{
    // Cast for the same reason as in operator==. The base list goes out as a count and then its
    // questions, so an empty list takes 12 bytes: four for each id and four for the count.
    return stream << list.m_patientId << list.m_appointId << static_cast<const QList<Question> &>(list);
}

QDataStream &operator>>(QDataStream &stream, QuestionList &list)
{
    quint32 patientId = 0;
    quint32 appointId = 0;
    QList<Question> questions;
    stream >> patientId >> appointId;
    // Has to consume exactly what the base list's operator<< produced above.
    Stream::read(stream, questions);
    list.m_patientId = patientId;
    list.m_appointId = appointId;
    list.setList(questions);
    return stream;
}

// ---- Anamnesis ----

struct AnamnesisTables
{
    static QJsonValue writeOptions(const Anamnesis &a, int flags)
    {
        QJsonObject object;
        // Wrapping each inner map in a QVariant sends it through the variant writer, which
        // receives the flags.
        for (auto it = a.m_options.constBegin(); it != a.m_options.constEnd(); ++it)
            object.insert(it.key(), toJson(QVariant(it.value()), flags));
        return object;
    }

    // An entry that is not an object is stored as an empty map.
    static bool readOptions(const QJsonValue &value, Anamnesis &a)
    {
        return fromJsonObject<QMap<QString, QVariantMap>>(value, a.m_options, &copyKey,
                                                          [](const QJsonValue &entry, QVariantMap &answers) {
                                                              // Each entry is itself an object of answers, so the
                                                              // same helper runs again one level down.
                                                              return fromJsonObject(entry, answers);
                                                          });
    }

    static const Fields::JsonFields<Anamnesis> &json()
    {
        using A = Anamnesis;
        static const Fields::JsonFields<A> fields{
            {"patientId", &A::m_patientId},
            {"appointId", &A::m_appointId},
            {"pageId", &A::m_pageId},
            {"options", &AnamnesisTables::writeOptions, &AnamnesisTables::readOptions},
        };
        return fields;
    }

    static const Fields::StreamFields<Anamnesis> &stream()
    {
        using A = Anamnesis;
        // The page precedes the options here but follows them in Question, so the two layouts are
        // not interchangeable.
        static const Fields::StreamFields<A> fields{&A::m_patientId, &A::m_appointId, &A::m_pageId, &A::m_options};
        return fields;
    }
};

Anamnesis::Anamnesis() = default;
Anamnesis::Anamnesis(const Anamnesis &other) = default;
Anamnesis &Anamnesis::operator=(const Anamnesis &other) = default;
Anamnesis::~Anamnesis() = default;

bool Anamnesis::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, AnamnesisTables::json());
}

QJsonValue Anamnesis::toJson(int flags) const
{
    return Fields::writeJson(*this, AnamnesisTables::json(), flags);
}

QString Anamnesis::title() const { return QStringLiteral("Anamnesis"); }

bool Anamnesis::operator==(const Anamnesis &o) const
{
    return m_patientId == o.m_patientId && m_appointId == o.m_appointId && m_pageId == o.m_pageId
        && m_options == o.m_options;
}

QDataStream &operator<<(QDataStream &stream, const Anamnesis &anamnesis)
{
    Fields::save(stream, anamnesis, AnamnesisTables::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Anamnesis &anamnesis)
{
    Anamnesis read;
    Fields::load(stream, read, AnamnesisTables::stream());
    anamnesis = read;
    return stream;
}

} // namespace Data
