// The patient card against the stand-in server: new and changed patients, a refused save, the
// checks of the form, the lock of another user, and search, open, change, save and reopen.

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/kit/defaultstyle.h"
#include "client/src/patients/patientactions.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientinsurance.h"
#include "client/src/patients/patientlistview.h"
#include "data/records/region.h"
#include "data/stream/requesttype.h"
#include "tests/patients/patientsfixture.h"
#include "tests/support/signallog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>

namespace {

// The insurance query's stand-in: the window listens for its answer.
class CardInsuredQuery : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void receivedResponse(const Data::Response &response);
};

// Finds a child widget by object name and class. A wrong name or class ends the run with qFatal,
// so callers use the pointer without a check. The class defaults to QLineEdit; other widgets need
// it spelled out, as in field<QCheckBox>.
template <class W = QLineEdit>
W *field(PatientDialog &card, const char *name)
{
    W *widget = card.findChild<W *>(QLatin1String(name));
    if (!widget)
        qFatal("no field %s", name);
    return widget;
}

// Enters text the way a user does, character by character, after clearing what was there. An empty
// text sends no keys and just leaves the field cleared.
void type(PatientDialog &card, const char *name, const QString &text)
{
    QLineEdit *edit = field(card, name);
    edit->clear();
    QTest::keyClicks(edit, text);
    // Qt emits editingFinished on Enter or when the focus leaves, and keyClicks causes neither.
    // Without this call, whatever the card does at the end of an input would not run.
    QMetaObject::invokeMethod(edit, "editingFinished");
}

// The fields a new patient needs: Mari Tamm with a valid personal code.
void typeNewPatient(PatientDialog &card, const QString &code = QStringLiteral("49403136526"))
{
    type(card, "lastName", QStringLiteral("Tamm"));
    type(card, "firstName", QStringLiteral("Mari"));
    type(card, "patientCode", code);
}
// Counts attempts, not successes: an add that the server refused is in the list too, because the
// request did arrive. Locks, watches and reads are left out.
QList<Data::Request> saves(PatientsFixture &f)
{
    QList<Data::Request> found;
    for (const Data::Request &request : f.link->server->requests(Data::PatientType)) {
        if (request.action() == Data::AddAction || request.action() == Data::ChangeAction)
            found << request;
    }
    return found;
}

// Carries nothing but the id, so a card opened with it has to load the other fields itself.
Data::Patient withId(quint32 id)
{
    Data::Patient patient;
    patient.setCommonId(id);
    return patient;
}

// Countries, the counties and the parish of demo patient 1 (Harju maakond, Tallinn) and its
// doctor (Maasikas Mari) in the cache.
void addAddressesAndDoctor(PatientsFixture &f)
{
    // A QSqlQuery without arguments works on Qt's default connection, which here has to be the
    // cache's database.
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE CountryList (name TEXT, id INT, code TEXT, el INT, code2 TEXT)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO CountryList VALUES ('Eesti', 49, 'EST', 1, 'EE'), "
                                      "('Läti', 50, 'LVA', 1, 'LV'), ('Soome', 51, 'FIN', 1, 'FI')")));
    Data::RegionList regions;
    // The parent is the id of the county, not its code: Tallinn has parent 1, the id of Harju
    // maakond, whose code is 37. Counties are level 1 with parent 0, the places below them level
    // 3.
    auto add = [&regions](quint16 id, quint16 code, quint16 parent, quint8 level, const QString &name) {
        Data::Region region;
        region.setId(id);
        region.setCode(code);
        region.setParent(parent);
        region.setLevel(level);
        region.setName(name);
        regions << region;
    };
    add(1, 37, 0, 1, QStringLiteral("Harju maakond"));
    add(2, 78, 0, 1, QStringLiteral("Tartu maakond"));
    add(4, 784, 1, 3, QStringLiteral("Tallinn"));
    add(5, 793, 2, 3, QStringLiteral("Tartu linn"));
    f.model->regionModel()->setRegions(regions);
    // This doctor's last name sorts before that of the patient's doctor. A card that fell back to
    // the first row would show this one and fail the checks.
    Data::User other;
    other.setId(3);
    other.setFirstName(QStringLiteral("Kati"));
    other.setLastName(QStringLiteral("Kask"));
    other.setLevel(Data::User::DoctorLevel);
    Data::User doctor;
    doctor.setId(2);
    doctor.setFirstName(QStringLiteral("Mari"));
    doctor.setLastName(QStringLiteral("Maasikas"));
    doctor.setLevel(Data::User::DoctorLevel);
    // Sorted by name, the patient's doctor is not the first row.
    f.model->doctorListModel()->setUsers({other, doctor});
}

// Gives the text in the box as the user sees it. It is empty when no row is chosen, which is how
// the tests notice that a choice is gone.
QString shown(PatientDialog &card, const char *box)
{
    return card.findChild<QComboBox *>(QLatin1String(box))->currentText();
}

// Answers the question about unsaved changes.
class AnsweringCard : public PatientDialog
{
public:
    // What the card gets back from its question, as a QMessageBox button value. The tests use
    // Cancel to stay open, Discard to close without storing and Save to store first.
    int answer = QMessageBox::Cancel;
    int asked = 0;

protected:
    // Takes the place of the question, so no modal box waits for a click and the test can count
    // how often the card asked.
    int askAboutChanges() override
    {
        ++asked;
        return answer;
    }
};

