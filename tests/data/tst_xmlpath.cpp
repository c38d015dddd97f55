// Short paths into national-service XML: text and element look-ups.

#include "data/core/xmlpath.h"

#include <QDomDocument>
#include <QtTest>

using namespace Data;

namespace {
// Made to tell look-up rules apart: two koostaja elements with different children, three kood at
// the top level and one nested in x, padding around some texts and one empty element.
const char *const answer = R"(<retsept>
  <koostaja>
    <dr_nimi>  Mari Maasikas </dr_nimi>
  </koostaja>
  <koostaja><dr_kood>D999</dr_kood></koostaja>
  <kood> A </kood>
  <kood>B</kood>
  <x><kood>inner</kood></x>
  <kood>  C  </kood>
  <tyhi/>
</retsept>)";

QDomElement root()
{
    // Parsed on the first call and shared by the tests after that; being static, the document also
    // keeps its tree between calls.
    static QDomDocument document;
    if (document.isNull())
        document.setContent(QByteArray(answer));
    return document.documentElement();
}
} // namespace

class TestXmlPath : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nested, trimmed") << "koostaja/dr_nimi" << "Mari Maasikas";
        // A middle step follows the first matching element. The first koostaja has no dr_kood, and
        // the D999 in the second is not looked for.
        QTest::newRow("first of a middle step only") << "koostaja/dr_kood" << "";
        // The last step takes all direct children of that name, trims them and joins them with
        // commas; the kood inside x does not count.
        QTest::newRow("several of the last name") << "kood" << "A,B,C";
        QTest::newRow("empty element") << "tyhi" << "";
        QTest::newRow("missing last step") << "puudub" << "";
        QTest::newRow("missing middle step") << "puudub/kood" << "";
    }

    void text()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(xmlPathText(root(), path), expected);
    }

    void element()
    {
        QCOMPARE(xmlPathElement(root(), QStringLiteral("x/kood")).text(), QStringLiteral("inner"));
        // The element look-up gives the first match and leaves its text as it stands, spaces
        // included, unlike the text look-up.
        QCOMPARE(xmlPathElement(root(), QStringLiteral("kood")).text(), QStringLiteral(" A "));
        QVERIFY(xmlPathElement(root(), QStringLiteral("koostaja/dr_kood")).isNull());
        QVERIFY(xmlPathElement(root(), QStringLiteral("puudub/kood")).isNull());
        // A null start element is allowed and gives a null element or a null text.
        QVERIFY(xmlPathElement(QDomElement(), QStringLiteral("kood")).isNull());
        QCOMPARE(xmlPathText(QDomElement(), QStringLiteral("kood")), QString());
    }

    // Text children give trimmed texts, element children maps; a repeated name keeps every
    // entry, the last read first.
    void elementToMap()
    {
        const QVariantMap map = xmlElementToMap(root());
        // QMap's values() lists the entry inserted last first, so document order A, B, C comes
        // back reversed. The same holds for the authors below: index 1 is the first koostaja.
        QCOMPARE(map.values(QStringLiteral("kood")), (QVariantList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
        const QVariantList authors = map.values(QStringLiteral("koostaja"));
        QCOMPARE(authors.size(), 2);
        QCOMPARE(authors.at(1).toMap().value(QStringLiteral("dr_nimi")).toString(), QStringLiteral("Mari Maasikas"));
        QCOMPARE(authors.at(0).toMap().value(QStringLiteral("dr_kood")).toString(), QStringLiteral("D999"));
        QCOMPARE(map.value(QStringLiteral("x")).toMap().value(QStringLiteral("kood")).toString(), QStringLiteral("inner"));
        QCOMPARE(map.value(QStringLiteral("tyhi")).toString(), QString());
        QVERIFY(xmlElementToMap(QDomElement()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestXmlPath)
#include "tst_xmlpath.moc"
