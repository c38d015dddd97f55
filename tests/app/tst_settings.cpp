/*
 * Feeds ServerSettings with lists and changes and checks what it stores and what it sends, with no
 * server behind it. Responses built by the two helper functions go in through update(), values
 * come out through value() and valuesContaining(), and Link records the requests that setValue()
 * and resendUnsent() hand to the writer. The tests of ServerSettings each build their own object,
 * so they do not depend on each other. The last test checks the file names of Settings and
 * SettingsSystem instead; that name is static, so the test puts it back at the end.
 */
#include "client/src/settings/serversettings.h"
#include "client/src/settings/settings.h"
#include "data/core/registry.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Wraps the whole list in one QVariant, so update() gets it only by asking for the same list type.
// unreadableListEmptiesTables() builds its response by hand to send a payload of another type.
Data::Response settingsAnswer(const Data::SettingList &list)
{
    Data::Response response(Data::SettingListType, QVariant::fromValue(list));
    response.setStatus(Data::StatusSuccess);
    return response;
}

// The level is cast without a range check, which lets a test build an entry with a level outside 0
// to 2, as listReplacesEverything() does with 3.
Data::Setting setting(int level, const char *key, const QVariant &value)
{
    return Data::Setting(Data::SettingLevels(level), QByteArray(key), value);
}

// Records what went to the link; `up` says whether the link takes it.
struct Link
{
    bool up = true;
    QList<Data::Request> sent;
    // The returned function keeps a pointer to this Link, so the Link must outlive the
    // ServerSettings that holds it. The tests declare the link first, and it is therefore
    // destroyed last. `up` is read at each call, so a test can cut or restore the link after
    // handing the writer over.
    ServerSettings::Writer writer()
    {
        return [this](const QVariant &message) {
            // A refused message is not recorded, so the size of `sent` counts accepted requests
            // only.
            if (!up)
                return false;
            sent.append(message.value<Data::Request>());
            return true;
        };
    }
};

} // namespace

// QtTest runs the private slots in the order of their declaration. fallback_data() is paired with
// fallback() by its name and fills the rows that fallback() runs through.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fallback_data();
    void fallback();
    void unchangedValueSendsNothing();
    void newKeyAddsThenChanges();
    void otherLevelStoresNothing();
    void listReplacesEverything();
    void unreadableListEmptiesTables();
    void valuesContainingIsCaseSensitive();
    void changeWhileDisconnectedIsSentLater();
    void iniArgumentNamesUserFileOnly();

private:
    QTemporaryDir m_config;
};

void TestSettings::initTestCase()
{
    Data::registerTypes();
    // setPath() affects only QSettings objects made afterwards, so it has to run before any test.
    // With both scopes inside m_config, the tests neither read nor change the real settings of the
    // account that runs them.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_config.filePath(QStringLiteral("system")));
}

void TestSettings::fallback_data()
{
    QTest::addColumn<QVariant>("level0");
    QTest::addColumn<QVariant>("level1");
    QTest::addColumn<QVariant>("level2");
    QTest::addColumn<int>("readLevel");
    QTest::addColumn<QVariant>("expected");

    // An invalid QVariant marks a level for which the row sends no entry at all.
    const QVariant none;
    QTest::newRow("level 2 wins at 2") << QVariant(QStringLiteral("firm")) << none << QVariant(QStringLiteral("mine")) << 2 << QVariant(QStringLiteral("mine"));
    QTest::newRow("level 1 skips 2") << QVariant(QStringLiteral("firm")) << none << QVariant(QStringLiteral("mine")) << 1 << QVariant(QStringLiteral("firm"));
    QTest::newRow("level 0 skips 2") << QVariant(QStringLiteral("firm")) << none << QVariant(QStringLiteral("mine")) << 0 << QVariant(QStringLiteral("firm"));
    QTest::newRow("2 falls to 1") << QVariant(QStringLiteral("firm")) << QVariant(QStringLiteral("mid")) << none << 2 << QVariant(QStringLiteral("mid"));
    // QVariant(QString()) is valid but null. It passes the isValid() filter in fallback(), so the
    // entry is really sent, and the lookup has to step over it: 2 is null, 1 has nothing, 0 gives
    // "firm".
    QTest::newRow("stored null is absent") << QVariant(QStringLiteral("firm")) << none << QVariant(QString()) << 2 << QVariant(QStringLiteral("firm"));
    QTest::newRow("empty text counts") << QVariant(QStringLiteral("firm")) << none << QVariant(QStringLiteral("")) << 2 << QVariant(QStringLiteral(""));
    QTest::newRow("nothing: default") << none << none << none << 2 << QVariant(QStringLiteral("default"));
    // A level above 2 does not fall back to the lower ones: "firm" is stored at level 0, yet
    // reading at 3 gives the default.
    QTest::newRow("level 3 reads nothing") << QVariant(QStringLiteral("firm")) << none << none << 3 << QVariant(QStringLiteral("default"));
}

