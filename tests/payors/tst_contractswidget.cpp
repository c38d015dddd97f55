// The payment-contract dialog against the stand-in: loading a contract into the form, the lock
// rules of billed and cancelled contracts, the manager's rights, and a contract saved, read back
// with its parts and refused deletion.

#include "client/src/billeditor/billdialog.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/payors/contractdocument.h"
#include "client/src/payors/contractswidget.h"
#include "data/records/bill.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/documents.h"
#include "devserver/images.h"
#include "devserver/patients.h"
#include "tests/support/pdfreader.h"
#include "devserver/contracts.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/support/linkfixture.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QDateTime contractsServerNow(QDate(2024, 3, 9), QTime(12, 0));

struct ContractsSetup
{
    CacheDatabase cache;
    LinkFixture link;
    std::unique_ptr<Model> model;

    explicit ContractsSetup(qint32 level, const QDateTime &now = contractsServerNow)
    {
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        link.server->run([now](DevServer &server, Store &store) {
            // The clock is kept and called after this constructor has returned, so it holds its
            // own copy of now and not a reference.
            server.setClock([now] { return now; });
            // The contracts' patients are the practice's.
            seedDemoPatients(store);
            installContracts(server);
        });
        // The same moment goes to the server's clock and to the link's host, so expected dates
        // such as 09.03.2024 do not depend on the day the tests run.
        link.host.serverTime = now;
        if (!link.connect())
            return;
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // Waits for the user record too, not only for the login: id 9 is the one given to addUser,
        // and the dialog's buttons depend on that user's level.
        LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == 9; });
        model = std::make_unique<Model>();
    }

    // Asks the server again on every call, waiting up to 5000 ms, so the result is what is stored
    // and not what a dialog holds. Without a list in the answer it is empty, and value(0) in the
    // callers then gives a default contract.
    Data::ContractList contracts(quint32 patient)
    {
        Data::Request request(Data::ContractListType);
        request.setParameter(QStringLiteral("id"), patient);
        return link.socket->wait(request, 5000).data().value<Data::ContractList>();
    }
};

// Gives null unless both the class and the object name match. The tests use the result at once, so
// a widget renamed in the dialog has to be renamed in them too.
template <class T>
T *child(QWidget &widget, const char *name)
{
    return widget.findChild<T *>(QLatin1String(name));
}

// Answers the questions and notices of the windows, in turn, with the buttons queued (a notice
// takes its OK); keeps their texts.
struct BoxAnswers : Notifier
{
    // One queue for questions and notices alike, in the order the windows come. An empty queue
    // gives a question its default button.
    QList<QMessageBox::StandardButton> buttons;
    QStringList texts;
    QStringList titles;

    // Both hooks are global and point at this object, so only one BoxAnswers can be in force and
    // the destructor has to take both away.
    BoxAnswers()
    {
        Notifier::setInstance(this);
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton defaultButton) {
            texts.append(text);
            return buttons.isEmpty() ? defaultButton : buttons.takeFirst();
        });
    }
    ~BoxAnswers() override
    {
        Questions::setAsk({});
        Notifier::setInstance(nullptr);
    }
    // A notice uses up one queued button although nothing reads it, so a test that expects notices
    // queues an Ok for each before later answers. Only notices add to titles; questions add just
    // their text.
    void show(Kind, QWidget *, const QString &title, const QString &text) override
    {
        titles.append(title);
        texts.append(text);
        if (!buttons.isEmpty())
            buttons.takeFirst();
    }
};

// Takes the file URLs the dialog opens instead of the desktop.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    // Qt finds the handler by the method name "open", so it has to stay a slot of that name.
    // Unsetting it in the destructor keeps Qt from calling an object that is gone.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// Reads one column as text, top to bottom: in the schedule 0 is the part id, 1 the date, 2 the
// amount and 3 the bill. Every cell must have an item, since item() gives null for one never set.
QStringList column(QStandardItemModel *model, int column)
{
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row)
        list << model->item(row, column)->text();
    return list;
}

Data::Patient patient()
{
    Data::Patient p;
    p.setCommonId(7);
    p.setFirstName(QStringLiteral("Jüri"));
    p.setLastName(QStringLiteral("Saar"));
    p.setPatientCode("38001010007");
    p.setEmail("juri@example.ee");
    return p;
}

// The stand-in's pictures and documents, with the payment-schedule template a contract's
// document is composed from.
void installContractTemplate(DevServer &server)
{
    installImages(server);
    installDocuments(server);
    Data::Document contractTemplate;
    contractTemplate.setType(0);
    contractTemplate.setTitle(QStringLiteral("Maksegraafik"));
    contractTemplate.setText(QStringLiteral("<p>Maksja: [contractName]</p>[graafik]"));
    DocumentTemplates::of(server)->add(contractTemplate);
}

} // namespace

class ContractsWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void amountOutsideTheListIsTyped()
    {
        ContractsSetup setup(Data::User::DoctorLevel);
        QVERIFY(setup.link.socket->isAuthorized());
        Data::Contract contract;
        contract.setAmount(2350.5);
        contract.setPeriod(3);
        contract.setContractDate(QDate(2024, 3, 1));
        ContractsWidget dialog(patient(), contract, true);
        // No entry of the list matches 2350.50, so none is selected and the amount goes to the
        // typed field. Its three parts are 2350.50 / 3 = 783.50.
        QCOMPARE(child<QComboBox>(dialog, "contractTotal")->currentIndex(), -1);
        QCOMPARE(child<QLineEdit>(dialog, "contractTotalAmount")->text(), QStringLiteral("2350.50"));
        QCOMPARE(dialog.contract().sMapValue(QStringLiteral("manual")), QStringLiteral("no"));
        // The typed total's parts from the contract date.
        QCOMPARE(column(dialog.schedule(), 2),
                 (QStringList{"0.00", "783.50", "783.50", "783.50"}));
        QCOMPARE(column(dialog.schedule(), 1).first(), QStringLiteral("01.03.2024"));
    }

    void newContractFromThePatient()
    {
        ContractsSetup setup(Data::User::DoctorLevel);
        QVERIFY(setup.link.socket->isAuthorized());
        ContractsWidget dialog(patient(), Data::Contract(), false);
        QCOMPARE(child<QLineEdit>(dialog, "contractSSID")->text(), QStringLiteral("38001010007"));
        QCOMPARE(child<QLineEdit>(dialog, "contractName")->text(), QStringLiteral("Jüri Saar"));
        QVERIFY(child<QToolButton>(dialog, "btnSave")->isEnabled());
        QVERIFY(!child<QToolButton>(dialog, "btnShow")->isEnabled());
        // With no contract given the form starts at 2100.00, one month and no first payment, so
        // the whole sum falls on the first day of the next month.
        QCOMPARE(column(dialog.schedule(), 2), (QStringList{"0.00", "2100.00"}));
        QCOMPARE(column(dialog.schedule(), 1), (QStringList{"09.03.2024", "01.04.2024"}));
        QCOMPARE(child<QDateEdit>(dialog, "contractPayDate2")->date(), QDate(2024, 4, 1));
    }

    void decemberPaysFromJanuary()
    {
        ContractsSetup setup(Data::User::DoctorLevel, QDateTime(QDate(2024, 12, 20), QTime(9, 0)));
        QVERIFY(setup.link.socket->isAuthorized());
        ContractsWidget dialog(patient(), Data::Contract(), false);
        // The month after December is January of the next year, so the year has to move along with
        // the month.
        QCOMPARE(child<QDateEdit>(dialog, "contractPayDate2")->date(), QDate(2025, 1, 1));
        QCOMPARE(column(dialog.schedule(), 1), (QStringList{"20.12.2024", "01.01.2025"}));
    }

    void billedContractUnlocksOnlyItsPayDay_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << QStringList{"contractPayDate", "contractEmailNoSend"};
        QTest::newRow("manager") << qint32(Data::User::DoctorLevel | Data::User::ManagerLevel) << QStringList{"contractPayDate", "contractEmailNoSend", "contractEmail"};
    }

    void billedContractUnlocksOnlyItsPayDay()
    {
        QFETCH(qint32, level);
        QFETCH(QStringList, enabled);
        ContractsSetup setup(level);
        QVERIFY(setup.link.socket->isAuthorized());
        const Data::Contract demo = setup.contracts(1).value(0);
        // Makes sure the seeded contract really has a billed first part; without one the lock
        // below would not be tested.
        QVERIFY(demo.pList().value(0).billId() != 0);
        ContractsWidget dialog(patient(), demo, false);
        // Opened read-only with its stored parts.
        QCOMPARE(column(dialog.schedule(), 3).first(), QStringLiteral("5"));
        QCOMPARE(dialog.schedule()->rowCount(), 6);
        QVERIFY(!child<QToolButton>(dialog, "btnSave")->isEnabled());
        // Deleting depends on the manager bit even while the form is read-only; bool() turns the
        // mask result into a type QCOMPARE can match.
        QCOMPARE(child<QToolButton>(dialog, "btnDelete")->isEnabled(), bool(level & Data::User::ManagerLevel));
        child<QToolButton>(dialog, "btnChange")->click();
        QVERIFY(child<QToolButton>(dialog, "btnSave")->isEnabled());
        QStringList on;
        // Collects every unlocked field of these nine and compares the whole set, so a field that
        // unlocks too much fails the test as well as one that stays locked.
        for (const char *name : {"contractDate", "contractTotal", "contractLength", "contractPayDate", "contractDoctor",
                                 "contractEmailNoSend", "contractEmail", "contractSSID", "HKpays"}) {
            if (child<QWidget>(dialog, name)->isEnabled())
                on << QLatin1String(name);
        }
        enabled.sort();
        on.sort();
        QCOMPARE(on, enabled);
        // Unlocking must not recalculate the parts away: the six stored rows stay.
        QCOMPARE(dialog.schedule()->rowCount(), 6);
    }

    void cancelledContractIsShownOnly()
    {
        // A manager is used so that missing rights cannot be what disables the buttons.
        ContractsSetup setup(Data::User::DoctorLevel | Data::User::ManagerLevel);
        QVERIFY(setup.link.socket->isAuthorized());
        Data::Contract contract = setup.contracts(2).value(0);
        contract.setSMapValue(QStringLiteral("cancel"), QStringLiteral("true"));
        ContractsWidget dialog(patient(), contract, false);
        // The dialog is never shown, so isVisible() would be false whatever happened; isVisibleTo
        // asks whether the label would appear with its dialog.
        QVERIFY(child<QLabel>(dialog, "canceledLbl")->isVisibleTo(&dialog));
        for (const char *name : {"btnChange", "btnCancel", "btnDelete", "btnCancelContract", "btnCreate"})
            QVERIFY2(!child<QToolButton>(dialog, name)->isEnabled(), name);
    }

    void documentPlaceholders_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number and reference") << "[contractNum]/[refNo]" << "123/1232";
        // The texts are escaped before a newline becomes a break tag; in the other order the tag
        // itself would be shown as text.
        QTest::newRow("payor escaped") << "[contractName]|[contractText]" << "&lt;b&gt;Tõnu&lt;/b&gt;|a<br />b&amp;1232";
        // The same placeholder has two values. On its own it is 2100.00, as no discount is given
        // with a first payment of 30 %; inside the discount text it is 2100.00 less 10 %, 1890.00.
        // The discount text therefore has to be filled with its own value before the general one
        // is applied.
        QTest::newRow("discount total outside and inside")
            << "[contractDiscountTotal];[contractDiscountText]" << "2100.00;normal 1890.00 of 2100.00";
        // 30 % of 2100.00 is 630.00, which leaves 1470.00, or 735.00 for each of the two later
        // parts.
        QTest::newRow("first and rest") << "[firstPay]+[contractTotalMinusFirst] [firstProcent]% [secondPay]"
                                        << "630.00+1470.00 30.00% 735.00";
        QTest::newRow("bill dates") << "[firstBillDate],[secondBillDate],[secondBillNum]" << "01.03.2024,01.04.2024,H2";
        QTest::newRow("full schedule")
            << "[graafik]"
            << "<table border=\"0\"><tr><td width=\"20\"></td><td width=\"90\"><b>Kuupäev</b></td><td><b>Summa EUR</b></td></tr>"
               "<tr><td>1.</td><td>01.03.2024</td><td>630.00</td><td></td></tr>"
               "<tr><td>2.</td><td>01.04.2024</td><td>735.00</td><td>H2</td></tr>"
               "<tr><td>3.</td><td>01.05.2024</td><td>735.00</td><td></td></tr>"
               "<tr><td></td><td><b>Kokku:</b></td><td><b>2100.00</b></td></tr></table>";
        // Without the first payment the lines are numbered from 1 again and the total is 735.00 +
        // 735.00 = 1470.00, so neither can be taken over from the full table.
        QTest::newRow("schedule without the first")
            << "[graafikNotFirst]"
            << "<table border=\"0\"><tr><td width=\"20\"></td><td width=\"90\"><b>Kuupäev</b></td><td><b>Summa EUR</b></td></tr>"
               "<tr><td>1.</td><td>01.04.2024</td><td>735.00</td><td>H2</td></tr>"
               "<tr><td>2.</td><td>01.05.2024</td><td>735.00</td><td></td></tr>"
               "<tr><td></td><td><b>Kokku:</b></td><td><b>1470.00</b></td></tr></table>";
    }

    void documentPlaceholders()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, expected);
        ContractDocument::Inputs in;
        // Contract and patient share the number 123 here, so these rows do not tell from which of
        // the two the reference is made.
        in.contract.setContractId(123);
        in.contract.setPatientId(123);
        in.contract.setAmount(2100);
        in.contract.setFirstPay(30);
        in.contract.setPayorName(QStringLiteral("<b>Tõnu</b>"));
        // A later placeholder acts on text an earlier one inserted.
        in.contract.setSMapValue(QStringLiteral("cText"), QStringLiteral("a\nb&[refNo]"));
        in.contract.setSMapValue(QStringLiteral("discount"), QStringLiteral("10"));
        in.text1 = QStringLiteral("normal [contractDiscountTotal] of [contractTotal]");
        in.text2 = QStringLiteral("at once");
        // Date, amount and bill number of each payment, ready as text. Only the second has a bill,
        // so H2 in any other line would show a shifted row.
        in.schedule = {{"01.03.2024", "630.00", ""}, {"01.04.2024", "735.00", "H2"}, {"01.05.2024", "735.00", ""}};
        QCOMPARE(ContractDocument::compose({templateText}, in), expected);
    }

    // A break goes between two documents and none after the last, which would print an empty page.
    void documentsJoinedByPageBreaks()
    {
        ContractDocument::Inputs in;
        QCOMPARE(ContractDocument::compose({"a", "b"}, in),
                 QStringLiteral("a<p style=\"page-break-after: always;\"></p>b"));
    }

    void documentComposedUploadedAndStored()
    {
        ContractsSetup setup(Data::User::DoctorLevel);
        QVERIFY(setup.link.socket->isAuthorized());
        setup.link.server->run([](DevServer &server, Store &) {
            installContractTemplate(server);
        });
        OpenedFiles opened;
        ContractsWidget dialog(patient(), Data::Contract(), false);
        // A name with markup in it: it must reach the PDF as these very characters and not be
        // taken for an image.
        child<QLineEdit>(dialog, "contractName")->setText(QStringLiteral("<img src=x>"));
        // Selects the template by its title and not by its row, and cancels any question other
        // than the one for documents, so an unexpected window makes the test fail at the result
        // check.
        Questions::setAskWith([](QWidget *, const QString &, const QString &text, QWidget *extra, QMessageBox::StandardButtons) {
            auto *view = qobject_cast<QTableView *>(extra);
            if (text != QLatin1String("Vali dokumendid") || !view)
                return QMessageBox::Cancel;
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                if (view->model()->index(row, 2).data().toString() == QLatin1String("Maksegraafik"))
                    view->selectRow(row);
            }
            return QMessageBox::Ok;
        });
        // The hook is global and a failed QVERIFY leaves the function early, so the guard is what
        // keeps this answer out of the next test.
        const auto answered = qScopeGuard([] { Questions::setAskWith({}); });
        dialog.on_btnCreate_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QList<QPair<Data::Image, QByteArray>> filed;
        setup.link.server->run([&filed](DevServer &server, Store &) { filed = DocumentTemplates::of(server)->filed(); });
        QCOMPARE(filed.size(), 1);
        QCOMPARE(filed.first().first.typeId(), 5);
        QCOMPARE(filed.first().first.shortDesc(), QStringLiteral("Leping"));
        QCOMPARE(filed.first().first.param("format"), QByteArray("pdf"));
        QTemporaryFile pdf;
        QVERIFY(pdf.open());
        pdf.write(filed.first().second);
        // Closing writes the buffered bytes out; the reader opens the file by its name and would
        // otherwise miss them.
        pdf.close();
        const QString text = PdfReader::fromFile(pdf.fileName()).text(0);
        QVERIFY2(text.contains(QStringLiteral("Maksja: <img src=x>")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("2100.00")));
        // Stored with its document, and the document shown.
        const Data::Contract stored = setup.contracts(7).value(0);
        QVERIFY(stored.documentId() != 0);
        QCOMPARE(stored.documentId(), dialog.contract().documentId());
        QCOMPARE(opened.urls.size(), 1);
        QFile shown(opened.urls.first().toLocalFile());
        // The opened file is a patient's contract on disk, so the group and other users must have
        // no right to read it.
        QCOMPARE(shown.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(shown.open(QIODevice::ReadOnly));
        QCOMPARE(shown.readAll(), filed.first().second);
    }

    // The firm's own contract template, as the stand-in ships it: the PDF states what is owed,
    // the first payment and every instalment with its date.
    void demoTemplateStatesAmountAndSchedule()
    {
        ContractsSetup setup(Data::User::DoctorLevel);
        QVERIFY(setup.link.socket->isAuthorized());
        setup.link.server->run([](DevServer &server, Store &) {
            installImages(server);
            installDocuments(server);
            addDemoDocuments(server);
        });
        OpenedFiles opened;
        // No bill for the first payment now.
        BoxAnswers answers;
        answers.buttons << QMessageBox::No;
        ContractsWidget dialog(patient(), Data::Contract(), false);
        child<QComboBox>(dialog, "contractLength")->setCurrentText(QStringLiteral("3"));
        child<QComboBox>(dialog, "contractFirstPayment")->setCurrentText(QStringLiteral("10"));
        // 10 % of 2100.00 is 210.00; the remaining 1890.00 gives three parts of 630.00, the
        // figures looked for in the PDF below.
        QCOMPARE(column(dialog.schedule(), 2), (QStringList{"210.00", "630.00", "630.00", "630.00"}));
        Questions::setAskWith([](QWidget *, const QString &, const QString &, QWidget *extra, QMessageBox::StandardButtons) {
            auto *view = qobject_cast<QTableView *>(extra);
            for (int row = 0; view && row < view->model()->rowCount(); ++row) {
                if (view->model()->index(row, 2).data().toString() == QLatin1String("Raviteenuse leping"))
                    view->selectRow(row);
            }
            return QMessageBox::Ok;
        });
        const auto answered = qScopeGuard([] { Questions::setAskWith({}); });
        dialog.on_btnCreate_clicked();
        QList<QPair<Data::Image, QByteArray>> filed;
        setup.link.server->run([&filed](DevServer &server, Store &) { filed = DocumentTemplates::of(server)->filed(); });
        QCOMPARE(filed.size(), 1);
        const PdfReader pdf(filed.first().second);
        QVERIFY(pdf.isValid());
        QString text;
        for (int page = 0; page < pdf.pageCount(); ++page)
            text += pdf.text(page) + QLatin1Char(' ');
        // With ZUVELO_SHOTS set, the first page is saved there as a picture to look at; the
        // verdict does not depend on it.
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
            pdf.image(0).save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/contract-demo.png"));
        for (const QString &expected :
             {QStringLiteral("Lepingu summa: 2100.00 EUR"), QStringLiteral("Sissemakse: 210.00 EUR"),
              QStringLiteral("1890.00 EUR, mis tasutakse 3 kuu jooksul"), QStringLiteral("Jüri Saar")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
        // An unfilled placeholder would leave its bracket in the text, so no bracket may remain.
        QVERIFY2(!text.contains(QLatin1Char('[')), qPrintable(text));
        // The schedule as printed: each line a whole date and its amount, left to right.
        const QList<PdfWord> words = pdf.words(0);
        // True when right begins at or after the end of left and their centres lie less than half
        // a word height apart. All pairs are tried, because 630.00 is printed several times and
        // the first match may belong to another line.
        const auto onOneLine = [&words](const QString &left, const QString &right) {
            for (const PdfWord &first : words) {
                if (first.text != left)
                    continue;
                for (const PdfWord &second : words) {
                    if (second.text == right && second.box.left() >= first.box.right()
                        && qAbs(second.box.center().y() - first.box.center().y()) < first.box.height() / 2)
                        return true;
                }
            }
            return false;
        };
        const QList<QPair<QString, QString>> schedule{{"09.03.2024", "210.00"}, {"01.04.2024", "630.00"},
                                                      {"01.05.2024", "630.00"}, {"01.06.2024", "630.00"},
                                                      {"Kokku:", "2100.00"}};
        for (const auto &line : schedule)
            QVERIFY2(onOneLine(line.first, line.second), qPrintable(line.first + QLatin1Char(' ') + line.second + QStringLiteral(" in: ") + text));
    }

    // A contract made from a bill its payments already exceed owes no instalment: the first
    // payment settles the contract's sum, never a negative part after it.
    void billPaidBeyondItsSumOwesNoPart()
    {
        ContractsSetup setup(Data::User::DoctorLevel, QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
        QVERIFY(setup.link.socket->isAuthorized());
        Data::Contract contract;
        contract.setAmount(5.4);
        contract.setFirstPayAmount(25);
        contract.setContractDate(QDate(2026, 12, 18));
        // The bill id and number make this a contract from a bill. Of the 25 paid only the 5.40
        // owed is shown, on the contract date, and no instalment follows.
        contract.setSMapValue(QStringLiteral("billId"), QStringLiteral("41"));
        contract.setSMapValue(QStringLiteral("billNo"), QStringLiteral("A41"));
        ContractsWidget dialog(patient(), contract, true);
        QCOMPARE(column(dialog.schedule(), 2), QStringList{QStringLiteral("5.40")});
        QCOMPARE(column(dialog.schedule(), 1), QStringList{QStringLiteral("18.12.2026")});
    }

    // A first payment brought from a bill keeps its cents on screen and in the schedule.
    void firstPaymentFromABillKeepsItsCents()
    {
        ContractsSetup setup(Data::User::DoctorLevel);
        QVERIFY(setup.link.socket->isAuthorized());
        Data::Contract contract;
        contract.setAmount(15000);
        contract.setPeriod(3);
        // 15000.00 - 12345.67 leaves 2654.33. Three parts of 884.78 would be 2654.34, so the last
        // is 884.77; the paid amount itself is not touched by the rounding.
        contract.setFirstPayAmount(12345.67);
        contract.setContractDate(QDate(2024, 3, 1));
        contract.setSMapValue(QStringLiteral("billId"), QStringLiteral("41"));
        contract.setSMapValue(QStringLiteral("billNo"), QStringLiteral("A41"));
        ContractsWidget dialog(patient(), contract, true);
        QCOMPARE(child<QLineEdit>(dialog, "contractFirstPaymentAmount")->text(), QStringLiteral("12345.67"));
        QCOMPARE(column(dialog.schedule(), 2), (QStringList{"12345.67", "884.78", "884.78", "884.77"}));
    }

    // A contract document the server did not take is not linked: the user is told, the contract
    // keeps no document and the dialog stays open.
    void failedUploadLeavesNoDocument()
    {
        ContractsSetup setup(Data::User::DoctorLevel);
        QVERIFY(setup.link.socket->isAuthorized());
        setup.link.server->run([](DevServer &server, Store &) {
            installContractTemplate(server);
            // The installed handler is taken out and wrapped: action 8 is answered as failed,
            // every other image request still goes to it. The template has to be installed first,
            // so that there is a handler to wrap.
            const DevServer::Handler images = server.takeOver(Data::ImageType);
            server.setHandler(Data::ImageType, [&server, images](ServerSession *session, const Data::Request &request) {
                if (request.action() == 8)
                    return server.answer(session, answerTo(request, Data::StatusFailed));
                images(session, request);
            });
        });
        OpenedFiles opened;
        BoxAnswers answers;
        Questions::setAskWith([](QWidget *, const QString &, const QString &, QWidget *extra, QMessageBox::StandardButtons) {
            if (auto *view = qobject_cast<QTableView *>(extra))
                view->selectRow(0);
            return QMessageBox::Ok;
        });
        const auto answered = qScopeGuard([] { Questions::setAskWith({}); });
        ContractsWidget dialog(patient(), Data::Contract(), false);
        dialog.on_btnCreate_clicked();
        QCOMPARE(answers.texts, QStringList{QStringLiteral("Dokumendi üleslaadimine ebaõnnestus")});
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Zuvelo")});
        // The contract is saved before its document is sent, so it has a number although the
        // upload failed.
        QVERIFY(dialog.contract().contractId() != 0);
        QCOMPARE(dialog.contract().documentId(), 0u);
        QCOMPARE(setup.contracts(7).value(0).documentId(), 0u);
        QVERIFY(opened.urls.isEmpty());
        QVERIFY(dialog.result() != int(QDialog::Accepted));
        QVERIFY(!child<QToolButton>(dialog, "btnShow")->isEnabled());
    }

    // The contract carries the bill number prefix only where the firm asks for it.
    void prefixOnlyWhenTheFirmAsks_data()
    {
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<QString>("stored");
        QTest::newRow("asked") << true << QStringLiteral("2024");
        QTest::newRow("not asked") << false << QString();
    }

    void prefixOnlyWhenTheFirmAsks()
    {
        QFETCH(bool, prefix);
        QFETCH(QString, stored);
        ContractsSetup setup(Data::User::DoctorLevel);
        QVERIFY(setup.link.socket->isAuthorized());
        {
            QMutexLocker lock(&setup.link.host.mutex);
            setup.link.host.serverValues.insert("Contract/prefix", prefix);
            // This is on in both cases, so only Contract/prefix can make the difference between
            // 2024 and an empty prefix.
            setup.link.host.serverValues.insert("Bills/prefix4", true);
        }
        ContractsWidget dialog(patient(), Data::Contract(), false);
        child<QComboBox>(dialog, "contractLength")->setCurrentIndex(2);
        dialog.save_clicked(false);
        QVERIFY(dialog.contract().contractId() != 0);
        QCOMPARE(setup.contracts(7).value(0).bCPref(), stored);
        QCOMPARE(setup.contracts(7).value(0).bCPref().isEmpty(), !prefix);
    }

    void partLinkedWithABill()
    {
        ContractsSetup setup(Data::User::DoctorLevel | Data::User::ManagerLevel);
        QVERIFY(setup.link.socket->isAuthorized());
        setup.link.server->run([](DevServer &server, Store &) {
            installBills(server);
            BillBook &book = *BillBook::of(server);
            // Starts from a copy of bill 10 and gives it its own id and number, so the book gains
            // a bill. Its owner is set to patient 1, whose contract is opened below.
            Data::Bill bill = book.bill(10);
            bill.setBillId(60);
            bill.setBillNo("6060");
            bill.setPayor(Data::Bill::PatientPayor);
            bill.setBillStarted(contractsServerNow.date());
            bill.setBillClosed(QDate());
            // The list of bills shows this as 120.00, with 30.00 paid and 120.00 - 30.00 = 90.00
            // left.
            bill.setBillPatientPaid(120);
            Data::StringMap parameters = bill.parameters();
            parameters.insert(QStringLiteral("paid"), QStringLiteral("20"));
            bill.setParameters(parameters);
            Data::Patient owner = bill.patient();
            owner.setCommonId(1);
            bill.setPatient(owner);
            book.put(bill);
        });
        const Data::Contract demo = setup.contracts(1).value(0);
        Data::Patient first = patient();
        first.setCommonId(1);
        ContractsWidget dialog(first, demo, false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QStringList shown;
        QTimer answer;
        // The context menu blocks in its own event loop, so a timer has to answer it from inside:
        // every 5 ms it looks for an open menu and presses Return on the first action.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                menu->setActiveAction(menu->actions().first());
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        });
        answer.start(5);
        Questions::setAskWith([&shown](QWidget *, const QString &, const QString &, QWidget *extra, QMessageBox::StandardButtons) {
            auto *table = qobject_cast<QTableWidget *>(extra);
            if (!table || table->objectName() != QLatin1String("bills"))
                return QMessageBox::Cancel;
            for (int row = 0; row < table->rowCount(); ++row) {
                // Found by the end of the number, so a prefix may stand before 6060; columns 3 to
                // 6 are noted for the check of what has been paid.
                if (table->item(row, 1)->text().endsWith(QLatin1String("6060"))) {
                    for (int c = 3; c <= 6; ++c)
                        shown << table->item(row, c)->text();
                    table->selectRow(row);
                }
            }
            return QMessageBox::Save;
        });
        const auto answered = qScopeGuard([] { Questions::setAskWith({}); });
        QTableView *view = child<QTableView>(dialog, "contractPaymentsView");
        // Row 2 is the third part. The signal is sent by hand, and menu, question and save all run
        // before emit returns, so the timer can be stopped right after.
        emit view->customContextMenuRequested(view->visualRect(dialog.schedule()->index(2, 1)).center());
        answer.stop();
        // The stand-in counts the payments it holds for the bill into "paid".
        QCOMPARE(shown, (QStringList{"", "120.00", "30.00", "90.00"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Only the chosen part was sent and linked.
        QTRY_COMPARE(setup.contracts(1).value(0).pList().at(2).billId(), 60u);
        const Data::BillPartList parts = setup.contracts(1).value(0).pList();
        // Part 0 keeps the bill 5 it had and part 1 stays free: linking one part must not reach
        // its neighbours.
        QCOMPARE(parts.at(1).billId(), 0u);
        QCOMPARE(parts.at(0).billId(), 5u);
        const Data::BillPartList sent = setup.link.server->pushedRecords(Data::BillPartListType).last().data().value<Data::BillPartList>();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().partId(), demo.pList().at(2).partId());
    }

    // A contract reaching back over a month bills every due part; a recent one only its first
    // payment; without a service code nothing is billed and the dialog stays open for a fix.
    void duePartsBilledThroughAHiddenEditor_data()
    {
        // Server time is 09.03.2024. dueRule is the firm's setting and dueDays the days it has to
        // give, with 0 for a rule that cannot be read; question, bills and warning are what a save
        // must then produce.
        QTest::addColumn<QDate>("signedOn");
        QTest::addColumn<QString>("caseCode");
        QTest::addColumn<QByteArray>("dueRule");
        QTest::addColumn<int>("dueDays");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("bills");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("clinicCode");
        const QString older = QStringLiteral("Kas soovite esimese sissemaksu ja varasemate kuude osamaksete kohta koostada ka arve?");
        const QString recent = QStringLiteral("Kas soovite esimese sissemaksu kohta koostada ka arve?");
        // Due by 09.03.2024 are 15.12., 01.01., 01.02. and 01.03., which makes four bills.
        QTest::newRow("months back") << QDate(2023, 12, 15) << "LEP1" << QByteArray("p7") << 7 << older << 4 << QString()
                                     << QString();
        // 01.03. is past as well, but the contract is under a month old, so just the payment of
        // 20.02. is billed.
        QTest::newRow("this month") << QDate(2024, 2, 20) << "LEP1" << QByteArray("k1") << 14 << recent << 1 << QString()
                                    << QString();
        QTest::newRow("days") << QDate(2024, 2, 20) << "LEP1" << QByteArray("30") << 30 << recent << 1 << QString() << QString();
        QTest::newRow("unreadable rule") << QDate(2024, 2, 20) << "LEP1" << QByteArray("x") << 0 << recent << 1 << QString()
                                         << QString();
        // Parts of the summer of 2011 were in books already exported; September's on are not.
        QTest::newRow("old books") << QDate(2011, 6, 15) << "LEP1" << QByteArray("p7") << 7 << older << 7 << QString()
                                   << QString();
        // The question is asked and answered with Yes before the missing code is noticed, so this
        // row expects both texts and no bill.
        QTest::newRow("no service code") << QDate(2023, 12, 15) << "" << QByteArray("p7") << 7 << older << 0
                                         << QStringLiteral("Teenuse kood on sisestamata!") << QString();
        // The issuing clinic's own code wins over the firm's.
        QTest::newRow("the clinic's code") << QDate(2024, 2, 20) << "LEP1" << QByteArray("p7") << 7 << recent << 1 << QString()
                                           << QStringLiteral("LEP2");
    }

    void duePartsBilledThroughAHiddenEditor()
    {
        QFETCH(QDate, signedOn);
        QFETCH(QString, caseCode);
        QFETCH(QByteArray, dueRule);
        QFETCH(int, dueDays);
        QFETCH(QString, question);
        QFETCH(int, bills);
        QFETCH(QString, warning);
        QFETCH(QString, clinicCode);
        ContractsSetup setup(Data::User::DoctorLevel | Data::User::ManagerLevel);
        QVERIFY(setup.link.socket->isAuthorized());
        ModelFixture::billEditorTables();
        setup.link.server->run([](DevServer &server, Store &store) {
            installPatients(server);
            seedDemoPatients(store);
            installBillEditorData(server);
            installBills(server);
        });
        setup.link.host.serverValues.insert("Bills/caseCode", caseCode);
        setup.link.host.serverValues.insert("Bills/dueDate", dueRule);
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS PriceList (code TEXT, deleted INT, name TEXT, cat INT, "
                                          "subCat INT, type INT, sideCount INT)")));
        // The service code is looked up here: the bill row has to carry this name as its
        // description. LEP2 has another name, so the checks can tell which code was used.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO PriceList VALUES ('LEP1', 0, 'Lepingu osamakse', 9, 1, 1, 0)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO PriceList VALUES ('LEP2', 0, 'Kliiniku osamakse', 9, 1, 1, 0)")));
        // The bills are issued by the firm, whose record may name a code of its own.
        Data::Clinic firm(1, QStringLiteral("Demo Hambaravi OÜ"), "L-1", 0);
        // The parameter is set only when the test row names a code, so the other rows run with a
        // firm that has none and fall back on Bills/caseCode.
        if (!clinicCode.isEmpty())
            firm.setParameter(QStringLiteral("CaseCode"), clinicCode);
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{firm}));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS PriceListVisitTypes (code TEXT, visitTypeID TEXT)")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS visitTypes (code TEXT, desc1 TEXT)")));
        // A static setting of BillDialog, so it outlasts this dialog; the last line of the test
        // sets 30000 again.
        BillDialog::setPatientWaitTimeout(5000);
        // A patient the server knows: the editor loads the patient's whole record.
        Data::Patient payer = patient();
        payer.setCommonId(1);
        ContractsWidget dialog(payer, Data::Contract(), false);
        child<QDateEdit>(dialog, "contractDate")->setDate(signedOn);
        child<QComboBox>(dialog, "contractLength")->setCurrentIndex(5);
        child<QComboBox>(dialog, "contractFirstPayment")->setCurrentIndex(2);
        dialog.reCalc();
        // Noted before the save, so the bills are compared with what the user saw and not with
        // what the save left in the table.
        const QStringList dates = column(dialog.schedule(), 1);
        const QStringList amounts = column(dialog.schedule(), 2);
        BoxAnswers answers;
        answers.buttons << QMessageBox::Yes << QMessageBox::Ok;
        dialog.save_clicked(false);
        // value(1) is an empty text when no second window came, which is just what rows without a
        // warning expect. The queued Ok then stays unused.
        QCOMPARE(answers.texts.value(0), question);
        QCOMPARE(answers.texts.value(1), warning);
        // The contract is stored whatever the billing did; only a finished save locks the form.
        QVERIFY(dialog.contract().contractId() != 0);
        QCOMPARE(child<QToolButton>(dialog, "btnSave")->isEnabled(), !warning.isEmpty());

        Data::BillList made;
        setup.link.server->run([&made](DevServer &server, Store &) {
            // Only bills that name a contract are counted, which keeps the seeded ones out.
            for (const Data::Bill &bill : BillBook::of(server)->bills())
                if (bill.parameter(QStringLiteral("contractId")).toUInt() != 0)
                    made << bill;
        });
        QCOMPARE(made.size(), bills);
        for (int i = 0; i < made.size(); ++i) {
            const Data::Bill &bill = made.at(i);
            // Bill i is matched with row i of the schedule, so the bills must be made in date
            // order. With p7, the part of 15.12.2023 is payable by 22.12.2023.
            const QDate paid = QDate::fromString(dates.at(i), QStringLiteral("dd.MM.yyyy"));
            QCOMPARE(bill.parameter(QStringLiteral("contractId")).toUInt(), dialog.contract().contractId());
            QCOMPARE(bill.billStarted(), paid);
            QCOMPARE(bill.payDate(), paid.addDays(dueDays));
            // For the contract of 15.06.2011 the parts of June, July and August count as exported;
            // from 01.09.2011 on they do not.
            QCOMPARE(bill.exported(), paid < QDate(2011, 9, 1));
            QCOMPARE(bill.rows().size(), 1);
            QCOMPARE(bill.rows().first().serviceCode(), clinicCode.isEmpty() ? QByteArray("LEP1") : clinicCode.toLatin1());
            QCOMPARE(bill.rows().first().serviceDesc(),
                     clinicCode.isEmpty() ? QStringLiteral("Lepingu osamakse") : QStringLiteral("Kliiniku osamakse"));
            QCOMPARE(QString::number(bill.rows().first().price(), 'f', 2), amounts.at(i));
            QCOMPARE(dialog.contract().pList().at(i).billId(), bill.billId());
        }
        // The server links each billed part as it hears of it.
        const auto billedOnServer = [&setup, &dialog] {
            int count = 0;
            for (const Data::Contract &contract : setup.contracts(1)) {
                // Patient 1 also has the seeded contract with a billed part, which would be
                // counted in without this check.
                if (contract.contractId() != dialog.contract().contractId())
                    continue;
                for (const Data::BillPart &part : contract.pList())
                    count += part.billId() != 0 ? 1 : 0;
            }
            return count;
        };
        QTRY_COMPARE(billedOnServer(), bills);
        BillDialog::setPatientWaitTimeout(30000);
    }

    void savedReadBackAndDeletionRefused()
    {
        ContractsSetup setup(Data::User::DoctorLevel);
        QVERIFY(setup.link.socket->isAuthorized());
        ContractsWidget dialog(patient(), Data::Contract(), false);
        child<QComboBox>(dialog, "contractLength")->setCurrentIndex(2);
        QCOMPARE(column(dialog.schedule(), 2), (QStringList{"0.00", "700.00", "700.00", "700.00"}));
        BoxAnswers answers;
        // Required fields first: the personal code before the e-mail.
        const QString code = child<QLineEdit>(dialog, "contractSSID")->text();
        child<QLineEdit>(dialog, "contractSSID")->clear();
        child<QLineEdit>(dialog, "contractEmail")->clear();
        answers.buttons << QMessageBox::Ok << QMessageBox::Ok;
        // Both fields are empty, but one notice comes per save: the first stops at the code, the
        // second at the e-mail once the code is back.
        dialog.save_clicked(false);
        child<QLineEdit>(dialog, "contractSSID")->setText(code);
        dialog.save_clicked(false);
        QCOMPARE(answers.texts, (QStringList{"Isikukood on kohustuslik", "E-mail on kohustuslik"}));
        child<QLineEdit>(dialog, "contractEmail")->setText(QStringLiteral("juri@example.ee"));
        dialog.save_clicked(false);
        QVERIFY(dialog.contract().contractId() != 0);
        QVERIFY(!child<QToolButton>(dialog, "btnSave")->isEnabled());

        const Data::Contract stored = setup.contracts(7).value(0);
        QCOMPARE(stored.contractId(), dialog.contract().contractId());
        QCOMPARE(stored.pList().size(), 4);
        QCOMPARE(stored.pList().at(1).payAmount(), 700.0);
        QCOMPARE(stored.sMapValue(QStringLiteral("cEmail")), QStringLiteral("juri@example.ee"));

        ContractsWidget reopened(patient(), stored, false);
        // The first column shows the stored part ids, so the table was filled from the saved parts
        // and not calculated anew.
        QCOMPARE(column(reopened.schedule(), 0).at(1), QString::number(stored.pList().at(1).partId()));
        // Without the manager's flag the server keeps the contract.
        answers.buttons << QMessageBox::Yes << QMessageBox::Ok;
        // Called directly, because the button is disabled without the manager bit and a click
        // would send nothing; this way the server has to refuse by itself.
        reopened.on_btnDelete_clicked();
        QCOMPARE(answers.texts.mid(2), (QStringList{"Oled kindel, et soovid selle lepingu kustutada?",
                                            "Lepingu salvestamine ebaõnnestus!\nPalun proovige uuesti."}));
        QCOMPARE(setup.contracts(7).size(), 1);
    }
};

QTEST_MAIN(ContractsWidgetTest)
#include "tst_contractswidget.moc"
