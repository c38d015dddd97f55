/*
 * Answers ordering requests over https from an SQLite store: a POST to /relay is cut out of the
 * socket's bytes, its account is checked, and the type and action numbers in its JSON body pick
 * the query or change to run. The result goes back as a record streamed into base64 inside a JSON
 * reply. The constructor opens the store and starts a second, plain http server for product
 * photos; the certificate has to be loaded before the first connection arrives. Connections run as
 * callbacks on the service's own thread and share its database handle and its cache of verified
 * logins. Money is summed in whole cents and turned into float for the records.
 */
#include "supplier/supplierservice.h"
#include "data/core/money.h"
#include "data/core/ownerfiles.h"
#include "data/records/ipaccess.h"
#include "data/supplier/citorecords.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUuid>

#include <cmath>
#include <memory>

namespace {

// The request types of the ordering service (the practice server's numbering).
enum Type {
    // These are the wire values answer() switches on, so renumbering one breaks the clients that
    // send it. A number without a case there ends as a 400 reply.
    ProductListType = 142, ProductGroupListType = 143, BasketItemListType = 150, BasketType = 151, ProductType = 152,
    BasketConfirmType = 153, ClientListType = 155, PickOrderHeaderListType = 156, BackOrderType = 158,
    BackOrderItemListType = 159, ClientType = 160, BasketFromBackOrderType = 165, SignedDocumentType = 166, BasketHeaderType = 168,
    PickOrderItemListType = 157, BasketFromOrderType = 161, InvoiceHeaderListType = 177, PeriodProductListType = 179,
};

// The catalogue's page: the service decides its size.
constexpr int PageSize = 50;

// Stored hashes depend on this count: after a change those already in a store stop matching until
// setPassword writes them again.
constexpr int HashIterations = 20000;
// Compared with a connection's whole unread buffer, so the request head counts towards it too.
constexpr int MaxBody = 16 * 1024 * 1024;

// setPassword and authenticated both come through here; their results can be compared only while
// salt, iteration count and the 32-byte length are the same for both.
QByteArray passwordHash(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, HashIterations, 32);
}

// The record in the stream image the practice server reads (the link's Qt 4.3 format).
template <class T>
QJsonObject recordJson(const T &record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Set before the first write, since the version decides how Qt types are laid out in the
    // bytes. A reader has to set the same one.
    stream.setVersion(QDataStream::Qt_4_3);
    stream << record;
    // The type name tells the reader which record to stream into, and base64 is needed because a
    // JSON string cannot carry raw bytes.
    return {{QStringLiteral("type"), QString::fromLatin1(QMetaType::typeName(qMetaTypeId<T>()))},
            {QStringLiteral("stream"), QString::fromLatin1(bytes.toBase64())}};
}

qint64 cents(double amount)
{
    return Money::toCents(amount);
}

// A one-page PDF that names the order: what a medicine order's signer reads.
QByteArray orderPdf(const QString &number, const QStringList &lines)
{
    // PDF measures y upwards from the bottom of the page, so the title stands at 780 and the lines
    // start at 750 and go down by 16.
    QByteArray text = "BT /F1 14 Tf 50 780 Td (Tellimus " + number.toLatin1() + ") Tj ET\n";
    int y = 750;
    for (const QString &line : lines) {
        // One byte per character, as the font's single-byte WinAnsi encoding expects; characters
        // outside Latin-1 are lost here.
        QByteArray escaped = line.toLatin1();
        // The backslash goes first: done after the parentheses, it would double the backslashes
        // just put before them. A bare parenthesis could end the PDF string early, so "(2 tk)" is
        // written as "\(2 tk\)".
        escaped.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        text += "BT /F1 11 Tf 50 " + QByteArray::number(y) + " Td (" + escaped + ") Tj ET\n";
        y -= 16;
    }
    // The position gives the object number: entry 0 becomes object 1, and so on. The references
    // inside, such as "4 0 R" for the page's content, and the trailer's Root rely on it, so
    // inserting an object in the middle means renumbering them.
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, because the cross-reference table needs the byte
        // where "N 0 obj" begins. The first is 9, the length of the header line with its newline.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    // Entry 0 is the head of the free list that the format requires, so five objects are announced
    // as "0 6".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Readers jump to an entry by multiplying, so each must be exactly 20 bytes: ten digits, a
    // space, five digits, a space, the n, and a space with the newline. The trailing space is part
    // of that count.
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A small square photo of the product's colour; "<id>-<n>" names the product's n-th photo.
QByteArray photoPng(const QByteArray &name)
{
    const QList<QByteArray> parts = name.split('-');
    // Three photos per product stay distinct from the next product's: 1001-1 to 1001-3 give 7008
    // to 7010, and 1002-1 gives 7015. A missing or non-numeric part counts as 0.
    const qint64 productId = parts.value(0).toLongLong() * 7 + parts.value(1).toLongLong();
    const int size = 64;
    // The colour follows from the number alone, so a photo looks the same on each request: 7009
    // (photo 1001-2) gives red 60 + 133 = 193 and green 80 + 117 = 197.
    const quint8 r = quint8(60 + (productId * 37) % 180), g = quint8(80 + (productId * 53) % 160), b = 200;
    QByteArray raw;
    for (int y = 0; y < size; ++y) {
        // PNG wants a filter byte ahead of each row; 0 means the row is stored unfiltered. A row
        // is thus 1 + 64 * 3 = 193 bytes.
        raw.append('\0');
        for (int x = 0; x < size; ++x) {
            const bool border = x < 3 || y < 3 || x >= size - 3 || y >= size - 3;
            raw.append(char(border ? 40 : r)).append(char(border ? 40 : g)).append(char(border ? 40 : b));
        }
    }
    // Builds one PNG chunk: length, kind, data, checksum. The length counts the data alone, while
    // the checksum covers kind and data together.
    auto chunk = [](const QByteArray &kind, const QByteArray &data) {
        const QByteArray crcInput = kind + data;
        quint32 crc = 0xffffffffu;
        for (char ch : crcInput) {
            crc ^= quint8(ch);
            // Bitwise CRC-32 without a table: 0 - (crc & 1) is all ones when the low bit is set
            // and zero otherwise, so the polynomial is applied just in the first case. The
            // inversion when the checksum is written belongs to the algorithm.
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        stream << quint32(data.size());
        // Written raw because << on a QByteArray would put its own length in front. The numbers
        // around it come out big-endian, QDataStream's default, as PNG requires.
        stream.writeRawData(crcInput.constData(), crcInput.size());
        stream << (crc ^ 0xffffffffu);
        return out;
    };
    QByteArray header;
    QDataStream h(&header, QIODevice::WriteOnly);
    // After width and height: 8 bits per sample, colour type 2 (three samples per pixel), then
    // deflate, standard filtering and no interlacing. This has to match how the rows above were
    // laid out.
    h << quint32(size) << quint32(size) << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    QByteArray compressed = qCompress(raw, 9).mid(4); // zlib stream without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed) + chunk("IEND", {});
}

// ISO dates sort as text in calendar order, which the BETWEEN conditions on the date columns
// depend on.
QString todayText()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

} // namespace

SupplierService::SupplierService(const QString &databasePath, QObject *parent) : QTcpServer(parent)
{
    // A name of its own lets several services live in one process: addDatabase would replace a
    // connection that has the same name. The destructor removes it by this name.
    m_connection = QStringLiteral("supplier-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    // The photos are public pictures: plain http on loopback, as the catalogue's image host.
    m_photos = new QTcpServer(this);
    // Port 0 has the system choose; photoPort() reports the result. A failure is logged and the
    // ordering service starts all the same.
    if (!m_photos->listen(QHostAddress::LocalHost, 0))
        qWarning() << "Supplier photos do not listen:" << m_photos->errorString();
    connect(m_photos, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied here.
        while (QTcpSocket *socket = m_photos->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto buffer = std::make_shared<QByteArray>();
            // The buffer gathers a request that arrives in pieces. The lambda owns it and goes
            // away with the socket, so it lasts as long as the connection.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (buffer->size() > 64 * 1024) {
                    socket->abort();
                    return;
                }
                answerPhoto(socket, *buffer);
            });
        }
    });
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(databasePath);
    // The store holds the clinics' accounts and orders: its file, and the journal SQLite makes
    // beside it with the file's mode, are the owner's only.
    if (databasePath != QLatin1String(":memory:")) {
        // Comes before open(), because SQLite would otherwise create a missing file itself with
        // the process's default mode.
        if (!OwnerFiles::keepFile(databasePath))
            qWarning() << "The supplier store's file could not be kept to its owner" << databasePath;
        // Those an earlier run left readable.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            OwnerFiles::restrict(databasePath + QLatin1String(suffix));
    }
    if (!m_db.open())
        qWarning() << "Supplier store does not open:" << m_db.lastError().text();
    // IF NOT EXISTS leaves an existing store as it is, so a column added to a statement here does
    // not reach a file that already has the table. The inserts into accounts, clients, groups,
    // products, invoices and agreements name no columns and depend on the column order given here.
    QSqlQuery q(m_db);
    for (const char *table : {
             "CREATE TABLE IF NOT EXISTS accounts (username TEXT PRIMARY KEY, salt BLOB, hash BLOB)",
             "CREATE TABLE IF NOT EXISTS clients (id INTEGER PRIMARY KEY, username TEXT, name TEXT, backOrders INTEGER)",
             "CREATE TABLE IF NOT EXISTS groups (id TEXT PRIMARY KEY, name TEXT, serviceGroups TEXT)",
             "CREATE TABLE IF NOT EXISTS products (id INTEGER PRIMARY KEY, name TEXT, price REAL, discount REAL, vat INTEGER, "
             "groupId TEXT, producer TEXT, code TEXT, stock INTEGER, medicine INTEGER, offer TEXT, isNew INTEGER)",
             "CREATE TABLE IF NOT EXISTS basket (id INTEGER PRIMARY KEY AUTOINCREMENT, clientId INTEGER, productId INTEGER, "
             "quantity INTEGER)",
             "CREATE TABLE IF NOT EXISTS backOrders (id INTEGER PRIMARY KEY AUTOINCREMENT, clientId INTEGER, productId INTEGER, "
             "quantity INTEGER, startDate TEXT)",
             "CREATE TABLE IF NOT EXISTS orders (id INTEGER PRIMARY KEY AUTOINCREMENT, clientId INTEGER, number TEXT, "
             "date TEXT, sumCents INTEGER, vatCents INTEGER, pdf BLOB, signed INTEGER, bdoc BLOB)",
             // The invoice of an order names it by number; a medicine order is invoiced once signed.
             "CREATE TABLE IF NOT EXISTS invoices (number TEXT PRIMARY KEY, clientId INTEGER, orderId INTEGER, date TEXT)",
             "CREATE TABLE IF NOT EXISTS orderLines (id INTEGER PRIMARY KEY AUTOINCREMENT, orderId INTEGER, productId INTEGER, "
             "quantity INTEGER, priceCents INTEGER, vat INTEGER)",
             // The products of a client's supply agreement.
             "CREATE TABLE IF NOT EXISTS agreements (clientId INTEGER, productId INTEGER)",
             "CREATE INDEX IF NOT EXISTS productsByGroup ON products (groupId, name)",
         })
        q.exec(QString::fromLatin1(table));
}

