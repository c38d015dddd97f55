// The manager's price-list page: the lists shown by specialty mode, versions, VAT choices, the
// CSV file, the decree link, the unsaved-changes question and the save's round trip through the
// stand-in (closing only when the server's list shows every pushed code).

#include "client/src/bills/pricelistmodel.h"
#include "client/src/kit/userfiles.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/createtables.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/print/print.h"
#include "client/src/reports/managerreports.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "devserver/codetables.h"
#include "tests/bills/pricefixture.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QDir>
#include <QtTest>

namespace {

Data::Clinic priceClinic(quint32 id, const QString &name)
{
    Data::Clinic clinic;
    clinic.setId(id);
    clinic.setName(name);
    return clinic;
}

// Two versions; a Fund group with a name holding ";", codes of kinds 1, 4, 5, a firm code and goods.
void seedPrices()
{
    PriceFixture::createTables();
    PriceFixture::master(1, QDate(2025, 1, 1), QStringLiteral("1.0"));
    PriceFixture::master(2, QDate(2026, 1, 1), QStringLiteral("1.1"));
    QSqlQuery link;
    // QVERIFY in a helper returns from the helper alone, so a failed update is recorded but the
    // calling test goes on.
    QVERIFY(link.exec(QStringLiteral("UPDATE PriceListMaster SET link = 'https://www.riigiteataja.ee/akt/1' WHERE id = 1")));
    // The second version gets a link that is not a web address; decreeLink expects it to be
    // refused.
    QVERIFY(link.exec(QStringLiteral("UPDATE PriceListMaster SET link = 'file:///etc/passwd' WHERE id = 2")));
    // A row with the code "0" is the heading of a group: the following codes of its kind are shown
    // beneath it, and its own code is not shown.
    PriceFixture::code(1, 2, 0, QStringLiteral("0"), QStringLiteral("Ravi"), 0, QString(), 0, 1);
    PriceFixture::code(1, 2, 0, QStringLiteral("7010"), QStringLiteral("Plomm"), 0, QString(), 0, 2);
    PriceFixture::code(4, 0, 0, QStringLiteral("0"), QStringLiteral("Kirurgia"), 0, QString(), 0, 3);
    PriceFixture::code(4, 0, 0, QStringLiteral("4001"), QStringLiteral("Ekstraktsioon"), 0, QString(), 0, 4);
    PriceFixture::code(5, 0, 0, QStringLiteral("0"), QStringLiteral("Üldine"), 0, QString(), 0, 5);
    // The semicolon in the name is also the separator of the CSV file, so this name must come out
    // in quotes.
    PriceFixture::code(5, 0, 0, QStringLiteral("9001"), QStringLiteral("Konsultatsioon; kordus"), 0, QString(), 0, 6);
    // Clinic 0 holds the Fund's price, shown under "TK hind", and clinic 5 is Tartu. The company
    // has no price for 9001, so its cell stays empty.
    PriceFixture::price(1, QStringLiteral("9001"), 0, 12.5);
    PriceFixture::price(1, QStringLiteral("9001"), 5, 20);
    // The same code costs 12.50 in version 1 and 14 in version 2, so the shown price tells which
    // version a list was built from.
    PriceFixture::price(2, QStringLiteral("9001"), 0, 14);
    PriceFixture::price(2, QStringLiteral("7010"), 0, 45);
    PriceFixture::code(20, 0, 0, QStringLiteral("A10"), QStringLiteral("Hambahari"), 0, QString(), 0, 7);
    // Goods are priced under master 0, apart from the versions, which is why a version change need
    // not touch their list.
    PriceFixture::price(0, QStringLiteral("A10"), 1, 3.5, 0.22);
}

QTabWidget *priceTabs(ManagerDialog &window)
{
    return window.findChild<QTabWidget *>(QStringLiteral("tabWidgetPrice"));
}

// Hidden tabs would still be counted here, so a page is missing from the result only if it was
// really taken out of the tab widget.
QStringList tabTexts(ManagerDialog &window)
{
    QStringList texts;
    for (int i = 0; i < priceTabs(window)->count(); ++i)
        texts << priceTabs(window)->tabText(i);
    return texts;
}

// Finds by type and object name, and gives null when either does not match. The callers do not
// check, so the names must follow the dialog's form.
template <class W>
W *child(ManagerDialog &window, const char *name)
{
    return window.findChild<W *>(QLatin1String(name));
}

// Goes through the button like a user, so the dialog's question about unsaved changes can come up
// here as well.
void showPricePage(ManagerDialog &window)
{
    child<QAbstractButton>(window, "buttonPriceList")->click();
}

// Chooses the page by its widget, not its position, because specialty mode removes pages and so
// shifts the positions.
void showPriceTab(ManagerDialog &window, const char *page)
{
    priceTabs(window)->setCurrentWidget(child<QWidget>(window, page));
}

// The first row of a view whose column 1 shows the code, searched two levels deep.
QModelIndex codeRow(QAbstractItemModel *model, const QString &code)
{
    // The index returned is in column 0 whichever level the row is on; callers move to a price
    // with siblingAtColumn. If the code is not found the index is invalid.
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex group = model->index(r, 0);
        if (model->index(r, 1).data().toString() == code)
            return group;
        for (int k = 0; k < model->rowCount(group); ++k) {
            if (model->index(k, 1, group).data().toString() == code)
                return model->index(k, 0, group);
        }
    }
    return QModelIndex();
}

