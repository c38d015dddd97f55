#pragma once

// The referral sheets: the diagnostics (imaging) referral with its checklist, the sleep-study
// result, and the general sheet of the ordinary, X-ray and digital referrals (the digital one read
// from its JSON document). A5 paper, which prints landscape, gets the sheet turned across it.

#include "client/src/print/printinterface.h"

#include <QPixmap>

namespace Data {
class Directive;
}

class DirectivePrint : public PrintInterface
{
    Q_OBJECT

public:
    void printData(QPrinter *printer, const QVariant &data) override;

    // A box of the diagnostics sheet is ticked by the decimal number 2 ("02" too).
    static bool isTicked(const QString &value);

private:
    void diagnosticsSheet(const Data::Directive &directive);
    void generalSheet(const Data::Directive &directive);
    void sleepSheet(const Data::Directive &directive);
    void header(const Data::Directive &directive);
    void patientBlock(const Data::Directive &directive, int y);
    void footer(const Data::Directive &directive, int y);
    void rule(int y);
    void label(int x, int y, const QString &text);
    void value(int x, int y, const QString &text);
    void box(int x, int y, bool ticked);
    // The height of a text wrapped into a box of the width, measured in the font.
    int measure(const QFont &font, int width, int height, const QString &text) const;
    int pageLimit() const;
    int s(double length) const { return int(length * m_scale); }

    QRect m_page;
    int m_x = 0;
    QFont m_regular;
    QFont m_bold;
    QFont m_title;
    bool m_a5 = false;
    // The diagnostics sheet's box, empty and ticked.
    QPixmap m_emptyBox;
    QPixmap m_tickedBox;
};
