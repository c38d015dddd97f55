#include "client/src/print/billprintout.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/companymodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/core/money.h"
#include "data/records/setting.h"

#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLocale>
#include <QSet>
#include <QPrinter>

#include <cmath>

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

bool flag(const char *key)
{
    return Socket::value(key, Data::FirmLevel, false).toBool();
}

bool isZero(double value)
{
    return std::fabs(value) <= 1e-12;
}

QString amount(double value)
{
    return Money::amountText(value);
}

QString euros(double value)
{
    return QStringLiteral("%1 EUR").arg(amount(value));
}

int serviceComma()
{
    return Socket::value("Bills/serviceComma", Data::FirmLevel, 2).toInt();
}

QString price(double value)
{
    const int decimals = qBound(0, serviceComma(), 6);
    return QString::number(Money::round(value, decimals), 'f', decimals);
}

bool isEek(const Data::Bill &bill)
{
    return bill.parameter(QStringLiteral("cur")) == QLatin1String("EEK");
}

Data::Patient listedPatient(uint id)
{
    Model *model = Model::instance();
    if (!model || !model->patientListModel() || id == 0)
        return Data::Patient();
    return model->patientListModel()->patient(id);
}

Data::Company company(uint id)
{
    Model *model = Model::instance();
    if (!model || !model->companyModel() || id == 0)
        return Data::Company();
    return model->companyModel()->company(id);
}

// An address as typed, without the commas of missing parts before it.
QString cleanAddress(QString address)
{
    address = address.trimmed();
    while (address.startsWith(QLatin1Char(',')))
        address = address.mid(1).trimmed();
    return address;
}

} // namespace

BILLPRINTOUT::BILLPRINTOUT() = default;

double BILLPRINTOUT::discount(const Data::Bill &bill, double sum, double billSum)
{
    const QByteArray text = bill.billDiscount().trimmed();
    if (text.isEmpty() && qFuzzyCompare(1.0 + sum, 1.0 + bill.billSum()))
        return 0;
    const double base = qFuzzyCompare(1.0 + sum, 1.0 + bill.billSum()) ? 0.0 : sum - billSum;
    if (text.endsWith('%'))
        return base + text.left(text.size() - 1).toDouble() * billSum / 100.0;
    double value = text.toDouble();
    if (isEek(bill))
        value /= Money::KroonsPerEuro;
    return base + value;
}

QString BILLPRINTOUT::finnishVatLabel(const Data::BillRowList &rows)
{
    QSet<QString> rates;
    for (const Data::BillRow &row : rows) {
        const QString rate = row.parameters().value(QStringLiteral("vatPercent"));
        rates.insert(QString::number(rate.isEmpty() ? 0.0 : rate.toDouble(), 'g', 6));
    }
    if (rates.size() != 1)
        return QStringLiteral("ALV");
    return QStringLiteral("ALV %1%").arg(*rates.cbegin());
}

void BILLPRINTOUT::addWrapped(const QString &text, bool ceilLines, int gap)
{
    const int width = sx(170);
    const QFontMetrics metrics(m_font, m_printer);
    const int height = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
                           .height();
    const int lines = ceilLines ? qMax(1, int(std::ceil(double(height) / m_lineHeight))) : qMax(1, height / m_lineHeight);
    if (lines > 1) {
        addTextBlock(text, sx(497), -4, width, Qt::AlignLeft | Qt::AlignTop);
        nextLine(lines);
        m_y += gap;
    } else {
        addText(text, sx(500), m_font);
        nextLine(1);
    }
}

