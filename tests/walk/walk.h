#pragma once

// A walk: the program started as ./run starts it (the stand-in practice server, the stand-in card
// terminal, the client with a run folder of its own) on an X server of its own (Xvfb) under a
// window manager (openbox), driven only by real key and pointer events (XTest, through xdotool,
// never sent to a window), at the screen places its read-only probe tells (ZUVELO_WALK_PROBE,
// client/src/app/walkprobe.h). Everything lives in a temporary folder of the walk's own, on a
// free display and free ports; on a failure the folder stays, with a screenshot and the programs'
// logs, and its path is printed.
//
// A walk file starts one Walk in initTestCase (one start of the programs per group of walks) and
// calls `walk.recordFailure()` in cleanup(). Every wait is a bounded condition on the probe's
// answers.

#include "tests/support/machineservice.h"

#include <QImage>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

struct WalkOptions
{
    // ZUVELO_WALK_SCREEN=1366x768 walks on another screen size.
    QSize screen = defaultScreen();
    static QSize defaultScreen();
    // The supplier's ordering service (zuvelo-supplier) beside the practice server, as ./run
    // starts it, with the accounts' passwords in a file of the walk's own.
    bool supplier = false;
    // The stand-in takes the walk's word to keep an answer and to send it (keepNextAnswer()).
    bool answerWords = false;
};

class Walk
{
public:
    // The walks' generous limit for anything to show.
    static constexpr int Patience = 60000;
    // `ms` as this machine's programs need it: longer under the sanitizers.
    static qint64 patience(int ms);

    Walk();
    ~Walk();
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    // The machine's programs a walk needs that are not there (empty: all are).
    static QStringList missingPrograms();

    // Starts the X server, the window manager, the stand-ins and the client; false with error().
    bool start(const WalkOptions &options = WalkOptions());
    QString error() const { return m_error; }
    QString folder() const { return m_folder.path(); }
    QString display() const { return m_display; }

    // The probe's answer to one question; an empty object when the client did not answer.
    QJsonObject ask(const QJsonObject &question);
    // A widget or an item once (see walkprobe.h for the keys of `what`).
    QJsonObject find(const QJsonObject &what);
    // The first answer within `ms` that shows it on the screen, its window drawn (and framed, when
    // the window manager frames it) and its place the same on two looks in a row; {"found": false}
    // when none did.
    QJsonObject waitFor(const QJsonObject &what, int ms = Patience);
    // Until the answer holds `ready`, within `ms`.
    bool waitUntil(const std::function<bool()> &ready, int ms = Patience);
    // Until nothing matches `what`, within `ms`.
    bool waitGone(const QJsonObject &what, int ms = Patience);
    // The text a field holds (a line, a text box, a combo box's current text), or a null text.
    QString value(const QJsonObject &what);
    // The rows of a view (found by `what`) that hold a chosen cell, ascending; empty when none is
    // chosen or the view is not found.
    QList<int> chosenRows(const QJsonObject &what);
    // The shown windows, as the probe lists them.
    QList<QJsonObject> windows();

    // Real input: the pointer moved to the middle of the shown part of what is found, a button
    // pressed and released there.
    bool click(const QJsonObject &what, int button = 1);
    bool doubleClick(const QJsonObject &what);
    bool clickAt(const QPoint &at, int button = 1, int repeat = 1);
    // The pointer moved to `at`, until the X server has it there.
    bool moveTo(const QPoint &at);
    // The mouse wheel turned over `at`, by `clicks` notches down (or up).
    bool wheel(const QPoint &at, bool down, int clicks = 3);
    // Scrolls with the wheel until what is found shows whole (or as much of it as its scroll
    // area can show); its answer then, {"found": false} when it never showed.
    QJsonObject reveal(const QJsonObject &what);
    // Keys of the keyboard: text typed letter by letter, or a chord ("ctrl+a", "Return").
    bool type(const QString &text);
    bool key(const QString &keys);
    // A field clicked into and the text typed, until the field holds it (within 10 s).
    bool typeInto(const QJsonObject &field, const QString &text);
    // Logs in on the login window's "Parool" page as `user` (the demo's password), until the
    // session window shows.
    bool logIn(const QString &user);
    // Logs in on the login window's "Mobiil ID" page as the demo's "mari", whom the stand-in's
    // Mobile-ID knows (certs/person.crt): her personal code and phone typed, the stand-in's phone
    // confirming after a poll or two, until the session window shows. The national services
    // (the health record, digital prescriptions) ask for a card user.
    bool logInByMobileId();
    // Until the session window is placed, active and laid out.
    bool mainWindowSettled();
    // Found, shown and enabled, at rest (as waitFor).
    QJsonObject waitForClickable(const QJsonObject &what);
    // The title bar's close button of the window with this title, as the window manager draws it.
    bool closeByTitleBar(const QString &title);
    // The window with this title dragged by its title bar, `by` aside, until the program has it
    // there: what the program was sent before (a key, a close from the title bar) it has taken by
    // then, as the window manager's word of the move comes after.
    bool moveByTitleBar(const QString &title, const QPoint &by);
    // The shown window with this title once the window manager has placed and framed it (when
    // it frames it), the program has drawn it, and two looks in a row agree on its place; an
    // empty object when it did not come to rest within `ms`.
    QJsonObject settledWindow(const QString &title, int ms = Patience);
    // Until a shown, drawn window of the program has the keyboard (the modal one when one is
    // open): what is typed before goes elsewhere. type() and key() wait for it.
    bool keyboardReady();

