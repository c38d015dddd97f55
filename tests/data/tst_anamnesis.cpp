// Anamnesis answers: questions, the questions of a visit and a questionnaire page.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/anamnesis.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;
using namespace StreamBytes;

namespace {
using RecordTest::parseObject;

// The answers hold a bool, a text, a date and a number, so a round trip through either form meets
// four kinds of variant at once.
Question sampleQuestion()
{
    Question question;
    question.setQuestionId(QByteArrayLiteral("q_a_2"));
    QMap<QByteArray, QVariant> options;
    options.insert(QByteArrayLiteral("cb_yes"), true);
    options.insert(QByteArrayLiteral("le_drug"), QStringLiteral("Ibuprofeen"));
    options.insert(QByteArrayLiteral("de_since"), QDate(2024, 3, 5));
    options.insert(QByteArrayLiteral("sb_times"), 3);
    question.setOptions(options);
    question.setPageId(2);
    return question;
}

// The second question has an id only, so the list round trips also cover a question without
// answers and with the default page.
QuestionList sampleList()
{
    Question second;
    second.setQuestionId(QByteArrayLiteral("q_b_1"));
    QuestionList list(1234, 77);
    list.setList({sampleQuestion(), second});
    return list;
}

// Filled through fromJson() with the result left unread; roundTrips() then checks for two answered
// questions, which would show a failed read.
Anamnesis sampleAnamnesis()
{
    Anamnesis anamnesis;
    anamnesis.fromJson(parseObject(R"({"patientId": 1234, "appointId": 77, "pageId": 3,
                                 "options": {"q_a_2": {"cb_yes": true, "le_drug": "Ibuprofeen"}, "q_b_1": {}}})"));
    return anamnesis;
}
} // namespace

