// The list models of the medical-record windows: the placeholder row, the record texts, the two
// referral tables and the end-date mark, each under QAbstractItemModelTester.

#include "client/src/medicalrecord/referraltablemodels.h"
#include "client/src/medicalrecord/resourcemodels.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QtTest>

using namespace Zuvelo;

namespace {

// Builds small records in memory, hands them to the models through setItems or setReferrals, and
// checks what views would read back through index(), data() and headerData(). The helpers supply
// one fixed referral whose type and qualifiers vary, so the expected cell texts below all trace
// back to its values. Each model test attaches a QAbstractItemModelTester before its first change,
// so wrong row signals fail the test as well as wrong texts. The last test leaves the referral
// models aside and drives the table delegate on a plain QStandardItemModel with a fixed date. The
// tests share no state and can run in any order.
ReferralListItem referral(const QString &type, const QList<MedicalServiceQualifier> &qualifiers = {})
{
    ReferralListItem item;
    item.type = type;
    item.status = StatusOpen;
    item.validityPeriod = {QDate(2025, 3, 1), QDate(2025, 3, 31)};
    item.requestedService.code = QStringLiteral("3029");
    item.requestedService.name = QStringLiteral("E-konsultatsioon");
    item.requestedService.qualifiers = qualifiers;
    item.patient.name = {QStringLiteral("Kati"), QStringLiteral("Karu")};
    item.patient.idDocument.idCode = QStringLiteral("48506150125");
    item.author.name = {QStringLiteral("Mari"), QStringLiteral("Maasikas")};
    item.author.healthWorkerCode = QStringLiteral("D12345");
    item.authorOrganization.name = QStringLiteral("Demo kliinik");
    item.performerOrganization.name = QStringLiteral("Keskhaigla");
    return item;
}

// Only the code is set, because the expected service texts, such as "A1 B2 ", are made of codes
// alone.
MedicalServiceQualifier qualifier(const QString &code)
{
    MedicalServiceQualifier q;
    q.code = code;
    return q;
}

// A one-column model whose single cell holds `date`, for the delegate's column 2 test.
QModelIndex dateCell(QStandardItemModel &model, const QDate &date)
{
    // Three columns, so that column 2 exists for the date and column 1 stays empty for the check
    // on other columns. The returned index belongs to the caller's model and is valid only while
    // that model lives.
    model.setColumnCount(3);
    model.setRowCount(1);
    model.setData(model.index(0, 2), date);
    return model.index(0, 2);
}

} // namespace

