/*
 * Holds the supplier records and moves them to and from a QDataStream. Each record class is a thin
 * handle on a reference-counted data class, and that data class lists its members once in
 * fields(). The operators that CITO_RECORD_OPERATORS expands to hand the list to writeFields(),
 * readFields() and sameFields(), which run one small function per member. Four list types travel
 * as pages instead, with offset, total and count ahead of the records. The stream carries no names
 * or tags, so writer and reader must agree on the order and type of every field, and failures show
 * in the stream status alone.
 */
#include "data/supplier/citorecords.h"

#include "data/stream/boundedread.h"

#include <functional>
#include <vector>

namespace Data::Cito {

namespace {

// Every record lists its fields once, in their order on the wire: the one list writes, reads
// and compares the record.
template <class D>
struct RecordField
{
    // The member's C++ type picks the operator<< and so the width on the wire: an int takes 4
    // bytes, a qint64 takes 8 and a bool takes 1. Changing a member's type therefore changes the
    // format, even when its place in the list stays the same.
    std::function<void(QDataStream &, const D &)> save;
    // Loading goes through Stream::read() of boundedread.h and not through a plain operator>>, so
    // the two directions are not mirror images in code. A new field type has to suit
    // Stream::read() as well as operator<< and operator==.
    std::function<void(QDataStream &, D &)> load;
    // Uses the member's own operator==, so a nested list is compared by its elements and a float
    // is compared exactly, with no tolerance.
    std::function<bool(const D &, const D &)> same;

    // Takes one pointer to member and derives all three functions from it, with M deduced from the
    // member. The constructor must stay implicit: the field lists are written as bare entries such
    // as &D::code, and each is converted to a RecordField here. The lambdas capture m by value
    // because they outlive the constructor's argument.
    template <class M>
    RecordField(M D::*m)
        : save([m](QDataStream &s, const D &d) { s << d.*m; }), load([m](QDataStream &s, D &d) { Stream::read(s, d.*m); }),
          same([m](const D &a, const D &b) { return a.*m == b.*m; })
    {}
};

// A vector keeps members of different types side by side, since RecordField hides M behind
// std::function; its order is the wire order.
template <class D>
using RecordFields = std::vector<RecordField<D>>;

// Writes the members back to back with no field count in front. A record of a bool and a text,
// such as ResponseData, is just the bool's byte followed by the encoded QString. Appending a
// member to a list thus shifts whatever follows the record in the stream.
template <class D>
void writeFields(QDataStream &stream, const D &d)
{
    for (const RecordField<D> &f : D::fields())
        f.save(stream, d);
}

// Runs every load even after one has failed, and returns nothing. The caller has to look at the
// stream status afterwards, as readPage() does after each record; without that a partly filled
// record looks like a complete one.
template <class D>
void readFields(QDataStream &stream, D &d)
{
    for (const RecordField<D> &f : D::fields())
        f.load(stream, d);
}

// Needs both sides to be of the same data class and reads them only. An empty difference means
// equal, so members left out of fields() can differ unnoticed.
template <class D>
bool sameFields(const D &a, const D &b)
{
    for (const RecordField<D> &f : D::fields()) {
        // Stops at the first difference. A float holding NaN differs from itself, so two
        // separately built records with NaN in the same member are unequal, while a record and its
        // copy that still share one data block are equal through the pointer test in operator==.
        if (!f.same(a, b))
            return false;
    }
    return true;
}

// A page: offset, total, count, then the records; a cut stream keeps the records read before it.
template <class T>
void writePage(QDataStream &stream, const PagedList<T> &list)
{
    // The header is three 4-byte integers. A page that starts at offset 20 of 45 records and holds
    // 3 is written as 20, 45, 3 and then the 3 records. The total is the list's own figure and
    // need not match the count, but the count must match the records that follow, because the
    // reader uses it to know where the page ends.
    stream << qint32(list.offset()) << qint32(list.total()) << quint32(list.size());
    for (const T &record : list)
        stream << record;
}

// Rebuilds a page in the order writePage() produced it. If the count says 5 and the stream ends
// inside the third record, the list ends up with 2 records, still carries the stated total, and
// the stream status is no longer Ok. A shorter list is therefore not proof of a short page; the
// status tells the two cases apart.
template <class T>
void readPage(QDataStream &stream, PagedList<T> &list)
{
    // The target may hold an earlier page, and append() below would add to it. Offset and total
    // are set after the clearing, so the values from the stream are the ones that remain.
    list.clear();
    qint32 offset = 0;
    qint32 total = 0;
    stream >> offset >> total;
    list.setOffset(offset);
    list.setTotal(total);
    // The count comes from the stream, so it is read through Stream::readCount() and nothing is
    // reserved from it here; the list grows by one record at a time. If the status is already bad
    // at this point, the loop below does not run at all.
    const quint32 count = Stream::readCount(stream);
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        // A new record for each round keeps a value from the previous one from showing through,
        // and gives every list entry a data block of its own.
        T record;
        stream >> record;
        // Tested again between reading and appending, because the loop condition would notice the
        // failure only after a half-read record had already been added.
        if (stream.status() != QDataStream::Ok)
            break;
        list.append(record);
    }
}

} // namespace

// Equality and the stream operators of a record, all from its field list.
#define CITO_RECORD_OPERATORS(Record)                                                                            \
    bool Record::operator==(const Record &other) const { return d == other.d || sameFields(*d, *other.d); }    \
    QDataStream &operator<<(QDataStream &stream, const Record &record)                                          \
    {                                                                                                           \
        writeFields(stream, *record.d);                                                                         \
        return stream;                                                                                          \
    }                                                                                                           \
    QDataStream &operator>>(QDataStream &stream, Record &record)                                                \
    {                                                                                                           \
        record = Record();                                                                                      \
        readFields(stream, *record.d);                                                                          \
        return stream;                                                                                          \
    }

// The data block behind SpecialOffer. QSharedData supplies the reference count, so copies of the
// handle can point at one block. The other data classes follow the same pattern: members with
// their defaults, then fields() as the single description of the format.
class SpecialOfferData : public QSharedData
{
public:
    // Numbers and flags need an explicit initial value here: the constructor uses a plain new,
    // which would leave them indeterminate. QDate and QString need none, as they start out null by
    // themselves.
    qint64 number1 = 0;
    QDate startDate;
    QDate endDate;
    QString conditions;

    // Anything added to the class must be added here too. A member that is missing from the list
    // is neither written, read nor compared, and the compiler does not complain. It is a static
    // member so that the templates above can reach it as D::fields() for whichever data class they
    // are given.
    static const RecordFields<SpecialOfferData> &fields()
    {
        using D = SpecialOfferData;
        // Built at the first call and shared by all later ones; since C++11 the language makes
        // that first initialisation happen once even with several threads. The entries are
        // pointers to members, not values, so one list serves every object of the class.
        static const RecordFields<D> list{
            &D::number1,
            &D::startDate,
            &D::endDate,
            &D::conditions,
        };
        return list;
    }
};