// Each record is checked in both its forms: JSON through toJson() and fromJson(), and the stream
// against bytes built by hand. Several tests read into an object that already has content, or read
// JSON that is partly wrong, because a failed fromJson() still changes its target. What is taken,
// kept or emptied then is part of the behaviour held here.
class TestAnamnesis : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before the test functions, so the types are registered when
    // listsTravelByName() has to find one by its name.
    void initTestCase() { registerTypes(); }

    void roundTrips()
    {
        const Question question = sampleQuestion();
        Question questionBack;
        QVERIFY(questionBack.fromJson(question.toJson()));
        QCOMPARE(questionBack, question);
        QCOMPARE(streamRoundTrip(question), question);

        const QuestionList list = sampleList();
        QuestionList listBack;
        QVERIFY(listBack.fromJson(list.toJson()));
        QCOMPARE(listBack, list);
        QCOMPARE(streamRoundTrip(list), list);
        QCOMPARE(list.patientId(), 1234);
        QCOMPARE(list.title(), QStringLiteral("Anamnees"));

        const Anamnesis anamnesis = sampleAnamnesis();
        QCOMPARE(anamnesis.options().size(), 2);
        Anamnesis anamnesisBack;
        QVERIFY(anamnesisBack.fromJson(anamnesis.toJson()));
        QCOMPARE(anamnesisBack, anamnesis);
        QCOMPARE(streamRoundTrip(anamnesis), anamnesis);
        // The JSON carried patientId 1234, yet this accessor gives 0; for the question list above
        // it gives the id passed to the constructor.
        QCOMPARE(anamnesis.patientId(), 0);
        QCOMPARE(anamnesis.title(), QStringLiteral("Anamnesis"));
    }

    // The answers travel from the greatest key down, the page in one byte.
    void questionStreamBytes()
    {
        Question question;
        question.setQuestionId(QByteArrayLiteral("q1"));
        question.setOptions({{QByteArrayLiteral("a"), 5}, {QByteArrayLiteral("b"), QStringLiteral("x")}});
        // The cast keeps the low byte: 300 - 256 = 44, the value expected at the end of the bytes.
        question.setPageId(quint8(300));
        QByteArray expected = bytes(QByteArrayLiteral("q1")) + u32(2);
        expected += bytes(QByteArrayLiteral("b")) + textVariant(QStringLiteral("x"));
        // A number in a variant: the type 2 (int), the null flag, then four bytes of value.
        expected += bytes(QByteArrayLiteral("a")) + u32(2) + u8(0) + u32(5);
        expected += u8(44);
        QCOMPARE(streamed(question).toHex(), expected.toHex());
    }

    // Patient, visit and a count of zero, four bytes each: an empty list still writes its count.
    void emptyQuestionListStreamBytes()
    {
        QCOMPARE(streamed(QuestionList(1234, 77)).toHex(), (u32(1234) + u32(77) + u32(0)).toHex());
    }

    void questionIdForms()
    {
        Question question;
        // The explicit length 6 keeps the bytes after the embedded zero in the id; the JSON text
        // stops at that zero and gives "q_a".
        question.setQuestionId(QByteArray("q_a\0_2", 6));
        QCOMPARE(question.toJson().toObject().value(QLatin1String("m_questionId")), QJsonValue(QStringLiteral("q_a")));

        // A null id is written as JSON null, and reading null clears the id the target had instead
        // of keeping it.
        question.setQuestionId(QByteArray());
        const QJsonObject json = question.toJson().toObject();
        QVERIFY(json.value(QLatin1String("m_questionId")).isNull());
        Question back = sampleQuestion();
        QVERIFY(back.fromJson(json));
        QVERIFY(back.questionId().isEmpty());

        // An id may also come as an object with the single key base64. The page is cut to a byte
        // on reading too, so 300 is stored as 44.
        QVERIFY(back.fromJson(parseObject(R"({"m_questionId": {"base64": "cV94"}, "m_options": {}, "m_pageId": 300})")));
        QCOMPARE(back.questionId(), QByteArrayLiteral("q_x"));
        QCOMPARE(back.pageId(), quint8(44));
        // A second key beside base64 makes the id invalid. The old id stays, but the page is still
        // read, so a failed read leaves a mix of old and new values.
        QVERIFY(!back.fromJson(
            parseObject(R"({"m_questionId": {"base64": "cV95", "x": 1}, "m_options": {}, "m_pageId": 1})")));
        QCOMPARE(back.questionId(), QByteArrayLiteral("q_x"));
        QCOMPARE(back.pageId(), quint8(1));
    }

    // Answers read from JSON are merged into the ones present: "keep" survives, while "õ" changes
    // from 2 to "uus". The JSON key has to become the same UTF-8 bytes as the key set before, or
    // there would be two entries.
    void questionOptionsAreAddedTo()
    {
        Question question;
        question.setOptions({{QByteArrayLiteral("keep"), 1}, {QByteArrayLiteral("õ"), 2}});
        QVERIFY(question.fromJson(parseObject(R"({"m_questionId": "q", "m_options": {"õ": "uus"}, "m_pageId": 1})")));
        QCOMPARE(question.options().value(QByteArrayLiteral("keep")), QVariant(1));
        QCOMPARE(question.options().value(QByteArray("õ")), QVariant(QStringLiteral("uus")));
        QVERIFY(!question.fromJson(parseObject(R"({"m_questionId": "q", "m_options": [], "m_pageId": 1})")));
    }

    // The second question lacks m_pageId, so the whole read reports failure, yet both questions
    // are in the list and the second has its id. When m_list is not an array the ids are still
    // taken and the list stays empty.
    void questionListKeepsFailedQuestions()
    {
        QuestionList list;
        const QJsonObject json = parseObject(R"({"m_patientId": 5, "m_appointId": 6, "m_list": [
            {"m_questionId": "a", "m_options": {}, "m_pageId": 1},
            {"m_questionId": "b", "m_options": {}}]})");
        QVERIFY(!list.fromJson(json));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1).questionId(), QByteArrayLiteral("b"));

        QuestionList other;
        QVERIFY(!other.fromJson(parseObject(R"({"m_patientId": 5, "m_appointId": 6, "m_list": {}})")));
        QCOMPARE(other.patientId(), 5);
        QCOMPARE(other.appointId(), quint32(6));
        QVERIFY(other.isEmpty());
    }

    void anamnesisEntryThatIsNoObject()
    {
        Anamnesis anamnesis = sampleAnamnesis();
        QVERIFY(!anamnesis.fromJson(parseObject(R"({"patientId": 1, "appointId": 2, "pageId": 3,
                                              "options": {"q_a_2": 5, "q_c": {"x": 1}}})")));
        // q_b_1 from the sample is not named in the new JSON and stays, q_c is added, and q_a_2 is
        // still there: three in all. The value 5 is no object, so the old answers of q_a_2 give
        // way to an empty map.
        QCOMPARE(anamnesis.options().size(), 3);
        QVERIFY(anamnesis.options().contains(QStringLiteral("q_a_2")));
        QVERIFY(anamnesis.options().value(QStringLiteral("q_a_2")).isEmpty());
        QCOMPARE(anamnesis.options().value(QStringLiteral("q_c")).value(QStringLiteral("x")), QVariant(1));
        QCOMPARE(anamnesis.appointId(), quint32(2));
    }

    // The typed JSON and the streamed variant both have to lead back to QuestionList from what
    // they carry, which is why the types must be registered first.
    void listsTravelByName()
    {
        const QVariant value = QVariant::fromValue(sampleList());
        QVariant back;
        QVERIFY(jsonToVariant(Data::toJson(value, TypedJson), back));
        QCOMPARE(back.value<QuestionList>(), sampleList());
        QCOMPARE(fromStream<QVariant>(streamed(value)).value<QuestionList>(), sampleList());
    }
};

// The generated main makes a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAnamnesis)
#include "tst_anamnesis.moc"
