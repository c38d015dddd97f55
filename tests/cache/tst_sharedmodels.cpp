// The shared model registry and the look-ups over the cache.

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/cache/companymodel.h"
#include "client/src/cache/sqlmodels.h"
#include "tests/cache/modelfixture.h"

#include <QAbstractItemModelTester>
#include <QSqlQueryModel>
#include <QSqlTableModel>

namespace {

// Builds a user for the lists below. Level is tested by bits in places: 6 holds both 2 and 4, so
// such a user is found as a doctor and in group 4. Leaving clinics out gives a user tied to no
// clinic, which the lists treat as a case of its own.
Data::User sharedModelUser(uint id, const QString &first, const QString &last, int level, const QList<quint16> &clinics = {})
{
    Data::User user;
    user.setId(id);
    user.setFirstName(first);
    user.setLastName(last);
    user.setLevel(level);
    user.setClinics(clinics);
    user.setParam(QStringLiteral("deleted"), 0);
    return user;
}

// Collects a column as numbers in the model's own order, so a comparison with the result checks
// sorting and duplicates too. toUInt turns null and non-numeric text into 0, which is why the
// blank first row of a combo model shows up as 0.
QList<uint> ids(const QAbstractItemModel *model, int column = 0)
{
    QList<uint> out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, column).data().toUInt();
    return out;
}

// Uses the display role, so it sees the composed name such as "Tamm Jaan" and not the id kept
// under Qt::UserRole.
QStringList texts(const QAbstractItemModel *model, int column)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, column).data().toString();
    return out;
}

// The two numbers are required arguments because they decide whether a clinic issues documents
// itself or the firm does it for the clinic.
Data::Clinic sharedModelClinic(uint id, const QString &name, const QByteArray &regNo, const QByteArray &licenceNo)
{
    Data::Clinic clinic;
    clinic.setId(id);
    clinic.setName(name);
    clinic.setRegNo(regNo);
    clinic.setLicenceNo(licenceNo);
    return clinic;
}

// The IBAN is just the name in UTF-8, enough to give each account a distinct value; it is not a
// valid bank number.
Data::ClinicBankAccount bank(const QString &name)
{
    Data::ClinicBankAccount account;
    account.setName(name);
    account.setIban(name.toUtf8());
    return account;
}

} // namespace

