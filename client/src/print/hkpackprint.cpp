/*
 * Fills one A4 page with the summary of a package of bills. printData first gathers everything the
 * page needs: counts and sums per treatment type, the bill numbers, the credit and currency flags
 * and the recipient's name and address. It then draws from top to bottom, moving m_y by hand after
 * each line, and never breaks the page. The small lambdas label and value draw at the current m_y
 * and switch the font themselves, while rule closes a table row and moves on to the next.
 */
#include "client/src/print/hkpackprint.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/print/suminwords.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/records/healthfund.h"
#include "data/records/user.h"

#include <QPrinter>
#include <QSqlQueryModel>

namespace {

struct PackageRowType
{
    const char *code;
    const char *label;
};

// The order here is the order of the printed rows, and the code must equal the bill's appType()
// text. A type missing from the table gets no row, though its bills still count in the bottom
// line, which is taken from the list size and the package total. Each entry also makes the table
// taller, which the frame's fixed end has to follow.
const PackageRowType packageRowTypes[] = {
    {"1", "Ambulatoorne arstiabi ( tüüp 1 )"},
    {"3", "Vältimatu hambaravi üle 19-aastastele ( tüüp 3 )"},
    {"4", "Hambaravi alla 19-aastastele ( tüüp 4 )"},
    {"11", "Ortodontia ( tüüp 11 )"},
    {"12", "Stomatoloogiline ennetus alla 19-aastastele ( tüüp 12 )"},
    {"13", "Ennetus (koolitervishoid) ( tüüp 13 )"},
    {"31", "Hambaproteesimine ( tüüp 31 )"},
    {"10", "Hambaproteesimine ( lastele tüüp 10 )"},
    {"34", "Hambaravi üldanesteesiaga ( tüüp 34 )"},
    {"35", "Elupuhune hambaravi ( tüüp 35 )"},
};

} // namespace

