// The working tables of one patient's contracts and documents, and of the fund's limits,
// packages and the cash desks.

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/workingtables.h"
#include "data/records/bill.h"
#include "data/records/cashdesk.h"
#include "data/records/contract.h"
#include "data/records/directive.h"
#include "data/records/healthfund.h"
#include "data/records/proof.h"
#include "data/records/recipe.h"
#include "data/records/tvl.h"
#include "tests/cache/modelfixture.h"

#include <QSqlDatabase>

namespace {

// The patient gets nothing but a common id, so appointments differ by that id alone. With no name
// set, the name columns filled from such an appointment read as a single space.
Data::Appoint appointOf(quint32 patientId)
{
    Data::Patient patient;
    patient.setCommonId(patientId);
    return Data::Appoint(1, patient);
}

// The fixed date 1 January 2000 is Julian day 2451545, the number the contract rows expect in
// created. No map entry is set here, so a test that wants cBPref or cancel filled has to add it.
Data::Contract contract(quint32 id, quint32 patientId, quint32 doctorId)
{
    Data::Contract c;
    c.setContractId(id);
    c.setPatientId(patientId);
    c.setDoctorId(doctorId);
    c.setContractDate(QDate(2000, 1, 1));
    c.setAmount(120.5);
    return c;
}

// JSON numbers have no unsigned form, hence the casts to int. No creation time is given, so
// created later reads as the smallest qint64, which is what QDate returns as the Julian day of a
// null date.
Data::Directive directive(quint32 id, quint32 patientId)
{
    Data::Directive d;
    d.fromJson(QJsonObject{{"directiveId", int(id)}, {"clientId", int(patientId)}, {"appointId", 5}});
    return d;
}

Data::Proof proof(quint32 id, quint32 patientId)
{
    Data::Proof p;
    p.m_proofId = id;
    p.m_clientId = patientId;
    p.m_appointId = 5;
    return p;
}

// The time is 10:00 on 2 January 2000, yet the rows expect the whole number 2451546 in both
// recipeDate and created: the hour is dropped and the day is kept.
Data::Recipe recipe(quint32 id, quint32 patientId, const QString &drugName, const QString &atcName)
{
    Data::Recipe r;
    r.m_recipeId = id;
    r.m_clientId = patientId;
    r.m_appointId = 5;
    r.m_createdTime = QDateTime(QDate(2000, 1, 2), QTime(10, 0));
    r.m_drug.setDrugName(drugName);
    r.m_drug.setATCname(atcName);
    return r;
}

// The start is fixed at 1 January 2000 while the end is the caller's, so a test can set it to the
// same day, a later day or a null date and compare what is stored.
Data::TVL tvl(quint32 id, quint32 patientId, const QDate &endDate)
{
    Data::TVL t;
    t.m_id = id;
    t.m_clientId = patientId;
    t.m_appointId = 5;
    t.m_date = QDate(2000, 1, 1);
    t.m_endDate = endDate;
    return t;
}

// The list goes into the variant under its own type, so a caller must pass the record list itself,
// such as Data::ProofList, and not a braced list, from which List could not be deduced.
template<typename List>
Data::Response documents(int type, const List &list)
{
    return answer(type, QVariant::fromValue(list));
}

} // namespace

