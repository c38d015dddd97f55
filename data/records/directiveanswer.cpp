/*
 * Stores the answer to a referral and converts it to and from JSON and a Qt data stream. Four
 * numeric fields go through static tables, while the free-form params object is added by hand
 * after them in each direction. Copies share one data object until one of them is changed.
 */
#include "data/records/directiveanswer.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

#include <QJsonDocument>

namespace Data {

class DirectiveAnswerData : public QSharedData
{
public:
    // Has no setter, so a new answer keeps 0 here until an id is read from JSON or a stream.
    quint32 id = 0;
    quint32 directiveId = 0;
    quint32 userId = 0;
    quint32 patientId = 0;
    QJsonObject params;

    // Every field but params, whose reading never fails.
    static const Fields::JsonFields<DirectiveAnswerData> &json()
    {
        using D = DirectiveAnswerData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"directiveId", &D::directiveId},
            {"userId", &D::userId},
            {"patientId", &D::patientId},
        };
        return fields;
    }

    // Every field but params, which travels as binary JSON after them.
    static const Fields::StreamFields<DirectiveAnswerData> &stream()
    {
        using D = DirectiveAnswerData;
        // All four entries are quint32, so the compiler cannot notice a changed order; values
        // would simply land in the wrong fields.
        static const Fields::StreamFields<D> fields{&D::id, &D::directiveId, &D::userId, &D::patientId};
        return fields;
    }
};

DirectiveAnswer::DirectiveAnswer() : d(new DirectiveAnswerData) {}
DirectiveAnswer::DirectiveAnswer(const DirectiveAnswer &other) = default;
DirectiveAnswer &DirectiveAnswer::operator=(const DirectiveAnswer &other) = default;
DirectiveAnswer::~DirectiveAnswer() = default;

bool DirectiveAnswer::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    const bool ok = Fields::readJson(object, *d, DirectiveAnswerData::json());
    // Runs even when readJson reported a failure, and drops the earlier params if the key is
    // missing.
    d->params = object.value(QLatin1String("params")).toObject();
    return ok;
}

QJsonValue DirectiveAnswer::toJson(int flags) const
{
    QJsonObject object = Fields::writeJson(*d, DirectiveAnswerData::json(), flags);
    object.insert(QLatin1String("params"), d->params);
    return object;
}

int DirectiveAnswer::id() const { return int(d->id); }
// Converted to int for the common interface, so a value above 2147483647 comes out negative.
int DirectiveAnswer::patientId() const { return int(d->patientId); }
QString DirectiveAnswer::title() const { return QStringLiteral("Saatekirja vastus"); }

quint32 DirectiveAnswer::directiveId() const { return d->directiveId; }
void DirectiveAnswer::setDirectiveId(quint32 directiveId) { d->directiveId = directiveId; }
quint32 DirectiveAnswer::userId() const { return d->userId; }
void DirectiveAnswer::setUserId(quint32 userId) { d->userId = userId; }
void DirectiveAnswer::setPatientId(quint32 patientId) { d->patientId = patientId; }
QJsonObject DirectiveAnswer::params() const { return d->params; }
void DirectiveAnswer::setParams(const QJsonObject &params) { d->params = params; }

void DirectiveAnswer::insertParams(const QJsonObject &params)
{
    // Keys are merged at the top level only: {a:1, b:2} with {b:3, c:4} gives {a:1, b:3, c:4},
    // while a nested object replaces the old one whole. A JSON null is stored as a value and does
    // not remove the key. Empty input changes nothing.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        d->params.insert(it.key(), it.value());
}

bool DirectiveAnswer::operator==(const DirectiveAnswer &other) const
{
    // The data class has no comparison of its own, so a new field must be added to this list.
    return d == other.d
        || (d->id == other.d->id && d->directiveId == other.d->directiveId && d->userId == other.d->userId
            && d->patientId == other.d->patientId && d->params == other.d->params);
}

QDataStream &operator<<(QDataStream &stream, const DirectiveAnswer &answer)
{
    Fields::save(stream, *answer.d, DirectiveAnswerData::stream());
    // The server keeps Qt's binary JSON here, which only the deprecated calls still speak.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    stream << QJsonDocument(answer.d->params).toBinaryData();
    QT_WARNING_POP
    return stream;
}

QDataStream &operator>>(QDataStream &stream, DirectiveAnswer &answer)
{
    DirectiveAnswerData &d = *answer.d;
    Fields::load(stream, d, DirectiveAnswerData::stream());
    // Stays empty if the stream has run out, and params then becomes an empty object.
    QByteArray binary;
    stream >> binary;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    d.params = QJsonDocument::fromBinaryData(binary, QJsonDocument::Validate).object();
    QT_WARNING_POP
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const DirectiveAnswerList &list)
{
    // Without the cast to the base list this operator would choose itself again and never return.
    return stream << static_cast<const QList<DirectiveAnswer> &>(list);
}

QDataStream &operator>>(QDataStream &stream, DirectiveAnswerList &list)
{
    // The counterpart of the count and elements written above.
    Stream::read(stream, static_cast<QList<DirectiveAnswer> &>(list));
    return stream;
}

} // namespace Data