void BILLPRINTOUT::printHeader()
{
    const quint16 clinicId = quint16(m_bill.clinic().id());
    int indent = 0;
    int logoHeight = 0;
    if (flag("Bills/logoUpper")) {
        const int height = addWideLogo(clinicId);
        logoHeight = height != 0 ? int(height * m_scale) : 0;
    } else if (addLogo(clinicId) != 0) {
        indent = sx(165);
    }

    const QString number = QStringLiteral(" %1%2").arg(utf8Text(m_bill.billPrefix()), utf8Text(m_bill.billNo()));
    if (m_bill.isCredit())
        addText(tr("KREEDITARVE NR.") + number, sx(400), m_titleFont, true);
    else if (flag("Bills/justBillName"))
        addText(tr("ARVE NR.") + number, sx(410), m_titleFont, true);
    else
        addText(tr("TASULISE TEENUSE ARVE NR.") + number, m_language == QLatin1String("et") ? sx(315) : sx(440),
                m_titleFont, true);
    nextLine(1);
    const QDate date = m_bill.billClosed().isValid() ? m_bill.billClosed() : m_bill.billStarted();
    addText(tr("Arve kuupäev: %1").arg(date.toString(DateFormat)), sx(410), m_boldFont);
    nextLine(1);
    m_y = int(m_y + 10 * m_scale);
    if (logoHeight != 0) {
        nextLine(-1);
        m_y = int(m_y - 10 * m_scale) + logoHeight;
    }
    addText(m_bill.clinic().name(), indent, m_titleFont);
    addText(tr("Arve saaja"), sx(410), m_titleFont);
    m_y = int(m_y + 2 * m_scale);
    nextLine(1);
    const int top = m_y;

    // The issuer.
    const int valueX = indent + sx(100);
    addText(m_issuer.address(), indent, m_boldFont);
    nextLine(1);
    addText(QStringLiteral("%1 %2").arg(RegionModel::name(m_issuer.city()), m_issuer.zip()), indent, m_boldFont);
    nextLine(2);
    addText(tr("Registrikood:"), indent, m_boldFont);
    addText(utf8Text(m_bill.companyRegNo()), valueX, m_boldFont);
    nextLine(1);
    if (flag("Bills/allLicences")) {
        addText(tr("Tegevusload:"), indent, m_boldFont);
        const QList<quint16> ids = ClinicListModel::clinicNames().keys();
        for (quint16 id : ids) {
            const Data::Clinic clinic = ClinicListModel::clinic(id);
            if (clinic.licenceNo().isEmpty())
                continue;
            // Another company's clinic does not belong on this company's bill.
            if (!clinic.regNo().isEmpty() && clinic.regNo() != m_bill.companyRegNo())
                continue;
            addText(QStringLiteral("%1 %2 ").arg(utf8Text(clinic.licenceNo()), clinic.name()), valueX, m_boldFont);
            nextLine(1);
        }
    } else {
        QByteArray licence = m_bill.clinic().licenceNo();
        if (flag("Bills/currentLicence")) {
            const Data::Clinic current = ClinicListModel::clinic(clinicId);
            if (current.id() != 0 && !current.licenceNo().isEmpty())
                licence = current.licenceNo();
        }
        addText(tr("Tegevusluba:"), indent, m_boldFont);
        addText(utf8Text(licence), valueX, m_boldFont);
        nextLine(1);
    }
    if (!flag("Bills/noPhoneFax")) {
        addText(tr("Telefon:"), indent, m_boldFont);
        addText(utf8Text(m_issuer.phone1()), valueX, m_boldFont);
        nextLine(1);
        if (!m_issuer.phone2().isEmpty()) {
            addText(tr("Faks:"), indent, m_boldFont);
            addText(utf8Text(m_issuer.phone2()), valueX, m_boldFont);
            nextLine(1);
        }
    }
    if (flag("Bills/printCreditedBillNo") && !m_bill.parameter(QStringLiteral("creditBillNo")).isEmpty()) {
        addText(tr("Krediteeritav:"), indent, m_boldFont);
        addText(m_bill.parameter(QStringLiteral("creditBillNo")), valueX, m_boldFont);
        nextLine(1);
    }
    const Data::ClinicBankAccountList accounts = m_issuer.accounts();
    if (!accounts.isEmpty()) {
        addText(tr("Arvelduskonto:"), indent, m_boldFont);
        for (const Data::ClinicBankAccount &account : accounts) {
            if (m_hasLogo) {
                addText(account.name(), valueX, m_boldFont);
                nextLine(1);
                addText(utf8Text(account.account()), valueX, m_boldFont);
                nextLine(1);
            } else {
                addText(QStringLiteral("%2 %1").arg(account.name(), utf8Text(account.account())), valueX, m_boldFont);
                nextLine(1);
            }
            if (!account.iban().isEmpty() || !account.swift().isEmpty()) {
                addText(QStringLiteral("IBAN %1, SWIFT %2").arg(utf8Text(account.iban()), utf8Text(account.swift())),
                        valueX, m_boldFont);
                nextLine(1);
            }
        }
    }
    m_leftColumnEnd = m_y;
    m_y = top;

    // The recipient.
    const Data::Company payor = company(m_bill.parameter(QStringLiteral("comp")).toUInt());
    Data::Patient guardian;
    if (m_bill.parameters().contains(QStringLiteral("guardian")))
        guardian = listedPatient(m_bill.parameter(QStringLiteral("guardian")).toUInt());
    const bool hasGuardian = guardian.id() != 0;
    const Data::Patient patient = m_bill.patient();

    addText(tr("nimi:"), sx(415), m_boldFont);
    QString name = patient.fullName(false);
    if (m_bill.parameters().contains(QStringLiteral("name")))
        name = m_bill.parameter(QStringLiteral("name"));
    else if (hasGuardian)
        name = guardian.fullName(false);
    else if (payor.id() != 0)
        name = payor.name();
    addWrapped(name, false, 0);
    if (payor.parameters().value(QStringLiteral("showPatient")).toInt() != 0) {
        addText(tr("patsient:"), sx(415), m_boldFont);
        addWrapped(patient.fullName(false), false, 0);
        addText(tr("isikukood:"), sx(415), m_boldFont);
        addText(utf8Text(patient.patientCode()), sx(500), m_font);
        nextLine(1);
    }
    addText(payor.id() == 0 && !m_listedPatient.isComp() ? tr("isikukood:") : tr("reg nr:"), sx(415), m_boldFont);
    QByteArray code = patient.patientCode();
    if (payor.id() != 0)
        code = payor.regNo();
    else if (hasGuardian)
        code = guardian.patientCode();
    addText(utf8Text(code), sx(500), m_font);
    nextLine(1);
    if (!flag("Bills/payorNoAddress")) {
        addText(tr("aadress:"), sx(415), m_boldFont);
        QString address = patient.address();
        if (payor.id() != 0)
            address = payor.address();
        else if (hasGuardian)
            address = guardian.address();
        addWrapped(cleanAddress(address), true, 4);
    }
    if (!flag("Bills/payorNoPhone") && payor.id() == 0) {
        addText(tr("telefon:"), sx(415), m_boldFont);
        const Data::Patient &source = hasGuardian ? guardian : m_listedPatient;
        QByteArray phone = source.cell();
        if (phone.isEmpty())
            phone = source.phoneHome();
        if (phone.isEmpty())
            phone = source.phoneWork();
        addText(utf8Text(phone), sx(500), m_font);
        nextLine(1);
    }
    if (hasGuardian) {
        addText(tr("patsient:"), sx(415), m_boldFont);
        addWrapped(patient.fullName(false), false, 0);
    }
}