// A handle is never created without a data block, so the accessors dereference d without testing
// it.
SpecialOffer::SpecialOffer() : d(new SpecialOfferData) {}
// The copy operations and the destructor are defaulted here and not in the class definition,
// because they have to count references and possibly delete a SpecialOfferData, which needs the
// complete type. Moving them to a place where it is only forward declared would break the build.
// The same holds for the records below.
SpecialOffer::SpecialOffer(const SpecialOffer &other) = default;
SpecialOffer &SpecialOffer::operator=(const SpecialOffer &other) = default;
SpecialOffer::~SpecialOffer() = default;

qint64 SpecialOffer::number1() const { return d->number1; }
// Setters store what they are given: no range check, and no link between members, so a start date
// later than the end date is accepted.
void SpecialOffer::setNumber1(qint64 value) { d->number1 = value; }
QDate SpecialOffer::startDate() const { return d->startDate; }
void SpecialOffer::setStartDate(const QDate &value) { d->startDate = value; }
QDate SpecialOffer::endDate() const { return d->endDate; }
void SpecialOffer::setEndDate(const QDate &value) { d->endDate = value; }
QString SpecialOffer::conditions() const { return d->conditions; }
void SpecialOffer::setConditions(const QString &value) { d->conditions = value; }

// Expands to operator== and both stream operators. Equality first compares the d pointers and goes
// through the fields only when the blocks differ. Reading first assigns a newly built record,
// which puts d on a fresh block: handles that shared the old block keep their values, and nothing
// of the old contents is left in this one.
CITO_RECORD_OPERATORS(SpecialOffer)

class ProductServiceGroupData : public QSharedData
{
public:
    // Both members are texts, so exchanging them in fields() would still compile and would still
    // read without an error, but each value would land in the other member.
    QString code;
    QString text1;

    static const RecordFields<ProductServiceGroupData> &fields()
    {
        using D = ProductServiceGroupData;
        static const RecordFields<D> list{
            &D::code,
            &D::text1,
        };
        return list;
    }
};

ProductServiceGroup::ProductServiceGroup() : d(new ProductServiceGroupData) {}
ProductServiceGroup::ProductServiceGroup(const ProductServiceGroup &other) = default;
ProductServiceGroup &ProductServiceGroup::operator=(const ProductServiceGroup &other) = default;
ProductServiceGroup::~ProductServiceGroup() = default;

QString ProductServiceGroup::code() const { return d->code; }
void ProductServiceGroup::setCode(const QString &value) { d->code = value; }
QString ProductServiceGroup::text1() const { return d->text1; }
void ProductServiceGroup::setText1(const QString &value) { d->text1 = value; }

// These operators are what lets a ProductServiceGroup be an element of the list inside
// ProductGroup.
CITO_RECORD_OPERATORS(ProductServiceGroup)

class ProductGroupData : public QSharedData
{
public:
    // The group's id is text, not a number; hasMmPrefix() depends on its first two characters.
    QString id;
    QString name;
    // A list of records nested in a record. It is one entry in fields(), so it is written in full
    // at its place after the name, and two groups are equal only if their nested lists are equal
    // as well. This class adds no offset or total for it, unlike the page form used for
    // ProductList.
    ProductServiceGroupList serviceGroups;

    static const RecordFields<ProductGroupData> &fields()
    {
        using D = ProductGroupData;
        static const RecordFields<D> list{
            &D::id,
            &D::name,
            &D::serviceGroups,
        };
        return list;
    }
};

ProductGroup::ProductGroup() : d(new ProductGroupData) {}
ProductGroup::ProductGroup(const ProductGroup &other) = default;
ProductGroup &ProductGroup::operator=(const ProductGroup &other) = default;
ProductGroup::~ProductGroup() = default;

QString ProductGroup::id() const { return d->id; }
void ProductGroup::setId(const QString &value) { d->id = value; }
QString ProductGroup::name() const { return d->name; }
void ProductGroup::setName(const QString &value) { d->name = value; }
ProductServiceGroupList ProductGroup::serviceGroups() const { return d->serviceGroups; }
// Replaces the whole list; there is no call to add a single service group, so a caller reads the
// list, changes its copy and sets it again.
void ProductGroup::setServiceGroups(const ProductServiceGroupList &value) { d->serviceGroups = value; }

CITO_RECORD_OPERATORS(ProductGroup)

class ClientData : public QSharedData
{
public:
    // Zero is only the value of a client that has not been filled; nothing here reserves it or
    // rejects it as an id.
    int id = 0;
    QString name;
    QString text1;
    // The three flags are neighbours of the same type and take one byte each. Their order in
    // fields() is the only thing that tells them apart, so a swap would pass both the compiler and
    // the stream status.
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    QString text2;
    int number1 = 0;
    QString text3;
    // Last on the wire and false by default, so a client that was never filled does not allow back
    // orders.
    bool backOrdersAllowed = false;

    static const RecordFields<ClientData> &fields()
    {
        using D = ClientData;
        static const RecordFields<D> list{
            &D::id,
            &D::name,
            &D::text1,
            &D::flag1,
            &D::flag2,
            &D::flag3,
            &D::text2,
            &D::number1,
            &D::text3,
            &D::backOrdersAllowed,
        };
        return list;
    }
};

Client::Client() : d(new ClientData) {}
Client::Client(const Client &other) = default;
Client &Client::operator=(const Client &other) = default;
Client::~Client() = default;

int Client::id() const { return d->id; }
void Client::setId(int value) { d->id = value; }
QString Client::name() const { return d->name; }
void Client::setName(const QString &value) { d->name = value; }
QString Client::text1() const { return d->text1; }
void Client::setText1(const QString &value) { d->text1 = value; }
bool Client::flag1() const { return d->flag1; }
void Client::setFlag1(bool value) { d->flag1 = value; }
bool Client::flag2() const { return d->flag2; }
void Client::setFlag2(bool value) { d->flag2 = value; }
bool Client::flag3() const { return d->flag3; }
void Client::setFlag3(bool value) { d->flag3 = value; }
QString Client::text2() const { return d->text2; }
void Client::setText2(const QString &value) { d->text2 = value; }
int Client::number1() const { return d->number1; }
void Client::setNumber1(int value) { d->number1 = value; }
QString Client::text3() const { return d->text3; }
void Client::setText3(const QString &value) { d->text3 = value; }
bool Client::backOrdersAllowed() const { return d->backOrdersAllowed; }
void Client::setBackOrdersAllowed(bool value) { d->backOrdersAllowed = value; }

CITO_RECORD_OPERATORS(Client)