// The system picks the port anew at each start, so photo links built with it hold just for this
// run.
quint16 SupplierService::photoPort() const
{
    return m_photos ? m_photos->serverPort() : 0;
}

void SupplierService::answerPhoto(QTcpSocket *socket, QByteArray &buffer)
{
    // Without the blank line the head is incomplete; the bytes stay in the buffer and the next
    // readyRead tries again.
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    // One request is answered per connection, since the reply below announces and performs the
    // close; further bytes are dropped.
    buffer.clear();
    const QByteArray path = requestLine.value(1);
    QByteArray status = "200 OK";
    QByteArray content;
    // 8 is the length of "/photos/" and 12 adds that of ".png": "/photos/1001-2.png" gives
    // "1001-2".
    if (requestLine.value(0) == "GET" && path.startsWith("/photos/") && path.endsWith(".png"))
        content = photoPng(path.mid(8, path.size() - 12));
    else
        status = "404 Not Found";
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                  + QByteArray::number(content.size()) + "\r\n\r\n" + content);
    // Closes once the written reply has gone out; abort() would throw away what is still queued.
    socket->disconnectFromHost();
}

SupplierService::~SupplierService()
{
    m_db.close();
    // The member has to let go of the connection before removeDatabase, which otherwise warns that
    // it is still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

// Call it before listening, because incomingConnection gives these two members to each new socket.
// It returns false when a file does not open or its PEM content cannot be read as a certificate or
// key.
bool SupplierService::loadCertificate(const QString &certificateFile, const QString &keyFile)
{
    QFile certificate(certificateFile);
    QFile key(keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    m_certificate = QSslCertificate(certificate.readAll(), QSsl::Pem);
    m_key = QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem);
    // QSslKey must be told the algorithm, so RSA is tried first and then EC. The seek is needed
    // because the first readAll left the file at its end.
    if (m_key.isNull()) {
        key.seek(0);
        m_key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    }
    return !m_certificate.isNull() && !m_key.isNull();
}

void SupplierService::seedDemo()
{
    QSqlQuery q(m_db);
    // A store that has a product already is left alone, so a restart keeps its orders, baskets and
    // stock.
    q.exec(QStringLiteral("SELECT COUNT(*) FROM products"));
    if (q.next() && q.value(0).toInt() > 0)
        return;
    // Groups and products go in as one transaction, which spares a disk sync per row. The clients,
    // agreements and orders after the commit are written one by one.
    m_db.transaction();
    struct Group { const char *id, *name, *serviceGroups; };
    // Service group "1" is the demo practice's fillings and root-canal visit types.
    for (const Group &g : {Group{"DE", "Dentaalmaterjalid", ""}, Group{"DE01", "Täidismaterjalid", "1"},
                           Group{"DE02", "Anesteetikumid", "1"}, Group{"MMHR", "Ravimid", ""},
                           Group{"MMHR01", "Valuvaigistid", "1"}, Group{"MMKK", "Kaitsevahendid", ""},
                           Group{"MMKK01", "Kindad", "2"}, Group{"MMTLTLTL", "Tarvikud", ""},
                           Group{"MMTLTLTL01", "Ühekordsed tarvikud", "1"}}) {
        // The texts are UTF-8 literals with Estonian letters, hence fromUtf8 for the values bound
        // below.
        q.prepare(QStringLiteral("INSERT INTO groups VALUES (?, ?, ?)"));
        q.addBindValue(QString::fromUtf8(g.id));
        q.addBindValue(QString::fromUtf8(g.name));
        q.addBindValue(QString::fromUtf8(g.serviceGroups));
        q.exec();
    }
    // The price is net of VAT and has the discount in it already; the discount percent is what
    // lineCents uses to work back to the regular price.
    struct P { qint64 id; const char *name; double price, discount; int vat; const char *group, *producer, *code;
               int stock; bool medicine; const char *offer; bool isNew; };
    for (const P &p : {P{1001, "Komposiit A2 4 g", 24.50, 10, 22, "DE01", "Dentalis", "DE-1001", 40, false, "", false},
                       P{1002, "Komposiit A3 4 g", 24.50, 0, 22, "DE01", "Dentalis", "DE-1002", 12, false, "", false},
                       P{1003, "Klaasionomeer 15 g", 38.00, 5, 22, "DE01", "Ionomer", "DE-1003", 0, false, "", true},
                       P{1004, "Artikaiin 4% 50 tk", 56.90, 0, 9, "DE02", "Anest", "DE-2001", 20, true, "", false},
                       P{1005, "Lidokaiin geel 30 g", 12.40, 0, 9, "DE02", "Anest", "DE-2002", 8, true, "", false},
                       P{1006, "Ibuprofeen 400 mg N20", 3.90, 0, 9, "MMHR01", "Farm", "MM-3001", 100, true, "", false},
                       P{1007, "Nitriilkindad M 100 tk", 7.20, 15, 22, "MMKK01", "Glove", "MM-4001", 500, false,
                         "Kolm pakki ühe hinnaga", false},
                       P{1008, "Süljeimur 100 tk", 4.80, 0, 22, "MMTLTLTL01", "Dentalis", "MM-5001", 300, false, "", true}}) {
        q.prepare(QStringLiteral("INSERT INTO products VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
        // The twelve values must follow the column order of the products table, as the insert
        // names no columns.
        for (const QVariant &v : {QVariant(p.id), QVariant(QString::fromUtf8(p.name)), QVariant(p.price), QVariant(p.discount),
                                  QVariant(p.vat), QVariant(QString::fromUtf8(p.group)), QVariant(QString::fromUtf8(p.producer)),
                                  QVariant(QString::fromUtf8(p.code)), QVariant(p.stock), QVariant(p.medicine ? 1 : 0),
                                  QVariant(QString::fromUtf8(p.offer)), QVariant(p.isNew ? 1 : 0)})
            q.addBindValue(v);
        q.exec();
    }
    m_db.commit();
    // An account may own several clients: kesklinn has 1001 and 1003. Client numbers and product
    // ids are separate, though both have a 1001. The last argument decides whether BackOrderType
    // serves the client or refuses it.
    addClient(1001, QStringLiteral("kesklinn"), QStringLiteral("ORVI LAB"), true);
    addClient(1003, QStringLiteral("kesklinn"), QStringLiteral("Kesklinna Hambaravi"), true);
    addClient(1002, QStringLiteral("tartu"), QStringLiteral("Tartu Hambaravi OÜ"), false);
    for (qint64 productId : {1002, 1006}) {
        q.prepare(QStringLiteral("INSERT INTO agreements VALUES (1001, ?)"));
        q.addBindValue(productId);
        q.exec();
    }
    // The central clinic's orders of the last weeks: two invoiced, one medicine order awaiting its signature.
    const QDate today = QDate::currentDate();
    // The sums are net cents with their VAT beside them: 24500 at 22 % is 5390, and 5690 at 9 % is
    // 512.1, kept as 512.
    struct Past { int daysAgo; qint64 sumCents, vatCents; bool medicine; };
    int number = 900;
    for (const Past &past : {Past{35, 24500, 5390, false}, Past{12, 7200, 1584, false}, Past{2, 5690, 512, true}}) {
        const QDate date = today.addDays(-past.daysAgo);
        // The counter is raised before use, so the three orders are numbered 901, 902 and 903
        // after their year.
        const QString orderNumber = QStringLiteral("%1/%2 A").arg(date.year()).arg(++number);
        q.prepare(QStringLiteral("INSERT INTO orders (clientId, number, date, sumCents, vatCents, pdf, signed) VALUES (?,?,?,?,?,?,0)"));
        // Without medicine the pdf is a null byte array and is stored as NULL. SignedDocumentType
        // accepts just the orders whose pdf is not NULL, so this decides what can be signed.
        for (const QVariant &v : {QVariant(1001), QVariant(orderNumber), QVariant(date.toString(Qt::ISODate)), QVariant(past.sumCents),
                                  QVariant(past.vatCents),
                                  QVariant(past.medicine ? orderPdf(orderNumber, {QStringLiteral("Artikaiin 4% 50 tk - 1")}) : QByteArray())})
            q.addBindValue(v);
        q.exec();
        // Read at once, because q is used again for the order's lines and their inserts would
        // replace the id.
        const qint64 orderId = q.lastInsertId().toLongLong();
        // What the order held: the medicine order its anaesthetic, the others gloves and composite.
        struct Line { qint64 productId; int quantity; qint64 priceCents; int vat; };
        const QList<Line> lines = past.medicine ? QList<Line>{{1004, 1, 5690, 9}}
                                                : QList<Line>{{1001, 8, 2450, 22}, {1007, 10, 720, 22}, {1003, 2, 3800, 22}};
        for (const Line &line : lines) {
            q.prepare(QStringLiteral("INSERT INTO orderLines (orderId, productId, quantity, priceCents, vat) VALUES (?,?,?,?,?)"));
            for (const QVariant &v : {QVariant(orderId), QVariant(line.productId), QVariant(line.quantity), QVariant(line.priceCents),
                                      QVariant(line.vat)})
                q.addBindValue(v);
            q.exec();
        }
        if (past.medicine)
            continue;
        // The invoice number is built from the order's row id, in the same form BasketConfirmType
        // uses, so order 1 gets A-1. It is dated a day after its order.
        q.prepare(QStringLiteral("INSERT INTO invoices VALUES (?,?,?,?)"));
        for (const QVariant &v : {QVariant(QStringLiteral("A-%1").arg(orderId)), QVariant(1001), QVariant(orderId),
                                  QVariant(date.addDays(1).toString(Qt::ISODate))})
            q.addBindValue(v);
        q.exec();
    }
}

void SupplierService::setPassword(const QString &username, const QString &password)
{
    QByteArray salt(16, '\0');
    // Fills the 16 bytes as four 32-bit words, hence the size divided by 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    QSqlQuery q(m_db);
    // Without this a pair verified earlier would still be accepted after its password changed. It
    // empties the cache for the other accounts too, which costs them one slow hash at their next
    // request.
    m_verified.clear();
    // The username is the primary key, so setting a known name again replaces its salt and hash;
    // the same credentials file can be given at each start.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO accounts VALUES (?, ?, ?)"));
    q.addBindValue(username);
    q.addBindValue(salt);
    q.addBindValue(passwordHash(password, salt));
    q.exec();
}

// Replaces by id: an existing client with this number gets the new name and right, and moves to
// the given account.
void SupplierService::addClient(int id, const QString &username, const QString &name, bool backOrdersAllowed)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO clients VALUES (?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(username);
    q.addBindValue(name);
    q.addBindValue(backOrdersAllowed ? 1 : 0);
    q.exec();
}

void SupplierService::fillCatalogue(int count)
{
    QSqlQuery q(m_db);
    // MAX over an empty table is NULL, which COALESCE turns into 0.
    q.exec(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(id), 0) FROM products"));
    if (!q.next())
        return;
    const int present = q.value(0).toInt();
    // Generated ids start at 100001, clear of the seeded ones, and a later call goes on from the
    // highest id in the store.
    qint64 id = qMax<qint64>(q.value(1).toLongLong(), 100000);
    static const char *const groups[] = {"DE01", "DE02", "MMHR01", "MMKK01", "MMTLTLTL01"};
    static const char *const kinds[] = {"Komposiit", "Kindad", "Tampoonid", "Süljeimur", "Anesteetikum", "Puurid",
                                        "Jäljendimass", "Tsement", "Desinfitseerija", "Mask"};
    static const char *const makers[] = {"Dentalis", "Glove", "Anest", "Farm", "Ionomer", "Medi"};
    // One transaction for the whole fill, since a commit per row would make thousands of rows
    // slow. The early return stands above it, so each begin has its commit.
    m_db.transaction();
    // Prepared once and bound again for each row. The fixed 0 and '' are the medicine and offer
    // columns, so generated products are neither medicines nor special offers.
    q.prepare(QStringLiteral("INSERT INTO products VALUES (?,?,?,?,?,?,?,?,?,0,'',?)"));
    // Values come from n by remainders, so the same count gives the same products. After the seed
    // n starts at 8: id 100001, "Desinfitseerija 8 nr 8", price 1.80, discount 5, VAT 22, group
    // MMKK01, maker Anest, stock 100. A count at or below what is present adds nothing.
    for (int n = present; n < count; ++n) {
        ++id;
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("%1 %2 nr %3").arg(QString::fromUtf8(kinds[n % 10])).arg(n % 97).arg(n));
        q.addBindValue(1.0 + (n % 500) / 10.0);
        q.addBindValue(double(n % 4 == 0 ? 5 : 0));
        q.addBindValue(n % 3 == 0 ? 9 : 22);
        q.addBindValue(QString::fromLatin1(groups[n % 5]));
        q.addBindValue(QString::fromLatin1(makers[n % 6]));
        q.addBindValue(QStringLiteral("GEN-%1").arg(id));
        q.addBindValue(n % 7 == 0 ? 0 : 100);
        q.addBindValue(n % 11 == 0 ? 1 : 0);
        q.exec();
    }
    // One order of today holds every tenth generated product: a recent-period list of thousands.
    if (count > present) {
        q.prepare(QStringLiteral("INSERT INTO orders (clientId, number, date, sumCents, vatCents, pdf, signed) VALUES (1001, ?, ?, 0, 0, ?, 0)"));
        q.addBindValue(QStringLiteral("%1/KATALOOG").arg(QDate::currentDate().year()));
        q.addBindValue(QDate::currentDate().toString(Qt::ISODate));
        q.addBindValue(QByteArray());
        q.exec();
        const qint64 orderId = q.lastInsertId().toLongLong();
        // Ids above 100000 are the generated products. With 100001 to 104992 present, those ending
        // in 0 make 499 lines.
        q.prepare(QStringLiteral("INSERT INTO orderLines (orderId, productId, quantity, priceCents, vat) "
                                 "SELECT ?, id, 1, CAST(price * 100 AS INTEGER), vat FROM products WHERE id > 100000 AND id % 10 = 0"));
        q.addBindValue(orderId);
        q.exec();
    }
    m_db.commit();
}

// Sets the stock outright instead of adding to it; an unknown product id changes no row.
void SupplierService::setStock(qint64 productId, int stock)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE products SET stock = ? WHERE id = ?"));
    q.addBindValue(stock);
    q.addBindValue(productId);
    q.exec();
}

// Checks an HTTP Basic header against the accounts table. *username is written just on success, so
// a caller must not read it after false.
bool SupplierService::authenticated(const QByteArray &authorization, QString *username)
{
    if (!authorization.startsWith("Basic "))
        return false;
    const QByteArray pair = QByteArray::fromBase64(authorization.mid(6).trimmed());
    // Split at the first colon, as a password may hold colons while a name cannot. An empty name
    // is refused along with a missing colon.
    const int colon = pair.indexOf(':');
    if (colon <= 0)
        return false;
    const QString name = QString::fromUtf8(pair.left(colon));
    // A pair once verified is known by its digest, so that only the first request pays the slow hash.
    const QByteArray digest = QCryptographicHash::hash(pair, QCryptographicHash::Sha256);
    // The digest covers name and password together, so a different password for the same name
    // misses the cache and goes through the full check below.
    if (m_verified.value(digest) == name) {
        *username = name;
        return true;
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT salt, hash FROM accounts WHERE username = ?"));
    q.addBindValue(name);
    // An unknown name costs the same hash as a known one.
    const QByteArray salt = q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray(16, 'x');
    // isValid() holds when the query above stands on a row. For an unknown name stored stays
    // empty, and the test below refuses it whatever the hash gave.
    const QByteArray stored = q.isValid() ? q.value(1).toByteArray() : QByteArray();
    const QByteArray given = passwordHash(QString::fromUtf8(pair.mid(colon + 1)), salt);
    if (stored.isEmpty() || given != stored)
        return false;
    // Just a pair that passed is remembered, so a failed attempt costs the full hash each time.
    m_verified.insert(digest, name);
    *username = name;
    return true;
}

// close() ends listening but leaves open connections running, so their sockets are aborted too.
// They are direct children because incomingConnection makes them so. The photo server is a
// separate object and keeps listening.
void SupplierService::stop()
{
    close();
    for (QSslSocket *socket : findChildren<QSslSocket *>(QString(), Qt::FindDirectChildrenOnly))
        socket->abort();
}

// Replaces QTcpServer's handling, which would make a plain QTcpSocket, so that the connection can
// be encrypted from its first byte.
void SupplierService::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Certificate and key must be set before startServerEncryption, which begins the handshake
    // with them.
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    // No certificate is asked of the client; it identifies itself with the Basic header that
    // authenticated() reads.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Kept alive by the readyRead lambda, so a half-received request survives between signals and
    // goes away with its socket.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (buffer->size() > MaxBody) {
            socket->abort();
            return;
        }
        answerHttp(socket, *buffer);
    });
    socket->startServerEncryption();
}

