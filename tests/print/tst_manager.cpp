#include "client/src/print/tablerenderer.h"
#include "client/src/print/tableprint.h"
#include "client/src/print/textprints.h"
#include "data/records/bill.h"
#include "tests/print/printfixture.h"

#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>
#include <QtTest>

namespace {

// Paper sizes in whole PDF points: 210 x 297 mm is 595.3 x 841.9, which is why comparisons go
// through sameSize() rather than ==.
const QSizeF A4Portrait(595, 842);
const QSizeF A4Landscape(842, 595);

// Compares both sides to within 1.5 points, which absorbs the rounding between millimetres, points
// and device pixels. Turned paper still fails, since width and height are compared separately.
bool sameSize(const QSizeF &a, const QSizeF &b)
{
    return qAbs(a.width() - b.width()) < 1.5 && qAbs(a.height() - b.height()) < 1.5;
}

// A list view of rows of texts; a row may carry child rows.
struct ListView
{
    // The model is declared before the view, so the view is destroyed first and does not outlive
    // the model it shows.
    QStandardItemModel model;
    QTreeView view;

    // Gives each column a width of 120 pixels, so that the layout does not hang on the header
    // texts. Tests that need a narrower column change it afterwards.
    explicit ListView(const QStringList &headers)
    {
        model.setHorizontalHeaderLabels(headers);
        view.setModel(&model);
        for (int c = 0; c < headers.size(); ++c)
            view.setColumnWidth(c, 120);
    }
    // Appends one row, at the top level or below the given parent, and returns its first item so
    // that the caller can hang child rows on it. The list of cells must not be empty, because the
    // first item is taken unconditionally.
    QStandardItem *add(const QStringList &cells, QStandardItem *parent = nullptr)
    {
        QList<QStandardItem *> items;
        for (const QString &cell : cells)
            items << new QStandardItem(cell);
        (parent ? parent : model.invisibleRootItem())->appendRow(items);
        // The model owns the items from appendRow() on, so the returned pointer is valid as long
        // as the ListView and needs no delete.
        return items.first();
    }
};

} // namespace

// Qt Test runs each private slot by itself, and a slot with a _data partner once per row of it.
// The print manager tests build a new PrintFixture in every run, so settings, jobs and dialog
// counts start from nothing.
class PrintManagerTest : public QObject
{
    Q_OBJECT

private slots:
    // Pins the assumption behind the pixel numbers in the other tests: at the 96 dpi that the
    // test's main() sets, the layout scale is exactly 1. If this fails, the position checks
    // further down mean nothing.
    void printersAtScreenResolution()
    {
        PrintFixture f;
        auto printer = f.pdfPrinter(QStringLiteral("dpi"));
        PrintInterface printout;
        printout.setupPage(printer.get(), "TABLE");
        QCOMPARE(printout.m_scale, 1.0);
    }

