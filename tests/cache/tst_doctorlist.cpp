// The users of the practice in the cache: the doctor list model, its look-ups, its group
// filter and the delegate that picks a user for a row.

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/lookupmemo.h"
#include "tests/cache/modelfixture.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace {

// Builds an active user with "deleted" set to 0. The user name is the lower-cased first name, so
// makeUser(3, "Jaan", ...) is later found by userByName("jaan"). The level is what the model shows
// in the groupId column and what DoctorFilterModel tests against its mask.
Data::User makeUser(uint id, const QString &first, const QString &last, int level, const QList<quint16> &clinics = {})
{
    Data::User user;
    user.setId(id);
    user.setFirstName(first);
    user.setLastName(last);
    user.setLevel(level);
    user.setClinics(clinics);
    user.setUserName(first.toLower());
    user.setParam(QStringLiteral("deleted"), 0);
    return user;
}

// Goes through makeUser and then turns "deleted" to 1, so the first name "Vana4" still gives the
// user name "vana4". The udid decides which of several deleted users with one personal code is
// found.
Data::User deletedUser(uint id, const QByteArray &ssid, int udid)
{
    Data::User user = makeUser(id, QStringLiteral("Vana%1").arg(id), QStringLiteral("Konto"), 2);
    user.setSsid(ssid);
    user.setParam(QStringLiteral("deleted"), 1);
    user.setParam(QStringLiteral("udid"), udid);
    return user;
}

// Reads the display role, so a column of codes comes back as the text a view would show, in the
// model's own row order.
QStringList column(const QAbstractItemModel *model, int col)
{
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->index(row, col).data().toString();
    return values;
}

// Finds a column by its field name, so that a test does not depend on the order of the fields,
// apart from the places that use a number outright.
int columnOf(const DoctorListModel *model, const char *field)
{
    return model->record().indexOf(QLatin1String(field));
}

} // namespace

