/*
 * Checks that a PersistentDialog keeps its size and splitter positions in QSettings and brings
 * them back on the next show. initTestCase() sets the store's path and the two names that
 * default-constructed QSettings objects work under, and init() empties the store ahead of every
 * test. A test then shows a PatientDialog, ends it by accept, reject, close or a plain hide, and
 * looks at the stored keys or at the layout of the next show. Data passes between dialogs through
 * the store alone, so closing one before showing the next matters.
 */
#include "client/src/kit/persistentdialog.h"

#include <QLabel>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

// Stands for a dialog of a feature: a named splitter that the user moves and an unnamed one.
class PatientDialog : public PersistentDialog
{
    Q_OBJECT

public:
    explicit PatientDialog(QWidget *parent = nullptr) : PersistentDialog(parent)
    {
        auto *layout = new QVBoxLayout(this);
        named = new QSplitter(this);
        // The object name becomes part of the settings key: geometryKey(), a slash, this name and
        // "_state" give "PatientDialog/geometry/splitter_state". Renaming the splitter changes the
        // key that the tests expect.
        named->setObjectName(QStringLiteral("splitter"));
        named->addWidget(new QLabel(QStringLiteral("a"), named));
        named->addWidget(new QLabel(QStringLiteral("b"), named));
        unnamed = new QSplitter(this);
        unnamed->addWidget(new QLabel(QStringLiteral("c"), unnamed));
        unnamed->addWidget(new QLabel(QStringLiteral("d"), unnamed));
        layout->addWidget(named);
        layout->addWidget(unnamed);
        // The designed size. Tests that start with no usable stored value compare with 400 x 300,
        // so change them together.
        resize(400, 300);
    }

    QSplitter *named;
    QSplitter *unnamed;
};

// No meta-object of its own: it stores under its ancestor's class name.
class PlainPatientDialog : public PatientDialog
{
};

class PersistentDialogTest : public QObject
{
    Q_OBJECT

private:
    // A member, so that the directory outlives all test functions; it is removed with the test
    // object.
    QTemporaryDir m_store;

    static QStringList keys() { return QSettings().allKeys(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
        QCoreApplication::setOrganizationName(QStringLiteral("ZuveloKitTest"));
        QCoreApplication::setApplicationName(QStringLiteral("PersistentDialog"));
    }

    // Runs before every data row too, so the "reject" row can't pass on keys that the "accept" row
    // left.
    void init() { QSettings().clear(); }

    void firstShowWritesNothingUntilClosed()
    {
        PatientDialog dialog;
        QCOMPARE(dialog.geometryKey(), QStringLiteral("PatientDialog/geometry"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(400, 300));
        QVERIFY(keys().isEmpty());
        // hide() is neither a result nor a close, so even a dialog that was on screen stores
        // nothing here.
        dialog.hide();
        QVERIFY(keys().isEmpty());
    }

    void savesOnEachWayOfClosing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("accept") << 0;
        QTest::newRow("reject") << 1;
        QTest::newRow("close") << 2;
    }

    void savesOnEachWayOfClosing()
    {
        QFETCH(int, way);
        PatientDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (way == 0)
            dialog.accept();
        else if (way == 1)
            dialog.reject();
        else
            dialog.close();
        QStringList stored = keys();
        // "PatientDialog/geometry" is a prefix of the splitter's key and so sorts first, which
        // fixes the order of the comparison.
        stored.sort();
        // The unnamed splitter is never written.
        QCOMPARE(stored, (QStringList{QStringLiteral("PatientDialog/geometry"),
                                      QStringLiteral("PatientDialog/geometry/splitter_state")}));
        // The closed dialog still exists, so its splitter can be asked for the state that should
        // have been stored.
        QCOMPARE(QSettings().value(QStringLiteral("PatientDialog/geometry/splitter_state")).toByteArray(),
                 dialog.named->saveState());
    }

    void neverShownKeepsTheLastLayout_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("accept") << 0;
        QTest::newRow("reject") << 1;
        QTest::newRow("close") << 2;
    }

    // A dialog that works hidden (a run of bills through a hidden editor) leaves the size the
    // user gave the last shown one.
    void neverShownKeepsTheLastLayout()
    {
        QFETCH(int, way);
        {
            PatientDialog shown;
            shown.show();
            QVERIFY(QTest::qWaitForWindowExposed(&shown));
            shown.resize(520, 360);
            shown.accept();
        }
        const QByteArray kept = QSettings().value(QStringLiteral("PatientDialog/geometry")).toByteArray();
        // Without this check two empty values would compare equal below and the test would prove
        // nothing.
        QVERIFY(!kept.isEmpty());
        PatientDialog hidden;
        // Differs from 520 x 360, so a save by the hidden dialog would change the stored bytes.
        hidden.resize(200, 100);
        if (way == 0)
            hidden.accept();
        else if (way == 1)
            hidden.reject();
        else
            hidden.close();
        QCOMPARE(QSettings().value(QStringLiteral("PatientDialog/geometry")).toByteArray(), kept);
        PatientDialog next;
        next.show();
        // Polled, because the window system may apply a restored size some time after show()
        // returns.
        QTRY_COMPARE_WITH_TIMEOUT(next.size(), QSize(520, 360), 15000);
    }

    void restoresOnEveryShow()
    {
        PatientDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.resize(520, 360);
        dialog.named->setSizes({60, 300});
        // Read back instead of repeating {60, 300}: the splitter scales the requested sizes to the
        // width it really has.
        const QList<int> saved = dialog.named->sizes();
        dialog.accept();

        // Shown again after a plain hide: back to what was saved, not to what was changed.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.resize(300, 200);
        dialog.named->setSizes({250, 50});
        // Nothing is stored by this hide, so 300 x 200 and the {250, 50} split are lost at the
        // next show.
        dialog.hide();
        dialog.show();
        QTRY_COMPARE_WITH_TIMEOUT(dialog.size(), QSize(520, 360), 15000);
        QCOMPARE(dialog.named->sizes(), saved);

        // Another instance of the class opens as the last one was left.
        PatientDialog other;
        other.show();
        QTRY_COMPARE_WITH_TIMEOUT(other.size(), QSize(520, 360), 15000);
        QCOMPARE(other.named->sizes(), saved);
    }

    void subclassWithoutMetaObjectUsesAncestorName()
    {
        PlainPatientDialog dialog;
        // Without Q_OBJECT, metaObject() is the one inherited from PatientDialog. Both classes
        // therefore share one stored layout.
        QCOMPARE(dialog.geometryKey(), QStringLiteral("PatientDialog/geometry"));
    }

    void unusableValueKeepsDesignedLayout()
    {
        // Both keys hold bytes that no save produced. The dialog must still open, at its designed
        // size.
        QSettings().setValue(QStringLiteral("PatientDialog/geometry"), QByteArray("broken"));
        QSettings().setValue(QStringLiteral("PatientDialog/geometry/splitter_state"), QByteArray("broken"));
        PatientDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(400, 300));
    }
};

QTEST_MAIN(PersistentDialogTest)
#include "tst_persistentdialog.moc"