// The price columns depend on the clinics loaded, so a column is found by its exact header text;
// -1 means there is none.
int clinicColumn(QAbstractItemModel *model, const QString &name)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == name)
            return c;
    }
    return -1;
}

// The texts of the price page's own messages (the document list's failure aside).
QStringList priceMessages(const RecordingNotifier &notifier)
{
    QStringList texts;
    for (const RecordingNotifier::Box &box : notifier.boxes) {
        if (box.title != QStringLiteral("Dokumendid"))
            texts << box.text;
    }
    return texts;
}

// Replaces the dialog's questions with a recorder that answers at once, so no test stops at a
// modal box. In the tests it is declared before the window and so outlives it.
struct PriceWindowFixture
{
    ReportsFixture reports;
    RecordingNotifier notifier;
    QList<QString> questions;
    // Read when a question is asked, so a test may change the answer after the fixture is built,
    // as saveRoundTrip does.
    QMessageBox::StandardButton answer = QMessageBox::No;

    PriceWindowFixture()
    {
        // The handler holds a pointer to this fixture, so it must not stay installed after the
        // fixture is gone.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            questions << text;
            return answer;
        });
        ManagerDialog::setPriceRefreshTimeout(5000);
    }
    // Both settings are global. Putting them back in the destructor also covers a test that a
    // failed check ends early.
    ~PriceWindowFixture()
    {
        Questions::setAsk(nullptr);
        ManagerDialog::setPriceRefreshTimeout(30000);
    }
    void offline()
    {
        // Must come before the dialog is built, which fills its version list from these tables.
        reports.offline();
        seedPrices();
        ClinicListModel::setClinics(QVariant::fromValue(
            Data::ClinicList{priceClinic(1, QStringLiteral("Firma")), priceClinic(5, QStringLiteral("Tartu"))}));
    }
};

} // namespace

