/*
 * Prints values and crosses at fixed coordinates, with no captions or lines of its own apart from
 * the word "mitte". A running y walks down the page from field to field while x is counted from
 * one left edge, so changing one step moves everything below it. The cross for the discount comes
 * from a static lookup, the other crosses from two-way choices in place.
 */
#include "client/src/print/recipeprint.h"

#include "data/records/recipe.h"

#include <QPrinter>

// Steps of 50 from right to left. The first case is the byte 0, the others are character codes,
// and a code not listed takes the leftmost place: '2' gives 338, so its cross is drawn at 90 + 338
// = 428.
int RecipePrint::discountCrossOffset(quint8 discountCode)
{
    switch (discountCode) {
    case 0:
        return 388;
    case '2':
        return 338;
    case 'K':
        return 288;
    case 'Z':
        return 238;
    default:
        return 188;
    }
}

void RecipePrint::printData(QPrinter *printer, const QVariant &data)
{
    const Data::Recipe recipe = data.value<Data::Recipe>();
    // The form is A5 portrait whatever paper the user chose for prescriptions.
    printer->setPageSize(QPageSize(QPageSize::A5));
    // Size and orientation are set before the painter begins, because a page already started keeps
    // its layout.
    printer->setPageOrientation(QPageLayout::Portrait);
    if (!m_painter.begin(printer))
        return;
    m_printer = printer;
    const int x0 = 90;
    int y = 28;
    m_y = y;
    m_left = x0;
    QFont font = m_painter.font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(font.pointSize() + 1);
    m_painter.setFont(font);
    m_painter.setRenderHint(QPainter::Antialiasing);

    auto text = [this](int x, int y, const QString &value) { m_painter.drawText(x, y, value); };
    auto box = [this](int x, int y, int width, int height, const QString &value) {
        // Here y is the top edge of the wrapped text, while the plain text calls take y as the
        // baseline.
        m_painter.drawText(QRect(x, y, width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, value);
    };
    const QString cross = QStringLiteral("X");

    text(x0 + 120, y, recipe.m_clientName);
    y += 35;
    text(x0 + 120, y, QString::number(recipe.m_clientAgeYear));
    text(x0 + 190, y, utf8Text(recipe.m_clientCode));
    y += 32;
    text(x0, y, recipe.m_clientAddress);
    text(x0 + 335, y, utf8Text(recipe.m_diagnoseCode));
    y += 28;
    text(x0 + discountCrossOffset(recipe.m_discountCode), y, cross);
    y += 26;
    text(x0 + (recipe.m_noWork == 1 ? 128 : 183), y, cross);
    text(x0 + 210, y, QStringLiteral("mitte"));
    y += 28;
    text(x0 + (utf8Text(recipe.m_clientHKCode) == QLatin1String("el") ? 340 : 140), y, cross);

    const Data::Drug &drug = recipe.m_drug;
    // The ATC name stands in when the drug has no name of its own; type 1 also appends the amount,
    // then the total with its unit joined to it.
    QString medicine = drug.drugName().isEmpty() ? drug.ATCname() : drug.drugName();
    if (recipe.m_type == 1)
        medicine += QLatin1Char(' ') + utf8Text(drug.ATCamount()) + QLatin1Char(' ') + utf8Text(drug.drugUnitTotal())
                    + utf8Text(drug.drugContentUnit());
    y += 20;
    box(x0, y, 379, 89, medicine);
    y += 100;
    box(x0, y, 379, 69, recipe.m_dosage);
    y += 85;
    text(x0, y, recipe.m_doctorName);
    y += 36;
    text(x0 + 20, y, utf8Text(recipe.m_doctorCode));
    text(x0 + 136, y, utf8Text(recipe.m_doctorPhone));
    y += 28;
    text(x0 + 20, y, recipe.m_createdTime.date().toString(QStringLiteral("dd.MM.yyyy")));
    y += 23;
    text(x0 + 50, y, QString::number(recipe.m_valid));
    y += 42;
    box(x0, y, 379, 49, recipe.m_clinicInfo);
    m_y = y;
    m_painter.end();
}
