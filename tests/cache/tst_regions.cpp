// The region trees of the home country and of other countries, their look-ups and the chain of
// region combo boxes.

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/regionmodel.h"
#include "tests/cache/modelfixture.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QStandardItemModel>

namespace {

// The code is derived from the id, so a look-up that mixes the two shows: region 10 has code 1010.
// The sum is an int and is cast back to quint16. The parent is the id of another region, or 0 at
// the top of the tree.
Data::Region region(quint16 id, const QString &name, quint16 parent, quint8 level, quint8 insurance = 1)
{
    Data::Region r;
    r.setId(id);
    r.setCode(quint16(id + 1000));
    r.setName(name);
    r.setParent(parent);
    r.setLevel(level);
    r.setInsuranceId(insurance);
    return r;
}

// Here the parent is the code of another region and not its id, and codes are bytes: "Helsinki"
// has the parent "18", which is the code of "Uusimaa". An empty parent marks a top region.
Data::RegionOther other(quint16 id, const QByteArray &country, const QByteArray &code, const QString &name,
                        const QByteArray &parent, quint8 level)
{
    Data::RegionOther r;
    r.setId(id);
    r.setCountry(country);
    r.setCode(code);
    r.setName(name);
    r.setParent(parent);
    r.setLevel(level);
    return r;
}

// The rows are not in name order, so the lists expected below hold only if the model sorts. "Elva
// vald" (11) has children of levels 5, 4, 4 and 2, which covers both the merged levels and the
// hidden one.
const Data::RegionList HomeRegions{region(1, QStringLiteral("Tartu maakond"), 0, 1, 2), region(2, QStringLiteral("Harju maakond"), 0, 1, 1),
                                   region(10, QStringLiteral("Tartu linn"), 1, 3), region(11, QStringLiteral("Elva vald"), 1, 3),
                                   region(20, QStringLiteral("Vapramäe"), 11, 5), region(21, QStringLiteral("Käo"), 11, 4),
                                   region(22, QStringLiteral("Elva"), 11, 4), region(23, QStringLiteral("Peidus"), 11, 2)};

// Reads column 0 of the direct children only. The blank entry counts as a row and appears as an
// empty string, so real regions start at row 1.
QStringList names(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    QStringList out;
    for (int row = 0; row < model->rowCount(parent); ++row)
        out << model->index(row, 0, parent).data().toString();
    return out;
}

QStringList comboTexts(const QComboBox &combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

// Works on the default database connection, so the caller must build its ModelFixture first.
// QVERIFY leaves only this function when it fails; the failure is recorded and the caller goes on.
void fillCountries()
{
    QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TABLE CountryList (id INT, name CHAR, code CHAR, el INT, code2 CHAR)")));
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO CountryList VALUES(?,?,?,?,?)"));
    // The values stand in column order. The ids 49, 12 and 13 are the ones the country combo box
    // carries in comboChain(), and the last column holds the two-letter code that other() regions
    // name.
    const QList<QVariantList> rows{{49, QStringLiteral("Eesti"), QByteArray("EST"), 1, QByteArray("EE")},
                                   {12, QStringLiteral("Soome"), QByteArray("FIN"), 1, QByteArray("FI")},
                                   {13, QStringLiteral("Läti"), QByteArray("LVA"), 1, QByteArray("LV")}};
    for (const QVariantList &row : rows) {
        // The prepared statement is reused, and all five positions are bound again for each row,
        // so no value of the row before is left.
        for (int i = 0; i < row.size(); ++i)
            insert.bindValue(i, row.at(i));
        QVERIFY(insert.exec());
    }
}

} // namespace

// Each test builds its own ModelFixture and fills the trees either through applyAnswer(), with 8
// for the home country and 180 for the others, or directly through setRegions(). The look-ups are
// static and are called without a model object, but they find only what was filled before.
class TestRegions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void homeTreeLevels()
    {
        ModelFixture f;
        RegionModel *model = f.model->regionModel();
        // Attached before the first fill, the tester checks the model's signals and indexes
        // through every refill below and reports a breach as a test failure.
        QAbstractItemModelTester tester(model);
        // Before the first refill only the blank entry.
        QCOMPARE(names(model), QStringList{QString()});
        QVERIFY(f.model->applyAnswer(answer(8, QVariant::fromValue(HomeRegions))));
        QCOMPARE(names(model), (QStringList{QString(), "Harju maakond", "Tartu maakond"}));
        // Row 0 is the blank entry and "Harju maakond" sorts first, so "Tartu maakond" is row 2
        // although its id is 1.
        const QModelIndex tartu = model->index(2, 0);
        QCOMPARE(names(model, tartu), (QStringList{QString(), "Elva vald", "Tartu linn"}));
        const QModelIndex elva = model->index(1, 0, tartu);
        // Levels 4 and 5 together, by name; level 2 is never shown.
        QCOMPARE(names(model, elva), (QStringList{QString(), "Elva", "Käo", "Vapramäe"}));
        QCOMPARE(model->rowCount(model->index(0, 0)), 0);
        // Row 2 below "Elva vald" is "Käo": column 3 gives its parent 11, column 1 its id 21 under
        // Qt::UserRole, and column 4 its level 4.
        QCOMPARE(model->index(2, 3, elva).data().toUInt(), 11u);
        QCOMPARE(model->index(2, 1, elva).data(Qt::UserRole).toUInt(), 21u);
        QCOMPARE(model->index(2, 4, elva).data().toUInt(), 4u);
        QCOMPARE(model->parent(model->index(2, 0, elva)), elva);
        QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Insurance Id"));

