/*
 * Drives the form helpers through real widgets and events, then reads the outcome back from the
 * widgets. The wheel guard is put on the application once, before the first test, and stays there
 * for the rest, while the decimal key filter lives for a single data row. The link and file tests
 * replace the desktop opener, which is shared by the whole UrlHandler class, so both set it before
 * use and put null back at the end. The settings host and the notifier are likewise not handed to
 * the helpers under test, so they have to exist before those helpers run.
 */
#include "client/src/kit/decimalkeys.h"
#include "client/src/kit/dialogactionstoolbar.h"
#include "client/src/kit/generatedfiles.h"
#include "client/src/kit/inputgroup.h"
#include "client/src/kit/scrollguard.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/link/socket.h"
#include "tests/support/fakehost.h"
#include "tests/support/recordingnotifier.h"
#include "client/src/kit/widgetssearch.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

namespace {

// One step is an angle delta of 120, the usual notch of a wheel: -1 turns towards the user, +1
// away. The event points at the widget's middle and carries no buttons or modifiers.
void turnWheel(QWidget *widget, int steps)
{
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(inside, widget->mapToGlobal(inside.toPoint()), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivery is synchronous and passes the application's event filters first, so the guard has
    // decided by the time this returns and the caller can compare at once.
    QApplication::sendEvent(widget, &event);
}

// A link whose firm-wide settings hold the fields the firm does not collect.
class FormSettingsHost : public FakeHost
{
public:
    // Answers for one key at firm level; other questions get the caller's default, so the
    // remaining fields of the form stay collected.
    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        if (key == "PatientData/noCollectData" && level == Data::FirmLevel)
            return QStringList{QStringLiteral("Phone")};
        return defaultValue;
    }
};

// A window that is also a link handler: it keeps links of one scheme for itself and lets the base
// class carry the others further up.
class Window : public QWidget, public UrlHandler
{
public:
    explicit Window(QWidget *parent) : QWidget(parent), UrlHandler(parent) {}
    bool handleUrl(const QUrl &url) override
    {
        if (url.scheme() == QLatin1String("x-zuvelo")) {
            handled << url;
            return true;
        }
        return UrlHandler::handleUrl(url);
    }
    QList<QUrl> handled;
};

// Collects what recordOpen gets. It is not emptied, so the counts in urlHandler run on from 2 to
// 3.
QList<QUrl> s_opened;
// Records the link before answering, so a refused one is counted too. Only https succeeds, which
// plays a desktop without a mail program.
bool recordOpen(const QUrl &url)
{
    s_opened << url;
    return url.scheme() == QLatin1String("https");
}

} // namespace

class TestFormHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scrollGuard();
    void decimalKeys_data();
    void decimalKeys();
    void search_data();
    void search();
    void inputGroup();
    void urlHandler();
    void generatedFiles_data();
    void generatedFiles();
    void actionsToolBar();

private:
    // A child of the application object, which deletes it.
    ScrollGuard *m_guard = nullptr;
};

void TestFormHelpers::initTestCase()
{
    // A filter on the application sees an event before its target widget does, so the tests need
    // not install anything on their own boxes.
    m_guard = new ScrollGuard(qApp);
    qApp->installEventFilter(m_guard);
}

void TestFormHelpers::decimalKeys_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    const QLocale estonian(QLocale::Estonian, QLocale::Estonia);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("Estonian, its comma") << estonian << 2 << "205,76" << 205.76;
    QTest::newRow("Estonian, a point") << estonian << 2 << "205.76" << 205.76;
    QTest::newRow("Estonian, three decimals") << estonian << 3 << "0.125" << 0.125;
    QTest::newRow("English, its point") << english << 2 << "205.76" << 205.76;
    // The comma groups thousands there: it stays what it is.
    QTest::newRow("English, a comma") << english << 2 << "1,205" << 1205.0;
    // Whole numbers only: the point means nothing.
    QTest::newRow("Estonian, no decimals") << estonian << 0 << "12.5" << 125.0;
}

