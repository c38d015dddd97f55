// The clinic's e-booking resources against the stand-in's register: what the add and edit
// dialogs send, the list of a clinic, cancellation (refused while doctors are bound), binding a
// doctor of the clinic and removing the doctors of a resource.

#include "client/src/ehealth/etervisresourceadddialog.h"
#include "client/src/ehealth/etervisresourcedoctorsdialog.h"
#include "client/src/ehealth/etervisresourceeditdialog.h"
#include "client/src/ehealth/etervisresourcesettingsdialog.h"
#include "client/src/kit/comboboxdialog.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/questions.h"
#include "data/core/registry.h"
#include "devserver/etervisresources.h"
#include "tests/ehealth/ehealthfixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

namespace {

// Every test that opens a dialog builds this first, so the dialogs are destroyed before it. It
// fills two sides that have to agree: the client's local tables, which the dialogs read for their
// choices, and the register inside the server, which answers their requests. The link, the server
// and the notifier used below come from the base.
struct ResourceFixture : EHealthFixture
{
    Data::OidId bound;   // clinic 2, speciality "A-1.b", one doctor bound
    Data::OidId unbound; // clinic 2, nobody bound

    ResourceFixture()
    {
        // ClinicList is filled without being created here, so the base fixture has to have made it
        // already.
        QSqlQuery query;
        // The statements run in order, since the inserts need the tables made before them. The
        // rows are picked to tell filters apart: of the four people in clinic 2, row 5 fits
        // "A-1.b", row 6 has another speciality, row 7 is marked deleted and row 8 is in group 1.
        // Speciality C3 has no doctor. The services carry "A1b", while the doctors and the
        // speciality list carry "A-1.b".
        for (const char *sql : {
                 "INSERT INTO ClinicList VALUES (2, 'Kesklinna kliinik', '', ''), (3, 'Tartu kliinik', '', '')",
                 "CREATE TEMPORARY TABLE IF NOT EXISTS DoctorList (id INTEGER PRIMARY KEY, firstName CHAR, lastName CHAR, "
                 "groupId INTEGER, speciality CHAR, deleted INTEGER)",
                 "CREATE TEMPORARY TABLE IF NOT EXISTS DoctorClinicList (userId INTEGER, clinicId INTEGER)",
                 "INSERT INTO DoctorList VALUES (5, 'Tiina', 'Lõhmus', 2, 'A-1.b', 0), (6, 'Rein', 'Kuusk', 2, 'B2', 0), "
                 "(7, 'Vana', 'Arst', 2, 'A-1.b', 1), (8, 'Kati', 'Karu', 1, 'A-1.b', 0)",
                 "INSERT INTO DoctorClinicList VALUES (5, 2), (6, 2), (7, 2), (8, 2), (6, 3)",
                 "CREATE TABLE IF NOT EXISTS specialities (code CHAR, desc1 CHAR)",
                 "INSERT INTO specialities VALUES ('A-1.b', 'Hambaarst'), ('B2', 'Ortodont'), ('C3', 'Suukirurg')",
                 "CREATE TABLE IF NOT EXISTS services (code CHAR, name CHAR, speciality CHAR)",
                 "INSERT INTO services VALUES ('7001', 'Läbivaatus', 'A1b'), ('7002', 'Hambaravi', 'A1b'), "
                 "('7101', 'Ortodontiline konsultatsioon', 'B2')",
                 "CREATE TEMPORARY TABLE IF NOT EXISTS hpAppReasons (`global` TINYINT(1), `reasonID` INTEGER PRIMARY KEY, "
                 "`name` VARCHAR(64), `nameEn` VARCHAR(64), `nameRu` VARCHAR(64), `nameFi` VARCHAR(64), `length` SMALLINT(5), "
                 "`notifyDoctor` TINYINT(1), `notifyRegistrar` TINYINT(1), `profiles` VARCHAR(50), `sorting` VARCHAR(128), "
                 "`params` VARCHAR(128))",
                 "INSERT INTO hpAppReasons (global, reasonID, name, length) VALUES (1, 7, 'Kontroll', 30)"}) {
            // A failing statement is logged and the loop goes on, so a broken table shows up later
            // as a wrong count in some test; look for this warning first.
            if (!query.exec(QString::fromUtf8(sql)))
                qWarning() << query.lastError();
        }
        // The ids assigned inside are read by the tests right after construction, so this relies
        // on run() having finished when it returns.
        link->server->run([this](DevServer &server, Store &store) {
            // The server's user 5 matches row 5 of the local DoctorList. That is the id
            // bindADoctorOfTheClinic sends, and it has to mean the same doctor on both sides.
            Data::User tiina;
            tiina.setId(5);
            tiina.setUserName("tiina");
            tiina.setFirstName(QStringLiteral("Tiina"));
            tiina.setLastName(QStringLiteral("Lõhmus"));
            store.addUser(tiina, QStringLiteral("x"));
            // The resources are installed before the book is fetched from the same server and
            // filled.
            installEtervisResources(server);
            EtervisResourceBook *book = EtervisResourceBook::of(server);
            // Added first, so it is the first entry of stored(2) and row 0 of the settings
            // dialog's list. Many tests address it by that position; swapping the two add() calls
            // would break them.
            bound = book->add(2, QStringLiteral("A-1.b"), QStringLiteral("Hambaarst"), QStringLiteral("7001"),
                              QStringLiteral("Läbivaatus"), QStringLiteral("Esmane"));
            // Doctor 6 is bound, not doctor 5, which leaves 5 free for bindADoctorOfTheClinic to
            // add as the second one.
            book->bind(bound, 6, QStringLiteral("Rein"), QStringLiteral("Kuusk"));
            // Row 1 of the list: the resource that can be cancelled at once, because no doctor
            // holds it.
            unbound = book->add(2, QStringLiteral("B2"), QStringLiteral("Ortodont"), QStringLiteral("7101"),
                                QStringLiteral("Ortodontiline konsultatsioon"), QString());
        });
    }
    // The runner and the question handler are set through static calls and outlive a test. The
    // runner in bindADoctorOfTheClinic captures locals by reference, so leaving it set would let a
    // later dialog call into a dead stack frame.
    ~ResourceFixture()
    {
        EtervisResourceSettingsDialog::setRunner({});
        Questions::setAsk({});
    }

