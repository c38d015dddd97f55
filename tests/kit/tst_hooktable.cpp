// The one list of the wiring as the program asks it: a listed hook struct names its unset
// members, and one whose table() does not list each member once, or is not made from the struct,
// is named as such. (That a struct left out of the list does not link is kit_unlisted_hooks.)

#include "client/src/kit/hooktable.h"
#include "client/src/kit/wiring.h"

#include <QStringList>
#include <QtTest>

#include <functional>

namespace {

// The instance of a fixture the list asks.
template <class Fixture>
Fixture &installedFixture()
{
    static Fixture hooks;
    return hooks;
}

struct WiringFixtureComplete : Wiring::Listed<WiringFixtureComplete>
{
    std::function<void()> open;
    QStringList names;

    HookTable table() const
    {
        HookTable t(*this);
        t.member("open", open).member("names", names);
        return t;
    }
};

// `close` is left out of the table.
struct WiringFixtureShort : Wiring::Listed<WiringFixtureShort>
{
    std::function<void()> open;
    std::function<void()> close;

    HookTable table() const
    {
        HookTable t(*this);
        t.member("open", open);
        return t;
    }
};

// `open` is listed where `close` should be: as many entries as members, one of them twice.
struct WiringFixtureTwice : Wiring::Listed<WiringFixtureTwice>
{
    std::function<void()> open;
    std::function<void()> close;

    HookTable table() const
    {
        HookTable t(*this);
        t.member("open", open).member("close", open);
        return t;
    }
};

// Every member listed, but in a table of no struct.
struct WiringFixtureLoose : Wiring::Listed<WiringFixtureLoose>
{
    std::function<void()> open;

    HookTable table() const
    {
        HookTable t = HookTable::standalone();
        t.member("open", open);
        return t;
    }
};

// The fixture's lines of the program's list.
QStringList linesOf(const QString &fixture)
{
    QStringList lines;
    const QString prefix = QStringLiteral("hook ") + fixture;
    for (const QString &line : Wiring::unset(false)) {
        if (line.startsWith(prefix + QLatin1Char(' ')) || line.startsWith(prefix + QStringLiteral("::")))
            lines << line;
    }
    return lines;
}

class HookTableTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installedFixture<WiringFixtureComplete>().open = [] {};
        installedFixture<WiringFixtureShort>().open = [] {};
        installedFixture<WiringFixtureTwice>().open = [] {};
        installedFixture<WiringFixtureTwice>().close = [] {};
        installedFixture<WiringFixtureLoose>().open = [] {};
    }

    void eachStructIsChecked_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("lines");
        const QString incomplete = QStringLiteral(" has a member its table() does not list once");
        QTest::newRow("every member once, one unset")
            << QStringLiteral("WiringFixtureComplete") << QStringList{QStringLiteral("hook WiringFixtureComplete::names")};
        QTest::newRow("a member left out")
            << QStringLiteral("WiringFixtureShort") << QStringList{QStringLiteral("hook WiringFixtureShort") + incomplete};
        QTest::newRow("a member listed twice")
            << QStringLiteral("WiringFixtureTwice") << QStringList{QStringLiteral("hook WiringFixtureTwice") + incomplete};
        QTest::newRow("a table of no struct")
            << QStringLiteral("WiringFixtureLoose") << QStringList{QStringLiteral("hook WiringFixtureLoose") + incomplete};
    }

    void eachStructIsChecked()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, lines);
        QCOMPARE(linesOf(fixture), lines);
    }

    // Once set, a member is no longer named.
    void aSetMemberIsNotNamed()
    {
        installedFixture<WiringFixtureComplete>().names = QStringList{QStringLiteral("one")};
        QCOMPARE(linesOf(QStringLiteral("WiringFixtureComplete")), QStringList());
        installedFixture<WiringFixtureComplete>().names.clear();
    }
};

} // namespace

ZUVELO_WIRED_TABLE("WiringFixtureComplete", installedFixture<WiringFixtureComplete>())
ZUVELO_WIRED_TABLE("WiringFixtureShort", installedFixture<WiringFixtureShort>())
ZUVELO_WIRED_TABLE("WiringFixtureTwice", installedFixture<WiringFixtureTwice>())
ZUVELO_WIRED_TABLE("WiringFixtureLoose", installedFixture<WiringFixtureLoose>())

QTEST_MAIN(HookTableTest)
#include "tst_hooktable.moc"
