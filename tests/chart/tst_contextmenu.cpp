// The tooth context menu as the engine of the action rules, and the entries it offers, without
// showing it.

#include "tests/chart/chartfixture.h"

#include "client/src/chart/toothcontextmenu.h"
#include "client/src/chart/graphicstoothitem.h"
#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothgroup.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"
#include "client/src/chart/toothstatusview.h"
#include "data/core/registry.h"

#include <QSignalSpy>

namespace {

// Each inner list is one change as {position, group, side}. Plain integers let a test look for a
// change with contains({10, 4, 0}).
typedef QList<QList<int>> Emissions;

// Every change announced, in order, whichever emission carried it.
Emissions emissions(const QSignalSpy &spy)
{
    // Flattening loses how many signals there were, so tests that care about a single announcement
    // also check the spy's own count.
    Emissions list;
    for (const QList<QVariant> &args : spy)
        for (const ToothChange &change : args.at(0).value<ToothChanges>())
            list << QList<int>{change.objectId, change.actionGroupId, change.sideId};
    return list;
}

// "9:4=2,11:90=3": position:group=value on side 0.
void record(const ToothMap &map, const QString &values)
{
    // An empty string yields no entries and leaves the teeth untouched, which the "sound" rows
    // rely on. Repeated calls add to or overwrite earlier records; they do not reset the map.
    for (const QString &entry : values.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList kv = entry.split(QLatin1Char('='));
        const QStringList key = kv.at(0).split(QLatin1Char(':'));
        // A third key part is the side. When it is left out, value(2) gives an empty string and
        // toUInt() turns that into 0: "9:4=2" sets group 4 to 2 on side 0, and "9:1:2=1" sets
        // group 1 to 1 on side 2.
        map[key.at(0).toInt()]->setSideAction(quint8(key.at(1).toUInt()), quint8(key.value(2).toUInt()), quint8(kv.at(1).toUInt()));
    }
}

// Returned as text so that it compares directly with the part after "=" in a check.
QString value(const ToothMap &map, int position, int group, int side = 0)
{
    return QString::number(map[position]->sideAction(quint8(group), quint8(side)));
}

// Searches the menu's own entries, not those of its sub-menus, and returns hidden entries as well.
// Callers test isVisible() themselves and get nullptr when the entry does not exist.
QAction *entry(QMenu &menu, int group, int id)
{
    for (QAction *a : menu.actions()) {
        const Data::ToothActions action = a->data().value<Data::ToothActions>();
        // The type is tested because value() on other data, such as the integer held by the title,
        // gives a default-constructed action instead of failing.
        if (a->data().userType() == qMetaTypeId<Data::ToothActions>() && action.actionGroup() == group && action.actionId() == id)
            return a;
    }
    return nullptr;
}

// Collects each group once and sorts the result, so expected lists do not depend on the order of
// entries. isVisible() is the action's own flag, which is why the menu need not be on screen.
// Entries inside sub-menus are not counted.
QList<int> visibleGroups(ToothContextMenu &menu)
{
    QList<int> groups;
    for (QAction *a : menu.actions()) {
        if (!a->isVisible() || a->data().userType() != qMetaTypeId<Data::ToothActions>())
            continue;
        const int g = a->data().value<Data::ToothActions>().actionGroup();
        if (!groups.contains(g))
            groups << g;
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

} // namespace

// Drives ToothContextMenu without opening it, first as a rule engine through applyAction() and
// then as a list of entries through build() and trigger(). Each test records a starting state in a
// ToothMap, lets the menu change those same tooth records, and then reads back the records, the
// changesRecorded signal and the remembered selection. The menu's first argument picks the menu, 1
// for a tooth's surfaces and 2 for its crown, and SharedToothData keeps one active selection for
// each. That selection is static and outlives a menu, so it is cleared before every test.
class TestContextMenu : public QObject
{
    Q_OBJECT

private:
    ChartDatabase m_db;

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // Filled once for the whole class: the tests read the catalogue and write to their own
        // ToothMap, not to these tables.
        ChartDatabase::fillCatalogue();
    }
    // Qt Test runs this before every data row as well, so a pick made in one row cannot show up in
    // the selection or hover line of the next.
    void init() { SharedToothData::clearActiveSelections(); }

    // Each row records "before", applies one action and compares the records afterwards.
    // Neighbours in a jaw are two positions apart: for position 9, tooth 14, they are 7 and 11.
    void rules_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("visit");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("checks"); // "position:group[:side]=value"
        QTest::addColumn<int>("emitted");        // changes announced; -1: not checked
        // The bridge from 9 runs to position 11, which gets mark 91=6 and a copy of the crown,
        // 4=2. The old mark 90=3 on the other neighbour, 7, is dropped.
        QTest::newRow("bridge 6 from quadrant 1") << 9 << 0 << false << "9:4=2,7:90=3" << 5 << 6
                                                  << QStringList{"7:90=0", "11:91=6", "11:4=2", "9:5=6"} << -1;
        // Bridge 1 needs a neighbour on the far side of position 1, and there is none. The action
        // is refused as a whole: nothing is recorded and nothing is announced.
        QTest::newRow("bridge 1 at the last molar") << 1 << 0 << false << "1:4=2" << 5 << 1
                                                    << QStringList{"1:5=0", "3:91=0"} << 0;
        // The three lock rows show which mark the neighbour gets. Position 15 is tooth 11, so lock
        // 14 marks 13 and lock 15 crosses the midline to 17; both neighbours have the lock on the
        // side nearer the midline and get group 95. From 13, lock 15 marks 15, which has the lock
        // on its far side and gets 94.
        QTest::newRow("lock 14 at 15") << 15 << 0 << false << "" << 14 << 1 << QStringList{"13:95=1", "15:14=1"} << -1;
        QTest::newRow("lock 15 at 15") << 15 << 0 << false << "" << 15 << 1 << QStringList{"17:95=1", "13:95=0"} << -1;
        QTest::newRow("lock 15 at 13") << 13 << 0 << false << "" << 15 << 1 << QStringList{"15:94=1"} << -1;
        // Position 7 becomes tooth 55 here, and its neighbour at 5 must stay without a mark.
        QTest::newRow("lock on a deciduous tooth") << 7 << 0 << false << "deciduous" << 14 << 1 << QStringList{"5:95=0"} << -1;
        // A missing tooth loses its crown, surface and other records, and the marks on both
        // neighbours go too. Groups 28 and 29 are not zeroed: their recorded 2 and 7 turn into 4,
        // the same id as the action itself.
        QTest::newRow("missing clears the tooth")
            << 9 << 0 << false << "9:4=1,9:1:2=1,9:81:3=1,9:60=1,7:90=1,11:95=2,9:28:1=2,9:29:0=7" << 3 << 4
            << QStringList{"9:4=0", "9:1:2=0", "9:81:3=0", "9:60=0", "7:90=0", "11:95=0", "9:28:1=4", "9:29=4", "9:3=4"} << -1;
        QTest::newRow("crown clears the band and wear") << 9 << 0 << false << "9:13=1,9:6=2" << 4 << 1
                                                       << QStringList{"9:13=0", "9:6=0", "9:4=1"} << -1;
        // Read this with the next row, because the order of the two actions matters. Group 18 on
        // top of 19=1 raises 19 to 2 and keeps both, while group 19 on top of 18=1 removes 18 and
        // stays at 1.
        QTest::newRow("canal part completes the fill") << 9 << 0 << false << "9:19=1" << 18 << 1
                                                      << QStringList{"9:19=2", "9:18=1"} << -1;
        QTest::newRow("fill clears the opening") << 9 << 0 << false << "9:18=1" << 19 << 1
                                                 << QStringList{"9:18=0", "9:19=1"} << -1;
        QTest::newRow("visit filling clears decay") << 9 << 2 << true << "9:1:2=1" << 2 << 1
                                                    << QStringList{"9:1:2=0", "9:2:2=1"} << -1;
        // Id 255 repeats what is already there: the stored 3 stays, yet two changes are announced
        // in one signal. With nothing stored, the next row expects no change and no signal.
        QTest::newRow("repeat emits twice") << 9 << 3 << true << "9:2:3=3" << 2 << 255 << QStringList{"9:2:3=3"} << 2;
        QTest::newRow("repeat of nothing") << 9 << 3 << true << "" << 2 << 255 << QStringList{"9:2:3=0"} << 0;
    }
    void rules()
    {
        QFETCH(int, position);
        QFETCH(int, side);
        QFETCH(bool, visit);
        QFETCH(QString, before);
        QFETCH(int, group);
        QFETCH(int, id);
        QFETCH(QStringList, checks);
        QFETCH(int, emitted);
        ToothMap map;
        // "deciduous" is a marker, not a list of records. It moves the tooth number up by 40, so
        // 15 at position 7 becomes 55.
        if (before == QLatin1String("deciduous"))
            map[position]->setToothId(quint8(map[position]->toothId() + 40));
        else
            record(map, before);
        // build() is not called, as applyAction() works on the teeth alone. The menu number stays
        // 2 even in rows that act on a surface; the side passed here is what reaches the record.
        ToothContextMenu menu(2, map.teeth, map[position], quint8(side), visit);
        QSignalSpy changes(&menu, &ToothContextMenu::changesRecorded);
        menu.applyAction(SharedToothData::instance()->action(quint8(group), quint8(id)), map[position], false);
        for (const QString &check : checks) {
            const QStringList kv = check.split(QLatin1Char('='));
            const QStringList key = kv.at(0).split(QLatin1Char(':'));
            // A check without a side reads side 0, so "9:29=4" looks at the same record that
            // "9:29:0=7" set up.
            QCOMPARE(value(map, key.at(0).toInt(), key.at(1).toInt(), key.value(2).toInt()), kv.at(1));
        }
        if (emitted >= 0)
            QCOMPARE(emissions(changes).size(), emitted);
        // However many teeth and sides it touched, the action is announced once, or not at all.
        QCOMPARE(changes.count(), emissions(changes).isEmpty() ? 0 : 1);
        // Every emission names a change of a record of the chart.
        for (const QList<int> &e : emissions(changes))
            QVERIFY(e.at(0) >= 1 && e.at(0) <= 32);
    }