// Takes whole requests off the front of the buffer and answers them in order, until what is left
// is incomplete; that rest stays for the next readyRead. The connection is kept open, so a client
// may send several requests over it, even without waiting for the replies.
void SupplierService::answerHttp(QSslSocket *socket, QByteArray &buffer)
{
    while (true) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        QByteArray authorization;
        int length = 0;
        // Splitting at the line feed leaves a carriage return on each line, which the trimmed()
        // calls remove.
        const QList<QByteArray> lines = head.split('\n');
        for (const QByteArray &raw : lines.mid(1)) {
            const QByteArray line = raw.trimmed();
            const int colon = line.indexOf(':');
            // Header names are case-insensitive in HTTP, so they are compared in lower case. A
            // request without Content-Length is taken to have no body.
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toInt();
            else if (name == "authorization")
                authorization = value;
        }
        // The 4 is the blank line between head and body: a 120-byte head with a length of 50 needs
        // 174 bytes before it can be answered.
        if (buffer.size() < end + 4 + length)
            return;
        const QByteArray body = buffer.mid(end + 4, length);
        // Removed before the answer is made, so the next turn of the loop starts at the next
        // request.
        buffer.remove(0, end + 4 + length);
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QByteArray method = requestLine.value(0);
        const QByteArray path = requestLine.value(1);

        QByteArray status = "200 OK";
        QByteArray type = "application/json";
        QByteArray content;
        QString username;
        // Photos and invoice files are matched ahead of m_failing, so they are still delivered
        // while other requests get 503.
        if (method == "GET" && path.startsWith("/photos/") && path.endsWith(".png")) {
            type = "image/png";
            content = photoPng(path.mid(8, path.size() - 12));
        } else if (method == "GET" && path.startsWith("/invoices/") && path.endsWith(".pdf")) {
            // 10 is the length of "/invoices/" and 14 adds that of ".pdf": "/invoices/A-3.pdf"
            // gives "A-3". The name must be in the invoices table, or the reply is 404.
            const QString number = QString::fromLatin1(path.mid(10, path.size() - 14));
            QSqlQuery known(m_db);
            known.prepare(QStringLiteral("SELECT 1 FROM invoices WHERE number = ?"));
            known.addBindValue(number);
            if (known.exec() && known.next()) {
                type = "application/pdf";
                content = orderPdf(number, {QStringLiteral("Arve %1").arg(number)});
            } else {
                status = "404 Not Found";
            }
        } else if (m_failing) {
            status = "503 Service Unavailable";
        } else if (method != "POST" || path != "/relay") {
            status = "404 Not Found";
        } else if (!authenticated(authorization, &username)) {
            status = "401 Unauthorized";
        } else {
            // A body that is not a JSON object turns into an empty one; its type is then 0, which
            // has no case in answer(), and the reply is 400.
            const QJsonObject answer = handle(username, QJsonDocument::fromJson(body).object());
            if (answer.isEmpty()) {
                status = "400 Bad Request";
            } else {
                // Counts the replies handle() produced, including those that refuse a client with
                // status 3.
                ++m_served;
                content = QJsonDocument(answer).toJson(QJsonDocument::Compact);
            }
        }
        // Since the connection stays open, Content-Length is how the client knows where the reply
        // ends; an error reply has length 0.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                      + QByteArray::number(content.size()) + "\r\n\r\n" + content);
    }
}

