/*
 * Checks how the PIN dialog filters typing, when it enables OK and what text it shows.
 * initTestCase() sets up a host with a signed-in user and a Socket on it, and that user's name is
 * what the title test expects. No card or reader is involved: the dialogs are built directly in a
 * given mode and examined through their child widgets.
 */
#include "client/src/link/socket.h"
#include "idcard/pindialog.h"
#include "tests/support/fakehost.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestPinDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void input_data();
    void input();
    void titleIsTheBoldLine();
    void pinpadModeHasNoInput();

private:
    // Declared before the socket, which keeps a pointer to it, so that it is destroyed after it.
    FakeHost m_host;
    std::unique_ptr<Socket> m_socket;
};

void TestPinDialog::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvalentTest"));
    // Together with the test mode below, this keeps the settings and paths of the test apart from
    // those of the user who runs it.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QStandardPaths::setTestModeEnabled(true);
    Data::User user;
    user.setId(7);
    user.setFirstName(QStringLiteral("Mari"));
    user.setLastName(QStringLiteral("Männik"));
    m_host.currentUser = user;
    m_socket = std::make_unique<Socket>(&m_host);
}

void TestPinDialog::input_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("backspaces");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("okEnabled");
    QTest::newRow("PIN1 3 digits") << 0 << "123" << 0 << "123" << false;
    QTest::newRow("PIN1 4 digits") << 0 << "1234" << 0 << "1234" << true;
    QTest::newRow("PIN1 12 digits") << 0 << "123456789012" << 0 << "123456789012" << true;
    // The surplus digit is dropped and the twelve before it stay, so the PIN remains acceptable.
    QTest::newRow("PIN1 13th digit refused") << 0 << "1234567890123" << 0 << "123456789012" << true;
    QTest::newRow("PIN1 letter refused") << 0 << "12a34" << 0 << "1234" << true;
    // OK has to go off again when deleting takes the PIN below the minimum, which is four digits
    // for PIN1 and five for PIN2.
    QTest::newRow("PIN1 back below minimum") << 0 << "1234" << 1 << "123" << false;
    QTest::newRow("PIN2 4 digits") << 1 << "1234" << 0 << "1234" << false;
    QTest::newRow("PIN2 5 digits") << 1 << "12345" << 0 << "12345" << true;
    QTest::newRow("PIN2 back below minimum") << 1 << "12345" << 1 << "1234" << false;
}

void TestPinDialog::input()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(int, backspaces);
    QFETCH(QString, text);
    QFETCH(bool, okEnabled);
    PinDialog dialog{PinDialog::Mode(mode)};
    dialog.show();
    auto *field = dialog.findChild<QLineEdit *>();
    QVERIFY(field);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    // An empty field is too short in either mode, so OK starts disabled.
    QVERIFY(!ok->isEnabled());
    // Sent key by key as a user would type, so a refused character is skipped and the rest goes
    // on: "12a34" leaves "1234".
    QTest::keyClicks(field, typed);
    for (int i = 0; i < backspaces; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(dialog.pin(), text);
    QCOMPARE(ok->isEnabled(), okEnabled);
}

void TestPinDialog::titleIsTheBoldLine()
{
    PinDialog dialog(PinDialog::Pin2);
    auto *label = dialog.findChild<QLabel *>();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Mari Männik"));
    QVERIFY(label->text().startsWith(QStringLiteral("<b>Mari Männik</b><br />")));
    QVERIFY(label->text().endsWith(QStringLiteral("Sertifikaadi kasutamiseks sisesta PIN2")));
}

void TestPinDialog::pinpadModeHasNoInput()
{
    PinDialog dialog(PinDialog::Pin1Pinpad);
    // The PIN is typed on the reader's own keys here, so the dialog has nothing to enter or
    // confirm and pin() stays empty.
    QVERIFY(!dialog.findChild<QLineEdit *>());
    QVERIFY(!dialog.findChild<QDialogButtonBox *>());
    QVERIFY(dialog.pin().isEmpty());
    QVERIFY(dialog.findChild<QLabel *>()->text().endsWith(
        QStringLiteral("Sertifikaadi kasutamiseks sisesta PIN1 kaardilugeja sõrmistikult")));
}

QTEST_MAIN(TestPinDialog)
#include "tst_pindialog.moc"
