// The clinic tables and models, the payor companies and the assistant and country models.

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/companymodel.h"
#include "client/src/cache/lookupmemo.h"
#include "data/core/registry.h"
#include "tests/cache/cachetesthost.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The picture is built in memory, so no image file is needed. logoFilesReplacedPerFill calls this
// twice, once for the logo it hands over and once for the expected file content, and so relies on
// the encoder giving the same bytes for the same pixels.
QByteArray pngBytes()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Without a regNo the clinic carries a null byte array. Only tests that look a clinic up by its
// code, or check how the code is stored, pass one.
Data::Clinic makeClinic(uint id, const QString &name, const QByteArray &regNo = QByteArray())
{
    Data::Clinic clinic;
    clinic.setId(id);
    clinic.setName(name);
    clinic.setRegNo(regNo);
    return clinic;
}

// The account number is derived from the IBAN, "EE1" giving "acc-EE1", so two accounts in one list
// differ in three fields and a mix-up between rows shows when whole lists are compared. The SWIFT
// code is the same for all.
Data::ClinicBankAccount account(const QString &name, const QByteArray &iban)
{
    Data::ClinicBankAccount bank;
    bank.setName(name);
    bank.setIban(iban);
    bank.setAccount("acc-" + iban);
    bank.setSwift("HABAEE2X");
    return bank;
}

// entryList gives bare file names without the folder, which is why logoFilesReplacedPerFill
// compares them with QFileInfo::fileName() and not with the whole path.
QStringList logoFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("logo-*")}, QDir::Files);
}

// The registration code is "1000" followed by the id, so id 7 gives "10007", the value
// companyReadBack expects.
Data::Company company(uint id, const QString &name)
{
    Data::Company c;
    c.setId(id);
    c.setName(name);
    c.setRegNo("1000" + QByteArray::number(id));
    return c;
}

// The answer type stays 102 and the action alone decides what CompanyModel::update() does with the
// company. In companyUpdates 8 adds, 6 changes, 7 removes, and 3 leaves the number of rows as it
// was.
Data::Response companyPush(int action, const Data::Company &c)
{
    Data::Response response(102, QVariant::fromValue(c));
    response.setAction(action);
    return response;
}

// The record is filled through fromJson(), so these tests depend on the JSON key names too. The id
// is cast because QJsonValue has no constructor for an unsigned int.
Data::Assistant assistant(uint id, const QString &first, const QString &last, int type, bool deleted = false)
{
    QJsonObject json{{"id", int(id)}, {"firstName", first}, {"lastName", last}, {"type", type}, {"deleted", deleted}};
    Data::Assistant a;
    a.fromJson(json);
    return a;
}

} // namespace