// Wraps the record from answer() in an envelope: status 4 with the record, or status 3 with a
// message when the client is not the account's. An empty object means the type is unknown, and
// answerHttp makes a 400 of it.
QJsonObject SupplierService::handle(const QString &username, const QJsonObject &body)
{
    // A missing clientId reads as 0 and skips the ownership check, so that ClientListType, which
    // goes by username, can be asked before a client is chosen.
    const int clientId = body.value(QStringLiteral("clientId")).toInt();
    // A clinic's client number must be one of the account's own.
    if (clientId != 0) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT 1 FROM clients WHERE id = ? AND username = ?"));
        q.addBindValue(clientId);
        q.addBindValue(username);
        // A query that fails refuses the client just as a missing row does.
        if (!q.exec() || !q.next())
            return {{QStringLiteral("status"), 3}, {QStringLiteral("message"), QStringLiteral("Klient ei kuulu kasutajale")}};
    }
    const QJsonObject record = answer(username, clientId, body.value(QStringLiteral("type")).toInt(),
                                      body.value(QStringLiteral("action")).toInt(),
                                      body.value(QStringLiteral("parameters")).toObject());
    if (record.isEmpty())
        return {};
    return {{QStringLiteral("status"), 4}, {QStringLiteral("record"), record}};
}

namespace {

using namespace Data::Cito;

// Runs one statement with its values bound in order, changes as well as reads. The returned query
// stands before its first row, so callers must call next(). A failure is logged and yields no
// rows, which callers handle as "not found".
QSqlQuery select(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec())
        qWarning() << "Supplier store:" << q.lastError().text();
    return q;
}

// productFrom reads these by position, 0 to 11, so a new column belongs at the end. Queries that
// use it must name the products table p and the groups table g.
const QString ProductColumns = QStringLiteral(
    "p.id, p.name, p.price, p.discount, p.vat, p.groupId, g.name, p.producer, p.code, p.stock, p.offer, p.isNew");

