#pragma once

#include "data/core/tojson.h"

#include <QDataStream>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

class DirectiveAnswerData;

// The answer to a digital referral; its content is a JSON object of the answering window.
class DirectiveAnswer : public ToJson
{
public:
    DirectiveAnswer();
    DirectiveAnswer(const DirectiveAnswer &other);
    DirectiveAnswer &operator=(const DirectiveAnswer &other);
    ~DirectiveAnswer() override;

    // "params" never makes the result false: anything but an object reads as an empty one.
    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    quint32 directiveId() const;
    void setDirectiveId(quint32 directiveId);
    quint32 userId() const;
    void setUserId(quint32 userId);
    void setPatientId(quint32 patientId);
    QJsonObject params() const;
    void setParams(const QJsonObject &params);
    // Sets each key of `params`, keeping the other keys.
    void insertParams(const QJsonObject &params);

    bool operator==(const DirectiveAnswer &other) const;
    bool operator!=(const DirectiveAnswer &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const DirectiveAnswer &);
    friend QDataStream &operator>>(QDataStream &, DirectiveAnswer &);
    QSharedDataPointer<DirectiveAnswerData> d;
};

QDataStream &operator<<(QDataStream &stream, const DirectiveAnswer &answer);
QDataStream &operator>>(QDataStream &stream, DirectiveAnswer &answer);

class DirectiveAnswerList : public QList<DirectiveAnswer>
{
public:
    using QList<DirectiveAnswer>::QList;
    DirectiveAnswerList() = default;
    DirectiveAnswerList(const QList<DirectiveAnswer> &list) : QList<DirectiveAnswer>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const DirectiveAnswerList &list);
QDataStream &operator>>(QDataStream &stream, DirectiveAnswerList &list);

} // namespace Data

Q_DECLARE_METATYPE(Data::DirectiveAnswer)
Q_DECLARE_METATYPE(Data::DirectiveAnswerList)
