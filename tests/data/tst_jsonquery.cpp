/*
 * Runs dotted and indexed paths over small JSON literals and pins three results: the value found,
 * its text, and the error wording with its position. Each path is compiled when the query object
 * is built. Evaluating it then gives the value found, undefined where a step finds nothing, or
 * null when the path itself did not compile. The static text call does both steps at once and
 * gives a null string whenever no string is found. The table-driven slots take their rows from the
 * _data slot of the same name, so column names and types must agree between the two.
 */
#include "data/core/jsonquery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Malformed literals stop the whole run through qFatal, so a typing slip in a row can't pass for a
// query that finds nothing.
QJsonValue parseQuery(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", json);
    // The query takes a QJsonValue, so the document's root is wrapped as whichever of the two
    // kinds it is.
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

} // namespace

class TestJsonQuery : public QObject
{
    Q_OBJECT

private slots:
    void evaluate_data();
    void evaluate();
    void text_data();
    void text();
    void compileErrors_data();
    void compileErrors();
    void emptyPathGivesValueItself();
    void outsideLatin1IsUnexpected();
};

void TestJsonQuery::evaluate_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QJsonValue>("expected");

    const QJsonValue record = parseQuery(R"({"doctor": {"lastName": "Tamm", "speciality": {"name": "hambaarst"}},
                                        "items": ["a", "b"], "rows": [[1, 2], [3, 4]], "count": 7,
                                        "list": [{"name": "x"}, {"name": "y"}]})");
    // Undefined means that nothing was found. It differs from a default QJsonValue, which is null.
    const QJsonValue undefined(QJsonValue::Undefined);
    QTest::newRow("nested member") << "doctor.speciality.name" << record << QJsonValue("hambaarst");
    QTest::newRow("number") << "count" << record << QJsonValue(7);
    QTest::newRow("object") << "doctor.speciality" << record << QJsonValue(parseQuery(R"({"name": "hambaarst"})"));
    QTest::newRow("index") << "items[1]" << record << QJsonValue("b");
    QTest::newRow("index out of range") << "items[2]" << record << undefined;
    QTest::newRow("two indexes") << "rows[1][0]" << record << QJsonValue(3);
    QTest::newRow("index then member") << "list[1].name" << record << QJsonValue("y");
    QTest::newRow("leading index") << "[0].name" << parseQuery(R"([{"name": "z"}])") << QJsonValue("z");
    QTest::newRow("missing member") << "doctor.firstName" << record << undefined;
    QTest::newRow("member of number") << "count.x" << record << undefined;
    QTest::newRow("index of object") << "doctor[0]" << record << undefined;
    // The first name is already missing, so the later names and the index must carry undefined
    // through to the end.
    QTest::newRow("after undefined") << "nothing.at.all[3]" << record << undefined;
    // 99999999999 does not fit in 32 bits. The row pins that such an index acts as 0 and gives the
    // first element, not undefined.
    QTest::newRow("index too large reads as 0") << "items[99999999999]" << record << QJsonValue("a");
}

void TestJsonQuery::evaluate()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QFETCH(QJsonValue, expected);

    const JsonQuery query(path);
    // A path that failed to compile would evaluate to null, so this check comes first and shows
    // the error text instead of a puzzling value.
    QCOMPARE(query.errorText(), QString());
    const QJsonValue result = query.evaluate(value);
    QCOMPARE(result.type(), expected.type());
    QCOMPARE(result, expected);
}

void TestJsonQuery::text_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << "doctor.lastName" << parseQuery(R"({"doctor": {"lastName": "Tamm"}})")
                          << QStringLiteral("Tamm");
    QTest::newRow("doctor is a number") << "doctor.lastName" << parseQuery(R"({"doctor": 5})") << QString();
    QTest::newRow("array element") << "items[1]" << parseQuery(R"({"items": ["a", "b"]})") << QStringLiteral("b");
    QTest::newRow("out of range") << "items[2]" << parseQuery(R"({"items": ["a", "b"]})") << QString();
    QTest::newRow("number is no text") << "n" << parseQuery(R"({"n": 12})") << QString();
    QTest::newRow("bool is no text") << "b" << parseQuery(R"({"b": true})") << QString();
    // A path that does not compile also ends as a null string here; the caller of the static form
    // gets no error text.
    QTest::newRow("bad path") << "a..b" << parseQuery(R"({"a": "x"})") << QString();
}

