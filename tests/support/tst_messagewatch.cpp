// The message watch over a test program: what fails the running test, what passes, and where the
// failure is told.

#include <QProcess>
#include <QtTest/QtTest>

// Runs the program WATCHED_CASES as a child process, once per row, because a message that fails a
// running test would fail this one too if it were logged here. A row gives the case to pass as
// argument, whether the child is to succeed and, where needed, a line it has to print; exit code
// and output are then held against the row.
class TestMessageWatch : public QObject
{
    Q_OBJECT

private slots:
    void failsOnFaultsOnly_data()
    {
        QTest::addColumn<QString>("watched");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("told"); // a line of the output; empty: none needed

        QTest::newRow("a query on a database without the table") << "queryOnMissingTable" << false
            << "FAIL!  : WatchedCases::queryOnMissingTable() Unexpected message: load Parameter count mismatch";
        QTest::newRow("an SQL error the test expects") << "expectedSqlError" << true << "";
        QTest::newRow("a connection to a missing signal") << "badConnection" << false
            << "FAIL!  : WatchedCases::badConnection() Unexpected message: QObject::connect: No such signal "
               "QObject::nothing()";
        QTest::newRow("a bad connection the test expects") << "expectedBadConnection" << true << "";
        QTest::newRow("the program's own warning") << "programsOwnWarning" << true
            << "QWARN  : WatchedCases::programsOwnWarning() Failed to receive dataToSign: \"x\"";
        QTest::newRow("the offscreen platform's noise") << "offscreenNoise" << true << "";
        QTest::newRow("from another thread") << "fromAnotherThread" << false
            << "FAIL!  : WatchedCases::fromAnotherThread() Unexpected message: QObject::startTimer: Timers cannot "
               "be started from another thread (another thread)";
        QTest::newRow("under the program's own handler") << "underProgramHandler" << false
            << "FAIL!  : WatchedCases::underProgramHandler() Unexpected message: refresh no such table: toothImageData";
        QTest::newRow("while the test object is made") << "constructing" << false
            << "FAIL!  : Unexpected message: open no such column: appDoc, outside a test function";
        QTest::newRow("after the last function") << "afterLastFunction" << false
            << "FAIL!  : Unexpected message: QSqlDatabasePrivate::removeDatabase: connection 'watched' is still in "
               "use, outside a test function";
    }

    void failsOnFaultsOnly()
    {
        QFETCH(QString, watched);
        QFETCH(bool, passes);
        QFETCH(QString, told);
        QProcess child;
        // Both streams of the child are read as one, so a line counts whether it went to standard
        // output or to standard error.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(WATCHED_CASES), {watched});
        QVERIFY2(child.waitForFinished(60000), qPrintable(child.errorString()));
        const QString output = QString::fromUtf8(child.readAll());
        // Compared before the exit code: a child that crashed must not pass for a case that fails
        // as it should.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2((child.exitCode() == 0) == passes, qPrintable(output));
        const QStringList lines = output.split(QLatin1Char('\n'));
        // The text has to be a whole line of the output, with nothing before or after it.
        if (!told.isEmpty())
            QVERIFY2(lines.contains(told), qPrintable(output));
        // Whatever the watch takes, the handler below it still gets: the program's own prints it.
        if (watched == QLatin1String("underProgramHandler"))
            QVERIFY2(lines.contains(QStringLiteral("program: refresh no such table: toothImageData")), qPrintable(output));
        // The watch's wording must be there exactly when the case is to fail. A child that fails
        // for another reason is caught by this, and so is a complaint printed beside a successful
        // result.
        QCOMPARE(output.contains(QLatin1String("Unexpected message")), !passes);
    }
};

QTEST_GUILESS_MAIN(TestMessageWatch)
#include "tst_messagewatch.moc"