class ProductData : public QSharedData
{
public:
    // 64 bits wide here and in the productId of the agreement and special offer products, but the
    // basket, back order and document items hold an int. An id that has to pass from one kind to
    // the other must fit in 32 bits.
    qint64 id = 0;
    QString name;
    int number1 = 0;
    // A float keeps about seven significant digits: 1234567.89 is held as 1234567.875. How many
    // bytes it takes depends on the stream's version and precision setting, so both ends need the
    // same QDataStream setup; the same is true of the encoding of QDate.
    float price = 0;
    int number2 = 0;
    float discountPercent = 0;
    // An int, so whole percents only, while discountPercent above can hold a fraction. Passing 5.5
    // to the setter would store 5.
    int vatPercent = 0;
    float amount1 = 0;
    QString text1;
    QString text2;
    QString groupId;
    QString groupName;
    QString producerName;
    QString minWholesalePack;
    QString multiPack;
    // A list of texts in one field. Its order counts: the same entries in another order make two
    // products unequal.
    QStringList photos;
    // Stored and sent separately from specialOffers and not computed from it. Neither setter
    // updates the other, so code that fills in offers sets both; a product with the flag set and
    // an empty list is representable.
    bool hasSpecialOffers = false;
    // A default QDate is null, which serves as "no date". Two null dates are equal, so products
    // without one still compare as the same.
    QDate expirationDate;
    int number3 = 0;
    QString storingRequirements;
    QString code;
    QDate date1;
    QString text3;
    QString catalogueCode;
    QString scancode;
    QString link;
    QString infoText;
    QString text4;
    // Nested records in the middle of the field list, not at its end. If the reader and the writer
    // disagree about SpecialOffer, flag1 and everything after it here are read from the wrong
    // position too.
    SpecialOfferList specialOffers;
    bool flag1 = false;
    int number4 = 0;
    QString text5;
    bool isNew = false;
    bool inStock = false;
    QString text6;

    static const RecordFields<ProductData> &fields()
    {
        using D = ProductData;
        // The longest of the lists, with long runs of texts in a row. To check a change, compare
        // it with the member declarations above, which stand in the same order. A misplaced entry
        // among the texts shows up only as values in the wrong members, whereas one between
        // different types shifts the bytes of all that follow.
        static const RecordFields<D> list{
            &D::id,
            &D::name,
            &D::number1,
            &D::price,
            &D::number2,
            &D::discountPercent,
            &D::vatPercent,
            &D::amount1,
            &D::text1,
            &D::text2,
            &D::groupId,
            &D::groupName,
            &D::producerName,
            &D::minWholesalePack,
            &D::multiPack,
            &D::photos,
            &D::hasSpecialOffers,
            &D::expirationDate,
            &D::number3,
            &D::storingRequirements,
            &D::code,
            &D::date1,
            &D::text3,
            &D::catalogueCode,
            &D::scancode,
            &D::link,
            &D::infoText,
            &D::text4,
            &D::specialOffers,
            &D::flag1,
            &D::number4,
            &D::text5,
            &D::isNew,
            &D::inStock,
            &D::text6,
        };
        return list;
    }
};

Product::Product() : d(new ProductData) {}
Product::Product(const Product &other) = default;
Product &Product::operator=(const Product &other) = default;
Product::~Product() = default;

qint64 Product::id() const { return d->id; }
void Product::setId(qint64 value) { d->id = value; }
QString Product::name() const { return d->name; }
void Product::setName(const QString &value) { d->name = value; }
int Product::number1() const { return d->number1; }
void Product::setNumber1(int value) { d->number1 = value; }
float Product::price() const { return d->price; }
void Product::setPrice(float value) { d->price = value; }
int Product::number2() const { return d->number2; }
void Product::setNumber2(int value) { d->number2 = value; }
float Product::discountPercent() const { return d->discountPercent; }
void Product::setDiscountPercent(float value) { d->discountPercent = value; }
int Product::vatPercent() const { return d->vatPercent; }
void Product::setVatPercent(int value) { d->vatPercent = value; }
float Product::amount1() const { return d->amount1; }
void Product::setAmount1(float value) { d->amount1 = value; }
QString Product::text1() const { return d->text1; }
void Product::setText1(const QString &value) { d->text1 = value; }
QString Product::text2() const { return d->text2; }
void Product::setText2(const QString &value) { d->text2 = value; }
QString Product::groupId() const { return d->groupId; }
void Product::setGroupId(const QString &value) { d->groupId = value; }
QString Product::groupName() const { return d->groupName; }
void Product::setGroupName(const QString &value) { d->groupName = value; }
QString Product::producerName() const { return d->producerName; }
void Product::setProducerName(const QString &value) { d->producerName = value; }
QString Product::minWholesalePack() const { return d->minWholesalePack; }
void Product::setMinWholesalePack(const QString &value) { d->minWholesalePack = value; }
QString Product::multiPack() const { return d->multiPack; }
void Product::setMultiPack(const QString &value) { d->multiPack = value; }
// Returns a copy, which is cheap because Qt shares the contents until one side changes. Appending
// to the returned list does not alter the product; that takes setPhotos().
QStringList Product::photos() const { return d->photos; }
void Product::setPhotos(const QStringList &value) { d->photos = value; }
bool Product::hasSpecialOffers() const { return d->hasSpecialOffers; }
void Product::setHasSpecialOffers(bool value) { d->hasSpecialOffers = value; }
QDate Product::expirationDate() const { return d->expirationDate; }
void Product::setExpirationDate(const QDate &value) { d->expirationDate = value; }
int Product::number3() const { return d->number3; }
void Product::setNumber3(int value) { d->number3 = value; }
QString Product::storingRequirements() const { return d->storingRequirements; }
void Product::setStoringRequirements(const QString &value) { d->storingRequirements = value; }
QString Product::code() const { return d->code; }
void Product::setCode(const QString &value) { d->code = value; }
QDate Product::date1() const { return d->date1; }
void Product::setDate1(const QDate &value) { d->date1 = value; }
QString Product::text3() const { return d->text3; }
void Product::setText3(const QString &value) { d->text3 = value; }
QString Product::catalogueCode() const { return d->catalogueCode; }
void Product::setCatalogueCode(const QString &value) { d->catalogueCode = value; }
QString Product::scancode() const { return d->scancode; }
void Product::setScancode(const QString &value) { d->scancode = value; }
QString Product::link() const { return d->link; }
void Product::setLink(const QString &value) { d->link = value; }
QString Product::infoText() const { return d->infoText; }
void Product::setInfoText(const QString &value) { d->infoText = value; }
QString Product::text4() const { return d->text4; }
void Product::setText4(const QString &value) { d->text4 = value; }
SpecialOfferList Product::specialOffers() const { return d->specialOffers; }
void Product::setSpecialOffers(const SpecialOfferList &value) { d->specialOffers = value; }
bool Product::flag1() const { return d->flag1; }
void Product::setFlag1(bool value) { d->flag1 = value; }
int Product::number4() const { return d->number4; }
void Product::setNumber4(int value) { d->number4 = value; }
QString Product::text5() const { return d->text5; }
void Product::setText5(const QString &value) { d->text5 = value; }
bool Product::isNew() const { return d->isNew; }
void Product::setIsNew(bool value) { d->isNew = value; }
bool Product::inStock() const { return d->inStock; }
void Product::setInStock(bool value) { d->inStock = value; }
QString Product::text6() const { return d->text6; }
void Product::setText6(const QString &value) { d->text6 = value; }

// Equality covers every listed field, prices and texts included. To find out whether two objects
// describe the same product, compare id() and not the objects.
CITO_RECORD_OPERATORS(Product)

