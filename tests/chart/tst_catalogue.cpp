// The tooth-action catalogue, the active selections, the hover line and the chart's records.

#include "tests/chart/chartfixture.h"

#include "data/core/registry.h"

#include <QApplication>
#include <QSignalSpy>

// Checks how SharedToothData reads the action catalogue, loads recorded actions onto a tooth,
// resets the tooth map and drives the hover line with its pen cursor. Catalogue tests fill the
// tables through ChartDatabase's static functions first and then build a local SharedToothData, so
// each reads its own rows. The hover test works on the shared instance instead, whose selections
// and override cursor are application-wide; it therefore clears the selections at both ends and
// pops the cursor it pushed. Positions 1 to 32 alternate between the jaws: odd ones are upper
// teeth, even ones lower.
class TestCatalogue : public QObject
{
    Q_OBJECT

private:
    ChartDatabase m_db;

private slots:
    void initTestCase() { Data::registerTypes(); }

    void groupsInTextOrderThenByOrder()
    {
        ChartDatabase::createTables();
        // The row with order 2 goes in before the row with order 1, so a result in insertion order
        // would fail. Groups sort by their text, and "10" comes before "9", which puts "c" ahead
        // of "a" and "b".
        ChartDatabase::addAction({9, 2, "", "b", "#000001", nullptr, 0, 2, 3});
        ChartDatabase::addAction({9, 1, "", "a", "#000002", nullptr, 0, 1, 3});
        ChartDatabase::addAction({10, 1, "", "c", "#000003", nullptr, 0, 5, 2});
        ChartDatabase::addAction({20, 1, "N", "Veritsus", "#ff0000", "img", 7, 3, 1});
        ChartDatabase::addAction({76, 2, "", "Ees", "#00ff00", nullptr, 0, 1, 0});
        ChartDatabase::addGroup(9, "Juur", "9");
        ChartDatabase::addGroup(10, "Ühendus", "10");
        SharedToothData data;
        QStringList order;
        for (const Data::ToothActions &a : data.actions())
            order << a.desc();
        QCOMPARE(order, QStringList({"c", "a", "b"}));
        const Data::ToothActions full = data.action(9, 1);
        QCOMPARE(full.menuId(), quint8(3));
        QCOMPARE(full.order(), quint8(1));
        QCOMPARE(full.color(), QByteArray("#000002"));

        // Groups without a group row are left out of the catalogue but stay chart items.
        QCOMPARE(data.action(20, 1).actionId(), quint8(0));
        // Chart items come from groups 20 and 76. They keep name and colour, but the image, the 7
        // and the order 3 given for group 20 read back as empty or 0.
        const QList<Data::ToothActions> items = data.chartItemActions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).name(), QStringLiteral("N"));
        QCOMPARE(items.at(0).color(), QByteArray("#ff0000"));
        QVERIFY(items.at(0).image().isEmpty());
        QCOMPARE(items.at(0).order(), quint8(0));
        QCOMPARE(items.at(0).rhk(), qint16(0));
        QCOMPARE(data.groupName(10), QStringLiteral("Ühendus"));
        QCOMPARE(data.groupName(20), QString());
    }

    void emptyGroupTableGivesEmptyCatalogue()
    {
        ChartDatabase::createTables();
        // No group rows are added here, so neither action enters the catalogue. Group 71 still
        // counts as a chart item, while group 1 does not.
        ChartDatabase::addAction({1, 1, "", "a", "#ff0000", nullptr, 0, 1, 1});
        ChartDatabase::addAction({71, 3, "", "b", "#00ff00", nullptr, 0, 1, 0});
        SharedToothData data;
        QVERIFY(data.actions().isEmpty());
        QCOMPARE(data.chartItemActions().size(), 1);
    }

    void duplicatesFirstForActionLastForGroupHash()
    {
        ChartDatabase::createTables(false);
        ChartDatabase::addAction({4, 1, "", "first", "#ff0000", nullptr, 0, 1, 2});
        ChartDatabase::addAction({4, 1, "", "second", "#00ff00", nullptr, 0, 2, 2});
        ChartDatabase::addGroup(4, "Kroon", "4");
        ChartDatabase::addGroup(4, "Kroonid", "4");
        SharedToothData data;
        // action() stops at the first matching row, whereas the hash built by actionsOfGroup() and
        // the group names let a later duplicate overwrite an earlier one. Swapping one lookup for
        // the other changes the answer when keys repeat.
        QCOMPARE(data.action(4, 1).desc(), QStringLiteral("first"));
        QCOMPARE(SharedToothData::actionsOfGroup(data.actions(), 4).value(1).desc(), QStringLiteral("second"));
        QCOMPARE(data.groupName(4), QStringLiteral("Kroonid"));
        Data::Tooth tooth(16);
        // With nothing recorded for group 4 the lookup returns an action with id 0. Once id 1 is
        // recorded it resolves as action() does, to the first duplicate.
        QCOMPARE(data.toothAction(&tooth, 4, 0).actionId(), quint8(0));
        tooth.setSideAction(4, 0, 1);
        QCOMPARE(data.toothAction(&tooth, 4, 0).desc(), QStringLiteral("first"));
        QCOMPARE(toothActionColor(data.action(4, 1)), QColor(Qt::red));
    }

    void colourReadUpToZeroByte()
    {
        Data::ToothActions action;
        // The explicit length of 12 keeps the bytes after the zero in the array: 7 for the colour,
        // 1 zero and 4 for "junk". Reading all 12 would not parse as a colour.
        action.setColor(QByteArray("#00ff00\0junk", 12));
        QCOMPARE(toothActionColor(action), QColor(Qt::green));
        action.setColor(QByteArray());
        QVERIFY(!toothActionColor(action).isValid());
    }

    void recordedActionsByAppointmentOnly()
    {
        ChartDatabase::createTables();
        // Appointment 70 and 71 at the same time; only 70's rows belong to the tooth.
        ChartDatabase::exec(QStringLiteral("INSERT INTO toothImageData VALUES(7, 70, 2, '2025-01-01T10:00:00', 2, 5, 16, 1, 2, 1)"));
        // A year older than the row above but of the same appointment, so it has to be loaded: the
        // appointment decides, not the time.
        ChartDatabase::exec(QStringLiteral("INSERT INTO toothImageData VALUES(7, 70, 2, '2024-01-01T10:00:00', 2, 5, 16, 4, 0, 2)"));
        ChartDatabase::exec(QStringLiteral("INSERT INTO toothImageData VALUES(7, 71, 2, '2025-01-01T10:00:00', 2, 5, 16, 1, 3, 1)"));
        // Differs in the fifth column, 1 instead of the 2 passed to the loader, and so group 9
        // must not appear on the tooth.
        ChartDatabase::exec(QStringLiteral("INSERT INTO toothImageData VALUES(7, 70, 2, '2025-01-01T10:00:00', 1, 5, 16, 9, 0, 1)"));
        Data::Patient patient;
        patient.setCommonId(7);
        Data::Tooth tooth(16);
        // Set before loading to show that loaded rows are merged into the tooth's records and do
        // not replace them.
        tooth.setSideAction(6, 0, 3);
        SharedToothData::toothActionsByToothDateTime(&tooth, Data::Appoint(70, patient), 2);
        QMap<quint16, quint8> expected{{Data::sideKey(1, 2), 1}, {Data::sideKey(4, 0), 2}, {Data::sideKey(6, 0), 3}};
        QCOMPARE(tooth.sideActions(), expected);
        // Appointment 72 has no rows, and loading it leaves the tooth as it was instead of
        // emptying it.
        SharedToothData::toothActionsByToothDateTime(&tooth, Data::Appoint(72, patient), 2);
        QCOMPARE(tooth.sideActions(), expected);
    }

    void toothMapHolds33Records()
    {
        ToothMap map;
        // Record 0 comes on top of the 32 tooth positions, so loops over real teeth start at 1.
        QCOMPARE(map.teeth.size(), 33);
        QCOMPARE(map.teeth.firstKey(), quint8(0));
        QCOMPARE(map.teeth.lastKey(), quint8(32));
        QCOMPARE(map[0]->objectId(), quint8(0));
        QCOMPARE(map[1]->toothId(), quint8(18));
        QCOMPARE(map[2]->toothId(), quint8(48));
        QCOMPARE(map[17]->toothId(), quint8(21));
        QCOMPARE(map[32]->toothId(), quint8(38));
    }

    void resetForAge_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("tooth");
        // A deciduous number is the permanent one plus 40: position 5 holds 16 and becomes 56. At
        // age 7 positions 5 and 16 keep 16 and 41, while position 7 still changes from 15 to 55.
        QTest::newRow("3: 16 deciduous") << 3 << 5 << 56;
        QTest::newRow("3: 15 deciduous") << 3 << 7 << 55;
        QTest::newRow("7: 16 stays") << 7 << 5 << 16;
        QTest::newRow("7: 15 to 55") << 7 << 7 << 55;
        QTest::newRow("7: 41 stays") << 7 << 16 << 41;
        QTest::newRow("255: 15 permanent") << 255 << 7 << 15;
        QTest::newRow("255: 38 permanent") << 255 << 32 << 38;
    }
    void resetForAge()
    {
        QFETCH(int, age);
        QFETCH(int, position);
        QFETCH(int, tooth);
        ToothMap map;
        // Gives the reset something to remove. The records and additional values must go, while
        // objectId keeps naming the position even when the tooth number changes.
        map[position]->setSideAction(4, 0, 1);
        map[position]->setAdditionalValue("comment", QStringLiteral("x"));
        SharedToothData::resetToothMap(map.teeth, quint8(age));
        QCOMPARE(int(map[position]->toothId()), tooth);
        QCOMPARE(int(map[position]->objectId()), position);
        QVERIFY(map[position]->sideActions().isEmpty());
        QVERIFY(map[position]->additional().isEmpty());
    }

    void hoverLineAndPenCursor()
    {
        ChartDatabase::fillCatalogue();
        SharedToothData *shared = SharedToothData::instance();
        QVERIFY(shared);
        QSignalSpy labels(shared, &SharedToothData::updateLabel);
        SharedToothData::clearActiveSelections();

        // Without a selection for menu 1 the line is still sent, but empty, and no pen is set.
        SharedToothData::showHoverInfo(1, 0);
        QCOMPARE(labels.takeLast().at(0).toString(), QString());
        QVERIFY(!QApplication::overrideCursor());

        Data::ToothActions x;
        x.setActionGroup(1);
        x.setActionId(1);
        x.setDesc(QStringLiteral("X"));
        SharedToothData::setActiveSelection(1, {x});
        QCOMPARE(SharedToothData::activeSelection(1).size(), 1);
        QVERIFY(SharedToothData::activeSelection(2).isEmpty());
        SharedToothData::showHoverInfo(1, 2);
        QCOMPARE(labels.takeLast().at(0).toString(), QStringLiteral("pind: 2, aktiivne valik: X"));
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->hotSpot(), QPoint(1, 1));
        QVERIFY(!QApplication::overrideCursor()->pixmap().isNull());
        // Moving on does not stack a second pen.
        SharedToothData::showHoverInfo(1, 62);
        QCOMPARE(labels.takeLast().at(0).toString(), QStringLiteral("pind: 6M, aktiivne valik: X"));
        SharedToothData::clearHoverInfo();
        QCOMPARE(labels.takeLast().at(0).toString(), QString());
        QVERIFY(!QApplication::overrideCursor());

        // Another window's busy cursor is neither replaced nor removed.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SharedToothData::showHoverInfo(1, 0);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        SharedToothData::clearHoverInfo();
        // Nothing is selected for menu 3, the case in which a pen would be taken away. The busy
        // cursor on top has to survive that too.
        SharedToothData::showHoverInfo(3, 0);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Pops the cursor pushed by this test, since the override stack belongs to the whole
        // application.
        QApplication::restoreOverrideCursor();

        SharedToothData::clearActiveSelections();
        QVERIFY(SharedToothData::activeSelection(1).isEmpty());
    }
};

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
