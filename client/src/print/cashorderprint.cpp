/*
 * Prints one payment's cash order as two equal copies next to each other on a sheet. printData
 * sets up the paper, the painter and, on A5, a turned coordinate system, then calls printCopy with
 * a different left edge for each copy. printCopy measures from that edge and from the page top,
 * and moves y down as it goes, so optional rows push the later ones. The number in the title comes
 * from orderNumber, which needs no printer, just the payment and the firm's settings.
 */
#include "client/src/print/cashorderprint.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/records/billparts.h"

#include <QFontMetrics>
#include <QPrinter>

namespace {

QString firmText(const char *key, const QString &defaultValue = QString())
{
    return Socket::value(key, Data::FirmLevel, defaultValue).toString();
}

} // namespace

QString CashOrderPrint::orderNumber(const Data::BillPayment &payment)
{
    const Data::StringMap parameters = payment.parameters();
    // A "no" entry counts by being present: even an empty one is returned as it is, without a
    // prefix.
    if (parameters.contains(QStringLiteral("no")))
        return parameters.value(QStringLiteral("no"));
    const bool out = payment.parameter(QStringLiteral("direction")).toInt() != 0;
    // The prefix of the direction replaces the general one only when it is not empty. With KO as
    // the general prefix, none for the direction and payment id 57, the number is KO-57.
    QString prefix = firmText("Order/counterPrefix", QStringLiteral("KO"));
    const QString directed = firmText(out ? "Order/counterPrefixOut" : "Order/counterPrefixIn");
    if (!directed.isEmpty())
        prefix = directed;
    return prefix + QLatin1Char('-') + QString::number(payment.paymentId());
}

void CashOrderPrint::printData(QPrinter *printer, const QVariant &data)
{
    const Data::BillPayment payment = data.value<Data::BillPayment>();
    // Upright paper: on A5 the two copies are drawn turned, across the sheet's long side.
    const QPageSize::PageSizeId paper = printer->pageLayout().pageSize().id();
    if (paper == QPageSize::A4 || paper == QPageSize::A5)
        printer->setPageOrientation(QPageLayout::Portrait);
    // The orientation is set above because it has to be in place before the first page starts. If
    // the printer cannot be started, nothing is drawn and the caller is not told.
    if (!m_painter.begin(printer))
        return;
    initPage(printer);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect page = pageRect();
    const int top = page.top();
    const int x0 = page.left() + 10;
    // After the shift and the turn a point (x, y) lands at (y, m_pageHeight - x) on the paper, so
    // x runs up the long side. The right edge is therefore taken from the page height.
    if (printer->pageLayout().pageSize().id() == QPageSize::A5) {
        m_painter.translate(0, m_pageHeight);
        m_painter.rotate(-90);
        m_right = m_pageHeight - x0 - 10;
    }
    // The copies start 350 scaled units apart. The reasons block (95 + 240) and the right
    // signature line (185 + 150) both end at 335, which keeps them clear of the second copy.
    for (const int offset : {0, 350})
        printCopy(payment, int(offset * m_scale + x0), top);
    m_painter.end();
}

