#include "data/supplier/citorecords.h"

#include "data/core/fields.h"
#include "data/stream/boundedread.h"

namespace Data::Cito {

namespace {

// A page: offset, total, count, then the records; a cut stream keeps the records read before it.
template <class T>
void writePage(QDataStream &stream, const PagedList<T> &list)
{
    stream << qint32(list.offset()) << qint32(list.total()) << quint32(list.size());
    for (const T &record : list)
        stream << record;
}

template <class T>
void readPage(QDataStream &stream, PagedList<T> &list)
{
    list.clear();
    qint32 offset = 0;
    qint32 total = 0;
    stream >> offset >> total;
    list.setOffset(offset);
    list.setTotal(total);
    const quint32 count = Stream::readCount(stream);
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        T record;
        stream >> record;
        if (stream.status() != QDataStream::Ok)
            break;
        list.append(record);
    }
}

} // namespace

class SpecialOfferData : public QSharedData
{
public:
    qint64 number1 = 0;
    QDate startDate;
    QDate endDate;
    QString conditions;

    static const Fields::StreamFields<SpecialOfferData> &stream()
    {
        using D = SpecialOfferData;
        static const Fields::StreamFields<D> fields{
            &D::number1,
            &D::startDate,
            &D::endDate,
            &D::conditions,
        };
        return fields;
    }
};

SpecialOffer::SpecialOffer() : d(new SpecialOfferData) {}
SpecialOffer::SpecialOffer(const SpecialOffer &other) = default;
SpecialOffer &SpecialOffer::operator=(const SpecialOffer &other) = default;
SpecialOffer::~SpecialOffer() = default;

qint64 SpecialOffer::number1() const { return d->number1; }
void SpecialOffer::setNumber1(qint64 value) { d->number1 = value; }
QDate SpecialOffer::startDate() const { return d->startDate; }
void SpecialOffer::setStartDate(const QDate &value) { d->startDate = value; }
QDate SpecialOffer::endDate() const { return d->endDate; }
void SpecialOffer::setEndDate(const QDate &value) { d->endDate = value; }
QString SpecialOffer::conditions() const { return d->conditions; }
void SpecialOffer::setConditions(const QString &value) { d->conditions = value; }

bool SpecialOffer::operator==(const SpecialOffer &other) const
{
    return d == other.d || (d->number1 == other.d->number1 && d->startDate == other.d->startDate && d->endDate == other.d->endDate && d->conditions == other.d->conditions);
}

