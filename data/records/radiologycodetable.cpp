#include "data/records/radiologycodetable.h"

QMap<QString, QString> radiologyCodeTable()
{
    QMap<QString, QString> table;
    table.insert(QStringLiteral("RGIPE"), QStringLiteral("Peapiirkonna intraoraalsed röntgenülesvõtted"));
    // One intraoral code per tooth, FDI order: the permanent teeth by quadrant, then the primary.
    for (int i = 1; i <= 52; ++i) {
        int quadrant;
        int tooth;
        if (i <= 32) {
            quadrant = (i - 1) / 8 + 1;
            tooth = (i - 1) % 8 + 1;
        } else {
            const int j = i - 33;
            quadrant = j / 5 + 5;
            tooth = j % 5 + 1;
        }
        table.insert(QStringLiteral("RGIPE%1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("Hammas %1%2").arg(quadrant).arg(tooth));
    }
    table.insert(QStringLiteral("OPTPE"), QStringLiteral("Peapiirkonna ortopantomograafia"));
    table.insert(QStringLiteral("OPTPE001"), QStringLiteral("Ortopantomograafia"));
    table.insert(QStringLiteral("OPTPE002"), QStringLiteral("Tsefalogramm"));
    table.insert(QStringLiteral("OPTPE003"), QStringLiteral("Näokolju LAT"));
    table.insert(QStringLiteral("OPTPE004"), QStringLiteral("Alalõualiigesed"));
    table.insert(QStringLiteral("OPTPE005"), QStringLiteral("Alalõualiigesed funktsionaalne"));
    table.insert(QStringLiteral("KTKPE"), QStringLiteral("Peapiirkonna koonuskimp-kompuutertomograafia"));
    table.insert(QStringLiteral("KTKPE001"), QStringLiteral("Näokolju koonuskimp"));
    table.insert(QStringLiteral("KTKPE004"), QStringLiteral("Lõualuud koonuskimp"));
    table.insert(QStringLiteral("KTKPE005"), QStringLiteral("Ülalõualuu koonuskimp"));
    table.insert(QStringLiteral("KTKPE006"), QStringLiteral("Alalõualuu koonuskimp"));
    table.insert(QStringLiteral("KTKPE007"), QStringLiteral("Alalõualuuliiges koonuskimp"));
    table.insert(QStringLiteral("KTKPE008"), QStringLiteral("Hambad koonuskimp"));
    return table;
}
