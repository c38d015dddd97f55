// A test program whose functions log what the message watch is to fail or let pass; it is run by
// tst_messagewatch.cpp, never on its own. The first argument names the case (a test function, or
// "constructing" / "afterLastFunction" for a message outside every function).

#include "tests/support/messagewatch.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest/QtTest>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// The program's own handler, as the application installs one: prints and hands nothing on.
void programHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    std::printf("program: %s\n", qPrintable(text));
    std::fflush(stdout);
}

class WatchedCases : public QObject
{
    Q_OBJECT

private slots:
    void queryOnMissingTable()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("watched"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT actionID FROM toothImageData WHERE patientID=?"));
            query.addBindValue(7);
            if (!query.exec())
                qDebug("load %s", qPrintable(query.lastError().text()));
        }
        db.close();
    }

    void expectedSqlError()
    {
        QTest::ignoreMessage(QtDebugMsg, "load Parameter count mismatch");
        qDebug("load Parameter count mismatch");
    }

    void badConnection()
    {
        QObject object;
        QObject::connect(&object, SIGNAL(nothing()), &object, SLOT(deleteLater()));
    }

    void expectedBadConnection()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QObject::connect: No such signal")));
        QObject object;
        QObject::connect(&object, SIGNAL(nothing()), &object, SLOT(deleteLater()));
    }

    void programsOwnWarning() { qWarning("Failed to receive dataToSign: \"x\""); }

    void offscreenNoise()
    {
        static const QLoggingCategory platform("qt.qpa.offscreen");
        qCWarning(platform, "window hints ignored");
        qWarning("This plugin does not support propagateSizeHints()");
    }

    void fromAnotherThread()
    {
        std::thread worker([] { qWarning("QObject::startTimer: Timers cannot be started from another thread"); });
        worker.join();
        QCoreApplication::processEvents();
    }

    void underProgramHandler()
    {
        const QtMessageHandler before = qInstallMessageHandler(&programHandler);
        MessageWatch::cover();
        qDebug("refresh no such table: toothImageData");
        MessageWatch::uncover();
        qInstallMessageHandler(before);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const bool constructing = argc > 1 && std::strcmp(argv[1], "constructing") == 0;
    const bool afterLast = argc > 1 && std::strcmp(argv[1], "afterLastFunction") == 0;
    if (constructing)
        qDebug("open no such column: appDoc");
    WatchedCases test;
    // Outside the functions, a function that logs nothing of note runs.
    char quiet[] = "programsOwnWarning";
    char *args[] = {argv[0], constructing || afterLast ? quiet : argv[1], nullptr};
    const int result = MessageWatch::exec(&test, 2, args);
    if (afterLast)
        qWarning("QSqlDatabasePrivate::removeDatabase: connection 'watched' is still in use");
    return result;
}

#include "watchedcases.moc"