class TestDoctorList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // A run of many bills keeps each user it read; a changed user or a new list replaces it.
    void lookupsKeptWhileAMemoLivesUntilTheListChanges()
    {
        ModelFixture f;
        DoctorListModel *model = f.model->doctorListModel();
        model->setUsers({makeUser(2, QStringLiteral("Mari"), QStringLiteral("Maasikas"), 3)});
        // Changes the table behind the model's back. The model hears nothing of it, so a look-up
        // that still gives the old name was answered from what was kept, and one that gives the
        // new name read the table.
        const auto rename = [](const char *name) {
            QSqlQuery query;
            QVERIFY(query.exec(QStringLiteral("UPDATE DoctorList SET lastName='%1' WHERE id=2").arg(QLatin1String(name))));
        };
        {
            // The block sets the lifetime: what is looked up while keep exists may be reused, and
            // the closing brace ends that before the last rename.
            const LookupMemo keep;
            QCOMPARE(model->user(2, true).lastName(), QStringLiteral("Maasikas"));
            rename("Muudetud");
            // The table already says "Muudetud" here. The old name proves that the second look-up
            // did not read the row again.
            QCOMPARE(model->user(2, true).lastName(), QStringLiteral("Maasikas"));
            // A change through the model must drop the kept user even though the memo is still
            // alive, or a long run would go on with stale data. The same holds for setUsers below.
            model->update(makeUser(2, QStringLiteral("Mari"), QStringLiteral("Kask"), 3));
            QCOMPARE(model->user(2, true).lastName(), QStringLiteral("Kask"));
            model->setUsers({makeUser(2, QStringLiteral("Mari"), QStringLiteral("Tamm"), 3)});
            QCOMPARE(model->user(2, true).lastName(), QStringLiteral("Tamm"));
        }
        rename("Saar");
        QCOMPARE(model->user(2, true).lastName(), QStringLiteral("Saar"));
    }

    void listsActiveUsersAndFindsAll()
    {
        ModelFixture f;
        DoctorListModel *model = f.model->doctorListModel();
        QAbstractItemModelTester tester(model);
        // Level 255 keeps a user out of the rows, while user(9, true) must still find it, as
        // records may refer to such an account.
        Data::User hidden = makeUser(9, QStringLiteral("Süsteem"), QStringLiteral("Konto"), 255);
        model->setUsers({makeUser(2, QStringLiteral("Mari"), QStringLiteral("Maasikas"), 3, {2, 3}),
                         makeUser(3, QStringLiteral("Jaan"), QStringLiteral("Tamm"), 64), hidden,
                         deletedUser(4, "38001010000", 1)});
        // Four users go in and two are listed. The order is not that of the list passed in: Jaan
        // (id 3) comes before Mari (id 2), so row 0 is Jaan and row 1 is Mari in the checks below.
        QCOMPARE(column(model, columnOf(model, "firstName")), (QStringList{"Jaan", "Mari"}));
        const int group = columnOf(model, "groupId");
        // Pins the position itself, so that a field put in before groupId fails here and not in
        // code that counts on column 7.
        QCOMPARE(group, 7);
        // The level is a set of bits: 3 is 1 + 2, and the two group names are joined with a slash.
        // Level 64 in row 0 has no name and shows an empty text, while the edit role still gives
        // the number.
        QCOMPARE(model->index(1, group).data().toString(), QStringLiteral("registratuur/raviarst"));
        QCOMPARE(model->index(0, group).data().toString(), QString());
        QCOMPARE(model->index(0, group).data(Qt::EditRole).toInt(), 64);
        QCOMPARE(model->headerData(group, Qt::Horizontal).toString(), QStringLiteral("Grupp"));

        QCOMPARE(model->user(9, true).lastName(), QStringLiteral("Konto"));
        // A look-up by id reaches deleted users too, but userByName below does not: "vana4"
        // belongs to user 4 and still gives id 0.
        QCOMPARE(model->user(4, true).param(QStringLiteral("deleted")).toBool(), true);
        QCOMPARE(model->user(2, true).clinics(), (QList<quint16>{2, 3}));
        QCOMPARE(model->userAt(1).id(), 2);
        QCOMPARE(model->userByName(QStringLiteral("jaan")).id(), 3);
        QCOMPARE(model->userByName(QStringLiteral("vana4")).id(), 0);
        // No row may hold anything in pwd after the list is stored.
        QVERIFY(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM DoctorList WHERE pwd IS NOT NULL")).toInt() == 0);
    }

    // A long list reaches the views and sorting proxies over it as one reset with every row, not
    // as insertions in steps that each proxy sorts in row by row.
    void longListArrivesInOneReset()
    {
        ModelFixture f;
        DoctorListModel *model = f.model->doctorListModel();
        QAbstractItemModelTester tester(model);
        Data::UserList users;
        for (uint id = 1; id <= 700; ++id)
            users << makeUser(id, QStringLiteral("Nimi%1").arg(id, 4, 10, QLatin1Char('0')), QStringLiteral("Tamm"), 2);
        QSortFilterProxyModel sorted;
        sorted.setSourceModel(model);
        // Sorting is switched on before the users arrive, so the proxy has to sort them as part of
        // the reset. In descending order id 700 must come first, which the check on "Nimi0700"
        // relies on.
        sorted.sort(columnOf(model, "id"), Qt::DescendingOrder);
        // The spies start after the proxy is set up and just before setUsers, so they count the
        // signals of that one call.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        model->setUsers(users);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(model->rowCount(), 700);
        QCOMPARE(sorted.rowCount(), 700);
        QCOMPARE(sorted.index(0, columnOf(model, "firstName")).data().toString(), QStringLiteral("Nimi0700"));
        QCOMPARE(model->headerData(columnOf(model, "groupId"), Qt::Horizontal).toString(), QStringLiteral("Grupp"));
    }

    // No users are set here, so id 42 is unknown. With idAsName the number itself becomes the
    // first name, "42", which leaves something to show; without it the name stays empty.
    void missingUser_data()
    {
        QTest::addColumn<bool>("idAsName");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("id as name") << true << QStringLiteral("42");
        QTest::newRow("empty") << false << QString();
    }
    void missingUser()
    {
        QFETCH(bool, idAsName);
        QFETCH(QString, firstName);
        ModelFixture f;
        const Data::User user = f.model->doctorListModel()->user(42, idAsName);
        // Id 0 marks a user that was not found, even when the first name carries the number asked
        // for. Callers must test the id, not the name.
        QCOMPARE(user.id(), 0);
        QCOMPARE(user.firstName(), firstName);
        QCOMPARE(Model::doctor(42, idAsName).firstName(), firstName);
    }

    void deletedUserByPersonalCode()
    {
        ModelFixture f;
        // Three deleted users share a code, with udid 10, 30 and 20. The highest udid wins, which
        // is user 5: neither the first nor the last in the list and not the highest id, so picking
        // by position or id would fail.
        f.model->doctorListModel()->setUsers({deletedUser(4, "38001010000", 10), deletedUser(5, "38001010000", 30),
                                              deletedUser(6, "38001010000", 20), makeUser(7, QStringLiteral("Aktiivne"), QString(), 2)});
        // The code is stored as a blob. SQLite never finds a text equal to a blob, so the look-up,
        // which takes a QString, has to compare in the stored type.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT typeof(ssID) FROM DoctorList WHERE id=4")).toString(), QStringLiteral("blob"));
        QCOMPARE(Model::deletedUserBySsid(QStringLiteral("38001010000")).id(), 5);
        QCOMPARE(Model::deletedUserBySsid(QStringLiteral("49001010000")).id(), 0);
        QCOMPARE(Model::userByName(QStringLiteral("aktiivne")).id(), 7);
    }

    void repeatedClinicIsSkipped()
    {
        ModelFixture f;
        DoctorListModel *model = f.model->doctorListModel();
        // Has to be announced before setUsers runs. Qt Test also fails the test if the message
        // does not come, so this checks that the second user with id 2 is refused and logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("UNIQUE constraint failed: DoctorList.id")));
        model->setUsers({makeUser(2, QStringLiteral("Mari"), QString(), 2, {3, 3, 5}), makeUser(2, QStringLiteral("Teine"), QString(), 2),
                         makeUser(8, QStringLiteral("Kati"), QString(), 1, {4})});
        // From {3, 3, 5} the second 3 is dropped and the 5 after it still goes in. User 8, listed
        // after the refused user, is stored with its clinic as well, so one bad entry does not end
        // the run.
        QCOMPARE(model->userClinics(2), (QList<quint16>{3, 5}));
        // A repeated user keeps the first.
        QCOMPARE(model->user(2, true).firstName(), QStringLiteral("Mari"));
        QCOMPARE(model->userClinics(8), (QList<quint16>{4}));
    }

    void pushedUserReplacesRowAndClinics()
    {
        ModelFixture f;
        DoctorListModel *model = f.model->doctorListModel();
        Data::User mari = makeUser(2, QStringLiteral("Mari"), QString(), 2, {3, 5});
        mari.setParam(QStringLiteral("clinicManager"), QStringLiteral("3,5"));
        mari.setParam(QStringLiteral("clinicManagerHK"), QStringLiteral("7"));
        model->setUsers({mari});
        QCOMPARE(model->user(2, true).param(QStringLiteral("clinicManagerHK")).toString(), QStringLiteral("7"));

        QSignalSpy updated(model, &DoctorListModel::dataUpdated);
        // The new record has neither clinicManager nor clinicManagerHK. Both must read empty after
        // the update: the row is replaced as a whole, and values missing from the push are not
        // kept from the old row. The clinics go the same way, from {3, 5} to {6}.
        Data::User changed = makeUser(2, QStringLiteral("Mari-Liis"), QString(), 2, {6});
        model->update(changed);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(model->user(2, true).firstName(), QStringLiteral("Mari-Liis"));
        QCOMPARE(model->userClinics(2), (QList<quint16>{6}));
        QCOMPARE(model->user(2, true).param(QStringLiteral("clinicManager")).toString(), QString());
        QCOMPARE(model->user(2, true).param(QStringLiteral("clinicManagerHK")).toString(), QString());

        // An id that is not in the list yet is added by the same call, with one dataUpdated signal
        // as for a change, and the row count goes from 1 to 2.
        model->update(makeUser(11, QStringLiteral("Uus"), QString(), 1));
        QCOMPARE(updated.count(), 2);
        QCOMPARE(model->rowCount(), 2);
        // Fills one of the two manager fields directly in the table. With no LookupMemo alive the
        // next look-up reads it, and the field left alone must come back as an empty text.
        QVERIFY(CacheDatabase::exec(QStringLiteral("UPDATE DoctorList SET clinicManager='4' WHERE id=11")));
        QCOMPARE(model->user(11, true).param(QStringLiteral("clinicManager")).toString(), QStringLiteral("4"));
        QCOMPARE(model->user(11, true).param(QStringLiteral("clinicManagerHK")).toString(), QString());
    }

    void codesShownByName()
    {
        ModelFixture f;
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1, {{"A", "Ortodontia"}, {"B", "Kirurgia"}});
        ModelFixture::codeTable(QStringLiteral("specialities"), 1, {{"S1", "Hambaarst"}});
        ModelFixture::codeTable(QStringLiteral("appGroupTags"), 2, {{"T", "Lapsed", "1"}});
        // The assistant list is set but empty, so assistant 17 has no name and the cell falls back
        // to the number.
        f.model->assistantModel()->setData(QModelIndex(), QVariant::fromValue(Data::AssistantList{}), Qt::UserRole);
        DoctorListModel *model = f.model->doctorListModel();
        Data::User doctor = makeUser(2, QStringLiteral("Mari"), QStringLiteral("Maasikas"), 2);
        // One known code among an unknown one and an empty part: "X,,B" must show "Kirurgia"
        // alone, without stray separators. A single unknown speciality, "S9", is shown as the code
        // itself instead.
        doctor.setParam(QStringLiteral("profile"), QStringLiteral("X,,B"));
        doctor.setParam(QStringLiteral("groupTag"), QStringLiteral("T"));
        doctor.setParam(QStringLiteral("speciality"), QStringLiteral("S9"));
        // User 4 exists but is deleted, so this cell has no value at all, while aliasDoctor 3 is
        // an active user and shows as "Jaan Tamm".
        doctor.setParam(QStringLiteral("residentDoctor"), 4);
        doctor.setParam(QStringLiteral("aliasDoctor"), 3);
        doctor.setParam(QStringLiteral("assistant"), 17);
        Data::User resident = deletedUser(4, "1", 1);
        model->setUsers({doctor, makeUser(3, QStringLiteral("Jaan"), QStringLiteral("Tamm"), 2), resident});
        // The row is looked up by id in column 0, since the model orders the users itself and the
        // position in the list passed in says nothing.
        const int row = model->match(model->index(0, 0), Qt::EditRole, 2, 1, Qt::MatchExactly).first().row();
        const auto cell = [&](const char *field) { return model->index(row, columnOf(model, field)).data(); };
        QCOMPARE(cell("profile").toString(), QStringLiteral("Kirurgia"));
        QCOMPARE(cell("groupTag").toString(), QStringLiteral("Lapsed"));
        QCOMPARE(cell("speciality").toString(), QStringLiteral("S9"));
        QVERIFY(!cell("residentDoctor").isValid());
        QCOMPARE(cell("aliasDoctor").toString(), QStringLiteral("Jaan Tamm"));
        QCOMPARE(cell("assistant").toString(), QStringLiteral("17"));
    }

    void groupFilter_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("kept");
        // A user stays if its level shares at least one bit with the mask. Mask 2 keeps 2, 3 (1 +
        // 2) and 6 (2 + 4) and drops 1, 4 and 8. Mask 3 adds 1, and 4 and 8 still share no bit
        // with it.
        QTest::newRow("doctors") << 2 << QStringList{"g2", "g3", "g6"};
        QTest::newRow("reception and doctors") << 3 << QStringList{"g1", "g2", "g3", "g6"};
    }
    void groupFilter()
    {
        QFETCH(int, mask);
        QFETCH(QStringList, kept);
        ModelFixture f;
        DoctorListModel *model = f.model->doctorListModel();
        Data::UserList users;
        for (int group : {1, 2, 3, 4, 6, 8})
            users << makeUser(uint(group), QStringLiteral("g%1").arg(group), QString(), group);
        model->setUsers(users);
        DoctorFilterModel filter(mask);
        filter.setSourceModel(model);
        QAbstractItemModelTester tester(&filter);
        QCOMPARE(column(&filter, 1), kept);
    }

    void delegateWritesColumnFour()
    {
        ModelFixture f;
        f.model->doctorListModel()->setUsers({makeUser(2, QStringLiteral("Mari"), QStringLiteral("Maasikas"), 2),
                                              makeUser(3, QStringLiteral("Jaan"), QStringLiteral("Tamm"), 1)});
        QStandardItemModel rows(2, 6);
        // The user id sits in column 4, whichever column of the row is being edited. Row 1 is used
        // so that a delegate that ignored the row would be noticed.
        rows.setData(rows.index(1, 4), 3u);
        DoctorItemDelegate delegate;
        QWidget parent;
        // The editor becomes a child of parent, which deletes it at the end of the test.
        QWidget *editor = delegate.createEditor(&parent, QStyleOptionViewItem(), rows.index(1, 2));
        auto *combo = qobject_cast<QComboBox *>(editor);
        QVERIFY(combo);
        // Two users and one entry before them. That first entry stands for no user and writes id
        // 0, as the last step shows. The names here have the last name first.
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(1), QStringLiteral("Maasikas Mari"));
        delegate.setEditorData(combo, rows.index(1, 4));
        QCOMPARE(combo->currentText(), QStringLiteral("Tamm Jaan"));
        combo->setCurrentIndex(1);
        // The index passed in is in column 2, yet the id must land in column 4 of the same row and
        // leave column 2 untouched.
        delegate.setModelData(combo, &rows, rows.index(1, 2));
        QCOMPARE(rows.index(1, 4).data().toUInt(), 2u);
        QVERIFY(!rows.index(1, 2).data().isValid());
        combo->setCurrentIndex(0);
        delegate.setModelData(combo, &rows, rows.index(1, 0));
        QCOMPARE(rows.index(1, 4).data().toUInt(), 0u);
    }
};

// The delegate test creates widgets, so this needs the main function that sets up a QApplication.
// The moc file is included below because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestDoctorList)
#include "tst_doctorlist.moc"