QDataStream &operator<<(QDataStream &stream, const ProductList &list)
{
    // The element type is deduced from the list, so the same template serves all four page
    // operators. Each record is then written by its own operator<<, which keeps page and
    // single-record formats in step.
    writePage(stream, list);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ProductList &list)
{
    // On a failed read the list is not put back to its former contents: it holds the records that
    // were complete. Callers that want all or nothing test the stream status and drop the list
    // themselves.
    readPage(stream, list);
    return stream;
}

// The first ten fields match those of SpecialOfferProductData in name, type and order. They part
// at the eleventh, which is a text here and a flag there, so the two cannot be read in place of
// each other although both have thirteen fields.
class AgreementProductData : public QSharedData
{
public:
    QString text1;
    // The id of the product the line refers to. Only the number is held, not a Product, so the
    // product's own data has to be looked up elsewhere.
    qint64 productId = 0;
    QString text2;
    int number1 = 0;
    float amount1 = 0;
    int number2 = 0;
    float amount2 = 0;
    // The two dates are adjacent and of one type, and nothing checks which is the earlier.
    QDate date1;
    QDate date2;
    QString text3;
    QString text4;
    bool flag1 = false;
    int number3 = 0;

    static const RecordFields<AgreementProductData> &fields()
    {
        using D = AgreementProductData;
        static const RecordFields<D> list{
            &D::text1,
            &D::productId,
            &D::text2,
            &D::number1,
            &D::amount1,
            &D::number2,
            &D::amount2,
            &D::date1,
            &D::date2,
            &D::text3,
            &D::text4,
            &D::flag1,
            &D::number3,
        };
        return list;
    }
};

AgreementProduct::AgreementProduct() : d(new AgreementProductData) {}
AgreementProduct::AgreementProduct(const AgreementProduct &other) = default;
AgreementProduct &AgreementProduct::operator=(const AgreementProduct &other) = default;
AgreementProduct::~AgreementProduct() = default;

QString AgreementProduct::text1() const { return d->text1; }
void AgreementProduct::setText1(const QString &value) { d->text1 = value; }
qint64 AgreementProduct::productId() const { return d->productId; }
void AgreementProduct::setProductId(qint64 value) { d->productId = value; }
QString AgreementProduct::text2() const { return d->text2; }
void AgreementProduct::setText2(const QString &value) { d->text2 = value; }
int AgreementProduct::number1() const { return d->number1; }
void AgreementProduct::setNumber1(int value) { d->number1 = value; }
float AgreementProduct::amount1() const { return d->amount1; }
void AgreementProduct::setAmount1(float value) { d->amount1 = value; }
int AgreementProduct::number2() const { return d->number2; }
void AgreementProduct::setNumber2(int value) { d->number2 = value; }
float AgreementProduct::amount2() const { return d->amount2; }
void AgreementProduct::setAmount2(float value) { d->amount2 = value; }
QDate AgreementProduct::date1() const { return d->date1; }
void AgreementProduct::setDate1(const QDate &value) { d->date1 = value; }
QDate AgreementProduct::date2() const { return d->date2; }
void AgreementProduct::setDate2(const QDate &value) { d->date2 = value; }
QString AgreementProduct::text3() const { return d->text3; }
void AgreementProduct::setText3(const QString &value) { d->text3 = value; }
QString AgreementProduct::text4() const { return d->text4; }
void AgreementProduct::setText4(const QString &value) { d->text4 = value; }
bool AgreementProduct::flag1() const { return d->flag1; }
void AgreementProduct::setFlag1(bool value) { d->flag1 = value; }
int AgreementProduct::number3() const { return d->number3; }
void AgreementProduct::setNumber3(int value) { d->number3 = value; }

CITO_RECORD_OPERATORS(AgreementProduct)

QDataStream &operator<<(QDataStream &stream, const AgreementProductList &list)
{
    // The page's offset and total come from the list object, so they have to be set on it before
    // it is streamed.
    writePage(stream, list);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, AgreementProductList &list)
{
    readPage(stream, list);
    return stream;
}

// Kept apart from AgreementProductData although the two look alike: after text3 it has two flags
// and no fourth text. A change to the common part of one class does not reach the other.
class SpecialOfferProductData : public QSharedData
{
public:
    QString text1;
    qint64 productId = 0;
    QString text2;
    int number1 = 0;
    float amount1 = 0;
    int number2 = 0;
    float amount2 = 0;
    QDate date1;
    QDate date2;
    QString text3;
    // On the wire the two flags are single bytes between a QString and a 4-byte int. Removing one
    // moves number3 by a byte, and every record after this one in the page with it.
    bool flag1 = false;
    bool flag2 = false;
    // Closes the record. In a page the next record's text1 follows at once, without padding or a
    // separator.
    int number3 = 0;

    static const RecordFields<SpecialOfferProductData> &fields()
    {
        using D = SpecialOfferProductData;
        static const RecordFields<D> list{
            &D::text1,
            &D::productId,
            &D::text2,
            &D::number1,
            &D::amount1,
            &D::number2,
            &D::amount2,
            &D::date1,
            &D::date2,
            &D::text3,
            &D::flag1,
            &D::flag2,
            &D::number3,
        };
        return list;
    }
};

SpecialOfferProduct::SpecialOfferProduct() : d(new SpecialOfferProductData) {}
SpecialOfferProduct::SpecialOfferProduct(const SpecialOfferProduct &other) = default;
SpecialOfferProduct &SpecialOfferProduct::operator=(const SpecialOfferProduct &other) = default;
SpecialOfferProduct::~SpecialOfferProduct() = default;

QString SpecialOfferProduct::text1() const { return d->text1; }
void SpecialOfferProduct::setText1(const QString &value) { d->text1 = value; }
qint64 SpecialOfferProduct::productId() const { return d->productId; }
void SpecialOfferProduct::setProductId(qint64 value) { d->productId = value; }
QString SpecialOfferProduct::text2() const { return d->text2; }
void SpecialOfferProduct::setText2(const QString &value) { d->text2 = value; }
int SpecialOfferProduct::number1() const { return d->number1; }
void SpecialOfferProduct::setNumber1(int value) { d->number1 = value; }
float SpecialOfferProduct::amount1() const { return d->amount1; }
void SpecialOfferProduct::setAmount1(float value) { d->amount1 = value; }
int SpecialOfferProduct::number2() const { return d->number2; }
void SpecialOfferProduct::setNumber2(int value) { d->number2 = value; }
float SpecialOfferProduct::amount2() const { return d->amount2; }
void SpecialOfferProduct::setAmount2(float value) { d->amount2 = value; }
QDate SpecialOfferProduct::date1() const { return d->date1; }
void SpecialOfferProduct::setDate1(const QDate &value) { d->date1 = value; }
QDate SpecialOfferProduct::date2() const { return d->date2; }
void SpecialOfferProduct::setDate2(const QDate &value) { d->date2 = value; }
QString SpecialOfferProduct::text3() const { return d->text3; }
void SpecialOfferProduct::setText3(const QString &value) { d->text3 = value; }
bool SpecialOfferProduct::flag1() const { return d->flag1; }
void SpecialOfferProduct::setFlag1(bool value) { d->flag1 = value; }
bool SpecialOfferProduct::flag2() const { return d->flag2; }
void SpecialOfferProduct::setFlag2(bool value) { d->flag2 = value; }
int SpecialOfferProduct::number3() const { return d->number3; }
void SpecialOfferProduct::setNumber3(int value) { d->number3 = value; }

