// "Pildi seaded" on a temporary settings file: what OK writes and removes, the device table with
// an open entry editor, the Romexis look-up and the size fields.

#include "client/src/kit/notifier.h"
#include "client/src/settings/settings.h"
#include "client/src/xray/drivermodel.h"
#include "client/src/xray/driversettingseditor.h"
#include "client/src/xray/picturessettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// Records each message as "title: text" where a real notifier could open a window, so a test can
// compare the exact wording. The kind and the parent widget are dropped.
class Boxes : public Notifier
{
public:
    QStringList shown;
    void show(Kind, QWidget *, const QString &title, const QString &text) override { shown << title + ": " + text; }
};

// Searches the whole child tree by object name and type, so the names passed in must match the
// object names set in the dialog. The dialog keeps ownership of the result.
template <typename T>
T *field(QWidget *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

// The slots share one settings location and one message recorder. Qt Test calls initTestCase once
// before the tests and cleanup after each of them, so every test stores the values it needs before
// it builds a dialog.
class TestPicturesSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // setPath affects only QSettings objects created afterwards, so the redirection has to
        // come before any test touches the settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_temp.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_temp.filePath(QStringLiteral("system")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_temp.filePath(QStringLiteral("native")));
        Notifier::setInstance(&m_boxes);
    }

    // Runs after a failed test too, so stored groups, an installed Dimaxis reader or recorded
    // messages cannot leak into the next test.
    void cleanup()
    {
        QFile::remove(Settings().fileName());
        PicturesSettings::setDimaxisReader({});
        m_boxes.shown.clear();
    }

    void okWritesAndRemovesGroups()
    {
        {
            Settings settings;
            settings.setValue(QStringLiteral("Kodak/TWPath"), QStringLiteral("/opt/tw"));
            settings.setValue(QStringLiteral("Kodak/Poller"), true);
            settings.setValue(QStringLiteral("Kodak/DirType"), QStringLiteral("ID"));
            settings.setValue(QStringLiteral("Transfer/ulvapix"), true);
            settings.setValue(QStringLiteral("PP/accNr"), QStringLiteral("D0011"));
            settings.setValue(QStringLiteral("Upload/width"), QStringLiteral("800"));
        }
        // On the heap because the test never deletes it: the dialog is expected to delete itself
        // after OK, and the QPointer turns null when that happens.
        auto *dialog = new PicturesSettings;
        QPointer<PicturesSettings> alive(dialog);
        QVERIFY(field<QGroupBox>(dialog, "groupKodak")->isChecked());
        // The server does not offer the poller: its boxes are hidden, yet their values go back.
        QVERIFY(field<QCheckBox>(dialog, "kodakPoller")->isHidden());
        QVERIFY(field<QCheckBox>(dialog, "kodakPoller")->isChecked());
        // isHidden() is true only for a widget hidden explicitly. The dialog is never shown here,
        // so isVisible() would be false for every child and prove nothing.
        QVERIFY(field<QGroupBox>(dialog, "groupTransfer")->isHidden());
        QVERIFY(field<QRadioButton>(dialog, "kodakDirID")->isChecked());
        // No host was stored, so this is the default the dialog fills in.
        QCOMPARE(field<QLineEdit>(dialog, "ulvapixHost")->text(), QStringLiteral("127.0.0.1"));
        // A stored width alone is enough to tick the resize box; the height is still missing at
        // this point.
        QVERIFY(field<QCheckBox>(dialog, "uploadResize")->isChecked());
        QVERIFY(field<QLineEdit>(dialog, "uploadWidth")->isEnabled());
        field<QLineEdit>(dialog, "uploadHeight")->setText(QStringLiteral("600"));
        field<QRadioButton>(dialog, "kodakDirSSID")->setChecked(true);
        field<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        // Keeps the event loop running while it waits, which a deferred deletion needs in order to
        // happen.
        QTRY_VERIFY(!alive);
        Settings settings;
        QCOMPARE(settings.value(QStringLiteral("Kodak/Poller")).toBool(), true);
        QCOMPARE(settings.value(QStringLiteral("Kodak/DirType")).toString(), QStringLiteral("SSID"));
        QCOMPARE(settings.value(QStringLiteral("Kodak/TWPath")).toString(), QStringLiteral("/opt/tw"));
        QCOMPARE(settings.value(QStringLiteral("Upload/width")).toString(), QStringLiteral("800"));
        QCOMPARE(settings.value(QStringLiteral("Upload/height")).toString(), QStringLiteral("600"));
        QCOMPARE(settings.value(QStringLiteral("PP/accNr")).toString(), QStringLiteral("D0011"));
        QVERIFY(!settings.childGroups().contains(QStringLiteral("Romexis")));
    }

    void uncheckedGroupsAreRemoved()
    {
        {
            Settings settings;
            settings.setValue(QStringLiteral("Kodak/TWPath"), QStringLiteral("/opt/tw"));
            settings.setValue(QStringLiteral("Transfer/ulvapix"), true);
            settings.setValue(QStringLiteral("PP/accNr"), QStringLiteral("D0011"));
            settings.setValue(QStringLiteral("Upload/width"), QStringLiteral("800"));
            settings.setValue(QStringLiteral("Romexis/romexisPath"), QStringLiteral("C:\\Dimaxis\\Program"));
        }
        PicturesSettings dialog;
        QCOMPARE(field<QLineEdit>(&dialog, "romexisPath")->text(), QStringLiteral("C:\\Dimaxis\\Program"));
        field<QGroupBox>(&dialog, "groupKodak")->setChecked(false);
        field<QGroupBox>(&dialog, "groupPP")->setChecked(false);
        field<QGroupBox>(&dialog, "groupRomexis")->setChecked(false);
        // Unticking the group also empties its path field at once, before anything is accepted.
        QVERIFY(field<QLineEdit>(&dialog, "romexisPath")->text().isEmpty());
        // The stored width made the box start ticked, so this one click unticks it.
        field<QCheckBox>(&dialog, "uploadResize")->click();
        dialog.accept();
        // An empty list proves that all five stored groups are gone, including Transfer, which the
        // test never touches directly.
        QCOMPARE(Settings().childGroups(), QStringList());
    }

    void romexisTakesTheDimaxisFolder()
    {
        {
            PicturesSettings dialog;
            field<QGroupBox>(&dialog, "groupRomexis")->setChecked(true);
            // Ticking the group starts the look-up at once. Comparing the whole list also checks
            // that exactly one message appeared.
            QCOMPARE(m_boxes.shown, QStringList{QStringLiteral("Romexis: Dimaxis.exe't ei leitud registrist!")});
            dialog.accept();
            QVERIFY(!Settings().childGroups().contains(QStringLiteral("Romexis")));
        }
        // Stands in for the registry look-up and returns the installation folder. The dialog
        // appends the subfolder, so C:\Planmeca\Dimaxis is stored as C:\Planmeca\Dimaxis\Program.
        PicturesSettings::setDimaxisReader([] { return QVariant(QStringLiteral("C:\\Planmeca\\Dimaxis")); });
        PicturesSettings dialog;
        field<QGroupBox>(&dialog, "groupRomexis")->setChecked(true);
        field<QCheckBox>(&dialog, "romexisRunOnShow")->setChecked(true);
        dialog.accept();
        Settings settings;
        QCOMPARE(settings.value(QStringLiteral("Romexis/romexisPath")).toString(),
                 QStringLiteral("C:\\Planmeca\\Dimaxis\\Program"));
        QCOMPARE(settings.value(QStringLiteral("Romexis/romexisRunOnShow")).toBool(), true);
        QVERIFY(isGroupEnabled(QStringLiteral("Romexis")));
    }

    void sizeFields()
    {
        PicturesSettings dialog;
        auto *resize = field<QCheckBox>(&dialog, "uploadResize");
        auto *width = field<QLineEdit>(&dialog, "uploadWidth");
        QVERIFY(!width->isEnabled());
        resize->click();
        QVERIFY(width->isEnabled());
        // Typed key by key because setText() would bypass a validator. Of "12345x" the field keeps
        // "1234": the fifth digit and the letter are refused.
        QTest::keyClicks(width, QStringLiteral("12345x"));
        QCOMPARE(width->text(), QStringLiteral("1234"));
        // Off and on again: the width must come back empty, not as the earlier 1234.
        resize->click();
        resize->click();
        QCOMPARE(width->text(), QString());
    }

    void theDeviceTableKeepsAnOpenEditor()
    {
        {
            Settings settings;
            for (int i = 0; i < 3; ++i)
                settings.setValue(QStringLiteral("Driver%1/name").arg(i), QStringLiteral("Seade %1").arg(i));
        }
        PicturesSettings dialog;
        dialog.show();
        auto *view = field<QTreeView>(&dialog, "driverView");
        // Two selected rows both go, the higher one first.
        view->selectionModel()->select(dialog.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->select(dialog.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Removing row 0 first would shift "Seade 2" from row 2 to row 1, and the second removal
        // would then miss it. Only "Seade 1" may remain.
        field<QPushButton>(&dialog, "driverRemove")->click();
        QCOMPARE(dialog.model()->rowCount(), 1);
        QCOMPARE(dialog.model()->index(0, 0).data().toString(), QStringLiteral("Seade 1"));
        field<QPushButton>(&dialog, "driverAdd")->click();
        QCOMPARE(dialog.model()->index(1, 0).data().toString(), QStringLiteral("Uus seade"));

        const QModelIndex settingsCell = dialog.model()->index(1, 1);
        view->setCurrentIndex(settingsCell);
        view->edit(settingsCell);
        auto *editor = view->findChild<DriverSettingsEditor *>();
        QVERIFY(editor);
        // The editor is filled but deliberately left open, with nothing committed to the model by
        // the test. The Driver1 checks below therefore pass only if accept() takes over the data
        // of an open editor before it writes.
        editor->setData({{"driver", "Fimet"}, {"ver", 1}, {"path", "/opt/reader"}});
        // Optional picture for a person to look at. The variable names a directory that must
        // already exist, since save() does not create it.
        if (qEnvironmentVariableIsSet("ZUVELO_SCREENSHOTS"))
            dialog.grab().save(qEnvironmentVariable("ZUVELO_SCREENSHOTS") + QStringLiteral("/pictures-settings.png"));
        dialog.accept();
        Settings settings;
        // Groups are numbered by table row, not by their old number: "Seade 1" moves from Driver1
        // to Driver0 and the new device takes Driver1. Driver2 has no row any more, so its old
        // group must disappear.
        QCOMPARE(settings.value(QStringLiteral("Driver0/name")).toString(), QStringLiteral("Seade 1"));
        QCOMPARE(settings.value(QStringLiteral("Driver1/name")).toString(), QStringLiteral("Uus seade"));
        QCOMPARE(settings.value(QStringLiteral("Driver1/driver")).toString(), QStringLiteral("Fimet"));
        QCOMPARE(settings.value(QStringLiteral("Driver1/ver")).toInt(), 1);
        QCOMPARE(settings.value(QStringLiteral("Driver1/path")).toString(), QStringLiteral("/opt/reader"));
        QVERIFY(!settings.childGroups().contains(QStringLiteral("Driver2")));
    }

private:
    // Deletes the directory with everything in it when the test object is destroyed.
    QTemporaryDir m_temp;
    Boxes m_boxes;
};

} // namespace

// Creates the application object the widgets need. The moc include below is required because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestPicturesSettings)
#include "tst_picturessettings.moc"
