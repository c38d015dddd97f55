// The firm's terms at the session load, in the whole application: a password session may not
// accept them and the program ends when the box is closed; other sessions choose.

#include "tests/app/apptesting.h"

#include "client/src/app/login.h"
#include "client/src/app/mainwindow.h"
#include "client/src/link/socket.h"
#include "data/core/enumtexts.h"
#include "data/records/setting.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

// Wraps the list in a response with success status, the form in which the test hands the firm's
// terms to updateSettings.
Data::Response agreementSettings(const Data::SettingList &list)
{
    Data::Response response(Data::SettingListType, QVariant::fromValue(list));
    response.setStatus(Data::StatusSuccess);
    return response;
}

// Answers the first message box that opens with the visible button of the given text.
class TermsAnswerer : public QObject
{
public:
    // A modal box holds up the code that opened it, so the answer has to come from a timer that
    // fires inside the box's own event loop. It looks every 5 ms and starts at construction, but
    // nothing fires until an event loop runs.
    explicit TermsAnswerer(const QString &button) : m_button(button)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The cast gives null both when no modal widget is open and when it is not a message
            // box; either way the next tick looks again.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the click, so one box is answered and its recorded title, text and
            // buttons are not mixed with those of a later one.
            m_timer.stop();
            title = box->windowTitle();
            text = box->text();
            QAbstractButton *chosen = nullptr;
            for (QAbstractButton *candidate : box->buttons()) {
                // Hidden buttons are left out, so the list holds what the user could press.
                if (!candidate->isVisible())
                    continue;
                buttons << candidate->text();
                if (candidate->text() == m_button)
                    chosen = candidate;
            }
            // Without a matching button the box is still closed, so its loop ends and the
            // comparisons in the test can report the difference.
            if (chosen)
                chosen->click();
            else
                box->reject();
        });
        m_timer.start();
    }
    QString title;
    QString text;
    QStringList buttons;

private:
    QString m_button;
    QTimer m_timer;
};

} // namespace

class TestUserAgreement : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the test slot once for each row that this slot adds, matching the two by the
    // _data suffix.
    void refusedTermsEndTheProgram_data();
    void refusedTermsEndTheProgram();

private:
    TestHome m_home;
};

void TestUserAgreement::refusedTermsEndTheProgram_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("warnings");

    const QString terms = QStringLiteral("Kasutustingimused: andmeid töödeldakse seaduse järgi.");
    // With a password the box shows the refusal in place of the terms, offers no choice, and one
    // warning goes to the notifier.
    QTest::newRow("password: only close") << int(Data::PasswordAuthMethod) << "Sulge"
                                          << "Tingimustega nõustumine ei ole parooliga sisselogides lubatud!"
                                          << QStringList{"Sulge"}
                                          << QStringList{"Toimingu tegemiseks peab kasutaja olema autenditud ID kaarti "
                                                         "või Mobiil-ID kasutades!"};
    // Here the text is the firm's own terms, both choices are offered in this order, and refusing
    // adds no warning.
    QTest::newRow("Smart-ID: refused") << int(Data::SmartIdAuthMethod) << "Keeldu" << terms
                                       << QStringList({"Nõustu", "Keeldu"}) << QStringList();
}

void TestUserAgreement::refusedTermsEndTheProgram()
{
    QFETCH(int, method);
    QFETCH(QString, press);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, warnings);
    const QString terms = QStringLiteral("Kasutustingimused: andmeid töödeldakse seaduse järgi.");

    AppRun run({});
    QVERIFY(run->isInitialized());
    Data::User user;
    user.setId(2);
    user.setFirstName(QStringLiteral("Mari"));
    user.setLastName(QStringLiteral("Maasikas"));
    user.setLevel(Data::User::DoctorLevel);
    // User, terms and login method are all in place before loadSession runs.
    run->setUser(user);
    run->updateSettings(agreementSettings({Data::Setting(Data::FirmLevel, "Settings/uaMessage", terms)}));
    run->login()->setAuthMethod(method);
    emit run->socket()->authorized(true);

    MainWindow window;
    TermsAnswerer answerer(press);
    // Only a failure leaves the event loop running; then this ends it with another code.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(20000);
    bool loaded = true;
    // Queued so that it runs inside exec() below: an exit requested before the loop starts would
    // have no effect. The flag starts as true, so a call that never returns a result also fails
    // the check.
    QTimer::singleShot(0, &window, [&window, &loaded] { loaded = window.loadSession(); });
    const int code = QCoreApplication::exec();
    guard.stop();

    // 0 means the program ended by itself; 7 means the guard fired after 20 seconds.
    QCOMPARE(code, 0);
    QVERIFY(!loaded);
    QCOMPARE(answerer.title, QStringLiteral("Tingimustega nõustumine"));
    QCOMPARE(answerer.text, text);
    QCOMPARE(answerer.buttons, buttons);
    QStringList shown;
    for (const RecordingNotifier::Box &box : run.notifier.boxes)
        shown << box.text;
    // These are the boxes recorded by the notifier, compared apart from the one the answerer
    // closed.
    QCOMPARE(shown, warnings);
    // Nothing accepted, nothing else of the session loaded.
    QVERIFY(run->value("uaMessage/agreed", Data::UserLevel, QString()).toString().isEmpty());
    QVERIFY(!window.windowTitle().contains(QStringLiteral("Maasikas")));
}

int main(int argc, char **argv)
{
    TestUserAgreement test;
    return MessageWatch::exec(&test, argc, argv);
}

#include "tst_useragreement.moc"
