/*
 * Drives the signing dialog from the click on Yes to the saved container, against a test server on
 * its own thread, a scripted ID-card and a recording notifier. signIn() makes the link and the
 * user, startCard() adds a card where one is needed, and scriptContainers() or scriptSmartId()
 * replace the server's answers. The dialog first asks the server for a container, then gets a
 * signature from the card or from Smart-ID, and sends it back to receive the finished container.
 * Modal dialogs block the code that opens them, so ModalAnswer objects are set up beforehand to
 * answer them.
 */
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "data/core/enumtexts.h"
#include "data/stream/requesttype.h"
#include "devserver/signing.h"
#include "idcard/idmanager.h"
#include "idcard/pindialog.h"
#include "idcard/signdialog.h"
#include "idcard/signdialog_p.h"
#include "idcard/signingsession.h"
#include "tests/idcard/cardfixtures.h"
#include "tests/support/linkfixture.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// signIn() gives the user this code. The signing certificate has to belong to the same person, or
// the dialog refuses to start.
const QByteArray personalCode = "48001010007";
const QString signReader = QStringLiteral("Reader 0");
// What the scripted card answers to the signing command.
const QByteArray cardSignature = QByteArray::fromHex("5157AB01");

// Keeps the messages in a list instead of showing them. A real modal box would stop the test until
// somebody closed it.
class RecordingNotifier : public Notifier
{
public:
    QList<QPair<QString, QString>> boxes; // title, text
    void show(Kind, QWidget *, const QString &title, const QString &text) override { boxes.append({title, text}); }
};

// What the dialog learns about the login. The fields are open so that a test can change one before
// it presses Yes.
class TestSession : public SigningSession
{
public:
    int method = Data::IdCardAuthMethod;
    QString documentNumber = QStringLiteral("PNOEE-48001010007-MOCK-Q");
    QByteArray certificate;
    IDManager *manager = nullptr;

    int authMethod() const override { return method; }
    QString smartIdDocumentNumber() const override { return documentNumber; }
    QByteArray signingCertificate() const override { return certificate; }
    IDManager *idManager() const override { return manager; }
};

// Answers the next modal dialog of type T from inside its own event loop.
template <class T>
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(std::function<void(T *)> answer) : m_answer(std::move(answer))
    {
        // The dialog's own event loop keeps timers running while the code that opened it is
        // blocked, which is what lets this one reach the dialog.
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // A modal widget of another type is left alone, and the timer goes on waiting for one
            // of type T.
            if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
                // Stopped before the answer runs: the answer may itself process events, and the
                // dialog could then be answered twice.
                m_timer.stop();
                ++seen;
                m_answer(dialog);
            }
        });
        m_timer.start();
    }
    // Goes from 0 to 1 when the dialog was answered. Tests use it to prove that a dialog did or
    // did not appear.
    int seen = 0;

private:
    std::function<void(T *)> m_answer;
    QTimer m_timer;
};

void typePin(PinDialog *dialog, const QString &pin)
{
    QTest::keyClicks(dialog->findChild<QLineEdit *>(), pin);
    // A click on a disabled button does nothing, so the PIN has to be long enough for the dialog
    // to enable OK.
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

Data::FileData document(const QString &name, const QString &mimeType, const QByteArray &data)
{
    Data::FileData file;
    file.setName(name);
    file.setMimeType(mimeType);
    file.setData(data);
    return file;
}

// A scripted side of the server for one request type, run on the server's thread.
struct Script
{
    // next() runs on the server's thread and takes entries out of the list, hence the lock.
    QMutex mutex;
    QList<Data::Response> answers; // taken in order; the last one repeats
    Data::Response next(const Data::Request &request)
    {
        QMutexLocker lock(&mutex);
        // With three answers the first two calls remove one each and the third and later calls get
        // the last again, so extra polls still have a reply. An empty list yields a default
        // response.
        Data::Response response = answers.size() > 1 ? answers.takeFirst() : answers.value(0);
        // Scripts hold just the status, parameters and data. The hash, type and action come from
        // the request, so the reply belongs to the one that was sent.
        response.setHash(request.hash());
        response.setType(request.type());
        response.setAction(request.action());
        return response;
    }
};

Data::Response answer(int status, const QVariantMap &parameters = {}, const QVariant &data = QVariant())
{
    Data::Response response;
    response.setStatus(status);
    response.setParameters(parameters);
    response.setData(data);
    return response;
}

QVariantMap smartIdStatus(const QString &state, const QString &endResult = QString(),
                          const QByteArray &signature = QByteArray())
{
    // An empty end result or signature leaves its key out altogether, so the reply for a running
    // session holds nothing but its state.
    QVariantMap status{{QStringLiteral("state"), state}};
    if (!endResult.isEmpty())
        status.insert(QStringLiteral("result"), QVariantMap{{QStringLiteral("endResult"), endResult}});
    if (!signature.isEmpty())
        status.insert(QStringLiteral("signature"),
                      QVariantMap{{QStringLiteral("value"), QString::fromLatin1(signature.toBase64())}});
    return QVariantMap{{QStringLiteral("action"), QStringLiteral("SmartIDStatus")}, {QStringLiteral("data"), status}};
}

// The user's answer to the save dialog: the path typed into its file-name field. The dialog's
// selectFile() leaves that field alone once the field has the keyboard, which it takes when the
// dialog's window is activated: whether that came first would decide which file is written.
void typeFileName(QFileDialog *files, const QString &path)
{
    // This is the name of the field in Qt's own file dialog. Where there is none, the path is
    // passed through selectFile().
    if (auto *field = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        field->setText(path);
    else
        files->selectFile(path);
}

} // namespace

class TestSignDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void documentsListedInPrivateFolder();
    void viewingDocument();
    void idCardSigningSavesContainer();
    void cardRefusals_data();
    void cardRefusals();
    void pinCancelled();
    void startRefusals_data();
    void startRefusals();
    void serialNumber_data();
    void serialNumber();
    void smartIdSigning();
    void smartIdThroughStandIn();
    void smartIdFailures_data();
    void smartIdFailures();
    void containerAnswers_data();
    void containerAnswers();
    void cancelledRequest();
    void containerSaveFailures();

public slots:
    // Called by QDesktopServices by its name, so it must stay a slot that takes a single QUrl.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private:
    void signIn();
    void startCard(std::shared_ptr<FakeCard> card);
    // Presses Yes on the signing page.
    static void pressSign(SignDialog &dialog);
    static QStackedWidget *stack(SignDialog &dialog) { return dialog.findChild<QStackedWidget *>(QStringLiteral("stack")); }
    static LoadingOverlay *overlay(SignDialog &dialog) { return dialog.findChild<LoadingOverlay *>(); }
    bool reachesConfirmPage(SignDialog &dialog);
    void scriptContainers(const QList<Data::Response> &creates, const QList<Data::Response> &finishes);
    void scriptSmartId(const QList<Data::Response> &answers);

    QByteArray m_auth;
    QByteArray m_sign;
    RecordingNotifier m_notifier;
    TestSession m_session;
    std::unique_ptr<LinkFixture> m_link;
    // Declared before the manager that points to it. cleanup() keeps the same order by resetting
    // the manager first.
    std::unique_ptr<FakePcsc> m_pcsc;
    std::unique_ptr<IDManager> m_manager;
    // Shared with the handler on the server's thread, so a script lives on there even if this
    // member is replaced.
    std::shared_ptr<Script> m_creates;
    std::shared_ptr<Script> m_finishes;
    std::shared_ptr<Script> m_smartId;
    QList<QUrl> m_opened;
};