CITO_RECORD_OPERATORS(SpecialOfferProduct)

QDataStream &operator<<(QDataStream &stream, const SpecialOfferProductList &list)
{
    writePage(stream, list);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, SpecialOfferProductList &list)
{
    // Relies on a SpecialOfferProduct consuming exactly the bytes it was written with, since a
    // page has no record lengths by which a reader could skip ahead.
    readPage(stream, list);
    return stream;
}

// Summary figures of a basket. They are independent stored values: this class has no access to the
// items, so neither itemCount nor the sums follow when items change. Whoever fills the header has
// to supply figures that agree.
class BasketHeaderData : public QSharedData
{
public:
    int itemCount = 0;
    float amount1 = 0;
    float amount2 = 0;
    // discountSum and totalSum are separate fields, and no code here subtracts one from the other.
    // Being floats, they can differ in the last digits from a sum worked out by the caller.
    float discountSum = 0;
    float totalSum = 0;
    int number1 = 0;
    QString text1;
    QString text2;
    // The only member in these records with a time of day. How QDataStream encodes a QDateTime
    // depends on its version, which is one more reason for both ends to set the same one.
    QDateTime dateTime1;

    static const RecordFields<BasketHeaderData> &fields()
    {
        using D = BasketHeaderData;
        static const RecordFields<D> list{
            &D::itemCount,
            &D::amount1,
            &D::amount2,
            &D::discountSum,
            &D::totalSum,
            &D::number1,
            &D::text1,
            &D::text2,
            &D::dateTime1,
        };
        return list;
    }
};

BasketHeader::BasketHeader() : d(new BasketHeaderData) {}
BasketHeader::BasketHeader(const BasketHeader &other) = default;
BasketHeader &BasketHeader::operator=(const BasketHeader &other) = default;
BasketHeader::~BasketHeader() = default;

int BasketHeader::itemCount() const { return d->itemCount; }
void BasketHeader::setItemCount(int value) { d->itemCount = value; }
float BasketHeader::amount1() const { return d->amount1; }
void BasketHeader::setAmount1(float value) { d->amount1 = value; }
float BasketHeader::amount2() const { return d->amount2; }
void BasketHeader::setAmount2(float value) { d->amount2 = value; }
float BasketHeader::discountSum() const { return d->discountSum; }
void BasketHeader::setDiscountSum(float value) { d->discountSum = value; }
float BasketHeader::totalSum() const { return d->totalSum; }
void BasketHeader::setTotalSum(float value) { d->totalSum = value; }
int BasketHeader::number1() const { return d->number1; }
void BasketHeader::setNumber1(int value) { d->number1 = value; }
QString BasketHeader::text1() const { return d->text1; }
void BasketHeader::setText1(const QString &value) { d->text1 = value; }
QString BasketHeader::text2() const { return d->text2; }
void BasketHeader::setText2(const QString &value) { d->text2 = value; }
QDateTime BasketHeader::dateTime1() const { return d->dateTime1; }
void BasketHeader::setDateTime1(const QDateTime &value) { d->dateTime1 = value; }

// Because of the exact float comparison, two headers whose totals were added up in a different
// order can be unequal even though they print the same.
CITO_RECORD_OPERATORS(BasketHeader)

class BasketItemData : public QSharedData
{
public:
    // The id of the basket line is a text and differs from productId, the number of the product on
    // that line. BasketItemChangeResponse::removedIds also holds texts.
    QString id;
    // An int, unlike the qint64 id of Product, so it occupies 4 bytes and the values are limited
    // to 2147483647.
    int productId = 0;
    QString name;
    int number1 = 0;
    float price = 0;
    int number2 = 0;
    float discountPercent = 0;
    // Signed and unchecked: the setter accepts zero and negative quantities, so any limit has to
    // be applied before the value gets here.
    int quantity = 0;
    int number3 = 0;
    int number4 = 0;
    int vatPercent = 0;
    float amount1 = 0;
    QDate date1;
    int number5 = 0;
    QString producerName;
    bool flag1 = false;
    bool flag2 = false;
    float amount2 = 0;
    float amount3 = 0;
    bool flag3 = false;
    int number6 = 0;
    QString groupId;
    QString text1;

    static const RecordFields<BasketItemData> &fields()
    {
        using D = BasketItemData;
        // Numbers, amounts and flags are interleaved, so entries cannot be grouped by type for
        // neatness. Moving the bool flag3 up beside flag2, for example, would make the reader take
        // its byte from the start of amount2.
        static const RecordFields<D> list{
            &D::id,
            &D::productId,
            &D::name,
            &D::number1,
            &D::price,
            &D::number2,
            &D::discountPercent,
            &D::quantity,
            &D::number3,
            &D::number4,
            &D::vatPercent,
            &D::amount1,
            &D::date1,
            &D::number5,
            &D::producerName,
            &D::flag1,
            &D::flag2,
            &D::amount2,
            &D::amount3,
            &D::flag3,
            &D::number6,
            &D::groupId,
            &D::text1,
        };
        return list;
    }
};

BasketItem::BasketItem() : d(new BasketItemData) {}
BasketItem::BasketItem(const BasketItem &other) = default;
BasketItem &BasketItem::operator=(const BasketItem &other) = default;
BasketItem::~BasketItem() = default;

QString BasketItem::id() const { return d->id; }
void BasketItem::setId(const QString &value) { d->id = value; }
int BasketItem::productId() const { return d->productId; }
void BasketItem::setProductId(int value) { d->productId = value; }
QString BasketItem::name() const { return d->name; }
void BasketItem::setName(const QString &value) { d->name = value; }
int BasketItem::number1() const { return d->number1; }
void BasketItem::setNumber1(int value) { d->number1 = value; }
float BasketItem::price() const { return d->price; }
// Changing the price or the quantity recomputes none of the amounts; each is a value in its own
// right.
void BasketItem::setPrice(float value) { d->price = value; }
int BasketItem::number2() const { return d->number2; }
void BasketItem::setNumber2(int value) { d->number2 = value; }
float BasketItem::discountPercent() const { return d->discountPercent; }
void BasketItem::setDiscountPercent(float value) { d->discountPercent = value; }
int BasketItem::quantity() const { return d->quantity; }
void BasketItem::setQuantity(int value) { d->quantity = value; }
int BasketItem::number3() const { return d->number3; }
void BasketItem::setNumber3(int value) { d->number3 = value; }
int BasketItem::number4() const { return d->number4; }
void BasketItem::setNumber4(int value) { d->number4 = value; }
int BasketItem::vatPercent() const { return d->vatPercent; }
void BasketItem::setVatPercent(int value) { d->vatPercent = value; }
float BasketItem::amount1() const { return d->amount1; }
void BasketItem::setAmount1(float value) { d->amount1 = value; }
QDate BasketItem::date1() const { return d->date1; }
void BasketItem::setDate1(const QDate &value) { d->date1 = value; }
int BasketItem::number5() const { return d->number5; }
void BasketItem::setNumber5(int value) { d->number5 = value; }
QString BasketItem::producerName() const { return d->producerName; }
void BasketItem::setProducerName(const QString &value) { d->producerName = value; }
bool BasketItem::flag1() const { return d->flag1; }
void BasketItem::setFlag1(bool value) { d->flag1 = value; }
bool BasketItem::flag2() const { return d->flag2; }
void BasketItem::setFlag2(bool value) { d->flag2 = value; }
float BasketItem::amount2() const { return d->amount2; }
void BasketItem::setAmount2(float value) { d->amount2 = value; }
float BasketItem::amount3() const { return d->amount3; }
void BasketItem::setAmount3(float value) { d->amount3 = value; }
bool BasketItem::flag3() const { return d->flag3; }
void BasketItem::setFlag3(bool value) { d->flag3 = value; }
int BasketItem::number6() const { return d->number6; }
void BasketItem::setNumber6(int value) { d->number6 = value; }
QString BasketItem::groupId() const { return d->groupId; }
void BasketItem::setGroupId(const QString &value) { d->groupId = value; }
QString BasketItem::text1() const { return d->text1; }
void BasketItem::setText1(const QString &value) { d->text1 = value; }

