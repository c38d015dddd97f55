/*
 * Checks combo boxes whose entries can be ticked: which entries get a check box, their order, the
 * signals on a change, and saving and loading the ticked keys. Settings go to an in-memory host
 * instead of real storage. The boxes are not handed that host; initTestCase() builds a Socket over
 * it, and what a box saves turns up there. The stored values are emptied before each run, so tests
 * can count them.
 */
#include "client/src/kit/multicombobox.h"
#include "client/src/link/socket.h"
#include "tests/support/fakehost.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

class ComboSettingsHost : public FakeHost
{
public:
    // The level is part of the key, so one setting name can hold a different value on each level.
    QHash<QPair<int, QByteArray>, QVariant> stored;

    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        // A setting that was not stored yields the caller's default.
        return stored.value({level, key}, defaultValue);
    }
    void setValue(const QByteArray &key, int level, const QVariant &value) override { stored.insert({level, key}, value); }
};

// Searches by the key kept in the item's data, since the row number depends on sorting. Gives
// nullptr for an unknown key; the callers use the result unchecked, so they must ask for a key the
// box has.
QStandardItem *itemWithKey(MultiComboBox &box, quint32 key)
{
    auto *model = qobject_cast<QStandardItemModel *>(box.model());
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->item(row)->data(Qt::UserRole + 1).toUInt() == key)
            return model->item(row);
    }
    return nullptr;
}

} // namespace

class MultiComboBoxTest : public QObject
{
    Q_OBJECT

private:
    ComboSettingsHost m_host;
    // Uses m_host, so it is deleted in cleanupTestCase(), while that member is still alive.
    Socket *m_socket = nullptr;

private slots:
    void initTestCase() { m_socket = new Socket(&m_host); }
    void cleanupTestCase() { delete m_socket; }
    void init() { m_host.stored.clear(); }

    void checkSingleRule_data()
    {
        QTest::addColumn<QVariantMap>("entries");
        QTest::addColumn<bool>("checkSingle");
        QTest::addColumn<QString>("ticked");
        // Key 0 gets no check box, so 5 is the only entry that can be ticked and is ticked at
        // once.
        QTest::newRow("one checkable besides none") << QVariantMap{{"0", "-"}, {"5", "Viis"}} << true << "Viis";
        QTest::newRow("two checkable") << QVariantMap{{"5", "Viis"}, {"6", "Kuus"}} << true << "";
        QTest::newRow("one checkable, flag off") << QVariantMap{{"0", "-"}, {"5", "Viis"}} << false << "";
        // An entry without text is not counted, which again leaves 5 alone.
        QTest::newRow("empty text is no entry") << QVariantMap{{"4", ""}, {"5", "Viis"}} << true << "Viis";
    }

    void checkSingleRule()
    {
        QFETCH(QVariantMap, entries);
        QFETCH(bool, checkSingle);
        QFETCH(QString, ticked);
        MultiComboBox box;
        // Attached before the entries are added, so it watches the inserts too and reports a
        // broken model as a test failure.
        QAbstractItemModelTester tester(box.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QMap<quint32, QString> items;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            items.insert(it.key().toUInt(), it.value().toString());
        box.addItems(items, checkSingle);
        QCOMPARE(QStringList(box.selectedItems().values()).join(QLatin1Char(',')), ticked);
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            // Works out the expected rule from the entry itself: a key other than 0 and a text
            // that is not empty.
            const bool checkable = it.key() != 0 && !it.value().isEmpty();
            QCOMPARE(bool(itemWithKey(box, it.key())->flags() & Qt::ItemIsUserCheckable), checkable);
        }
    }