void TestSignDialog::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvalentTest"));
    QStandardPaths::setTestModeEnabled(true);
    Data::registerTypes();
    m_auth = Fixture::readFile(QFINDTESTDATA("data/auth_rsa.der"));
    m_sign = Fixture::readFile(QFINDTESTDATA("data/sign_ec.der"));
    Notifier::setInstance(&m_notifier);
    SigningSession::setInstance(&m_session);
    // Static values, so they hold for every dialog of the run. They bring the wait before the
    // first Smart-ID poll to 40 ms and between later ones to 10 ms.
    SignDialogPrivate::firstPollMs = 40;
    SignDialogPrivate::pollMs = 10;
}

void TestSignDialog::init()
{
    m_notifier.boxes.clear();
    m_opened.clear();
    m_session.method = Data::IdCardAuthMethod;
    m_session.certificate = m_sign;
    // Also clears the pointer to the manager that the previous test's cleanup() has destroyed.
    m_session.manager = nullptr;
}

void TestSignDialog::cleanup()
{
    // The manager's monitor works on the fake, so it has to end before the fake goes.
    m_manager.reset();
    m_pcsc.reset();
    m_link.reset();
}

// The signed-in user (personal code 48001010007) on a link to the stand-in, which signs.
void TestSignDialog::signIn()
{
    m_link = std::make_unique<LinkFixture>();
    // The user is added and signing installed before the client connects, so the login below finds
    // both.
    m_link->server->run([](DevServer &server, Store &store) {
        Data::User user;
        user.setId(7);
        user.setUserName(QStringLiteral("mari"));
        user.setFirstName(QStringLiteral("Mari"));
        user.setLastName(QStringLiteral("Maasikas"));
        user.setSsid(personalCode);
        user.setLevel(Data::User::DoctorLevel);
        store.addUser(user, QStringLiteral("salajane"));
        installSigning(server);
    });
    QVERIFY(m_link->connect());
    m_link->socket->loginWithPassword(QStringLiteral("mari"), "salajane");
    // The login call doesn't wait for its result. Both conditions are needed: the socket must be
    // authorized and the user's data must have arrived, as the dialog compares the personal code.
    QVERIFY(LinkFixture::waitFor([&] { return m_link->socket->isAuthorized() && Socket::user().id() == 7; }));
    QCOMPARE(Socket::user().ssid(), personalCode);
}

void TestSignDialog::startCard(std::shared_ptr<FakeCard> card)
{
    m_pcsc = std::make_unique<FakePcsc>();
    m_pcsc->addReader(signReader);
    // The card is in place before the monitor starts, and the wait below lasts until it has been
    // read. Tests can then clear the list of sent commands without mixing reading and signing.
    m_pcsc->insert(signReader, std::move(card));
    m_manager = std::make_unique<IDManager>(m_pcsc.get(), 20);
    m_session.manager = m_manager.get();
    m_manager->start();
    QVERIFY(QTest::qWaitFor([&] { return m_manager->cardData().kind() == 0; }, 15000));
}

void TestSignDialog::pressSign(SignDialog &dialog)
{
    dialog.findChild<QDialogButtonBox *>(QStringLiteral("signButtonBox"))->button(QDialogButtonBox::Yes)->click();
}

bool TestSignDialog::reachesConfirmPage(SignDialog &dialog)
{
    // The page is recognised by its object name and not by its index. The result is returned so
    // that the calling test makes the check and stops there on failure.
    return QTest::qWaitFor([&] { return stack(dialog)->currentWidget()->objectName() == QLatin1String("pageConfirm"); },
                           15000);
}

