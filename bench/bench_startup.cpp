// Time from process start to the login window painted, beside a plain Qt Widgets program that
// shows the same window, both started as fresh processes in the same run; printed as a ratio.
// The client starts against a port where nobody listens, with its files in a throw-away
// folder that stays between its starts (the first start makes the cache, the rest open it).

#include "client/src/app/application.h"
#include "client/src/app/login.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

// The pictures the login window shows: the program's own resources.
static void initPictures()
{
    // Q_INIT_RESOURCE declares an external function, so it has to be used outside any namespace;
    // inside the anonymous namespace below, the declared name would not match the generated one
    // and linking would fail. The explicit call also keeps the pictures available when the
    // resources are linked from a static library.
    Q_INIT_RESOURCE(login);
    Q_INIT_RESOURCE(mainwindow);
}

namespace {

// The # selectors match the object names that bareChild() gives its widgets, so a name changed on
// one side only drops that style without an error. The text is read as Latin-1, so keep it plain
// ASCII.
const char *const LoginSheet =
    "#idInfo, #adInfo { background-color: qlineargradient(spread:pad, x1:0.505682, y1:0.96, x2:0.505682, "
    "y2:0.034, stop:0.215909 rgba(193, 200, 173, 155), stop:1 rgba(231, 239, 207, 255)); }"
    "QLineEdit, QComboBox, #logoView, #idInfo { border: 1px solid gray; }"
    "#labelAuthMethod { color: rgb(136, 138, 133); }"
    "#labelAuthMethod:disabled { color: rgb(190, 190, 190); }"
    "#versionLabel { color: rgb(85, 87, 83); }"
    "QTabBar::tab { padding: 3px 5px; }"
    "QProgressBar { background-color: rgb(231, 239, 207); border-radius: 5px; border: 1px solid gray; }"
    "QProgressBar::chunk { background-color: #C5D297; width: 10px; margin: 0.5px; }";

// Reports the first paint of `window` on standard output and ends the event loop.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : m_window(window) { window->installEventFilter(this); }

    // An event filter runs before the watched widget handles the event, so the line goes out when
    // the first paint is delivered, just ahead of the window's own painting.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // More paint events can arrive before the queued quit is handled; m_done keeps the report
        // to one line.
        if (watched == m_window && event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            std::printf("shown\n");
            // Standard output is a pipe here and therefore buffered in full. Without the flush the
            // line would reach timeChild() only at exit, and the shutdown would be counted as
            // start-up.
            std::fflush(stdout);
            // Queued, so the paint now being delivered completes before the event loop ends.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
        // Returning false passes the event on; returning true would swallow the paint.
        return false;
    }

private:
    // Not owned, and only compared by address after the constructor.
    QWidget *m_window;
    bool m_done = false;
};