CITO_RECORD_OPERATORS(BasketItem)

class BasketItemChangeResponseData : public QSharedData
{
public:
    // False until something sets it, so a response object that was never filled does not look like
    // a success.
    bool ok = false;
    QString message;
    // The available and the ordered quantity are both kept, so a caller can see a shortfall: 3
    // available against 5 ordered leaves 2 uncovered. The subtraction is the caller's.
    int availableQuantity = 0;
    int orderedQuantity = 0;
    // Whole BasketItem records, nested as one field. Each item is written with all of its own
    // fields, so a change to BasketItemData changes the format of this response as well.
    BasketItemList items;
    // Carries ids only, since a line that is gone needs no further data. The code does not check
    // that an id listed here is absent from items.
    QStringList removedIds;

    static const RecordFields<BasketItemChangeResponseData> &fields()
    {
        using D = BasketItemChangeResponseData;
        static const RecordFields<D> list{
            &D::ok,
            &D::message,
            &D::availableQuantity,
            &D::orderedQuantity,
            &D::items,
            &D::removedIds,
        };
        return list;
    }
};

BasketItemChangeResponse::BasketItemChangeResponse() : d(new BasketItemChangeResponseData) {}
BasketItemChangeResponse::BasketItemChangeResponse(const BasketItemChangeResponse &other) = default;
BasketItemChangeResponse &BasketItemChangeResponse::operator=(const BasketItemChangeResponse &other) = default;
BasketItemChangeResponse::~BasketItemChangeResponse() = default;

bool BasketItemChangeResponse::ok() const { return d->ok; }
void BasketItemChangeResponse::setOk(bool value) { d->ok = value; }
QString BasketItemChangeResponse::message() const { return d->message; }
void BasketItemChangeResponse::setMessage(const QString &value) { d->message = value; }
int BasketItemChangeResponse::availableQuantity() const { return d->availableQuantity; }
void BasketItemChangeResponse::setAvailableQuantity(int value) { d->availableQuantity = value; }
int BasketItemChangeResponse::orderedQuantity() const { return d->orderedQuantity; }
void BasketItemChangeResponse::setOrderedQuantity(int value) { d->orderedQuantity = value; }
BasketItemList BasketItemChangeResponse::items() const { return d->items; }
void BasketItemChangeResponse::setItems(const BasketItemList &value) { d->items = value; }
QStringList BasketItemChangeResponse::removedIds() const { return d->removedIds; }
void BasketItemChangeResponse::setRemovedIds(const QStringList &value) { d->removedIds = value; }

// If the stream ends after the first byte, ok can already be true while the items are missing. The
// status of the stream therefore has to be checked before ok() is relied on.
CITO_RECORD_OPERATORS(BasketItemChangeResponse)

class BasketMessageData : public QSharedData
{
public:
    // A plain int with no enum and no range check: an unfamiliar value is read and passed on
    // unchanged, and the code that shows the message has to cope with it.
    int kind = 0;
    // The product is given as text here, in contrast to the numeric productId of the items.
    QString product;
    QString text;

    static const RecordFields<BasketMessageData> &fields()
    {
        using D = BasketMessageData;
        static const RecordFields<D> list{
            &D::kind,
            &D::product,
            &D::text,
        };
        return list;
    }
};

BasketMessage::BasketMessage() : d(new BasketMessageData) {}
BasketMessage::BasketMessage(const BasketMessage &other) = default;
BasketMessage &BasketMessage::operator=(const BasketMessage &other) = default;
BasketMessage::~BasketMessage() = default;

int BasketMessage::kind() const { return d->kind; }
void BasketMessage::setKind(int value) { d->kind = value; }
QString BasketMessage::product() const { return d->product; }
void BasketMessage::setProduct(const QString &value) { d->product = value; }
QString BasketMessage::text() const { return d->text; }
void BasketMessage::setText(const QString &value) { d->text = value; }

CITO_RECORD_OPERATORS(BasketMessage)

class BasketOrderFillResponseData : public QSharedData
{
public:
    // The first two fields are laid out like those of BasketSubmitResponseData and ResponseData;
    // the list of messages then follows.
    bool ok = false;
    QString message;
    // Separate from message, which is a single text for the whole response. The list may be empty
    // whatever ok says, as the two are not linked.
    BasketMessageList messages;

    static const RecordFields<BasketOrderFillResponseData> &fields()
    {
        using D = BasketOrderFillResponseData;
        static const RecordFields<D> list{
            &D::ok,
            &D::message,
            &D::messages,
        };
        return list;
    }
};

BasketOrderFillResponse::BasketOrderFillResponse() : d(new BasketOrderFillResponseData) {}
BasketOrderFillResponse::BasketOrderFillResponse(const BasketOrderFillResponse &other) = default;
BasketOrderFillResponse &BasketOrderFillResponse::operator=(const BasketOrderFillResponse &other) = default;
BasketOrderFillResponse::~BasketOrderFillResponse() = default;

bool BasketOrderFillResponse::ok() const { return d->ok; }
void BasketOrderFillResponse::setOk(bool value) { d->ok = value; }
QString BasketOrderFillResponse::message() const { return d->message; }
void BasketOrderFillResponse::setMessage(const QString &value) { d->message = value; }
BasketMessageList BasketOrderFillResponse::messages() const { return d->messages; }
void BasketOrderFillResponse::setMessages(const BasketMessageList &value) { d->messages = value; }

// Two responses are equal only when their messages agree in order as well as in content.
CITO_RECORD_OPERATORS(BasketOrderFillResponse)

class BasketEmptyResponseData : public QSharedData
{
public:
    // This response has no ok flag, unlike the other basket responses, so a caller gets nothing
    // but the text and the stream status. Reading it as one of the others would take the first
    // byte of the text's length for the flag.
    QString message;

    static const RecordFields<BasketEmptyResponseData> &fields()
    {
        using D = BasketEmptyResponseData;
        static const RecordFields<D> list{
            &D::message,
        };
        return list;
    }
};

