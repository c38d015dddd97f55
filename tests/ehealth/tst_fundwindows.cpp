// The Fund's small windows and models: the contract and summary-invoice parameter dialogs, the
// summary-invoice order dialog, the transmission info dialog, the limits and package models,
// and the e-booking combo models against the stand-in.

#include "client/src/cache/workingtables.h"
#include "client/src/ehealth/etervismodels.h"
#include "client/src/ehealth/hkmodels.h"
#include "client/src/ehealth/hkproteesorder.h"
#include "client/src/ehealth/rtacontract.h"
#include "client/src/ehealth/rtaorder.h"
#include "client/src/ehealth/xteeresults.h"
#include "data/records/healthfund.h"
#include "devserver/fundlimits.h"
#include "tests/ehealth/ehealthfixture.h"
#include "tests/support/signallog.h"


#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

namespace {

// Fills the table of codes that the Fund dialogs read: kind, code, text. Existing rows are deleted
// first, so a second call replaces the set, as orderDialog does to drop "RE". A dialog built
// earlier is not refreshed here, so call it before building one.
void addRtaCodes(bool withRE = true)
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RTA (desc1 TEXT, desc2 TEXT, desc3 TEXT, desc4 TEXT)"));
    query.exec(QStringLiteral("DELETE FROM RTA"));
    // Version 2 is inserted before version 1, so that a dialog starting with "Algne" shows it did
    // not just take the first row stored.
    query.exec(QStringLiteral("INSERT INTO RTA VALUES ('contractversion', '2', 'Muudetud', ''), "
                              "('contractversion', '1', 'Algne', ''), ('packagetype', 'KA', 'Koondarve', '')"));
    if (withRE)
        query.exec(QStringLiteral("INSERT INTO RTA VALUES ('packagetype', 'RE', 'Arveldus', '')"));
}

// Builds the resource through fromJson(), from the same keys a JSON answer would have, so the
// tests have no need of separate setters. The oid part of the id is a fixed "o".
Data::EtervisResource resource(const QString &ext, const QString &location, const QString &company,
                               const QJsonObject &address, const QString &name)
{
    Data::EtervisResource r;
    r.fromJson(QJsonObject{{QStringLiteral("id"), QJsonObject{{QStringLiteral("oid"), QStringLiteral("o")},
                                                              {QStringLiteral("ext"), ext}}},
                           {QStringLiteral("locationName"), location},
                           {QStringLiteral("companyName"), company},
                           {QStringLiteral("locationAddress"), address},
                           {QStringLiteral("name"), name}});
    return r;
}

