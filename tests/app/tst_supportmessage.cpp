// The support-message panel: its screenshot, the checks before sending, and request 205 at the
// stand-in server.

#include "tests/app/apptesting.h"
#include "tests/app/supporttesting.h"

#include "client/src/app/supportmessage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QToolButton>

class TestSupportMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        QVERIFY(m_home.isValid());
        // Must come before the first use of pictures(): the folder is looked up under the home
        // directory, so screenshots land in the temporary one.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qunsetenv("XDG_PICTURES_DIR");
        // Opening a file for writing does not create its folder, so the screenshot tests need it
        // in place.
        QDir().mkpath(pictures());
        Notifier::setInstance(&m_notifier);
    }
    // The notifier is a member of this object, so the global pointer is taken back before it dies.
    void cleanupTestCase() { Notifier::setInstance(nullptr); }
    // Runs before each data row too, so a count of 1 means one box from that row alone.
    void init() { m_notifier.boxes.clear(); }

    void screenshotGoesToThePicturesFolder()
    {
        QWidget window;
        window.resize(900, 700);
        window.show();
        auto *panel = new JIRA(&window);
        panel->hide();
        panel->setShown(true);
        QCOMPARE(panel->screenshotPath(), pictures() + QStringLiteral("/zuvelo_screenshot.png"));
        QVERIFY(panel->screenshotLabel->text().contains(QStringLiteral("href=\"%1\"").arg(panel->screenshotPath())));
        // A 400 by 400 panel in the bottom right corner of the 900 by 700 window: x = 900 - 400 =
        // 500, y = 700 - 400 = 300. The comparison is retried until the panel gets there.
        QTRY_COMPARE(panel->geometry(), QRect(500, 300, 400, 400));
        QVERIFY(panel->grab().save(QDir::temp().filePath(QStringLiteral("zuvelo-jira.png"))));

        // Closing shrinks it away and takes the screenshot with it.
        QFile file(panel->screenshotPath());
        // Writing the file here makes sure there is one to remove, whatever the panel itself has
        // saved.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
        file.close();
        panel->buttonClose->click();
        // The file must be gone when click() returns, while hiding may take further turns of the
        // event loop.
        QVERIFY(!QFile::exists(panel->screenshotPath()));
        QTRY_VERIFY(!panel->isVisible());
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("text");
        QTest::newRow("no e-mail") << QByteArray() << QStringLiteral("Ei tööta")
                                   << QStringLiteral("Teate saatmiseks peab olema kasutajal seadistatud email!");
        // Each row breaks one condition and meets the other, so the expected text shows which
        // check refused.
        QTest::newRow("no comment") << QByteArray("mari@kliinik.ee") << QString()
                                    << QStringLiteral("Kommentaar puudub!");
    }

    void refusedBeforeSending()
    {
        QFETCH(QByteArray, email);
        QFETCH(QString, comment);
        QFETCH(QString, text);
        SupportLink link;
        QVERIFY(link.signIn(Data::User::DoctorLevel, email));
        QWidget window;
        JIRA panel(&window);
        panel.header->setText(QStringLiteral("Pealkiri"));
        panel.comment->setPlainText(comment);
        panel.sendToJira->click();
        QCOMPARE(m_notifier.boxes.size(), 1);
        QCOMPARE(m_notifier.boxes.first().title, QStringLiteral("Teate saatmine"));
        QCOMPARE(m_notifier.boxes.first().text, text);
        // A count of 0 right after the click could just be too early. After a full round trip on
        // the same connection a sent message would be listed.
        QVERIFY(LinkFixture::roundTrip(link.socket.get()));
        QCOMPARE(link.server->requests(Data::JiraType).size(), 0);
    }

    void sentWithTheScreenshot()
    {
        SupportLink link;
        QVERIFY(link.signIn(Data::User::DoctorLevel, "mari@kliinik.ee"));
        QWidget window;
        window.resize(800, 600);
        window.show();
        JIRA panel(&window);
        panel.hide();
        panel.setShown(true);
        // Known bytes replace any picture at this path after the panel is shown, so the received
        // file can be compared exactly.
        QFile file(panel.screenshotPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("screenshot bytes");
        file.close();
        panel.header->setText(QStringLiteral("Arve ei prindi"));
        // The angle brackets show that the comment arrives as typed, without HTML escaping.
        panel.comment->setPlainText(QStringLiteral("Printer ütleb <viga>"));
        panel.sendToJira->click();
        QTRY_COMPARE(m_notifier.boxes.size(), 1);
        QCOMPARE(m_notifier.boxes.first().kind, Notifier::Information);
        QCOMPARE(m_notifier.boxes.first().text, QStringLiteral("Teade saadetud kasutajatoele!"));
        QVERIFY(panel.header->text().isEmpty());
        QVERIFY(panel.comment->toPlainText().isEmpty());
        // The screenshot stays until the panel closes.
        QVERIFY(QFile::exists(panel.screenshotPath()));

        const QList<QVariantMap> messages = link.deskCopy().messages;
        QCOMPARE(messages.size(), 1);
        const QVariantMap sent = messages.first();
        QCOMPARE(sent.value(QStringLiteral("email")).toByteArray(), QByteArray("mari@kliinik.ee"));
        QCOMPARE(sent.value(QStringLiteral("name")).toString(), link.host.user().displayName(false));
        QCOMPARE(sent.value(QStringLiteral("header")).toString(), QStringLiteral("Arve ei prindi"));
        QCOMPARE(sent.value(QStringLiteral("comment")).toString(), QStringLiteral("Printer ütleb <viga>"));
        QCOMPARE(sent.value(QStringLiteral("file")).toByteArray(), QByteArray("screenshot bytes"));
        QCOMPARE(sent.value(QStringLiteral("fileName")).toString(), QStringLiteral("zuvelo_screenshot.png"));
        QVERIFY(sent.contains(QStringLiteral("function")));
    }

    void failureKeepsTheText()
    {
        SupportLink link;
        QVERIFY(link.connect());
        // Signed out: the stand-in refuses the message before it reaches the support desk, with no
        // text of the desk's own.
        Data::User user;
        // The user is set in the client alone: with an e-mail the panel's own check passes, and
        // the message goes out for the server to refuse.
        user.setId(7);
        user.setParam(QStringLiteral("email"), QByteArray("mari@kliinik.ee"));
        link.host.setUser(user);
        QWidget window;
        JIRA panel(&window);
        panel.header->setText(QStringLiteral("Pealkiri"));
        panel.comment->setPlainText(QStringLiteral("Kommentaar"));
        panel.sendToJira->click();
        QTRY_COMPARE(m_notifier.boxes.size(), 1);
        QCOMPARE(m_notifier.boxes.first().kind, Notifier::Warning);
        QCOMPARE(m_notifier.boxes.first().text, QStringLiteral("Viga teate saatmisel!\n"));
        QVERIFY(link.deskCopy().messages.isEmpty());
        QCOMPARE(panel.header->text(), QStringLiteral("Pealkiri"));
        QCOMPARE(panel.comment->toPlainText(), QStringLiteral("Kommentaar"));
    }

private:
    QString pictures() const { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }

    // Declared before the notifier and so destroyed after it; the folder is deleted with this
    // object.
    QTemporaryDir m_home;
    RecordingNotifier m_notifier;
};

QTEST_MAIN(TestSupportMessage)
#include "tst_supportmessage.moc"