BasketEmptyResponse::BasketEmptyResponse() : d(new BasketEmptyResponseData) {}
BasketEmptyResponse::BasketEmptyResponse(const BasketEmptyResponse &other) = default;
BasketEmptyResponse &BasketEmptyResponse::operator=(const BasketEmptyResponse &other) = default;
BasketEmptyResponse::~BasketEmptyResponse() = default;

QString BasketEmptyResponse::message() const { return d->message; }
void BasketEmptyResponse::setMessage(const QString &value) { d->message = value; }

CITO_RECORD_OPERATORS(BasketEmptyResponse)

class BasketSubmitResponseData : public QSharedData
{
public:
    // Same two members as ResponseData, hence the same bytes, but a type of its own: C++ code
    // cannot mix the two up, and either can gain a field without the other.
    bool ok = false;
    QString message;

    static const RecordFields<BasketSubmitResponseData> &fields()
    {
        using D = BasketSubmitResponseData;
        static const RecordFields<D> list{
            &D::ok,
            &D::message,
        };
        return list;
    }
};

BasketSubmitResponse::BasketSubmitResponse() : d(new BasketSubmitResponseData) {}
BasketSubmitResponse::BasketSubmitResponse(const BasketSubmitResponse &other) = default;
BasketSubmitResponse &BasketSubmitResponse::operator=(const BasketSubmitResponse &other) = default;
BasketSubmitResponse::~BasketSubmitResponse() = default;

bool BasketSubmitResponse::ok() const { return d->ok; }
void BasketSubmitResponse::setOk(bool value) { d->ok = value; }
QString BasketSubmitResponse::message() const { return d->message; }
void BasketSubmitResponse::setMessage(const QString &value) { d->message = value; }

CITO_RECORD_OPERATORS(BasketSubmitResponse)

class ResponseData : public QSharedData
{
public:
    // The plain outcome and text, for answers that bring no further data. The name is close to the
    // pattern of the data classes, but this is simply the block behind Response.
    bool ok = false;
    QString message;

    static const RecordFields<ResponseData> &fields()
    {
        using D = ResponseData;
        static const RecordFields<D> list{
            &D::ok,
            &D::message,
        };
        return list;
    }
};

Response::Response() : d(new ResponseData) {}
Response::Response(const Response &other) = default;
Response &Response::operator=(const Response &other) = default;
Response::~Response() = default;

bool Response::ok() const { return d->ok; }
void Response::setOk(bool value) { d->ok = value; }
// A null and an empty QString compare equal, yet QDataStream writes them differently. Two equal
// responses may thus give different bytes, so compare the records and not their serialized form.
QString Response::message() const { return d->message; }
void Response::setMessage(const QString &value) { d->message = value; }

CITO_RECORD_OPERATORS(Response)

class BackOrderItemData : public QSharedData
{
public:
    // As in BasketItemData, the line has a text id and the product an int id; the fields after
    // them are arranged differently, so the two records are not interchangeable on the wire.
    QString id;
    int productId = 0;
    QString name;
    int number1 = 0;
    int number2 = 0;
    float price = 0;
    int number3 = 0;
    float discountPercent = 0;
    int quantity = 0;
    // Three dates in a row of the same type. Each may be null on its own, for instance while no
    // arrival date is known, and a null date still takes up its full place in the stream.
    QDate startDate;
    QDate date1;
    QDate arrivalDate;
    // An uninterpreted number. Zero is what a new item starts with, so it cannot be told from a
    // zero that was received.
    int stockStatus = 0;

    static const RecordFields<BackOrderItemData> &fields()
    {
        using D = BackOrderItemData;
        static const RecordFields<D> list{
            &D::id,
            &D::productId,
            &D::name,
            &D::number1,
            &D::number2,
            &D::price,
            &D::number3,
            &D::discountPercent,
            &D::quantity,
            &D::startDate,
            &D::date1,
            &D::arrivalDate,
            &D::stockStatus,
        };
        return list;
    }
};

BackOrderItem::BackOrderItem() : d(new BackOrderItemData) {}
BackOrderItem::BackOrderItem(const BackOrderItem &other) = default;
BackOrderItem &BackOrderItem::operator=(const BackOrderItem &other) = default;
BackOrderItem::~BackOrderItem() = default;

QString BackOrderItem::id() const { return d->id; }
void BackOrderItem::setId(const QString &value) { d->id = value; }
int BackOrderItem::productId() const { return d->productId; }
void BackOrderItem::setProductId(int value) { d->productId = value; }
QString BackOrderItem::name() const { return d->name; }
void BackOrderItem::setName(const QString &value) { d->name = value; }
int BackOrderItem::number1() const { return d->number1; }
void BackOrderItem::setNumber1(int value) { d->number1 = value; }
int BackOrderItem::number2() const { return d->number2; }
void BackOrderItem::setNumber2(int value) { d->number2 = value; }
float BackOrderItem::price() const { return d->price; }
void BackOrderItem::setPrice(float value) { d->price = value; }
int BackOrderItem::number3() const { return d->number3; }
void BackOrderItem::setNumber3(int value) { d->number3 = value; }
float BackOrderItem::discountPercent() const { return d->discountPercent; }
void BackOrderItem::setDiscountPercent(float value) { d->discountPercent = value; }
int BackOrderItem::quantity() const { return d->quantity; }
void BackOrderItem::setQuantity(int value) { d->quantity = value; }
QDate BackOrderItem::startDate() const { return d->startDate; }
void BackOrderItem::setStartDate(const QDate &value) { d->startDate = value; }
QDate BackOrderItem::date1() const { return d->date1; }
void BackOrderItem::setDate1(const QDate &value) { d->date1 = value; }
QDate BackOrderItem::arrivalDate() const { return d->arrivalDate; }
void BackOrderItem::setArrivalDate(const QDate &value) { d->arrivalDate = value; }
int BackOrderItem::stockStatus() const { return d->stockStatus; }
void BackOrderItem::setStockStatus(int value) { d->stockStatus = value; }

CITO_RECORD_OPERATORS(BackOrderItem)

QDataStream &operator<<(QDataStream &stream, const BackOrderItemList &list)
{
    // Back orders use the page form, so the receiver can tell from the total whether more remain:
    // offset 0, total 30 and 10 records leave 20 to fetch.
    writePage(stream, list);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BackOrderItemList &list)
{
    // The records are read one by one through the operator>> generated just above, each into its
    // own BackOrderItem.
    readPage(stream, list);
    return stream;
}

// The head of a document together with its optional file contents. The lines are not part of it:
// DocumentItem is a separate record, and nothing in this class checks that the lines add up to the
// sums stored here.
class DocumentHeaderData : public QSharedData
{
public:
    QString id;
    QString number;
    QDate date;
    float sum = 0;
    float vatSum = 0;
    float totalSum = 0;
    // May be null while date is set. Code that sorts or compares by it should test isValid()
    // first, since a null date orders before the valid ones of the present.
    QDate paymentDate;
    QString matchedInvoiceNumber;
    QString invoiceNumber;
    QString pdfUrl;
    // Both contents are carried whole inside the record, so one header can be far larger than its
    // other fields suggest, and so can any stream that holds many of them. pdfUrl is a separate
    // text and is not filled or cleared along with them.
    QByteArray pdfContent;
    QByteArray bdocContent;
    // Feeds isDrugOrder() together with pdfContent; setting a content does not set this flag.
    bool isSigned = false;