    void wholeRowProsthesis()
    {
        ToothMap map;
        // Positions 10 and 12 are in the lower jaw with the clicked tooth at 6 and must lose their
        // crown and decay. Position 5 is an upper tooth and must keep its crown.
        record(map, QStringLiteral("10:4=1,12:1:2=1,5:4=1"));
        ToothContextMenu menu(2, map.teeth, map[6], 0, false);
        QSignalSpy changes(&menu, &ToothContextMenu::changesRecorded);
        menu.applyAction(SharedToothData::instance()->action(7, 4), map[6], false);
        // Even positions are the lower jaw, so this covers its sixteen teeth.
        for (int p = 2; p <= 32; p += 2)
            QCOMPARE(map[p]->groupAction(7), quint8(4));
        QCOMPARE(map[10]->groupAction(4), quint8(0));
        QCOMPARE(map[12]->sideAction(1, 2), quint8(0));
        QCOMPARE(map[5]->groupAction(4), quint8(1));
        QCOMPARE(map[5]->groupAction(7), quint8(0));
        // Removing the crown at 10 is a change in its own right and has to be announced besides
        // the new prosthesis, or views of group 4 would not hear of it.
        QVERIFY(emissions(changes).contains({10, 4, 0}));
        // Sixteen teeth and their neighbours' marks, announced to the chart once.
        QCOMPARE(changes.count(), 1);
        for (int p = 2; p <= 32; p += 2)
            QVERIFY(emissions(changes).contains({p, 7, 0}));
    }