        // An unchanged answer leaves the table and the tree.
        QVERIFY(f.model->applyAnswer(answer(8, QVariant(0))));
        QCOMPARE(names(model).size(), 3);
        // All eight regions are in the table, "Peidus" included, so the level is filtered in the
        // tree and not when rows are stored.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM RegionList")).toInt(), HomeRegions.size());
        QVERIFY(f.model->applyAnswer(answer(8, QVariant::fromValue(Data::RegionList{region(2, QStringLiteral("Harju maakond"), 0, 1)}))));
        QCOMPARE(names(model), (QStringList{QString(), "Harju maakond"}));
    }

    void lookups()
    {
        ModelFixture f;
        f.model->regionModel()->setRegions(HomeRegions);
        // Id 21 exists in both trees on purpose of the check below: country 49 gives "Käo" and
        // country 12 gives "Uusimaa".
        f.model->regionOtherModel()->setRegions({other(21, "FI", "18", QStringLiteral("Uusimaa"), QByteArray(), 1)});
        ModelFixture::codeTable(QStringLiteral("appInsRegions"), 3, {{"a", "2", "Lõuna", "04"}});
        QCOMPARE(RegionModel::code(10), 1010);
        QCOMPARE(RegionModel::code(99), -1);
        QCOMPARE(RegionModel::name(10), QStringLiteral("Tartu linn"));
        QCOMPARE(RegionModel::regionName(21, 49), QStringLiteral("Käo"));
        QCOMPARE(RegionModel::regionName(21, 12), QStringLiteral("Uusimaa"));
        // Region 1 has insurance id 2, which the code table's one row maps to "04". Region 2 has
        // insurance id 1, which has no row, and region 99 does not exist; both fall back to "01".
        QCOMPARE(RegionModel::insuranceRegion(1), QByteArray("04"));
        QCOMPARE(RegionModel::insuranceRegion(2), QByteArray("01"));
        QCOMPARE(RegionModel::insuranceRegion(99), QByteArray("01"));
        Data::Address address;
        address.setCountry(2);
        address.setState(1);
        address.setCity(10);
        address.setAddress(QStringLiteral("Rüütli 1"));
        address.setZip(QStringLiteral("51007"));
        // State and city are region ids and come out as names, while the street line and the
        // postal code pass through unchanged.
        const Data::RawAddress raw = RegionModel::toRawAddress(address);
        QCOMPARE(raw.county(), QStringLiteral("Tartu maakond"));
        QCOMPARE(raw.city(), QStringLiteral("Tartu linn"));
        QCOMPARE(raw.line(), QStringLiteral("Rüütli 1"));
        QCOMPARE(raw.postalCode(), QStringLiteral("51007"));
    }

    void comboChain()
    {
        ModelFixture f;
        fillCountries();
        f.model->regionModel()->setRegions(HomeRegions);
        f.model->applyAnswer(answer(180, QVariant::fromValue(Data::RegionOtherList{
                                             other(1, "FI", "18", QStringLiteral("Uusimaa"), QByteArray(), 1),
                                             other(2, "FI", "091", QStringLiteral("Helsinki"), "18", 3),
                                             other(3, "FI", "049", QStringLiteral("Espoo"), "18", 3),
                                             other(4, "SE", "01", QStringLiteral("Stockholm"), QByteArray(), 1)})));
        // SQLite never treats a blob and a text as equal, so a query that compares this column
        // must bind a QByteArray and not a QString.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT typeof(code) FROM RegionOtherList WHERE id=1")).toString(),
                 QStringLiteral("blob"));
        QStandardItemModel countries;
        for (const auto &entry : {qMakePair(QStringLiteral("Eesti"), 49), qMakePair(QStringLiteral("Soome"), 12),
                                  qMakePair(QStringLiteral("Läti"), 13)}) {
            auto *item = new QStandardItem(entry.first);
            item->setData(entry.second, Qt::UserRole);
            countries.appendRow(item);
        }
        QComboBox country, state, city, village;
        // The view is built while the country box is still empty, so the choices made afterwards
        // drive the chain. Declared after the boxes, it is also destroyed before them.
        RegionView view(&country, &state, &city, &village, f.model->regionModel(), f.model->regionOtherModel());
        country.setModel(&countries);
        country.setCurrentIndex(0);
        QCOMPARE(comboTexts(state), (QStringList{QString(), "Harju maakond", "Tartu maakond"}));
        // The empty county has no children.
        QCOMPARE(city.count(), 0);
        state.setCurrentIndex(2);
        QCOMPARE(comboTexts(city), (QStringList{QString(), "Elva vald", "Tartu linn"}));
        city.setCurrentIndex(1);
        QCOMPARE(comboTexts(village), (QStringList{QString(), "Elva", "Käo", "Vapramäe"}));

        country.setCurrentIndex(1);
        // The box holds the number 12 and the model ends up with "FI"; CountryList is what ties
        // the two together here.
        QCOMPARE(f.model->regionOtherModel()->country(), QByteArray("FI"));
        QCOMPARE(comboTexts(state), (QStringList{QString(), "Uusimaa"}));
        state.setCurrentIndex(1);
        // Unlike the home tree, this level has no blank entry. "Stockholm" belongs to "SE" and
        // stays out.
        QCOMPARE(comboTexts(city), (QStringList{"Espoo", "Helsinki"}));
        // A country without regions: the blank entry alone.
        country.setCurrentIndex(2);
        QCOMPARE(comboTexts(state), QStringList{QString()});
        // The look-up by id does not depend on the chosen country: the box stands on "Läti", yet a
        // region of "FI" is found.
        QCOMPARE(RegionOtherModel::name(3), QStringLiteral("Espoo"));
    }
};

// The combo boxes are widgets and need the full application object, which the guiless variant does
// not create.
QTEST_MAIN(TestRegions)
#include "tst_regions.moc"