// Needs m_link, so it comes after signIn(), and takes over the container requests from the signing
// installed there.
void TestSignDialog::scriptContainers(const QList<Data::Response> &creates, const QList<Data::Response> &finishes)
{
    m_creates = std::make_shared<Script>();
    m_creates->answers = creates;
    m_finishes = std::make_shared<Script>();
    m_finishes->answers = finishes;
    auto createScript = m_creates;
    auto finishScript = m_finishes;
    m_link->server->run([createScript, finishScript](DevServer &server, Store &) {
        // The handler copies what it captures. Capturing the reference would try to copy the
        // server itself, so it gets a pointer.
        DevServer *self = &server;
        server.setHandler(Data::SignerContainerType, [=](ServerSession *session, const Data::Request &request) {
            // Adding creates a container and any other action finishes one, so the two steps can
            // be scripted to succeed or fail apart from each other.
            self->answer(session, (request.action() == Data::AddAction ? createScript : finishScript)->next(request));
        });
    });
}

// Needs signIn() first, as scriptContainers() does. Start and status requests share the one list,
// so its first answer is for the start and the rest are for the polls.
void TestSignDialog::scriptSmartId(const QList<Data::Response> &answers)
{
    m_smartId = std::make_shared<Script>();
    m_smartId->answers = answers;
    auto script = m_smartId;
    m_link->server->run([script](DevServer &server, Store &) {
        DevServer *self = &server;
        server.setHandler(Data::SmartIDType, [=](ServerSession *session, const Data::Request &request) {
            self->answer(session, script->next(request));
        });
    });
}

void TestSignDialog::documentsListedInPrivateFolder()
{
    SignDialog dialog;
    // isHidden() and not isVisible(): the dialog has not been shown yet, so isVisible() would be
    // false for every child whatever its text.
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("infoLabel"))->isHidden());
    dialog.setInfo(QStringLiteral("Tellimus 12"));
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("infoLabel"))->isHidden());
    dialog.setInfo(QString());
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("infoLabel"))->isHidden());

    dialog.addDocument(document(QStringLiteral("tellimus.pdf"), QStringLiteral("application/pdf"), "first"));
    // The list shows the name as it was given, but just its last part is used on disk. The file
    // becomes juhend.txt in the dialog's folder and can't end up two levels above it.
    dialog.addDocument(document(QStringLiteral("../../juhend.txt"), QStringLiteral("application/PDF"), "outside?"));
    // Nothing usable is left of this name, so the document is listed without a file and its stored
    // path is empty.
    dialog.addDocument(document(QStringLiteral(".."), QStringLiteral("text/plain"), "no name"));
    dialog.addDocument(document(QStringLiteral("tellimus.pdf"), QStringLiteral("application/pdf"), "second"));

    auto *view = dialog.findChild<QListWidget *>(QStringLiteral("documentsView"));
    QCOMPARE(view->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(view->count(), 4);
    QStringList names;
    for (int row = 0; row < view->count(); ++row)
        names << view->item(row)->text();
    QCOMPARE(names, (QStringList{"tellimus.pdf", "../../juhend.txt", "..", "tellimus.pdf"}));

    const QString first = view->item(0)->data(Qt::UserRole).toString();
    const QString escaped = view->item(1)->data(Qt::UserRole).toString();
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("tellimus.pdf"));
    QCOMPARE(QFileInfo(escaped).fileName(), QStringLiteral("juhend.txt"));
    QCOMPARE(QFileInfo(escaped).absolutePath(), QFileInfo(first).absolutePath());
    QVERIFY(view->item(2)->data(Qt::UserRole).toString().isEmpty());
    // One file for the two documents of the same name: the later content.
    QCOMPARE(view->item(3)->data(Qt::UserRole).toString(), first);
    QCOMPARE(Fixture::readFile(first), QByteArray("second"));

    const QImage pdf = QIcon(QStringLiteral(":/images/images/pdfIcon.png")).pixmap(32).toImage();
    const QImage generic = QIcon(QStringLiteral(":/images/images/document_32x32.png")).pixmap(32).toImage();
    // If the images failed to load or were equal, the icon comparisons below would pass without
    // proving anything.
    QVERIFY(!pdf.isNull() && pdf != generic);
    QCOMPARE(view->item(0)->icon().pixmap(32).toImage(), pdf);
    // The type is compared with case: "application/PDF" gets the general icon.
    QCOMPARE(view->item(1)->icon().pixmap(32).toImage(), generic);

    const QString folder = QFileInfo(first).absolutePath();
    // Closing the dialog leaves its folder in place.
    dialog.close();
    QVERIFY(QDir(folder).exists());
    {
        SignDialog other;
        other.addDocument(document(QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), "x"));
        const QString otherFolder =
            QFileInfo(other.findChild<QListWidget *>()->item(0)->data(Qt::UserRole).toString()).absolutePath();
        // A second dialog gets a folder of its own, so equal names in two dialogs don't overwrite
        // each other.
        QVERIFY(otherFolder != folder);
        QVERIFY(QDir(otherFolder).exists());
        // Neither the group nor others may read the folder, since it holds the documents in plain
        // form.
        QCOMPARE(QFileInfo(otherFolder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }
}

void TestSignDialog::viewingDocument()
{
    // Catches file addresses in openUrl(), so the test opens no program on the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    SignDialog dialog;
    dialog.addDocument(document(QStringLiteral("leping.pdf"), QStringLiteral("application/pdf"), "%PDF-1.4"));
    // Claims to be a PDF but is named as a script. The claimed type must not be enough to have it
    // opened by a click.
    dialog.addDocument(document(QStringLiteral("vaata.sh"), QStringLiteral("application/pdf"), "#!/bin/sh\nrm -rf ~\n"));
    dialog.show();
    auto *view = dialog.findChild<QListWidget *>();
    for (int row = 0; row < 2; ++row)
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(row)).center());
    // Taken off before the comparison, whose failure would leave the function and keep a handler
    // that points to this object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(view->item(0)->data(Qt::UserRole).toString())});
}