void TestFormHelpers::decimalKeys()
{
    QFETCH(QLocale, locale);
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    QFETCH(double, value);
    // Destroying the filter also takes it off the application, so a row leaves nothing behind for
    // the next one.
    DecimalKeys keys;
    qApp->installEventFilter(&keys);
    QDoubleSpinBox spin;
    spin.setLocale(locale);
    spin.setDecimals(decimals);
    // The default maximum of 99.99 would refuse the third digit of "205"; the wider range lets the
    // rows be typed to their end.
    spin.setRange(0, 100000);
    spin.show();
    QApplication::setActiveWindow(&spin);
    QVERIFY(QTest::qWaitForWindowActive(&spin));
    // The box opens showing its zero. Selected, it is replaced by the first key instead of being
    // added to.
    spin.selectAll();
    // Digits have key codes equal to their character codes, so '2' casts to Qt::Key_2. The
    // character goes along as text because that is what a line edit inserts.
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, &spin, c == QLatin1Char('.') ? Qt::Key_Period : c == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key(c.unicode()),
                            QString(c), Qt::NoModifier);
    // Makes the box read its text now, without waiting for Enter or a loss of focus.
    spin.interpretText();
    QCOMPARE(spin.value(), value);
}

void TestFormHelpers::scrollGuard()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The middle entry, so that a turn in either direction would show.
    combo->setCurrentIndex(1);
    auto *spin = new QSpinBox(&window);
    spin->setValue(5);
    auto *other = new QLabel(QStringLiteral("x"), &window);
    layout->addWidget(combo);
    layout->addWidget(spin);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // A wheel turned over a box would give it the focus before any filter sees the turn: the boxes
    // take the focus from a click or the tab key only.
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
    // Both classes normally start with Qt::WheelFocus, so the value compared here comes from the
    // guard.
    QCOMPARE(spin->focusPolicy(), Qt::StrongFocus);

    // A label takes the focus when code gives it, whatever its focus policy. With the focus there,
    // turns over both boxes must leave 1 and 5 as they are.
    other->setFocus();
    turnWheel(combo, -1);
    turnWheel(spin, 1);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(spin->value(), 5);

    combo->setFocus();
    // The focus may arrive a little later than the call, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(combo->hasFocus(), 10000);
    // A turn towards the user moves down the list, from entry 1 to 2. For the spin box below, a
    // turn away adds one step, 5 to 6.
    turnWheel(combo, -1);
    QCOMPARE(combo->currentIndex(), 2);

    // A spin box takes the focus through its line edit (its focus proxy chain).
    spin->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(spin->hasFocus(), 10000);
    turnWheel(spin, 1);
    QCOMPARE(spin->value(), 6);
}

void TestFormHelpers::search_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("found");

    // The dash is dropped and blanks become ".*", so "e-mail" finds "EMAIL" and the two words may
    // have other text between them.
    QTest::newRow("words in order, blanks kept at the ends") << " e-mail aadress " << ".*email.*aadress.*"
                                                              << QStringList{QStringLiteral("mailBox")};
    QTest::newRow("Estonian letters stay") << "õpe" << "õpe" << QStringList{QStringLiteral("teacher")};
    QTest::newRow("case does not matter") << "ÕPE" << "ÕPE" << QStringList{QStringLiteral("teacher")};
    // Both the box title "Kontaktid" and the label inside it hold the word; only the box is
    // reported.
    QTest::newRow("group box is one hit") << "kontakt" << "kontakt" << QStringList{QStringLiteral("contact")};
    // Nothing is left to look for, and the pattern becomes "[", an unclosed character class that
    // is no valid expression and matches nothing.
    QTest::newRow("blank phrase finds nothing") << "   " << "[" << QStringList();
    QTest::newRow("only marks find nothing") << "-+?" << "[" << QStringList();
}