QDataStream &operator<<(QDataStream &stream, const SpecialOffer &record)
{
    Fields::save(stream, *record.d, SpecialOfferData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, SpecialOffer &record)
{
    record = SpecialOffer();
    Fields::load(stream, *record.d, SpecialOfferData::stream());
    return stream;
}

class ProductServiceGroupData : public QSharedData
{
public:
    QString code;
    QString text1;

    static const Fields::StreamFields<ProductServiceGroupData> &stream()
    {
        using D = ProductServiceGroupData;
        static const Fields::StreamFields<D> fields{
            &D::code,
            &D::text1,
        };
        return fields;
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

bool ProductServiceGroup::operator==(const ProductServiceGroup &other) const
{
    return d == other.d || (d->code == other.d->code && d->text1 == other.d->text1);
}

QDataStream &operator<<(QDataStream &stream, const ProductServiceGroup &record)
{
    Fields::save(stream, *record.d, ProductServiceGroupData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ProductServiceGroup &record)
{
    record = ProductServiceGroup();
    Fields::load(stream, *record.d, ProductServiceGroupData::stream());
    return stream;
}

class ProductGroupData : public QSharedData
{
public:
    QString id;
    QString name;
    ProductServiceGroupList serviceGroups;

    static const Fields::StreamFields<ProductGroupData> &stream()
    {
        using D = ProductGroupData;
        static const Fields::StreamFields<D> fields{
            &D::id,
            &D::name,
            &D::serviceGroups,
        };
        return fields;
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
void ProductGroup::setServiceGroups(const ProductServiceGroupList &value) { d->serviceGroups = value; }

bool ProductGroup::operator==(const ProductGroup &other) const
{
    return d == other.d || (d->id == other.d->id && d->name == other.d->name && d->serviceGroups == other.d->serviceGroups);
}

QDataStream &operator<<(QDataStream &stream, const ProductGroup &record)
{
    Fields::save(stream, *record.d, ProductGroupData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ProductGroup &record)
{
    record = ProductGroup();
    Fields::load(stream, *record.d, ProductGroupData::stream());
    return stream;
}

class ClientData : public QSharedData
{
public:
    int id = 0;
    QString name;
    QString text1;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    QString text2;
    int number1 = 0;
    QString text3;
    bool backOrdersAllowed = false;

    static const Fields::StreamFields<ClientData> &stream()
    {
        using D = ClientData;
        static const Fields::StreamFields<D> fields{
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
        return fields;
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

bool Client::operator==(const Client &other) const
{
    return d == other.d || (d->id == other.d->id && d->name == other.d->name && d->text1 == other.d->text1 && d->flag1 == other.d->flag1 && d->flag2 == other.d->flag2 && d->flag3 == other.d->flag3 && d->text2 == other.d->text2 && d->number1 == other.d->number1 && d->text3 == other.d->text3 && d->backOrdersAllowed == other.d->backOrdersAllowed);
}

QDataStream &operator<<(QDataStream &stream, const Client &record)
{
    Fields::save(stream, *record.d, ClientData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Client &record)
{
    record = Client();
    Fields::load(stream, *record.d, ClientData::stream());
    return stream;
}

class ProductData : public QSharedData
{
public:
    qint64 id = 0;
    QString name;
    int number1 = 0;
    float price = 0;
    int number2 = 0;
    float discountPercent = 0;
    int vatPercent = 0;
    float amount1 = 0;
    QString text1;
    QString text2;
    QString groupId;
    QString groupName;
    QString producerName;
    QString minWholesalePack;
    QString multiPack;
    QStringList photos;
    bool hasSpecialOffers = false;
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
    SpecialOfferList specialOffers;
    bool flag1 = false;
    int number4 = 0;
    QString text5;
    bool isNew = false;
    bool inStock = false;
    QString text6;

    static const Fields::StreamFields<ProductData> &stream()
    {
        using D = ProductData;
        static const Fields::StreamFields<D> fields{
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
        return fields;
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

bool Product::operator==(const Product &other) const
{
    return d == other.d || (d->id == other.d->id && d->name == other.d->name && d->number1 == other.d->number1 && d->price == other.d->price && d->number2 == other.d->number2 && d->discountPercent == other.d->discountPercent && d->vatPercent == other.d->vatPercent && d->amount1 == other.d->amount1 && d->text1 == other.d->text1 && d->text2 == other.d->text2 && d->groupId == other.d->groupId && d->groupName == other.d->groupName && d->producerName == other.d->producerName && d->minWholesalePack == other.d->minWholesalePack && d->multiPack == other.d->multiPack && d->photos == other.d->photos && d->hasSpecialOffers == other.d->hasSpecialOffers && d->expirationDate == other.d->expirationDate && d->number3 == other.d->number3 && d->storingRequirements == other.d->storingRequirements && d->code == other.d->code && d->date1 == other.d->date1 && d->text3 == other.d->text3 && d->catalogueCode == other.d->catalogueCode && d->scancode == other.d->scancode && d->link == other.d->link && d->infoText == other.d->infoText && d->text4 == other.d->text4 && d->specialOffers == other.d->specialOffers && d->flag1 == other.d->flag1 && d->number4 == other.d->number4 && d->text5 == other.d->text5 && d->isNew == other.d->isNew && d->inStock == other.d->inStock && d->text6 == other.d->text6);
}

QDataStream &operator<<(QDataStream &stream, const Product &record)
{
    Fields::save(stream, *record.d, ProductData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Product &record)
{
    record = Product();
    Fields::load(stream, *record.d, ProductData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const ProductList &list)
{
    writePage(stream, list);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ProductList &list)
{
    readPage(stream, list);
    return stream;
}

class AgreementProductData : public QSharedData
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
    QString text4;
    bool flag1 = false;
    int number3 = 0;

    static const Fields::StreamFields<AgreementProductData> &stream()
    {
        using D = AgreementProductData;
        static const Fields::StreamFields<D> fields{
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
        return fields;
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

bool AgreementProduct::operator==(const AgreementProduct &other) const
{
    return d == other.d || (d->text1 == other.d->text1 && d->productId == other.d->productId && d->text2 == other.d->text2 && d->number1 == other.d->number1 && d->amount1 == other.d->amount1 && d->number2 == other.d->number2 && d->amount2 == other.d->amount2 && d->date1 == other.d->date1 && d->date2 == other.d->date2 && d->text3 == other.d->text3 && d->text4 == other.d->text4 && d->flag1 == other.d->flag1 && d->number3 == other.d->number3);
}

QDataStream &operator<<(QDataStream &stream, const AgreementProduct &record)
{
    Fields::save(stream, *record.d, AgreementProductData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, AgreementProduct &record)
{
    record = AgreementProduct();
    Fields::load(stream, *record.d, AgreementProductData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const AgreementProductList &list)
{
    writePage(stream, list);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, AgreementProductList &list)
{
    readPage(stream, list);
    return stream;
}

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
    bool flag1 = false;
    bool flag2 = false;
    int number3 = 0;

    static const Fields::StreamFields<SpecialOfferProductData> &stream()
    {
        using D = SpecialOfferProductData;
        static const Fields::StreamFields<D> fields{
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
        return fields;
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

bool SpecialOfferProduct::operator==(const SpecialOfferProduct &other) const
{
    return d == other.d || (d->text1 == other.d->text1 && d->productId == other.d->productId && d->text2 == other.d->text2 && d->number1 == other.d->number1 && d->amount1 == other.d->amount1 && d->number2 == other.d->number2 && d->amount2 == other.d->amount2 && d->date1 == other.d->date1 && d->date2 == other.d->date2 && d->text3 == other.d->text3 && d->flag1 == other.d->flag1 && d->flag2 == other.d->flag2 && d->number3 == other.d->number3);
}

QDataStream &operator<<(QDataStream &stream, const SpecialOfferProduct &record)
{
    Fields::save(stream, *record.d, SpecialOfferProductData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, SpecialOfferProduct &record)
{
    record = SpecialOfferProduct();
    Fields::load(stream, *record.d, SpecialOfferProductData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const SpecialOfferProductList &list)
{
    writePage(stream, list);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, SpecialOfferProductList &list)
{
    readPage(stream, list);
    return stream;
}

class BasketHeaderData : public QSharedData
{
public:
    int itemCount = 0;
    float amount1 = 0;
    float amount2 = 0;
    float discountSum = 0;
    float totalSum = 0;
    int number1 = 0;
    QString text1;
    QString text2;
    QDateTime dateTime1;

    static const Fields::StreamFields<BasketHeaderData> &stream()
    {
        using D = BasketHeaderData;
        static const Fields::StreamFields<D> fields{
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
        return fields;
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

bool BasketHeader::operator==(const BasketHeader &other) const
{
    return d == other.d || (d->itemCount == other.d->itemCount && d->amount1 == other.d->amount1 && d->amount2 == other.d->amount2 && d->discountSum == other.d->discountSum && d->totalSum == other.d->totalSum && d->number1 == other.d->number1 && d->text1 == other.d->text1 && d->text2 == other.d->text2 && d->dateTime1 == other.d->dateTime1);
}

QDataStream &operator<<(QDataStream &stream, const BasketHeader &record)
{
    Fields::save(stream, *record.d, BasketHeaderData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BasketHeader &record)
{
    record = BasketHeader();
    Fields::load(stream, *record.d, BasketHeaderData::stream());
    return stream;
}

class BasketItemData : public QSharedData
{
public:
    QString id;
    int productId = 0;
    QString name;
    int number1 = 0;
    float price = 0;
    int number2 = 0;
    float discountPercent = 0;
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

    static const Fields::StreamFields<BasketItemData> &stream()
    {
        using D = BasketItemData;
        static const Fields::StreamFields<D> fields{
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
        return fields;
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

bool BasketItem::operator==(const BasketItem &other) const
{
    return d == other.d || (d->id == other.d->id && d->productId == other.d->productId && d->name == other.d->name && d->number1 == other.d->number1 && d->price == other.d->price && d->number2 == other.d->number2 && d->discountPercent == other.d->discountPercent && d->quantity == other.d->quantity && d->number3 == other.d->number3 && d->number4 == other.d->number4 && d->vatPercent == other.d->vatPercent && d->amount1 == other.d->amount1 && d->date1 == other.d->date1 && d->number5 == other.d->number5 && d->producerName == other.d->producerName && d->flag1 == other.d->flag1 && d->flag2 == other.d->flag2 && d->amount2 == other.d->amount2 && d->amount3 == other.d->amount3 && d->flag3 == other.d->flag3 && d->number6 == other.d->number6 && d->groupId == other.d->groupId && d->text1 == other.d->text1);
}

QDataStream &operator<<(QDataStream &stream, const BasketItem &record)
{
    Fields::save(stream, *record.d, BasketItemData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BasketItem &record)
{
    record = BasketItem();
    Fields::load(stream, *record.d, BasketItemData::stream());
    return stream;
}

class BasketItemChangeResponseData : public QSharedData
{
public:
    bool ok = false;
    QString message;
    int availableQuantity = 0;
    int orderedQuantity = 0;
    BasketItemList items;
    QStringList removedIds;

    static const Fields::StreamFields<BasketItemChangeResponseData> &stream()
    {
        using D = BasketItemChangeResponseData;
        static const Fields::StreamFields<D> fields{
            &D::ok,
            &D::message,
            &D::availableQuantity,
            &D::orderedQuantity,
            &D::items,
            &D::removedIds,
        };
        return fields;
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

bool BasketItemChangeResponse::operator==(const BasketItemChangeResponse &other) const
{
    return d == other.d || (d->ok == other.d->ok && d->message == other.d->message && d->availableQuantity == other.d->availableQuantity && d->orderedQuantity == other.d->orderedQuantity && d->items == other.d->items && d->removedIds == other.d->removedIds);
}

QDataStream &operator<<(QDataStream &stream, const BasketItemChangeResponse &record)
{
    Fields::save(stream, *record.d, BasketItemChangeResponseData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BasketItemChangeResponse &record)
{
    record = BasketItemChangeResponse();
    Fields::load(stream, *record.d, BasketItemChangeResponseData::stream());
    return stream;
}

class BasketMessageData : public QSharedData
{
public:
    int kind = 0;
    QString product;
    QString text;

    static const Fields::StreamFields<BasketMessageData> &stream()
    {
        using D = BasketMessageData;
        static const Fields::StreamFields<D> fields{
            &D::kind,
            &D::product,
            &D::text,
        };
        return fields;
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

bool BasketMessage::operator==(const BasketMessage &other) const
{
    return d == other.d || (d->kind == other.d->kind && d->product == other.d->product && d->text == other.d->text);
}

QDataStream &operator<<(QDataStream &stream, const BasketMessage &record)
{
    Fields::save(stream, *record.d, BasketMessageData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BasketMessage &record)
{
    record = BasketMessage();
    Fields::load(stream, *record.d, BasketMessageData::stream());
    return stream;
}

class BasketOrderFillResponseData : public QSharedData
{
public:
    bool ok = false;
    QString message;
    BasketMessageList messages;

    static const Fields::StreamFields<BasketOrderFillResponseData> &stream()
    {
        using D = BasketOrderFillResponseData;
        static const Fields::StreamFields<D> fields{
            &D::ok,
            &D::message,
            &D::messages,
        };
        return fields;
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

bool BasketOrderFillResponse::operator==(const BasketOrderFillResponse &other) const
{
    return d == other.d || (d->ok == other.d->ok && d->message == other.d->message && d->messages == other.d->messages);
}

QDataStream &operator<<(QDataStream &stream, const BasketOrderFillResponse &record)
{
    Fields::save(stream, *record.d, BasketOrderFillResponseData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BasketOrderFillResponse &record)
{
    record = BasketOrderFillResponse();
    Fields::load(stream, *record.d, BasketOrderFillResponseData::stream());
    return stream;
}

class BasketEmptyResponseData : public QSharedData
{
public:
    QString message;

    static const Fields::StreamFields<BasketEmptyResponseData> &stream()
    {
        using D = BasketEmptyResponseData;
        static const Fields::StreamFields<D> fields{
            &D::message,
        };
        return fields;
    }
};

BasketEmptyResponse::BasketEmptyResponse() : d(new BasketEmptyResponseData) {}
BasketEmptyResponse::BasketEmptyResponse(const BasketEmptyResponse &other) = default;
BasketEmptyResponse &BasketEmptyResponse::operator=(const BasketEmptyResponse &other) = default;
BasketEmptyResponse::~BasketEmptyResponse() = default;

QString BasketEmptyResponse::message() const { return d->message; }
void BasketEmptyResponse::setMessage(const QString &value) { d->message = value; }

bool BasketEmptyResponse::operator==(const BasketEmptyResponse &other) const
{
    return d == other.d || (d->message == other.d->message);
}

QDataStream &operator<<(QDataStream &stream, const BasketEmptyResponse &record)
{
    Fields::save(stream, *record.d, BasketEmptyResponseData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BasketEmptyResponse &record)
{
    record = BasketEmptyResponse();
    Fields::load(stream, *record.d, BasketEmptyResponseData::stream());
    return stream;
}

class BasketSubmitResponseData : public QSharedData
{
public:
    bool ok = false;
    QString message;

    static const Fields::StreamFields<BasketSubmitResponseData> &stream()
    {
        using D = BasketSubmitResponseData;
        static const Fields::StreamFields<D> fields{
            &D::ok,
            &D::message,
        };
        return fields;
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

bool BasketSubmitResponse::operator==(const BasketSubmitResponse &other) const
{
    return d == other.d || (d->ok == other.d->ok && d->message == other.d->message);
}

QDataStream &operator<<(QDataStream &stream, const BasketSubmitResponse &record)
{
    Fields::save(stream, *record.d, BasketSubmitResponseData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BasketSubmitResponse &record)
{
    record = BasketSubmitResponse();
    Fields::load(stream, *record.d, BasketSubmitResponseData::stream());
    return stream;
}

class ResponseData : public QSharedData
{
public:
    bool ok = false;
    QString message;

    static const Fields::StreamFields<ResponseData> &stream()
    {
        using D = ResponseData;
        static const Fields::StreamFields<D> fields{
            &D::ok,
            &D::message,
        };
        return fields;
    }
};

Response::Response() : d(new ResponseData) {}
Response::Response(const Response &other) = default;
Response &Response::operator=(const Response &other) = default;
Response::~Response() = default;

bool Response::ok() const { return d->ok; }
void Response::setOk(bool value) { d->ok = value; }
QString Response::message() const { return d->message; }
void Response::setMessage(const QString &value) { d->message = value; }

bool Response::operator==(const Response &other) const
{
    return d == other.d || (d->ok == other.d->ok && d->message == other.d->message);
}

QDataStream &operator<<(QDataStream &stream, const Response &record)
{
    Fields::save(stream, *record.d, ResponseData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Response &record)
{
    record = Response();
    Fields::load(stream, *record.d, ResponseData::stream());
    return stream;
}

class BackOrderItemData : public QSharedData
{
public:
    QString id;
    int productId = 0;
    QString name;
    int number1 = 0;
    int number2 = 0;
    float price = 0;
    int number3 = 0;
    float discountPercent = 0;
    int quantity = 0;
    QDate startDate;
    QDate date1;
    QDate arrivalDate;
    int stockStatus = 0;

    static const Fields::StreamFields<BackOrderItemData> &stream()
    {
        using D = BackOrderItemData;
        static const Fields::StreamFields<D> fields{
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
        return fields;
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

bool BackOrderItem::operator==(const BackOrderItem &other) const
{
    return d == other.d || (d->id == other.d->id && d->productId == other.d->productId && d->name == other.d->name && d->number1 == other.d->number1 && d->number2 == other.d->number2 && d->price == other.d->price && d->number3 == other.d->number3 && d->discountPercent == other.d->discountPercent && d->quantity == other.d->quantity && d->startDate == other.d->startDate && d->date1 == other.d->date1 && d->arrivalDate == other.d->arrivalDate && d->stockStatus == other.d->stockStatus);
}

QDataStream &operator<<(QDataStream &stream, const BackOrderItem &record)
{
    Fields::save(stream, *record.d, BackOrderItemData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BackOrderItem &record)
{
    record = BackOrderItem();
    Fields::load(stream, *record.d, BackOrderItemData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const BackOrderItemList &list)
{
    writePage(stream, list);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BackOrderItemList &list)
{
    readPage(stream, list);
    return stream;
}

class DocumentHeaderData : public QSharedData
{
public:
    QString id;
    QString number;
    QDate date;
    float sum = 0;
    float vatSum = 0;
    float totalSum = 0;
    QDate paymentDate;
    QString matchedInvoiceNumber;
    QString invoiceNumber;
    QString pdfUrl;
    QByteArray pdfContent;
    QByteArray bdocContent;
    bool isSigned = false;

    static const Fields::StreamFields<DocumentHeaderData> &stream()
    {
        using D = DocumentHeaderData;
        static const Fields::StreamFields<D> fields{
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
        return fields;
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
QByteArray DocumentHeader::pdfContent() const { return d->pdfContent; }
void DocumentHeader::setPdfContent(const QByteArray &value) { d->pdfContent = value; }
QByteArray DocumentHeader::bdocContent() const { return d->bdocContent; }
void DocumentHeader::setBdocContent(const QByteArray &value) { d->bdocContent = value; }
bool DocumentHeader::isSigned() const { return d->isSigned; }
void DocumentHeader::setSigned(bool value) { d->isSigned = value; }

bool DocumentHeader::operator==(const DocumentHeader &other) const
{
    return d == other.d || (d->id == other.d->id && d->number == other.d->number && d->date == other.d->date && d->sum == other.d->sum && d->vatSum == other.d->vatSum && d->totalSum == other.d->totalSum && d->paymentDate == other.d->paymentDate && d->matchedInvoiceNumber == other.d->matchedInvoiceNumber && d->invoiceNumber == other.d->invoiceNumber && d->pdfUrl == other.d->pdfUrl && d->pdfContent == other.d->pdfContent && d->bdocContent == other.d->bdocContent && d->isSigned == other.d->isSigned);
}

QDataStream &operator<<(QDataStream &stream, const DocumentHeader &record)
{
    Fields::save(stream, *record.d, DocumentHeaderData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, DocumentHeader &record)
{
    record = DocumentHeader();
    Fields::load(stream, *record.d, DocumentHeaderData::stream());
    return stream;
}

class DocumentItemData : public QSharedData
{
public:
    QString id;
    int productId = 0;
    QString name;
    int quantity = 0;
    float price = 0;
    int vatPercent = 0;
    float sum = 0;
    float vatSum = 0;
    float totalSum = 0;
    QString text1;
    QString text2;
    QDate date1;

    static const Fields::StreamFields<DocumentItemData> &stream()
    {
        using D = DocumentItemData;
        static const Fields::StreamFields<D> fields{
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
        return fields;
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

bool DocumentItem::operator==(const DocumentItem &other) const
{
    return d == other.d || (d->id == other.d->id && d->productId == other.d->productId && d->name == other.d->name && d->quantity == other.d->quantity && d->price == other.d->price && d->vatPercent == other.d->vatPercent && d->sum == other.d->sum && d->vatSum == other.d->vatSum && d->totalSum == other.d->totalSum && d->text1 == other.d->text1 && d->text2 == other.d->text2 && d->date1 == other.d->date1);
}

QDataStream &operator<<(QDataStream &stream, const DocumentItem &record)
{
    Fields::save(stream, *record.d, DocumentItemData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, DocumentItem &record)
{
    record = DocumentItem();
    Fields::load(stream, *record.d, DocumentItemData::stream());
    return stream;
}

bool ProductGroup::hasMmPrefix() const
{
    return d->id.startsWith(QLatin1String("MM"), Qt::CaseSensitive);
}

bool DocumentHeader::isDrugOrder() const
{
    return !d->pdfContent.isEmpty() || d->isSigned;
}

} // namespace Data::Cito