// Tests that work on stored rows declare a CacheDatabase before any model. Locals are destroyed in
// reverse order, so the models go first and never outlive the database they read; keep that order
// in new tests. The assistant tests need no database, because AssistantModel gets its rows through
// setData().
class TestClinicModels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the types are registered before any record
    // travels inside a QVariant.
    void initTestCase() { Data::registerTypes(); }
    // The logo folder is static state that outlives a test. Qt Test calls this after each test
    // function, also after a failed one. Otherwise the path of a deleted temporary folder would
    // leak into later tests, and noLogoFileWithoutFolder would not start without a folder.
    void cleanup() { ClinicListModel::setLogoFolder(QString()); }

    // Id 1 is the company itself. It is stored with the clinics and can be read by id, but the
    // model gives it no row: ids 1, 3, 2 go in and the rows are 2 (Pärnu) and 3 (Tartu).
    void companyRowHiddenAndClinicsSortedByName()
    {
        CacheDatabase cache;
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{
            makeClinic(1, QStringLiteral("Firma OÜ")), makeClinic(3, QStringLiteral("Tartu")), makeClinic(2, QStringLiteral("Pärnu"))}));
        ClinicListModel model;
        // The tester checks the model's structure at once and again whenever the model signals a
        // change, and it reports breaches as test failures. It watches the model by pointer, so it
        // is declared after it.
        QAbstractItemModelTester tester(&model);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Pärnu"));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Tartu"));
        // A combo box showing the name reads the id.
        QCOMPARE(model.index(1, 1).data(Qt::UserRole).toUInt(), 3u);
        QCOMPARE(model.clinicAt(1).name(), QStringLiteral("Tartu"));
        QCOMPARE(model.indexOfClinic(3).row(), 1);
        QVERIFY(!model.indexOfClinic(1).isValid());
        // The company is read by id.
        QCOMPARE(ClinicListModel::clinic(1).name(), QStringLiteral("Firma OÜ"));
        // Unlike the model's rows, the name map includes the company. Its keys come in id order
        // although the list was sent as 1, 3, 2.
        QCOMPARE(ClinicListModel::clinicNames().keys(), (QList<quint16>{1, 2, 3}));
    }

    // A miss is never an error here. clinicName() falls back to the number as text, and the
    // lookups that return a clinic give one with id 0, so callers must test the id. The stored ids
    // 1, 2 and 5 leave a gap, so a lookup by position instead of id would be caught.
    void lookupsOfMissingRows()
    {
        CacheDatabase cache;
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{
            makeClinic(1, QStringLiteral("Firma"), "111"), makeClinic(2, QStringLiteral("Pärnu"), "222"),
            makeClinic(5, QStringLiteral("Viljandi"), "555")}));
        QCOMPARE(ClinicListModel::clinicName(7), QStringLiteral("7"));
        QCOMPARE(ClinicListModel::clinicName(5), QStringLiteral("Viljandi"));
        QCOMPARE(ClinicListModel::clinic(7).id(), 0);
        QCOMPARE(ClinicListModel::clinicByRegNo(QStringLiteral("555")).id(), 5);
        // The company is no clinic, and an unknown code names no clinic.
        QCOMPARE(ClinicListModel::clinicByRegNo(QStringLiteral("111")).id(), 0);
        QCOMPARE(ClinicListModel::clinicByRegNo(QStringLiteral("999")).id(), 0);
    }

    // A run of many bills keeps each clinic it read; a new list from the server replaces it at once.
    void lookupsKeptWhileAMemoLivesUntilTheListIsWrittenAgain()
    {
        CacheDatabase cache;
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{makeClinic(2, QStringLiteral("Pärnu"))}));
        // The update goes straight to the table, past setClinics(), so nothing tells the memo
        // about it. The name a lookup then returns shows whether it came from the table or from
        // the kept copy. A failing QVERIFY in here returns only from the lambda: the failure is
        // recorded but the test runs on.
        const auto rename = [](const char *name) {
            QSqlQuery query;
            QVERIFY(query.exec(QStringLiteral("UPDATE ClinicList SET name='%1' WHERE id=2").arg(QLatin1String(name))));
        };
        {
            // The memo works for as long as this object lives, so it needs a name; an unnamed
            // temporary would be destroyed at the end of the statement. The block ends its life
            // before the last check.
            const LookupMemo keep;
            QCOMPARE(ClinicListModel::clinic(2).name(), QStringLiteral("Pärnu"));
            rename("Muudetud");
            // The table already says Muudetud; Pärnu is the copy kept by the first lookup.
            QCOMPARE(ClinicListModel::clinic(2).name(), QStringLiteral("Pärnu"));
            // Writing the list drops the kept copies even though the memo is still alive, so the
            // next lookup reads Tartu.
            ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{makeClinic(2, QStringLiteral("Tartu"))}));
            QCOMPARE(ClinicListModel::clinic(2).name(), QStringLiteral("Tartu"));
        }
        // No memo lives any more, so even a direct change of the table is seen by the next lookup.
        rename("Viljandi");
        QCOMPARE(ClinicListModel::clinic(2).name(), QStringLiteral("Viljandi"));
    }

    void parametersAndAccountsRoundTrip()
    {
        CacheDatabase cache;
        Data::Clinic clinic = makeClinic(4, QStringLiteral("Rakvere"), "444");
        clinic.setZip(QStringLiteral("44307"));
        clinic.setState(12);
        clinic.setEmail("info@example.ee");
        // One value of each kind that has to survive storage. The byte array holds a zero byte, so
        // its length 2 is given explicitly; without it the constructor would stop at that byte and
        // the array would be empty.
        const QVariantMap parameters{{QStringLiteral("bname"), QStringLiteral("Kliinik B")},
                                     {QStringLiteral("special"), true},
                                     {QStringLiteral("count"), 42},
                                     {QStringLiteral("ratio"), 1.5},
                                     {QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
                                     {QStringLiteral("bytes"), QByteArray("\x00\x01", 2)}};
        clinic.setParameters(parameters);
        clinic.setAccounts({account(QStringLiteral("SEB"), "EE1"), account(QStringLiteral("LHV"), "EE2")});
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{clinic}));

        const Data::Clinic stored = ClinicListModel::clinic(4);
        QCOMPARE(stored.parameters(), parameters);
        // QVariant equality may convert between number types, so the map comparison alone would
        // accept 42 coming back as a double. The type checks make sure that a caller gets an int
        // and a string list.
        QCOMPARE(stored.parameter(QStringLiteral("count")).userType(), int(QMetaType::Int));
        QCOMPARE(stored.parameter(QStringLiteral("list")).userType(), int(QMetaType::QStringList));
        // The comparison covers the order as well: SEB has to come back before LHV, as it was set.
        QCOMPARE(stored.accounts(), clinic.accounts());
        QCOMPARE(stored.zip(), QStringLiteral("44307"));
        QCOMPARE(stored.state(), quint16(12));
        QCOMPARE(stored.email(), QByteArray("info@example.ee"));
        // SQLite never treats a text value as equal to a blob, so a query by registration code has
        // to compare bytes with this column.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT typeof(regNo) FROM ClinicList")).toString(), QStringLiteral("blob"));
    }

    // Each fill writes the logos anew under new names and removes the files of the fill before,
    // even when the pictures are the same. A path read before a fill must therefore not be used
    // after it.
    void logoFilesReplacedPerFill()
    {
        CacheDatabase cache;
        QTemporaryDir folder;
        ClinicListModel::setLogoFolder(folder.path());
        Data::Clinic withLogo = makeClinic(2, QStringLiteral("Pärnu"));
        withLogo.setLogo(pngBytes());
        const Data::ClinicList list{makeClinic(1, QStringLiteral("Firma")), withLogo};

        ClinicListModel::setClinics(QVariant::fromValue(list));
        const QStringList first = logoFiles(folder.path());
        QCOMPARE(first.size(), 1);
        QVERIFY(first.first().endsWith(QLatin1String(".png")));
        // The meaning of logo() changes on the way through the cache: the clinic handed in carries
        // the picture's bytes, the clinic read back carries the UTF-8 path of the file.
        const QString path = QString::fromUtf8(ClinicListModel::clinic(2).logo());
        QCOMPARE(QFileInfo(path).fileName(), first.first());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pngBytes());
        // Without a logo: no file, and the clinic reads back with an empty logo.
        QVERIFY(ClinicListModel::clinic(1).logo().isEmpty());
        // The column is NULL, not an empty text, so queries can test for a missing logo with IS
        // NULL.
        QVERIFY(CacheDatabase::scalar(QStringLiteral("SELECT logoPath FROM ClinicList WHERE id=1")).isNull());

        ClinicListModel::setClinics(QVariant::fromValue(list));
        const QStringList second = logoFiles(folder.path());
        QCOMPARE(second.size(), 1);
        // With one logo per fill the folder still holds one file, but under another name: the old
        // file was replaced, not overwritten.
        QVERIFY(second != first);
        QVERIFY(!QFile::exists(path));
    }

    // This relies on cleanup() having reset the folder. Only the logo is lost; the clinic's row is
    // still written and its name can be read.
    void noLogoFileWithoutFolder()
    {
        CacheDatabase cache;
        Data::Clinic withLogo = makeClinic(2, QStringLiteral("Pärnu"));
        withLogo.setLogo(pngBytes());
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{withLogo}));
        QCOMPARE(ClinicListModel::clinicNames().value(2), QStringLiteral("Pärnu"));
        QVERIFY(ClinicListModel::clinic(2).logo().isEmpty());
    }

    // Firm-wide accounts are stored under clinicId 0. Filling the clinics must leave them alone,
    // and sending them again must replace them.
    void firmWideAccountsSurviveRefillOnce()
    {
        CacheDatabase cache;
        const QVariant zero = QVariant::fromValue(Data::ClinicBankAccountList{account(QStringLiteral("Swed"), "EE9"),
                                                                              account(QStringLiteral("Coop"), "EE8")});
        // The firm-wide accounts may come before the clinics.
        ClinicListModel::addZeroBanks(zero);
        Data::Clinic clinic = makeClinic(2, QStringLiteral("Pärnu"));
        clinic.setAccounts({account(QStringLiteral("SEB"), "EE1")});
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{clinic}));
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{clinic}));
        ClinicListModel::addZeroBanks(zero);
        // Two calls with two accounts each leave 2 rows; appending would leave 4. The clinic's own
        // account is checked in the same way after two fills, 1 row and not 2.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM ClinicAccounts WHERE clinicId=0")).toInt(), 2);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM ClinicAccounts WHERE clinicId=2")).toInt(), 1);

        ClinicZeroBankModel zeroModel;
        // A blank first row plus the two firm-wide accounts. Coop takes row 1 although it was sent
        // after Swed, so the order is not that of arrival.
        QCOMPARE(zeroModel.rowCount(), 3);
        QCOMPARE(zeroModel.index(0, 2).data().toString(), QString());
        QCOMPARE(zeroModel.index(1, 2).data().toString(), QStringLiteral("Coop"));
        QCOMPARE(ClinicZeroBankModel::bankName(QStringLiteral("EE9")), QStringLiteral("Swed"));
        // EE1 is stored, but under clinic 2. The name lookup covers the firm-wide accounts alone
        // and gives an empty string for any other IBAN here.
        QCOMPARE(ClinicZeroBankModel::bankName(QStringLiteral("EE1")), QString());

        ClinicBankModel banks(2);
        QCOMPARE(banks.rowCount(), 1);
        // Two accounts are stored under clinicId 0 at this point, yet the model shows none: 0 does
        // not select the firm-wide accounts here.
        banks.setClinicId(0);
        QCOMPARE(banks.rowCount(), 0);
        // The clinic's own accounts never list the firm-wide ones.
        QCOMPARE(ClinicListModel::clinic(2).accounts().size(), 1);
    }

    void newBankRowsBelongToTheClinic()
    {
        CacheDatabase cache;
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{makeClinic(5, QStringLiteral("Viljandi"))}));
        ClinicBankModel banks(5);
        QCOMPARE(banks.headerData(3, Qt::Horizontal).toString(), QStringLiteral("IBAN"));
        // The inserted row is filled in by the model: column 1 takes the clinic id given to the
        // constructor and column 2 a placeholder name. Without the id the saved account would
        // belong to no clinic.
        QVERIFY(banks.insertRows(0, 1));
        QCOMPARE(banks.index(0, 1).data().toUInt(), 5u);
        QCOMPARE(banks.index(0, 2).data().toString(), QStringLiteral("Panga nimi"));
        QVERIFY(banks.submit());
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT name FROM ClinicAccounts WHERE clinicId=5")).toString(),
                 QStringLiteral("Panga nimi"));
    }

    void companyUpdates()
    {
        CacheDatabase cache;
        CompanyModel model;
        QAbstractItemModelTester tester(&model);
        // A model over an empty table still has one row, the blank choice, so each row count below
        // is one more than the number of companies.
        QCOMPARE(model.rowCount(), 1);
        QSignalSpy updated(&model, &CompanyModel::companysUpdated);
        Data::Company payor = company(7, QStringLiteral("Kindlustus AS"));
        payor.setParameter(QStringLiteral("showPatient"), QStringLiteral("1"));
        model.setCompanies({payor, company(8, QStringLiteral("Apteek OÜ"))});
        QCOMPARE(model.rowCount(), 3);

        // This must come before the push that triggers it. It swallows one message with exactly
        // this text, and the test fails if the message never comes, so it also proves that the
        // second push of company 9 was noticed as a duplicate.
        QTest::ignoreMessage(QtInfoMsg, "Company Linnavalitsus is already added");
        model.update(companyPush(8, company(9, QStringLiteral("Linnavalitsus"))));
        model.update(companyPush(8, company(9, QStringLiteral("Linnavalitsus"))));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM Company WHERE id=9")).toInt(), 1);

        model.update(companyPush(6, company(8, QStringLiteral("Apteek AS"))));
        QCOMPARE(model.company(8).name(), QStringLiteral("Apteek AS"));
        // A change for an unknown id is dropped and does not create the company.
        model.update(companyPush(6, company(42, QStringLiteral("Nobody"))));
        QCOMPARE(model.company(42).id(), 0);

        // Removal goes by the id, so the pushed company needs no name.
        model.update(companyPush(7, company(7, QString())));
        QCOMPARE(model.company(7).id(), 0);
        model.update(companyPush(3, company(9, QString())));
        // One signal from setCompanies() and one from each of the six pushes, including those that
        // changed nothing: the duplicate, the unknown id 42 and action 3. A listener cannot take
        // the signal as proof of a change.
        QCOMPARE(updated.count(), 1 + 6);
        // Blank row 1, plus companies 7 and 8, plus 9, minus 7 gives 3. companies() leaves out the
        // blank row and returns 8 and 9.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.companies().size(), 2);
    }

    void companyReadBack()
    {
        CacheDatabase cache;
        CompanyModel model;
        Data::Company named = company(7, QStringLiteral("Kindlustus AS"));
        named.setParameter(QStringLiteral("showPatient"), QStringLiteral("1"));
        model.setCompanies({named, company(3, QString())});
        // A null name sorts before the blank row.
        QCOMPARE(model.index(0, 0).data().toUInt(), 3u);
        QCOMPARE(model.index(1, 0).data().toUInt(), 0u);
        QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("Kindlustus AS"));
        QCOMPARE(model.company(7).parameter(QStringLiteral("showPatient")), QStringLiteral("1"));
        QCOMPARE(model.company(7).regNo(), QByteArray("10007"));
        // A parameter that was not set is NULL in the table, yet the company read back still has
        // the key. Test the value, since the presence of the key says nothing.
        QVERIFY(CacheDatabase::scalar(QStringLiteral("SELECT showPatient FROM Company WHERE id=3")).isNull());
        QVERIFY(model.company(3).parameters().contains(QStringLiteral("showPatient")));
        // The blank row has id 0, so asking for it looks the same as asking for a company that
        // does not exist.
        QCOMPARE(model.company(0).id(), 0);
    }

    // The expected ids also pin the order. The source keeps the order of arrival 1, 2, 3, 4 and
    // the filter sorts by name: Kask (2), Kati Mets (1), Olev Tamm (3). Peeter Aas (4) is marked
    // deleted and appears in no case.
    void assistantKindsAndBlankRow_data()
    {
        QTest::addColumn<bool>("keepBlank");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<uint>>("shown");
        QTest::newRow("both kinds") << false << QString() << QList<uint>{2, 1, 3};
        QTest::newRow("both kinds, blank kept") << true << QString() << QList<uint>{0, 2, 1, 3};
        QTest::newRow("assistants") << false << QStringLiteral("Assistent") << QList<uint>{1};
        // The blank row's text does not match the kind, so the filter has to let it through on its
        // own account when keepBlank is set.
        QTest::newRow("technicians, blank kept") << true << QStringLiteral("Tehnik") << QList<uint>{0, 2};
    }
    void assistantKindsAndBlankRow()
    {
        QFETCH(bool, keepBlank);
        QFETCH(QString, kind);
        QFETCH(QList<uint>, shown);
        AssistantModel model;
        QAbstractItemModelTester tester(&model);
        const Data::AssistantList list{assistant(1, QStringLiteral("Kati"), QStringLiteral("Mets"), 0),
                                       assistant(2, QString(), QStringLiteral("Kask"), 1),
                                       assistant(3, QStringLiteral("Olev"), QStringLiteral("Tamm"), 2),
                                       assistant(4, QStringLiteral("Peeter"), QStringLiteral("Aas"), 0, true)};
        // An invalid index together with UserRole replaces the whole list; a valid index replaces
        // one row, as assistantCells shows.
        QVERIFY(model.setData(QModelIndex(), QVariant::fromValue(list), Qt::UserRole));
        // Four assistants and the blank row. The deleted one stays in the source model and is left
        // out by the filter.
        QCOMPARE(model.rowCount(), 5);
        AssistantFilterModel filter(keepBlank, &model);
        QAbstractItemModelTester filterTester(&filter);
        // An empty string matches every row, so the cases without a kind also show type 2, which
        // neither Assistent nor Tehnik selects.
        filter.setFilterFixedString(kind);
        QList<uint> ids;
        for (int row = 0; row < filter.rowCount(); ++row)
            ids << filter.index(row, 0).data().toUInt();
        QCOMPARE(ids, shown);
    }

    void assistantCells()
    {
        AssistantModel model;
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Tüüp"));
        QCOMPARE(model.headerData(7, Qt::Horizontal).toString(), QStringLiteral("Kustutatud"));
        QVERIFY(!model.headerData(8, Qt::Horizontal).isValid());
        model.setData(QModelIndex(), QVariant::fromValue(Data::AssistantList{
                                         assistant(1, QStringLiteral("Kati"), QStringLiteral("Mets"), 0),
                                         assistant(2, QString(), QStringLiteral("Kask"), 1)}), Qt::UserRole);
        QCOMPARE(model.headerData(2, Qt::Vertical).toInt(), 3);
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Kati Mets"));
        QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("Kask"));
        QCOMPARE(model.index(1, 6).data().toString(), QStringLiteral("Assistent"));
        QCOMPARE(model.index(2, 6).data().toString(), QStringLiteral("Tehnik"));
        // The colour follows the kind, type 0 or type 1, and is read from columns 3 and 0 to show
        // that it is not tied to one column. The blank row has none.
        QCOMPARE(model.index(1, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#C2FEBA")));
        QCOMPARE(model.index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#FEFCC0")));
        QVERIFY(!model.index(0, 0).data(Qt::BackgroundRole).isValid());
        // UserRole hands out the whole assistant, here asked for through column 5, so a view can
        // get the record from a cell other than the id.
        QCOMPARE(Data::Assistant(model.index(2, 5).data(Qt::UserRole)).lastName(), QStringLiteral("Kask"));

        QVERIFY(!model.setData(model.index(1, 0), QVariant::fromValue(assistant(9, QString(), QStringLiteral("X"), 0)), Qt::EditRole));
        // Row 5 lies past the three rows. The write is refused and must not be taken for a
        // replacement of the whole list; the next write still finds row 1.
        QVERIFY(!model.setData(model.index(5, 0), QVariant::fromValue(assistant(9, QString(), QStringLiteral("X"), 0)), Qt::UserRole));
        // The spy starts after the two refused writes, so the count of 1 belongs to the accepted
        // one alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(1, 0), QVariant::fromValue(assistant(9, QString(), QStringLiteral("Uus"), 0)), Qt::UserRole));
        QCOMPARE(model.index(1, 0).data().toUInt(), 9u);
        QCOMPARE(changed.count(), 1);
        // A value that holds no assistant is not refused: the call succeeds and the row's cell
        // reads empty afterwards.
        QVERIFY(model.setData(model.index(1, 0), QVariant(42), Qt::UserRole));
        QCOMPARE(model.index(1, 3).data().toString(), QString());

        QVERIFY(model.insertRows(1, 2));
        QCOMPARE(model.rowCount(), 5);
        // The model is a flat table, so inserting below an existing row is refused.
        QVERIFY(!model.insertRows(0, 1, model.index(0, 0)));
        // The count is cut to what is there: of 5 rows only 2 lie from row 3 on, so 3 remain.
        QVERIFY(model.removeRows(3, 10));
        QCOMPARE(model.rowCount(), 3);
    }

    void countryLookup()
    {
        CacheDatabase cache;
        // The table is built by hand because the model only reads it. The INSERT below names no
        // columns, so the values in each row have to follow this column order.
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TABLE CountryList (id INT, name CHAR, code CHAR, el INT, code2 CHAR)")));
        QSqlQuery insert;
        insert.prepare(QStringLiteral("INSERT INTO CountryList VALUES(?,?,?,?,?)"));
        const QList<QVariantList> rows{{49, QStringLiteral("Eesti"), QByteArray("EST"), 1, QByteArray("EE")},
                                       {7, QStringLiteral("Albaania"), QByteArray("ALB"), 0, QByteArray("AL")},
                                       {12, QStringLiteral("Soome"), QByteArray("FIN"), 1, QByteArray("FI")}};
        for (const QVariantList &row : rows) {
            // The statement is prepared once and run per row, with all five values bound again by
            // position. Byte arrays are bound as blobs, and SQLite keeps them so in a CHAR column.
            for (int i = 0; i < row.size(); ++i)
                insert.bindValue(i, row.at(i));
            QVERIFY(insert.exec());
        }
        CountryModel all(false);
        // The flag keeps only the rows with el set, Eesti and Soome here, so 2 of the 3.
        CountryModel eu(true);
        QCOMPARE(all.rowCount(), 3);
        QCOMPARE(eu.rowCount(), 2);
        // Albaania comes first although it was inserted second. The id is given under UserRole in
        // column 0 only.
        QCOMPARE(all.index(0, 0).data(Qt::UserRole).toUInt(), 7u);
        QVERIFY(!all.index(0, 1).data(Qt::UserRole).isValid());
        const Data::Country finland = all.country(12);
        QCOMPARE(finland.m_name, QStringLiteral("Soome"));
        QCOMPARE(finland.m_code2, QByteArray("FI"));
        QVERIFY(finland.m_el);
        // An unknown id gives a country with id 0 and m_el false, so the flag must have a defined
        // start value and callers can test the id.
        QCOMPARE(all.country(99).m_id, 0u);
        QVERIFY(!all.country(99).m_el);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// the class; without it the program would not link.
QTEST_MAIN(TestClinicModels)
#include "tst_clinicmodels.moc"
