#include "client/src/cache/doctorlistmodel.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/print/cashorderprint.h"
#include "client/src/print/recipeprint.h"
#include "data/records/billparts.h"
#include "data/records/patient.h"
#include "data/records/proof.h"
#include "data/records/recipe.h"
#include "data/records/tvl.h"
#include "tests/print/printfixture.h"

#include <QBuffer>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QSizeF A5Portrait(420, 595);

bool sameSize(const QSizeF &a, const QSizeF &b)
{
    return qAbs(a.width() - b.width()) < 1.5 && qAbs(a.height() - b.height()) < 1.5;
}

// The words of a page as one line of text each, top down: words whose tops are within two points.
QStringList lines(const PdfReader &pdf, int page)
{
    QList<PdfWord> words = pdf.words(page);
    std::stable_sort(words.begin(), words.end(), [](const PdfWord &a, const PdfWord &b) {
        if (qAbs(a.box.top() - b.box.top()) > 2.0)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    QStringList result;
    double top = -100;
    for (const PdfWord &word : words) {
        if (qAbs(word.box.top() - top) > 2.0) {
            result.append(word.text);
            top = word.box.top();
        } else {
            result.last() += QLatin1Char(' ') + word.text;
        }
    }
    return result;
}

QList<PdfWord> all(const PdfReader &pdf, int page, const QString &text)
{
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
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE tvlReasons (code INTEGER, desc1 TEXT)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO tvlReasons VALUES (1, 'Haigus')")));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE tvlEndType (code INTEGER, desc1 TEXT)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO tvlEndType VALUES (4, 'Tervenenud')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO tvlEndType VALUES (5, 'Jätkub')")));
}

} // namespace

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
        proof.m_decision = QStringLiteral("<b>Viibis</b> vastuvõtul");
        proof.m_doctorName = QStringLiteral("Kati Kask");
        proof.m_date = QDate(2025, 3, 4);
        f.saveAnswer = f.dir.filePath(QStringLiteral("toend.pdf"));
        f.print.print(Print::PROOF, QVariant::fromValue(proof), Print::PdfFile);

        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QCOMPARE(pdf.pageCount(), 1);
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
        QTest::newRow("logo") << 2 << true;
        QTest::newRow("none") << 0 << false;
    }

    void certificateLogo()
    {
        QFETCH(int, useLogo);
        QFETCH(bool, shown);
        PrintFixture f;
        ClinicListModel::setLogoFolder(f.dir.path());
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
        const QImage page = pdf.image(0, 96);
        QRect red;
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
        f.setUserValue("print/RECIPEsize", "A4");
        f.saveAnswer = f.dir.filePath(QStringLiteral("retsept.pdf"));
        Data::Recipe recipe;
        recipe.m_clientName = QStringLiteral("Mari Maasikas");
        f.print.print(Print::RECIPE, QVariant::fromValue(recipe), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QVERIFY(sameSize(pdf.pageSize(0), A5Portrait));
        QVERIFY(pdf.text(0).contains(QStringLiteral("Mari Maasikas")));
    }

    void prescriptionDiscountCross_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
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
        recipe.m_clientHKCode = QByteArray("el\0", 3);
        f.print.print(Print::RECIPE, QVariant::fromValue(recipe), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        const QRectF address = pdf.word(0, QStringLiteral("Aadress")).box;
        const QList<PdfWord> crosses = all(pdf, 0, QStringLiteral("X"));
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
        recipe.m_dosage = QStringLiteral("üks kolm korda päevas pärast sööki seitsme päeva jooksul, juua rohke veega, "
                                         "mitte võtta koos piimatoodetega, hoida lastele kättesaamatus kohas, "
                                         "lõpetada kuur ka siis kui enesetunne paraneb varem, rida viis, rida kuus, "
                                         "rida seitse peidus");
        recipe.m_valid = 30;
        recipe.m_createdTime = QDateTime(QDate(2025, 3, 4), QTime(9, 0));
        f.print.print(Print::RECIPE, QVariant::fromValue(recipe), Print::PdfFile);
        const QString text = PdfReader::fromFile(f.saveAnswer).text(0);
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
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            f.setUserValue(it.key().toLatin1(), it.value());
        Data::BillPayment payment;
        payment.setPaymentId(77);
        Data::StringMap map;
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
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CashDesk (id INTEGER, name TEXT)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO CashDesk VALUES (2, 'Kassa2')")));

        Data::BillPayment payment;
        payment.setPaymentId(5);
        payment.setPatientId(31);
        payment.setAmount(10);
        payment.setDate(QDate(2025, 3, 4));
        payment.setClinicId(1);
        payment.setCBy(9);
        payment.setParameters(QMap<QString, QString>{{QStringLiteral("quantity"), QStringLiteral("2")},
                                              {QStringLiteral("reasons"), QStringLiteral("Plomm,Konsultatsioon")},
                                              {QStringLiteral("desk"), QStringLiteral("2")}});
        f.saveAnswer = f.dir.filePath(QStringLiteral("kassa.pdf"));
        f.print.print(Print::CASHORDER, QVariant::fromValue(payment), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QCOMPARE(pdf.pageCount(), 1);
        const QStringList rows = lines(pdf, 0);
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
        payment.setParameters(QMap<QString, QString>{{QStringLiteral("direction"), QStringLiteral("1")},
                                              {QStringLiteral("reason"), QStringLiteral("Tagastus")}});
        f.saveAnswer = f.dir.filePath(QStringLiteral("kassa.pdf"));
        f.print.print(Print::CASHORDER, QVariant::fromValue(payment), Print::PdfFile);
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        const QList<PdfWord> titles = all(pdf, 0, QStringLiteral("väljamineku"));
        QCOMPARE(titles.size(), 2);
        QCOMPARE(titles.at(0).rotation, 3);
        // Without a name a payment of bill type 4 has an empty receiver.
        QVERIFY(pdf.text(0).contains(QStringLiteral("Saaja: Selgitus:")) || pdf.text(0).contains(QStringLiteral("Saaja:")));
        QVERIFY(pdf.text(0).contains(QStringLiteral("Tagastus")));
    }

    // ---- sick leave ----

    void sickLeave()
    {
        PrintFixture f;
        tvlTables();
        Data::TVL tvl;
        tvl.m_number = "H123";
        tvl.m_type = "2";
        tvl.m_initial = false;
        tvl.m_date = QDate(2000, 1, 1);
        tvl.m_ssId = "48001010005";
        tvl.m_firstName = QStringLiteral("Mari");
        tvl.m_lastName = QStringLiteral("Maasikas");
        tvl.m_reason = 0;
        tvl.m_treatmentType1 = "A";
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
};

PRINT_TEST_MAIN(PrintoutsTest)
#include "tst_printouts.moc"
