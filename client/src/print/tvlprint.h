#pragma once

// The certificate of incapacity for work ("TÖÖVÕIMETUSLEHT") as the national paper form: the
// doctor's part filled from a Data::TVL, the employer's part as empty boxes to fill by hand. One
// A4 page in unscaled device units.

#include "client/src/print/printinterface.h"

#include <vector>

namespace Data {
class TVL;
}

class TVLPrint : public PrintInterface
{
    Q_OBJECT

public:
    void printData(QPrinter *printer, const QVariant &data) override;

private:
    struct Box
    {
        int offset;
        int width;
    };
    void box(int x, int y, int width = 20);
    void boxes(int x, int y, const std::vector<Box> &list);
    void value(int x, int y, const QString &text);
    void tick(int x, int y, bool on);
    // Day, month and year in the boxes at x, x + 25 and x + 50; a date of 1 January 2000 counts
    // as unset unless always.
    void date(int x, int y, const QDate &date, bool always = false);
    void period(int x, int y, const QByteArray &type, const QDate &from, const QDate &to);
};