void CashOrderPrint::printCopy(const Data::BillPayment &payment, int x, int top)
{
    const double s = m_scale;
    QFont labelFont = m_painter.font();
    labelFont.setFamily(QStringLiteral("Arial"));
    labelFont.setPointSize(14);
    labelFont.setBold(false);
    QFont valueFont = labelFont;
    valueFont.setBold(true);
    QFont titleFont = valueFont;
    titleFont.setPointSize(16);

    const int labelX = x + 10;
    const int valueX = int(95 * s + x);
    auto line = [&](int y, const QString &label, const QString &value) {
        m_painter.setFont(labelFont);
        m_painter.drawText(labelX, y, label);
        m_painter.setFont(valueFont);
        m_painter.drawText(valueX, y, value);
    };

    const bool out = payment.parameter(QStringLiteral("direction")).toInt() != 0;
    const Data::Clinic issuer = Model::billingClinic(payment.clinicId(), true);
    m_painter.setFont(titleFont);
    m_painter.drawText(x + 10, top + 50,
                       QStringLiteral("Kassa %1 order %2")
                           .arg(out ? QStringLiteral("väljamineku") : QStringLiteral("sissetuleku"),
                                orderNumber(payment)));
    line(top + 80, QStringLiteral("Ettevõte:"), issuer.name());
    line(top + 96, QStringLiteral("Registrikood:"), utf8Text(issuer.regNo()));
    if (!issuer.vatNo().isEmpty()) {
        m_painter.setFont(labelFont);
        m_painter.drawText(int(175 * s + x), top + 96, QStringLiteral("KMKR nr.:"));
        m_painter.setFont(valueFont);
        m_painter.drawText(int(240 * s + x), top + 96, utf8Text(issuer.vatNo()));
    }
    int y = top + 112;
    line(y, QStringLiteral("Kuupäev:"), payment.date().toString(QStringLiteral("dd.MM.yyyy")));
    const int quantity = payment.parameter(QStringLiteral("quantity")).toInt();
    // Skipping 0 also protects the division: amount 50 with quantity 5 gives a unit price of
    // 10.00. The two extra rows move the sum from top + 128 to top + 160.
    if (quantity != 0) {
        line(top + 128, QStringLiteral("Kogus:"), QString::number(quantity));
        line(top + 144, QStringLiteral("Hind:"), QString::number(payment.amount() / quantity, 'f', 2));
        y = top + 144;
    }
    const Data::StringMap parameters = payment.parameters();
    line(y + 16, QStringLiteral("Summa:"),
         parameters.contains(QStringLiteral("sumTotal")) ? parameters.value(QStringLiteral("sumTotal"))
                                                          : QString::number(payment.amount(), 'f', 2));
    QString payer;
    // Without a model or a positive patient id the payer stays empty, and the row is printed with
    // its label alone.
    if (payment.billType() == 4) {
        payer = parameters.value(QStringLiteral("name"));
    } else if (Model *model = Model::instance(); model && payment.patientId() > 0) {
        payer = model->patientListModel()->patient(uint(payment.patientId())).fullName(false);
    }
    line(y + 32, out ? QStringLiteral("Saaja: ") : QStringLiteral("Maksja: "), payer);
    y += 48;
    m_painter.setFont(labelFont);
    m_painter.drawText(labelX, y, QStringLiteral("Selgitus:"));

    // Empty parts are kept by the split and the fallback is a list of one, so the loop below runs
    // at least once.
    const QStringList reasons = parameters.contains(QStringLiteral("reasons"))
                                    ? parameters.value(QStringLiteral("reasons")).split(QLatin1Char(','))
                                    : QStringList{parameters.value(QStringLiteral("reason"))};
    m_painter.setFont(valueFont);
    const int blockWidth = int(240 * s);
    // Measured for the printer's resolution; screen metrics would give heights that do not match
    // the drawn text.
    const QFontMetrics metrics(valueFont, m_printer);
    for (const QString &reason : reasons) {
        const QRect bounds = metrics.boundingRect(QRect(0, 0, blockWidth, int(250 * s)),
                                                  Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, reason);
        // The label is placed by its baseline but this text by the top of its box, hence the 14
        // upwards.
        m_painter.drawText(QRect(valueX, y - 14, blockWidth, bounds.height()),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, reason);
        y += bounds.height() + 6;
    }
    line(y, QStringLiteral("Koostas:"), Model::doctor(payment.cBy(), false).displayName(false));
    const int desk = parameters.value(QStringLiteral("desk")).toInt();
    if (desk != 0) {
        y += 16;
        m_painter.setFont(valueFont);
        m_painter.drawText(valueX, y, Model::cashDeskName(quint8(desk)));
    }
    m_painter.setFont(labelFont);
    m_painter.drawText(x + 10, y + 21, QStringLiteral("Väljastas: "));
    m_painter.drawText(int(185 * s + x), y + 21, QStringLiteral("Võttis vastu: "));
    // Saved and restored so that the pen and the antialiasing of the signature lines do not carry
    // over into the next copy.
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    const int ruleY = y + 47;
    m_painter.drawLine(x + 10, ruleY, int(150 * s + x + 10), ruleY);
    m_painter.drawLine(int(185 * s + x), ruleY, int(185 * s + x + 150 * s), ruleY);
    m_painter.restore();
}
