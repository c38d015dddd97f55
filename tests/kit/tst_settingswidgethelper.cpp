/*
 * Checks that widgets carrying a settings key write their state to a host on store() and take it
 * back on load(). A fake host keeps the values in a hash by level and key and also logs the keys
 * as they are written; one Socket built on it serves all the tests. Each test builds a page, binds
 * inputs to keys, creates a helper for the page and then compares the hash or the widgets. Hash
 * and log are emptied before each test, so no test sees values of another.
 */
#include "client/src/kit/multicombobox.h"
#include "client/src/kit/settingswidgethelper.h"
#include "client/src/link/socket.h"
#include "tests/support/fakehost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

class HelperSettingsHost : public FakeHost
{
public:
    QHash<QPair<int, QByteArray>, QVariant> stored;
    QList<QByteArray> written;

    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        // A key that was never stored gives back the caller's default, so a test can remove an
        // entry to see what a widget falls back to.
        return stored.value({level, key}, defaultValue);
    }
    void setValue(const QByteArray &key, int level, const QVariant &value) override
    {
        stored.insert({level, key}, value);
        // Unlike the hash, the log keeps order and repeats, and it shows that a key was not
        // written at all.
        written << key;
    }
};

template <class W>
W *bound(QWidget *parent, const char *key)
{
    // The parent must already have a layout, since the widget is added to it without a check. The
    // parent owns the widget.
    auto *widget = new W(parent);
    widget->setProperty("settingsKey", QString::fromLatin1(key));
    parent->layout()->addWidget(widget);
    return widget;
}

} // namespace

// The settings pages bind their inputs by a property: every kind must survive the way to the
// server-side setting and back, in the form the other readers of the key expect.
class SettingsWidgetHelperTest : public QObject
{
    Q_OBJECT

private:
    HelperSettingsHost m_host;
    // Deleted in cleanupTestCase(), while m_host, which it was built on, is still alive.
    Socket *m_socket = nullptr;

    // Reads level 0 only. A value written at another level would come back as an invalid QVariant
    // and fail the comparison.
    QVariant stored(const char *key) const { return m_host.stored.value({0, QByteArray(key)}); }
    void put(const char *key, const QVariant &value) { m_host.stored.insert({0, QByteArray(key)}, value); }

private slots:
    void initTestCase() { m_socket = new Socket(&m_host); }
    void cleanupTestCase() { delete m_socket; }
    void init()
    {
        m_host.stored.clear();
        m_host.written.clear();
    }

    void spinBoxFollowsItsSwitch()
    {
        QWidget page;
        new QVBoxLayout(&page);
        auto *enabled = new QCheckBox(&page);
        enabled->setObjectName(QStringLiteral("limitOn"));
        auto *spin = bound<QSpinBox>(&page, "Bills/limit");
        spin->setMaximum(100);
        // The property holds the object name of the check box, which ties the two widgets
        // together.
        spin->setProperty("zeroIfUnchecked", QStringLiteral("limitOn"));
        auto *helper = new SettingsWidgetHelper(&page);

        spin->setValue(42);
        // The spin box still shows 42, yet 0 is stored: the unchecked switch wins over the number.
        enabled->setChecked(false);
        helper->store();
        QCOMPARE(stored("Bills/limit"), QVariant(0));
        enabled->setChecked(true);
        helper->store();
        QCOMPARE(stored("Bills/limit"), QVariant(42));

        put("Bills/limit", 15);
        // Switched off first, so that loading 15 has to turn it on again; loading 0 below turns it
        // off.
        enabled->setChecked(false);
        helper->load();
        QCOMPARE(spin->value(), 15);
        QVERIFY(enabled->isChecked());
        put("Bills/limit", 0);
        helper->load();
        QVERIFY(!enabled->isChecked());

        // A name that finds no check box: a plain spin box.
        spin->setProperty("zeroIfUnchecked", QStringLiteral("nothing"));
        spin->setValue(7);
        helper->store();
        QCOMPARE(stored("Bills/limit"), QVariant(7));
    }

