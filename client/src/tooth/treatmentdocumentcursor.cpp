/*
 * Turns a plan into rich text, writing block after block at the end of a document. Constructing
 * the cursor empties the document and derives the character formats; render() then adds the
 * sections in reading order, with addSection() for pairs of heading and text. Plan type 0, called
 * graphic here, decides which texts are escaped and whether the priced visits appear. Money is
 * summed in whole cents and turned to text on output.
 */
#include "client/src/tooth/treatmentdocumentcursor.h"

#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/link/socket.h"
#include "client/src/tooth/treatmentmodel.h"
#include "client/src/tooth/treatmentwidget.h"
#include "data/core/money.h"
#include "data/records/toothvisit.h"

#include <QTextDocument>

namespace {

// Plain texts join the plan's HTML escaped, their line breaks kept as breaks.
QString planPlainHtml(const QString &text)
{
    // Escaping comes first: line breaks turned into tags before it would have those tags escaped
    // and printed as text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br />"));
}

} // namespace

TreatmentDocumentCursor::TreatmentDocumentCursor(QTextDocument *document) : QTextCursor(document)
{
    document->clear();
    // Read after clear(), so the formats are those of an empty document and not of its former
    // text. The others build on copies, heading from plain and variantTitle from heading, so the
    // order of these lines matters.
    blockFormat = QTextCursor::blockFormat();
    plain = charFormat();
    title = plain;
    title.setFontPointSize(14);
    title.setFontWeight(75);
    heading = plain;
    heading.setFontPointSize(12);
    heading.setFontWeight(75);
    variantTitle = heading;
    variantTitle.setFontUnderline(true);
}

void TreatmentDocumentCursor::addSection(const QString &sectionTitle, const QString &html)
{
    // Both blocks get explicit formats, since a bare insertBlock() would carry on the current ones
    // and the text would follow in the heading's style.
    insertBlock(blockFormat, heading);
    insertText(sectionTitle, heading);
    insertBlock(blockFormat, plain);
    insertHtml(html);
}

