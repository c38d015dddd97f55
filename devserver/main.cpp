// The stand-in practice server: devserver --port N --data DIR

#include "data/core/registry.h"
#include "devserver/answerwords.h"
#include "devserver/identity.h"
#include "devserver/install.h"
#include "devserver/medicalrecords.h"
#include "devserver/radiology.h"
#include "data/core/ownerfiles.h"
#include "devserver/server.h"
#include "devserver/store.h"
#include "devserver/stylesheets.h"
#include "devserver/supplier.h"
#include "devserver/support.h"
#include "devserver/xtee.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

// Goes through the start step by step and returns 1 at the first one that fails. Listening comes
// near the end, so no client connects before the demo data, the limits, the certificate and the
// supplier are in place. The store is declared before the server that holds its pointer, and so is
// destroyed after it; keep that order.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuvelo-devserver"));
    Data::registerTypes();
    Data::registerCitoTypes();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The stand-in practice server for the Zuvelo client."));
    parser.addHelpOption();
    // The last argument is the default, so value() has an answer even when the option is not
    // given: here "4569".
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on."), QStringLiteral("N"), QStringLiteral("4569")});
    parser.addOption({QStringLiteral("data"), QStringLiteral("Folder of the database and the certificates."),
                      QStringLiteral("DIR"), QStringLiteral("devserver-data")});
    // Has no default in the parser because it depends on --data; isSet() further down chooses
    // between the two.
    parser.addOption({QStringLiteral("cert"), QStringLiteral("Server certificate (PEM); default DIR/certs/server.crt."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("key"), QStringLiteral("Server key (PEM); default DIR/certs/server.key."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("demo-password"), QStringLiteral("Password of the demo users."),
                      QStringLiteral("TEXT"), QStringLiteral("zuvelo")});
    parser.addOption({QStringLiteral("allow-directory-logins"),
                      QStringLiteral("Accept logins with a personal code read from the workstation's directory "
                                     "(method 4); they prove nothing by themselves.")});
    parser.addOption({QStringLiteral("program"),
                      QStringLiteral("The released client program that the update service hands out; none: no service."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("listen"),
                      QStringLiteral("Address to listen on; default this machine only (127.0.0.1)."),
                      QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1")});
    // A fresh ServerLimits supplies the defaults, so the help text and the running server follow
    // the struct without a second copy of the numbers.
    const ServerLimits defaults;
    parser.addOption({QStringLiteral("pre-login-frame"), QStringLiteral("Largest frame before a login, in bytes."),
                      QStringLiteral("N"), QString::number(defaults.preLoginFrame)});
    parser.addOption({QStringLiteral("frame"), QStringLiteral("Largest frame (and its uncompressed size) after a login, in bytes."),
                      QStringLiteral("N"), QString::number(defaults.frame)});
    // Shown in seconds but kept in milliseconds. The default is divided here and multiplied again
    // below, so it must be whole seconds: 1500 ms would be shown as 1 and come back as 1000.
    parser.addOption({QStringLiteral("login-timeout"),
                      QStringLiteral("Seconds a connection may stay without a login."), QStringLiteral("S"),
                      QString::number(defaults.loginMs / 1000)});
    parser.addOption({QStringLiteral("stall-timeout"),
                      QStringLiteral("Seconds a frame begun may wait for its next byte."), QStringLiteral("S"),
                      QString::number(defaults.stallMs / 1000)});
    parser.addOption({QStringLiteral("person"),
                      QStringLiteral("A person's certificate for the Mobile-ID and Smart-ID logins; default "
                                     "DIR/certs/person.crt when present."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("https-port"),
                      QStringLiteral("Port of the published style sheets over https (0: none, any: a free one)."), QStringLiteral("N"),
                      QStringLiteral("0")});
    parser.addOption({QStringLiteral("supplier-url"),
                      QStringLiteral("The supplier's ordering service (zuvelo-supplier), verified against DIR/certs/ca.crt."),
                      QStringLiteral("URL"), QStringLiteral("https://localhost:4571")});
    parser.addOption({QStringLiteral("supplier-credentials"),
                      QStringLiteral("File of the supplier accounts' \"username:password\" lines, readable by its owner only."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("card-terminal"),
                      QStringLiteral("The firm pays by card at a terminal (Modules/terminalIngenico).")});
    parser.addOption({QStringLiteral("worklist-folder"),
                      QStringLiteral("Folder of the radiology worklist files that a modality worklist server serves "
                                     "(one per scheduled study); none: no files."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("answer-words"),
                      QStringLiteral("Take \"keep N\" (the next answer to a request of type N kept) and \"send\" (the kept "
                                     "answers sent) on the standard input, for a walk that holds an answer.")});
    // Ends the program itself on --help or an unknown option, so nothing below, not even the data
    // folder, is touched then.
    parser.process(app);

    const QDir data(parser.value(QStringLiteral("data")));
    // The store, the keys and what the features keep there are the owner's only.
    if (!OwnerFiles::keepFolder(data.absolutePath())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(data.absolutePath()));
        return 1;
    }
    Store store(data.filePath(QStringLiteral("devserver.sqlite")));
    if (!store.isOpen())
        return 1;

    DevServer server(&store);
    ServerLimits limits;
    limits.preLoginFrame = parser.value(QStringLiteral("pre-login-frame")).toUInt();
    // One option governs both the general frame limit and the image limit.
    limits.frame = limits.image = parser.value(QStringLiteral("frame")).toUInt();
    // Seconds to milliseconds: --login-timeout 30 gives 30000.
    limits.loginMs = parser.value(QStringLiteral("login-timeout")).toInt() * 1000;
    limits.stallMs = parser.value(QStringLiteral("stall-timeout")).toInt() * 1000;
    server.setLimits(limits);
    // Filled before the start, because the desk is handed to the support feature during it.
    // Without --program its program stays as the struct made it.
    auto desk = std::make_shared<SupportDesk>();
    if (parser.isSet(QStringLiteral("program"))) {
        QFile program(parser.value(QStringLiteral("program")));
        if (!program.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read the released program %s\n", qPrintable(program.fileName()));
            return 1;
        }
        // Read once into memory: a file replaced later is handed out only after a restart.
        desk->program = program.readAll();
    }
    StandInOptions options;
    // Stays under the data folder even when --cert and --key point elsewhere.
    options.certsFolder = data.filePath(QStringLiteral("certs"));
    options.cardTerminal = parser.isSet(QStringLiteral("card-terminal"));
    options.desk = desk;
    // Prints nothing here, as startStandIn has logged the reason. The settings made through
    // of(server) below come after it, on features already installed.
    if (!startStandIn(server, options, parser.value(QStringLiteral("demo-password"))))
        return 1;
    if (parser.isSet(QStringLiteral("worklist-folder"))) {
        const QString folder = parser.value(QStringLiteral("worklist-folder"));
        QDir().mkpath(folder);
        RadiologyWorklist::of(server)->worklistFolder = folder;
    }
    if (parser.isSet(QStringLiteral("answer-words")))
        takeAnswerWords(server);
    Identities *identities = Identities::of(server);
    // Written in both cases, so these logins are off unless the option is given.
    identities->directoryLogins = parser.isSet(QStringLiteral("allow-directory-logins"));
    // The option may be repeated. DIR/certs/person.crt counts only when no --person is given:
    // naming one file leaves the default out. With neither, the list is empty and the loop does
    // nothing.
    QStringList people = parser.values(QStringLiteral("person"));
    if (people.isEmpty() && QFile::exists(data.filePath(QStringLiteral("certs/person.crt"))))
        people << data.filePath(QStringLiteral("certs/person.crt"));
    for (const QString &person : people) {
        QFile file(person);
        // A certificate that was asked for but cannot be used stops the start; addCertificate is
        // reached only when the file opened.
        if (!file.open(QIODevice::ReadOnly) || !identities->addCertificate(file.readAll())) {
            std::fprintf(stderr, "cannot read the person's certificate %s\n", qPrintable(person));
            return 1;
        }
        // The person's key beside the certificate lets the stand-in's Mobile-ID sign Fund queries.
        QFile key(QFileInfo(person).path() + QLatin1Char('/') + QFileInfo(person).completeBaseName() + QStringLiteral(".key"));
        // The key is optional, and a missing one is passed over. Only the last suffix is replaced:
        // certs/a.b.crt looks for certs/a.b.key.
        if (key.open(QIODevice::ReadOnly))
            XteeRelay::of(server)->setPersonKey(key.readAll());
    }
    // Certificate and key are chosen separately: --cert alone is paired with DIR/certs/server.key,
    // so the two must still belong together. The style sheet server uses the same pair.
    const QString certificate = parser.isSet(QStringLiteral("cert")) ? parser.value(QStringLiteral("cert"))
                                                                     : data.filePath(QStringLiteral("certs/server.crt"));
    const QString key = parser.isSet(QStringLiteral("key")) ? parser.value(QStringLiteral("key"))
                                                            : data.filePath(QStringLiteral("certs/server.key"));
    if (!server.loadCertificate(certificate, key)) {
        std::fprintf(stderr, "cannot read the certificate %s or its key %s (scripts/make-certs makes them)\n",
                     qPrintable(certificate), qPrintable(key));
        return 1;
    }
    // The service address is set in any case, from the default when none is given. Credentials are
    // optional, but a file that is named must be readable as such or the start ends.
    SupplierRelay *supplier = SupplierRelay::of(server);
    supplier->setService(QUrl(parser.value(QStringLiteral("supplier-url"))), data.filePath(QStringLiteral("certs/ca.crt")));
    if (parser.isSet(QStringLiteral("supplier-credentials"))
        && !supplier->readCredentials(parser.value(QStringLiteral("supplier-credentials")))) {
        std::fprintf(stderr, "cannot use the supplier credentials %s\n", qPrintable(parser.value(QStringLiteral("supplier-credentials"))));
        return 1;
    }
    server.setDatabases({{QStringLiteral("demo"), QStringLiteral("Demo kliinik")}});
    const quint16 port = quint16(parser.value(QStringLiteral("port")).toUInt());
    const QHostAddress address(parser.value(QStringLiteral("listen")));
    if (address.isNull()) {
        std::fprintf(stderr, "not an address: %s\n", qPrintable(parser.value(QStringLiteral("listen"))));
        return 1;
    }
    if (!server.listen(address, port)) {
        std::fprintf(stderr, "cannot listen on port %u: %s\n", port, qPrintable(server.errorString()));
        return 1;
    }
    // Lives in main's own scope, not in the block below, so that it goes on serving while the
    // event loop runs.
    StylesheetServer stylesheets;
    // "any": a free port the system picks, told on the output (a port probed free beforehand can be
    // taken by another program before this one binds it).
    const bool anyHttpsPort = parser.value(QStringLiteral("https-port")) == QLatin1String("any");
    // "any" is no number and becomes 0 here, the same as a plain 0, which is why the flag above is
    // needed. "0" starts nothing, "8443" listens on 8443, and "any" listens on port 0, for which
    // the system picks a free one.
    quint16 httpsPort = quint16(parser.value(QStringLiteral("https-port")).toUInt());
    if (httpsPort || anyHttpsPort) {
        if (!stylesheets.loadCertificate(certificate, key) || !stylesheets.listen(address, httpsPort)) {
            std::fprintf(stderr, "cannot serve style sheets on port %u\n", unsigned(httpsPort));
            return 1;
        }
        // Must come before the address is built: with "any" the variable still holds 0, and the
        // records would point to localhost:0.
        httpsPort = stylesheets.serverPort();
        MedicalRecords::of(server)->styleSheetUrl = QStringLiteral("https://localhost:%1/xsl/cda.xsl").arg(httpsPort);
        std::printf("zuvelo-devserver serving style sheets on port %u\n", unsigned(httpsPort));
    }
    // Reports the port really bound, which differs from the option when --port 0 lets the system
    // choose. It is printed last, so whoever reads it knows that both servers are listening.
    std::printf("zuvelo-devserver listening on port %u\n", unsigned(server.serverPort()));
    // Output to a pipe is buffered and the event loop does not return, so without the flush a
    // waiting script would not see these lines.
    std::fflush(stdout);
    return app.exec();
}
