// The work types of the user's clinic with the counts of the visit's codes.

#include "client/src/tooth/visitworktypesmodel.h"
#include "tests/cache/modelfixture.h"

#include <QAbstractItemModelTester>
#include <QColor>

namespace {

// Default-made rows are enough, since the model is checked for how many rows a code has and not
// for what they hold.
Data::BillRowList bills(int count)
{
    Data::BillRowList list;
    for (int i = 0; i < count; ++i)
        list << Data::BillRow();
    return list;
}

} // namespace

// One slot builds the cached code table, reads the model's list, then feeds it visit codes twice,
// so the later count checks rely on the row order fixed by the first comparison.
class TestWorkTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void listTreeCountsAndColours()
    {
        ModelFixture f;
        Data::Clinic clinic;
        clinic.setId(3);
        f.host.setClinic(clinic);
        // code, name, colour, order, clinics, parent
        ModelFixture::codeTable(QStringLiteral("visitTypes"), 5,
                                {{"1", "Ravi", "#e0f0ff", "10", "0", "0"},
                                 {"2", "Kontroll", "", "2", "1", ""},
                                 {"3", "Täidised", "#fff5d0", "3", ",3,5,", "1"},
                                 {"4", "Juureravi", "", "4", "1,3,5", "1"},
                                 {"5", "Kirurgia", "", "5", "3,5", "0"},
                                 {"6", "Proteesid", "", "6", "5", "0"},
                                 {"7", "Kanalid", "", "7", "1", "4"},
                                 {"8", "Teises kliinikus", "", "8", ",13,", "0"}});
        // Built after the clinic and the table are in place. Of the clinic lists, "0", "1",
        // ",3,5," and "1,3,5" give a row for clinic 3, while "3,5", "5" and ",13," do not.
        VisitWorkTypesModel model;
        QAbstractItemModelTester tester(&model);
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, 1).data().toString();
        // Rows follow the order column (2, 3, 4, 7, 10), so Ravi comes last, after its own
        // sub-types. "+ " marks a type that has sub-types, and the indent marks a sub-type that
        // has none.
        QCOMPARE(names, (QStringList{"Kontroll", "    Täidised", "+ Juureravi", "    Kanalid", "+ Ravi"}));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Töö liik"));
        QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("parent"));
        QCOMPARE(model.index(4, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#e0f0ff")));
        QCOMPARE(model.index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

        // Direct sub-types only: 7 hangs under 4 and is left out.
        QCOMPARE(VisitWorkTypesModel::childCodes(QStringLiteral("1")), (QList<quint8>{3, 4}));
        QVERIFY(VisitWorkTypesModel::childCodes(QStringLiteral("9")).isEmpty());

        QHash<quint8, Data::BillRowList> codes;
        codes.insert(1, bills(1));
        codes.insert(3, bills(2));
        codes.insert(4, bills(1));
        codes.insert(7, bills(5));
        // Juureravi gets its own 1 and Kanalid's 5, which makes 6, while Ravi gets 1 + 2 + 1 = 4.
        model.setCodes(codes);
        QList<int> counts;
        for (int row = 0; row < model.rowCount(); ++row)
            counts << model.index(row, 2).data().toInt();
        // Ravi: its own row and its direct sub-types, not the sub-types of Juureravi.
        QCOMPARE(counts, (QList<int>{0, 2, 6, 5, 4}));
        // An empty hash must clear the earlier counts, not leave them standing.
        model.setCodes({});
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.index(row, 2).data().toInt(), 0);
    }
};

QTEST_MAIN(TestWorkTypes)
#include "tst_worktypes.moc"