// Sections without text are left out together with their headings, while a variant gets its title
// block even when its description is empty.
void TreatmentDocumentCursor::render(QTextDocument *document, const Data::TreatmentPlan &plan,
                                     const QString &patientName, const QString &remark)
{
    TreatmentDocumentCursor cursor(document);
    const bool graphic = plan.type() == 0;
    const QString br = QStringLiteral("<br />");
    if (!graphic) {
        cursor.insertText(QObject::tr("Raviplaan: %1\n").arg(patientName), cursor.title);
        cursor.insertBlock(cursor.blockFormat, cursor.plain);
    }
    if (!plan.reason().isEmpty()) {
        cursor.insertText(QObject::tr("Põhikaebus"), cursor.heading);
        cursor.insertBlock(cursor.blockFormat, cursor.plain);
        cursor.insertHtml(planPlainHtml(plan.reason()) + br);
    }
    if (!plan.status().isEmpty())
        cursor.addSection(QObject::tr("Staatus"), plan.status() + br);
    // A graphic plan's objective is escaped as plain text; a textual plan's is inserted as HTML.
    // The comment below follows the same rule.
    if (!plan.objective().isEmpty())
        cursor.addSection(QObject::tr("Eesmärk"), (graphic ? planPlainHtml(plan.objective()) : plan.objective()) + br);
    const QVariant approved = plan.parameter(QStringLiteral("approved"));
    const QList<Data::TreatmentPlan::Variant> variants = plan.variants();
    for (int i = 0; i < variants.size(); ++i) {
        const Data::TreatmentPlan::Variant &variant = variants.at(i);
        cursor.insertBlock(cursor.blockFormat, cursor.variantTitle);
        QString variantTitle = variant.title;
        // The value under "approved" is compared with the variant's zero-based position, so 1
        // marks the second variant. isApproved() has to be asked too, because a missing value
        // converts to 0 and would mark the first.
        if (TreatmentModel::isApproved(plan) && approved.toInt() == i)
            variantTitle += QLatin1Char(' ') + QObject::tr("(Kinnitatud)");
        cursor.insertText(variantTitle, cursor.variantTitle);
        cursor.insertBlock(cursor.blockFormat, cursor.plain);
        cursor.insertHtml(variant.description + br);
        if (!variant.care.isEmpty())
            cursor.addSection(QObject::tr("Tulemuse säilitamine - retensioon (hooldus)"), variant.care + br);
        if (!variant.summary.isEmpty())
            cursor.addSection(QObject::tr("Ravi kestvus ja kulu"), variant.summary + br);
    }
    if (!plan.comment().isEmpty() || !remark.isEmpty())
        cursor.addSection(QObject::tr("Märkused"),
                          (graphic ? planPlainHtml(plan.comment()) : plan.comment()) + br + remark + br);

    const QVariant visitsValue = plan.parameter(QStringLiteral("visits"));
    if (graphic && visitsValue.isValid()) {
        const Data::ToothVisitList visits = visitsValue.value<Data::ToothVisitList>();
        cursor.insertBlock(cursor.blockFormat, cursor.heading);
        cursor.insertText(QObject::tr("Visiidid/tööd"), cursor.heading);
        QString currency;
        // In whole cents: the codes at their prices, and each after its own discount.
        qint64 planCents = 0;
        qint64 afterCodesCents = 0;
        QString html;
        for (const Data::ToothVisit &visit : visits) {
            qint64 visitCents = 0;
            QString lines;
            for (const Data::BillRow &row : visit.billRows()) {
                // Each line is converted to cents before it is added, so a visit's sum equals the
                // sum of its printed lines: 2 at 12.50 and 1 at 5.00 give 2500 + 500 = 3000.
                const qint64 line = Money::toCents(row.amount() * row.price());
                visitCents += line;
                afterCodesCents += Data::ToothVisit::codeCents(row);
                // The non-breaking spaces indent the line, as HTML collapses ordinary leading
                // ones. Passing the texts in one arg() call keeps a percent sign and digit inside
                // a service description from being taken for a placeholder.
                lines += QStringLiteral("&#160;&#160;&#160;%1 - %2x%3=%4<br />")
                             .arg(planPlainHtml(row.serviceDesc()), QString::number(row.amount()),
                                  Money::amountText(row.price()), Money::text(line));
                // The first currency found among the rows stands for the whole plan.
                if (currency.isEmpty())
                    currency = row.parameters().value(QStringLiteral("cur"));
            }
            const QString teeth = visit.toothListText();
            html += QStringLiteral("<b>%1 %2 - %3</b><br />")
                        .arg(teeth.isEmpty() ? QObject::tr("Üldine") : teeth, planPlainHtml(visit.comment()),
                             Money::text(visitCents))
                + lines;
            planCents += visitCents;
        }
        cursor.insertBlock(cursor.blockFormat, cursor.plain);
        cursor.insertHtml(html);
        // The cost is the editor's total: the codes after their own discounts, less the plan's;
        // every cent taken off shows as the discount, a code's own too.
        const QString planDiscount = plan.parameter(QStringLiteral("discount")).toString();
        // With codes listed at 10000 cents, 9000 after their own discounts and 8100 after the
        // plan's, the block below prints 10000 cents as the total and 1900 as the discount.
        const qint64 cost = TreatmentWidget::discountedCents(afterCodesCents, planDiscount);
        if (!planDiscount.isEmpty() || cost != planCents) {
            cursor.insertBlock(cursor.blockFormat, cursor.plain);
            cursor.insertHtml(QObject::tr("<b>Kokku: %1</b><br /><b>Soodustus: %2</b>")
                                  .arg(Money::text(planCents), Money::text(planCents - cost)));
        }
        if (cost != 0) {
            cursor.insertBlock(cursor.blockFormat, cursor.heading);
            cursor.insertText(QObject::tr("Raviplaani maksumus: %1 %2\n")
                                  .arg(Money::text(cost), currency == QLatin1String("EUR") ? QStringLiteral("€") : currency),
                              cursor.heading);
        }
    }

    const Data::User author = Model::doctor(plan.createdBy(), false);
    Data::Clinic clinic = Socket::clinic();
    QString clinicName;
    // The socket's clinic is used only when it has both a registration and a licence number.
    // Otherwise the company replaces the whole record, so that name, address and city come from
    // the same one.
    if (!clinic.regNo().isEmpty() && !clinic.licenceNo().isEmpty()) {
        clinicName = clinic.bname().isEmpty() ? clinic.name() : clinic.bname();
    } else {
        clinic = Model::company();
        clinicName = clinic.name();
    }
    cursor.insertBlock(cursor.blockFormat, cursor.plain);
    cursor.insertHtml(QStringLiteral("%1<br />%2<br />%3 %4<br />%5")
                          .arg(planPlainHtml(author.displayName(false)), planPlainHtml(clinicName),
                               planPlainHtml(clinic.address()), planPlainHtml(RegionModel::name(clinic.city())),
                               planPlainHtml(QString::fromUtf8(author.email()))));
    cursor.insertBlock(cursor.blockFormat, cursor.plain);
    cursor.insertHtml(QObject::tr("Koostatud %1").arg(plan.createdDateTime().date().toString(QStringLiteral("dd.MM.yyyy"))));
    const QString approvedTime = plan.parameter(QStringLiteral("approvedTime")).toString();
    // Depends on approvedTime alone, not on isApproved(), so this line and the mark on a variant
    // can appear independently.
    if (!approvedTime.isEmpty()) {
        const QDateTime at = QDateTime::fromString(approvedTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        cursor.insertBlock(cursor.blockFormat, cursor.plain);
        cursor.insertHtml(QObject::tr("Kinnitatud %1").arg(at.date().toString(QStringLiteral("dd.MM.yyyy"))));
    }
}
