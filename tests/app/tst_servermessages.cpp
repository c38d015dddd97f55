// What the server pushes to the workstation, against the stand-in server: update notices, the
// forced update with a fake program, quit, maintenance, messages of other users and the program
// digest; and the self-update window.

#include "tests/app/apptesting.h"
#include "tests/app/supporttesting.h"

#include "client/src/app/maintainerdialog.h"
#include "client/src/app/servermessages.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Feeds messages straight into ServerMessages::process() and checks what each type sets off, while
// Effects swaps the hooks for starting, quitting and opening links for recorders. The program to
// be updated is a small shell script that init() writes into a fresh folder, so its bytes, rights
// and .old copy can be compared afterwards. Tests that need the server build a SupportLink, set
// what its desk offers and then sign in. BoxAnswerer answers the message boxes that are shown,
// while RecordingNotifier collects the notices. The later tests drive ZuveloMaintainerDialog,
// whose environment is static and outlives a test, so replaced hooks have to be put back.
class NoticeUrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Holds the links in the order they came. The consent test compares the whole list, so a
    // second opening would fail it too.
    QList<QUrl> opened;

public slots:
    // Found by its name through QDesktopServices::setUrlHandler(), so it has to stay a slot called
    // "open".
    void open(const QUrl &url) { opened.append(url); }
};

// Sees a widget being shown even while its window is not on screen.
class ShowWatcher : public QObject
{
public:
    // Set once and not cleared again, so a widget that is shown and hidden at once still counts as
    // shown.
    bool shown = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt sends ShowToParent when a child is shown explicitly, even under a hidden parent. A
        // plain Show event would come only once the window itself is on screen, which the watched
        // dialog never is.
        if (event->type() == QEvent::ShowToParent)
            shown = true;
        // False lets the event go on to the widget, so watching does not change what it does.
        return false;
    }
};

} // namespace

namespace {

// Builds one change log entry in the nested form that newerReleases() reads: the version under
// title.rendered, the text under content.rendered and the date as a plain string beside them.
QJsonObject release(const QString &version, const QString &date, const QString &content)
{
    return QJsonObject{{QStringLiteral("title"), QJsonObject{{QStringLiteral("rendered"), version}}},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("content"), QJsonObject{{QStringLiteral("rendered"), content}}}};
}

Data::ServerMessage message(int type, const QVariantMap &parameters = QVariantMap())
{
    Data::ServerMessage item;
    item.setType(type);
    item.setParameters(parameters);
    return item;
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
// Callers compare with known contents, so either case fails their check.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the messages did besides the link.
struct Effects
{
    QList<QPair<QString, QStringList>> started;
    QList<int> quits;
    QList<QUrl> opened;
    QList<QStringList> trayMessages;
    int maintainerOpened = 0;
    int cardStops = 0;
    QVariantMap userValues;

    // The hooks keep a pointer to this object, so it must not be moved or destroyed while the
    // messages can still call them. The program path is not replaced here; the tests that need it
    // set it themselves.
    void attach(ServerMessages &messages)
    {
        ServerMessages::Environment &environment = messages.environment();
        environment.start = [this](const QString &program, const QStringList &arguments) {
            started.append({program, arguments});
            // Reports the start as successful without running anything, so the code after a start
            // takes its normal way.
            return true;
        };
        environment.quit = [this](int code) { quits.append(code); };
        environment.openUrl = [this](const QUrl &url) { opened.append(url); };
        environment.showTrayMessage = [this](const QString &title, const QString &text, int msecs) {
            // The duration is turned into text so that title, text and time fit in one list and
            // can be compared in one go.
            trayMessages.append({title, text, QString::number(msecs)});
        };
        environment.openMaintainer = [this] { ++maintainerOpened; };
        environment.stopCardMonitor = [this] { ++cardStops; };
        environment.userValue = [this](const QByteArray &key, const QVariant &defaultValue) {
            // A key that is not stored gives the caller's own default. With an empty map a test
            // therefore sees how the program behaves for a user who never changed the setting.
            return userValues.value(QString::fromLatin1(key), defaultValue);
        };
        environment.setUserValue = [this](const QByteArray &key, const QVariant &value) {
            userValues.insert(QString::fromLatin1(key), value);
        };
    }
};

} // namespace

class TestServerMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // The notifier instance is global, so notices raised anywhere in the tested code end up in
        // m_notifier.
        Notifier::setInstance(&m_notifier);
    }
    // m_notifier is a member of the test object, so the global pointer is taken away before that
    // object goes.
    void cleanupTestCase() { Notifier::setInstance(nullptr); }

    void init()
    {
        m_notifier.boxes.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_program = m_dir->filePath(QStringLiteral("zuvelo"));
        QFile program(m_program);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\necho old\n");
        program.close();
        // The group may run the script but other users may not. The group right is there so that
        // forcedUpdate() can tell whether the new program took over the old one's rights.
        QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::ExeGroup));
        const QString path = m_program;
        // The environment is static, so the hook gets its own copy of the path instead of a
        // pointer to the test object. Setting it before each test also makes every dialog look at
        // the script just written.
        ZuveloMaintainerDialog::environment().programPath = [path] { return path; };
    }

    // ---- type 8 ----

    void updateNoticeListsNewerBuilds_data()
    {
        // The fourth part of a version is its build. The rows take 260810 as not newer and 260811
        // as newer, and a list may hold both.
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("same and newer") << QStringList{"2.10.38.260810", "2.10.39.260811"}
                                        << QStringList{"2.10.39.260811"};
        // An entry without a build is passed over, and the one after it is still listed, so one
        // odd entry does not end the reading.
        QTest::newRow("three parts") << QStringList{"2.10.39", "2.10.40.270000"} << QStringList{"2.10.40.270000"};
        // Text or zero in place of the build makes the entry drop out, although the first three
        // parts look newer than those of the older row.
        QTest::newRow("not a number") << QStringList{"2.10.39.abc"} << QStringList{};
        QTest::newRow("zero") << QStringList{"2.10.39.0"} << QStringList{};
        QTest::newRow("older") << QStringList{"2.10.37.260000"} << QStringList{};
    }

    void updateNoticeListsNewerBuilds()
    {
        QFETCH(QStringList, versions);
        QFETCH(QStringList, shown);
        QJsonArray list;
        for (const QString &version : versions)
            list.append(release(version, QStringLiteral("2026-12-01T10:00:00"), QStringLiteral("<p>Parandused</p>")));
        // The list goes through its serialised form, so the parsing is tested along with the
        // comparison.
        const QByteArray json = QJsonDocument(list).toJson();
        QStringList versionsShown;
        for (const ServerMessages::ChangeLogEntry &entry : ServerMessages::newerReleases(json))
            versionsShown << entry.version;
        QCOMPARE(versionsShown, shown);
    }

    void updateNoticeInTheTray()
    {
        QSystemTrayIcon tray;
        ServerMessages messages(&tray);
        Effects effects;
        effects.attach(messages);
        // Two usable releases stand around an empty object and a bare string, which must vanish
        // without a trace. The second release has an unreadable date and no text, and it still has
        // to be listed.
        const QJsonArray list{release(QStringLiteral("2.10.39.260900"), QStringLiteral("2026-12-01T10:00:00"),
                                      QStringLiteral("<p>Uus <img src='http://x/y.png'>arve</p>")),
                              QJsonObject(), QStringLiteral("text"),
                              release(QStringLiteral("2.10.40.261000"), QStringLiteral("garbage"), QString())};
        const Data::ServerMessage notice = message(8, {{QStringLiteral("data"), QJsonDocument(list).toJson()}});

        // With the setting off, neither the tooltip nor the tray message may appear. The same
        // notice is processed again below with the setting absent, which shows that notices are on
        // by default.
        effects.userValues.insert(QStringLiteral("Settings/changelog"), false);
        messages.process(notice);
        QVERIFY(tray.toolTip().isEmpty());
        QVERIFY(effects.trayMessages.isEmpty());

        effects.userValues.clear();
        messages.process(notice);
        QCOMPARE(effects.trayMessages.size(), 1);
        // The first date is turned from 2026-12-01 into 01.12.2026. The unreadable one leaves
        // nothing after the dash, but its line stays.
        QCOMPARE(effects.trayMessages.first(),
                 (QStringList{QStringLiteral("Zuvelo"),
                              QStringLiteral("Programmi uuendus on saadaval!\n2.10.39.260900 - 01.12.2026\n2.10.40.261000 - \n"),
                              QStringLiteral("30000")}));
        // The release text loses its paragraph and image tags, so "Uus <img ...>arve" becomes "Uus
        // arve" and the tooltip loads no picture. The empty text of the second release still
        // leaves its line break.
        QCOMPARE(tray.toolTip(), QStringLiteral("<b><u>2.10.39.260900 - 01.12.2026</u></b><br>Uus arve<br>"
                                                "<b><u>2.10.40.261000 - </u></b><br><br>"));
        // This property tells trayMessageClicked() what the click is about. The click empties it,
        // which is why a second click further down asks nothing.
        QCOMPARE(tray.property("propertyType").toString(), QStringLiteral("update"));

        // The click: the change log, the offer and the opt-out.
        BoxAnswerer boxes;
        boxes.answer = QStringLiteral("Soovin uuendada");
        boxes.tickCheckBox = true;
        QString shownLog;
        // The log is read inside the callback, while the box and its child widgets exist. What the
        // recorder keeps of a box is plain values such as its title and buttons.
        boxes.inspect = [&shownLog](QMessageBox *box) {
            if (auto *log = box->findChild<QTextEdit *>(QStringLiteral("changeLog")))
                shownLog = log->toPlainText();
        };
        messages.trayMessageClicked();
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(boxes.asked.first().title, QStringLiteral("Zuvelo uuendus"));
        QVERIFY(boxes.asked.first().text.isEmpty());
        QVERIFY(boxes.asked.first().buttons.contains(QStringLiteral("Soovin uuendada")));
        QCOMPARE(boxes.asked.first().checkBox, QStringLiteral("Ära näita rohkem uuenduste teateid"));
        QVERIFY(shownLog.contains(QStringLiteral("2.10.39.260900 - 01.12.2026")));
        QCOMPARE(effects.opened, QList<QUrl>{ServerMessages::webPage()});
        // The ticked box stores false under the same key that silenced the first notice above, so
        // the opt-out holds for later notices. It does so even though the user also accepted the
        // update.
        QCOMPARE(effects.userValues.value(QStringLiteral("Settings/changelog")), QVariant(false));
        QCOMPARE(tray.property("propertyType").toString(), QString());
        // A second click does nothing.
        messages.trayMessageClicked();
        QCOMPARE(boxes.asked.size(), 1);
    }

    // ---- type 9 ----

    void forcedUpdate_data()
    {
        QTest::addColumn<QByteArray>("sha1");
        QTest::addColumn<bool>("installed");
        QTest::newRow("intact") << QByteArray() << true;
        QTest::newRow("wrong digest") << QCryptographicHash::hash("other", QCryptographicHash::Sha1).toHex() << false;
        // An empty digest already belongs to the intact row, so "-" marks the case without one.
        // forcedUpdate() turns it into a single space before it reaches the desk.
        QTest::newRow("no digest") << QByteArray("-") << false;
    }

    void forcedUpdate()
    {
        QFETCH(QByteArray, sha1);
        QFETCH(bool, installed);
        SupportLink link;
        const QByteArray fresh = "#!/bin/sh\necho new\n";
        link.changeDesk([=](SupportDesk &desk) {
            desk.program = fresh;
            desk.programSha1 = sha1 == "-" ? QByteArray(" ") : sha1;
        });
        QVERIFY(link.signIn());
        ServerMessages messages(nullptr);
        Effects effects;
        effects.attach(messages);
        messages.environment().programPath = [this] { return m_program; };
        BoxAnswerer boxes;
        QString shownText;
        boxes.inspect = [&shownText](QMessageBox *box) {
            if (auto *text = box->findChild<QPlainTextEdit *>(QStringLiteral("updateMessage")))
                shownText = text->toPlainText();
        };
        // The text comes with blanks and a line break around it and with tags in it. It must be
        // shown trimmed, with the tags as plain characters. When process() returns, the whole
        // update is over, so the checks below need no waiting.
        messages.process(message(9, {{QStringLiteral("message"), QStringLiteral("  <b>Uus versioon</b>\n")},
                                     {QStringLiteral("url"), QStringLiteral("http://example.com/notes")}}));
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(boxes.asked.first().title, QStringLiteral("Versiooniuuendus"));
        QCOMPARE(boxes.asked.first().text, QStringLiteral("Programmi uuendamine vajalik."));
        // A single button: the user can start the update but is offered no way to decline it.
        QCOMPARE(boxes.asked.first().buttons, QStringList{QStringLiteral("Alusta programmi uuendamist")});
        QCOMPARE(shownText, QStringLiteral("<b>Uus versioon</b>"));
        // Only https links from outside are opened.
        QVERIFY(effects.opened.isEmpty());
        // The program quits in every row. A failed update does not let the old version go on
        // running.
        QCOMPARE(effects.quits, QList<int>{0});
        if (installed) {
            QVERIFY(m_notifier.boxes.isEmpty());
            // After a good download the new bytes are at the program's own path and the former
            // ones beside it under .old, so the path that gets started is the same as before.
            QCOMPARE(readAll(m_program), fresh);
            QCOMPARE(readAll(m_program + QStringLiteral(".old")), QByteArray("#!/bin/sh\necho old\n"));
            QVERIFY(QFileInfo(m_program).isExecutable());
            // The right comes from the old file, where init() set it; a newly written file would
            // not normally have it.
            QVERIFY(QFile::permissions(m_program) & QFile::ExeGroup);
            QCOMPARE(effects.started.size(), 1);
            QCOMPARE(effects.started.first().first, m_program);
            QCOMPARE(effects.started.first().second, QStringList{QStringLiteral("--secondary")});
        } else {
            QCOMPARE(m_notifier.boxes.size(), 1);
            QCOMPARE(m_notifier.boxes.first().title, QStringLiteral("Programmi uuendamine"));
            QCOMPARE(m_notifier.boxes.first().text,
                     QStringLiteral("Programmi allalaadimine ebaõnnestus!\nPalun proovige uuesti."));
            // A refused download must leave the program as it was, and the .old copy may not be
            // made before the digest has passed.
            QCOMPARE(readAll(m_program), QByteArray("#!/bin/sh\necho old\n"));
            QVERIFY(!QFile::exists(m_program + QStringLiteral(".old")));
            QVERIFY(effects.started.isEmpty());
        }
        // Hidden files are counted too, so a leftover partial download would show. Two files are
        // the program and its .old copy, one is the program alone.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), installed ? 2 : 1);
    }

    // ---- types 11 to 15 ----

    void quitMaintenanceAndMessages()
    {
        SupportLink link;
        QVERIFY(link.signIn());
        ServerMessages messages(nullptr);
        Effects effects;
        effects.attach(messages);
        messages.process(message(11));
        QCOMPARE(effects.quits, QList<int>{0});
        // An unknown type is ignored: the quit count below stays at the one from type 11, and no
        // box appears.
        messages.process(message(99));
        // "Open" with a capital letter is not the command "open", so neither the consent question
        // nor a download may follow.
        messages.process(message(12, {{QStringLiteral("message"), QStringLiteral("Open")}}));
        QCOMPARE(effects.quits.size(), 1);
        QVERIFY(m_notifier.boxes.isEmpty());
        QCOMPARE(link.server->requests(Data::TeamViewerDownloadType).size(), 0);

        BoxAnswerer boxes;
        messages.process(message(14, {{QStringLiteral("from"), QStringLiteral("Kati")},
                                      {QStringLiteral("message"), QStringLiteral("<b>Tule</b> kohvile")}}));
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(boxes.asked.first().text, QStringLiteral("Kati saatis teile teate!\n\n<b>Tule</b> kohvile"));
        // Plain text keeps another user's message from being drawn as markup; the <b> tags appear
        // as they were typed.
        QCOMPARE(boxes.asked.first().format, Qt::PlainText);
        // Without parameters the box still comes, with an empty sender and an empty message around
        // the fixed words.
        messages.process(message(14));
        QCOMPARE(boxes.asked.last().text, QStringLiteral(" saatis teile teate!\n\n"));

        // Maintenance comes last because it cuts the link, which the checks on the server's
        // requests above still rely on.
        messages.process(message(13));
        QCOMPARE(effects.cardStops, 1);
        // The log entry reached the server, so it must have been sent before the link was closed.
        // The closed link itself is checked at the end.
        const QList<Data::Request> logs = link.server->requests(Data::LogMessageType);
        QVERIFY(!logs.isEmpty());
        QCOMPARE(logs.last().parameter(QStringLiteral("msg")).toString(),
                 QStringLiteral("Maintenance disconnect (%1)").arg(QSysInfo::machineHostName()));
        QCOMPARE(m_notifier.boxes.size(), 1);
        QCOMPARE(m_notifier.boxes.first().title, QStringLiteral("Zuvelo"));
        QCOMPARE(m_notifier.boxes.first().text, QStringLiteral("Hetkel toimuvad Zuvelo programmi hooldustööd!"));
        // The first zero is from the quit message above, the second from the maintenance.
        QCOMPARE(effects.quits, (QList<int>{0, 0}));
        QCOMPARE(link.socket->linkState(), int(Socket::Disconnected));
    }

    void remoteSupportOnlyWithConsent()
    {
        SupportLink link;
        link.changeDesk([](SupportDesk &desk) { desk.tool = "MZ tool bytes"; });
        QVERIFY(link.signIn());
        const QByteArray path = qgetenv("PATH");
        // The folder holds only the fake program, so no installed tool is found on the PATH.
        // TMPDIR points to the same folder, which is why the downloaded file is looked for there.
        qputenv("PATH", m_dir->path().toLocal8Bit());
        qputenv("TMPDIR", m_dir->path().toLocal8Bit());
        NoticeUrlRecorder urls;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
        ServerMessages messages(nullptr);
        Effects effects;
        effects.attach(messages);
        const Data::ServerMessage open =
            message(12, {{QStringLiteral("message"), QStringLiteral("open")},
                         {QStringLiteral("fName"), QStringLiteral("Abi.exe")},
                         {QStringLiteral("fTime"), QDateTime::currentDateTime().addDays(-1)}});
        BoxAnswerer boxes;
        // Declining must stop everything before the server is asked, so the request count stays at
        // zero. The same message is then processed again with consent and causes exactly one
        // request.
        boxes.answer = QStringLiteral("No");
        messages.process(open);
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(boxes.asked.first().title, QStringLiteral("Kaugabi"));
        QCOMPARE(link.server->requests(Data::TeamViewerDownloadType).size(), 0);

        boxes.answer = QStringLiteral("Yes");
        messages.process(open);
        // The environment and the link handlers go back before the last checks, since a failing
        // QCOMPARE leaves the function at once and would skip whatever follows it.
        qputenv("PATH", path);
        qunsetenv("TMPDIR");
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(link.server->requests(Data::TeamViewerDownloadType).size(), 1);
        // The file is stored under the name from the message's fName, not under one the tool chose
        // itself.
        QCOMPARE(readAll(m_dir->filePath(QStringLiteral("Abi.exe"))), QByteArray("MZ tool bytes"));
        // Not a program of this platform: handed to the desktop.
        QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("Abi.exe")))});
        QVERIFY(m_notifier.boxes.isEmpty());
    }

    void programDigestComparedByteForByte()
    {
        ServerMessages messages(nullptr);
        Effects effects;
        effects.attach(messages);
        messages.environment().programPath = [this] { return m_program; };
        const QByteArray digest = QCryptographicHash::hash(readAll(m_program), QCryptographicHash::Sha1).toHex();
        messages.process(message(15, {{QStringLiteral("sha1"), digest}}));
        QCOMPARE(effects.maintainerOpened, 0);
        // The upper-case digest has the same value but other bytes, so it counts as different and
        // opens the update window. Only the exact lower-case hex form counts as a match.
        messages.process(message(15, {{QStringLiteral("sha1"), digest.toUpper()}}));
        QCOMPARE(effects.maintainerOpened, 1);
    }

    // ---- the self-update window ----

    void maintainerStatus_data()
    {
        QTest::addColumn<QByteArray>("released");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("offered");
        // The three rows differ in what the desk releases: other bytes than init() wrote, the very
        // same bytes, or none at all. The status follows from the digests, with an empty release
        // meaning that the service cannot be reached.
        QTest::newRow("update") << QByteArray("#!/bin/sh\necho new\n")
                                << QStringLiteral("<b><font color='#FFAA33'>Rakenduse uuendus on saadaval</font></b>")
                                << true;
        QTest::newRow("same") << QByteArray("#!/bin/sh\necho old\n")
                              << QStringLiteral("<b><font color='green'>Uuendusi ei ole saadaval</font></b>") << false;
        QTest::newRow("no service") << QByteArray()
                                    << QStringLiteral("<b><font color='gray'>Uuendamise teenus ei ole kättesaadav</font></b>")
                                    << false;
    }

    void maintainerStatus()
    {
        QFETCH(QByteArray, released);
        QFETCH(QString, status);
        QFETCH(bool, offered);
        SupportLink link;
        link.changeDesk([=](SupportDesk &desk) { desk.program = released; });
        QVERIFY(link.signIn());
        ZuveloMaintainerDialog dialog;
        // The labels are read straight after construction, so the dialog must already have the
        // server's answer by then.
        QCOMPARE(dialog.l_updateAvailable->text(), status);
        QCOMPARE(dialog.l_clientSha1->text(),
                 QString::fromLatin1(QCryptographicHash::hash(readAll(m_program), QCryptographicHash::Sha1).toHex()));
        // Without a release the server's digest stays blank, while the digest of the local program
        // is shown in every row.
        QCOMPARE(dialog.l_updateSha1->text(),
                 released.isEmpty() ? QString()
                                    : QString::fromLatin1(QCryptographicHash::hash(released, QCryptographicHash::Sha1).toHex()));
        QCOMPARE(dialog.l_clientPath->text(), m_program);
        QCOMPARE(dialog.l_clientPathPermissions->text(),
                 QStringLiteral("<img src=':/images/images/check_16x16.png'>&nbsp;<b>Olemas</b>"));
        // The dialog is never shown here, so isVisible() would be false for all its widgets.
        // isHidden() tells whether one was hidden on purpose. Without an update the two buttons
        // stay in view but are disabled.
        QVERIFY(!dialog.b_download->isHidden());
        QVERIFY(!dialog.b_launchNew->isHidden());
        QVERIFY(dialog.b_updateManual->isHidden());
        QCOMPARE(dialog.b_download->isEnabled(), offered);
        QCOMPARE(dialog.b_launchNew->isEnabled(), offered);
        QVERIFY(dialog.p_downloadProgress->isHidden());
    }

    void maintainerWithoutWriteRightsOffersTheWebSite()
    {
        SupportLink link;
        link.changeDesk([](SupportDesk &desk) { desk.program = "#!/bin/sh\necho new\n"; });
        QVERIFY(link.signIn());
        // The hooks are static and shared by all dialogs, so the replaced ones are kept and put
        // back after the dialog's scope ends.
        const auto saved = ZuveloMaintainerDialog::environment().canReplace;
        // Pretends that the program file cannot be replaced. The dialog then hides both update
        // buttons and offers the web site instead.
        ZuveloMaintainerDialog::environment().canReplace = [](const QString &) { return false; };
        QList<QUrl> opened;
        const auto savedOpen = ZuveloMaintainerDialog::environment().openUrl;
        ZuveloMaintainerDialog::environment().openUrl = [&opened](const QUrl &url) { opened.append(url); };
        {
            ZuveloMaintainerDialog dialog;
            QCOMPARE(dialog.l_clientPathPermissions->text(),
                     QStringLiteral("<img src=':/images/images/delete_16x16.png'>&nbsp;<b>Puuduvad</b>"));
            QVERIFY(dialog.b_download->isHidden());
            QVERIFY(dialog.b_launchNew->isHidden());
            QVERIFY(!dialog.b_updateManual->isHidden());
            QVERIFY(dialog.b_updateManual->isEnabled());
            dialog.b_updateManual->click();
        }
        ZuveloMaintainerDialog::environment().canReplace = saved;
        ZuveloMaintainerDialog::environment().openUrl = savedOpen;
        QCOMPARE(opened, QList<QUrl>{ZuveloMaintainerDialog::webPage()});
    }

    void maintainerDownloadChecksTheDigest_data()
    {
        QTest::addColumn<int>("digestBytes");
        QTest::addColumn<bool>("installed");
        QTest::newRow("20 bytes") << 20 << true;
        QTest::newRow("19 bytes") << 19 << false;
        QTest::newRow("21 bytes") << 21 << false;
    }

    void maintainerDownloadChecksTheDigest()
    {
        QFETCH(int, digestBytes);
        QFETCH(bool, installed);
        const QByteArray fresh = "#!/bin/sh\necho new\n";
        QByteArray digest = QCryptographicHash::hash(fresh, QCryptographicHash::Sha1);
        // The digest is cut to 19 bytes or padded with one zero byte to 21. In the padded case the
        // first 20 bytes are still right, so a comparison that stops after 20 would wrongly accept
        // it.
        digest = digestBytes < 20 ? digest.left(digestBytes) : digest.leftJustified(digestBytes, '\0');
        SupportLink link;
        link.changeDesk([=](SupportDesk &desk) {
            desk.program = fresh;
            desk.programSha1 = digest.toHex();
        });
        QVERIFY(link.signIn());
        ZuveloMaintainerDialog dialog;
        // The answer may come (and hide the bar) before startUpdate returns: the showing is watched.
        ShowWatcher progressShown;
        // The filter has to be in place before startUpdate(), or the first showing of the bar
        // would be missed.
        dialog.p_downloadProgress->installEventFilter(&progressShown);
        const Future<bool> update = dialog.startUpdate();
        QVERIFY(progressShown.shown);
        // The second argument is the opposite of the expected result, so if the wait falls back on
        // it, the comparison fails instead of passing by chance.
        QCOMPARE(update.waitForResult(15000, !installed), installed);
        // The result may be there before the dialog has dealt with it, so the hiding of the bar is
        // waited for. The checks on the files and the button come after that.
        QTRY_VERIFY(dialog.p_downloadProgress->isHidden());
        QCOMPARE(readAll(m_program), installed ? fresh : QByteArray("#!/bin/sh\necho old\n"));
        QCOMPARE(QFile::exists(m_program + QStringLiteral(".old")), installed);
        // After a failure the button stays enabled so that the user can try again; after a success
        // there is nothing left to fetch.
        QCOMPARE(dialog.b_download->isEnabled(), !installed);
        QCOMPARE(m_notifier.boxes.size(), installed ? 0 : 1);
        if (!installed)
            QCOMPARE(m_notifier.boxes.first().text, QStringLiteral("Programmi uuendamine ebaõnnestus!\nPalun proovige uuesti."));
    }

    void maintainerRestartsTheNewProgram()
    {
        SupportLink link;
        link.changeDesk([](SupportDesk &desk) { desk.program = "#!/bin/sh\necho new\n"; });
        QVERIFY(link.signIn());
        QList<QPair<QString, QStringList>> started;
        QList<int> quits;
        // A copy of the whole environment, not a reference, so the hooks replaced below can be put
        // back together.
        auto saved = ZuveloMaintainerDialog::environment();
        ZuveloMaintainerDialog::environment().start = [&started](const QString &program, const QStringList &arguments) {
            started.append({program, arguments});
            return true;
        };
        ZuveloMaintainerDialog::environment().quit = [&quits](int code) { quits.append(code); };
        {
            ZuveloMaintainerDialog dialog;
            dialog.b_launchNew->click();
            // The click only begins the download, and the rest runs through the event loop. The
            // wait is inside the dialog's scope, because leaving it would destroy the dialog in
            // the middle of the update.
            QTRY_COMPARE(quits, QList<int>{0});
        }
        ZuveloMaintainerDialog::environment() = saved;
        const QString program = m_program;
        ZuveloMaintainerDialog::environment().programPath = [program] { return program; };
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().first, m_program);
        // The same argument as after a forced update: both ways restart the program from its usual
        // path with it.
        QCOMPARE(started.first().second, QStringList{QStringLiteral("--secondary")});
        QCOMPARE(m_notifier.boxes.size(), 1);
        QCOMPARE(m_notifier.boxes.first().text, QStringLiteral("Programmi uuendamine õnnestus!\nProgramm taaskäivitatakse."));
        QVERIFY(QFileInfo(m_program).isExecutable());
    }

    void maintainerProgressAndToggle()
    {
        SupportLink link;
        link.changeDesk([](SupportDesk &desk) { desk.program = "#!/bin/sh\necho new\n"; });
        QVERIFY(link.signIn());
        QWidget window;
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ZuveloMaintainerDialog::showDialog(&window);
        // The pointer clears itself when the dialog is destroyed. That is how the test later tells
        // a deleted window from one that is merely hidden.
        QPointer<ZuveloMaintainerDialog> dialog = ZuveloMaintainerDialog::current();
        QVERIFY(dialog);
        QVERIFY(ZuveloMaintainerDialog::isShown());
        QCOMPARE(dialog->f_info->maximumHeight(), 0);

        dialog->p_downloadProgress->setValue(7);
        // A total of zero means the size is unknown. The value must stay at 7, with no division by
        // the total.
        dialog->updateDownloadProgress(5, 0);
        QCOMPARE(dialog->p_downloadProgress->value(), 7);
        // 50 of 200 bytes make 25 percent, which appears both as the bar's value and in its text.
        dialog->updateDownloadProgress(50, 200);
        QCOMPARE(dialog->p_downloadProgress->value(), 25);
        QCOMPARE(dialog->p_downloadProgress->format(), QStringLiteral("Laadimine 25%"));

        dialog->b_info->setChecked(true);
        // The slide ends at the frame's full height; the grab shows the settled window.
        QTRY_COMPARE(dialog->f_info->maximumHeight(), dialog->f_info->sizeHint().height());
        // The animation object goes away once the slide has ended, so none left among the children
        // means the layout has settled.
        QTRY_VERIFY(dialog->findChildren<QPropertyAnimation *>().isEmpty());
        QVERIFY(dialog->grab().save(QDir::temp().filePath(QStringLiteral("zuvelo-maintainer.png"))));

        // The same call again slides it away; the window is gone afterwards.
        ZuveloMaintainerDialog::showDialog(&window);
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(!ZuveloMaintainerDialog::isShown());
        // Opens a new dialog after the first was destroyed, so the toggle must not hold on to the
        // old one.
        ZuveloMaintainerDialog::showDialog(&window);
        QVERIFY(ZuveloMaintainerDialog::isShown());
        // While it is open a differing program digest opens no second one.
        ServerMessages messages(nullptr);
        int opened = 0;
        messages.environment().openMaintainer = [&opened] { ++opened; };
        messages.environment().programPath = [this] { return m_program; };
        // "0000" cannot equal a SHA-1 of forty hex digits, so this message would normally open the
        // update window. The one already open must prevent it.
        messages.process(message(15, {{QStringLiteral("sha1"), QByteArray("0000")}}));
        QCOMPARE(opened, 0);
        // Removes the open dialog together with its place as the current one, so that nothing of
        // it is left for what runs next.
        delete ZuveloMaintainerDialog::current();
    }

private:
    // Collects title and text of each notice instead of showing it, so no test waits for someone
    // to close a window. init() empties the list.
    RecordingNotifier m_notifier;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the fake program inside m_dir. Every test gets a new one, because an update
    // overwrites the file and leaves a copy beside it.
    QString m_program;
};

QTEST_MAIN(TestServerMessages)
#include "tst_servermessages.moc"