void BILLPRINTOUT::renderSmallSheet(bool newSheet)
{
    const QRect paper = m_printer->paperRect(QPrinter::DevicePixel).toRect();
    const int half = paper.width() / 2;
    const int p = m_printer->pageRect(QPrinter::DevicePixel).toRect().left();
    const QRectF source(0, 0, int(m_scene.sceneRect().width() * 0.5), m_scene.sceneRect().height());
    if (m_painter.isActive()) {
        m_scene.render(&m_painter, QRectF(p, 0, half - 2 * p, source.height()), source, Qt::KeepAspectRatio);
        // The right copy: no cut line, and with its own title where the setting asks.
        if (m_cutLine)
            m_cutLine->hide();
        if (m_smallTitle && flag("Bills/printSmallNumber"))
            m_smallTitle->setText(tr("MÜÜGIARVE"));
        m_scene.render(&m_painter, QRectF(half, 0, half - 2 * p, source.height()), source, Qt::KeepAspectRatio);
        if (newSheet)
            m_printer->newPage();
    }
    m_scene.clear();
    m_cutLine = nullptr;
    m_smallTitle = nullptr;
}

void BILLPRINTOUT::smallLine(int lines)
{
    m_y += lines * lineOffset(1);
    if (m_y > m_sheetLimit) {
        renderSmallSheet(true);
        m_y = m_sheetTop;
    }
}

void BILLPRINTOUT::smallSheetNeeds(int lines)
{
    // A sheet that holds nothing yet goes on as it is.
    if (m_y > m_sheetTop && m_y + lineOffset(lines) > m_sheetLimit) {
        renderSmallSheet(true);
        m_y = m_sheetTop;
    }
}