    // The scene takes a menu action's changes in one piece and passes them on once; a new tooth
    // number among them still refreshes that tooth's group.
    void sceneAnnouncesAnActionOnce()
    {
        ToothMap map;
        ToothRenderer renderer;
        ToothScene scene(0, map.teeth, &renderer);
        ToothContextMenu menu(2, map.teeth, map[6], 0, false);
        // Once connected, the scene gets the menu's whole list in one call. It must pass the list
        // on through changesRecorded and not break it up into dataChanged signals, which the two
        // counts below confirm.
        QObject::connect(&menu, &ToothContextMenu::changesRecorded, &scene, &AbstractToothScene::recordChanges);
        QSignalSpy announced(&scene, &AbstractToothScene::changesRecorded);
        QSignalSpy single(&scene, qOverload<uchar, uchar, uchar>(&AbstractToothScene::dataChanged));
        menu.applyAction(SharedToothData::instance()->action(7, 4), map[6], false);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(single.count(), 0);
        QVERIFY(announced.at(0).at(0).value<ToothChanges>().size() >= 16);
        // Sixteen or more changes carry group 7, yet changedGroups() names the group once.
        QCOMPARE(changedGroups(announced.at(0).at(0).value<ToothChanges>()).count(quint8(7)), 1);

        auto *group = static_cast<ToothGroup *>(scene.teethGroup()->group(2));
        // Written straight to the record, so the scene knows nothing of it yet: 48 plus 40 gives
        // 88.
        map[2]->setToothId(88);
        // A change in group 5 does not stand for a new number, and the tooth item therefore stays
        // visible.
        scene.recordChanges({ToothChange{2, 5, 0}});
        QVERIFY(group->toothItem()->isVisible());
        // Group 0 is what announces a new tooth number. It comes second in the list, behind
        // another tooth's, so the scene has to go through all changes and not just the first.
        scene.recordChanges({ToothChange{3, 0, 0}, ToothChange{2, 0, 0}});
        QVERIFY(!group->toothItem()->isVisible());
        QCOMPARE(announced.count(), 3);
        // The count stays at 3, one from the menu and two from the direct calls: an empty list is
        // not passed on.
        scene.recordChanges({});
        QCOMPARE(announced.count(), 3);
    }