void HKPackPrint::printData(QPrinter *printer, const QVariant &data)
{
    const Data::HKPackage package = data.value<Data::HKPackage>();
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    if (!m_painter.begin(printer))
        return;
    initPage(printer);
    m_painter.setRenderHint(QPainter::Antialiasing);
    const auto at = [this](int x) { return int(x * m_scale); };
    // The value columns stand clear of the longest label of theirs in Arial 9 (the bold
    // "Registreerimis nr", the type names).
    const int values = 140, recipientValues = 415, countColumn = 345, sumColumn = 400, words = 150, dateColumn = 370;

    // Keyed by the type's text. A type first met starts from zero, and one never met is later read
    // as 0 and printed as "0" and "0.00".
    QMap<QString, int> counts;
    QMap<QString, double> sums;
    QStringList numbers;
    const Data::BillList bills = package.billList();
    for (const Data::Bill &bill : bills) {
        const QString type = utf8Text(bill.appType());
        counts[type] += 1;
        sums[type] += bill.billSum();
        numbers << utf8Text(Data::billSerialNumber(bill));
    }
    const Data::StringMap parameters = package.parameters();
    // Row 31 is replaced here, not added to: its sum becomes the package total and its count the
    // "cnt" parameter, 0 when that is missing or no number.
    if (package.status().status() == Data::HKPackageStatus::ProstheticsSummary) {
        sums[QStringLiteral("31")] = package.total();
        counts[QStringLiteral("31")] = parameters.value(QStringLiteral("cnt")).toInt();
    }
    const bool credit = parameters.contains(QStringLiteral("credit")) && parameters.value(QStringLiteral("credit")) == QLatin1String("1");
    // Only "EEK" selects kroons; a missing or different value means euros, both in the column
    // title and in the sum in words.
    const bool kroons = parameters.value(QStringLiteral("cur")) == QLatin1String("EEK");

    // The bare code stands in as the recipient, with no address, until a region row matches.
    // Column 3 of the regions holds the code to compare, 2 the name and 4 the address; the first
    // match wins.
    QString recipient = utf8Text(package.hkCode());
    QString recipientAddress;
    if (Model *model = Model::instance()) {
        QSqlQueryModel *regions = model->appInsRegionsModel();
        for (int row = 0; regions && row < regions->rowCount(); ++row) {
            if (regions->index(row, 3).data().toString() == utf8Text(package.hkCode())) {
                recipient = QStringLiteral("TK %1 osakond").arg(regions->index(row, 2).data().toString());
                recipientAddress = regions->index(row, 4).data().toString();
                break;
            }
        }
    }

    // The page's Arial 9, not the desktop's font: the columns are laid out for it.
    QFont normal = m_font;
    normal.setFamily(QStringLiteral("Arial"));
    // Bold is copied from normal before normal has its own bold switched off, so neither depends
    // on the weight m_font came with. The heading is three points larger than both.
    QFont bold = normal;
    bold.setBold(true);
    QFont heading = bold;
    heading.setPointSizeF(bold.pointSizeF() + 3);
    normal.setBold(false);
    const Data::Clinic issuer = Model::issuerClinic();
    // Leaves the bold font set on the painter, as value leaves the normal one; text drawn directly
    // afterwards inherits whichever ran last.
    const auto label = [&](const char *text, int x) {
        m_painter.setFont(bold);
        drawText(QString::fromUtf8(text), x);
    };
    const auto value = [&](const QString &text, int x) {
        m_painter.setFont(normal);
        drawText(text, x);
    };

    label("Tervishoiuasutus", 10);
    label("Kellele", at(350));
    value(issuer.name(), at(values));
    value(recipient, at(recipientValues));
    m_y += 20;
    label("Registreerimis nr", 10);
    label("Aadress", at(350));
    value(utf8Text(issuer.regNo()), at(values));
    value(recipientAddress, at(recipientValues));
    m_y += 20;
    label("Aadress", 10);
    value(issuer.address(), at(values));
    m_y += 20;
    label("Telefon", 10);
    value(utf8Text(issuer.phone1()), at(values));
    m_y += 20;
    label("Pank", 10);
    const Data::ClinicBankAccountList accounts = issuer.accounts();
    if (!accounts.isEmpty())
        value(QStringLiteral("%1   a/a %2").arg(accounts.first().name(), utf8Text(accounts.first().account())), at(values));
    m_y += 15;

    const int right = m_right;
    m_painter.setFont(heading);
    // Both branches move down by 20 in all, so the table starts at the same height for a credit
    // summary and an ordinary one.
    if (credit) {
        m_painter.drawText(QRect(m_left, m_y, right, 30), Qt::AlignCenter,
                           QStringLiteral("Osutatud raviteenuste kreeditarve koondarvest nr %1\narvetele nr %2")
                               .arg(utf8Text(package.code()), numbers.join(QLatin1Char(','))));
        m_y += 20;
        m_painter.setFont(normal);
    } else {
        m_painter.drawText(QRect(m_left, m_y, right, 30), Qt::AlignCenter,
                           QStringLiteral("Osutatud raviteenuste koondarve nr %1").arg(utf8Text(package.code())));
        m_painter.setFont(normal);
        m_y += 20;
        m_painter.drawText(QRect(m_left, m_y, right, 30), Qt::AlignCenter,
                           QStringLiteral("perioodi %1 kuni %2 eest ")
                               .arg(package.dateFrom().toString(QStringLiteral("dd.MM.yyyy")),
                                    package.dateTo().toString(QStringLiteral("dd.MM.yyyy"))));
    }

    m_y += 30;
    // The sides are drawn before the rows and end at a fixed 520. From here the height grows by
    // 15, by 25 for each of the two head rows and ten types, and by 10 at the close: 325 in all,
    // so a start at 195 puts the bottom line exactly on 520. With one more type the bottom line
    // falls 25 lower, and 520 must grow with it.
    m_painter.drawLine(m_left, m_y, m_left, 520);
    m_painter.drawLine(right, m_y, right, 520);
    m_painter.drawLine(m_left, m_y, right, m_y);
    m_y += 15;
    const auto rule = [&] {
        m_y += 10;
        m_painter.drawLine(m_left, m_y, right, m_y);
        m_y += 15;
    };
    value(QStringLiteral("Raviteenuste arveid"), at(countColumn - 20));
    rule();
    value(QStringLiteral("Arv (tk)"), at(countColumn - 20));
    value(QStringLiteral("Summa (%1)").arg(kroons ? QStringLiteral("kr") : QStringLiteral("eur")), at(sumColumn - 20));
    rule();
    for (const PackageRowType &type : packageRowTypes) {
        const QString code = QLatin1String(type.code);
        value(QString::fromUtf8(type.label), 20);
        value(QString::number(counts.value(code)), at(countColumn));
        value(QString::number(sums.value(code), 'f', 2), at(sumColumn));
        rule();
    }
    label("Kokku", 20);
    m_painter.setFont(bold);
    drawText(QString::number(bills.size()), at(countColumn));
    drawText(QString::number(package.total(), 'f', 2), at(sumColumn));
    m_y += 10;
    m_painter.drawLine(m_left, m_y, right, m_y);
    m_y += 20;

    label(credit ? "Summa sõnadega: " : "Tasumisele kuulub: ", 10);
    m_painter.setFont(bold);
    drawText(sumInWords(package.total(), !kroons), at(words));
    m_y += 40;
    // The name and phone come from the Socket's user at printing time, not from the package, while
    // the date beside them is the package's own creation date.
    const Data::User user = Socket::user();
    label("Koostaja", 10);
    label("Kuupäev", at(300));
    value(user.displayName(false), at(80));
    value(package.dateCreated().toString(QStringLiteral("dd.MM.yyyy")), at(dateColumn));
    m_y += 20;
    label("Telefon", 10);
    value(user.phone(), at(80));
    m_painter.end();
}