    // Where the window manager draws the close button of a window (as settledWindow() answers
    // it), a null point when it has no title bar.
    static QPoint closeButton(const QJsonObject &window);
    // What to find within the window of this title: a widget or item by `key` ("name", "text",
    // "class", ...) holding `value`.
    static QJsonObject in(const QString &window, const char *key, const QString &value);
    // The middle of an answer's shown part, a null point when nothing is shown.
    static QPoint middle(const QJsonObject &answer);
    static QRect rect(const QJsonObject &answer, const char *key = "visible");
    // A place as a failed check tells it: "x,y w x h".
    static QString placeText(const QRect &place);

    // The whole screen into the walk's folder: <name>-screen.png as the X server shows it, and
    // <name>.png with each window as the program paints it over its place; the latter's path.
    QString screenshot(const QString &name);
    // The screen as the X server shows it now; a null image when it could not be read.
    QImage screen();
    // A shown window (an answer's "window") as the program paints it: Xvfb may show it black.
    QImage picture(const QJsonObject &window);
    // A found widget as the program paints its window (a null image when it could not be painted).
    QImage painted(const QJsonObject &answer);
    // The pixels of `image` within `within` in a strong colour: a picture has them, the grey of a
    // bare button and the black or grey of its words none. Their bounding box, their count in
    // `count`.
    static QRect colouredPart(const QImage &image, const QRect &within, int *count);
    // The coloured pixels of a found widget as the program paints it; -1 when the window could not
    // be painted.
    int colouredPixels(const QJsonObject &answer);
    // In cleanup(): a failed walk keeps its folder and tells of its screenshot and logs; with
    // ZUVELO_WALK_KEEP set, every walk does, with a screenshot after each step.
    void recordFailure();

    // The stand-in practice server's and the terminal's ports, for a walk that reads back.
    quint16 serverPort() const { return m_serverPort; }
    // The stand-in practice server killed, as a clinic's server stops; started again on its
    // port and data folder (each start's log is a file of its own).
    bool stopServer();
    bool restartServer();
    // With WalkOptions::answerWords: the stand-in's next answer to a request of this type is kept
    // until sendKeptAnswers(), as a slow service's is; false with error() when the stand-in did not
    // say that it holds.
    bool keepNextAnswer(int type);
    bool sendKeptAnswers();
    // Whether the client's process still runs: a program that ended stops answering the probe
    // too, but only this tells an end from a client that is busy.
    bool clientRunning();

    // A firm-wide setting the program has no window for, stored as `manager` (the demo's
    // password) over a link of its own; false with error(). A client signed in later reads it at
    // its login.
    bool storeFirmSetting(const QString &manager, const QByteArray &key, const QVariant &value);

private:
    QProcess *spawn(const QString &name, const QString &program, const QStringList &arguments,
                    const QProcessEnvironment &environment);
    bool run(const QStringList &command, int ms = 30000, QByteArray *output = nullptr);
    bool startDisplay(const WalkOptions &options);
    bool startKeyboard();
    QJsonObject waitSettled(const QJsonObject &what, int ms, bool enabled);
    bool startWindowManager();
    bool startStandIns(const WalkOptions &options);
    bool startSupplier();
    bool startServer(quint16 port);
    // A line to the stand-in server's input, until it answers with a line that matches `told`.
    bool tellServer(const QByteArray &line, const QString &told);
    bool startClient();
    bool loginWindowReady();
    // Return on the login window, until the session window is settled.
    bool loginAccepted();
    bool connectProbe();
    QString readyLine(QProcess *process, const QString &pattern, int ms);
    QProcessEnvironment xEnvironment() const;
    bool fail(const QString &why);

    QTemporaryDir m_folder;
    QString m_error;
    QString m_display;
    quint16 m_serverPort = 0;
    quint16 m_terminalPort = 0;
    quint16 m_supplierPort = 0;
    QProcess *m_server = nullptr;
    int m_serverStarts = 0;
    bool m_answerWords = false;
    std::vector<std::unique_ptr<QProcess>> m_processes; // stopped last started first
    QProcess *m_client = nullptr;
    // The process group of the walk's programs (led by the first one started), 0 before it.
    qint64 m_group = 0;
    QLocalSocket m_probe;
    int m_shots = 0;
};

// A check of a walk: on a failure the walk's screen is kept (recordFailure in cleanup()).
#define WALK_VERIFY2(condition, why) QVERIFY2(condition, qPrintable(why))

// A walk's start, in its initTestCase(): the programs it needs (skipped on a developer's machine
// without them, failed under CI=true), the program started as ./run starts it with the walk's own
// options (another screen, the supplier's service), no one logged in yet (a walk that prepares the
// stand-in's data first logs in after it).
#define WALK_START_OPTIONS(walk, options)                                                                            \
    do {                                                                                                             \
        const QStringList missing = Walk::missingPrograms();                                                         \
        ZUVELO_REQUIRE_SERVICE(missing.isEmpty(), QStringLiteral("the walks need %1").arg(missing.join(QStringLiteral(", ")))); \
        WALK_VERIFY2((walk).start(options), (walk).error());                                                         \
    } while (false)

#define WALK_START(walk) WALK_START_OPTIONS(walk, WalkOptions())

// The same, `user` logged in.
#define WALK_START_WITH(walk, user, options)                                                                         \
    do {                                                                                                             \
        WALK_START_OPTIONS(walk, options);                                                                           \
        QVERIFY((walk).logIn(QStringLiteral(user)));                                                                 \
    } while (false)

#define WALK_START_AS(walk, user) WALK_START_WITH(walk, user, WalkOptions())
