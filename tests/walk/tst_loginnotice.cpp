// Two things a user meets in words of the program's own: the login window's refusal of a cause it
// has no text of its own for, and the notice the main window shows in itself on a desktop without
// a tray (openbox has none). A wrong password is such a refusal: the stand-in names its cause in
// words ("Vale kasutajanimi või parool"), which the window shows after "Puudub ligipääs: ". The
// notice is a colleague's, pushed by the stand-in to the signed-in doctor as it is sent at another
// workstation; a click on it with the pointer closes it and opens the notices it tells of, where
// the colleague's thread opens as its own window.

#include "data/core/registry.h"
#include "data/records/message.h"
#include "tests/support/machineservice.h"
#include "tests/support/rawpeer.h"
#include "tests/walk/walk.h"

#include <QtTest>

#include <memory>

namespace {

const QString LoginWindowTitle = QStringLiteral("Zuvelo - Logi sisse");
const QString ColleagueNoticeWords = QStringLiteral("Palun vaata üle homne esimene patsient");
const QString NoticeThreadTitle = QStringLiteral("Teade");
// The doctor the walk signs in as, and the colleague who writes to her, as the demo holds them.
const quint32 NoticeDoctorId = 2;

QJsonObject loginNoticeNamed(const QString &name)
{
    return {{QStringLiteral("name"), name}};
}

QJsonObject loginWindowField(const char *name)
{
    return Walk::in(LoginWindowTitle, "name", QLatin1String(name));
}

const QJsonObject WindowNotice = Walk::in(QStringLiteral("MainWindow"), "name", QStringLiteral("trayNotice"));
const QJsonObject NoticeListPanel = Walk::in(QStringLiteral("MainWindow"), "class", QStringLiteral("NotificationList"));
// The colleague's thread as the notices list shows it: by its sender, the thread being of no patient.
const QJsonObject NoticeThreadRow{{QStringLiteral("tip"), QStringLiteral("Saatja: Tiina Lõhmus")}};
const QJsonObject NoticeThreadWindow = Walk::in(NoticeThreadTitle, "class", QStringLiteral("NotificationWidget"));

class LoginNoticeWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    std::unique_ptr<RawPeer> m_colleague;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }

    // A field emptied as a user empties it: all of it chosen, then deleted.
    bool emptied(const QJsonObject &field)
    {
        return m_walk.click(field) && m_walk.key(QStringLiteral("ctrl+a")) && m_walk.key(QStringLiteral("BackSpace"))
               && m_walk.waitUntil([&] { return m_walk.value(field).isEmpty(); }, 10000);
    }

    bool typedInto(const QJsonObject &field, const QString &text)
    {
        return m_walk.click(field) && m_walk.type(text) && m_walk.waitUntil([&] { return m_walk.value(field) == text; }, 10000);
    }

    // The notices list's thread opened with a double click, as its own window.
    bool openThread()
    {
        return shown(NoticeListPanel) && m_walk.doubleClick(NoticeThreadRow) && shown(NoticeThreadWindow);
    }

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        const QStringList missing = Walk::missingPrograms();
        ZUVELO_REQUIRE_SERVICE(missing.isEmpty(), QStringLiteral("the walks need %1").arg(missing.join(QStringLiteral(", "))));
        WALK_VERIFY2(m_walk.start(), m_walk.error());
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // The stand-in's refusal of a wrong password names a cause the window has no text of its own
    // for: the window shows it after "Puudub ligipääs: ", and the login may be tried again.
    void aRefusalOfAnUnknownCauseReadsPuudubLigipaas()
    {
        QVERIFY(m_walk.waitUntil([&] {
            return m_walk.find(loginNoticeNamed(QStringLiteral("LoginForm"))).value(QLatin1String("window")).toObject().value(QLatin1String("active")).toBool();
        }));
        QVERIFY(m_walk.click(Walk::in(LoginWindowTitle, "text", QStringLiteral("Parool"))));
        QVERIFY(typedInto(loginWindowField("userUserNameInput"), QStringLiteral("mari")));
        QVERIFY(typedInto(loginWindowField("userPasswordInput"), QStringLiteral("vale")));
        QVERIFY(m_walk.waitForClickable(loginWindowField("login")).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(loginWindowField("login")));
        const QString refusal = QStringLiteral("Puudub ligipääs: Vale kasutajanimi või parool");
        WALK_VERIFY2(m_walk.waitUntil([&] { return m_walk.value(loginWindowField("userInfo")) == refusal; }),
                     QStringLiteral("the login window says \"%1\"").arg(m_walk.value(loginWindowField("userInfo"))));
        QVERIFY(m_walk.waitForClickable(loginWindowField("login")).value(QLatin1String("found")).toBool());
        m_walk.screenshot(QStringLiteral("login-refusal"));
    }

    // A colleague at another workstation sends the doctor a notice; the main window shows it in
    // its corner.
    void aColleaguesNoticeShowsInTheWindow()
    {
        // The refused name and password emptied, as a user does before the right ones.
        QVERIFY(emptied(loginWindowField("userUserNameInput")));
        QVERIFY(emptied(loginWindowField("userPasswordInput")));
        QVERIFY(m_walk.logIn(QStringLiteral("mari")));
        m_colleague = std::make_unique<RawPeer>(m_walk.serverPort());
        QVERIFY(m_colleague->ready());
        QVERIFY(m_colleague->signIn(QStringLiteral("tiina"), QStringLiteral("zuvelo")));
        Data::Message notice;
        notice.setFlag(1);
        notice.setReceivers({NoticeDoctorId});
        Data::Message::MessageData line;
        line.message = ColleagueNoticeWords;
        notice.setData(Data::Message::DataList({line}));
        m_colleague->sendValue(QVariant::fromValue(notice));
        // The summary of the unread notices the window showed at the login came before the
        // colleague's over the same link, and goes before it: then the colleague's shows alone.
        const QJsonObject words = Walk::in(QStringLiteral("MainWindow"), "text", QStringLiteral("Lõhmus Tiina saatis teate:\n") + ColleagueNoticeWords);
        WALK_VERIFY2(m_walk.waitUntil([&] {
                         return m_walk.find(WindowNotice).value(QLatin1String("count")).toInt() == 1
                                && m_walk.find(words).value(QLatin1String("found")).toBool();
                     }),
                     QStringLiteral("the main window shows no notice of the colleague's words alone"));
        QVERIFY(shown(WindowNotice));
        m_walk.screenshot(QStringLiteral("window-notice"));
    }

    // A left click on the notice closes it and opens the notices, the colleague's thread among them.
    void aClickOnTheNoticeOpensWhatItTells()
    {
        QVERIFY(m_walk.click(WindowNotice));
        WALK_VERIFY2(shown(NoticeListPanel), QStringLiteral("the notices did not open"));
        // Gone with the click, long before its own ten seconds would have taken it (it is taken away
        // once the click's events are done, which may be after the list shows).
        WALK_VERIFY2(m_walk.waitGone(WindowNotice, 4000), QStringLiteral("the notice stays after the click"));
        WALK_VERIFY2(shown(NoticeThreadRow), QStringLiteral("the notices do not list the colleague's thread"));
        m_walk.screenshot(QStringLiteral("window-notice-opened"));
    }

    void theThreadClosesByEscape()
    {
        QVERIFY(openThread());
        const QJsonObject thread = Walk::in(NoticeThreadTitle, "name", QStringLiteral("messages"));
        WALK_VERIFY2(m_walk.value(thread).contains(ColleagueNoticeWords),
                     QStringLiteral("the thread shows \"%1\"").arg(m_walk.value(thread)));
        m_walk.screenshot(QStringLiteral("notice-thread"));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(NoticeThreadWindow));
    }

    void theThreadClosesByTitleBar()
    {
        QVERIFY(openThread());
        QVERIFY(m_walk.closeByTitleBar(NoticeThreadTitle));
        QVERIFY(m_walk.waitGone(NoticeThreadWindow));
        QVERIFY(m_walk.clientRunning());
    }
};

} // namespace

QTEST_GUILESS_MAIN(LoginNoticeWalk)
#include "tst_loginnotice.moc"