// Finds a widget by object name and type, and ends the whole test program when it is missing. The
// message then names the widget, where a null pointer would crash without a word.
template <class W>
W *fundChild(QObject &dialog, const char *name)
{
    W *widget = dialog.findChild<W *>(QLatin1String(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

} // namespace

// The dialogs here take their date from the host's serverTime, and the models read local working
// tables or answers from the server. The order is the same throughout: fixture, then time,
// settings and tables, then the window, since the windows read these when they are built.
class TestFundWindows : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so that the data types are known before they travel inside
    // variants.
    void initTestCase() { Data::registerTypes(); }

    // The defaults and the parameters of the contract query. The years offered run from three
    // after the server's year to two before it, newest first, below an entry for the whole
    // contract.
    void contractDialog()
    {
        EHealthFixture f;
        addRtaCodes();
        // Fixes the year at 2026, which gives the entries 2029 to 2024 below; the computer's own
        // clock must not matter.
        f.link->host.serverTime = QDateTime(QDate(2026, 6, 10), QTime(9, 0));
        RTAContract dialog;
        QComboBox *years = fundChild<QComboBox>(dialog, "contractYear");
        QStringList shown;
        for (int i = 0; i < years->count(); ++i)
            shown << years->itemText(i);
        QCOMPARE(shown, (QStringList{QStringLiteral("kogu lepingu kehtivusperiood"), QStringLiteral("2029"),
                                     QStringLiteral("2028"), QStringLiteral("2027"), QStringLiteral("2026"),
                                     QStringLiteral("2025"), QStringLiteral("2024")}));
        QCOMPARE(years->currentText(), QStringLiteral("2026"));
        QCOMPARE(fundChild<QComboBox>(dialog, "contractVersion")->currentText(), QStringLiteral("Algne"));
        // The spaces are there to be removed: the parameter comes back as "RL-17". The order
        // dialog below treats its invoice number differently.
        fundChild<QLineEdit>(dialog, "contractNumber")->setText(QStringLiteral("  RL-17 "));
        QVariantMap parameters = dialog.parameters();
        QCOMPARE(parameters.value(QStringLiteral("year")), QVariant(2026));
        QCOMPARE(parameters.value(QStringLiteral("num")).toString(), QStringLiteral("RL-17"));
        // The parameter is the code from the table, not the text "Algne" that the user sees.
        QCOMPARE(parameters.value(QStringLiteral("version")).toString(), QStringLiteral("1"));
        // The first entry stands for the whole contract period.
        years->setCurrentIndex(0);
        parameters = dialog.parameters();
        // The key stays in the map with an invalid value, which differs from leaving it out. Both
        // halves are checked because value() alone gives the same result in the two cases.
        QVERIFY(parameters.contains(QStringLiteral("year")));
        QVERIFY(!parameters.value(QStringLiteral("year")).isValid());
        // Clinics not locked: the clinic choice is hidden.
        QVERIFY(fundChild<QComboBox>(dialog, "clinicSelect")->isHidden());
    }

    // Two groups of fields share the dialog and a radio button switches between them. The dates of
    // the inactive group are disabled and left out of the parameters.
    void orderDialog()
    {
        EHealthFixture f;
        addRtaCodes();
        f.link->host.serverTime = QDateTime(QDate(2026, 6, 10), QTime(9, 0));
        // Set before the dialog is built; with this value its clinic box is shown, while
        // contractDialog above runs without it and finds the choice hidden.
        f.link->host.serverValues.insert("Clinics/locked", true);
        RTAOrder dialog;
        // The period runs from the first of the server's month up to its current day, here 1 to 10
        // June.
        QCOMPARE(fundChild<QDateEdit>(dialog, "arveAlates")->date(), QDate(2026, 6, 1));
        QCOMPARE(fundChild<QDateEdit>(dialog, "kaKuni")->date(), QDate(2026, 6, 10));
        QVERIFY(fundChild<QDateEdit>(dialog, "arveAlates")->isEnabled());
        QVERIFY(!fundChild<QDateEdit>(dialog, "kaAlates")->isEnabled());
        // "KA" stands before "RE" in the table, so the dialog looks for "RE" by its code.
        QCOMPARE(fundChild<QComboBox>(dialog, "kaTyyp")->currentData().toString(), QStringLiteral("RE"));
        // isHidden() reports an explicit hide and works on a dialog that was never shown;
        // isVisible() would be false either way.
        QVERIFY(!fundChild<QWidget>(dialog, "clinicBox")->isHidden());
        fundChild<QLineEdit>(dialog, "arveNumber")->setText(QStringLiteral(" 12 "));
        QVariantMap parameters = dialog.parameters();
        QCOMPARE(parameters.value(QStringLiteral("arveAlates")).toDate(), QDate(2026, 6, 1));
        QVERIFY(!parameters.contains(QStringLiteral("kaAlates")));
        // This number keeps its spaces, unlike the contract number.
        QCOMPARE(parameters.value(QStringLiteral("arveNumber")).toString(), QStringLiteral(" 12 "));

        // A real click, so that the switching follows the same path as for a user.
        fundChild<QRadioButton>(dialog, "radioHK")->click();
        QVERIFY(!fundChild<QDateEdit>(dialog, "arveAlates")->isEnabled());
        QVERIFY(fundChild<QDateEdit>(dialog, "kaKuni")->isEnabled());
        // The invoice number can still be filled in after the switch; of the invoice fields it is
        // the two dates that drop out.
        QVERIFY(fundChild<QLineEdit>(dialog, "arveNumber")->isEnabled());
        parameters = dialog.parameters();
        QVERIFY(!parameters.contains(QStringLiteral("arveAlates")));
        QVERIFY(!parameters.contains(QStringLiteral("arveKuni")));
        // Presence alone is checked here, as the values may be empty. The failure message names
        // the missing key.
        for (const char *key : {"arveNumber", "arveHkId", "kaNumber", "kaTyyp", "kaAlates", "kaKuni"})
            QVERIFY2(parameters.contains(QLatin1String(key)), key);

        // Without the type "RE" nothing is chosen and the type is invalid.
        addRtaCodes(false);
        // A second dialog is needed because the first one has already read the codes.
        RTAOrder other;
        QCOMPARE(fundChild<QComboBox>(other, "kaTyyp")->currentIndex(), -1);
        // No selection gives an invalid value and not an empty text, so a receiver can tell that
        // no type was chosen.
        QVERIFY(!other.parameters().value(QStringLiteral("kaTyyp")).isValid());
    }

    // The previous period ends on the same day one month back, cut to the length of that month: 15
    // March gives 15 February, while 31 March gives 28 February, or 29 in a leap year.
    void summaryInvoiceDates_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("previousEnd");
        QTest::newRow("15 March") << QDate(2026, 3, 15) << QDate(2026, 2, 15);
        QTest::newRow("31 March") << QDate(2026, 3, 31) << QDate(2026, 2, 28);
        QTest::newRow("31 March of a leap year") << QDate(2028, 3, 31) << QDate(2028, 2, 29);
    }

    // Switches from this month to the previous one and back. The limits of the date fields change
    // together with the dates, so the expected values have to be right in both directions.
    void summaryInvoiceDates()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, previousEnd);
        EHealthFixture f;
        f.link->host.serverTime = QDateTime(today, QTime(12, 0));
        // False selects the order mode; benefitBillsMode covers true.
        HKProteesOrder dialog(false);
        const QDate first(today.year(), today.month(), 1);
        QCOMPARE(fundChild<QDateEdit>(dialog, "dateFrom")->minimumDate(), first);
        QCOMPARE(fundChild<QDateEdit>(dialog, "dateFrom")->maximumDate(), today);
        QCOMPARE(fundChild<QDateEdit>(dialog, "dateFrom")->date(), first);
        QCOMPARE(fundChild<QDateEdit>(dialog, "dateTo")->date(), today);
        QCOMPARE(dialog.periodKind(), QStringLiteral("prh_jk"));
        fundChild<QRadioButton>(dialog, "radioPrev")->setChecked(true);
        // The previous period may reach back to 2010, though the date shown starts at the first of
        // the month in which the period ends.
        QCOMPARE(fundChild<QDateEdit>(dialog, "dateFrom")->minimumDate(), QDate(2010, 1, 1));
        QCOMPARE(fundChild<QDateEdit>(dialog, "dateTo")->maximumDate(), previousEnd);
        // For 31 March 2026 the period shown becomes 1 to 28 February.
        QCOMPARE(fundChild<QDateEdit>(dialog, "dateFrom")->date(), QDate(previousEnd.year(), previousEnd.month(), 1));
        QCOMPARE(fundChild<QDateEdit>(dialog, "dateTo")->date(), previousEnd);
        QCOMPARE(dialog.periodKind(), QStringLiteral("prh_ek"));
        // Going back has to restore the first choice in full, with no leftovers from the earlier
        // limits.
        fundChild<QRadioButton>(dialog, "radioThis")->setChecked(true);
        QCOMPARE(fundChild<QDateEdit>(dialog, "dateFrom")->date(), first);
        QCOMPARE(fundChild<QDateEdit>(dialog, "dateTo")->date(), today);
        // Order mode: no type chosen.
        QVERIFY(fundChild<QWidget>(dialog, "typeSelect")->isHidden());
        QCOMPARE(dialog.orderType(), QStringLiteral("PRH"));
    }

    // The same dialog in its other mode: the choice between the periods is hidden, and the order
    // type depends on a company setting.
    void benefitBillsMode()
    {
        EHealthFixture f;
        f.link->host.serverTime = QDateTime(QDate(2026, 3, 15), QTime(12, 0));
        {
            // The inner scope ends this dialog before the setting changes, so the second one
            // starts afresh with the new value.
            HKProteesOrder dialog(true);
                QCOMPARE(dialog.windowTitle(), QStringLiteral("Hüvitise arved"));
            QCOMPARE(fundChild<QPushButton>(dialog, "btnOrder")->text(), QStringLiteral("Vaata arveid"));
            QVERIFY(fundChild<QWidget>(dialog, "period")->isHidden());
            // With the types hidden the user cannot choose, and the dialog falls back to "ZP".
            QVERIFY(fundChild<QRadioButton>(dialog, "typeRavi")->isHidden() && fundChild<QRadioButton>(dialog, "typeRaviP")->isHidden() && fundChild<QRadioButton>(dialog, "typeProtees")->isHidden());
            QCOMPARE(dialog.orderType(), QStringLiteral("ZP"));
            // The earliest date differs by mode: 2017 here, 2010 for the previous period of an
            // order.
            QCOMPARE(fundChild<QDateEdit>(dialog, "dateFrom")->minimumDate(), QDate(2017, 1, 1));
            QCOMPARE(fundChild<QDateEdit>(dialog, "dateFrom")->date(), QDate(2026, 3, 1));
        }
        // The setting brings the type buttons out, and the default order type changes from "ZP" to
        // "ZH".
        f.link->host.serverValues.insert("Company/HKHyvitis", true);
        HKProteesOrder dialog(true);
        QVERIFY(!fundChild<QRadioButton>(dialog, "typeRavi")->isHidden());
        QCOMPARE(dialog.orderType(), QStringLiteral("ZH"));
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        fundChild<QPushButton>(dialog, "btnOrder")->click();
        // The spy counts the signal, so a button that accepted the dialog twice would fail as
        // well.
        QCOMPARE(accepted.count(), 1);
    }

    // Separates three kinds of missing value: an absent id gives an empty label, an absent or
    // empty sending time gives "(puudub)", and a creation time in another format gives an empty
    // label.
    void transmissionInfo()
    {
        XteeResults dialog;
        // Read before setData(), so the placeholder is part of the dialog's initial state.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("sentTime"))->text(), QStringLiteral("(puudub)"));
        // The id is left out and the sending time is present but empty, to cover both ways a value
        // can be missing.
        dialog.setData({{QStringLiteral("_cTime"), QStringLiteral("2024-03-15T12:30:45")},
                        {QStringLiteral("_uTime"), QString()},
                        {QStringLiteral("_content"), QStringLiteral("<a/>")},
                        {QStringLiteral("_error"), QStringLiteral("viga")}});
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("xteeOID"))->text(), QString());
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("cTime"))->text(), QStringLiteral("15.03.2024 12:30:45"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("sentTime"))->text(), QStringLiteral("(puudub)"));
        QCOMPARE(dialog.findChild<QPlainTextEdit *>(QStringLiteral("contentText"))->toPlainText(), QStringLiteral("<a/>"));
        QCOMPARE(dialog.findChild<QPlainTextEdit *>(QStringLiteral("errorText"))->toPlainText(), QStringLiteral("viga"));

        // A fresh dialog, so that no text from the first can pass for a result of the second.
        XteeResults other;
        other.setData({{QStringLiteral("_etervisId"), QStringLiteral("1.2.3")},
                       {QStringLiteral("_cTime"), QStringLiteral("2024-03-15T12:30:45.123")},
                       {QStringLiteral("_uTime"), QStringLiteral("2024-03-16T08:00:00")}});
        QCOMPARE(other.findChild<QLabel *>(QStringLiteral("xteeOID"))->text(), QStringLiteral("1.2.3"));
        // The milliseconds keep this time from being shown, and the label stays empty without the
        // placeholder.
        QCOMPARE(other.findChild<QLabel *>(QStringLiteral("cTime"))->text(), QString());
        QCOMPARE(other.findChild<QLabel *>(QStringLiteral("sentTime"))->text(), QStringLiteral("16.03.2024 08:00:00"));
        QCOMPARE(other.windowTitle(), QStringLiteral("Xtee edastamise info"));
    }

    // Takes the limits along the client's path: an answer, the working table made from it, then
    // the view with its own model.
    void limitsModel()
    {
        EHealthFixture f(false);
        Data::HKLimitList limits;
        // The year and the quarter share one number: 20254 is 2025, quarter 4. The text is cut
        // from the digits, the first four and the last one, so the short 999 reads "999 9".
        for (quint16 date : {quint16(20241), quint16(20254), quint16(999)}) {
            Data::HKLimit limit;
            limit.setId(date);
            limit.setDate(date);
            limit.setCount(3);
            limit.setAmount(1234.5);
            limits << limit;
        }
        Data::Response answer;
        answer.setData(QVariant::fromValue(limits));
        // The table has to be there before the view, whose model is read right after construction
        // without a reload.
        WorkingTables::createHKLimitsTable(answer);
        HKLimitsView view;
        auto *model = qobject_cast<HKLimitsModel *>(view.model());
        // Checks the model's rules for indexes, parents and signals while the test uses it, and
        // reports a breach as a test failure.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(view.isColumnHidden(0));
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("2025 4")); // newest first
        QCOMPARE(model->data(model->index(1, 1)).toString(), QStringLiteral("2024 1"));
        QCOMPARE(model->data(model->index(2, 1)).toString(), QStringLiteral("999 9"));
        // The amount always has two decimals here: 1234.5 becomes "1234.50".
        QCOMPARE(model->data(model->index(0, 3)).toString(), QStringLiteral("1234.50"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kvartal"));
    }

    // The limits are the firm's contract figures: the stand-in keeps them from a doctor, who may
    // not open the settings window that shows them.
    void limitsAreRefusedToADoctor()
    {
        EHealthFixture f;
        f.link->server->run([](DevServer &server, Store &) { installFundLimits(server); });
        // Blocks until the answer comes, for 15 seconds at most.
        const Data::Response answer = f.link->socket->wait(Data::Request(Data::HKLimitsType), 15000);
        QCOMPARE(answer.type(), int(Data::HKLimitsType));
        QCOMPARE(answer.status(), int(Data::StatusFailed));
        QCOMPARE(answer.parameter(QStringLiteral("error")).toString(), QStringLiteral("Puuduvad õigused"));
        // An answer without a list converts to an empty one, so this holds whether the data is
        // missing or empty; what matters is that no figures come along with the refusal.
        QVERIFY(answer.data().value<Data::HKLimitList>().isEmpty());
    }

    // Three packages, of which the model for status 4 has to show two. They differ in clinic,
    // credit and approval, so each text column is seen with both of its values.
    void packageModel()
    {
        EHealthFixture f(false);
        QSqlQuery query;
        query.exec(QStringLiteral("INSERT INTO ClinicList VALUES (5, 'Tartu kabinet', '', '')"));
        Data::HKPackageList packages;
        // Sets one package up; the id also gives its code, so id 1 becomes "P1". The clinic,
        // credit and approval are texts in the parameter map, which is why the numbers below are
        // in quotes.
        auto add = [&packages](quint32 id, quint8 status, const QString &clinic, const QString &credit,
                               const QString &approved) {
            Data::HKPackage package;
            package.setId(id);
            package.setDateCreated(QDate(2026, 2, 3));
            package.setDateFrom(QDate(2026, 1, 1));
            package.setDateTo(QDate(2026, 1, 31));
            package.setCode(QByteArray("P") + QByteArray::number(id));
            package.setTotal(99.5);
            Data::HKPackageStatus state;
            state.setStatus(status);
            package.setStatus(state);
            Data::StringMap parameters;
            parameters.insert(QStringLiteral("clinic"), clinic);
            parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
            parameters.insert(QStringLiteral("credit"), credit);
            parameters.insert(QStringLiteral("approved"), approved);
            package.setParameters(parameters);
            packages << package;
        };
        // Clinic 5 exists in the table, credit is on and approval is off: expect the name, "jah"
        // and "ei".
        add(1, 4, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("0"));
        // The reverse: clinic "0" matches no clinic and its cell stays empty, credit is off and
        // approval is on.
        add(2, 4, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"));
        // Another status, so the model for status 4 must leave this one out.
        add(3, 1, QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("0"));
        Data::Response answer;
        answer.setData(QVariant::fromValue(packages));
        WorkingTables::createHKPackageList(answer);

        HKPackageModel model(4);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 2);
        // Sorted by id, so that row 0 is package 1 and row 1 package 2 in the checks below,
        // whatever order the table gives.
        model.sort(0, Qt::AscendingOrder);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("03.02.26"));
        QCOMPARE(model.data(model.index(0, 5)).toString(), QStringLiteral("Tartu kabinet"));
        QCOMPARE(model.data(model.index(1, 5)).toString(), QString());
        QCOMPARE(model.data(model.index(0, 6)).toString(), QStringLiteral("99.50"));
        QCOMPARE(model.data(model.index(0, 9)).toString(), QStringLiteral("jah"));
        // The two flags show "0" differently: credit leaves the cell empty, while approval writes
        // "ei" in column 10.
        QCOMPARE(model.data(model.index(1, 9)).toString(), QString());
        QCOMPARE(model.data(model.index(0, 10)).toString(), QStringLiteral("ei"));
        QCOMPARE(model.data(model.index(1, 10)).toString(), QStringLiteral("jah"));
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Paki number"));

        HKPackageView view;
        view.setModel(&model);
        QVERIFY(view.isColumnHidden(0)); // no level bit 0x40 without a session
        QVERIFY(view.isColumnHidden(7));
        QVERIFY(view.isColumnHidden(10));
        QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // The counterpart of the hidden id column in packageModel: a user of administrator level gets
    // to see it.
    void packageIdForLevel0x40()
    {
        EHealthFixture f;
        // Creates the working tables without an answer to fill them. The model needs the tables,
        // and the check of the column needs no rows.
        WorkingTables::createHKStructure();
        HKPackageModel model(0);
        Data::User user;
        user.setLevel(Data::User::AdministratorLevel);
        // The user is in place before the view is made and given its model, which is when the
        // columns are hidden.
        f.link->host.currentUser = user;
        HKPackageView view;
        view.setModel(&model);
        QVERIFY(!view.isColumnHidden(0));
    }

    // The text is the place, a colon, the parts of the address and the name of the resource. The
    // place is the location, or the company when the location is empty.
    void resourceTexts_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QJsonObject>("address");
        QTest::addColumn<QString>("shown");
        const QJsonObject full{{QStringLiteral("county"), QStringLiteral("Harju")},
                               {QStringLiteral("city"), QStringLiteral("Tallinn")},
                               {QStringLiteral("line"), QStringLiteral("Aia 1")}};
        QTest::newRow("location") << "Kabinet" << "OÜ" << full << "Kabinet: Harju, Tallinn, Aia 1, Vastuvõtt";
        QTest::newRow("company") << "" << "OÜ" << full << "OÜ: Harju, Tallinn, Aia 1, Vastuvõtt";
        // An empty address leaves its separator standing, hence the colon followed by a comma.
        QTest::newRow("no address") << "Kabinet" << "OÜ" << QJsonObject() << "Kabinet: , Vastuvõtt";
    }

    // displayTextOf() is called on the class, so this needs neither a fixture nor a server.
    void resourceTexts()
    {
        QFETCH(QString, location);
        QFETCH(QString, company);
        QFETCH(QJsonObject, address);
        QFETCH(QString, shown);
        QCOMPARE(EtervisResourcesComboBoxModel::displayTextOf(
                     resource(QStringLiteral("1"), location, company, address, QStringLiteral("Vastuvõtt"))),
                 shown);
    }

    // Loads resources, then the doctors of one of them, and last provokes an error on the first
    // model, which by then has rows to lose.
    void eBookingModels()
    {
        EHealthFixture f;
        EtervisResourcesComboBoxModel resources;
        QAbstractItemModelTester tester(&resources, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&resources, &QAbstractItemModel::modelReset);
        resources.load(QStringLiteral("D01"), QStringLiteral("Hambaravi"));
        // The list empties at once; a quick answer may already have filled it again.
        QVERIFY(resets.count() >= 1);
        QVERIFY(LinkFixture::waitFor([&] { return resources.rowCount() == 3; }));
        // One reset for emptying the list and one for filling it. A further one would make a combo
        // box drop its selection without need.
        QCOMPARE(resets.count(), 2);
        const Data::Request sent = f.link->server->requests(Data::XteeType).last();
        QCOMPARE(sent.parameter(QStringLiteral("action")).toInt(), 26);
        const QVariantList services = sent.parameter(QStringLiteral("services")).toList();
        // The single service is wrapped in a list, and its entry is a hash. The type is checked
        // too, because it is part of what the request carries.
        QCOMPARE(services.size(), 1);
        QCOMPARE(services[0].userType(), int(QMetaType::QVariantHash));
        QCOMPARE(services[0].toHash().value(QStringLiteral("code")).toString(), QStringLiteral("D01"));
        QCOMPARE(sent.parameter(QStringLiteral("clinic2")).toByteArray(), FirmRegNo);
        // Sorted by code units: "K" before "Ü", and the resource without a location shows its company.
        QStringList shown;
        for (int row = 0; row < resources.rowCount(); ++row)
            shown << resources.data(resources.index(row, 0)).toString();
        QVERIFY(shown[0].startsWith(QStringLiteral("Demo Hambakliinik OÜ: ")));
        QVERIFY(shown[1].startsWith(QStringLiteral("Kesklinna kabinet: ")));
        QVERIFY(shown[2].startsWith(QStringLiteral("Ülemiste kabinet: ")));
        // The combo box shows the text, while the id travels in the user role and leads back to
        // the full resource through resource().
        const Data::OidId id = resources.data(resources.index(1, 0), Qt::UserRole).value<Data::OidId>();
        QCOMPARE(resources.resource(id).name(), QStringLiteral("Hambaravi vastuvõtt"));
        // Roles the model does not serve give an invalid value, and positions past the last row or
        // column give an invalid index.
        QVERIFY(!resources.data(resources.index(0, 0), Qt::EditRole).isValid());
        QVERIFY(!resources.index(3, 0).isValid());
        QVERIFY(!resources.index(0, 1).isValid());
        // An unknown id gives an empty resource and does not fail, so a caller has to check what
        // it gets.
        QCOMPARE(resources.resource(Data::OidId(QStringLiteral("x"), QStringLiteral("y"))).name(), QString());

        EtervisResourceDoctorsComboBoxModel doctors;
        QAbstractItemModelTester doctorsTester(&doctors, QAbstractItemModelTester::FailureReportingMode::QtTest);
        doctors.load(resources.resource(id));
        QVERIFY(LinkFixture::waitFor([&] { return doctors.rowCount() == 3; }));
        const Data::Request asked = f.link->server->requests(Data::XteeType).last();
        QCOMPARE(asked.parameter(QStringLiteral("action")).toInt(), 29);
        // The request for the doctors repeats the id and the name of the chosen resource.
        QCOMPARE(asked.parameter(QStringLiteral("id")).value<Data::OidId>(), id);
        QCOMPARE(asked.parameter(QStringLiteral("name")).toString(), QStringLiteral("Hambaravi vastuvõtt"));
        // The doctor has no first name, so the text starts with the separating space, and by code
        // units a space sorts before the letters.
        QCOMPARE(doctors.data(doctors.index(0, 0)).toString(), QStringLiteral(" Õunapuu"));
        QCOMPARE(doctors.data(doctors.index(1, 0)).toString(), QStringLiteral("Jaan Tamm"));

        // A failure: the text of the answer, no rows.
        QSignalSpy errors(&resources, &EtervisComboModel::error);
        resources.load(QString(), QString());
        QVERIFY(errors.count() == 1 || errors.wait()); // refused at once, or from the event loop
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Teenus on valimata"));
        // The three rows from the first load are gone: a failed load leaves the list empty and
        // does not bring the old rows back.
        QCOMPARE(resources.rowCount(), 0);
    }

    // Clears the model while its answer is still on the way; the late answer must not fill it
    // again.
    void supersededAnswerIsDropped()
    {
        EHealthFixture f;
        EtervisResourcesComboBoxModel resources;
        QAbstractItemModelTester tester(&resources, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Watches the socket itself, so the test can tell that the answer did arrive even though
        // the model ignores it.
        SignalLog answers(f.link->socket.get(), &Socket::received);
        // The half second leaves room for clear() between the request and its answer. Without it
        // the answer could come first, and the test would prove nothing.
        f.link->server->run([](DevServer &server, Store &) { server.delay(Data::XteeType, 500); });
        resources.load(QStringLiteral("D01"), QStringLiteral("Hambaravi"));
        // The request has to reach the server before the model is cleared; otherwise an empty list
        // might just mean that nothing was asked.
        QVERIFY(LinkFixture::waitFor([&] { return f.link->server->requests(Data::XteeType).size() == 1; }));
        resources.clear();
        // The late answer has come, and was taken in behind this one.
        QVERIFY(LinkFixture::waitFor([&] { return answers.countOf<Data::Response>(Data::XteeType) == 1; }));
        // A further exchange on the same socket lets the client work through what came earlier, so
        // the model has had its chance to take the answer when the rows are counted.
        QVERIFY(LinkFixture::roundTrip(f.link->socket.get()));
        QCOMPARE(resources.rowCount(), 0);
    }
};

QTEST_MAIN(TestFundWindows)
#include "tst_fundwindows.moc"
