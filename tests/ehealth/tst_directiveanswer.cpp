// The answer to a digital referral: its decision part, the dialog's states by the forwarding
// mark, the save (174) and the forward (94 action 36) against the stand-in.

#include "client/src/diagnoses/diagnoselistwidget.h"
#include "client/src/ehealth/directiveanswerdecision.h"
#include "client/src/ehealth/directiveanswerdialog.h"
#include "client/src/kit/loadingoverlay.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "devserver/directiveanswers.h"
#include "devserver/xtee.h"
#include "tests/patients/patientsfixture.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// The name is built from the code, so K02.1 is called "Nimi K02.1". The decision tests compare
// whole objects, so the widget must give back type and statType as well, not just the code and the
// name.
QJsonObject answerDiagnosis(const QString &code)
{
    return QJsonObject{{QStringLiteral("rhk10"), QJsonObject{{QStringLiteral("code"), code},
                                                             {QStringLiteral("name"), QStringLiteral("Nimi ") + code}}},
                       {QStringLiteral("type"), QStringLiteral("MAIN")},
                       {QStringLiteral("statType"), 3}};
}

// Only the identifier's oid varies; the licence number D05555 is the same for each referrer.
// referrerShown() relies on this to show that the oid alone decides whether the number is
// displayed.
QJsonObject referrer(const QString &oid)
{
    return QJsonObject{
        {QStringLiteral("person"), QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Tiina")},
                                               {QStringLiteral("lastName"), QStringLiteral("Lõhmus")},
                                               {QStringLiteral("id"), QJsonObject{{QStringLiteral("oid"), oid},
                                                                                  {QStringLiteral("ext"), QStringLiteral("D05555")}}}}},
        {QStringLiteral("org"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Ülemiste Hambaravi")},
                                            {QStringLiteral("address"), QJsonObject{{QStringLiteral("county"), QStringLiteral("Harju maakond")},
                                                                                    {QStringLiteral("city"), QStringLiteral("Tallinn")},
                                                                                    {QStringLiteral("line"), QStringLiteral("Suur-Sõjamäe 4")}}}}}};
}

// An id of 0 stands for an answer that has not been saved: the server gives it an id when storing
// it, and the dialog refuses to forward it.
Data::DirectiveAnswer answerOf(const QJsonObject &params, quint32 id = 0)
{
    Data::DirectiveAnswer answer;
    // The id is cast to double because QJsonValue has no constructor for an unsigned integer and
    // the choice between the others would be ambiguous. A double holds every 32-bit value exactly.
    answer.fromJson(QJsonObject{{QStringLiteral("id"), double(id)}, {QStringLiteral("directiveId"), 41},
                                {QStringLiteral("userId"), 2}, {QStringLiteral("patientId"), 1},
                                {QStringLiteral("params"), params}});
    return answer;
}