void TestSettings::fallback()
{
    QFETCH(QVariant, level0);
    QFETCH(QVariant, level1);
    QFETCH(QVariant, level2);
    QFETCH(int, readLevel);
    QFETCH(QVariant, expected);

    Data::SettingList list;
    const QVariant values[] = {level0, level1, level2};
    // The index in `values` is the level itself. For the row "2 falls to 1" the list gets "firm"
    // at 0 and "mid" at 1, and reading at 2 gives "mid".
    for (int level = 0; level < 3; ++level) {
        if (values[level].isValid())
            list << setting(level, "Calendar/interval", values[level]);
    }
    ServerSettings settings;
    settings.update(settingsAnswer(list));
    QCOMPARE(settings.value("Calendar/interval", readLevel, QStringLiteral("default")), expected);
}

void TestSettings::unchangedValueSendsNothing()
{
    Link link;
    ServerSettings settings(link.writer());
    settings.update(settingsAnswer({setting(2, "Pay/desk", 3)}));
    // The value that came with the list counts as the known one. Setting 3 over 3 returns false
    // and does not call the writer.
    QVERIFY(!settings.setValue("Pay/desk", 3, 2));
    QVERIFY(link.sent.isEmpty());
}

void TestSettings::newKeyAddsThenChanges()
{
    Link link;
    ServerSettings settings(link.writer());
    // No list has come in, so the key is unknown and the first write goes out with action 8. The
    // value is stored at once, without waiting for an answer, so the second write finds the key
    // and goes out with action 6.
    QVERIFY(settings.setValue("MainWindow/state", QByteArray("abc"), 2));
    QVERIFY(settings.setValue("MainWindow/state", QByteArray("abd"), 2));
    QCOMPARE(link.sent.size(), 2);
    // qAsConst keeps the range-for from detaching the list, which a loop over a non-const Qt
    // container may do.
    for (const Data::Request &request : qAsConst(link.sent)) {
        QCOMPARE(request.type(), int(Data::SettingType));
        QCOMPARE(request.parameter(QStringLiteral("function")).toString(), QString());
    }
    QCOMPARE(link.sent.at(0).action(), 8);
    QCOMPARE(link.sent.at(1).action(), 6);
    // The request carries the complete setting under "data", so level, key and value can all be
    // checked from this one parameter.
    const Data::Setting sent = link.sent.at(1).parameter(QStringLiteral("data")).value<Data::Setting>();
    QCOMPARE(sent.level(), Data::UserLevel);
    QCOMPARE(sent.key(), QByteArray("MainWindow/state"));
    QCOMPARE(sent.value().toByteArray(), QByteArray("abd"));
    QCOMPARE(settings.value("MainWindow/state", 2).toByteArray(), QByteArray("abd"));
}

void TestSettings::otherLevelStoresNothing()
{
    Link link;
    ServerSettings settings(link.writer());
    // Levels on both sides of the range 0 to 2 are refused: the call returns false and nothing
    // goes to the link.
    QVERIFY(!settings.setValue("X/y", 1, 3));
    QVERIFY(!settings.setValue("X/y", 1, -1));
    QVERIFY(link.sent.isEmpty());
    // Reading at level 2 falls through to 1 and 0, so this one read shows that none of the three
    // tables took the value.
    QVERIFY(!settings.value("X/y", 2).isValid());
}

void TestSettings::listReplacesEverything()
{
    Link link;
    ServerSettings settings(link.writer());
    // This change is accepted by the link straight away, so nothing protects it from the list that
    // follows. A change that had to be resent behaves differently, see
    // changeWhileDisconnectedIsSentLater().
    QVERIFY(settings.setValue("Local/only", 1, 0));
    // The list also holds an entry of an unknown level, which must be dropped without spoiling the
    // others, and the same key twice at one level, where the later entry wins: "a", then "b",
    // reads as "b".
    settings.update(settingsAnswer({setting(0, "Bills/dueDate", 14), setting(3, "Strange/level", 1),
                                  setting(1, "ReserveSlots/template", QStringLiteral("a")),
                                  setting(1, "ReserveSlots/template", QStringLiteral("b"))}));
    QVERIFY(!settings.value("Local/only", 2).isValid());
    QCOMPARE(settings.value("Bills/dueDate", 2).toInt(), 14);
    QVERIFY(!settings.value("Strange/level", 2).isValid());
    QCOMPARE(settings.value("ReserveSlots/template", 1).toString(), QStringLiteral("b"));
}