    void choosingRecordsAndRemembers()
    {
        ToothMap map;
        ToothContextMenu menu(1, map.teeth, map[9], 2, false);
        QSignalSpy changes(&menu, &ToothContextMenu::changesRecorded);
        QSignalSpy diagnoses(&menu, &ToothContextMenu::triggerDiagnoses);
        QSignalSpy redraws(&menu, &ToothContextMenu::redraw);
        menu.build();
        QAction *decay = entry(menu, 1, 1);
        QVERIFY(decay);
        QCOMPARE(decay->text(), QStringLiteral("Kaaries (K)"));
        decay->trigger();
        QCOMPARE(map[9]->sideAction(1, 2), quint8(1));
        QCOMPARE(diagnoses.count(), 1);
        QCOMPARE(diagnoses.at(0).at(0).toInt(), 1);
        QCOMPARE(redraws.count(), 1);
        QCOMPARE(SharedToothData::activeSelection(1).size(), 1);
        QCOMPARE(SharedToothData::activeSelection(1).first().actionId(), quint8(1));
        // Ticked again: unticked, back to no action.
        menu.updateStates();
        QVERIFY(decay->isChecked());
        decay->trigger();
        QCOMPARE(map[9]->sideAction(1, 2), quint8(0));
        QCOMPARE(emissions(changes).last(), (QList<int>{9, 1, 2}));
        // Unticking does not take the first pick back out. The resulting "no action" is added as a
        // second item, because picks in one open menu add up.
        QCOMPARE(SharedToothData::activeSelection(1).size(), 2);
        // The title does nothing.
        const int before = changes.count();
        menu.titleAction()->trigger();
        QCOMPARE(changes.count(), before);
    }

    void untickWithoutActionZeroRecordsZeroForItsGroup()
    {
        ToothMap map;
        // As the test's name says, group 10 has no action with id 0 to fall back on, unlike the
        // decay entry above.
        record(map, QStringLiteral("9:10=1"));
        ToothContextMenu menu(2, map.teeth, map[9], 0, false);
        menu.build();
        QAction *splint = entry(menu, 10, 1);
        QVERIFY(splint && splint->isChecked());
        QSignalSpy changes(&menu, &ToothContextMenu::changesRecorded);
        splint->trigger();
        QCOMPARE(map[9]->groupAction(10), quint8(0));
        QVERIFY(emissions(changes).contains({9, 10, 0}));
        // The zero must be stored under the entry's own group 10. A key for group 0 would mean the
        // group had been taken from an action that was not found.
        QVERIFY(!map[9]->sideActions().contains(Data::sideKey(0, 0)));
    }

