// The ordering area against scripted answers of the practice server: the supplier's record bytes,
// the ordering context, its managers and models, the quantity entry, medicine-order signing and
// the small ordering windows.

#include "client/src/cache/materialmodel.h"
#include "client/src/cache/materialvisitmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/citoquantitymenu.h"
#include "client/src/kit/numericviewdelegate.h"
#include "client/src/kit/badge.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/link/socket.h"
#include "client/src/ordering/citobackorderitemsmodel.h"
#include "client/src/ordering/citobasketimportresultsmodel.h"
#include "client/src/ordering/citoorderdetailswidget.h"
#include "client/src/ordering/citopickorderitemsmodel.h"
#include "client/src/ordering/citoproductdetailswidget.h"
#include "client/src/ordering/citoproductgroupsmodel.h"
#include "client/src/ordering/citoproductsmodel.h"
#include "client/src/ordering/materialsbasketimportdialog.h"
#include "client/src/ordering/materialsorderbaskettabwidget.h"
#include "client/src/ordering/materialsorderdetailstabwidget.h"
#include "client/src/ordering/materialsorderproductstabwidget.h"
#include "client/src/ordering/materialsordertableview.h"
#include "client/src/ordering/citobackordermanager.h"
#include "client/src/ordering/citobasketitemsmodel.h"
#include "client/src/ordering/citobasketmanager.h"
#include "client/src/ordering/citoclientsmodel.h"
#include "client/src/ordering/citodialogs.h"
#include "client/src/ordering/citosettings.h"
#include "client/src/ordering/citopickordersmodel.h"
#include "client/src/ordering/citosigndialog.h"
#include "client/src/ordering/materialsorderbackorderstabwidget.h"
#include "client/src/ordering/materialsorderorderstabwidget.h"
#include "client/src/ordering/materialsorderrightstabwidget.h"
#include "client/src/cache/createtables.h"
#include "client/src/ordering/materialsorderquantitydialog.h"
#include "data/records/sms.h"
#include "data/stream/boundedread.h"
#include "data/stream/requesttype.h"
#include "tests/ordering/orderingfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QtTest>

#include <memory>

using namespace Data::Cito;

namespace {

// Runs the caller's writes into a fresh byte array and returns the result. The stream version is
// set before the first write because QDataStream lays out some types differently per version:
// below Qt 4.6 a float takes four bytes, and below Qt 5 a date takes four. Under the default
// version of a newer Qt the hex strings in the tests below would no longer match.
QByteArray image(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_3);
    write(stream);
    return bytes;
}

// Gives the bytes a record's own stream operator produces. The record tests compare these with hex
// strings or with fields written one by one, and feed them to readBack for the opposite direction.
template <class T>
QByteArray imageOf(const T &record)
{
    return image([&](QDataStream &s) { s << record; });
}

// Reads one record back under the same stream version that image() writes with; the two must
// change together. The record is returned whether or not reading succeeded, so a caller that cares
// about a cut stream has to pass status and look at it.
template <class T>
T readBack(const QByteArray &bytes, QDataStream::Status *status = nullptr)
{
    // The stream constructor that takes an open mode wants a pointer to a mutable array, hence the
    // copy of the const argument. It lives as long as the stream that reads from it.
    QByteArray copy = bytes;
    QDataStream stream(&copy, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_4_3);
    T record;
    // Reading goes through the bounded reader and not through a plain operator, so the tests on
    // cut input exercise what this reader leaves in the record when the bytes run out.
    Data::Stream::read(stream, record);
    if (status)
        *status = stream.status();
    return record;
}

// Gives each of the 35 fields a value other than its default, so a field left out of the stream or
// of the comparison shows up. The prices and percents (10.5, 12.5, 3.25) are exact in binary, so
// they can be compared with plain equality. The setters follow the stream order, which
// productKeepsItsThirtyFiveFieldsInOrder writes out by hand.
Product fullProduct(qint64 id)
{
    Product p;
    p.setId(id);
    p.setName(QStringLiteral("Komposiit"));
    p.setNumber1(1);
    p.setPrice(10.5f);
    p.setNumber2(2);
    p.setDiscountPercent(12.5f);
    p.setVatPercent(22);
    p.setAmount1(3.25f);
    p.setText1(QStringLiteral("t1"));
    p.setText2(QStringLiteral("t2"));
    p.setGroupId(QStringLiteral("DE01"));
    p.setGroupName(QStringLiteral("Täidised"));
    p.setProducerName(QStringLiteral("Dentalis"));
    p.setMinWholesalePack(QStringLiteral("10"));
    p.setMultiPack(QStringLiteral("5"));
    p.setPhotos({QStringLiteral("a.png"), QStringLiteral("b.png")});
    p.setHasSpecialOffers(true);
    p.setExpirationDate(QDate(2027, 1, 31));
    p.setNumber3(3);
    p.setStoringRequirements(QStringLiteral("+4..+8"));
    p.setCode(QStringLiteral("DE-1"));
    p.setDate1(QDate(2026, 5, 1));
    p.setText3(QStringLiteral("t3"));
    p.setCatalogueCode(QStringLiteral("K1"));
    p.setScancode(QStringLiteral("4740000000001"));
    p.setLink(QStringLiteral("https://example/p"));
    p.setInfoText(QStringLiteral("Info"));
    p.setText4(QStringLiteral("t4"));
    SpecialOffer offer;
    offer.setNumber1(77);
    offer.setStartDate(QDate(2026, 1, 1));
    offer.setEndDate(QDate(2026, 2, 1));
    offer.setConditions(QStringLiteral("3 = 2"));
    p.setSpecialOffers({offer});
    p.setFlag1(true);
    p.setNumber4(4);
    p.setText5(QStringLiteral("t5"));
    p.setIsNew(true);
    p.setInStock(true);
    p.setText6(QStringLiteral("t6"));
    return p;
}

// Builds a basket line with the six fields the tests look at; the rest keep their defaults. With
// the default price of 10 and 20 % VAT a line of 3 pieces comes to 36.00, the sum some tests below
// expect.
BasketItem line(const QString &id, int productId, const QString &name, int quantity, float price = 10.0f, int vat = 20)
{
    BasketItem item;
    item.setId(id);
    item.setProductId(productId);
    item.setName(name);
    item.setQuantity(quantity);
    item.setPrice(price);
    item.setVatPercent(vat);
    return item;
}

// Builds a scripted answer from the request it replies to, so that the two belong together. The
// default status 4 is used for answers that are to be accepted; tests that want a failed answer
// pass status 3, mostly with an empty value in place of a record.
Data::Response withData(const Data::Request &request, const QVariant &data, int status = 4)
{
    Data::Response response(request);
    response.setStatus(status);
    response.setData(data);
    return response;
}

// The clinic materials' tables over the visit types of the code tables (1, 3, 4, 6): a composite
// linked to 4 and 6, gloves to 3 (not orderable), a saliva ejector with a short name and no
// visit type.
void orderingMaterialTables()
{
    // The three strings are SQL value lists for the materials, their links to visit types, and the
    // unit names. A material row is id, code, full name, short name, rate, unit and orderable
    // flag. Just the unit 'tk' gets a name, so 'pk' and 'g' show what happens when a unit's name
    // is not found.
    OrderingFixture::materialTables("(1, 'KL-1', 'kummikindad', '', '2', 'tk', 0), (2, 'SP-1', 'Süljeimur', 'Imur', '1', 'pk', 1), "
                                    "(3, 'DE-1', 'Komposiit', '', '1', 'g', 1)",
                                    "(3, 'KL-1'), (4, 'DE-1'), (6, 'DE-1')", "('tk', 'tükk')");
}