void TestFormHelpers::search()
{
    QFETCH(QString, phrase);
    QFETCH(QString, pattern);
    QFETCH(QStringList, found);

    QWidget page;
    auto *teacher = new QLabel(QStringLiteral("Õpetaja nimi"), &page);
    teacher->setObjectName(QStringLiteral("teacher"));
    // Catches a search that loses the õ: "õpe" would shrink to "pe", which "Pea" contains.
    auto *pe = new QLabel(QStringLiteral("Pea"), &page);
    pe->setObjectName(QStringLiteral("pe"));
    auto *group = new QGroupBox(QStringLiteral("Kontaktid"), &page);
    group->setObjectName(QStringLiteral("contact"));
    auto *inside = new QLabel(QStringLiteral("Kontakti telefon"), group);
    inside->setObjectName(QStringLiteral("insideContact"));
    auto *mailBox = new QCheckBox(QStringLiteral("Saada EMAIL aadressile"), group);
    mailBox->setObjectName(QStringLiteral("mailBox"));

    WidgetsSearch search;
    search.addWidgets({&page});
    search.search(phrase);
    QCOMPARE(search.phrase(), phrase);
    QCOMPARE(search.pattern().pattern(), pattern);
    QStringList names;
    for (QWidget *widget : search.results())
        names << widget->objectName();
    QCOMPARE(names, found);
}

void TestFormHelpers::inputGroup()
{
    FormSettingsHost host;
    // The group below receives only the form, so the link to the settings must stand before it is
    // built.
    Socket socket(&host);
    QWidget form;
    auto *name = new QLineEdit(&form);
    name->setObjectName(QStringLiteral("inputName"));
    name->setProperty("isInput", true);
    auto *phone = new QLineEdit(&form);
    phone->setObjectName(QStringLiteral("inputPhone"));
    phone->setProperty("isInput", true);
    auto *plain = new QLineEdit(&form);
    plain->setObjectName(QStringLiteral("search"));
    auto *check = new QCheckBox(&form);
    // Without an object name: the property alone makes a field a member.
    check->setProperty("isInput", true);
    auto *combo = new QComboBox(&form);
    combo->setProperty("isInput", true);

    InputGroup group(&form);
    // Four fields carry the mark, and the phone is left out because the firm does not collect it:
    // three remain. The unmarked search field does not count.
    QCOMPARE(group.members().size(), 3);
    group.setReadOnly(true);
    QVERIFY(name->isReadOnly());
    QVERIFY(name->isEnabled()); // still selectable
    QVERIFY(!phone->isReadOnly());
    QVERIFY(!plain->isReadOnly());
    // Check boxes and combo boxes have no read-only state, so they are disabled instead.
    QVERIFY(!check->isEnabled());
    QVERIFY(!combo->isEnabled());
    group.setReadOnly(false);
    QVERIFY(!name->isReadOnly());
    QVERIFY(check->isEnabled());
}

void TestFormHelpers::urlHandler()
{
    UrlHandler::setDesktopOpener(&recordOpen);
    QWidget top;
    Window window(&top);
    QWidget inner(&window);
    UrlHandler child(&inner);
    // The program's own links stop at the window; others go on to the desktop.
    QVERIFY(child.handleUrl(QUrl(QStringLiteral("x-zuvelo:patient/5"))));
    QCOMPARE(window.handled.size(), 1);
    QVERIFY(child.handleUrl(QUrl(QStringLiteral("https://example.org/"))));
    // The opener's answer comes back to the caller. The refused link was still recorded, which
    // makes two with the https one; the program's own link did not get that far.
    QVERIFY(!child.handleUrl(QUrl(QStringLiteral("mailto:a@example.org"))));
    QCOMPARE(s_opened.size(), 2);
    // With no parent to ask, the link goes straight to the opener.
    UrlHandler orphan(nullptr);
    QVERIFY(!orphan.handleUrl(QUrl(QStringLiteral("mailto:b@example.org"))));
    QCOMPARE(s_opened.size(), 3);
    UrlHandler::setDesktopOpener(nullptr);
}

void TestFormHelpers::generatedFiles_data()
{
    QTest::addColumn<bool>("desktopOpens");
    QTest::newRow("opened") << true;
    QTest::newRow("no viewer") << false;
}

