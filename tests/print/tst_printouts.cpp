/*
 * Prints the program's documents to PDF files and reads the words, positions, page sizes and
 * rendered pixels back to check them. The helpers at the top build records, seed the shared
 * clinic, doctor and patient lists, send one job through the print manager or straight into a bill
 * layout, and return a reader on the finished file. A test makes its fixture first, then seeds
 * lists and settings, then prints, because the printouts look up names and options at print time.
 * Clinic lists, the logo folder, dialog handlers and the chart session are shared between tests,
 * so several tests put them back at their end. The later tests drive the day-plan window and run
 * full round trips against a development server.
 */
#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/chart/chartsession.h"
#include "client/src/chart/toothprintdialog.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/print/calendarprintout.h"
#include "client/src/print/billprintout.h"
#include "client/src/print/cashorderprint.h"
#include "client/src/print/directiveprint.h"
#include "client/src/print/printtranslation.h"
#include "client/src/print/recipeprint.h"
#include "client/src/print/suminwords.h"
#include "data/records/healthfund.h"
#include "data/records/bill.h"
#include "data/core/money.h"
#include "data/records/billfigures.h"
#include "data/records/billparts.h"
#include "data/records/directive.h"
#include "data/records/setting.h"
#include "data/records/patient.h"
#include "data/records/proof.h"
#include "data/records/recipe.h"
#include "data/records/toothvisit.h"
#include "data/records/tvl.h"
#include "data/records/image.h"
#include "data/records/appoint.h"
#include "tests/print/printfixture.h"
#include "client/src/print/billprinting.h"
#include "client/src/print/printschedule.h"
#include "client/src/settings/settings.h"
#include "devserver/dayplans.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/bills.h"
#include "devserver/codetables.h"
#include "devserver/messages.h"
#include "devserver/patients.h"
#include "tests/patients/patientsfixture.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>
#include <QPainter>
#include <QTextCursor>
#include <QTextBlockFormat>
#include <QGraphicsTextItem>
#include <QGraphicsScene>
#include <QSqlQuery>
#include <QtTest>

namespace {

// An A5 sheet of 148 x 210 mm in PDF points: 148 / 25.4 x 72 is 419.5 and 210 / 25.4 x 72 is
// 595.3, rounded here to whole points. The rounding is why sizes are compared with a tolerance and
// not with an exact match.
const QSizeF A5Portrait(420, 595);

bool sameSheetSize(const QSizeF &a, const QSizeF &b)
{
    // Width is held against width and height against height, so orientation counts: 420 x 595 and
    // 595 x 420 are different sheets here. The limit of 1.5 points takes in rounding to whole
    // points but not a different paper size.
    return qAbs(a.width() - b.width()) < 1.5 && qAbs(a.height() - b.height()) < 1.5;
}

// The words of a page as one line of text each, top down: words whose tops are within two points.
QStringList lines(const PdfReader &pdf, int page)
{
    return pdf.lines(page);
}

QList<PdfWord> all(const PdfReader &pdf, int page, const QString &text)
{
    // Matches a word whole and with its case, so "Kassa" does not find "Kassa2" and "ARVE" does
    // not find "MÜÜGIARVE". The result keeps the reader's word order, which callers rely on when
    // they take the first and second hit as the left and right copy. Nothing found gives an empty
    // list, so check the size before using an index.
    QList<PdfWord> found;
    for (const PdfWord &word : pdf.words(page))
        if (word.text == text)
            found << word;
    return found;
}

// The code tables of the reasons and the closing decisions.
void tvlTables()
{
    QSqlQuery query;
    // A failing QVERIFY returns from this helper only; the calling test is marked failed but runs
    // on. The tables are created without IF NOT EXISTS, so a second call on the same database
    // fails here. The queries use the default connection, which means the fixture has to be made
    // first.
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE tvlReasons (code INTEGER, desc1 TEXT)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO tvlReasons VALUES (1, 'Haigus')")));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE tvlEndType (code INTEGER, desc1 TEXT)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO tvlEndType VALUES (4, 'Tervenenud')")));
    // A second closing decision, so that a lookup which ignored the code and took some row could
    // show up: the sick leave test closes with code 4 and expects that row's text.
    QVERIFY(query.exec(QStringLiteral("INSERT INTO tvlEndType VALUES (5, 'Jätkub')")));
}

// The clinic, the doctors and the patient of the treatment-card tests.
struct CardWorld
{
    // Filled by the constructor and read by the tests afterwards; the appointment is what they put
    // in the print map under "appoint".
    Data::Patient patient;
    Data::Appoint appoint;

    explicit CardWorld(PrintFixture &f)
    {
        Data::Clinic clinic(1, QStringLiteral("Hambakliinik"), "L123", 0);
        clinic.setRegNo("10000018");
        clinic.setAddress(QStringLiteral("Kesk 2"));
        // Replaces the whole clinic list, which is reached through static calls and so is not part
        // of the fixture object. A test that needs other clinics sets its own list after this
        // point.
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{clinic}));
        Data::User kati;
        kati.setId(9);
        kati.setFirstName(QStringLiteral("Kati"));
        kati.setLastName(QStringLiteral("Kask"));
        kati.setLicense("D12345");
        Data::User jaan;
        jaan.setId(10);
        jaan.setFirstName(QStringLiteral("Jaan"));
        jaan.setLastName(QStringLiteral("Tamm"));
        jaan.setLicense("D54321");
        // The ids 9 and 10 are the link to the visits: entry() stores one of them as the author,
        // and the card prints that doctor's name and licence from this list.
        f.model->doctorListModel()->setUsers(Data::UserList{kati, jaan});
        patient.setCommonId(31);
        patient.setFirstName(QStringLiteral("Mari"));
        patient.setLastName(QStringLiteral("Maasikas"));
        patient.setPatientCode("48001010005");
        patient.setAddress(QStringLiteral("Pikk 1"));
        // Built after the patient's fields are filled in, so the appointment is handed a complete
        // patient. Moving it up would give the card a patient without a name or personal code. Its
        // clinic id 1 is the clinic set above.
        appoint = Data::Appoint(77, QDate(2025, 3, 4), patient);
        appoint.setAppClinicId(1);
        // Six days after the appointment on purpose: the card's header test looks for this day on
        // the page, and the appointment's own day would not satisfy it.
        f.host.serverTime = QDateTime(QDate(2025, 3, 10), QTime(9, 0));
        // The card that prints keeps the chart's rows in its working tables, made when it opens.
        CreateTables::createToothImageStructure();
    }
};

Data::ToothVisit entry(quint32 appointId, const QDate &date, quint16 author, const QString &comment,
                       const QList<quint8> &teeth = {})
{
    // The appointment inside carries an id and a day but an empty patient, since the card takes
    // its patient from the print map. Entries that share appointment id and author are printed in
    // one block, and an entry without teeth comes out under "Üldine". The author must be an id
    // from the doctor list for a name to print.
    Data::ToothVisit visit;
    visit.setAppoint(Data::Appoint(appointId, date, Data::Patient()));
    visit.setCreatedBy(author);
    visit.setComment(comment);
    for (quint8 tooth : teeth)
        visit.addTooth(tooth);
    return visit;
}

QPixmap filled(const QColor &colour, int width = 400, int height = 200)
{
    // One solid colour over the whole surface, so that colourCount can find the picture again on
    // the rendered page whatever it was scaled to. The size matters only where a test checks
    // scaling or the shape of the chart area.
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

// How many pixels of a page are close to a colour.
int colourCount(const PdfReader &pdf, int page, const QColor &colour)
{
    // At 36 dpi one image pixel covers two points each way, which keeps the scan of a full page
    // short. A square inch of colour gives 36 x 36 = 1296 pixels, so the tests' threshold of 1000
    // asks for a little less than one square inch.
    const QImage image = pdf.image(page, 36);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel may be off by up to 39, which absorbs small rendering differences. Edge
            // pixels blended halfway with the white page fall outside and are not counted, so the
            // count is slightly below the true area.
            if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40 &&
                qAbs(pixel.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

PdfReader printCard(PrintFixture &f, const QVariantMap &map, const QString &name)
{
    // The save dialog's answer has to be in place before print() runs, and the reader then opens
    // the same path. Give each print within a test its own name, otherwise the second job
    // overwrites the first file.
    f.saveAnswer = f.dir.filePath(name + QStringLiteral(".pdf"));
    f.print.print(Print::VISITPRINTOUT, map, Print::PdfFile);
    return PdfReader::fromFile(f.saveAnswer);
}

int pageWidth(PrintFixture &f)
{
    // A printer made only to be measured: nothing is painted on it. The width is that of the
    // printable area in device pixels, the unit the layouts count in, and callers turn the result
    // into points before comparing it with word boxes.
    return f.pdfPrinter(QStringLiteral("geometry"))->pageRect(QPrinter::DevicePixel).toRect().width();
}

// Two doctors and three patients in the cache, as the day plan finds them.
struct PlanWorld
{
    explicit PlanWorld(PrintFixture &f)
    {
        Data::User kati;
        kati.setId(9);
        kati.setFirstName(QStringLiteral("Kati"));
        kati.setLastName(QStringLiteral("Kask"));
        Data::User jaan;
        jaan.setId(10);
        jaan.setFirstName(QStringLiteral("Jaan"));
        jaan.setLastName(QStringLiteral("Tamm"));
        f.model->doctorListModel()->setUsers(Data::UserList{kati, jaan});
        const QList<QPair<QString, QString>> names{{"Mari", "Maasikas"}, {"Siim", "Sibul"}, {"Tiit", "Tomat"}};
        for (int i = 0; i < names.size(); ++i) {
            Data::Patient patient;
            patient.setCommonId(uint(31 + i));
            // The appointments of the plan tests carry nothing but a patient id, so the names on
            // the paper can only come from these remembered patients. Id 99, which one test books,
            // is left out and gets no row.
            patient.setFetchType(Data::Patient::FetchType(2));
            patient.setFirstName(names.at(i).first);
            patient.setLastName(names.at(i).second);
            // Counts the personal codes up from 48001010005 to 48001010007 so that no two patients
            // share one. The LL suffix matters: the number is over eleven digits wide in practice
            // of a 64-bit value and does not fit into 32 bits.
            patient.setPatientCode(QByteArray::number(48001010005LL + i));
            f.model->patientListModel()->remember(patient);
        }
        // Fifteen minutes is the slot that the expected rows are written for. A test that wants
        // another slot overwrites this value after the world is made.
        f.setUserValue("Calendar/interval", 15);
    }
};

Data::Appoint visit(quint32 id, uint patientId, quint16 doctor, const QTime &start, quint8 length,
                    const QDate &date = QDate(2025, 3, 4))
{
    // The patient is an id and nothing more; its name is looked up when the plan prints. The
    // length counts slots, not minutes: with the 15-minute slot a length of 3 from 09:00 fills the
    // rows 09:00, 09:15 and 09:30, and a length of 2 prints as "30 min".
    Data::Patient patient;
    patient.setCommonId(patientId);
    Data::Appoint appoint(id, date, patient, doctor);
    appoint.setAppStart(start);
    appoint.setAppLength(length);
    return appoint;
}

PdfReader printPlan(PrintFixture &f, const QVariantMap &options, const QString &name)
{
    // Works on a copy and fills in only the days the caller left out. The start day must be
    // settled first, since a missing end day is then read back from the map as the same day. A
    // caller that gives just "toDate" gets a period from the default start day to that day.
    QVariantMap map = options;
    if (!map.contains(QStringLiteral("fromDate")))
        map.insert(QStringLiteral("fromDate"), QDate(2025, 3, 4));
    if (!map.contains(QStringLiteral("toDate")))
        map.insert(QStringLiteral("toDate"), map.value(QStringLiteral("fromDate")));
    f.saveAnswer = f.dir.filePath(name + QStringLiteral(".pdf"));
    f.print.print(Print::CAL, map, Print::PdfFile);
    return PdfReader::fromFile(f.saveAnswer);
}

// The first words of the rows that begin with a time, top down.
QStringList timeRows(const PdfReader &pdf, int page)
{
    QStringList rows;
    // Anchored at the start of the line and asking for a colon, so the header "Kell" and a line
    // beginning with a day such as 04.03 are passed over. What is returned is the complete line,
    // time and names together, which lets the tests compare a row as one string.
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d"));
    for (const QString &line : lines(pdf, page))
        if (time.match(line).hasMatch())
            rows << line;
    return rows;
}

Data::BillRow billRow(const QString &description, double amount, double price, const QByteArray &coefficient = "1",
                      const QByteArray &code = "7001")
{
    // The coefficient argument goes into the second multiplier field, which the two kinds of bill
    // read differently: the fund bill multiplies by it, the sales bill takes it as the row's
    // discount. The fixed visit date is also what the bills print in their line of visits.
    Data::BillRow row;
    row.setServiceDesc(description);
    row.setServiceCode(code);
    row.setAmount(amount);
    row.setPrice(price);
    row.setMultiplier2(coefficient);
    row.setVisitDate(QDate(2025, 3, 4));
    return row;
}

// A row of a sales bill: its fourth field is the row's own discount, none unless given.
Data::BillRow salesRow(const QString &description, double amount, double price, const QByteArray &discount = QByteArray())
{
    // Passes the discount through in place of the coefficient, also when it is empty. Calling
    // billRow directly for a sales bill would leave its default "1" in that field, which a sales
    // row reads as an amount of 1.00 off each unit.
    return billRow(description, amount, price, discount);
}

Data::Bill fundBill(const QByteArray &number, const Data::BillRowList &rows)
{
    Data::Bill bill;
    // The prefix and the number print as one word, so number "1" is looked for as "HK1".
    bill.setPayor(Data::Bill::HealthInsuranceFundPayor);
    bill.setBillPrefix("HK");
    bill.setBillNo(number);
    bill.setSerialNo("S1");
    bill.setBillStarted(QDate(2025, 3, 1));
    bill.setBillClosed(QDate(2025, 3, 4));
    Data::Patient patient;
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    patient.setPatientCode("48001010005");
    bill.setPatient(patient);
    bill.setRows(rows);
    // Fixed whatever rows are passed in. It equals the first row of fundBillRows, 2 x 1.5 x 10.25
    // = 30.75; the tests with other rows check texts and page counts, not this sum.
    bill.setBillSum(30.75);
    bill.setAppProfile("E300");
    return bill;
}

PdfReader printFund(PrintFixture &f, const Data::BillList &bills, const QString &name)
{
    // The whole list is one job and ends up in one file. The suggested file name is taken from the
    // first bill of the list.
    f.saveAnswer = f.dir.filePath(name + QStringLiteral(".pdf"));
    f.print.print(Print::HKBILL, QVariant::fromValue(bills), Print::PdfFile);
    return PdfReader::fromFile(f.saveAnswer);
}

Data::Directive referral(int type)
{
    // The type chooses the form that prints. The tests use 0 for the ordinary referral, 1 for the
    // checklist with boxes, 3 for the sleep study and 4 for the digital referral; the fields set
    // here are common to them.
    Data::Directive directive;
    directive.setType(type);
    directive.setCompanyName(QStringLiteral("Hambakliinik"));
    directive.setDoctorName(QStringLiteral("Kati Kask"));
    directive.setDoctorPhone("5550000");
    directive.setClientName(QStringLiteral("Mari Maasikas"));
    directive.setClientSSID("48001010005");
    directive.setClientAge(45);
    directive.setCreatedTime(QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
    return directive;
}

PdfReader printReferral(PrintFixture &f, const Data::Directive &directive, const QString &name)
{
    f.saveAnswer = f.dir.filePath(name + QStringLiteral(".pdf"));
    f.print.print(Print::DIRECTIVE, QVariant::fromValue(directive), Print::PdfFile);
    return PdfReader::fromFile(f.saveAnswer);
}

// Whether the box left of a checklist label carries its cross.
bool boxTicked(const PdfReader &pdf, const QString &text)
{
    const QRectF label = pdf.word(0, text).box;
    // At 144 dpi a point is two image pixels, which is why the centre is doubled before a pixel is
    // read.
    const QImage page = pdf.image(0, 144);
    // The box is 11 pixels square, 25 pixels left of its label, its bottom on the label's baseline.
    const QPointF centre(label.left() - points(25) + points(5.5), label.bottom() - points(6.5));
    // Looks at a 5 x 5 patch, 25 pixels, around the middle of the box and wants at least four dark
    // ones. The tick's stroke passes through the middle, while the frame lies more than five
    // device pixels away and does not reach into the patch.
    int dark = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            dark += page.pixelColor(int(centre.x() * 2) + dx, int(centre.y() * 2) + dy).lightness() < 128 ? 1 : 0;
    return dark > 3;
}

// The 12 x 12 picture of the box left of a checklist label, read off the page rendered at four
// page pixels to a device pixel: '#' where it is dark. The box is found as the dark square in the
// strip left of its label.
QStringList boxPicture(const PdfReader &pdf, const QString &text)
{
    // 384 dpi is four times 96, so a cell of the 12 x 12 picture is four page pixels wide. The
    // scale turns points into page pixels: 384 / 72 = 5.33.
    const double dpi = 384;
    const double scale = dpi / 72.0;
    const QRectF label = pdf.word(0, text).box;
    const QImage page = pdf.image(0, dpi);
    // The strip runs from 30 to 4 device pixels left of the label. The box starts 25 pixels left
    // of the label and lies inside it, and the last 4 pixels are kept clear so that the label's
    // first letter is not taken for part of the box.
    const QRect strip(int((label.left() - points(30)) * scale), int((label.bottom() - points(22)) * scale),
                      int(points(26) * scale), int(points(26) * scale));
    QRect square;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x) {
            // Grows the bounding rectangle one dark pixel at a time. The rectangle starts out
            // null, and uniting a null rectangle with another gives the other, so the first dark
            // pixel needs no special case.
            if (page.pixelColor(x, y).lightness() < 128)
                square |= QRect(x, y, 1, 1);
        }
    QStringList rows;
    // With no dark pixel there is nothing to divide into cells. The empty list differs from either
    // expected picture of twelve rows, so a missing box fails the comparison instead of reading
    // from an empty square.
    if (square.isEmpty())
        return rows;
    for (int row = 0; row < 12; ++row) {
        QString line;
        for (int column = 0; column < 12; ++column) {
            // Samples the middle of each cell, where a stroke's blurred edge does not disturb the
            // reading. In a square 48 pixels wide column 0 is read at 2 and column 11 at 46, so
            // the last sample still lies inside the square.
            const int x = square.left() + int((column + 0.5) * square.width() / 12.0);
            const int y = square.top() + int((row + 0.5) * square.height() / 12.0);
            line += page.pixelColor(x, y).lightness() < 128 ? QLatin1Char('#') : QLatin1Char('.');
        }
        rows << line;
    }
    return rows;
}

// Names the entry point of the bill printout that printBill calls directly. This goes round the
// print manager, so the paper and country settings that choose a layout there have no say.
enum class BillForm { Header, Small, Finnish };

// One of the bill's forms on a PDF printer, in the printout's language.
PdfReader printBill(PrintFixture &f, BILLPRINTOUT &out, BillForm form, const QString &name)
{
    auto printer = f.pdfPrinter(name);
    // The order matters: the page is set up on the printer before painting begins, and the page's
    // scene is initialised once the painter is open. The caller has to fill in the bill, language
    // and issuer fields before calling.
    out.setupPage(printer.get(), "BILL");
    out.m_painter.begin(printer.get());
    out.initPage(printer.get());
    {
        // The inner block limits the life of the translation to the drawing itself, so it is gone
        // before the file is read. The tests check afterwards that the program's own texts are
        // Estonian again. The Finnish form passes false here, as its captions are Finnish in any
        // language.
        const PrintTranslation translation(out.m_language, form != BillForm::Finnish);
        switch (form) {
        // The header alone is not a complete printout, so the helper flushes the scene to the page
        // and ends the painter itself. The other two forms are complete prints and get neither
        // call here.
        case BillForm::Header:
            out.printHeader();
            out.flushPage(&out.m_scene, false);
            out.m_painter.end();
            break;
        case BillForm::Small:
            out.printSmallBill(out.m_bill, 0, out.m_issuer, out.m_listedPatient);
            break;
        case BillForm::Finnish:
            out.printFinnishBill(QVariant::fromValue(out.m_bill), printer.get());
            break;
        }
    }
    // The printer is released before the job is read back, so that the PDF has been completed on
    // disk by the time the reader opens it.
    printer.reset();
    return f.job(name);
}

Data::Bill salesBill()
{
    Data::Bill bill;
    bill.setPayor(Data::Bill::PatientPayor);
    bill.setType(Data::Bill::SalesBill);
    bill.setBillPrefix("A");
    bill.setBillNo("1001");
    // There is no closing date. The header falls back to this start date for the bill's date,
    // which billTitle checks; tests that need a closed bill set the closing date themselves.
    bill.setBillStarted(QDate(2025, 3, 1));
    bill.setCompanyRegNo("10000018");
    Data::Clinic clinic(1, QStringLiteral("Hambakliinik"), "L123", 0);
    bill.setClinic(clinic);
    Data::Patient patient;
    patient.setCommonId(31);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    patient.setPatientCode("48001010005");
    // The address has two empty parts in front. The recipient block is expected to print it as
    // "aadress: Pikk 1", without the leading commas.
    patient.setAddress(QStringLiteral(", , Pikk 1"));
    bill.setPatient(patient);
    bill.setRows({salesRow(QStringLiteral("Plomm"), 1, 100)});
    // Row and sum agree at 100. A test that replaces the rows sets the bill's sum along with them,
    // because the rows do not update it.
    bill.setBillSum(100);
    return bill;
}

// The bill's doctor, Kati Kask, with the licence that says her role.
Data::User billDoctor(const QByteArray &licence)
{
    // The licence does more than print: certain licences change the title in front of the name, as
    // the rows of billRoleLine show.
    Data::User doctor;
    doctor.setId(7);
    doctor.setFirstName(QStringLiteral("Kati"));
    doctor.setLastName(QStringLiteral("Kask"));
    doctor.setLicense(licence);
    return doctor;
}

Data::ClinicBankAccount account(const QString &name, const QByteArray &number, const QByteArray &iban = QByteArray(),
                                const QByteArray &swift = QByteArray())
{
    // The IBAN and SWIFT are optional. An account without them prints no such line, and
    // billIssuerColumn relies on that when it expects one "IBAN" for two accounts.
    Data::ClinicBankAccount result;
    result.setName(name);
    result.setAccount(number);
    result.setIban(iban);
    result.setSwift(swift);
    return result;
}

} // namespace

namespace {

// The company (clinic 1) and the bill's clinic as the local clinic list holds them.
void billClinics(const QByteArray &vatNo = QByteArray(), quint16 country = 0, const QVariantMap &parameters = QVariantMap())
{
    // Clinic id 1 is both the firm and the clinic that salesBill names, so the bill finds its
    // issuer here. A non-empty VAT number brings in the VAT lines, the country can switch the
    // layout, and the parameters carry texts such as the clinic's own footer note. The call
    // replaces the list as a whole.
    Data::Clinic company(1, QStringLiteral("Hambakliinik"), "L123", 0);
    company.setRegNo("10000018");
    company.setVatNo(vatNo);
    company.setCountry(country);
    company.setAddress(QStringLiteral("Kesk 2"));
    company.setPhone1("6000000");
    company.setParameters(parameters);
    ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company}));
}