// Agrees to give up the card and counts the questions, so that a save that cannot be done runs to
// its end with nobody there to answer.
class AbandoningCard : public PatientDialog
{
public:
    int asked = 0;

protected:
    bool confirmAbandon() override
    {
        ++asked;
        return true;
    }
};

} // namespace

// Each test builds its own fixture, so the store and the list of requests start fresh. The usual
// path is setPatient, type and save, followed by a look at the card, at the requests that arrived
// and at the stored record. The documents panel and the insurance service are set outside the
// fixture, and the tests that set them put them back.
class TestPatientCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // QApplication takes ownership of the style, so nothing here deletes it.
        QApplication::setStyle(new DefaultStyle);
    }

    void addsANewPatient()
    {
        PatientsFixture f(true);
        PatientDialog card;
        SignalLog remind(&card, &PatientDialog::setRemindFlag);
        card.setPatient(Data::Patient(), true, false);
        QVERIFY(card.isEditing());
        // Lower case on purpose: "mari-liis" must be saved as "Mari-Liis", with a capital in both
        // parts of the name.
        type(card, "lastName", QStringLiteral("kuusk"));
        type(card, "firstName", QStringLiteral("mari-liis"));
        // The leading 6 means a woman born from 2000 on, and 040229 is 29 February 2004, a day
        // found only in leap years. The weighted sum of the first ten digits is 103, and 103 mod
        // 11 gives the last digit, 4.
        type(card, "patientCode", QStringLiteral("60402290004"));
        // The code gives the birth date and the gender.
        QCOMPARE(field<QDateEdit>(card, "birthDate")->date(), QDate(2004, 2, 29));
        QVERIFY(field<QAbstractButton>(card, "genderWoman")->isChecked());
        type(card, "cell", QStringLiteral("5555 1234"));
        field<QCheckBox>(card, "remindSMS")->setChecked(true);

        QVERIFY(card.save());
        const QList<Data::Request> sent = saves(f);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).action(), int(Data::AddAction));
        const Data::Patient saved = card.patient();
        QVERIFY(saved.id() > 36);
        QCOMPARE(saved.firstName(), QStringLiteral("Mari-Liis"));
        QCOMPARE(saved.lastName(), QStringLiteral("Kuusk"));
        const Data::Patient stored = f.serverPatient(saved.id());
        QCOMPARE(stored.patientCode(), QByteArray("60402290004"));
        // Typed as "5555 1234": the blank is dropped from the cell number before it is stored.
        QCOMPARE(stored.cell(), QByteArray("55551234"));
        QCOMPARE(stored.gender(), quint8(1));
        // 2 is the id that the fixture gave to the user it signed in.
        QCOMPARE(stored.createdBy(), quint16(2));
        // The checked box is reported by one signal for the one save, with the value true.
        QCOMPARE(remind.count(), 1);
        QCOMPARE(remind.at(0).at(0).toBool(), true);
        // The saved patient is known without asking again.
        QCOMPARE(f.patients()->cached(saved.id()).firstName(), QStringLiteral("Mari-Liis"));
    }

    // Opens a patient for reading, takes the lock with startEditing, changes one field and saves.
    // The requests the server received then prove the order: watch first, then lock, change and
    // unlock.
    void changesAStoredPatientUnderItsLock()
    {
        PatientsFixture f(true);
        PatientDialog card;
        // With false as the second argument the card opens for reading; true asks for editing at
        // once, which still depends on getting the lock.
        card.setPatient(withId(4), false, false);
        QVERIFY(!card.isEditing());
        QCOMPARE(field(card, "lastName")->text(), QStringLiteral("Mägi"));
        QVERIFY(field(card, "lastName")->property("readOnly").toBool());
        QVERIFY(card.startEditing());
        QVERIFY(!field(card, "lastName")->property("readOnly").toBool());
        type(card, "phoneWork", QStringLiteral("644 1234"));
        QVERIFY(card.save());
        QCOMPARE(saves(f).last().action(), int(Data::ChangeAction));
        QCOMPARE(card.patient().id(), 4u);
        // Unlike the cell number above, the work number keeps its blank.
        QCOMPARE(f.serverPatient(4).phoneWork(), QByteArray("644 1234"));
        // A field that was not touched must come through the change as it was.
        QCOMPARE(f.serverPatient(4).firstName(), QStringLiteral("Andres"));
        // The lock went back after the save.
        auto lockActions = [&] {
            QList<int> actions;
            for (const Data::Request &request : f.link->server->requests(Data::PatientType))
                actions << request.action();
            return actions;
        };
        // The unlock may reach the server after save has returned. Without this wait indexOf could
        // give -1 for it, and the last comparison below would fail.
        QVERIFY(LinkFixture::waitFor([&] { return lockActions().contains(Data::UnlockAction); }));
        const QList<int> actions = lockActions();
        QCOMPARE(actions.first(), int(Data::WatchAction));
        QVERIFY(actions.indexOf(Data::LockAction) < actions.indexOf(Data::ChangeAction));
        QVERIFY(actions.indexOf(Data::ChangeAction) < actions.indexOf(Data::UnlockAction));
    }

    // The server turns down a personal code that another patient already has. The card has to stay
    // in editing with its input, and its id has to stay 0 so that the next save is an add again.
    void refusedSaveKeepsTheInput()
    {
        PatientsFixture f(true);
        PatientDialog card;
        card.setPatient(Data::Patient(), true, false);
        type(card, "lastName", QStringLiteral("Teine"));
        type(card, "firstName", QStringLiteral("Mari"));
        // The personal code of demo patient 1.
        const QString taken = QString::fromUtf8(f.serverPatient(1).patientCode());
        type(card, "patientCode", taken);
        type(card, "email", QStringLiteral("mari@example.ee"));

        QVERIFY(!card.save());
        // The code is well formed, so the form lets it pass and one request goes out. The refusal
        // comes from the server, not from the checks of the form.
        QCOMPARE(saves(f).size(), 1);
        QVERIFY(card.isEditing());
        QCOMPARE(card.patient().id(), 0u);
        QCOMPARE(field(card, "lastName")->text(), QStringLiteral("Teine"));
        QCOMPARE(field(card, "patientCode")->text(), taken);
        QCOMPARE(field(card, "email")->text(), QStringLiteral("mari@example.ee"));
        QVERIFY(card.statusText().contains(QStringLiteral("Sama isikukoodiga klient on juba olemas")));
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.at(0).kind, Notifier::Warning);

        // Corrected, it goes through.
        type(card, "patientCode", QStringLiteral("38001010015"));
        // A free code, stored by the same card at the second try. Its first weighted sum is 32,
        // which leaves 10 and cannot be a digit, so the second set of weights decides: the sum is
        // 60, and 60 mod 11 gives 5.
        QVERIFY(card.save());
        QVERIFY(card.patient().id() != 0);
    }

    // A row holds three inputs, the object names of the fields to be marked and the reasons for
    // them. Names and reasons must stand in the order in which the card reports its fields,
    // because the lists are compared item by item.
    void invalidFieldsAreMarkedAndNotSent_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("invalid");
        QTest::addColumn<QStringList>("reasons");
        // The code is valid here, so just the two names may be marked, both after a single save.
        QTest::newRow("no names") << "" << "" << "49403136526" << QStringList{"lastName", "firstName"}
                                  << QStringList{"Perekonnanimi on kohustuslik", "Eesnimi on kohustuslik"};
        // The first ten digits give the weighted sum 171, and 171 mod 11 is 6, so the code would
        // have to end in 6, not in 7.
        QTest::newRow("wrong check digit") << "Tamm" << "Mari" << "49403136527" << QStringList{"patientCode"}
                                           << QStringList{"Isikukood on vigane"};
        // The sum is 33, which leaves 0, so the ending 6 is wrong. The same ending is right for
        // 50001010006, whose sum is 17.
        QTest::newRow("check digit of a man of 1990") << "Tamm" << "Mari" << "39001010006" << QStringList{"patientCode"}
                                            << QStringList{"Isikukood on vigane"};
        // Without the blank this is a valid code. The row shows that a blank in the code is
        // refused and not quietly dropped, as it is in the cell number.
        QTest::newRow("code with a blank") << "Tamm" << "Mari" << "4940313652 6" << QStringList{"patientCode"}
                                           << QStringList{"Isikukood on vigane"};
        // Nothing is set about residence, so this also shows that a new card counts the patient as
        // an Estonian resident.
        QTest::newRow("resident without code") << "Tamm" << "Mari" << "" << QStringList{"patientCode"}
                                               << QStringList{"Eesti elaniku isikukood on kohustuslik"};
    }

    void invalidFieldsAreMarkedAndNotSent()
    {
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(QString, code);
        QFETCH(QStringList, invalid);
        QFETCH(QStringList, reasons);
        PatientsFixture f(true);
        PatientDialog card;
        card.setPatient(Data::Patient(), true, false);
        type(card, "lastName", last);
        type(card, "firstName", first);
        type(card, "patientCode", code);
        QVERIFY(!card.save());
        // The form is checked before anything is sent, so the server has seen no add or change at
        // all.
        QVERIFY(saves(f).isEmpty());
        QStringList marked;
        QStringList tips;
        for (QWidget *widget : card.invalidFields()) {
            QVERIFY(widget->property("hasError").toBool());
            marked << widget->objectName();
            tips << widget->toolTip();
        }
        // The order counts as well: the last name comes before the first name.
        QCOMPARE(marked, invalid);
        // The refusal says what each red frame asks for, under the fields and on the frame.
        QCOMPARE(tips, reasons);
        for (const QString &reason : reasons)
            QVERIFY2(card.statusText().contains(reason), qPrintable(card.statusText()));

        // Types all three fields again, the correct ones too, so that each row ends with the same
        // valid form.
        typeNewPatient(card);
        // Corrected fields lose their frame, their tip and the refusal as they are typed.
        QVERIFY(card.statusText().isEmpty());
        QVERIFY(card.save());
        for (const QString &name : invalid) {
            QVERIFY(!card.findChild<QWidget *>(name)->property("hasError").toBool());
            QVERIFY(card.findChild<QWidget *>(name)->toolTip().isEmpty());
        }
    }

    // A store that cannot be written is a failed save: the card stays open with what was typed.
    void unwritableStoreKeepsTheInput()
    {
        PatientsFixture f(true);
        f.link->server->run([](DevServer &, Store &store) {
            // With query_only SQLite refuses writes on this connection but still answers reads.
            // The sign-in is already done, so it is the save that runs into the failure.
            QSqlQuery(store.database()).exec(QStringLiteral("PRAGMA query_only = 1"));
        });
        PatientDialog card;
        card.setPatient(Data::Patient(), true, false);
        typeNewPatient(card);
        // Has to stand before the save that causes the warning. It also fails the test if no such
        // warning comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot store patient .*readonly database")));
        QVERIFY(!card.save());
        // The request did reach the server, unlike with input that the form refuses.
        QCOMPARE(saves(f).size(), 1);
        QVERIFY(card.isEditing());
        QCOMPARE(field(card, "lastName")->text(), QStringLiteral("Tamm"));
        QCOMPARE(field(card, "patientCode")->text(), QStringLiteral("49403136526"));
        QVERIFY(card.statusText().contains(QStringLiteral("Andmete salvestamine ebaõnnestus")));
        QCOMPARE(f.notifier.boxes.size(), 1);

        // Writable again, the same input is stored once.
        f.link->server->run([](DevServer &, Store &store) {
            QSqlQuery(store.database()).exec(QStringLiteral("PRAGMA query_only = 0"));
        });
        // Nothing is typed again: the card has kept its input and is still adding.
        QVERIFY(card.save());
        QVERIFY(card.patient().id() != 0);
        QCOMPARE(f.serverPatient(card.patient().id()).lastName(), QStringLiteral("Tamm"));
    }

    // An add the server answers without an id was not stored, whatever its status says: the card
    // stays open with what was typed and says so, and no patient of id 0 reaches the list.
    void addAnsweredWithoutAnIdIsNotStored()
    {
        PatientsFixture f(true);
        f.link->server->run([](DevServer &server, Store &) {
            // Takes out the handler that the fixture installed and keeps it, so that actions other
            // than an add are still answered as before.
            const DevServer::Handler stored = server.takeOver(Data::PatientType);
            // The old handler is captured by value, because the local variable ends with this
            // block while the new handler is called later.
            server.setHandler(Data::PatientType, [&server, stored](ServerSession *session, const Data::Request &request) {
                if (request.action() != Data::AddAction)
                    return stored(session, request);
                // Sends back the record as it came in, with a success status, and stores nothing.
                // A new patient has no id yet, so the answer has none either.
                server.answer(session, answerTo(request, Data::StatusSuccess, request.parameter(QStringLiteral("data"))));
            });
        });
        PatientDialog card;
        card.setPatient(Data::Patient(), true, false);
        typeNewPatient(card);
        QVERIFY(!card.save());
        QCOMPARE(saves(f).size(), 1);
        QVERIFY(card.isEditing());
        // The id stays 0 even though the status said success: the card goes by the id in the
        // answer.
        QCOMPARE(card.patient().id(), 0u);
        QCOMPARE(field(card, "lastName")->text(), QStringLiteral("Tamm"));
        QCOMPARE(field(card, "firstName")->text(), QStringLiteral("Mari"));
        QCOMPARE(field(card, "patientCode")->text(), QStringLiteral("49403136526"));
        QCOMPARE(card.statusText(), QStringLiteral("Kliendi andmeid ei salvestatud: server keeldus. Sisestatud andmed on alles."));
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.at(0).kind, Notifier::Warning);
    }

    void lockedByAnotherUser()
    {
        PatientsFixture f(true);
        f.link->server->run([](DevServer &server, Store &) { server.setForeignLock(Data::PatientType, 5, true); });
        PatientDialog card;
        // Editing is asked for, but another user holds the lock, so the card opens for reading and
        // gives the reason.
        card.setPatient(withId(5), true, false);
        QVERIFY(!card.isEditing());
        QCOMPARE(card.statusText(), QStringLiteral("Kliendiinfo on lukustatud"));
        QVERIFY(field(card, "firstName")->property("readOnly").toBool());
        QVERIFY(!field<QPushButton>(card, "saveButton")->isEnabled());
        // Called directly, past the disabled button: save has to refuse by itself and send
        // nothing.
        QVERIFY(!card.save());
        QVERIFY(saves(f).isEmpty());

        // Given back, the card can be edited.
        f.link->server->run([](DevServer &server, Store &) { server.setForeignLock(Data::PatientType, 5, false); });
        // The card is not touched in between, so the status clears only if an open card hears that
        // the lock was given back.
        QVERIFY(LinkFixture::waitFor([&] { return card.statusText().isEmpty(); }));
        QVERIFY(card.startEditing());
    }

    void searchOpenChangePhoneSaveReopen()
    {
        PatientsFixture f(true);
        QWidget window;
        window.show();
        PatientListView list(false, &window);
        SignalLog selected(&list, &PatientListView::selected);
        // Two letters of the first name and the last name in lower case must be enough to leave
        // one row.
        list.setSearch(QStringLiteral("ma"), QStringLiteral("tamm"), QString(), QString());
        // Fires the search timer by hand, as a direct call, so the query goes out now and the test
        // need not wait for the delay.
        QMetaObject::invokeMethod(list.patientSearch()->timer(), "timeout", Qt::DirectConnection);
        QVERIFY(LinkFixture::waitFor([&] { return list.model()->rowCount() == 1; }));
        list.action_triggered(PatientListView::Select);
        QCOMPARE(selected.count(), 1);
        const Data::Patient found = selected.at(0).at(0).value<Data::Patient>();
        QCOMPARE(found.fullName(false), QStringLiteral("Mari Tamm"));

        {
            // The card ends with this block, so the reopening below starts from a new one.
            PatientDialog card(&window);
            card.setPatient(found, false, false);
            QCOMPARE(field(card, "cell")->text(), QStringLiteral("51234567"));
            QVERIFY(card.startEditing());
            type(card, "cell", QStringLiteral("58000001"));
            QVERIFY(card.save());
        }
        QCOMPARE(f.serverPatient(found.id()).cell(), QByteArray("58000001"));
        // The open list shows the saved record at once: the server pushes it only to the others.
        bool listed = false;
        // Looks through all columns, so the test does not depend on where the list shows the phone
        // number.
        for (int column = 0; column < list.model()->columnCount(); ++column)
            listed = listed || list.model()->index(0, column).data().toString() == QLatin1String("58000001");
        QVERIFY(listed);

        // Reopened from the server, not from this workstation's cache: a fresh run's models.
        f.model.reset();
        // The reset above matters: a plain assignment would build the new Model before destroying
        // the old one, and for a moment there would be two.
        f.model = std::make_unique<Model>();
        // An id of 0 means that the new list does not know the patient, so what the card shows
        // next has to come from the server.
        QCOMPARE(f.patients()->cached(found.id()).id(), 0u);
        PatientDialog again(&window);
        again.setPatient(found, false, false);
        QCOMPARE(field(again, "cell")->text(), QStringLiteral("58000001"));
        QCOMPARE(field(again, "firstName")->text(), QStringLiteral("Mari"));
    }

    // Three ways in which a card saves without its save button: names from the insurance, a doctor
    // assigned to a new patient, and a doctor assigned when the save cannot be done.
    void insuranceNamesAndDoctor()
    {
        PatientsFixture f(true);
        Data::User doctor;
        doctor.setId(2);
        doctor.setFirstName(QStringLiteral("Mari"));
        doctor.setLastName(QStringLiteral("Maasikas"));
        doctor.setLevel(Data::User::DoctorLevel);
        f.model->doctorListModel()->setUsers({doctor});
        {
            PatientDialog card;
            card.setPatient(withId(6), false, false);
            // There is no startEditing and no save around this call: it has to store the names by
            // itself.
            card.applyInsuredNames(QStringLiteral("Tõnis"), QStringLiteral("Kukk"));
            QCOMPARE(card.patient().firstName(), QStringLiteral("Tõnis"));
            QCOMPARE(f.serverPatient(6).firstName(), QStringLiteral("Tõnis"));
        }
        {
            PatientDialog card;
            card.setPatient(Data::Patient(), true, false);
            type(card, "lastName", QStringLiteral("Uus"));
            type(card, "firstName", QStringLiteral("Klient"));
            type(card, "patientCode", QStringLiteral("50001010006"));
            // The patient is not stored yet, so this has to save it first. The new id and the
            // stored doctor show that both were done.
            card.assignDoctor(2);
            QVERIFY(card.patient().id() != 0);
            QCOMPARE(f.serverPatient(card.patient().id()).doctorId(), quint16(2));
        }
        {
            // With no names the save is refused. The card asks once whether to give up, gets a yes
            // from this class and closes as rejected.
            AbandoningCard card;
            card.setPatient(Data::Patient(), true, false);
            card.show();
            card.assignDoctor(2); // no names: the save cannot be done
            QCOMPARE(card.asked, 1);
            QCOMPARE(card.result(), int(QDialog::Rejected));
        }
    }

    // The open option, set before loading: off, the card offers no new visit and never asks
    // for one; on (the default), its command saves and asks for the visit.
    void openOptionDecidesTheVisitCommand_data()
    {
        QTest::addColumn<bool>("setOption");
        QTest::addColumn<bool>("offered");
        // The setter is not called in this row, so the expected true is the card's own default.
        QTest::newRow("default") << false << true;
        QTest::newRow("set false") << true << false;
        QTest::newRow("set true") << true << true;
    }

    void openOptionDecidesTheVisitCommand()
    {
        QFETCH(bool, setOption);
        QFETCH(bool, offered);
        PatientsFixture f(true);
        PatientDialog card;
        if (setOption)
            card.setAddVisitOffered(offered);
        card.setPatient(Data::Patient(), true, false);
        QCOMPARE(card.isAddVisitOffered(), offered);
        auto *command = field<QPushButton>(card, "saveVisitButton");
        // The card itself is not shown, so isVisible would be false in all rows. isVisibleTo tells
        // whether the button would appear with the card.
        QCOMPARE(command->isVisibleTo(&card), offered);
        type(card, "lastName", QStringLiteral("Kask"));
        type(card, "firstName", QStringLiteral("Ott"));
        type(card, "patientCode", QStringLiteral("50001010006"));
        // click() also works on a hidden button as long as it is enabled, so hiding alone would
        // not pass the row with the option off.
        command->click();
        QCOMPARE(card.addVisitRequested(), offered);
        QCOMPARE(saves(f).size(), offered ? 1 : 0);
        // A dialog that has not been closed also returns Rejected, so with the option off this
        // says just that the card was not accepted.
        QCOMPARE(card.result(), offered ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    // A card with a tall documents panel stays within its screen: the data, visits and documents
    // scroll, and the buttons stay in view.
    void tallCardKeepsToTheScreen()
    {
        PatientsFixture f(true);
        // A static setting, used for cards that are opened while it is in place, so it has to be
        // set before the card is created.
        PatientDialog::setDocumentsPanel([](PatientDialog *card) {
            auto *panel = new QWidget(card->documentsPlace());
            // Makes the content much taller than the card may become, so the scroll area has
            // something to scroll.
            panel->setMinimumHeight(2000);
            card->documentsPlace()->layout()->addWidget(panel);
            card->documentsPlace()->show();
        });
        PatientDialog card;
        Data::Patient patient;
        patient.setCommonId(1);
        patient.setLastName(QStringLiteral("Tamm"));
        card.setPatient(patient, false, false);
        card.show();
        // Taken away before the first check: a failed check returns from the test, and the panel
        // would then stay set for the cards of later tests.
        PatientDialog::setDocumentsPanel({});
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const QRect room = card.screen()->availableGeometry();
        // Its title bar too: the window manager frames the card only after it is placed.
        const int titleBar = card.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &card);
        // The height of the card leaves out the title bar, so it is added before the comparison
        // with the free area of the screen.
        QVERIFY2(card.height() + titleBar <= room.height(), qPrintable(QString::number(card.height())));
        auto *close = field<QPushButton>(card, "closeButton");
        QVERIFY(close->isVisible());
        // isVisible stays true for a button that lies below the edge of the window, so its lower
        // edge is translated into the card's coordinates and compared.
        QVERIFY(close->mapTo(&card, QPoint(0, close->height())).y() <= card.height());
        // The panel is there, below the data, reached by scrolling.
        QVERIFY(card.documentsPlace()->isVisibleTo(&card));
        auto *scroll = card.findChild<QScrollArea *>(QStringLiteral("cardScrollArea"));
        QVERIFY(scroll);
        // A maximum above 0 means that the content is taller than the view. At 0 there would be
        // nothing to scroll.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // The visible region is empty for a widget that is scrolled out of view. At the lower end
        // some part of the panel must show.
        QVERIFY(!card.documentsPlace()->visibleRegion().isEmpty());

        // A refused save says why in view, wherever the card is scrolled.
        scroll->verticalScrollBar()->setValue(0);
        field<QPushButton>(card, "editButton")->click();
        QVERIFY(card.isEditing());
        // An empty last name makes the form refuse the save, while the card stands at the top of
        // its scroll range.
        type(card, "lastName", QString());
        QVERIFY(!card.save());
        auto *status = field<QLabel>(card, "statusLabel");
        QVERIFY(status->text().contains(QStringLiteral("Perekonnanimi on kohustuslik")));
        QVERIFY(status->isVisible());
        // The text and isVisible would also pass for a label that is scrolled away; a visible
        // region that is not empty proves it is in view.
        QVERIFY(!status->visibleRegion().isEmpty());
    }

    // Installs a service that notes the codes it is asked about and gives no answer. One call must
    // ask, and three later calls, each with one condition broken, must not.
    void insuredQueryGoesThroughTheInstalledService()
    {
        PatientsFixture f(true);
        QStringList asked;
        PatientInsurance services;
        services.injuredQuery = [&asked](const QString &code, QObject *parent, const PatientInsurance::InsuredAnswer &answered) {
            asked << code;
            // Belongs to the parent that the caller passes in. The answer is connected as the
            // service has to do, though the signal is not emitted in this test.
            auto *query = new CardInsuredQuery(parent);
            QObject::connect(query, &CardInsuredQuery::receivedResponse, parent, answered);
            return query;
        };
        PatientInsurance::install(services);
        PatientDialog card;
        card.setPatient(Data::Patient(), true, false);
        // setText sends no keys and no editingFinished, unlike type.
        field(card, "patientCode")->setText(QStringLiteral("38001085718"));
        card.queryInsuredStatus(true);
        // The leading 3 means a man born in the 1900s, and 800108 is 8 January 1980.
        QCOMPARE(field<QDateEdit>(card, "birthDate")->date(), QDate(1980, 1, 8));
        QVERIFY(field<QAbstractButton>(card, "genderMan")->isChecked());
        QCOMPARE(asked, QStringList{QStringLiteral("38001085718")});
        // Not for a foreigner's code, a company or an invalid code.
        field<QCheckBox>(card, "est")->setChecked(false);
        card.queryInsuredStatus(true);
        // Each condition is put back before the next one is broken, so that a call has a single
        // reason not to ask.
        field<QCheckBox>(card, "est")->setChecked(true);
        field<QCheckBox>(card, "isComp")->setChecked(true);
        card.queryInsuredStatus(true);
        field<QCheckBox>(card, "isComp")->setChecked(false);
        // One less than the valid ending: the weighted sum is 184, and 184 mod 11 is 8.
        field(card, "patientCode")->setText(QStringLiteral("38001085717"));
        card.queryInsuredStatus(true);
        QCOMPARE(asked.size(), 1);
        // The installed function refers to asked, a local of this test, so it must not stay
        // installed after the test ends.
        PatientInsurance::install(PatientInsurance());
    }

    // The shared lists are filled again under an open card (a new login after a reconnect):
    // the card shows the patient's county, parish and doctor again, and a save keeps them.
    void refilledListsKeepTheCardsChoices_data()
    {
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<QString>("cell");
        QTest::newRow("refilled, phone changed") << false << "58000002";
        // An empty cell means that nothing is typed, so the save follows a refill alone and must
        // still keep the address and the phone.
        QTest::newRow("refilled, nothing changed") << false << "";
        // Here the region boxes have no row left for the patient's county and city, yet the stored
        // ids must survive the save.
        QTest::newRow("regions gone, phone changed") << true << "58000003";
    }

    void refilledListsKeepTheCardsChoices()
    {
        QFETCH(bool, emptied);
        QFETCH(QString, cell);
        PatientsFixture f(true);
        addAddressesAndDoctor(f);
        PatientDialog card;
        card.setPatient(withId(1), false, false);
        card.show();
        QCOMPARE(shown(card, "state"), QStringLiteral("Harju maakond"));
        QCOMPARE(shown(card, "city"), QStringLiteral("Tallinn"));
        QCOMPARE(shown(card, "doctor"), QStringLiteral("Maasikas Mari"));

        if (emptied) {
            // A refill that lost the rows: the boxes cannot show the values any more.
            QSqlQuery query;
            // Removes the rows but keeps the table, so the next refill finds it and reads no
            // regions. The model hears of it only through refreshForLogin.
            QVERIFY(query.exec(QStringLiteral("DELETE FROM RegionList")));
        }
        // The boxes may be filled after this call has returned, which is why the checks below try
        // again for a while and do not compare just once.
        f.model->refreshForLogin();
        if (emptied) {
            QTRY_COMPARE(shown(card, "city"), QString());
        } else {
            QTRY_COMPARE(shown(card, "state"), QStringLiteral("Harju maakond"));
            QTRY_COMPARE(shown(card, "city"), QStringLiteral("Tallinn"));
        }
        QTRY_COMPARE(shown(card, "doctor"), QStringLiteral("Maasikas Mari"));
        QCOMPARE(shown(card, "country"), QStringLiteral("Eesti"));

        QVERIFY(card.startEditing());
        if (!cell.isEmpty())
            type(card, "cell", cell);
        QVERIFY(card.save());
        const Data::Patient stored = f.serverPatient(1);
        QCOMPARE(stored.country(), quint16(49));
        // Compares ids, not texts. In the row without regions the city box is empty, so 1 and 4
        // can be right only if the card keeps the values of the record and does not read them back
        // from the boxes.
        QCOMPARE(stored.state(), quint16(1));
        QCOMPARE(stored.city(), quint16(4));
        QCOMPARE(stored.doctorId(), quint16(2));
        QCOMPARE(QString::fromUtf8(stored.cell()), cell.isEmpty() ? QStringLiteral("51234567") : cell);
    }

    // What the user picks is saved, the boxes below a new county included.
    void pickedAddressIsSaved()
    {
        PatientsFixture f(true);
        addAddressesAndDoctor(f);
        PatientDialog card;
        card.setPatient(withId(1), true, false);
        card.show();
        auto *state = card.findChild<QComboBox *>(QStringLiteral("state"));
        const int tartu = state->findText(QStringLiteral("Tartu maakond"));
        QVERIFY(tartu >= 0);
        state->setCurrentIndex(tartu);
        // Qt sends activated for a choice by the user and not for setCurrentIndex, so it is
        // emitted by hand to make this count as a pick.
        emit state->activated(tartu);
        // The new county's parishes, none chosen yet.
        QCOMPARE(shown(card, "city"), QString());
        auto *city = card.findChild<QComboBox *>(QStringLiteral("city"));
        // This place has parent 2, Tartu maakond, so it is in the box only after the county was
        // changed. findText gives -1 when the text is missing.
        const int town = city->findText(QStringLiteral("Tartu linn"));
        QVERIFY(town >= 0);
        city->setCurrentIndex(town);
        emit city->activated(town);
        QVERIFY(card.save());
        QCOMPARE(f.serverPatient(1).state(), quint16(2));
        QCOMPARE(f.serverPatient(1).city(), quint16(5));
        // The doctor was not touched and must not be lost with the change of address.
        QCOMPARE(f.serverPatient(1).doctorId(), quint16(2));
    }

    // Closing a card (Esc, "Sulge", the window's button) asks only when typed input would be lost.
    void closingAChangedCardAsks_data()
    {
        // The column asked is the number of questions after the first attempt to close, closed
        // tells whether that attempt succeeded, and stored is the cell number on the server
        // afterwards.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        // Cancel is there to expose a needless question: if the card asked, it would stay open and
        // the row would fail.
        QTest::newRow("unchanged") << "" << int(QMessageBox::Cancel) << 0 << true << "51234567";
        QTest::newRow("changed, keep editing") << "58000004" << int(QMessageBox::Cancel) << 1 << false << "51234567";
        QTest::newRow("changed, discard") << "58000004" << int(QMessageBox::Discard) << 1 << true << "51234567";
        QTest::newRow("changed, save") << "58000004" << int(QMessageBox::Save) << 1 << true << "58000004";
    }

    void closingAChangedCardAsks()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(int, asked);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        PatientsFixture f(true);
        AnsweringCard card;
        card.answer = answer;
        card.setPatient(withId(1), true, false);
        card.show();
        // The key press below goes to the window, so the card has to be on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        if (!typed.isEmpty())
            type(card, "cell", typed);
        QTest::keyClick(&card, Qt::Key_Escape);
        QCOMPARE(card.asked, asked);
        QCOMPARE(card.isVisible(), !closed);
        // Discard and save both close the card. The server tells them apart: 51234567 after a
        // discard, 58000004 after a save.
        QCOMPARE(QString::fromUtf8(f.serverPatient(1).cell()), stored);
        if (!closed) {
            // "Sulge" asks the same.
            field<QPushButton>(card, "closeButton")->click();
            // One more question than before: an earlier Cancel does not silence the next one.
            QCOMPARE(card.asked, asked + 1);
            QVERIFY(card.isVisible());
            QCOMPARE(field(card, "cell")->text(), typed);
        }
    }

    // Without the server nobody holds the lock: "Muuda" says that the connection is missing.
    void editingOfflineSaysThereIsNoConnection()
    {
        PatientsFixture f(true);
        PatientDialog card;
        // Loaded while the link still works, so the missing connection can affect only the start
        // of editing.
        card.setPatient(withId(1), false, false);
        f.link->server->run([](DevServer &server, Store &) { server.cutConnections(); });
        // The cut happens on the server's side and the client notices it a little later. Without
        // the wait startEditing could still find the link connected.
        QVERIFY(LinkFixture::waitFor([&] { return f.link->socket->linkState() != Socket::Connected; }));
        QVERIFY(!card.startEditing());
        QCOMPARE(card.statusText(), QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
        QVERIFY(!card.isEditing());
    }

    // The red mark of a field follows its input once the form was checked.
    void errorMarkFollowsTheInput()
    {
        PatientsFixture f(true);
        PatientDialog card;
        card.setPatient(Data::Patient(), true, false);
        typeNewPatient(card, QStringLiteral("49403136527"));
        // The first check of the form sets the mark; from here on it has to follow the text.
        QVERIFY(!card.save());
        QLineEdit *code = field(card, "patientCode");
        QVERIFY(code->property("hasError").toBool());
        // No editingFinished and no second save: the change of the text alone must clear the mark.
        code->setText(QStringLiteral("49403136526"));
        QVERIFY(!code->property("hasError").toBool());
        code->setText(QStringLiteral("4940313652"));
        // Ten digits, one short of a code, so the mark has to come back.
        QVERIFY(code->property("hasError").toBool());
        // Checking one field again must not mark another that is filled in correctly.
        QVERIFY(!field(card, "lastName")->property("hasError").toBool());
    }

    // Fills a card completely, has one field refused, keeps a picture of the card and then checks
    // the colour of the marked field's border.
    void looksLikeACard()
    {
        PatientsFixture f(true);
        addAddressesAndDoctor(f);

        PatientDialog card;
        card.setPatient(withId(1), true, false);
        card.show();
        QCOMPARE(field<QComboBox>(card, "country")->currentText(), QStringLiteral("Eesti"));
        QCOMPARE(field<QComboBox>(card, "state")->currentText(), QStringLiteral("Harju maakond"));
        QCOMPARE(field<QComboBox>(card, "city")->currentText(), QStringLiteral("Tallinn"));
        QCOMPARE(field<QComboBox>(card, "doctor")->currentText(), QStringLiteral("Maasikas Mari"));
        QCOMPARE(field<QLabel>(card, "lastNameLabel")->text(), QStringLiteral("Perekonnanimi:"));
        type(card, "firstName", QString());
        // The result is not needed: the save is called so that the empty first name gets its mark.
        card.save();
        // Written beside the test program under a fixed name, so a later run replaces the picture.
        const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("patientcard.png"));
        QVERIFY(card.grab().save(file));
        // The red border of the invalid first name.
        QLineEdit *first = field(card, "firstName");
        const QImage image = first->grab().toImage();
        // One pixel in from the left edge at half height: on the frame, away from the corners.
        const QColor border = image.pixelColor(1, image.height() / 2);
        // Limits rather than one exact colour, so another shade of red passes while a grey or
        // white frame fails. The message gives the colour that was found.
        QVERIFY2(border.red() > 180 && border.green() < 90, qPrintable(border.name()));
    }
};

// Creates the QApplication that widgets need and runs the private slots, initTestCase first. A
// slot ending in _data supplies the rows for the test of the same name. The moc file is included
// below because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestPatientCard)
#include "tst_patientcard.moc"