    // The chart's hover line names what the next plain click on the tooth under the pointer
    // applies, after whatever changed that choice while the pointer rested there.
    void activeChoiceLabel_data()
    {
        // Comma-separated steps: "pick g:i" triggers an entry of the open crown menu, "again g:i"
        // does so in a new menu, and "surface g:i" in a surface menu. "hover" points at the crown
        // again, "clear" drops the selections and "readonly" makes a status view read-only.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("before");     // the tooth's records
        QTest::addColumn<bool>("takesClicks"); // the chart still applies a click
        QTest::addColumn<QString>("label");
        QTest::newRow("a pick from the menu") << "pick 4:2" << "" << true << "aktiivne valik: Keraamiline";
        QTest::newRow("a second pick in the open crown menu")
            << "pick 4:2,pick 3:4" << "" << true << "aktiivne valik: Keraamiline + Puuduv";
        // The second pick unticks 3:4, so the selection ends with the action that stands for none
        // in that group, "Paigas", and not with an empty choice.
        QTest::newRow("the pick undone") << "pick 3:4,pick 3:4" << "" << true << "aktiivne valik: Puuduv + Paigas";
        // One pick gives two names because the crown already on the tooth is remembered along with
        // the bridge.
        QTest::newRow("a bridge on a crowned tooth") << "pick 5:6" << "9:4=1" << true << "aktiivne valik: Metallkroon + Sild paremale";
        // A surface pick goes to the selection of menu 1. The pointer rests on a crown, so the
        // line must go on naming the choice of menu 2.
        QTest::newRow("a surface's pick") << "pick 4:2,surface 1:1" << "" << true << "aktiivne valik: Keraamiline";
        QTest::newRow("a new menu's pick") << "pick 4:2,hover,again 3:4" << "" << true << "aktiivne valik: Puuduv";
        QTest::newRow("the choices cleared") << "pick 4:2,hover,clear" << "" << true << "";
        // The line goes empty because clicks no longer apply, whatever is still selected.
        // takesClicks is false so that the label is not compared with the selection.
        QTest::newRow("the status saved") << "pick 4:2,hover,readonly" << "" << false << "";
    }
    void activeChoiceLabel()
    {
        QFETCH(QString, steps);
        QFETCH(QString, before);
        QFETCH(bool, takesClicks);
        QFETCH(QString, label);
        ToothMap map;
        record(map, before);
        SharedToothData *shared = SharedToothData::instance();
        QSignalSpy lines(shared, &SharedToothData::updateLabel);
        // The pointer rests on the crown of the tooth at position 9.
        SharedToothData::showHoverInfo(2, 0);
        QCOMPARE(lines.last().at(0).toString(), QString());
        auto menu = std::make_unique<ToothContextMenu>(2, map.teeth, map[9], 0, false);
        menu->build();
        for (const QString &step : steps.split(QLatin1Char(','))) {
            const QStringList parts = step.split(QLatin1Char(' '));
            const QStringList code = parts.value(1).split(QLatin1Char(':'));
            if (parts.first() == QLatin1String("again")) {
                // A new menu starts a new selection, so after "pick 4:2" and "again 3:4" only
                // "Puuduv" remains.
                menu = std::make_unique<ToothContextMenu>(2, map.teeth, map[9], 0, false);
                menu->build();
            }
            if (parts.first() == QLatin1String("pick") || parts.first() == QLatin1String("again")) {
                QAction *picked = entry(*menu, code.at(0).toInt(), code.at(1).toInt());
                QVERIFY(picked);
                picked->trigger();
            } else if (parts.first() == QLatin1String("surface")) {
                ToothContextMenu sides(1, map.teeth, map[9], 2, false);
                sides.build();
                entry(sides, code.at(0).toInt(), code.at(1).toInt())->trigger();
            } else if (parts.first() == QLatin1String("hover")) {
                SharedToothData::showHoverInfo(2, 0);
                // The line must show something before "clear" or "readonly" runs, otherwise an
                // empty line at the end would prove nothing.
                QVERIFY(!lines.last().at(0).toString().isEmpty());
            } else if (parts.first() == QLatin1String("clear")) {
                SharedToothData::clearActiveSelections();
            } else if (parts.first() == QLatin1String("readonly")) {
                // The view shares no object with this test's map or menu, so the line can only be
                // emptied through the shared hover state.
                ToothStatusView view;
                view.setReadOnly(true);
            }
        }
        menu->hide();
        QCOMPARE(lines.last().at(0).toString(), label);
        // Ties the expected text to what a click would really apply. For "clear" both sides are
        // empty.
        if (takesClicks)
            QCOMPARE(label, SharedToothData::activeChoiceText(SharedToothData::activeSelection(2)));
        // The pen shows exactly while a click applies a choice.
        QCOMPARE(QApplication::overrideCursor() != nullptr, !label.isEmpty());
        // The pen sits on the application's cursor stack and would otherwise carry over into the
        // next row.
        SharedToothData::clearHoverInfo();
        QVERIFY(!QApplication::overrideCursor());
    }