void TestJsonQuery::text()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);

    const QString text = JsonQuery::text(path, value);
    QCOMPARE(text, expected);
    // QString compares null and empty as equal, so only this line tells "no text found" from a
    // text that is empty.
    QCOMPARE(text.isNull(), expected.isNull());
}

void TestJsonQuery::compileErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");

    QTest::newRow(".a") << ".a" << "unexpected end of identifier at position 0";
    // Positions count from 0: the dots stand at 1 and 2, and the name expected after the first dot
    // is missing at 2.
    QTest::newRow("a..b") << "a..b" << "unexpected end of identifier at position 2";
    QTest::newRow("a[]") << "a[]" << "unexpected end of index value at position 2";
    // The text ends before the closing bracket, so the position is its length, 3.
    QTest::newRow("a[1") << "a[1" << "unexpected character at position 3";
    QTest::newRow("a-b") << "a-b" << "unexpected character at position 1";
    QTest::newRow("a.[1]") << "a.[1]" << "unexpected end of identifier at position 2";
    QTest::newRow("[0]b") << "[0]b" << "unexpected character at position 3";
    QTest::newRow("a.") << "a." << "unexpected end of identifier at position 2";
    QTest::newRow("a[x]") << "a[x]" << "unexpected end of index value at position 2";
    QTest::newRow("a[1x]") << "a[1x]" << "unexpected character at position 3";
}

void TestJsonQuery::compileErrors()
{
    QFETCH(QString, path);
    QFETCH(QString, error);

    const JsonQuery query(path);
    QCOMPARE(query.errorText(), error);
    // Whatever the value, even one where the steps compiled so far would find something.
    const QJsonValue value = parseQuery(R"({"a": {"b": 1}, "0": 2})");
    // isNull() is false for undefined, so this also pins that a bad path gives null, unlike a good
    // path that finds nothing.
    QVERIFY(query.evaluate(value).isNull());
    QVERIFY(query.evaluate(parseQuery(R"([["x"]])")).isNull());
    QVERIFY(JsonQuery::text(path, parseQuery(R"({"a": "x"})")).isNull());
}

void TestJsonQuery::emptyPathGivesValueItself()
{
    // The braces matter: with QString() in their place the line would declare a function.
    const JsonQuery query(QString{});
    QCOMPARE(query.errorText(), QString());
    const QJsonValue object = parseQuery(R"({"a": [1, 2]})");
    QCOMPARE(query.evaluate(object), object);
    QCOMPARE(query.evaluate(QJsonValue(QStringLiteral("t"))), QJsonValue(QStringLiteral("t")));
    QVERIFY(query.evaluate(QJsonValue(QJsonValue::Undefined)).isUndefined());
    QCOMPARE(JsonQuery::text(QString(), QJsonValue(QStringLiteral("t"))), QStringLiteral("t"));
}

void TestJsonQuery::outsideLatin1IsUnexpected()
{
    // A letter outside Latin-1 is read as a question mark, which no part of a path allows.
    const JsonQuery query(QStringLiteral("a.bł"));
    // Counting from 0, the letters a, dot and b take 0 to 2, so the fourth character is reported
    // at 3.
    QCOMPARE(query.errorText(), QStringLiteral("unexpected character at position 3"));
    // Latin-1 letters are not name characters either.
    QCOMPARE(JsonQuery(QStringLiteral("ä")).errorText(), QStringLiteral("unexpected end of identifier at position 0"));
}

QTEST_APPLESS_MAIN(TestJsonQuery)

#include "tst_jsonquery.moc"