class TestMedicalRecordModels : public QObject
{
    Q_OBJECT

private slots:
    // The placeholder takes row 0 and moves the items down by one, so item() counts rows and not
    // positions in the list that was set.
    void comboBoxPlaceholder()
    {
        ResourceDoctorsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        model.setPlaceholderText(QStringLiteral("(valimata)"));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("(valimata)"));
        // The placeholder row has no item behind it: callers get null and must test for it before
        // dereferencing.
        QVERIFY(!model.item(0));
        QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());

        Practitioner doctor;
        doctor.healthWorkerCode = QStringLiteral("D12345");
        doctor.name = {QStringLiteral("Mari"), QStringLiteral("Maasikas")};
        // With all fields empty, the text keeps its fixed parts: empty name, space, empty name,
        // space, then "()", which gives two spaces and the brackets. Nothing is trimmed.
        Practitioner nameless;
        model.setItems({doctor, nameless});
        // One placeholder row and two items. The valid rows are 0 to 2, so item(3) and item(-1)
        // below are null.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Mari Maasikas (D12345)"));
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("  ()"));
        QCOMPARE(model.item(1)->healthWorkerCode, QStringLiteral("D12345"));
        QVERIFY(!model.item(3));
        QVERIFY(!model.item(-1));
        QVERIFY(!model.index(0, 1).isValid());
        QVERIFY(!model.index(3, 0).isValid());

        // Attached after the first setItems, so it counts only the call below. Setting an equal
        // list must still reset the model, exactly once.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setItems(model.items());
        QCOMPARE(reset.size(), 1);
    }

    // Rows are labelled by organisation and not by resource name. Two resources of one
    // organisation stay two rows with the same text, as equal labels are not merged.
    void serviceProvidersByOrganisation()
    {
        ServiceProvidersModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        MedicalResourcesListItem first;
        first.resourceName = QStringLiteral("Ortodontia");
        first.organization = {QStringLiteral("90000002"), QStringLiteral("Keskhaigla")};
        MedicalResourcesListItem second = first;
        second.resourceName = QStringLiteral("Kirurgia");
        model.setItems({first, second});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Keskhaigla (90000002)"));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Keskhaigla (90000002)"));
    }

    // Row 0 has two qualifiers and row 1 has none, which covers both forms of the qualifier
    // column. The second type, "x", serves to recognise that row after the removal.
    void organisationTable()
    {
        OrganizationEConsultsTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setReferrals({referral(QStringLiteral("E-konsultatsiooni saatekiri"), {qualifier(QStringLiteral("A1")), qualifier(QStringLiteral("B2"))}),
                            referral(QStringLiteral("x"))});
        QCOMPARE(model.columnCount(), 8);
        QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("Teenuse täpsustus"));
        QVERIFY(!model.headerData(5, Qt::Vertical).isValid());
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Avatud"));
        // The cell holds a real date, not formatted text, and it is the end of the validity
        // period. The patient table shows the start of the period instead.
        QCOMPARE(model.index(0, 2).data(), QVariant(QDate(2025, 3, 31)));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("Kati Karu (48506150125)"));
        // Each code is followed by a space, the last one too: "A1" and "B2" give "A1 B2 ". No
        // qualifiers give an empty text.
        QCOMPARE(model.index(0, 5).data().toString(), QStringLiteral("A1 B2 "));
        QCOMPARE(model.index(1, 5).data().toString(), QString());
        QCOMPARE(model.index(0, 6).data().toString(), QStringLiteral("Mari Maasikas (D12345)"));
        QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
        // Rows 1 and 2 are asked for but only 0 and 1 exist. The call must be refused whole: if it
        // removed row 1 and stopped there, the "x" check at the end would fail.
        QVERIFY(!model.removeRows(1, 2));
        QVERIFY(!model.removeRows(-1, 1));
        QVERIFY(model.removeRows(0, 1));
        QCOMPARE(model.referralAt(0).type, QStringLiteral("x"));
    }

    // The kind is the referral type in lower case, without the word "saatekiri" and without outer
    // spaces. Case does not matter in finding the word, and a type made of nothing else leaves an
    // empty kind.
    void patientKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::newRow("ends in saatekiri") << QStringLiteral("E-konsultatsiooni Saatekiri") << QStringLiteral("e-konsultatsiooni");
        QTest::newRow("without the word") << QStringLiteral("  Ambulatoorne ") << QStringLiteral("ambulatoorne");
        QTest::newRow("only the word") << QStringLiteral("SAATEKIRI") << QString();
    }

    void patientKind()
    {
        QFETCH(QString, type);
        QFETCH(QString, kind);
        PatientReferralsTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setReferrals({referral(type)});
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Liik"));
        QCOMPARE(model.index(0, 1).data().toString(), kind);
    }

    void patientTable()
    {
        PatientReferralsTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setReferrals({referral(QStringLiteral("a"), {qualifier(QStringLiteral("A1")), qualifier(QStringLiteral("B2"))}),
                            referral(QStringLiteral("b"))});
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.index(0, 0).data(), QVariant(QDate(2025, 3, 1)));
        // The qualifiers go in brackets after the service name, with the trailing space kept
        // inside them. Row 1, without qualifiers, gets no brackets at all.
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("E-konsultatsioon (A1 B2 )"));
        QCOMPARE(model.index(1, 3).data().toString(), QStringLiteral("E-konsultatsioon"));
        QCOMPARE(model.index(0, 6).data().toString(), QStringLiteral("Keskhaigla"));
        // With two rows, only 0 and 1 are valid. This model answers other rows with null, so
        // callers check the result before using it.
        QVERIFY(!model.referralAt(-1));
        QVERIFY(!model.referralAt(2));
        QCOMPARE(model.referralAt(1)->type, QStringLiteral("b"));
        QVERIFY(model.removeRows(1, 1));
        QCOMPARE(model.rowCount(), 1);
    }

    // With the threshold of 3 and today at 15 March, 18 March is still marked and 19 March is not.
    // A date already past, 14 March, is marked too.
    void endDateMark_data()
    {
        QTest::addColumn<int>("daysAhead");
        QTest::addColumn<bool>("marked");
        QTest::newRow("three days") << 3 << true;
        QTest::newRow("four days") << 4 << false;
        QTest::newRow("yesterday") << -1 << true;
    }

    void endDateMark()
    {
        QFETCH(int, daysAhead);
        QFETCH(bool, marked);
        const QDate today(2025, 3, 15);
        QStandardItemModel model;
        const QModelIndex cell = dateCell(model, today.addDays(daysAhead));
        // initStyleOption is protected in the delegate; the using-declaration makes it public
        // here, so the test can call it without painting a view.
        struct Probe : OrganizationEConsultsTableDelegate
        {
            using OrganizationEConsultsTableDelegate::initStyleOption;
        } delegate;
        delegate.threshold = 3;
        // The delegate is given its date, so the outcome does not depend on the day the test runs.
        delegate.setToday(today);
        QStyleOptionViewItem option;
        delegate.initStyleOption(&option, cell);
        // Comparing two booleans covers both kinds of row: an unmarked cell keeps the default
        // brush, whose colour is black and not the mark's.
        QCOMPARE(option.backgroundBrush.color() == QColor(255, 115, 84), marked);

        // Other columns keep the plain look; a missing date is marked.
        QStyleOptionViewItem other;
        // This cell is empty, and an empty cell in column 2 is marked, so the check shows that the
        // mark depends on the column and not just on the value.
        delegate.initStyleOption(&other, model.index(0, 1));
        QVERIFY(other.backgroundBrush.style() == Qt::NoBrush);
        model.setData(cell, QVariant());
        QStyleOptionViewItem missing;
        delegate.initStyleOption(&missing, cell);
        QCOMPARE(missing.backgroundBrush.color(), QColor(255, 115, 84));
    }
};

QTEST_MAIN(TestMedicalRecordModels)
#include "tst_models.moc"