    static const RecordFields<DocumentHeaderData> &fields()
    {
        using D = DocumentHeaderData;
        static const RecordFields<D> list{
            &D::id,
            &D::number,
            &D::date,
            &D::sum,
            &D::vatSum,
            &D::totalSum,
            &D::paymentDate,
            &D::matchedInvoiceNumber,
            &D::invoiceNumber,
            &D::pdfUrl,
            &D::pdfContent,
            &D::bdocContent,
            &D::isSigned,
        };
        return list;
    }
};

DocumentHeader::DocumentHeader() : d(new DocumentHeaderData) {}
DocumentHeader::DocumentHeader(const DocumentHeader &other) = default;
DocumentHeader &DocumentHeader::operator=(const DocumentHeader &other) = default;
DocumentHeader::~DocumentHeader() = default;

QString DocumentHeader::id() const { return d->id; }
void DocumentHeader::setId(const QString &value) { d->id = value; }
QString DocumentHeader::number() const { return d->number; }
void DocumentHeader::setNumber(const QString &value) { d->number = value; }
QDate DocumentHeader::date() const { return d->date; }
void DocumentHeader::setDate(const QDate &value) { d->date = value; }
float DocumentHeader::sum() const { return d->sum; }
void DocumentHeader::setSum(float value) { d->sum = value; }
float DocumentHeader::vatSum() const { return d->vatSum; }
void DocumentHeader::setVatSum(float value) { d->vatSum = value; }
float DocumentHeader::totalSum() const { return d->totalSum; }
void DocumentHeader::setTotalSum(float value) { d->totalSum = value; }
QDate DocumentHeader::paymentDate() const { return d->paymentDate; }
void DocumentHeader::setPaymentDate(const QDate &value) { d->paymentDate = value; }
QString DocumentHeader::matchedInvoiceNumber() const { return d->matchedInvoiceNumber; }
void DocumentHeader::setMatchedInvoiceNumber(const QString &value) { d->matchedInvoiceNumber = value; }
QString DocumentHeader::invoiceNumber() const { return d->invoiceNumber; }
void DocumentHeader::setInvoiceNumber(const QString &value) { d->invoiceNumber = value; }
QString DocumentHeader::pdfUrl() const { return d->pdfUrl; }
void DocumentHeader::setPdfUrl(const QString &value) { d->pdfUrl = value; }
// Returning by value does not duplicate the bytes: QByteArray shares them until a holder modifies
// its copy.
QByteArray DocumentHeader::pdfContent() const { return d->pdfContent; }
void DocumentHeader::setPdfContent(const QByteArray &value) { d->pdfContent = value; }
QByteArray DocumentHeader::bdocContent() const { return d->bdocContent; }
void DocumentHeader::setBdocContent(const QByteArray &value) { d->bdocContent = value; }
bool DocumentHeader::isSigned() const { return d->isSigned; }
// Named setSigned() while the member and the getter are isSigned, so a search for the usual setter
// name does not find it. It records a flag and does no signing.
void DocumentHeader::setSigned(bool value) { d->isSigned = value; }

CITO_RECORD_OPERATORS(DocumentHeader)

class DocumentItemData : public QSharedData
{
public:
    // Text id of the line and numeric id of the product, as in the basket and back order items.
    // There is no reference to the DocumentHeader, so the caller keeps track of which document a
    // line belongs to.
    QString id;
    int productId = 0;
    QString name;
    int quantity = 0;
    float price = 0;
    int vatPercent = 0;
    // The three sums are stored as received. A quantity of 3 at a price of 2.50 does not produce
    // 7.50 here; the field stays 0 until it is set.
    float sum = 0;
    float vatSum = 0;
    float totalSum = 0;
    QString text1;
    QString text2;
    QDate date1;

    static const RecordFields<DocumentItemData> &fields()
    {
        using D = DocumentItemData;
        static const RecordFields<D> list{
            &D::id,
            &D::productId,
            &D::name,
            &D::quantity,
            &D::price,
            &D::vatPercent,
            &D::sum,
            &D::vatSum,
            &D::totalSum,
            &D::text1,
            &D::text2,
            &D::date1,
        };
        return list;
    }
};

DocumentItem::DocumentItem() : d(new DocumentItemData) {}
DocumentItem::DocumentItem(const DocumentItem &other) = default;
DocumentItem &DocumentItem::operator=(const DocumentItem &other) = default;
DocumentItem::~DocumentItem() = default;

QString DocumentItem::id() const { return d->id; }
void DocumentItem::setId(const QString &value) { d->id = value; }
int DocumentItem::productId() const { return d->productId; }
void DocumentItem::setProductId(int value) { d->productId = value; }
QString DocumentItem::name() const { return d->name; }
void DocumentItem::setName(const QString &value) { d->name = value; }
int DocumentItem::quantity() const { return d->quantity; }
void DocumentItem::setQuantity(int value) { d->quantity = value; }
float DocumentItem::price() const { return d->price; }
void DocumentItem::setPrice(float value) { d->price = value; }
int DocumentItem::vatPercent() const { return d->vatPercent; }
void DocumentItem::setVatPercent(int value) { d->vatPercent = value; }
float DocumentItem::sum() const { return d->sum; }
void DocumentItem::setSum(float value) { d->sum = value; }
float DocumentItem::vatSum() const { return d->vatSum; }
void DocumentItem::setVatSum(float value) { d->vatSum = value; }
float DocumentItem::totalSum() const { return d->totalSum; }
void DocumentItem::setTotalSum(float value) { d->totalSum = value; }
QString DocumentItem::text1() const { return d->text1; }
void DocumentItem::setText1(const QString &value) { d->text1 = value; }
QString DocumentItem::text2() const { return d->text2; }
void DocumentItem::setText2(const QString &value) { d->text2 = value; }
QDate DocumentItem::date1() const { return d->date1; }
void DocumentItem::setDate1(const QDate &value) { d->date1 = value; }

// The last use of the macro. It has to come after the data class, as the generated code
// dereferences d and calls DocumentItemData::fields().
CITO_RECORD_OPERATORS(DocumentItem)

bool ProductGroup::hasMmPrefix() const
{
    // Looks at the start of the id only and minds the case: "MM", "MM12" and "MMX" match, while
    // "mm12", "AMM1" and an empty id do not.
    return d->id.startsWith(QLatin1String("MM"), Qt::CaseSensitive);
}

bool DocumentHeader::isDrugOrder() const
{
    // True as soon as there is PDF content or the signed flag is set; one of the two is enough.
    // The other file fields do not count, so a header with only bdocContent or pdfUrl gives false.
    // The answer is worked out at each call and changes with the setters.
    return !d->pdfContent.isEmpty() || d->isSigned;
}

} // namespace Data::Cito