// The login window's widgets as a plain program builds them: the same tree, texts, fonts, pictures,
// style and style sheet, made once and shown.
int bareChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    initPictures();
    app.setWindowIcon(QIcon(QStringLiteral(":/images/images/zuvelo.png")));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // This is a copy, taken once Fusion is in place; the changes to it have no effect until
    // setPalette() below.
    QPalette palette = QApplication::palette();
    const QColor selection(QStringLiteral("#DFE7C7"));
    palette.setBrush(QPalette::All, QPalette::Highlight, selection);
    palette.setBrush(QPalette::All, QPalette::HighlightedText, QColor(Qt::black));
    // darker(105) divides the colour's brightness by 1.05 and lighter(105) multiplies it: the 231
    // of #DFE7C7 becomes about 220 for disabled roles and about 242 for active buttons.
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        palette.setBrush(QPalette::Disabled, role, selection.darker(105));
    palette.setBrush(QPalette::Disabled, QPalette::Text, QColor(Qt::black).lighter(105));
    palette.setBrush(QPalette::Active, QPalette::Button, selection.lighter(105));
    palette.setBrush(QPalette::Active, QPalette::Window, selection);
    palette.setBrush(QPalette::Inactive, QPalette::Button, selection);
    palette.setBrush(QPalette::Inactive, QPalette::Window, selection);
    QApplication::setPalette(palette);

    // Lives on the stack after `app`, so it is destroyed first, as widgets must be. The widgets
    // created with new below end up as its children through the layouts and are deleted with it.
    QWidget window(nullptr, Qt::Dialog | Qt::CustomizeWindowHint);
    window.setWindowTitle(QStringLiteral("Zuvelo - Logi sisse"));
    window.resize(550, 320);
    window.setMaximumSize(550, 320);
    window.setStyleSheet(QString::fromLatin1(LoginSheet));
    // Starts from the widget's current font, so the family is kept and only size and weight
    // change.
    const auto sized = [](QWidget *widget, int points, bool bold) {
        QFont font = widget->font();
        font.setPointSize(points);
        font.setBold(bold);
        widget->setFont(font);
    };
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *left = new QVBoxLayout;
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("logoView"));
    logo->setFixedSize(228, 228);
    logo->setScaledContents(true);
    logo->setPixmap(QPixmap(QDate::currentDate().month() == 12
                                ? QStringLiteral(":/images/images/login_background_christmas.png")
                                : QStringLiteral(":/images/images/login_background.png")));
    left->addWidget(logo);
    auto *contact = new QLabel;
    sized(contact, 10, false);
    contact->setWordWrap(true);
    left->addWidget(contact);
    left->addStretch();
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *header = new QHBoxLayout;
    header->addStretch();
    auto *languages = new QComboBox;
    languages->setMinimumWidth(145);
    languages->setIconSize(QSize(24, 24));
    languages->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // std::pair deduces both members as const char *, which gives the four entries one type and
    // lets them form a single list. "estonia" turns into :/images/images/flag_estonia_24x24.png.
    for (const auto &[flag, text] : {std::pair{"estonia", "Eesti keel"}, std::pair{"united_kingdom", "English"},
                                     std::pair{"latvia", "Latvian"}, std::pair{"russia", "Russian"}})
        languages->addItem(QIcon(QStringLiteral(":/images/images/flag_%1_24x24.png").arg(QLatin1String(flag))),
                           QString::fromUtf8(text));
    header->addWidget(languages);
    for (QStyle::StandardPixmap icon : {QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarCloseButton}) {
        auto *button = new QToolButton;
        button->setIcon(window.style()->standardIcon(icon));
        button->setAutoRaise(true);
        header->addWidget(button);
    }
    right->addLayout(header);
    auto *method = new QLabel(QStringLiteral("Valige autentimisviis"));
    method->setObjectName(QStringLiteral("labelAuthMethod"));
    method->setAlignment(Qt::AlignCenter);
    sized(method, 10, true);
    right->addWidget(method);

    // Each page: its info line, its fields (a combo box where the row has one, a hidden database
    // row where the page has one).
    struct Row
    {
        const char *label;
        char kind; // 'e' line edit, 'p' password, 'd' disabled, 'D' disabled password, 'r' read-only, 'c' countries
    };
    struct Page
    {
        const char *tab;
        const char *info;
        std::vector<Row> rows;
        bool database;
    };
    // Order and tab texts matter: the directory page is recognised by the 'A' its tab starts with,
    // and it is disabled further down by its index, 4.
    const std::vector<Page> pages{
        {"ID Kaart", "ID teenus ei tööta", {{"Kasutaja", 'd'}, {"PIN1", 'D'}}, true},
        {"Mobiil ID", "Serveriga ei saa ühendust", {{"Isikukood", 'd'}, {"Telefoni number", 'e'}}, true},
        {"Smart-ID", "Serveriga ei saa ühendust", {{"Riik", 'c'}, {"Isikukood", 'd'}}, true},
        {"Parool", "Serveriga ei saa ühendust", {{"Kliiniku kood", 'd'}, {"Kasutaja", 'd'}, {"Parool", 'D'}}, false},
        {"AD", "Valige andmebaas", {{"Kasutaja", 'r'}}, true}};
    auto *tabs = new QTabWidget;
    sized(tabs->tabBar(), 8, false);
    tabs->setElideMode(Qt::ElideNone);
    right->addWidget(tabs);
    // One empty model serves the database boxes of all four pages that have one. setModel() does
    // not take ownership, so the window is made its parent.
    auto *databases = new QStandardItemModel(&window);
    for (const Page &page : pages) {
        auto *widget = new QWidget;
        auto *form = new QFormLayout(widget);
        form->setContentsMargins(6, 6, 6, 6);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        auto *info = new QLabel(QString::fromUtf8(page.info));
        const bool directory = page.tab[0] == 'A';
        info->setObjectName(directory ? QStringLiteral("adInfo") : QStringLiteral("idInfo"));
        info->setAlignment(Qt::AlignCenter);
        info->setWordWrap(!directory);
        if (directory)
            info->setFrameShape(QFrame::Box);
        form->addRow(info);
        for (const Row &row : page.rows) {
            QWidget *field;
            if (row.kind == 'c') {
                auto *countries = new QComboBox;
                for (const char *country : {"Eesti", "Läti", "Leedu"})
                    countries->addItem(QString::fromUtf8(country));
                field = countries;
            } else {
                auto *edit = new QLineEdit;
                if (row.kind == 'p' || row.kind == 'D')
                    edit->setEchoMode(QLineEdit::Password);
                // 'd' and 'D' are greyed out, while 'r' stays enabled but refuses typing. 'e' has
                // no test of its own: a letter not tested here gives an ordinary editable field.
                edit->setEnabled(row.kind != 'd' && row.kind != 'D');
                edit->setReadOnly(row.kind == 'r');
                field = edit;
            }
            form->addRow(QString::fromUtf8(row.label), field);
        }
        if (page.database) {
            auto *box = new QComboBox;
            box->setModel(databases);
            // The label is created by hand, not by addRow(), so that it can be hidden together
            // with its box. Both are still built and so still cost time, but an explicit hide()
            // keeps them out of sight when the window is shown.
            auto *label = new QLabel(QStringLiteral("Andmebaas"));
            form->addRow(label, box);
            label->hide();
            box->hide();
        }
        // The first page added becomes the current one, so the other pages are built but not
        // visible at the first paint.
        tabs->addTab(widget, QString::fromUtf8(page.tab));
    }
    tabs->setTabEnabled(4, false);

    auto *login = new QPushButton(QStringLiteral("Logi sisse"));
    login->setDefault(true);
    login->setEnabled(false);
    right->addWidget(login);
    auto *progress = new QProgressBar;
    progress->setRange(0, 3);
    progress->setTextVisible(false);
    progress->hide();
    right->addWidget(progress);
    auto *versionRow = new QHBoxLayout;
    auto *version = new QLabel(QStringLiteral("versioon 2.10.38.260810 "));
    version->setObjectName(QStringLiteral("versionLabel"));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sized(version, 9, false);
    versionRow->addWidget(version, 1);
    auto *versionInfo = new QToolButton;
    versionInfo->setAutoRaise(true);
    versionInfo->setIcon(QIcon(QStringLiteral(":/images/images/monitor_32x32.png")));
    versionRow->addWidget(versionInfo);
    right->addLayout(versionRow);
    layout->addLayout(right, 1);

    // Installed before show(), so that the first paint cannot be missed.
    FirstPaint paint(&window);
    window.show();
    return app.exec();
}

