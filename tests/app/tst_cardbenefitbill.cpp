// The whole program against the demo practice and its Fund: the card of a visit of an insured
// adult asks the Fund for the patient's benefits as soon as an entry opens, and the entry saved
// from the card offers the bill its benefit makes: the adult dental-care benefit (the visit type
// chosen by the benefit code), the prosthetics benefit, or care the Fund pays in full.

#include "tests/app/cardtesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/link/socket.h"
#include "client/src/tooth/toothvisitbills.h"
#include "data/core/money.h"
#include "devserver/appointments.h"
#include "devserver/patients.h"
#include "devserver/xtee.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QtTest>

namespace {

// Ticks the code wherever the picker offers it; false when no page lists it.
bool pickCode(WorkMaterialsView *picker, const QString &code)
{
    QTreeView *codes = picker->codesView();
    QTreeView *types = picker->workTypesView();
    for (int page : {picker->page(), 0, 1, 2}) {
        picker->changeServices(page);
        for (int row = 0; row < types->model()->rowCount(); ++row) {
            types->setCurrentIndex(types->model()->index(row, 1));
            picker->on_visitWorkTypesView_clicked(types->currentIndex());
            for (int line = 0; line < codes->model()->rowCount(); ++line) {
                const QModelIndex index = codes->model()->index(line, 0);
                if (index.data().toString() == code) {
                    codes->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    return true;
                }
            }
        }
    }
    return false;
}

// Every code the picker's pages offer, for a failure's message.
QStringList offeredCodes(WorkMaterialsView *picker)
{
    QStringList all;
    QTreeView *codes = picker->codesView();
    QTreeView *types = picker->workTypesView();
    for (int page : {0, 1, 2}) {
        picker->changeServices(page);
        for (int row = 0; row < types->model()->rowCount(); ++row) {
            types->setCurrentIndex(types->model()->index(row, 1));
            picker->on_visitWorkTypesView_clicked(types->currentIndex());
            for (int line = 0; line < codes->model()->rowCount(); ++line)
                all << QStringLiteral("%1:%2").arg(page).arg(codes->model()->index(line, 0).data().toString());
        }
    }
    return all;
}

} // namespace

class TestCardBenefitBill : public QObject
{
    Q_OBJECT

private slots:
    // One application for every row: the program runs once per process.
    void initTestCase();
    void cleanupTestCase();
    void benefitChoosesTheBill_data();
    void benefitChoosesTheBill();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<DevServerThread> m_server;
    std::unique_ptr<AppRun> m_run;
};

void TestCardBenefitBill::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    ApplicationSeams seams;
    seams.beforeLinkStart = cardPracticeStart(m_server, [](DevServer &stand, Store &) { installXtee(stand); });
    m_run = std::make_unique<AppRun>(QStringList(), seams, false);
    QVERIFY((*m_run)->isInitialized());
    QVERIFY(logInToSession(*m_run, QStringLiteral("mari")));
    // The benefits are asked over the firm's own X-tee connection.
    QTRY_VERIFY_WITH_TIMEOUT(MispXteeDialog::directXteeMode(), 15000);
}

void TestCardBenefitBill::cleanupTestCase()
{
    m_server.reset();
    m_run.reset();
    m_home.reset();
}

void TestCardBenefitBill::benefitChoosesTheBill_data()
{
    QTest::addColumn<quint32>("patientId");
    // Which of the doctor's visits of the next two weeks the row takes, so rows never share one.
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("code");
    // 0: the type the benefit code chooses; else the type the doctor picks.
    QTest::addColumn<int>("pickedType");
    QTest::addColumn<int>("billType");
    QTest::addColumn<QString>("fundButton");
    QTest::addColumn<QByteArray>("rate");
    // The Fund's share of the entry's work, in thousandths of the work's sum (the visits are
    // after 2023, so the higher rate is 87.5 %), rounded up to the cent and capped by the remainder.
    QTest::addColumn<int>("sharePermille");
    QTest::addColumn<int>("remainderCents");
    // The demo Fund: 20 (born 1981) has the usual rate, 19 (born 1958) the higher one and both
    // benefits, 35 free dental care.
    QTest::newRow("c adult benefit TAVA") << 20u << 0 << "7010" << 0 << 33 << "Täiskasvanute hambaravihüvitise arve"
                                          << QByteArray("TAVA") << 500 << 4000;
    QTest::newRow("c adult benefit KORGE") << 19u << 3 << "7010" << 0 << 33 << "Täiskasvanute hambaravihüvitise arve"
                                           << QByteArray("KORGE") << 875 << 4000;
    // The root-canal code is neither adult-benefit nor prosthetics work in the price list: the
    // picker gives it no Fund share; the prosthetics bill's sum is the one the Fund answers.
    QTest::newRow("e prosthetics") << 19u << 2 << "7020" << 31 << 31 << "Tervisekassa proteesihüvitise arve"
                                   << QByteArray("KORGE") << 0 << 26000;
    QTest::newRow("d TASUTA") << 35u << 1 << "7001" << 35 << 35 << "Tervisekassa arve" << QByteArray("TASUTA") << 1000
                              << -1;
}

