// The workstation's device list on a temporary settings file: loading both layouts, writing back,
// the texts of its columns, and the editor of one entry.

#include "client/src/settings/settings.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/xray/drivermodel.h"
#include "client/src/xray/driversettingseditor.h"

#include "tests/support/widgetfield.h"
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The names come back sorted, so a comparison with a written-out list does not depend on the order
// in which the settings return their groups. The sort is textual, which would put Driver10 before
// Driver2; the lists compared here hold one name each.
QStringList groups()
{
    Settings settings;
    QStringList names = settings.childGroups();
    names.sort();
    return names;
}

// Takes the display text of column 0 in row order, so comparing two results checks the order of
// the entries as well as their names.
QStringList names(const DriverModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row, 0).data().toString();
    return list;
}

// Collects the item data instead of the item texts: the data are the numbers that end up in an
// entry, and the position of an item says nothing about its number.
QVariantList comboValues(const QComboBox *box)
{
    QVariantList values;
    for (int i = 0; i < box->count(); ++i)
        values << box->itemData(i);
    return values;
}

// Each test builds its own model or editor and starts without a settings file, because cleanup()
// removes the one left by the test before. The tests can therefore run singly or in another order.
class TestDeviceList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // Both scopes are redirected before the first Settings object exists, since setPath() has
        // no effect on objects already made. The system scope matters too: a key missing from the
        // user's file is looked up there, and a value from the real machine could change a result.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_temp.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_temp.filePath(QStringLiteral("system")));
    }

    void cleanup()
    {
        // Qt Test calls this after a failed test as well, so a broken test does not leave entries
        // for the next one. Resetting the dialog handlers is just as necessary: the handler
        // installed by the chooser test refers to a local variable of that test.
        QFile::remove(Settings().fileName());
        ModalDialogs::install({});
    }

    void noSettingsNoRows()
    {
        DriverModel model;
        // The tester follows the model's signals and reports a broken row count, index or parent
        // as a failure of the running test, beyond what is compared below.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nimi"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Seaded"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    }

    void aLoneGroupIsWrittenBackFirst()
    {
        {
            // The inner block ends this Settings object before the model is built, so the values
            // are written out by the time the model reads them.
            Settings settings;
            settings.setValue(QStringLiteral("Driver3/name"), QStringLiteral("Sensor"));
            settings.setValue(QStringLiteral("Driver3/driver"), QStringLiteral("Fimet"));
            settings.setValue(QStringLiteral("Driver3/ver"), 1);
        }
        DriverModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(names(model), QStringList{QStringLiteral("Sensor")});
        QVERIFY(model.submit());
        // On writing, the number of a group is the row of its entry, not the number it was loaded
        // under: the one row moves from Driver3 to Driver0, and Driver3 is gone.
        QCOMPARE(groups(), QStringList{QStringLiteral("Driver0")});
        Settings settings;
        QCOMPARE(settings.value(QStringLiteral("Driver0/driver")).toString(), QStringLiteral("Fimet"));
        QCOMPARE(settings.value(QStringLiteral("Driver0/ver")).toInt(), 1);
    }

    void elevenEntriesKeepTheirNumericOrder()
    {
        {
            Settings settings;
            // Written from 10 down to 0, so that neither the order of writing nor a textual sort
            // gives the right answer. Sorted as text, Driver10 would stand between Driver1 and
            // Driver2; the model has to compare the numbers.
            for (int i = 10; i >= 0; --i)
                settings.setValue(QStringLiteral("Driver%1/name").arg(i), QStringLiteral("Seade %1").arg(i));
        }
        QStringList expected;
        for (int i = 0; i <= 10; ++i)
            expected << QStringLiteral("Seade %1").arg(i);
        DriverModel model;
        QCOMPARE(names(model), expected);
        model.submit();
        // A second model reads what the first one wrote, which shows that the order also survives
        // the way back: eleven rows become Driver0 to Driver10 and the last is still "Seade 10".
        QCOMPARE(names(DriverModel()), expected);
        QCOMPARE(Settings().value(QStringLiteral("Driver10/name")).toString(), QStringLiteral("Seade 10"));
    }

    void oldLayout_data()
    {
        // "group" is the old group's name, "stored" the keys placed in it and "expected" the whole
        // entry after loading. The number of keys is compared too, so "expected" has to name
        // defaults such as calibration 1 and resolution 0 even where nothing was stored for them.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("planmeca pano") << "Planmeca" << QVariantMap{{"device", 1}}
                                       << QVariantMap{{"driver", "Planmeca"}, {"device", 1}, {"type", 2},
                                                      {"calibration", 1}, {"resolution", 0}};
        // The type is never stored in these old groups; it follows from the device: 1 gives type
        // 2, 2 gives 3 and 3 gives 1. A stored calibration of 0 must win over the default of 1.
        QTest::newRow("planmeca ceph") << "Planmeca" << QVariantMap{{"device", 2}, {"calibration", 0}, {"resolution", 2}}
                                       << QVariantMap{{"driver", "Planmeca"}, {"device", 2}, {"type", 3},
                                                      {"calibration", 0}, {"resolution", 2}};
        QTest::newRow("planmecaui intra") << "PlanmecaUI" << QVariantMap{{"device", 3}}
                                          << QVariantMap{{"driver", "PlanmecaUI"}, {"device", 3}, {"type", 1},
                                                         {"resolution", 0}};
        // The old key "deviceName" arrives as "device", and a missing "ui" counts as true.
        QTest::newRow("twain") << "Twain" << QVariantMap{{"deviceName", "Sensor X"}, {"colors", 2}}
                               << QVariantMap{{"driver", "Twain"}, {"device", "Sensor X"}, {"type", 1},
                                              {"ui", true}, {"colors", 2}};
        QTest::newRow("fimet") << "Fimet" << QVariantMap{{"path", "/opt/reader"}}
                               << QVariantMap{{"driver", "Fimet"}, {"type", 1}, {"ver", 2}, {"path", "/opt/reader"}};
    }

    void oldLayout()
    {
        QFETCH(QString, group);
        QFETCH(QVariantMap, stored);
        QFETCH(QVariantMap, expected);
        {
            Settings settings;
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                settings.setValue(group + QLatin1Char('/') + it.key(), it.value());
        }
        DriverModel model;
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), group);
        const QVariantHash entry = model.index(0, 1).data(Qt::EditRole).toHash();
        // The loop below looks up just the expected keys, so a surplus key would pass unnoticed
        // without this comparison of sizes. The values are compared as text because a value read
        // from a settings file may come back as a string where a number or a boolean was stored.
        QCOMPARE(entry.size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(entry.value(it.key()).toString(), it.value().toString());
        model.submit();
        // Writing back turns the old layout into the new one: the old group disappears and its
        // name lives on as the name of the entry in Driver0.
        QCOMPARE(groups(), QStringList{QStringLiteral("Driver0")});
        QCOMPARE(Settings().value(QStringLiteral("Driver0/name")).toString(), group);
    }

    void aSwitchedOffOldGroupIsNotLoadedButRemoved()
    {
        {
            Settings settings;
            settings.setValue(QStringLiteral("Planmeca/enabled"), false);
            settings.setValue(QStringLiteral("Planmeca/device"), 2);
            settings.setValue(QStringLiteral("Kodak/enabled"), true);
        }
        QVERIFY(!isGroupEnabled(QStringLiteral("Planmeca")));
        QVERIFY(isGroupEnabled(QStringLiteral("Kodak")));
        // Group names are matched with their case: "kodak" is not the "Kodak" that was switched
        // on.
        QVERIFY(!isGroupEnabled(QStringLiteral("kodak")));
        DriverModel model;
        QCOMPARE(model.rowCount(), 0);
        model.submit();
        // Kodak gives no row in the list even though it is enabled, and writing the list must
        // leave its group alone. Planmeca is removed although it was never loaded.
        QCOMPARE(groups(), QStringList{QStringLiteral("Kodak")});
    }

    void aNewEntryIsNamedAndShowsItsSettings()
    {
        DriverModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.insertRows(0, 2));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Uus seade"));
        // The text is the driver, a space and the remaining settings in brackets; for an entry
        // without settings that leaves " ()".
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral(" ()"));
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
        // An entry is changed through the edit role, the default of setData(); the display role is
        // refused because its text is derived from the entry.
        QVERIFY(!model.setData(model.index(0, 1), QVariantHash(), Qt::DisplayRole));
        QVERIFY(model.setData(model.index(0, 1),
                              QVariantHash{{"driver", "Planmeca"}, {"device", 1}, {"calibration", 1}, {"resolution", 0},
                                           {"type", 2}}));
        // The pairs stand in alphabetical order of their keys, and the driver is not repeated
        // among them. A hash has no order of its own, so without sorting this text could differ
        // from run to run.
        QCOMPARE(model.index(0, 1).data().toString(),
                 QStringLiteral("Planmeca (calibration=1,device=1,resolution=0,type=2)"));
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("Pano")));
        QVERIFY(model.removeRows(1, 1));
        model.submit();
        Settings settings;
        QCOMPARE(settings.value(QStringLiteral("Driver0/name")).toString(), QStringLiteral("Uus seade"));
        QCOMPARE(settings.value(QStringLiteral("Driver0/type")).toInt(), 2);
        QVERIFY(!settings.childGroups().contains(QStringLiteral("Driver1")));
    }

    void editorRoundTrip_data()
    {
        QTest::addColumn<QVariantHash>("entry");
        QTest::addColumn<QVariantHash>("expected");
        // With no driver chosen the editor gives back the driver key alone, without settings from
        // any page. The other rows show which keys each page adds by itself.
        QTest::newRow("empty") << QVariantHash{{"driver", ""}} << QVariantHash{{"driver", ""}};
        QTest::newRow("planmeca") << QVariantHash{{"driver", "Planmeca"}, {"device", 1}, {"calibration", 0},
                                                  {"resolution", 2}}
                                  << QVariantHash{{"driver", "Planmeca"}, {"device", 1}, {"type", 2},
                                                  {"calibration", 0}, {"resolution", 2}};
        QTest::newRow("planmecaui intra") << QVariantHash{{"driver", "PlanmecaUI"}, {"device", 3}, {"resolution", 2}}
                                          << QVariantHash{{"driver", "PlanmecaUI"}, {"device", 3}, {"type", 1},
                                                          {"resolution", 2}};
        // The intraoral list has no middle level: the value stays on the first item.
        QTest::newRow("planmecaui no middle") << QVariantHash{{"driver", "PlanmecaUI"}, {"device", 3}, {"resolution", 1}}
                                              << QVariantHash{{"driver", "PlanmecaUI"}, {"device", 3}, {"type", 1},
                                                              {"resolution", 0}};
        // For Twain the type is a choice of its own and is kept as given, unlike the Planmeca
        // pages, where it follows from the device. The missing device comes back as an empty text.
        QTest::newRow("twain photo") << QVariantHash{{"driver", "Twain"}, {"type", 4}, {"ui", false}, {"colors", 2}}
                                     << QVariantHash{{"driver", "Twain"}, {"device", ""}, {"type", 4}, {"ui", false},
                                                     {"colors", 2}};
        QTest::newRow("fimet ver 1") << QVariantHash{{"driver", "Fimet"}, {"ver", 1}, {"path", "/opt/x"}}
                                     << QVariantHash{{"driver", "Fimet"}, {"type", 1}, {"ver", 1}, {"path", "/opt/x"}};
        // A missing "ver" is read as 2. The path is part of the result for both versions, empty if
        // none was given.
        QTest::newRow("fimet default") << QVariantHash{{"driver", "Fimet"}}
                                       << QVariantHash{{"driver", "Fimet"}, {"type", 1}, {"ver", 2}, {"path", ""}};
    }

    void editorRoundTrip()
    {
        QFETCH(QVariantHash, entry);
        QFETCH(QVariantHash, expected);
        DriverSettingsEditor editor;
        editor.setData(entry);
        // Read by property name through the meta-object. A name that is not declared gives an
        // invalid value and so an empty hash, which the comparison of sizes below catches.
        const QVariantHash data = editor.property("data").toHash();
        QCOMPARE(data.keys().size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(data.value(it.key()).toString(), it.value().toString());
    }

    void resolutionListsFollowTheDevice()
    {
        DriverSettingsEditor editor;
        QCOMPARE(comboValues(field<QComboBox>(editor, "twainType")), (QVariantList{1, 2, 4, 3}));
        field<QComboBox>(editor, "driver")->setCurrentIndex(1);
        QCOMPARE(field<QStackedWidget>(editor, "drivers")->currentWidget(), field<QWidget>(editor, "pagePlanmeca"));
        field<QComboBox>(editor, "planmecaDevice")->setCurrentIndex(2); // intraoral
        QCOMPARE(comboValues(field<QComboBox>(editor, "planmecaResolution")), (QVariantList{0, 2}));
        field<QComboBox>(editor, "planmecaDevice")->setCurrentIndex(0); // panoramic
        // The list is rebuilt for each device: level 1, dropped for the intraoral device, is back
        // here, and the cephalometric one below loses level 2 instead.
        QCOMPARE(comboValues(field<QComboBox>(editor, "planmecaResolution")), (QVariantList{0, 1, 2}));
        field<QComboBox>(editor, "planmecaDevice")->setCurrentIndex(1); // cephalometric
        QCOMPARE(comboValues(field<QComboBox>(editor, "planmecaResolution")), (QVariantList{0, 1}));
        // The PlanmecaUI lists follow their own device box, even while the page on show is still
        // the Planmeca one.
        field<QComboBox>(editor, "planmecaDeviceUI")->setCurrentIndex(2);
        QCOMPARE(comboValues(field<QComboBox>(editor, "planmecaResolutionUI")), (QVariantList{0, 2}));
    }

    void fimetPathComesFromTheChooser()
    {
        DriverSettingsEditor editor;
        editor.setData({{"driver", "Fimet"}, {"ver", 2}});
        QVERIFY(!field<QLineEdit>(editor, "fimetPath")->isEnabled());
        field<QRadioButton>(editor, "fimetIOX1")->setChecked(true);
        QVERIFY(field<QLineEdit>(editor, "fimetPath")->isEnabled() && field<QToolButton>(editor, "fimetBrowse")->isEnabled());
        QString asked;
        ModalDialogs::Handlers handlers;
        // Answers in place of the file dialog, which would block the test. The arguments are
        // joined with bars so that one comparison covers all three; the returned file does not
        // have to exist.
        handlers.openFileName = [&](QWidget *, const QString &caption, const QString &path, const QString &filter) {
            asked = caption + QLatin1Char('|') + path + QLatin1Char('|') + filter;
            return m_temp.filePath(QStringLiteral("reader/XRayReader.exe"));
        };
        ModalDialogs::install(handlers);
        field<QToolButton>(editor, "fimetBrowse")->click();
        QCOMPARE(asked, QStringLiteral("XRayReader.exe asukoht|%1|Exe (XRayReader.exe)").arg(QDir::homePath()));
        // The folder of the chosen file is kept, not the file: "reader/XRayReader.exe" gives
        // "reader". The chooser started in the home folder because the path was still empty.
        QCOMPARE(editor.data().value(QStringLiteral("path")).toString(), m_temp.filePath(QStringLiteral("reader")));
        QCOMPARE(editor.data().value(QStringLiteral("ver")).toInt(), 1);
    }

private:
    QTemporaryDir m_temp;
};

} // namespace

QTEST_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