    void documentNames_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QString>("name");
        Data::Bill bill;
        bill.setBillPrefix("AB");
        bill.setBillNo("0042");
        Data::BillList bills{bill};
        // The name joins the prefix and the number of the bill: "arve_" + "AB" + "0042".
        QTest::newRow("bill") << int(Print::BILL) << QVariant::fromValue(bill) << "arve_AB0042";
        QTest::newRow("fund bills") << int(Print::HKBILL) << QVariant::fromValue(bills) << "HKarve_AB0042";
        // A fund bill takes its name from a list of bills; with an empty list the bare prefix has
        // to come back instead of a read past the end.
        QTest::newRow("no fund bills") << int(Print::HKBILL) << QVariant::fromValue(Data::BillList()) << "HKarve_";
        QTest::newRow("day plan, server date") << int(Print::CAL) << QVariant() << "paevaplaan_03_02_25";
        QTest::newRow("text") << int(Print::TEXT) << QVariant() << "dokument";
        QTest::newRow("visit notice") << int(Print::CALENDARVISIT) << QVariant() << "dokument";
        QTest::newRow("text edit") << int(Print::TEXTEDIT) << QVariant() << "tekst";
        QTest::newRow("certificate") << int(Print::PROOF) << QVariant() << "toend";
        // 14 lies outside the known forms, so the name is empty rather than the general
        // "dokument".
        QTest::newRow("beyond the types") << 14 << QVariant() << "";
    }

    void documentNames()
    {
        QFETCH(int, form);
        QFETCH(QVariant, data);
        QFETCH(QString, name);
        PrintFixture f;
        // Fixes the server's date for the day plan row: 3 February 2025 becomes 03_02_25, day
        // first and with a two-digit year. A name built from the test machine's clock would not
        // match.
        f.host.serverTime = QDateTime(QDate(2025, 2, 3), QTime(23, 59));
        QCOMPARE(Print::documentName(form, data), name);
    }

    void typesMakeTheirPrintouts_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("className");
        QTest::newRow("text") << int(Print::TEXT) << "TextPrint";
        QTest::newRow("visit notice") << int(Print::CALENDARVISIT) << "TextPrint";
        QTest::newRow("certificate") << int(Print::PROOF) << "ProofPrint";
        QTest::newRow("cash order") << int(Print::CASHORDER) << "CashOrderPrint";
        QTest::newRow("sick leave") << int(Print::TVL) << "TVLPrint";
        QTest::newRow("prescription") << int(Print::RECIPE) << "RecipePrint";
        QTest::newRow("fund bill") << int(Print::HKBILL) << "HKBILLPRINTOUT";
        QTest::newRow("fund package") << int(Print::HKPACK) << "HKPackPrint";
        QTest::newRow("referral") << int(Print::DIRECTIVE) << "DirectivePrint";
        QTest::newRow("day plan") << int(Print::CAL) << "CalendarPrintOut";
        QTest::newRow("treatment card") << int(Print::VISITPRINTOUT) << "VisitPrintOut";
        // Numbers on both sides of the valid range must leave the manager without a printout and
        // must not open a file dialog.
        QTest::newRow("14") << 14 << "";
        QTest::newRow("-1") << -1 << "";
    }

    void typesMakeTheirPrintouts()
    {
        QFETCH(int, form);
        QFETCH(QString, className);
        PrintFixture f;
        // The file dialog is cancelled: the printout stays made, nothing is written.
        f.print.print(form, QStringLiteral("x"), Print::PdfFile);
        // A missing printout is turned into an empty class name, so the rows outside the range
        // pass through the same comparison as the valid ones.
        QCOMPARE(f.print.printout() ? QString::fromLatin1(f.print.printout()->metaObject()->className()) : QString(),
                 className);
        // The dialog count shows that a made printout went on to ask for a file name, while an
        // unknown form stopped before that.
        QCOMPARE(f.saveAsked.size(), className.isEmpty() ? 0 : 1);
    }

    // Checks that the printout itself carries the day plan name, where documentNames() asks the
    // static function. No server time is set here, so only the part before the date is compared.
    void dayPlanNamesItsDocument()
    {
        PrintFixture f;
        f.print.print(Print::CAL, QStringLiteral("plan"), Print::PdfFile);
        QVERIFY(f.print.printout()->documentName().startsWith(QLatin1String("paevaplaan_")));
    }

    void pdfFileDialog()
    {
        PrintFixture f;
        f.print.print(Print::TEXT, QStringLiteral("<p>Tere</p>"), Print::PdfFile);
        // saveAnswer is still unset, which stands for a cancelled dialog. The dialog is asked once
        // and no file may appear in the folder.
        QCOMPARE(f.saveAsked.size(), 1);
        QCOMPARE(f.saveAsked.first(), (QStringList{QStringLiteral("Faili salvestamine"), QStringLiteral("dokument.pdf"),
                                                  QStringLiteral("PDF failid (*.pdf)")}));
        QVERIFY(QDir(f.dir.path()).entryList(QDir::Files).isEmpty());

        // The same Print object is used again after the cancelled run, so this also shows that a
        // cancelled dialog leaves the manager able to print.
        f.saveAnswer = f.dir.filePath(QStringLiteral("teade.pdf"));
        f.print.print(Print::TEXT, QStringLiteral("<p>Tere homme</p>"), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QCOMPARE(pdf.pageCount(), 1);
        // The text document numbers its pages itself.
        QCOMPARE(pdf.text(0), QStringLiteral("Tere homme 1"));
        QVERIFY(f.notifier.boxes.isEmpty());
    }

    // The folder "puudub" is not created, so the file cannot be opened for writing. The user must
    // get exactly one message, under the same title as the file dialog, and no file.
    void unwritablePdfFileIsTold()
    {
        PrintFixture f;
        f.saveAnswer = f.dir.filePath(QStringLiteral("puudub/teade.pdf"));
        f.print.print(Print::TEXT, QStringLiteral("Tere"), Print::PdfFile);
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Faili salvestamine"));
        QVERIFY(!f.notifier.boxes.first().text.isEmpty());
        QVERIFY(!QFile::exists(f.saveAnswer));
    }

    // In UserMode the way of printing comes from the setting "print/" plus the form's name. Here
    // the stored 4 has to lead to the file dialog, the same result as asking for PdfFile directly.
    void userModeComesFromTheFormsKey()
    {
        PrintFixture f;
        f.setUserValue("print/PROOF", 4);
        f.print.print(Print::PROOF, QVariant(), Print::UserMode);
        QCOMPARE(f.saveAsked.size(), 1);
        QCOMPARE(f.saveAsked.first().at(1), QStringLiteral("toend.pdf"));
    }

    void textEditUsesTheVisitPrintoutKeys()
    {
        PrintFixture f;
        // The two keys hold different values on purpose: the file dialog opens for the 4 of
        // VISITPRINTOUT, so a manager that read the TEXTEDIT key would be noticed.
        f.setUserValue("print/TEXTEDIT", 3);
        f.setUserValue("print/VISITPRINTOUT", 4);
        f.setUserValue("print/VISITPRINTOUTsize", "A5");
        f.saveAnswer = f.dir.filePath(QStringLiteral("plaan.pdf"));
        QTextEdit edit;
        edit.setPlainText(QStringLiteral("Raviplaan"));
        f.print.printTextEdit(&edit, QVariantMap(), Print::UserMode);
        QCOMPARE(f.print.formName(), QByteArray("VISITPRINTOUT"));
        QCOMPARE(f.saveAsked.size(), 1);
        // Only the settings are borrowed from the visit printout; the proposed file name is still
        // that of a text edit.
        QCOMPARE(f.saveAsked.first().at(1), QStringLiteral("tekst.pdf"));
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QCOMPARE(pdf.text(0), QStringLiteral("Raviplaan"));
        // A5 paper turns landscape.
        QVERIFY2(sameSize(pdf.pageSize(0), QSizeF(595, 420)), qPrintable(QString::number(pdf.pageSize(0).width())));
    }

    // The printer's name is read from the form's "custom" setting. As the name is in the list of
    // printers, the job goes straight to it and no dialog is shown.
    void namedPrinter()
    {
        PrintFixture f;
        f.printers = QStringList{QStringLiteral("Kabinet")};
        f.setUserValue("print/PROOFcustom", "Kabinet");
        f.print.print(Print::PROOF, QVariant(), Print::NamedPrinter);
        QCOMPARE(f.jobs, QStringList{QStringLiteral("Kabinet")});
        QCOMPARE(f.printDialogs, 0);
        QVERIFY(f.job(QStringLiteral("Kabinet")).text(0).contains(QStringLiteral("TÕEND")));
    }

    void missingNamedPrinterOpensThePrintDialog()
    {
        PrintFixture f;
        f.printers = QStringList{QStringLiteral("Kabinet")};
        // This name is not among the printers, so the manager has to fall back to the print dialog
        // instead of losing the job.
        f.setUserValue("print/PROOFcustom", "Vana printer");
        f.print.print(Print::PROOF, QVariant(), Print::NamedPrinter);
        QCOMPARE(f.printDialogs, 1);
        // Cancelled: nothing printed, the printout discarded.
        QVERIFY(f.jobs.isEmpty());
        QVERIFY(!f.print.printout());

        // printDialogs keeps counting over both prints, so 2 means one dialog for each. Once
        // accepted, the fixture sends the job to dialog.pdf, and the text is read from there.
        f.printDialogAccepts = true;
        f.print.print(Print::PROOF, QVariant(), Print::PrintDialog);
        QCOMPARE(f.printDialogs, 2);
        QVERIFY(f.job(QStringLiteral("dialog")).text(0).contains(QStringLiteral("TÕEND")));
    }

    // The PDF entry comes last in the list and the default is the first entry. So PDF is the
    // default only while the machine has no printer, and a real printer takes over as soon as
    // there is one.
    void printersEndWithThePdfChoice()
    {
        PrintFixture f;
        QCOMPARE(ModalDialogs::printerNames(), QStringList{QStringLiteral("PDF-fail")});
        QCOMPARE(ModalDialogs::defaultPrinterName(), QStringLiteral("PDF-fail"));
        // The installed handler reads f.printers at each call, so changing the list after the
        // fixture was made takes effect at once.
        f.printers = QStringList{QStringLiteral("Vastuvõtt"), QStringLiteral("Kabinet")};
        QCOMPARE(ModalDialogs::printerNames(),
                 (QStringList{QStringLiteral("Vastuvõtt"), QStringLiteral("Kabinet"), QStringLiteral("PDF-fail")}));
        QCOMPARE(ModalDialogs::defaultPrinterName(), QStringLiteral("Vastuvõtt"));
    }

    // Every way of printing reaches the PDF choice when the machine has no printer, and the
    // named-printer setting reaches it beside real printers.
    void pdfChoice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<QString>("named");
        QTest::newRow("at once") << int(Print::UserMode) << QStringList() << QString();
        // 5 takes the same way as the "at once" row: with a printer present it prints on the
        // default one, as atOnceOnTheDefaultPrinter() shows.
        QTest::newRow("mode 5") << 5 << QStringList() << QString();
        QTest::newRow("print dialog") << int(Print::PrintDialog) << QStringList() << QString();
        // A missing named printer normally opens the print dialog. With no printers at all that
        // step is passed over too, which the zero dialog count at the end of the test confirms.
        QTest::newRow("named printer gone") << int(Print::NamedPrinter) << QStringList() << QStringLiteral("Vana printer");
        QTest::newRow("named PDF beside a printer")
            << int(Print::NamedPrinter) << QStringList{QStringLiteral("Kabinet")} << QStringLiteral("PDF-fail");
    }

    void pdfChoice()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, printers);
        QFETCH(QString, named);
        PrintFixture f;
        f.printers = printers;
        f.setUserValue("print/PROOFcustom", named);
        // Cancelled: nothing written, nothing said.
        f.print.print(Print::PROOF, QVariant(), mode);
        // The caption, proposed name and filter have to be the same as when PdfFile is asked for,
        // so the user meets one dialog however it was reached.
        QCOMPARE(f.saveAsked.size(), 1);
        QCOMPARE(f.saveAsked.first(), (QStringList{QStringLiteral("Faili salvestamine"), QStringLiteral("toend.pdf"),
                                                  QStringLiteral("PDF failid (*.pdf)")}));
        QVERIFY(QDir(f.dir.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(f.notifier.boxes.isEmpty());
        // Cancelling here discards the printout, unlike a cancelled PdfFile print, after which it
        // stays.
        QVERIFY(!f.print.printout());

        f.saveAnswer = f.dir.filePath(QStringLiteral("toend.pdf"));
        f.print.print(Print::PROOF, QVariant(), mode);
        QCOMPARE(f.saveAsked.size(), 2);
        QVERIFY(f.job(QStringLiteral("toend")).text(0).contains(QStringLiteral("TÕEND")));
        QVERIFY(f.notifier.boxes.isEmpty());
        QVERIFY(f.jobs.isEmpty());
        QCOMPARE(f.printDialogs, 0);
    }

    // The PDF choice counts as a printer: the preview opens.
    void previewWithoutPrinters()
    {
        PrintFixture f;
        f.print.print(Print::TEXT, QStringLiteral("Visiidi teade"), Print::Preview);
        QCOMPARE(f.previews, QStringList{QStringLiteral("dokument")});
        QVERIFY(f.notifier.boxes.isEmpty());
    }

    void atOnceOnTheDefaultPrinter()
    {
        PrintFixture f;
        f.printers = QStringList{QStringLiteral("Vastuvõtt"), QStringLiteral("Kabinet")};
        // No printer is named, so the first of the list is taken. Exactly one job is expected, and
        // it must not be on the second printer.
        f.print.print(Print::PROOF, QVariant(), 5);
        QCOMPARE(f.jobs, QStringList{QStringLiteral("Vastuvõtt")});
        QVERIFY(f.notifier.boxes.isEmpty());
    }

    // The preview handler calls the paint function it was given once, so the text in preview.pdf
    // proves that the function draws through the current printout. The final 1 is the page number
    // of the text document.
    void previewRepaintsThroughThePrintout()
    {
        PrintFixture f;
        f.printers = QStringList{QStringLiteral("Kabinet")};
        f.print.print(Print::TEXT, QStringLiteral("Visiidi teade"), Print::Preview);
        QCOMPARE(f.previews, QStringList{QStringLiteral("dokument")});
        QCOMPARE(f.job(QStringLiteral("preview")).text(0), QStringLiteral("Visiidi teade 1"));
        // The printout stays for later repaints.
        QVERIFY(f.print.printout());

        ListView list({QStringLiteral("Nimi")});
        list.add({QStringLiteral("Tabelirida")});
        // Prints another kind of printout with the same manager. It overwrites preview.pdf, so
        // finding the table row shows that the paint function no longer draws the earlier text.
        f.print.printTable(&list.view, QVariantMap(), Print::Preview);
        QVERIFY(f.job(QStringLiteral("preview")).text(0).contains(QStringLiteral("Tabelirida")));
    }

    // Checks the way that returns the PDF as bytes: it opens no dialog, gives an empty result in a
    // mode other than PdfFile, and leaves no temporary file behind.
    void printToPdf()
    {
        PrintFixture f;
        QTemporaryDir temp;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        // Temporary files are steered into an empty folder of the test's own, so that a leftover
        // can be seen below. The folder is made before the switch and lies outside the one it
        // watches.
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        QVERIFY(f.print.printToPdf(Print::TEXT, QStringLiteral("Arve kiri"), Print::UserMode).isEmpty());
        f.setUserValue("print/TEXTsize", "A5");
        const QByteArray bytes = f.print.printToPdf(Print::TEXT, QStringLiteral("Arve kiri"), Print::PdfFile);
        // The old value goes back before the checks on the bytes, so a failure in those does not
        // leave later tests with a folder that is already deleted.
        qputenv("TMPDIR", oldTemp);
        QVERIFY(bytes.startsWith("%PDF"));
        const PdfReader pdf(bytes);
        QCOMPARE(pdf.text(0), QStringLiteral("Arve kiri 1"));
        // The user's paper is not read here: A4.
        QVERIFY(sameSize(pdf.pageSize(0), A4Portrait));
        // Hidden files are listed too, since a temporary file with a leading dot would otherwise
        // pass unseen.
        QVERIFY(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(f.saveAsked.isEmpty());
    }

    void orientation_data()
    {
        QTest::addColumn<QVariant>("options");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("orientation 1") << QVariant(QVariantMap{{QStringLiteral("orientation"), 1}}) << true;
        // The number may come as text, as options often do; "1" and 1 must give the same result.
        QTest::newRow("orientation \"1\"") << QVariant(QVariantMap{{QStringLiteral("orientation"), "1"}}) << true;
        QTest::newRow("orientation 2") << QVariant(QVariantMap{{QStringLiteral("orientation"), 2}}) << false;
        QTest::newRow("landscape true") << QVariant(QVariantMap{{QStringLiteral("landscape"), "true"}}) << true;
        // The flag is compared as the exact text "true". A plain conversion of the variant to bool
        // would take "True" as true as well and turn the page.
        QTest::newRow("landscape True") << QVariant(QVariantMap{{QStringLiteral("landscape"), "True"}}) << false;
        // Options that are not a map count as no options, even when their value looks like a valid
        // orientation.
        QTest::newRow("no map") << QVariant(QStringLiteral("1")) << false;
    }

    void orientation()
    {
        QFETCH(QVariant, options);
        QFETCH(bool, landscape);
        PrintFixture f;
        f.saveAnswer = f.dir.filePath(QStringLiteral("tabel.pdf"));
        ListView list({QStringLiteral("Nimi")});
        list.add({QStringLiteral("Mari")});
        f.print.printTable(&list.view, options, Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QVERIFY(pdf.isValid());
        QVERIFY(sameSize(pdf.pageSize(0), landscape ? A4Landscape : A4Portrait));
    }

    // ---- the printout base ----

    void paperOfTheForm_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QSizeF>("pointsSize");
        QTest::addColumn<int>("fontSize");
        // A5 is 148 x 210 mm, about 420 x 595 points upright; the expected size has the sides
        // exchanged because this form is laid across.
        QTest::newRow("A5 turns") << "A5" << QSizeF(595, 420) << 9;
        // Paper names are matched with their case, so an unknown spelling falls back to A4.
        QTest::newRow("a5 is A4") << "a5" << A4Portrait << 9;
        QTest::newRow("Letter") << "Letter" << QSizeF(612, 792) << 9;
        // The receipt roll is 80 mm wide, 80 / 25.4 * 72 = 226.8 points, and is the one row with
        // the smaller font.
        QTest::newRow("receipt") << "Kassa" << QSizeF(226.8, 841.9) << 8;
        QTest::newRow("unset") << "" << A4Portrait << 9;
    }

    void paperOfTheForm()
    {
        QFETCH(QString, paper);
        QFETCH(QSizeF, pointsSize);
        QFETCH(int, fontSize);
        PrintFixture f;
        // For the "unset" row the key is not stored at all, so what is tested is a setting that
        // does not exist.
        if (!paper.isEmpty())
            f.setUserValue("print/TVLsize", paper);
        auto printer = f.pdfPrinter(QStringLiteral("paper"));
        PrintInterface printout;
        printout.setupPage(printer.get(), "TVL");
        // fullRect() is the whole sheet with its margins, which is what a paper size means. The
        // positions below are measured from pageRect(), the printable part.
        QVERIFY2(sameSize(printer->pageLayout().fullRect(QPageLayout::Point).size(), pointsSize),
                 qPrintable(QString::number(printer->pageLayout().fullRect(QPageLayout::Point).width())));
        QCOMPARE(printout.m_fontSize, fontSize);
        QCOMPARE(printout.m_font.pointSize(), fontSize);
        QCOMPARE(printout.m_titleFont.pointSize(), fontSize + 2);
        QVERIFY(printout.m_titleFont.bold() && printout.m_boldFont.bold() && !printout.m_font.bold());
        const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
        // The text starts 40 pixels inside the printable area.
        QCOMPARE(printout.m_left, page.left() + 40);
        // A width, not an x.
        QCOMPARE(printout.m_right, page.right() - page.left() - 49);
        // The first line starts 30 pixels below the top. The line height is 14 for the font of 8
        // as well as for 9, so it does not follow the font size.
        QCOMPARE(printout.m_y, page.top() + 30);
        QCOMPARE(printout.m_lineHeight, 14);
    }

    // Follows m_y through the moves that the printouts are built from. The steps add up, so a
    // wrong one shifts all later expectations.
    void verticalMovement()
    {
        PrintFixture f;
        auto printer = f.pdfPrinter(QStringLiteral("moves"));
        PrintInterface printout;
        printout.setupPage(printer.get(), "TEXT");
        printout.m_fontSize = 12;
        // With a font of 12 four extra pixels are added once to the whole move and not to each
        // line: 2 * 14 + 4 = 32. With 9 there are none.
        QCOMPARE(printout.lineOffset(2), 2 * 14 + 4);
        printout.m_fontSize = 9;
        QCOMPARE(printout.lineOffset(2), 28);
        printout.m_y = 100;
        printout.drawRule(false);
        // A rule moves down by 4 pixels without a following line and by a full line height of 14
        // with one: 100, 104, 118. Three skipped lines then add 42 and give 160.
        QCOMPARE(printout.m_y, 104);
        printout.drawRule(true);
        QCOMPARE(printout.m_y, 118);
        printout.skipLines(3);
        QCOMPARE(printout.m_y, 160);
    }

    void nextLineBreaksThePage()
    {
        PrintFixture f;
        auto printer = f.pdfPrinter(QStringLiteral("pages"));
        PrintInterface printout;
        printout.setupPage(printer.get(), "TEXT");
        // The order matters: the painter has to be active on the printer before initPage(), and
        // the scene needs the page's rectangle before it is flushed, so that its coordinates are
        // those of the paper.
        QVERIFY(printout.m_painter.begin(printer.get()));
        printout.initPage(printer.get());
        printout.m_scene.setSceneRect(printer->pageRect(QPrinter::DevicePixel));
        const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
        // The lowest position a line may take: the page height less one line of 14 and a bottom
        // strip of 29.
        const int limit = page.bottom() - page.top() - 14 - 29;
        printout.addText(QStringLiteral("Esimene"), 0);
        printout.m_y = limit - 30;
        // Three lines are 42 pixels, so limit - 30 would become limit + 12. The page breaks
        // instead, and the position restarts one line below the top rather than at the 30 of the
        // first page.
        printout.nextLine(3);
        QCOMPARE(printout.m_pageCount, 1);
        QCOMPARE(printout.m_y, page.top() + 14);
        printout.addText(QStringLiteral("Teine"), 0);
        printout.m_y = limit - 30;
        // Two lines are 28 pixels, which ends 2 above the limit, so the text stays on the second
        // page.
        printout.nextLine(2);
        QCOMPARE(printout.m_y, limit - 2);
        // The last page is still only in the scene and has to be drawn before the painter ends.
        // With false no further page is begun, which the count of two pages confirms.
        printout.flushPage(&printout.m_scene, false);
        printout.m_painter.end();
        const PdfReader pdf = f.job(QStringLiteral("pages"));
        QCOMPARE(pdf.pageCount(), 2);
        QCOMPARE(pdf.text(0), QStringLiteral("Esimene"));
        QCOMPARE(pdf.text(1), QStringLiteral("Teine"));
    }

    // Shows the protocol for text that must not be split: beginBlock(), lay it out, endBlock(),
    // and as long as retakeBlock() returns true lay it out again on the new page.
    void blockMovesWholeToTheNextPage()
    {
        PrintFixture f;
        auto printer = f.pdfPrinter(QStringLiteral("block"));
        PrintInterface printout;
        printout.setupPage(printer.get(), "TEXT");
        QVERIFY(printout.m_painter.begin(printer.get()));
        printout.initPage(printer.get());
        printout.m_scene.setSceneRect(printer->pageRect(QPrinter::DevicePixel));
        const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
        printout.addText(QStringLiteral("Enne"), 0);
        // Leaves too little room for the block. Its moves of one and three lines add 14 + 42 = 56,
        // which ends at height - 44, the same value that nextLineBreaksThePage() works out as its
        // limit, and endBlock() reports that as an overflow.
        printout.m_y = page.height() - 100;

        int layouts = 0;
        // The layout has to be repeatable, because the caller runs it a second time. The counter
        // proves that it ran exactly twice.
        auto layBlock = [&] {
            ++layouts;
            printout.addText(QStringLiteral("Plokk1"), 0);
            printout.nextLine(1);
            printout.addText(QStringLiteral("Plokk2"), 0);
            printout.nextLine(3);
            printout.addText(QStringLiteral("Plokk3"), 0);
        };
        printout.beginBlock();
        const int before = printout.m_y;
        layBlock();
        // Inside the block the page does not break and the position stays where it overflowed.
        QCOMPARE(printout.m_pageCount, 0);
        QVERIFY(printout.m_y > before);
        QVERIFY(printout.endBlock());
        // The first call throws away what the block laid out and starts the next page; the second
        // one says that the block now fits. Without the discard the block's texts would appear on
        // the first page as well.
        QVERIFY(printout.retakeBlock());
        layBlock();
        QVERIFY(!printout.retakeBlock());
        printout.flushPage(&printout.m_scene, false);
        printout.m_painter.end();
        QCOMPARE(layouts, 2);
        const PdfReader pdf = f.job(QStringLiteral("block"));
        QCOMPARE(pdf.pageCount(), 2);
        QCOMPARE(pdf.text(0), QStringLiteral("Enne"));
        QCOMPARE(pdf.text(1), QStringLiteral("Plokk1 Plokk2 Plokk3"));
    }

    // With the last argument true, addText() moves a text that would run over the right edge back
    // to the left until it ends there, but not past the left margin. With false the position is
    // taken as given.
    void textKeptInside()
    {
        PrintFixture f;
        auto printer = f.pdfPrinter(QStringLiteral("inside"));
        PrintInterface printout;
        printout.setupPage(printer.get(), "TEXT");
        const QString wide = QString(400, QLatin1Char('W'));
        // 400 wide letters do not fit on the page at all, so the left margin wins over the right
        // edge.
        QCOMPARE(printout.addText(wide, 300, true)->pos().x(), double(printout.m_left));
        QGraphicsSimpleTextItem *right = printout.addText(QStringLiteral("Lõpp"), 5000, true);
        // The width is measured with the printer as the paint device, so it matches the resolution
        // at which the printout places the text.
        const int width = QFontMetrics(printout.m_font, printer.get()).horizontalAdvance(QStringLiteral("Lõpp"));
        QCOMPARE(right->pos().x(), double(printout.m_right - width));
        QCOMPARE(printout.addText(QStringLiteral("Lõpp"), 5000, false)->pos().x(), double(printout.m_left + 5000));
    }

    void painterTexts()
    {
        PrintFixture f;
        auto printer = f.pdfPrinter(QStringLiteral("painter"));
        PrintInterface printout;
        printout.setupPage(printer.get(), "TEXT");
        QVERIFY(printout.m_painter.begin(printer.get()));
        printout.initPage(printer.get());
        // Each overload turns its value into text in its own way. A number gets six significant
        // digits, so 1234567 becomes 1.23457e+06 and loses its last digits.
        printout.drawText(1234567.0, 0);
        // The length of 11 carries the zero byte into the array; printing has to stop there, so
        // "peidus" must not reach the page.
        printout.drawText(QByteArray("Kood\0peidus", 11), 200);
        // Byte 0xE9 is an e with an acute accent in Latin-1 but not valid UTF-8 by itself, so this
        // shows which encoding plain C strings are read in.
        printout.drawText("Ol\xe9", 400);
        printout.m_painter.end();
        const PdfReader pdf = f.job(QStringLiteral("painter"));
        QCOMPARE(pdf.text(0), QStringLiteral("1.23457e+06 Kood Olé"));
    }

    // addText() puts an item into the scene, which is drawn later, while drawText() paints at
    // once. Printouts may mix both, so the same x must land at the same place on paper.
    void sceneAndPainterShareCoordinates()
    {
        PrintFixture f;
        auto printer = f.pdfPrinter(QStringLiteral("shared"));
        PrintInterface printout;
        printout.setupPage(printer.get(), "TEXT");
        QVERIFY(printout.m_painter.begin(printer.get()));
        printout.initPage(printer.get());
        // drawText() uses whatever font the painter holds, so it is set to the one used for the
        // scene texts.
        printout.m_painter.setFont(printout.m_font);
        printout.addText(QStringLiteral("Stseen"), 100);
        // Moves the second word to a line of its own, so that the two do not overlap and the
        // reader finds each separately.
        printout.m_y += 100;
        printout.drawText(QStringLiteral("Pintsel"), 100);
        printout.flushPage(&printout.m_scene, false);
        printout.m_painter.end();
        const PdfReader pdf = f.job(QStringLiteral("shared"));
        QVERIFY(qAbs(pdf.word(0, QStringLiteral("Stseen")).box.left() - pdf.word(0, QStringLiteral("Pintsel")).box.left())
                < 1.0);
    }

    void clinicLogo_data()
    {
        QTest::addColumn<int>("clinicUseLogo");
        QTest::addColumn<int>("companyUseLogo");
        QTest::addColumn<QColor>("colour");
        // The clinic's value decides first: 2 shows its own logo, 1 defers to the company, and 0
        // or an unknown value shows none. The company's logo appears only if its own value is 2 as
        // well.
        QTest::newRow("own") << 2 << 0 << QColor(Qt::red);
        QTest::newRow("the company's") << 1 << 2 << QColor(Qt::blue);
        QTest::newRow("the company shows none") << 1 << 0 << QColor();
        QTest::newRow("none") << 0 << 2 << QColor();
        QTest::newRow("unknown") << 3 << 2 << QColor();
    }

    void clinicLogo()
    {
        QFETCH(int, clinicUseLogo);
        QFETCH(int, companyUseLogo);
        QFETCH(QColor, colour);
        PrintFixture f;
        // The folder is a static setting that outlives this test, so it is cleared at the end.
        // Otherwise it would point into the fixture's deleted folder.
        ClinicListModel::setLogoFolder(f.dir.path());
        // Makes a small one-coloured picture. PNG keeps colours exactly, so red or blue in the
        // result tells whose logo was chosen.
        auto png = [](const QColor &fill) {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(fill);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        };
        Data::Clinic company(1, QStringLiteral("Firma"), "L1", 0);
        company.setUseLogo(quint8(companyUseLogo));
        company.setLogo(png(Qt::blue));
        Data::Clinic clinic(5, QStringLiteral("Kesklinn"), "L5", 0);
        clinic.setUseLogo(quint8(clinicUseLogo));
        clinic.setLogo(png(Qt::red));
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, clinic}));
        f.host.currentClinic = clinic;

        // Id 0 stands for the clinic in use, which the host was given above, so both ids must find
        // the same logo.
        for (const quint16 id : {quint16(5), quint16(0)}) {
            const QPixmap logo = PrintInterface::clinicLogo(id);
            QCOMPARE(logo.isNull(), !colour.isValid());
            if (colour.isValid())
                QCOMPARE(logo.toImage().pixelColor(10, 10), colour);
        }
        auto printer = f.pdfPrinter(QStringLiteral("logo"));
        PrintInterface printout;
        printout.setupPage(printer.get(), "TEXT");
        // The height that the logo takes up is returned for the layout below it. It is 80 although
        // the picture is only 20 high, and 0 without a logo, so nothing is reserved then.
        const int height = printout.addLogo(5);
        QCOMPARE(height, colour.isValid() ? 80 : 0);
        QCOMPARE(printout.m_hasLogo, colour.isValid());
        ClinicListModel::setLogoFolder(QString());
    }

    // ---- the table renderer ----

    void shrinkingColumns()
    {
        TableRenderer renderer;
        renderer.setMaximumSize(200, 1000);
        // Both columns may shrink and have no minimum, with 15 set aside for each: 200 - 30 = 170
        // is shared over 400 - 30 = 370. That gives 170 * 100 / 370 = 45.9, cut to 45, and 170 *
        // 300 / 370 = 137.8, cut to 137.
        const QMap<int, int> widths = renderer.fitWidths({{0, 100}, {1, 300}});
        QCOMPARE(widths.value(0), 45);
        QCOMPARE(widths.value(1), 137);

        // A fixed column keeps its width; the other takes what is left over its minimum.
        renderer.setColumnFlags(0, TableRenderer::Fixed);
        renderer.setColumnMinWidth(1, 20);
        const QMap<int, int> fixed = renderer.fitWidths({{0, 100}, {1, 300}});
        // The fixed column takes its 100 out of the 200 before the rest is shared, so the result
        // adds up to 193 and stays within the maximum.
        QCOMPARE(fixed.value(0), 100);
        // E = 300 - 20 - 15 = 265, F = 135: int(65 * 300 / 265 + 20) = 93.
        QCOMPARE(fixed.value(1), 93);

        // Fits: as measured.
        renderer.setMaximumSize(500, 1000);
        // The measured sum of 400 is below the maximum. The columns are not stretched to fill the
        // space.
        QCOMPARE(renderer.fitWidths({{0, 100}, {1, 300}}), (QMap<int, int>{{0, 100}, {1, 300}}));
    }

    void unshrinkableTableWarns()
    {
        TableRenderer renderer;
        // The columns need 400 pixels but both are fixed, so there is nothing to take the excess
        // from. The widths come back unchanged, along with a warning.
        renderer.setMaximumSize(50, 100);
        renderer.setColumnFlags(0, TableRenderer::Fixed);
        renderer.setColumnFlags(1, TableRenderer::Fixed);
        // The expected message must be announced before the call that prints it, and letter for
        // letter. Qt Test also fails the test if the message does not come.
        QTest::ignoreMessage(QtWarningMsg,
                             "All columns exempt from discrimination. Cannot fit the table withing the required bounds.");
        QCOMPARE(renderer.fitWidths({{0, 100}, {1, 300}}), (QMap<int, int>{{0, 100}, {1, 300}}));
    }

    // Rows of unequal length and a left-out column share one table. A left-out column must vanish
    // from the widths as well as from the drawn items, while the other columns keep their own
    // numbers.
    void renderedTable()
    {
        TableRenderer renderer;
        renderer.addRow({QStringLiteral("Aeg"), QStringLiteral("Peidus"), QStringLiteral("Patsient")});
        renderer.addRow({QStringLiteral("09:00"), QStringLiteral("x"), QStringLiteral("Mari Maasikas"),
                         QStringLiteral("Lisa")});
        renderer.addRow({QStringLiteral("09:30"), QStringLiteral("y"), QStringLiteral("Jüri")});
        renderer.setColumnFlags(1, TableRenderer::LeftOut);
        renderer.setColumnFlags(0, TableRenderer::Fixed);
        renderer.setMaximumSize(10000, 10000);
        const QMap<int, int> measured = renderer.calculateColumnWidths();
        // Column 3 exists only because one row has a fourth cell, and column 1 is skipped, so the
        // keys have a gap.
        QCOMPARE(measured.keys(), (QList<int>{0, 2, 3}));
        // Unset maximum: every table counts as too wide and is shrunk; the fixed column stays.
        renderer.setMaximumSize(-1, -1);
        const QMap<int, int> widths = renderer.calculateColumnWidths();
        QCOMPARE(widths.value(0), measured.value(0));
        QVERIFY(widths.value(2) < measured.value(2));

        // The caller owns the rendered group; deleting it deletes its cells too.
        std::unique_ptr<QGraphicsItemGroup> group(renderer.render());
        QStringList texts;
        for (QGraphicsItem *item : group->childItems())
            texts << static_cast<QGraphicsTextItem *>(item)->toPlainText();
        QVERIFY(!texts.contains(QStringLiteral("x")) && !texts.contains(QStringLiteral("Peidus")));
        // Two visible cells in the first row, three in the longer one and two in the last: a row
        // that ends early gets no empty items.
        QCOMPARE(texts.size(), 2 + 3 + 2);
    }

    void wrappedCellHeightensItsRow()
    {
        TableRenderer renderer;
        renderer.setMaximumSize(10000, 10000);
        renderer.addRow({QStringLiteral("A"), QStringLiteral("B")});
        renderer.addRow({QStringLiteral("lühike"), QStringLiteral("ka lühike")});
        renderer.addRow({QStringLiteral("viimane"), QStringLiteral("rida")});
        std::unique_ptr<QGraphicsItemGroup> flat(renderer.render());
        // Collects the distinct vertical positions of the cells in drawing order, which gives one
        // number per row as long as all cells of a row share the same top.
        auto rowTops = [](QGraphicsItemGroup *group) {
            QList<double> tops;
            for (QGraphicsItem *item : group->childItems())
                if (!tops.contains(item->pos().y()))
                    tops << item->pos().y();
            return tops;
        };
        const QList<double> flatTops = rowTops(flat.get());

        // Only one cell is changed and the same renderer used again, so the difference between the
        // two renderings comes from this text and the narrower bounds.
        renderer.m_tableRows[1][1] = QStringLiteral("üks kaks kolm neli viis kuus seitse kaheksa üheksa kümme");
        renderer.setColumnMinWidth(1, 30);
        renderer.setMaximumSize(150, 10000);
        std::unique_ptr<QGraphicsItemGroup> wrapped(renderer.render());
        const QList<double> wrappedTops = rowTops(wrapped.get());
        QCOMPARE(wrappedTops.size(), 3);
        // The first row is still one line high, so the second starts where it did. Only the row
        // after the wrapped cell moves down, by more than twice the old row height.
        QCOMPARE(wrappedTops.at(1), flatTops.at(1));
        QVERIFY(wrappedTops.at(2) - wrappedTops.at(1) > 2 * (flatTops.at(2) - flatTops.at(1)));
    }

    // ---- the table printout ----

    void tablePrintout()
    {
        PrintFixture f;
        // The footer prints the server's time, so a fixed one makes it comparable.
        f.host.serverTime = QDateTime(QDate(2025, 3, 4), QTime(10, 11, 12));
        f.saveAnswer = f.dir.filePath(QStringLiteral("tabel.pdf"));
        ListView list({QStringLiteral("Olek"), QStringLiteral("Peidetud"), QStringLiteral("Nimi"),
                       QStringLiteral("Summa"), QStringLiteral("Tasutud")});
        list.view.setColumnHidden(1, true);
        // Narrow enough that the long name in the child row has to be cut.
        list.view.setColumnWidth(2, 60);
        // The number in the first column steers the font of the row: 768 is 0x300, so its low byte
        // is 0. The row below holds the same "Sama", so the widths of the two can be compared
        // directly.
        list.add({QStringLiteral("768"), QStringLiteral("salajane"), QStringLiteral("Sama"), QStringLiteral("10.50"),
                  QStringLiteral("1")});
        QStandardItem *parent = list.add({QStringLiteral("5"), QStringLiteral("salajane"), QStringLiteral("Sama"),
                                          QStringLiteral("4.25"), QStringLiteral("2")});
        // The parent is not expanded in the view, yet its child has to be printed and counted in
        // the totals.
        list.add({QStringLiteral("Laps"), QStringLiteral("-"), QStringLiteral("Pikknimiüleveeru"),
                  QStringLiteral("1.00"), QStringLiteral("3")},
                 parent);
        // The total columns are numbered as in the model, with the hidden column included, so 3 is
        // "Summa". The sums take in the child row: 10.50 + 4.25 + 1.00 = 15.75 and 1 + 2 + 3 =
        // 6.00.
        const QVariantMap options{{QStringLiteral("title"), QStringLiteral("Arved")},
                                  {QStringLiteral("title2"), QStringLiteral("Märts")},
                                  {QStringLiteral("total"), 3},
                                  {QStringLiteral("total2"), 4}};
        f.print.printTable(&list.view, options, Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.text(0);
        const QStringList topDown{QStringLiteral("Arved"), QStringLiteral("Märts"), QStringLiteral("Olek"),
                                  QStringLiteral("768"), QStringLiteral("5"), QStringLiteral("Laps"),
                                  QStringLiteral("Kokku:"), QStringLiteral("Lehekülg")};
        // Walks down the page and compares neighbours, so one wrong order is reported with the
        // word that is out of place.
        for (int i = 1; i < topDown.size(); ++i)
            QVERIFY2(pdf.word(0, topDown.at(i - 1)).box.top() < pdf.word(0, topDown.at(i)).box.top(),
                     qPrintable(topDown.at(i)));
        for (const QString header : {QStringLiteral("Nimi"), QStringLiteral("Summa"), QStringLiteral("Tasutud")})
            QCOMPARE(pdf.word(0, header).box.top(), pdf.word(0, QStringLiteral("Olek")).box.top());
        QVERIFY(!text.contains(QStringLiteral("salajane")) && !text.contains(QStringLiteral("Peidetud")));
        QVERIFY(text.contains(QStringLiteral("Lehekülg 1 / 1")));
        QVERIFY(text.contains(QStringLiteral("04.03.2025 10:11:12")));
        // The print time stays on the page.
        QVERIFY(pdf.word(0, QStringLiteral("10:11:12")).box.right() < pdf.pageSize(0).width());

        // Bold by the low byte: 768 is bold, 5 is not.
        const QList<PdfWord> words = pdf.words(0);
        QList<PdfWord> same;
        for (const PdfWord &word : words)
            if (word.text == QLatin1String("Sama"))
                same << word;
        QCOMPARE(same.size(), 2);
        // The text is identical in both rows, so a greater width can only come from the bold font.
        QVERIFY(same.at(0).box.width() > same.at(1).box.width() + 0.3);

        // A cell too wide is cut, without an ellipsis.
        PdfWord cut;
        for (const PdfWord &word : words)
            if (word.text.startsWith(QLatin1String("Pikk")))
                cut = word;
        QVERIFY(cut.text.size() < QStringLiteral("Pikknimiüleveeru").size());
        QVERIFY(!cut.text.contains(QChar(0x2026)) && !cut.text.endsWith(QLatin1String("...")));

        // The child is indented 20 in the first column only.
        const PdfWord parentMark = pdf.word(0, QStringLiteral("5"));
        const PdfWord child = pdf.word(0, QStringLiteral("Laps"));
        // The indent is given in pixels and the PDF is measured in points: 20 * 72 / 96 = 15.
        QVERIFY(qAbs(child.box.left() - parentMark.box.left() - points(20)) < 0.5);
        // The later columns of a child row line up with those of its parent.
        QVERIFY(qAbs(cut.box.left() - same.at(1).box.left()) < 0.5);

        // Totals: "Kokku:" before the amount at the total column, the second sum on the same line.
        const QList<PdfWord> total = pdf.phrase(0, QStringLiteral("Kokku: 15.75"));
        QCOMPARE(total.size(), 2);
        const PdfWord summa = pdf.word(0, QStringLiteral("Summa"));
        // (a blank after the label)
        QVERIFY2(total.at(1).box.left() - summa.box.left() >= 0 && total.at(1).box.left() - summa.box.left() < 6,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(total.at(0).box.left()).arg(total.at(1).box.left()).arg(summa.box.left())));
        const PdfWord total2 = pdf.word(0, QStringLiteral("6.00"));
        QVERIFY(qAbs(total2.box.top() - total.at(1).box.top()) < 0.5);
        QVERIFY(qAbs(total2.box.left() - pdf.word(0, QStringLiteral("Tasutud")).box.left()) < 1.5);
    }

    void totalTexts_data()
    {
        QTest::addColumn<QVariantMap>("options");
        QTest::addColumn<QString>("line");
        // A ready-made text takes the place of the computed sum and is printed as given, here with
        // the currency behind it.
        QTest::newRow("given sum") << QVariantMap{{QStringLiteral("total"), 1},
                                                  {QStringLiteral("totalSum"), QStringLiteral("99.99 EUR")}}
                                   << "Kokku: 99.99 EUR";
        // Column 0 is a valid total column and must not be taken for "no total". The sum of 5 and
        // 7 gets two decimals although the cells have none.
        QTest::newRow("first column") << QVariantMap{{QStringLiteral("total"), 0}} << "Kokku: 12.00";
    }

    void totalTexts()
    {
        QFETCH(QVariantMap, options);
        QFETCH(QString, line);
        PrintFixture f;
        f.saveAnswer = f.dir.filePath(QStringLiteral("tabel.pdf"));
        ListView list({QStringLiteral("Summa"), QStringLiteral("Teine")});
        list.add({QStringLiteral("5"), QStringLiteral("1")});
        list.add({QStringLiteral("7"), QStringLiteral("2")});
        f.print.printTable(&list.view, options, Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QVERIFY2(pdf.text(0).contains(line), qPrintable(pdf.text(0)));
    }

    void rightAlignedCells()
    {
        PrintFixture f;
        f.saveAnswer = f.dir.filePath(QStringLiteral("tabel.pdf"));
        ListView list({QStringLiteral("Nimi"), QStringLiteral("Summa")});
        list.add({QStringLiteral("Mari"), QStringLiteral("5.00")});
        list.add({QStringLiteral("Jaan"), QStringLiteral("1234.50")});
        list.add({QStringLiteral("Kati"), QStringLiteral("7.25")});
        // The first two rows get the plain right flag, with texts of different length, so that a
        // common right edge cannot come about by chance.
        for (int row = 0; row < 2; ++row)
            list.model.item(row, 1)->setData(int(Qt::AlignRight), Qt::TextAlignmentRole);
        // Only exactly "right" counts.
        list.model.item(2, 1)->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        f.print.printTable(&list.view, QVariantMap(), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        const QRectF five = pdf.word(0, QStringLiteral("5.00")).box;
        const QRectF more = pdf.word(0, QStringLiteral("1234.50")).box;
        const QRectF left = pdf.word(0, QStringLiteral("7.25")).box;
        // Both texts end at the same edge and the longer one starts further left, which rules out
        // that they were only shifted by a fixed amount.
        QVERIFY(qAbs(five.right() - more.right()) < 0.5);
        QVERIFY(more.left() < five.left() - 5);
        // The right edge is the column's, its width from where a left-aligned cell starts.
        QVERIFY2(qAbs(five.right() - left.left() - points(list.view.columnWidth(1))) < 1.5,
                 qPrintable(QStringLiteral("%1 %2").arg(five.right()).arg(left.left())));
    }

    // A query model loads its rows in batches, so a printout that took only the loaded ones would
    // stop early. The test also checks that page breaks neither lose nor repeat a row.
    void tablePagesAndFetchedRows()
    {
        PrintFixture f;
        f.host.serverTime = QDateTime(QDate(2025, 3, 4), QTime(8, 0));
        // The query runs on the default database connection, which the fixture's cache provides,
        // so it has to come after the fixture.
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE rows (id INTEGER, name TEXT)")));
        // One transaction around the 700 inserts spares SQLite a commit for each of them.
        QSqlDatabase::database().transaction();
        query.prepare(QStringLiteral("INSERT INTO rows VALUES (?, ?)"));
        for (int i = 1; i <= 700; ++i) {
            query.bindValue(0, i);
            query.bindValue(1, QStringLiteral("Rida%1").arg(i));
            QVERIFY(query.exec());
        }
        QSqlDatabase::database().commit();
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("SELECT id, name FROM rows ORDER BY id"));
        // Makes sure that the case is real: there must still be rows left to fetch when printing
        // starts.
        QVERIFY(model.canFetchMore());
        QTreeView view;
        view.setModel(&model);

        f.saveAnswer = f.dir.filePath(QStringLiteral("read.pdf"));
        f.print.printTable(&view, QVariantMap(), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        const int pages = pdf.pageCount();
        QVERIFY(pages > 5);
        QString all;
        for (int p = 0; p < pages; ++p) {
            const QString text = pdf.text(p);
            // Every page names the total, so the number of pages has to be known before the first
            // footer is drawn.
            QVERIFY2(text.contains(QStringLiteral("Lehekülg %1 / %2").arg(p + 1).arg(pages)), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("04.03.2025 08:00:00")));
            all += text + QLatin1Char(' ');
        }
        // The blanks on both sides make sure that the last row came out as a whole word. The count
        // below then finds each of the 700 rows once.
        QVERIFY(all.contains(QStringLiteral(" Rida700 ")));
        QCOMPARE(all.count(QStringLiteral("Rida")), 700);
    }

    // A table view is a valid widget with a model but not a tree view, so it must not yield a
    // readable PDF even though a file name was given.
    void onlyTreeViewsPrintAsTables()
    {
        PrintFixture f;
        f.saveAnswer = f.dir.filePath(QStringLiteral("tabel.pdf"));
        QStandardItemModel model(2, 2);
        QTableView table;
        table.setModel(&model);
        f.print.printTable(&table, QVariantMap(), Print::PdfFile);
        QVERIFY(!PdfReader::fromFile(f.saveAnswer).isValid());
    }

    // ---- text printouts ----

    void wideImageScaledOnTheCopy()
    {
        PrintFixture f;
        f.saveAnswer = f.dir.filePath(QStringLiteral("tekst.pdf"));
        // A4 is about 794 pixels wide at 96 dpi, so this picture is twice as wide as the paper.
        QImage wide(1600, 100, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QTextEdit edit;
        edit.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pilt.png")), wide);
        edit.setHtml(QStringLiteral("<p>Pilt</p><img src=\"pilt.png\">"));
        f.print.printTextEdit(&edit, QVariantMap(), Print::PdfFile);

        // The editor's own document must keep the picture in full size. Shrinking it there would
        // alter what the user is working on merely by printing it.
        QCOMPARE(edit.document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pilt.png")))
                     .value<QImage>()
                     .width(),
                 1600);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QCOMPARE(pdf.text(0), QStringLiteral("Pilt"));
        // At 96 dpi one pixel per device pixel: the red band fills the text area and stays inside
        // it (the document's width less 2, scaled onto the page), where the full image would run
        // off the page.
        const QImage page = pdf.image(0, 96);
        // Never prints; it only works out the text area in pixels for the paper and margins that
        // the check assumes.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(12, 10, 12, 10), QPageLayout::Millimeter);
        const QRect area = printer.pageRect(QPrinter::DevicePixel).toRect();
        int first = -1, last = -1, redRow = -1;
        // Goes down the middle of the page to the first red pixel and then 20 rows further, away
        // from the blurred edge of the picture. The low green value tells red from the white
        // paper, whose red is high too.
        for (int y = 0; y < page.height() && redRow < 0; ++y)
            if (page.pixelColor(page.width() / 2, y).red() > 200 && page.pixelColor(page.width() / 2, y).green() < 60)
                redRow = y + 20;
        QVERIFY(redRow > 0);
        // Finds the outermost red pixels of that row, which are the left and right edges of the
        // picture as printed.
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixelColor(x, redRow).red() > 200 && page.pixelColor(x, redRow).green() < 60) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        // One pixel of rounding is allowed on each side, and at least 95 % of the width must be
        // filled, so a picture shrunk too far fails as well.
        QVERIFY2(first >= area.left() - 1 && last <= area.right() + 1 && last - first + 1 > area.width() * 0.95,
                 qPrintable(QStringLiteral("%1..%2 in %3..%4").arg(first).arg(last).arg(area.left()).arg(area.right())));
    }

    void textPrint()
    {
        PrintFixture f;
        f.setUserValue("print/CALENDARVISITsize", "A5");
        f.saveAnswer = f.dir.filePath(QStringLiteral("teade.pdf"));
        f.print.print(Print::CALENDARVISIT, QStringLiteral("<b>Visiit</b> kell 10"), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        // The markup is gone from the text, and the last 1 is the page number.
        QCOMPARE(pdf.text(0), QStringLiteral("Visiit kell 10 1"));
        // The notice prints upright on A5.
        QVERIFY(sameSize(pdf.pageSize(0), QSizeF(420, 595)));

        // The file is removed so that its absence below says something about the new prints.
        // Neither an invalid value nor a null text may write a file, although the dialog would
        // supply a name.
        QFile::remove(f.saveAnswer);
        f.print.print(Print::CALENDARVISIT, QVariant(), Print::PdfFile);
        QVERIFY(!QFile::exists(f.saveAnswer));
        f.print.print(Print::CALENDARVISIT, QString(), Print::PdfFile);
        QVERIFY(!QFile::exists(f.saveAnswer));
    }
};

// Supplies main(), which sets the font resolution to 96 dpi before the application object is made,
// because Qt reads it at start-up.
PRINT_TEST_MAIN(PrintManagerTest)
#include "tst_manager.moc"