// Each slot builds its own ModelFixture, hands ready-made answers to the WorkingTables writers and
// reads the tables back with plain SQL. The server is replaced by the answers the helpers above
// construct.
class TestPatientTables : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the record types are registered before any
    // list travels inside a QVariant.
    void initTestCase() { Data::registerTypes(); }

    // A writer kept for many answers (a run of bills) writes what one writer per answer writes.
    void contractsOfThePatient_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("a writer per answer") << false;
        QTest::newRow("one writer kept") << true;
    }

    void contractsOfThePatient()
    {
        QFETCH(bool, kept);
        ModelFixture f;
        WorkingTables::ContractsTable keptTable;
        // Both data rows run through this one lambda and meet the same assertions. State that a
        // kept writer carried over from an earlier answer would show up as a difference between
        // the two rows.
        const auto write = [&](const Data::Appoint &appoint, const Data::Response &response) {
            if (kept)
                keptTable.write(appoint, response);
            else
                WorkingTables::createContractsList(appoint, response);
        };
        // Only user 3 is known to the model. Contracts 1 and 3 therefore show "Mari Maasikas",
        // while contract 2, with doctor 42, falls back to the id followed by a space.
        Data::User doctor;
        doctor.setId(3);
        doctor.setFirstName(QStringLiteral("Mari"));
        doctor.setLastName(QStringLiteral("Maasikas"));
        f.model->doctorListModel()->setUsers({doctor});
        // The value is set under the key bCPref and is read back from the column cBPref. The two
        // spellings differ, and the expected LE in row 1 depends on exactly this key.
        Data::Contract first = contract(1, 7, 3);
        first.setSMapValue(QStringLiteral("bCPref"), QStringLiteral("LE"));
        first.setSMapValue(QStringLiteral("cancel"), QStringLiteral("true"));
        write(appointOf(7), answer(107, QVariant::fromValue(Data::ContractList{first, contract(2, 8, 42)})));
        write(appointOf(5), answer(107, QVariant::fromValue(Data::ContractList{contract(3, 5, 3)})));
        // The patient's rows go with any contract answer; a later contract of another patient
        // in the list is stored too.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT contractID, patientID, created, cBPref, doctorName, cancel "
                                                    "FROM contracts ORDER BY contractID")),
                 (QList<QVariantList>{{1, 7, 2451545, "LE", "Mari Maasikas", "true"},
                                      {2, 8, 2451545, "", "42 ", ""},
                                      {3, 5, 2451545, "", "Mari Maasikas", ""}}));
        // The row comparison above accepts an empty string for this cell. This check is stricter:
        // a contract without the map entry has to leave SQL NULL.
        QVERIFY(CacheDatabase::scalar(QStringLiteral("SELECT cBPref FROM contracts WHERE contractID=2")).isNull());

        // Contracts of patient 5 arriving while the appointment's patient is 7.
        write(appointOf(7), answer(107, QVariant::fromValue(Data::ContractList{contract(4, 5, 3)})));
        // Row 1 goes because it is patient 7's. Contract 4 is not stored, since the list opens
        // with another patient's contract, and row 3 stays because patient 5 is not the
        // appointment's patient.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT contractID FROM contracts ORDER BY contractID")),
                 (QList<QVariantList>{{2}, {3}}));
        // An answer of another type changes nothing.
        write(appointOf(5), answer(3, QVariant()));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM contracts")).toInt(), 2);
        // Each write ends its transaction, whichever way it went: the cache's connection can
        // begin the next one.
        const auto ended = [] {
            // SQLite does not start a transaction inside another one on the same connection, so
            // transaction() fails if a writer left its own open. The rollback closes the probe
            // again, so the next write can begin.
            QSqlDatabase cache = QSqlDatabase::database();
            return cache.transaction() && cache.rollback();
        };
        write(appointOf(5), answer(107, QVariant::fromValue(Data::ContractList{contract(3, 5, 3)})));
        QVERIFY(ended());
        write(appointOf(7), answer(107, QVariant::fromValue(Data::ContractList{contract(4, 5, 3)})));
        QVERIFY(ended());
    }

    void fundTables()
    {
        ModelFixture f;
        Data::HKLimit limit;
        limit.setId(1);
        limit.setDate(20261);
        limit.setCount(3);
        limit.setAmount(10.5);
        // The same limit is sent twice, so the second insert breaks the unique id. The expectation
        // must be set before the call, and Qt Test fails the test if the message does not come.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("UNIQUE constraint failed: HKLimits.limitID")));
        WorkingTables::createHKLimitsTable(answer(98, QVariant::fromValue(Data::HKLimitList{limit, limit})));
        // The refused duplicate does not take the first row with it: one row remains.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT * FROM HKLimits")), (QList<QVariantList>{{1, 20261, 3, 10.5}}));

        Data::HKPackage package;
        package.setId(9);
        package.setDateCreated(QDate(2026, 1, 5));
        package.setDateFrom(QDate(2025, 12, 1));
        package.setDateTo(QDate(2025, 12, 31));
        package.setCode("P-1");
        Data::HKPackageStatus status;
        status.setStatus(2);
        package.setStatus(status);
        Data::StringMap parameters = package.parameters();
        parameters.insert(QStringLiteral("approved"), QStringLiteral("1"));
        parameters.insert(QStringLiteral("clinic"), QStringLiteral("3"));
        package.setParameters(parameters);
        // The copy is taken before the bill list is set, so only package 9 carries a bill. Package
        // 10 loses its end date, is refused by the NOT NULL column and leaves package 9 in place.
        Data::HKPackage undated = package;
        undated.setId(10);
        undated.setDateTo(QDate());
        Data::BillList bills{Data::Bill(1)};
        package.setBillList(bills);
        // An item row is planted by hand so that its removal can be seen. IF NOT EXISTS lets the
        // statement pass whether or not the table is already there.
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS HKPackageItems (packageID INTENGER, billID INTERGER)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO HKPackageItems VALUES (1, 2)")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("NOT NULL constraint failed: HKPackages.dateTo")));
        WorkingTables::createHKPackageList(answer(69, QVariant::fromValue(Data::HKPackageList{package, undated})));
        // The parameters were set as the strings 1 and 3 and are expected as numbers in approved
        // and clinic. The test sets neither cur nor credit, which read EUR and 0.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT packageID, dateCreated, code, clinic, status, cur, credit, approved FROM HKPackages")),
                 (QList<QVariantList>{{9, "2026-01-05", QByteArray("P-1"), 3, 2, "EUR", 0, 1}}));
        // Zero means two things: the planted row is gone, and the bill of package 9 was not
        // written as an item.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM HKPackageItems")).toInt(), 0);

        WorkingTables::createHKPackageList(answer(69, QVariant()));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM HKPackages")).toInt(), 0);
    }

    void cashDesks()
    {
        ModelFixture f;
        Data::CashDesk desk;
        // The id 257 does not fit in eight bits, where it would wrap to 1, so the row below also
        // shows that the id is stored at its full width.
        desk.fromJson(QJsonObject{{"id", 257}, {"name", "Kassa"}, {"clinic", 2}});
        WorkingTables::createCashDeskTable(answer(103, QVariant::fromValue(Data::CashDeskList{desk})));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, name, clinic FROM CashDesk")), (QList<QVariantList>{{257, "Kassa", 2}}));
        WorkingTables::createCashDeskTable(answer(103, QVariant::fromValue(Data::CashDeskList{})));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM CashDesk")).toInt(), 0);
    }

    void documentsOfThePatient()
    {
        ModelFixture f;
        // Proof 2 belongs to patient 8 although the appointment is patient 7's. It is stored all
        // the same, because the list opens with a proof of patient 7.
        WorkingTables::createProofList(appointOf(7), documents(74, Data::ProofList{proof(1, 7), proof(2, 8)}));
        WorkingTables::createProofList(appointOf(9), documents(74, Data::ProofList{proof(3, 9)}));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT proofID, patientName FROM proofs ORDER BY proofID")),
                 (QList<QVariantList>{{1, " "}, {2, " "}, {3, " "}}));
        // Another type changes nothing, not even the patient's old rows.
        WorkingTables::createProofList(appointOf(7), documents(21, Data::ProofList{}));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM proofs")).toInt(), 3);
        // An answer for another patient removes the appointment patient's rows only.
        WorkingTables::createProofList(appointOf(7), documents(74, Data::ProofList{proof(4, 9)}));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT proofID FROM proofs ORDER BY proofID")), (QList<QVariantList>{{2}, {3}}));
        // An empty list still clears the appointment patient's rows: proof 3 goes. Proof 2
        // survives to the end because no appointment here was for patient 8.
        WorkingTables::createProofList(appointOf(9), documents(74, Data::ProofList{}));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT proofID FROM proofs")), (QList<QVariantList>{{2}}));
    }

    void documentColumns()
    {
        ModelFixture f;
        Data::Directive withParams = directive(1, 7);
        withParams.setParameter(QStringLiteral("a"), QStringLiteral("1"));
        Data::Directive deleted;
        deleted.fromJson(QJsonObject{{"directiveId", 2}, {"clientId", 7}, {"deletedTime", "01.01.2026 10:00:00"}});
        // Checks that the text was parsed as a time. Otherwise a wrong deleted flag below could
        // come from the parsing and not from the writer.
        QVERIFY(!deleted.deletedTime().isNull());
        WorkingTables::createDirectiveList(appointOf(7), documents(59, Data::DirectiveList{withParams, directive(3, 7), deleted}));
        // coalesce turns SQL NULL into a visible word, which separates a directive without
        // parameters from one with empty text. The list was sent in the order 1, 3, 2, so the
        // query sorts.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT directiveID, coalesce(params, 'NULL'), created, deleted FROM directives ORDER BY directiveID")),
                 (QList<QVariantList>{{1, QByteArray("a=1"), std::numeric_limits<qint64>::min(), 0},
                                      {2, "NULL", std::numeric_limits<qint64>::min(), 1},
                                      {3, "NULL", std::numeric_limits<qint64>::min(), 0}}));

        // Recipe 1 has no drug name and shows the ATC name as its medicine. Recipe 2 has both, and
        // the drug name wins.
        WorkingTables::createRecipeList(appointOf(7), documents(21, Data::RecipeList{recipe(1, 7, QString(), QStringLiteral("Amoxicillinum")),
                                                                                     recipe(2, 7, QStringLiteral("Ospamox"), QStringLiteral("Amoxicillinum"))}));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT recipeID, medicine, recipeDate, created FROM recipes ORDER BY recipeID")),
                 (QList<QVariantList>{{1, "Amoxicillinum", 2451546, 2451546}, {2, "Ospamox", 2451546, 2451546}}));

        // This one ends on its start day and is also marked deleted, and its endDate reads 0. The
        // others show an end one day later, 2451546, and a null end, the smallest qint64.
        Data::TVL ended = tvl(1, 7, QDate(2000, 1, 1));
        ended.m_deletedDate = QDate(2026, 1, 1);
        WorkingTables::createTVLList(appointOf(7), documents(54, Data::TVLList{ended, tvl(2, 7, QDate(2000, 1, 2)), tvl(3, 7, QDate())}));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT tvlID, date, endDate, deleted FROM tvls ORDER BY tvlID")),
                 (QList<QVariantList>{{1, 2451545, 0, 1}, {2, 2451545, 2451546, 0}, {3, 2451545, std::numeric_limits<qint64>::min(), 0}}));
    }
};

QTEST_MAIN(TestPatientTables)
#include "tst_patienttables.moc"
