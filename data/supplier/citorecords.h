/*
 * Declares the value types that carry a supplier's catalogue, basket, order and answer data
 * through a QDataStream. Each record is a handle around one QSharedDataPointer, with getters,
 * setters, equality and a pair of stream operators that reach the shared block as friends.
 * Receiving code reads a record or a list with operator>> and then uses the getters; sending runs
 * the same path backwards through operator<<. Short results travel as plain QList typedefs, longer
 * ones as PagedList, which needs its own operators for each element type. The metatype lines at
 * the end let the records and lists travel inside a QVariant.
 */
#pragma once

// The supplier's records as they travel inside the practice server's stream (no JSON form).
// Every field keeps its position and width on the wire, also those the client never reads.

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace Data::Cito {
// A page of a longer result: the position of its first record and the size of the whole result
// travel before the records. It holds its records rather than being a list, so that the stream
// reader takes its own form and not a plain list's.
template <class T>
class PagedList
{
public:
    using const_iterator = typename QList<T>::const_iterator;
    using iterator = typename QList<T>::iterator;

    // A default page is empty with offset and total 0, thanks to the member initialisers below, so
    // it is a valid target to read into.
    PagedList() = default;
    // Fills in the records only: a page built from three records has size() 3 but total() 0 until
    // setTotal() is called. The constructor is implicit, so a braced list can be passed where a
    // page is expected.
    PagedList(std::initializer_list<T> records) : m_items(records) {}
    // Also implicit, so a QList<T> converts to a page silently and gets offset 0 and total 0.
    // There is no conversion the other way; use items() for that.
    PagedList(const QList<T> &records) : m_items(records) {}

    int offset() const { return m_offset; }
    void setOffset(int offset) { m_offset = offset; }
    // Counts the whole result, not this page: with total() 45 and size() 20, 25 records of the
    // result are not held here.
    int total() const { return m_total; }
    void setTotal(int total) { m_total = total; }
    // Returns a QList by value. Qt shares the storage, so the call is cheap, but changes to the
    // returned list do not reach the page.
    QList<T> items() const { return m_items; }

    // The number of records held in this page; use it, not total(), as the bound for at().
    int size() const { return m_items.size(); }
    // Looks at this page only, so it can be true while total() is above 0. To learn whether the
    // result as a whole is empty, look at total().
    bool isEmpty() const { return m_items.isEmpty(); }
    // The index must lie in 0..size()-1; QList::at() does not handle others. The reference stays
    // good only until the page is changed or destroyed.
    const T &at(int i) const { return m_items.at(i); }
    // Must not be called on an empty page; test isEmpty() first.
    const T &first() const { return m_items.first(); }
    // The tolerant form of at(): an index out of range gives a default-constructed T instead of
    // failing. The caller cannot tell that from a real record with default values except by
    // checking the index.
    T value(int i) const { return m_items.value(i); }
    // Leaves offset and total as they were, so code that builds a page by appending sets both
    // itself.
    void append(const T &record) { m_items.append(record); }
    // Drops the records but keeps the position: a page with total 45 still reports 45 after
    // clear(). Set offset and total again before reusing the object for another result.
    void clear() { m_items.clear(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    // The non-const iterators detach the list, which copies its storage if another QList shares
    // it. A range-for over a non-const page picks this overload even when it only reads; go
    // through a const reference to avoid the copy.
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }

    // Pages are equal only if their positions match too: the same records at offset 0 and at
    // offset 20 make two different pages.
    bool operator==(const PagedList &other) const
    {
        // The two integers are compared first, so pages with different positions are told apart
        // without walking the records. The last comparison needs operator== on T.
        return m_offset == other.m_offset && m_total == other.m_total && m_items == other.m_items;
    }
    // Defined through operator==, so the two cannot drift apart when a member is added; the
    // records below do the same.
    bool operator!=(const PagedList &other) const { return !(*this == other); }

private:
    QList<T> m_items;
    // Offset and total are independent of m_items: no method here derives them from the records or
    // checks them against the list.
    int m_offset = 0;
    int m_total = 0;
};
// The data class stays incomplete in this header. A QSharedDataPointer to it can be declared, but
// creating, copying or destroying one needs the full type, which is why the constructors,
// assignment and destructor of each record have no body here. Defaulting them inline would break
// code that includes only this header.
class SpecialOfferData;
// One special offer of a product.
class SpecialOffer
{
public:
    // A public default constructor is required: Qt's list reader creates an empty record before
    // filling it, PagedList::value() returns one for a bad index, and QVariant needs one as well.
    SpecialOffer();
    // The shared pointer is the only data member, so a copy has just the reference to the data
    // block to take over. That keeps passing records and lists by value cheap.
    SpecialOffer(const SpecialOffer &other);
    // Declaring the copy operations and the destructor suppresses the implicit move operations, so
    // std::move on a record falls back to this copy.
    SpecialOffer &operator=(const SpecialOffer &other);
    ~SpecialOffer();

    qint64 number1() const;
    // Non-const access through a QSharedDataPointer detaches first, so a change made through one
    // record does not show in earlier copies of it.
    void setNumber1(qint64 value);
    // A QDate may be null. Check isValid() before comparing, because a null date sorts before any
    // valid one and an unset end date would look long past.
    QDate startDate() const;
    void setStartDate(const QDate &value);
    QDate endDate() const;
    void setEndDate(const QDate &value);
    QString conditions() const;
    void setConditions(const QString &value);

    // Also needed by QList's own operator==, and so by any comparison of a SpecialOfferList.
    bool operator==(const SpecialOffer &other) const;
    bool operator!=(const SpecialOffer &other) const { return !(*this == other); }

private:
    // Friendship gives the stream operators direct access to d, so they need not go through the
    // setters field by field.
    friend QDataStream &operator<<(QDataStream &, const SpecialOffer &);
    friend QDataStream &operator>>(QDataStream &, SpecialOffer &);
    // Const access reads the shared block and non-const access clones it when it is shared. Use
    // constData() or a const record when only reading, to avoid a needless clone.
    QSharedDataPointer<SpecialOfferData> d;
};

// The operators must stay in this namespace: Qt's list templates find them by argument-dependent
// lookup. Both ends must also use the same QDataStream version, since Qt's encoding of types such
// as QDate depends on it.
QDataStream &operator<<(QDataStream &stream, const SpecialOffer &record);
// The record has no error state of its own. After reading, check stream.status(); on a short or
// corrupt stream the record's contents cannot be relied on.
QDataStream &operator>>(QDataStream &stream, SpecialOffer &record);

// A plain QList needs no operators of its own here: Qt's template handles the element count and
// calls the record's operators for each element.
typedef QList<SpecialOffer> SpecialOfferList;

class ProductServiceGroupData;
// One clinic service group of a product group; its code matches visitTypes.desc5.
class ProductServiceGroup
{
public:
    ProductServiceGroup();
    ProductServiceGroup(const ProductServiceGroup &other);
    ProductServiceGroup &operator=(const ProductServiceGroup &other);
    ~ProductServiceGroup();

    QString code() const;
    void setCode(const QString &value);
    // QDataStream keeps a null QString apart from an empty one, although the two compare equal
    // with ==. Use isEmpty() to test for missing text, as it covers both.
    QString text1() const;
    void setText1(const QString &value);

    bool operator==(const ProductServiceGroup &other) const;
    bool operator!=(const ProductServiceGroup &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const ProductServiceGroup &);
    friend QDataStream &operator>>(QDataStream &, ProductServiceGroup &);
    QSharedDataPointer<ProductServiceGroupData> d;
};

QDataStream &operator<<(QDataStream &stream, const ProductServiceGroup &record);
QDataStream &operator>>(QDataStream &stream, ProductServiceGroup &record);

typedef QList<ProductServiceGroup> ProductServiceGroupList;

class ProductGroupData;
// A node of the supplier's product-group tree.
class ProductGroup
{
public:
    ProductGroup();
    ProductGroup(const ProductGroup &other);
    ProductGroup &operator=(const ProductGroup &other);
    ~ProductGroup();

    QString id() const;
    void setId(const QString &value);
    QString name() const;
    void setName(const QString &value);
    // Returns a copy of the nested list, so group.serviceGroups().append(x) changes only a
    // temporary. Take the list, change it and hand it back with setServiceGroups().
    ProductServiceGroupList serviceGroups() const;
    void setServiceGroups(const ProductServiceGroupList &value);
    // Clinic materials are not made for products of groups whose id starts with "MM".
    bool hasMmPrefix() const;

    bool operator==(const ProductGroup &other) const;
    bool operator!=(const ProductGroup &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const ProductGroup &);
    friend QDataStream &operator>>(QDataStream &, ProductGroup &);
    QSharedDataPointer<ProductGroupData> d;
};

QDataStream &operator<<(QDataStream &stream, const ProductGroup &record);
QDataStream &operator>>(QDataStream &stream, ProductGroup &record);

// The nodes hold neither a parent nor a child list, so this list is flat by itself.
typedef QList<ProductGroup> ProductGroupList;

class ClientData;
// A customer account of the clinic at the supplier; id 0 means no customer is known.
class Client
{
public:
    Client();
    Client(const Client &other);
    Client &operator=(const Client &other);
    ~Client();

    // Because 0 is reserved, test id() against 0 to find out whether a customer is present, rather
    // than looking for an empty name.
    int id() const;
    void setId(int value);
    QString name() const;
    void setName(const QString &value);
    QString text1() const;
    void setText1(const QString &value);
    // QDataStream writes a bool as one byte and an int as four. Changing the type of a streamed
    // field therefore shifts everything that follows it, even if the value still fits.
    bool flag1() const;
    void setFlag1(bool value);
    bool flag2() const;
    void setFlag2(bool value);
    bool flag3() const;
    void setFlag3(bool value);
    QString text2() const;
    void setText2(const QString &value);
    int number1() const;
    void setNumber1(int value);
    QString text3() const;
    void setText3(const QString &value);
    bool backOrdersAllowed() const;
    void setBackOrdersAllowed(bool value);

    bool operator==(const Client &other) const;
    bool operator!=(const Client &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Client &);
    friend QDataStream &operator>>(QDataStream &, Client &);
    QSharedDataPointer<ClientData> d;
};

QDataStream &operator<<(QDataStream &stream, const Client &record);
QDataStream &operator>>(QDataStream &stream, Client &record);

typedef QList<Client> ClientList;

class ProductData;
// A catalogue product.
class Product
{
public:
    Product();
    Product(const Product &other);
    Product &operator=(const Product &other);
    ~Product();

    // 64 bits wide here and in the agreement and special-offer records, but a 32-bit int in
    // basket, back-order and document lines. Compare them as qint64, so that the narrower side is
    // widened.
    qint64 id() const;
    void setId(qint64 value);
    QString name() const;
    void setName(const QString &value);
    int number1() const;
    void setNumber1(int value);
    // A float holds about seven significant digits: 123456.78 is stored as 123456.78125. Round
    // before displaying, and do not expect sums of prices to match to the last digit.
    float price() const;
    void setPrice(float value);
    int number2() const;
    void setNumber2(int value);
    float discountPercent() const;
    void setDiscountPercent(float value);
    // A whole number, unlike the discount: passing 8.5 to the setter would convert it to 8.
    int vatPercent() const;
    void setVatPercent(int value);
    float amount1() const;
    void setAmount1(float value);
    QString text1() const;
    void setText1(const QString &value);
    QString text2() const;
    void setText2(const QString &value);
    // The "MM" test exists only on ProductGroup, so code holding just a product needs the group
    // record to call hasMmPrefix().
    QString groupId() const;
    void setGroupId(const QString &value);
    QString groupName() const;
    void setGroupName(const QString &value);
    QString producerName() const;
    void setProducerName(const QString &value);
    // This and multiPack() are text, not numbers, so they must be parsed before any calculation
    // with quantities.
    QString minWholesalePack() const;
    void setMinWholesalePack(const QString &value);
    QString multiPack() const;
    void setMultiPack(const QString &value);
    QStringList photos() const;
    void setPhotos(const QStringList &value);
    // Has its own setter apart from specialOffers(), so the type allows the flag to be true while
    // the list is empty. Do not take first() of the list on the strength of this flag.
    bool hasSpecialOffers() const;
    void setHasSpecialOffers(bool value);
    QDate expirationDate() const;
    void setExpirationDate(const QDate &value);
    int number3() const;
    void setNumber3(int value);
    QString storingRequirements() const;
    void setStoringRequirements(const QString &value);
    QString code() const;
    void setCode(const QString &value);
    QDate date1() const;
    void setDate1(const QDate &value);
    QString text3() const;
    void setText3(const QString &value);
    QString catalogueCode() const;
    void setCatalogueCode(const QString &value);
    QString scancode() const;
    void setScancode(const QString &value);
    QString link() const;
    void setLink(const QString &value);
    QString infoText() const;
    void setInfoText(const QString &value);
    QString text4() const;
    void setText4(const QString &value);
    SpecialOfferList specialOffers() const;
    void setSpecialOffers(const SpecialOfferList &value);
    bool flag1() const;
    void setFlag1(bool value);
    int number4() const;
    void setNumber4(int value);
    QString text5() const;
    void setText5(const QString &value);
    bool isNew() const;
    void setIsNew(bool value);
    bool inStock() const;
    void setInStock(bool value);
    QString text6() const;
    void setText6(const QString &value);

    bool operator==(const Product &other) const;
    bool operator!=(const Product &other) const { return !(*this == other); }

private:
    // A new field has to appear in both operators, at the same place, and in operator==. Adding
    // one on this side alone puts the reader out of step with the sender for the rest of the
    // stream.
    friend QDataStream &operator<<(QDataStream &, const Product &);
    friend QDataStream &operator>>(QDataStream &, Product &);
    QSharedDataPointer<ProductData> d;
};

QDataStream &operator<<(QDataStream &stream, const Product &record);
QDataStream &operator>>(QDataStream &stream, Product &record);

typedef PagedList<Product> ProductList;

// PagedList is not a QList, so Qt's list templates do not match it; without this pair the page
// could not be streamed. Each further PagedList typedef that is streamed needs a pair too.
QDataStream &operator<<(QDataStream &stream, const ProductList &list);
QDataStream &operator>>(QDataStream &stream, ProductList &list);

class AgreementProductData;
// A product under the customer's supply agreement; the client takes only its product id.
class AgreementProduct
{
public:
    AgreementProduct();
    AgreementProduct(const AgreementProduct &other);
    AgreementProduct &operator=(const AgreementProduct &other);
    ~AgreementProduct();

    QString text1() const;
    void setText1(const QString &value);
    // Same width as Product::id(), so the two can be compared directly.
    qint64 productId() const;
    void setProductId(qint64 value);
    QString text2() const;
    void setText2(const QString &value);
    int number1() const;
    void setNumber1(int value);
    float amount1() const;
    void setAmount1(float value);
    int number2() const;
    void setNumber2(int value);
    float amount2() const;
    void setAmount2(float value);
    QDate date1() const;
    void setDate1(const QDate &value);
    QDate date2() const;
    void setDate2(const QDate &value);
    QString text3() const;
    void setText3(const QString &value);
    QString text4() const;
    void setText4(const QString &value);
    bool flag1() const;
    void setFlag1(bool value);
    int number3() const;
    void setNumber3(int value);

    bool operator==(const AgreementProduct &other) const;
    bool operator!=(const AgreementProduct &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const AgreementProduct &);
    friend QDataStream &operator>>(QDataStream &, AgreementProduct &);
    QSharedDataPointer<AgreementProductData> d;
};

QDataStream &operator<<(QDataStream &stream, const AgreementProduct &record);
QDataStream &operator>>(QDataStream &stream, AgreementProduct &record);

typedef PagedList<AgreementProduct> AgreementProductList;

QDataStream &operator<<(QDataStream &stream, const AgreementProductList &list);
QDataStream &operator>>(QDataStream &stream, AgreementProductList &list);

// Close to AgreementProduct but not interchangeable with it: this record has a second flag where
// that one has a fourth text. Their operators cannot be merged.
class SpecialOfferProductData;
// A product on special offer; the client takes only its product id.
class SpecialOfferProduct
{
public:
    SpecialOfferProduct();
    SpecialOfferProduct(const SpecialOfferProduct &other);
    SpecialOfferProduct &operator=(const SpecialOfferProduct &other);
    ~SpecialOfferProduct();

    QString text1() const;
    void setText1(const QString &value);
    qint64 productId() const;
    void setProductId(qint64 value);
    QString text2() const;
    void setText2(const QString &value);
    int number1() const;
    void setNumber1(int value);
    float amount1() const;
    void setAmount1(float value);
    int number2() const;
    void setNumber2(int value);
    float amount2() const;
    void setAmount2(float value);
    QDate date1() const;
    void setDate1(const QDate &value);
    QDate date2() const;
    void setDate2(const QDate &value);
    QString text3() const;
    void setText3(const QString &value);
    bool flag1() const;
    void setFlag1(bool value);
    bool flag2() const;
    void setFlag2(bool value);
    int number3() const;
    void setNumber3(int value);

    bool operator==(const SpecialOfferProduct &other) const;
    bool operator!=(const SpecialOfferProduct &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const SpecialOfferProduct &);
    friend QDataStream &operator>>(QDataStream &, SpecialOfferProduct &);
    QSharedDataPointer<SpecialOfferProductData> d;
};

QDataStream &operator<<(QDataStream &stream, const SpecialOfferProduct &record);
QDataStream &operator>>(QDataStream &stream, SpecialOfferProduct &record);

typedef PagedList<SpecialOfferProduct> SpecialOfferProductList;

QDataStream &operator<<(QDataStream &stream, const SpecialOfferProductList &list);
QDataStream &operator>>(QDataStream &stream, SpecialOfferProductList &list);

class BasketHeaderData;
// The totals of the customer's basket; the regular price is discountSum + totalSum.
class BasketHeader
{
public:
    BasketHeader();
    BasketHeader(const BasketHeader &other);
    BasketHeader &operator=(const BasketHeader &other);
    ~BasketHeader();

    // The header does not contain the lines, which are the separate BasketItem records, so this
    // count does not follow a BasketItemList that the caller changes.
    int itemCount() const;
    void setItemCount(int value);
    float amount1() const;
    void setAmount1(float value);
    float amount2() const;
    void setAmount2(float value);
    // For example, discountSum 10 and totalSum 90 give a regular price of 100. The class has no
    // getter for that sum; the caller adds the two.
    float discountSum() const;
    void setDiscountSum(float value);
    float totalSum() const;
    void setTotalSum(float value);
    int number1() const;
    void setNumber1(int value);
    QString text1() const;
    void setText1(const QString &value);
    QString text2() const;
    void setText2(const QString &value);
    QDateTime dateTime1() const;
    void setDateTime1(const QDateTime &value);

    bool operator==(const BasketHeader &other) const;
    bool operator!=(const BasketHeader &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BasketHeader &);
    friend QDataStream &operator>>(QDataStream &, BasketHeader &);
    QSharedDataPointer<BasketHeaderData> d;
};

QDataStream &operator<<(QDataStream &stream, const BasketHeader &record);
QDataStream &operator>>(QDataStream &stream, BasketHeader &record);

class BasketItemData;
// One line of the basket.
class BasketItem
{
public:
    BasketItem();
    BasketItem(const BasketItem &other);
    BasketItem &operator=(const BasketItem &other);
    ~BasketItem();

    // Identifies the line and is a string, while productId() is a number that names the product.
    // Do not use one in place of the other.
    QString id() const;
    void setId(const QString &value);
    int productId() const;
    void setProductId(int value);
    QString name() const;
    void setName(const QString &value);
    int number1() const;
    void setNumber1(int value);
    float price() const;
    void setPrice(float value);
    int number2() const;
    void setNumber2(int value);
    float discountPercent() const;
    void setDiscountPercent(float value);
    int quantity() const;
    void setQuantity(int value);
    int number3() const;
    void setNumber3(int value);
    int number4() const;
    void setNumber4(int value);
    int vatPercent() const;
    void setVatPercent(int value);
    float amount1() const;
    void setAmount1(float value);
    QDate date1() const;
    void setDate1(const QDate &value);
    int number5() const;
    void setNumber5(int value);
    QString producerName() const;
    void setProducerName(const QString &value);
    bool flag1() const;
    void setFlag1(bool value);
    bool flag2() const;
    void setFlag2(bool value);
    float amount2() const;
    void setAmount2(float value);
    float amount3() const;
    void setAmount3(float value);
    bool flag3() const;
    void setFlag3(bool value);
    int number6() const;
    void setNumber6(int value);
    QString groupId() const;
    void setGroupId(const QString &value);
    QString text1() const;
    void setText1(const QString &value);

    bool operator==(const BasketItem &other) const;
    bool operator!=(const BasketItem &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BasketItem &);
    friend QDataStream &operator>>(QDataStream &, BasketItem &);
    QSharedDataPointer<BasketItemData> d;
};

QDataStream &operator<<(QDataStream &stream, const BasketItem &record);
QDataStream &operator>>(QDataStream &stream, BasketItem &record);

typedef QList<BasketItem> BasketItemList;

class BasketItemChangeResponseData;
// The answer to adding a product to the basket or changing a line.
class BasketItemChangeResponse
{
public:
    BasketItemChangeResponse();
    BasketItemChangeResponse(const BasketItemChangeResponse &other);
    BasketItemChangeResponse &operator=(const BasketItemChangeResponse &other);
    ~BasketItemChangeResponse();

    bool ok() const;
    void setOk(bool value);
    QString message() const;
    void setMessage(const QString &value);
    int availableQuantity() const;
    void setAvailableQuantity(int value);
    int orderedQuantity() const;
    void setOrderedQuantity(int value);
    // The lines here and removedIds() are separate results, so a caller that keeps its own copy of
    // the basket has to look at both.
    BasketItemList items() const;
    void setItems(const BasketItemList &value);
    // Strings, like BasketItem::id(), so they are compared with line ids and not with productId().
    QStringList removedIds() const;
    void setRemovedIds(const QStringList &value);

    bool operator==(const BasketItemChangeResponse &other) const;
    bool operator!=(const BasketItemChangeResponse &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BasketItemChangeResponse &);
    friend QDataStream &operator>>(QDataStream &, BasketItemChangeResponse &);
    QSharedDataPointer<BasketItemChangeResponseData> d;
};

QDataStream &operator<<(QDataStream &stream, const BasketItemChangeResponse &record);
QDataStream &operator>>(QDataStream &stream, BasketItemChangeResponse &record);

class BasketMessageData;
// A message about one product after the basket was filled from an order or back orders; kind 0 error, 1 warning.
class BasketMessage
{
public:
    BasketMessage();
    BasketMessage(const BasketMessage &other);
    BasketMessage &operator=(const BasketMessage &other);
    ~BasketMessage();

    // A plain int that the type does not restrict to 0 and 1, so a switch over it needs a default
    // branch.
    int kind() const;
    void setKind(int value);
    // Text rather than a numeric id, so it cannot be compared directly with productId() of a
    // basket line.
    QString product() const;
    void setProduct(const QString &value);
    QString text() const;
    void setText(const QString &value);

    bool operator==(const BasketMessage &other) const;
    bool operator!=(const BasketMessage &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BasketMessage &);
    friend QDataStream &operator>>(QDataStream &, BasketMessage &);
    QSharedDataPointer<BasketMessageData> d;
};

QDataStream &operator<<(QDataStream &stream, const BasketMessage &record);
QDataStream &operator>>(QDataStream &stream, BasketMessage &record);

typedef QList<BasketMessage> BasketMessageList;

class BasketOrderFillResponseData;
// The answer to filling the basket from an earlier order or from back orders.
class BasketOrderFillResponse
{
public:
    BasketOrderFillResponse();
    BasketOrderFillResponse(const BasketOrderFillResponse &other);
    BasketOrderFillResponse &operator=(const BasketOrderFillResponse &other);
    ~BasketOrderFillResponse();

    bool ok() const;
    void setOk(bool value);
    QString message() const;
    void setMessage(const QString &value);
    // Messages on single products, beside the one message() for the whole answer. The list has its
    // own setter, independent of ok(), so neither can be worked out from the other.
    BasketMessageList messages() const;
    void setMessages(const BasketMessageList &value);

    bool operator==(const BasketOrderFillResponse &other) const;
    bool operator!=(const BasketOrderFillResponse &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BasketOrderFillResponse &);
    friend QDataStream &operator>>(QDataStream &, BasketOrderFillResponse &);
    QSharedDataPointer<BasketOrderFillResponseData> d;
};

QDataStream &operator<<(QDataStream &stream, const BasketOrderFillResponse &record);
QDataStream &operator>>(QDataStream &stream, BasketOrderFillResponse &record);

// Unlike the other basket answers, this one has no ok() field, so code shared between the answer
// types cannot rely on one.
class BasketEmptyResponseData;
// The answer to emptying the basket.
class BasketEmptyResponse
{
public:
    BasketEmptyResponse();
    BasketEmptyResponse(const BasketEmptyResponse &other);
    BasketEmptyResponse &operator=(const BasketEmptyResponse &other);
    ~BasketEmptyResponse();

    QString message() const;
    void setMessage(const QString &value);

    bool operator==(const BasketEmptyResponse &other) const;
    bool operator!=(const BasketEmptyResponse &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BasketEmptyResponse &);
    friend QDataStream &operator>>(QDataStream &, BasketEmptyResponse &);
    QSharedDataPointer<BasketEmptyResponseData> d;
};

QDataStream &operator<<(QDataStream &stream, const BasketEmptyResponse &record);
QDataStream &operator>>(QDataStream &stream, BasketEmptyResponse &record);

// A type of its own despite the equal layout: it does not convert to Response, and QVariant tells
// the two apart. A layout change has to be made in both.
class BasketSubmitResponseData;
// The answer to submitting the basket as an order; same image as Response.
class BasketSubmitResponse
{
public:
    BasketSubmitResponse();
    BasketSubmitResponse(const BasketSubmitResponse &other);
    BasketSubmitResponse &operator=(const BasketSubmitResponse &other);
    ~BasketSubmitResponse();

    bool ok() const;
    void setOk(bool value);
    QString message() const;
    void setMessage(const QString &value);

    bool operator==(const BasketSubmitResponse &other) const;
    bool operator!=(const BasketSubmitResponse &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BasketSubmitResponse &);
    friend QDataStream &operator>>(QDataStream &, BasketSubmitResponse &);
    QSharedDataPointer<BasketSubmitResponseData> d;
};

QDataStream &operator<<(QDataStream &stream, const BasketSubmitResponse &record);
QDataStream &operator>>(QDataStream &stream, BasketSubmitResponse &record);

class ResponseData;
// The supplier's generic answer.
class Response
{
public:
    Response();
    Response(const Response &other);
    Response &operator=(const Response &other);
    ~Response();

    bool ok() const;
    void setOk(bool value);
    QString message() const;
    void setMessage(const QString &value);

    bool operator==(const Response &other) const;
    bool operator!=(const Response &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Response &);
    friend QDataStream &operator>>(QDataStream &, Response &);
    QSharedDataPointer<ResponseData> d;
};

QDataStream &operator<<(QDataStream &stream, const Response &record);
QDataStream &operator>>(QDataStream &stream, Response &record);

class BackOrderItemData;
// One back-order line; stockStatus -1 finished, 0 not in stock, 1 partly, 2 in stock.
class BackOrderItem
{
public:
    BackOrderItem();
    BackOrderItem(const BackOrderItem &other);
    BackOrderItem &operator=(const BackOrderItem &other);
    ~BackOrderItem();

    QString id() const;
    void setId(const QString &value);
    int productId() const;
    void setProductId(int value);
    QString name() const;
    void setName(const QString &value);
    int number1() const;
    void setNumber1(int value);
    int number2() const;
    void setNumber2(int value);
    float price() const;
    void setPrice(float value);
    int number3() const;
    void setNumber3(int value);
    float discountPercent() const;
    void setDiscountPercent(float value);
    int quantity() const;
    void setQuantity(int value);
    QDate startDate() const;
    void setStartDate(const QDate &value);
    QDate date1() const;
    void setDate1(const QDate &value);
    QDate arrivalDate() const;
    void setArrivalDate(const QDate &value);
    // Signed because of the -1. Compare with > 0 to pick lines that are at least partly in stock;
    // a bare truth test would also accept finished lines, as -1 is nonzero.
    int stockStatus() const;
    void setStockStatus(int value);

    bool operator==(const BackOrderItem &other) const;
    bool operator!=(const BackOrderItem &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BackOrderItem &);
    friend QDataStream &operator>>(QDataStream &, BackOrderItem &);
    QSharedDataPointer<BackOrderItemData> d;
};

QDataStream &operator<<(QDataStream &stream, const BackOrderItem &record);
QDataStream &operator>>(QDataStream &stream, BackOrderItem &record);

// Paged, unlike BasketItemList: size() may cover only part of the back orders, and total() gives
// the full number.
typedef PagedList<BackOrderItem> BackOrderItemList;

QDataStream &operator<<(QDataStream &stream, const BackOrderItemList &list);
QDataStream &operator>>(QDataStream &stream, BackOrderItemList &list);

class DocumentHeaderData;
// An order or invoice document of the supplier.
class DocumentHeader
{
public:
    DocumentHeader();
    DocumentHeader(const DocumentHeader &other);
    DocumentHeader &operator=(const DocumentHeader &other);
    ~DocumentHeader();

    QString id() const;
    void setId(const QString &value);
    QString number() const;
    void setNumber(const QString &value);
    QDate date() const;
    void setDate(const QDate &value);
    float sum() const;
    void setSum(float value);
    float vatSum() const;
    void setVatSum(float value);
    float totalSum() const;
    void setTotalSum(float value);
    QDate paymentDate() const;
    void setPaymentDate(const QDate &value);
    QString matchedInvoiceNumber() const;
    void setMatchedInvoiceNumber(const QString &value);
    QString invoiceNumber() const;
    void setInvoiceNumber(const QString &value);
    QString pdfUrl() const;
    void setPdfUrl(const QString &value);
    // QByteArray is implicitly shared, so returning the document by value does not copy its bytes.
    // They stay in memory as long as any copy of the record does.
    QByteArray pdfContent() const;
    void setPdfContent(const QByteArray &value);
    QByteArray bdocContent() const;
    void setBdocContent(const QByteArray &value);
    // A field of its own beside bdocContent(), so test this flag to learn whether the document is
    // signed, not whether those bytes are present.
    bool isSigned() const;
    void setSigned(bool value);
    // An order that carries a PDF to sign, or is signed already.
    bool isDrugOrder() const;

    bool operator==(const DocumentHeader &other) const;
    bool operator!=(const DocumentHeader &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const DocumentHeader &);
    friend QDataStream &operator>>(QDataStream &, DocumentHeader &);
    QSharedDataPointer<DocumentHeaderData> d;
};

QDataStream &operator<<(QDataStream &stream, const DocumentHeader &record);
QDataStream &operator>>(QDataStream &stream, DocumentHeader &record);

typedef QList<DocumentHeader> DocumentHeaderList;

class DocumentItemData;
// One line of an order document.
class DocumentItem
{
public:
    DocumentItem();
    DocumentItem(const DocumentItem &other);
    DocumentItem &operator=(const DocumentItem &other);
    ~DocumentItem();

    QString id() const;
    void setId(const QString &value);
    int productId() const;
    void setProductId(int value);
    QString name() const;
    void setName(const QString &value);
    int quantity() const;
    void setQuantity(int value);
    float price() const;
    void setPrice(float value);
    int vatPercent() const;
    void setVatPercent(int value);
    // The three sums have setters of their own beside price and quantity, so code that changes a
    // line's quantity has to supply matching sums as well.
    float sum() const;
    void setSum(float value);
    float vatSum() const;
    void setVatSum(float value);
    float totalSum() const;
    void setTotalSum(float value);
    QString text1() const;
    void setText1(const QString &value);
    QString text2() const;
    void setText2(const QString &value);
    QDate date1() const;
    void setDate1(const QDate &value);

    bool operator==(const DocumentItem &other) const;
    bool operator!=(const DocumentItem &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const DocumentItem &);
    friend QDataStream &operator>>(QDataStream &, DocumentItem &);
    QSharedDataPointer<DocumentItemData> d;
};

QDataStream &operator<<(QDataStream &stream, const DocumentItem &record);
QDataStream &operator>>(QDataStream &stream, DocumentItem &record);

typedef QList<DocumentItem> DocumentItemList;

} // namespace Data::Cito

// The macro specialises a Qt template, so these lines must stand outside the namespace, use
// qualified names and come before the first use of a type in a QVariant. Each line must name a
// distinct type: if BasketSubmitResponse became a typedef of Response, the second declaration
// would be a redefinition. A new PagedList typedef needs a line of its own, because Qt's automatic
// support for lists does not extend to that template.
Q_DECLARE_METATYPE(Data::Cito::SpecialOffer)
Q_DECLARE_METATYPE(Data::Cito::SpecialOfferList)
Q_DECLARE_METATYPE(Data::Cito::ProductServiceGroup)
Q_DECLARE_METATYPE(Data::Cito::ProductServiceGroupList)
Q_DECLARE_METATYPE(Data::Cito::ProductGroup)
Q_DECLARE_METATYPE(Data::Cito::ProductGroupList)
Q_DECLARE_METATYPE(Data::Cito::Client)
Q_DECLARE_METATYPE(Data::Cito::ClientList)
Q_DECLARE_METATYPE(Data::Cito::Product)
Q_DECLARE_METATYPE(Data::Cito::ProductList)
Q_DECLARE_METATYPE(Data::Cito::AgreementProduct)
Q_DECLARE_METATYPE(Data::Cito::AgreementProductList)
Q_DECLARE_METATYPE(Data::Cito::SpecialOfferProduct)
Q_DECLARE_METATYPE(Data::Cito::SpecialOfferProductList)
Q_DECLARE_METATYPE(Data::Cito::BasketHeader)
Q_DECLARE_METATYPE(Data::Cito::BasketItem)
Q_DECLARE_METATYPE(Data::Cito::BasketItemList)
Q_DECLARE_METATYPE(Data::Cito::BasketItemChangeResponse)
Q_DECLARE_METATYPE(Data::Cito::BasketMessage)
Q_DECLARE_METATYPE(Data::Cito::BasketMessageList)
Q_DECLARE_METATYPE(Data::Cito::BasketOrderFillResponse)
Q_DECLARE_METATYPE(Data::Cito::BasketEmptyResponse)
Q_DECLARE_METATYPE(Data::Cito::BasketSubmitResponse)
Q_DECLARE_METATYPE(Data::Cito::Response)
Q_DECLARE_METATYPE(Data::Cito::BackOrderItem)
Q_DECLARE_METATYPE(Data::Cito::BackOrderItemList)
Q_DECLARE_METATYPE(Data::Cito::DocumentHeader)
Q_DECLARE_METATYPE(Data::Cito::DocumentHeaderList)
Q_DECLARE_METATYPE(Data::Cito::DocumentItem)
Q_DECLARE_METATYPE(Data::Cito::DocumentItemList)
