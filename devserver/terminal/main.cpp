// The stand-in card-payment terminal for ./run: PosXML over HTTP on a local port.

#include "devserver/terminal/terminalsimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in card-payment terminal (PosXML 7.1.0 over HTTP)"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port"), QStringLiteral("port"),
                                        QStringLiteral("4445"));
    const QCommandLineOption delayOption(QStringLiteral("card-delay"),
                                         QStringLiteral("milliseconds the customer takes with the card"),
                                         QStringLiteral("ms"), QStringLiteral("1500"));
    parser.addOption(portOption);
    parser.addOption(delayOption);
    // process() ends the program itself on --help or an unknown option, so the lines after it run
    // only with options the parser knows.
    parser.process(app);
    TerminalSimulator terminal;
    // Text that is no number gives 0 here, and payment() then answers at once. The delay applies
    // to payments approved by their amount; a decline or a hold chosen by the amount doesn't wait
    // for it.
    terminal.setDefaultDelay(parser.value(delayOption).toInt());
    // Only this machine can connect. Port 0 lets the system choose a free one, so the line printed
    // below asks the terminal for its port instead of repeating the option.
    if (!terminal.listen(QHostAddress::LocalHost, quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "zuvelo-terminal: cannot listen on port " << parser.value(portOption) << "\n";
        return 1;
    }
    QTextStream(stdout) << "Card terminal on localhost:" << terminal.port()
                        << " (amounts ending in ,13 are declined, ,31 never answered)\n";
    return app.exec();
}
