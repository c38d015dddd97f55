// Real round trips: the client's ordering context through the practice server's relay to the
// supplier's stand-in service, over verified TLS both ways.

#include "client/src/cache/materialmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/badge.h"
#include "client/src/ordering/citobackorderitemsmodel.h"
#include "client/src/ordering/citobackordermanager.h"
#include "client/src/ordering/citobasketitemsmodel.h"
#include "client/src/ordering/citobasketmanager.h"
#include "client/src/ordering/citoclientsmodel.h"
#include "client/src/ordering/citopickorderitemsmodel.h"
#include "client/src/ordering/citopickordersmodel.h"
#include "client/src/ordering/citoproductgroupsmodel.h"
#include "client/src/ordering/citoproductdetailswidget.h"
#include "client/src/ordering/citoproductsmodel.h"
#include "client/src/ordering/materialsorderbaskettabwidget.h"
#include "client/src/ordering/materialsorderdetailstabwidget.h"
#include "client/src/ordering/materialsorderproductstabwidget.h"
#include "data/records/ipaccess.h"
#include "data/records/image.h"
#include "data/stream/requesttype.h"
#include "devserver/signing.h"
#include "client/src/ordering/materialsdialog.h"
#include "client/src/ordering/materialsorderwidget.h"
#include "client/src/ordering/citosettings.h"
#include "client/src/ordering/citosigndialog.h"
#include "client/src/kit/toastwidget.h"
#include "devserver/materials.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/recordingnotifier.h"
#include "devserver/supplier.h"
#include "devserver/xtee.h"
#include "supplier/supplierservice.h"
#include "tests/ordering/orderingfixture.h"
#include "tests/support/supplierthread.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QSslCertificate>
#include <QApplication>
#include <QDate>
#include <QTimer>
#include <QAction>
#include <QComboBox>
#include <QListView>
#include "client/src/ordering/materialswidget.h"
#include <QElapsedTimer>
#include <QtTest>

using namespace Data::Cito;

namespace {

// A basket's lines: product and quantity.
using FooterLines = QList<QPair<int, int>>;

// The whole chain for one test: the supplier's service on its own thread, the practice server
// relaying to it, and the signed-in client link. The tests reach the server and the supplier's
// side through the methods here and wait for answers with resultOf or the QTRY macros.
struct Ordering
{
    // Declared ahead of the fixture, so it is built first and destroyed last. The server inside
    // the fixture relays to this service, which therefore outlives it.
    SupplierThread supplier;
    OrderingFixture f;

    // The level is that of the signed-in user and goes straight to the fixture. The body prepares
    // the three places an order reads from: the server's handlers, the clinic and server settings,
    // and the client's cache tables. It does not sign in; a test checks o.f.signedIn() first and
    // only then makes a context.
    explicit Ordering(qint32 level = Data::User::DoctorLevel) : f(level)
    {
        // The handlers are installed before a test signs in, with the supplier's thread attached
        // last, after installSupplier has run on the same server.
        f.link.server->run([this](DevServer &server, Store &) {
            installXtee(server);
            installSigning(server);
            installSupplier(server);
            supplier.serve(server);
        });
        // Three clinics for three cases. Clinic 2 has a client id and a username of its own,
        // clinic 3 only a client id, and clinic 1 no Cito values at all, so a context for clinic 1
        // is turned away. The mail address given to clinic 1 is the one an order of clinic 2
        // carries as replyTo.
        QVariantMap centre{{QStringLiteral("Cito/clientId"), 1001}, {QStringLiteral("Cito/username"), QStringLiteral("kesklinn")}};
        OrderingFixture::setClinics({OrderingFixture::clinic(1, {}, "firma@demo.example"), OrderingFixture::clinic(2, centre),
                                     OrderingFixture::clinic(3, {{QStringLiteral("Cito/clientId"), 1002}})});
        // Server-wide value, beside clinic 3 which names no username itself. The back order test
        // treats clinic 3 as Tartu's account.
        f.link.host.serverValues.insert("Cito/username", QStringLiteral("tartu"));
        f.link.host.serverValues.insert("Cito/orderEmail", QStringLiteral("tellimused@cito.example"));
        // Both order addresses are set on purpose. The submit test expects the mail at this one,
        // so with only one of them present it could not tell which had been chosen.
        f.link.host.serverValues.insert("Cito/testOrderEmail", QStringLiteral("testtellimused@cito.example"));
        f.link.host.serverValues.insert("Cito/senderEmail", QStringLiteral("tellimus@zuvelo.example"));
        OrderingFixture::codeTableVisitTypes();
        // The cache tables are temporary and belong to the database connection. Many tests build
        // an Ordering in one process, so IF NOT EXISTS lets a later one go on with a table the
        // connection still holds. The column isCito has no default: an insert has to give it a
        // value.
        CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS Materials (`id` INTEGER, `code` VARCHAR(255), "
                                           "`description` VARCHAR(64), `alias` VARCHAR(64), `rate` CHAR(8), `unit` CHAR(5), "
                                           "`isCito` INTEGER NOT NULL)"));
        // One row for a material and a visit type it is used in. No foreign key ties the rows to
        // Materials, so removing a material has to delete them as well;
        // materialChangesReachTheOtherWorkstation counts what is left for its code.
        CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS Materials_byVisitType (`visitType` UTINYINT(1), `code` VARCHAR(255))"));
    }

    QList<Data::SMS> mails()
    {
        QList<Data::SMS> out;
        // The relay belongs to the server, so it is read inside run. The lambda writes to a local
        // by reference and the list is returned right after, which relies on run coming back only
        // once the lambda is done.
        f.link.server->run([&out](DevServer &server, Store &) { out = SupplierRelay::of(server)->mails(); });
        return out;
    }
    Data::MaterialList materials()
    {
        // A copy of the server's own material list at this moment. Tests compare it with the
        // client's model and cache table to see that all of them agree.
        Data::MaterialList out;
        f.link.server->run([&out](DevServer &server, Store &) { out = SupplierRelay::of(server)->materials(); });
        return out;
    }

    // The practice server's side of the materials window (its code tables, quick list and the
    // code centre's synchronisation), the supplier's minimum order not yet known.
    void serveMaterialsWindow()
    {
        // To be called before the MaterialsDialog is built, as its first synchronisation and its
        // minimum order are answered by what is installed here.
        f.link.server->installCodeTables();
        f.link.server->run([](DevServer &server, Store &) { installMaterialsWindow(server); });
        // CitoSettings is one instance for the process. Without setting the sum back to 0, the
        // 25.0 learnt in an earlier test would satisfy the wait for the minimum order before this
        // window had asked for it.
        CitoSettings::instance()->setMinimumOrder(QString(), 0, false);
    }

    // The groups the catalogue would load, in the context's cache.
    void cacheGroups(CitoContext &context)
    {
        // Waits for the answer, then caches group by group. Both tests that expect a submit to
        // create clinic materials call this before they submit: the material made from product
        // 1001 gets its visit types 3 and 4 from what is known of its group.
        for (const ProductGroup &group : resultOf(context.request<ProductGroupList>(Data::Request(Data::CitoProductGroupListType))))
            context.cacheProductGroup(group);
    }

    // A signature container of the signed-in user, made by the practice server in this login.
    QByteArray container()
    {
        // An unreadable certificate ends in an empty byte array. Callers check for that, so the
        // failure shows at the container and not later as a refused order.
        QFile pem(QDir(DevServerThread::certificateFolder()).filePath(QStringLiteral("person.crt")));
        if (!pem.open(QIODevice::ReadOnly))
            return {};
        // The file to sign needs no real pages: a name, a type and the first bytes of a PDF are
        // enough for the practice server.
        Data::FileData pdf;
        pdf.setName(QStringLiteral("tellimus-1.pdf"));
        pdf.setMimeType(QStringLiteral("application/pdf"));
        pdf.setData("%PDF-1.4");
        // Signing takes two requests. This one opens a container with the signer's certificate,
        // converted from PEM to DER, and the files; its answer names the container that the second
        // request has to finish.
        Data::Request create(Data::SignerContainerType, Data::AddAction, QVariant());
        create.setParameter(QStringLiteral("signerCert"), QVariant(QSslCertificate(pem.readAll(), QSsl::Pem).toDer()));
        create.setParameter(QStringLiteral("files"), QVariant::fromValue(Data::FileDataList{pdf}));
        const Data::Response made = f.link.socket->send(create, 5000).waitForResult(6000, Data::Response());
        // The same request type with ChangeAction closes the container named by the first answer,
        // so the two cannot be swapped or sent side by side.
        Data::Request finish(Data::SignerContainerType, Data::ChangeAction, QVariant());
        finish.setParameter(QStringLiteral("containerId"), made.parameter(QStringLiteral("containerId")));
        finish.setParameter(QStringLiteral("signedData"), QVariant(QByteArray("signature")));
        // Asks for the finished bytes in the answer, since the tests hand the container itself to
        // the order. If no answer comes in time, the default Response has no containerData and the
        // result is an empty array.
        finish.setParameter(QStringLiteral("returnContainerData"), true);
        return f.link.socket->send(finish, 5000).waitForResult(6000, Data::Response()).parameter(QStringLiteral("containerData")).toByteArray();
    }
};