// Each test starts from its own ModelFixture and then supplies data by one of four ways: settings
// and the current user or clinic in f.host, setUsers and setClinics, rows written by SQL, or an
// answer passed to applyAnswer. Results are read through the models that f.model hands out or
// through the static look-ups of Model. Since the models are shared, a pointer taken early in a
// test shows the rows of the latest call for it.
class TestSharedModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void accessorsReturnTheSameModel()
    {
        ModelFixture f;
        // The static look-ups used in the other tests have no object to go by, so the fixture's
        // model has to be the registered instance.
        QCOMPARE(Model::instance(), f.model.get());
        QCOMPARE(f.model->doctorListModel(), f.model->doctorListModel());
        QCOMPARE(f.model->usersComboModel(), f.model->usersComboModel());
        QCOMPARE(f.model->appProfilesModel(), f.model->appProfilesModel());
        QCOMPARE(f.model->countryModel(), f.model->countryModel());
        QVERIFY(f.model->countryModel() != f.model->euCountryModel());
        QCOMPARE(f.model->cashDeskModel(), f.model->cashDeskModel());
        // The argument changes which rows are shown, not which object is returned. Whoever holds
        // the model from an earlier call sees the change as well.
        QCOMPARE(f.model->appTypesModel({QStringLiteral("1")}), f.model->appTypesModel());
        // One object serves every clinic and name order asked for here, unlike the pay type and
        // schedule profile models below, which are kept apart by their arguments.
        QCOMPARE(f.model->doctorsQueryModel(0, {}, QStringLiteral("lastname|firstname")),
                 f.model->doctorsQueryModel(3, {}, QStringLiteral("firstname|lastname")));
        QCOMPARE(f.model->payTypesModel(true, false), f.model->payTypesModel(true, false));
        QVERIFY(f.model->payTypesModel(true, false) != f.model->payTypesModel(false, true));
        QCOMPARE(f.model->workScheduleProfilesModel(2, 3), f.model->workScheduleProfilesModel(2, 3));
        // Both numbers are part of the key: a change in the second alone gives another model.
        QVERIFY(f.model->workScheduleProfilesModel(2, 3) != f.model->workScheduleProfilesModel(2, 4));
        // Under OnManualSubmit edits stay in the model until they are submitted, so a view cannot
        // write to the cache by a mere change of row.
        QCOMPARE(f.model->patientsComboModel()->editStrategy(), QSqlTableModel::OnManualSubmit);
        // Before any table exists a model is empty, not missing.
        QCOMPARE(f.model->specialitiesModel()->rowCount(), 0);
        // The missing table shows only in lastError. Callers get a usable pointer with no rows and
        // need no null check for this case.
        QVERIFY(f.model->specialitiesModel()->lastError().isValid());
    }

    // The table under test holds 1, 2, 5, 6, 7, 8, 9 and 99. Each row gives two settings lists,
    // two flags and the codes that must be left, in order.
    void payTypes_data()
    {
        QTest::addColumn<bool>("hideSport");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("prepay");
        QTest::addColumn<bool>("onlyAbove5");
        QTest::addColumn<bool>("hidePrepay");
        QTest::addColumn<QList<uint>>("codes");
        // 6 to 98 are the extra kinds; 99 is the cash rounding's.
        QTest::newRow("plain") << false << QString() << QString() << false << false << QList<uint>{1, 2, 5, 6, 7, 8, 9, 99};
        QTest::newRow("above 5") << false << QString() << QString() << true << false << QList<uint>{6, 7, 8, 9};
        // hideSport takes out code 5 alone.
        QTest::newRow("sport hidden") << true << QString() << QString() << false << false << QList<uint>{1, 2, 6, 7, 8, 9, 99};
        // Same codes as without hideSport, since 5 is already below the range that starts at 6.
        QTest::newRow("sport hidden, above 5") << true << QString() << QString() << true << false << QList<uint>{6, 7, 8, 9};
        // The blanks around 7 and after the comma are deliberate: the lists have to be trimmed
        // before they are compared. 7 goes as hidden, 8 and 9 go as prepay.
        QTest::newRow("hidden and prepay") << false << QStringLiteral(" 7 ") << QStringLiteral("8, 9") << false << true
                                           << QList<uint>{1, 2, 5, 6, 99};
        QTest::newRow("prepay only") << false << QString() << QStringLiteral("8,9") << false << true << QList<uint>{1, 2, 5, 6, 7, 99};
        // prePayTypes hides nothing by itself. Without the flag 8 and 9 stay, and only 7, named in
        // hidePayTypes, is gone.
        QTest::newRow("prepay kept") << false << QStringLiteral("7") << QStringLiteral("8,9") << false << false
                                     << QList<uint>{1, 2, 5, 6, 8, 9, 99};
    }
    void payTypes()
    {
        QFETCH(bool, hideSport);
        QFETCH(QString, hidden);
        QFETCH(QString, prepay);
        QFETCH(bool, onlyAbove5);
        QFETCH(bool, hidePrepay);
        QFETCH(QList<uint>, codes);
        ModelFixture f;
        ModelFixture::codeTable(QStringLiteral("payTypes"), 1,
                                {{"1", "Sularaha"}, {"2", "Kaart"}, {"5", "Sport"}, {"6", "Ülekanne"}, {"7", "Kinkekaart"},
                                 {"8", "Ettemaks"}, {"9", "Ettemaks 2"}, {"99", "Sularaha ümardus"}});
        // The settings go in before the first payTypesModel call, so the result does not hang on a
        // later refresh.
        f.host.firmSettings.insert("Bills/hideSportID", hideSport);
        f.host.firmSettings.insert("Bills/hidePayTypes", hidden);
        f.host.firmSettings.insert("Pay/prePayTypes", prepay);
        // The other flags' model is built first: each pair of flags keeps its own rows.
        f.model->payTypesModel(!onlyAbove5, !hidePrepay);
        QSqlQueryModel *model = f.model->payTypesModel(onlyAbove5, hidePrepay);
        QCOMPARE(ids(model), codes);
        // Runs for every data row, including those where 8 is hidden from the model. The name
        // look-up must therefore ignore the filters, as old records still need their text.
        QCOMPARE(Model::payTypeName(8), QStringLiteral("Ettemaks"));
        // Code 3 is not in the table. An unknown code gives empty text, and neither the number nor
        // a placeholder.
        QCOMPARE(Model::payTypeName(3), QString(""));
        // The cash rounding's row names its records, and is no extra kind to pay with.
        QCOMPARE(Model::payTypeName(99), QStringLiteral("Sularaha ümardus"));
    }

    // Five users cover the cases: two clinics, a level with two bits, no clinic, a clinic nobody
    // asks for, and level 255, which has all the low bits set yet must stay out of the doctor and
    // group lists.
    void doctorsByClinic()
    {
        ModelFixture f;
        f.model->doctorListModel()->setUsers({sharedModelUser(2, QStringLiteral("Mari"), QStringLiteral("Maasikas"), 2, {2, 3}),
                                              sharedModelUser(3, QStringLiteral("Jaan"), QStringLiteral("Tamm"), 6, {3}),
                                              sharedModelUser(4, QStringLiteral("Kati"), QStringLiteral("Kask"), 1, {}),
                                              sharedModelUser(5, QStringLiteral("Peeter"), QStringLiteral("Aas"), 2, {7}),
                                              sharedModelUser(6, QStringLiteral("Süsteem"), QString(), 255, {3})});
        QSqlQueryModelEx *model = f.model->doctorsQueryModel(0, {2, 3}, QStringLiteral("lastname|firstname"));
        QAbstractItemModelTester tester(model);
        // Mari belongs to clinics 2 and 3 and both were asked for, so she gets a row for each.
        // Kati has level 1 and Süsteem level 255, and neither is listed.
        QCOMPARE(texts(model, 1), (QStringList{"Maasikas Mari", "Maasikas Mari", "Tamm Jaan"}));
        // The id travels with the name column, so a combo box showing column 1 can read it from
        // the same index.
        QCOMPARE(model->index(2, 1).data(Qt::UserRole).toUInt(), 3u);

        // The return value is dropped on purpose: model is the same object and now holds the new
        // query. With the single clinic 3 Mari appears once.
        f.model->doctorsQueryModel(3, {}, QStringLiteral("lastname|firstname"));
        QCOMPARE(texts(model, 1), (QStringList{"Maasikas Mari", "Tamm Jaan"}));
        // Without a clinic filter each doctor comes once, whatever the number of clinics, and the
        // first name part also leads the sorting.
        f.model->doctorsQueryModel(0, {}, QStringLiteral("firstname|lastname"));
        QCOMPARE(texts(model, 1), (QStringList{"Jaan Tamm", "Mari Maasikas", "Peeter Aas"}));
        // A name part that names another column is refused.
        f.model->doctorsQueryModel(0, {}, QStringLiteral("pwd|firstname"));
        // The refusal empties the shared model; the three rows of the query before do not stay
        // behind.
        QCOMPARE(model->rowCount(), 0);

        QSqlQueryModelEx *managers = f.model->groupUsersModel(4, QStringLiteral("lastname|firstname"));
        // Level 6 contains bit 4, so Jaan matches. Level 255 contains it too but is still left
        // out.
        QCOMPARE(texts(managers, 1), (QStringList{"Tamm Jaan"}));
        // The leading 0 is the blank choice. The others follow by last name: Aas, Maasikas, Tamm.
        QCOMPARE(ids(f.model->activeDoctorsComboModel()), (QList<uint>{0, 5, 2, 3}));
        QCOMPARE(ids(f.model->usersComboModelExcluding({2, 5})), (QList<uint>{0, 4, 3}));
        // An empty exclusion list must leave everyone in but the level 255 user; it must not break
        // the query or empty the list.
        QCOMPARE(ids(f.model->usersComboModelExcluding({})), (QList<uint>{0, 5, 4, 2, 3}));
        // This is the list that does include user 6. The empty last name sorts before Aas, so 6
        // comes right after the blank row.
        QCOMPARE(ids(f.model->allUsersComboModel()), (QList<uint>{0, 6, 5, 4, 2, 3}));
    }

    void clinicUsers()
    {
        ModelFixture f;
        f.model->doctorListModel()->setUsers({sharedModelUser(2, QStringLiteral("Mari"), QStringLiteral("Maasikas"), 2, {5}),
                                              sharedModelUser(3, QStringLiteral("Jaan"), QStringLiteral("Tamm"), 2, {3}),
                                              sharedModelUser(4, QStringLiteral("Kati"), QStringLiteral("Kask"), 1, {})});
        QSqlQueryModelEx *model = f.model->clinicUsersModel(5);
        // Kati has no clinic and is listed under clinic 5 all the same, while Jaan, tied to clinic
        // 3 only, is not. The order is by last name, Kask before Maasikas.
        QCOMPARE(ids(model), (QList<uint>{4, 2}));
        QCOMPARE(model->columnCount(), 4);
        QCOMPARE(model->index(1, 3).data().toUInt(), 5u);
        // Column 3 tells the two kinds of row apart: the clinic's id for a member, null for a user
        // without clinics.
        QVERIFY(model->index(0, 3).data().isNull());
        // Clinic 0 means no filter, so Jaan comes back. The call refills the model already held.
        f.model->clinicUsersModel(0);
        QCOMPARE(ids(model), (QList<uint>{4, 2, 3}));
    }

    void clinicNamesKeepTheFirstCallsForm()
    {
        ModelFixture f;
        ClinicListModel::setClinics(QVariant::fromValue(
            Data::ClinicList{sharedModelClinic(1, QStringLiteral("Firma"), "1", "1"), sharedModelClinic(2, QStringLiteral("Pärnu"), "2", "2")}));
        QMap<uint, QString> names = f.model->clinicNames(true);
        // Clinic 1 is the firm itself and is left out of the names. Key 0 is the blank entry that
        // the true argument asks for.
        QCOMPARE(names.keys(), (QList<uint>{0, 2}));
        QCOMPARE(names.value(0), QString(""));
        // The map is kept from the first call, so false still returns the blank entry. Callers
        // cannot rely on the argument once the names have been built.
        QCOMPARE(f.model->clinicNames(false).keys(), (QList<uint>{0, 2}));
        QCOMPARE(ids(f.model->clinicsComboModel()), (QList<uint>{0, 2}));
    }

    void userListsFollowTheLogin()
    {
        ModelFixture f;
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{
            sharedModelClinic(1, QStringLiteral("Firma"), "1", "1"), sharedModelClinic(2, QStringLiteral("Pärnu"), "2", "2"),
            sharedModelClinic(3, QStringLiteral("Narva"), "3", "3"), sharedModelClinic(4, QStringLiteral("Valga"), "4", "4")}));
        Data::User first = sharedModelUser(2, QStringLiteral("Mari"), QString(), 2);
        // The empty entry and the 1 are there to be skipped: "2,,1" must come out as clinic 2
        // alone, since clinic 1 is the firm.
        first.setParam(QStringLiteral("clinicManager"), QStringLiteral("2,,1"));
        first.setParam(QStringLiteral("clinicManagerHK"), QStringLiteral("4"));
        f.host.currentUser = first;
        QSqlQueryModel *clinics = f.model->userClinicsModel();
        QSqlQueryModel *withHk = f.model->userClinicsWithHkModel();
        QCOMPARE(ids(clinics), (QList<uint>{2}));
        // This model joins both parameters, 2 from clinicManager and 4 from clinicManagerHK.
        QCOMPARE(ids(withHk), (QList<uint>{2, 4}));
        // Here the first call passes false, so the names are built without a blank entry. They
        // cover all clinics but the firm, not just those the user manages.
        QCOMPARE(f.model->clinicNames(false).keys(), (QList<uint>{2, 3, 4}));

        // Another user logs in during the same run.
        Data::User second = sharedModelUser(3, QStringLiteral("Jaan"), QString(), 2);
        second.setParam(QStringLiteral("clinicManager"), QStringLiteral("3"));
        f.host.currentUser = second;
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{sharedModelClinic(3, QStringLiteral("Narva"), "3", "3")}));
        // The login has to be followed by this call. It refills the models in place and drops the
        // kept names, so views holding the old pointers show the new user's clinics.
        f.model->refreshForLogin();
        QCOMPARE(f.model->userClinicsModel(), clinics);
        QCOMPARE(ids(clinics), (QList<uint>{3}));
        QCOMPARE(ids(withHk), (QList<uint>{3}));
        // Key 0 is back although the names were first built without it, which shows that the
        // refresh also forgets the form of the first call.
        QCOMPARE(f.model->clinicNames(true).keys(), (QList<uint>{0, 3}));

        Data::User none = sharedModelUser(4, QStringLiteral("Kati"), QString(), 1);
        f.host.currentUser = none;
        f.model->refreshForLogin();
        // A user without either parameter gets no clinics; the rows of the user before must not
        // remain.
        QCOMPARE(clinics->rowCount(), 0);
    }

    void cashDesksOfTheCurrentClinic()
    {
        ModelFixture f;
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE CashDesk (id INT, name CHAR, clinic INT)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO CashDesk VALUES (1,'Kassa 1',2),(2,'Kassa 2',3),(3,'Kassa 3',2)")));
        f.host.currentClinic = sharedModelClinic(2, QStringLiteral("Pärnu"), "2", "2");
        // Desks 1 and 3 belong to clinic 2. The test calls no refresh after changing the current
        // clinic, so the accessor itself has to select anew.
        QCOMPARE(ids(f.model->cashDeskModel()), (QList<uint>{1, 3}));
        QCOMPARE(ids(f.model->cashDeskComboModel()), (QList<uint>{0, 1, 3}));
        f.host.currentClinic = sharedModelClinic(3, QStringLiteral("Narva"), "3", "3");
        QCOMPARE(ids(f.model->cashDeskModel()), (QList<uint>{2}));
        QCOMPARE(ids(f.model->cashDeskComboModel()), (QList<uint>{0, 2}));
        // The names are not limited to the current clinic: desk 3 belongs to clinic 2 while clinic
        // 3 is current.
        QCOMPARE(Model::cashDeskNames().value(3), QStringLiteral("Kassa 3"));
        QCOMPARE(Model::cashDeskName(2), QStringLiteral("Kassa 2"));
        // Null, and not merely empty, is the answer for both 0 and an unknown desk, so a caller
        // can tell them from a desk with an empty name.
        QVERIFY(Model::cashDeskName(0).isNull());
        QVERIFY(Model::cashDeskName(9).isNull());
    }

    // The clinic always has an address, a phone and a bname, so the rows differ only in its two
    // numbers, the special mark and the firm setting. name, issuerRegNo and street show which
    // parts came from the clinic and which from the firm.
    void billingClinic_data()
    {
        QTest::addColumn<QByteArray>("regNo");
        QTest::addColumn<QByteArray>("licenceNo");
        QTest::addColumn<bool>("special");
        QTest::addColumn<bool>("alwaysCompany");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("issuerRegNo");
        QTest::addColumn<QString>("street");
        QTest::newRow("own numbers, bname") << QByteArray("222") << QByteArray("L2") << false << false << "Kliinik B"
                                            << QByteArray("222") << "Rüütli 1";
        // A special clinic needs no licence number to issue under its own regNo, but it then goes
        // by its name, Pärnu, and not by its bname.
        QTest::newRow("special with regNo") << QByteArray("222") << QByteArray() << true << false << "Pärnu"
                                            << QByteArray("222") << "Rüütli 1";
        // With neither number the firm issues the bill, but under the clinic's address, so that
        // name and street come from different records.
        QTest::newRow("company with clinic contacts") << QByteArray() << QByteArray() << false << false << "Firma"
                                                      << QByteArray("111") << "Rüütli 1";
        // The same clinic as in the row above; the setting alone moves the street from Rüütli 1 to
        // Pikk 2.
        QTest::newRow("company always") << QByteArray() << QByteArray() << false << true << "Firma" << QByteArray("111")
                                        << "Pikk 2";
    }
    void billingClinic()
    {
        QFETCH(QByteArray, regNo);
        QFETCH(QByteArray, licenceNo);
        QFETCH(bool, special);
        QFETCH(bool, alwaysCompany);
        QFETCH(QString, name);
        QFETCH(QByteArray, issuerRegNo);
        QFETCH(QString, street);
        ModelFixture f;
        f.host.firmSettings.insert("Bills/alwaysCompany", alwaysCompany);
        Data::Clinic company = sharedModelClinic(1, QStringLiteral("Firma"), "111", "L1");
        company.setAddress(QStringLiteral("Pikk 2"));
        company.setPhone1("5550000");
        company.setVatAll(true);
        company.setParameter(QStringLiteral("own"), QStringLiteral("firma"));
        company.setAccounts({bank(QStringLiteral("Firma pank"))});
        Data::Clinic clinic = sharedModelClinic(2, QStringLiteral("Pärnu"), regNo, licenceNo);
        clinic.setAddress(QStringLiteral("Rüütli 1"));
        clinic.setPhone1("5551111");
        clinic.setBname(QStringLiteral("Kliinik B"));
        clinic.setSpecial(special);
        clinic.setVatAll(false);
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, clinic}));

        const Data::Clinic issuer = Model::billingClinic(2, true);
        // The id stays 2 even where the firm's name and regNo are used, so the result cannot be
        // recognised as the firm by its id.
        QCOMPARE(issuer.id(), 2);
        QCOMPARE(issuer.name(), name);
        QCOMPARE(issuer.regNo(), issuerRegNo);
        QCOMPARE(issuer.address(), street);
        if (issuerRegNo == "111") {
            // The clinic's parameters stand in, but the firm's VAT rule stays; without bank
            // accounts of its own the firm's stay.
            QCOMPARE(issuer.vatAll(), true);
            QCOMPARE(issuer.parameter(QStringLiteral("bname")).toString(), QStringLiteral("Kliinik B"));
            // The parameters are replaced as a whole and not merged: the firm's "own" must be gone
            // once the clinic's "bname" is there.
            QVERIFY(!issuer.parameters().contains(QStringLiteral("own")));
            QCOMPARE(issuer.accounts().first().name(), QStringLiteral("Firma pank"));
            // The phone goes with the address: 5551111 from the clinic, or the firm's 5550000 when
            // alwaysCompany is on.
            QCOMPARE(issuer.phone1(), alwaysCompany ? QByteArray("5550000") : QByteArray("5551111"));
            // With false as second argument the firm keeps its own contacts, whatever the setting
            // says.
            QCOMPARE(Model::billingClinic(2, false).address(), QStringLiteral("Pikk 2"));
        }
        // Clinic 9 is not in the list, and the firm stands in for it instead of an empty clinic.
        QCOMPARE(Model::billingClinic(9, true).regNo(), QByteArray("111"));
        QCOMPARE(Model::company().name(), QStringLiteral("Firma"));
    }

    // The counterpart to the account check in billingClinic: there the clinic had none and the
    // firm's stayed, here the clinic has one and it takes the place of the firm's.
    void billingClinicTakesTheClinicsAccounts()
    {
        ModelFixture f;
        Data::Clinic company = sharedModelClinic(1, QStringLiteral("Firma"), "111", "L1");
        company.setAccounts({bank(QStringLiteral("Firma pank"))});
        Data::Clinic clinic = sharedModelClinic(2, QStringLiteral("Pärnu"), QByteArray(), QByteArray());
        clinic.setAccounts({bank(QStringLiteral("Pärnu pank"))});
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, clinic}));
        QCOMPARE(Model::billingClinic(2, true).accounts().first().name(), QStringLiteral("Pärnu pank"));
    }

    void issuerAndVat()
    {
        ModelFixture f;
        Data::Clinic company = sharedModelClinic(1, QStringLiteral("Firma"), "111", "L1");
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company}));
        QVERIFY(CacheDatabase::exec(QStringLiteral(
            "CREATE TEMPORARY TABLE PriceListClinic (id INTEGER PRIMARY KEY AUTOINCREMENT, masterId INT, code VARCHAR(16), "
            "clinicId INT, price REAL, vat REAL)")));
        // Each row differs from A1 in one respect: B1 in the clinic, C1 in the VAT rate of 0, D1
        // in a masterId other than 0.
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO PriceListClinic (masterId,code,clinicId,price,vat) VALUES "
                                                   "(0,'A1',1,10,20),(0,'B1',3,10,20),(0,'C1',1,10,0),(1,'D1',1,10,20)")));
        // Without a VAT number nothing carries VAT, whatever the price row says.
        QVERIFY(!Model::codeHasVat("A1", 3));
        company.setVatNo("EE100");
        // The list given earlier holds a copy of company, so the new VAT number counts only after
        // the clinics are set again.
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company}));
        // The row of A1 is for clinic 1, the firm, and covers clinic 3 too. B1 has a row for
        // clinic 3 alone, so it carries VAT there and not in clinic 4.
        QVERIFY(Model::codeHasVat("A1", 3));
        QVERIFY(Model::codeHasVat("B1", 3));
        QVERIFY(!Model::codeHasVat("B1", 4));
        QVERIFY(!Model::codeHasVat("C1", 3));
        // A row with masterId 1 does not count, although its clinic and VAT rate equal those of
        // A1.
        QVERIFY(!Model::codeHasVat("D1", 3));
        // The current clinic issues documents when it has both numbers.
        f.host.currentClinic = sharedModelClinic(5, QStringLiteral("Tartu"), "555", QByteArray());
        // A regNo without a licence number is not enough, so the firm remains the issuer.
        QCOMPARE(Model::issuerClinic().id(), 1);
        f.host.currentClinic = sharedModelClinic(5, QStringLiteral("Tartu"), "555", "L5");
        QCOMPARE(Model::issuerClinic().id(), 5);
        // Same code and clinic as in the check that passed above. The issuer is now clinic 5,
        // which has no VAT number, so the firm's number no longer helps.
        QVERIFY(!Model::codeHasVat("A1", 3));
    }

    void rtaCodesByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("codes");
        // Code 2 names 3 in "1,3" and code 10 has ALL. Code 4 has ALL but takes 3 out again by
        // "!3", and code 11 is for key 13, which must not match 3 as a piece of text.
        QTest::newRow("key 3") << QStringLiteral("3") << QStringList{"2", "10"};
        // Without a key no rule applies, so even codes 3, 4 and 11 are in. Code 5 stays out
        // because it belongs to list L2.
        QTest::newRow("no key") << QString() << QStringList{"2", "3", "4", "10", "11"};
    }
    void rtaCodesByKey()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, codes);
        ModelFixture f;
        ModelFixture::codeTable(QStringLiteral("RTA"), 4,
                                {{"a", "L1", "10", "kümme", "ALL"},
                                 {"b", "L1", "2", "kaks", "1,3"},
                                 {"c", "L1", "3", "kolm", "2"},
                                 {"d", "L1", "4", "neli", "ALL,!3"},
                                 {"e", "L1", "11", "üksteist", "13"},
                                 {"f", "L2", "5", "viis", "ALL"}});
        const Data::StringMap map = Model::rtaCodes(QStringLiteral("L1"), true, key);
        QStringList keys = map.keys();
        // The keys are text, and as text "10" comes before "2"; sorting by number gives the order
        // the data rows are written in.
        std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QCOMPARE(keys, codes);
        QCOMPARE(map.value(QStringLiteral("10")), QStringLiteral("kümme"));
    }

    void codeTexts()
    {
        ModelFixture f;
        ModelFixture::codeTable(QStringLiteral("appTypes"), 1, {{"1", "Esmane"}, {"260", "Korduv"}});
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1, {{"A", "Ortodontia"}});
        ModelFixture::codeTable(QStringLiteral("appDReasons"), 1, {{"3", "Haigus"}});
        QCOMPARE(Model::appTypeNames().value(1), QStringLiteral("Esmane"));
        // The names are keyed by the low byte of the code: 260 - 256 = 4. A type above 255 is
        // therefore found under its reduced number.
        QCOMPARE(Model::appTypeNames().value(4), QStringLiteral("Korduv"));
        // The value is three bytes long with a zero byte inside. Only the part before the zero,
        // "A", may be used for the look-up.
        QCOMPARE(Model::appProfileName(QByteArray("A\0B", 3)), QStringLiteral("Ortodontia"));
        // An unknown profile falls back to a fixed default name, whereas an unknown reason below
        // gives its number as text.
        QCOMPARE(Model::appProfileName("Z"), QStringLiteral("Hambaravi"));
        QCOMPARE(Model::appDReasonName(3), QStringLiteral("Haigus"));
        QCOMPARE(Model::appDReasonName(12), QStringLiteral("12"));
        // The codes passed in are the ones to leave out. The model itself keeps the full 260,
        // unlike the map of names.
        QCOMPARE(ids(f.model->appTypesModel({QStringLiteral("1")})), (QList<uint>{260}));
        // The call without arguments brings code 1 back into the shared model before the map is
        // made from it.
        QCOMPARE(Model::columnsToMap(f.model->appTypesModel(), 0, 1).value(1), QStringLiteral("Esmane"));
    }

    void priceListNames()
    {
        ModelFixture f;
        QVERIFY(CacheDatabase::exec(QStringLiteral(
            "CREATE TEMPORARY TABLE PriceList (tmpId INTEGER PRIMARY KEY AUTOINCREMENT, id INT, type USMALLINT(4), "
            "cat USMALLINT(4), subCat USMALLINT(4), code VARCHAR(16), name VARCHAR(50), sideCount UTINYINT(1), "
            "deleted tinyint(1) DEFAULT '0', itemChanged tinyint(1), subCode VARCHAR(16), HKType INT)")));
        // The row with code '0' is the heading of its type, cat and subCat group. P1 and P2 share
        // that group and differ in sideCount, R1 is in a group without a heading, and X1 is marked
        // deleted.
        QVERIFY(CacheDatabase::exec(QStringLiteral(
            "INSERT INTO PriceList (type,cat,subCat,code,name,sideCount,deleted) VALUES "
            "(10,1,1,'0','Plommid',0,0),(10,1,1,'P1','Plomm',2,0),(10,1,1,'P2','Poleerimine',0,0),"
            "(20,2,1,'R1','Röntgen',1,0),(10,1,1,'X1','Vana',1,1)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE PriceListVisitTypes (code VARCHAR(16), visitTypeID UTINYINT(3))")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO PriceListVisitTypes VALUES ('R1', 7)")));
        ModelFixture::codeTable(QStringLiteral("visitTypes"), 1, {{"7", "Diagnostika"}});
        // sideCount 2 makes P1 carry the heading in brackets; P2 in the same group has sideCount 0
        // and keeps its bare name.
        QCOMPARE(Model::priceListItemName(QStringLiteral("P1")), QStringLiteral("Plomm ( Plommid )"));
        QCOMPARE(Model::priceListItemName(QStringLiteral("P2")), QStringLiteral("Poleerimine"));
        // R1 finds no heading for its group, and its visit type 7 supplies the text in brackets.
        QCOMPARE(Model::priceListItemName(QStringLiteral("R1")), QStringLiteral("Röntgen ( Diagnostika )"));
        QVERIFY(Model::priceListItemName(QStringLiteral("X1")).isNull());
        // A heading has a name in the table but is no item, so its code gives null just as the
        // deleted X1 does.
        QVERIFY(Model::priceListItemName(QStringLiteral("0")).isNull());
        QVERIFY(priceListCodeExists(QStringLiteral("P1")));
        QVERIFY(!priceListCodeExists(QStringLiteral("X1")));
        QCOMPARE(Model::priceCodeVisitType("R1"), quint8(7));
        // 0 stands for a code that has no visit type row.
        QCOMPARE(Model::priceCodeVisitType("P1"), quint8(0));
        QVERIFY(Model::isPriceCodeType20Or30("R1"));
        QVERIFY(!Model::isPriceCodeType20Or30("P1"));
    }

    void documentsKeepTheirListOnAnEmptyCall()
    {
        ModelFixture f;
        Data::Document plan;
        plan.setTitle(QStringLiteral("Raviplaan"));
        DocumentsModel *model = f.model->documentsModel({plan});
        QAbstractItemModelTester tester(model);
        QCOMPARE(model->rowCount(), 1);
        // An empty list is read as a request for the model as it is, not as an order to clear it.
        QCOMPARE(f.model->documentsModel({}), model);
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("Raviplaan"));
        Data::Document other;
        other.setTitle(QStringLiteral("Juhend"));
        // The answer replaces the whole list in the model already handed out: two rows, not three,
        // in the order sent.
        QVERIFY(f.model->applyAnswer(answer(109, QVariant::fromValue(Data::DocumentList{other, plan}))));
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 0).data(Qt::UserRole).value<Data::Document>().titleText(), QStringLiteral("Juhend"));
    }

    void documentTemplatesByKind()
    {
        ModelFixture f;
        auto make = [](quint8 kind, const char *title) {
            Data::Document document;
            document.setType(kind);
            document.setTitle(QString::fromUtf8(title));
            document.setText(QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(title)));
            return document;
        };
        DocumentsModel model({make(0, "Leping A"), make(7, "Vana"), make(3, "Ravidokument"), make(0, "Leping B")});
        // The tester follows the model's signals from here on and fails the test if an insert,
        // removal or change is announced wrongly.
        QAbstractItemModelTester tester(&model);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tüüp"));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Teadmata"));
        // The unknown kind shows as "Teadmata" but the edit role still gives 7, so the stored
        // number is not lost.
        QCOMPARE(model.index(1, 1).data(Qt::EditRole).toInt(), 7);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Leping"));
        QCOMPARE(model.index(2, 3).data().toString(), QStringLiteral("<p>Ravidokument</p>"));
        QCOMPARE(model.index(2, 0).data(Qt::UserRole).value<Data::Document>().titleText(), QStringLiteral("Ravidokument"));

        QStringList contracts;
        // The filter by kind keeps the model's order, and 0 is a real kind here, not a sign for
        // all; the call without arguments gives all four.
        for (const Data::Document &document : model.documents(0))
            contracts << document.titleText();
        QCOMPARE(contracts, (QStringList{QStringLiteral("Leping A"), QStringLiteral("Leping B")}));
        QCOMPARE(model.documents().size(), 4);
        QVERIFY(model.documents(4).isEmpty());
        QVERIFY(!model.hasType(4));
        QVERIFY(model.hasType(3));

        QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("Muu"), Qt::DisplayRole));
        // Single cells cannot be edited in either role. A change goes in as a whole document under
        // Qt::UserRole, as the next steps do, and hasType follows it.
        QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("Muu"), Qt::EditRole));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("Leping A"));
        QVERIFY(model.setData(model.index(0, 0), QVariant::fromValue(make(4, "Teatis")), Qt::UserRole));
        QVERIFY(model.hasType(4));

        DocumentsModel empty({});
        QAbstractItemModelTester emptyTester(&empty);
        // New rows must be usable at once, so each gets a default title and kind 0.
        QVERIFY(empty.insertRows(0, 2));
        QCOMPARE(empty.rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(empty.index(row, 2).data().toString(), QStringLiteral("Pealkiri"));
            QCOMPARE(empty.index(row, 0).data().toInt(), 0);
            QCOMPARE(empty.index(row, 1).data(Qt::EditRole).toInt(), 0);
        }
        // The model is a flat table, so a valid parent index must be refused.
        QVERIFY(!empty.insertRows(0, 1, empty.index(0, 0)));
        QVERIFY(empty.removeRows(0, 1));
        QCOMPARE(empty.rowCount(), 1);
    }

    void answersOfTheSharedModels()
    {
        ModelFixture f;
        Data::Company payor;
        payor.setId(4);
        payor.setName(QStringLiteral("Kindlustus AS"));
        QVERIFY(f.model->applyAnswer(answer(101, QVariant::fromValue(Data::CompanyList{payor}))));
        QCOMPARE(f.model->companyModel()->company(4).name(), QStringLiteral("Kindlustus AS"));
        QVERIFY(f.model->applyAnswer(answer(14, QVariant::fromValue(Data::UserList{sharedModelUser(2, QStringLiteral("Mari"), QString(), 2)}))));
        QCOMPARE(Model::doctor(2, true).firstName(), QStringLiteral("Mari"));
        QVERIFY(f.model->applyAnswer(answer(97, QVariant::fromValue(Data::AssistantList{}))));
        // Even an empty answer leaves one row in the assistant model, so its row count is not the
        // number of assistants.
        QCOMPARE(f.model->assistantModel()->rowCount(), 1);
        QVERIFY(f.model->applyAnswer(answer(4, QVariant::fromValue(Data::ClinicList{sharedModelClinic(2, QStringLiteral("Pärnu"), "2", "2")}))));
        QVERIFY(f.model->applyAnswer(answer(182, QVariant::fromValue(Data::ClinicBankAccountList{bank(QStringLiteral("Swed"))}))));
        // The account from bank() names no clinic, and it is stored under clinicId 0.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM ClinicAccounts WHERE clinicId=0")).toInt(), 1);
        // False tells the caller that the answer was not one for the shared models.
        QVERIFY(!f.model->applyAnswer(answer(103, QVariant())));
    }

    void fundPriceCodes()
    {
        ModelFixture f;
        QVERIFY(CacheDatabase::exec(QStringLiteral(
            "CREATE TEMPORARY TABLE PriceList (tmpId INTEGER PRIMARY KEY AUTOINCREMENT, code VARCHAR(16), subCode VARCHAR(16), "
            "HKType INT, name VARCHAR(50), deleted tinyint(1) DEFAULT '0')")));
        // HKType is read as bits: S has 5 = 4 + 1, B has 2, C has 4, D has 3 = 2 + 1 and E has 1.
        // A has none of its own and points to S; B points to C.
        QVERIFY(CacheDatabase::exec(QStringLiteral(
            "INSERT INTO PriceList (code, subCode, HKType) VALUES ('A', 'S', 0), ('S', NULL, 5), ('B', 'C', 2), ('C', NULL, 4), "
            "('D', NULL, 3), ('E', NULL, 1)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral(
            "CREATE TEMPORARY TABLE PriceListClinic (id INTEGER PRIMARY KEY AUTOINCREMENT, masterId INT, code VARCHAR(16), clinicId INT, "
            "price REAL, vat REAL)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral(
            "INSERT INTO PriceListClinic (masterId, code, clinicId) VALUES (0,'A',2),(0,'S',0),(0,'B',2),(0,'C',0),(0,'D',0),"
            "(0,'E',0),(0,'A',0),(1,'B',0)")));
        // A leads to S, but B gives an empty result although its subCode is C, so the column alone
        // does not decide.
        QCOMPARE(f.model->hkSubCode("A"), QByteArray("S"));
        QCOMPARE(f.model->hkSubCode("B"), QByteArray());
        // A counts although its own HKType is 0, so the answer cannot come from that column alone.
        // D has no sub code and counts by its own row, while S with 5 lacks bit 2 and does not.
        QVERIFY(f.model->isHkPriceCode("A"));
        QVERIFY(f.model->isHkPriceCode("D"));
        QVERIFY(!f.model->isHkPriceCode("S"));
        QVERIFY(!f.model->isHkPriceCode("B"));
        QVERIFY(f.model->hasHkTypeBit2("D"));
        QVERIFY(!f.model->hasHkTypeBit2("E"));
        // Either bit is enough: C has only 4 and E has only 1.
        QVERIFY(f.model->hasHkTypeBits1Or4("C"));
        QVERIFY(f.model->hasHkTypeBits1Or4("E"));
        QVERIFY(!f.model->hasHkTypeBits1Or4("A"));
    }

    void bookingReasons()
    {
        ModelFixture f;
        QVERIFY(CacheDatabase::exec(QStringLiteral(
            "CREATE TEMPORARY TABLE hpAppReasons (`global` TINYINT(1), `reasonID` INTEGER PRIMARY KEY, `name` VARCHAR(64), "
            "`nameEn` VARCHAR(64), `nameRu` VARCHAR(64), `nameFi` VARCHAR(64), `length` SMALLINT(5), `notifyDoctor` TINYINT(1), "
            "`notifyRegistrar` TINYINT(1), `profiles` VARCHAR(50), `sorting` VARCHAR(128), `params` VARCHAR(128))")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO hpAppReasons (global, reasonID, name, length) VALUES "
                                                   "(1, 7, 'Kontroll', 30), (0, 8, 'Valu', 20)")));
        HPAppReasonModel *view = f.model->hpAppReasonModel();
        HPAppReasonModel *edit = f.model->hpAppReasonEditModel();
        QCOMPARE(view->rowCount(), 2);
        QCOMPARE(view->flags(view->index(0, 6)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Column 6 is length. In the edit model it can be edited but not selected, while column 2,
        // the name, stays read-only there too.
        QCOMPARE(edit->flags(edit->index(0, 6)), Qt::ItemIsEditable | Qt::ItemIsEnabled);
        QCOMPARE(edit->flags(edit->index(0, 2)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(ids(f.model->hpAppReasonsComboModel()), (QList<uint>{0, 7, 8}));
        f.host.firmSettings.insert("HP/hpHideGlobal", true);
        // The setting is taken up at the refresh. Reason 7, with global 1, stays in the combo and
        // reason 8, with global 0, goes.
        f.model->refreshForLogin();
        QCOMPARE(ids(f.model->hpAppReasonsComboModel()), (QList<uint>{0, 7}));
    }

    void assistantById()
    {
        ModelFixture f;
        QJsonObject json{{"id", 3}, {"firstName", "Kati"}, {"lastName", "Mets"}, {"type", 0}};
        Data::Assistant known;
        known.fromJson(json);
        // An invalid index with Qt::UserRole loads the whole list in one call instead of changing
        // a cell.
        f.model->assistantModel()->setData(QModelIndex(), QVariant::fromValue(Data::AssistantList{known}), Qt::UserRole);
        QCOMPARE(Model::assistant(3, true).lastName(), QStringLiteral("Mets"));
        const Data::Assistant missing = Model::assistant(7, true);
        QCOMPARE(missing.lastName(), QStringLiteral("7"));
        QCOMPARE(missing.id(), 0);
        QVERIFY(missing.firstName().isEmpty());
        QVERIFY(Model::assistant(7, false).lastName().isEmpty());
    }
};

// Unlike the schema test, this one starts a GUI application, as the item models are built for
// views.
QTEST_MAIN(TestSharedModels)
#include "tst_sharedmodels.moc"