void TestCardBenefitBill::benefitChoosesTheBill()
{
    QFETCH(quint32, patientId);
    QFETCH(int, slot);
    QFETCH(QString, code);
    QFETCH(int, pickedType);
    QFETCH(int, billType);
    QFETCH(QString, fundButton);
    QFETCH(QByteArray, rate);
    QFETCH(int, sharePermille);
    QFETCH(int, remainderCents);
    DevServerThread *server = m_server.get();
    // A visit of the doctor's for each row, for the insured patient, under the dental-care profile.
    Data::Appoint visit;
    server->run([&](DevServer &stand, Store &store) {
        const QDate today = stand.now().date();
        int skip = slot;
        for (const Data::Appoint &candidate :
             doctorAppointments(store, today, today.addDays(13), {quint16(Socket::user().id())})) {
            if (candidate.patientId() != 0 && skip-- == 0) {
                visit = candidate;
                break;
            }
        }
        if (visit.appId() == 0)
            return;
        visit.setAppPat(storedPatient(store, patientId));
        visit.setAppProfile("A66");
        visit.setAppType(2);
        visit.setAppStatusId(2);
        storeAppointment(store, visit);
    });
    QVERIFY(visit.appId() != 0);
    QCOMPARE(quint32(visit.patientId()), patientId);

    QStringList asked;
    QStringList offered;
    VisitBilling::setQuestionRuns([&](QMessageBox *box) {
        asked << box->text();
        if (box->buttons().size() == 3) {
            for (QAbstractButton *button : box->buttons())
                offered << button->text();
            return 0; // the Fund's bill
        }
        return 1;
    });
    QStringList fundRows;
    QString editorType;
    bool editorOpened = false;
    VisitBilling::setEditorRun([&](BillDialog *editor) {
        editorOpened = true;
        if (editor->fundRows())
            for (const Data::BillRow &row : editor->fundRows()->rows())
                fundRows << QString::fromLatin1(row.serviceCode());
        editorType = editor->form().type->currentData().toString();
    });
    ToothDialog::setCloseQuestionRun([](const QString &) { return true; });
    // The hooks hold this run's locals: they go with it, also when a check ends it early.
    struct Hooks
    {
        ~Hooks()
        {
            VisitBilling::setQuestionRuns(nullptr);
            VisitBilling::setEditorRun(nullptr);
            ToothDialog::setCloseQuestionRun(nullptr);
        }
    } hooks;

    QPointer<ToothDialog> card = openCardOnDiary(visit);
    QVERIFY(card);
    QVERIFY(card->editsVisits());
    card->findChild<QPushButton *>(QStringLiteral("visitAddButton"))->click();
    ToothVisitEditor *entry = card->visitEditor();
    QVERIFY(entry->isVisible());
    WorkMaterialsView *picker = entry->picker();
    // The Fund's remainders reach the entry's picker.
    QTRY_VERIFY_WITH_TIMEOUT(picker->ravi() != -1.0, 20000);
    if (billType == 31)
        QTRY_VERIFY_WITH_TIMEOUT(picker->prot() > 0, 20000);
    QCOMPARE(picker->amountType(), rate);
    if (billType != 35)
        QCOMPARE(picker->ravi(), 40.0);

    card->findChild<QToolButton *>(QStringLiteral("toothButton_14"))->setChecked(true);
    card->findChild<PlainDiagnoseEdit *>(QStringLiteral("visitDiagnoseEdit"))->setText(QStringLiteral("K02.1"));
    QVERIFY2(pickCode(picker, code), qPrintable(offeredCodes(picker).join(QLatin1Char(' '))));
    // The Fund's share of the work, as the rate the Fund named makes it.
    auto *sum = picker->findChild<QLineEdit *>(QStringLiteral("visitHKSum"));
    auto *share = picker->findChild<QLineEdit *>(QStringLiteral("HKSelfHK"));
    QTRY_VERIFY(Money::toCents(sum->text().toDouble()) > 0);
    const qint64 work = Money::toCents(sum->text().toDouble());
    qint64 expected = (work * sharePermille + 999) / 1000;
    if (remainderCents >= 0)
        expected = qMin(expected, qint64(remainderCents));
    QCOMPARE(share->text(), Money::text(expected));
    auto *type = entry->findChild<QComboBox *>(QStringLiteral("visitType"));
    if (pickedType != 0) {
        int row = -1;
        for (int line = 0; line < type->model()->rowCount() && row < 0; ++line)
            if (type->model()->index(line, 0).data(Qt::EditRole).toInt() == pickedType)
                row = line;
        QVERIFY2(row >= 0, qPrintable(QString::number(pickedType)));
        type->setCurrentIndex(row);
    }
    // The benefit code chose the adult-benefit visit; a type the doctor picked stays.
    QCOMPARE(type->model()->index(type->currentIndex(), 0).data(Qt::EditRole).toInt(), billType);

    const QStringList warnings = saveEntry(entry);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    QTRY_VERIFY2_WITH_TIMEOUT(editorOpened, qPrintable(asked.join(QLatin1Char('\n'))), 20000);
    QVERIFY2(!offered.isEmpty(), qPrintable(asked.join(QLatin1Char('\n'))));
    QCOMPARE(offered.first(), fundButton);
    // The Fund's bill of the visit carries the entry's work.
    QVERIFY2(fundRows.contains(code) || billType == 31, qPrintable(fundRows.join(QLatin1Char(','))));
    if (billType == 33)
        QCOMPARE(editorType, QStringLiteral("33"));

    card->close();
    QTRY_VERIFY(card.isNull());
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestCardBenefitBill)
#include "tst_cardbenefitbill.moc"