    // Picks the recorded requests with the given action number, in the order the server lists
    // them. The tests read them with value(0), which yields a default request when none was sent,
    // so a missing request fails on its parameters instead of crashing.
    QList<Data::Request> actions(int action)
    {
        QList<Data::Request> found;
        for (const Data::Request &request : link->server->requests(Data::XteeType)) {
            // A request without the parameter converts to 0, so it cannot match the non-zero
            // actions asked for here.
            if (request.parameter(QStringLiteral("action")).toInt() == action)
                found << request;
        }
        return found;
    }
    // Reads the register itself and not what a dialog shows, so a test can tell a change that was
    // stored from one that was merely displayed. An unknown clinic is not tried here.
    Data::EtervisResourceList stored(quint32 clinicId)
    {
        Data::EtervisResourceList list;
        link->server->run([&](DevServer &server, Store &) { list = EtervisResourceBook::of(server)->resources(clinicId); });
        return list;
    }
    // The same direct look for the doctors bound to one resource.
    Data::EtervisResourceDoctorList storedDoctors(const Data::OidId &id)
    {
        Data::EtervisResourceDoctorList list;
        link->server->run([&](DevServer &server, Store &) { list = EtervisResourceBook::of(server)->doctors(id); });
        return list;
    }
    // Answers each later question with the given button, whatever its text or choices, and no
    // message box waits for a user. It stays in force until the next call or the end of the
    // fixture, so it has to be set before the click that asks.
    void answerQuestions(QMessageBox::StandardButton answer)
    {
        Questions::setAsk([answer](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) { return answer; });
    }
};

// Depends on the object name "buttonBox" and on a Save button in it; a dialog without either gives
// a null pointer here or at the caller's click().
QPushButton *saveButton(QDialog *dialog)
{
    return dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save);
}