void BILLPRINTOUT::printSmallBill(const Data::Bill &bill, double balance, const Data::Clinic &issuer,
                                  const Data::Patient &listedPatient)
{
    const QRect paper = m_printer->paperRect(QPrinter::DevicePixel).toRect();
    m_scene.clear();
    m_scene.setSceneRect(QRect(0, 0, paper.width(), paper.height()));
    m_left = 0;
    const int w = paper.width() / 2;
    const int y0 = m_y;
    m_sheetTop = y0;
    m_sheetLimit = paper.height() - lineOffset(3);
    const bool eek = isEek(bill);
    const auto money = [eek](double value) { return eek ? value / Money::KroonsPerEuro : value; };
    const auto text = [this](const QString &value, int x, const QFont &font) {
        m_scene.addSimpleText(value, font)->setPos(sx(x), m_y);
    };

    QPen cut = m_painter.pen();
    cut.setStyle(Qt::DotLine);
    cut.setWidth(1);
    cut.setColor(Qt::lightGray);
    m_cutLine = m_scene.addLine(w, y0, w, m_scene.height(), cut);
    m_smallTitle = m_scene.addSimpleText(QStringLiteral("%1 %2%3").arg(bill.isCredit() ? tr("KREEDITARVE NR.") : tr("ARVE NR."),
                                                                       utf8Text(bill.billPrefix()), utf8Text(bill.billNo())),
                                         m_titleFont);
    m_smallTitle->setPos(0, y0);
    int overhang = 0;
    if (flag("Bills/printSmallLogo")) {
        QPixmap logo = clinicLogo(quint16(bill.clinic().id()));
        if (!logo.isNull()) {
            logo = logo.scaled(sx(100), sx(80), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_scene.addPixmap(logo)->setPos(w - logo.width() - 25, 0);
            overhang = qMax(0, int(logo.height() - (y0 + m_printer->pageLayout().margins().top())));
        }
    }
    smallLine(1);
    m_y = int(m_y + 5 * m_scale);
    const int s = m_y;

    // The issuer.
    text(bill.clinic().name(), 0, m_boldFont);
    smallLine(1);
    text(QStringLiteral("%1 %2 %3").arg(issuer.address(), RegionModel::name(issuer.city()), issuer.zip()), 0, m_font);
    smallLine(1);
    const Data::ClinicBankAccountList accounts = issuer.accounts();
    for (const Data::ClinicBankAccount &account : accounts) {
        text(QStringLiteral("%2 %1").arg(account.name(), utf8Text(account.account())), 0, m_font);
        smallLine(1);
    }
    smallLine(1);

    // The recipient.
    const Data::Company payor = company(bill.parameter(QStringLiteral("comp")).toUInt());
    Data::Patient guardian;
    if (bill.parameters().contains(QStringLiteral("guardian")))
        guardian = ::listedPatient(bill.parameter(QStringLiteral("guardian")).toUInt());
    const bool hasGuardian = guardian.id() != 0;
    const Data::Patient patient = bill.patient();
    QString name = patient.fullName(false);
    if (payor.id() != 0)
        name = payor.name();
    else if (hasGuardian)
        name = guardian.fullName(false);
    text(name, 0, m_boldFont);
    smallLine(1);
    if (flag("Bills/printSmallSSID") || patient.isComp()) {
        text(utf8Text(hasGuardian ? guardian.patientCode() : patient.patientCode()), 0, m_font);
    } else {
        QString address = patient.address();
        if (payor.id() != 0)
            address = payor.address();
        else if (hasGuardian)
            address = guardian.address();
        text(cleanAddress(address), 0, m_font);
    }
    smallLine(1);
    const int recipientEnd = m_y;

    // The bill's data at the right.
    m_y = s + overhang;
    const auto pair = [&](const QString &label, const QString &value, int valueX = 310) {
        text(label, 230, m_font);
        text(value, valueX, m_font);
        smallLine(1);
    };
    pair(tr("Registrikood:"), utf8Text(bill.companyRegNo()));
    pair(tr("Tegevusluba:"), utf8Text(bill.clinic().licenceNo()));
    if (!flag("Bills/noPhoneFax"))
        pair(tr("Telefon:"), utf8Text(issuer.phone1()));
    smallLine(1);
    const QDate date = bill.billClosed().isValid() ? bill.billClosed() : bill.billStarted();
    pair(tr("Arve kuupäev:"), date.toString(DateFormat), 312);
    if (bill.paymentType() == 1) {
        pair(tr("Maksetähtaeg:"), bill.payDate().toString(DateFormat), 312);
        if (!Socket::value("Bills/interest", Data::FirmLevel, QString()).toString().isEmpty())
            pair(tr("Viivis:"), tr("%1% päevas").arg(Socket::value("Bills/interest", Data::FirmLevel, QStringLiteral("0,5")).toString()));
        if (flag("Bills/refNo") && !bill.parameter(QStringLiteral("ref")).isEmpty())
            pair(tr("Viitenumber:"), bill.parameter(QStringLiteral("ref")));
    }
    smallLine(1);
    m_y = qMax(m_y, recipientEnd);
    m_y = int(m_y + 8 * m_scale);

    // The rows; a long bill goes on on the next sheet under the column headings.
    const auto rule = [&] { m_scene.addLine(0, m_y, w - 25, m_y); };
    const auto headings = [&] {
        rule();
        text(tr("Teenus"), 0, m_font);
        text(tr("Hind"), 280, m_font);
        text(tr("Kogus"), 330, m_font);
        smallLine(1);
        m_y = int(m_y + 4 * m_scale);
        rule();
    };
    headings();
    double sum = 0;
    double unmarked = 0;
    QList<QDate> visits;
    const Data::BillRowList rows = bill.rows();
    for (const Data::BillRow &row : rows) {
        auto *description = new QGraphicsTextItem;
        description->setFont(m_font);
        description->setPlainText(row.serviceDesc());
        description->setTextWidth(sx(270));
        const int lines = qMax(1, int(description->boundingRect().height()) / m_lineHeight);
        if (m_y + lineOffset(lines) > m_sheetLimit) {
            delete description;
            renderSmallSheet(true);
            m_y = m_sheetTop;
            headings();
            description = new QGraphicsTextItem;
            description->setFont(m_font);
            description->setPlainText(row.serviceDesc());
            description->setTextWidth(sx(270));
        }
        description->setPos(0, m_y - 2);
        m_scene.addItem(description);
        const double unitPrice = money(row.price());
        m_scene.addSimpleText(price(unitPrice), m_font)->setPos(sx(280), m_y + 2);
        m_scene.addSimpleText(QString::number(row.amount(), 'g', 6), m_font)->setPos(sx(330), m_y + 2);
        const double total = unitPrice * row.amount();
        sum += total;
        smallLine(lines);
        const QString vat = row.parameters().value(QStringLiteral("vat"));
        if ((bill.type() == 1 || bill.type() == 2) && (vat.isEmpty() || vat == QLatin1String("false")))
            unmarked += total;
        if (!visits.contains(row.visitDate()))
            visits << row.visitDate();
    }
    m_y = int(m_y + 4 * m_scale);
    rule();
    smallLine(1);

    // The totals, payments, doctor and issuing line stay on one sheet.
    const int paymentsCount = bill.payments().size();
    smallSheetNeeds(16 + 2 * paymentsCount);
    const double billSum = money(bill.billSum());
    const double rawDiscount = discount(bill, sum, billSum);
    const double d = Money::round(rawDiscount, qBound(0, serviceComma(), 6));
    const auto total = [&](const QString &label, const QString &value) {
        text(label, 30, m_font);
        text(value, 150, m_font);
    };
    if (!isZero(d) && bill.type() != 2) {
        total(tr("Visiidi maksumus:"), euros(sum));
        const double fund = bill.parameter(QStringLiteral("HKd")).toDouble();
        if (qFuzzyIsNull(fund) || d - fund > 1e-9) {
            smallLine(1);
            total(tr("Soodustus:"), euros(qFuzzyIsNull(fund) ? d : d - fund));
        }
        if (!qFuzzyIsNull(fund)) {
            smallLine(1);
            total(tr("Tervisekassa maksis:"), euros(fund));
        }
    }
    if (bill.type() == 1 || bill.type() == 2) {
        if (!isZero(d)) {
            if (bill.type() == 2)
                total(tr("Soodustus:"), euros(d));
            smallLine(1);
        }
        if (!isZero(sum - d)) {
            total(tr("Summa:"), euros(sum - d));
            smallLine(1);
        }
        if (!qFuzzyCompare(1.0 + sum, 1.0 + unmarked) && !qFuzzyCompare(1.0 + sum - d, 1.0 + sum - unmarked)) {
            total(tr("Sh. KM-ta:"), euros(sum - unmarked));
            smallLine(1);
        }
        const double vat = bill.parameter(QStringLiteral("vat")).toDouble();
        if (vat > 0) {
            smallLine(1);
            total(tr("KM:"), euros(money(vat)));
            sum += money(vat);
            smallLine(1);
        }
    }
    const double credited = std::fabs(bill.parameter(QStringLiteral("creditAmnt")).toDouble());
    if (credited > 1e-12) {
        text(tr("Krediteeritud:"), 30, m_font);
        text(euros(credited), 120, m_font);
        smallLine(1);
    }

    double paid = 0;
    int counted = 0;
    const Data::BillPaymentList payments = bill.payments();
    for (const Data::BillPayment &payment : payments)
        counted += isZero(payment.amount()) ? 0 : 1;
    if (counted == 0) {
        if (isZero(sum - d)) {
            smallLine(1);
        } else {
            total(tr("Tasutud:"), euros(0));
            smallLine(2);
        }
    } else {
        smallLine(1);
        text(tr("Klient tasunud:"), 30, m_font);
        for (const Data::BillPayment &payment : payments) {
            if (isZero(payment.amount()))
                continue;
            double value = payment.amount();
            if (payment.billType() == 4 && payment.parameter(QStringLiteral("direction")) == QLatin1String("1"))
                value = -value;
            double given = 0;
            double back = 0;
            if (payment.parameters().contains(QStringLiteral("pTotal")) &&
                payment.parameters().contains(QStringLiteral("pBack"))) {
                given = payment.parameter(QStringLiteral("pTotal")).toDouble();
                back = payment.parameter(QStringLiteral("pBack")).toDouble();
            }
            const QString currency = payment.parameter(QStringLiteral("cur"));
            text(QStringLiteral("%1 %2 (%3, %4)")
                     .arg(amount(isZero(given) ? value : given), currency, payment.date().toString(QStringLiteral("dd.MM.yy")),
                          Model::payTypeName(quint8(payment.paymentType())))
                     .replace(QStringLiteral("  ("), QStringLiteral(" (")),
                 150, m_font);
            smallLine(1);
            if (!isZero(back)) {
                total(tr("Tagasi antud:"), QStringLiteral("%1 %2").arg(amount(back), currency).trimmed());
                smallLine(1);
            }
            paid += currency == QLatin1String("EEK") ? value / Money::KroonsPerEuro : value;
        }
        if (counted > 1) {
            total(tr("Kokku tasutud:"), euros(paid));
            smallLine(1);
        }
    }
    double due = sum - d - paid - credited;
    if (isZero(due) || due < 0)
        due = 0;
    text(tr("Tasuda jäänud:"), 10, m_titleFont);
    text(QStringLiteral("%1 EUR ").arg(amount(due)), 150, m_titleFont);
    smallLine(1);
    smallLine(1);
    if (balance > 0) {
        total(tr("Kliendi ettemaks:"), euros(balance));
        smallLine(1);
        smallLine(1);
    }

    if (bill.type() != 2 && !flag("Bills/hideDoctor")) {
        const Data::User doctor = bill.doctor();
        const QByteArray licence = doctor.license();
        const QString title = Socket::value("Bills/servProvTitle", Data::FirmLevel, QString()).toString();
        QString label = title.isEmpty() ? tr("Raviarst:") : QStringLiteral("%1:").arg(title);
        if (licence == "D00000")
            label = tr("Suuhügienist:");
        else if (licence == "DNNNNN")
            label = tr("Õde:");
        else if (licence == "DAAAAA")
            label = tr("Abiarst:");
        QString code = QStringLiteral("(%1)").arg(utf8Text(licence));
        if (QList<QByteArray>{"D00000", "DXXXXX", "DNNNNN", "DAAAAA", "DEEEEE"}.contains(licence))
            code.clear();
        if (bill.parameters().contains(QStringLiteral("qass")) && bill.parameter(QStringLiteral("qass")).toInt() != 0) {
            label = tr("Assistent:");
            code.clear();
        }
        text(QStringLiteral("%1 %2 %3").arg(label, doctor.displayName(false), code).trimmed(), 0, m_font);
        smallLine(1);
        if (licence != "DXXXXX") {
            const Data::User listed = Model::doctor(quint16(doctor.id()), false);
            if (listed.residentDoctor() != 0) {
                const Data::User resident = Model::doctor(quint16(listed.residentDoctor()), false);
                if (resident.id() != 0) {
                    text(tr("Vastutav arst: %1 (%2)").arg(resident.displayName(false), utf8Text(resident.license())), 0, m_font);
                    smallLine(1);
                }
            }
        }
        if (flag("Bills/printTechnician") && bill.parameters().contains(QStringLiteral("atId"))) {
            const Data::Assistant technician = Model::assistant(quint16(bill.parameter(QStringLiteral("atId")).toUInt()), false);
            if (technician.id() != 0) {
                text(tr("Tehnik: %1 %2").arg(technician.firstName(), technician.lastName()), 0, m_font);
                smallLine(1);
            }
        }
    }
    if (bill.type() != 2 && !listedPatient.isComp()) {
        QStringList dates;
        for (const QDate &visit : qAsConst(visits))
            if (visit.isValid())
                dates << QLocale::system().toString(visit, QStringLiteral("dd MMM yyyy"));
        const QString joined = dates.join(QStringLiteral(", "));
        if (!joined.isEmpty())
            text(tr("Visiidid: %1").arg(joined), 0, m_font);
        smallLine(1);
    }
    QString issued = tr("Arve väljastas (%1): ").arg(Socket::dateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    if (!flag("Bills/noName"))
        issued += Socket::user().displayName(false);
    text(issued, 0, m_font);

    renderSmallSheet(false);
    m_painter.end();
}

void BILLPRINTOUT::finnishLine(int lines)
{
    m_y += lineOffset(lines);
    if (m_y > m_pageHeight - lineOffset(3)) {
        m_printer->newPage();
        m_y = pageRect().top() + 30;
    }
}

void BILLPRINTOUT::printFinnishBill(const QVariant &data, QPrinter *printer)
{
    const Data::Bill bill = data.value<Data::Bill>();
    m_printer = printer;
    const Data::Clinic company = Model::company();

    // The logo: the company's, or the signed-in clinic's own file.
    QPixmap logo;
    logo.loadFromData(company.logo());
    const Data::Clinic signedIn = Socket::clinic();
    QString logoFile;
    if (!signedIn.regNo().isEmpty() && !signedIn.licenceNo().isEmpty())
        logoFile = utf8Text(signedIn.logo());
    else if (signedIn.useLogo() == 2)
        logoFile = utf8Text(signedIn.logo());
    else if (signedIn.useLogo() == 1 && company.useLogo() != 0)
        logoFile = utf8Text(company.logo());
    if (!logoFile.isEmpty()) {
        logo = QPixmap();
        logo.load(logoFile);
    }
    if (!logo.isNull() && m_painter.isActive()) {
        m_painter.drawPixmap(m_left + 260, m_y - 10, logo);
        m_y = int(m_y + 120 * m_scale);
    }

    const Data::Clinic billing = Model::billingClinic(quint16(bill.clinic().id()), true);
    Data::Clinic issuer = company;
    if (billing.country() == 201) {
        issuer = billing;
        if (company.country() != 201) {
            const Data::Clinic listed = ClinicListModel::clinic(bill.clinic().id());
            if (!listed.regNo().isEmpty() && !listed.licenceNo().isEmpty())
                issuer = listed;
        }
    }

    m_painter.setFont(m_titleFont);
    finnishLine(1);
    drawText(QStringLiteral("LASKU"), 400);
    drawText(QStringLiteral("LASKUTTAJA"), 0);
    m_painter.setFont(m_font);
    drawText(issuer.name(), 130);
    finnishLine(1);
    drawText(QStringLiteral("OSOITE"), 0);
    drawText(issuer.address(), 130);
    finnishLine(1);
    drawText(issuer.zip(), 130);
    drawText(QStringLiteral("Päivämäära"), 400);
    drawText(bill.billClosed().toString(DateFormat), 500);
    finnishLine(1);
    drawText(QStringLiteral("Laskun no"), 400);
    drawText(bill.billPrefix() + bill.billNo(), 500);
    finnishLine(1);
    drawText(QStringLiteral("Toimitus"), 400);
    switch (bill.paymentType()) {
    case 0:
        drawText(QStringLiteral("käteinen"), 500);
        break;
    case 1:
        drawText(QStringLiteral("tilisiirto"), 500);
        break;
    case 2:
        drawText(QStringLiteral("kortti"), 500);
        break;
    default:
        break;
    }
    finnishLine(1);
    m_painter.setFont(m_titleFont);
    drawText(QStringLiteral("LASKUN SAAJA"), 0);
    m_painter.setFont(m_font);
    drawText(bill.patient().fullName(false), 130);
    drawText(QStringLiteral("Huomautusaika"), 400);
    drawText(QStringLiteral("7 pv"), 500);
    finnishLine(1);
    drawText(QStringLiteral("OSOITE"), 0);
    drawText(cleanAddress(bill.patient().address()), 130);
    drawText(QStringLiteral("Viitteemme"), 400);
    drawText(bill.parameter(QStringLiteral("ref")), 500);
    finnishLine(1);
    drawText(bill.patient().zip(), 130);
    drawText(QStringLiteral("Maksuehdot"), 400);
    const qint64 days = bill.billClosed().isValid() && bill.payDate().isValid() ? bill.billClosed().daysTo(bill.payDate()) : 0;
    drawText(QStringLiteral("%1 pv netto").arg(days), 500);
    finnishLine(1);
    drawText(QStringLiteral("Viivästyskorko"), 400);
    drawText(QStringLiteral("%1%").arg(Socket::value("Bills/interest", Data::FirmLevel, QStringLiteral("0,5")).toString()), 500);
    finnishLine(1);
    drawText(QStringLiteral("Eräpäivä"), 400);
    drawText(bill.payDate().toString(DateFormat), 500);
    finnishLine(5);

    const QFont saved = m_font;
    m_font.setPointSize(m_font.pointSize() - 1);
    const auto tableHeading = [&] {
        drawRule(false);
        m_y = int(m_y + 10 * m_scale);
        drawText(QStringLiteral("Veloitus"), 5);
        drawText(QStringLiteral("a-hinta"), 450);
        drawText(QStringLiteral("Veroton hinta"), 500);
        m_y = int(m_y + 4 * m_scale);
        drawRule(false);
        m_y = int(m_y + 12 * m_scale);
        m_painter.setFont(m_font);
    };
    tableHeading();
    double sum = 0;
    const Data::BillRowList rows = bill.rows();
    for (const Data::BillRow &row : rows) {
        if (m_y > m_pageHeight - lineOffset(3)) {
            // Rows go on on the next sheet under the table's heading.
            m_printer->newPage();
            m_y = pageRect().top() + 30;
            m_painter.setFont(saved);
            tableHeading();
        }
        drawText(row.serviceDesc(), 5);
        drawText(price(row.price()), 450);
        const double total = row.amount() * row.price();
        drawText(price(total), 500);
        m_y += lineOffset(1);
        sum += total;
    }
    m_y = int(m_y - 4 * m_scale);
    drawRule(false);
    finnishLine(1);
    m_font = saved;
    m_painter.setFont(m_font);

    // The totals stay together.
    if (m_y + lineOffset(4) > m_pageHeight - lineOffset(3)) {
        m_printer->newPage();
        m_y = pageRect().top() + 30;
    }
    const double d = discount(bill, sum, bill.billSum());
    const double vat = bill.parameter(QStringLiteral("vat")).toDouble();
    drawText(QStringLiteral("Veroton yhteensä"), 380);
    drawText(euros(sum), 500);
    m_y += lineOffset(1);
    drawText(QStringLiteral("Alennus"), 380);
    drawText(euros(d), 500);
    m_y += lineOffset(1);
    drawText(finnishVatLabel(rows), 380);
    drawText(euros(vat), 500);
    m_y += lineOffset(1);
    m_painter.setFont(m_boldFont);
    drawText(QStringLiteral("Verollinen hinta"), 380);
    drawText(euros(sum - d + vat), 500);

    // The footer at its place, or below rows that reach it.
    m_painter.setFont(m_font);
    const Data::ClinicBankAccountList accounts = issuer.accounts();
    const int footerLines = accounts.size() + 3;
    int footer = qMax(800, m_y + lineOffset(2));
    if (footer + lineOffset(footerLines) > m_pageHeight) {
        m_printer->newPage();
        footer = 800;
    }
    m_y = footer;
    if (!accounts.isEmpty()) {
        drawText(QStringLiteral("Tilinumero:"), 0);
        for (const Data::ClinicBankAccount &account : accounts) {
            QString line = QStringLiteral("%1 - %2").arg(account.name(), utf8Text(account.account()));
            if (!account.iban().isEmpty())
                line += QStringLiteral("     IBAN: %1").arg(utf8Text(account.iban()));
            if (!account.swift().isEmpty())
                line += QStringLiteral("     SWIFT: %1").arg(utf8Text(account.swift()));
            drawText(line, 70);
            m_y += lineOffset(1);
        }
    }
    m_y += lineOffset(1);
    drawText(QStringLiteral("Y-tunnus:"), 0);
    drawText(issuer.regNo(), 70);
    m_y += lineOffset(1);
    drawText(QStringLiteral("Puh:"), 0);
    drawText(issuer.phone1(), 70);
    m_painter.end();
}