// A bill through the print manager to a PDF file, as the editor's PDF button prints it.
PdfReader printedBill(PrintFixture &f, const Data::Bill &bill, const QString &name)
{
    // Unlike printBill this takes the route through the print manager, so the layout follows the
    // settings and the country, and the language follows the patient. The small bill cannot be
    // reached this way, as it is not used for PDF files.
    f.saveAnswer = f.dir.filePath(name + QStringLiteral(".pdf"));
    f.print.print(Print::BILL, QVariant::fromValue(bill), Print::PdfFile);
    return PdfReader::fromFile(f.saveAnswer);
}

void setBillParameter(Data::Bill &bill, const QString &key, const QString &value)
{
    // Reads the map, adds one entry and stores it again, so earlier parameters stay and an
    // existing key is overwritten. Calling setParameters with a new map, as some tests do, drops
    // whatever was there before.
    Data::StringMap parameters = bill.parameters();
    parameters.insert(key, value);
    bill.setParameters(parameters);
}

QString allLines(const PdfReader &pdf)
{
    // The lines of the pages are joined with a bar, so a searched text cannot match across the end
    // of one line and the start of the next. It also lets a test pin a text to the start of a line
    // by searching for "|" in front of it.
    QStringList result;
    for (int page = 0; page < pdf.pageCount(); ++page)
        result << lines(pdf, page);
    return result.join(QLatin1Char('|'));
}

Data::BillPayment payment(double amount, const QMap<QString, QString> &parameters, int billType = 0)
{
    Data::BillPayment result;
    // The amount is what counts towards the bill; the parameters hold what was handed over and
    // given back. In these tests a bill type of 4 together with "direction" set to "1" makes the
    // payment a refund, which is subtracted.
    result.setAmount(amount);
    result.setBillType(billType);
    result.setDate(QDate(2025, 3, 4));
    result.setParameters(parameters);
    return result;
}

} // namespace

namespace {

// The doctors of the day-plan window: Kati and Jaan work in clinic 1, Mall only in clinic 2.
void scheduleDoctors(Model &model)
{
    Data::UserList users;
    // The last field is the clinic the doctor works in. The third doctor is the one the window has
    // to hide when clinic 1 is current, so the tests expect two visible doctors out of three.
    const QList<std::tuple<quint32, QString, QString, quint16>> rows{
        {9, QStringLiteral("Kati"), QStringLiteral("Kask"), 1},
        {10, QStringLiteral("Jaan"), QStringLiteral("Tamm"), 1},
        {11, QStringLiteral("Mall"), QStringLiteral("Mets"), 2}};
    for (const auto &row : rows) {
        Data::User user;
        user.setId(std::get<0>(row));
        user.setFirstName(std::get<1>(row));
        user.setLastName(std::get<2>(row));
        user.setLevel(Data::User::DoctorLevel);
        user.setClinics({std::get<3>(row)});
        users << user;
    }
    model.doctorListModel()->setUsers(users);
}

template <class W>
W *child(QWidget *window, const char *name)
{
    // The name is the widget's object name, and the type has to match as well. Renaming a widget
    // or changing its class in the window breaks the tests here.
    W *found = window->findChild<W *>(QLatin1String(name));
    // qFatal ends the whole test program, not just the running test. The callers use the result
    // without a check, so there is no way to go on without the widget.
    if (!found)
        qFatal("no %s", name);
    return found;
}

} // namespace

// Each private slot is run as a test of its own, and a slot with the same name plus "_data"
// supplies the rows it is repeated for. A fixture is made inside each test or row, so settings do
// not carry over from one row to the next.
class PrintoutsTest : public QObject
{
    Q_OBJECT

private slots:
    // ---- attendance certificate ----

    void certificate()
    {
        PrintFixture f;
        Data::Proof proof;
        proof.m_companyName = QStringLiteral("Hambakliinik OÜ");
        proof.m_companyRegNo = "10000018";
        proof.m_companyAddress = QStringLiteral("Pikk 1, Tallinn");
        proof.m_companyPhone = "6000000";
        proof.m_output = QStringLiteral("Tööandjale");
        proof.m_clientFirstName = QStringLiteral("Mari");
        proof.m_clientLastName = QStringLiteral("Maasikas");
        proof.m_clientSSID = "48001010005";
        proof.m_clientDOB = QDate(1980, 1, 1);
        proof.m_clientAddress = QStringLiteral("Tartu");
        // The decision is typed text, not markup: the expected lines below hold the tags as they
        // stand, which fails if the field is ever drawn as rich text.
        proof.m_decision = QStringLiteral("<b>Viibis</b> vastuvõtul");
        proof.m_doctorName = QStringLiteral("Kati Kask");
        proof.m_date = QDate(2025, 3, 4);
        f.saveAnswer = f.dir.filePath(QStringLiteral("toend.pdf"));
        f.print.print(Print::PROOF, QVariant::fromValue(proof), Print::PdfFile);

        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QCOMPARE(pdf.pageCount(), 1);
        // The complete page, line by line and in order. An additional caption, a moved row or a
        // line broken differently changes this list, so a deliberate change of the form has to be
        // made here too.
        const QStringList expected{QStringLiteral("Tervishoiuasutus Hambakliinik OÜ"),
                                   QStringLiteral("Registreerimisnumber 10000018"),
                                   QStringLiteral("Aadress Pikk 1, Tallinn"),
                                   QStringLiteral("Telefon 6000000"),
                                   QStringLiteral("TÕEND"),
                                   QStringLiteral("Väljastatud Tööandjale"),
                                   QStringLiteral("Patsiendi nimi Mari Maasikas"),
                                   QStringLiteral("Isikukood 48001010005"),
                                   QStringLiteral("Sünniaeg 01.01.1980"),
                                   QStringLiteral("Elukoht Tartu"),
                                   QStringLiteral("Otsus"),
                                   QStringLiteral("<b>Viibis</b> vastuvõtul"),
                                   QStringLiteral("Raviarst Kati Kask Kuupäev 04.03.2025")};
        QCOMPARE(lines(pdf, 0), expected);
        // The form sits 12 pixels in from the page's text origin, once.
        const QRectF label = pdf.word(0, QStringLiteral("Tervishoiuasutus")).box;
        // Serves as a ruler for the page rectangle only. The certificate itself has already been
        // printed and read.
        auto printer = f.pdfPrinter(QStringLiteral("geometry"));
        const QRectF page = printer->pageRect(QPrinter::Point);
        // (inside the form's own layout margin, which is less than 12)
        QVERIFY2(label.left() - page.left() > points(12) && label.left() - page.left() < points(24),
                 qPrintable(QStringLiteral("%1 %2").arg(label.left()).arg(page.left())));
    }

    void certificateLogo_data()
    {
        QTest::addColumn<int>("useLogo");
        QTest::addColumn<bool>("shown");
        // The logo setting and the picture go together in the test: with 0 the clinic also gets an
        // empty picture, so the second row covers a clinic with neither.
        QTest::newRow("logo") << 2 << true;
        QTest::newRow("none") << 0 << false;
    }

    void certificateLogo()
    {
        QFETCH(int, useLogo);
        QFETCH(bool, shown);
        PrintFixture f;
        // Set before the clinics, so that the logo belongs to the fixture's own folder. The
        // setting is static and is cleared again after the print, since it would otherwise go on
        // pointing there in later tests.
        ClinicListModel::setLogoFolder(f.dir.path());
        // The shape is chosen so that width is the limit: 280 x 110 into a space of 140 x 110 is
        // halved to 140 x 55. A logo stretched to fill the space would come out 110 high and fail
        // below.
        QImage image(280, 110, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        Data::Clinic clinic(5, QStringLiteral("Kesklinn"), "L5", 0);
        clinic.setRegNo("10000018");
        clinic.setUseLogo(quint8(useLogo));
        clinic.setLogo(useLogo ? png : QByteArray());
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{clinic}));
        f.host.currentClinic = ClinicListModel::clinic(5);