// The start offsets of the product pages asked for without a group, in the order the requests were
// made. For 130 products it gives 0, 50, 100. It has to be called before a test asks for other
// lists that name no group, such as the special offers, or their offsets could be mixed in.
QList<int> f_requestsStarts(Ordering &o)
{
    QList<int> starts;
    for (const Data::Request &request : o.f.requests(Data::CitoProductListType)) {
        // Requests narrowed to a group belong to other models and would break the sequence of the
        // whole catalogue.
        if (!request.parameter(QStringLiteral("filter[group_id]")).toString().isEmpty())
            continue;
        starts.append(request.parameter(QStringLiteral("start")).toInt());
    }
    return starts;
}

} // namespace

// The slots share no fields: each builds its servers, links and contexts as locals and can be run
// by itself. What does outlast a slot is process wide, such as CitoSettings::instance() and the
// last made Socket::instance(), so a test that depends on these sets them first.
class TestOrderingServer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. Requests and answers carry these types inside
    // QVariants, so they must be registered before the first message is sent.
    void initTestCase()
    {
        Data::registerTypes();
        Data::registerCitoTypes();
    }

    // The program itself, as ./run starts it: its certificate and credentials file from the
    // command line, https on the port it names, a login checked against the file.
    void programServesOverTls_data()
    {
        // The text does two jobs: it is what the program has to print before it gives up, and its
        // wording picks the setup below. "No certificate" at the start leaves the certificate
        // files out, "others" anywhere in it makes the credentials readable by others. An empty
        // text means the program is to start. Rewording a row therefore changes what is prepared
        // for it.
        QTest::addColumn<QString>("problem");
        QTest::newRow("runs") << QString();
        QTest::newRow("credentials readable by others") << QStringLiteral("The credentials file may be read by others: refused");
        QTest::newRow("no certificate") << QStringLiteral("No certificate in");
    }
    void programServesOverTls()
    {
        QFETCH(QString, problem);
        // Holds everything the program reads and writes, and is removed with its contents at the
        // end of the slot.
        QTemporaryDir data;
        QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("certs"))));
        if (!problem.startsWith(QLatin1String("No certificate"))) {
            for (const char *file : {"server.crt", "server.key"})
                QVERIFY(QFile::copy(QDir(DevServerThread::certificateFolder()).filePath(QLatin1String(file)),
                                    data.filePath(QStringLiteral("certs/") + QLatin1String(file))));
        }
        // One line of user name, colon and password. The process id makes the password differ from
        // run to run; the accepted login further down builds it by the same expression, and the
        // two must stay alike.
        const QString credentials = data.filePath(QStringLiteral("credentials"));
        {
            // The block closes the file, so its contents are written out before the permissions
            // change and the program reads it.
            QFile file(credentials);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kesklinn:s6na-" + QByteArray::number(QCoreApplication::applicationPid()) + "\n");
        }
        // A folder of the default mode: the program keeps it, and its store, to the owner.
        QVERIFY(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        // Readable and writable by the owner alone is the accepted state. The one row about others
        // adds a single read bit to it, so nothing else can be the reason for the refusal.
        QFile::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (problem.contains(QLatin1String("others")))
            permissions |= QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(credentials, permissions));

        // Declared after the folder, so when a check fails and the slot returns early, the process
        // is ended before its data folder is removed.
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a free port, so the test does not clash with a server
        // already running. The real number is read from the program's output.
        program.start(QStringLiteral(ZUVELO_SUPPLIER_PROGRAM),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path(),
                       QStringLiteral("--credentials"), credentials});
        QVERIFY(program.waitForStarted(20000));
        quint16 port = 0;
        QByteArray said;
        // The output may come in pieces, so it is collected and matched as a whole each time.
        // Without a match the captured text is empty and reads as port 0, which keeps the wait
        // going. The wait also ends when the program does, so the rows that expect a refusal need
        // not sit out the full minute.
        QVERIFY(LinkFixture::waitFor([&] {
            said += program.readAll();
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("listening on https://localhost:(\\d+)")).match(QString::fromUtf8(said));
            port = quint16(match.captured(1).toUInt());
            return port != 0 || program.state() != QProcess::Running;
        }, 60000));
        if (!problem.isEmpty()) {
            if (program.state() != QProcess::NotRunning)
                QVERIFY(program.waitForFinished(20000));
            // What was written between the last read and the exit is still in the pipe. It is
            // fetched before the message is looked for.
            said += program.readAll();
            QCOMPARE(program.exitCode(), 1);
            QVERIFY2(said.contains(problem.toUtf8()), said.constData());
            return;
        }
        QVERIFY2(port != 0, said.constData());

        QNetworkAccessManager network;
        // The list of authorities is replaced, not extended: only the practice authority counts
        // here, so a handshake that succeeds shows that the program presented the certificate from
        // its data folder.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(DevServerThread::caFile()));
        // Sends one relay request with the given password and returns the HTTP status, whether the
        // connection had a session cipher, and the network error. A reply that never finished has
        // no status attribute and reads as 0, which the checks of both calls reject.
        auto post = [&](const QByteArray &password) {
            QNetworkRequest request(QUrl(QStringLiteral("https://localhost:%1/relay").arg(port)));
            request.setSslConfiguration(tls);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            request.setRawHeader("Authorization", "Basic " + QByteArray("kesklinn:" + password).toBase64());
            QNetworkReply *reply = network.post(request, QByteArray(R"({"type":1,"action":0})"));
            LinkFixture::waitFor([reply] { return reply->isFinished(); }, 30000);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const bool encrypted = reply->sslConfiguration().sessionCipher().isNull() == false;
            const QNetworkReply::NetworkError error = reply->error();
            delete reply;
            return std::make_tuple(status, encrypted, error);
        };
        // A wrong password first. The answer has to be an HTTP 401 that came over an encrypted
        // connection, not a connection that failed.
        const auto [refusedStatus, refusedEncrypted, refusedError] = post("vale");
        QCOMPARE(refusedStatus, 401);
        QVERIFY(refusedEncrypted);
        Q_UNUSED(refusedError)
        const auto [status, encrypted, error] = post("s6na-" + QByteArray::number(QCoreApplication::applicationPid()));
        // Only the login is being tested. The relay may still find fault with the small request
        // itself, so any status from 200 to 499 other than 401 counts as let in.
        QVERIFY2(status != 401 && status >= 200 && status < 500, qPrintable(QString::number(status)));
        QVERIFY(encrypted);
        QVERIFY(error != QNetworkReply::SslHandshakeFailedError);
        // The program is stopped before its store is looked at, so the file is no longer being
        // written.
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        const QString store = data.filePath(QStringLiteral("supplier.sqlite"));
        // On Unix, QFile::permissions also reports flags for the current user next to those of
        // owner, group and others. The mask drops them, so the comparisons below see the nine
        // classic bits only.
        const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                                       | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // The folder was given read and search rights for group and others above. Only the owner's
        // three bits left over means the program itself narrowed them.
        QCOMPARE(QFile::permissions(data.path()) & all, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QFile::exists(store));
        QCOMPARE(QFile::permissions(store) & all, QFile::ReadOwner | QFile::WriteOwner);
    }

    void mariFillsAndSubmitsABasket()
    {
        Ordering o;
        QVERIFY(o.f.signedIn());
        // Built before the context and kept to the end: the material created by the submit is
        // expected in this object's materialModel().
        Model models;
        CitoContext context(2);
        QVERIFY(context.isEnabled());
        const Client client = resultOf(context.client());
        QCOMPARE(client.id(), 1001);
        QCOMPARE(client.name(), QStringLiteral("ORVI LAB"));
        QVERIFY(client.backOrdersAllowed());
        // Without the groups in the cache the submit further down could not sort the products into
        // materials and medicines.
        o.cacheGroups(context);
        QVERIFY(resultOf(context.productGroup(QStringLiteral("DE01"))).serviceGroups().size() == 1);
        const Product gloves = resultOf(context.product(1007));
        QCOMPARE(gloves.groupName(), QStringLiteral("Kindad"));
        QVERIFY(gloves.hasSpecialOffers());
        QCOMPARE(gloves.specialOffers().value(0).conditions(), QStringLiteral("Kolm pakki ühe hinnaga"));
        QCOMPARE(gloves.photos().size(), 3);
        QVERIFY(gloves.photos().first().startsWith(QStringLiteral("http://127.0.0.1:")));

        // Changes made through this model are waited for: setProductQuantity returns the service's
        // answer, so its ok() can be checked in the same line.
        CitoBasketItemsModel *basket = context.basketItemsModel();
        QSignalSpy headers(context.basketManager(), &CitoBasketManager::headerChanged);
        QVERIFY(basket->setProductQuantity(1001, 3).ok());
        QVERIFY(basket->setProductQuantity(1006, 2).ok());
        QCOMPARE(basket->rowCount(), 2);
        // More than the stock: refused with what is there and what is on back order.
        const BasketItemChangeResponse refused = basket->setProductQuantity(1002, 30);
        // The stock of 1002 is 12 and 30 were asked for. A refusal leaves the basket alone: it is
        // not filled up to 12, and the row count stays at 2.
        QVERIFY(!refused.ok());
        QCOMPARE(refused.availableQuantity(), 12);
        QCOMPARE(basket->rowCount(), 2);
        // The header is fetched apart from the lines and arrives later, hence the wait. The sum
        // below is 73.50 + 16.17 = 89.67 for the first line and 7.80 + 0.70 = 8.50 for the second,
        // together 98.17.
        QTRY_COMPARE(context.basketManager()->header().itemCount(), 2);
        // 3 x 24.50 + 22 % and 2 x 3.90 + 9 %.
        QCOMPARE(QString::number(double(context.basketManager()->header().totalSum()), 'f', 2), QStringLiteral("98.17"));

        // The spies are set up before the submit, because a signal sent while the answer is being
        // waited for would otherwise be missed.
        QSignalSpy documents(context.basketManager(), &CitoBasketManager::unsignedDocuments);
        QSignalSpy created(context.basketManager(), &CitoBasketManager::materialsCreated);
        const BasketSubmitResponse submitted = resultOf(context.basketManager()->submit(QStringLiteral("Tuua hommikul")));
        QVERIFY2(submitted.ok(), qPrintable(submitted.message()));
        QVERIFY(submitted.message().startsWith(QStringLiteral("Tellimus ")));
        // The submit's answer comes first; the emptied basket, the new materials and the list of
        // documents to sign follow on their own, so each is waited for.
        QTRY_COMPARE(basket->rowCount(), 0);
        QTRY_COMPARE(created.size(), 1);
        QTRY_COMPARE(documents.size(), 1);

        QTRY_COMPARE(o.mails().size(), 1);
        const Data::SMS mail = o.mails().first();
        QCOMPARE(QString::fromUtf8(mail.sendTo()), QStringLiteral("testtellimused@cito.example"));
        QCOMPARE(mail.subject(), QStringLiteral("Kliinik ORVI LAB kinnitas tellimuse Zuvelo keskkonnas"));
        QCOMPARE(mail.parameters().value(QStringLiteral("replyTo")).toString(), QStringLiteral("firma@demo.example"));
        // Pins the mail to the letter: the comment first, CRLF line ends, no break after the last
        // line. The lines do not follow the order in which the products were put into the basket,
        // where the composite came first.
        QCOMPARE(mail.text(), QStringLiteral("Kliendi kommentaar:\r\nTuua hommikul\r\n\r\nToode - Kogus\r\nIbuprofeen 400 mg N20 - 2\r\nKomposiit A2 4 g - 3"));

        // The filling's product becomes a clinic material; the medicine of an "MM" group does not.
        const Data::MaterialList made = o.materials();
        // Two products were ordered and one material appears. The next checks look for it in three
        // places: the server's list, the model in memory and the cache table.
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().code(), QByteArray("DE-1001"));
        QCOMPARE(made.first().workTypes(), (QSet<quint8>{3, 4}));
        QCOMPARE(models.materialModel()->materialByCode("DE-1001").description(), QStringLiteral("Komposiit A2 4 g"));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT description FROM Materials WHERE code = 'DE-1001'")).toString(),
                 QStringLiteral("Komposiit A2 4 g"));

        // The order with a medicine waits for a signature.
        const DocumentHeader order = resultOf(context.documentHeader(documents.first().first().toStringList().first()));
        // The signal unsignedDocuments carries a list of document ids as its first argument, and
        // the header fetched here is that of the first id.
        QVERIFY(order.pdfContent().startsWith("%PDF"));
        QVERIFY(!order.isSigned());
        QTRY_COMPARE(context.basketManager()->header().itemCount(), 0);
    }

    void catalogueRoundTrip()
    {
        Ordering o;
        QVERIFY(o.f.signedIn());
        // The catalogue is filled on the service's own thread and before the context asks for
        // anything, so no page is cut from a half-filled list. The 130 counts the whole catalogue,
        // the demo products included.
        o.supplier.run([&o] { o.supplier.service()->fillCatalogue(130); });
        CitoContext context(2);

        // The groups: the tree and the "MMKK" queue.
        CitoProductGroupsModel *groups = context.productGroupsModel();
        // fetchMore only starts the loading; isLoaded turns true when the answer has been taken
        // in.
        groups->fetchMore(QModelIndex());
        QTRY_VERIFY(groups->isLoaded());
        QCOMPARE(groups->subGroupIds(QStringLiteral("MMKK")), QStringList{QStringLiteral("MMKK01")});
        QStringList top;
        for (int row = 0; row < groups->rowCount(); ++row)
            top.append(groups->groupId(groups->index(row, 0)));
        QCOMPARE(top.size(), 4);
        QVERIFY(top.contains(QStringLiteral("DE")) && top.contains(QStringLiteral("MMHR")));

        // The whole catalogue in the service's pages, to its end.
        CitoProductsModel all(&context);
        // Checks the model's signals and indexes through every page that follows, and a broken
        // rule fails the test. It must be declared after the model it watches.
        QAbstractItemModelTester tester(&all, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Pages are fetched one at a time, each awaited before the next. With 130 products the
        // pages at 0 and 50 are full, the one at 100 brings the last 30, and canFetchMore then
        // ends the loop. The exact list of offsets checked below also shows that no page is asked
        // for twice.
        while (all.canFetchMore(QModelIndex()) || all.isLoading()) {
            all.fetchMore(QModelIndex());
            QTRY_VERIFY(!all.isLoading());
        }
        QCOMPARE(all.rowCount(), 130);
        QCOMPARE(f_requestsStarts(o), (QList<int>{0, 50, 100}));

        // A group with its stock filter, and the producer's order.
        CitoProductsModel fillings(&context);
        // The three filters work together. The text is given in lower case and as part of a name,
        // and still has to find the A2 and A3 composites and nothing else.
        fillings.setFilters({{CitoProductsModel::GroupFilter, QStringLiteral("DE01")}, {CitoProductsModel::GeneralFilter, QStringLiteral("komposiit a")},
                             {CitoProductsModel::InStockFilter, true}});
        fillings.fetchMore(QModelIndex());
        QTRY_VERIFY(!fillings.isLoading());
        QStringList names;
        for (int row = 0; row < fillings.rowCount(); ++row)
            names.append(fillings.index(row, 1).data().toString());
        QCOMPARE(names, (QStringList{QStringLiteral("Komposiit A2 4 g"), QStringLiteral("Komposiit A3 4 g")}));
        // The price column includes VAT: 24.50 + 22 % = 29.89.
        QCOMPARE(fillings.index(0, 5).data().toString(), QStringLiteral("29.89"));
        CitoProductsModel anaesthetics(&context);
        anaesthetics.setFilters({{CitoProductsModel::GroupFilter, QStringLiteral("DE0")}, {CitoProductsModel::NewFilter, true}});
        anaesthetics.fetchMore(QModelIndex());
        QTRY_VERIFY(!anaesthetics.isLoading());
        QVERIFY(anaesthetics.rowCount() > 1);
        for (int row = 0; row < anaesthetics.rowCount(); ++row)
            QVERIFY(anaesthetics.product(anaesthetics.index(row, 0)).isNew());
        // After a change of order the rows are asked for again, so the list is fetched anew before
        // it is read. Neighbours may be equal, as one producer can have several products.
        anaesthetics.sort(CitoProductsModel::ProducerColumn, Qt::DescendingOrder);
        anaesthetics.fetchMore(QModelIndex());
        QTRY_VERIFY(!anaesthetics.isLoading());
        for (int row = 1; row < anaesthetics.rowCount(); ++row)
            QVERIFY(anaesthetics.index(row - 1, 3).data().toString() >= anaesthetics.index(row, 3).data().toString());

        // The special offers, then the agreement's products.
        CitoProductsModel specials(&context);
        // No group is named here, so these requests would count in f_requestsStarts; that is why
        // it was called before.
        specials.setFilters({{CitoProductsModel::SpecialsFilter, true}});
        specials.fetchMore(QModelIndex());
        QTRY_COMPARE(specials.rowCount(), 3);
        QTRY_VERIFY(!specials.isLoading());
        // The order of the three offers is fixed by the service and is neither by rising nor by
        // falling id count alone: 1007 comes first, then 1006, then 1002.
        QCOMPARE(specials.index(0, 0).data().toLongLong(), qint64(1007));
        QCOMPARE(specials.index(1, 0).data().toLongLong(), qint64(1006));
        QCOMPARE(specials.index(2, 0).data().toLongLong(), qint64(1002));

        // A product's photos come over plain http from the service.
        const Product gloves = resultOf(context.product(1007));
        QNetworkAccessManager network;
        QNetworkReply *photo = network.get(QNetworkRequest(QUrl(gloves.photos().at(1))));
        QTRY_VERIFY(photo->isFinished());
        QImage picture;
        QVERIFY(picture.loadFromData(photo->readAll(), "PNG"));
        QCOMPARE(picture.size(), QSize(64, 64));
        delete photo;

        // An order's lines, and its products put into the basket again: what the stock lacks is offered for a back order.
        CitoPickOrderItemsModel lines(&context);
        // A document is chosen by its id before the first fetch, as the model has nothing to ask
        // for without one.
        lines.setDocumentId(QStringLiteral("1"));
        lines.fetchMore(QModelIndex());
        QTRY_VERIFY(lines.isLoaded());
        QCOMPARE(lines.rowCount(), 3);
        QCOMPARE(lines.index(0, CitoPickOrderItemsModel::NameColumn).data().toString(), QStringLiteral("Komposiit A2 4 g"));
        // Eight pieces at 29.89 with VAT: 8 x 29.89 = 239.12. The same eight come back as
        // quantityBasket when the order is put into the basket again.
        QCOMPARE(lines.index(0, CitoPickOrderItemsModel::TotalColumn).data().toString(), QStringLiteral("239.12"));
        // Sent as a plain request, not through the basket model. The answer has one result for
        // each of the order's three lines, telling how many went into the basket and how many
        // could be back ordered.
        Data::Request fill(Data::CitoBasketFromOrderType);
        fill.setParameter(QStringLiteral("orderId"), QStringLiteral("1"));
        const Data::CitoBasketImportResultList results = resultOf(context.send(fill)).data().value<Data::CitoBasketImportResultList>();
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.at(2).productName(), QStringLiteral("Klaasionomeer 15 g"));
        QCOMPARE(results.at(2).quantityBackOrder(), qint64(2));
        QCOMPARE(results.at(0).quantityBasket(), qint64(8));
        // The basket was filled behind the model's back, so it has to be told to load again. Two
        // rows, not three: the third product had nothing to put into the basket, only 2 to back
        // order.
        context.basketItemsModel()->reload();
        QTRY_COMPARE(context.basketItemsModel()->rowCount(), 2);

        // What was bought in the last months, filtered here.
        CitoProductsModel bought(&context);
        bought.setFilters({{CitoProductsModel::PeriodFilter, 3}, {CitoProductsModel::GeneralFilter, QStringLiteral("KOMPOSIIT")}});
        bought.fetchMore(QModelIndex());
        QTRY_VERIFY(!bought.isLoading());
        // The demo orders' composite (and any of the catalogue's own order); no other product.
        QVERIFY(bought.rowCount() >= 1);
        // Collected so that the two checks at the end can name a product which must be there and
        // one which must not. The text filter was given in capitals and has to match whatever the
        // case.
        QList<qint64> ids;
        for (int row = 0; row < bought.rowCount(); ++row) {
            QVERIFY(bought.index(row, 1).data().toString().toLower().contains(QStringLiteral("komposiit")));
            ids.append(bought.index(row, 0).data().toLongLong());
        }
        QVERIFY(ids.contains(1001));
        QVERIFY(!ids.contains(1002));
    }

    // The working tabs over the stand-in's demo data, looked at as pictures.
    // The footer's regular price is the header's discount plus its total: both count VAT, as the
    // lines' sums and "hind teile" do (22 % on 1001 and 1007, 9 % on 1006).
    void basketFooterCountsVatInDiscountAndTotal_data()
    {
        QTest::addColumn<FooterLines>("lines");
        QTest::addColumn<QString>("regular");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("total");
        // 2 x 3.90 = 7.80, plus 9 % is 8.502, shown as 8.50. Without a discount the regular price
        // and the total are the same.
        QTest::newRow("no discount") << FooterLines{{1006, 2}} << QStringLiteral("8.50") << QStringLiteral("0.00") << QStringLiteral("8.50");
        // 3 x 24.50 at 10 % off: 73.50 + 16.17 VAT; at the regular 81.67 + 17.97 VAT.
        QTest::newRow("one line 10 % off") << FooterLines{{1001, 3}} << QStringLiteral("99.64") << QStringLiteral("9.97") << QStringLiteral("89.67");
        // The sums of the lines add up: regular 99.64 + 20.67 + 8.50 = 128.81, discount 9.97 +
        // 3.10 + 0.00 = 13.07, total 89.67 + 17.57 + 8.50 = 115.74. The middle numbers are those
        // of 1007.
        QTest::newRow("two discounts and none")
            << FooterLines{{1001, 3}, {1007, 2}, {1006, 2}} << QStringLiteral("128.81") << QStringLiteral("13.07") << QStringLiteral("115.74");
    }
    void basketFooterCountsVatInDiscountAndTotal()
    {
        QFETCH(FooterLines, lines);
        QFETCH(QString, regular);
        QFETCH(QString, discount);
        QFETCH(QString, total);
        Ordering o;
        QVERIFY(o.f.signedIn());
        CitoContext context(2);
        QVERIFY(resultOf(context.client()).id() == 1001);
        // Built before the basket is filled, so the footer read at the end was written in answer
        // to the header's changes and not at construction.
        MaterialsOrderBasketTabWidget basket(&context);
        for (const auto &line : lines)
            QVERIFY(context.basketItemsModel()->setProductQuantity(line.first, line.second).ok());
        // itemCount counts lines and not pieces: three of product 1001 make 1.
        QTRY_COMPARE(context.basketManager()->header().itemCount(), lines.size());
        const Data::Cito::BasketHeader header = context.basketManager()->header();
        QCOMPARE(QString::number(double(header.discountSum()), 'f', 2), discount);
        QCOMPARE(QString::number(double(header.totalSum()), 'f', 2), total);
        // The header gives the discount and the total, and the footer shows the regular price as
        // their sum, for example 9.97 + 89.67 = 99.64. A discount counted without VAT would show
        // up here as a wrong regular price.
        const QString footer = basket.findChild<QLabel *>(QStringLiteral("priceline"))->text();
        for (const QString &part : {QStringLiteral("tavahind: <b>%1</b>").arg(regular), QStringLiteral("soodustus: <b>%1</b>").arg(discount),
                                    QStringLiteral("hind teile: <b>%1</b>").arg(total)})
            QVERIFY2(footer.contains(part), qPrintable(footer));
    }

    void tabsShowTheDemoData()
    {
        Ordering o;
        QVERIFY(o.f.signedIn());
        CitoContext context(2);
        QVERIFY(resultOf(context.client()).id() == 1001);
        // The request needs two parameters, so a lambda that is called on the spot builds it
        // within the expression.
        const DocumentHeaderList orders = resultOf(context.request<DocumentHeaderList>([] {
            Data::Request request(Data::CitoPickOrderHeaderListType);
            request.setParameter(QStringLiteral("from"), QDate::currentDate().addMonths(-2));
            request.setParameter(QStringLiteral("to"), QDate::currentDate());
            return request;
        }()));
        QVERIFY(!orders.isEmpty());
        // The document tab is given only an id further down; the header it shows with it comes
        // from this cache.
        context.cacheDocumentHeaderList(orders);

        // Declared after the context, so the window and the tabs it owns through addTab are
        // destroyed first, while the context they use still exists.
        QTabWidget window;
        auto *catalogue = new MaterialsOrderProductsTabWidget(&context);
        auto *basket = new MaterialsOrderBasketTabWidget(&context);
        auto *details = new MaterialsOrderDetailsTabWidget;
        window.addTab(catalogue, QStringLiteral("Tooted"));
        window.addTab(basket, QStringLiteral("Ostukorv"));
        window.addTab(details, QStringLiteral("Dokument %1").arg(orders.first().number()));
        // The context has to be set before showDocument, which loads the lines through it.
        details->setContext(&context);
        details->showDocument(orders.first().id());
        window.resize(1376, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(context.basketItemsModel()->setProductQuantity(1007, 3).ok());
        QVERIFY(context.basketItemsModel()->setProductQuantity(1001, 2).ok());

        // The catalogue: the protective group holds the gloves' special offer, in light blue.
        QTRY_VERIFY(catalogue->groupsModel()->rowCount() > 0);
        auto *groups = catalogue->findChild<QTreeView *>(QStringLiteral("groups"));
        // Stays invalid if the group is missing. Its text is then empty and the comparison below
        // fails, instead of a wrong row being selected.
        QModelIndex protective;
        for (int row = 0; row < catalogue->groupsModel()->rowCount(); ++row) {
            if (catalogue->groupsModel()->groupId(catalogue->groupsModel()->index(row, 0)) == QLatin1String("MMKK"))
                protective = catalogue->groupsModel()->index(row, 0);
        }
        // The group's name comes with a count in brackets, here 1 for the gloves, which may arrive
        // after the rows themselves.
        QTRY_COMPARE(protective.data().toString(), QStringLiteral("KAITSEVAHENDID (1)"));
        // Selecting the group is what makes the product list load, just as a click would.
        groups->selectionModel()->select(protective, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTRY_COMPARE(catalogue->productsModel()->rowCount(), 1);
        QTRY_VERIFY(!catalogue->productsModel()->isLoading());
        auto *products = catalogue->findChild<QTableView *>(QStringLiteral("products"));
        QApplication::processEvents();
        QImage picture = catalogue->grab().toImage();
        // visualRect is given in the coordinates of the table's viewport, while the picture shows
        // the whole tab, so the rectangle is moved over. Reading pixels at widget positions holds
        // as long as one widget pixel is one picture pixel.
        const QRect producer = products->visualRect(catalogue->productsModel()->index(0, CitoProductsModel::CodeColumn))
                                   .translated(products->viewport()->mapTo(catalogue, QPoint()));
        // Counts light blue pixels along one line near the bottom of the cell, where little text
        // gets in the way. Red may be 134 to 212 and green 177 to 255, with blue above 200; white
        // fails on its red of 255. A third of the width is enough, so letters and a shade of the
        // style do no harm.
        int blue = 0;
        for (int x = producer.left(); x < producer.right(); ++x) {
            const QColor c = picture.pixelColor(x, producer.bottom() - 1);
            blue += qAbs(c.red() - 0xAD) < 40 && qAbs(c.green() - 0xD8) < 40 && c.blue() > 200 ? 1 : 0;
        }
        QVERIFY2(blue > producer.width() / 3, "the special offer's row is light blue");
        // Selecting a row lets the side panel load that product, so its id is waited for before
        // the panel is looked at.
        products->selectRow(0);
        auto *panel = catalogue->findChild<CitoProductDetailsWidget *>(QStringLiteral("productDetails"));
        QTRY_COMPARE(panel->product().id(), qint64(1007));
        QVERIFY(panel->isVisible());
        QApplication::processEvents();
        picture = catalogue->grab().toImage();
        picture.save(QDir::temp().filePath(QStringLiteral("ordering-catalogue.png")));
        // The side bar's facts stand one under the other, none drawn over the next.
        auto *expiry = panel->findChild<QLabel *>(QStringLiteral("expirationDate"));
        auto *barcode = panel->findChild<QLabel *>(QStringLiteral("scancode"));
        QTRY_VERIFY(expiry->geometry().bottom() < barcode->geometry().top());
        // A label squeezed below its size hint would cut its own text even though it overlaps no
        // other.
        QTRY_VERIFY(expiry->height() >= expiry->sizeHint().height());

        // The basket: two lines and the totals.
        window.setCurrentIndex(1);
        // Products 1007 and 1001 were put into the basket while the catalogue tab was in front;
        // the basket tab has to know them without a reload.
        QTRY_COMPARE(basket->proxy()->rowCount(), 2);
        QTRY_VERIFY(basket->findChild<QPushButton *>(QStringLiteral("confirmButton"))->isEnabled());
        QApplication::processEvents();
        picture = basket->grab().toImage();
        picture.save(QDir::temp().filePath(QStringLiteral("ordering-basket.png")));
        auto *priceline = basket->findChild<QLabel *>(QStringLiteral("priceline"));
        QVERIFY(priceline->text().contains(QStringLiteral("hind teile: <b>")));
        // A label can hold the right text and still not show it. So the dark pixels within its
        // rectangle are counted, and more than 40 of them mean that something was really drawn
        // there.
        int dark = 0;
        const QRect line = priceline->geometry();
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x)
                dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
        QVERIFY2(dark > 40, "the totals are written");

        // The document: its lines and the header panel.
        window.setCurrentIndex(2);
        // The lines load on their own after showDocument, while the number in the header panel
        // comes from the order cached above.
        QTRY_VERIFY(details->model()->isLoaded());
        QVERIFY(details->model()->rowCount() > 0);
        QApplication::processEvents();
        picture = details->grab().toImage();
        picture.save(QDir::temp().filePath(QStringLiteral("ordering-details.png")));
        auto *number = details->findChild<QLabel *>(QStringLiteral("number"));
        QCOMPARE(number->text(), orders.first().number());
        QVERIFY(number->isVisible());
    }

    void backOrdersRoundTrip()
    {
        Ordering o;
        QVERIFY(o.f.signedIn());
        CitoContext context(2);
        // One signal is expected for each product added, hence the 2 below.
        QSignalSpy changed(context.backOrderManager(), &CitoBackOrderManager::productQuantityChanged);
        QVERIFY(resultOf(context.backOrderManager()->addBackOrder(1003, 5)).ok());
        QVERIFY(resultOf(context.backOrderManager()->addBackOrder(1002, 20)).ok());
        QTRY_COMPARE(changed.size(), 2);
        Data::Request list(Data::CitoBackOrderItemListType);
        BackOrderItemList items = resultOf(context.request<BackOrderItemList>(list));
        QCOMPARE(items.size(), 2);
        // Moves what the stock allows from the back orders into the basket, and answers with one
        // message for each of the two products.
        const BasketOrderFillResponse filled = resultOf(context.backOrderManager()->fillBasket());
        QVERIFY(filled.ok());
        // 12 of 20 went into the basket, nothing of the product without stock.
        QCOMPARE(filled.messages().size(), 2);
        // The filling happened at the service, so the basket model loads again before it is asked.
        context.basketItemsModel()->reload();
        QTRY_COMPARE(context.basketItemsModel()->productQuantity(1002), 12);
        // With 1003 gone only 1002 is left, with what the stock could not cover: 20 - 12 = 8.
        QVERIFY(resultOf(context.backOrderManager()->removeBackOrder(1003)).ok());
        items = resultOf(context.request<BackOrderItemList>(list));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().quantity(), 8);

        // Tartu's account takes no back orders.
        CitoContext tartu(3);
        // The context is enabled by its client id; the refusal comes from the service as an
        // ordinary answer with ok() false, not as a failed request.
        QVERIFY(tartu.isEnabled());
        const Data::Cito::Response refused = resultOf(tartu.backOrderManager()->addBackOrder(1003, 1));
        QVERIFY(!refused.ok());
        QCOMPARE(refused.message(), QStringLiteral("Järeltellimused ei ole kliendile lubatud"));
    }

    // The orders of a period come with their invoices' numbers and links; the medicine order is to be signed.
    void ordersWithInvoicesRoundTrip()
    {
        Ordering o;
        QVERIFY(o.f.signedIn());
        CitoContext context(2);
        // The new order is made today and the period set below ends today, so it falls within the
        // list.
        QVERIFY(context.basketItemsModel()->setProductQuantity(1007, 2).ok());
        QVERIFY(resultOf(context.basketManager()->submit(QString())).ok());
        CitoPickOrdersModel model(&context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPeriod(QDate::currentDate().addDays(-40), QDate::currentDate());
        model.fetchMore(QModelIndex());
        // The model tester may fetch too; the invoices are asked at least once, and the period ends loaded.
        QTRY_VERIFY_WITH_TIMEOUT(!model.canFetchMore(QModelIndex()) && !o.f.requests(Data::CitoInvoiceHeaderListType).isEmpty()
                                     && model.rowCount() == 4
                                     && !model.index(3, 0).data(Qt::UserRole).value<DocumentHeader>().matchedInvoiceNumber().isEmpty(),
                                 15000);
        int toSign = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            // Column 7 holds the state as text and column 8 the badges. An order waiting for a
            // signature is told by its text and has two badges, the second leading to the signing
            // page. The others are checked further down.
            const BadgeList badges = model.index(row, 8).data(Badge::BadgeListRole).value<BadgeList>();
            const QString state = model.index(row, 7).data().toString();
            if (state == QStringLiteral("allkirjasta")) {
                ++toSign;
                QCOMPARE(badges.size(), 2);
                QCOMPARE(badges.at(1).url().host(), QStringLiteral("sign.cito.zuvelo"));
                continue;
            }
            // invoiceNumber comes with the order, matchedInvoiceNumber is filled in once the
            // invoices have been loaded and paired with it. The state and the badge rest on both
            // being the same.
            const DocumentHeader header = model.index(row, 0).data(Qt::UserRole).value<DocumentHeader>();
            QCOMPARE(state, QStringLiteral("arve %1").arg(header.invoiceNumber()));
            QCOMPARE(header.matchedInvoiceNumber(), header.invoiceNumber());
            QCOMPARE(badges.size(), 1);
            QCOMPARE(badges.first().text(), QStringLiteral("Ava arve PDF kujul"));
            // The link names the service's own port, which is chosen at run time, so the expected
            // address is put together here.
            QCOMPARE(badges.first().url(), QUrl(QStringLiteral("https://localhost:%1/invoices/%2.pdf").arg(o.supplier.port()).arg(header.invoiceNumber())));
        }
        QCOMPARE(toSign, 1);

        // The back orders of the last year, through the model the tab shows.
        QSignalSpy raised(context.backOrderManager(), &CitoBackOrderManager::productQuantityChanged);
        // Product 1003 has no stock, so the back order stays open and its row ends in "pole laos".
        QVERIFY(resultOf(context.backOrderManager()->addBackOrder(1003, 5)).ok());
        QTRY_COMPARE(raised.size(), 1);
        CitoBackOrderItemsModel backOrders(&context);
        backOrders.setPeriod(QDate::currentDate().addYears(-1), QDate::currentDate());
        // Set up before the fetch that is to send the signal. The count it carries is 1, the
        // single back order made above.
        QSignalSpy counted(context.backOrderManager(), &CitoBackOrderManager::ordersCountChanged);
        backOrders.fetchMore(QModelIndex());
        QTRY_COMPARE(counted.size(), 1);
        QCOMPARE(counted.first().first().toInt(), 1);
        QCOMPARE(backOrders.index(0, 8).data().toString(), QStringLiteral("pole laos"));
    }

    // A material added, renamed, checked for a visit type and removed at one workstation reaches the
    // other's list, once per change, and never comes back to the one that changed it.
    // The materials window against both stand-ins: the code centre's bindings, the minimum
    // order, an order confirmed and its medicine signed from the one-document prompt, and a
    // second workstation seen on the ordering page.
    void materialsWindowEndToEnd()
    {
        Ordering o;
        QVERIFY(o.f.signedIn());
        // Has to come before the window is built, because opening it already synchronises the
        // codes and asks for the minimum order.
        o.serveMaterialsWindow();
        Model models;
        // Collects the message boxes so that they can be compared; a real box would wait for a
        // click.
        RecordingNotifier notifier;
        QWidget mainWindow;
        mainWindow.resize(1000, 700);
        MaterialsDialog window(&mainWindow);
        window.show();
        CitoContext *context = window.context();
        QVERIFY(context && context->clinicId() == 2);
        // The demo binds two of the firm's materials at the clinic's first synchronisation.
        QTRY_COMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Järgnevad materjalid seoti koodikeskusega:\n\n\tKomposiit\n\tKindad"));
        // The sum was put back to 0 in serveMaterialsWindow, so 25.0 can only come from this
        // window's own request.
        QTRY_COMPARE(CitoSettings::instance()->minimumOrderSum(), 25.0);
        // The materials page chooses the first supplier group and lists its products.
        window.findChild<QAction *>(QStringLiteral("actionMaterials"))->trigger();
        auto *groups = window.materialsPage()->findChild<QComboBox *>(QStringLiteral("productGroup"));
        QTRY_COMPARE(groups->currentText(), QStringLiteral("Dentaalmaterjalid"));
        auto *products = window.materialsPage()->findChild<QListView *>(QStringLiteral("products"));
        // Reads the names from the list's model at each call, so that the wait below sees rows
        // that arrive later.
        auto names = [products] {
            QStringList shown;
            for (int row = 0; row < products->model()->rowCount(); ++row)
                shown << products->model()->index(row, 1).data().toString();
            return shown;
        };
        QTRY_VERIFY(names().contains(QStringLiteral("Komposiit A2 4 g")));
        // The medicine belongs to another group. Checked after the composite has arrived, since an
        // empty list would pass as well.
        QVERIFY(!names().contains(QStringLiteral("Ibuprofeen 400 mg N20")));
        window.findChild<QAction *>(QStringLiteral("actionOrder"))->trigger();

        // The window's own context gets the groups, as it is the one that submits.
        o.cacheGroups(*context);
        // Confirmed: the new materials are announced and the one medicine order asks to be signed.
        QVERIFY(context->basketItemsModel()->setProductQuantity(1001, 3).ok());
        QVERIFY(context->basketItemsModel()->setProductQuantity(1006, 2).ok());
        bool prompted = false;
        QSignalSpy created(context->basketManager(), &CitoBasketManager::materialsCreated);
        // Made ahead of the submit. The method waits on the link, and called from the timer it
        // would do so inside the prompt's own event loop.
        QByteArray container = o.container();
        QVERIFY(!container.isEmpty());
        // The prompt runs modally below the test: answered from a timer, and closed if it hangs.
        QElapsedTimer since;
        // Declared after the container and the clock its lambda refers to, so it is destroyed, and
        // stops firing, before they are.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<CitoSignDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Runs at each tick while the prompt is open, but the container is handed in at the
            // first one only. Later ticks just watch the clock, which is started there and read
            // nowhere before, and dismiss a prompt still open after 15 s, so the test fails
            // instead of hanging.
            if (!prompted) {
                prompted = true;
                since.start();
                dialog->submit(container);
            } else if (since.elapsed() > 15000) {
                dialog->reject();
            }
        });
        poll.start(20);
        const BasketSubmitResponse submitted = resultOf(context->basketManager()->submit(QStringLiteral("Tuua hommikul")));
        QVERIFY2(submitted.ok(), qPrintable(submitted.message()));
        QTRY_VERIFY_WITH_TIMEOUT(prompted, 10000);
        // Gathers the texts of all toasts that exist at this moment; called again by each wait,
        // because the two toasts come at different times.
        auto toasts = [&window] {
            QStringList texts;
            for (ToastWidget *toast : window.findChildren<ToastWidget *>())
                for (QLabel *label : toast->findChildren<QLabel *>())
                    texts << label->text();
            return texts;
        };
        QTRY_VERIFY(toasts().contains(QStringLiteral("Uued materjalid lisati automaatselt kliiniku nimekirja")));
        QTRY_VERIFY(toasts().contains(QStringLiteral("Tellimus allkirjastatud!")));
        QTRY_COMPARE(o.mails().size(), 1);
        QCOMPARE(models.materialModel()->materialByCode("DE-1001").description(), QStringLiteral("Komposiit A2 4 g"));
        // Both ends of the period are today, which leaves out the older demo orders: exactly one
        // order is expected, the one just submitted.
        Data::Request today(Data::CitoPickOrderHeaderListType);
        today.setParameter(QStringLiteral("from"), QDate::currentDate());
        today.setParameter(QStringLiteral("to"), QDate::currentDate());
        const DocumentHeaderList orders = resultOf(context->request<DocumentHeaderList>(today));
        QCOMPARE(orders.size(), 1);
        QVERIFY(orders.first().isSigned());

        // Another workstation opens the ordering page of the clinic while this one has it open.
        MaterialsOrderWidget *page = window.orderPage();
        // Counted first, so the wait below looks for a ping beyond those already sent. The server
        // has then seen this workstation before the second one opens the page.
        const int pings = o.f.requests(Data::CitoPingType).size();
        page->ping();
        QVERIFY(o.f.waitForRequests(Data::CitoPingType, pings + 1));
        o.f.link.addUser(7, QStringLiteral("tiina"), QStringLiteral("zuvelo"));
        // A second workstation in the same process: a host and a socket of its own with the same
        // server settings. The host is declared first, as the socket holds a pointer to it.
        FakeHost otherHost;
        otherHost.settings = o.f.link.host.settings;
        Socket other(&otherHost);
        other.start();
        QVERIFY(LinkFixture::waitFor([&] { return other.linkState() == Socket::Connected; }));
        other.loginWithPassword(QStringLiteral("tiina"), QStringLiteral("zuvelo"));
        // The user reaches the host through its event queue, after the link says it is signed in;
        // a pong that came at once would otherwise count tiina among the others.
        QVERIFY(LinkFixture::waitFor([&] { return other.isAuthorized() && otherHost.user().id() == 7; }));
        {
            // While tiina's socket is the program's latest, a context made here goes through her
            // link. She sees one viewer, mari. The block ends the page, so she sends no more pings
            // after it.
            CitoContext theirs(2);
            MaterialsOrderWidget theirPage;
            theirPage.setContext(&theirs);
            theirPage.show();
            QTRY_COMPARE(theirPage.viewers().size(), 1);
        }
        // Puts mari's link back as the program's. Without it the page's next ping would go out
        // under tiina's name and the viewers would be counted from her side.
        Socket::makeInstance(o.f.link.socket.get());
        page->ping();
        QTRY_COMPARE(page->viewers().size(), 1);
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("statusLine"))->text().contains(QStringLiteral("Vaade avatud veel 1 kasutajal")));
        // A workstation that stopped asking is forgotten after 15 s.
        o.f.link.server->run([](DevServer &server, Store &) {
            // Moves the server's clock 16 s ahead instead of waiting. Tiina's last ping is then
            // older than 15 s, while the ping sent next is stamped with the new time and keeps
            // mari current.
            server.setClock([] { return QDateTime::currentDateTime().addSecs(16); });
        });
        page->ping();
        QTRY_VERIFY(page->viewers().isEmpty());
        // Gives the server the real time again, so nothing that still runs here works with the
        // shifted one.
        o.f.link.server->run([](DevServer &server, Store &) { server.setClock([] { return QDateTime::currentDateTime(); }); });
    }

    // The materials window opened over a session window that fills the screen, a product chosen:
    // the product panel beside the catalogue leaves the window's least size within the screen,
    // its frame (the window manager's border and title bar) counted, and the window as laid out
    // there too, the panel's photo buttons inside it.
    void materialsWindowFitsTheScreenWithTheProductPanel_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366 x 768") << QSize(1366, 768);
        QTest::newRow("1600 x 1000") << QSize(1600, 1000);
    }
    void materialsWindowFitsTheScreenWithTheProductPanel()
    {
        // The frame is taken off before comparing: a screen of 1366 x 768 leaves 1350 x 728, one
        // of 1600 x 1000 leaves 1584 x 960.
        QFETCH(QSize, screen);
        // openbox's frame: a border on each side and the title bar above.
        const QSize room = screen - QSize(2 * 8, 40);
        Ordering o;
        QVERIFY(o.f.signedIn());
        o.serveMaterialsWindow();
        Model models;
        RecordingNotifier notifier;
        const LayoutCheck::DesktopFont desktop;
        QWidget mainWindow;
        // The session window fills the whole screen, and the dialog opens over it as its child.
        mainWindow.resize(screen);
        MaterialsDialog window(&mainWindow);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The supplier's minimum order stands in the tool bar, as a user sees it.
        QTRY_COMPARE(CitoSettings::instance()->minimumOrderSum(), 25.0);
        auto *catalogue = window.orderPage()->findChild<MaterialsOrderProductsTabWidget *>();
        QVERIFY(catalogue);
        QTRY_VERIFY(catalogue->productsModel()->rowCount() > 0);
        QTRY_VERIFY(!catalogue->productsModel()->isLoading());
        auto *products = catalogue->findChild<QTableView *>(QStringLiteral("products"));
        products->selectRow(0);
        auto *panel = catalogue->findChild<CitoProductDetailsWidget *>(QStringLiteral("productDetails"));
        // Whatever product stands first is taken from the row itself, so the test does not depend
        // on the order of the catalogue.
        const qint64 chosen = catalogue->productsModel()->index(0, CitoProductsModel::IdColumn).data(Qt::EditRole).toLongLong();
        QTRY_COMPARE(panel->product().id(), chosen);
        QVERIFY(panel->isVisible());
        auto *next = panel->findChild<QWidget *>(QStringLiteral("nextButton"));
        // The photo buttons are part of the panel's width. A product without photos would leave
        // them hidden and make the measurement below too kind.
        QVERIFY2(next->isVisible(), "the chosen product has photos to step through");
        // A combo box keeps the least width it took before its choices came, until a change of
        // style drops it: the program's style reaches its widgets after they are built.
        for (QWidget *part : window.findChildren<QWidget *>()) {
            // The event is made on the stack, which sendEvent allows as it delivers at once and
            // does not take ownership.
            QEvent change(QEvent::StyleChange);
            QCoreApplication::sendEvent(part, &change);
        }
        // The panel's widening reaches the window one layout after another.
        for (int level = 0; level < 16; ++level)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        // A fixed minimum size may be larger than the layout's hint, or the other way round.
        // expandedTo takes the larger of the two for width and height separately, which is the
        // smallest size the window can really have.
        const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
        QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
                 qPrintable(QStringLiteral("the window needs %1 x %2, the screen has room for %3 x %4")
                                .arg(least.width()).arg(least.height()).arg(room.width()).arg(room.height())));
        // The least size fitting is not enough: the window may have been laid out wider than it
        // needs, so its present width is checked too.
        QVERIFY2(window.width() <= room.width(), qPrintable(QStringLiteral("the window is %1 wide").arg(window.width())));
        // Nothing a user needs is pushed out of the window or cut by its pane: the photo buttons,
        // the panel's close button, the catalogue's filters and its note on prices.
        for (const char *name : {"nextButton", "prevButton", "closeButton", "showDiscountProducts", "showPeriod", "label_2", "clearFilter"}) {
            // A widget that is missing fails with its name. The text from cutOff is empty when the
            // widget is shown whole, and otherwise becomes the failure message.
            auto *part = catalogue->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(part, name);
            const QString cut = LayoutCheck::cutOff(part);
            QVERIFY2(cut.isEmpty(), qPrintable(cut));
        }
        auto *note = catalogue->findChild<QLabel *>(QStringLiteral("label_2"));
        QCOMPARE(note->text(), QStringLiteral("Toote hind sisaldab soodustust ning käibemaksu"));
    }

    // The code centre binds a clinic's materials once: the synchronisation of every later opening,
    // after a restart of the stand-in too, names none, so the window's box comes the first time only.
    void theCodeCentreBindingIsAnnouncedOnce()
    {
        // Keeps the server's store between the two starts. It is declared before the link, so the
        // server is gone before the folder is removed.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        LinkFixture link;
        // Starts a practice server on the same store file and installs its handlers; it is called
        // twice, and the second call is the restart. The new server may listen on another port, so
        // the setting is written each time and the link finds it when it connects again.
        const auto start = [&] {
            link.server = std::make_unique<DevServerThread>(QStringLiteral("server"), folder.filePath(QStringLiteral("devserver.sqlite")));
            link.server->run([](DevServer &server, Store &store) {
                Data::User mari;
                mari.setId(2);
                mari.setUserName(QStringLiteral("mari"));
                mari.setLevel(Data::User::DoctorLevel);
                store.addUser(mari, QStringLiteral("zuvelo"));
                installXtee(server);
                installSigning(server);
                installSupplier(server);
                installMaterialsWindow(server);
            });
            link.host.settings.insert(QStringLiteral("Server/port"), link.server->port());
        };
        start();
        // A keep-alive of a second: after the restart the link is back at the next tick.
        QVERIFY(link.connect(1));
        link.socket->loginWithPassword(QStringLiteral("mari"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }));
        // A failed request returns a list with "no answer" in it. An empty list is the expected
        // result of a later synchronisation, so a failure must not look like one.
        const auto synchronise = [&](int clinic) {
            Data::Request request(Data::CitoSyncCodesType);
            request.setParameter(QStringLiteral("ctx[clinic_id]"), clinic);
            const Data::Response answer = link.socket->send(request, 10000).waitForResult(12000, Data::Response());
            return answer.status() == Data::StatusSuccess ? answer.parameter(QStringLiteral("assignedMaterials")).toStringList()
                                                           : QStringList{QStringLiteral("no answer")};
        };
        const QStringList first = synchronise(2);
        // The two materials bound for clinic 2 at its first synchronisation. The second call for
        // the same clinic then names none.
        QCOMPARE(first.size(), 2);
        QCOMPARE(synchronise(2), QStringList());
        // Another clinic's materials are its own binding.
        QCOMPARE(synchronise(3), first);

        // The old server is ended before the new one opens the same store. The link also has to
        // notice the loss first, or the wait after the restart could pass at once on the old
        // connection.
        link.server.reset();
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->linkState() != Socket::Connected; }));
        start();
        // No password is given again here: the socket signs in by itself once it is back.
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->linkState() == Socket::Connected && link.socket->isAuthorized(); }));
        // Both clinics were bound before the restart, so both get empty lists, which shows that
        // the bindings are read from the store and not from memory.
        QCOMPARE(synchronise(2), QStringList());
        QCOMPARE(synchronise(3), QStringList());
    }

    void materialChangesReachTheOtherWorkstation()
    {
        Ordering o;
        QVERIFY(o.f.signedIn());
        // A second user with a link of her own. The server has two workstations to tell apart, and
        // a change made at one is to be sent on to the other.
        o.f.link.addUser(7, QStringLiteral("tiina"), QStringLiteral("zuvelo"));
        FakeHost otherHost;
        otherHost.settings = o.f.link.host.settings;
        Socket other(&otherHost);
        other.start();
        QVERIFY(LinkFixture::waitFor([&] { return other.linkState() == Socket::Connected; }));
        other.loginWithPassword(QStringLiteral("tiina"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([&] { return other.isAuthorized(); }));
        // Recording starts after both logins, so the messages counted later are those of the
        // material changes.
        o.f.link.server->run([](DevServer &server, Store &) { server.setRecording(true); });
        // The link made last is the program's: tiina's workstation changes, mari's receives.
        QCOMPARE(Socket::instance(), &other);
        // Mari's host, where the materials pushed by the server pile up in the order they come.
        FakeHost &receiver = o.f.link.host;

        MaterialModel mine;
        MaterialModel theirs;
        QAbstractItemModelTester mineTester(&mine, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester theirsTester(&theirs, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The visit type columns follow this list. Type 3 is second and stands in column 7, type 4
        // is third and stands in column 8; the checks below rely on that.
        QCOMPARE(mine.visitTypes(), (QVector<quint8>{1, 3, 4, 6}));
        int applied = 0;
        // The other workstation's link hands every pushed material to its list.
        auto follow = [&](int count) {
            // The count is a running total since the start, not the number of new ones. follow(2)
            // waits for the second material and applies only that one, because applied remembers
            // how far the list has been worked through. If it does not come in time, nothing is
            // applied.
            if (!LinkFixture::waitFor([&] { return receiver.materials.size() >= count; }))
                return false;
            while (applied < receiver.materials.size())
                theirs.applyFromServer(receiver.materials.at(applied++));
            return true;
        };
        auto pushes = [&] {
            int count = 0;
            // Counts the recorded messages that are responses of the material list type; requests
            // are passed over. The type is checked before the value is turned into a Response.
            o.f.link.server->run([&](DevServer &server, Store &) {
                for (const QVariant &value : server.received())
                    count += value.userType() == Data::ResponseMetaTypeId && Data::Response(value).type() == Data::MaterialListType ? 1 : 0;
            });
            return count;
        };

        Data::Material material;
        material.setCode("KL-1");
        material.setDescription(QStringLiteral("Kummikindad"));
        material.setWorkTypes({3});
        const Data::Material added = resultOf(mine.setMaterial(material));
        // The new material was sent without an id. The one in the answer is the server's, and the
        // rename below needs it.
        QVERIFY(added.id() != 0);
        QCOMPARE(mine.rowCount(), 1);
        QVERIFY(follow(1));
        QCOMPARE(theirs.rowCount(), 1);
        QCOMPARE(theirs.index(0, MaterialModel::NameColumn).data().toString(), QStringLiteral("Kummikindad"));
        QCOMPARE(theirs.index(0, 7).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The add is not among the messages counted here. That is why the four changes of this
        // test end with 3: the rename, the visit type and the removal.
        QCOMPARE(pushes(), 0);

        // A copy that keeps its id, so the change lands on the same material and both lists stay
        // at one row.
        Data::Material renamed = added;
        renamed.setDescription(QStringLiteral("Nitriilkindad"));
        QCOMPARE(resultOf(mine.setMaterial(renamed)).id(), added.id());
        QVERIFY(follow(2));
        QCOMPARE(theirs.rowCount(), 1);
        QCOMPARE(theirs.index(0, MaterialModel::NameColumn).data().toString(), QStringLiteral("Nitriilkindad"));
        QCOMPARE(o.materials().last().description(), QStringLiteral("Nitriilkindad"));

        // Checking a box is a change like the others: it goes to the server and on to the other
        // list, where type 4 joins type 3.
        QVERIFY(mine.setData(mine.index(0, 8), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(follow(3));
        QCOMPARE(theirs.index(0, 8).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(theirs.material(theirs.index(0, 0)).workTypes(), (QSet<quint8>{3, 4}));

        QVERIFY(mine.removeMaterial(mine.material(mine.index(0, 0))));
        QCOMPARE(mine.rowCount(), 0);
        // A removal arrives as a material marked deleted, and applying it takes the row out of the
        // other list.
        QVERIFY(follow(4));
        QVERIFY(receiver.materials.last().deleted());
        QCOMPARE(theirs.rowCount(), 0);
        QVERIFY(o.materials().isEmpty());
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM Materials_byVisitType WHERE code = 'KL-1'")).toInt(), 0);
        // One push per change, none of them echoed back to the sender or re-sent by the receiver.
        QCOMPARE(pushes(), 3);
        // Tiina's host has received no material at all, so her own changes were not sent back to
        // her.
        QVERIFY(otherHost.materials.isEmpty());
    }

    void stoppedServiceIsAnUpstreamErrorUntilItReturns()
    {
        Ordering o;
        QVERIFY(o.f.signedIn());
        CitoContext context(2);
        // Counts each change of status, so the test can tell one step to the error from several.
        QSignalSpy changes(&context, &CitoContext::statusChanged);
        QCOMPARE(resultOf(context.client()).id(), 1001);
        o.supplier.stop();
        // Reloading the header is simply a request that has to reach the service, and so lets the
        // context notice its state. It is used the same way after the restart.
        context.basketManager()->reloadHeader();
        QTRY_COMPARE(context.status(), CitoContext::UpstreamError);
        QCOMPARE(changes.size(), 1);
        QVERIFY(o.supplier.restart());
        context.basketManager()->reloadHeader();
        QTRY_COMPARE(context.status(), CitoContext::Online);
        QCOMPARE(changes.size(), 2);

        // A service that answers but fails.
        o.supplier.setFailing(true);
        QCOMPARE(resultOf(context.client()).id(), 1001); // known: not asked again
        context.basketManager()->reloadHeader();
        QTRY_COMPARE(context.status(), CitoContext::UpstreamError);
        o.supplier.setFailing(false);
        // The status goes back to Online at once, before any request has succeeded, and the client
        // is then loaded afresh, hence the wait for its id.
        context.reset();
        QCOMPARE(context.status(), CitoContext::Online);
        QTRY_COMPARE(context.currentClient().id(), 1001);
    }

    void serverChecksWhatTheContextClaims()
    {
        Ordering o;
        QVERIFY(o.f.signedIn());
        // Taken after signing in and compared at the end: the same number shows that the practice
        // server refused all three requests itself and passed none on to the supplier.
        const int served = o.supplier.served();
        // No clinic 9 was set up. Clinic 1 exists but has no Cito client, and gets the same
        // status.
        CitoContext foreign(9);
        QCOMPARE(resultOf(foreign.send(Data::Request(Data::CitoClientType))).status(), 3);
        CitoContext company(1);
        QCOMPARE(resultOf(company.send(Data::Request(Data::CitoClientType))).status(), 3);
        // A typed username is refused to a doctor; the next test makes the same request as an
        // administrator and gets a list.
        CitoTransientContext typed;
        typed.setUser(QStringLiteral("kesklinn"), 2);
        QCOMPARE(resultOf(typed.send(Data::Request(Data::CitoClientListType))).status(), 3);
        QCOMPARE(o.supplier.served(), served);
    }

    void administratorListsTheAccountsOfATypedUsername()
    {
        // The level is the point of this test: a doctor's request for the same list is turned
        // away.
        Ordering o(Data::User::AdministratorLevel);
        QVERIFY(o.f.signedIn());
        std::unique_ptr<CitoTransientContext> typed(new CitoTransientContext);
        CitoClientsModel *clients = typed->clientsModel();
        // Set up before setUser, which starts the loading.
        QSignalSpy loaded(clients, &CitoClientsModel::loaded);
        typed->setUser(QStringLiteral("kesklinn"), 2);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(clients->rowCount(), 2);
        QCOMPARE(clients->index(1, 1).data().toString(), QStringLiteral("Kesklinna Hambaravi"));
        // A username the server holds no password for lists nothing.
        typed->setUser(QStringLiteral("keegi"), 2);
        // The signal comes for an empty answer as well, so the second load can be told from the
        // rows of the first one still standing.
        QTRY_COMPARE(loaded.size(), 2);
        QCOMPARE(clients->rowCount(), 0);
    }

    void signedOrdersComeOnlyFromALicensedSignerOfThisLogin_data()
    {
        // The level is given to the server; licensed is what its register is expected to say for
        // that level. The rows cover the accepted case and each reason for a refusal by itself, so
        // the message shows which check spoke.
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("ownContainer");
        QTest::addColumn<bool>("licensed");
        QTest::addColumn<QString>("message");
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << true << true << "Allkirjastatud tellimus vastu võetud";
        QTest::newRow("not a doctor") << qint32(Data::User::ReceptionLevel) << true << false << "Puudub kehtiv arsti litsents!";
        QTest::newRow("someone else's container") << qint32(Data::User::DoctorLevel) << false << true
                                                  << "Konteiner ei ole selles sessioonis allkirjastatud";
    }
    void signedOrdersComeOnlyFromALicensedSignerOfThisLogin()
    {
        QFETCH(qint32, level);
        QFETCH(bool, ownContainer);
        QFETCH(bool, licensed);
        QFETCH(QString, message);
        Ordering o(level);
        QVERIFY(o.f.signedIn());
        CitoContext context(2);
        // One piece of one product is enough for an order of today.
        QVERIFY(context.basketItemsModel()->setProductQuantity(1004, 1).ok());
        QVERIFY(resultOf(context.basketManager()->submit(QString())).ok());
        Data::Request today(Data::CitoPickOrderHeaderListType);
        today.setParameter(QStringLiteral("from"), QDate::currentDate());
        today.setParameter(QStringLiteral("to"), QDate::currentDate());
        const DocumentHeaderList orders = resultOf(context.request<DocumentHeaderList>(today));
        QCOMPARE(orders.size(), 1);

        // The register answers for the signed-in user.
        Data::Request licence(Data::XteeType);
        licence.setParameter(QStringLiteral("action"), 21);
        licence.setParameter(QStringLiteral("list"), QStringLiteral("TAMIsik"));
        licence.setParameter(QStringLiteral("ssid"), QStringLiteral("48001010005"));
        const QByteArray content = o.f.link.socket->send(licence, 5000).waitForResult(6000, Data::Response())
                                       .parameter(QStringLiteral("content")).toByteArray();
        // Confirms the setup before the order is sent: the register's answer holds a registrikood
        // element for the doctor and none for the receptionist.
        QCOMPARE(content.contains("<registrikood>"), licensed);

        // The signed-in user's own container comes from the practice server in this login; the
        // other is a text it never issued.
        const QByteArray container = ownContainer ? o.container() : QByteArray("{\"format\":\"elsewhere\"}");
        QVERIFY(!container.isEmpty());
        Data::Request signedOrder(Data::CitoSignedDocumentType);
        signedOrder.setParameter(QStringLiteral("documentId"), orders.first().id());
        signedOrder.setParameter(QStringLiteral("documentBody"), QVariant(container));
        const Data::Cito::Response answer = resultOf(context.request<Data::Cito::Response>(signedOrder));
        QCOMPARE(answer.message(), message);
        // Both conditions are needed: true and true is accepted, a missing licence or a foreign
        // container is not.
        QCOMPARE(answer.ok(), ownContainer && licensed);
        // The same request once more. A refused container must also leave the order unsigned at
        // the service, not just bring back the message.
        const DocumentHeaderList after = resultOf(context.request<DocumentHeaderList>(today));
        QCOMPARE(after.first().isSigned(), ownContainer && licensed);
    }
};

// Makes main with a QApplication, which the widget tests need, and runs the slots. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestOrderingServer)
#include "tst_orderingserver.moc"