void TestSignDialog::idCardSigningSavesContainer()
{
    signIn();
    auto card = Fixture::eid(m_auth, m_sign);
    card->on("0022F301", {"9000"});
    // PIN2 12345 goes out here as five digits (05) with no padding.
    card->on("00200002053132333435", {"9000"});
    // The signing command contains a digest that isn't known until the server has made the
    // container, so it can't be listed in the script. The fallback answers it with the signature
    // and 9000.
    card->fallback = cardSignature.toHex() + "9000";
    startCard(card);

    SignDialog dialog;
    const QList<Data::FileData> documents{
        document(QStringLiteral("tellimus.pdf"), QStringLiteral("application/pdf"), "%PDF order"),
        document(QStringLiteral("lisa.txt"), QStringLiteral("text/plain"), "lisa")};
    for (const Data::FileData &file : documents)
        dialog.addDocument(file);
    dialog.show();

    QString pinPrompt;
    ModalAnswer<PinDialog> pin([&](PinDialog *dialog) {
        // Copied while the dialog is open, because its label is gone by the time the test can
        // check the text.
        pinPrompt = dialog->findChild<QLabel *>()->text();
        typePin(dialog, QStringLiteral("12345"));
    });
    // Showing the dialog alone must neither ask the server for a container nor ask for a PIN.
    QVERIFY(m_link->server->requests(Data::SignerContainerType).isEmpty());
    QCOMPARE(pin.seen, 0);
    // Forgets the commands that read the card, so what sent() returns below belongs to the
    // signing.
    m_pcsc->clearSent();
    pressSign(dialog);
    QVERIFY(reachesConfirmPage(dialog));
    QVERIFY(m_notifier.boxes.isEmpty());
    QVERIFY(pinPrompt.endsWith(QStringLiteral("Sertifikaadi kasutamiseks sisesta PIN2")));
    QVERIFY(overlay(dialog)->isHidden());

    const QList<Data::Request> requests = m_link->server->requests(Data::SignerContainerType);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).action(), int(Data::AddAction));
    QCOMPARE(requests.at(0).parameter(QStringLiteral("function")).toString(), QString());
    // The server gets the certificate with the first request, before anything has been signed.
    QCOMPARE(requests.at(0).parameter(QStringLiteral("signerCert")).toByteArray(), m_sign);
    const auto sentFiles = requests.at(0).parameter(QStringLiteral("files")).value<Data::FileDataList>();
    QCOMPARE(sentFiles.size(), 2);
    QCOMPARE(sentFiles.at(0), documents.at(0));
    QCOMPARE(sentFiles.at(1), documents.at(1));
    // The second request carries the card's signature and the id of the container from the first
    // answer, and asks for the finished bytes.
    QCOMPARE(requests.at(1).action(), int(Data::ChangeAction));
    QCOMPARE(requests.at(1).parameter(QStringLiteral("signedData")).toByteArray(), cardSignature);
    QCOMPARE(requests.at(1).parameter(QStringLiteral("returnContainerData")).toBool(), true);
    QVERIFY(!requests.at(1).parameter(QStringLiteral("containerId")).toString().isEmpty());

    // PIN2 then the 48-byte digest, bare for the elliptic-curve key.
    const QList<QByteArray> sent = m_pcsc->sent();
    QVERIFY(sent.contains("00200002053132333435"));
    const QByteArray signing = sent.last();
    QVERIFY(signing.startsWith("002A9E9A30"));
    // Five header bytes, 48 digest bytes and the closing length byte make 54 bytes, or 108 hex
    // digits.
    QCOMPARE(signing.size(), (5 + 48 + 1) * 2);
    QVERIFY(signing.endsWith("00"));

    // The container is the server's, byte for byte.
    const QByteArray container = dialog.containerData();
    // The test server's container is plain JSON, so the test can look into it. Its signedInfo must
    // equal what the card was given: the 96 hex digits after the ten of the header.
    const QJsonObject json = QJsonDocument::fromJson(container).object();
    QCOMPARE(QByteArray::fromBase64(json.value(QStringLiteral("signature")).toString().toLatin1()), cardSignature);
    QCOMPARE(json.value(QStringLiteral("files")).toArray().size(), 2);
    QCOMPARE(QByteArray::fromBase64(json.value(QStringLiteral("signedInfo")).toString().toLatin1()).toHex().toUpper(),
             signing.mid(10, 96));

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    auto *link = dialog.findChild<QLabel *>(QStringLiteral("labelSave"));
    // Saved twice to show that the link goes on working after the first save and writes the same
    // bytes again.
    for (const QString &name : {QStringLiteral("esimene.bdoc"), QStringLiteral("teine.bdoc")}) {
        QString caption;
        QString proposed;
        ModalAnswer<QFileDialog> save([&](QFileDialog *files) {
            caption = files->windowTitle();
            proposed = files->selectedFiles().value(0);
            typeFileName(files, folder.filePath(name));
            // accept() is protected in QFileDialog but public in QDialog, hence the cast.
            static_cast<QDialog *>(files)->accept();
        });
        // Returns after the file dialog has been closed, so the checks can follow without waiting.
        emit link->linkActivated(QStringLiteral("#"));
        QCOMPARE(save.seen, 1);
        QCOMPARE(caption, QStringLiteral("Salvesta allkirjastatud dokument"));
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("dokument.bdoc"));
        QCOMPARE(Fixture::readFile(folder.filePath(name)), container);
    }
    // Cancelling writes no file and shows no message: the folder still has the two from before.
    ModalAnswer<QFileDialog> cancel([](QFileDialog *files) { files->reject(); });
    emit link->linkActivated(QStringLiteral("#"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    QVERIFY(m_notifier.boxes.isEmpty());

    dialog.findChild<QDialogButtonBox *>(QStringLiteral("doneButtonBox"))->button(QDialogButtonBox::Yes)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestSignDialog::cardRefusals_data()
{
    QTest::addColumn<QByteArray>("verifyAnswer");
    QTest::addColumn<QString>("text");
    // The text is the same however many tries are left. The blocked rows below name PIN2 instead.
    QTest::newRow("wrong PIN 63C3") << QByteArray("63C3") << "Vale PIN kood!";
    QTest::newRow("blocked 63C0") << QByteArray("63C0") << "PIN2 blokeeritud!";
    QTest::newRow("blocked 6983") << QByteArray("6983") << "PIN2 blokeeritud!";
    QTest::newRow("card error 6A82") << QByteArray("6A82") << "Viga ID-kaardiga suhtlemisel!";
}

void TestSignDialog::cardRefusals()
{
    QFETCH(QByteArray, verifyAnswer);
    QFETCH(QString, text);
    signIn();
    auto card = Fixture::eid(m_auth, m_sign);
    card->on("0022F301", {"9000"});
    card->on("00200002053132333435", {verifyAnswer});
    card->fallback = cardSignature.toHex() + "9000";
    startCard(card);

    SignDialog dialog;
    dialog.addDocument(document(QStringLiteral("tellimus.pdf"), QStringLiteral("application/pdf"), "order"));
    dialog.show();
    ModalAnswer<PinDialog> pin([](PinDialog *dialog) { typePin(dialog, QStringLiteral("12345")); });
    m_pcsc->clearSent();
    pressSign(dialog);
    QVERIFY(QTest::qWaitFor([&] { return !m_notifier.boxes.isEmpty(); }, 15000));
    QCOMPARE(m_notifier.boxes, (QList<QPair<QString, QString>>{{QString(), text}}));
    QVERIFY(overlay(dialog)->isHidden());
    // The dialog stays on its first page, where Yes can be pressed again.
    QCOMPARE(stack(dialog)->currentIndex(), 0);
    // After a refused PIN the signing command must not be sent. The fallback would have answered
    // it with a signature, so the check can't pass by luck.
    QVERIFY(!m_pcsc->sent().last().startsWith("002A"));
    // The container was created before the PIN was asked for, but no second request may try to
    // finish it.
    QCOMPARE(m_link->server->requests(Data::SignerContainerType).size(), 1);
}

void TestSignDialog::pinCancelled()
{
    signIn();
    auto card = Fixture::eid(m_auth, m_sign);
    startCard(card);
    SignDialog dialog;
    dialog.show();
    // A cancelled PIN is the user's choice and no error, so the overlay goes away without a
    // message.
    ModalAnswer<PinDialog> pin([](PinDialog *dialog) { dialog->reject(); });
    m_pcsc->clearSent();
    pressSign(dialog);
    QVERIFY(QTest::qWaitFor([&] { return pin.seen == 1 && overlay(dialog)->isHidden(); }, 15000));
    QVERIFY(m_notifier.boxes.isEmpty());
    // The PIN is asked for before the first signing command, so a cancelled dialog leaves the card
    // untouched.
    QCOMPARE(m_pcsc->transmits(), 0);
    QCOMPARE(m_link->server->requests(Data::SignerContainerType).size(), 1);

    // A second Yes starts over with a new container.
    ModalAnswer<PinDialog> again([](PinDialog *dialog) { dialog->reject(); });
    // The first answerer stopped its timer when it was used, so the second PIN dialog is left to
    // the new one.
    pressSign(dialog);
    QVERIFY(QTest::qWaitFor([&] { return again.seen == 1 && overlay(dialog)->isHidden(); }, 15000));
    QCOMPARE(m_link->server->requests(Data::SignerContainerType).size(), 2);
}

void TestSignDialog::startRefusals_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QByteArray>("certificate");
    QTest::addColumn<QString>("text");
    const QString wrongLogin = QStringLiteral("Materjalide tellimiseks tuleb programmi siseneda ID-kaardi või Smart-IDga.");
    const QString noCertificate = QStringLiteral("ID-kaardilt ei suudetud välja lugeda allkirjastamise sertifikaati!\n"
                                                 "Palun sulgege Zuvelo programm ja proovige uuesti.");
    const QString otherPerson = QStringLiteral("Allkirjastamiseks kasutatav ID-kaart peab kattuma sisselogitud kasutajaga!");
    const QByteArray sign = Fixture::readFile(QFINDTESTDATA("data/sign_ec.der"));
    const QByteArray other = Fixture::readFile(QFINDTESTDATA("data/other_person.der"));
    // The certificate is the user's own here, so the login method alone is the reason for the
    // refusal.
    QTest::newRow("password login") << int(Data::PasswordAuthMethod) << sign << wrongLogin;
    QTest::newRow("Mobile-ID login") << int(Data::MobileIdAuthMethod) << sign << wrongLogin;
    QTest::newRow("no certificate") << int(Data::IdCardAuthMethod) << QByteArray() << noCertificate;
    // Not empty and yet no certificate, so it has to be found out by parsing and gets the same
    // text as a missing one.
    QTest::newRow("not a certificate") << int(Data::IdCardAuthMethod) << QByteArray("\x30\x03\x02\x01\x05")
                                       << noCertificate;
    QTest::newRow("card of another person") << int(Data::IdCardAuthMethod) << other << otherPerson;
    // This method is accepted for signing, but the person in the certificate is compared for it
    // just as for a card. The directory login below is treated the same way.
    QTest::newRow("Smart-ID of another person") << int(Data::SmartIdAuthMethod) << other << otherPerson;
    QTest::newRow("directory login, another person") << int(Data::ActiveDirectoryAuthMethod) << other << otherPerson;
}

void TestSignDialog::startRefusals()
{
    QFETCH(int, method);
    QFETCH(QByteArray, certificate);
    QFETCH(QString, text);
    signIn();
    m_session.method = method;
    m_session.certificate = certificate;
    SignDialog dialog;
    dialog.addDocument(document(QStringLiteral("tellimus.pdf"), QStringLiteral("application/pdf"), "order"));
    dialog.show();
    pressSign(dialog);
    // Compared at once, without waiting: the refusal is shown during the click itself.
    QCOMPARE(m_notifier.boxes, (QList<QPair<QString, QString>>{{QStringLiteral("Viga"), text}}));
    QVERIFY(overlay(dialog)->isHidden());
    QCOMPARE(overlay(dialog)->subTitle(), QStringLiteral("Dokumentide allkirjastamine"));
    // Nothing went to the server: a ping after the click is answered before any later request.
    QCOMPARE(m_link->socket->call(this, Data::Request(Data::PingType), 15000).status(), int(Data::StatusSuccess));
    QVERIFY(m_link->server->requests(Data::SignerContainerType).isEmpty());
}

void TestSignDialog::serialNumber_data()
{
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("PNOEE-") << "PNOEE-48001010007" << QByteArray("48001010007");
    QTest::newRow("IDCEE-") << "IDCEE-AB0123456" << QByteArray("AB0123456");
    // Just the six-character prefix is cut off. The dash inside the number stays.
    QTest::newRow("PASLV-") << "PASLV-123456-12345" << QByteArray("123456-12345");
    QTest::newRow("bare code") << "48001010007" << QByteArray("48001010007");
    QTest::newRow("prefix without dash") << "PNOEE48001010007" << QByteArray("PNOEE48001010007");
    QTest::newRow("EE:xx-") << "EE:01-48001010007" << QByteArray("48001010007");
    // A prefix that isn't known is no prefix: the text comes back whole, although its dash is in
    // the right place.
    QTest::newRow("unknown prefix") << "XYZEE-48001010007" << QByteArray("XYZEE-48001010007");
    // Nothing would be left after the prefix, so the text is returned as it is. With one more
    // character, as below, the prefix is cut and "4" remains.
    QTest::newRow("6 characters") << "PNOEE-" << QByteArray("PNOEE-");
    QTest::newRow("7 characters") << "PNOEE-4" << QByteArray("4");
    QTest::newRow("empty") << "" << QByteArray();
}

void TestSignDialog::serialNumber()
{
    QFETCH(QString, serialNumber);
    QFETCH(QByteArray, code);
    QCOMPARE(SignDialogPrivate::personalCode(serialNumber), code);
}

void TestSignDialog::smartIdSigning()
{
    signIn();
    m_session.method = Data::SmartIdAuthMethod;
    const QByteArray signature = "smart-id signature";
    // A short code on purpose: the overlay has to fill it up to four digits, so 7 is shown as
    // 0007.
    const auto sign = QVariantMap{{QStringLiteral("action"), QStringLiteral("SmartIDSign")}, {QStringLiteral("code"), 7}};
    // One start and three polls. A reply that says RUNNING and one without any status data both
    // lead to another poll, and the third brings the signature. That makes the four requests
    // counted below.
    scriptSmartId({answer(Data::StatusSuccess, {}, sign), answer(Data::StatusSuccess, {}, smartIdStatus("RUNNING")),
                   answer(Data::StatusSuccess, {}, QVariantMap{{QStringLiteral("action"), QStringLiteral("SmartIDStatus")}}),
                   answer(Data::StatusSuccess, {}, smartIdStatus("COMPLETE", "OK", signature))});

    SignDialog dialog;
    dialog.addDocument(document(QStringLiteral("tellimus.pdf"), QStringLiteral("application/pdf"), "order"));
    dialog.show();
    // No PIN is expected for Smart-ID. Should the dialog open after all, it is closed and counted
    // instead of blocking the test.
    ModalAnswer<PinDialog> pin([](PinDialog *dialog) { dialog->reject(); });
    pressSign(dialog);
    QVERIFY(reachesConfirmPage(dialog));
    QCOMPARE(pin.seen, 0);
    QVERIFY(m_notifier.boxes.isEmpty());
    QCOMPARE(overlay(dialog)->subTitle(), QStringLiteral("Kontrollkood: 0007\n(allkirjastamine)"));

    const QList<Data::Request> smartId = m_link->server->requests(Data::SmartIDType);
    QCOMPARE(smartId.size(), 4);
    const QList<Data::Request> containers = m_link->server->requests(Data::SignerContainerType);
    QCOMPARE(containers.size(), 2);
    const Data::Request start = smartId.at(0);
    QCOMPARE(start.parameter(QStringLiteral("action")).toString(), QStringLiteral("SmartIDSign"));
    QCOMPARE(start.parameter(QStringLiteral("documentno")).toString(), m_session.documentNumber);
    QCOMPARE(start.parameter(QStringLiteral("sscode")).toString(), QString::fromLatin1(personalCode));
    // The bytes to sign come from the server's first container answer and are passed on with the
    // personal code and the document number.
    QCOMPARE(start.parameter(QStringLiteral("datatosign")).toByteArray().size(), 48);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(smartId.at(i).parameter(QStringLiteral("action")).toString(), QStringLiteral("SmartIDStatus"));
    QCOMPARE(containers.at(1).parameter(QStringLiteral("signedData")).toByteArray(), signature);
    QVERIFY(!dialog.containerData().isEmpty());
}

// The stand-in's own Smart-ID: the code from the data to sign, two polls before it is done.
void TestSignDialog::smartIdThroughStandIn()
{
    signIn();
    m_session.method = Data::SmartIdAuthMethod;
    SignDialog dialog;
    dialog.addDocument(document(QStringLiteral("tellimus.pdf"), QStringLiteral("application/pdf"), "order"));
    dialog.show();
    pressSign(dialog);
    QVERIFY(reachesConfirmPage(dialog));
    QVERIFY(m_notifier.boxes.isEmpty());

    const QList<Data::Request> smartId = m_link->server->requests(Data::SmartIDType);
    QCOMPARE(smartId.size(), 4);
    const QByteArray digest = QCryptographicHash::hash(smartId.at(0).parameter(QStringLiteral("datatosign")).toByteArray(),
                                                       QCryptographicHash::Sha256);
    // The last two bytes of the SHA-256 digest, high byte first, modulo 10000. FF FF would be
    // 65535 and give 5535, and a small result is filled up with zeros.
    const int code = (quint8(digest.at(30)) << 8 | quint8(digest.at(31))) % 10000;
    QCOMPARE(overlay(dialog)->subTitle(),
             QStringLiteral("Kontrollkood: %1\n(allkirjastamine)").arg(code, 4, 10, QLatin1Char('0')));
    const QJsonObject container = QJsonDocument::fromJson(dialog.containerData()).object();
    QCOMPARE(container.value(QStringLiteral("files")).toArray().at(0).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("tellimus.pdf"));
}

void TestSignDialog::smartIdFailures_data()
{
    QTest::addColumn<QList<Data::Response>>("answers");
    QTest::addColumn<QString>("text");
    const auto code = answer(Data::StatusSuccess, {},
                             QVariantMap{{QStringLiteral("action"), QStringLiteral("SmartIDSign")}, {QStringLiteral("code"), 31337}});
    // A session that started well and then ended with the given result, so these rows fail at the
    // first poll and not at the start.
    const auto ended = [&](const QString &endResult) {
        return QList<Data::Response>{code, answer(Data::StatusSuccess, {}, smartIdStatus("COMPLETE", endResult))};
    };
    // This code has a text of its own. Others, such as 471 in the next row, are shown by number.
    QTest::newRow("user not found") << QList<Data::Response>{answer(Data::StatusFailed, {{"errorCode", 203}})}
                                    << "Allkirjastamine nurjus!\nSmartID viga: kasutajat ei leitud";
    QTest::newRow("other error code") << QList<Data::Response>{answer(Data::StatusFailed, {{"errorCode", 471}})}
                                      << "Allkirjastamine nurjus!\nNetwork error: 471";
    QTest::newRow("text") << QList<Data::Response>{answer(Data::StatusFailed, {}, QStringLiteral("Teenus ei vasta"))}
                          << "Allkirjastamine nurjus!\nTeenus ei vasta";
    // With neither a code nor a text the message is the first line alone, with no empty line after
    // it.
    QTest::newRow("no reason") << QList<Data::Response>{answer(Data::StatusFailed)} << "Allkirjastamine nurjus!";
    QTest::newRow("refused") << ended("USER_REFUSED") << "Allkirjastamine nurjus!\nKasutaja katkestas päringu";
    QTest::newRow("timeout") << ended("TIMEOUT") << "Allkirjastamine nurjus!\nPäring aegus";
    // An end result without a text of its own gets the general advice to look at the phone.
    QTest::newRow("unusable") << ended("DOCUMENT_UNUSABLE")
                              << "Allkirjastamine nurjus!\nTeadmata viga - palun kontrollige telefonis SmartID programmi";
    QTest::newRow("wrong code") << ended("WRONG_VC") << "Allkirjastamine nurjus!\nKasutaja sisestas vale koodi";
    // A poll that fails outright is reported in the same way as a start that fails.
    QTest::newRow("failed poll") << QList<Data::Response>{code, answer(Data::StatusFailed, {{"errorCode", 500}})}
                                 << "Allkirjastamine nurjus!\nNetwork error: 500";
}

void TestSignDialog::smartIdFailures()
{
    QFETCH(QList<Data::Response>, answers);
    QFETCH(QString, text);
    signIn();
    m_session.method = Data::SmartIdAuthMethod;
    scriptSmartId(answers);
    SignDialog dialog;
    dialog.show();
    pressSign(dialog);
    QVERIFY(QTest::qWaitFor([&] { return !m_notifier.boxes.isEmpty(); }, 15000));
    QCOMPARE(m_notifier.boxes, (QList<QPair<QString, QString>>{{QString(), text}}));
    QVERIFY(overlay(dialog)->isHidden());
    QCOMPARE(stack(dialog)->currentIndex(), 0);
    // Just the request that created the container: without a signature there is nothing to finish
    // it with.
    QCOMPARE(m_link->server->requests(Data::SignerContainerType).size(), 1);
}

void TestSignDialog::containerAnswers_data()
{
    QTest::addColumn<int>("createStatus");
    QTest::addColumn<int>("finishStatus");
    QTest::addColumn<QString>("text");
    QTest::newRow("create refused") << int(Data::StatusFailed) << int(Data::StatusSuccess)
                                    << "Allkirjastamise alustamine nurjus!";
    QTest::newRow("finish refused") << int(Data::StatusSuccess) << int(Data::StatusFailed) << "Allkirjastamine nurjus!";
    // An unset status counts as success in both steps. The empty text marks this as the row that
    // must reach the confirm page.
    QTest::newRow("status 0 is success") << int(Data::StatusNotSet) << int(Data::StatusNotSet) << QString();
}

void TestSignDialog::containerAnswers()
{
    QFETCH(int, createStatus);
    QFETCH(int, finishStatus);
    QFETCH(QString, text);
    signIn();
    m_session.method = Data::SmartIdAuthMethod;
    // Recognisable values that can be followed: the id has to come back in the finishing request
    // and the 48 bytes have to reach the Smart-ID start.
    const QVariantMap created{{"containerId", QStringLiteral("c-1")}, {"dataToSign", QByteArray(48, 'd')}};
    const QVariantMap finished{{"containerData", QByteArray("container bytes")}};
    scriptContainers({answer(createStatus, createStatus == Data::StatusFailed ? QVariantMap{{"error", "x"}} : created)},
                     {answer(finishStatus, finishStatus == Data::StatusFailed ? QVariantMap{{"error", "y"}} : finished)});
    scriptSmartId({answer(Data::StatusSuccess, {}, QVariantMap{{"action", "SmartIDSign"}, {"code", 1234}}),
                   answer(Data::StatusSuccess, {}, smartIdStatus("COMPLETE", "OK", "sig"))});
    SignDialog dialog;
    dialog.show();
    // Also an expectation: Qt Test fails the test if the announced warning doesn't come.
    if (createStatus == Data::StatusFailed)
        QTest::ignoreMessage(QtWarningMsg, "Failed to receive dataToSign: \"x\"");
    if (finishStatus == Data::StatusFailed)
        QTest::ignoreMessage(QtWarningMsg, "Failed to receive signed container: \"y\"");
    pressSign(dialog);
    if (text.isEmpty()) {
        QVERIFY(reachesConfirmPage(dialog));
        QCOMPARE(dialog.containerData(), QByteArray("container bytes"));
        QCOMPARE(m_link->server->requests(Data::SignerContainerType).at(1).parameter("containerId").toString(),
                 QStringLiteral("c-1"));
        QCOMPARE(m_link->server->requests(Data::SmartIDType).at(0).parameter("datatosign").toByteArray(),
                 QByteArray(48, 'd'));
        return;
    }
    QVERIFY(QTest::qWaitFor([&] { return !m_notifier.boxes.isEmpty(); }, 15000));
    QCOMPARE(m_notifier.boxes, (QList<QPair<QString, QString>>{{QString(), text}}));
    QVERIFY(overlay(dialog)->isHidden());
    QCOMPARE(stack(dialog)->currentIndex(), 0);
    // A failure in either step must leave no container behind for the user to save.
    QVERIFY(dialog.containerData().isEmpty());
}

void TestSignDialog::cancelledRequest()
{
    signIn();
    // The server takes the request but doesn't answer it, so the dialog stays in the waiting state
    // for as long as the test needs.
    m_link->server->run([](DevServer &server, Store &) { server.hold(Data::SignerContainerType); });
    SignDialog dialog;
    dialog.show();
    pressSign(dialog);
    // Cancelling makes sense once the request has arrived. The overlay must still cover the dialog
    // at that point.
    QVERIFY(QTest::qWaitFor([&] { return m_link->server->requests(Data::SignerContainerType).size() == 1; }, 15000));
    QVERIFY(!overlay(dialog)->isHidden());
    // The pending request is reached through the dialog's private part and cancelled there. The
    // dialog has to treat this like an absent service: a message, and no overlay left over the
    // page.
    SignDialogPrivate::of(&dialog)->pending.cancel();
    QVERIFY(QTest::qWaitFor([&] { return !m_notifier.boxes.isEmpty(); }, 15000));
    QCOMPARE(m_notifier.boxes,
             (QList<QPair<QString, QString>>{
                 {QString(), "Allkirjastamise teenus ei ole ajutiselt saadaval. Palun proovige hiljem uuesti."}}));
    QVERIFY(overlay(dialog)->isHidden());
}

void TestSignDialog::containerSaveFailures()
{
    signIn();
    m_session.method = Data::SmartIdAuthMethod;
    scriptContainers({answer(Data::StatusSuccess, {{"containerId", "c-2"}, {"dataToSign", QByteArray(48, 'e')}})},
                     {answer(Data::StatusSuccess, {{"containerData", QByteArray("bdoc")}})});
    scriptSmartId({answer(Data::StatusSuccess, {}, QVariantMap{{"action", "SmartIDSign"}, {"code", 1}}),
                   answer(Data::StatusSuccess, {}, smartIdStatus("COMPLETE", "OK", "sig"))});
    SignDialog dialog;
    dialog.show();
    pressSign(dialog);
    QVERIFY(reachesConfirmPage(dialog));

    QTemporaryDir folder;
    // An ordinary file where the path needs a folder, so fail/dokument.bdoc can't be created.
    // Unlike missing write permission, this also stops root.
    QFile blocker(folder.filePath(QStringLiteral("fail")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ModalAnswer<QFileDialog> save([&](QFileDialog *files) {
        typeFileName(files, folder.filePath(QStringLiteral("fail/dokument.bdoc")));
        static_cast<QDialog *>(files)->accept();
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not save signed container:"));
    emit dialog.findChild<QLabel *>(QStringLiteral("labelSave"))->linkActivated(QStringLiteral("#"));
    QCOMPARE(save.seen, 1);
    QCOMPARE(m_notifier.boxes, (QList<QPair<QString, QString>>{{QString(), "Dokumendi salvestamine nurjus!"}}));
    // The confirm page stays, with the container still in the dialog, so the user can save to
    // another place.
    QCOMPARE(stack(dialog)->currentIndex(), 1);

    // No closes the dialog as rejected although the signing itself had succeeded.
    dialog.findChild<QDialogButtonBox *>(QStringLiteral("doneButtonBox"))->button(QDialogButtonBox::No)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestSignDialog)
#include "tst_signdialog.moc"