void TestSettings::unreadableListEmptiesTables()
{
    ServerSettings settings;
    settings.update(settingsAnswer({setting(0, "Bills/dueDate", 14)}));
    // The payload is a plain text that does not convert to a list of settings.
    Data::Response broken(Data::SettingListType, QVariant(QStringLiteral("not a list")));
    settings.update(broken);
    // A list that cannot be read counts as an empty one and does not leave the old values
    // standing: 14 is gone and the default 7 comes back.
    QCOMPARE(settings.value("Bills/dueDate", 0, 7).toInt(), 7);
}

void TestSettings::valuesContainingIsCaseSensitive()
{
    ServerSettings settings;
    settings.update(settingsAnswer({setting(0, "Tags/letter1", QStringLiteral("A")),
                                  setting(0, "tags/letter2", QStringLiteral("B")),
                                  setting(2, "Tags/letter3", QStringLiteral("C"))}));
    // Only the table of the level asked for is searched, with no fallback or merging, so
    // "Tags/letter3" from level 2 stays out. "tags/letter2" differs in case and stays out too. The
    // keys come back whole, with the searched part in them.
    const QVariantMap firm = settings.valuesContaining("Tags/", 0);
    QCOMPARE(firm.keys(), QStringList{QStringLiteral("Tags/letter1")});
    QCOMPARE(firm.value(QStringLiteral("Tags/letter1")).toString(), QStringLiteral("A"));
    // Any level but 0 and 1 reads the user's table.
    QCOMPARE(settings.valuesContaining("Tags/", 7).keys(), QStringList{QStringLiteral("Tags/letter3")});
}

void TestSettings::changeWhileDisconnectedIsSentLater()
{
    Link link;
    link.up = false;
    ServerSettings settings(link.writer());
    // The call returns true although the writer refused the message: the value is stored and waits
    // among the unsent ones.
    QVERIFY(settings.setValue("MainWindow/state", QByteArray("closed"), 2));
    QCOMPARE(settings.unsentCount(), 1);

    // Back: the change goes out; the settings list that the link asked for at the same time
    // does not hold it yet and must not undo it.
    link.up = true;
    // Goes through the same writer, which now accepts. The request still has action 8, because the
    // key was new when the change was made.
    settings.resendUnsent();
    QCOMPARE(settings.unsentCount(), 0);
    QCOMPARE(link.sent.size(), 1);
    QCOMPARE(link.sent.at(0).action(), 8);
    settings.update(settingsAnswer({setting(2, "MainWindow/state", QByteArray("old"))}));
    QCOMPARE(settings.value("MainWindow/state", 2).toByteArray(), QByteArray("closed"));
    // A later list is the server's word again.
    settings.update(settingsAnswer({setting(2, "MainWindow/state", QByteArray("newer"))}));
    // The resent value outlasts one list only: after "old" the table still says "closed", after
    // "newer" it says "newer".
    QCOMPARE(settings.value("MainWindow/state", 2).toByteArray(), QByteArray("newer"));
}

void TestSettings::iniArgumentNamesUserFileOnly()
{
    QCOMPARE(Settings::settingsName(), QStringLiteral("Zuvelo_ZUVELO"));
    Settings::setSettingsName(QStringLiteral("branch"));
    {
        // A QSettings object fixes its file name when it is constructed, so both objects are made
        // after the name was set. The given name reaches the user's file, while the system file
        // keeps the default one.
        Settings user;
        SettingsSystem system;
        QVERIFY(user.fileName().endsWith(QStringLiteral("/Quorvalent/branch.ini")));
        QVERIFY(system.fileName().endsWith(QStringLiteral("/Quorvalent/Zuvelo_ZUVELO.ini")));
        QCOMPARE(user.scope(), QSettings::UserScope);
        QCOMPARE(system.scope(), QSettings::SystemScope);
    }
    // An empty name brings the default back, for every Settings object made from here on.
    Settings::setSettingsName(QString());
    QVERIFY(Settings().fileName().endsWith(QStringLiteral("/Quorvalent/Zuvelo_ZUVELO.ini")));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