    void kindsRoundTrip()
    {
        QWidget page;
        new QVBoxLayout(&page);
        auto *multi = bound<MultiComboBox>(&page, "Bills/levels");
        multi->addItems({{3, "kolm"}, {5, "viis"}, {7, "seitse"}});
        auto *time = bound<QTimeEdit>(&page, "Bills/start");
        auto *check = bound<QCheckBox>(&page, "Bills/printDebt");
        auto *group = bound<QGroupBox>(&page, "Bills/group");
        group->setCheckable(true);
        auto *line = bound<QLineEdit>(&page, "Bills/text");
        auto *combo = bound<QComboBox>(&page, "Bills/kind");
        combo->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")});
        auto *helper = new SettingsWidgetHelper(&page);

        multi->setSelected(QList<quint32>{3, 7});
        time->setTime(QTime(8, 5));
        check->setChecked(true);
        group->setChecked(false);
        line->setText(QStringLiteral("tere"));
        combo->setCurrentIndex(1);
        helper->store();
        QCOMPARE(stored("Bills/levels"), QVariant(QStringLiteral("3,7")));
        QCOMPARE(stored("Bills/start"), QVariant(QStringLiteral("08:05")));
        QCOMPARE(stored("Bills/printDebt"), QVariant(1));
        QCOMPARE(stored("Bills/group"), QVariant(0));
        QCOMPARE(stored("Bills/text"), QVariant(QStringLiteral("tere")));
        // Row 1 shows "20", and that number is stored, not the row index.
        QCOMPARE(stored("Bills/kind"), QVariant(20));

        // Loading only checks: entries not named stay as they are.
        multi->clearSelection();
        // With 5 selected, loading "3,,7" adds 3 and 7 and gives 3, 5, 7. The empty piece between
        // the commas adds no key.
        multi->setSelected(quint32(5));
        put("Bills/levels", QStringLiteral("3,,7"));
        put("Bills/printDebt", 0);
        // Stored as 0 or 1, but a boolean must load as well.
        put("Bills/group", true);
        put("Bills/kind", 99); // no row: the current row stays
        // Without a stored value the field goes to 10:00 and does not keep the 08:05 set above.
        m_host.stored.remove({0, QByteArray("Bills/start")});
        helper->load();
        QCOMPARE(multi->selectedKeys(), (QList<quint32>{3, 5, 7}));
        QCOMPARE(time->time(), QTime(10, 0));
        QVERIFY(!check->isChecked());
        QVERIFY(group->isChecked());
        QCOMPARE(combo->currentIndex(), 1);
        put("Bills/kind", 30);
        put("Bills/start", QStringLiteral("08:05"));
        put("Bills/printDebt", true);
        helper->load();
        QCOMPARE(combo->currentIndex(), 2);
        QCOMPARE(time->time(), QTime(8, 5));
        QVERIFY(check->isChecked());
    }

    void unknownKindIsReportedAndSkipped()
    {
        QWidget page;
        new QVBoxLayout(&page);
        bound<QDoubleSpinBox>(&page, "Bills/rate");
        auto *line = bound<QLineEdit>(&page, "Bills/text");
        line->setText(QStringLiteral("x"));
        auto *plain = new QLineEdit(&page); // no key: never written
        plain->setText(QStringLiteral("y"));
        auto *helper = new SettingsWidgetHelper(&page);
        // Must be announced before store(): the text has to match exactly, and the test fails if
        // the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "Cannot save settings value Bills/rate, QWidget is of an unknown type");
        helper->store();
        // The unknown kind leaves no entry and does not stop the text field from being stored.
        QCOMPARE(m_host.written, QList<QByteArray>{"Bills/text"});
    }
};

QTEST_MAIN(SettingsWidgetHelperTest)
#include "tst_settingswidgethelper.moc"