int clientChild(int argc, char **argv)
{
    // Qt derives settings and data locations from these names, and the scaling attribute only
    // works if set before the application object exists, so all four calls come ahead of the
    // constructor.
    QCoreApplication::setApplicationName(QStringLiteral("Zuvelo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quorvalent.ee"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvalent"));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    Application app(argc, argv, false);
    // Leaving without a "shown" line makes the wait in timeChild() fail as soon as the process
    // ends, which is reported as -1.
    if (!app.isInitialized() || !app.login())
        return 1;
    // Reports the first paint delivered from here on; whatever the constructor did before it
    // counts towards the measured time.
    FirstPaint paint(app.login());
    return app.exec();
}

// Milliseconds from starting the process to its "shown" line; -1 on failure. The client logs
// lines of its own on the way (its link connecting), which are passed over.
double timeChild(const QString &kind, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    // main() of the child finds the marker in argv[1] and the kind in argv[2]; the client's host
    // and port follow from argv[3].
    QStringList arguments{QStringLiteral("--child"), kind};
    if (kind == QLatin1String("client"))
        arguments << QStringLiteral("host=127.0.0.1") << QStringLiteral("port=9");
    QElapsedTimer timer;
    // Started before the process, so creating it and loading its libraries are part of the result.
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), arguments);
    for (;;) {
        // Output can arrive in pieces, so this waits until a whole line is there. The 30 seconds
        // apply to each wait for new output, not to the whole start.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(30000)) {
                process.kill();
                process.waitForFinished(30000);
                return -1;
            }
        }
        // Taken before the line is read and compared; the value is dropped if the line turns out
        // to be a log line.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (process.readLine().trimmed() == "shown") {
            // The time is already fixed, so shutdown is not counted. Waiting keeps this child from
            // competing with the next one for the processor.
            process.waitForFinished(30000);
            return ms;
        }
    }
}

