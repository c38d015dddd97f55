/*
 * Declares the records for the answers given on anamnesis forms, in two shapes. QuestionList is a
 * list of Question objects, each with its own page number, and can be built and edited in code.
 * Anamnesis holds one page as a nested map and has no setters, so it gets its content from
 * fromJson, operator>> or assignment. All of them can be written as JSON, streamed, compared and
 * stored in a QVariant.
 */
#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Data {

// The answers to one question of an anamnesis form: keyed by the object names of the
// question's answer fields.
class Question : public ToJson
{
public:
    Question();
    Question(const Question &other);
    Question &operator=(const Question &other);
    ~Question() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    QByteArray questionId() const { return m_questionId; }
    void setQuestionId(const QByteArray &questionId) { m_questionId = questionId; }
    // Returns a copy, so changing the result leaves the question as it was; pass the edited map to
    // setOptions.
    QMap<QByteArray, QVariant> options() const { return m_options; }
    void setOptions(const QMap<QByteArray, QVariant> &options) { m_options = options; }
    quint8 pageId() const { return m_pageId; }
    // Holds 0 to 255; a larger argument wraps, so 300 is stored as 44.
    void setPageId(quint8 pageId) { m_pageId = pageId; }

    bool operator==(const Question &other) const;
    bool operator!=(const Question &other) const { return !(*this == other); }

private:
    // The friend is looked up in namespace Data. Moving the struct into an unnamed namespace would
    // cost it the access to the fields below.
    friend struct QuestionTables;

    QByteArray m_questionId;
    QMap<QByteArray, QVariant> m_options;
    quint8 m_pageId = 0;
};

QDataStream &operator<<(QDataStream &stream, const Question &question);
QDataStream &operator>>(QDataStream &stream, Question &question);

// All answered questions of one visit. Unlike the other list records it also carries the
// patient and the visit, so its JSON is an object holding the array under "m_list".
class QuestionList : public RecordList<Question>
{
public:
    QuestionList();
    QuestionList(quint32 patientId, quint32 appointId);
    QuestionList(const QuestionList &other);
    QuestionList &operator=(const QuestionList &other);
    ~QuestionList() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int patientId() const override;
    QString title() const override;

    quint32 appointId() const { return m_appointId; }
    QList<Question> list() const { return *this; }
    // Assigns the base list only, so the patient and visit ids stay as they are.
    void setList(const QList<Question> &list) { QList<Question>::operator=(list); }

    bool operator==(const QuestionList &other) const;
    bool operator!=(const QuestionList &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const QuestionList &);
    friend QDataStream &operator>>(QDataStream &, QuestionList &);

    // The ids have no setters; they come from the constructor, fromJson, operator>> or assignment.
    quint32 m_patientId = 0;
    quint32 m_appointId = 0;
};

QDataStream &operator<<(QDataStream &stream, const QuestionList &list);
QDataStream &operator>>(QDataStream &stream, QuestionList &list);

// The answers of one questionnaire page of a visit: question id to its answers by name.
class Anamnesis : public ToJson
{
public:
    Anamnesis();
    Anamnesis(const Anamnesis &other);
    Anamnesis &operator=(const Anamnesis &other);
    ~Anamnesis() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    QString title() const override;

    quint32 appointId() const { return m_appointId; }
    quint8 pageId() const { return m_pageId; }
    QMap<QString, QVariantMap> options() const { return m_options; }

    bool operator==(const Anamnesis &other) const;
    bool operator!=(const Anamnesis &other) const { return !(*this == other); }

private:
    friend struct AnamnesisTables;
    friend QDataStream &operator>>(QDataStream &, Anamnesis &);

    quint32 m_patientId = 0;
    quint32 m_appointId = 0;
    quint8 m_pageId = 0;
    // The outer key is a QString here, while Question keeps its id as a QByteArray.
    QMap<QString, QVariantMap> m_options;
};

QDataStream &operator<<(QDataStream &stream, const Anamnesis &anamnesis);
QDataStream &operator>>(QDataStream &stream, Anamnesis &anamnesis);

} // namespace Data

// Lets a QVariant carry the type. The macro specialises a Qt template, so it has to stand outside
// namespace Data and after the complete class.
Q_DECLARE_METATYPE(Data::Question)
Q_DECLARE_METATYPE(Data::QuestionList)
Q_DECLARE_METATYPE(Data::Anamnesis)
