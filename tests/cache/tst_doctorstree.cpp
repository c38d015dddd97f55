/*
 * Checks which picture DoctorsTreeModel gives as decoration: a person's icon follows the personal
 * code unless the doctor flag is set, and group rows get none, whether they are flagged as groups
 * or merely have children.
 */
#include "client/src/cache/doctorstreemodel.h"

#include <QPixmap>
#include <QtTest>

class DoctorsTreeTest : public QObject
{
    Q_OBJECT

private slots:
    void personIcon_data()
    {
        QTest::addColumn<QByteArray>("ssid");
        QTest::addColumn<bool>("doctor");
        QTest::addColumn<QString>("icon");
        // The two codes differ in the first digit alone: 4 gives "nurse3", 3 gives "nurse1".
        // Without a code the icon is that of the man.
        QTest::newRow("woman") << QByteArray("48705030275") << false << "nurse3";
        QTest::newRow("man") << QByteArray("38705030275") << false << "nurse1";
        QTest::newRow("no code") << QByteArray() << false << "nurse1";
        // The same code as the first row, so the flag must outrank it.
        QTest::newRow("doctor flag") << QByteArray("48705030275") << true << "doctor";
    }

    void personIcon()
    {
        QFETCH(QByteArray, ssid);
        QFETCH(bool, doctor);
        QFETCH(QString, icon);
        DoctorsTreeModel model;
        auto *item = new QStandardItemDoctors(QStringLiteral("Mari Maasikas"));
        Data::User user;
        user.setSsid(ssid);
        item->setUser(user);
        item->setDoctor(doctor);
        model.appendRow(item);

        const QPixmap shown = model.data(model.index(0, 0), Qt::DecorationRole).value<QPixmap>();
        const QImage expected = QPixmap(QStringLiteral(":/images/images/%1_16x16.png").arg(icon)).toImage();
        // Guards the comparison: if the resource were missing, two null images would be equal and
        // the test would pass.
        QVERIFY(!expected.isNull());
        QCOMPARE(shown.toImage(), expected);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("Mari Maasikas"));
    }

    void groupsShowNoPersonIcon()
    {
        DoctorsTreeModel model;
        auto *all = new QStandardItemDoctors(QStringLiteral("Kõik arstid"));
        all->setGroupItem(true);
        // Not flagged as a group; having a child is enough to lose the icon, while the child keeps
        // its own.
        auto *group = new QStandardItemDoctors(QStringLiteral("Ortodontia"));
        group->appendRow(new QStandardItemDoctors(QStringLiteral("Jaan Tamm")));
        model.appendRow(all);
        model.appendRow(group);

        QVERIFY(!model.data(model.index(0, 0), Qt::DecorationRole).isValid());
        QVERIFY(!model.data(model.index(1, 0), Qt::DecorationRole).isValid());
        QVERIFY(model.data(model.index(0, 0, model.index(1, 0)), Qt::DecorationRole).isValid());
    }
};

QTEST_MAIN(DoctorsTreeTest)
#include "tst_doctorstree.moc"