// Sorts its own copy, so the caller's order is kept. With 15 values it returns index 7, the eighth
// smallest; with an even count it returns the upper of the two middle values, and with none 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // The same executable is both the parent and the children: timeChild() starts it again with
    // --child. A kind other than "bare" runs the client.
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "bare") == 0)
            return bareChild(argc, argv);
        return clientChild(argc, argv);
    }

    QCoreApplication app(argc, argv);
    // At least three rounds: "20" gives 20, while "2" gives 3, as does text that is not a number,
    // since atoi() returns 0 for it.
    const int rounds = argc > 1 ? qMax(3, atoi(argv[1])) : 15;
    // Deleted with its contents when main() returns, so it outlives every child started below.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a display or an explicit choice of platform the children could not open a window, so
    // they draw offscreen.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // Temporary files need a TMPDIR that already exists, so this folder is made up front.
    QDir().mkpath(home.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));

    // The first start of each makes caches (the client's database, fonts); it is not counted.
    if (timeChild(QStringLiteral("bare"), env) < 0 || timeChild(QStringLiteral("client"), env) < 0) {
        std::fprintf(stderr, "a child did not show its window\n");
        return 1;
    }
    std::vector<double> bare;
    std::vector<double> client;
    // The two kinds alternate, so a slow change in the machine's load falls on both about equally
    // and mostly cancels out in the ratio.
    for (int i = 0; i < rounds; ++i) {
        const double b = timeChild(QStringLiteral("bare"), env);
        const double c = timeChild(QStringLiteral("client"), env);
        // One failed start ends the whole run; a skipped sample would leave the medians resting on
        // fewer starts than the printed count.
        if (b < 0 || c < 0) {
            std::fprintf(stderr, "a child did not show its window\n");
            return 1;
        }
        bare.push_back(b);
        client.push_back(c);
    }
    const double bareMs = median(bare);
    const double clientMs = median(client);
    // The platform is read from the environment given to the children; "xcb" is just the label
    // printed when the variable is not set.
    std::printf("start-up to login window (median of %d, platform %s):\n", rounds,
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"))));
    std::printf("  plain Qt login window   %8.1f ms\n", bareMs);
    std::printf("  Zuvelo login window     %8.1f ms\n", clientMs);
    // A ratio of the two medians, not a median of per-round ratios: 300 ms against 200 ms prints
    // 1.50. The goal is only printed; missing it does not change the exit code.
    std::printf("ratio %.2f (goal <= 1.5)\n", bareMs > 0 ? clientMs / bareMs : 0.0);
    return 0;
}