    void entriesSortedByText()
    {
        MultiComboBox box;
        box.addItems({{1, QStringLiteral("Raviarst")}, {2, QStringLiteral("Arved")}});
        // The second call adds to the box, and its entry has to land between the two existing
        // ones.
        box.addItems({{3, QStringLiteral("Juhataja")}});
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.itemText(0), QStringLiteral("Arved"));
        QCOMPARE(box.itemText(1), QStringLiteral("Juhataja"));
        QCOMPARE(box.itemText(2), QStringLiteral("Raviarst"));
    }

    void userLevelsInKeyOrder()
    {
        UserLevelComboBox box;
        QCOMPARE(box.count(), 4);
        QSignalSpy text(&box, &QComboBox::currentTextChanged);
        // Ticked as the user does in the popup.
        itemWithKey(box, 8)->setCheckState(Qt::Checked);
        // Key 8 was ticked first, so the results below show key order and not the order of
        // ticking. Sorting by text would put "Arved" first.
        itemWithKey(box, 2)->setCheckState(Qt::Checked);
        // One signal for each tick, carrying the joined texts of the ticked entries.
        QCOMPARE(text.count(), 2);
        QCOMPARE(text.last().at(0).toString(), QStringLiteral("Raviarst,Arved"));
        QCOMPARE(box.selectedKeys(), (QList<quint32>{2, 8}));
        QCOMPARE(box.selectedKeyStrings(), (QStringList{"2", "8"}));

        box.saveSelection("Actions/bills", Data::FirmLevel);
        // 64 and 128 are added to the ticked keys on saving, though the box has no entries for
        // them.
        QCOMPARE(m_host.stored.value({int(Data::FirmLevel), QByteArray("Actions/bills")}).toString(),
                 QStringLiteral("2,8,64,128"));
    }

    void saveWithNothingTicked()
    {
        UserLevelComboBox box;
        box.saveSelection("Actions/x", Data::UserLevel);
        QCOMPARE(m_host.stored.value({int(Data::UserLevel), QByteArray("Actions/x")}).toString(),
                 QStringLiteral("64,128"));
        // Without a setting name nothing is written, so the count stays at the one value saved
        // above.
        box.saveSelection(QByteArray(), Data::UserLevel);
        QCOMPARE(m_host.stored.size(), 1);
    }

    void loadIgnoresHiddenLevels_data()
    {
        // The same keys in two stored forms, comma-separated text and a string list, must load
        // alike.
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("text") << QVariant(QStringLiteral("1,8,64,128"));
        QTest::newRow("list") << QVariant(QStringList{"1", "8", "64", "128"});
    }

    void loadIgnoresHiddenLevels()
    {
        QFETCH(QVariant, stored);
        m_host.stored.insert({int(Data::IntermediateLevel), QByteArray("Actions/y")}, stored);
        UserLevelComboBox box;
        // Ticked beforehand to show that loading adds to the selection: 4 joins the stored 1 and
        // 8.
        box.setSelected(quint32(4));
        box.loadSelection("Actions/y", Data::IntermediateLevel);
        // Already ticked entries stay ticked; 64 and 128 match nothing.
        QCOMPARE(box.selectedKeys(), (QList<quint32>{1, 4, 8}));
        // currentText() still gives the text of the current row, not the joined texts of the
        // ticked entries.
        QCOMPARE(box.currentText(), box.itemText(box.currentIndex()));
    }

    void loadAbsentSettingTicksNothing()
    {
        UserLevelComboBox box;
        box.loadSelection("Actions/none", Data::FirmLevel);
        QVERIFY(box.selectedKeys().isEmpty());
    }

    void clearSelectionEmitsOnce()
    {
        UserLevelComboBox box;
        QSignalSpy text(&box, &QComboBox::currentTextChanged);
        box.clearSelection();
        // The signal comes even though nothing was ticked.
        QCOMPARE(text.count(), 1);
        QCOMPARE(text.last().at(0).toString(), QString());

        box.setSelected(QList<quint32>{1, 2});
        // Drops the signals caused by setSelected(), so the count below belongs to
        // clearSelection() alone.
        text.clear();
        box.clearSelection();
        // Two ticks are removed with one signal, not one for each entry.
        QCOMPARE(text.count(), 1);
        QVERIFY(box.selectedKeys().isEmpty());
    }

    void setSelectedByStrings()
    {
        UserLevelComboBox box;
        // "x" is not a number and ticks nothing; the other two come back in key order.
        box.setSelected(QStringList{"4", "x", "2"});
        QCOMPARE(box.selectedKeys(), (QList<quint32>{2, 4}));
    }
};

QTEST_MAIN(MultiComboBoxTest)
#include "tst_multicombobox.moc"