// `port`: the service's own, which serves the photos.
Data::Cito::Product productFrom(const QSqlQuery &q, quint16 port)
{
    Data::Cito::Product product;
    product.setId(q.value(0).toLongLong());
    product.setName(q.value(1).toString());
    product.setPrice(float(q.value(2).toDouble()));
    product.setDiscountPercent(float(q.value(3).toDouble()));
    product.setVatPercent(q.value(4).toInt());
    product.setGroupId(q.value(5).toString());
    product.setGroupName(q.value(6).toString());
    product.setProducerName(q.value(7).toString());
    product.setCode(q.value(8).toString());
    product.setInStock(q.value(9).toInt() > 0);
    QStringList photos;
    for (int n = 1; n <= 3; ++n)
        photos.append(QStringLiteral("http://127.0.0.1:%1/photos/%2-%3.png").arg(port).arg(product.id()).arg(n));
    product.setPhotos(photos);
    product.setExpirationDate(QDate::currentDate().addMonths(18));
    // Pads the id with zeros to 11 digits after "47", which makes 13 in all: product 1001 gets
    // 4700000001001.
    product.setScancode(QStringLiteral("47%1").arg(product.id(), 11, 10, QLatin1Char('0')));
    product.setStoringRequirements(QStringLiteral("Säilitada temperatuuril 5–25 °C"));
    product.setMinWholesalePack(QStringLiteral("1"));
    product.setMultiPack(QStringLiteral("10"));
    product.setCatalogueCode(product.code());
    product.setLink(QStringLiteral("https://tarnija.example/tooted/%1").arg(product.id()));
    product.setInfoText(QStringLiteral("%1 tootjalt %2. Kasutada vastavalt juhendile; hoida lastele kättesaamatus kohas. "
                                       "Pakend sisaldab kasutusjuhendit eesti, läti ja vene keeles.")
                            .arg(product.name(), product.producerName()));
    const QString offer = q.value(10).toString();
    if (!offer.isEmpty()) {
        // The dates are counted from today, so an offer is running whenever it is asked for: it
        // began 7 days ago and ends in 30.
        SpecialOffer special;
        special.setNumber1(product.id());
        special.setStartDate(QDate::currentDate().addDays(-7));
        special.setEndDate(QDate::currentDate().addDays(30));
        special.setConditions(offer);
        product.setSpecialOffers({special});
        product.setHasSpecialOffers(true);
    }
    product.setIsNew(q.value(11).toInt() != 0);
    return product;
}

// The LEFT JOIN keeps a product whose group is missing from the groups table. An unknown id gives
// a default Product, which callers recognise by id() == 0. The default port is enough for callers
// that do not use the photo links.
Data::Cito::Product product(const QSqlDatabase &db, qint64 id, quint16 port = 0)
{
    QSqlQuery q = select(db, QStringLiteral("SELECT %1 FROM products p LEFT JOIN groups g ON g.id = p.groupId WHERE p.id = ?")
                                 .arg(ProductColumns), {id});
    return q.next() ? productFrom(q, port) : Data::Cito::Product();
}

// SUM over no rows is NULL; COALESCE makes it 0 for a product without back orders.
int backOrdered(const QSqlDatabase &db, int clientId, qint64 productId)
{
    QSqlQuery q = select(db, QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM backOrders WHERE clientId = ? AND productId = ?"),
                         {clientId, productId});
    return q.next() ? q.value(0).toInt() : 0;
}

// Reads the columns of BasketSelect by position, so the two have to change together. Flag1 is set
// when the product has an offer text.
BasketItem basketItemFrom(const QSqlQuery &q)
{
    BasketItem item;
    item.setId(q.value(0).toString());
    item.setProductId(q.value(1).toInt());
    item.setQuantity(q.value(2).toInt());
    item.setName(q.value(3).toString());
    item.setPrice(float(q.value(4).toDouble()));
    item.setDiscountPercent(float(q.value(5).toDouble()));
    item.setVatPercent(q.value(6).toInt());
    item.setGroupId(q.value(7).toString());
    item.setProducerName(q.value(8).toString());
    item.setFlag1(!q.value(9).toString().isEmpty());
    return item;
}

// Ends in its WHERE clause so that callers can append AND or ORDER BY; the client id is therefore
// the first bound value. The inner join leaves out lines whose product no longer exists.
const QString BasketSelect = QStringLiteral(
    "SELECT b.id, b.productId, b.quantity, p.name, p.price, p.discount, p.vat, p.groupId, p.producer, p.offer "
    "FROM basket b JOIN products p ON p.id = b.productId WHERE b.clientId = ?");

BasketItemList basketItems(const QSqlDatabase &db, int clientId)
{
    BasketItemList items;
    QSqlQuery q = select(db, BasketSelect + QStringLiteral(" ORDER BY p.name"), {clientId});
    while (q.next())
        items.append(basketItemFrom(q));
    return items;
}

// The client id is part of the condition, so another client's line comes back as an empty item.
BasketItem basketItem(const QSqlDatabase &db, int clientId, qint64 lineId)
{
    QSqlQuery q = select(db, BasketSelect + QStringLiteral(" AND b.id = ?"), {clientId, lineId});
    return q.next() ? basketItemFrom(q) : BasketItem();
}

// Rounds to whole cents: 390 at 9 % is 35.1 and becomes 35.
qint64 vatCents(qint64 net, int vatPercent)
{
    return qint64(Money::round(double(net) * vatPercent / 100.0, 0));
}

// Line sums in cents: the price with the discount, then VAT on it. The discount is what the line
// would cost more at the regular price, VAT included, as the total is: the basket's regular
// price is their sum.
void lineCents(const BasketItem &item, qint64 *net, qint64 *vat, qint64 *discount)
{
    // The float price becomes whole cents before it is multiplied, so its error does not grow with
    // the quantity. Two of product 1001 at 24.50, 10 % off and 22 % VAT: net 4900, VAT 1078,
    // regular net 4900 / 0.9 = 5444 with VAT 1198, so the discount is 6642 - 5978 = 664.
    const qint64 price = cents(double(item.price()));
    *net = price * item.quantity();
    *vat = vatCents(*net, item.vatPercent());
    const double rate = double(item.discountPercent());
    // Rates outside 0 to 100 count as no discount, and so does 100 itself, which would divide by
    // zero. The regular price is then the net one and the discount comes to 0.
    const qint64 regular = rate > 0 && rate < 100 ? qint64(Money::round(double(*net) / (1.0 - rate / 100.0), 0)) : *net;
    *discount = regular + vatCents(regular, item.vatPercent()) - (*net + *vat);
}

Data::Cito::BasketHeader header(const QSqlDatabase &db, int clientId)
{
    Data::Cito::BasketHeader header;
    const BasketItemList items = basketItems(db, clientId);
    // Lines are rounded one by one and then added in cents, as BasketConfirmType does, so the
    // header agrees with the order made from the basket. An empty basket gives zero sums.
    qint64 total = 0;
    qint64 discount = 0;
    for (const BasketItem &item : items) {
        qint64 net = 0, vat = 0, off = 0;
        lineCents(item, &net, &vat, &off);
        total += net + vat;
        discount += off;
    }
    header.setItemCount(items.size());
    header.setTotalSum(float(total / 100.0));
    header.setDiscountSum(float(discount / 100.0));
    header.setDateTime1(QDateTime::currentDateTimeUtc());
    return header;
}

// Expects id, name and backOrders in that order, as both client queries in answer() select them.
Data::Cito::Client clientRecord(const QSqlQuery &q)
{
    Data::Cito::Client client;
    client.setId(q.value(0).toInt());
    client.setName(q.value(1).toString());
    client.setBackOrdersAllowed(q.value(2).toInt() != 0);
    return client;
}

// Reads the first eight columns of the order query by position; PickOrderHeaderListType selects
// the invoice number after them and sets it itself.
DocumentHeader documentFrom(const QSqlQuery &q)
{
    DocumentHeader header;
    header.setId(q.value(0).toString());
    header.setNumber(q.value(1).toString());
    header.setDate(QDate::fromString(q.value(2).toString(), Qt::ISODate));
    const qint64 sum = q.value(3).toLongLong();
    const qint64 vat = q.value(4).toLongLong();
    header.setSum(float(sum / 100.0));
    header.setVatSum(float(vat / 100.0));
    // The total is added in cents and converted once; adding the two floats could be off in the
    // last digit.
    header.setTotalSum(float((sum + vat) / 100.0));
    header.setPaymentDate(header.date().addDays(14));
    header.setPdfContent(q.value(5).toByteArray());
    header.setSigned(q.value(6).toInt() != 0);
    header.setBdocContent(q.value(7).toByteArray());
    return header;
}

} // namespace