// Builds a fresh object on each call, so a test can change its copy and later call this again for
// the original values. Besides the parts edited in the dialog it has directive and patient, which
// a save must carry through unchanged.
QJsonObject answerParams()
{
    return QJsonObject{{QStringLiteral("notes"), QStringLiteral("Vana märkus")},
                       {QStringLiteral("decision"), QJsonObject{{QStringLiteral("text"), QStringLiteral("Ravi jätkub")},
                                                                {QStringLiteral("diagnoses"), QJsonArray{answerDiagnosis(QStringLiteral("K02.1"))}}}},
                       {QStringLiteral("directedBy"), referrer(QStringLiteral("1.3.6.1.4.1.28284.6.2.4.9"))},
                       {QStringLiteral("directive"), QJsonObject{{QStringLiteral("oid"), QStringLiteral("1.2.3.2.2.6")},
                                                                 {QStringLiteral("ext"), QStringLiteral("41")}}},
                       {QStringLiteral("patient"), QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Mari")}}}};
}

// Finds a child by its object name, so the names used in the tests must match those in the forms.
// Renaming a field there fails here at run time and not when compiling.
template <class T>
T *part(QWidget &widget, const char *name)
{
    // A missing child stops the program with its name. Callers use the result at once without
    // checking it, so returning null would end in a crash that says nothing about the cause.
    T *found = widget.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Every push and answer sent before it has been handled once a later request is answered.
void flushAnswerLink()
{
    // Works because the link is handled in order: when this request has its answer, whatever was
    // written before it has been dealt with. Tests that expect nothing to happen need it, since
    // their comparison would otherwise hold simply because the server had not got there yet.
    Data::Request request(Data::DirectiveAnswerListType, QString());
    request.setParameter(QStringLiteral("directiveId"), 41);
    QObject context;
    QCOMPARE(Socket::instance()->call(&context, request, 5000).status(), int(Data::StatusSuccess));
}

struct AnswerFixture : PatientsFixture
{
    AnswerFixture() : PatientsFixture(true)
    {
        link->server->run([](DevServer &server, Store &) {
            installXtee(server);
            installDirectiveAnswers(server);
        });
    }

    Data::DirectiveAnswer store(const Data::DirectiveAnswer &answer)
    {
        // Filled through a reference from inside run() and returned right after, so this depends
        // on run() coming back only when the lambda is finished. The returned answer has the id
        // given by the store.
        Data::DirectiveAnswer stored;
        link->server->run([&](DevServer &, Store &store) { stored = addDirectiveAnswer(store, answer); });
        return stored;
    }

    Data::DirectiveAnswerList stored()
    {
        Data::DirectiveAnswerList list;
        // With 0 the answers are not narrowed to one directive: those the tests store all belong
        // to directive 41 and are found this way. Each call reads the store again, so it can be
        // polled with QTRY_COMPARE.
        link->server->run([&](DevServer &, Store &store) { list = directiveAnswers(store, 0); });
        return list;
    }
};

} // namespace

class TestDirectiveAnswer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // What is loaded and what is given back differ on purpose: the widget returns just text and
    // diagnoses, both of them present even when the input lacked them or had the wrong type.
    void decision_data()
    {
        QTest::addColumn<QJsonValue>("given");
        QTest::addColumn<QJsonValue>("back");
        QTest::addColumn<bool>("addable");
        QJsonArray five;
        for (const char *code : {"K02.1", "K02.2", "K04.0", "K05.1", "K08.1"})
            five.append(answerDiagnosis(QLatin1String(code)));
        const QJsonArray one{answerDiagnosis(QStringLiteral("K02.1"))};
        QTest::newRow("text and one diagnosis, other keys dropped")
            << QJsonValue(QJsonObject{{QStringLiteral("text"), QStringLiteral("Ravi")}, {QStringLiteral("diagnoses"), one},
                                      {QStringLiteral("extra"), 1}})
            << QJsonValue(QJsonObject{{QStringLiteral("text"), QStringLiteral("Ravi")}, {QStringLiteral("diagnoses"), one}}) << true;
        // Five diagnoses are kept in full but leave no room for another, so the button for adding
        // is off. The text was missing from the input and comes back as an empty string.
        QTest::newRow("five loaded, all kept") << QJsonValue(QJsonObject{{QStringLiteral("diagnoses"), five}})
                                               << QJsonValue(QJsonObject{{QStringLiteral("text"), QString()},
                                                                         {QStringLiteral("diagnoses"), five}})
                                               << false;
        QTest::newRow("not an object") << QJsonValue(QStringLiteral("otsus"))
                                       << QJsonValue(QJsonObject{{QStringLiteral("text"), QString()},
                                                                 {QStringLiteral("diagnoses"), QJsonArray()}})
                                       << true;
        // The number 5 is not turned into the text "5": a value of another type counts as no text.
        QTest::newRow("text not a text") << QJsonValue(QJsonObject{{QStringLiteral("text"), 5}})
                                         << QJsonValue(QJsonObject{{QStringLiteral("text"), QString()},
                                                                   {QStringLiteral("diagnoses"), QJsonArray()}})
                                         << true;
    }

    void decision()
    {
        QFETCH(QJsonValue, given);
        QFETCH(QJsonValue, back);
        QFETCH(bool, addable);
        DirectiveAnswerDecision widget;
        // A earlier decision is replaced whole.
        widget.setData(QJsonObject{{QStringLiteral("text"), QStringLiteral("Eelmine")},
                                   {QStringLiteral("diagnoses"), QJsonArray{answerDiagnosis(QStringLiteral("Z01.2"))}}});
        widget.setData(given);
        QCOMPARE(widget.toJson(), back);
        // The button is looked up by its caption, as the other parts are by object name. If
        // several captions contained "Lisa", the last one found would be used.
        QPushButton *add = nullptr;
        for (QPushButton *button : widget.findChildren<QPushButton *>())
            if (button->text().contains(QStringLiteral("Lisa")))
                add = button;
        QVERIFY(add);
        QCOMPARE(add->isEnabled(), addable);

        // The two parts are locked differently: the text stays enabled but read-only, while the
        // list of diagnoses is disabled as a whole. Both have to come back when the lock is
        // lifted.
        widget.setReadOnly(true);
        QVERIFY(part<QPlainTextEdit>(widget, "textEdit")->isReadOnly());
        QVERIFY(!part<DiagnoseListWidget>(widget, "diagnoseList")->isEnabled());
        widget.setReadOnly(false);
        QVERIFY(!part<QPlainTextEdit>(widget, "textEdit")->isReadOnly());
        QVERIFY(part<DiagnoseListWidget>(widget, "diagnoseList")->isEnabled());
    }

    // The mark xtee decides the state: absent and 0 leave the answer open for editing, 1 means
    // forwarded and 2 being forwarded. An empty status text in a row stands for an editable
    // answer.
    void states_data()
    {
        QTest::addColumn<QJsonValue>("xtee");
        QTest::addColumn<QString>("status");
        // The undefined value means that the key is left out altogether, which is a different
        // input from a key holding 0, though the dialog must treat both alike.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QString();
        QTest::newRow("0") << QJsonValue(0) << QString();
        QTest::newRow("1") << QJsonValue(1) << QStringLiteral("Vastus on E-tervisesse edastatud!");
        QTest::newRow("2") << QJsonValue(2) << QStringLiteral("Vastus on E-tervisesse edastamisel!");
    }

    void states()
    {
        QFETCH(QJsonValue, xtee);
        QFETCH(QString, status);
        DirectiveAnswerDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Vastus saatekirjale"));
        // Read-only until an answer comes.
        QVERIFY(!part<QPushButton>(dialog, "btnSave")->isEnabled());
        QVERIFY(part<QPlainTextEdit>(dialog, "notesTextEdit")->isReadOnly());
        QVERIFY(part<QLabel>(dialog, "labelEtervis")->isHidden());

        QJsonObject params = answerParams();
        if (!xtee.isUndefined())
            params.insert(QStringLiteral("xtee"), xtee);
        // The id 7 makes it a saved answer, so what locks the dialog in this test is the mark and
        // nothing else.
        dialog.setDirectiveAnswer(answerOf(params, 7));
        const bool editable = status.isEmpty();
        QCOMPARE(part<QLabel>(dialog, "labelEtervis")->isHidden(), editable);
        if (!editable)
            QCOMPARE(part<QLabel>(dialog, "labelEtervis")->text(), status);
        QCOMPARE(part<QPushButton>(dialog, "btnSave")->isEnabled(), editable);
        // Saving and forwarding go together here: an answer that has been sent, or is on its way,
        // can be neither changed nor sent a second time.
        QCOMPARE(part<QPushButton>(dialog, "btnEtervisSave")->isEnabled(), editable);
        QCOMPARE(part<QPlainTextEdit>(dialog, "notesTextEdit")->isReadOnly(), !editable);
        QCOMPARE(part<QPlainTextEdit>(dialog, "textEdit")->isReadOnly(), !editable);
        QCOMPARE(part<QTabWidget>(dialog, "tabWidget")->currentIndex(), 0);
    }

    void referrerShown_data()
    {
        QTest::addColumn<QString>("oid");
        QTest::addColumn<QJsonObject>("address");
        QTest::addColumn<QString>("licence");
        QTest::addColumn<QString>("shownAddress");
        QTest::newRow("registry, full address") << QStringLiteral("1.3.6.1.4.1.28284.6.2.4.9")
                                                << referrer(QString()).value(QStringLiteral("org")).toObject().value(QStringLiteral("address")).toObject()
                                                << QStringLiteral("D05555") << QStringLiteral("Harju maakond, Tallinn\nSuur-Sõjamäe 4");
        // The referrer still carries D05555, but under an oid ending in 4.1 and not 4.9, so the
        // licence field must stay empty. With a street alone, the address has no stray comma or
        // empty first line from the missing county and city.
        QTest::newRow("another scheme, only a street") << QStringLiteral("1.3.6.1.4.1.28284.6.2.4.1")
                                                       << QJsonObject{{QStringLiteral("line"), QStringLiteral("Riia 1")}}
                                                       << QString() << QStringLiteral("Riia 1");
    }

    void referrerShown()
    {
        QFETCH(QString, oid);
        QFETCH(QJsonObject, address);
        QFETCH(QString, licence);
        QFETCH(QString, shownAddress);
        // These JSON objects are values, and value().toObject() gives a copy. A change deep inside
        // therefore has to be put back level by level: the address into org, org into by, and by
        // into the parameters.
        QJsonObject by = referrer(oid);
        QJsonObject org = by.value(QStringLiteral("org")).toObject();
        org.insert(QStringLiteral("address"), address);
        by.insert(QStringLiteral("org"), org);
        QJsonObject params = answerParams();
        params.insert(QStringLiteral("directedBy"), by);
        DirectiveAnswerDialog dialog;
        dialog.setDirectiveAnswer(answerOf(params));
        QCOMPARE(part<QLineEdit>(dialog, "directedByFirstName")->text(), QStringLiteral("Tiina"));
        QCOMPARE(part<QLineEdit>(dialog, "directedByLastName")->text(), QStringLiteral("Lõhmus"));
        QCOMPARE(part<QLineEdit>(dialog, "directedByLicence")->text(), licence);
        QCOMPARE(part<QLineEdit>(dialog, "directedByOrgName")->text(), QStringLiteral("Ülemiste Hambaravi"));
        QCOMPARE(part<QPlainTextEdit>(dialog, "directedByOrgAddress")->toPlainText(), shownAddress);
        QCOMPARE(part<QPlainTextEdit>(dialog, "notesTextEdit")->toPlainText(), QStringLiteral("Vana märkus"));
        QCOMPARE(part<QPlainTextEdit>(dialog, "textEdit")->toPlainText(), QStringLiteral("Ravi jätkub"));
        QVERIFY(part<QLineEdit>(dialog, "directedByLicence")->property("isInput").toBool());
    }

    void saveKeepsOtherParameters()
    {
        AnswerFixture f;
        // Stored first, so the dialog starts from an answer with an id and the save is an update.
        // The size check further down confirms that no second answer was made.
        const Data::DirectiveAnswer stored = f.store(answerOf(answerParams()));
        QVERIFY(stored.id() != 0);
        DirectiveAnswerDialog dialog;
        dialog.setDirectiveAnswer(stored);
        part<QPlainTextEdit>(dialog, "notesTextEdit")->setPlainText(QStringLiteral("Uus märkus"));
        part<QPlainTextEdit>(dialog, "textEdit")->setPlainText(QStringLiteral("Suunatud kirurgile"));
        QTest::mouseClick(part<QPushButton>(dialog, "btnSave"), Qt::LeftButton);
        // The dialog closes as soon as the save has been sent, without waiting for the server.
        // That is why the result is compared at once but the stored notes are polled.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QTRY_COMPARE(f.stored().value(0).params().value(QStringLiteral("notes")).toString(), QStringLiteral("Uus märkus"));
        const QJsonObject params = f.stored().value(0).params();
        QCOMPARE(params.value(QStringLiteral("decision")).toObject().value(QStringLiteral("text")).toString(),
                 QStringLiteral("Suunatud kirurgile"));
        // Only the text of the decision was edited, and the diagnoses beside it must survive the
        // round trip through the dialog untouched.
        QCOMPARE(params.value(QStringLiteral("decision")).toObject().value(QStringLiteral("diagnoses")),
                 answerParams().value(QStringLiteral("decision")).toObject().value(QStringLiteral("diagnoses")));
        // The dialog shows some of these parts and edits none of them. A save that built the
        // parameters anew from its fields would lose directive and patient, for example.
        for (const char *key : {"directive", "patient", "directedBy"})
            QVERIFY2(params.value(QLatin1String(key)) == answerParams().value(QLatin1String(key)), key);
        QCOMPARE(f.stored().size(), 1);

        // A new answer gets an id of its own.
        DirectiveAnswerDialog second;
        // No id is passed, so it is 0 and the server adds a new answer instead of replacing the
        // first. The list keeps the order of saving, and the new one is found at index 1.
        second.setDirectiveAnswer(answerOf(answerParams()));
        QTest::mouseClick(part<QPushButton>(second, "btnSave"), Qt::LeftButton);
        QTRY_COMPARE(f.stored().size(), 2);
        QVERIFY(f.stored().value(1).id() > stored.id());

        // Only the server marks an answer forwarded.
        QJsonObject claimed = answerParams();
        claimed.insert(QStringLiteral("xtee"), 1);
        // Written straight to the socket, because the dialog would not let an answer marked as
        // forwarded be saved. The server must store it, making three, but drop the mark the client
        // sent.
        f.link->socket->write(QVariant::fromValue(Data::Response(Data::DirectiveAnswerType, QVariant::fromValue(answerOf(claimed)), QString())));
        QTRY_COMPARE(f.stored().size(), 3);
        QVERIFY(!f.stored().value(2).params().contains(QStringLiteral("xtee")));
    }

    void unsavedAnswerIsNotForwarded()
    {
        AnswerFixture f;
        DirectiveAnswerDialog dialog;
        dialog.setDirectiveAnswer(answerOf(answerParams()));
        QTest::mouseClick(part<QPushButton>(dialog, "btnEtervisSave"), Qt::LeftButton);
        // The refusal comes from the dialog itself, within the click, so no waiting is needed.
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes[0].title, QStringLiteral("E-tervis"));
        QCOMPARE(f.notifier.boxes[0].text, QStringLiteral("Vastus tuleb esmalt salvestada!"));
        // Had the click sent a forward, it would have reached the server before this request was
        // answered. Only after this does a count of zero mean that nothing was sent.
        flushAnswerLink();
        QCOMPARE(f.link->server->requests(Data::XteeType).size(), 0);
        QVERIFY(part<QPushButton>(dialog, "btnSave")->isEnabled());
    }

    void forward()
    {
        AnswerFixture f;
        const Data::DirectiveAnswer stored = f.store(answerOf(answerParams()));
        DirectiveAnswerDialog dialog;
        dialog.setDirectiveAnswer(stored);
        // Holds the answer back for 300 ms, so the overlay and the locked fields can be checked
        // while the forward is still under way. An instant answer could have closed the dialog
        // before that.
        f.link->server->run([](DevServer &server, Store &) { server.delay(Data::XteeType, 300); });
        QTest::mouseClick(part<QPushButton>(dialog, "btnEtervisSave"), Qt::LeftButton);
        LoadingOverlay *overlay = dialog.findChild<LoadingOverlay *>();
        QVERIFY(overlay && !overlay->isHidden());
        QCOMPARE(overlay->title(), QStringLiteral("Vastuse edastamine E-tervisesse"));
        QCOMPARE(overlay->subTitle(), QStringLiteral("Palun oota"));
        // While waiting, the dialog is locked like a forwarded answer, so the notes on screen
        // cannot drift from those being sent.
        QVERIFY(!part<QPushButton>(dialog, "btnSave")->isEnabled());
        QVERIFY(part<QPlainTextEdit>(dialog, "notesTextEdit")->isReadOnly());
        // Unlike a save, which closes the dialog at once, a forward is accepted only after the
        // server has answered successfully.
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        // The overlay belongs to the dialog, which has been closed but not destroyed, so the
        // pointer is still valid.
        QVERIFY(overlay->isHidden());
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes[0].kind, Notifier::Information);
        QCOMPARE(f.notifier.boxes[0].text, QStringLiteral("Saatekirja edastamine E-tervisesse oli edukas!"));
        const Data::Request sent = f.link->server->requests(Data::XteeType).last();
        // The request names the answer by its id and the server takes the contents from its own
        // store, which is why an answer has to be saved before it can be forwarded.
        QCOMPARE(sent.parameter(QStringLiteral("action")).toInt(), 36);
        QCOMPARE(sent.parameter(QStringLiteral("answerId")).toUInt(), quint32(stored.id()));

        // The stored answer is being forwarded now, and opens read-only.
        const Data::DirectiveAnswer after = f.stored().value(0);
        // The server sets the mark to 2 while handling the forward. The answer is read from the
        // store again, since the copy made before the click does not have it.
        QCOMPARE(after.params().value(QStringLiteral("xtee")).toInt(), 2);
        DirectiveAnswerDialog reopened;
        reopened.setDirectiveAnswer(after);
        QCOMPARE(part<QLabel>(reopened, "labelEtervis")->text(), QStringLiteral("Vastus on E-tervisesse edastamisel!"));
        QVERIFY(!part<QPushButton>(reopened, "btnEtervisSave")->isEnabled());
        // A save pushed anyway does not change what was sent.
        Data::DirectiveAnswer changed = after;
        changed.insertParams(QJsonObject{{QStringLiteral("notes"), QStringLiteral("Hiljem")}});
        f.link->socket->write(QVariant::fromValue(Data::Response(Data::DirectiveAnswerType, QVariant::fromValue(changed), QString())));
        // The notes are expected to stay as they were, which is also true before the push has been
        // handled. Waiting for the link makes the comparison say something.
        flushAnswerLink();
        QCOMPARE(f.stored().value(0).params().value(QStringLiteral("notes")).toString(), QStringLiteral("Vana märkus"));
    }

    void refusedForward()
    {
        AnswerFixture f;
        f.link->server->run([](DevServer &server, Store &) {
            XteeRelay::of(server)->addAction(36, [](ServerSession *, const Data::Request &request) {
                return answerTo(request, Data::StatusFailed, QStringLiteral("Teenus ei vasta"));
            }, XteeRelay::Use::Writes);
        });
        const Data::DirectiveAnswer stored = f.store(answerOf(answerParams()));
        DirectiveAnswerDialog dialog;
        dialog.setDirectiveAnswer(stored);
        QTest::mouseClick(part<QPushButton>(dialog, "btnEtervisSave"), Qt::LeftButton);
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes[0].kind, Notifier::Warning);
        // The server's reason follows the dialog's own sentence after an empty line, so the user
        // sees both what failed and why.
        QCOMPARE(f.notifier.boxes[0].text, QStringLiteral("Vastuse edastamine E-tervisesse nurjus!\n\nTeenus ei vasta"));
        // Rejected is also the value a dialog has before it is closed, so this says that a failed
        // forward did not accept it.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.findChild<LoadingOverlay *>()->isHidden());
        // After a refusal the user can try to forward again, but the save button stays off. The
        // two buttons differ here, whereas in states() they change together.
        QVERIFY(part<QPushButton>(dialog, "btnEtervisSave")->isEnabled());
        QVERIFY(!part<QPushButton>(dialog, "btnSave")->isEnabled());
    }

    void levelZeroDoesNotForward()
    {
        AnswerFixture f;
        const Data::DirectiveAnswer stored = f.store(answerOf(answerParams()));
        f.link->server->run([](DevServer &server, Store &) {
            // session->user() is copied into a local variable, so the lowered level takes effect
            // only once it is set back. It is changed on the server's side alone: the client still
            // offers the button, and the refusal comes from the server.
            for (ServerSession *session : server.sessions()) {
                Data::User user = session->user();
                user.setLevel(0);
                session->setUser(user);
            }
        });
        DirectiveAnswerDialog dialog;
        dialog.setDirectiveAnswer(stored);
        QTest::mouseClick(part<QPushButton>(dialog, "btnEtervisSave"), Qt::LeftButton);
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes[0].text,
                 QStringLiteral("Vastuse edastamine E-tervisesse nurjus!\n\nPuudub õigus vastust edastada"));
        // A missing mark also reads as 0, so this holds whether the server leaves the key out or
        // writes a zero. What matters is that it is not 2, the mark of an answer on its way.
        QCOMPARE(f.stored().value(0).params().value(QStringLiteral("xtee")).toInt(), 0);
    }

    void saveWithoutLinkStaysOpen()
    {
        AnswerFixture f;
        DirectiveAnswerDialog dialog;
        dialog.setDirectiveAnswer(answerOf(answerParams()));
        f.link->server->run([](DevServer &server, Store &) { server.cutConnections(); });
        // The connection is cut at the server's end, and the client learns of it a little later.
        // Clicking before that would save as if the link were still up.
        QTRY_VERIFY(f.link->socket->linkState() != Socket::Connected);
        QTest::mouseClick(part<QPushButton>(dialog, "btnSave"), Qt::LeftButton);
        // The dialog stays open with the user's text in it, because a save without a link would be
        // lost. This is the one case here where the save button does not accept the dialog.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes[0].text, QStringLiteral("Vastust ei saanud salvestada: ühendus serveriga puudub."));
    }
};

QTEST_MAIN(TestDirectiveAnswer)
#include "tst_directiveanswer.moc"