        Data::Proof proof;
        proof.m_companyName = QStringLiteral("Hambakliinik");
        f.saveAnswer = f.dir.filePath(QStringLiteral("toend.pdf"));
        f.print.print(Print::PROOF, QVariant::fromValue(proof), Print::PdfFile);
        ClinicListModel::setLogoFolder(QString());
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        // At 96 dpi one image pixel is one device pixel, so the logo's size on the page can be
        // compared with the layout's numbers directly.
        const QImage page = pdf.image(0, 96);
        QRect red;
        // The upper third is enough, as the logo stands beside the company's lines at the top. The
        // red pixels are collected into one bounding rectangle, which stays empty when no logo was
        // drawn.
        for (int y = 0; y < page.height() / 3; ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                    red |= QRect(x, y, 1, 1);
            }
        QCOMPARE(!red.isEmpty(), shown);
        if (shown) {
            // Scaled into 140 x 110 keeping its shape, at the right of the company grid.
            QVERIFY2(qAbs(red.width() - 140) <= 2 && qAbs(red.height() - 55) <= 2,
                     qPrintable(QStringLiteral("%1x%2").arg(red.width()).arg(red.height())));
            QVERIFY(red.left() > page.width() / 2);
        }
        // The company grid takes the logo's place when there is none.
        QVERIFY(pdf.word(0, QStringLiteral("Hambakliinik")).box.left() < page.width() / 2.0);
    }

    // ---- prescription ----

    void prescriptionIsAlwaysA5Portrait()
    {
        PrintFixture f;
        // Set to be disregarded: the prescription has to come out on A5 upright although the
        // user's setting for it says A4.
        f.setUserValue("print/RECIPEsize", "A4");
        f.saveAnswer = f.dir.filePath(QStringLiteral("retsept.pdf"));
        Data::Recipe recipe;
        recipe.m_clientName = QStringLiteral("Mari Maasikas");
        f.print.print(Print::RECIPE, QVariant::fromValue(recipe), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QVERIFY(sameSheetSize(pdf.pageSize(0), A5Portrait));
        QVERIFY(pdf.text(0).contains(QStringLiteral("Mari Maasikas")));
    }

    void prescriptionDiscountCross_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        // The crosses stand 50 apart, from 388 for code 0 down to 188. The last row shows the
        // fallback: a code that is not in the table lands in the same place as 'k'.
        QTest::newRow("0") << 0 << 388;
        QTest::newRow("'2'") << int('2') << 338;
        QTest::newRow("'K'") << int('K') << 288;
        QTest::newRow("'Z'") << int('Z') << 238;
        QTest::newRow("'k'") << int('k') << 188;
        QTest::newRow("other") << 7 << 188;
    }

    void prescriptionDiscountCross()
    {
        QFETCH(int, code);
        QFETCH(int, offset);
        PrintFixture f;
        f.saveAnswer = f.dir.filePath(QStringLiteral("retsept.pdf"));
        Data::Recipe recipe;
        recipe.m_clientName = QStringLiteral("Nimi");
        recipe.m_clientAddress = QStringLiteral("Aadress");
        recipe.m_discountCode = quint8(code);
        recipe.m_noWork = 1;
        // The length is given so that the zero byte stays part of the array; built from the text
        // alone it would end after "el". The form must still recognise the code, which it shows by
        // the third cross.
        recipe.m_clientHKCode = QByteArray("el\0", 3);
        f.print.print(Print::RECIPE, QVariant::fromValue(recipe), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        const QRectF address = pdf.word(0, QStringLiteral("Aadress")).box;
        const QList<PdfWord> crosses = all(pdf, 0, QStringLiteral("X"));
        // The crosses come in a fixed order: the discount, the absence from work, the code. A
        // stray "X" elsewhere on the form would upset the count, so the name and address in this
        // test contain none.
        QCOMPARE(crosses.size(), 3);
        // The address sits at x0, the discount cross 28 lower.
        QVERIFY(qAbs(crosses.at(0).box.left() - address.left() - points(offset)) < 1.0);
        QVERIFY(qAbs(crosses.at(0).box.bottom() - address.bottom() - points(28)) < 1.0);
        // No work: 128; the code "el" (up to its zero byte): 340.
        QVERIFY(qAbs(crosses.at(1).box.left() - address.left() - points(128)) < 1.0);
        QVERIFY(qAbs(crosses.at(2).box.left() - address.left() - points(340)) < 1.0);
    }

    void prescriptionTexts()
    {
        PrintFixture f;
        f.saveAnswer = f.dir.filePath(QStringLiteral("retsept.pdf"));
        Data::Recipe recipe;
        recipe.m_clientName = QStringLiteral("Nimi");
        recipe.m_clientAgeYear = 45;
        recipe.m_type = 1;
        Data::Drug drug;
        drug.setATCname(QStringLiteral("Amoxicillinum"));
        drug.setATCamount("500");
        drug.setDrugUnitTotal("20");
        drug.setDrugContentUnit("tk");
        recipe.m_drug = drug;
        // Long enough to run past the dosage box. The words at the start must print and the last
        // one must not, which shows that the text is clipped at the bottom and not shrunk or
        // carried on.
        recipe.m_dosage = QStringLiteral("üks kolm korda päevas pärast sööki seitsme päeva jooksul, juua rohke veega, "
                                         "mitte võtta koos piimatoodetega, hoida lastele kättesaamatus kohas, "
                                         "lõpetada kuur ka siis kui enesetunne paraneb varem, rida viis, rida kuus, "
                                         "rida seitse peidus");
        recipe.m_valid = 30;
        recipe.m_createdTime = QDateTime(QDate(2025, 3, 4), QTime(9, 0));
        f.print.print(Print::RECIPE, QVariant::fromValue(recipe), Print::PdfFile);
        const QString text = PdfReader::fromFile(f.saveAnswer).text(0);
        // The drug's line is put together from the name, the amount and the total with its unit;
        // the unit follows the total without a blank, so 20 and "tk" read as "20tk".
        QVERIFY2(text.contains(QStringLiteral("Amoxicillinum 500 20tk")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral(" 45 ")));
        QVERIFY(text.contains(QStringLiteral("04.03.2025 30")));
        QVERIFY(text.contains(QStringLiteral("mitte")));
        // The dosage box is 69 pixels high: what does not fit is cut off.
        QVERIFY(text.contains(QStringLiteral("üks kolm")));
        QVERIFY(!text.contains(QStringLiteral("peidus")));
    }

    // ---- cash order ----

    void orderNumbers_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("number");
        // A number given with the payment is used as it stands and no prefix is added. Without one
        // the number is a prefix, a hyphen and the payment's id, 77 here. Direction "1" asks for
        // the outgoing prefix and anything else for the incoming one; if that is not set, the
        // general prefix is used, and failing that "KO".
        QTest::newRow("given") << QVariantMap{{"no", "A 15/3"}, {"direction", "1"}}
                               << QVariantMap{{"Order/counterPrefixOut", "VO"}} << "A 15/3";
        QTest::newRow("out") << QVariantMap{{"direction", "1"}}
                             << QVariantMap{{"Order/counterPrefixOut", "VO"}, {"Order/counterPrefixIn", "SO"}}
                             << "VO-77";
        QTest::newRow("out, no prefix of its own") << QVariantMap{{"direction", "1"}} << QVariantMap() << "KO-77";
        QTest::newRow("in") << QVariantMap() << QVariantMap{{"Order/counterPrefixOut", "VO"},
                                                             {"Order/counterPrefixIn", "SO"}}
                            << "SO-77";
        QTest::newRow("own default") << QVariantMap() << QVariantMap{{"Order/counterPrefix", "KA"}} << "KA-77";
    }

    void orderNumbers()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QVariantMap, settings);
        QFETCH(QString, number);
        PrintFixture f;
        // The settings are written after the fixture exists and before orderNumber is called,
        // because that static function reads them when it builds the number.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            f.setUserValue(it.key().toLatin1(), it.value());
        Data::BillPayment payment;
        payment.setPaymentId(77);
        Data::StringMap map;
        // The table holds variants while the payment takes a map of strings, so the values are
        // converted one by one.
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            map.insert(it.key(), it.value().toString());
        payment.setParameters(map);
        QCOMPARE(CashOrderPrint::orderNumber(payment), number);
    }

    void cashOrder()
    {
        PrintFixture f;
        Data::Clinic company(1, QStringLiteral("Hambad"), "L1", 0);
        company.setRegNo("10000018");
        company.setVatNo("EE100000001");
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company}));
        Data::User user;
        user.setId(9);
        user.setFirstName(QStringLiteral("Kati"));
        user.setLastName(QStringLiteral("Kask"));
        f.model->doctorListModel()->setUsers(Data::UserList{user});
        Data::Patient patient;
        patient.setCommonId(31);
        patient.setFetchType(Data::Patient::FetchType(2));
        patient.setFirstName(QStringLiteral("Mari"));
        patient.setLastName(QStringLiteral("Maasikas"));
        f.model->patientListModel()->remember(patient);
        QSqlQuery query;
        // The table may already be in the fixture's database, hence IF NOT EXISTS. The inserted id
        // 2 is what the payment's "desk" parameter refers to.
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CashDesk (id INTEGER, name TEXT)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO CashDesk VALUES (2, 'Kassa2')")));

        Data::BillPayment payment;
        payment.setPaymentId(5);
        // The payment names the payer, the clinic and the author by id; the texts on the paper
        // come from the lists filled above. If an id and its list entry drift apart, the matching
        // line loses its name.
        payment.setPatientId(31);
        payment.setAmount(10);
        payment.setDate(QDate(2025, 3, 4));
        payment.setClinicId(1);
        payment.setCBy(9);
        // The unit price is not stored: the order prints 10.00 divided by the quantity 2 as 5.00.
        // The reasons are split at the comma and take a line each.
        payment.setParameters(QMap<QString, QString>{{QStringLiteral("quantity"), QStringLiteral("2")},
                                              {QStringLiteral("reasons"), QStringLiteral("Plomm,Konsultatsioon")},
                                              {QStringLiteral("desk"), QStringLiteral("2")}});
        f.saveAnswer = f.dir.filePath(QStringLiteral("kassa.pdf"));
        f.print.print(Print::CASHORDER, QVariant::fromValue(payment), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QCOMPARE(pdf.pageCount(), 1);
        const QStringList rows = lines(pdf, 0);
        // The order is printed twice side by side, so the reader sees each text twice in one line.
        // Only the first twelve lines are compared in order; those below are looked for anywhere
        // on the page.
        QCOMPARE(rows.mid(0, 12).join(QLatin1Char('|')),
                 (QStringList{"Kassa sissetuleku order KO-5 Kassa sissetuleku order KO-5",
                              "Ettevõte: Hambad Ettevõte: Hambad",
                              "Registrikood: 10000018 KMKR nr.: EE100000001 Registrikood: 10000018 KMKR nr.: EE100000001",
                              "Kuupäev: 04.03.2025 Kuupäev: 04.03.2025", "Kogus: 2 Kogus: 2",
                              "Hind: 5.00 Hind: 5.00", "Summa: 10.00 Summa: 10.00",
                              "Maksja: Mari Maasikas Maksja: Mari Maasikas",
                              "Selgitus: Selgitus:", "Plomm Plomm", "Konsultatsioon Konsultatsioon",
                              "Koostas: Kati Kask Koostas: Kati Kask"})
                     .join(QLatin1Char('|')));
        QVERIFY(rows.contains(QStringLiteral("Kassa2 Kassa2")));
        QVERIFY(rows.contains(QStringLiteral("Väljastas: Võttis vastu: Väljastas: Võttis vastu:")));
        // The second copy 350 pixels to the right of the first.
        const QList<PdfWord> titles = all(pdf, 0, QStringLiteral("Kassa"));
        QVERIFY(titles.size() >= 2);
        // The first two hits belong to the title line of the left and the right copy, so their
        // distance is the distance between the copies.
        QVERIFY(qAbs(titles.at(1).box.left() - titles.at(0).box.left() - points(350)) < 0.5);
        QCOMPARE(titles.at(0).rotation, 0);
    }

    void cashOrderOnA5IsTurned()
    {
        PrintFixture f;
        f.setUserValue("print/CASHORDERsize", "A5");
        Data::BillPayment payment;
        payment.setPaymentId(6);
        payment.setBillType(4);
        // Here the key is "reason" with a single text, where the other test uses "reasons" with a
        // list. Direction "1" gives the outgoing title that is looked for below.
        payment.setParameters(QMap<QString, QString>{{QStringLiteral("direction"), QStringLiteral("1")},
                                              {QStringLiteral("reason"), QStringLiteral("Tagastus")}});
        f.saveAnswer = f.dir.filePath(QStringLiteral("kassa.pdf"));
        f.print.print(Print::CASHORDER, QVariant::fromValue(payment), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        const QList<PdfWord> titles = all(pdf, 0, QStringLiteral("väljamineku"));
        QCOMPARE(titles.size(), 2);
        // Rotation 3 means text that reads upwards, the same value the sick leave's side captions
        // have. On the default paper the order is upright with rotation 0.
        QCOMPARE(titles.at(0).rotation, 3);
        // Without a name a payment of bill type 4 has an empty receiver.
        QVERIFY(pdf.text(0).contains(QStringLiteral("Saaja: Selgitus:")) || pdf.text(0).contains(QStringLiteral("Saaja:")));
        QVERIFY(pdf.text(0).contains(QStringLiteral("Tagastus")));
    }

    // ---- sick leave ----

    void sickLeave()
    {
        PrintFixture f;
        // The closing decision's text comes from these tables. Without them the form has a code
        // but no words to print beside it.
        tvlTables();
        Data::TVL tvl;
        tvl.m_number = "H123";
        tvl.m_type = "2";
        tvl.m_initial = false;
        tvl.m_date = QDate(2000, 1, 1);
        tvl.m_ssId = "48001010005";
        tvl.m_firstName = QStringLiteral("Mari");
        tvl.m_lastName = QStringLiteral("Maasikas");
        // Code 0 has no entry in the reasons table, which holds just code 1, so the row is
        // expected to show the bare number.
        tvl.m_reason = 0;
        tvl.m_treatmentType1 = "A";
        // The same value as the date above, but treated differently: in the period row it prints
        // as a dash, while the first day of release prints as a date. A shared helper for both
        // fields would break one of the two lines.
        tvl.m_treatmentFrom1 = QDate(2000, 1, 1);
        tvl.m_treatmentTo1 = QDate(2025, 3, 9);
        tvl.m_endReason = 4;
        tvl.m_endDate = QDate(2025, 3, 10);
        tvl.m_doctorName = QStringLiteral("Kati Kask");
        f.saveAnswer = f.dir.filePath(QStringLiteral("tvl.pdf"));
        f.print.print(Print::TVL, QVariant::fromValue(tvl), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QCOMPARE(pdf.pageCount(), 1);
        const QStringList rows = lines(pdf, 0);
        QVERIFY2(rows.contains(QStringLiteral("Haigusleht Sünnitusleht X Eeldatav sünnitamiskuupäev")),
                 qPrintable(rows.join(QLatin1Char('|'))));
        QVERIFY(rows.contains(QStringLiteral("Hooldusleht Lapsendamisleht")));
        // A continuation sheet; the first day of release prints even as 1 January 2000.
        QVERIFY(rows.contains(QStringLiteral("Esmane Järg X Esmase lehe töövabastuse alguskuupäev 01 01 2000")));
        QVERIFY(rows.contains(QStringLiteral("Tööst vabastamise põhjus 0")));
        // The first day of the period is unset, its last day printed.
        QVERIFY(rows.contains(QStringLiteral("A - 09 03 2025 Joove")));
        QVERIFY(rows.contains(QStringLiteral("Otsus lehe lõpetamisel: 4 Tervenenud 10.03.2025 Suunatud SKA-sse")));
        QVERIFY(rows.contains(QStringLiteral("Arsti ees- ja perekonnanimi Kati Kask Allkiri")));
        // The employer's part carries no values.
        const int employer = rows.indexOf(QStringLiteral("Tööandja registrikood / isikukood"));
        QVERIFY(employer > 0);
        QCOMPARE(rows.at(employer + 1), QStringLiteral("Tööandja nimetus"));

        // The captions read upwards in the left band.
        const QList<PdfWord> doctor = pdf.phrase(0, QStringLiteral("TÄIDAB ARST"));
        QCOMPARE(doctor.size(), 2);
        QCOMPARE(doctor.at(0).rotation, 3);
        QVERIFY(pdf.word(0, QStringLiteral("TÖÖANDJA")).box.top() > doctor.at(0).box.bottom());
        // Two blanks between the words.
        const double gap = doctor.at(0).box.top() - doctor.at(1).box.bottom();
        QVERIFY2(gap > 4, qPrintable(QString::number(gap)));
    }

    void sickLeaveTicks_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("neglect");
        QTest::addColumn<int>("ticks");
        // The crosses add up. The first sheet has one for "Esmane", a known kind adds one and a
        // violation adds another: 2 for a plain sick leave, 3 with a violation. A kind the form
        // does not know leaves just the one for "Esmane".
        QTest::newRow("sick") << QByteArray("1") << 0 << 2;
        QTest::newRow("unknown kind") << QByteArray("5") << 0 << 1;
        QTest::newRow("neglect 2") << QByteArray("3") << 2 << 3;
    }

    void sickLeaveTicks()
    {
        QFETCH(QByteArray, type);
        QFETCH(int, neglect);
        QFETCH(int, ticks);
        PrintFixture f;
        Data::TVL tvl;
        tvl.m_type = type;
        tvl.m_initial = true;
        tvl.m_neglectType = quint8(neglect);
        f.saveAnswer = f.dir.filePath(QStringLiteral("tvl.pdf"));
        f.print.print(Print::TVL, QVariant::fromValue(tvl), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        // "Esmane", the kind, the violation.
        QCOMPARE(all(pdf, 0, QStringLiteral("X")).size(), ticks);
        const QStringList rows = lines(pdf, 0);
        QVERIFY(rows.contains(QStringLiteral("Esmane X Järg Esmase lehe töövabastuse alguskuupäev")));
        if (neglect == 2)
            QVERIFY(rows.contains(QStringLiteral("- Muu ravi eiramine X")));
    }

    // ---- treatment card ----

    void cardHeaderInTheChosenLanguage()
    {
        PrintFixture f;
        CardWorld world(f);
        // "patient" and "company" are switches: the first adds the personal code behind the name,
        // the second prints the clinic's block. The second print further down leaves both out and
        // expects neither.
        const QVariantMap map{{"appoint", QVariant::fromValue(world.appoint)},
                              {"patient", true},
                              {"company", true},
                              {"language", QStringLiteral("en")}};
        const PdfReader pdf = printCard(f, map, QStringLiteral("en"));
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.text(0);
        QVERIFY2(text.contains(QStringLiteral("Treatment card: Mari Maasikas (48001010005)")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Address: Pikk 1,")));
        // The clinic's lines stay as they are, in any language.
        QVERIFY(text.contains(QStringLiteral("Tegevusluba: L123 Telefon:")));
        QVERIFY(text.contains(QStringLiteral("Registrikood: 10000018")));
        QVERIFY(text.contains(QStringLiteral("Aadress: Kesk 2,")));
        QVERIFY(text.contains(QStringLiteral("Page 1")));
        QVERIFY(!text.contains(QStringLiteral("Page 2")));
        QVERIFY(text.contains(QStringLiteral("10.03.2025")));
        // The footer repeats the patient's line.
        QCOMPARE(all(pdf, 0, QStringLiteral("Maasikas")).size(), 2);
        // The clinic stands beside the title, at the right.
        const PdfWord title = pdf.word(0, QStringLiteral("Treatment"));
        const PdfWord clinic = pdf.word(0, QStringLiteral("Hambakliinik"));
        // The clinic's column is placed from the right, 230 device pixels before the end of the
        // printable width. It moves with the paper size, so the expected place is computed and not
        // written as a number.
        QVERIFY2(qAbs(clinic.box.left() - points(pageWidth(f) - 230)) < 2.0,
                 qPrintable(QStringLiteral("%1 %2").arg(clinic.box.left()).arg(points(pageWidth(f) - 230))));
        QVERIFY(qAbs(clinic.box.top() - title.box.top()) < 6.0);
        QVERIFY(pdf.word(0, QStringLiteral("Address:")).box.top() > title.box.bottom());
        // Nothing of the catalogue stays behind.
        QCOMPARE(QCoreApplication::translate("VisitPrintOut", "Lehekülg %1"), QStringLiteral("Lehekülg %1"));

        // Estonian, and without the personal code the name alone.
        const PdfReader et = printCard(f, {{"appoint", QVariant::fromValue(world.appoint)}}, QStringLiteral("et"));
        const QString estonian = et.text(0);
        // The page number may share the line with the name or stand apart in the extracted text;
        // either form is accepted as long as no personal code follows the name.
        QVERIFY2(estonian.contains(QStringLiteral("Ravikaart: Mari Maasikas Lehekülg 1")) ||
                     lines(et, 0).first() == QStringLiteral("Ravikaart: Mari Maasikas"),
                 qPrintable(estonian));
        QVERIFY(!estonian.contains(QStringLiteral("48001010005")));
        QVERIFY(!estonian.contains(QStringLiteral("Hambakliinik")));
    }

    void cardCharts()
    {
        PrintFixture f;
        CardWorld world(f);
        // A group's caption holds its entries and their numbers. An entry with "2" prints as "2 -
        // Plomm", one with "0" prints its name alone. The map is sorted by key, so "Kroon" comes
        // before "Plomm" whatever order they are written in.
        const QVariantMap legend{{QStringLiteral("Ravi"), QVariantMap{{QStringLiteral("Plomm"), QStringLiteral("2")},
                                                                      {QStringLiteral("Kroon"), QStringLiteral("0")}}}};
        // The periodontal charts open pages of their own; a legend needs the chart above it.
        const PdfReader paro = printCard(f,
                                         {{"appoint", QVariant::fromValue(world.appoint)},
                                          {"paroUpper", filled(Qt::red)},
                                          {"paroLower", filled(Qt::blue)},
                                          {"actions", legend}},
                                         QStringLiteral("paro"));
        // The title page plus one page for each of the two charts. The legend is passed in too but
        // has no chart scene to belong to, so the first page must not show it.
        QCOMPARE(paro.pageCount(), 3);
        QVERIFY(paro.text(0).contains(QStringLiteral("Lehekülg 1")));
        QVERIFY(paro.text(1).contains(QStringLiteral("Lehekülg 2")));
        QVERIFY(paro.text(2).contains(QStringLiteral("Lehekülg 3")));
        QVERIFY(!paro.text(0).contains(QStringLiteral("Legend")));
        QCOMPARE(colourCount(paro, 0, Qt::red) + colourCount(paro, 0, Qt::blue), 0);
        QVERIFY(colourCount(paro, 1, Qt::red) > 1000);
        QCOMPARE(colourCount(paro, 1, Qt::blue), 0);
        QVERIFY(colourCount(paro, 2, Qt::blue) > 1000);

        const PdfReader chart = printCard(f,
                                          {{"appoint", QVariant::fromValue(world.appoint)},
                                           {"scene", filled(Qt::green, 800, 300)},
                                           {"actions", legend},
                                           {"orto", filled(Qt::red)}},
                                          QStringLiteral("chart"));
        QCOMPARE(chart.pageCount(), 2);
        const QStringList rows = lines(chart, 0);
        QVERIFY2(rows.contains(QStringLiteral("Legend")), qPrintable(rows.join('|')));
        // Keys in order: the caption shares its line with the first entry.
        QVERIFY(rows.contains(QStringLiteral("Ravi Kroon")));
        QVERIFY(rows.contains(QStringLiteral("2 - Plomm")));
        // The chart fills the text width below the title, the legend below the chart.
        const QImage page = chart.image(0, 72);
        // The text column starts 40 device pixels inside the printable area. The two samples lie 5
        // points to either side of that edge, 30 points below the title: the inner one must be
        // chart, the outer one paper.
        const double left = points(40 + f.pdfPrinter("g")->pageRect(QPrinter::DevicePixel).left());
        const QColor chartPixel = page.pixelColor(int(left) + 5, int(chart.word(0, "Ravikaart:").box.bottom()) + 30);
        QVERIFY2(chartPixel.green() > 200 && chartPixel.red() < 60, qPrintable(chartPixel.name()));
        const QColor marginPixel = page.pixelColor(int(left) - 5, int(chart.word(0, "Ravikaart:").box.bottom()) + 30);
        QCOMPARE(marginPixel, QColor(Qt::white));
        QVERIFY(chart.word(0, QStringLiteral("Legend")).box.top() >
                chart.word(0, QStringLiteral("Ravikaart:")).box.bottom() + points(200));
        // The occlusion chart opens the next page under its heading.
        QVERIFY(chart.text(1).contains(QStringLiteral("Hambumus")));
        QVERIFY(colourCount(chart, 1, Qt::red) > 1000);
        QCOMPARE(colourCount(chart, 0, Qt::red), 0);
    }

    void cardEntries_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("headers");
        // A block is made for each visit and author. The first day has two authors and the second
        // day one, which gives three blocks; limited to the second day, one is left.
        QTest::newRow("all") << QString() << 3;
        QTest::newRow("one day") << QStringLiteral("05.03.2025") << 1;
    }

    void cardEntries()
    {
        QFETCH(QString, date);
        QFETCH(int, headers);
        PrintFixture f;
        CardWorld world(f);
        const QDate first(2025, 3, 4);
        const QDate second(2025, 3, 5);
        // The codes are added under groups 1, 0 and 2 with 7003 in the lowest group, so printing
        // by group would put 7003 first. The amount of 2 is printed in front as "2 x 7001", and
        // the description is repeated until it cannot fit its column. The two materials are handed
        // over in reverse as well.
        Data::ToothVisit coded = entry(1, first, 9, QString(), {16});
        coded.addHKCode(1, "7001", QStringLiteral("Hamba ravi ") + QString(QStringLiteral("väga pikk kirjeldus ")).repeated(8), 2,
                        Data::StringMap());
        // Codes and materials of different groups print in code order.
        coded.addHKCode(0, "7003", QStringLiteral("Kolmas"), 1, Data::StringMap());
        coded.addHKCode(2, "7002", QStringLiteral("Teine"), 1, Data::StringMap());
        coded.addMaterial(3, "M2", QStringLiteral("Komposiit"), 1);
        coded.addMaterial(1, "M1", QStringLiteral("Alus"), 1);
        Data::ToothVisit custom = entry(2, second, 9, QStringLiteral("Teine päev"));
        // This marker stands for a diagnosis entered by hand. The card then takes the code from
        // "diag2" and the text from "desc2", with the text in small letters, and the marker itself
        // must not appear.
        custom.setRhkCode("CUSTOM");
        custom.setMapValue(QStringLiteral("diag2"), QStringLiteral("K02.1"));
        custom.setMapValue(QStringLiteral("desc2"), QStringLiteral("KAARIES"));
        // An entry with a diagnosis but no teeth, comment, codes or materials. It is expected to
        // be skipped, although its visit and author are those of an entry that does print.
        Data::ToothVisit empty = entry(2, second, 9, QString());
        empty.setRhkCode("K00");
        empty.setRhkDescription(QStringLiteral("Ilma sisuta"));
        Data::ToothVisit first16 = entry(1, first, 9, QStringLiteral("Esimene"), {16});
        first16.setRhkCode("K02");
        first16.setRhkDescription(QStringLiteral("Hambakaaries"));
        const Data::ToothVisitList visits{first16, coded, entry(1, first, 10, QStringLiteral("<b>x</b>")), empty,
                                          custom};
        QVariantMap map{{"appoint", QVariant::fromValue(world.appoint)},
                        {"visits", QVariant::fromValue(visits)},
                        {"showTeeth", true}};
        // The key is left out altogether when no day is chosen, so the first row tests a map
        // without it and not one with an empty day.
        if (!date.isEmpty())
            map.insert(QStringLiteral("visit_date"), date);
        const PdfReader pdf = printCard(f, map, QStringLiteral("entries"));
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.text(0);
        QCOMPARE(all(pdf, 0, QStringLiteral("Kuupäev:")).size(), headers);
        QVERIFY2(text.contains(QStringLiteral("Visiidi koostas: Kati Kask, D12345")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("K02.1 - kaaries")));
        QVERIFY(!text.contains(QStringLiteral("CUSTOM")));
        QVERIFY(!text.contains(QStringLiteral("Ilma sisuta")));
        // The checks above hold for both rows, as they concern the second day. The ones in this
        // branch concern the first day, which prints when no day is chosen.
        if (date.isEmpty()) {
            QVERIFY(text.contains(QStringLiteral("Visiidi koostas: Jaan Tamm, D54321")));
            QVERIFY(text.contains(QStringLiteral("K02 - hambakaaries")));
            QVERIFY(text.contains(QStringLiteral("2 x 7001")));
            QVERIFY(pdf.word(0, QStringLiteral("7001")).box.top() < pdf.word(0, QStringLiteral("7002")).box.top());
            QVERIFY(pdf.word(0, QStringLiteral("7002")).box.top() < pdf.word(0, QStringLiteral("7003")).box.top());
            QVERIFY(text.contains(QStringLiteral("Alus, Komposiit")));
            // A description wider than its column is cut.
            QVERIFY(text.contains(QStringLiteral("...")));
            QVERIFY(!text.contains(QStringLiteral("kirjeldus kirjeldus väga pikk kirjeldus väga pikk kirjeldus väga pikk kirjeldus väga pikk kirjeldus väga pikk kirjeldus väga pikk kirjeldus")));
            // A comment with markup prints as it was typed.
            QVERIFY(text.contains(QStringLiteral("<b>x</b>")));
            // Two entries have no teeth and print under the general heading, and two name tooth
            // 16. The skipped entry adds no heading.
            QCOMPARE(all(pdf, 0, QStringLiteral("Üldine")).size(), 2);
            QCOMPARE(all(pdf, 0, QStringLiteral("16")).size(), 2);
            // Two entries of one visit and author share a block: the second starts below the first.
            QVERIFY(pdf.word(0, QStringLiteral("Esimene")).box.top() < pdf.word(0, QStringLiteral("7001")).box.top());
            QVERIFY(pdf.word(0, QStringLiteral("7001")).box.top() < pdf.word(0, QStringLiteral("Jaan")).box.top());
        } else {
            QVERIFY(!text.contains(QStringLiteral("Esimene")));
            QVERIFY(!text.contains(QStringLiteral("Jaan")));
            QCOMPARE(all(pdf, 0, QStringLiteral("Üldine")).size(), 1);
        }
    }

    void cardImages()
    {
        PrintFixture f;
        CardWorld world(f);
        const QString picture = f.dir.filePath(QStringLiteral("pilt.png"));
        QVERIFY(filled(Qt::green, 300, 200).save(picture));
        const QString broken = f.dir.filePath(QStringLiteral("katki.png"));
        {
            // The block closes the file before the card prints, so its bytes are on disk. The file
            // carries a picture's name but no picture.
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }
        Data::Image good;
        good.setImagePath(picture);
        Data::Image bad;
        bad.setImagePath(broken);
        const PdfReader pdf = printCard(
            f, {{"appoint", QVariant::fromValue(world.appoint)}, {"images", QVariant::fromValue(Data::ImageList{bad, good})}},
            QStringLiteral("images"));
        QCOMPARE(pdf.pageCount(), 1);
        // Scaled to the text width: far more green than the picture's own 300 x 200 pixels.
        QVERIFY(colourCount(pdf, 0, Qt::green) > 300 * 200 / 4);
    }

    void chartPrintDialogPrintsTheChosenSections()
    {
        PrintFixture f;
        CardWorld world(f);
        // Called before a dialog prints, as the dialog has no printout of its own to call. The
        // chart session it works through is one shared object, which is replaced at the end of the
        // test.
        Print::serveChartPrints();
        const Data::ToothVisitList visits{entry(77, QDate(2025, 3, 4), 9, QStringLiteral("Esimene")),
                                          entry(78, QDate(2025, 3, 5), 9, QStringLiteral("Teine"))};
        const auto offer = [&](ToothPrintDialog &dialog) {
            dialog.setAnamnesis(QStringLiteral("Allergia penitsilliinile"));
            // The first entry stands for the whole card. Index 2, which the second dialog chooses,
            // is therefore the later of the two days.
            dialog.setVisits({QStringLiteral("Kõik"), QStringLiteral("04.03.2025"), QStringLiteral("05.03.2025")});
            // What the treatment card adds to the dialog's choices.
            dialog.m_data.insert(QStringLiteral("appoint"), QVariant::fromValue(world.appoint));
            dialog.m_data.insert(QStringLiteral("visits"), QVariant::fromValue(visits));
        };
        {
            ToothPrintDialog dialog(true);
            offer(dialog);
            dialog.options()->button(9)->click();
            f.saveAnswer = f.dir.filePath(QStringLiteral("kaart.pdf"));
            // The dialog is not run; its result is set as the PDF button would set it and print()
            // is called straight after. That keeps the test free of a modal loop.
            dialog.setResult(1); // "Salvesta PDF"
            dialog.print();
        }
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QCOMPARE(pdf.pageCount(), 1);
        QString text = pdf.text(0);
        QVERIFY2(text.contains(QStringLiteral("Ravikaart: Mari Maasikas (48001010005)")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Hambakliinik")));
        QVERIFY(text.contains(QStringLiteral("Anamnees")));
        QVERIFY(text.contains(QStringLiteral("Allergia penitsilliinile")));
        QVERIFY(text.contains(QStringLiteral("Esimene")));
        QVERIFY(text.contains(QStringLiteral("Teine")));
        QCOMPARE(f.saveAsked.last().at(1), QStringLiteral("visiit.pdf"));

        {
            ToothPrintDialog dialog(true);
            offer(dialog);
            // With these three switched off the personal code, the clinic and the anamnesis must
            // all be missing. The earlier day's entry is missing for another reason, the day
            // picked in the combo box.
            for (int id : {9, 3, 2})
                dialog.options()->button(id)->setChecked(false);
            dialog.visitCombo()->setCurrentIndex(2);
            f.saveAnswer = f.dir.filePath(QStringLiteral("kaart2.pdf"));
            dialog.setResult(1);
            dialog.print();
        }
        text = PdfReader::fromFile(f.saveAnswer).text(0);
        QVERIFY2(text.contains(QStringLiteral("Ravikaart: Mari Maasikas")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("48001010005")));
        QVERIFY(!text.contains(QStringLiteral("Hambakliinik")));
        QVERIFY(!text.contains(QStringLiteral("Allergia")));
        QVERIFY(!text.contains(QStringLiteral("Esimene")));
        QVERIFY(text.contains(QStringLiteral("Teine")));
        // Assigns a new session over the shared one, so the tests that follow do not meet what
        // this one left in it.
        ChartSession::instance() = ChartSession();
    }

    // ---- day plan ----

    void dayPlanOfAnEmptyDay()
    {
        PrintFixture f;
        PlanWorld world(f);
        const PdfReader pdf = printPlan(f, {{"showFreeTimes", true}}, QStringLiteral("empty"));
        QVERIFY(pdf.text(0).startsWith(QStringLiteral("Päevaplaan:")));
        QVERIFY(pdf.text(0).contains(QStringLiteral("04.03.2025")));
        QVERIFY(lines(pdf, 0).contains(QStringLiteral("Kell")));
        // The day runs on to a second page, no row cut in two between them.
        QCOMPARE(pdf.pageCount(), 2);
        const QStringList rows = timeRows(pdf, 0) + timeRows(pdf, 1);
        // The day runs from 07:00 to 20:00: 13 hours at four slots an hour make 52 rows, the last
        // starting at 19:45. With the half-hour slot further down it is 26.
        QCOMPARE(rows.size(), 52);
        // As a set the rows must still number 52, so a slot repeated at the top of the second page
        // would be noticed, not just one that is missing.
        QCOMPARE(rows.toSet().size(), 52);
        const QRectF lastOnFirst = pdf.word(0, timeRows(pdf, 0).last()).box;
        QVERIFY(lastOnFirst.bottom() < pdf.pageSize(0).height());
        QCOMPARE(rows.first(), QStringLiteral("07:00"));
        QCOMPARE(rows.at(1), QStringLiteral("07:15"));
        QCOMPARE(rows.last(), QStringLiteral("19:45"));

        // A slot of no length would never end the day: it counts as 15 minutes.
        f.setUserValue("Calendar/interval", 0);
        const PdfReader zero = printPlan(f, {{"showFreeTimes", true}}, QStringLiteral("zero"));
        QCOMPARE(timeRows(zero, 0).size() + timeRows(zero, 1).size(), 52);
        f.setUserValue("Calendar/interval", 30);
        QCOMPARE(timeRows(printPlan(f, {{"showFreeTimes", true}}, QStringLiteral("half")), 0).size(), 26);
        // Without free times only the header.
        QCOMPARE(timeRows(printPlan(f, {}, QStringLiteral("bare")), 0).size(), 0);
    }

    void dayPlanGrid()
    {
        PrintFixture f;
        PlanWorld world(f);
        Data::Appoint cancelled = visit(4, 33, 10, QTime(11, 0), 1);
        cancelled.setAppStatusId(10);
        // One case per visit: a normal one over three slots, one starting off the grid at 09:07,
        // one before the day's first slot, a cancelled one, and one whose patient is not in the
        // cache. Free times are off, so rows appear only where a visit stands; the last two visits
        // leave none.
        const Data::AppointList calendar{visit(1, 31, 9, QTime(9, 0), 3), visit(2, 32, 10, QTime(9, 7), 1),
                                         visit(3, 33, 10, QTime(6, 30), 1), cancelled,
                                         visit(5, 99, 9, QTime(12, 0), 1)};
        const PdfReader pdf = printPlan(
            f, {{"calendar", QVariant::fromValue(calendar)}, {"doctors", QStringLiteral("10,9")}}, QStringLiteral("grid"));
        QCOMPARE(pdf.pageCount(), 1);
        const QStringList rows = timeRows(pdf, 0);
        QCOMPARE(rows, (QStringList{"06:30 Tomat Tiit", "09:00 Maasikas Mari", "09:07 Sibul Siim",
                                    "09:15 Maasikas Mari", "09:30 Maasikas Mari"}));
        // The doctors' columns in the chosen order, each name under its doctor.
        const PdfWord jaan = pdf.word(0, QStringLiteral("Jaan"));
        const PdfWord kati = pdf.word(0, QStringLiteral("Kati"));
        QVERIFY(jaan.box.left() < kati.box.left());
        QVERIFY(qAbs(pdf.word(0, QStringLiteral("Maasikas")).box.left() - kati.box.left()) < 1.0);
        QVERIFY(qAbs(pdf.word(0, QStringLiteral("Tomat")).box.left() - jaan.box.left()) < 1.0);
        QVERIFY(!pdf.text(0).contains(QStringLiteral("11:00")));
    }

    void dayPlanPeriodAndDetails()
    {
        PrintFixture f;
        PlanWorld world(f);
        // Starts at the same time as the next visit in the list and with the same doctor, but is
        // one slot longer. That is what the two layouts below treat differently.
        Data::Appoint first = visit(1, 31, 9, QTime(10, 0), 2);
        first.setAppComment(QStringLiteral("Valu"));
        first.setParameter(QStringLiteral("first"), QStringLiteral("1"));
        const Data::AppointList calendar{first, visit(2, 32, 9, QTime(10, 0), 1),
                                         visit(3, 33, 9, QTime(8, 0), 1, QDate(2025, 3, 5)),
                                         visit(6, 33, 10, QTime(8, 0), 1, QDate(2025, 3, 5))};
        const PdfReader period = printPlan(f,
                                           {{"calendar", QVariant::fromValue(calendar)},
                                            {"toDate", QDate(2025, 3, 5)}},
                                           QStringLiteral("period"));
        // A page per doctor, a column per day.
        QCOMPARE(period.pageCount(), 2);
        QVERIFY(period.text(0).contains(QStringLiteral("Kati Kask ( 04.03.2025 - 05.03.2025 )")));
        QVERIFY(period.text(1).contains(QStringLiteral("Jaan Tamm")));
        // A cell of the grid holds one name. At 10:00 the later visit of the list stands in it,
        // and the first visit shows in its second slot at 10:15. The detailed list below prints
        // both at 10:00.
        QCOMPARE(timeRows(period, 0), (QStringList{"08:00 Tomat Tiit", "10:00 Sibul Siim", "10:15 Maasikas Mari"}));

        // No last day is given, so printPlan makes it the first day. The next day's visits still
        // get their pages: the detailed list follows the visits handed to it, one page for each
        // doctor and day that has some.
        const PdfReader details = printPlan(f,
                                            {{"calendar", QVariant::fromValue(calendar)},
                                             {"showDetails", true},
                                             {"showFirstTimes", true},
                                             {"showComment", true},
                                             {"showVisitLength", true}},
                                            QStringLiteral("details"));
        // Kati's two days, then Jaan's day.
        QCOMPARE(details.pageCount(), 3);
        // The title is the first line, so the column captions are the second. Each caption beyond
        // the time and the patient belongs to one of the options switched on above.
        const QStringList header = lines(details, 0).mid(1, 1);
        QCOMPARE(header, QStringList{QStringLiteral("Kell Pikkus EK Patsient Visiidi kommentaar")});
        // Both appointments of one start time.
        QCOMPARE(timeRows(details, 0),
                 (QStringList{"10:00 30 min E Maasikas Mari Valu", "10:00 15 min Sibul Siim"}));
    }

    void dayPlanPaper_data()
    {
        QTest::addColumn<bool>("freeTimes");
        QTest::addColumn<QSizeF>("size");
        // On A5 the plan lies on its side, but with free times the many rows need the height, so
        // the sheet stands upright.
        QTest::newRow("landscape") << false << QSizeF(595, 420);
        QTest::newRow("portrait with free times") << true << A5Portrait;
    }

    void dayPlanPaper()
    {
        QFETCH(bool, freeTimes);
        QFETCH(QSizeF, size);
        PrintFixture f;
        PlanWorld world(f);
        const PdfReader pdf = printPlan(f, {{"A5", true}, {"showFreeTimes", freeTimes}}, QStringLiteral("a5"));
        QVERIFY2(sameSheetSize(pdf.pageSize(0), size), qPrintable(QStringLiteral("%1 x %2").arg(pdf.pageSize(0).width()).arg(pdf.pageSize(0).height())));
    }

    void dayPlanRepaintStartsOnPageOne()
    {
        PrintFixture f;
        PlanWorld world(f);
        // One printout object is used for both jobs, as a preview does when it repaints. A page
        // counter or a position kept from the first run would show in the second.
        CalendarPrintOut printout;
        // Half-hour slots give 26 rows, which fit on one page. With the world's 15 minutes the
        // plan would take two pages and the page count below would not hold.
        f.setUserValue("Calendar/interval", 30);
        const QVariantMap map{{"fromDate", QDate(2025, 3, 4)}, {"toDate", QDate(2025, 3, 4)}, {"showFreeTimes", true}};
        for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")}) {
            auto printer = f.pdfPrinter(name);
            printout.setupPage(printer.get(), "CAL");
            printout.printData(printer.get(), map);
        }
        const PdfReader second = f.job(QStringLiteral("second"));
        QCOMPARE(second.pageCount(), 1);
        QVERIFY(second.text(0).startsWith(QStringLiteral("Päevaplaan:")));
    }

    // ---- fund bill ----

    void fundBillPages()
    {
        PrintFixture f;
        const Data::BillList bills{fundBill("1", {billRow("A", 1, 1)}), fundBill("2", {billRow("B", 1, 1)}),
                                   fundBill("3", {billRow("C", 1, 1)})};
        const PdfReader pdf = printFund(f, bills, QStringLiteral("three"));
        QCOMPARE(pdf.pageCount(), 3);
        // The later pages are compared with the first and not with a fixed number: each bill has
        // to start again from the top, without inheriting the height where the bill before it
        // ended.
        const double top = pdf.word(0, QStringLiteral("RAVITEENUSTE")).box.top();
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(pdf.word(page, QStringLiteral("RAVITEENUSTE")).box.top(), top);
            QVERIFY(pdf.text(page).contains(QStringLiteral("HK%1").arg(page + 1)));
        }
        QCOMPARE(f.saveAsked.last().at(1), QStringLiteral("HKarve_HK1.pdf"));
    }

    void fundBillRows()
    {
        PrintFixture f;
        f.setUserValue("Bills/printTechnician", true);
        // The description is nine letters five times over, with a word at its end that must not
        // survive. Cut at 38 it keeps four whole words, 36 letters, and the first two of the
        // fifth. The sum is amount x coefficient x price: 2 x 1.5 x 10.25 = 30.75.
        Data::Bill bill = fundBill("7", {billRow(QString(QStringLiteral("Kirjeldus")).repeated(5) + QStringLiteral("LÕPP"), 2, 10.25, "1.5"),
                                         billRow(QStringLiteral("Teine"), 1, 5, "koef", "7002")});
        Data::DiagnoseHash main;
        main.insert("K02.1", "Kaaries");
        bill.setDiagnoses({{1, main}});
        const PdfReader pdf = printFund(f, {bill}, QStringLiteral("rows"));
        QCOMPARE(pdf.pageCount(), 1);
        const QStringList rows = lines(pdf, 0);
        // Forty-five characters cut at 38.
        QVERIFY2(rows.contains(QStringLiteral("04.03.2025 KirjeldusKirjeldusKirjeldusKirjeldusKi 7001 2 1.5 10.25 30.75")),
                 qPrintable(rows.join('|')));
        QVERIFY(rows.contains(QStringLiteral("04.03.2025 Teine 7002 1 koef 5 0.00")));
        // One diagnosis: its line, then the outside cause; the right column beside them.
        const PdfWord diagnosis = pdf.word(0, QStringLiteral("Diagnoos"));
        const PdfWord cause = pdf.word(0, QStringLiteral("Välispõhjus"));
        QVERIFY(cause.box.top() > diagnosis.box.top());
        QVERIFY(qAbs(pdf.word(0, QStringLiteral("Põhieriala")).box.top() - diagnosis.box.top()) < 1.0);
        QVERIFY(pdf.word(0, QStringLiteral("Teenuse")).box.top() > pdf.word(0, QStringLiteral("lõpetatud")).box.top());
        // No sex known: no letter after "Sugu"; no technician without one named on the bill.
        const QString sex = rows.filter(QStringLiteral("Sugu")).value(0);
        QVERIFY2(sex.contains(QStringLiteral("Sugu Aadress")), qPrintable(sex));
        QVERIFY(!pdf.text(0).contains(QStringLiteral("Tehnik:")));
    }

    void fundBillSexAndTechnician()
    {
        PrintFixture f;
        f.setUserValue("Bills/printTechnician", true);
        Data::Assistant technician;
        QVERIFY(technician.fromJson(QJsonObject{{"id", 4}, {"type", 1}, {"firstName", "Toomas"}, {"lastName", "Tehnik"}, {"personalCode", ""}, {"code", ""}, {"deleted", false}}));
        // The technician's list is replaced whole, without an index. The bill names the person
        // only by the id in its "atId" parameter, "4" here, so the two have to match.
        f.model->assistantModel()->setData(QModelIndex(), QVariant::fromValue(Data::AssistantList{technician}), Qt::UserRole);
        Data::Bill bill = fundBill("8", {billRow("A", 1, 1)});
        // The local patient is a value of its own; it has to be set on the bill again for the
        // changed gender to print. Gender 1 gives the letter "N".
        Data::Patient patient = bill.patient();
        patient.setGender(1);
        bill.setPatient(patient);
        bill.setParameters(Data::StringMap({{QStringLiteral("atId"), QStringLiteral("4")}}));
        const PdfReader pdf = printFund(f, {bill}, QStringLiteral("sex"));
        QVERIFY(lines(pdf, 0).filter(QStringLiteral("Sugu N Aadress")).size() == 1);
        QVERIFY(lines(pdf, 0).contains(QStringLiteral("Tehnik: Toomas Tehnik")));
    }

    void fundBillOfManyRows()
    {
        PrintFixture f;
        Data::BillRowList rows;
        // Eighty rows are more than one page holds. Each has its own number in the description and
        // its own code, 7100 to 7179, so the rows remain distinct when they are counted.
        for (int i = 0; i < 80; ++i)
            rows << billRow(QStringLiteral("Rida%1").arg(i), 1, 1, "1", "7" + QByteArray::number(100 + i));
        const PdfReader pdf = printFund(f, {fundBill("9", rows)}, QStringLiteral("many"));
        QCOMPARE(pdf.pageCount(), 2);
        QVERIFY(pdf.text(0).contains(QStringLiteral("Rida0 ")));
        QVERIFY(pdf.text(1).contains(QStringLiteral("Rida79")));
        // The next page goes on under the column header; every row once.
        QVERIFY(pdf.word(1, QStringLiteral("Hambavalem")).box.top() < pdf.word(1, QStringLiteral("Rida79")).box.top());
        int printed = 0;
        for (int page = 0; page < 2; ++page)
            for (const PdfWord &word : pdf.words(page))
                printed += word.text.startsWith(QStringLiteral("Rida")) ? 1 : 0;
        // A row lost at the page break gives fewer than 80, a row drawn at the foot of one page
        // and again on the next gives more.
        QCOMPARE(printed, 80);
        QVERIFY(pdf.text(1).contains(QStringLiteral("Pitsat:")));
    }

    // ---- referrals ----

    void referralBoxValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ticked");
        // The value is read as a number and has to be 2: "02" is a tick, "1" is not. "2a" is no
        // number at all and leaves the box empty, as does an empty text.
        QTest::newRow("2") << "2" << true;
        QTest::newRow("02") << "02" << true;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("2a") << "2a" << false;
    }

    void referralBoxValues()
    {
        QFETCH(QString, value);
        QFETCH(bool, ticked);
        QCOMPARE(DirectivePrint::isTicked(value), ticked);
        PrintFixture f;
        Data::Directive directive = referral(1);
        directive.setParameter(QStringLiteral("optg"), value);
        // Two boxes that do not change with the row: this one is ticked throughout and "Fotod" has
        // no value. They show that the sample position is right for both outcomes.
        directive.setParameter(QStringLiteral("ceph"), QStringLiteral("2"));
        const PdfReader pdf = printReferral(f, directive, QStringLiteral("boxes"));
        QCOMPARE(pdf.pageCount(), 1);
        QCOMPARE(boxTicked(pdf, QStringLiteral("OPTG")), ticked);
        QVERIFY(boxTicked(pdf, QStringLiteral("CEPH")));
        QVERIFY(!boxTicked(pdf, QStringLiteral("Fotod")));
    }

    // The boxes are the sheet's two pictures: an empty square, or the square with a tick.
    void referralBoxesShowTheirPictures_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("picture");
        // A cell is one device pixel. The frame is one cell wide, and the tick in the other
        // picture runs from the left side down and then up to the right.
        const QStringList empty{"############", "#..........#", "#..........#", "#..........#",
                                "#..........#", "#..........#", "#..........#", "#..........#",
                                "#..........#", "#..........#", "#..........#", "############"};
        const QStringList ticked{"############", "#..........#", "#........#.#", "#.......##.#",
                                 "#......##..#", "#.#...##...#", "#.##.##....#", "#..###.....#",
                                 "#...#......#", "#..........#", "#..........#", "############"};
        QTest::newRow("ticked") << "2" << ticked;
        QTest::newRow("empty") << "0" << empty;
        QTest::newRow("absent") << "" << empty;
    }

    void referralBoxesShowTheirPictures()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, picture);
        PrintFixture f;
        Data::Directive directive = referral(1);
        // The empty value leaves the parameter out, so this row tests a box whose key is missing,
        // next to the one with the value "0".
        if (!value.isEmpty())
            directive.setParameter(QStringLiteral("optg"), value);
        const PdfReader pdf = printReferral(f, directive, QStringLiteral("pictures"));
        const QStringList printed = boxPicture(pdf, QStringLiteral("OPTG"));
        QVERIFY2(printed == picture, qPrintable(QLatin1Char('\n') + printed.join(QLatin1Char('\n'))));
    }

    void referralResolution_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<bool>("printed");
        // The line prints only if the box is ticked and the resolution is spelt in small letters.
        // The second row fails on the spelling, the third on the box.
        QTest::newRow("standard") << "2" << "standard" << true;
        QTest::newRow("capital") << "2" << "Standard" << false;
        QTest::newRow("box empty") << "0" << "standard" << false;
    }

    void referralResolution()
    {
        QFETCH(QString, box);
        QFETCH(QString, resolution);
        QFETCH(bool, printed);
        PrintFixture f;
        Data::Directive directive = referral(1);
        directive.setParameter(QStringLiteral("markused"), QStringLiteral("Palun kiiresti"));
        // The referral is printed once before the 3D values are set, to learn where the "TMJ"
        // label stands without them. The label lies below the line in question, so its shift shows
        // how much room was made.
        const double plain = printReferral(f, directive, QStringLiteral("plain")).word(0, QStringLiteral("TMJ")).box.top();
        directive.setParameter(QStringLiteral("3d"), box);
        directive.setParameter(QStringLiteral("3d_reso"), resolution);
        const PdfReader pdf = printReferral(f, directive, QStringLiteral("reso"));
        const QString text = pdf.text(0);
        QCOMPARE(text.contains(QStringLiteral("Standardresolutsioon")), printed);
        QVERIFY(text.contains(QStringLiteral("SAATEKIRI")));
        QVERIFY(text.contains(QStringLiteral("Palun kiiresti")));
        QVERIFY(lines(pdf, 0).contains(QStringLiteral("Kuupäev 04.03.2025 Allkiri")));
        const double moved = pdf.word(0, QStringLiteral("TMJ")).box.top() - plain;
        // A ticked box makes room for the line, whatever it holds.
        QVERIFY2(qAbs(moved - (box == QLatin1String("2") ? points(20) : 0.0)) < 0.5, qPrintable(QString::number(moved)));
    }

    void referralOnA5IsTurned()
    {
        PrintFixture f;
        f.setUserValue("print/DIRECTIVEsize", QStringLiteral("A5"));
        const PdfReader pdf = printReferral(f, referral(0), QStringLiteral("a5"));
        // The sheet itself lies on its side and the text on it is turned to read upwards, so both
        // the size and the rotation are checked.
        QVERIFY(sameSheetSize(pdf.pageSize(0), QSizeF(595, 420)));
        QCOMPARE(pdf.word(0, QStringLiteral("Tervishoiuasutus")).rotation, 3);
    }

    void digitalReferralRows()
    {
        PrintFixture f;
        Data::Directive directive = referral(4);
        // The document has gaps on purpose. An empty speciality code drops the speciality row
        // together with the service's name, the empty city is skipped in the address without a
        // spare comma, and the service row takes "hkname". The two diagnoses take a row each, the
        // caption standing before the first.
        const QJsonObject json{
            {"digiTypeExtName", "E-saatekiri"},
            {"service", QJsonObject{{"name", "Ortodontia"}, {"specialityCode", ""}, {"hkname", "Konsultatsioon"}}},
            {"doctor", QJsonObject{{"license", "D1"}, {"firstName", "Jaan"}, {"lastName", "Tamm"}}},
            {"company", QJsonObject{{"name", "Kliinik"}}},
            {"location", QJsonObject{{"line", "Pikk 1"}, {"city", ""}, {"county", "Harjumaa"}}},
            {"diagnoses", QJsonArray{QJsonObject{{"rhk10", QJsonObject{{"code", "K07.2"}, {"name", "Hambumus"}}}},
                                     QJsonObject{{"rhk10", QJsonObject{{"code", "K00.0"}, {"name", "Adentia"}}}}}}};
        directive.setJsonParams(json);
        directive.setDirectStudy(QStringLiteral("Hinnang"));
        // The key is set with nothing in it. A row depends on the key being there, so the phone
        // caption prints without a value.
        directive.setParameter(QStringLiteral("clientPhone"), QString());
        const PdfReader pdf = printReferral(f, directive, QStringLiteral("digital"));
        const QStringList rows = lines(pdf, 0);
        QVERIFY2(rows.contains(QStringLiteral("E-saatekiri")), qPrintable(rows.join('|')));
        QVERIFY(!pdf.text(0).contains(QStringLiteral("Eriala")));
        QVERIFY(!pdf.text(0).contains(QStringLiteral("Ortodontia")));
        QVERIFY(rows.contains(QStringLiteral("Arst D1 Jaan Tamm")));
        QVERIFY(rows.contains(QStringLiteral("Firma/asukoht Kliinik: Pikk 1, Harjumaa")));
        QVERIFY(rows.contains(QStringLiteral("Teenus Konsultatsioon")));
        QVERIFY(rows.contains(QStringLiteral("Suunamise eesmärk Hinnang")));
        QVERIFY(rows.contains(QStringLiteral("Diagnoos K07.2 Hambumus")));
        QVERIFY(rows.contains(QStringLiteral("K00.0 Adentia")));
        // The phone row is there for its key, with nothing after it; no e-mail row.
        QVERIFY(rows.contains(QStringLiteral("Telefoni nr")));
        QCOMPARE(all(pdf, 0, QStringLiteral("E-post")).size(), 1);

        // An ordinary referral has the fixed title and its four rows whatever the document says.
        directive.setType(0);
        const PdfReader ordinary = printReferral(f, directive, QStringLiteral("ordinary"));
        QVERIFY(ordinary.text(0).contains(QStringLiteral("SAATEKIRI (uuringule, konsultatsioonile, statsionaarsele ravile)")));
        QVERIFY(ordinary.text(0).contains(QStringLiteral("Statsionaarne ravi kuupäev, osakond")));
        QVERIFY(!ordinary.text(0).contains(QStringLiteral("Arst D1")));
    }

    void referralLongAnalysesGoOn()
    {
        PrintFixture f;
        Data::Directive directive = referral(0);
        directive.setAnamnesis(QStringLiteral("Valu."));
        // Forty-five lines do not fit below the rest of the first page. The analyses then start on
        // the second page with their heading, so the heading must be absent from the first, and
        // the date and signature follow them.
        directive.setEval(QStringLiteral("Analüüs rida.\n").repeated(45));
        const PdfReader pdf = printReferral(f, directive, QStringLiteral("long"));
        QCOMPARE(pdf.pageCount(), 2);
        QVERIFY(pdf.text(0).contains(QStringLiteral("Anamnees, staatus")));
        QVERIFY(!pdf.text(0).contains(QStringLiteral("Analüüsid,")));
        QVERIFY(pdf.text(1).startsWith(QStringLiteral("Analüüsid, uuringud")));
        QVERIFY2(lines(pdf, 1).contains(QStringLiteral("Kuupäev 04.03.2025 Allkiri")), qPrintable(lines(pdf, 1).join("|")));

        directive.setEval(QStringLiteral("Lühike."));
        QCOMPARE(printReferral(f, directive, QStringLiteral("short")).pageCount(), 1);
    }

    void sleepStudySheet()
    {
        PrintFixture f;
        Data::Directive directive = referral(3);
        // On this sheet both "1" and "2" count as chosen and "0" does not, whereas the checklist's
        // boxes want exactly 2. The chosen sensors are listed with commas between them.
        directive.setParameter(QStringLiteral("checkBox_EEG"), QStringLiteral("1"));
        directive.setParameter(QStringLiteral("checkBox_EOG"), QStringLiteral("0"));
        directive.setParameter(QStringLiteral("checkBox_EKG"), QStringLiteral("2"));
        directive.setParameter(QStringLiteral("checkBox_videoka"), QStringLiteral("2"));
        // A text, not a date: the sheet prints it in the form it was stored in, year first.
        directive.setParameter(QStringLiteral("dateEdit_uuringu_kuupaev"), QStringLiteral("2025-03-04"));
        directive.setParameter(QStringLiteral("lineEdit_verer_hk_mmhg_htul_37"), QStringLiteral("130/80"));
        directive.setParameter(QStringLiteral("lineEdit_verer_hk_mmhg_hommikul_38"), QStringLiteral("120/70"));
        directive.setParameter(QStringLiteral("textEdit_j2reldus"), QStringLiteral("Kerge apnoe."));
        const PdfReader pdf = printReferral(f, directive, QStringLiteral("sleep"));
        // The sheet may take one page or two. Joining them lets the checks below look for a text
        // without knowing where the page breaks.
        const QString text = pdf.text(0) + QLatin1Char(' ') + (pdf.pageCount() > 1 ? pdf.text(1) : QString());
        QVERIFY2(text.contains(QStringLiteral("Polüsomnograafiliseks uuringuks kasutatud andurid: EEG, EKG, video ")),
                 qPrintable(text));
        // No centre named: nothing stands for it.
        QVERIFY(text.contains(QStringLiteral("Polüsomnograafilise uuringu vastus Keskuses teostatud 2025-03-04 uuringule.")));
        QVERIFY(text.contains(QStringLiteral("Mõõdetud vererõhk (mmHg) õhtul: 130/80 ; hommikul: 120/70")));
        QVERIFY(text.contains(QStringLiteral("Järeldus: Kerge apnoe.")));
        QVERIFY(text.contains(QStringLiteral("Patsiendi nimi: Mari Maasikas")));

        f.setUserValue("Directive/sleepCentreName", QStringLiteral("Unekeskus"));
        const PdfReader named = printReferral(f, directive, QStringLiteral("named"));
        QVERIFY(named.text(0).contains(QStringLiteral("vastus Unekeskus Keskuses teostatud")));
    }

    // ---- bill ----

    void billTitle_data()
    {
        QTest::addColumn<QString>("credit");
        QTest::addColumn<bool>("justName");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("x");
        // The titles have different lengths, and each has its own start so that it fits at the
        // right. The credit title wins over the setting for the bare name, which is switched on in
        // that row as well.
        QTest::newRow("et") << "" << false << "et" << "TASULISE TEENUSE ARVE NR. A1001" << 315;
        QTest::newRow("en") << "" << false << "en" << "INVOICE NO. A1001" << 440;
        QTest::newRow("just the name") << "" << true << "et" << "ARVE NR. A1001" << 410;
        QTest::newRow("credit") << "1" << true << "et" << "KREEDITARVE NR. A1001" << 400;
    }

    void billTitle()
    {
        QFETCH(QString, credit);
        QFETCH(bool, justName);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(int, x);
        PrintFixture f;
        f.setUserValue("Bills/justBillName", justName);
        BILLPRINTOUT out;
        out.m_bill = salesBill();
        if (!credit.isEmpty())
            out.m_bill.setParameters(Data::StringMap({{QStringLiteral("credit"), credit}}));
        out.m_language = language;
        const PdfReader pdf = printBill(f, out, BillForm::Header, QStringLiteral("title"));
        const QStringList rows = lines(pdf, 0);
        QVERIFY2(rows.first() == title, qPrintable(rows.join('|')));
        // The page scene lands on the page rectangle, which starts at its own margin.
        const int margin = f.pdfPrinter(QStringLiteral("g"))->pageRect(QPrinter::DevicePixel).toRect().left();
        // The word's place is the sum of the printable area's margin, the layout's own left edge
        // and the title's offset, all in device pixels, turned into points at the end.
        const double left = points(margin + out.m_left + x);
        QVERIFY2(qAbs(pdf.words(0).first().box.left() - left) < 2.0,
                 qPrintable(QStringLiteral("%1 %2").arg(pdf.words(0).first().box.left()).arg(left)));
        // Without a closing date the bill's start.
        QVERIFY(pdf.text(0).contains(language == QLatin1String("en") ? QStringLiteral("Invoice date: 01.03.2025")
                                                                     : QStringLiteral("Arve kuupäev: 01.03.2025")));
        QCOMPARE(QCoreApplication::translate("BILLPRINTOUT", "Arve saaja"), QStringLiteral("Arve saaja"));
    }

    void billIssuerColumn_data()
    {
        QTest::addColumn<bool>("logo");
        QTest::newRow("no logo") << false;
        QTest::newRow("logo") << true;
    }

    void billIssuerColumn()
    {
        QFETCH(bool, logo);
        PrintFixture f;
        ClinicListModel::setLogoFolder(f.dir.path());
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        Data::Clinic own(1, QStringLiteral("Hambakliinik"), "L123", 0);
        own.setRegNo("10000018");
        own.setUseLogo(logo ? 2 : 0);
        own.setLogo(logo ? png : QByteArray());
        // The second clinic has no registration number and counts as part of the firm, so its
        // licence is listed. The third has a number that differs from the bill's and must be left
        // out.
        Data::Clinic sister(2, QStringLiteral("Tartu"), "L200", 0);
        Data::Clinic other(3, QStringLiteral("Võõras"), "L300", 0);
        other.setRegNo("99999999");
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{own, sister, other}));
        f.setUserValue("Bills/allLicences", true);
        BILLPRINTOUT out;
        out.m_bill = salesBill();
        // The issuer is handed to the layout directly, with an address and accounts that the entry
        // in the clinic list does not have. The list serves only for the licences here.
        out.m_issuer = own;
        out.m_issuer.setAddress(QStringLiteral("Kesk 2"));
        out.m_issuer.setAccounts({account(QStringLiteral("Swedbank"), "221001", "EE382200221001", "HABAEE2X"),
                                  account(QStringLiteral("SEB"), "101002")});
        const PdfReader pdf = printBill(f, out, BillForm::Header, QStringLiteral("issuer"));
        ClinicListModel::setLogoFolder(QString());
        const QStringList rows = lines(pdf, 0);
        const QString joined = rows.join('|');
        QVERIFY2(joined.contains(QStringLiteral("Tegevusload: L123 Hambakliinik")), qPrintable(joined));
        QVERIFY(joined.contains(QStringLiteral("L200 Tartu")));
        QVERIFY(!joined.contains(QStringLiteral("Võõras")));
        QVERIFY(joined.contains(QStringLiteral("IBAN EE382200221001, SWIFT HABAEE2X")));
        QCOMPARE(all(pdf, 0, QStringLiteral("IBAN")).size(), 1);
        const int margin = f.pdfPrinter(QStringLiteral("g"))->pageRect(QPrinter::DevicePixel).toRect().left();
        // With a logo the issuer's lines start 165 pixels in, to the right of the picture, which
        // is 160 wide. Without one they start at the left edge.
        const double indent = points(margin + out.m_left + (logo ? 165 : 0));
        QVERIFY2(qAbs(pdf.word(0, QStringLiteral("Kesk")).box.left() - indent) < 2.0,
                 qPrintable(QString::number(pdf.word(0, QStringLiteral("Kesk")).box.left())));
        if (logo) {
            // With a logo each account takes two lines: the name, then the number.
            QVERIFY(joined.contains(QStringLiteral("Arvelduskonto: Swedbank")));
            QVERIFY(rows.contains(QStringLiteral("221001")));
        } else {
            QVERIFY(joined.contains(QStringLiteral("Arvelduskonto: 221001 Swedbank")));
            QVERIFY(rows.contains(QStringLiteral("101002 SEB")));
        }
        QVERIFY(out.m_leftColumnEnd > out.m_y);
    }

    void billRecipient_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("guardian");
        QTest::addColumn<bool>("company");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("code");
        // The name shown is looked for in a fixed order: a name typed on the bill, the guardian,
        // the company, the patient. The code follows its own rule: with a company on the bill it
        // is the company's number, even when the name above it is the guardian's.
        QTest::newRow("patient") << "" << false << false << "Mari Maasikas" << "isikukood: 48001010005";
        QTest::newRow("company") << "" << false << true << "Kindlustus AS" << "reg nr: 12345678";
        QTest::newRow("guardian") << "" << true << true << "Ema Maasikas" << "reg nr: 12345678";
        QTest::newRow("name") << "Keegi Teine" << true << true << "Keegi Teine" << "reg nr: 12345678";
    }

    void billRecipient()
    {
        QFETCH(QString, name);
        QFETCH(bool, guardian);
        QFETCH(bool, company);
        QFETCH(QString, shown);
        QFETCH(QString, code);
        PrintFixture f;
        Data::Company payor;
        payor.setId(4);
        payor.setName(QStringLiteral("Kindlustus AS"));
        payor.setRegNo("12345678");
        // Puts the company into the model the way an answer from the server would. Its id 4 and
        // the guardian's id 40 are what the bill's parameters refer to, as text.
        QVERIFY(f.model->applyAnswer(answer(101, QVariant::fromValue(Data::CompanyList{payor}))));
        Data::Patient mother;
        mother.setCommonId(40);
        mother.setFetchType(Data::Patient::FetchType(2));
        mother.setFirstName(QStringLiteral("Ema"));
        mother.setLastName(QStringLiteral("Maasikas"));
        mother.setPatientCode("47001010006");
        f.model->patientListModel()->remember(mother);
        BILLPRINTOUT out;
        out.m_bill = salesBill();
        Data::StringMap parameters;
        if (!name.isEmpty())
            parameters.insert(QStringLiteral("name"), name);
        if (guardian)
            parameters.insert(QStringLiteral("guardian"), QStringLiteral("40"));
        if (company)
            parameters.insert(QStringLiteral("comp"), QStringLiteral("4"));
        out.m_bill.setParameters(parameters);
        // The phone is taken from this second patient record and not from the bill's own, so it is
        // set here on purpose. The line must disappear as soon as a company pays.
        out.m_listedPatient = out.m_bill.patient();
        out.m_listedPatient.setCell("5551234");
        const PdfReader pdf = printBill(f, out, BillForm::Header, QStringLiteral("recipient"));
        const QString joined = lines(pdf, 0).join('|');
        QVERIFY2(joined.contains(QStringLiteral("nimi: ") + shown), qPrintable(joined));
        QVERIFY(joined.contains(code));
        // A company pays: no phone line.
        QCOMPARE(joined.contains(QStringLiteral("telefon: 5551234")), !company);
        if (!company)
            QVERIFY(joined.contains(QStringLiteral("aadress: Pikk 1")));
        if (guardian)
            QVERIFY(joined.contains(QStringLiteral("patsient: Mari Maasikas")));
    }

    // A block that fits on its line is drawn where the block's own document would draw it: the bill's
    // columns of prices, amounts and sums stand as they did, however the line is placed.
    void textBlockLinesLandWhereTheirDocumentLaysThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("alignment");
        // Alignment is stored as a number because the enum's flags are not a plain test column
        // type; the test turns it back. The cases cover one line in each alignment, a text wider
        // than its column and a text of two lines.
        QTest::newRow("a sum to the right") << "1234.56" << 70 << int(Qt::AlignRight);
        QTest::newRow("an amount to the right") << "3" << 35 << int(Qt::AlignRight);
        QTest::newRow("a name to the left, top") << "Plomm" << 170 << int(Qt::AlignLeft | Qt::AlignTop);
        QTest::newRow("a note centred") << "Täname!" << 450 << int(Qt::AlignHCenter);
        QTest::newRow("wider than its column") << "123456789.00" << 30 << int(Qt::AlignRight);
        QTest::newRow("two lines") << "Esimene\nteine" << 170 << int(Qt::AlignLeft);
    }
    void textBlockLinesLandWhereTheirDocumentLaysThem()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, alignment);
        PrintFixture f;
        BILLPRINTOUT out;
        auto printer = f.pdfPrinter(QStringLiteral("block"));
        out.setupPage(printer.get(), "BILL");
        out.initPage(printer.get());
        out.addTextBlock(text, 100, -4, width, alignment);

        QGraphicsScene document;
        document.setSceneRect(out.m_scene.sceneRect());
        auto *item = new QGraphicsTextItem;
        item->setFont(out.m_font);
        item->setPlainText(text);
        // The width comes before the alignment in effect: a text item without a width has no
        // column to align in, and the right-aligned cases would start at the left.
        item->setTextWidth(width);
        QTextCursor cursor(item->document());
        QTextBlockFormat format = cursor.blockFormat();
        format.setAlignment(Qt::Alignment(alignment));
        cursor.setBlockFormat(format);
        // Uses the layout's position after the block was added, which works as long as
        // addTextBlock leaves the left edge and the current height as they were. The reference
        // gets the same offsets, 100 across and 4 up.
        item->setPos(out.m_left + 100, out.m_y - 4);
        document.addItem(item);

        const auto ink = [](QGraphicsScene &scene) {
            // The image is half the scene's width and height, and the source rectangle in render()
            // has the same size. The drawing is therefore not scaled; it is the upper left quarter
            // of the page, where the block lies.
            QImage image(scene.sceneRect().size().toSize() / 2, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            scene.render(&painter, QRectF(), QRectF(scene.sceneRect().topLeft(), image.size()));
            return image;
        };
        const QImage placed = ink(out.m_scene);
        const QImage laidOut = ink(document);
        int dark = 0;
        for (int y = 0; y < laidOut.height(); ++y)
            for (int x = 0; x < laidOut.width(); ++x)
                dark += laidOut.pixelColor(x, y).lightness() < 128 ? 1 : 0;
        // Two blank images would be equal too. The count of dark pixels makes sure that the
        // reference contains ink before the two are compared.
        QVERIFY(dark > 5);
        QCOMPARE(placed, laidOut);
    }

    void smallBillTotals_data()
    {
        QTest::addColumn<QByteArray>("discount");
        QTest::addColumn<QString>("fund");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The same 10% off 100.00 in both rows. When the bill also says that the fund paid 10, the
        // amount is shown as the fund's part and the discount line goes away.
        QTest::newRow("ten percent") << QByteArray("10%") << QString()
                                     << QStringList{"Summa: 90.00 EUR", "Soodustus: 10.00 EUR", "Tasuda jäänud: 90.00 EUR"}
                                     << QStringList{"Tervisekassa maksis:"};
        QTest::newRow("fund pays the discount") << QByteArray("10%") << QStringLiteral("10")
                                                << QStringList{"Visiidi maksumus: 100.00 EUR", "Tervisekassa maksis: 10.00 EUR"}
                                                << QStringList{"Soodustus:"};
    }

    void smallBillTotals()
    {
        QFETCH(QByteArray, discount);
        QFETCH(QString, fund);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        PrintFixture f;
        BILLPRINTOUT out;
        out.m_bill = salesBill();
        out.m_bill.setBillDiscount(discount);
        if (!fund.isEmpty())
            out.m_bill.setParameters(Data::StringMap({{QStringLiteral("HKd"), fund}}));
        const PdfReader pdf = printBill(f, out, BillForm::Small, QStringLiteral("small"));
        QCOMPARE(pdf.pageCount(), 1);
        const QString joined = lines(pdf, 0).join('|');
        for (const QString &text : present)
            QVERIFY2(joined.contains(text + QLatin1Char(' ') + text), qPrintable(text + QStringLiteral(" in ") + joined));
        for (const QString &text : absent)
            QVERIFY2(!joined.contains(text), qPrintable(text));
    }

    void smallBillPayments()
    {
        PrintFixture f;
        BILLPRINTOUT out;
        out.m_bill = salesBill();
        out.m_bill.setBillSum(50);
        out.m_bill.setRows({salesRow(QStringLiteral("Plomm"), 1, 50)});
        Data::BillPayment cash;
        cash.setAmount(50);
        cash.setDate(QDate(2025, 3, 4));
        // The customer handed over 60 and got 10 back, which is why 50 is the payment's amount.
        // The bill shows the two figures, and the total paid counts the 50.
        cash.setParameters(QMap<QString, QString>{{"pTotal", "60"}, {"pBack", "10"}, {"cur", "EUR"}});
        Data::BillPayment refund;
        refund.setAmount(20);
        refund.setBillType(4);
        refund.setDate(QDate(2025, 3, 5));
        refund.setParameters(QMap<QString, QString>{{"direction", "1"}, {"cur", "EUR"}});
        Data::BillPayment extra;
        extra.setAmount(40);
        extra.setDate(QDate(2025, 3, 6));
        extra.setParameters(QMap<QString, QString>{{"cur", "EUR"}});
        out.m_bill.setPayments({cash, refund, extra});
        Data::User nurse;
        nurse.setFirstName(QStringLiteral("Anne"));
        nurse.setLastName(QStringLiteral("Õde"));
        // This licence changes the title to "Õde". The small bill leaves the licence itself out,
        // while an ordinary one such as D12345 is printed on it behind the name.
        nurse.setLicense("DNNNNN");
        out.m_bill.setDoctor(nurse);
        f.setUserValue("Bills/printSmallNumber", true);
        const PdfReader pdf = printBill(f, out, BillForm::Small, QStringLiteral("payments"));
        const QString joined = lines(pdf, 0).join('|');
        QVERIFY2(joined.contains(QStringLiteral("Klient tasunud: 60.00 EUR (04.03.25")), qPrintable(joined));
        QVERIFY(joined.contains(QStringLiteral("Tagasi antud: 10.00 EUR")));
        QVERIFY(joined.contains(QStringLiteral("-20.00 EUR (05.03.25")));
        // 50 - 20 + 40 paid on a bill of 50: nothing left, never less.
        QVERIFY(joined.contains(QStringLiteral("Kokku tasutud: 70.00 EUR")));
        QVERIFY(joined.contains(QStringLiteral("Tasuda jäänud: 0.00 EUR")));
        QVERIFY(joined.contains(QStringLiteral("Õde: Anne Õde")));
        QVERIFY(!joined.contains(QStringLiteral("DNNNNN")));
        // The right copy: the same bill under its own title, without the cut line.
        QCOMPARE(all(pdf, 0, QStringLiteral("ARVE")).size(), 1);
        QCOMPARE(all(pdf, 0, QStringLiteral("MÜÜGIARVE")).size(), 1);
        QVERIFY(pdf.word(0, QStringLiteral("MÜÜGIARVE")).box.left() > pdf.pageSize(0).width() / 2);
        QCOMPARE(all(pdf, 0, QStringLiteral("Kokku")).size(), 2);
    }

    void smallBillGoesOnToTheNextSheet()
    {
        PrintFixture f;
        BILLPRINTOUT out;
        out.m_bill = salesBill();
        Data::BillRowList rows;
        // Sixty rows run over the first sheet. The totals belong to the end of the bill, so they
        // may stand on the second sheet only.
        for (int i = 0; i < 60; ++i)
            rows << salesRow(QStringLiteral("Teenus%1").arg(i), 1, 1);
        out.m_bill.setRows(rows);
        out.m_bill.setBillSum(60);
        const PdfReader pdf = printBill(f, out, BillForm::Small, QStringLiteral("long"));
        QCOMPARE(pdf.pageCount(), 2);
        int printed = 0;
        for (int page = 0; page < 2; ++page)
            for (const PdfWord &word : pdf.words(page))
                printed += word.text.startsWith(QStringLiteral("Teenus")) && word.text.size() > 6 ? 1 : 0;
        // Both copies of every row.
        QCOMPARE(printed, 120);
        QVERIFY(lines(pdf, 1).join('|').contains(QStringLiteral("Tasuda jäänud: 60.00 EUR")));
        QVERIFY(!pdf.text(0).contains(QStringLiteral("Tasuda")));
    }

    void finnishBill()
    {
        PrintFixture f;
        BILLPRINTOUT out;
        out.m_language = QStringLiteral("en");
        out.m_bill = salesBill();
        out.m_bill.setBillClosed(QDate(2025, 3, 4));
        // Worked through: rows of 150 and 2 x 25 make 200.00 net, 10% is 20.00 and leaves 180.00.
        // The VAT of 43.20 is 24% of that, and the price with VAT is 223.20. Since both rows have
        // one rate, the VAT line can name it.
        out.m_bill.setBillDiscount("10%");
        out.m_bill.setBillSum(200);
        Data::BillRow first = salesRow(QStringLiteral("Plomm"), 1, 150);
        first.setParameters(Data::StringMap({{QStringLiteral("vatPercent"), QStringLiteral("0.24")}}));
        Data::BillRow second = salesRow(QStringLiteral("Röntgen"), 2, 25);
        second.setParameters(Data::StringMap({{QStringLiteral("vatPercent"), QStringLiteral("0.24")}}));
        out.m_bill.setRows({first, second});
        out.m_bill.setParameters(Data::StringMap({{QStringLiteral("vat"), QStringLiteral("43.2")}}));
        const PdfReader pdf = printBill(f, out, BillForm::Finnish, QStringLiteral("finnish"));
        const QString joined = lines(pdf, 0).join('|');
        QVERIFY2(joined.contains(QStringLiteral("LASKUTTAJA")), qPrintable(joined));
        // The term is the number of days between closing and due date. No due date is set yet,
        // which gives 0; a fortnight later further down gives 14.
        QVERIFY(joined.contains(QStringLiteral("Maksuehdot 0 pv netto")));
        QVERIFY2(joined.contains(QStringLiteral("Veroton yhteensä 200.00 EUR")), qPrintable(joined));
        QVERIFY(joined.contains(QStringLiteral("Alennus 20.00 EUR")));
        QVERIFY(joined.contains(QStringLiteral("ALV 24% 43.20 EUR")));
        QVERIFY(joined.contains(QStringLiteral("Verollinen hinta 223.20 EUR")));

        out.m_bill.setPayDate(QDate(2025, 3, 18));
        Data::BillRowList mixed = out.m_bill.rows();
        // With two rates the VAT line no longer names a percentage, and the sum is worked out from
        // the rows: 150 x 0.24 = 36.00 and 50 x 0.09 = 4.50, together 40.50, less 10% is 36.45.
        // The bill's stored 43.2 is not what prints.
        mixed[1].setParameters(Data::StringMap({{QStringLiteral("vatPercent"), QStringLiteral("0.09")}}));
        out.m_bill.setRows(mixed);
        const QString other = lines(printBill(f, out, BillForm::Finnish, QStringLiteral("mixed")), 0).join('|');
        QVERIFY(other.contains(QStringLiteral("Maksuehdot 14 pv netto")));
        // The rates' VAT, 36.00 and 4.50, less the bill's 10 %.
        QVERIFY2(other.contains(QStringLiteral("|ALV 36.45 EUR")), qPrintable(other));
    }

    void finnishBillFooterMovesBelowLongRows()
    {
        PrintFixture f;
        BILLPRINTOUT out;
        out.m_bill = salesBill();
        Data::BillRowList rows;
        for (int i = 0; i < 40; ++i)
            rows << salesRow(QStringLiteral("Rida%1").arg(i), 1, 1);
        out.m_bill.setRows(rows);
        out.m_bill.setBillSum(40);
        const PdfReader pdf = printBill(f, out, BillForm::Finnish, QStringLiteral("footer"));
        const int last = pdf.pageCount() - 1;
        const PdfWord phone = pdf.word(last, QStringLiteral("Puh:"));
        QVERIFY(!phone.box.isNull());
        // The footer has a usual place near the foot of the page. After many rows it has to give
        // way and stand under the totals on the last page.
        QVERIFY(phone.box.top() > pdf.word(last, QStringLiteral("Verollinen")).box.bottom());
        for (int page = 0; page <= last; ++page)
            for (const PdfWord &word : pdf.words(page))
                if (word.text.startsWith(QStringLiteral("Rida")))
                    QVERIFY(word.box.bottom() < pdf.pageSize(page).height());
    }

    // ---- the bill through the print manager ----

    void billLayoutChoice_data()
    {
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("confirmedFirm");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<bool>("printSmall");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("absent");
        // Each row names a text that only the expected layout prints and one that belongs to
        // another layout. The first row keeps the small bill switched on to show that the country
        // decides before it. The confirmed layout needs the setting to equal the firm's
        // registration number, and the receipt follows from the paper named "Kassa".
        QTest::newRow("finnish") << 201 << "" << "A4" << true << "LASKUTTAJA" << "tingimused:";
        QTest::newRow("confirmed firm") << 0 << "10000018" << "A4" << false << "Maksja kinnitus:" << "tingimused:";
        QTest::newRow("other firm") << 0 << "99999999" << "A4" << false << "tingimused:" << "Maksja kinnitus:";
        QTest::newRow("small never to pdf") << 0 << "" << "A4" << true << "tingimused:" << "MÜÜGIARVE";
        QTest::newRow("receipt") << 0 << "" << "Kassa" << false << "Artikkel" << "tingimused:";
    }

    void billLayoutChoice()
    {
        QFETCH(int, country);
        QFETCH(QString, confirmedFirm);
        QFETCH(QString, paper);
        QFETCH(bool, printSmall);
        QFETCH(QString, expected);
        QFETCH(QString, absent);
        PrintFixture f;
        billClinics(QByteArray(), quint16(country));
        f.setUserValue("Bills/confirmedFirmRegNo", confirmedFirm);
        f.setUserValue("print/BILLsize", paper);
        f.setUserValue("Bills/printSmall", printSmall);
        const QString text = allLines(printedBill(f, salesBill(), QStringLiteral("choice")));
        QVERIFY2(text.contains(expected), qPrintable(text));
        QVERIFY2(!text.contains(absent), qPrintable(text));
    }

    void billInThePatientsLanguage()
    {
        PrintFixture f;
        billClinics();
        Data::Bill bill = salesBill();
        Data::Patient listed = bill.patient();
        // The language is taken from the patient as remembered in the list, so the changed copy
        // goes there while the bill keeps the old one. Number 1 stands for English, as
        // billLanguageCodes shows.
        listed.setFetchType(Data::Patient::FetchType(2));
        listed.setLanguage(1);
        f.model->patientListModel()->remember(listed);
        const QString english = allLines(printedBill(f, bill, QStringLiteral("english")));
        QVERIFY2(english.contains(QStringLiteral("INVOICE NO. A1001")), qPrintable(english));
        // The program's own texts are Estonian again after the print.
        QCOMPARE(QCoreApplication::translate("BILLPRINTOUT", "Arve saaja"), QStringLiteral("Arve saaja"));
    }

    void billLanguageCodes()
    {
        // The index in the list is the stored language number. Two numbers beyond the known ones
        // are included and fall back to Estonian.
        const QStringList expected{"et", "en", "ru", "fi", "se", "lv", "et", "et"};
        for (int language = 0; language < expected.size(); ++language)
            QCOMPARE(BILLPRINTOUT::languageCode(language), expected.at(language));
    }

    void billTerms_data()
    {
        QTest::addColumn<int>("paymentType");
        QTest::addColumn<QString>("terms");
        QTest::addColumn<bool>("dueDate");
        // Only the transfer has a due date, and the interest and the reference number come with
        // it. All three are set on the bill in each row, so their absence is the layout's decision
        // and not a lack of data.
        QTest::newRow("cash") << 0 << "tingimused: sularaha" << false;
        QTest::newRow("cash 99") << 99 << "tingimused: sularaha" << false;
        QTest::newRow("transfer") << 1 << "tingimused: ülekanne" << true;
        QTest::newRow("card") << 2 << "tingimused: kaardimakse" << false;
        QTest::newRow("other") << 3 << "tingimused:" << false;
    }

    void billTerms()
    {
        QFETCH(int, paymentType);
        QFETCH(QString, terms);
        QFETCH(bool, dueDate);
        PrintFixture f;
        billClinics();
        f.setUserValue("Bills/refNo", true);
        f.setUserValue("Bills/interest", QStringLiteral("0,1"));
        Data::Bill bill = salesBill();
        bill.setPaymentType(paymentType);
        bill.setPayDate(QDate(2025, 3, 15));
        setBillParameter(bill, QStringLiteral("ref"), QStringLiteral("12345"));
        const QStringList rows = lines(printedBill(f, bill, QStringLiteral("terms")), 0);
        // The terms may share their line with the column to the left, hence the check of the
        // line's end. For the last row this also proves that no word follows the caption.
        QVERIFY2(rows.contains(terms) || std::any_of(rows.cbegin(), rows.cend(), [&](const QString &line) {
                     return line.endsWith(terms);
                 }),
                 qPrintable(rows.join('|')));
        const QString joined = rows.join('|');
        // The date stands clear of its bold label, a word of its own.
        QVERIFY2(joined.contains(QStringLiteral("maksetähtaeg: 15.03.2025")) == dueDate, qPrintable(joined));
        QCOMPARE(joined.contains(QStringLiteral("viivis: 0,1% päevas")), dueDate);
        QCOMPARE(joined.contains(QStringLiteral("viitenumber: 12345")), dueDate);
    }

    // The VAT lines stand under the sum when the bill's issuer has a VAT number: the firm, or a
    // clinic billing under numbers of its own; the demo's clinics as the stand-in seeds them.
    void billVatLinesOfTheIssuer_data()
    {
        QTest::addColumn<bool>("ownNumbers");
        QTest::addColumn<QByteArray>("clinicVatNo");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("printed");
        // The first row's clinic has no licence or number of its own and prints under the firm's
        // VAT number. The third has its own numbers without a VAT number, so the VAT line is left
        // out.
        QTest::newRow("clinic under the firm's numbers") << false << QByteArray() << false << true;
        QTest::newRow("clinic of its own numbers and VAT number") << true << QByteArray("EE100000018") << false << true;
        QTest::newRow("clinic of its own numbers, no VAT number") << true << QByteArray() << false << false;
        QTest::newRow("demo clinic") << true << QByteArray() << true << true;
    }
    void billVatLinesOfTheIssuer()
    {
        QFETCH(bool, ownNumbers);
        QFETCH(QByteArray, clinicVatNo);
        QFETCH(bool, demo);
        PrintFixture f;
        Data::ClinicList clinics;
        if (demo) {
            clinics = demoClinics();
            // As the stand-in's store holds them: a licence of each clinic's own.
            for (Data::Clinic &clinic : clinics) {
                if (clinic.id() != 1)
                    clinic.setLicenceNo("L-" + QByteArray::number(clinic.id()));
            }
        } else {
            Data::Clinic company(1, QStringLiteral("Hambakliinik"), "L123", 0);
            company.setRegNo("10000018");
            company.setVatNo("EE100000018");
            Data::Clinic clinic(2, QStringLiteral("Kesklinna kliinik"), ownNumbers ? "L-2" : "", 0);
            if (ownNumbers)
                clinic.setRegNo("10000018");
            clinic.setVatNo(clinicVatNo);
            clinics = {company, clinic};
        }
        ClinicListModel::setClinics(QVariant::fromValue(clinics));
        Data::Bill bill = salesBill();
        // The bill knows the clinic by id and name; the numbers that decide the VAT line are in
        // the clinic list set above.
        bill.setClinic(Data::Clinic(2, QStringLiteral("Kesklinna kliinik"), "", 0));
        Data::BillRow row = salesRow(QStringLiteral("Hambahari"), 2, 35, QByteArray());
        row.setParameters(Data::StringMap({{QStringLiteral("vatPercent"), QStringLiteral("0.24")}}));
        bill.setRows({row});
        bill.setBillSum(70);
        // 24% of 70.00 is 16.80 and the total is 86.80. The total holds in the row without a VAT
        // line as well: leaving out the line does not take the VAT off the sum.
        setBillParameter(bill, QStringLiteral("vat"), QStringLiteral("16.80"));
        const QString text = allLines(printedBill(f, bill, QStringLiteral("issuer")));
        QVERIFY2(text.contains(QStringLiteral("Summa: 70.00 EUR")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("KOKKU: 86.80 EUR")), qPrintable(text));
        QTEST(text.contains(QStringLiteral("KM 24%: 16.80 EUR")), "printed");
    }

    void billVatLinesFollowTheEditor()
    {
        PrintFixture f;
        billClinics("EE100000018");
        Data::Bill bill = salesBill();
        // The row's own discount comes off before the VAT: 50 less 10% is 45.00, and 22% of that
        // is 9.90. The reduced row has 2 x 10.55 = 21.10, whose 9% is 1.899 and prints as 1.90.
        // The third row has no rate and goes into the line without VAT.
        Data::BillRow discounted = salesRow(QStringLiteral("Plomm"), 1, 50, "10%");
        discounted.setParameters(Data::StringMap({{QStringLiteral("vatPercent"), QStringLiteral("0.22")}}));
        Data::BillRow reduced = salesRow(QStringLiteral("Ravim"), 2, 10.55, QByteArray());
        reduced.setParameters(Data::StringMap({{QStringLiteral("vatPercent"), QStringLiteral("0.09")}}));
        Data::BillRow free = salesRow(QStringLiteral("Konsultatsioon"), 1, 20, QByteArray());
        bill.setRows({discounted, reduced, free});
        // 45 + 21.10 + 20 after the row discount; VAT 9.90 + 1.90 on top.
        bill.setBillSum(86.10);
        setBillParameter(bill, QStringLiteral("vat"), QStringLiteral("11.80"));
        const PdfReader pdf = printedBill(f, bill, QStringLiteral("vat"));
        const QString text = allLines(pdf);
        QVERIFY2(text.contains(QStringLiteral("KM 22%: 9.90 EUR")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("KM 9%: 1.90 EUR")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Sh. KM-ta: 20.00 EUR")));
        // Rows 50 + 21.10 + 20, less 5 off the first row.
        QVERIFY(text.contains(QStringLiteral("KOKKU: 97.90 EUR")));
        // The VAT column: the rate in whole percent, the description wide without the other columns.
        QVERIFY(text.contains(QStringLiteral("7001 Plomm 22 50.00 1 50.00")));
        QVERIFY(text.contains(QStringLiteral("7001 Konsultatsioon 20.00 1 20.00")));
        // The sums stand right-aligned to the end of their column.
        const QRectF first = pdf.word(0, QStringLiteral("21.10")).box;
        const int margin = f.pdfPrinter(QStringLiteral("g"))->pageRect(QPrinter::DevicePixel).toRect().left();
        Q_UNUSED(margin)
        QVERIFY(first.right() > pdf.word(0, QStringLiteral("summa")).box.left());
    }

    void billKroonColumns_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("row");
        // One euro is 15.6466 kroons. On a kroon bill the price of 156.466 is in kroons and
        // divides to 10.00 euros; on a euro bill the same number multiplies to 2448.16 kroons.
        // Prices are rounded to two places for printing, hence 156.47.
        QTest::newRow("kroon bill") << "EEK" << "7001 Plomm 156.47 10.00 1 10.00";
        QTest::newRow("euro bill") << "EUR" << "7001 Plomm 2448.16 156.47 1 156.47";
    }

    void billKroonColumns()
    {
        QFETCH(QString, currency);
        QFETCH(QString, row);
        PrintFixture f;
        billClinics();
        f.setUserValue("Bills/showEEK", true);
        // The discount column is allowed by the setting, but no row has a discount. The heading is
        // expected to stay away, so the setting alone does not make the column.
        f.setUserValue("Bills/rowDiscounts", true);
        Data::Bill bill = salesBill();
        setBillParameter(bill, QStringLiteral("cur"), currency);
        bill.setRows({salesRow(QStringLiteral("Plomm"), 1, 156.466)});
        bill.setBillSum(156.466);
        const PdfReader pdf = printedBill(f, bill, QStringLiteral("eek"));
        const QString text = allLines(pdf);
        QVERIFY2(text.contains(row), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("hind (EEK) hind (EUR) kogus summa (EUR)")));
        QVERIFY(!text.contains(QStringLiteral("soodustuse %")));
    }

    // The row discount column: the editor's rule, an amount off each unit, typed with a point or a comma.
    void billRowDiscountColumn_data()
    {
        QTest::addColumn<QByteArray>("discount");
        QTest::addColumn<QString>("row");
        // A share is taken from the row's total, 5% of 2 x 50 = 5.00. An amount without a percent
        // sign counts per unit: 2 off each of two units is 4.00, and "2,5" with a comma is 5.00.
        QTest::newRow("a share") << QByteArray("5%") << "7001 Plomm 5.00 50.00 2 100.00";
        QTest::newRow("an amount off each unit") << QByteArray("2") << "7001 Plomm 4.00 50.00 2 100.00";
        QTest::newRow("an amount with a comma") << QByteArray("2,5") << "7001 Plomm 5.00 50.00 2 100.00";
    }
    void billRowDiscountColumn()
    {
        QFETCH(QByteArray, discount);
        QFETCH(QString, row);
        PrintFixture f;
        billClinics();
        f.setUserValue("Bills/rowDiscounts", true);
        Data::Bill bill = salesBill();
        bill.setRows({salesRow(QStringLiteral("Plomm"), 2, 50, discount)});
        bill.setBillSum(100);
        const QString text = allLines(printedBill(f, bill, QStringLiteral("rowdiscount")));
        QVERIFY2(text.contains(row), qPrintable(text));
    }

    void billTeethRejoinedOnlyWhenWrapped()
    {
        PrintFixture f;
        billClinics();
        f.setUserValue("Bills/cashTooth", true);
        Data::Bill bill = salesBill();
        Data::BillRow fits = salesRow(QStringLiteral("Plomm"), 1, 10);
        // Short enough for its column and therefore printed exactly as typed, without a blank
        // behind the comma. The second formula is too wide: it is split at the commas, trimmed of
        // its odd blanks and joined again with one blank each, so that it can wrap.
        fits.setToothFormula("11,12");
        Data::BillRow wraps = salesRow(QStringLiteral("Sild"), 1, 20);
        wraps.setToothFormula("11,  12,13 ,14,15,16,17");
        bill.setRows({fits, wraps});
        bill.setBillSum(30);
        const QString text = allLines(printedBill(f, bill, QStringLiteral("teeth")));
        QVERIFY2(text.contains(QStringLiteral("Hambavalem kood kirjeldus")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("11,12 7001 Plomm")));
        QVERIFY(text.contains(QStringLiteral("11, 12,")));
        QVERIFY(!text.contains(QStringLiteral("11,  12")));
    }

    void billFooterTotals()
    {
        PrintFixture f;
        billClinics();
        Data::Bill bill = salesBill();
        bill.setBillDiscount("10%");
        bill.setRows({salesRow(QStringLiteral("Plomm"), 1, 100, "5%")});
        bill.setBillSum(95);
        // The customer gave 50 and got 30 back, so 20 counts. What is left is 100 - 14.50 - 20 =
        // 65.50. With a single payment the line with the total paid is not printed.
        bill.setPayments({payment(20, {{"pTotal", "50"}, {"pBack", "30"}, {"cur", "EUR"}})});
        const QString one = allLines(printedBill(f, bill, QStringLiteral("footer")));
        // 5.00 off the row, and 10 % of the 95.00 left.
        QVERIFY2(one.contains(QStringLiteral("Soodustus: 14.50 EUR")), qPrintable(one));
        QVERIFY(one.contains(QStringLiteral("Visiidi maksumus: 100.00 EUR")));
        QVERIFY(one.contains(QStringLiteral("Klient tasunud: 50.00 EUR")));
        QVERIFY(one.contains(QStringLiteral("Tagasi antud: 30.00 EUR")));
        QVERIFY(!one.contains(QStringLiteral("Kokku tasutud:")));
        QVERIFY(one.contains(QStringLiteral("TASUDA JÄÄNUD: 65.50 EUR")));
        QVERIFY(one.contains(QStringLiteral("Ülekandega tasumisel palume märkida selgituseks arve numbri!")));

        // Two payments bring in the line with the total: 20 less the refund of 5 is 15.00. The
        // rest to pay goes up accordingly, 85.50 - 15.00 = 70.50.
        bill.setPayments({payment(20, {{"cur", "EUR"}}), payment(5, {{"cur", "EUR"}, {"direction", "1"}}, 4)});
        const QString two = allLines(printedBill(f, bill, QStringLiteral("footer2")));
        QVERIFY2(two.contains(QStringLiteral("Kokku tasutud: 15.00")), qPrintable(two));
        QVERIFY(!two.contains(QStringLiteral("Kokku tasutud: 15.00 EUR")));
        QVERIFY(two.contains(QStringLiteral("-5.00 EUR")));
        QVERIFY(two.contains(QStringLiteral("TASUDA JÄÄNUD: 70.50 EUR")));
    }

    // A kroon-era bill whose rows come to 200.00 EUR, 20.00 of it off the rows, with a bill discount
    // typed in kroons, 156.466 (10.00 EUR): every layout prints the same discount.
    void kroonBillDiscountAlike_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("line");
        QTest::newRow("standard") << "standard" << "Soodustus: 30.00 EUR";
        QTest::newRow("small") << "small" << "Soodustus: 30.00 EUR";
        QTest::newRow("confirmed") << "confirmed" << "Soodustus: 30.00 EUR";
        QTest::newRow("receipt") << "receipt" << "Soodustus: 30.00 EUR";
        QTest::newRow("Finnish") << "finnish" << "Alennus 30.00 EUR";
    }
    void kroonBillDiscountAlike()
    {
        QFETCH(QString, layout);
        QFETCH(QString, line);
        PrintFixture f;
        billClinics();
        Data::Bill bill = salesBill();
        setBillParameter(bill, QStringLiteral("cur"), QStringLiteral("EEK"));
        // Two units at 1564.66 kroons are 3129.32, or 200.00 euros. The row's 10% takes 312.932
        // off and leaves the 2816.388 set as the bill's sum. The bill discount of 156.466 kroons
        // adds 10.00 euros to the row's 20.00.
        bill.setRows({salesRow(QStringLiteral("Plomm"), 2, 1564.66, "10%")});
        bill.setBillSum(2816.388);
        bill.setBillDiscount("156.466");
        QString text;
        // These two are printed directly. The other three go through the print manager, where a
        // setting selects the layout, and the standard one is what comes out with no such setting.
        if (layout == QLatin1String("small") || layout == QLatin1String("finnish")) {
            BILLPRINTOUT out;
            out.m_bill = bill;
            text = allLines(printBill(f, out, layout == QLatin1String("small") ? BillForm::Small : BillForm::Finnish, layout));
        } else {
            if (layout == QLatin1String("confirmed"))
                f.setUserValue("Bills/confirmedFirmRegNo", QStringLiteral("10000018"));
            if (layout == QLatin1String("receipt"))
                f.setUserValue("print/BILLsize", QStringLiteral("Kassa"));
            text = allLines(printedBill(f, bill, layout));
        }
        QVERIFY2(text.contains(line), qPrintable(text));
    }

    // Every layout asks what the bill's one rule asks: a row of 9.59 at whole euros is 10.00 a
    // unit, and a discount above the bill leaves nothing to pay.
    void everyLayoutAsksTheBillsTotal_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QByteArray>("discount");
        // Each layout calls the sum to pay by its own caption, so the caption travels with the
        // layout. Five layouts with two cases each give ten rows.
        const QList<QPair<QString, QString>> layouts{{"standard", "TASUDA JÄÄNUD:"}, {"small", "Tasuda jäänud:"},
                                                     {"confirmed", "KOKKU:"}, {"receipt", "Summa:"},
                                                     {"finnish", "Verollinen hinta"}};
        for (const auto &layout : layouts) {
            QTest::addRow("%s, whole euros", qPrintable(layout.first)) << layout.first << layout.second << 0 << QByteArray();
            QTest::addRow("%s, 60.00 off", qPrintable(layout.first)) << layout.first << layout.second << 2 << QByteArray("60");
        }
    }
    void everyLayoutAsksTheBillsTotal()
    {
        QFETCH(QString, layout);
        QFETCH(QString, label);
        QFETCH(int, decimals);
        QFETCH(QByteArray, discount);
        PrintFixture f;
        billClinics("EE100000018");
        f.setUserValue("Bills/serviceComma", decimals);
        Data::Bill bill = salesBill();
        Data::BillRow taxed = salesRow(QStringLiteral("Plomm"), 5, 9.59);
        taxed.setParameters(Data::StringMap({{QStringLiteral("vatPercent"), QStringLiteral("0.22")}}));
        bill.setRows({taxed, salesRow(QStringLiteral("Konsultatsioon"), 1, 2.45)});
        bill.setBillDiscount(discount);
        // The expected sum comes from the bill's own calculation and not from a written number, so
        // the test asks whether the layouts agree with it. The settings value and this argument
        // have to be the same number of decimals.
        const qint64 asked = Data::billSums(bill, decimals).total();
        // Makes sure that the rows mean what they say: without a discount there is something to
        // pay, and 60.00 off rows of 47.95 + 2.45 = 50.40 leaves zero.
        QVERIFY(discount.isEmpty() ? asked > 0 : asked == 0);
        QString text;
        if (layout == QLatin1String("small") || layout == QLatin1String("finnish")) {
            BILLPRINTOUT out;
            out.m_bill = bill;
            text = allLines(printBill(f, out, layout == QLatin1String("small") ? BillForm::Small : BillForm::Finnish, layout));
        } else {
            if (layout == QLatin1String("confirmed"))
                f.setUserValue("Bills/confirmedFirmRegNo", QStringLiteral("10000018"));
            if (layout == QLatin1String("receipt"))
                f.setUserValue("print/BILLsize", QStringLiteral("Kassa"));
            text = allLines(printedBill(f, bill, layout));
        }
        // The receipt leaves out a sum of nothing.
        if (layout == QLatin1String("receipt") && asked == 0)
            QVERIFY2(!text.contains(label), qPrintable(text));
        else
            QVERIFY2(text.contains(QStringLiteral("%1 %2 EUR").arg(label, Money::text(asked))), qPrintable(text));
        // Looks for a minus directly before a digit at the start of the text or after a blank or a
        // bar. A hyphen inside a word or number does not match, so only a negative sum fails.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("(^|[ |])-[0-9]"))), qPrintable(text));
    }

    void billFooterNotes()
    {
        PrintFixture f;
        // The clinic's own text takes the note's place, as typed.
        billClinics(QByteArray(), 0, {{QStringLiteral("BillText"), QStringLiteral("<b>Aitäh</b> külastuse eest")}});
        f.setUserValue("Bills/printBComm", true);
        Data::Bill bill = salesBill();
        setBillParameter(bill, QStringLiteral("bComm"), QStringLiteral("Kontroll kuue kuu pärast"));
        const QString a4 = allLines(printedBill(f, bill, QStringLiteral("notes")));
        QVERIFY2(a4.contains(QStringLiteral("<b>Aitäh</b> külastuse eest")), qPrintable(a4));
        QVERIFY(!a4.contains(QStringLiteral("Ülekandega")));
        QVERIFY(a4.contains(QStringLiteral("Märkused / kommentaarid:")));
        QVERIFY(a4.contains(QStringLiteral("Kontroll kuue kuu pärast")));
        // The same bill on the smaller sheet, where the comment is left out although the setting
        // for it is still on.
        f.setUserValue("print/BILLsize", QStringLiteral("A5"));
        const QString a5 = allLines(printedBill(f, bill, QStringLiteral("notes5")));
        QVERIFY2(!a5.contains(QStringLiteral("Kontroll")), qPrintable(a5));
    }

    void billRoleLine_data()
    {
        QTest::addColumn<QByteArray>("licence");
        QTest::addColumn<QString>("line");
        // The licence selects the title, and four of the five rows print it in brackets. In the
        // last row it is left out: the name is followed at once by the caption from the column on
        // the right.
        QTest::newRow("doctor") << QByteArray("D12345") << "Raviarst: Kati Kask (D12345)";
        QTest::newRow("hygienist") << QByteArray("D00000") << "Suuhügienist: Kati Kask (D00000)";
        QTest::newRow("nurse") << QByteArray("DNNNNN") << "Õde: Kati Kask (DNNNNN)";
        QTest::newRow("assistant doctor") << QByteArray("DAAAAA") << "Abiarst: Kati Kask (DAAAAA)";
        QTest::newRow("resident") << QByteArray("DXXXXX") << "Raviarst: Kati Kask Summa:";
    }

    void billRoleLine()
    {
        QFETCH(QByteArray, licence);
        QFETCH(QString, line);
        PrintFixture f;
        billClinics();
        Data::Bill bill = salesBill();
        bill.setDoctor(billDoctor(licence));
        const QStringList rows = lines(printedBill(f, bill, QStringLiteral("role")), 0);
        QVERIFY2(std::any_of(rows.cbegin(), rows.cend(), [&](const QString &l) { return l.startsWith(line); }),
                 qPrintable(rows.join('|')));
    }

    // The small bill and the footer name the doctor under the firm's title, the technician and the
    // visits alike, each its dates in its own format.
    void billDoctorTechnicianAndVisits_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<QString>("visits");
        // The visit date comes from the bill's row. The footer writes it in figures, the small
        // bill with the month's short name.
        QTest::newRow("footer") << false << "Visiidid: 04.03.2025";
        QTest::newRow("small bill") << true << "Visiidid: 04 Mar 2025";
    }

    void billDoctorTechnicianAndVisits()
    {
        QFETCH(bool, small);
        QFETCH(QString, visits);
        PrintFixture f;
        billClinics();
        f.setUserValue("Bills/printTechnician", true);
        // The firm's own title takes the place of "Raviarst" in front of the doctor's name. Both
        // layouts have to use it.
        f.setUserValue("Bills/servProvTitle", QStringLiteral("Hambaarst"));
        Data::Assistant technician;
        QVERIFY(technician.fromJson(QJsonObject{{"id", 4}, {"type", 1}, {"firstName", "Toomas"}, {"lastName", "Tehnik"},
                                                {"personalCode", ""}, {"code", ""}, {"deleted", false}}));
        f.model->assistantModel()->setData(QModelIndex(), QVariant::fromValue(Data::AssistantList{technician}), Qt::UserRole);
        Data::Bill bill = salesBill();
        bill.setDoctor(billDoctor("D12345"));
        bill.setParameters(Data::StringMap({{QStringLiteral("atId"), QStringLiteral("4")}}));
        BILLPRINTOUT out;
        out.m_bill = bill;
        const PdfReader pdf = small ? printBill(f, out, BillForm::Small, QStringLiteral("people"))
                                    : printedBill(f, bill, QStringLiteral("people"));
        const QString joined = allLines(pdf);
        QVERIFY2(joined.contains(QStringLiteral("Hambaarst: Kati Kask (D12345)")), qPrintable(joined));
        QVERIFY2(joined.contains(QStringLiteral("Tehnik: Toomas Tehnik")), qPrintable(joined));
        QVERIFY2(joined.contains(visits), qPrintable(joined));
    }

    void billCardReceipt_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("lines");
        QTest::newRow("A4") << "A4" << "1" << 6;
        // Two columns on A5: three lines under "KAARDIMAKSE".
        QTest::newRow("A5") << "A5" << "0" << 3;
    }

    void billCardReceipt()
    {
        QFETCH(QString, paper);
        QFETCH(QString, pin);
        QFETCH(int, lines);
        PrintFixture f;
        billClinics();
        f.setUserValue("Modules/terminalIngenico", true);
        f.setUserValue("print/BILLsize", paper);
        Data::Bill bill = salesBill();
        Data::Transaction transaction;
        Data::StringMap data;
        data.insert(QStringLiteral("Stan"), QStringLiteral("000123"));
        // The terminal reports the amount in cents as text, so "1250" has to print as 12.50.
        data.insert(QStringLiteral("Amount"), QStringLiteral("1250"));
        data.insert(QStringLiteral("CurrencyName"), QStringLiteral("EUR"));
        data.insert(QStringLiteral("PINVerified"), pin);
        transaction.setTransactionData(data);
        Data::StringMap card;
        card.insert(QStringLiteral("CardName"), QStringLiteral("VISA"));
        transaction.setCardData(card);
        bill.setTransactionList({transaction});
        const PdfReader pdf = printedBill(f, bill, QStringLiteral("card"));
        // The test's own number "lines" hides the helper of that name, so the helper is called
        // with the scope operator in front.
        const QStringList rows = ::lines(pdf, pdf.pageCount() - 1);
        // The distance from the beginning is the index of the line. If no line matches, the index
        // equals the size of the list, which the check below turns into a readable failure.
        const int first = int(std::find_if(rows.cbegin(), rows.cend(),
                                           [](const QString &l) { return l.startsWith(QStringLiteral("Kviitung:")); }) -
                              rows.cbegin());
        const int last = int(std::find_if(rows.cbegin(), rows.cend(),
                                          [](const QString &l) { return l.startsWith(QStringLiteral("Summa: 12.50 EUR")); }) -
                             rows.cbegin());
        QVERIFY2(first < rows.size() && last < rows.size(), qPrintable(rows.join('|')));
        // Lines from the receipt number to the amount, with the empty line before the card on A4.
        const PdfWord kviitung = pdf.word(pdf.pageCount() - 1, QStringLiteral("Kviitung:"));
        const PdfWord summa = pdf.phrase(pdf.pageCount() - 1, QStringLiteral("Summa: 12.50")).first();
        const double step = points(14);
        // Counts lines by distance: one line is 14 device pixels high, so five steps between the
        // two captions mean six lines, both ends included. On A5 the receipt stands in two columns
        // and the amount is just two steps down.
        QCOMPARE(qRound((summa.box.top() - kviitung.box.top()) / step) + 1, lines);
        QCOMPARE(rows.join('|').contains(QStringLiteral("PIN KONTROLLITUD")), pin == QLatin1String("1"));

        // A terminal that prints its own receipts: no copy on the bill.
        QTemporaryDir machine;
        // Sends the machine-wide settings to a temporary folder, so the test does not touch those
        // of the computer it runs on. QSettings applies the path to objects made afterwards, which
        // is why it comes before the first use of SettingsSystem.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, machine.path());
        SettingsSystem().setValue(QStringLiteral("Terminal/Check"), true);
        const QString own = allLines(printedBill(f, bill, QStringLiteral("cardOwn")));
        SettingsSystem().remove(QStringLiteral("Terminal/Check"));
        QVERIFY2(!own.contains(QStringLiteral("KAARDIMAKSE")), qPrintable(own));
        QVERIFY(own.contains(QStringLiteral("TASUDA JÄÄNUD:")));
    }

    void billFooterMovesWhole()
    {
        PrintFixture f;
        billClinics();
        const auto billOf = [](int count) {
            Data::Bill bill = salesBill();
            Data::BillRowList rows;
            for (int i = 0; i < count; ++i)
                rows << salesRow(QStringLiteral("Rida%1").arg(i), 1, 1, QByteArray());
            bill.setRows(rows);
            bill.setBillSum(count);
            return bill;
        };
        // As many rows as the first page holds: the footer has no room left under them.
        const PdfReader full = printedBill(f, billOf(80), QStringLiteral("full"));
        int onFirst = 0;
        // Counts the rows that the first page takes when there are plenty. The blank behind the
        // number keeps "Rida1" from matching "Rida10". The number is measured and not written
        // down, so the test stands when fonts or row heights change.
        while (full.text(0).contains(QStringLiteral("Rida%1 ").arg(onFirst)))
            ++onFirst;
        QVERIFY(onFirst > 20);
        // A bill of exactly that many rows fills the page and leaves no room below. The footer
        // must then move as a block: no part of it on the first page, no row on the second, and
        // the captions printed once.
        const PdfReader pdf = printedBill(f, billOf(onFirst), QStringLiteral("keep"));
        QCOMPARE(pdf.pageCount(), 2);
        const QString first = lines(pdf, 0).join('|');
        const QString second = lines(pdf, 1).join('|');
        QVERIFY2(first.contains(QStringLiteral("Rida%1 ").arg(onFirst - 1)), qPrintable(first.right(300)));
        QVERIFY(!first.contains(QStringLiteral("Arve väljastas")));
        QVERIFY(!first.contains(QStringLiteral("TASUDA")));
        QVERIFY(!second.contains(QStringLiteral("Rida")));
        QVERIFY2(second.contains(QStringLiteral("Arve väljastas")), qPrintable(second));
        // Each row costs 1.00, so the sum to pay equals the number of rows.
        QVERIFY(second.contains(QStringLiteral("TASUDA JÄÄNUD: %1.00 EUR").arg(onFirst)));
        QCOMPARE(all(pdf, 1, QStringLiteral("JÄÄNUD:")).size(), 1);
    }

    void confirmedBill()
    {
        PrintFixture f;
        billClinics();
        // The clinic from the list is changed as a local value, and the list is set again below
        // with it. Without that step the accounts would not reach the bill.
        Data::Clinic company = ClinicListModel::clinic(1);
        company.setAccounts({account(QStringLiteral("Swedbank"), "221001", "EE38", "HABA"),
                             account(QStringLiteral("SEB"), "101002"), account(QStringLiteral("LHV"), "77")});
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company}));
        f.setUserValue("Bills/confirmedFirmRegNo", QStringLiteral("10000018"));
        f.setUserValue("Bills/showEEK", true);
        Data::Bill bill = salesBill();
        bill.setRows({salesRow(QStringLiteral("Plomm"), 1, 200), salesRow(QStringLiteral("Harja"), 1, 1)});
        // 10% of 201.00 is 20.10, which leaves 180.90. The second row at 1.00 euro also shows the
        // kroon column, 15.65.
        bill.setBillDiscount("10%");
        bill.setBillSum(201);
        const PdfReader pdf = printedBill(f, bill, QStringLiteral("confirmed"));
        const QString text = allLines(pdf);
        QVERIFY2(text.contains(QStringLiteral("Visiidi maksumus: 201.00 EUR")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Soodustus: 20.10 EUR")));
        QVERIFY(text.contains(QStringLiteral("KOKKU: 180.90 EUR")));
        QVERIFY(text.contains(QStringLiteral("2 Harja 15.65 1.00 1 1.00")));
        QVERIFY(text.contains(QStringLiteral("Vastavalt Raamatupidamise seaduse §7 p.7 tuleb arve saaja enda poolt allkirjastada.")));
        // Three accounts: the legal text starts two account lines above its place.
        // The painter draws from the page rectangle's corner; the baseline stands at 780 - 2 x 22.
        const double top = f.pdfPrinter(QStringLiteral("g"))->pageRect(QPrinter::Point).top();
        const PdfWord legal = pdf.word(0, QStringLiteral("Kõik"));
        const double baseline = top + points(780 - 44);
        QVERIFY2(legal.box.bottom() > baseline - 1 && legal.box.bottom() < baseline + 4,
                 qPrintable(QStringLiteral("%1 %2").arg(legal.box.bottom()).arg(baseline)));
    }

    void receipt()
    {
        PrintFixture f;
        billClinics("EE100000018");
        f.setUserValue("print/BILLsize", QStringLiteral("Kassa"));
        Data::Bill bill = salesBill();
        bill.setRows({salesRow(QStringLiteral("Plomm"), 1, 12.5)});
        bill.setBillSum(12.5);
        // 20 handed over and 7.50 back make the 12.50 of the payment. The firm has a VAT number,
        // which the receipt prints, but the bill holds no VAT and so has no line for its sum.
        bill.setPayments({payment(12.5, {{"pTotal", "20"}, {"pBack", "7.50"}})});
        const QString text = allLines(printedBill(f, bill, QStringLiteral("receipt")));
        QVERIFY2(text.contains(QStringLiteral("+372 6000000")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("KM number: EE100000018")));
        QVERIFY(text.contains(QStringLiteral("Arve number: A1001")));
        QVERIFY(text.contains(QStringLiteral("Klient: Mari Maasikas")));
        QVERIFY(text.contains(QStringLiteral("Summa: 12.50 EUR")));
        QVERIFY(text.contains(QStringLiteral("Klient tasunud: 20.00")));
        QVERIFY(text.contains(QStringLiteral("Tagasi antud: 7.50")));
        QVERIFY(!text.contains(QStringLiteral("KM:")));
    }

    void billSpecialIssuer_data()
    {
        QTest::addColumn<int>("payor");
        QTest::addColumn<bool>("special");
        QTest::newRow("fund bill keeps its issuer") << 0 << false;
        QTest::newRow("patient bill") << 1 << true;
    }

    void billSpecialIssuer()
    {
        QFETCH(int, payor);
        QFETCH(bool, special);
        PrintFixture f;
        Data::Clinic company(1, QStringLiteral("Hambakliinik"), "L123", 0);
        company.setRegNo("10000018");
        company.setAddress(QStringLiteral("Kesk 2"));
        company.setAccounts({account(QStringLiteral("Kodupank"), "111")});
        Data::Clinic other(2, QStringLiteral("Eriarstid"), "L900", 0);
        other.setRegNo("90000009");
        other.setAddress(QStringLiteral("Kauge 9"));
        // The clinic is marked as a special issuer and the setting below names it by its id, 2.
        // The patient's bill then shows that clinic's account; the fund bill keeps the firm's. The
        // address stays that of the bill's clinic in both.
        other.setParameters({{QStringLiteral("special"), true}});
        other.setAccounts({account(QStringLiteral("Eripank"), "999")});
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, other}));
        f.setUserValue("Bills/special", 2);
        Data::Bill bill = salesBill();
        bill.setPayor(Data::Bill::Payors(payor));
        const QString text = allLines(printedBill(f, bill, QStringLiteral("special")));
        QCOMPARE(text.contains(QStringLiteral("Eripank")), special);
        QCOMPARE(text.contains(QStringLiteral("Kodupank")), !special);
        // The special issuer prints at the bill clinic's address.
        QVERIFY2(text.contains(QStringLiteral("Kesk 2")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Kauge 9")));
    }

    void billPrintRoundTrip()
    {
        Data::registerTypes();
        PatientsFixture patients(true);
        LinkFixture &link = *patients.link;
        Data::Bill chosen;
        // The function runs on the server's side, where the bills can be read directly. It keeps
        // the first bill that is not the fund's and has a payment: once an id is set, the
        // condition on the id stops further matches.
        link.server->run([&chosen](DevServer &server, Store &) {
            installBills(server);
            installMessages(server);
            for (const Data::Bill &bill : BillBook::of(server)->bills())
                if (bill.payor() != Data::Bill::HealthInsuranceFundPayor && bill.payments().size() >= 1 && chosen.billId() == 0)
                    chosen = bill;
        });
        QVERIFY(chosen.billId() != 0);
        QTemporaryDir dir;
        Print print;
        int paints = 0;
        ModalDialogs::Handlers handlers;
        const QString file = dir.filePath(QStringLiteral("bill.pdf"));
        handlers.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return file; };
        handlers.printerNames = [] { return QStringList{QStringLiteral("Kassa")}; };
        int balanceAsked = 0;
        int billsAsked = 0;
        handlers.preview = [&](QPrinter *printer, const QString &, const std::function<void(QPrinter *)> &paint) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(dir.filePath(QStringLiteral("preview.pdf")));
            paint(printer);
            ++paints;
            // The number of requests is noted right after the first painting. The two paintings
            // that follow must not ask again, which is checked after the print.
            balanceAsked = link.server->requests(Data::QuickListType).size();
            billsAsked = link.server->requests(Data::BillListType).size();
            // The preview repaints on every zoom and scroll.
            paint(printer);
            paint(printer);
        };
        ModalDialogs::install(handlers);

        // The editor's PDF button: the stored bill with its payments, read back from the server.
        Data::Bill handed;
        handed.setBillId(chosen.billId());
        QVERIFY(printStoredBill(handed, Print::PdfFile));
        const PdfReader pdf = PdfReader::fromFile(file);
        QVERIFY(pdf.isValid());
        const QString text = allLines(pdf);
        QVERIFY2(text.contains(QString::fromUtf8(chosen.billPrefix() + chosen.billNo())), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Klient tasunud:")), qPrintable(text));
        QVERIFY(text.contains(chosen.patient().fullName(false)));
        // The balance was asked once for the job, with the patient's id.
        const QList<Data::Request> asked = link.server->requests(Data::QuickListType);
        QVERIFY(!asked.isEmpty());
        QVERIFY(asked.last().parameters().contains(QStringLiteral("balance")));
        QCOMPARE(asked.last().parameter(QStringLiteral("id")).toUInt(), uint(chosen.patient().id()));

        // An unknown bill prints nothing.
        handed.setBillId(987654);
        QVERIFY(!printStoredBill(handed, Print::PdfFile));

        print.print(Print::BILL, QVariant::fromValue(chosen), Print::Preview);
        // Counts how often the preview was opened, not how often it painted: the handler runs once
        // and paints three times.
        QCOMPARE(paints, 1);
        QCOMPARE(link.server->requests(Data::QuickListType).size(), balanceAsked);
        QCOMPARE(link.server->requests(Data::BillListType).size(), billsAsked);

        // A credit note names the bill it credits, read from the server by its "parentId".
        Data::Bill note;
        Data::Bill credited;
        link.server->run([&](DevServer &server, Store &) {
            // Runs through the bills without stopping, so the last credit note with a parent is
            // the one used. The credited bill is then fetched by that parent's id.
            for (const Data::Bill &bill : BillBook::of(server)->bills()) {
                if (bill.isCredit() && bill.parameter(QStringLiteral("parentId")).toUInt() != 0)
                    note = bill;
            }
            credited = BillBook::of(server)->bill(note.parameter(QStringLiteral("parentId")).toUInt());
        });
        QVERIFY(credited.billId() != 0);
        {
            // The host's values are guarded by its mutex. The block lets go of it before the print
            // starts, since the print reads this setting and must not meet the lock still held.
            QMutexLocker lock(&link.host.mutex);
            link.host.serverValues.insert("Bills/printCreditedBillNo", true);
        }
        Data::Bill handedNote;
        handedNote.setBillId(note.billId());
        QVERIFY(printStoredBill(handedNote, Print::PdfFile));
        const QString noteText = allLines(PdfReader::fromFile(file));
        QVERIFY2(noteText.contains(QStringLiteral("Krediteeritav:")), qPrintable(noteText));
        QVERIFY2(noteText.contains(QString::fromUtf8(credited.billPrefix() + credited.billNo())), qPrintable(noteText));
        // The handlers hold references to this test's local variables, so they are taken out
        // before the test returns. A dialog in a later test would otherwise write into variables
        // that are gone.
        ModalDialogs::install(ModalDialogs::Handlers());
    }

    // ---- the day-plan window ----

    void dayPlanPeriod_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // A week runs from Monday to Sunday, so on a Sunday this week is the one that ends today
        // and next week starts tomorrow. Counting from Sunday would put both rows a week off.
        QTest::newRow("this week on a Sunday") << QDate(2025, 3, 9) << "periodThisWeek" << "" << QDate(2025, 3, 3)
                                                << QDate(2025, 3, 9);
        QTest::newRow("next week on a Sunday") << QDate(2025, 3, 9) << "periodNextWeek" << "" << QDate(2025, 3, 10)
                                                << QDate(2025, 3, 16);
        QTest::newRow("tomorrow on 31 December") << QDate(2024, 12, 31) << "periodTomorrow" << "" << QDate(2025, 1, 1)
                                                  << QDate(2025, 1, 1);
        QTest::newRow("today") << QDate(2025, 3, 9) << "periodToday" << "" << QDate(2025, 3, 9) << QDate(2025, 3, 9);
        // Weeks follow the ISO numbering: week 1 may begin in the old year, and a year may open
        // with days of the last week before it. Week 53 is then taken from the year before if the
        // current year begins in it; in a year without either, the row expects the next year's.
        QTest::newRow("week 1 holding 1 January") << QDate(2025, 6, 1) << "selectWeek" << "1" << QDate(2024, 12, 30)
                                                   << QDate(2025, 1, 5);
        QTest::newRow("week 1 after a carried week") << QDate(2021, 6, 1) << "selectWeek" << "1" << QDate(2021, 1, 4)
                                                      << QDate(2021, 1, 10);
        QTest::newRow("week 53 carried from the year before") << QDate(2021, 6, 1) << "selectWeek" << "53"
                                                               << QDate(2020, 12, 28) << QDate(2021, 1, 3);
        QTest::newRow("week 53 in a 52-week year") << QDate(2025, 6, 1) << "selectWeek" << "53" << QDate(2026, 12, 28)
                                                    << QDate(2027, 1, 3);
    }

    void dayPlanPeriod()
    {
        QFETCH(QDate, today);
        QFETCH(QString, choice);
        QFETCH(QString, week);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        PrintFixture f;
        // The window takes today's date from the server's clock, so the clock is set before the
        // window is made. The computer's own date has no influence on the result.
        f.host.serverTime = QDateTime(today, QTime(9, 0));
        scheduleDoctors(*f.model);
        QWidget parent;
        auto *window = new PrintSchedule(&parent);
        child<QRadioButton>(window, qPrintable(choice))->setChecked(true);
        child<QLineEdit>(window, "selectedWeek")->setText(week);
        // Set a second time because writing into the week field switches the choice to the week,
        // as dayPlanRefusals checks. For the other periods this call makes sure that the wanted
        // choice stands.
        child<QRadioButton>(window, qPrintable(choice))->setChecked(true);
        QDate first;
        QDate last;
        QVERIFY(window->period(&first, &last));
        QCOMPARE(first, from);
        QCOMPARE(last, to);
        QVERIFY(f.notifier.boxes.isEmpty());
    }

    void dayPlanRefusals()
    {
        PrintFixture f;
        f.host.setClinic(Data::Clinic(1, QStringLiteral("Hambakliinik"), "L123", 0));
        scheduleDoctors(*f.model);
        QWidget parent;
        auto *window = new PrintSchedule(&parent);
        auto *list = child<QTreeView>(window, "doctorListView");
        // Only the current clinic's doctors are listed.
        QCOMPARE(list->model()->rowCount(), 3);
        // The model keeps all three doctors and the view hides the one from the other clinic, so
        // the visible rows are counted by hand. The row count alone would say three.
        int shown = 0;
        for (int row = 0; row < 3; ++row)
            shown += list->isRowHidden(row, QModelIndex()) ? 0 : 1;
        QCOMPARE(shown, 2);
        child<QToolButton>(window, "printButton")->click();
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.last().text, QStringLiteral("Päevaplaani printimiseks peab olema valitud vähemalt üks arst!"));
        child<QPushButton>(window, "selectAll")->click();
        // The button selects what can be seen: the hidden doctor must not slip into the selection
        // and so into the plan.
        QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
        // Writing a number is enough to switch to the week choice. 54 is one above the highest
        // week and brings the second message.
        child<QLineEdit>(window, "selectedWeek")->setText(QStringLiteral("54"));
        QVERIFY(child<QRadioButton>(window, "selectWeek")->isChecked());
        child<QToolButton>(window, "printButton")->click();
        QCOMPARE(f.notifier.boxes.size(), 2);
        QCOMPARE(f.notifier.boxes.last().text, QStringLiteral("Nädal peab olema vahemikus 1-53!"));
        QCOMPARE(f.notifier.boxes.last().title, QStringLiteral("Päevaplaani printimine"));
        // An empty field is not a number out of range: the click adds no third message.
        child<QLineEdit>(window, "selectedWeek")->setText(QString());
        child<QToolButton>(window, "printButton")->click();
        QCOMPARE(f.notifier.boxes.size(), 2);
        child<QPushButton>(window, "selectNone")->click();
        QVERIFY(list->selectionModel()->selectedRows().isEmpty());
    }

    // A plan whose visits never came is not printed empty, to paper or to a file: the user is told.
    void dayPlanOfAFailedRequestPrintsNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("printed") << QStringLiteral("printButton");
        QTest::newRow("to a file") << QStringLiteral("saveToPDFButton");
    }

    void dayPlanOfAFailedRequestPrintsNothing()
    {
        QFETCH(QString, button);
        PrintFixture f;
        f.host.setClinic(Data::Clinic(1, QStringLiteral("Hambakliinik"), "L123", 0));
        scheduleDoctors(*f.model);
        // The print dialog would be accepted and a file name is ready, so a plan that did go ahead
        // would leave a trace. That gives the checks for no dialog, no job and no file their
        // meaning.
        f.printDialogAccepts = true;
        f.saveAnswer = f.dir.filePath(QStringLiteral("plaan.pdf"));
        QWidget parent;
        auto *window = new PrintSchedule(&parent);
        child<QPushButton>(window, "selectAll")->click();
        child<QRadioButton>(window, "periodToday")->setChecked(true);
        child<QToolButton>(window, qPrintable(button))->click();
        // The failure reaches the window through the event loop after the click, so the test waits
        // for the message and does not look at once.
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Päevaplaani printimine"));
        QCOMPARE(f.notifier.boxes.first().text,
                 QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
        QCOMPARE(f.printDialogs, 0);
        QVERIFY(f.previews.isEmpty());
        QVERIFY(f.saveAsked.isEmpty());
        QVERIFY(f.jobs.isEmpty());
        QVERIFY(!QFile::exists(f.saveAnswer));
    }

    void dayPlanOptionsStoredOnClose()
    {
        PrintFixture f;
        f.setUserValue("print/CALsize", QStringLiteral("A5"));
        // The stored options are written before the window is made, as it reads them when it is
        // built. The two checks after the chosen ones look at options that have no stored value.
        f.setUserValue("CALPrint/addr", true);
        scheduleDoctors(*f.model);
        QWidget parent;
        auto *window = new PrintSchedule(&parent);
        QVERIFY(child<QRadioButton>(window, "patientDetailsA5")->isChecked());
        QVERIFY(child<QCheckBox>(window, "showAddr")->isChecked());
        QVERIFY(child<QCheckBox>(window, "patientDetails")->isChecked());
        QVERIFY(!child<QCheckBox>(window, "showAge")->isChecked());
        child<QCheckBox>(window, "showAge")->setChecked(true);
        // Watches from before the close, since closing is what stores the options. Nine values are
        // expected; in each call the first argument is the key and the third the value.
        QSignalSpy stored(&f.socket, &Socket::valueChanged);
        window->close();
        QTRY_COMPARE(stored.size(), 9);
        QMap<QByteArray, bool> values;
        for (const QList<QVariant> &call : qAsConst(stored))
            values.insert(call.at(0).toByteArray(), call.at(2).toBool());
        QCOMPARE(values.value("CALPrint/age"), true);
        QCOMPARE(values.value("CALPrint/addr"), true);
        QCOMPARE(values.value("CALPrint/free"), false);
        // The paper size is read by the window but not written back with the options on closing.
        QVERIFY(!values.contains("print/CALsize"));

        // A size the window has no choice for. It falls back to A4 and does not leave both choices
        // empty.
        f.setUserValue("print/CALsize", QStringLiteral("Letter"));
        auto *other = new PrintSchedule(&parent);
        QVERIFY(child<QRadioButton>(other, "patientDetailsA4")->isChecked());
        QVERIFY(!child<QRadioButton>(other, "patientDetailsA5")->isChecked());
    }

    void dayPlanRoundTrip()
    {
        Data::registerTypes();
        PatientsFixture patients(true);
        LinkFixture &link = *patients.link;
        // Visits of the two listed doctors on two days of the week, and one of a doctor not chosen.
        QStringList patientNames;
        link.server->run([&patientNames](DevServer &server, Store &store) {
            installAppointDetails(server);
            installDayPlans(server);
            seedDemoAppointments(store, QDate(2025, 3, 3));
            // Stores one visit straight into the server's data and remembers the patient's name in
            // the order of booking. The names come from the demo data, so the test does not spell
            // them out. A length of 2 is the "30 min" expected on the paper.
            const auto book = [&](quint32 patientId, quint16 doctor, const QDate &day, const QTime &start) {
                Data::Patient patient = storedPatient(store, patientId);
                patientNames << patient.fullName(true);
                Data::Appoint appoint(0, day, patient, doctor);
                appoint.setAppStart(start);
                appoint.setAppLength(2);
                appoint.setAppClinicId(1);
                appoint.setAppStatusId(1);
                storeAppointment(store, appoint);
            };
            book(1, 9, QDate(2025, 3, 4), QTime(9, 0));
            book(2, 10, QDate(2025, 3, 6), QTime(13, 30));
            // Lies within the week but belongs to the doctor of the other clinic, who is not in
            // the window's list. Neither the request nor the paper may contain it.
            book(3, 11, QDate(2025, 3, 5), QTime(10, 0));
        });
        link.host.serverTime = QDateTime(QDate(2025, 3, 5), QTime(9, 0));
        link.host.setClinic(Data::Clinic(1, QStringLiteral("Hambakliinik"), "L123", 0));
        scheduleDoctors(*patients.model);
        QTemporaryDir dir;
        Print print;
        QStringList saved;
        ModalDialogs::Handlers handlers;
        handlers.saveFileName = [&](QWidget *, const QString &, const QString &path, const QString &) {
            saved << path;
            return dir.filePath(QStringLiteral("plan.pdf"));
        };
        ModalDialogs::install(handlers);
        QWidget parent;
        auto *window = new PrintSchedule(&parent);
        child<QPushButton>(window, "selectAll")->click();
        child<QRadioButton>(window, "periodThisWeek")->setChecked(true);
        child<QToolButton>(window, "saveToPDFButton")->click();
        // The plan is printed once the server has answered, so the question for a file name comes
        // some time after the click. Only then are the request and the file looked at.
        QTRY_COMPARE(saved.size(), 1);
        const QList<Data::Request> asked = link.server->requests(Data::ClientAppointListType);
        QVERIFY(!asked.isEmpty());
        // The window sends the selected doctors as one text with commas and the whole week as the
        // range, Monday to Sunday, although today lies in the middle of it.
        QCOMPARE(asked.last().parameter(QStringLiteral("doctors")).toString(), QStringLiteral("9,10"));
        QCOMPARE(asked.last().parameter(QStringLiteral("date[from]")).toDate(), QDate(2025, 3, 3));
        QCOMPARE(asked.last().parameter(QStringLiteral("date[to]")).toDate(), QDate(2025, 3, 9));
        const PdfReader pdf = PdfReader::fromFile(dir.filePath(QStringLiteral("plan.pdf")));
        QVERIFY(pdf.isValid());
        // The stored choice is the detailed list: a page per doctor and day, each with its visits.
        QCOMPARE(pdf.pageCount(), 2);
        QString all;
        for (int page = 0; page < pdf.pageCount(); ++page)
            all += pdf.text(page) + QLatin1Char('|');
        QVERIFY2(pdf.text(0).contains(QStringLiteral("Kati Kask ( ")), qPrintable(all));
        QVERIFY2(pdf.text(0).contains(QStringLiteral("04.03.2025")), qPrintable(all));
        QVERIFY2(timeRows(pdf, 0).join('|').startsWith(QStringLiteral("09:00 30 min ") + patientNames.at(0)), qPrintable(all));
        QVERIFY2(pdf.text(1).contains(QStringLiteral("06.03.2025")), qPrintable(all));
        QVERIFY2(timeRows(pdf, 1).join('|').startsWith(QStringLiteral("13:30 30 min ") + patientNames.at(1)), qPrintable(all));
        QVERIFY2(!all.contains(patientNames.at(2)), qPrintable(all));
        // Removes the handlers while the folder and the list they refer to still exist.
        ModalDialogs::install(ModalDialogs::Handlers());
    }

    // ---- the package summary ----

    void packageSummary()
    {
        PrintFixture f;
        billClinics();
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS appInsRegions (code TEXT, desc1 TEXT, desc2 TEXT, desc3 TEXT, desc4 TEXT)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO appInsRegions VALUES ('1', 'x', 'Harju', 'TK01', 'Lastekodu 48')")));
        // A second region with the same code. The summary has to take the first one's name and
        // address, so this row would show a lookup that lets the last match win.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO appInsRegions VALUES ('2', 'y', 'Teine', 'TK01', 'Muu 1')")));
        Data::HKPackage package;
        package.setCode("KA-55");
        package.setHKCode("TK01");
        package.setDateFrom(QDate(2023, 12, 1));
        package.setDateTo(QDate(2023, 12, 31));
        package.setDateCreated(QDate(2024, 1, 5));
        package.setTotal(60.5);
        Data::BillList bills;
        // Three bills of one type, numbered 1 to 3, adding up to the 60.50 that was set as the
        // package's total. The type decides which line of the table they are counted in.
        for (double sum : {10.0, 20.0, 30.5}) {
            Data::Bill bill;
            bill.setAppType("1");
            bill.setBillSum(sum);
            bill.setSerialNo("A");
            bill.setBillNo(QByteArray::number(bills.size() + 1));
            bills << bill;
        }
        package.setBillList(bills);
        f.saveAnswer = f.dir.filePath(QStringLiteral("summary.pdf"));
        f.print.print(Print::HKPACK, QVariant::fromValue(package), Print::PdfFile);
        PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QCOMPARE(pdf.pageCount(), 1);
        QStringList rows = lines(pdf, 0);
        const QString all = rows.join(QLatin1Char('|'));
        QVERIFY2(rows.contains(QStringLiteral("Tervishoiuasutus Hambakliinik Kellele TK Harju osakond")), qPrintable(all));
        QVERIFY2(rows.contains(QStringLiteral("Registreerimis nr 10000018 Aadress Lastekodu 48")), qPrintable(all));
        QVERIFY2(rows.contains(QStringLiteral("Osutatud raviteenuste koondarve nr KA-55")), qPrintable(all));
        QVERIFY2(rows.contains(QStringLiteral("perioodi 01.12.2023 kuni 31.12.2023 eest")), qPrintable(all));
        QVERIFY2(rows.contains(QStringLiteral("Arv (tk) Summa (eur)")), qPrintable(all));
        // The ten types in their order, then the total.
        const QStringList types = rows.filter(QStringLiteral("( "));
        QCOMPARE(types.size(), 10);
        QCOMPARE(types.first(), QStringLiteral("Ambulatoorne arstiabi ( tüüp 1 ) 3 60.50"));
        QCOMPARE(types.at(1), QStringLiteral("Vältimatu hambaravi üle 19-aastastele ( tüüp 3 ) 0 0.00"));
        QStringList order;
        for (const QString &row : types)
            order << row.section(QStringLiteral("tüüp "), 1).section(QLatin1Char(' '), 0, 0);
        QCOMPARE(order, (QStringList{"1", "3", "4", "11", "12", "13", "31", "10", "34", "35"}));
        QVERIFY2(rows.contains(QStringLiteral("Kokku 3 60.50")), qPrintable(all));
        QVERIFY2(rows.contains(QStringLiteral("Tasumisele kuulub: kuuskümmend eurot ja 50 senti")), qPrintable(all));
        QVERIFY2(rows.filter(QStringLiteral("Koostaja")).value(0).endsWith(QStringLiteral("Kuupäev 05.01.2024")), qPrintable(all));
        QCOMPARE(f.saveAsked.last().at(1), QStringLiteral("koondarve_KA-55.pdf"));

        // A prosthetics summary counts its lines as type 31; a credit summary names its bills,
        // in kroons before 2011, with no period line.
        Data::HKPackage prostheses = package;
        // Without bills the number of pieces comes from the "cnt" parameter and the sum from the
        // package's total, and both go into the line of type 31. The total line counts bills, so
        // it reads 0 beside 99.00. The region code has no entry in the table and is printed as it
        // is.
        prostheses.setBillList({});
        prostheses.setTotal(99);
        prostheses.setHKCode("TK99");
        Data::HKPackageStatus status;
        status.setStatus(4);
        prostheses.setStatus(status);
        Data::StringMap parameters = prostheses.parameters();
        parameters.insert(QStringLiteral("cnt"), QStringLiteral("12"));
        prostheses.setParameters(parameters);
        f.saveAnswer = f.dir.filePath(QStringLiteral("prostheses.pdf"));
        f.print.print(Print::HKPACK, QVariant::fromValue(prostheses), Print::PdfFile);
        rows = lines(PdfReader::fromFile(f.saveAnswer), 0);
        QVERIFY2(rows.contains(QStringLiteral("Hambaproteesimine ( tüüp 31 ) 12 99.00")), qPrintable(rows.join('|')));
        QVERIFY2(rows.contains(QStringLiteral("Kokku 0 99.00")), qPrintable(rows.join('|')));
        QVERIFY2(rows.filter(QStringLiteral("Kellele")).value(0).endsWith(QStringLiteral("Kellele TK99")), qPrintable(rows.join('|')));

        Data::HKPackage credit = package;
        parameters = credit.parameters();
        parameters.insert(QStringLiteral("credit"), QStringLiteral("1"));
        parameters.insert(QStringLiteral("cur"), QStringLiteral("EEK"));
        credit.setParameters(parameters);
        // Two bills are credited and named with their series and number. The sum is still the
        // package's total, 60.50, now printed and spelt in kroons.
        credit.setBillList(bills.mid(0, 2));
        f.saveAnswer = f.dir.filePath(QStringLiteral("credit.pdf"));
        f.print.print(Print::HKPACK, QVariant::fromValue(credit), Print::PdfFile);
        rows = lines(PdfReader::fromFile(f.saveAnswer), 0);
        const QString creditText = rows.join('|');
        QVERIFY2(rows.contains(QStringLiteral("Osutatud raviteenuste kreeditarve koondarvest nr KA-55")), qPrintable(creditText));
        QVERIFY2(rows.contains(QStringLiteral("arvetele nr A1,A2")), qPrintable(creditText));
        QVERIFY(!creditText.contains(QStringLiteral("perioodi")));
        QVERIFY2(rows.contains(QStringLiteral("Arv (tk) Summa (kr)")), qPrintable(creditText));
        QVERIFY2(rows.contains(QStringLiteral("Summa sõnadega: kuuskümmend krooni ja 50 senti")), qPrintable(creditText));
    }

    // ---- the sum in words ----

    void sumInWordsExamples_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("euro");
        QTest::addColumn<QString>("words");
        // The text starts with a blank. Whole numbers are put together from millions, thousands
        // and the rest: hundreds are written in one word, thousands and millions apart. The cents
        // stay in figures.
        QTest::newRow("1234.56") << 1234.56 << true << " üks tuhat kakssada kolmkümmend neli eurot ja 56 senti";
        // No cents are written as "00", but a single digit gets no zero in front: 0.05 gives "5"
        // and 0.09 gives "9".
        QTest::newRow("100") << 100.0 << true << " ükssada eurot ja 00 senti";
        QTest::newRow("111") << 111.0 << true << " ükssada üksteist eurot ja 00 senti";
        QTest::newRow("11000.05") << 11000.05 << true << " üksteist tuhat eurot ja 5 senti";
        QTest::newRow("200 kroons") << 200.0 << false << " kakssada krooni ja 00 senti";
        QTest::newRow("0.09") << 0.09 << true << " eurot ja 9 senti";
        QTest::newRow("2015117") << 2015117.0 << true
                                 << " kaks miljonit viisteist tuhat ükssada seitseteist eurot ja 00 senti";
        QTest::newRow("1000000") << 1000000.0 << true << " üks miljon eurot ja 00 senti";
        QTest::newRow("45.10 kroons") << 45.10 << false << " nelikümmend viis krooni ja 10 senti";
        QTest::newRow("0.99 kroons") << 0.99 << false << " krooni ja 99 senti";
        // A whole part of zero has no word of its own, so the text begins with the currency. The
        // same happens to 0.09 and 0.99 above.
        QTest::newRow("0") << 0.0 << true << " eurot ja 00 senti";
        QTest::newRow("1001") << 1001.0 << true << " üks tuhat üks eurot ja 00 senti";
        QTest::newRow("20") << 20.0 << true << " kakskümmend eurot ja 00 senti";
        // The largest sum that can be written out. One billion, a cent more, and anything negative
        // give an empty text and not a wrong one.
        QTest::newRow("largest") << 999999999.99 << true
                                 << " üheksasada üheksakümmend üheksa miljonit üheksasada üheksakümmend üheksa tuhat "
                                    "üheksasada üheksakümmend üheksa eurot ja 99 senti";
        QTest::newRow("a billion") << 1000000000.0 << true << "";
        QTest::newRow("negative") << -1.0 << true << "";
    }

    void sumInWordsExamples()
    {
        QFETCH(double, amount);
        QFETCH(bool, euro);
        QFETCH(QString, words);
        QCOMPARE(sumInWords(amount, euro), words);
    }
};

// Provides the program's main function for the test class. The include after it is needed because
// the class with Q_OBJECT is declared in a source file, so its generated code has to be compiled
// together with it here.
PRINT_TEST_MAIN(PrintoutsTest)
#include "tst_printouts.moc"