// A written file goes to the desktop; a file nothing opens is said so in its window; the files go
// with the window, whether it is closed, ended as a dialog or destroyed.
void TestFormHelpers::generatedFiles()
{
    QFETCH(bool, desktopOpens);
    static bool s_answer;
    // Assigned apart from the declaration, since a static's initializer would run for the first
    // row only. It is static because the lambda below captures nothing.
    s_answer = desktopOpens;
    UrlHandler::setDesktopOpener([](const QUrl &url) { return url.isLocalFile() && s_answer; });
    RecordingNotifier notifier;
    QTemporaryDir folder;
    // The file is closed when the lambda returns, before it is opened or removed; some systems
    // refuse to remove an open file.
    const auto written = [&](const char *name) {
        const QString path = folder.filePath(QLatin1String(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("<html>Allergia: penitsilliin</html>");
        return path;
    };
    QDialog window;
    window.setWindowTitle(QStringLiteral("Digilugu"));
    auto *inner = new QWidget(&window);
    window.show();
    const QString first = written("first.html");
    QCOMPARE(GeneratedFiles::open(inner, first), desktopOpens);
    if (desktopOpens) {
        QVERIFY(notifier.boxes.isEmpty());
    } else {
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().title, QStringLiteral("Digilugu"));
        QCOMPARE(notifier.boxes.first().text,
                 QStringLiteral("Faili ei õnnestunud avada: arvutis pole programmi, mis seda näitaks.\n") + first);
    }
    const QString second = written("second.html");
    GeneratedFiles::open(&window, second);
    // Files are kept by window, not by the widget passed: asking through the inner widget also
    // gives the file opened with the dialog. They are held even when the desktop could not open
    // them.
    QCOMPARE(GeneratedFiles::held(inner), (QStringList{first, second}));
    QVERIFY(QFile::exists(first) && QFile::exists(second));
    // The dialog object lives on after done(), so it is the ending, not the destructor, that
    // removes the files.
    window.done(QDialog::Accepted);
    QVERIFY(!QFile::exists(first));
    QVERIFY(!QFile::exists(second));
    QVERIFY(GeneratedFiles::held(&window).isEmpty());

    QWidget closed;
    closed.show();
    const QString third = written("third.pdf");
    GeneratedFiles::open(&closed, third);
    // Closing only hides this widget, as it is not set to delete itself; the file must go at that
    // moment.
    closed.close();
    QVERIFY(!QFile::exists(third));
    const QString fourth = written("fourth.pdf");
    {
        // Not shown, closed or ended, so only its destructor can remove the file.
        QWidget destroyed;
        GeneratedFiles::open(&destroyed, fourth);
        QVERIFY(QFile::exists(fourth));
    }
    QVERIFY(!QFile::exists(fourth));
    UrlHandler::setDesktopOpener(nullptr);
}

void TestFormHelpers::actionsToolBar()
{
    DialogActionsToolBar bar;
    // Declared after the bar, so it is destroyed first and leaves its parent. The other way round
    // the bar would delete an object on the stack.
    QAction save(QStringLiteral("Salvesta"), &bar);
    save.setToolTip(QStringLiteral("Salvesta muudatused"));
    QPushButton *button = bar.addAction(&save);
    QCOMPARE(button->text(), QStringLiteral("Salvesta"));
    QCOMPARE(button->toolTip(), QStringLiteral("Salvesta muudatused"));
    // The button follows later changes of the action, not just its state when added.
    save.setEnabled(false);
    QVERIFY(!button->isEnabled());
    save.setEnabled(true);
    save.setText(QStringLiteral("Salvesta ja sulge"));
    QCOMPARE(button->text(), QStringLiteral("Salvesta ja sulge"));
    QSignalSpy triggered(&save, &QAction::triggered);
    button->click();
    // Exactly one: a click must not reach the action by two ways.
    QCOMPARE(triggered.count(), 1);
}

QTEST_MAIN(TestFormHelpers)
#include "tst_formhelpers.moc"
