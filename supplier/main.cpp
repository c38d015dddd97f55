// zuvelo-supplier: the stand-in of the supplier's ordering service (see supplierservice.h).
// Passwords of its accounts come from a file of "username:password" lines that only the owner
// may read; the store keeps salted hashes of them.

#include "data/core/ownerfiles.h"
#include "data/core/registry.h"
#include "supplier/supplierservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Done before the service is made, because its replies carry the Qt metatype name of the
    // record they hold.
    Data::registerTypes();
    Data::registerCitoTypes();
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("https port on 127.0.0.1"), QStringLiteral("N"), QStringLiteral("4571"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("folder of its store and certificates"), QStringLiteral("DIR"), QStringLiteral("supplier-data"));
    const QCommandLineOption credentials(QStringLiteral("credentials"), QStringLiteral("file of username:password lines (mode 0600)"), QStringLiteral("FILE"));
    const QCommandLineOption catalogue(QStringLiteral("catalogue"), QStringLiteral("fill the catalogue up to N products"), QStringLiteral("N"));
    parser.addOptions({port, data, credentials, catalogue});
    // process() ends the program itself on --help or an unknown option, so no folder or store is
    // made then.
    parser.process(app);

    const QDir dir(parser.value(data));
    // The store and the keys are the owner's only.
    if (!OwnerFiles::keepFolder(dir.absolutePath())) {
        qCritical("Cannot create %s", qPrintable(dir.absolutePath()));
        return 1;
    }
    // The folder must exist by now: the constructor opens the database, and SQLite does not create
    // missing folders.
    SupplierService service(dir.filePath(QStringLiteral("supplier.sqlite")));
    if (!service.loadCertificate(dir.filePath(QStringLiteral("certs/server.crt")), dir.filePath(QStringLiteral("certs/server.key")))) {
        qCritical("No certificate in %s/certs", qPrintable(dir.absolutePath()));
        return 1;
    }
    // Must come before fillCatalogue, which counts the products already there: N = 5000 after the
    // 8 seeded ones adds 4992.
    service.seedDemo();
    if (parser.isSet(catalogue))
        service.fillCatalogue(parser.value(catalogue).toInt());
    if (parser.isSet(credentials)) {
        QFile file(parser.value(credentials));
        // Tested before open(), so a file that group or others may read is refused with none of
        // its lines taken in.
        if ((file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0) {
            qCritical("The credentials file may be read by others: refused");
            return 1;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            qCritical("The credentials file does not open");
            return 1;
        }
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            // The first colon splits the line, so a password may hold colons: "a:b:c" is user a
            // with password b:c. Lines with no colon, or nothing before it, are skipped.
            const int colon = line.indexOf(':');
            if (colon > 0)
                service.setPassword(QString::fromUtf8(line.left(colon)), QString::fromUtf8(line.mid(colon + 1)));
        }
    }
    // Port 0 lets the system choose a free port, which is why the message below asks the service
    // for the port it got.
    if (!service.listen(QHostAddress::LocalHost, quint16(parser.value(port).toUInt()))) {
        qCritical("Cannot listen: %s", qPrintable(service.errorString()));
        return 1;
    }
    qInfo("Supplier stand-in listening on https://localhost:%d", int(service.serverPort()));
    return app.exec();
}