// Turns a colour role's value into a name such as #ff9900. A role that gives no value becomes a
// null string, so a test can compare "no colour" in the same way as a colour.
QString brushName(const QVariant &value)
{
    return value.isValid() ? value.value<QBrush>().color().name() : QString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. A failing check returns from its test at once,
// skipping what follows. Some tests set process-wide hooks, so a test that installs one must put
// it back, or later tests would call lambdas whose captured locals are gone.
class TestOrdering : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. Records travel inside QVariants, which are streamed by type
    // name, so the types and their stream operators must be registered before anything is written
    // or read.
    void initTestCase()
    {
        Data::registerTypes();
        Data::registerCitoTypes();
    }

    // Runs after each test, also after one that stopped at a failed check. The two hooks reset
    // here may hold lambdas that capture locals of the finished test by reference. Hooks of other
    // classes are reset at the end of the tests that set them.
    void cleanup()
    {
        MaterialsOrderQuantityDialog::setRunHook(nullptr);
        Questions::setAsk(nullptr);
    }

    // ---- the supplier's records ----

    void textsAndDatesKeepNullAndEmpty()
    {
        // The image is one byte for the ok flag followed by the text. A text starts with its
        // length in bytes, and ffffffff in that place means null while 00000000 means empty. So
        // false with a null text is 00 ffffffff, and true with an empty one is 01 00000000.
        Data::Cito::Response nullText;
        QCOMPARE(imageOf(nullText), QByteArray::fromHex("00ffffffff"));
        Data::Cito::Response emptyText;
        emptyText.setOk(true);
        emptyText.setMessage(QStringLiteral(""));
        QCOMPARE(imageOf(emptyText), QByteArray::fromHex("0100000000"));
        QVERIFY(readBack<Data::Cito::Response>(imageOf(nullText)).message().isNull());
        const QString empty = readBack<Data::Cito::Response>(imageOf(emptyText)).message();
        QVERIFY(empty.isEmpty() && !empty.isNull());

        // An offer without dates takes 20 bytes: eight for the number, four for each date, and
        // four for the null text. At this stream version a date is a 32-bit Julian day, and 0
        // stands for no date, which reads back as a null date.
        SpecialOffer noDates;
        noDates.setNumber1(5);
        QCOMPARE(imageOf(noDates), QByteArray::fromHex("0000000000000005" "00000000" "00000000" "ffffffff"));
        QVERIFY(readBack<SpecialOffer>(imageOf(noDates)).startDate().isNull());
    }

    // The first 24 bytes are six groups of four: the item count 3, two fields still zero, 1.5 as
    // 3fc00000, 36.0 as 42100000 and the number 7. Were a float written in eight bytes, as newer
    // stream versions do by default, each group after the first float would move and the
    // supplier's data could not be read.
    void basketHeaderStartsWithFourBytesPerFloat()
    {
        BasketHeader header;
        header.setItemCount(3);
        header.setDiscountSum(1.5f);
        header.setTotalSum(36.0f);
        header.setNumber1(7);
        QCOMPARE(imageOf(header).left(24), QByteArray::fromHex("00000003" "00000000" "00000000" "3fc00000" "42100000" "00000007"));
        QCOMPARE(readBack<BasketHeader>(imageOf(header)), header);
    }

    // The product's 35 fields in their documented order and widths, written here field by field.
    void productKeepsItsThirtyFiveFieldsInOrder()
    {
        // The id 9000000001 does not fit in 32 bits, so a product number narrowed anywhere on the
        // way through the stream would come back changed.
        const Product p = fullProduct(9000000001LL);
        // The expected bytes are built without the record's own operators. If writing and reading
        // both had the same two fields swapped, a round trip would still succeed; comparing with
        // this independent image would not.
        const QByteArray expected = image([&](QDataStream &s) {
            s << qint64(9000000001LL) << QStringLiteral("Komposiit") << qint32(1) << 10.5f << qint32(2) << 12.5f << qint32(22)
              << 3.25f << QStringLiteral("t1") << QStringLiteral("t2") << QStringLiteral("DE01") << QStringLiteral("Täidised")
              << QStringLiteral("Dentalis") << QStringLiteral("10") << QStringLiteral("5")
              << QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")} << true << QDate(2027, 1, 31) << qint32(3)
              << QStringLiteral("+4..+8") << QStringLiteral("DE-1") << QDate(2026, 5, 1) << QStringLiteral("t3")
              << QStringLiteral("K1") << QStringLiteral("4740000000001") << QStringLiteral("https://example/p")
              << QStringLiteral("Info") << QStringLiteral("t4");
            // The special offers are a list, so they start with a 32-bit count, here 1, followed
            // by the fields of the single offer in their own order.
            s << quint32(1) << qint64(77) << QDate(2026, 1, 1) << QDate(2026, 2, 1) << QStringLiteral("3 = 2");
            s << true << qint32(4) << QStringLiteral("t5") << true << true << QStringLiteral("t6");
        });
        // Writing is checked against the hand-made image and reading starts from that same image,
        // so each direction is tested on its own.
        QCOMPARE(imageOf(p), expected);
        QCOMPARE(readBack<Product>(expected), p);
    }

    // Equality comes from the same field list as the stream: a change in any field, the last ones included, tells.
    void recordsDifferInAnyOfTheirFields()
    {
        const Product base = fullProduct(1);
        QCOMPARE(Product(base), base);
        QCOMPARE(readBack<Product>(imageOf(base)), base);
        // One change per entry, covering the first field, a float, two lists, a flag and the last
        // field. A field that the comparison skipped would leave its changed product equal to the
        // base.
        const QList<std::function<void(Product &)>> changes{
            [](Product &p) { p.setId(2); },
            [](Product &p) { p.setPrice(10.25f); },
            [](Product &p) { p.setPhotos({QStringLiteral("a.png")}); },
            [](Product &p) { p.setSpecialOffers({}); },
            [](Product &p) { p.setInStock(false); },
            [](Product &p) { p.setText6(QStringLiteral("t7")); },
        };
        for (const auto &change : changes) {
            Product other = base;
            change(other);
            QVERIFY(other != base);
            // The base must still equal a newly built product: a change made through the copy may
            // not reach the original, whatever the records share between copies.
            QCOMPARE(base, fullProduct(1));
        }
        // The same for the signed flag of a document. It takes part both in the comparison and in
        // the stream, so signing a document makes its header differ and the flag survives a round
        // trip.
        DocumentHeader header;
        header.setId(QStringLiteral("1"));
        DocumentHeader signedHeader = header;
        signedHeader.setSigned(true);
        QVERIFY(signedHeader != header);
        QCOMPARE(readBack<DocumentHeader>(imageOf(signedHeader)), signedHeader);
    }

    // Two record types, one layout on the wire: the ok flag, then the message. A field added to
    // one of them would make the images differ and this test fail.
    void submitAnswerAndGenericAnswerShareTheirImage()
    {
        BasketSubmitResponse submitted;
        submitted.setOk(true);
        submitted.setMessage(QStringLiteral("Tellimus 5"));
        Data::Cito::Response generic;
        generic.setOk(true);
        generic.setMessage(QStringLiteral("Tellimus 5"));
        QCOMPARE(imageOf(submitted), imageOf(generic));
    }

    // A QVariant with a user type is streamed with the type's name in front. The test writes a
    // client list under its full name, rewrites the bytes to the short name, and expects both to
    // give the same type and contents.
    void shortAndFullTypeNamesRead()
    {
        Client client;
        client.setId(1001);
        client.setName(QStringLiteral("ORVI LAB"));
        const QByteArray full = image([&](QDataStream &s) { s << QVariant::fromValue(ClientList{client}); });
        const QByteArray fullName("Data::Cito::ClientList");
        QVERIFY(full.contains(fullName));
        QByteArray bare = full;
        // The length in front of a type name counts its closing zero byte.
        // "Data::Cito::ClientList" has 22 characters, so 23, or 0x17; "ClientList" has 10, so 11,
        // or 0x0b. The zero byte itself is not part of the replaced piece and stays where it is.
        // Length and name have to be changed together, or the reader would lose its place.
        bare.replace(QByteArray::fromHex("00000017") + fullName, QByteArray::fromHex("0000000b") + QByteArray("ClientList"));
        // Both spellings must resolve to the one registered type id, since receivers take the
        // value out of the variant by type.
        for (const QByteArray &bytes : {full, bare}) {
            const QVariant value = readBack<QVariant>(bytes);
            QCOMPARE(value.userType(), qMetaTypeId<ClientList>());
            QCOMPARE(value.value<ClientList>().value(0).name(), QStringLiteral("ORVI LAB"));
        }
        // The bare "Response" is the supplier's; the link's envelope keeps only its full name.
        QCOMPARE(QMetaType::type("Response"), qMetaTypeId<Data::Cito::Response>());
        QCOMPARE(QByteArray(QMetaType::typeName(qMetaTypeId<Data::Response>())), QByteArray("Data::Response"));
        QCOMPARE(QMetaType::type("Data::Response"), qMetaTypeId<Data::Response>());
    }

    // Contrasts the two kinds of list when the bytes end too early: a product page keeps the
    // records that were read whole, a plain list comes back empty.
    void cutStreamKeepsEarlierPageRecordsButEmptiesAPlainList()
    {
        Data::Cito::ProductList page{fullProduct(1), fullProduct(2), fullProduct(3)};
        page.setOffset(40);
        page.setTotal(93);
        const QByteArray bytes = imageOf(page);
        // The last 20 bytes belong to the third product, so two products remain readable. Offset
        // and total are still 40 and 93 after the cut, because they stand in front of the records.
        const QByteArray cut = bytes.left(bytes.size() - 20);
        QDataStream::Status status = QDataStream::Ok;
        const Data::Cito::ProductList read = readBack<Data::Cito::ProductList>(cut, &status);
        // The status must report the cut although the list is not empty; a caller that looked at
        // the size alone would take two products for the complete page.
        QVERIFY(status != QDataStream::Ok);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(1).id(), qint64(2));
        QCOMPARE(read.offset(), 40);
        QCOMPARE(read.total(), 93);
        Data::Cito::ProductList empty;
        // An empty page is three 32-bit zeros: offset, total and record count are there even when
        // no product is.
        QCOMPARE(imageOf(empty), QByteArray::fromHex("00000000" "00000000" "00000000"));

        // A plain list has no page header. Cutting three bytes out of the last line loses both
        // lines, so a damaged basket is not taken for a shorter one.
        const BasketItemList lines{line(QStringLiteral("1"), 1, QStringLiteral("A"), 1), line(QStringLiteral("2"), 2, QStringLiteral("B"), 2)};
        const QByteArray plain = imageOf(lines);
        QCOMPARE(readBack<BasketItemList>(plain).size(), 2);
        QVERIFY(readBack<BasketItemList>(plain.left(plain.size() - 3)).isEmpty());
    }

    // The row "M" is shorter than the prefix and must give false without reading past the end of
    // the id. "mmkk" shows that letter case counts.
    void mmPrefixIsCaseSensitive_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("mm");
        QTest::newRow("MMKK") << QStringLiteral("MMKK") << true;
        QTest::newRow("mmkk") << QStringLiteral("mmkk") << false;
        QTest::newRow("M") << QStringLiteral("M") << false;
        QTest::newRow("DE01") << QStringLiteral("DE01") << false;
    }
    void mmPrefixIsCaseSensitive()
    {
        QFETCH(QString, id);
        QFETCH(bool, mm);
        ProductGroup group;
        group.setId(id);
        QCOMPARE(group.hasMmPrefix(), mm);
    }

    // ---- the context ----

    void contextNamesItsClinicOverTheCallersValue()
    {
        // The context is created for clinic 5 while the caller puts 99 into the same parameter.
        // The request the server receives must carry 5: the context writes its own clinic over
        // whatever the caller set. It sends no user name, which is the transient context's way of
        // naming the account.
        OrderingFixture f;
        QVERIFY(f.signedIn());
        f.scriptRecord(Data::CitoClientType, Client());
        CitoContext context(5);
        Data::Request request(Data::CitoClientType);
        request.setParameter(QStringLiteral("ctx[clinic_id]"), 99);
        resultOf(context.send(request));
        const Data::Request sent = f.requests(Data::CitoClientType).value(0);
        QCOMPARE(sent.parameter(QStringLiteral("ctx[clinic_id]")).toInt(), 5);
        QVERIFY(!sent.parameter(QStringLiteral("ctx[username]")).isValid());
    }

    void transientContextSendsOnlyWithAUser()
    {
        // The context starts without a user. A send then ends in cancellation and not in an
        // answer, so the then() callback may not run and no request may reach the server.
        OrderingFixture f;
        QVERIFY(f.signedIn());
        f.scriptRecord(Data::CitoClientListType, ClientList());
        CitoTransientContext context;
        bool canceled = false;
        bool ran = false;
        context.send(Data::Request(Data::CitoClientListType))
            .then([&](const Data::Response &) { ran = true; })
            .onCanceled([&] { canceled = true; });
        // The cancellation may be delivered through the event loop, so it is waited for and not
        // checked at once.
        QTRY_VERIFY(canceled);

        // Setting the same user and number twice resets once: the second call changes nothing.
        // Changing just the number from 5 to 6 at the end counts as a new user and resets again.
        QSignalSpy resets(&context, &CitoContext::resetRequested);
        context.setUser(QStringLiteral("x"), 5);
        context.setUser(QStringLiteral("x"), 5);
        QCOMPARE(resets.size(), 1);
        resultOf(context.send(Data::Request(Data::CitoClientListType)));
        QVERIFY(!ran);
        const QList<Data::Request> sent = f.requests(Data::CitoClientListType);
        // A single request reached the server, the one sent after a user was set; the cancelled
        // one left no trace. It names the user and asks for a flush, and has no clinic number.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().parameter(QStringLiteral("ctx[flush]")), QVariant(true));
        QCOMPARE(sent.first().parameter(QStringLiteral("ctx[username]")).toString(), QStringLiteral("x"));
        QVERIFY(!sent.first().parameter(QStringLiteral("ctx[clinic_id]")).isValid());
        context.setUser(QStringLiteral("x"), 6);
        QCOMPARE(resets.size(), 2);
    }

    void statusFollowsTheSupplierMarker()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        QSignalSpy changes(&context, &CitoContext::statusChanged);
        // The third argument puts the supplier's error marker on the answer. Two such answers in a
        // row announce the status once, as the second one does not change it.
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader(), true);
        resultOf(context.send(Data::Request(Data::CitoBasketHeaderType)));
        resultOf(context.send(Data::Request(Data::CitoBasketHeaderType)));
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).value<CitoContext::Status>(), CitoContext::UpstreamError);
        QCOMPARE(context.status(), CitoContext::UpstreamError);

        // A failed answer carries no marker: the service counts as reachable again.
        f.script(Data::CitoBasketHeaderType, [](const Data::Request &request) { return withData(request, QVariant(), 3); });
        resultOf(context.send(Data::Request(Data::CitoBasketHeaderType)));
        QTRY_COMPARE(changes.size(), 2);
        QCOMPARE(changes.at(1).at(0).value<CitoContext::Status>(), CitoContext::Online);

        // Marker on again, then off again: together with the two changes above this makes four
        // announcements, one for each real change and none for a repeated state.
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader(), true);
        resultOf(context.send(Data::Request(Data::CitoBasketHeaderType)));
        QTRY_COMPARE(changes.size(), 3);
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        resultOf(context.send(Data::Request(Data::CitoBasketHeaderType)));
        QTRY_COMPARE(changes.size(), 4);
        QCOMPARE(context.status(), CitoContext::Online);
    }

    // Follows the steps of a reset in order. The context is first driven into the error status, so
    // that going back online is visible as an event, and a group and a document header are cached
    // to see which of the two survives.
    void resetGoesOnlineAnnouncesAndAsksForTheClientKeepingGroups()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader(), true);
        resultOf(context.send(Data::Request(Data::CitoBasketHeaderType)));
        QTRY_COMPARE(context.status(), CitoContext::UpstreamError);
        ProductGroup group;
        group.setId(QStringLiteral("DE01"));
        // Puts a group and then a document straight into the cache, without a request. After the
        // reset the group must still be found, and the document must not.
        context.cacheProductGroup(group);
        DocumentHeader header;
        header.setId(QStringLiteral("D1"));
        context.cacheDocumentHeader(header);

        Client client;
        client.setId(1001);
        f.scriptRecord(Data::CitoClientType, client);
        QStringList events;
        connect(&context, &CitoContext::statusChanged, this, [&](CitoContext::Status s) {
            events << QStringLiteral("status %1").arg(int(s));
        });
        connect(&context, &CitoContext::resetRequested, this, [&] {
            events << QStringLiteral("reset");
            // Notes how many client requests the server has seen at the moment the reset is
            // announced. The expected 0 means that listeners drop their old data before the new
            // client is asked for, so an answer cannot arrive in front of the reset.
            events << QStringLiteral("160 sent before: %1").arg(f.requests(Data::CitoClientType).size());
        });
        context.reset();
        // The status change comes first, then the reset signal. A listener that starts loading on
        // the reset therefore already sees the context online.
        QCOMPARE(events, (QStringList{QStringLiteral("status 0"), QStringLiteral("reset"), QStringLiteral("160 sent before: 0")}));
        QVERIFY(f.waitForRequests(Data::CitoClientType, 1));
        QTRY_COMPARE(context.currentClient().id(), 1001);
        QCOMPARE(resultOf(context.productGroup(QStringLiteral("DE01"))).id(), QStringLiteral("DE01"));
        // The document is gone after the reset, so an empty header comes back, while the group
        // above was answered from the cache.
        QVERIFY(resultOf(context.documentHeader(QStringLiteral("D1"))).id().isEmpty());

        // A known client is not asked for again.
        QCOMPARE(resultOf(context.client()).id(), 1001);
        // Still one client request in total: client() was answered with the number the context
        // already had.
        QCOMPARE(f.requests(Data::CitoClientType).size(), 1);
    }

    void oneProductRequestServesBothCallersAndFailuresAreNotCached()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        // With failing answers the product comes back with id 0, and asking a second time sends a
        // second request. Caching the failure would make a short disturbance last as long as the
        // context.
        f.script(Data::CitoProductType, [](const Data::Request &request) { return withData(request, QVariant(), 3); });
        QCOMPARE(resultOf(context.product(42)).id(), qint64(0));
        resultOf(context.product(42));
        QCOMPARE(f.requests(Data::CitoProductType).size(), 2);

        f.scriptRecord(Data::CitoProductType, fullProduct(42));
        // Both calls are made before an answer can be handled. The second joins the request of the
        // first, so the total rises from 2 to 3 and not to 4, and both futures give the same
        // product.
        const Future<Product> first = context.product(42);
        const Future<Product> second = context.product(42);
        QCOMPARE(resultOf(first).name(), QStringLiteral("Komposiit"));
        QCOMPARE(resultOf(second), resultOf(first));
        QCOMPARE(f.requests(Data::CitoProductType).size(), 3);
        QCOMPARE(f.requests(Data::CitoProductType).last().parameter(QStringLiteral("id")).toLongLong(), qint64(42));
        const Future<Product> third = context.product(42);
        // From the cache the future is finished when it is returned; no event loop has to run in
        // between.
        QVERIFY(third.isFinished());
        QCOMPARE(f.requests(Data::CitoProductType).size(), 3);
    }

    // An invalid variant or an empty text means that the setting is left out. The first row
    // therefore shows that a missing switch counts as on, and the second that a server-wide user
    // name is enough when the clinic has none. A client number of 0, a missing one, or a text that
    // is no number turns ordering off.
    void enabledNeedsTheSwitchAClientNumberAndAUsername_data()
    {
        QTest::addColumn<QVariant>("enabled");
        QTest::addColumn<QVariant>("clientId");
        QTest::addColumn<QString>("clinicUser");
        QTest::addColumn<QString>("firmUser");
        QTest::addColumn<bool>("expected");
        QTest::newRow("set up") << QVariant() << QVariant(1001) << "kesklinn" << "" << true;
        QTest::newRow("firm username") << QVariant() << QVariant(1001) << "" << "tartu" << true;
        QTest::newRow("no username") << QVariant() << QVariant(1001) << "" << "" << false;
        QTest::newRow("client 0") << QVariant() << QVariant("0") << "kesklinn" << "tartu" << false;
        QTest::newRow("no client") << QVariant() << QVariant() << "kesklinn" << "tartu" << false;
        QTest::newRow("not a number") << QVariant() << QVariant("abc") << "kesklinn" << "tartu" << false;
        QTest::newRow("switched off") << QVariant(false) << QVariant(1001) << "kesklinn" << "tartu" << false;
    }
    void enabledNeedsTheSwitchAClientNumberAndAUsername()
    {
        QFETCH(QVariant, enabled);
        QFETCH(QVariant, clientId);
        QFETCH(QString, clinicUser);
        QFETCH(QString, firmUser);
        QFETCH(bool, expected);
        CacheDatabase cache;
        FakeHost host;
        Socket socket(&host);
        // A value is stored just when the row has one, so "not set" is tested and not "set to
        // empty".
        if (enabled.isValid())
            host.serverValues.insert("Cito/enabled", enabled);
        if (!firmUser.isEmpty())
            host.serverValues.insert("Cito/username", firmUser);
        QVariantMap parameters;
        if (clientId.isValid())
            parameters.insert(QStringLiteral("Cito/clientId"), clientId);
        if (!clinicUser.isEmpty())
            parameters.insert(QStringLiteral("Cito/username"), clinicUser);
        // The parameters belong to clinic 2, the one the context is made for. Clinic 1 has none,
        // so its values cannot be what makes the result true.
        OrderingFixture::setClinics({OrderingFixture::clinic(1, {}), OrderingFixture::clinic(2, parameters)});
        QCOMPARE(CitoContext(2).isEnabled(), expected);
    }

    void settingsHandOutOneContextPerClinic()
    {
        FakeHost host;
        Socket socket(&host);
        host.currentClinic.setId(3);
        CitoSettings *settings = CitoSettings::instance();
        // Clinic 0 stands for the current clinic, set to 3 above, and gives the very same context
        // object as asking for 3.
        QCOMPARE(settings->context(3), settings->context(0));
        QCOMPARE(settings->context(3)->clinicId(), 3);
        QVERIFY(settings->context(2) != settings->context(3));
        // Each call makes a new transient context that belongs to the caller, hence the unique
        // pointers. The contexts per clinic above stay with the settings object and are not
        // deleted here.
        std::unique_ptr<CitoTransientContext> a(settings->createTransientContext());
        std::unique_ptr<CitoTransientContext> b(settings->createTransientContext());
        QVERIFY(a.get() != b.get());
        QVERIFY(settings->minimumOrderText().isEmpty());
        QCOMPARE(settings->minimumOrderSum(), 0.0);
        QVERIFY(!settings->minimumOrderEnforced());
        settings->setMinimumOrder(QStringLiteral("Vähemalt 50 EUR"), 50, true);
        QCOMPARE(settings->minimumOrderSum(), 50.0);
        // The switch is on as long as the server's settings do not turn it off, and it is read at
        // each call: after the value is inserted the same call answers false.
        QVERIFY(CitoSettings::isEnabled());
        host.serverValues.insert("Cito/enabled", false);
        QVERIFY(!CitoSettings::isEnabled());
    }

    // ---- basket manager ----

    void emptyingAnnouncesEmptiedBeforeTheHeader()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        BasketEmptyResponse emptied;
        emptied.setMessage(QStringLiteral("Ostukorv tühjendatud"));
        f.scriptRecord(Data::CitoBasketType, emptied);
        // Both signals write into one list, so the test sees their order and not just that each
        // was sent. Views clear their lines on "emptied" before the new totals arrive.
        QStringList events;
        connect(context.basketManager(), &CitoBasketManager::emptied, this, [&] { events << QStringLiteral("emptied"); });
        connect(context.basketManager(), &CitoBasketManager::headerChanged, this,
                [&](const BasketHeader &h) { events << QStringLiteral("header %1").arg(h.itemCount()); });
        QCOMPARE(resultOf(context.basketManager()->emptyBasket()).message(), QStringLiteral("Ostukorv tühjendatud"));
        QTRY_COMPARE(events, (QStringList{QStringLiteral("emptied"), QStringLiteral("header 0")}));
        const Data::Request sent = f.requests(Data::CitoBasketType).value(0);
        QCOMPARE(sent.action(), 7);
    }

    // The first row's client name, in capitals, sends the mail to the test address and the same
    // name in small letters goes to the order address, so letter case counts. Answers go to the
    // company's e-mail, or to the sender's address when there is none. A client without a name is
    // called by its number, 1234.
    void submittedOrderMailsTheSupplier_data()
    {
        QTest::addColumn<QString>("clientName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("companyEmail");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("sendTo");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<QString>("text");
        // The mail's table of products uses CR LF between its lines and has none after the last. A
        // customer's comment goes in front of it, set off by an empty line.
        const QString lines = QStringLiteral("Toode - Kogus\r\nKomposiit - 3\r\nKindad - 10");
        QTest::newRow("test account with a comment")
            << "ORVI LAB" << "Tuua hommikul" << QByteArray("firma@demo.example")
            << "Kliinik ORVI LAB kinnitas tellimuse Zuvelo keskkonnas" << "test@cito.example" << "firma@demo.example"
            << QStringLiteral("Kliendi kommentaar:\r\nTuua hommikul\r\n\r\n") + lines;
        QTest::newRow("lower-case name, no e-mail")
            << "orvi lab" << "" << QByteArray() << "Kliinik orvi lab kinnitas tellimuse Zuvelo keskkonnas"
            << "order@cito.example" << "sender@zuvelo.example" << lines;
        QTest::newRow("nameless client") << "" << "" << QByteArray() << "Kliinik 1234 kinnitas tellimuse Zuvelo keskkonnas"
                                         << "order@cito.example" << "sender@zuvelo.example" << lines;
    }
    void submittedOrderMailsTheSupplier()
    {
        QFETCH(QString, clientName);
        QFETCH(QString, message);
        QFETCH(QByteArray, companyEmail);
        QFETCH(QString, subject);
        QFETCH(QString, sendTo);
        QFETCH(QString, replyTo);
        QFETCH(QString, text);
        OrderingFixture f;
        QVERIFY(f.signedIn());
        // The addresses come from the server's settings. The company's e-mail is put on clinic 1
        // although the order is placed for clinic 2, so the reply address is taken from the first
        // clinic and not from the ordering one.
        f.link.host.serverValues.insert("Cito/orderEmail", QStringLiteral("order@cito.example"));
        f.link.host.serverValues.insert("Cito/testOrderEmail", QStringLiteral("test@cito.example"));
        f.link.host.serverValues.insert("Cito/senderEmail", QStringLiteral("sender@zuvelo.example"));
        OrderingFixture::setClinics({OrderingFixture::clinic(1, {}, companyEmail), OrderingFixture::clinic(2, {})});
        CitoContext context(2);
        Client client;
        client.setId(1234);
        client.setName(clientName);
        f.scriptRecord(Data::CitoClientType, client);
        // The client has to be known before the order is submitted: the mail's subject needs its
        // name or number, and the choice of the address its name.
        QTRY_COMPARE(resultOf(context.client()).id(), 1234);
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList{line(QStringLiteral("1"), 11, QStringLiteral("Komposiit"), 3),
                                                                     line(QStringLiteral("2"), 12, QStringLiteral("Kindad"), 10)});
        // Submitting leads to further requests, for the totals, the day's documents and the
        // products. Each gets an answer here, so that none of them stays open while the mail is
        // being checked.
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        f.scriptRecord(Data::CitoPickOrderHeaderListType, DocumentHeaderList());
        f.scriptRecord(Data::CitoProductType, Product());
        context.basketItemsModel()->reload();
        // The mail lists the lines the model holds, so the basket must have arrived before
        // submit() is called.
        QTRY_COMPARE(context.basketItemsModel()->rowCount(), 2);
        BasketSubmitResponse ok;
        ok.setOk(true);
        f.scriptRecord(Data::CitoBasketConfirmType, ok);
        QSignalSpy confirmed(context.basketManager(), &CitoBasketManager::confirmed);
        QVERIFY(resultOf(context.basketManager()->submit(message)).ok());
        QTRY_COMPARE(confirmed.size(), 1);
        QCOMPARE(f.requests(Data::CitoBasketConfirmType).value(0).parameter(QStringLiteral("userMessage")).toString(), message);
        QVERIFY(f.waitForRequests(Data::SMSSendType, 1));
        // The mail travels as a message record in the "data" parameter of a send request, with the
        // reply address beside it as a parameter of its own.
        const Data::SMS mail = f.requests(Data::SMSSendType).first().parameter(QStringLiteral("data")).value<Data::SMS>();
        QCOMPARE(mail.subject(), subject);
        QCOMPARE(QString::fromUtf8(mail.sendTo()), sendTo);
        QCOMPARE(QString::fromUtf8(mail.from()), QStringLiteral("sender@zuvelo.example"));
        QCOMPARE(f.requests(Data::SMSSendType).first().parameter(QStringLiteral("replyTo")).toString(), replyTo);
        QCOMPARE(mail.text(), text);
        QVERIFY(!mail.text().endsWith(QLatin1String("\r\n")));
        QCOMPARE(mail.type(), 1);
        QCOMPARE(mail.result(), 100);
        // The documents of the day are looked at with date values.
        QVERIFY(f.waitForRequests(Data::CitoPickOrderHeaderListType, 1));
        QCOMPARE(f.requests(Data::CitoPickOrderHeaderListType).first().parameter(QStringLiteral("from")).userType(),
                 int(QMetaType::QDate));
    }

    // Places an order of five products, of which one may become a clinic material. The five stand
    // for the cases in the comment further down; the expected result is one save, for the code
    // NEW-1.
    void orderMakesMaterialsOnlyForNewProductsOfServiceGroups()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        OrderingFixture::setClinics({OrderingFixture::clinic(1, {}), OrderingFixture::clinic(2, {})});
        OrderingFixture::codeTableVisitTypes();
        // The same columns as the clinic's material tables, filled with one known code. The table
        // is declared only if it does not exist yet.
        CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS Materials (`id` INTEGER, `code` VARCHAR(255), "
                                           "`description` VARCHAR(64), `alias` VARCHAR(64), `rate` CHAR(8), `unit` CHAR(5), "
                                           "`isCito` INTEGER NOT NULL)"));
        CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS Materials_byVisitType (`visitType` UTINYINT(1), `code` VARCHAR(255))"));
        CacheDatabase::exec(QStringLiteral("INSERT INTO Materials VALUES (1, 'KNOWN', 'Olemas', '', '1', 'tk', 1)"));
        // Created after the tables are filled, so that its material list starts with the known
        // material. The list ends with two rows: that one and the new one.
        Model models;
        CitoContext context(2);
        // Puts a group with the given service codes directly into the context's cache. Group XX01
        // is left out on purpose: its product must not lead to a material.
        auto group = [&](const QString &id, const QStringList &codes) {
            ProductGroup g;
            g.setId(id);
            ProductServiceGroupList services;
            for (const QString &code : codes) {
                ProductServiceGroup s;
                s.setCode(code);
                services.append(s);
            }
            g.setServiceGroups(services);
            context.cacheProductGroup(g);
        };
        group(QStringLiteral("DE01"), {QStringLiteral("1"), QStringLiteral("2")});
        group(QStringLiteral("DE09"), {});
        // This group has a service code just as DE01 does, so when its product is passed over, the
        // reason is the MM prefix of the group and not missing services.
        group(QStringLiteral("MMKK01"), {QStringLiteral("1")});
        auto product = [](qint64 id, const QString &groupId, const QString &code) {
            Product p;
            p.setId(id);
            p.setName(QStringLiteral("Toode %1").arg(id));
            p.setGroupId(groupId);
            p.setCode(code);
            return p;
        };
        // New in a service group; known code; group without service groups; "MM" group; uncached group.
        const QList<Product> products{product(1, QStringLiteral("DE01"), QStringLiteral("NEW-1")),
                                      product(2, QStringLiteral("DE01"), QStringLiteral("KNOWN")),
                                      product(3, QStringLiteral("DE09"), QStringLiteral("NEW-3")),
                                      product(4, QStringLiteral("MMKK01"), QStringLiteral("NEW-4")),
                                      product(5, QStringLiteral("XX01"), QStringLiteral("NEW-5"))};
        f.script(Data::CitoProductType, [products](const Data::Request &request) {
            // Ids 1 to 5 sit at positions 0 to 4. An id outside the list would give a default
            // product, as value() does not fail on a wrong position.
            const qint64 id = request.parameter(QStringLiteral("id")).toLongLong();
            return withData(request, QVariant::fromValue(products.value(int(id) - 1)));
        });
        // Plays the server that stores a new material: it returns what was sent, with the id 900.
        // The test later finds 900 in the list, so the stored answer is kept and not the material
        // that was sent.
        f.script(Data::MaterialType, [](const Data::Request &request) {
            Data::Material stored = request.parameter(QStringLiteral("data")).value<Data::Material>();
            stored.setId(900);
            return withData(request, QVariant::fromValue(stored));
        });
        BasketItemList lines;
        for (int id = 1; id <= 5; ++id)
            lines.append(line(QString::number(id), id, QStringLiteral("Toode %1").arg(id), 1));
        f.scriptRecord(Data::CitoBasketItemListType, lines);
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        f.scriptRecord(Data::CitoPickOrderHeaderListType, DocumentHeaderList());
        context.basketItemsModel()->reload();
        QTRY_COMPARE(context.basketItemsModel()->rowCount(), 5);
        BasketSubmitResponse ok;
        ok.setOk(true);
        f.scriptRecord(Data::CitoBasketConfirmType, ok);
        QSignalSpy created(context.basketManager(), &CitoBasketManager::materialsCreated);
        context.basketManager()->submit(QString());
        // The signal comes after the saves have been answered, so the requests can be counted once
        // it has arrived.
        QTRY_COMPARE(created.size(), 1);
        const QList<Data::Request> saves = f.requests(Data::MaterialType);
        QCOMPARE(saves.size(), 1);
        const Data::Material made = saves.first().parameter(QStringLiteral("data")).value<Data::Material>();
        QCOMPARE(made.code(), QByteArray("NEW-1"));
        QCOMPARE(made.description(), QStringLiteral("Toode 1"));
        QVERIFY(made.cito());
        // The service codes 1 and 2 of the group turn into the visit types 3, 4 and 6 through the
        // code table; the new material is linked to all three.
        QCOMPARE(made.workTypes(), (QSet<quint8>{3, 4, 6}));
        QCOMPARE(saves.first().action(), 8);
        QTRY_COMPARE(models.materialModel()->materialByCode("NEW-1").id(), 900u);
        // One row was there and one was added. The products passed over left nothing in the list.
        QCOMPARE(models.materialModel()->rowCount(), 2);
    }

    void refusedOrderRunsNoFollowUp()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList{line(QStringLiteral("1"), 11, QStringLiteral("A"), 1)});
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        // The reload asks for the header too. That announcement is waited for and cleared, so a
        // later one could come only from the submit.
        QSignalSpy headers(context.basketManager(), &CitoBasketManager::headerChanged);
        context.basketItemsModel()->reload();
        QTRY_COMPARE(context.basketItemsModel()->rowCount(), 1);
        QTRY_COMPARE(headers.size(), 1);
        headers.clear();
        // The ok flag is left at its default of false; the message is the supplier's reason and
        // must reach the caller unchanged.
        BasketSubmitResponse refused;
        refused.setMessage(QStringLiteral("Ostukorv on tühi"));
        f.scriptRecord(Data::CitoBasketConfirmType, refused);
        QSignalSpy confirmed(context.basketManager(), &CitoBasketManager::confirmed);
        QCOMPARE(resultOf(context.basketManager()->submit(QString())).message(), QStringLiteral("Ostukorv on tühi"));
        // A later request proves that nothing else went out in between.
        f.scriptRecord(Data::CitoClientType, Client());
        resultOf(context.send(Data::Request(Data::CitoClientType)));
        // None of the steps that follow an accepted order may happen: no confirmation, no new
        // totals, no lookup of the day's documents, no mail and no product request. The line stays
        // in the basket.
        QCOMPARE(confirmed.size(), 0);
        QCOMPARE(headers.size(), 0);
        QCOMPARE(context.basketItemsModel()->rowCount(), 1);
        QCOMPARE(f.requests(Data::CitoPickOrderHeaderListType).size(), 0);
        QCOMPARE(f.requests(Data::SMSSendType).size(), 0);
        QCOMPARE(f.requests(Data::CitoProductType).size(), 0);
    }

    void unsignedDocumentsOfTheDayAreAnnounced()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        // Three documents: one with a PDF and signed, one with a PDF and not signed, one without a
        // PDF. Just the second has something left to sign, so its id alone is announced.
        DocumentHeader signedOrder, toSign, plain;
        signedOrder.setId(QStringLiteral("1"));
        signedOrder.setPdfContent("%PDF");
        signedOrder.setSigned(true);
        toSign.setId(QStringLiteral("2"));
        toSign.setPdfContent("%PDF");
        plain.setId(QStringLiteral("3"));
        f.scriptRecord(Data::CitoPickOrderHeaderListType, DocumentHeaderList{signedOrder, toSign, plain});
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList());
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        BasketSubmitResponse ok;
        ok.setOk(true);
        f.scriptRecord(Data::CitoBasketConfirmType, ok);
        QSignalSpy documents(context.basketManager(), &CitoBasketManager::unsignedDocuments);
        context.basketManager()->submit(QString());
        QTRY_COMPARE(documents.size(), 1);
        QCOMPARE(documents.first().first().toStringList(), QStringList{QStringLiteral("2")});
        // The document without a PDF is found too, although it was not announced: the lookup puts
        // the headers it receives into the context's cache.
        QCOMPARE(resultOf(context.documentHeader(QStringLiteral("3"))).id(), QStringLiteral("3"));
    }

    // ---- back orders ----

    void backOrderCommandsCarryTheirWidths()
    {
        // Checks what the back-order commands put on the wire and which signals follow from their
        // answers.
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        Data::Cito::Response ok;
        ok.setOk(true);
        f.scriptRecord(Data::CitoBackOrderType, ok);
        QSignalSpy changed(context.backOrderManager(), &CitoBackOrderManager::productQuantityChanged);
        // The product number is larger than 32 bits and has to arrive whole, in the request as
        // well as in the signal.
        QVERIFY(resultOf(context.backOrderManager()->addBackOrder(9000000001LL, 18)).ok());
        QVERIFY(resultOf(context.backOrderManager()->removeBackOrder(7)).ok());
        QTRY_COMPARE(changed.size(), 2);
        // Compared as a set, since the order of the two announcements does not matter here.
        QCOMPARE((QSet<qlonglong>{changed.at(0).at(0).toLongLong(), changed.at(1).at(0).toLongLong()}),
                 (QSet<qlonglong>{9000000001LL, 7}));
        const QList<Data::Request> sent = f.requests(Data::CitoBackOrderType);
        QCOMPARE(sent.at(0).action(), 8);
        QCOMPARE(sent.at(0).parameter(QStringLiteral("productId")).userType(), int(QMetaType::LongLong));
        QCOMPARE(sent.at(0).parameter(QStringLiteral("quantity")), QVariant(int(18)));
        QCOMPARE(sent.at(1).action(), 7);
        // Removing a back order gives no quantity of its own to the caller: the request carries
        // 100000000, so that whatever was ordered is covered.
        QCOMPARE(sent.at(1).parameter(QStringLiteral("quantity")), QVariant(100000000.0));

        // A refused command announces nothing: the count of change signals, checked after the
        // fill, is still 2.
        f.scriptRecord(Data::CitoBackOrderType, Data::Cito::Response());
        QVERIFY(!resultOf(context.backOrderManager()->addBackOrder(7, 1)).ok());
        BasketOrderFillResponse filled;
        filled.setOk(true);
        BasketMessage note;
        note.setProduct(QStringLiteral("Kindad"));
        filled.setMessages({note});
        f.scriptRecord(Data::CitoBasketFromBackOrderType, filled);
        QCOMPARE(resultOf(context.backOrderManager()->fillBasket()).messages().size(), 1);
        QCOMPARE(f.requests(Data::CitoBasketFromBackOrderType).first().action(), 0);
        QCOMPARE(changed.size(), 2);

        // The count is announced each time it is set, even with the same value, so two calls give
        // two signals. The in-stock news is sent for true and kept back for false.
        QSignalSpy counts(context.backOrderManager(), &CitoBackOrderManager::ordersCountChanged);
        QSignalSpy inStock(context.backOrderManager(), &CitoBackOrderManager::backorderInStock);
        context.backOrderManager()->setOrdersCount(2);
        context.backOrderManager()->setOrdersCount(2);
        context.backOrderManager()->reportInStock(false);
        context.backOrderManager()->reportInStock(true);
        QCOMPARE(counts.size(), 2);
        QCOMPARE(inStock.size(), 1);
    }

    // ---- basket items ----

    // Amounts with VAT are rounded on the decimals the supplier sent, half a cent away from zero.
    void amountsWithVat_data()
    {
        // 10.25 with 22 % VAT is 12.505, which rounds up to 12.51. The float nearest to 2.675 lies
        // slightly below it and would round to 2.67 if taken as it is; the expected 2.68 shows
        // that the decimal is restored first.
        QTest::addColumn<float>("price");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("vat");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half a cent up") << 10.25f << 1 << 22 << "12.51";
        QTest::newRow("whole") << 10.0f << 3 << 20 << "36.00";
        QTest::newRow("tenths") << 0.1f << 3 << 0 << "0.30";
        QTest::newRow("a float below its decimal") << 2.675f << 1 << 0 << "2.68";
        QTest::newRow("nothing") << 0.0f << 4 << 22 << "0.00";
    }
    void amountsWithVat()
    {
        QFETCH(float, price);
        QFETCH(int, quantity);
        QFETCH(int, vat);
        QFETCH(QString, shown);
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        // The same price is given to a basket line and to a catalogue product, so both models can
        // be held to the same rounding.
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList{line(QStringLiteral("b1"), 11, QStringLiteral("Bravo"), quantity, price, vat)});
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        Product product;
        product.setId(11);
        product.setPrice(price * float(quantity));
        product.setVatPercent(vat);
        ProductList page{product};
        page.setTotal(1);
        f.scriptRecord(Data::CitoProductListType, page);
        CitoBasketItemsModel *basket = context.basketItemsModel();
        basket->reload();
        QTRY_VERIFY(basket->isLoaded());
        QCOMPARE(basket->index(0, CitoBasketItemsModel::SumColumn).data().toString(), shown);
        // A product has a price and no quantity, so its cell can be compared with the line's sum
        // just for the rows with a quantity of 1.
        if (quantity == 1) {
            CitoProductsModel products(&context);
            products.fetchMore(QModelIndex());
            // Waits for a real product in the first row; while the page loads that row is a
            // placeholder, which has no record.
            QTRY_VERIFY(products.index(0, 0).data(Qt::UserRole).isValid());
            QCOMPARE(products.index(0, CitoProductsModel::PriceColumn).data().toString(), shown);
        }
    }

    // Goes through the life of the basket list: loading once, showing its cells, taking a change
    // answer with changed, new and removed lines, and refusing changes without touching the rows.
    void basketItemsMirrorTheSupplierBasket()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        CitoBasketItemsModel *model = context.basketItemsModel();
        BasketItem offer = line(QStringLiteral("b1"), 11, QStringLiteral("Bravo"), 3, 10.0f, 20);
        // This flag gives the line its light blue background; the second line has it unset and
        // gets none.
        offer.setFlag2(true);
        offer.setDiscountPercent(12.5f);
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList{offer, line(QStringLiteral("d1"), 13, QStringLiteral("Delta"), 1)});
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        QVERIFY(model->canFetchMore(QModelIndex()));
        // The tester fetches as a view does; a second fetch within the wait sends nothing.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The request is already on its way, so the model offers nothing to fetch. Without this
        // guard a view, which asks again on each layout, would send a request each time.
        QVERIFY(!model->canFetchMore(QModelIndex()));
        model->fetchMore(QModelIndex());
        QTRY_COMPARE(model->rowCount(), 2);
        QCOMPARE(f.requests(Data::CitoBasketItemListType).size(), 1);
        QVERIFY(!model->canFetchMore(QModelIndex()));
        // 3 pieces at 10.00 with 20 % VAT make 36.00. The line's 12.5 % discount is shown in its
        // own column and does not lower the sum a second time; a discount of 0 is shown as an
        // empty cell.
        QCOMPARE(model->index(0, CitoBasketItemsModel::SumColumn).data().toString(), QStringLiteral("36.00"));
        QCOMPARE(model->index(0, CitoBasketItemsModel::DiscountColumn).data().toString(), QStringLiteral("12.50 %"));
        QCOMPARE(model->index(1, CitoBasketItemsModel::DiscountColumn).data().toString(), QString());
        QCOMPARE(model->index(0, CitoBasketItemsModel::PriceColumn).data().toString(), QStringLiteral("10.00"));
        QCOMPARE(model->index(0, 4).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#ADD8E6")));
        QVERIFY(!model->index(1, 4).data(Qt::BackgroundRole).isValid());
        QVERIFY(model->flags(model->index(0, CitoBasketItemsModel::QuantityColumn)) & Qt::ItemIsEditable);
        QVERIFY(!(model->flags(model->index(0, CitoBasketItemsModel::NameColumn)) & Qt::ItemIsEditable));
        QCOMPARE(model->productQuantity(11), 3);

        // A changed line keeps its row; a new one goes before the first name not less than its own.
        BasketItemChangeResponse change;
        change.setOk(true);
        // The list holds Bravo and Delta. Bravo keeps its row and takes the quantity 5, Charlie
        // goes before Delta, and Alfa before Bravo. Then Delta is removed, which leaves Alfa,
        // Bravo, Charlie. The removed id "zz" is not in the basket and is passed over.
        change.setItems({line(QStringLiteral("b1"), 11, QStringLiteral("Bravo"), 5), line(QStringLiteral("c1"), 12, QStringLiteral("Charlie"), 2),
                         line(QStringLiteral("a1"), 10, QStringLiteral("Alfa"), 1)});
        change.setRemovedIds({QStringLiteral("zz"), QStringLiteral("d1")});
        f.scriptRecord(Data::CitoBasketType, change);
        // setData() returns after the supplier has answered, so the rows can be checked straight
        // away without waiting.
        QVERIFY(model->setData(model->index(0, CitoBasketItemsModel::QuantityColumn), 5));
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("Alfa"));
        QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("Bravo"));
        QCOMPARE(model->index(1, 6).data().toInt(), 5);
        QCOMPARE(model->index(2, 2).data().toString(), QStringLiteral("Charlie"));
        const Data::Request changed = f.requests(Data::CitoBasketType).last();
        QCOMPARE(changed.action(), 6);
        // A line that exists is changed by its own id and carries no product number; the add
        // further down does the opposite. Sending both would leave open which line is meant.
        QCOMPARE(changed.parameter(QStringLiteral("basketItemId")).toString(), QStringLiteral("b1"));
        QCOMPARE(changed.parameter(QStringLiteral("quantity")), QVariant(int(5)));
        QVERIFY(!changed.parameter(QStringLiteral("productId")).isValid());

        // Product 99 has no line yet, so the same call becomes an add, with the product number and
        // a different action.
        model->setProductQuantity(99, 4);
        const Data::Request added = f.requests(Data::CitoBasketType).last();
        QCOMPARE(added.action(), 8);
        QCOMPARE(added.parameter(QStringLiteral("productId")).toLongLong(), qint64(99));
        QVERIFY(!added.parameter(QStringLiteral("basketItemId")).isValid());

        // A refusal changes nothing, even when it carries lines; a negative quantity is not sent.
        BasketItemChangeResponse refused;
        refused.setItems({line(QStringLiteral("e1"), 14, QStringLiteral("Echo"), 1)});
        f.scriptRecord(Data::CitoBasketType, refused);
        QVERIFY(!model->setData(model->index(0, 6), 7));
        QCOMPARE(model->rowCount(), 3);
        // The number of requests is remembered here because the next two attempts must fail inside
        // the model: one has a negative quantity, the other is made in a column that cannot be
        // edited.
        const int sent = f.requests(Data::CitoBasketType).size();
        QVERIFY(!model->setData(model->index(0, 6), -1));
        QVERIFY(!model->setData(model->index(0, 2), 7));
        QCOMPARE(f.requests(Data::CitoBasketType).size(), sent);
    }

    void onlyTheLatestBasketLoadIsApplied()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        CitoBasketItemsModel *model = context.basketItemsModel();
        f.script(Data::CitoBasketItemListType, [](const Data::Request &request) {
            // Counts the requests, so the first is answered with one line and the second with two.
            // The number of rows then tells which answer the model took.
            static int calls = 0;
            ++calls;
            BasketItemList lines;
            for (int i = 0; i < calls; ++i)
                lines.append(line(QString::number(i), i, QStringLiteral("L%1").arg(i), 1));
            return withData(request, QVariant::fromValue(lines));
        });
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        // Two loads without waiting in between. The first answer still arrives, but it belongs to
        // an outdated load and must be ignored, whichever of the two is handled last.
        model->reload();
        model->reload();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(f.waitForRequests(Data::CitoBasketItemListType, 2));
        QTRY_VERIFY(model->isLoaded());
        // Two rows are the second answer. One row would mean that the first one was applied over
        // it, three that both were added.
        QCOMPARE(model->rowCount(), 2);
    }

    // A basket that could not be read is no empty basket: a view asks for it again after the guard.
    void failedBasketLoadIsNotTakenForAnEmptyBasket()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        CitoBasketItemsModel *model = context.basketItemsModel();
        // Each request for the lines is answered as failed and without data. The model must stay
        // "not loaded", or the tab would show an empty basket that the supplier does not have.
        f.script(Data::CitoBasketItemListType, [](const Data::Request &request) { return withData(request, QVariant(), 3); });
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->reload();
        // The header is asked for once the answer has been handled.
        QVERIFY(f.waitForRequests(Data::CitoBasketHeaderType, 1));
        QVERIFY(!model->isLoaded());
        QCOMPARE(model->rowCount(), 0);
        QVERIFY2(!model->canFetchMore(QModelIndex()), "no second request within the guard");
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList{line(QStringLiteral("b1"), 11, QStringLiteral("Bravo"), 3)});
        // An explicit reload goes out at once, also within the guard that keeps views from asking
        // again.
        model->reload();
        QTRY_VERIFY(model->isLoaded());
        QCOMPARE(model->productQuantity(11), 3);
    }

    // A quantity typed in the catalogue while the basket is still unread waits for the basket: a
    // product already in it changes its line rather than getting a second one. A basket that
    // cannot be read gets no change at all.
    void aCatalogueChangeWaitsForTheUnreadBasket()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        CitoBasketItemsModel *basket = context.basketItemsModel();
        // The catalogue's model shows the basket's quantities and passes changes on to the basket
        // of the same context; it has no list of its own.
        CitoOrderProductsModel catalogue(&context, nullptr);
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList{line(QStringLiteral("b1"), 11, QStringLiteral("Bravo"), 3)});
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        BasketItemChangeResponse change;
        change.setOk(true);
        change.setItems({line(QStringLiteral("b1"), 11, QStringLiteral("Bravo"), 5)});
        f.scriptRecord(Data::CitoBasketType, change);
        // The server receives the request for the lines but keeps its answer back, so the basket
        // is certain to be unread when the change is made.
        f.link.server->run([](DevServer &server, Store &) { server.keepNextAnswer(Data::CitoBasketItemListType); });
        basket->reload();
        QVERIFY(f.waitForRequests(Data::CitoBasketItemListType, 1));
        // The basket's answer comes only once the change is waiting.
        QTimer release;
        // The change below waits for the basket before it returns, so nothing after it could
        // release the answer. The timer fires inside that wait, stops itself and lets the server
        // send what it kept.
        release.setInterval(5);
        QObject::connect(&release, &QTimer::timeout, [&f, &release] {
            release.stop();
            f.link.server->run([](DevServer &server, Store &) { server.sendKeptAnswers(); });
        });
        release.start();
        // Returns after two answers: first the basket's lines, then the change itself. Product 11
        // turns out to have the line b1, so the change names that line.
        catalogue.setBasketQuantity(11, 5);
        const QList<Data::Request> changes = f.requests(Data::CitoBasketType);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().action(), int(Data::ChangeAction));
        QCOMPARE(changes.first().parameter(QStringLiteral("basketItemId")).toString(), QStringLiteral("b1"));
        QVERIFY(!changes.first().parameter(QStringLiteral("productId")).isValid());
        QCOMPARE(basket->rowCount(), 1);
        QCOMPARE(basket->productQuantity(11), 5);

        // A second context whose basket cannot be read. The change is refused on the spot: the
        // number of change requests stays at 1, while the list was asked for once more, which
        // makes 2.
        CitoContext unread(2);
        f.script(Data::CitoBasketItemListType, [](const Data::Request &request) { return withData(request, QVariant(), 3); });
        QVERIFY(!unread.basketItemsModel()->setProductQuantity(11, 6).ok());
        QCOMPARE(f.requests(Data::CitoBasketType).size(), 1);
        QCOMPARE(f.requests(Data::CitoBasketItemListType).size(), 2);
    }

    // The supplier may have taken a change whose answer never came: the lines and totals are read again.
    void unansweredChangeReloadsLinesAndTotals()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList{line(QStringLiteral("b1"), 11, QStringLiteral("Bravo"), 3)});
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        // One complete load first, so that a second request for the lines and for the totals can
        // be told from the first.
        context.basketItemsModel()->reload();
        QTRY_COMPARE(context.basketItemsModel()->rowCount(), 1);
        QVERIFY(f.waitForRequests(Data::CitoBasketHeaderType, 1));
        // From here on the server takes the change and gives no answer, so the call below ends by
        // its own time limit and reports failure.
        f.link.server->run([](DevServer &server, Store &) { server.hold(Data::CitoBasketType); });
        const BasketItemChangeResponse answer = context.basketItemsModel()->setProductQuantity(11, 4);
        QVERIFY(!answer.ok());
        // Both the lines and the totals are asked for again. Reading just the lines would leave
        // the old sum beside them.
        QVERIFY(f.waitForRequests(Data::CitoBasketItemListType, 2));
        QVERIFY(f.waitForRequests(Data::CitoBasketHeaderType, 2));
        QTRY_COMPARE(context.basketItemsModel()->rowCount(), 1);
    }

    // ---- back orders ----

    void backOrdersDropFinishedLinesAndReportStock()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        // Stock status -1 stands for a finished back order, 0 for none in stock and 2 for in
        // stock, as the text table of the next test lists them. The list gets one of each.
        auto entry = [](const QString &id, int productId, int status) {
            BackOrderItem item;
            item.setId(id);
            item.setProductId(productId);
            item.setName(id);
            item.setStockStatus(status);
            item.setQuantity(4);
            item.setPrice(2.5f);
            return item;
        };
        BackOrderItem arriving = entry(QStringLiteral("b"), 12, 2);
        arriving.setArrivalDate(QDate(2025, 3, 3));
        arriving.setDiscountPercent(7.0f);
        f.scriptRecord(Data::CitoBackOrderItemListType,
                       BackOrderItemList{entry(QStringLiteral("a"), 11, -1), arriving, entry(QStringLiteral("c"), 13, 0)});
        CitoBackOrderItemsModel model(&context);
        model.setPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
        // Late enough that the placeholder is seen.
        f.link.server->run([](DevServer &server, Store &) { server.delay(Data::CitoBackOrderItemListType, 300); });
        // The spies are set before the load, because the count and the in-stock news go out while
        // the answer is being handled.
        QSignalSpy counts(context.backOrderManager(), &CitoBackOrderManager::ordersCountChanged);
        QSignalSpy inStock(context.backOrderManager(), &CitoBackOrderManager::backorderInStock);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.fetchMore(QModelIndex());
        // While it loads: one placeholder row, its name column the only one with a text.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("Andmete laadimine..."));
        QVERIFY(!model.index(0, 1).data().isValid());
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QTRY_VERIFY(model.isLoaded());
        // Three lines came and the finished one was dropped, so the first visible row is "b". The
        // count reported to the manager is 2 as well and leaves out the finished line.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("b"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("7.00 %"));
        QCOMPARE(model.index(0, 4).data().toString(), QStringLiteral("2.50"));
        QCOMPARE(model.index(0, 7).data().toString(), QStringLiteral("03.03.2025"));
        QCOMPARE(model.index(0, 6).data().toString(), QString());
        QCOMPARE(model.index(0, 8).data().toString(), QStringLiteral("laos"));
        QCOMPARE(model.index(1, 8).data().toString(), QStringLiteral("pole laos"));
        QCOMPARE(model.index(1, 0).data(Qt::UserRole).value<BackOrderItem>().productId(), 13);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.first().first().toInt(), 2);
        // One line has status 2, so the in-stock news is sent, once per load and not once per
        // line.
        QCOMPARE(inStock.size(), 1);
        const Data::Request sent = f.requests(Data::CitoBackOrderItemListType).first();
        QCOMPARE(sent.parameter(QStringLiteral("from")), QVariant(QDate(2024, 1, 1)));
        QCOMPARE(sent.parameter(QStringLiteral("to")), QVariant(QDate(2024, 12, 31)));

        // A failed reload keeps the rows and the count the title shows.
        f.script(Data::CitoBackOrderItemListType, [](const Data::Request &request) { return withData(request, QVariant(), 3); });
        // After a reset the model loads again and the server fails. The two old rows stay, and no
        // new count is announced, so the tab's title does not drop to zero on a disturbance.
        model.reset();
        model.fetchMore(QModelIndex());
        QVERIFY(f.waitForRequests(Data::CitoBackOrderItemListType, 2));
        QTRY_VERIFY(model.isLoaded());
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(context.backOrderManager()->ordersCount(), 2);

        // Only out-of-stock lines: counted, no in-stock news; a changed back order reloads the same period.
        f.scriptRecord(Data::CitoBackOrderItemListType, BackOrderItemList{entry(QStringLiteral("c"), 13, 0)});
        // Sent by hand in place of a real command. The product 99 is not in the list, yet the
        // model turns to "not loaded": any changed back order makes the list outdated.
        emit context.backOrderManager()->productQuantityChanged(99);
        QVERIFY(!model.isLoaded());
        model.fetchMore(QModelIndex());
        QTRY_COMPARE(counts.size(), 2);
        QCOMPARE(counts.last().first().toInt(), 1);
        QCOMPARE(inStock.size(), 1);
        // The reload asks for the same first day as before; a changed back order does not reset
        // the period.
        QCOMPARE(f.requests(Data::CitoBackOrderItemListType).last().parameter(QStringLiteral("from")), QVariant(QDate(2024, 1, 1)));
    }

    // The last row takes a status that is not in the list and expects the text for "unknown", so a
    // new status from the supplier is shown and does not leave an empty cell.
    void backOrderStockTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("finished") << -1 << QStringLiteral("lõpetatud");
        QTest::newRow("none") << 0 << QStringLiteral("pole laos");
        QTest::newRow("partly") << 1 << QStringLiteral("osaliselt laos");
        QTest::newRow("in stock") << 2 << QStringLiteral("laos");
        QTest::newRow("unknown") << 5 << QStringLiteral("teadmata");
    }

    void backOrderStockTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(CitoBackOrderItemsModel::stockStatusText(status), text);
    }

    // Drives the back-orders tab as a user would, by calling its slots with an index or a point.
    // Input boxes, menus and dialogs are replaced by hooks, since a real one would wait for a
    // user.
    void backOrdersTabRaisesCancelsAndFills()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        RecordingNotifier notifier;
        CitoContext context(2);
        BackOrderItem item;
        item.setId(QStringLiteral("x"));
        item.setProductId(77);
        item.setName(QStringLiteral("Kindad"));
        item.setQuantity(3);
        f.scriptRecord(Data::CitoBackOrderItemListType, BackOrderItemList{item});
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList());
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        // The server keeps back-order commands unanswered for now, so the layer that covers the
        // tab during a command stays visible long enough to be checked.
        f.link.server->run([](DevServer &server, Store &) { server.hold(Data::CitoBackOrderType); });
        QWidget window;
        // The tab belongs to the window, which deletes it at the end of the test.
        auto *tab = new MaterialsOrderBackOrdersTabWidget(&context, &window);
        window.resize(900, 400);
        window.show();
        QTRY_COMPARE(tab->model()->rowCount(), 1);
        QTRY_VERIFY(tab->model()->isLoaded());
        // The list starts one year before the server's date, not the date of the computer.
        QCOMPARE(tab->model()->from(), Socket::dateTime().date().addYears(-1));
        auto *table = tab->findChild<QTableView *>(QStringLiteral("items"));
        QVERIFY(table->isColumnHidden(0) && table->isColumnHidden(1));
        QVERIFY(!tab->findChild<QWidget *>(QStringLiteral("filters"))->isVisible());

        // 0 (or a cancelled input) sends nothing; a click outside the quantity column asks nothing.
        int asked = 0;
        int answer = 0;
        // Replaces the quantity input. It counts its calls and returns the local variable
        // "answer", so the test can change the reply between clicks. As it refers to locals, it is
        // removed again at the end.
        MaterialsOrderBackOrdersTabWidget::setAskQuantity([&](QWidget *) { ++asked; return answer; });
        // Column 2 is the name: a click there must not ask. Column 5 is the quantity and does ask,
        // but the reply 0 ends it without a request and without the covering layer.
        QMetaObject::invokeMethod(tab, "on_items_clicked", Q_ARG(QModelIndex, tab->model()->index(0, 2)));
        QCOMPARE(asked, 0);
        QMetaObject::invokeMethod(tab, "on_items_clicked", Q_ARG(QModelIndex, tab->model()->index(0, 5)));
        QCOMPARE(asked, 1);
        QVERIFY(!tab->overlay()->isVisible());
        answer = 5;
        QMetaObject::invokeMethod(tab, "on_items_clicked", Q_ARG(QModelIndex, tab->model()->index(0, 5)));
        QVERIFY(tab->overlay()->isVisible());
        QVERIFY(f.waitForRequests(Data::CitoBackOrderType, 1));
        // One request with the product of the clicked row and the number entered, 5. The earlier
        // click answered with 0 sent nothing, so the total is 1.
        Data::Request raised = f.requests(Data::CitoBackOrderType).first();
        QCOMPARE(raised.action(), 8);
        QCOMPARE(raised.parameter(QStringLiteral("productId")).toLongLong(), qint64(77));
        QCOMPARE(raised.parameter(QStringLiteral("quantity")), QVariant(int(5)));
        QCOMPARE(f.requests(Data::CitoBackOrderType).size(), 1);

        // A refusal: the warning with the supplier's text, the layer hidden.
        Data::Cito::Response refused;
        refused.setMessage(QStringLiteral("Ei saa"));
        // The server still holds its answer, so the refusal is handed to the tab directly. It must
        // hide the layer as well as show the text, or the tab would stay blocked after an error.
        tab->handleResponse(refused);
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.last().title, QStringLiteral("Tõrge"));
        QCOMPARE(notifier.boxes.last().text, QStringLiteral("Esines tõrge!\n\nEi saa"));
        QVERIFY(!tab->overlay()->isVisible());

        // "Tühista" goes at once with the whole quantity; the menu opens only over a row.
        f.link.server->run([](DevServer &server, Store &) { server.release(Data::CitoBackOrderType); });
        Data::Cito::Response ok;
        ok.setOk(true);
        f.scriptRecord(Data::CitoBackOrderType, ok);
        int menus = 0;
        // Stands in for the user's choice in the context menu and takes the second entry, the one
        // that cancels the back order.
        MaterialsOrderBackOrdersTabWidget::setChooseAction([&](QMenu *menu, const QPoint &) {
            ++menus;
            return menu->actions().at(1);
        });
        // A point just above the lower edge of the viewport lies below the single row, so there is
        // no back order to act on and no menu is opened.
        QMetaObject::invokeMethod(tab, "on_items_customContextMenuRequested", Q_ARG(QPoint, QPoint(5, table->viewport()->height() - 2)));
        QCOMPARE(menus, 0);
        const QPoint onRow = table->visualRect(tab->model()->index(0, 2)).center();
        QMetaObject::invokeMethod(tab, "on_items_customContextMenuRequested", Q_ARG(QPoint, onRow));
        QCOMPARE(menus, 1);
        QVERIFY(f.waitForRequests(Data::CitoBackOrderType, 2));
        const Data::Request cancelled = f.requests(Data::CitoBackOrderType).last();
        QCOMPARE(cancelled.action(), 7);
        QCOMPARE(cancelled.parameter(QStringLiteral("quantity")), QVariant(100000000.0));
        // The accepted cancel reloads the back orders.
        QVERIFY(f.waitForRequests(Data::CitoBackOrderItemListType, 2));

        // Filling: a question first; without remarks a toast, with remarks the dialog, refused a warning.
        Questions::setAsk([](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) {
            // Says yes to exactly this question. Were the wording changed or another question
            // asked, the answer would be no and the basket would not be filled, so the text is
            // tested along the way.
            return text == QStringLiteral("Lisan kõik järeltellimuses olevad tooted ostukorvi?") ? QMessageBox::Yes
                                                                                                  : QMessageBox::No;
        });
        BasketOrderFillResponse filled;
        filled.setOk(true);
        f.scriptRecord(Data::CitoBasketFromBackOrderType, filled);
        // Remembered because the filled basket must be read again: the products were added at the
        // supplier, and the local list does not know them yet.
        const int basketLoads = f.requests(Data::CitoBasketItemListType).size();
        QMetaObject::invokeMethod(tab, "on_fillBasket_clicked");
        QTRY_VERIFY(window.findChild<ToastWidget *>());
        QCOMPARE(window.findChild<ToastWidget *>()->findChild<QLabel *>()->text(), QStringLiteral("Järeltellimuse tooted lisati ostukorvi!"));
        QVERIFY(f.waitForRequests(Data::CitoBasketItemListType, basketLoads + 1));
        int dialogs = 0;
        // Runs in place of showing the dialog, after it has been filled, so its one remark can be
        // counted without a window waiting for a click.
        CitoBasketMessagesDialog::setRunHook([&](CitoBasketMessagesDialog *dialog) {
            ++dialogs;
            QCOMPARE(dialog->model()->rowCount(), 1);
        });
        BasketMessage note;
        note.setProduct(QStringLiteral("Kindad"));
        note.setText(QStringLiteral("Toodet ei ole laos"));
        filled.setMessages({note});
        f.scriptRecord(Data::CitoBasketFromBackOrderType, filled);
        QMetaObject::invokeMethod(tab, "on_fillBasket_clicked");
        QTRY_COMPARE(dialogs, 1);
        BasketOrderFillResponse notFilled;
        notFilled.setMessage(QStringLiteral("Konto suletud"));
        f.scriptRecord(Data::CitoBasketFromBackOrderType, notFilled);
        QMetaObject::invokeMethod(tab, "on_fillBasket_clicked");
        // The second box in this test; the first was the refused command above. Here the
        // supplier's text is placed under the tab's own sentence.
        QTRY_COMPARE(notifier.boxes.size(), 2);
        QCOMPARE(notifier.boxes.last().text, QStringLiteral("Järeltellimuste ostukorvi lisamine nurjus!\n\nKonto suletud"));
        // These hooks refer to locals of this test, and cleanup() does not reset them, so it is
        // done here.
        MaterialsOrderBackOrdersTabWidget::setAskQuantity(nullptr);
        MaterialsOrderBackOrdersTabWidget::setChooseAction(nullptr);
        CitoBasketMessagesDialog::setRunHook(nullptr);
        Questions::setAsk(nullptr);
    }

    // ---- orders ----

    void ordersLoadThenMergeTheirInvoices()
    {
        // The orders come first and their invoices in a second request; the rows are complete when
        // both have been merged. The three documents are an order with a matching invoice, one
        // without, and a medicine order with a PDF of its own.
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        auto document = [](const QString &id, const QString &number) {
            DocumentHeader header;
            header.setId(id);
            header.setNumber(number);
            header.setDate(QDate(2025, 3, 14));
            header.setSum(10.0f);
            header.setVatSum(2.2f);
            header.setTotalSum(12.2f);
            header.setPaymentDate(QDate(2025, 4, 1));
            return header;
        };
        DocumentHeader billed = document(QStringLiteral("o1"), QStringLiteral("2025/1"));
        // Order and invoice are joined by the invoice number. The order has an own link too, which
        // the invoice's link replaces in the badge.
        billed.setInvoiceNumber(QStringLiteral("A-9"));
        billed.setPdfUrl(QStringLiteral("https://supplier.example/own.pdf"));
        DocumentHeader unmatched = document(QStringLiteral("o2"), QStringLiteral("2025/2"));
        unmatched.setInvoiceNumber(QStringLiteral("B-1"));
        // A link to a local file stands where a web address belongs. No badge may be made from it,
        // so this row ends without any.
        unmatched.setPdfUrl(QStringLiteral("file:///etc/passwd"));
        DocumentHeader medicine = document(QStringLiteral("ravim ä/1"), QStringLiteral("2025/3"));
        medicine.setPdfContent("%PDF-1.4");
        DocumentHeader invoice;
        invoice.setNumber(QStringLiteral("A-9"));
        invoice.setPdfUrl(QStringLiteral("https://supplier.example/invoice.pdf"));
        DocumentHeader otherCase = invoice;
        // Differs from the order's number B-1 just in letter case and must not match it.
        otherCase.setNumber(QStringLiteral("b-1"));
        f.scriptRecord(Data::CitoPickOrderHeaderListType, DocumentHeaderList{billed, unmatched, medicine});
        f.scriptRecord(Data::CitoInvoiceHeaderListType, DocumentHeaderList{invoice, otherCase});

        CitoPickOrdersModel model(&context);
        f.link.server->run([](DevServer &server, Store &) { server.delay(Data::CitoPickOrderHeaderListType, 300); });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Andmete laadimine..."));
        QVERIFY(f.waitForRequests(Data::CitoInvoiceHeaderListType, 1));
        // The first answer alone already fills the rows, so the wait goes on until the first order
        // shows the number of its invoice, which proves that the second answer is merged.
        QTRY_VERIFY(!model.canFetchMore(QModelIndex()) && model.index(0, 0).data(Qt::UserRole)
                                                                   .value<DocumentHeader>().matchedInvoiceNumber() == QStringLiteral("A-9"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(f.requests(Data::CitoInvoiceHeaderListType).first().parameter(QStringLiteral("to")), QVariant(QDate(2025, 3, 31)));

        auto badges = [&](int row) { return model.index(row, 8).data(Badge::BadgeListRole).value<BadgeList>(); };
        QCOMPARE(model.index(0, 7).data().toString(), QStringLiteral("arve A-9"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("10.00"));
        QCOMPARE(model.index(0, 6).data().toString(), QStringLiteral("01.04.2025"));
        QCOMPARE(badges(0).size(), 1);
        QCOMPARE(badges(0).first().text(), QStringLiteral("Ava arve PDF kujul"));
        // The link is the one from the invoice and not the "own" one the order came with.
        QCOMPARE(badges(0).first().url(), QUrl(QStringLiteral("https://supplier.example/invoice.pdf")));
        // No invoice of the same number (letter case counts): the own link stays, but a local file is never offered.
        QCOMPARE(model.index(1, 7).data().toString(), QStringLiteral("arve B-1"));
        QVERIFY(badges(1).isEmpty());
        // The medicine order: no sums, to be signed, its own PDF and the signing link.
        for (int column = 3; column <= 6; ++column)
            QVERIFY(!model.index(2, column).data().isValid());
        QCOMPARE(model.index(2, 7).data().toString(), QStringLiteral("allkirjasta"));
        QCOMPARE(badges(2).size(), 2);
        QCOMPARE(badges(2).at(0).text(), QStringLiteral("Ava tellimus PDF kujul"));
        // The document's id becomes the query of the link, so what has a meaning in an address
        // must be encoded: the blank turns into %20, the umlaut into its two UTF-8 bytes %C3%A4
        // and the slash into %2F. Left as it is, the slash or blank could not be told from the
        // link's own parts.
        QCOMPARE(badges(2).at(0).url().toString(QUrl::FullyEncoded),
                 QStringLiteral("x-zuvelo://pdfcontent.cito.zuvelo/?ravim%20%C3%A4%2F1"));
        QCOMPARE(badges(2).at(1).text(), QStringLiteral("Allkirjasta tellimus"));
        QCOMPARE(badges(2).at(1).url().toString(QUrl::FullyEncoded), QStringLiteral("x-zuvelo://sign.cito.zuvelo/?ravim%20%C3%A4%2F1"));
        // The headers go into the context's cache while the list loads. A click on the PDF link
        // needs that: the link carries just the id, and the content is taken from the cache.
        QCOMPARE(resultOf(context.documentHeader(QStringLiteral("ravim ä/1"))).pdfContent(), QByteArray("%PDF-1.4"));

        // A new period drops the answers of the old one; an empty list asks for no invoices.
        f.scriptRecord(Data::CitoPickOrderHeaderListType, DocumentHeaderList());
        model.setPeriod(QDate(2025, 1, 1), QDate(2025, 1, 31));
        model.fetchMore(QModelIndex());
        QVERIFY(f.waitForRequests(Data::CitoPickOrderHeaderListType, 2));
        // The request for January is kept so that its answer can be delivered by hand after the
        // period has moved on to February.
        const Data::Request january = f.requests(Data::CitoPickOrderHeaderListType).last();
        model.setPeriod(QDate(2025, 2, 1), QDate(2025, 2, 28));
        // An answer to the old period, with an order in it. It no longer fits what the model asks
        // for, so no row may appear.
        model.receivePickOrders(withData(january, QVariant::fromValue(DocumentHeaderList{billed})));
        QVERIFY(!model.index(0, 0).data(Qt::UserRole).isValid());
        model.fetchMore(QModelIndex());
        QTRY_VERIFY(!model.canFetchMore(QModelIndex()) && model.rowCount() == 0);
        // Still the one invoice request from March: without orders there is nothing to match, and
        // the second request is saved.
        QCOMPARE(f.requests(Data::CitoInvoiceHeaderListType).size(), 1);

        // A submitted basket empties the list but keeps the period for the next load.
        const int loads = f.requests(Data::CitoPickOrderHeaderListType).size();
        // Announces a submitted order directly. The list is asked for again with the first of
        // February, so the user's period is kept and does not fall back to today.
        emit context.basketManager()->confirmed();
        model.fetchMore(QModelIndex());
        QVERIFY(f.waitForRequests(Data::CitoPickOrderHeaderListType, loads + 1));
        QCOMPARE(f.requests(Data::CitoPickOrderHeaderListType).last().parameter(QStringLiteral("from")), QVariant(QDate(2025, 2, 1)));
    }

    void ordersTabPeriodsAndDocuments()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        RecordingNotifier notifier;
        // The last day of March in a leap year. "Last month" has to become 1 to 29 February, a day
        // that simple arithmetic on the day number 31 would miss.
        f.link.host.serverTime = QDateTime(QDate(2024, 3, 31), QTime(12, 0));
        CitoContext context(2);
        DocumentHeader medicine;
        medicine.setId(QStringLiteral("m1"));
        medicine.setNumber(QStringLiteral("2024/7"));
        medicine.setPdfContent("%PDF-1.4 tellimus");
        f.scriptRecord(Data::CitoPickOrderHeaderListType, DocumentHeaderList{medicine});
        f.scriptRecord(Data::CitoInvoiceHeaderListType, DocumentHeaderList());

        // A window that is a widget and a link handler at once. The tab passes on links it does
        // not handle itself, and this parent writes them down so they can be counted.
        struct Parent : QWidget, UrlHandler
        {
            Parent() : UrlHandler(nullptr) {}
            QList<QUrl> urls;
            bool handleUrl(const QUrl &url) override { urls.append(url); return true; }
        } window;
        // Static, as the opener's lambda captures nothing and can reach just what outlives the
        // function. It is emptied here so the test starts from a known state.
        static QList<QUrl> opened;
        opened.clear();
        // Replaces opening a file with the desktop's program: the address is noted and reported as
        // opened.
        UrlHandler::setDesktopOpener([](const QUrl &url) { opened.append(url); return true; });
        const QTemporaryDir folder;
        // The PDFs are written to a folder of this test, which disappears with it.
        MaterialsOrderOrdersTabWidget::setTemporaryFolder(folder.path());
        auto *tab = new MaterialsOrderOrdersTabWidget(&context, &window);
        auto *from = tab->findChild<QDateEdit *>(QStringLiteral("dateFrom"));
        auto *to = tab->findChild<QDateEdit *>(QStringLiteral("dateTo"));
        // The first load already asks for the day the edits show: the server's today.
        QCOMPARE(tab->model()->from(), QDate(2024, 3, 31));
        window.resize(900, 400);
        window.show();
        QVERIFY(f.waitForRequests(Data::CitoPickOrderHeaderListType, 1));
        // Checks the request itself: a first load with another period would show the wrong orders
        // for a moment and cost a second request.
        QCOMPARE(f.requests(Data::CitoPickOrderHeaderListType).first().parameter(QStringLiteral("from")), QVariant(QDate(2024, 3, 31)));
        QTRY_COMPARE(tab->model()->index(0, 0).data().toString(), QStringLiteral("m1"));
        // The filter button carries its magnifier; of the columns only the badges follow their contents.
        auto *filter = tab->findChild<QPushButton *>(QStringLiteral("filterButton"));
        QVERIFY(!filter->icon().isNull());
        QVERIFY(!filter->icon().pixmap(16, 16).isNull());
        const QHeaderView *header = tab->findChild<QTableView *>(QStringLiteral("orders"))->horizontalHeader();
        // Columns 1 to 7 keep the default width, except 6, which takes the space that is left.
        // Were their width to follow the contents, it would have to be measured anew for each
        // load.
        for (int column = 1; column < 8; ++column) {
            if (column != 6)
                QCOMPARE(header->sectionSize(column), header->defaultSectionSize());
        }
        QCOMPARE(header->sectionResizeMode(6), QHeaderView::Stretch);
        QCOMPARE(header->sectionResizeMode(8), QHeaderView::ResizeToContents);

        QMetaObject::invokeMethod(tab, "on_dateLastMonth_linkActivated");
        QCOMPARE(from->date(), QDate(2024, 2, 1));
        QCOMPARE(to->date(), QDate(2024, 2, 29));
        // The links set both edits and load at once, so the model's period changes along with
        // them.
        QCOMPARE(tab->model()->to(), QDate(2024, 2, 29));
        QMetaObject::invokeMethod(tab, "on_dateCurrentMonth_linkActivated");
        QCOMPARE(tab->model()->from(), QDate(2024, 3, 1));
        QCOMPARE(tab->model()->to(), QDate(2024, 3, 31));
        // The edits keep each other in order without loading.
        from->setDate(QDate(2024, 4, 5));
        QCOMPARE(to->date(), QDate(2024, 4, 5));
        to->setDate(QDate(2024, 1, 2));
        QCOMPARE(from->date(), QDate(2024, 1, 2));
        QCOMPARE(tab->model()->from(), QDate(2024, 3, 1));

        // Each click on the content link writes a new file in the per-login folder and opens it.
        const QUrl link = CitoPickOrdersModel::programLink(QStringLiteral("pdfcontent.cito.zuvelo"), QStringLiteral("m1"));
        QVERIFY(tab->handleUrl(link));
        QVERIFY(tab->handleUrl(link));
        QCOMPARE(opened.size(), 2);
        // Two clicks give two files, so a program that still has the first one open does not get
        // in the way of the second.
        QVERIFY(opened.at(0) != opened.at(1));
        for (const QUrl &url : opened) {
            const QFileInfo file(url.toLocalFile());
            QCOMPARE(file.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
            // Six varying characters between a constant beginning and the .pdf ending, which the
            // desktop needs in order to choose the program.
            QVERIFY(QRegularExpression(QStringLiteral("^zuvelo-.{6}\\.pdf$")).match(file.fileName()).hasMatch());
            QFile content(file.filePath());
            QVERIFY(content.open(QIODevice::ReadOnly));
            QCOMPARE(content.readAll(), QByteArray("%PDF-1.4 tellimus"));
        }
        QVERIFY(!tab->overlay()->isVisible());
        // A document not cached: nothing written or opened, the user is told.
        QVERIFY(tab->handleUrl(CitoPickOrdersModel::programLink(QStringLiteral("pdfcontent.cito.zuvelo"), QStringLiteral("none"))));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Dokument ei ole saadaval"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);

        // Signing and web links go up to the window; another scheme, or the authority with a user
        // part in front, is not the tab's own link; a local file is never passed on.
        const QUrl sign = CitoPickOrdersModel::programLink(QStringLiteral("sign.cito.zuvelo"), QStringLiteral("m1"));
        QVERIFY(tab->handleUrl(sign));
        QVERIFY(tab->handleUrl(QUrl(QStringLiteral("https://supplier.example/a.pdf"))));
        // The name of the host alone is not enough. With a user part in front or a port behind,
        // the link is no longer the tab's own and goes up to the window like any other.
        QVERIFY(tab->handleUrl(QUrl(QStringLiteral("x-zuvelo://u@pdfcontent.cito.zuvelo/?m1"))));
        QVERIFY(tab->handleUrl(QUrl(QStringLiteral("x-zuvelo://pdfcontent.cito.zuvelo:80/?m1"))));
        // Refused outright: false comes back and the window's list stays at four, which are the
        // signing link, the web link and the two altered ones.
        QVERIFY(!tab->handleUrl(QUrl(QStringLiteral("file:///tmp/x.pdf"))));
        QCOMPARE(window.urls.size(), 4);
        QCOMPARE(window.urls.at(0), sign);
        QCOMPARE(opened.size(), 2);

        // A row click asks for the document's lines; the badges column does not.
        QSignalSpy details(tab, &MaterialsOrderOrdersTabWidget::orderDetailsRequested);
        // The clicks above left the edits at a period of their own, so the list is set back to
        // today and loaded before a row is clicked.
        QMetaObject::invokeMethod(tab, "on_dateToday_linkActivated");
        tab->model()->fetchMore(QModelIndex());
        QTRY_COMPARE(tab->model()->index(0, 0).data().toString(), QStringLiteral("m1"));
        // Column 8 holds the badges, which have links of their own. A click there must not open
        // the order's lines as well.
        QMetaObject::invokeMethod(tab, "on_orders_clicked", Q_ARG(QModelIndex, tab->model()->index(0, 8)));
        QCOMPARE(details.size(), 0);
        QMetaObject::invokeMethod(tab, "on_orders_clicked", Q_ARG(QModelIndex, tab->model()->index(0, 2)));
        QCOMPARE(details.size(), 1);
        QCOMPARE(details.first().first().toString(), QStringLiteral("m1"));
        // Both settings are process-wide; without the reset a later test would use an opener or a
        // folder of this one.
        UrlHandler::setDesktopOpener(nullptr);
        MaterialsOrderOrdersTabWidget::setTemporaryFolder(QString());
    }

    // ---- ordering rights ----

    void rightsTabKeepsTheListUntilTheServersAnswerAndSavesIt()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        RecordingNotifier notifier;
        CacheDatabase::exec(QStringLiteral("DROP TABLE IF EXISTS CitoUserRights"));
        CacheDatabase::exec(QStringLiteral("DROP TABLE IF EXISTS DoctorList"));
        CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE DoctorList (id INTEGER PRIMARY KEY, firstName CHAR, lastName CHAR, "
                                           "groupId INTEGER NOT NULL DEFAULT 0, deleted INTEGER)"));
        // The columns are id, first name, last name, role group and a deleted mark. The fourth
        // user is marked deleted and the last belongs to the system's group, so three of the five
        // are offered.
        CacheDatabase::exec(QStringLiteral("INSERT INTO DoctorList VALUES (2, 'Mari', 'Tamm', 2, 0), (3, 'Kati', 'Kask', 1, 0), "
                                           "(4, 'Jaan', 'Aas', 4, 0), (5, 'Vana', 'Kasutaja', 2, 1), (6, 'Süsteem', 'Zuvelo', 255, 0)"));
        Data::User kati;
        kati.setId(3);
        // The table of rights is built from the answer received at login and holds the user 3. It
        // stays in force until the server sends a newer list.
        Data::Response login(Data::CitoUserRightsType, QVariant::fromValue(Data::UserList{kati}));
        QVERIFY(CreateTables::createCitoUserRightsTable(login));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT sql FROM sqlite_temp_master WHERE name = 'CitoUserRights'")).toString(),
                 QStringLiteral("CREATE TABLE CitoUserRights (`userId` INTEGER PRIMARY KEY, name CHAR, groupId CHAR)"));

        f.script(Data::CitoUserRightsType, [](const Data::Request &request) { return withData(request, QVariant(), 3); });
        QWidget window;
        // Without a context the tab can still load the rights: they belong to the practice and not
        // to one clinic, and the request is sent without a clinic number.
        auto *tab = new MaterialsOrderRightsTabWidget(nullptr, &window);
        auto *save = tab->findChild<QPushButton *>(QStringLiteral("buttonSaveRights"));
        // The users on offer: neither deleted nor the system's own, by name, with their role.
        QCOMPARE(tab->usersModel()->rowCount(), 3);
        QCOMPARE(tab->usersModel()->index(0, 1).data().toString(), QStringLiteral("Aas Jaan"));
        QCOMPARE(tab->usersModel()->index(0, 2).data().toString(), QStringLiteral("registraator"));
        QCOMPARE(tab->usersModel()->index(2, 2).data().toString(), QStringLiteral("arst"));
        // Until an answer the login's rights stay, and a failed answer leaves them and keeps saving off.
        QVERIFY(MaterialsOrderRightsTabWidget::hasOrderingRight(3));
        window.show();
        QVERIFY(f.waitForRequests(Data::CitoUserRightsType, 1));
        QVERIFY(!f.requests(Data::CitoUserRightsType).first().parameters().contains(QStringLiteral("ctx[clinic_id]")));
        QTRY_VERIFY(f.link.socket->linkState() == Socket::Connected && CacheDatabase::scalar(QStringLiteral("SELECT 1")).isValid());
        // Saving stays off after the failed answer. Otherwise a click would overwrite the server's
        // list with the one from login, which may be outdated.
        QVERIFY(!save->isEnabled());
        QCOMPARE(tab->rightsModel()->rowCount(), 1);
        QVERIFY(MaterialsOrderRightsTabWidget::hasOrderingRight(3));

        // The server's list: mari, and an id DoctorList lacks, which stays (and is saved again).
        Data::User mari;
        mari.setId(2);
        Data::User gone;
        // The list of users has no entry for 99. It is shown by its number and kept, because
        // dropping it from the view would also remove the right at the next save.
        gone.setId(99);
        f.scriptRecord(Data::CitoUserRightsType, Data::UserList{mari, gone});
        // Hiding and showing again makes the tab ask once more; this time the server answers with
        // a list.
        window.hide();
        window.show();
        QTRY_VERIFY(save->isEnabled());
        QCOMPARE(tab->rightsModel()->rowCount(), 2);
        QCOMPARE(tab->rightsModel()->index(0, 1).data().toString(), QStringLiteral("Kasutaja 99"));
        QCOMPARE(tab->rightsModel()->index(1, 1).data().toString(), QStringLiteral("Tamm Mari"));
        QCOMPARE(tab->rightsModel()->index(1, 2).data().toString(), QStringLiteral("arst"));
        QVERIFY(!MaterialsOrderRightsTabWidget::hasOrderingRight(3));

        // Adding twice adds once; an unknown row cannot be clicked away.
        tab->allUsers(tab->usersModel()->index(2, 1));
        tab->allUsers(tab->usersModel()->index(1, 1));
        tab->allUsers(tab->usersModel()->index(1, 1));
        QCOMPARE(tab->rightsModel()->rowCount(), 3);
        QCOMPARE(tab->rightsModel()->index(0, 2).data().toString(), QStringLiteral("registraator"));
        // Row 1 is the unknown 99, which stays when clicked. Row 2 is the user 2 and goes, so 3
        // and 99 are left, the two ids the server receives below.
        tab->allRights(tab->rightsModel()->index(1, 1));
        QCOMPARE(tab->rightsModel()->rowCount(), 3);
        tab->allRights(tab->rightsModel()->index(2, 1));
        QCOMPARE(tab->rightsModel()->rowCount(), 2);

        f.link.server->run([](DevServer &server, Store &) { server.setRecording(true); });
        save->click();
        QTRY_VERIFY(window.findChild<ToastWidget *>());
        QCOMPARE(window.findChild<ToastWidget *>()->findChild<QLabel *>()->text(), QStringLiteral("Muudatused salvestatud!"));
        QSet<uint> pushed;
        // The save is a push without an answer of its own. The lambda is evaluated again on each
        // try and goes through everything the server has received until the rights appear.
        QTRY_VERIFY([&] {
            QList<QVariant> received;
            f.link.server->run([&](DevServer &server, Store &) { received = server.received(); });
            for (const QVariant &value : received) {
                const Data::Response record(value);
                if (record.type() == Data::CitoUserRightsType)
                    for (const Data::User &user : record.data().value<Data::UserList>())
                        pushed.insert(uint(user.id()));
            }
            return !pushed.isEmpty();
        }());
        QCOMPARE(pushed, (QSet<uint>{3, 99}));

        // Without the link nothing is reported saved.
        f.link.server->run([](DevServer &server, Store &) { server.cutConnections(); });
        QVERIFY(LinkFixture::waitFor([&] { return f.link.socket->linkState() != Socket::Connected; }));
        // With the link cut the click leads to a warning and not to the toast, so the user is not
        // told that rights were saved which the server never got.
        save->click();
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.last().text, QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
    }

    // Only a manager or an administrator changes who orders; what they save is what the next login reads.
    void serverTakesRightsOnlyFromManagers_data()
    {
        // The expected ids show who may change the list: for the reception level the server keeps
        // its old list with user 2, for the two higher levels it takes over the new one with 3 and
        // 4.
        QTest::addColumn<qint32>("level");
        QTest::addColumn<QList<uint>>("after");
        QTest::newRow("reception (kati)") << qint32(Data::User::ReceptionLevel) << QList<uint>{2};
        QTest::newRow("manager (jaan)") << qint32(Data::User::ManagerLevel) << QList<uint>{3, 4};
        QTest::newRow("administrator") << qint32(Data::User::AdministratorLevel) << QList<uint>{3, 4};
    }
    void serverTakesRightsOnlyFromManagers()
    {
        QFETCH(qint32, level);
        QFETCH(QList<uint>, after);
        // The level is given to the fixture, as the server judges the signed-in user and not
        // anything in the pushed record.
        OrderingFixture f(level);
        QVERIFY(f.signedIn());
        f.link.server->installCodeTables();
        // The users granted the right are the practice's.
        f.link.addUser(3, QStringLiteral("kati"), QStringLiteral("zuvelo"));
        f.link.addUser(4, QStringLiteral("jaan"), QStringLiteral("zuvelo"));
        Data::UserList users;
        for (uint id : {3u, 4u}) {
            Data::User user;
            user.setId(id);
            users.append(user);
        }
        // A push is not acknowledged. The request that follows uses the same connection, so the
        // server has dealt with the push by the time it answers with the list it now holds.
        QVERIFY(f.link.socket->write(Data::Response(Data::CitoUserRightsType, QVariant::fromValue(users), QString()).toVariant()));
        const Data::Response answer =
            f.link.socket->send(Data::Request(Data::CitoUserRightsType), 5000).waitForResult(6000, Data::Response());
        QList<uint> ids;
        for (const Data::User &user : answer.data().value<Data::UserList>())
            ids.append(uint(user.id()));
        QCOMPARE(ids, after);
    }

    // The three tabs over demo answers, as a user sees them.
    void orderingTabsShowTheirRows()
    {
        // Fills the three tabs with sample rows, shows them in one tab window and looks at the
        // drawn pixels, so that a cell with correct data that is not painted is noticed too.
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        auto order = [](const QString &id, const QString &number, int day) {
            DocumentHeader header;
            header.setId(id);
            header.setNumber(number);
            header.setDate(QDate(2026, 12, day));
            header.setSum(245.0f);
            header.setVatSum(53.9f);
            header.setTotalSum(298.9f);
            // Payment is due 14 days after the order; the latest order day used here is the 15th,
            // so the date stays within December.
            header.setPaymentDate(QDate(2026, 12, day + 14));
            return header;
        };
        DocumentHeader invoiced = order(QStringLiteral("1"), QStringLiteral("2026/901 A"), 2);
        invoiced.setInvoiceNumber(QStringLiteral("A-1"));
        invoiced.setPdfUrl(QStringLiteral("https://localhost/invoices/A-1.pdf"));
        DocumentHeader medicine = order(QStringLiteral("3"), QStringLiteral("2026/903 A"), 15);
        medicine.setPdfContent("%PDF-1.4");
        f.scriptRecord(Data::CitoPickOrderHeaderListType, DocumentHeaderList{invoiced, order(QStringLiteral("2"), QStringLiteral("2026/902 A"), 5), medicine});
        f.scriptRecord(Data::CitoInvoiceHeaderListType, DocumentHeaderList());
        BackOrderItemList backOrders;
        for (int i = 0; i < 3; ++i) {
            BackOrderItem item;
            item.setId(QString::number(i));
            item.setProductId(1001 + i);
            item.setName(QStringList{QStringLiteral("Klaasionomeer 15 g"), QStringLiteral("Komposiit A3 4 g"), QStringLiteral("Nitriilkindad M 100 tk")}.at(i));
            item.setPrice(24.5f + i);
            item.setQuantity(5 + i);
            item.setStartDate(QDate(2026, 11, 20 + i));
            item.setArrivalDate(QDate(2026, 12, 28));
            // The three rows take the stock states 0, 1 and 2 in turn, and the row that is looked
            // at below is the last one.
            item.setStockStatus(i);
            backOrders.append(item);
        }
        f.scriptRecord(Data::CitoBackOrderItemListType, backOrders);
        CacheDatabase::exec(QStringLiteral("DROP TABLE IF EXISTS DoctorList"));
        CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE DoctorList (id INTEGER PRIMARY KEY, firstName CHAR, lastName CHAR, "
                                           "groupId INTEGER NOT NULL DEFAULT 0, deleted INTEGER)"));
        CacheDatabase::exec(QStringLiteral("INSERT INTO DoctorList VALUES (2, 'Mari', 'Tamm', 2, 0), (3, 'Kati', 'Kask', 1, 0), "
                                           "(4, 'Jaan', 'Aas', 4, 0), (7, 'Tiina', 'Mets', 2, 0)"));
        Data::User mari;
        mari.setId(2);
        f.scriptRecord(Data::CitoUserRightsType, Data::UserList{mari});

        QTabWidget window;
        auto *orders = new MaterialsOrderOrdersTabWidget(&context, &window);
        auto *backOrderTab = new MaterialsOrderBackOrdersTabWidget(&context, &window);
        auto *rights = new MaterialsOrderRightsTabWidget(&context, &window);
        window.addTab(orders, QStringLiteral("Tellimused"));
        window.addTab(backOrderTab, QStringLiteral("Järeltellimused"));
        window.addTab(rights, QStringLiteral("Tellimuste õigused"));
        window.resize(964, 439);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Counts the pixels in a rectangle whose grey value is below 100, which on a light
        // background are those of the text. The rectangle has to lie within the picture.
        auto darkPixels = [](const QImage &picture, const QRect &area) {
            int dark = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
            return dark;
        };
        QTRY_COMPARE(orders->model()->rowCount(), 3);
        QTRY_VERIFY(!orders->model()->canFetchMore(QModelIndex()));
        auto *table = orders->findChild<QTableView *>(QStringLiteral("orders"));
        // Lets pending layout and paint events run first, or the picture could show the table
        // before its columns were laid out.
        QApplication::processEvents();
        QImage picture = orders->grab().toImage();
        const QTemporaryDir shots;
        QVERIFY(picture.save(shots.filePath(QStringLiteral("ordering-orders.png"))));
        // The medicine order's badges are drawn in its badge cell: the PDF icon's red and the contract.
        const QRect badgeCell = table->visualRect(orders->model()->index(2, 8)).translated(table->viewport()->mapTo(orders, QPoint()));
        int red = 0;
        for (int y = badgeCell.top(); y <= badgeCell.bottom(); ++y)
            for (int x = badgeCell.left(); x <= badgeCell.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Counts a pixel as red when red is strong and both other colours are weak, so
                // neither white nor black text is taken for it.
                red += c.red() > 150 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
            }
        QVERIFY2(red > 4, "the PDF badge is painted");
        const QRect state = table->visualRect(orders->model()->index(2, 7)).translated(table->viewport()->mapTo(orders, QPoint()));
        QVERIFY2(darkPixels(picture, state) > 10, "the state is written");

        window.setCurrentIndex(1);
        QTRY_COMPARE(backOrderTab->model()->rowCount(), 3);
        QTRY_VERIFY(backOrderTab->model()->isLoaded());
        QApplication::processEvents();
        picture = backOrderTab->grab().toImage();
        picture.save(QDir::temp().filePath(QStringLiteral("ordering-backorders.png")));
        auto *items = backOrderTab->findChild<QTableView *>(QStringLiteral("items"));
        const QRect status = items->visualRect(backOrderTab->model()->index(2, 8)).translated(items->viewport()->mapTo(backOrderTab, QPoint()));
        QVERIFY2(darkPixels(picture, status) > 10, "the stock state is written");
        QVERIFY(backOrderTab->findChild<QPushButton *>(QStringLiteral("fillBasket"))->isVisible());

        window.setCurrentIndex(2);
        // The save button is enabled once the server's list has arrived, so this also waits for
        // the row that is looked for below.
        QTRY_VERIFY(rights->findChild<QPushButton *>(QStringLiteral("buttonSaveRights"))->isEnabled());
        QApplication::processEvents();
        picture = rights->grab().toImage();
        picture.save(QDir::temp().filePath(QStringLiteral("ordering-rights.png")));
        auto *holders = rights->findChild<QTreeView *>(QStringLiteral("listUserRights"));
        QCOMPARE(rights->rightsModel()->rowCount(), 1);
        const QRect holder = holders->visualRect(rights->rightsModel()->index(0, 1)).translated(holders->viewport()->mapTo(rights, QPoint()));
        QVERIFY2(darkPixels(picture, holder) > 10, "the right's holder is listed");
    }

    // ---- clinic materials ----

    void materialModelColumnsColoursAndHints()
    {
        CacheDatabase cache;
        // Fills the tables this model reads. The visit types 1, 3, 4 and 6 become one check column
        // each, behind the six columns that are always there.
        orderingMaterialTables();
        MaterialModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.columnCount(), 6 + 4);
        QCOMPARE(model.rowCount(), 3);
        QStringList headers;
        for (int column = 0; column < model.columnCount(); ++column)
            headers << model.headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{QString(), QStringLiteral("Kood"), QStringLiteral("Nimetus"), QStringLiteral("Ühik"),
                                       QStringLiteral("Kulu"), QString(), QStringLiteral("Ravi"), QStringLiteral("Täidised"),
                                       QStringLiteral("Juureravi"), QStringLiteral("Proteesimine")}));
        // By lower-case full name: Komposiit, kummikindad, Süljeimur.
        QStringList codes;
        for (int row = 0; row < 3; ++row)
            codes << model.index(row, 1).data().toString();
        // Sorted by the lower-case name: "komposiit" comes before "kummikindad". A comparison that
        // respects case would put the capital letters first and move the second material to the
        // end.
        QCOMPARE(codes, (QStringList{QStringLiteral("DE-1"), QStringLiteral("KL-1"), QStringLiteral("SP-1")}));
        QCOMPARE(model.index(0, 0).data(Qt::UserRole).value<Data::Material>().workTypes(), (QSet<quint8>{4, 6}));
        QVERIFY(!model.index(0, 0).data().isValid());

        // The short name with the full one as tool tip and a green corner; an orderable material
        // without one has no corner, another an orange one.
        QCOMPARE(model.index(2, 2).data().toString(), QStringLiteral("Imur"));
        QCOMPARE(model.index(2, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("Süljeimur"));
        QCOMPARE(brushName(model.index(2, 2).data(1283)), QStringLiteral("#00aa00"));
        QVERIFY(!model.index(0, 2).data(Qt::ToolTipRole).isValid());
        QCOMPARE(brushName(model.index(0, 2).data(1283)), QString());
        // The role 1283 carries the colour of a cell's corner. It is filled in the name column and
        // has no value in the others, so a view draws nothing there.
        QCOMPARE(brushName(model.index(1, 2).data(1283)), QStringLiteral("#ff9900"));
        QVERIFY(!model.index(1, 1).data(1283).isValid());
        // The unit's name, else the stored code; the rate as stored.
        QCOMPARE(model.index(1, 3).data().toString(), QStringLiteral("tükk"));
        // The unit 'pk' has no name in the table and is shown as its code, so the cell is not left
        // empty.
        QCOMPARE(model.index(2, 3).data().toString(), QStringLiteral("pk"));
        QCOMPARE(model.index(1, 4).data().toString(), QStringLiteral("2"));

        // A material without a visit type is marked in every column, the others nowhere.
        for (int column = 0; column < model.columnCount(); ++column) {
            QCOMPARE(brushName(model.index(2, column).data(Qt::BackgroundRole)), QStringLiteral("#fcf8e3"));
            QCOMPARE(brushName(model.index(2, column).data(Qt::ForegroundRole)), QStringLiteral("#8a6d3b"));
            QVERIFY(!model.index(1, column).data(Qt::BackgroundRole).isValid());
            // The columns from 6 on are the visit types and can be checked; the six in front
            // cannot.
            QCOMPARE(model.flags(model.index(1, column)).testFlag(Qt::ItemIsUserCheckable), column >= 6);
        }
        QList<int> checks;
        for (int column = 6; column < 10; ++column)
            checks << model.index(0, column).data(Qt::CheckStateRole).toInt();
        // The check columns stand for the visit types 1, 3, 4 and 6. The composite is linked to 4
        // and 6, so the last two are checked.
        QCOMPARE(checks, (QList<int>{Qt::Unchecked, Qt::Unchecked, Qt::Checked, Qt::Checked}));
        QVERIFY(!model.index(0, 5).data(Qt::CheckStateRole).isValid());
        QCOMPARE(model.materialByCode("KL-1").id(), 1u);
        // Codes are compared with their letter case, unlike names when sorting. A code that is not
        // found gives a default material with id 0, which callers take as "none".
        QCOMPARE(model.materialByCode("kl-1").id(), 0u);
        QVERIFY(model.materialByCode("XX").code().isEmpty());
        QCOMPARE(model.material(QModelIndex()).id(), 0u);

        // Without a link nothing is kept that the server did not get.
        QVERIFY(!Socket::instance());
        QVERIFY(!model.setData(model.index(0, 6), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.index(0, 6).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!model.removeMaterial(model.material(model.index(0, 0))));
        QCOMPARE(resultOf(model.setMaterial(model.material(model.index(1, 0)))).id(), 0u);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM Materials")).toInt(), 3);

        // Without visit types: the six fixed columns and no check state.
        CacheDatabase::exec(QStringLiteral("DELETE FROM visitTypes"));
        // A second model reads the table after the visit types are gone. The first one keeps its
        // columns, which it took over when it was created.
        MaterialModel bare;
        QAbstractItemModelTester bareTester(&bare, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(bare.columnCount(), 6);
        QVERIFY(!bare.index(0, 6).isValid());
    }

    void materialModelPlacesByNameAndStoresCodesAsText()
    {
        CacheDatabase cache;
        orderingMaterialTables();
        MaterialModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // A pushed material with the same lower-case name goes before the row it equals.
        Data::Material twin;
        twin.setId(40);
        twin.setCode("DE-2");
        // In lower case this equals the name in row 1. The new row goes in front of the equal one,
        // so the signal names row 1 and the old material moves to row 2.
        twin.setDescription(QStringLiteral("KUMMIKINDAD"));
        twin.setCito(true);
        twin.setWorkTypes({3});
        QVERIFY(model.applyFromServer(twin));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 1);
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("DE-2"));
        QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("KL-1"));
        // Stored as text in both tables, so that the joins on the code find it.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT typeof(code) FROM Materials WHERE id = 40")).toString(), QStringLiteral("text"));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT typeof(code) FROM Materials_byVisitType WHERE code = 'DE-2'")).toString(),
                 QStringLiteral("text"));
        MaterialVisitModel visit;
        // Proof through the join itself: the list for visit type 3 finds the older material and
        // the pushed one.
        visit.setupModelData(3);
        QCOMPARE(visit.rowCount(), 2);

        // A changed material keeps its row even when its name moves; the orderable flag is written too.
        twin.setDescription(QStringLiteral("Aplikaator"));
        twin.setCito(false);
        QVERIFY(model.applyFromServer(twin));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("Aplikaator"));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT isCito FROM Materials WHERE id = 40")).toInt(), 0);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM Materials WHERE id = 40")).toInt(), 1);

        // A pushed removal takes the row, the record and the links.
        twin.setDeleted(true);
        QVERIFY(model.applyFromServer(twin));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.materialByCode("DE-2").id(), 0u);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM Materials_byVisitType WHERE code = 'DE-2'")).toInt(), 0);
        // A default material has no id and cannot be matched with a record, so it is turned down
        // and the tables stay as they are.
        QVERIFY(!model.applyFromServer(Data::Material()));
        // A new list reads what the tables hold.
        model.setupModelData();
        QCOMPARE(model.rowCount(), 3);
    }

    void materialModelChangesGoToTheServerFirst()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingMaterialTables();
        // The server notes what it receives, since most changes of a material are pushes and do
        // not appear among the requests.
        f.link.server->run([](DevServer &server, Store &) { server.setRecording(true); });
        // Goes through everything the server has received so far and joins the materials of all
        // pushed lists. It starts from the beginning at each call, so the sizes below are running
        // totals.
        auto pushed = [&] {
            Data::MaterialList out;
            f.link.server->run([&](DevServer &server, Store &) {
                for (const QVariant &value : server.received()) {
                    if (value.userType() == Data::ResponseMetaTypeId && Data::Response(value).type() == Data::MaterialListType)
                        out += Data::Response(value).data().value<Data::MaterialList>();
                }
            });
            return out;
        };
        MaterialModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Only the check columns take a change, and only as a check state.
        QVERIFY(!model.setData(model.index(1, 2), QStringLiteral("Uus nimi"), Qt::EditRole));
        QVERIFY(!model.setData(model.index(1, 2), QStringLiteral("Uus nimi"), Qt::DisplayRole));
        QVERIFY(!model.setData(model.index(1, 5), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(!model.setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("kummikindad"));

        // Unchecking the gloves' last visit type: pushed, colours on, links gone.
        QVERIFY(model.setData(model.index(1, 7), Qt::Unchecked, Qt::CheckStateRole));
        QTRY_COMPARE(pushed().size(), 1);
        QVERIFY(pushed().first().workTypes().isEmpty());
        QCOMPARE(pushed().first().code(), QByteArray("KL-1"));
        // The announced range begins at column 0 and not at the checked one, because the colours
        // of the whole row change.
        QCOMPARE(changed.last().at(0).toModelIndex().column(), 0);
        QCOMPARE(brushName(model.index(1, 0).data(Qt::BackgroundRole)), QStringLiteral("#fcf8e3"));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM Materials_byVisitType WHERE code = 'KL-1'")).toInt(), 0);
        MaterialVisitModel visit;
        visit.setupModelData(3);
        QCOMPARE(visit.rowCount(), 0);

        // A new material waits for the server's id; a refusal changes nothing.
        f.script(Data::MaterialType, [](const Data::Request &request) {
            Data::Material stored = request.parameter(QStringLiteral("data")).value<Data::Material>();
            if (stored.description() == QLatin1String("Keelatud"))
                return withData(request, QVariant(), 3);
            stored.setId(900);
            return withData(request, QVariant::fromValue(stored));
        });
        Data::Material refused;
        refused.setDescription(QStringLiteral("Keelatud"));
        QCOMPARE(resultOf(model.setMaterial(refused)).id(), 0u);
        QCOMPARE(model.rowCount(), 3);
        Data::Material fresh;
        fresh.setCode("AN-1");
        fresh.setDescription(QStringLiteral("Anesteetikum"));
        fresh.setWorkTypes({1});
        const Data::Material stored = resultOf(model.setMaterial(fresh));
        QCOMPARE(stored.id(), 900u);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("AN-1"));
        const QList<Data::Request> adds = f.requests(Data::MaterialType);
        QCOMPARE(adds.size(), 2);
        QCOMPARE(adds.last().action(), 8);
        // Still the one push from the unchecked box: a new material goes out as a request, because
        // it needs the id from the answer, and is not pushed in addition.
        QCOMPARE(pushed().size(), 1);

        // A known material is pushed alone, then kept; a removal pushes it as deleted.
        Data::Material renamed = stored;
        renamed.setAlias(QStringLiteral("Anest."));
        // A material that has an id is pushed and then kept locally. Its short name appears in the
        // name column straight away.
        QCOMPARE(resultOf(model.setMaterial(renamed)).alias(), QStringLiteral("Anest."));
        QTRY_COMPARE(pushed().size(), 2);
        QCOMPARE(pushed().last().alias(), QStringLiteral("Anest."));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("Anest."));
        QVERIFY(!model.removeMaterial(Data::Material()));
        // A removal is a push as well, of the same material with its deleted mark set; after it
        // the row and the record are gone.
        QVERIFY(model.removeMaterial(renamed));
        QTRY_COMPARE(pushed().size(), 3);
        QVERIFY(pushed().last().deleted());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM Materials WHERE id = 900")).toInt(), 0);

    }

    void visitTypeListsEachLinkedMaterialOnce()
    {
        CacheDatabase cache;
        // The tables are set up here by hand, as this test needs a doubled link, which the shared
        // helper does not have.
        for (const char *sql : {"DROP TABLE IF EXISTS Materials", "DROP TABLE IF EXISTS Materials_byVisitType",
                                "DROP TABLE IF EXISTS materialUnits"})
            CacheDatabase::exec(QString::fromLatin1(sql));
        CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE Materials (`id` INTEGER, `code` VARCHAR(255), `description` VARCHAR(64), "
                                           "`alias` VARCHAR(64), `rate` CHAR(8), `unit` CHAR(5), `isCito` INTEGER NOT NULL)"));
        CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE Materials_byVisitType (`visitType` UTINYINT(1), `code` VARCHAR(255))"));
        CacheDatabase::exec(QStringLiteral("CREATE TABLE materialUnits (code CHAR(5), desc2 CHAR(30))"));
        CacheDatabase::exec(QStringLiteral("INSERT INTO materialUnits VALUES ('tk', 'tükk')"));
        CacheDatabase::exec(QStringLiteral("INSERT INTO Materials VALUES (1, 'KL-1', 'kummikindad', '', '2', 'tk', 0), "
                                           "(2, 'SP-1', 'Süljeimur', 'Imur', '1', 'pk', 1), (3, 'DE-1', 'Komposiit', '', '1', 'g', 1)"));
        // Kindad are linked to visit type 3 twice, and to 4; the saliva ejector to 3; the composite to 4 only.
        CacheDatabase::exec(QStringLiteral("INSERT INTO Materials_byVisitType VALUES (3, 'KL-1'), (3, 'KL-1'), (4, 'KL-1'), "
                                           "(3, 'SP-1'), (4, 'DE-1'), (13, 'DE-1')"));
        MaterialVisitModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 5);
        model.setupModelData(3);
        // Three links to type 3 give two rows: the doubled link must not show the material twice.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("KL-1"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("tükk"));
        // The material knows all its visit types, 3 and 4, and not just the one the list was made
        // for. Saving it from here with a single type would delete its other link.
        QCOMPARE(model.material(model.index(0, 0)).workTypes(), (QSet<quint8>{3, 4}));
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("Imur"));
        QCOMPARE(model.index(1, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("Süljeimur"));
        QCOMPARE(model.index(1, 3).data().toString(), QStringLiteral("pk"));
        QVERIFY(!model.index(1, 0).data(Qt::UserRole).isValid());
        // 1 would match 13 as a text prefix; it is compared as a number.
        model.setupModelData(1);
        QCOMPARE(model.rowCount(), 0);
        model.setupModelData(13);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.material(model.index(0, 0)).code(), QByteArray("DE-1"));
        QCOMPARE(model.material(QModelIndex()).id(), 0u);

        // The one list of the process keeps its visit type when a login refills it.
        Model models;
        // One list is shared by the process. The refill at login must keep the chosen type 4,
        // which now has three materials: the two it had and the one linked just before.
        MaterialVisitModel *shared = models.materialVisitModel();
        QCOMPARE(models.materialVisitModel(), shared);
        shared->setupModelData(4);
        CacheDatabase::exec(QStringLiteral("INSERT INTO Materials_byVisitType VALUES (4, 'SP-1')"));
        models.refreshForLogin();
        QCOMPARE(shared->rowCount(), 3);
    }

    // ---- quantity entry ----

    void quantityMenusStepAroundTheCurrentValue_data()
    {
        // Around the current value there are up to six steps down and five up, plus the 0 that was
        // added first. Up to 100 the step is 1, so 100 runs from 94 to 105; 101 and 250 go in
        // tens, 10000 in hundreds. Near zero the lower limit cuts the list: 3 gives 1, 2, 3 and
        // the 0 is there once.
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QList<qint64>>("values");
        QTest::newRow("250") << qint64(250) << QList<qint64>{0, 190, 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300};
        QTest::newRow("3") << qint64(3) << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("10000") << qint64(10000) << QList<qint64>{0, 9400, 9500, 9600, 9700, 9800, 9900, 10000, 10100, 10200, 10300, 10400, 10500};
        QTest::newRow("101") << qint64(101) << QList<qint64>{0, 41, 51, 61, 71, 81, 91, 101, 111, 121, 131, 141, 151};
        QTest::newRow("100") << qint64(100) << QList<qint64>{0, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105};
    }
    void quantityMenusStepAroundTheCurrentValue()
    {
        QFETCH(qint64, current);
        QFETCH(QList<qint64>, values);
        CitoQuantityMenu builder;
        builder.add(0);
        builder.setRange(0, std::numeric_limits<qint64>::max());
        builder.addAround(current, 6);
        builder.setCurrent(current);
        // The menu belongs to the caller, hence the unique pointer.
        std::unique_ptr<QMenu> menu(builder.createMenu());
        QList<qint64> shown;
        for (QAction *action : menu->actions()) {
            shown.append(action->data().toLongLong());
            // One entry is checked, the current value. The check compares the numbers, not the
            // texts.
            QCOMPARE(action->isChecked(), action->data().toLongLong() == current);
        }
        QCOMPARE(shown, values);
    }

    void refusedQuantitySplitsIntoStockAndBackOrder()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        Client client;
        client.setId(1001);
        // Whether the split is offered depends on this permission of the client, so the client
        // must be known before the quantity is entered.
        client.setBackOrdersAllowed(true);
        f.scriptRecord(Data::CitoClientType, client);
        QTRY_COMPARE(resultOf(context.client()).id(), 1001);
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList{line(QStringLiteral("b1"), 7, QStringLiteral("Komposiit"), 2)});
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        context.basketItemsModel()->reload();
        QTRY_COMPARE(context.basketItemsModel()->rowCount(), 1);
        BasketItemChangeResponse refused;
        refused.setMessage(QStringLiteral("Laos vaid 12"));
        // The supplier refuses and says that 12 are available and 4 are already ordered. With 30
        // wanted, 12 go into the basket and the other 18 are offered as a back order.
        refused.setAvailableQuantity(12);
        refused.setOrderedQuantity(4);
        f.scriptRecord(Data::CitoBasketType, refused);
        Data::Cito::Response ok;
        ok.setOk(true);
        f.scriptRecord(Data::CitoBackOrderType, ok);
        QList<int> shown;
        // Runs instead of showing the dialog: it notes the two proposed numbers and presses OK, as
        // a user would who accepts them.
        MaterialsOrderQuantityDialog::setRunHook([&](MaterialsOrderQuantityDialog *dialog) {
            shown << dialog->quantity() << dialog->backOrderQuantity();
            dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttons"))->button(QDialogButtonBox::Ok)->click();
        });
        CitoBasketQuantityViewDelegate delegate;
        delegate.setContext(&context);
        // The delegate works on any model, so it has to be told in which column the product number
        // stands and in which the quantity.
        delegate.setIdColumn(CitoBasketItemsModel::ProductIdColumn);
        delegate.setQuantityColumn(CitoBasketItemsModel::QuantityColumn);
        QSpinBox editor;
        editor.setMaximum(1000);
        editor.setValue(30);
        // Called as a view does when an editor closes. First 30 is tried, then, after the dialog,
        // 12, and the back order of 18 follows.
        delegate.setModelData(&editor, context.basketItemsModel(), context.basketItemsModel()->index(0, 6));
        QCOMPARE(shown, (QList<int>{12, 18}));
        const QList<Data::Request> changes = f.requests(Data::CitoBasketType);
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).parameter(QStringLiteral("quantity")).toInt(), 30);
        QCOMPARE(changes.at(1).parameter(QStringLiteral("quantity")).toInt(), 12);
        QVERIFY(f.waitForRequests(Data::CitoBackOrderType, 1));
        const Data::Request backOrder = f.requests(Data::CitoBackOrderType).first();
        QCOMPARE(backOrder.action(), 8);
        QCOMPARE(backOrder.parameter(QStringLiteral("productId")).toLongLong(), qint64(7));
        QCOMPARE(backOrder.parameter(QStringLiteral("quantity")).toInt(), 18);
    }

    void refusedQuantityWithoutBackOrdersIsAnError_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("supplier's text") << "Toodet ei müüda" << "Toodet ei müüda";
        QTest::newRow("no text") << "" << "Koguse uuendamine nurjus!";
    }
    void refusedQuantityWithoutBackOrdersIsAnError()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        OrderingFixture f;
        QVERIFY(f.signedIn());
        RecordingNotifier notifier;
        CitoContext context(2);
        Client client;
        // This client has no permission for back orders, so although 12 pieces are available no
        // split may be offered; the refusal becomes an error.
        client.setId(1002);
        f.scriptRecord(Data::CitoClientType, client);
        QTRY_COMPARE(resultOf(context.client()).id(), 1002);
        BasketItemChangeResponse refused;
        refused.setMessage(message);
        refused.setAvailableQuantity(12);
        f.scriptRecord(Data::CitoBasketType, refused);
        // A change waits for the basket, read first.
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList());
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        bool dialogShown = false;
        MaterialsOrderQuantityDialog::setRunHook([&](MaterialsOrderQuantityDialog *) { dialogShown = true; });
        // A plain item model stands in for a table: product 7 with quantity 2. The delegate takes
        // the product number from it, while the change itself goes through the context's basket.
        QStandardItemModel lines(1, 7);
        lines.setData(lines.index(0, 1), 7);
        lines.setData(lines.index(0, 6), 2);
        CitoBasketQuantityViewDelegate delegate;
        delegate.setContext(&context);
        delegate.setIdColumn(1);
        delegate.setQuantityColumn(6);
        QSpinBox editor;
        editor.setMaximum(1000);
        editor.setValue(30);
        delegate.setModelData(&editor, &lines, lines.index(0, 6));
        QVERIFY(!dialogShown);
        // One box, with the supplier's text, or with a text of the program's own when the supplier
        // gave none.
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().title, QStringLiteral("Viga"));
        QCOMPARE(notifier.boxes.first().text, shown);
    }

    void quantityDialogSplitsTheWantedQuantity()
    {
        // The available quantity has to be set before the wanted one. Of 10 wanted all fit within
        // the 12, so nothing is left for a back order; of 30 wanted 18 are left.
        MaterialsOrderQuantityDialog dialog;
        BasketItemChangeResponse refused;
        refused.setAvailableQuantity(12);
        dialog.setChangeResponse(refused);
        dialog.setWantedQuantity(10);
        QCOMPARE(dialog.quantity(), 10);
        QCOMPARE(dialog.backOrderQuantity(), 0);
        dialog.setWantedQuantity(30);
        QCOMPARE(dialog.quantity(), 12);
        QCOMPARE(dialog.backOrderQuantity(), 18);
        // The field cannot be raised above what is in stock, so the user cannot ask again for an
        // amount that was just refused.
        QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("quantity"))->maximum(), 12);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("info"))->text(), QStringLiteral("Laost müüdav kogus vaid 12"));
        // Nothing is on order yet, so the line about it is hidden. The dialog is not shown in this
        // test, therefore isHidden() is asked and not isVisible(), which would be false for each
        // label.
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("ordered"))->isHidden());
        // No choice has been made until a button is pressed, so closing the window in another way
        // cannot be taken for an answer.
        QCOMPARE(dialog.choice(), int(MaterialsOrderQuantityDialog::NoChoice));
    }

    // ---- clients ----

    void clientsLoadOnceAndAnnounceOnlyAGoodAnswer()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        Client a, b;
        a.setId(1001);
        a.setName(QStringLiteral("ORVI LAB"));
        b.setId(1003);
        b.setName(QStringLiteral("Kesklinna Hambaravi"));
        // The server keeps the list's answer, so the second reload certainly meets a load that is
        // still running.
        f.link.server->run([](DevServer &server, Store &) { server.hold(Data::CitoClientListType); });
        CitoContext context(2);
        CitoClientsModel *model = context.clientsModel();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy loaded(model, &CitoClientsModel::loaded);
        model->reload();
        model->reload();
        // A later request of the same link proves that no second list request went out.
        f.scriptRecord(Data::CitoClientType, Client());
        resultOf(context.send(Data::Request(Data::CitoClientType)));
        QCOMPARE(f.requests(Data::CitoClientListType).size(), 1);
        QVERIFY(model->isLoading());

        // An answer with status 3 is ignored even though it carries a client. Neither rows nor the
        // loaded signal may come from it.
        model->receiveClients(withData(Data::Request(Data::CitoClientListType), QVariant::fromValue(ClientList{a}), 3));
        QCOMPARE(loaded.size(), 0);
        QCOMPARE(model->rowCount(), 0);
        model->receiveClients(withData(Data::Request(Data::CitoClientListType), QVariant::fromValue(ClientList{a, b}), 4));
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(1, 0).data().toInt(), 1003);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("ORVI LAB"));
        // The record can be read from any column of the row, so a view may ask whichever cell was
        // clicked.
        QCOMPARE(model->index(1, 1).data(Qt::UserRole).value<Client>().id(), 1003);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nimetus"));
        QVERIFY(!model->index(0, 2).isValid());
    }

    // ---- medicine-order signing ----

    void orderFileNamesKeepOnlySafeCharacters_data()
    {
        // Letters, digits, "_" and "+" are kept, anything else becomes "-", dots included, so no
        // part of a path is left. The fourth row uses characters that lie between "Z" and "a" in
        // ASCII, which a careless range from A to z would let through.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("file");
        QTest::newRow("slash and blank") << "2024/15 A" << "tellimus-2024-15-A.pdf";
        QTest::newRow("kept") << "X_1+2" << "tellimus-X_1+2.pdf";
        QTest::newRow("not ascii") << "Ä1" << "tellimus--1.pdf";
        QTest::newRow("path parts") << "..\\a[b]^`" << "tellimus----a-b---.pdf";
        QTest::newRow("empty") << "" << "tellimus-.pdf";
    }
    void orderFileNamesKeepOnlySafeCharacters()
    {
        QFETCH(QString, number);
        QFETCH(QString, file);
        QCOMPARE(CitoSignDialog::fileNameFor(number), file);
    }

    void signingNeedsALicenceAndTheSuppliersYes_data()
    {
        // The licence counts when the register's answer has a non-empty code. An empty code and an
        // answer that is no XML end in the same message; a failed request has its own, with the
        // reason attached. The expected box is written as title, colon and text, and an empty one
        // means that none is shown.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("licenceStatus");
        QTest::addColumn<bool>("submitOk");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("result");
        const QByteArray licensed = "<r><registriisik><registrikood>D10005</registrikood></registriisik></r>";
        QTest::newRow("licensed, taken") << licensed << 4 << true << QString() << int(QDialog::Accepted);
        QTest::newRow("licensed, refused") << licensed << 4 << false
                                           << "Tõrge: Allkirjastatud dokumendi edastamisel esines tõrge.\n\n\tTellimust ei leitud"
                                           << int(QDialog::Rejected);
        QTest::newRow("no licence") << QByteArray("<r><registriisik><registrikood></registrikood></registriisik></r>") << 4 << true
                                    << "Viga: Dokumentide allkirjastamine ei ole lubatud: Puudub kehtiv arsti litsents!"
                                    << int(QDialog::Rejected);
        QTest::newRow("not xml") << QByteArray("Teenus ei vasta") << 4 << true
                                 << "Viga: Dokumentide allkirjastamine ei ole lubatud: Puudub kehtiv arsti litsents!"
                                 << int(QDialog::Rejected);
        QTest::newRow("register down") << QByteArray() << 3 << true
                                       << "Viga: Dokumentide allkirjastamine ei ole lubatud: Arsti litsentsi kontroll nurjus.\n\nkatki"
                                       << int(QDialog::Rejected);
    }
    void signingNeedsALicenceAndTheSuppliersYes()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, licenceStatus);
        QFETCH(bool, submitOk);
        QFETCH(QString, box);
        QFETCH(int, result);
        OrderingFixture f;
        QVERIFY(f.signedIn());
        RecordingNotifier notifier;
        OrderingFixture::setClinics({OrderingFixture::clinic(1, {}), OrderingFixture::clinic(2, {})});
        f.script(Data::XteeType, [content, licenceStatus](const Data::Request &request) {
            // The register's XML travels in the parameter "content". For the failed case the
            // reason is placed in the answer's data, where the dialog takes it from for its
            // message.
            Data::Response response = withData(request, licenceStatus == 3 ? QVariant(QStringLiteral("katki")) : QVariant(), licenceStatus);
            response.setParameter(QStringLiteral("content"), content);
            return response;
        });
        Data::Cito::Response answer;
        answer.setOk(submitOk);
        answer.setMessage(submitOk ? QStringLiteral("Vastu võetud") : QStringLiteral("Tellimust ei leitud"));
        f.scriptRecord(Data::CitoSignedDocumentType, answer);
        CitoContext context(2);
        DocumentHeader header;
        header.setId(QStringLiteral("D7"));
        header.setNumber(QStringLiteral("2024/15 A"));
        header.setPdfContent("%PDF-1.4");
        // The document is in the context's cache, so the dialog finds its PDF without a request.
        context.cacheDocumentHeader(header);
        CitoSignDialog dialog(&context);
        dialog.loadDocument(QStringLiteral("D7"));
        dialog.show();
        QVERIFY(f.waitForRequests(Data::XteeType, 1));
        const Data::Request licence = f.requests(Data::XteeType).first();
        QCOMPARE(licence.parameter(QStringLiteral("action")), QVariant(int(21)));
        QCOMPARE(licence.parameter(QStringLiteral("list")).toString(), QStringLiteral("TAMIsik"));
        QCOMPARE(licence.parameter(QStringLiteral("ssid")).toString(), QStringLiteral("48001010005"));
        // The rows in which the licence was found, whether the supplier then accepts the document
        // or refuses it. In the others the dialog has closed by itself and there is nothing to
        // submit.
        if (result == QDialog::Accepted || box.startsWith(QStringLiteral("Tõrge"))) {
            // The licence's answer has been handled once a later request of the link is answered.
            f.scriptRecord(Data::CitoClientType, Client());
            resultOf(context.send(Data::Request(Data::CitoClientType)));
            QVERIFY(dialog.isVisible());
            // Stands in for the signing itself: the dialog is given a finished container and
            // passes it on unchanged, together with the document's id and the clinic.
            dialog.submit("signed-container");
            QVERIFY(f.waitForRequests(Data::CitoSignedDocumentType, 1));
            const Data::Request submitted = f.requests(Data::CitoSignedDocumentType).first();
            QCOMPARE(submitted.parameter(QStringLiteral("documentId")).toString(), QStringLiteral("D7"));
            QCOMPARE(submitted.parameter(QStringLiteral("documentBody")).toByteArray(), QByteArray("signed-container"));
            QCOMPARE(submitted.parameter(QStringLiteral("ctx[clinic_id]")).toInt(), 2);
        }
        QTRY_VERIFY(!dialog.isVisible());
        // The dialog closes in each row, and its result alone tells the caller whether the
        // document now counts as signed. A refusal by the supplier has to end as rejected although
        // the signature was made.
        QCOMPARE(dialog.result(), result);
        if (box.isEmpty()) {
            QVERIFY(notifier.boxes.isEmpty());
        } else {
            QCOMPARE(notifier.boxes.size(), 1);
            QCOMPARE(notifier.boxes.first().title + QStringLiteral(": ") + notifier.boxes.first().text, box);
        }
    }

    // ---- the small windows ----

    void confirmationTakesTheMessageAsTyped()
    {
        FakeHost host;
        Socket socket(&host);
        host.serverValues.insert("Cito/helpPhoneTallinn", QStringLiteral("6 123 456"));
        // This number contains markup. The help text is shown as rich text, so a setting has to be
        // escaped before it goes in, or it could change the look of the text around it.
        host.serverValues.insert("Cito/helpPhoneTartu", QStringLiteral("7 <b>"));
        CitoBasketConfirmDialog dialog;
        dialog.setClinicName(QString());
        // A null name leaves the caption with nothing behind it, rather than an error or an old
        // name.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("clinicName"))->text(), QStringLiteral("Kliinik: "));
        dialog.setClinicName(QStringLiteral("ORVI LAB"));
        QCOMPARE(dialog.userMessage(), QString());
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("userMessage"))->setPlainText(QStringLiteral("Rida 1\nRida 2"));
        // The line break typed by the user is kept; submit() sends the message as it stands.
        QCOMPARE(dialog.userMessage(), QStringLiteral("Rida 1\nRida 2"));
        const QString help = dialog.findChild<QLabel *>(QStringLiteral("label"))->text();
        QVERIFY(help.contains(QStringLiteral("6 123 456 (Tallinn)")));
        QVERIFY(help.contains(QStringLiteral("7 &lt;b&gt; (Tartu)")));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage picture = dialog.grab().toImage();
        picture.save(QDir::temp().filePath(QStringLiteral("ordering-confirm.png")));
        // The clinic's name is written in its bold line, the message field lies below the help text.
        const QRect name = dialog.findChild<QLabel *>(QStringLiteral("clinicName"))->geometry();
        // Counts dark pixels in the area of the name, to see that it is really drawn and not cut
        // off or hidden by its neighbours.
        int ink = 0;
        for (int x = name.left(); x <= name.right(); ++x) {
            for (int y = name.top(); y <= name.bottom(); ++y)
                ink += picture.pixelColor(x, y).lightness() < 100 ? 1 : 0;
        }
        QVERIFY2(ink > 30, "the clinic's name is drawn");
        QVERIFY(dialog.findChild<QPlainTextEdit *>(QStringLiteral("userMessage"))->geometry().top()
                > dialog.findChild<QLabel *>(QStringLiteral("label"))->geometry().bottom());
    }

    void messagesListTheirKindsIcons()
    {
        CitoBasketMessagesDialog dialog;
        BasketMessageList messages;
        // One message of each kind: 0 is shown with the error icon, 1 with the warning icon and 2
        // without one.
        for (int kind : {0, 1, 2}) {
            BasketMessage message;
            message.setKind(kind);
            message.setProduct(QStringLiteral("Toode %1").arg(kind));
            message.setText(QStringLiteral("Info %1").arg(kind));
            messages.append(message);
        }
        dialog.setMessages(messages);
        // A second call adds to the list and does not replace it: three messages and one more make
        // four rows.
        dialog.setMessages(messages.mid(0, 1));
        QStandardItemModel *model = dialog.model();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Toode"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Info"));
        QVERIFY(!model->item(0, 0)->icon().isNull());
        QVERIFY(!model->item(1, 0)->icon().isNull());
        QVERIFY(model->item(2, 0)->icon().isNull());
        QVERIFY(!(model->item(0, 2)->flags() & Qt::ItemIsEditable));
        // The error icon is red, the warning icon yellow.
        const QImage error = model->item(0, 0)->icon().pixmap(48, 48).toImage();
        const QImage warning = model->item(1, 0)->icon().pixmap(48, 48).toImage();
        // Looks at single points of the drawn icons: the first is on the red area of the error
        // sign, the second near the base of the yellow triangle. Another picture would need other
        // points.
        QVERIFY(error.pixelColor(10, 24).red() > 150 && error.pixelColor(10, 24).green() < 80);
        QVERIFY(warning.pixelColor(12, 40).red() > 200 && warning.pixelColor(12, 40).green() > 150 && warning.pixelColor(12, 40).blue() < 80);
        dialog.resize(542, 255);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab().save(QDir::temp().filePath(QStringLiteral("ordering-messages.png")));
    }

    void setupNoticeCoversTheWindowInWhite()
    {
        QWidget window;
        window.resize(765, 459);
        // The window gets a strong blue, so white can come just from the notice and blue just from
        // the window.
        QPalette blue = window.palette();
        blue.setColor(QPalette::Window, QColor(QStringLiteral("#202080")));
        window.setPalette(blue);
        window.setAutoFillBackground(true);
        CitoSetupWidget notice(&window);
        window.show();
        notice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The notice lies one pixel inside the window on each side and follows its size.
        QTRY_COMPARE(notice.geometry(), window.rect().adjusted(1, 1, -1, -1));
        const QImage picture = window.grab().toImage();
        picture.save(QDir::temp().filePath(QStringLiteral("ordering-setup.png")));
        // Opaque white where the notice has no text, the window's own colour only at its edge.
        QCOMPARE(picture.pixelColor(20, 20), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(740, 430), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(0, 0), QColor(QStringLiteral("#202080")));
        int dark = 0;
        for (int x = 150; x < 615; ++x) {
            for (int y = 100; y < 360; ++y)
                dark += picture.pixelColor(x, y).lightness() < 100 ? 1 : 0;
        }
        QVERIFY2(dark > 500, "the notice's text is drawn");
    }

    // ---- the catalogue ----

    void productsPageByOffsetWithTheFiltersAsked()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        // 70 products in pages of 50; the server's page starts where it was asked. The first page
        // waits until the test has seen the placeholder row: an answer may otherwise come at once.
        auto gate = std::make_shared<QSemaphore>();
        f.script(Data::CitoProductListType, [gate](const Data::Request &request) {
            // The semaphore starts at 0, so the first page waits until the test releases it. The
            // limit of 15 seconds keeps a failed test from hanging the server for good.
            gate->tryAcquire(1, 15000);
            const int start = request.parameter(QStringLiteral("start")).toInt();
            ProductList page;
            page.setOffset(start);
            page.setTotal(70);
            // The first page holds the products 0 to 49 and the second 50 to 69, so it ends after
            // 20. Ids start at 5000 and show which product landed in which row.
            for (int i = start; i < qMin(70, start + 50); ++i) {
                Product p;
                p.setId(5000 + i);
                p.setName(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
                page.append(p);
            }
            return withData(request, QVariant::fromValue(page));
        });
        CitoProductsModel model(&context);
        model.setFilters({{CitoProductsModel::GroupFilter, QStringLiteral("DE01")}, {CitoProductsModel::GeneralFilter, QStringLiteral("kom")},
                          {CitoProductsModel::InStockFilter, true}, {CitoProductsModel::NewFilter, false}});
        QVERIFY(model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        // While the page is on its way there is one placeholder row, with a text in the name
        // column and no data elsewhere. It cannot be selected or edited, and nothing more can be
        // fetched.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Andmete laadimine..."));
        QVERIFY(!model.index(0, 0).data().isValid());
        QCOMPARE(model.flags(model.index(0, 6)), Qt::NoItemFlags);
        QVERIFY(!model.canFetchMore(QModelIndex()));
        auto tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Far more permits than there will be pages, so the later ones pass without waiting.
        gate->release(1000);
        QTRY_COMPARE(model.rowCount(), 50);
        const Data::Request first = f.requests(Data::CitoProductListType).first();
        // The first page is asked for without a start; the second names 50, the number of rows
        // already there.
        QVERIFY(!first.parameter(QStringLiteral("start")).isValid());
        QCOMPARE(first.parameter(QStringLiteral("fields")).toString(),
                 QStringLiteral("id,name,producer_name,aptcode,price,is_new,vat,discount_percent,has_special_offers"));
        QCOMPARE(first.parameter(QStringLiteral("filter[group_id]")).toString(), QStringLiteral("DE01"));
        QCOMPARE(first.parameter(QStringLiteral("filter[general]")).toString(), QStringLiteral("kom"));
        // The two switches differ on the wire: the stock filter is sent as the text "true" or
        // "all", the filter for new products as a plain boolean.
        QCOMPARE(first.parameter(QStringLiteral("filter[in_stock]")), QVariant(QStringLiteral("true")));
        QCOMPARE(first.parameter(QStringLiteral("filter[new]")), QVariant(false));
        QCOMPARE(first.parameter(QStringLiteral("sort[name]")).toString(), QStringLiteral("asc"));
        QVERIFY(!first.parameters().contains(QStringLiteral("sort[producer_name]")));
        QVERIFY(model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        QTRY_COMPARE(model.rowCount(), 70);
        QCOMPARE(f.requests(Data::CitoProductListType).last().parameter(QStringLiteral("start")), QVariant(50));
        QCOMPARE(model.index(69, 1).data().toString(), QStringLiteral("P69"));
        // Row 50 holds the product 5050, so the second page was added right behind the first,
        // without a gap and without the placeholder in between.
        QCOMPARE(model.index(50, 0).data().toLongLong(), qint64(5050));
        QVERIFY2(!model.canFetchMore(QModelIndex()), "no placeholder and nothing more after the last page");

        // Sorting by the producer pages the same group again, descending by producer. The model tester goes
        // first: it would fetch the second page as soon as the first arrived, and the counts below are of pages
        // this test asks for.
        tester.reset();
        model.sort(CitoProductsModel::ProducerColumn, Qt::DescendingOrder);
        // Sorting empties the list. Whether the model has already asked for the new first page
        // itself is left open: the fetch is made just if one is still possible, so the total is 3
        // either way.
        if (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        QTRY_COMPARE(model.rowCount(), 50);
        const Data::Request sorted = f.requests(Data::CitoProductListType).last();
        QCOMPARE(sorted.parameter(QStringLiteral("sort[producer_name]")).toString(), QStringLiteral("desc"));
        QVERIFY(!sorted.parameters().contains(QStringLiteral("sort[name]")));
        QCOMPARE(sorted.parameter(QStringLiteral("filter[group_id]")).toString(), QStringLiteral("DE01"));
        QCOMPARE(f.requests(Data::CitoProductListType).size(), 3);
        // Any column but the producer's sorts by name; without the stock filter every product is asked.
        model.setFilters({{CitoProductsModel::GroupFilter, QStringLiteral("DE01")}});
        model.sort(CitoProductsModel::PriceColumn, Qt::AscendingOrder);
        model.fetchMore(QModelIndex());
        QVERIFY(f.waitForRequests(Data::CitoProductListType, 4));
        const Data::Request plain = f.requests(Data::CitoProductListType).last();
        QCOMPARE(plain.parameter(QStringLiteral("sort[name]")).toString(), QStringLiteral("asc"));
        QCOMPARE(plain.parameter(QStringLiteral("filter[in_stock]")), QVariant(QStringLiteral("all")));
        QVERIFY(!plain.parameter(QStringLiteral("filter[new]")).isValid());
    }

    void misplacedOrFailedPageFreesTheModelForARetry()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        // The second page comes back at offset 0 once, then right.
        f.script(Data::CitoProductListType, [](const Data::Request &request) {
            // Counts the requests for the second page only, because the counter is raised after
            // the comparison with 50 has held. The first of them reports offset 0, the next one
            // the right offset.
            static int calls = 0;
            const int start = request.parameter(QStringLiteral("start")).toInt();
            ProductList page;
            page.setOffset(start == 50 && ++calls == 1 ? 0 : start);
            page.setTotal(60);
            for (int i = start; i < qMin(60, start + 50); ++i) {
                Product p;
                p.setId(i + 1);
                page.append(p);
            }
            return withData(request, QVariant::fromValue(page));
        });
        CitoProductsModel model(&context);
        // The model tester fetches too: with answers that come at once, the second page (and its
        // warning) may follow the first before this test asks for it.
        QTest::ignoreMessage(QtWarningMsg, "Cito API did not return data at the requested offset! Requested 50, got 0.");
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.fetchMore(QModelIndex());
        QTRY_VERIFY(model.rowCount() >= 50);
        model.fetchMore(QModelIndex());
        QVERIFY(f.waitForRequests(Data::CitoProductListType, 2));
        // The misplaced page adds nothing and frees the model; the retry may come from the model
        // tester's own fetch before this one.
        QTRY_VERIFY(!model.isLoading());
        QVERIFY(model.rowCount() == 50 || model.rowCount() == 60);
        // The first page is untouched: had the misplaced answer been added or written over it, row
        // 49 would not hold the id 50 any more.
        QCOMPARE(model.index(49, 0).data().toLongLong(), qint64(50));
        if (model.rowCount() == 50) {
            QVERIFY(model.canFetchMore(QModelIndex()));
            model.fetchMore(QModelIndex());
        }
        QTRY_COMPARE(model.rowCount(), 60);
        QTRY_VERIFY(!model.isLoading());
        // The ids are one higher than the row, so 51 in row 50 and 60 in row 59 show that the
        // repeated page was added once and in its place.
        QCOMPARE(model.index(50, 0).data().toLongLong(), qint64(51));
        QCOMPARE(model.index(59, 0).data().toLongLong(), qint64(60));

        // A failed page and a context that cannot send leave no placeholder behind.
        f.script(Data::CitoProductListType, [](const Data::Request &request) { return withData(request, QVariant(), 3); });
        model.setFilters({});
        model.fetchMore(QModelIndex());
        // The fourth request: the first page, the misplaced second, its repetition, and now the
        // failing one after the filters were reset.
        QVERIFY(f.waitForRequests(Data::CitoProductListType, 4));
        QTRY_COMPARE(model.rowCount(), 0);
        QTRY_VERIFY(model.canFetchMore(QModelIndex()));
        // This context has no user, so its request is cancelled and not answered. The model has to
        // treat that like a failure, or its placeholder would stay for good.
        CitoTransientContext silent;
        CitoProductsModel unsent(&silent);
        unsent.fetchMore(QModelIndex());
        QTRY_VERIFY(!unsent.isLoading());
        QCOMPARE(unsent.rowCount(), 0);
        QVERIFY(unsent.canFetchMore(QModelIndex()));

        // An answer that arrives after the filters changed is dropped: the answers come in order,
        // so once the newer one is in, the older one was there before it.
        f.script(Data::CitoProductListType, [](const Data::Request &request) {
            ProductList page;
            // Without the group XX the answer holds one product, with it none. If the late answer
            // were applied, the list would end with one row.
            if (request.parameter(QStringLiteral("filter[group_id]")).toString() != QLatin1String("XX")) {
                page.setTotal(1);
                Product p;
                p.setId(7);
                page.append(p);
            }
            return withData(request, QVariant::fromValue(page));
        });
        model.fetchMore(QModelIndex());
        // The filters change before the first answer is handled, so two requests are under way and
        // the first no longer fits.
        model.setFilters({{CitoProductsModel::GroupFilter, QStringLiteral("XX")}});
        model.fetchMore(QModelIndex());
        QVERIFY(f.waitForRequests(Data::CitoProductListType, 6));
        QTRY_VERIFY(!model.isLoading());
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QCOMPARE(model.rowCount(), 0);
    }

    void mmkkPagesItsSubGroupsInTurn()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        auto group = [](const QString &id, const QString &name) {
            ProductGroup g;
            g.setId(id);
            g.setName(name);
            return g;
        };
        f.scriptRecord(Data::CitoProductGroupListType,
                       ProductGroupList{group(QStringLiteral("MMKK"), QStringLiteral("Kaitse")), group(QStringLiteral("MMKK02"), QStringLiteral("A-maskid")),
                                        group(QStringLiteral("MMKK01"), QStringLiteral("B-kindad"))});
        context.productGroupsModel()->fetchMore(QModelIndex());
        // The sub-groups come by name, not by id, so 02 with the name in A stands before 01. The
        // products are later asked for in this order.
        QTRY_COMPARE(context.productGroupsModel()->subGroupIds(QStringLiteral("MMKK")), (QStringList{QStringLiteral("MMKK02"), QStringLiteral("MMKK01")}));
        // "MMKK" itself is empty; each sub-group has one product.
        f.script(Data::CitoProductListType, [](const Data::Request &request) {
            // The parent group has no products and a total of 0, so the model must move on by
            // itself; each sub-group returns one product with the last two digits of its id as
            // number.
            const QString groupId = request.parameter(QStringLiteral("filter[group_id]")).toString();
            ProductList page;
            if (groupId != QLatin1String("MMKK")) {
                Product p;
                p.setId(groupId.right(2).toInt());
                p.setName(groupId);
                page.append(p);
                page.setTotal(1);
            }
            return withData(request, QVariant::fromValue(page));
        });
        CitoProductsModel model(&context);
        model.setFilters({{CitoProductsModel::GroupFilter, QStringLiteral("MMKK")}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.fetchMore(QModelIndex());
        // An exhausted group moves on to the next queued one at once.
        QTRY_COMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("MMKK02"));
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("MMKK01"));
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QStringList asked;
        for (const Data::Request &request : f.requests(Data::CitoProductListType))
            asked.append(request.parameter(QStringLiteral("filter[group_id]")).toString());
        // Three requests, one per group. When the last group is used up nothing more can be
        // fetched, so the groups are not gone through a second time.
        QCOMPARE(asked, (QStringList{QStringLiteral("MMKK"), QStringLiteral("MMKK02"), QStringLiteral("MMKK01")}));
    }

    void specialsThenAgreementsInListOrder_data()
    {
        QTest::addColumn<QString>("group");
        QTest::newRow("no group") << QString();
        // A group of sub-groups pages them in turn, but not below the special offers.
        QTest::newRow("MMKK") << QStringLiteral("MMKK");
    }

    void specialsThenAgreementsInListOrder()
    {
        QFETCH(QString, group);
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        // Gives the second row a parent with a sub-group, so that a model which still went through
        // sub-groups would send a third list request.
        if (!group.isEmpty()) {
            ProductGroup parent;
            parent.setId(group);
            ProductGroup child;
            child.setId(group + QStringLiteral("01"));
            f.scriptRecord(Data::CitoProductGroupListType, ProductGroupList{parent, child});
            context.productGroupsModel()->fetchMore(QModelIndex());
            QTRY_COMPARE(context.productGroupsModel()->subGroupIds(group).size(), 1);
        }
        f.script(Data::CitoProductListType, [](const Data::Request &request) {
            Data::Response response = withData(request, QVariant());
            // The same request type serves two lists. One parameter tells them apart, and the
            // answer carries it back together with its own type of list.
            if (request.parameter(QStringLiteral("specials")).toBool()) {
                SpecialOfferProductList offers;
                for (qint64 id : {3, 1}) {
                    SpecialOfferProduct offer;
                    offer.setProductId(id);
                    offers.append(offer);
                }
                response.setData(QVariant::fromValue(offers));
                response.setParameter(QStringLiteral("specials"), true);
            } else {
                AgreementProductList agreements;
                AgreementProduct agreement;
                agreement.setProductId(2);
                agreements.append(agreement);
                response.setData(QVariant::fromValue(agreements));
                response.setParameter(QStringLiteral("agreements"), true);
            }
            return response;
        });
        // The lists hold just product numbers, so each product is asked for by itself and may
        // arrive in any order.
        f.script(Data::CitoProductType, [](const Data::Request &request) {
            Product p;
            p.setId(request.parameter(QStringLiteral("id")).toLongLong());
            p.setName(QStringLiteral("Toode %1").arg(p.id()));
            return withData(request, QVariant::fromValue(p));
        });
        CitoProductsModel model(&context);
        model.setFilters({{CitoProductsModel::GroupFilter, group}, {CitoProductsModel::SpecialsFilter, true}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.fetchMore(QModelIndex());
        // The special filter applies once: after the fetch it is no longer among the filters, so
        // the next reload shows the normal list again.
        QVERIFY(!model.filters().contains(CitoProductsModel::SpecialsFilter));
        QTRY_COMPARE(model.rowCount(), 3);
        QTRY_VERIFY(!model.isLoading());
        // First the offers 3 and 1 in the order of their list, then the agreement 2. The rows keep
        // to the lists, and not to the numbers or to the order in which the products arrived.
        QCOMPARE(model.index(0, 0).data().toLongLong(), qint64(3));
        QCOMPARE(model.index(1, 0).data().toLongLong(), qint64(1));
        QCOMPARE(model.index(2, 0).data().toLongLong(), qint64(2));
        const QList<Data::Request> lists = f.requests(Data::CitoProductListType);
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists.at(0).parameter(QStringLiteral("specials")), QVariant(true));
        // The list of columns belongs to the paged catalogue. Here whole products are fetched one
        // by one, so none is sent.
        QVERIFY(!lists.at(0).parameter(QStringLiteral("fields")).isValid());
        QVERIFY(!lists.at(0).parameter(QStringLiteral("agreements")).isValid());
        QCOMPARE(lists.at(1).parameter(QStringLiteral("agreements")), QVariant(true));
        QVERIFY(!model.canFetchMore(QModelIndex()));
    }

    void productCellsShowPricesDiscountsAndBadges()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        Product offer;
        offer.setId(11);
        offer.setName(QStringLiteral("Bravo"));
        offer.setProducerName(QStringLiteral("Dentalis"));
        offer.setPrice(10.0f);
        offer.setVatPercent(22);
        offer.setDiscountPercent(12.5f);
        offer.setHasSpecialOffers(true);
        offer.setIsNew(true);
        Product plain;
        plain.setId(12);
        // Practically no discount, as a float from a calculation may leave behind. It has to be
        // shown as none, not as 0.00 %.
        plain.setDiscountPercent(0.000001f);
        ProductList page{offer, plain};
        page.setTotal(2);
        f.scriptRecord(Data::CitoProductListType, page);
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList{line(QStringLiteral("b1"), 11, QStringLiteral("Bravo"), 4)});
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        context.basketItemsModel()->reload();
        QTRY_VERIFY(context.basketItemsModel()->isLoaded());
        // Two models over the same page: the first is tied to the basket and shows and changes
        // quantities, the second is the plain catalogue. The loop loads both.
        CitoOrderProductsModel model(&context);
        CitoProductsModel bare(&context);
        for (CitoProductsModel *m : {static_cast<CitoProductsModel *>(&model), &bare}) {
            m->fetchMore(QModelIndex());
            QTRY_COMPARE(m->rowCount(), 2);
        }
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("12.50 %"));
        QCOMPARE(model.index(1, 2).data().toString(), QString());
        // 10.00 with 22 % VAT is 12.20. The 12.5 % discount has a column of its own and is already
        // contained in the price, so it is not taken off again. The edit role gives the number
        // itself, for comparing and not for showing.
        QCOMPARE(model.index(0, 5).data().toString(), QStringLiteral("12.20"));
        QVERIFY(qAbs(model.index(0, 5).data(Qt::EditRole).toDouble() - 12.2) < 1e-6);
        QCOMPARE(model.index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#ADD8E6")));
        QVERIFY(!model.index(1, 3).data(Qt::BackgroundRole).isValid());
        QCOMPARE(model.index(0, 3).data(Qt::ToolTipRole).toString(), QStringLiteral("Dentalis"));
        QCOMPARE(model.index(0, 5).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
        QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
        const BadgeList badges = model.index(0, 1).data(Badge::BadgeListRole).value<BadgeList>();
        QCOMPARE(badges.size(), 2);
        QCOMPARE(badges.at(0).text(), QStringLiteral("Sooduspakkumine"));
        QCOMPARE(badges.at(1).text(), QStringLiteral("Uus toode"));
        QVERIFY(!badges.at(0).icon().isNull() && !badges.at(1).icon().isNull());
        // Neither new nor on offer, so the list of badges is empty; a view then draws just the
        // name.
        QVERIFY(model.index(1, 1).data(Badge::BadgeListRole).value<BadgeList>().isEmpty());
        QCOMPARE(model.index(0, 0).data(Qt::UserRole).value<Product>().name(), QStringLiteral("Bravo"));
        QCOMPARE(model.headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Toote hind sisaldab soodustust ning käibemaksu"));
        // The quantity column is the basket's, and follows it.
        QCOMPARE(model.index(0, 6).data().toInt(), 4);
        QCOMPARE(model.index(1, 6).data().toInt(), 0);
        QCOMPARE(bare.index(0, 6).data().toInt(), 0);
        QVERIFY(model.flags(model.index(0, 6)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, 5)) & Qt::ItemIsEditable));
        BasketItemChangeResponse changed;
        changed.setOk(true);
        // The answer reports the line with 9 pieces. The catalogue's cell follows the basket's
        // list and not the number typed in, and announces its change so that the view draws it
        // again.
        changed.setItems({line(QStringLiteral("b1"), 11, QStringLiteral("Bravo"), 9)});
        f.scriptRecord(Data::CitoBasketType, changed);
        QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(0, 6), 9));
        QCOMPARE(model.index(0, 6).data().toInt(), 9);
        QVERIFY(!cells.isEmpty());
        // A refusal is the supplier's text for the tab; the bare model changes nothing.
        BasketItemChangeResponse refused;
        refused.setMessage(QStringLiteral("Toodet on laos vaid 2"));
        f.scriptRecord(Data::CitoBasketType, refused);
        QSignalSpy errors(&model, &CitoOrderProductsModel::errorMessage);
        // The result is true even for a refusal; what went wrong comes through the error signal,
        // for the tab to show.
        QVERIFY(model.setData(model.index(0, 6), 30));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Toodet on laos vaid 2"));
        const int sent = f.requests(Data::CitoBasketType).size();
        // The plain model says true and sends nothing. In the name column even the model with a
        // basket says false.
        QVERIFY(bare.setData(bare.index(0, 6), 5));
        QVERIFY(!model.setData(model.index(0, 1), 5));
        QCOMPARE(f.requests(Data::CitoBasketType).size(), sent);
    }

    void periodListIsFilteredHere()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        // Gives the server a known date, so the beginning of the period can be calculated: three
        // months before 17 December is 17 September.
        f.link.host.serverTime = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
        CitoContext context(2);
        auto product = [](qint64 id, const QString &name, const QString &group, bool isNew, bool inStock) {
            Product p;
            p.setId(id);
            p.setName(name);
            p.setGroupId(group);
            p.setIsNew(isNew);
            p.setInStock(inStock);
            return p;
        };
        ProductList bought{product(1, QStringLiteral("Komposiit A2"), QStringLiteral("DE01"), true, true),
                           product(2, QStringLiteral("KOMPOSIIT A3"), QStringLiteral("DE01"), false, true),
                           product(3, QStringLiteral("Komposiit B"), QStringLiteral("MMHR01"), true, true),
                           product(4, QStringLiteral("Kindad"), QStringLiteral("DE01"), true, false)};
        f.scriptRecord(Data::CitoPeriodProductListType, bought);
        CitoProductsModel model(&context);
        // The group filter is a beginning, "DE", so DE01 fits and MMHR01 does not. The text is
        // compared without letter case, which lets the second product in. The fourth fails on its
        // name, and two are left.
        model.setFilters({{CitoProductsModel::GroupFilter, QStringLiteral("DE")}, {CitoProductsModel::GeneralFilter, QStringLiteral("komposiit")},
                          {CitoProductsModel::PeriodFilter, 3}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.fetchMore(QModelIndex());
        QTRY_COMPARE(model.rowCount(), 2);
        QTRY_VERIFY(!model.canFetchMore(QModelIndex()));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("KOMPOSIIT A3"));
        const Data::Request asked = f.requests(Data::CitoPeriodProductListType).first();
        QCOMPARE(asked.parameter(QStringLiteral("from")).toDate(), QDate(2026, 9, 17));
        QCOMPARE(asked.parameter(QStringLiteral("to")).toDate(), QDate(2026, 12, 17));
        // Compared with the paged catalogue this list also asks for the stock state and the group,
        // because the filters are applied here and need both.
        QCOMPARE(asked.parameter(QStringLiteral("fields")).toString(),
                 QStringLiteral("id,name,producer_name,aptcode,price,is_new,vat,discount_percent,in_stock,group_id,has_special_offers"));
        // Of the four, the second is not new and the fourth is not in stock, so 1 and 3 remain. No
        // group is set this time, and products of either group pass.
        model.setFilters({{CitoProductsModel::NewFilter, true}, {CitoProductsModel::InStockFilter, true}, {CitoProductsModel::PeriodFilter, 1}});
        model.fetchMore(QModelIndex());
        QTRY_COMPARE(model.rowCount(), 2);
        QTRY_VERIFY(!model.canFetchMore(QModelIndex()));
        QCOMPARE(model.index(0, 0).data().toLongLong(), qint64(1));
        QCOMPARE(model.index(1, 0).data().toLongLong(), qint64(3));
    }

    void groupsFormATreeOfShownFamilies()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        auto group = [](const QString &id, const QString &name) {
            ProductGroup g;
            g.setId(id);
            g.setName(name);
            return g;
        };
        // By name the child MMHR0101 comes before its parents.
        f.scriptRecord(Data::CitoProductGroupListType,
                       ProductGroupList{group(QStringLiteral("MMKK"), QStringLiteral("Kaitse")), group(QStringLiteral("MMKK02"), QStringLiteral("Maskid")),
                                        group(QStringLiteral("MMKK01"), QStringLiteral("Kindad")), group(QStringLiteral("MMHR"), QStringLiteral("Ravimid")),
                                        group(QStringLiteral("MMHR01"), QStringLiteral("Valuvaigistid")),
                                        group(QStringLiteral("MMHR0101"), QStringLiteral("Aspiriinid")), group(QStringLiteral("DE01"), QStringLiteral("Täidised")),
                                        group(QStringLiteral("XX01"), QStringLiteral("Muu")), group(QStringLiteral("MMTLTLTL01"), QStringLiteral("Tarvikud")),
                                        group(QStringLiteral("MMTL01"), QStringLiteral("Peidus"))});
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList());
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        CitoOrderProductGroupsModel model(&context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_VERIFY(model.isLoaded());
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QStringList top;
        for (int row = 0; row < model.rowCount(); ++row)
            top.append(model.groupId(model.index(row, 0)));
        // MMHR comes first: its grandchild, first by name, made it.
        QCOMPARE(top, (QStringList{QStringLiteral("MMHR"), QStringLiteral("MMKK"), QStringLiteral("MMTLTLTL01"), QStringLiteral("DE01")}));
        const QModelIndex hr = model.index(0, 0);
        QCOMPARE(hr.data().toString(), QStringLiteral("RAVIMID"));
        // The group has no children in the tree, though its sub-groups are known: they are listed
        // by subGroupIds() and paged one after another when the parent is chosen.
        QCOMPARE(model.rowCount(model.index(1, 0)), 0);
        QCOMPARE(model.rowCount(hr), 1);
        const QModelIndex hr01 = model.index(0, 0, hr);
        QCOMPARE(model.groupId(hr01), QStringLiteral("MMHR01"));
        QCOMPARE(hr01.data().toString(), QStringLiteral("Valuvaigistid"));
        QCOMPARE(model.groupId(model.index(0, 0, hr01)), QStringLiteral("MMHR0101"));
        // Sorted by name, not in the order received, in which 02 came first. The id is compared
        // with its letter case, so the same letters in lower case find nothing.
        QCOMPARE(model.subGroupIds(QStringLiteral("MMKK")), (QStringList{QStringLiteral("MMKK01"), QStringLiteral("MMKK02")}));
        QVERIFY(model.subGroupIds(QStringLiteral("mmkk")).isEmpty());
        QCOMPARE(resultOf(context.productGroup(QStringLiteral("MMKK02"))).name(), QStringLiteral("Maskid"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tootegrupid"));

        // Basket lines are counted up through the ancestors.
        BasketItem a = line(QStringLiteral("1"), 1, QStringLiteral("A"), 1);
        a.setGroupId(QStringLiteral("MMHR0101"));
        BasketItem b = line(QStringLiteral("2"), 2, QStringLiteral("B"), 1);
        b.setGroupId(QStringLiteral("MMHR0101"));
        BasketItem c = line(QStringLiteral("3"), 3, QStringLiteral("C"), 1);
        c.setGroupId(QStringLiteral("MMHR01"));
        QCOMPARE(hr.data().toString(), QStringLiteral("RAVIMID"));
        // Underlined marks the top level and bold a group with something in the basket; the two do
        // not depend on each other.
        QVERIFY(!hr.data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(hr.data(Qt::FontRole).value<QFont>().underline());
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList{a, b, c});
        context.basketItemsModel()->reload();
        QTRY_COMPARE(hr.data().toString(), QStringLiteral("RAVIMID (3)"));
        QVERIFY(hr.data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(hr01.data().toString(), QStringLiteral("Valuvaigistid (3)"));
        QVERIFY(hr01.data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!hr01.data(Qt::FontRole).value<QFont>().underline());
        QCOMPARE(model.index(0, 0, hr01).data().toString(), QStringLiteral("Aspiriinid (2)"));
        // No line belongs to this group, so there is neither a number in brackets nor bold type.
        QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("TÄIDISED"));
        QVERIFY(!model.index(3, 0).data(Qt::FontRole).value<QFont>().bold());
        {
            // The catalogue opened again over the basket already loaded counts its lines at once.
            CitoOrderProductGroupsModel reopened(&context);
            reopened.fetchMore(QModelIndex());
            QTRY_VERIFY(reopened.isLoaded());
            QCOMPARE(reopened.index(0, 0).data().toString(), QStringLiteral("RAVIMID (3)"));
        }

        // A reset empties the tree; the next view's fetch asks again.
        f.scriptRecord(Data::CitoProductGroupListType, ProductGroupList());
        // The tree is empty as soon as reset() returns; its rows belong to the old account.
        // Indexes taken before this point may not be used any longer.
        context.reset();
        QCOMPARE(model.rowCount(), 0);
        model.fetchMore(QModelIndex());
        QVERIFY(f.waitForRequests(Data::CitoProductGroupListType, 2));

        QTRY_VERIFY(model.isLoaded());
        // A failed answer leaves the tree to be asked for again at once, not empty for good.
        f.script(Data::CitoProductGroupListType, [](const Data::Request &request) { return withData(request, QVariant(), 3); });
        context.reset();
        model.fetchMore(QModelIndex());
        QVERIFY(f.waitForRequests(Data::CitoProductGroupListType, 3));
        // Unlike the guarded lists above, the tree offers the next fetch right after the failure,
        // so the user gets it by opening the view again.
        QTRY_VERIFY(model.canFetchMore(QModelIndex()));
        QVERIFY(!model.isLoaded());
        f.scriptRecord(Data::CitoProductGroupListType, ProductGroupList{group(QStringLiteral("DE"), QStringLiteral("Dentaal"))});
        model.fetchMore(QModelIndex());
        QTRY_COMPARE(model.rowCount(), 1);
        QVERIFY(!model.canFetchMore(QModelIndex()));
    }

    void catalogueTabReloadsFromPageOneOnEveryFilter()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        auto group = [](const QString &id, const QString &name) {
            ProductGroup g;
            g.setId(id);
            g.setName(name);
            return g;
        };
        f.scriptRecord(Data::CitoProductGroupListType,
                       ProductGroupList{group(QStringLiteral("DE"), QStringLiteral("Dentaal")), group(QStringLiteral("DE01"), QStringLiteral("Täidised")),
                                        group(QStringLiteral("MMHR"), QStringLiteral("Ravimid"))});
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList());
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        // There is one product, at the start of the list. A request with another start gets an
        // empty page, so the model cannot add the product twice.
        f.script(Data::CitoProductListType, [](const Data::Request &request) {
            ProductList page;
            page.setOffset(request.parameter(QStringLiteral("start")).toInt());
            page.setTotal(1);
            if (page.offset() == 0) {
                Product p;
                p.setId(42);
                p.setName(QStringLiteral("Komposiit"));
                page.append(p);
            }
            return withData(request, QVariant::fromValue(page));
        });
        f.scriptRecord(Data::CitoProductType, fullProduct(42));
        MaterialsOrderProductsTabWidget tab(&context);
        tab.resize(1376, 427);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        // The tree arrives, its first group is selected and its products load (a view may have asked
        // for a first page before the tree came).
        auto lastList = [&] {
            const QList<Data::Request> lists = f.requests(Data::CitoProductListType);
            return lists.isEmpty() ? Data::Request() : lists.last();
        };
        // The first request may have gone out without a group, so the test waits for the one that
        // names the first group.
        QTRY_COMPARE(lastList().parameter(QStringLiteral("filter[group_id]")).toString(), QStringLiteral("DE"));
        QTRY_VERIFY(!tab.productsModel()->isLoading());
        QTRY_COMPARE(tab.productsModel()->rowCount(), 1);
        auto *groups = tab.findChild<QTreeView *>(QStringLiteral("groups"));
        QVERIFY(groups->isExpanded(tab.groupsModel()->index(0, 0)));

        // One filter per step: what the user does, the parameter that has to change, and its new
        // value. The steps are made one after another on the same tab, so each adds to the filters
        // of the earlier ones.
        struct Step { std::function<void()> act; QString key; QVariant value; };
        const QModelIndex hr = tab.groupsModel()->index(1, 0);
        const QList<Step> steps{
            {[&] { groups->selectionModel()->select(hr, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows); },
             QStringLiteral("filter[group_id]"), QStringLiteral("MMHR")},
            {[&] { tab.findChild<QLineEdit *>(QStringLiteral("filter"))->setText(QStringLiteral("  kom ")); },
             QStringLiteral("filter[general]"), QStringLiteral("kom")},
            {[&] { tab.findChild<QCheckBox *>(QStringLiteral("showInStock"))->setChecked(true); }, QStringLiteral("filter[in_stock]"),
             QStringLiteral("true")},
            {[&] { tab.findChild<QCheckBox *>(QStringLiteral("showNew"))->setChecked(true); }, QStringLiteral("filter[new]"), true},
        };
        for (const Step &step : steps) {
            const int before = f.requests(Data::CitoProductListType).size();
            step.act();
            QVERIFY(f.waitForRequests(Data::CitoProductListType, before + 1));
            QCOMPARE(lastList().parameter(step.key), step.value);
            // No start means page one: the rows of the old filter must not be followed by a second
            // page of the new one.
            QVERIFY(!lastList().parameter(QStringLiteral("start")).isValid());
            QTRY_VERIFY(!tab.productsModel()->isLoading());
        }
        // The group chosen in the first step is still sent after the three that followed.
        QCOMPARE(lastList().parameter(QStringLiteral("filter[group_id]")).toString(), QStringLiteral("MMHR"));

        // A product's row opens the side bar; hiding it clears the selection.
        auto *products = tab.findChild<QTableView *>(QStringLiteral("products"));
        auto *details = tab.findChild<CitoProductDetailsWidget *>(QStringLiteral("productDetails"));
        QVERIFY(!details->isVisible());
        products->selectRow(0);
        QTRY_VERIFY(details->isVisible());
        QCOMPARE(details->productId(), qint64(42));
        // Closing the side bar has to clear the row too. Were it still selected, a click on it
        // would change nothing and the side bar could not be opened again for that product.
        details->hide();
        QVERIFY(!products->selectionModel()->hasSelection());

        // "Soodustus" is not sorted: the indicator goes back to the sorted column.
        QHeaderView *header = products->horizontalHeader();
        const int before = f.requests(Data::CitoProductListType).size();
        // The view sets its arrow before the tab can decide, so the tab moves it back to the name
        // column, ascending. No list is requested for it.
        header->setSortIndicator(CitoProductsModel::DiscountColumn, Qt::DescendingOrder);
        QCOMPARE(header->sortIndicatorSection(), int(CitoProductsModel::NameColumn));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(f.requests(Data::CitoProductListType).size(), before);
        // A sort keeps the group.
        header->setSortIndicator(CitoProductsModel::ProducerColumn, Qt::AscendingOrder);
        QVERIFY(f.waitForRequests(Data::CitoProductListType, before + 1));
        QCOMPARE(lastList().parameter(QStringLiteral("sort[producer_name]")).toString(), QStringLiteral("asc"));
        QCOMPARE(lastList().parameter(QStringLiteral("filter[group_id]")).toString(), QStringLiteral("MMHR"));
        QTRY_VERIFY(!tab.productsModel()->isLoading());

        // The period choice asks for the period list; the special-offer button once for the specials.
        f.scriptRecord(Data::CitoPeriodProductListType, ProductList());
        tab.findChild<QComboBox *>(QStringLiteral("showPeriod"))->setCurrentIndex(2);
        QVERIFY(f.waitForRequests(Data::CitoPeriodProductListType, 1));
        QTRY_VERIFY(!tab.productsModel()->isLoading());
        // The number of lists so far is also the position of the next one, which is looked at
        // below even if the list of agreements follows straight after it.
        const int lists = f.requests(Data::CitoProductListType).size();
        tab.findChild<QToolButton *>(QStringLiteral("showDiscountProducts"))->click();
        QVERIFY(f.waitForRequests(Data::CitoProductListType, lists + 1));
        QCOMPARE(f.requests(Data::CitoProductListType).at(lists).parameter(QStringLiteral("specials")), QVariant(true));
    }

    void basketTabOrdersOnlyFromTheMinimumAndKeepsRefusedLines()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList{line(QStringLiteral("a1"), 1, QStringLiteral("Abc pasta"), 2),
                                                                    line(QStringLiteral("b1"), 2, QStringLiteral("Kindad"), 1)});
        BasketHeader empty;
        // The totals are empty at first. The buttons follow the totals and not the rows, so both
        // are off although two lines are about to arrive.
        f.scriptRecord(Data::CitoBasketHeaderType, empty);
        MaterialsOrderBasketTabWidget tab(&context);
        auto *confirm = tab.findChild<QPushButton *>(QStringLiteral("confirmButton"));
        auto *emptyButton = tab.findChild<QPushButton *>(QStringLiteral("emptyButton"));
        QVERIFY(!confirm->isEnabled() && !emptyButton->isEnabled());
        tab.resize(1089, 472);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QTRY_COMPARE(tab.proxy()->rowCount(), 2);
        BasketHeader header;
        header.setItemCount(2);
        header.setTotalSum(49.99f);
        header.setDiscountSum(5.0f);
        f.scriptRecord(Data::CitoBasketHeaderType, header);
        // The header is loaded alone. The buttons become usable as soon as it reports lines in the
        // basket.
        context.basketManager()->reloadHeader();
        QTRY_VERIFY(confirm->isEnabled());
        QVERIFY(emptyButton->isEnabled());
        // The list price is calculated back: 49.99 to pay plus 5.00 discount make 54.99.
        QCOMPARE(tab.findChild<QLabel *>(QStringLiteral("priceline"))->text(),
                 QStringLiteral("tavahind: <b>54.99</b>&nbsp;&nbsp;<span style=\"color: palette(mid)\">/</span>&nbsp;&nbsp;soodustus: "
                                "<b>5.00</b>&nbsp;&nbsp;<span style=\"color: palette(mid)\">/</span>&nbsp;&nbsp;hind teile: <b>49.99</b>"));
        tab.findChild<QLineEdit *>(QStringLiteral("filter"))->setText(QStringLiteral("ABC"));
        QCOMPARE(tab.proxy()->rowCount(), 1);
        tab.findChild<QLineEdit *>(QStringLiteral("filter"))->clear();

        QStringList warnings;
        // Replaces the message box and writes down title and text, so the warnings can be compared
        // as one text each.
        Questions::setAsk([&](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            warnings.append(title + QLatin1Char('|') + text);
            return QMessageBox::Ok;
        });
        int confirmations = 0;
        // Takes the place of the confirmation dialog and says yes. The counter shows whether the
        // dialog would have been opened at all.
        MaterialsOrderBasketTabWidget::setConfirmHook([&](CitoBasketConfirmDialog *) {
            ++confirmations;
            return true;
        });
        CitoSettings::instance()->setMinimumOrder(QStringLiteral("Minimaalne tellimus on 50 EUR"), 50.0, true);
        // 49.99 is below the minimum of 50, so the warning comes in place of the dialog. At
        // exactly 50.00, further down, the order may go on.
        confirm->click();
        QCOMPARE(warnings, QStringList{QStringLiteral("Tellimuse kinnitamine...|Minimaalne tellimus on 50 EUR")});
        QCOMPARE(confirmations, 0);
        header.setTotalSum(50.0f);
        f.scriptRecord(Data::CitoBasketHeaderType, header);
        context.basketManager()->reloadHeader();
        QTRY_COMPARE(context.basketManager()->header().totalSum(), 50.0f);

        // The supplier refuses: the lines stay and its text is shown.
        BasketSubmitResponse refused;
        refused.setMessage(QStringLiteral("Tarnija ei võta tellimust vastu"));
        f.scriptRecord(Data::CitoBasketConfirmType, refused);
        confirm->click();
        QCOMPARE(confirmations, 1);
        QCOMPARE(tab.overlay()->title(), QStringLiteral("Tellimuse kinnitamine..."));
        QTRY_COMPARE(warnings.size(), 2);
        QCOMPARE(warnings.last(), QStringLiteral("Viga|Tarnija ei võta tellimust vastu"));
        // The covering layer has to go after a refusal as well, or the tab could not be used any
        // more. The lines are still there for a second try.
        QVERIFY(!tab.overlay()->isVisible());
        QTRY_COMPARE(tab.proxy()->rowCount(), 2);
        // A lost answer is an error too, with the lines kept.
        f.script(Data::CitoBasketConfirmType, [](const Data::Request &request) { return withData(request, QVariant(), 3); });
        confirm->click();
        QTRY_COMPARE(warnings.size(), 3);
        // A failed answer has no text of the supplier, so the tab uses its own.
        QCOMPARE(warnings.last(), QStringLiteral("Viga|Tellimuse kinnitamine nurjus"));
        QTRY_COMPARE(tab.proxy()->rowCount(), 2);
        // No minimum: straight to the dialog.
        CitoSettings::instance()->setMinimumOrder(QString(), 0.0, true);
        header.setTotalSum(1.0f);
        f.scriptRecord(Data::CitoBasketHeaderType, header);
        context.basketManager()->reloadHeader();
        QTRY_COMPARE(context.basketManager()->header().totalSum(), 1.0f);
        MaterialsOrderBasketTabWidget::setConfirmHook([&](CitoBasketConfirmDialog *) {
            ++confirmations;
            return false;
        });
        confirm->click();
        // The third time the dialog is reached and answered with no, so the number of orders sent
        // stays at 2: the refused one and the one whose answer failed.
        QCOMPARE(confirmations, 3);
        QCOMPARE(f.requests(Data::CitoBasketConfirmType).size(), 2);

        // Answering No to emptying sends nothing.
        Questions::setAsk([&](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            return QMessageBox::No;
        });
        emptyButton->click();
        QVERIFY(!tab.overlay()->isVisible());
        QVERIFY(f.requests(Data::CitoBasketType).isEmpty());
        Questions::setAsk(nullptr);
        MaterialsOrderBasketTabWidget::setConfirmHook(nullptr);
        // The settings object is shared by the process, so the minimum is switched off again for
        // the tests that follow.
        CitoSettings::instance()->setMinimumOrder(QString(), 0.0, false);
    }

    void detailsTabSwitchesBetweenOrderAndProduct()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        DocumentHeader order;
        order.setId(QStringLiteral("7"));
        order.setNumber(QStringLiteral("2026/907 A"));
        order.setDate(QDate(2026, 12, 1));
        order.setSum(245.0f);
        order.setVatSum(53.9f);
        order.setTotalSum(298.9f);
        order.setPaymentDate(QDate(2026, 12, 15));
        // The order's head comes from the context's cache, just its lines are requested.
        context.cacheDocumentHeader(order);
        DocumentItem item;
        item.setId(QStringLiteral("70"));
        item.setProductId(1001);
        item.setName(QStringLiteral("Komposiit A2 4 g"));
        item.setQuantity(10);
        item.setPrice(24.5f);
        item.setVatPercent(22);
        item.setSum(245.0f);
        item.setVatSum(53.9f);
        item.setTotalSum(298.9f);
        f.scriptRecord(Data::CitoPickOrderItemListType, DocumentItemList{item});
        f.scriptRecord(Data::CitoProductType, fullProduct(1001));
        MaterialsOrderDetailsTabWidget tab;
        QVERIFY(tab.documentId().isEmpty());
        // Before a context is set the tab cannot load anything, so it ignores the document and
        // keeps no id that a later context would have to clear.
        tab.showDocument(QStringLiteral("7"));
        QVERIFY2(tab.documentId().isEmpty(), "nothing happens without a context");
        tab.setContext(&context);
        tab.showDocument(QStringLiteral("7"));
        QCOMPARE(tab.documentId(), QStringLiteral("7"));
        tab.resize(914, 413);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QTRY_VERIFY(tab.model()->isLoaded());
        QTRY_COMPARE(tab.model()->rowCount(), 1);
        QCOMPARE(tab.model()->index(0, CitoPickOrderItemsModel::PriceColumn).data().toString(), QStringLiteral("24.50"));
        QCOMPARE(tab.model()->index(0, CitoPickOrderItemsModel::TotalColumn).data().toString(), QStringLiteral("298.90"));
        auto *sidebar = tab.findChild<QStackedWidget *>(QStringLiteral("sidebar"));
        auto *orderPanel = tab.findChild<CitoOrderDetailsWidget *>(QStringLiteral("orderDetails"));
        auto *productPanel = tab.findChild<CitoProductDetailsWidget *>(QStringLiteral("productDetails"));
        QCOMPARE(sidebar->currentWidget(), orderPanel);
        QCOMPARE(orderPanel->findChild<QLabel *>(QStringLiteral("number"))->text(), QStringLiteral("2026/907 A"));
        QCOMPARE(orderPanel->findChild<QLabel *>(QStringLiteral("vatSum"))->text(), QStringLiteral("53.90"));
        QCOMPARE(orderPanel->findChild<QLabel *>(QStringLiteral("totalSum"))->text(), QStringLiteral("298.90"));
        auto *items = tab.findChild<QTableView *>(QStringLiteral("items"));
        // A chosen line switches the side bar from the order to its product; without a selection
        // it switches back.
        items->selectRow(0);
        QCOMPARE(sidebar->currentWidget(), productPanel);
        QCOMPARE(productPanel->productId(), qint64(1001));
        QTRY_COMPARE(productPanel->product().id(), qint64(1001));
        items->selectionModel()->clearSelection();
        QCOMPARE(sidebar->currentWidget(), orderPanel);
        items->selectRow(0);
        // Closing the product panel brings the order back and clears the row, so the same line can
        // be chosen again.
        productPanel->hide();
        QCOMPARE(sidebar->currentWidget(), orderPanel);
        QVERIFY(!items->selectionModel()->hasSelection());
        // Another context leaves the table without a model until a document is shown.
        CitoContext other(3);
        // Setting the context it already has keeps the document; a different one belongs to
        // another clinic, where the id would mean nothing, so the tab is emptied.
        tab.setContext(&context);
        QCOMPARE(tab.documentId(), QStringLiteral("7"));
        tab.setContext(&other);
        QVERIFY(tab.documentId().isEmpty());
        QVERIFY(!items->model());
    }

    void documentLinesAskAgainOnlyAfterTheirGuard()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        CitoPickOrderItemsModel model(&context);
        // Without a document there is nothing to fetch, and a fetch made all the same sends
        // nothing: the total below is a single request.
        QVERIFY(!model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        model.setDocumentId(QStringLiteral("9"));
        f.scriptRecord(Data::CitoPickOrderItemListType, DocumentItemList());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The tester has asked for the lines as a view would. Until they come, nothing more is
        // offered.
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QTRY_VERIFY(model.isLoaded());
        // A document without lines counts as loaded. Were "no rows" taken for "not loaded", a view
        // would ask again without end.
        QCOMPARE(model.rowCount(), 0);
        const QList<Data::Request> asked = f.requests(Data::CitoPickOrderItemListType);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().parameter(QStringLiteral("id")), QVariant(QStringLiteral("9")));
        QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
        QCOMPARE(model.headerData(8, Qt::Horizontal).toString(), QStringLiteral("Kogusumma"));
    }

    void pressOnAnEditableCellDoesNotSelect()
    {
        // The first column cannot be edited and the second can. A press on the second is meant for
        // its editor, so it must leave the selection, and with it the side bar, as it was.
        QStandardItemModel model(2, 2);
        for (int row = 0; row < 2; ++row) {
            model.setItem(row, 0, new QStandardItem(QStringLiteral("nimi")));
            model.item(row, 0)->setEditable(false);
            model.setItem(row, 1, new QStandardItem(QStringLiteral("3")));
        }
        MaterialsOrderTableView view;
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::SingleSelection);
        // The click may not open an editor here; just the effect on the selection is tested.
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(1, 1)).center());
        QVERIFY(!view.selectionModel()->hasSelection());
        // The view's selection mode reads the same after the press as before, so a later click on
        // the name column selects its row as usual.
        QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(1, 0)).center());
        QVERIFY(view.selectionModel()->isRowSelected(1, QModelIndex()));
    }

    void orderPanelShowsSumsOrTheSigningState()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        DocumentHeader plain;
        plain.setId(QStringLiteral("1"));
        plain.setNumber(QStringLiteral("2026/901 A"));
        plain.setDate(QDate(2026, 12, 2));
        plain.setSum(12.5f);
        plain.setPaymentDate(QDate(2026, 12, 16));
        DocumentHeader medicine = plain;
        medicine.setId(QStringLiteral("2"));
        medicine.setPdfContent("%PDF-1.4");
        DocumentHeader signedOnly = plain;
        // Signed, but without a PDF: it has to be shown as a medicine order although there is
        // nothing to open or to sign.
        signedOnly.setId(QStringLiteral("3"));
        signedOnly.setSigned(true);
        for (const DocumentHeader &header : {plain, medicine, signedOnly})
            context.cacheDocumentHeader(header);
        QWidget window;
        auto *panel = new CitoOrderDetailsWidget(&window);
        window.resize(291, 383);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto label = [panel](const char *name) { return panel->findChild<QLabel *>(QLatin1String(name)); };
        auto *info = panel->findChild<QWidget *>(QStringLiteral("info"));
        auto *sign = panel->findChild<QPushButton *>(QStringLiteral("signButton"));
        auto *stack = panel->findChild<QStackedWidget *>(QStringLiteral("stack"));
        panel->setContext(&context);
        // An unknown document hides the details, and the id is not kept. The panel would otherwise
        // show the values of the document before it.
        panel->setDocumentId(QStringLiteral("unknown"));
        QVERIFY(!info->isVisible());
        QVERIFY(panel->documentId().isEmpty());

        panel->setDocumentId(QStringLiteral("1"));
        QVERIFY(info->isVisible());
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageDefault"));
        QCOMPARE(label("sum")->text(), QStringLiteral("12.50"));
        QCOMPARE(label("date")->text(), QStringLiteral("02.12.2026"));
        QCOMPARE(label("paymentDate")->text(), QStringLiteral("16.12.2026"));
        QVERIFY(!sign->isVisible());

        panel->setDocumentId(QStringLiteral("2"));
        // The page follows the document: sums for an ordinary order, the signing state for one
        // with a PDF or a signature.
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageDrugs"));
        QCOMPARE(label("pdfSigned")->text(), QStringLiteral("ei"));
        QVERIFY(label("pdfSigned")->isVisible());
        QVERIFY(sign->isVisible());
        int signings = 0;
        // Stands in for the signing dialog and reports success.
        CitoOrderDetailsWidget::setSignHook([&](CitoSignDialog *) {
            ++signings;
            return true;
        });
        sign->click();
        CitoOrderDetailsWidget::setSignHook(nullptr);
        QCOMPARE(signings, 1);
        QCOMPARE(label("pdfSigned")->text(), QStringLiteral("jah"));
        QVERIFY(!sign->isVisible());
        // The signed mark is stored in the context's cache too, so the document is still signed
        // when it is opened again, without a new request.
        QVERIFY(resultOf(context.documentHeader(QStringLiteral("2"))).isSigned());
        QVERIFY(window.findChild<ToastWidget *>());

        panel->setDocumentId(QStringLiteral("3"));
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageDrugs"));
        // Without a PDF there is nothing whose signature could be reported, so the line with its
        // caption is hidden, and so is the button.
        QVERIFY(!label("pdfSigned")->isVisible());
        QVERIFY(!label("pdfSignedLabel")->isVisible());
        QVERIFY(!sign->isVisible());

        // "Lisa ostukorvi" asks first; No does nothing.
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            return QMessageBox::No;
        });
        panel->findChild<QPushButton *>(QStringLiteral("basketButton"))->click();
        Questions::setAsk(nullptr);
        QVERIFY(!window.findChild<MaterialsBasketImportDialog *>());
        QVERIFY(f.requests(Data::CitoBasketFromOrderType).isEmpty());
    }

    void productPanelCutsItsTextAndStepsThroughPhotos()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        Product withPhotos = fullProduct(5);
        // With the four blanks around it the text has 132 characters and is cut. The other product
        // has the same 128 letters alone and is shown whole, without the link for more.
        withPhotos.setInfoText(QStringLiteral("  ") + QString(128, QLatin1Char('a')) + QStringLiteral("  "));
        // The photos point to the local computer, so the test does not depend on a server outside.
        // Just the counter and the buttons are looked at, not the pictures.
        withPhotos.setPhotos({QStringLiteral("http://127.0.0.1:1/a.png"), QStringLiteral("http://127.0.0.1:1/b.png"),
                              QStringLiteral("http://127.0.0.1:1/c.png")});
        withPhotos.setLink(QStringLiteral("https://tarnija.example/p?a=1&b=<2>"));
        Product noPhotos = fullProduct(6);
        noPhotos.setInfoText(QString(128, QLatin1Char('a')));
        noPhotos.setPhotos({});
        noPhotos.setLink(QString());
        context.cacheProduct(withPhotos);
        context.cacheProduct(noPhotos);
        CitoProductDetailsWidget panel;
        panel.setContext(&context);
        panel.resize(270, 600);
        auto *infoText = panel.findChild<QLabel *>(QStringLiteral("infoText"));
        auto *more = panel.findChild<QLabel *>(QStringLiteral("infoTextMore"));
        QSignalSpy visibility(&panel, &CitoProductDetailsWidget::visibilityChanged);
        // Setting a product also shows the panel, which is why no show() is called. It announces
        // this once.
        panel.setProductId(5);
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(visibility.size(), 1);
        QTRY_COMPARE(panel.product().id(), qint64(5));
        QVERIFY(infoText->text().endsWith(QString(127, QLatin1Char('a')) + QChar(0x2026)));
        // The link is part of HTML: "&" becomes "&amp;", and the angle brackets are
        // percent-encoded, so the address cannot end its own attribute or add a tag.
        QVERIFY(infoText->text().startsWith(QStringLiteral("<a href=\"https://tarnija.example/p?a=1&amp;b=%3C2%3E\">")));
        QVERIFY(!infoText->text().contains(QStringLiteral("<2>")));
        QVERIFY(more->isVisible());
        QCOMPARE(more->text(), QStringLiteral("<a href=\"#\">(kuva rohkem)</a>"));
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("photoNum"))->text(), QStringLiteral("1/3"));
        auto *next = panel.findChild<QToolButton *>(QStringLiteral("nextButton"));
        auto *prev = panel.findChild<QToolButton *>(QStringLiteral("prevButton"));
        QCOMPARE(next->text(), QStringLiteral("Järgmine foto"));
        QCOMPARE(prev->text(), QStringLiteral("Eelmine foto"));
        // At the first photo there is no way back, at the last none forward. The two buttons
        // change places after two steps, from 1/3 to 3/3.
        QVERIFY(next->isEnabled() && !prev->isEnabled());
        next->click();
        next->click();
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("photoNum"))->text(), QStringLiteral("3/3"));
        QVERIFY(!next->isEnabled() && prev->isEnabled());
        QVERIFY(panel.findChild<QWidget *>(QStringLiteral("specialOffersBox"))->isVisible());
        // Start and end of the offer on the first line, its conditions below. Dates are written as
        // day, month and year.
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("specialOffers"))->text(),
                 QStringLiteral("01.01.2026 - 01.02.2026<br /><br />Tingimused: 3 = 2<br />"));
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("vat"))->text(), QStringLiteral("22%"));

        panel.setProductId(6);
        QTRY_COMPARE(panel.product().id(), qint64(6));
        QCOMPARE(infoText->text(), QString(128, QLatin1Char('a')));
        QVERIFY(!more->isVisible());
        QVERIFY(!panel.findChild<QWidget *>(QStringLiteral("photoControls"))->isVisible());

        // The answer for an earlier product is dropped.
        f.script(Data::CitoProductType, [](const Data::Request &request) {
            Product p = fullProduct(request.parameter(QStringLiteral("id")).toLongLong());
            p.setName(QStringLiteral("Toode %1").arg(p.id()));
            return withData(request, QVariant::fromValue(p));
        });
        // Two products in a row without waiting. Both answers come, and the one for 100 belongs to
        // a product that is no longer wanted.
        panel.setProductId(100);
        panel.setProductId(200);
        QVERIFY(f.waitForRequests(Data::CitoProductType, 2));
        QTRY_COMPARE(panel.product().id(), qint64(200));
        // The context knows the product 100 by now, so its answer has been handled, and the panel
        // still shows 200.
        QTRY_VERIFY(resultOf(context.product(100)).id() == 100);
        QCOMPARE(panel.product().id(), qint64(200));
        panel.hide();
        QCOMPARE(visibility.last().first().toBool(), false);
    }

    void infoLinksOnlyForTheWeb_data()
    {
        // A link may be opened if it is a web address with a host. Other schemes would open files
        // or run programs, and an address without a host leads nowhere.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://tarnija.example/p/1" << true;
        QTest::newRow("http") << "http://tarnija.example/p/1" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("smb") << "smb://host/share/x.exe" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https:///x" << false;
    }

    void infoLinksOnlyForTheWeb()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QCOMPARE(CitoProductDetailsWidget::isOpenableLink(QUrl(link, QUrl::StrictMode)), opens);
        bool cut = false;
        const QString html = CitoProductDetailsWidget::infoHtml(link, QStringLiteral("<b>x</b>\nrida"), 300, &cut);
        QCOMPARE(html.contains(QStringLiteral("<a href=")), opens);
        // The text is escaped before it is placed in the HTML, then its line breaks are turned
        // into tags. The other way round the tags would be escaped with the rest and shown as
        // text.
        QVERIFY(html.endsWith(QStringLiteral("&lt;b&gt;x&lt;/b&gt;<br />rida")));
        // The limit of 300 is far above the length of the text, so nothing is cut and the caller
        // does not offer more.
        QVERIFY(!cut);
    }

    void importResultsSwitchBackOrdersOffWithoutLosingThem()
    {
        auto result = [](qint64 id, const QString &name, qint64 basket, qint64 backOrder) {
            Data::CitoBasketImportResult r;
            r.setProductId(id);
            r.setProductName(name);
            r.setQuantityBasket(basket);
            r.setQuantityBackOrder(backOrder);
            return r;
        };
        CitoBasketImportResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // There are no rows yet, so the switch has nothing to announce; an empty range would be
        // reported by the model tester.
        model.setBackOrdersWanted(false);
        QCOMPARE(changes.size(), 0);
        model.setBackOrdersWanted(true);
        model.setResults({result(1, QStringLiteral("Kindad"), 2, 3), result(2, QStringLiteral("Pasta"), 4, 0)});
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Järeltellimus"));
        QCOMPARE(model.index(0, 2).data(), QVariant(qint64(3)));
        QVERIFY(!model.setData(model.index(0, 2), 5, Qt::DisplayRole));
        QVERIFY(!model.setData(model.index(0, 1), 5));
        QVERIFY2(!model.setData(model.index(0, 2), -1), "a negative back order is refused");
        // 3000000000 is above 2147483647, the largest value of a 32-bit int, in which a back
        // order's quantity is sent. It is refused and the 3 stays.
        QVERIFY2(!model.setData(model.index(0, 2), qint64(3000000000)), "a back order beyond an int is refused");
        QCOMPARE(model.index(0, 2).data(), QVariant(qint64(3)));
        QVERIFY(model.setData(model.index(0, 2), 5));
        model.setBackOrdersWanted(false);
        // Two announcements: the quantity set to 5 and the switch. The attempts turned down before
        // them are not announced.
        QCOMPARE(changes.size(), 2);
        // Switched off, the cell shows 0, cannot be edited, and results() gives 0 too. The 5 is
        // kept behind it and comes back when the box is cleared again.
        QCOMPARE(model.index(0, 2).data(), QVariant(qint64(0)));
        QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 2), 7));
        QCOMPARE(model.results().first().quantityBackOrder(), qint64(0));
        model.setBackOrdersWanted(true);
        QCOMPARE(model.index(0, 2).data(), QVariant(qint64(5)));
        QCOMPARE(model.results().first().quantityBackOrder(), qint64(5));
        model.setResults({});
        QCOMPARE(model.rowCount(), 0);
    }

    void importOffersBackOrdersForWhatWasMissing()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        CitoContext context(2);
        Client allowing;
        allowing.setId(1001);
        allowing.setBackOrdersAllowed(true);
        f.scriptRecord(Data::CitoClientType, allowing);
        f.scriptRecord(Data::CitoBasketItemListType, BasketItemList());
        f.scriptRecord(Data::CitoBasketHeaderType, BasketHeader());
        f.scriptRecord(Data::CitoBackOrderType, Response());
        Data::CitoBasketImportResult partial;
        partial.setProductId(1007);
        partial.setProductName(QStringLiteral("Nitriilkindad"));
        // Five pieces were in the old order: 2 could be put into the basket and the other 3 are
        // proposed as a back order. The second result went in whole.
        partial.setQuantityBasket(2);
        partial.setQuantityBackOrder(3);
        Data::CitoBasketImportResult whole;
        whole.setProductId(1001);
        whole.setQuantityBasket(8);
        f.scriptRecord(Data::CitoBasketFromOrderType, Data::CitoBasketImportResultList{whole, partial});
        {
            MaterialsBasketImportDialog dialog(&context);
            dialog.importOrder(QStringLiteral("5"));
            dialog.show();
            QTRY_COMPARE(dialog.model()->rowCount(), 2);
            QVERIFY(!dialog.overlay()->isVisible());
            QCOMPARE(f.requests(Data::CitoBasketFromOrderType).first().parameter(QStringLiteral("orderId")), QVariant(QStringLiteral("5")));
            QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("backOrderLabel"))->isVisible());
            QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("successLabel"))->isVisible());
            QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("noBackOrder"))->isEnabled());
            auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QVERIFY(buttons->button(QDialogButtonBox::Cancel));
            // The supplier has filled the basket, so its lines are read again even before the
            // dialog is closed.
            QVERIFY(f.waitForRequests(Data::CitoBasketItemListType, 1));
            // The user raises the proposal from 3 to 5; the number in the list when OK is pressed
            // is the one that is ordered.
            QVERIFY(dialog.model()->setData(dialog.model()->index(1, 2), 5));
            buttons->button(QDialogButtonBox::Ok)->click();
            // The product that went in whole has a back order of 0 and leads to no request.
            QVERIFY(f.waitForRequests(Data::CitoBackOrderType, 1));
            const Data::Request backOrder = f.requests(Data::CitoBackOrderType).first();
            QCOMPARE(backOrder.action(), 8);
            QCOMPARE(backOrder.parameter(QStringLiteral("productId")).toLongLong(), qint64(1007));
            QCOMPARE(backOrder.parameter(QStringLiteral("quantity")), QVariant(5));
            QVERIFY(!dialog.isVisible());
        }
        // An account without back orders: the box is ticked for good and OK places none.
        CitoContext refusing(2);
        Client strict;
        strict.setId(1002);
        f.scriptRecord(Data::CitoClientType, strict);
        {
            MaterialsBasketImportDialog dialog(&refusing);
            dialog.importOrder(QStringLiteral("5"));
            auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("noBackOrder"));
            QTRY_VERIFY(box->isChecked());
            QVERIFY(!box->isEnabled());
            QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("backOrderLabel"))->text(),
                     QStringLiteral("Kõiki tooteid ei olnud võimalik soovitud koguses ostukorvi lisada"));
            QTRY_COMPARE(dialog.model()->rowCount(), 2);
            // The row is the same as before, yet its back order reads 0, since the box is ticked.
            // OK therefore has nothing to send.
            QCOMPARE(dialog.model()->index(1, 2).data(), QVariant(qint64(0)));
            dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        }
        // Everything went in: the green notice with OK only and no back order; a failed import says so.
        f.scriptRecord(Data::CitoBasketFromOrderType, Data::CitoBasketImportResultList{whole});
        {
            MaterialsBasketImportDialog dialog(&context);
            dialog.show();
            dialog.importOrder(QStringLiteral("6"));
            QTRY_COMPARE(dialog.model()->rowCount(), 1);
            QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("successLabel"))->isVisible());
            QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("successLabel"))->text(), QStringLiteral("Järgnevad tooted on ostukorvi lisatud"));
            QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("noBackOrder"))->isVisible());
            auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            // Nothing is left to decide, so there is no button to cancel.
            QVERIFY(!buttons->button(QDialogButtonBox::Cancel));
            buttons->button(QDialogButtonBox::Ok)->click();
        }
        f.script(Data::CitoBasketFromOrderType, [](const Data::Request &request) { return withData(request, QVariant(), 3); });
        {
            MaterialsBasketImportDialog dialog(&context);
            dialog.show();
            dialog.importOrder(QStringLiteral("7"));
            QTRY_VERIFY(!dialog.overlay()->isVisible());
            QCOMPARE(dialog.model()->rowCount(), 0);
            // The label that otherwise reports success carries the failure's text, and the list is
            // empty. Again there is nothing to cancel.
            QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("successLabel"))->text(), QStringLiteral("Toodete lisamine ostukorvi nurjus"));
            QVERIFY(!dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel));
        }
        // Four dialogs were opened and one back order was sent, the one from the first.
        QCOMPARE(f.requests(Data::CitoBackOrderType).size(), 1);
    }

    void quantityDialogWarnsInRed()
    {
        MaterialsOrderQuantityDialog dialog;
        BasketItemChangeResponse refused;
        refused.setAvailableQuantity(12);
        // With 4 pieces already ordered the line about them is shown; in the other test of this
        // dialog it stays hidden at 0.
        refused.setOrderedQuantity(4);
        dialog.setChangeResponse(refused);
        dialog.setWantedQuantity(30);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("ordered"))->isVisible());
        const QImage picture = dialog.grab().toImage();
        picture.save(QDir::temp().filePath(QStringLiteral("ordering-quantity.png")));
        const QRect info = dialog.findChild<QLabel *>(QStringLiteral("info"))->geometry();
        int red = 0;
        // Goes along the top row of the label's pixels. More than half must be red, so a few red
        // letters could not pass for the frame.
        for (int x = info.left(); x <= info.right(); ++x) {
            const QColor c = picture.pixelColor(x, info.top());
            red += c.red() > 200 && c.green() < 80 ? 1 : 0;
        }
        QVERIFY2(red > info.width() / 2, "the info's top edge is the red frame");
        // Three pixels below the upper edge the frame has ended and the white ground begins, so
        // the frame is a thin line and the label is not filled with red.
        QCOMPARE(picture.pixelColor(info.center().x(), info.top() + 3), QColor(Qt::white));
    }
};

// Makes the main function with a QApplication, which the widgets need. The generated file is
// included below it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestOrdering)
#include "tst_ordering.moc"