// Each case reads its parameters, runs its queries and returns one record. clientId has passed
// handle()'s check or is 0. A refusal on business grounds, such as too little stock, is still a
// normal record, with a message and without ok set.
QJsonObject SupplierService::answer(const QString &username, int clientId, int type, int action, const QJsonObject &parameters)
{
    const QSqlDatabase &db = m_db;
    switch (type) {
    case ClientType: {
        QSqlQuery q = select(db, QStringLiteral("SELECT id, name, backOrders FROM clients WHERE id = ?"), {clientId});
        return recordJson(q.next() ? clientRecord(q) : Data::Cito::Client());
    }
    case ClientListType: {
        Data::Cito::ClientList clients;
        QSqlQuery q = select(db, QStringLiteral("SELECT id, name, backOrders FROM clients WHERE username = ? ORDER BY id"), {username});
        while (q.next())
            clients.append(clientRecord(q));
        return recordJson(clients);
    }
    case ProductGroupListType: {
        ProductGroupList groups;
        QSqlQuery q = select(db, QStringLiteral("SELECT id, name, serviceGroups FROM groups ORDER BY id"));
        while (q.next()) {
            ProductGroup group;
            group.setId(q.value(0).toString());
            group.setName(q.value(1).toString());
            ProductServiceGroupList serviceGroups;
            // The column holds comma-separated codes: "1,2" makes two service groups, and an empty
            // text makes none because empty parts are skipped.
            for (const QString &code : q.value(2).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                ProductServiceGroup serviceGroup;
                serviceGroup.setCode(code);
                serviceGroups.append(serviceGroup);
            }
            group.setServiceGroups(serviceGroups);
            groups.append(group);
        }
        return recordJson(groups);
    }
    case ProductType:
        // The id arrives as a JSON number, which is a double and exact for whole numbers up to
        // 2^53. A text or missing id reads as 0.
        return recordJson(product(db, qint64(parameters.value(QStringLiteral("id")).toDouble()), photoPort()));
    case ProductListType: {
        // The specials and agreements lists return product ids alone, unpaged and unfiltered, so
        // they are dealt with before the filters are read. If both flags are set, specials wins.
        if (parameters.value(QStringLiteral("specials")).toBool()) {
            SpecialOfferProductList offers;
            QSqlQuery q = select(db, QStringLiteral("SELECT id FROM products WHERE offer <> '' ORDER BY name"));
            while (q.next()) {
                SpecialOfferProduct offer;
                offer.setProductId(q.value(0).toLongLong());
                offers.append(offer);
            }
            offers.setTotal(offers.size());
            return recordJson(offers);
        }
        if (parameters.value(QStringLiteral("agreements")).toBool()) {
            AgreementProductList agreements;
            QSqlQuery q = select(db, QStringLiteral("SELECT a.productId FROM agreements a JOIN products p ON p.id = a.productId "
                                                    "WHERE a.clientId = ? ORDER BY p.name"), {clientId});
            while (q.next()) {
                AgreementProduct agreement;
                agreement.setProductId(q.value(0).toLongLong());
                agreements.append(agreement);
            }
            agreements.setTotal(agreements.size());
            return recordJson(agreements);
        }
        // A negative start is raised to 0, and a missing one reads as 0.
        const int start = qMax(0, parameters.value(QStringLiteral("start")).toInt());
        // The filters as bound values; an absent or empty one matches everything.
        QString where = QStringLiteral(" WHERE p.groupId LIKE ? ESCAPE '\\' AND instr(lower(p.name || ' ' || p.code || ' ' || p.producer), ?) > 0 "
                                       "AND instr(lower(p.name), ?) > 0 AND instr(lower(p.producer), ?) > 0");
        // Makes a prefix pattern, so group "DE" also finds DE01 and DE02, and an empty filter
        // becomes "%". The wildcards % and _ are escaped to match literally; the backslash goes
        // first so that the escapes are not themselves doubled.
        auto like = [](QString text) { return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('%'), QLatin1String("\\%"))
                                                  .replace(QLatin1Char('_'), QLatin1String("\\_")) + QLatin1Char('%'); };
        // A missing filter is the empty text (a null one would bind as NULL and match nothing).
        auto text = [&parameters](const char *key) {
            return QStringLiteral("%1").arg(parameters.value(QLatin1String(key)).toString().toLower());
        };
        // In the order of the four placeholders in the WHERE text. The stock and new conditions
        // added below bind nothing, so this list serves them unchanged.
        QVariantList values{like(parameters.value(QStringLiteral("filter[group_id]")).toString()), text("filter[general]"),
                            text("filter[name]"), text("filter[producer_name]")};
        // The stock filter arrives as the text "true", while the new filter below is a JSON
        // boolean; each is tested in its own form.
        if (parameters.value(QStringLiteral("filter[in_stock]")).toString() == QLatin1String("true"))
            where += QStringLiteral(" AND p.stock > 0");
        if (parameters.value(QStringLiteral("filter[new]")).toBool())
            where += QStringLiteral(" AND p.isNew = 1");
        const bool byProducer = parameters.contains(QStringLiteral("sort[producer_name]"));
        // A sort direction cannot be bound as a value, so the text from the request is reduced to
        // one of two fixed words before it goes into the SQL. Anything but "desc" sorts ascending.
        const QString direction = parameters.value(byProducer ? QStringLiteral("sort[producer_name]") : QStringLiteral("sort[name]"))
                                          .toString() == QLatin1String("desc") ? QStringLiteral("DESC") : QStringLiteral("ASC");
        // The id comes last to settle ties: without it rows with equal names could change places
        // between pages and be shown twice or not at all. The single arg() replaces both %1.
        const QString order = byProducer ? QStringLiteral(" ORDER BY p.producer %1, p.name %1, p.id").arg(direction)
                                         : QStringLiteral(" ORDER BY p.name %1, p.id").arg(direction);
        Data::Cito::ProductList products;
        // Counts the matches on all pages with the same conditions, so the client can tell how
        // many remain beyond this page.
        QSqlQuery count = select(db, QStringLiteral("SELECT COUNT(*) FROM products p") + where, values);
        products.setTotal(count.next() ? count.value(0).toInt() : 0);
        products.setOffset(start);
        // LIMIT and OFFSET are bound after the filter values: a start of 100 gives matches 101 to
        // 150.
        QSqlQuery q = select(db, QStringLiteral("SELECT %1 FROM products p LEFT JOIN groups g ON g.id = p.groupId").arg(ProductColumns)
                                     + where + order + QStringLiteral(" LIMIT ? OFFSET ?"),
                             values + QVariantList{PageSize, start});
        while (q.next())
            products.append(productFrom(q, photoPort()));
        return recordJson(products);
    }
    case PeriodProductListType: {
        // What the client ordered in the period, each product once.
        Data::Cito::ProductList products;
        // BETWEEN includes both days and compares text, so from and to must be ISO dates like the
        // stored ones.
        QSqlQuery q = select(db, QStringLiteral("SELECT %1 FROM products p LEFT JOIN groups g ON g.id = p.groupId WHERE p.id IN "
                                                "(SELECT l.productId FROM orderLines l JOIN orders o ON o.id = l.orderId "
                                                "WHERE o.clientId = ? AND o.date BETWEEN ? AND ?) ORDER BY p.name").arg(ProductColumns),
                             {clientId, parameters.value(QStringLiteral("from")).toString(), parameters.value(QStringLiteral("to")).toString()});
        while (q.next())
            products.append(productFrom(q, photoPort()));
        products.setTotal(products.size());
        return recordJson(products);
    }
    case PickOrderItemListType: {
        DocumentItemList lines;
        // The join to orders is there for the client check: another client's order id gives an
        // empty list. The order id arrives as text, as document ids do in the records.
        QSqlQuery q = select(db, QStringLiteral("SELECT l.id, l.productId, p.name, l.quantity, l.priceCents, l.vat FROM orderLines l "
                                                "JOIN orders o ON o.id = l.orderId JOIN products p ON p.id = l.productId "
                                                "WHERE o.id = ? AND o.clientId = ? ORDER BY l.id"),
                             {parameters.value(QStringLiteral("id")).toString().toLongLong(), clientId});
        while (q.next()) {
            DocumentItem line;
            line.setId(q.value(0).toString());
            line.setProductId(q.value(1).toInt());
            line.setName(q.value(2).toString());
            line.setQuantity(q.value(3).toInt());
            const qint64 price = q.value(4).toLongLong();
            const qint64 sum = price * line.quantity();
            // VAT is taken on the line sum, not per piece: 8 at 2450 is 19600, its VAT 4312 and
            // the total 23912 cents.
            const qint64 vat = vatCents(sum, q.value(5).toInt());
            line.setPrice(float(price / 100.0));
            line.setVatPercent(q.value(5).toInt());
            line.setSum(float(sum / 100.0));
            line.setVatSum(float(vat / 100.0));
            line.setTotalSum(float((sum + vat) / 100.0));
            lines.append(line);
        }
        return recordJson(lines);
    }
    case BasketFromOrderType: {
        // Each product of the order into the basket as far as the stock allows; the rest is
        // offered for a back order.
        Data::CitoBasketImportResultList results;
        QSqlQuery q = select(db, QStringLiteral("SELECT l.productId, l.quantity, p.stock, p.name FROM orderLines l "
                                                "JOIN orders o ON o.id = l.orderId JOIN products p ON p.id = l.productId "
                                                "WHERE o.id = ? AND o.clientId = ? ORDER BY l.id"),
                             {parameters.value(QStringLiteral("orderId")).toString().toLongLong(), clientId});
        struct Line { qint64 productId; int quantity, stock; QString name; };
        // The rows are read out first, so that the basket is changed after the reading query has
        // run to its end.
        QList<Line> lines;
        while (q.next())
            lines.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString()});
        for (const Line &line : lines) {
            // Looked up inside the loop, so that a product on two lines of the order sees what the
            // first line already put in the basket.
            QSqlQuery existing = select(db, QStringLiteral("SELECT id, quantity FROM basket WHERE clientId = ? AND productId = ?"),
                                        {clientId, line.productId});
            const bool inBasket = existing.next();
            const int already = inBasket ? existing.value(1).toInt() : 0;
            // What the basket holds already uses up stock: 10 ordered, 12 in stock and 5 in the
            // basket move 7 and leave 3. If the basket holds more than the stock, the difference
            // is negative and nothing moves.
            const int moved = qBound(0, qMin(line.quantity, line.stock - already), line.quantity);
            if (moved > 0) {
                if (inBasket)
                    select(db, QStringLiteral("UPDATE basket SET quantity = quantity + ? WHERE id = ?"), {moved, existing.value(0)});
                else
                    select(db, QStringLiteral("INSERT INTO basket (clientId, productId, quantity) VALUES (?,?,?)"),
                           {clientId, line.productId, moved});
            }
            Data::CitoBasketImportResult result;
            result.setProductId(line.productId);
            result.setProductName(line.name);
            result.setQuantityAllowed(moved);
            result.setQuantityBasket(moved);
            // The rest is just reported; no row goes into backOrders until the client asks for it
            // with BackOrderType.
            result.setQuantityBackOrder(line.quantity - moved);
            results.append(result);
        }
        return recordJson(results);
    }
    case BasketItemListType:
        return recordJson(basketItems(db, clientId));
    case BasketHeaderType:
        return recordJson(header(db, clientId));
    case BasketType: {
        // Action 7 empties the basket, 6 changes a line named by its id, and 8 sets the quantity
        // of a product.
        if (action == 7) {
            select(db, QStringLiteral("DELETE FROM basket WHERE clientId = ?"), {clientId});
            BasketEmptyResponse emptied;
            emptied.setMessage(QStringLiteral("Ostukorv tühjendatud"));
            return recordJson(emptied);
        }
        BasketItemChangeResponse change;
        // A missing quantity reads as -1 and is refused below, because 0 is a valid request that
        // removes the line.
        const int quantity = parameters.value(QStringLiteral("quantity")).toInt(-1);
        qint64 productId = 0;
        qint64 lineId = 0;
        if (action == 6) {
            lineId = parameters.value(QStringLiteral("basketItemId")).toString().toLongLong();
            // Limited to the client's own lines: an id that is not among them leaves productId at
            // 0 and ends in the "not found" reply. Another action number ends there too.
            QSqlQuery q = select(db, QStringLiteral("SELECT productId FROM basket WHERE id = ? AND clientId = ?"), {lineId, clientId});
            productId = q.next() ? q.value(0).toLongLong() : 0;
        } else if (action == 8) {
            productId = qint64(parameters.value(QStringLiteral("productId")).toDouble());
        }
        const Data::Cito::Product wanted = product(db, productId);
        if (wanted.id() == 0 || quantity < 0) {
            change.setMessage(QStringLiteral("Toodet ei leitud"));
            return recordJson(change);
        }
        QSqlQuery stockQuery = select(db, QStringLiteral("SELECT stock FROM products WHERE id = ?"), {productId});
        const int stock = stockQuery.next() ? stockQuery.value(0).toInt() : 0;
        // The quantity is the line's new total, not an addition, so it is compared with the whole
        // stock. Baskets do not reserve stock; confirming the order lowers it.
        if (quantity > stock) {
            change.setMessage(QStringLiteral("Toodet \"%1\" on laos vaid %2").arg(wanted.name()).arg(stock));
            change.setAvailableQuantity(stock);
            change.setOrderedQuantity(backOrdered(db, clientId, productId));
            return recordJson(change);
        }
        // A product set by action 8 may be in the basket already. Finding its line makes the new
        // quantity replace the old one instead of starting a second line.
        if (lineId == 0) {
            QSqlQuery existing = select(db, QStringLiteral("SELECT id FROM basket WHERE clientId = ? AND productId = ?"),
                                        {clientId, productId});
            lineId = existing.next() ? existing.value(0).toLongLong() : 0;
        }
        change.setOk(true);
        change.setAvailableQuantity(stock);
        if (quantity == 0) {
            select(db, QStringLiteral("DELETE FROM basket WHERE id = ?"), {lineId});
            change.setRemovedIds({QString::number(lineId)});
            return recordJson(change);
        }
        if (lineId == 0) {
            QSqlQuery insert = select(db, QStringLiteral("INSERT INTO basket (clientId, productId, quantity) VALUES (?, ?, ?)"),
                                      {clientId, productId, quantity});
            lineId = insert.lastInsertId().toLongLong();
        } else {
            select(db, QStringLiteral("UPDATE basket SET quantity = ? WHERE id = ?"), {quantity, lineId});
        }
        // Read back from the store, so that the reply has the line as later lists will show it,
        // with name, price and group.
        change.setItems({basketItem(db, clientId, lineId)});
        return recordJson(change);
    }
    case BasketConfirmType: {
        BasketSubmitResponse submitted;
        // Taken once and used for the sums, the stock, the PDF text and the order lines, so these
        // agree with each other.
        const BasketItemList items = basketItems(db, clientId);
        if (items.isEmpty()) {
            submitted.setMessage(QStringLiteral("Ostukorv on tühi"));
            return recordJson(submitted);
        }
        qint64 sum = 0, vat = 0;
        bool medicine = false;
        QStringList lines;
        for (const BasketItem &item : items) {
            qint64 net = 0, lineVat = 0, off = 0;
            lineCents(item, &net, &lineVat, &off);
            sum += net;
            vat += lineVat;
            QSqlQuery kind = select(db, QStringLiteral("SELECT medicine FROM products WHERE id = ?"), {item.productId()});
            // One medicine product makes the whole order a medicine order. The query result stands
            // first in the expression, so it is read for each line.
            medicine = (kind.next() && kind.value(0).toInt() != 0) || medicine;
            lines.append(QStringLiteral("%1 - %2").arg(item.name()).arg(item.quantity()));
            select(db, QStringLiteral("UPDATE products SET stock = stock - ? WHERE id = ?"), {item.quantity(), item.productId()});
        }
        QSqlQuery count = select(db, QStringLiteral("SELECT COUNT(*) FROM orders"));
        // Numbered by the count of orders of all clients plus one, taken before this order is
        // inserted: with three orders in the store the new one is 4.
        const QString number = QStringLiteral("%1/%2 A").arg(QDate::currentDate().year()).arg((count.next() ? count.value(0).toInt() : 0) + 1);
        // The PDF is made for a medicine order; otherwise a null value goes in, which keeps the
        // order out of SignedDocumentType.
        select(db, QStringLiteral("INSERT INTO orders (clientId, number, date, sumCents, vatCents, pdf, signed) VALUES (?,?,?,?,?,?,0)"),
               {clientId, number, todayText(), sum, vat, medicine ? orderPdf(number, lines) : QByteArray()});
        // Order ids only grow, so the highest one is the order just inserted; its lines and
        // invoice need it.
        QSqlQuery last = select(db, QStringLiteral("SELECT MAX(id) FROM orders"));
        const qint64 orderId = last.next() ? last.value(0).toLongLong() : 0;
        for (const BasketItem &item : items)
            select(db, QStringLiteral("INSERT INTO orderLines (orderId, productId, quantity, priceCents, vat) VALUES (?,?,?,?,?)"),
                   {orderId, item.productId(), item.quantity(), cents(double(item.price())), item.vatPercent()});
        // An order without medicine is invoiced at once, with a number made from its id.
        if (!medicine) {
            select(db, QStringLiteral("INSERT INTO invoices VALUES (?,?,?,?)"),
                   {QStringLiteral("A-%1").arg(orderId), clientId, orderId, todayText()});
        }
        // Emptied after the lines have been copied to the order.
        select(db, QStringLiteral("DELETE FROM basket WHERE clientId = ?"), {clientId});
        submitted.setOk(true);
        submitted.setMessage(QStringLiteral("Tellimus %1 on edastatud").arg(number));
        return recordJson(submitted);
    }
    case PickOrderHeaderListType: {
        DocumentHeaderList headers;
        // The LEFT JOIN keeps orders that have no invoice; their invoice number comes out empty.
        QSqlQuery q = select(db, QStringLiteral("SELECT o.id, o.number, o.date, o.sumCents, o.vatCents, o.pdf, o.signed, o.bdoc, "
                                                "i.number FROM orders o LEFT JOIN invoices i ON i.orderId = o.id "
                                                "WHERE o.clientId = ? AND o.date BETWEEN ? AND ? ORDER BY o.id"),
                             {clientId, parameters.value(QStringLiteral("from")).toString(),
                              parameters.value(QStringLiteral("to")).toString()});
        while (q.next()) {
            DocumentHeader header = documentFrom(q);
            header.setInvoiceNumber(q.value(8).toString());
            headers.append(header);
        }
        return recordJson(headers);
    }
    case InvoiceHeaderListType: {
        DocumentHeaderList invoices;
        QSqlQuery q = select(db, QStringLiteral("SELECT number, date FROM invoices WHERE clientId = ? AND date BETWEEN ? AND ? "
                                                "ORDER BY number"),
                             {clientId, parameters.value(QStringLiteral("from")).toString(),
                              parameters.value(QStringLiteral("to")).toString()});
        while (q.next()) {
            DocumentHeader invoice;
            invoice.setId(q.value(0).toString());
            invoice.setNumber(q.value(0).toString());
            invoice.setDate(QDate::fromString(q.value(1).toString(), Qt::ISODate));
            // Points back at this server, where answerHttp serves the path. The port is asked for
            // because it may have been chosen by the system.
            invoice.setPdfUrl(QStringLiteral("https://localhost:%1/invoices/%2.pdf").arg(serverPort()).arg(invoice.number()));
            invoices.append(invoice);
        }
        return recordJson(invoices);
    }
    case SignedDocumentType: {
        Response response;
        // The conditions pick an order of this client that has a PDF to sign. Signing it again
        // replaces the stored container and is accepted as well.
        QSqlQuery q = select(db, QStringLiteral("UPDATE orders SET signed = 1, bdoc = ? WHERE id = ? AND clientId = ? AND pdf IS NOT NULL"),
                             {QByteArray::fromBase64(parameters.value(QStringLiteral("documentBody")).toObject()
                                                          .value(QStringLiteral("base64")).toString().toLatin1()),
                              parameters.value(QStringLiteral("documentId")).toString().toLongLong(), clientId});
        // One changed row means the order was found; none means a wrong id, another client's order
        // or one without a PDF.
        response.setOk(q.numRowsAffected() == 1);
        response.setMessage(response.ok() ? QStringLiteral("Allkirjastatud tellimus vastu võetud")
                                          : QStringLiteral("Tellimust ei leitud"));
        return recordJson(response);
    }
    case BackOrderType: {
        Response response;
        const qint64 productId = qint64(parameters.value(QStringLiteral("productId")).toDouble());
        QSqlQuery allowed = select(db, QStringLiteral("SELECT backOrders FROM clients WHERE id = ?"), {clientId});
        // The right is checked ahead of both actions, so a client without it can neither add nor
        // cancel back orders.
        if (!allowed.next() || allowed.value(0).toInt() == 0) {
            response.setMessage(QStringLiteral("Järeltellimused ei ole kliendile lubatud"));
            return recordJson(response);
        }
        if (action == 8) {
            const int quantity = parameters.value(QStringLiteral("quantity")).toInt();
            if (quantity <= 0 || product(db, productId).id() == 0) {
                response.setMessage(QStringLiteral("Vigane järeltellimus"));
                return recordJson(response);
            }
            QSqlQuery existing = select(db, QStringLiteral("SELECT id FROM backOrders WHERE clientId = ? AND productId = ?"),
                                        {clientId, productId});
            // There is one row per client and product: a further request adds to it, 5 and then 3
            // making 8, and keeps the first start date.
            if (existing.next())
                select(db, QStringLiteral("UPDATE backOrders SET quantity = quantity + ? WHERE id = ?"), {quantity, existing.value(0)});
            else
                select(db, QStringLiteral("INSERT INTO backOrders (clientId, productId, quantity, startDate) VALUES (?,?,?,?)"),
                       {clientId, productId, quantity, todayText()});
            response.setOk(true);
            response.setMessage(QStringLiteral("Järeltellimus lisatud"));
        } else if (action == 7) {
            // Cancels the product's whole back order, whatever its quantity. Having nothing to
            // cancel is reported as not found.
            QSqlQuery removed = select(db, QStringLiteral("DELETE FROM backOrders WHERE clientId = ? AND productId = ?"), {clientId, productId});
            response.setOk(removed.numRowsAffected() > 0);
            response.setMessage(response.ok() ? QStringLiteral("Järeltellimus tühistatud") : QStringLiteral("Järeltellimust ei leitud"));
        }
        return recordJson(response);
    }
    case BackOrderItemListType: {
        Data::Cito::BackOrderItemList items;
        QSqlQuery q = select(db, QStringLiteral("SELECT b.id, b.productId, p.name, p.price, p.discount, b.quantity, b.startDate, p.stock "
                                                "FROM backOrders b JOIN products p ON p.id = b.productId WHERE b.clientId = ? ORDER BY p.name"),
                             {clientId});
        while (q.next()) {
            BackOrderItem item;
            item.setId(q.value(0).toString());
            item.setProductId(q.value(1).toInt());
            item.setName(q.value(2).toString());
            item.setPrice(float(q.value(3).toDouble()));
            item.setDiscountPercent(float(q.value(4).toDouble()));
            item.setQuantity(q.value(5).toInt());
            item.setStartDate(QDate::fromString(q.value(6).toString(), Qt::ISODate));
            const int stock = q.value(7).toInt();
            // 2 means the stock covers the line, 1 a part of it, 0 none: for 10 wanted, a stock of
            // 12 gives 2, 4 gives 1 and 0 gives 0. The arrival date is set for the last two.
            item.setStockStatus(stock >= item.quantity() ? 2 : stock > 0 ? 1 : 0);
            if (stock < item.quantity())
                item.setArrivalDate(QDate::currentDate().addDays(10));
            items.append(item);
        }
        items.setTotal(items.size());
        return recordJson(items);
    }
    case BasketFromBackOrderType: {
        BasketOrderFillResponse fill;
        BasketMessageList messages;
        QSqlQuery q = select(db, QStringLiteral("SELECT b.id, b.productId, b.quantity, p.stock, p.name FROM backOrders b "
                                                "JOIN products p ON p.id = b.productId WHERE b.clientId = ?"), {clientId});
        struct Line { qint64 id, productId; int quantity, stock; QString name; };
        // Read out in full first, because the loop below deletes and updates the same backOrders
        // rows the query reads.
        QList<Line> lines;
        while (q.next())
            lines.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toString()});
        for (const Line &line : lines) {
            const int moved = qMin(line.quantity, line.stock);
            BasketMessage message;
            message.setProduct(line.name);
            // With nothing in stock the back order stays as it was, and a message of kind 1 says
            // so.
            if (moved == 0) {
                message.setKind(1);
                message.setText(QStringLiteral("Toodet ei ole laos"));
                messages.append(message);
                continue;
            }
            QSqlQuery existing = select(db, QStringLiteral("SELECT id FROM basket WHERE clientId = ? AND productId = ?"), {clientId, line.productId});
            if (existing.next())
                select(db, QStringLiteral("UPDATE basket SET quantity = quantity + ? WHERE id = ?"), {moved, existing.value(0)});
            else
                select(db, QStringLiteral("INSERT INTO basket (clientId, productId, quantity) VALUES (?,?,?)"), {clientId, line.productId, moved});
            // A line moved in full disappears from the back orders without a message. With 10
            // wanted and 4 in stock, 4 go to the basket, 6 stay, and a message of kind 2 gives
            // both numbers.
            if (moved == line.quantity) {
                select(db, QStringLiteral("DELETE FROM backOrders WHERE id = ?"), {line.id});
            } else {
                select(db, QStringLiteral("UPDATE backOrders SET quantity = ? WHERE id = ?"), {line.quantity - moved, line.id});
                message.setKind(2);
                message.setText(QStringLiteral("Ostukorvi lisati %1, järeltellimusse jäi %2").arg(moved).arg(line.quantity - moved));
                messages.append(message);
            }
        }
        // Set even when there were no back orders at all; the message tells that case apart, and
        // the list has the products that came short.
        fill.setOk(true);
        fill.setMessage(lines.isEmpty() ? QStringLiteral("Järeltellimusi ei ole") : QStringLiteral("Järeltellimused lisati ostukorvi"));
        fill.setMessages(messages);
        return recordJson(fill);
    }
    default:
        return {};
    }
}