    void pickingABridgeRemembersTheCrown()
    {
        ToothMap map;
        record(map, QStringLiteral("9:4=2"));
        ToothContextMenu menu(2, map.teeth, map[9], 0, false);
        menu.build();
        // The tooth has crown 2, so picking bridge 1 stores the crown first and then the bridge. A
        // bridge is offered on crowned teeth, and with the crown in the selection it can be placed
        // on a tooth that has none.
        entry(menu, 5, 1)->trigger();
        const QList<Data::ToothActions> selection = SharedToothData::activeSelection(2);
        QCOMPARE(selection.size(), 2);
        QCOMPARE(selection.at(0).actionGroup(), quint8(4));
        QCOMPARE(selection.at(0).actionId(), quint8(2));
        QCOMPARE(selection.at(1).actionGroup(), quint8(5));
        // The same selection on another tooth with one click.
        ToothContextMenu applier(2, map.teeth, map[19], 0, false);
        // Position 19 starts without records, so both the crown and the bridge found there come
        // from the selection.
        applier.applyActions(selection, map[19], false);
        QCOMPARE(map[19]->groupAction(4), quint8(2));
        QCOMPARE(map[19]->groupAction(5), quint8(1));
    }

    void crownMenuVisibility_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QList<int>>("groups");
        // The bridge group 5 is missing because there is no crown, and the locks 14 and 15 because
        // there is neither a crown nor a band.
        QTest::newRow("sound") << 9 << "" << QList<int>{3, 4, 6, 7, 10, 13, 60};
        QTest::newRow("missing") << 9 << "9:3=4" << QList<int>{3, 4, 7, 13};
        QTest::newRow("root only") << 9 << "9:9=2" << QList<int>{3, 10, 60};
        QTest::newRow("prosthesis") << 9 << "9:7=1" << QList<int>{3, 7, 10, 60};
        QTest::newRow("band") << 9 << "9:13=1" << QList<int>{3, 10, 13, 14, 15, 60};
        // Lock 14 points away from the midline, where position 1 has no neighbour, so lock 15
        // alone is offered.
        QTest::newRow("band at the last molar") << 1 << "1:13=1" << QList<int>{3, 10, 13, 15, 60};
        QTest::newRow("crown") << 9 << "9:4=1" << QList<int>{3, 4, 5, 10, 14, 15, 60};
        // Compared with the row above, a bridge takes both lock groups away again.
        QTest::newRow("crown and bridge") << 9 << "9:4=1,9:5=1" << QList<int>{3, 4, 5, 10, 60};
    }
    void crownMenuVisibility()
    {
        QFETCH(int, position);
        QFETCH(QString, before);
        QFETCH(QList<int>, groups);
        ToothMap map;
        record(map, before);
        ToothContextMenu menu(2, map.teeth, map[position], 0, false);
        menu.build();
        QCOMPARE(visibleGroups(menu), groups);
    }

    void lastMolarOffersOnlyOneSidedBridges()
    {
        ToothMap map;
        record(map, QStringLiteral("1:4=1"));
        ToothContextMenu menu(2, map.teeth, map[1], 0, false);
        menu.build();
        QList<int> ids;
        for (int id : {1, 3, 6, 7, 8})
            if (entry(menu, 5, id)->isVisible())
                ids << id;
        // Bridges 1, 3 and 7 exist as entries but are hidden, since position 1 has a neighbour on
        // one side only. Bridge 6 runs towards position 3 and stays.
        QCOMPARE(ids, (QList<int>{6, 8}));
    }

    void visitRepeatEntries()
    {
        ToothMap map;
        record(map, QStringLiteral("9:4=1"));
        ToothContextMenu plain(2, map.teeth, map[9], 0, true);
        plain.build();
        QVERIFY(!entry(plain, 4, 255)->isVisible());
        // Overwrites crown 1 with 5. The repeat entry 255 follows the recorded value: hidden for
        // 1, shown for 5 during a visit, and hidden for the same 5 outside one.
        record(map, QStringLiteral("9:4=5"));
        ToothContextMenu visit(2, map.teeth, map[9], 0, true);
        visit.build();
        QVERIFY(entry(visit, 4, 255)->isVisible());
        ToothContextMenu status(2, map.teeth, map[9], 0, false);
        status.build();
        QVERIFY(!entry(status, 4, 255)->isVisible());
        // The repeat entry of a surface menu looks at the side the menu was opened for, here side
        // 3.
        record(map, QStringLiteral("9:2:3=1"));
        ToothContextMenu sides(1, map.teeth, map[9], 3, true);
        sides.build();
        QVERIFY(entry(sides, 2, 255)->isVisible());
    }

    void titlesSurfacesAndSubmenus()
    {
        ToothMap map;
        // Position 5 is tooth 16, and side 62 is written as surface 6, side M. The title's data
        // holds the menu number, 1.
        ToothContextMenu sixth(1, map.teeth, map[5], 62, false);
        sixth.build();
        QCOMPARE(sixth.titleAction()->text(), QStringLiteral("16 - 6M"));
        QCOMPARE(sixth.titleAction()->data().toInt(), 1);

        // Lists each sub-menu as "entry text>sub-menu title". The cast relies on the sub-menus of
        // this menu being ToothContextMenu objects themselves.
        auto surfaceMenus = [](ToothContextMenu &menu) {
            QStringList list;
            for (QAction *a : menu.actions())
                if (a->menu())
                    list << a->text() + QLatin1Char('>') + static_cast<ToothContextMenu *>(a->menu())->titleAction()->text();
            return list;
        };
        ToothContextMenu one(1, map.teeth, map[5], 1, false);
        one.build();
        QVERIFY(surfaceMenus(one).isEmpty());
        ToothContextMenu three(1, map.teeth, map[5], 3, false);
        three.build();
        // Side 3 leads on to the sixth and seventh surfaces on the same side, B, whereas side 1
        // above offers no sub-menus.
        QCOMPARE(surfaceMenus(three), (QStringList{"6. pind>16 - 6B", "7. pind>16 - 7B"}));

        ToothContextMenu crown(2, map.teeth, map[5], 0, false);
        crown.build();
        QStringList wear = surfaceMenus(crown);
        // These sub-menus act on the whole crown, so their titles carry the tooth number without a
        // surface.
        QCOMPARE(wear, (QStringList{"Atritsioon>16", "Abrasioon>16", "Erosioon>16"}));
        // The wear grades live in the sub-menus only.
        QVERIFY(!entry(crown, 6, 1) && !entry(crown, 6, 7) && !entry(crown, 6, 12));
        QVERIFY(entry(crown, 6, 4));
        for (QAction *a : crown.actions()) {
            if (a->text() == QLatin1String("Atritsioon"))
                QVERIFY(entry(*a->menu(), 6, 7));
            // The grades of group 6 are split by id: 1 and 3 belong to "Erosioon" and 7 to
            // "Atritsioon", and a grade must not turn up under the wrong heading.
            if (a->text() == QLatin1String("Erosioon"))
                QVERIFY(entry(*a->menu(), 6, 1) && entry(*a->menu(), 6, 3) && !entry(*a->menu(), 6, 7));
        }
    }

    void entryTextsAndIcons()
    {
        ToothMap map;
        ToothContextMenu menu(2, map.teeth, map[9], 0, false);
        menu.build();
        QCOMPARE(entry(menu, 4, 1)->text(), QStringLiteral("Metallkroon"));
        QCOMPARE(entry(menu, 6, 4)->text(), QStringLiteral("Murd"));
        const QImage picture = toothActionIcon(SharedToothData::instance()->action(4, 1)).pixmap(16, 16).toImage();
        // QImage compares unequal when the formats differ, even with the same pixels, so both
        // sides are brought to ARGB32 first.
        QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/images/images/toothmenu_crown_16x16.png")).convertToFormat(QImage::Format_ARGB32));
        // Action 4:2 gets a plain square in its colour where 4:1 has a picture. The pixel is taken
        // at the centre, away from any edge.
        const QPixmap swatch = toothActionIcon(SharedToothData::instance()->action(4, 2)).pixmap(12, 12);
        QCOMPARE(swatch.size(), QSize(12, 12));
        QCOMPARE(swatch.toImage().pixelColor(6, 6), QColor(QStringLiteral("#c0c0c0")));
    }
};

// Creates the QApplication that the menus, pixmaps and override cursor need before any test runs.
QTEST_MAIN(TestContextMenu)
#include "tst_contextmenu.moc"