class TestManagerPriceList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // Specialty mode keeps only the general Fund list, firm codes and goods (surgery with its
    // setting), and keeps them through version changes.
    void pagesBySpecialty_data()
    {
        QTest::addColumn<bool>("specialties");
        QTest::addColumn<bool>("surgery");
        QTest::addColumn<QStringList>("tabs");
        // The names stand in tab order, since the test compares the whole list and not just which
        // pages exist.
        const QStringList all{QStringLiteral("Hambaravi"), QStringLiteral("Hambaproteesid"), QStringLiteral("Ortodontia"),
                              QStringLiteral("Näo- ja lõualuukirurgia"), QStringLiteral("TK üldine"),
                              QStringLiteral("Firma koodid"), QStringLiteral("Kaubad")};
        QTest::newRow("all") << false << false << all;
        QTest::newRow("specialties")
            << true << false << QStringList{QStringLiteral("TK üldine"), QStringLiteral("Firma koodid"), QStringLiteral("Kaubad")};
        QTest::newRow("specialties with surgery")
            << true << true
            << QStringList{QStringLiteral("Näo- ja lõualuukirurgia"), QStringLiteral("TK üldine"),
                           QStringLiteral("Firma koodid"), QStringLiteral("Kaubad")};
    }
    void pagesBySpecialty()
    {
        QFETCH(bool, specialties);
        QFETCH(bool, surgery);
        QFETCH(QStringList, tabs);
        PriceWindowFixture f;
        f.offline();
        // Set before the window is created, because the tabs are compared straight after
        // construction.
        f.reports.host.set("Specialtys/enabled", specialties);
        f.reports.host.set("Specialtys/NLKirurgia", surgery);
        ManagerDialog window;
        QCOMPARE(tabTexts(window), tabs);
        auto *versions = child<QComboBox>(window, "priceDate");
        QCOMPARE(versions->count(), 2);
        // Goes to the second version and back, so the lists are rebuilt twice; the removed pages
        // must not return.
        versions->setCurrentIndex(1);
        versions->setCurrentIndex(0);
        QCOMPARE(tabTexts(window), tabs);
        // The shown page's own title and view, whatever its position.
        showPriceTab(window, "tab_2");
        // The general list is at position 4 with all pages, 0 in specialty mode and 1 with surgery
        // added, so a title chosen by position would be wrong in some rows.
        QCOMPARE(window.shownPriceTitle(), QStringLiteral("Hinnakiri - TK üldine"));
        QCOMPARE(window.shownPriceView(), child<QTreeView>(window, "treeType5"));
        // The view itself still exists in specialty mode, but its list is not built, so it has no
        // model.
        QCOMPARE(child<QTreeView>(window, "treeType1")->model() != nullptr, !specialties);
    }

    void vatChoices()
    {
        QObject owner;
        QAbstractItemModel *model = ManagerDialog::vatRateModel(&owner);
        QCOMPARE(model->rowCount(), 4);
        // The text shows a percentage while the user role holds the fraction used for reckoning:
        // "22" goes with 0.22.
        const QStringList shown{QStringLiteral("0"), QStringLiteral("9"), QStringLiteral("22"), QStringLiteral("24")};
        const QList<double> rates{0, 0.09, 0.22, 0.24};
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(model->index(r, 0).data().toString(), shown.at(r));
            QCOMPARE(model->index(r, 0).data(Qt::UserRole).toDouble(), rates.at(r));
        }
    }

    // The version shown again changes nothing; another rebuilds the Fund lists with its prices
    // and keeps the firm-code and goods lists.
    void versionChange()
    {
        PriceWindowFixture f;
        f.offline();
        ManagerDialog window;
        QTreeView *general = child<QTreeView>(window, "treeType5");
        // Kept to compare identity: the same pointer means the list was not rebuilt. It is not
        // used for reading once the version has changed, as the old model may be gone by then.
        QAbstractItemModel *first = general->model();
        QAbstractItemModel *goods = child<QTreeView>(window, "goodsTree")->model();
        QCOMPARE(window.priceVersion(), quint8(1));
        QCOMPARE(child<QLineEdit>(window, "priceCoef")->text(), QStringLiteral("1.0"));
        QCOMPARE(codeRow(first, QStringLiteral("9001")).siblingAtColumn(2).data().toString(), QStringLiteral("12,50"));

        // Called directly, because setting the combo box to the index it already has would send no
        // signal.
        window.on_priceDate_currentIndexChanged(0);
        QCOMPARE(general->model(), first);

        // This time the index really changes, so the combo box's signal runs the slot.
        child<QComboBox>(window, "priceDate")->setCurrentIndex(1);
        QCOMPARE(window.priceVersion(), quint8(2));
        QCOMPARE(child<QLineEdit>(window, "priceCoef")->text(), QStringLiteral("1.1"));
        QVERIFY(general->model() != first);
        QCOMPARE(codeRow(general->model(), QStringLiteral("9001")).siblingAtColumn(2).data().toString(),
                 QStringLiteral("14,00"));
        // The goods view keeps the very same model, not an equal new one.
        QCOMPARE(child<QTreeView>(window, "goodsTree")->model(), goods);
    }

    // The list's own layout: title, titles, groups and TAB-indented codes; cells quoted like the
    // shared writer's; the dialog proposes "list.csv" and keeps the chosen path.
    void csvFile()
    {
        PriceWindowFixture f;
        f.offline();
        ManagerDialog window;
        showPricePage(window);
        showPriceTab(window, "tab_2");
        QString proposed;
        ModalDialogs::Handlers dialogs;
        // Notes the path the dialog offers and answers with another, so the proposal and the
        // choice can be checked apart.
        dialogs.saveFileName = [&](QWidget *, const QString &, const QString &path, const QString &) {
            proposed = path;
            return QStringLiteral("/tmp/hinnakiri.csv");
        };
        ModalDialogs::install(dialogs);
        QByteArray written;
        // Hands out an opened buffer in place of a file, so the text lands in "written" and
        // nothing is created on disk.
        ManagerReports::setDeviceOpener([&](const QString &) -> std::unique_ptr<QIODevice> {
            auto buffer = std::make_unique<QBuffer>(&written);
            buffer->open(QIODevice::WriteOnly);
            return buffer;
        });
        window.on_savePriceListCSV_clicked();
        // The handlers refer to local variables of this test, so they are removed as soon as the
        // slot has returned.
        ModalDialogs::install({});
        ManagerReports::setDeviceOpener(nullptr);

        // Its own name, in the user's documents while no file was saved.
        QCOMPARE(proposed, QDir(UserFiles::startFolder(QString())).filePath(QStringLiteral("list.csv")));
        // The user's choice is remembered, not the proposed name.
        QCOMPARE(f.reports.host.levels[2].value("Reports/saveFile").toString(), QStringLiteral("/tmp/hinnakiri.csv"));
        // A cell is followed by a semicolon even at the end of a line, so five columns give five
        // of them. For 9001 that is the name, the code, 12,50 from the Fund, nothing for the
        // company and 20,00 for Tartu. The TAB stands outside the quotes.
        const QByteArray expected = "\xEF\xBB\xBF"
                                    "Hinnakiri - TK üldine\n"
                                    "Nimetus;Kood;TK hind;Firma;Tartu;\n"
                                    "Üldine;;;;;\n"
                                    "\t\"Konsultatsioon; kordus\";9001;12,50;;20,00;\n";
        QCOMPARE(QString::fromUtf8(written), QString::fromUtf8(expected));

        // A file that could not be written is told of, and the next dialog still starts from the
        // last one that was.
        RecordingNotifier notifier;
        dialogs.saveFileName = [](QWidget *, const QString &, const QString &, const QString &) {
            return QStringLiteral("/tmp/lukus.csv");
        };
        ModalDialogs::install(dialogs);
        // A null device stands for a file that could not be opened.
        ManagerReports::setDeviceOpener([](const QString &) -> std::unique_ptr<QIODevice> { return nullptr; });
        window.on_savePriceListCSV_clicked();
        ModalDialogs::install({});
        ManagerReports::setDeviceOpener(nullptr);
        // Counted in the notifier made just above, so boxes shown earlier in this test are not
        // included.
        QCOMPARE(notifier.boxes.size(), 1);
        // A failed write must not replace the remembered path with "/tmp/lukus.csv".
        QCOMPARE(f.reports.host.levels[2].value("Reports/saveFile").toString(), QStringLiteral("/tmp/hinnakiri.csv"));
    }

    // The list goes across the page when more than two clinics give it columns; its PDF always does.
    void printedAcrossThePage_data()
    {
        QTest::addColumn<int>("clinics");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("two clinics, printed") << 2 << false << false;
        QTest::newRow("two clinics, PDF") << 2 << true << true;
        // Two clinics still fit upright; the third is the first to turn the printed page.
        QTest::newRow("three clinics, printed") << 3 << false << true;
    }

    void printedAcrossThePage()
    {
        QFETCH(int, clinics);
        QFETCH(bool, pdf);
        QFETCH(bool, landscape);
        PriceWindowFixture f;
        f.offline();
        // The company's row aside.
        Data::ClinicList list{priceClinic(1, QStringLiteral("Firma"))};
        // Gives the clinics the ids 5, 6 and 7 in turn, after the company's own entry with id 1.
        for (int i = 0; i < clinics; ++i)
            list << priceClinic(quint32(5 + i), QStringLiteral("Kliinik %1").arg(i + 1));
        ClinicListModel::setClinics(QVariant::fromValue(list));
        // The model leaves the company out: with two clinics the list has three entries and the
        // model two rows.
        QCOMPARE(Model::instance()->clinicListModel()->rowCount(), clinics);
        ManagerDialog window;
        showPricePage(window);
        showPriceTab(window, "tab_2");
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hinnakiri.pdf"));
        ModalDialogs::Handlers dialogs;
        dialogs.saveFileName = [path](QWidget *, const QString &, const QString &, const QString &) { return path; };
        // The workstation's printer writes its pages into the same file.
        dialogs.printerNames = [] { return QStringList{QStringLiteral("Kontor")}; };
        // Turns the print job into a PDF at the same path, so the printed and the PDF case can
        // both be judged by reading one file.
        dialogs.usePrinter = [path](QPrinter *printer, const QString &) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            return true;
        };
        ModalDialogs::install(dialogs);
        Print print;
        if (pdf)
            window.on_savePriceListPDF_clicked();
        else
            window.on_printPriceList_clicked();
        ModalDialogs::install({});
        // Captures the width and height of the first page box in the file. An upright A4 page is
        // about 595 by 842 points, and lying down the two change places.
        static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The document's title is UTF-16: the bytes are read past its zeros.
        const QByteArray bytes = file.readAll();
        const QRegularExpressionMatch page = mediaBox.match(QString::fromLatin1(bytes.constData(), bytes.size()));
        QVERIFY(page.hasMatch());
        // Wider than high means landscape.
        QCOMPARE(page.captured(1).toDouble() > page.captured(2).toDouble(), landscape);
    }

    // Hidden columns stay out of the child rows as well.
    void csvLeavesHiddenColumnsOut()
    {
        PriceWindowFixture f;
        f.offline();
        ManagerDialog window;
        showPricePage(window);
        showPriceTab(window, "tab_2");
        // Column 2 is the Fund's price, "TK hind".
        child<QTreeView>(window, "treeType5")->setColumnHidden(2, true);
        const QString text = QString::fromUtf8(window.priceListCsv());
        QCOMPARE(text.section(QLatin1Char('\n'), 1, 1), QStringLiteral("Nimetus;Kood;Firma;Tartu;"));
        // The 12,50 is gone while the company's empty cell remains, so the values still stand
        // under their own titles.
        QCOMPARE(text.section(QLatin1Char('\n'), 3, 3), QStringLiteral("\t\"Konsultatsioon; kordus\";9001;;20,00;"));
    }

    // Only web addresses open; anything else is refused with a message.
    void decreeLink()
    {
        PriceWindowFixture f;
        f.offline();
        // Static so that the opener below can reach it without capturing anything; it is cleared
        // because it would keep its content between runs.
        static QList<QUrl> opened;
        opened.clear();
        UrlHandler::setDesktopOpener([](const QUrl &url) {
            opened << url;
            return true;
        });
        ManagerDialog window;
        showPricePage(window);
        window.on_priceSignLink_clicked();
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://www.riigiteataja.ee/akt/1"))});
        child<QComboBox>(window, "priceDate")->setCurrentIndex(1);
        window.on_priceSignLink_clicked();
        UrlHandler::setDesktopOpener(nullptr);
        // Still one after the second click: the refused link never reached the opener.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(priceMessages(f.notifier), QStringList{QStringLiteral("Link peab algama http:// või https://")});
    }

    // An edit enables the save; leaving the page asks; No with a refetch that fails keeps the
    // changes, the button and says so, and the next switch asks again.
    void unsavedQuestionWithoutLink()
    {
        PriceWindowFixture f;
        f.offline();
        ManagerDialog window;
        showPricePage(window);
        QAbstractItemModel *model = child<QTreeView>(window, "treeType5")->model();
        const QModelIndex code = codeRow(model, QStringLiteral("9001"));
        // Writes to the model as the view's editor would, with the price as comma text.
        QVERIFY(model->setData(code.siblingAtColumn(clinicColumn(model, QStringLiteral("Tartu"))), QStringLiteral("22,50")));
        auto *save = child<QAbstractButton>(window, "buttonSavePrices");
        QVERIFY(save->isEnabled());

        // The fixture's default answer is No, so this means dropping the changes and fetching the
        // list again, which cannot work offline.
        child<QAbstractButton>(window, "buttonGeneral")->click();
        QCOMPARE(f.questions, QStringList{QStringLiteral("Hinnakirja on muudetud.\nKas soovite muudatused salvestada?")});
        QVERIFY(save->isEnabled());
        QCOMPARE(priceMessages(f.notifier), QStringList{QStringLiteral("Hinnakirja laadimine ebaõnnestus, muudatused on alles.")});
        // The edited code is still marked as changed in the table, so a later save would include
        // it.
        QSqlQuery marked(QStringLiteral("SELECT count(*) FROM PriceList WHERE itemChanged = 1"));
        QVERIFY(marked.next());
        QCOMPARE(marked.value(0).toInt(), 1);
        // The changes are still there, so another switch of page has to ask again.
        showPricePage(window);
        QCOMPARE(f.questions.size(), 2);
    }

    // A manager's change is pushed, comes back in the refresh and the window closes; the next
    // session's list shows it. A user the server does not let change prices is told which codes
    // did not arrive, and the window stays.
    void saveRoundTrip_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("stored");
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << true;
        QTest::newRow("no right") << qint32(Data::User::DoctorLevel) << false;
    }
    void saveRoundTrip()
    {
        QFETCH(qint32, level);
        QFETCH(bool, stored);
        PriceWindowFixture f;
        // The level is that of the signed-in user, and it alone decides between the two outcomes:
        // the edit and the save are the same in both rows.
        QVERIFY(f.reports.signIn(QStringLiteral("mari"), level, [](DevServer &server, Store &) { installCodeTables(server); }));
        ClinicListModel::setClinics(QVariant::fromValue(demoClinics()));
        CreateTables tables(nullptr);
        const auto fetch = [&](int type) {
            return f.reports.socket->send(Data::Request(Data::RequestType(type)), 5000).waitForResult(6000, Data::Response());
        };
        QVERIFY(tables.createPriceListMasterList(fetch(Data::PriceListMasterType)));
        QVERIFY(tables.createPriceList(fetch(Data::PriceListType)));

        QPointer<ManagerDialog> window = new ManagerDialog;
        window->show();
        showPricePage(*window);
        // Set before the page is left, so the question is answered with a save instead of the
        // default No.
        f.answer = QMessageBox::Yes;
        showPriceTab(*window, "tab_165");
        QAbstractItemModel *model = child<QTreeView>(*window, "treeType1")->model();
        const QModelIndex exam = codeRow(model, QStringLiteral("7020"));
        QVERIFY(exam.isValid());
        const int column = clinicColumn(model, QStringLiteral("Tartu kliinik"));
        // Rules out both -1, where the clinic has no column, and 0, the name column.
        QVERIFY(column > 0);
        QVERIFY(model->setData(exam.siblingAtColumn(column), QStringLiteral("77,70")));
        // Noted now because the window no longer exists when the server's list is checked.
        const quint8 version = window->priceVersion();

        // Leaving the page answers Yes: the save runs.
        child<QAbstractButton>(*window, "buttonGeneral")->click();
        QCOMPARE(f.questions.size(), 1);
        if (stored) {
            // The window closes and deletes itself once the refreshed list shows the pushed code,
            // which turns the pointer null.
            QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 8000);
            QVERIFY(priceMessages(f.notifier).isEmpty());
            const Data::PriceList list = fetch(Data::PriceListType).data().value<Data::PriceList>();
            bool found = false;
            for (const Data::Price &price : list) {
                if (price.code() == "7020" && !price.deleted())
                    found = found || qFuzzyCompare(price.price(version, 3), 77.7);
            }
            QVERIFY(found);
            // The rest is for the user without the right to change prices.
            return;
        }
        // The refusal shows only after the save and the refresh have run, so the message is waited
        // for.
        QTRY_VERIFY_WITH_TIMEOUT(!priceMessages(f.notifier).isEmpty(), 8000);
        // Names the code whose change is not in the server's list.
        QCOMPARE(priceMessages(f.notifier), QStringList{QStringLiteral("Serveris ei salvestunud: 7020")});
        QVERIFY(!window.isNull());
        QVERIFY(window->isVisible());
        // The window stayed open, so it has not deleted itself, and a QPointer does not own what
        // it points to.
        delete window;
    }
};

QTEST_MAIN(TestManagerPriceList)
#include "tst_managerpricelist.moc"