// Searches the whole tree below the parent by object name and type. The result is null when the
// name is missing or the widget is of another class, and the callers use it unchecked, so renaming
// a widget in a form crashes the test instead of failing a comparison.
template <class W>
W *resourceChild(QObject *parent, const char *name)
{
    return parent->findChild<W *>(QLatin1String(name));
}

} // namespace

// The tests drive the real dialogs by object name, let the server answer, and then compare three
// places: the request as sent, the register as stored and the boxes shown. QTRY_COMPARE is used
// where an answer has to come back through the event loop; a plain QCOMPARE after a click states
// that the effect is immediate.
class TestEtervisResources : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the data types are registered before a fixture puts them
    // into requests.
    void initTestCase() { Data::registerTypes(); }

    // Follows one add from the defaults of the form to the stored resource. The expected values
    // come from the fixture's rows: two specialities have doctors in clinic 2, and two services
    // belong to "A1b".
    void addSendsTheFormAndClosesOnSuccess()
    {
        ResourceFixture f;
        EtervisResourceAddDialog dialog;
        dialog.setClinic(99); // not listed: the first clinic stays
        QCOMPARE(resourceChild<QComboBox>(&dialog, "clinic")->currentText(), QStringLiteral("Kesklinna kliinik"));
        dialog.setClinic(2);
        // Only the specialities of the clinic's doctors; the services of the code without punctuation.
        QCOMPARE(resourceChild<QComboBox>(&dialog, "speciality")->count(), 2);
        QCOMPARE(resourceChild<QComboBox>(&dialog, "speciality")->currentText(), QStringLiteral("Hambaarst"));
        QCOMPARE(resourceChild<QComboBox>(&dialog, "service")->count(), 2);
        // "Hambaravi" (7002) was inserted after "Läbivaatus" (7001) yet stands first, so the
        // choice follows the name. This untouched selection is why 7002 is expected in the request
        // below.
        QCOMPARE(resourceChild<QComboBox>(&dialog, "service")->currentText(), QStringLiteral("Hambaravi"));
        QVERIFY(resourceChild<QRadioButton>(&dialog, "onlineChangeNo")->isChecked());
        QVERIFY(resourceChild<QRadioButton>(&dialog, "onlineRejectNo")->isChecked());
        // The dialog is never shown, so isVisible() would be false for everything. isVisibleTo()
        // tells whether the widget would appear once its dialog did.
        QVERIFY(resourceChild<QWidget>(&dialog, "onlineServiceChangeText")->isVisibleTo(&dialog));
        // The text field goes with the answer No: choosing Yes hides it, while the change field's
        // radio buttons are left alone.
        resourceChild<QRadioButton>(&dialog, "onlineRejectYes")->setChecked(true);
        QVERIFY(!resourceChild<QWidget>(&dialog, "onlineServiceRejectText")->isVisibleTo(&dialog));
        resourceChild<QLineEdit>(&dialog, "desc")->setText(QStringLiteral("Kabinet 4"));

        saveButton(&dialog)->click();
        // result() starts out equal to Rejected, so reaching Accepted proves that the answer came
        // and closed the dialog.
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        const Data::Request sent = f.actions(25).value(0);
        QCOMPARE(sent.parameter(QStringLiteral("clinicId")).toUInt(), 2u);
        QCOMPARE(sent.parameter(QStringLiteral("clinic2")).toByteArray(), FirmRegNo);
        // The code loses its punctuation on the way: "A-1.b" in the table becomes "A1b" in the
        // request.
        QCOMPARE(sent.parameter(QStringLiteral("speciality")).toString(), QStringLiteral("A1b"));
        QCOMPARE(sent.parameter(QStringLiteral("service[code]")).toString(), QStringLiteral("7002"));
        QCOMPARE(sent.parameter(QStringLiteral("service[desc]")).toString(), QStringLiteral("Kabinet 4"));
        QCOMPARE(sent.parameter(QStringLiteral("service[online]")).toString(), QStringLiteral("0"));
        QCOMPARE(sent.parameter(QStringLiteral("service[change]")).toBool(), false);
        QCOMPARE(sent.parameter(QStringLiteral("service[reject]")).toBool(), true);
        // The reject text is sent even though its field was hidden by the answer Yes. The check
        // covers the type alone; an absent parameter would be invalid and fail it.
        QVERIFY(sent.parameter(QStringLiteral("service[rejectText]")).canConvert<Data::StringMap>());
        // Two resources from the fixture plus the new one, which the register puts last.
        QCOMPARE(f.stored(2).size(), 3);
        QCOMPARE(f.stored(2).last().serviceDescription(), QStringLiteral("Kabinet 4"));
        QVERIFY(f.notifier.boxes.isEmpty());
    }

    // The dialog sends the form without a service and leaves the refusal to the register. The test
    // then checks that the form is usable again.
    void aRefusedAddKeepsTheDialogOpen()
    {
        ResourceFixture f;
        // Has to run before the dialog is built, which fills its service choice from this table.
        QSqlQuery().exec(QStringLiteral("DELETE FROM services")); // no service to choose: the register refuses
        EtervisResourceAddDialog dialog;
        saveButton(&dialog)->click();
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        // The box joins the dialog's own heading, an empty line, a tab and the text of the
        // register's answer.
        QCOMPARE(f.notifier.boxes.first().text,
                 QStringLiteral("Ressursi talletamine nurjus!\n\n\tKliinik, eriala või teenus on valimata"));
        QCOMPARE(f.actions(25).value(0).parameter(QStringLiteral("service[code]")).toString(), QString());
        // Rejected is also the initial value, so this shows that the dialog was not accepted; the
        // second Save below shows that it still works.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // A layer left over the form would block the user from correcting it.
        QVERIFY(!dialog.findChild<LoadingOverlay *>()->isVisibleTo(&dialog));
        saveButton(&dialog)->click(); // another Save sends again
        QTRY_COMPARE(f.actions(25).size(), 2);
    }

    // Starts from a stored resource with two codes made invalid, to pin how the dialog treats
    // each: an unknown reason selects nothing, an unknown service falls back to the first one in
    // the list.
    void editSendsTheChangedResource()
    {
        ResourceFixture f;
        Data::EtervisResource resource = f.stored(2).first();
        resource.setOnlineCode(QStringLiteral("77")); // no such reason
        resource.setServiceCode(QStringLiteral("9999")); // not among its speciality's services
        EtervisResourceEditDialog dialog;
        dialog.setResource(resource);
        QCOMPARE(resourceChild<QLineEdit>(&dialog, "clinic")->text(), QStringLiteral("Kesklinna kliinik"));
        QCOMPARE(resourceChild<QLineEdit>(&dialog, "speciality")->text(), QStringLiteral("Hambaarst"));
        // Reason 7 is the one reason in the table, so "77" finds no entry.
        QCOMPARE(resourceChild<QComboBox>(&dialog, "onlineService")->currentIndex(), -1);
        QCOMPARE(resourceChild<QComboBox>(&dialog, "service")->currentText(), QStringLiteral("Hambaravi"));
        resourceChild<QLineEdit>(&dialog, "desc")->setText(QStringLiteral("Uus kirjeldus"));
        resourceChild<QRadioButton>(&dialog, "onlineChangeYes")->setChecked(true);
        saveButton(&dialog)->click();
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        // An edit sends the whole resource as one value, unlike the add, which sends separate
        // service[...] parameters.
        const Data::EtervisResource sent =
            f.actions(31).value(0).parameter(QStringLiteral("resource")).value<Data::EtervisResource>();
        // With nothing selected the code goes out empty; the unknown "77" is not carried over.
        QCOMPARE(sent.onlineCode(), QString());
        QCOMPARE(sent.serviceCode(), QStringLiteral("7002"));
        const Data::EtervisResource kept = f.stored(2).first();
        QCOMPARE(kept.serviceDescription(), QStringLiteral("Uus kirjeldus"));
        QCOMPARE(kept.serviceName(), QStringLiteral("7002"));
        QVERIFY(kept.onlineChange());
        QCOMPARE(kept.clinicId(), 2u);
    }

    // One long scenario on a single dialog, where each step depends on the state left by the one
    // before: query, refused cancellation, successful cancellation, interrupted query, change of
    // clinic.
    void listCancelAndRemove()
    {
        ResourceFixture f;
        EtervisResourceSettingsDialog dialog;
        auto *view = resourceChild<QTreeView>(&dialog, "treeView");
        auto *remove = resourceChild<QPushButton>(&dialog, "btnDeleteResource");
        QCOMPARE(resourceChild<QComboBox>(&dialog, "clinic")->currentText(), QStringLiteral("Kesklinna kliinik"));
        resourceChild<QPushButton>(&dialog, "btnQuery")->click();
        QTRY_COMPARE(view->model()->rowCount(), 2);
        QCOMPARE(f.actions(26).value(0).parameter(QStringLiteral("clinicId")).toUInt(), 2u);
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kliinik"));
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("Demo Hambakliinik OÜ"));
        QCOMPARE(view->model()->index(0, 1).data().toString(), QStringLiteral("Kesklinna kliinik"));
        QCOMPARE(view->model()->index(1, 3).data().toString(), QStringLiteral("Ortodontiline konsultatsioon"));
        // Rows alone do not enable the button; a selected row is needed.
        QVERIFY(!remove->isEnabled());

        // Doctors bound: the register's refusal in the user's words; the row stays.
        view->setCurrentIndex(view->model()->index(0, 0));
        QVERIFY(remove->isEnabled());
        // The click answered No must send nothing. That is checked below, where both clicks
        // together leave a single cancellation request.
        f.answerQuestions(QMessageBox::No);
        remove->click();
        f.answerQuestions(QMessageBox::Yes);
        remove->click();
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.actions(27).size(), 1);
        QCOMPARE(f.notifier.boxes.first().text,
                 QStringLiteral("Ressursi tühistamine nurjus!\n\n\tRessursiga on seotud arstid!"));
        QCOMPARE(view->model()->rowCount(), 2);

        // Row 1 is the resource without doctors, and the answer Yes is still in force.
        view->setCurrentIndex(view->model()->index(1, 0));
        remove->click();
        QTRY_COMPARE(view->model()->rowCount(), 1);
        QCOMPARE(f.stored(2).size(), 1);
        // The row that remains is the one with a doctor bound, so the right row was taken out.
        QCOMPARE(view->model()->index(0, 3).data().toString(), QStringLiteral("Läbivaatus"));
        // After the removal the view may or may not have moved its selection to the remaining row.
        // Both are accepted, as long as the button agrees with the selection.
        QCOMPARE(remove->isEnabled(), view->selectionModel()->selectedRows().size() == 1);

        // A cancelled query hides the layer at once and keeps the rows.
        f.link->server->run([](DevServer &server, Store &) { server.hold(Data::XteeType); });
        resourceChild<QPushButton>(&dialog, "btnQuery")->click();
        auto *overlay = dialog.findChild<LoadingOverlay *>();
        QVERIFY(overlay->isVisibleTo(&dialog));
        // Emitted by hand in place of a user's cancel. The server is holding its answers, so the
        // hidden layer below can only come from this signal.
        emit overlay->cancelled();
        QVERIFY(!overlay->isVisibleTo(&dialog));
        QCOMPARE(view->model()->rowCount(), 1);

        // Another clinic: an empty list and the selection's buttons off.
        resourceChild<QComboBox>(&dialog, "clinic")->setCurrentIndex(1);
        // The old rows go as soon as the clinic changes. No answer could have emptied the list,
        // because the server still holds them.
        QCOMPARE(view->model()->rowCount(), 0);
        QVERIFY(!resourceChild<QPushButton>(&dialog, "btnEditResource")->isEnabled());
    }

    // The dialog has its own wording for one exact pair of register and code. The other rows miss
    // it by one part each: another register, the code in lower case, or no error at all; they show
    // the text of the answer.
    void cancellationRefusals_data()
    {
        QTest::addColumn<QString>("oid");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("doctors bound") << "1.3.6.1.4.1.28284.6.2.2.19.2" << "RCIS-013" << "Ressursiga on seotud arstid!";
        QTest::newRow("same code, other register") << "1.3.6.1.4.1.28284.6.2.2.19.3" << "RCIS-013" << "teenus maas";
        QTest::newRow("other code") << "1.3.6.1.4.1.28284.6.2.2.19.2" << "rcis-013" << "teenus maas";
        QTest::newRow("no error") << QString() << QString() << "teenus maas";
    }
    void cancellationRefusals()
    {
        QFETCH(QString, oid);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        ResourceFixture f;
        // The handler takes over action 27 and refuses every cancellation. It copies oid and code
        // because it is called after this function has returned.
        f.link->server->run([oid, code](DevServer &server, Store &) {
            XteeRelay::of(server)->addAction(27, [oid, code](ServerSession *, const Data::Request &request) {
                Data::Response refused(request);
                refused.setStatus(Data::StatusFailed);
                refused.setData(QStringLiteral("teenus maas"));
                // For the "no error" row the parameter is left out altogether, not sent as an
                // empty id.
                if (!oid.isEmpty())
                    refused.setParameter(QStringLiteral("error"), QVariant::fromValue(Data::OidId(oid, code)));
                return refused;
            }, XteeRelay::Use::Writes);
        });
        EtervisResourceSettingsDialog dialog;
        auto *view = resourceChild<QTreeView>(&dialog, "treeView");
        resourceChild<QPushButton>(&dialog, "btnQuery")->click();
        QTRY_COMPARE(view->model()->rowCount(), 2);
        // This resource has no doctors and could be cancelled, so the refusal comes from the
        // handler above and not from the register's own rule.
        view->setCurrentIndex(view->model()->index(1, 0));
        f.answerQuestions(QMessageBox::Yes);
        resourceChild<QPushButton>(&dialog, "btnDeleteResource")->click();
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Ressursi tühistamine nurjus!\n\n\t") + shown);
        QCOMPARE(view->model()->rowCount(), 2);
    }

    // Checks which doctors are offered, then that the chosen one is sent and stored, and last the
    // case where nobody fits.
    void bindADoctorOfTheClinic()
    {
        ResourceFixture f;
        EtervisResourceSettingsDialog dialog;
        auto *view = resourceChild<QTreeView>(&dialog, "treeView");
        resourceChild<QPushButton>(&dialog, "btnQuery")->click();
        QTRY_COMPARE(view->model()->rowCount(), 2);
        // The resource's "A-1.b" is matched as "A1b"; the deleted doctor and the receptionist are not
        // offered.
        QStringList offered;
        // Stands in for running the child dialog: it reads the choices and returns a result at
        // once, so the test never blocks in a modal loop. A dialog of another kind is turned down.
        EtervisResourceSettingsDialog::setRunner([&](QDialog *shown) {
            auto *choice = qobject_cast<ComboBoxDialog *>(shown);
            if (!choice)
                return int(QDialog::Rejected);
            for (int row = 0; row < choice->comboBox()->count(); ++row)
                offered << choice->comboBox()->itemText(row);
            // Accepts with the current entry untouched, which is the one doctor on offer.
            return int(QDialog::Accepted);
        });
        // Doctors 5, 7 and 8 now carry the bare code while the resource keeps its punctuation, so
        // a literal comparison would offer nobody. Doctor 6 stays with "B2" and is left out by
        // speciality.
        QSqlQuery().exec(QStringLiteral("UPDATE DoctorList SET speciality = 'A1b' WHERE id IN (5, 7, 8)"));
        view->setCurrentIndex(view->model()->index(0, 0));
        resourceChild<QPushButton>(&dialog, "btnAssocDoctor")->click();
        QCOMPARE(offered, QStringList{QStringLiteral("Lõhmus Tiina")});
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Ressursi sidumine arstiga õnnestus!"));
        QCOMPARE(f.actions(28).value(0).parameter(QStringLiteral("doctorId")).toUInt(), 5u);
        // Doctor 6 from the fixture and doctor 5 from this click.
        QCOMPARE(f.storedDoctors(f.bound).size(), 2);

        // No doctor of the speciality in the clinic: named, nothing sent.
        f.notifier.boxes.clear();
        view->setCurrentIndex(view->model()->index(1, 0));
        // Doctor 6 is the one "B2" doctor, so without a place in the clinic nobody fits the second
        // resource.
        QSqlQuery().exec(QStringLiteral("DELETE FROM DoctorClinicList WHERE userId = 6"));
        resourceChild<QPushButton>(&dialog, "btnAssocDoctor")->click();
        // Compared without waiting: the message comes from the local tables during the click,
        // before a request would be made.
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text,
                 QStringLiteral("Kliinikus \"Kesklinna kliinik\" ei ole ühtegi sobiva erialaga arsti!"));
        QCOMPARE(f.actions(28).size(), 1);
    }

    // Removes the last bound doctor and then cancels the resource, the same one whose cancellation
    // is refused in listCancelAndRemove.
    void doctorsOfAResource()
    {
        ResourceFixture f;
        Data::EtervisResource resource = f.stored(2).first();
        // The dialog asks for its doctors on construction; there is no query button to press.
        EtervisResourceDoctorsDialog dialog(resource);
        auto *view = resourceChild<QTreeView>(&dialog, "treeView");
        auto *remove = resourceChild<QPushButton>(&dialog, "btnDelete");
        QTRY_COMPARE(view->model()->rowCount(), 1);
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Perenimi"));
        QCOMPARE(view->model()->index(0, 1).data().toString(), QStringLiteral("Kuusk"));
        QVERIFY(!remove->isEnabled());
        // click() does nothing on a disabled button.
        remove->click(); // nothing selected: nothing sent
        QCOMPARE(f.actions(30).size(), 0);
        view->setCurrentIndex(view->model()->index(0, 0));
        QVERIFY(remove->isEnabled());
        remove->click();
        QTRY_COMPARE(view->model()->rowCount(), 0);
        QVERIFY(!remove->isEnabled());
        QCOMPARE(f.actions(30).value(0).parameter(QStringLiteral("clinicId")).toUInt(), 2u);
        QVERIFY(f.storedDoctors(f.bound).isEmpty());

        // Now the resource can be cancelled.
        EtervisResourceSettingsDialog settings;
        auto *list = resourceChild<QTreeView>(&settings, "treeView");
        resourceChild<QPushButton>(&settings, "btnQuery")->click();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        list->setCurrentIndex(list->model()->index(0, 0));
        f.answerQuestions(QMessageBox::Yes);
        resourceChild<QPushButton>(&settings, "btnDeleteResource")->click();
        QTRY_COMPARE(list->model()->rowCount(), 1);
    }

    // The list as painted: the chosen resource's row in the selection colour, the other row not,
    // with its service written. ZUVELO_SCREENSHOTS names a folder to keep the windows' pictures in.
    void resourceListPicture()
    {
        // Without the variable the test checks the pixels and stops before saving pictures.
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        ResourceFixture f;
        EtervisResourceSettingsDialog settings;
        settings.show();
        resourceChild<QPushButton>(&settings, "btnQuery")->click();
        auto *list = resourceChild<QTreeView>(&settings, "treeView");
        QTRY_COMPARE(list->model()->rowCount(), 2);
        // Selected before the grab, so that the highlight is in the picture.
        list->setCurrentIndex(list->model()->index(0, 0));
        // The pixels are addressed below with widget coordinates, which fits a device pixel ratio
        // of 1.
        const QImage picture = settings.grab().toImage();
        const QColor selected = list->palette().color(QPalette::Active, QPalette::Highlight);
        // The window may not be the active one while tests run, and the style may then paint the
        // selection in the inactive colour, so either counts.
        const QColor unfocused = list->palette().color(QPalette::Inactive, QPalette::Highlight);
        const QColor base = list->palette().color(QPalette::Base);
        // The share of a cell's pixels in the selection colour, and of those not in the list's base.
        const auto shares = [&](const QModelIndex &cell) {
            // visualRect() is relative to the viewport, the picture to the whole dialog; without
            // the mapping the wrong pixels would be counted.
            const QRect rect(list->viewport()->mapTo(&settings, list->visualRect(cell).topLeft()), list->visualRect(cell).size());
            int marked = 0;
            int inked = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const QRgb pixel = picture.pixel(x, y);
                    marked += pixel == selected.rgb() || pixel == unfocused.rgb();
                    inked += pixel != base.rgb();
                }
            }
            // A double, so that the divisions below give fractions and not 0 or 1.
            const double all = rect.width() * rect.height();
            return qMakePair(marked / all, inked / all);
        };
        QVERIFY(shares(list->model()->index(0, 4)).first > 0.5);
        // Column 3 holds the service name, so this one cell proves both that the row is not
        // highlighted and that its text is painted.
        const QPair<double, double> other = shares(list->model()->index(1, 3));
        QCOMPARE(other.first, 0.0);
        // "Ortodontiline konsultatsioon" is written in it.
        QVERIFY(other.second > 0.02);
        if (folder.isEmpty())
            return;
        // save() does not create folders, so the named one has to exist.
        QVERIFY(picture.save(folder + QStringLiteral("/etervis-resources.png")));
        EtervisResourceAddDialog add;
        add.setClinic(2);
        add.show();
        QVERIFY(add.grab().save(folder + QStringLiteral("/etervis-resource-add.png")));
        EtervisResourceDoctorsDialog doctors(f.stored(2).first());
        doctors.show();
        // The doctors arrive by an answer; a grab before that would show an empty list.
        QTRY_COMPARE(resourceChild<QTreeView>(&doctors, "treeView")->model()->rowCount(), 1);
        QVERIFY(doctors.grab().save(folder + QStringLiteral("/etervis-resource-doctors.png")));
    }

    void aCancelledDoctorListClosesTheDialog()
    {
        ResourceFixture f;
        // Held before the dialog is built, because its constructor already sends the request.
        // stored() goes straight to the register and is not held up.
        f.link->server->run([](DevServer &server, Store &) { server.hold(Data::XteeType); });
        EtervisResourceDoctorsDialog dialog(f.stored(2).first());
        auto *overlay = dialog.findChild<LoadingOverlay *>();
        QVERIFY(overlay->isVisibleTo(&dialog));
        emit overlay->cancelled();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!overlay->isVisibleTo(&dialog));
    }
};

QTEST_MAIN(TestEtervisResources)
#include "tst_etervisresources.moc"
