// The radiology windows against the stand-in server: the device administration (list, used ids,
// add, change, a room change refused at the add, delete), the study dialog's order, description
// and cancellation with their request bodies, a refused and an unanswered request, and the
// worklist that a modality reads from a DICOM worklist server.

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/link/socket.h"
#include "client/src/radiology/radiologycodes.h"
#include "client/src/radiology/radiologydeviceadminview.h"
#include "client/src/radiology/radiologydeviceeditor.h"
#include "client/src/radiology/radiologydevicetablemodel.h"
#include "client/src/radiology/radiologystudy.h"
#include "client/src/radiology/radiologystudydialog.h"
#include "client/src/radiology/radiologyworklist.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "devserver/codetables.h"
#include "devserver/demodata.h"
#include "devserver/patients.h"
#include "devserver/radiology.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/devserverthread.h"
#include "tests/support/linkfixture.h"
#include "tests/support/fakehost.h"
#include "tests/support/machineservice.h"
#include "tests/support/recordingnotifier.h"

#include "ui_radiologydeviceadminview.h"
#include "ui_radiologydeviceeditor.h"
#include "ui_radiologystudydialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Zuvelo::RadiologyStudy;
using Zuvelo::RadiologyStudyDialog;

namespace {

// Compares the displayed text of column 0 and gives the first match. -1 stands for "not listed":
// callers test for it to see that a room is gone, so it is an ordinary result, not just an error.
int rowOfRoom(const QAbstractItemModel *model, const QString &room)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == room)
            return row;
    }
    return -1;
}

// The JSON travels as one request parameter. Tests compare these bytes exactly, so key order,
// spacing and escapes are all part of what they pin down. A request without the parameter gives an
// empty array.
QByteArray body(const Data::Request &request)
{
    return request.parameter(QStringLiteral("jsonBody")).toByteArray();
}

// Searches the item data (room id or procedure code), not the visible text, so a change of caption
// does not matter here. A missing entry gives -1, which QComboBox::setCurrentIndex() takes as "no
// selection".
int boxIndex(const QComboBox *box, const QString &data)
{
    return box->findData(data);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they build on each other: one server,
// one login and one list of recorded requests and boxes serve the whole run. The administration
// slots must leave clinic 2 with its two demo rooms for the order slots, and
// describingTwiceSendsOnce() goes on with the dialog that orderRoundTrip() opened. A new slot has
// to fit into that chain.
class RadiologyRoundTripTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CacheDatabase> m_cache;
    std::unique_ptr<DevServerThread> m_server;
    // Declared ahead of the socket, which is given its address, so it outlives the socket even if
    // cleanupTestCase() does not get to run.
    FakeHost m_host;
    std::unique_ptr<Socket> m_socket;
    std::unique_ptr<Model> m_model;
    // Boxes pile up here over the whole run. Tests note the size before an action and look from
    // there on, or read last() directly after a click.
    RecordingNotifier m_notifier;
    Data::Patient m_patient;
    Data::User m_orderer;
    // The study that m_dialog is opened on. The dialog gets a plain pointer to it, so this object
    // has to live until the dialog is gone or shows another study.
    std::unique_ptr<RadiologyStudy> m_newStudy;
    std::unique_ptr<RadiologyStudyDialog> m_dialog;
    // Counts the list-changed signals of m_dialog across two slots: 1 after the order, 2 after the
    // description, 3 after the changed description.
    std::unique_ptr<QSignalSpy> m_changed;

    // Filters all device requests recorded since the server started, in the order they were
    // recorded. The result covers earlier slots too, so tests take a count beforehand or look at
    // last() instead of expecting absolute numbers.
    QList<Data::Request> tasks(const QString &task)
    {
        QList<Data::Request> found;
        for (const Data::Request &request : m_server->requests(Data::RadiologyDeviceType)) {
            if (request.parameter(QStringLiteral("task")).toString() == task)
                found << request;
        }
        return found;
    }

    // `from` is the number of boxes before the action. Without it an older box with the same text
    // would satisfy the wait at once: the text for a successful change, for example, is expected
    // twice in one slot. All boxes from there on are searched, so another box arriving after the
    // wanted one does no harm.
    bool boxShown(const QString &text, int from)
    {
        return LinkFixture::waitFor([&] {
            for (int i = from; i < m_notifier.boxes.size(); ++i) {
                if (m_notifier.boxes.at(i).text == text)
                    return true;
            }
            return false;
        });
    }

    // Finds the new editor by comparing the view's children before and after the click, as an
    // editor used earlier can still be a child of the view. This needs the click to create the
    // editor and return while it is open. Null means that the click opened none.
    RadiologyDeviceEditor *openEditor(RadiologyDeviceAdminView &view, QAbstractButton *button)
    {
        const QList<RadiologyDeviceEditor *> before = view.findChildren<RadiologyDeviceEditor *>();
        button->click();
        for (RadiologyDeviceEditor *editor : view.findChildren<RadiologyDeviceEditor *>()) {
            if (!before.contains(editor))
                return editor;
        }
        return nullptr;
    }

    void select(RadiologyDeviceAdminView &view, const QString &room)
    {
        const int row = rowOfRoom(view.model(), room);
        // A failing QVERIFY leaves just this helper. The calling test is marked as failed but runs
        // on, with the selection it had before.
        QVERIFY(row >= 0);
        view.form()->tableView->selectRow(row);
    }

    // A new order dialog for the demo patient, its devices loaded.
    std::unique_ptr<RadiologyStudyDialog> orderDialog(RadiologyStudy *study)
    {
        auto dialog = std::make_unique<RadiologyStudyDialog>();
        dialog->setStudy(study);
        dialog->setMode(RadiologyStudyDialog::OrderMode);
        dialog->show();
        // The device box becomes enabled when the clinic's devices have arrived. Before that a
        // lookup by room would find nothing, and fillOrder() would select nothing.
        LinkFixture::waitFor([&] { return dialog->form()->cb_radiologyDevice->isEnabled(); });
        return dialog;
    }

    // Chooses the room's device and a code, types the reason.
    void fillOrder(RadiologyStudyDialog &dialog, const QString &room, const QString &code, const QString &reason)
    {
        Ui::RadiologyStudy *form = dialog.form();
        // The device comes first: the code box is filled from the chosen device's procedures, so a
        // code looked up earlier would not be found.
        form->cb_radiologyDevice->setCurrentIndex(boxIndex(form->cb_radiologyDevice, room));
        form->cb_radiologyCode->setCurrentIndex(boxIndex(form->cb_radiologyCode, code));
        form->studyComments->setPlainText(reason);
    }

    // Asks the server's own record instead of the dialog, so a test can tell a stored state from
    // one that is merely displayed. A study without the field gives an empty string.
    QString studyState(const QString &accession)
    {
        QString state;
        // The lambda writes to a local by reference and the result is returned right after, which
        // relies on run() coming back after the lambda has finished.
        m_server->run([&](DevServer &server, Store &) {
            state = RadiologyWorklist::of(server)->study(accession).value(QLatin1String("studyStatus")).toString();
        });
        return state;
    }

private slots:
    void initTestCase()
    {
        // Comes before any request, since the radiology types travel inside QVariants, as in the
        // `device` parameter of addDevice.
        Data::registerTypes();
        m_cache = std::make_unique<CacheDatabase>();
        ClinicListModel::setClinics(QVariant::fromValue(demoClinics()));
        m_server = std::make_unique<DevServerThread>();
        m_server->run([this](DevServer &server, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            // The suite's one user sets the devices up and orders the studies: an administrator
            // who is a doctor as well.
            Data::User admin = store.user(1);
            // Adds the doctor's bit with OR, so the administrator's own rights stay. Plain
            // assignment would leave a doctor who may no longer change devices.
            admin.setLevel(admin.level() | Data::User::DoctorLevel);
            store.saveUser(admin, QByteArray());
            installPatients(server);
            installRadiology(server);
            seedDemoRadiology(server);
            m_patient = storedPatient(store, 1);
            m_orderer = store.user(9);
        });
        // Checked out here because a QVERIFY inside the lambda would return from the lambda alone
        // and let the set-up go on. Id 0 would mean that no patient was loaded.
        QVERIFY(m_patient.id() != 0);
        m_host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        // The port is known once the server thread exists, so the settings are filled after it
        // starts and before the socket is created.
        m_host.settings.insert(QStringLiteral("Server/port"), m_server->port());
        m_host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        m_host.settings.insert(QStringLiteral("Server/timeout"), 30);
        m_socket = std::make_unique<Socket>(&m_host);
        m_model = std::make_unique<Model>();
        m_socket->start();
        // Login waits for the link, and the first slot waits for the login: two separate steps, so
        // a failure shows which of them did not happen.
        QVERIFY(LinkFixture::waitFor([this] { return m_socket->linkState() == Socket::Connected; }));
        m_socket->loginWithPassword(QStringLiteral("admin"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([this] { return m_socket->isAuthorized(); }));
        RadiologySession session;
        // Gives the same account for every clinic. The prefixes in the expected order bodies,
        // ZUV1A, ZUV1B and ZUV1G, therefore differ by their last letter and not by the clinic that
        // ordered.
        session.imageBankAccount = [](unsigned) { return QStringLiteral("ZUV1001"); };
        RadiologySession::install(session);
    }

    void cleanupTestCase()
    {
        // Taken down from the user inwards: the dialog before the study it may point to, both
        // before the model and the socket, and the server once no client is left. Swapping dialog
        // and study would leave the dialog with a dangling pointer.
        m_dialog.reset();
        m_newStudy.reset();
        // An empty session replaces the one from initTestCase(), so its callback does not stay
        // installed after the run.
        RadiologySession::install(RadiologySession());
        m_model.reset();
        m_socket.reset();
        m_server.reset();
        m_cache.reset();
    }

    // ---- device administration ----

    void adminListsTheClinicsDevicesAndEveryId()
    {
        RadiologyDeviceAdminView view;
        QCOMPARE(view.clinicId(), 0);
        // Holds because this is the first slot: no device request has been made in the run yet. It
        // shows that the view does not ask before it is given a clinic.
        QVERIFY(tasks(QStringLiteral("getDevices")).isEmpty());
        view.setClinicId(2);
        QVERIFY(LinkFixture::waitFor([&] { return view.model()->rowCount() == 2; }));
        QCOMPARE(view.model()->index(0, 0).data().toString(), QStringLiteral("KL-RTG1"));
        QCOMPARE(view.model()->index(1, 0).data().toString(), QStringLiteral("KL-OPG"));
        // The table shows two rooms but the used ids cover both clinics, four of each. The editor
        // needs them all, since an id taken in another clinic is taken here as well.
        QCOMPARE(view.usedRoomIds(), (QSet<QString>{"KL-RTG1", "KL-OPG", "TR-RTG1", "TR-OPG"}));
        QCOMPARE(view.usedDeviceIds(), (QSet<QString>{"A", "B", "C", "D"}));
        // The request names no clinic, so the answer holds the devices of all clinics and the view
        // itself picks those of clinic 2 for the table.
        QVERIFY(!tasks(QStringLiteral("getDevices")).last().parameters().contains(QStringLiteral("clinicId")));
        const int asked = tasks(QStringLiteral("getDevices")).size();
        // Setting the clinic it already has is not ignored: it reads the list again, with exactly
        // one more request. The next slot uses this to force a fresh reading.
        view.setClinicId(2);
        QVERIFY(LinkFixture::waitFor([&] { return tasks(QStringLiteral("getDevices")).size() == asked + 1; }));
        // The view has not been shown yet, so isVisible() would be false for each of its children
        // whatever their state. isVisibleTo() tells whether the overlay would be seen if the view
        // were.
        QVERIFY(LinkFixture::waitFor([&] { return !view.overlay()->isVisibleTo(&view); }));

        // The picture: the demo rooms listed, the delete button red.
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Must hold before the grab, or the overlay would lie over the rows and the button whose
        // colour is read below.
        QVERIFY(!view.overlay()->isVisible());
        const QImage picture = view.grab().toImage();
        picture.save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath(QStringLiteral("radiology-admin.png")));
        // geometry() is relative to the button's parent, while the picture starts at the view's
        // corner, so the parent's offset within the view is added.
        const QRect deleteButton = view.form()->btn_delete->geometry().translated(
            view.form()->btn_delete->parentWidget()->mapTo(&view, QPoint(0, 0)));
        // One pixel near the left edge at half height: far enough in to miss the border, and to
        // the left of where a centred caption starts.
        const QColor fill = picture.pixelColor(deleteButton.left() + 4, deleteButton.center().y());
        // Tests for "clearly red" rather than one exact shade. A fill of (220, 80, 60) passes with
        // leads of 140 and 160 over green and blue; white has red at 255 but leads of 0 and fails.
        QVERIFY2(fill.red() > 200 && fill.red() - fill.green() > 60 && fill.red() - fill.blue() > 80, qPrintable(fill.name()));
        QCOMPARE(view.form()->tableView->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ruumi ID"));
    }

    void adminAddsChangesAndDeletes()
    {
        RadiologyDeviceAdminView view;
        // The view has to be on screen in this slot, because the waits below read
        // overlay()->isVisible(), which is false for any child of a hidden window.
        view.show();
        view.setClinicId(2);
        QVERIFY(LinkFixture::waitFor([&] { return view.model()->rowCount() == 2; }));

        // Add.
        RadiologyDeviceEditor *editor = openEditor(view, view.form()->btn_add);
        QVERIFY(editor);
        editor->form()->lineEdit_roomId->setText(QStringLiteral("KL-RTG2"));
        editor->form()->lineEdit_deviceId->setText(QStringLiteral("E"));
        editor->form()->lineEdit_deviceName->setText(QStringLiteral("Teine röntgen"));
        editor->form()->cb_intraoral->setChecked(true);
        // Taken before the click, so that boxShown() looks at nothing older than this save.
        int boxes = m_notifier.boxes.size();
        editor->form()->btn_save->click();
        QVERIFY(boxShown(QStringLiteral("Seadme lisamine õnnestus"), boxes));
        // A wait of its own after the message: the new row comes with the list's next reading,
        // which need not be there when the box appears.
        QVERIFY(LinkFixture::waitFor([&] { return view.model()->rowCount() == 3; }));
        // The test types no codes. Ticking the intraoral box is enough for the device to go out
        // with 52 of them, the same number that the study dialog later offers for KL-RTG1.
        QCOMPARE(tasks(QStringLiteral("addDevice")).last().parameter(QStringLiteral("device"))
                     .value<Data::RadiologyDevice>().procedureCodes().size(), 52);

        // An id the editor knows to be taken is refused before anything is sent.
        editor = openEditor(view, view.form()->btn_add);
        // TR-OPG belongs to the other clinic and is not in this table, so the editor can know it
        // just from the view's used ids. The letter F is free, which leaves the room as the reason
        // for the refusal.
        editor->form()->lineEdit_roomId->setText(QStringLiteral("TR-OPG"));
        editor->form()->lineEdit_deviceId->setText(QStringLiteral("F"));
        editor->form()->lineEdit_deviceName->setText(QStringLiteral("Topelt"));
        const int adds = tasks(QStringLiteral("addDevice")).size();
        editor->form()->btn_save->click();
        // Read without waiting: the check runs within the click. The unchanged request count then
        // shows that the refusal came from the editor and not from the server.
        QCOMPARE(m_notifier.boxes.last().title, QStringLiteral("Valideerimine"));
        QCOMPARE(tasks(QStringLiteral("addDevice")).size(), adds);
        // The refused save leaves the editor open, so it is closed here before the next one is
        // opened.
        editor->reject();

        // A change in the same room is one modifyDevice.
        select(view, QStringLiteral("KL-RTG2"));
        editor = openEditor(view, view.form()->btn_modify);
        QVERIFY(editor);
        // Shows that the editor was filled from the selected row before the name is changed; the
        // save below sends the other fields as they were loaded.
        QCOMPARE(editor->form()->lineEdit_deviceId->text(), QStringLiteral("E"));
        editor->form()->lineEdit_deviceName->setText(QStringLiteral("Röntgen 2"));
        boxes = m_notifier.boxes.size();
        editor->form()->btn_save->click();
        QVERIFY(boxShown(QStringLiteral("Seadme muutmine õnnestus"), boxes));
        // The row is looked up again on each poll, since a reading of the list may put the room at
        // another place.
        QVERIFY(LinkFixture::waitFor([&] { return view.model()->index(rowOfRoom(view.model(), "KL-RTG2"), 1).data() == "Röntgen 2"; }));

        // A room change is the old room's delete and then the new room's add. Both refused: nothing
        // changed, and the message says so.
        auto move = [&](const QString &from, const QString &to, const QString &letter) {
            select(view, from);
            RadiologyDeviceEditor *mover = openEditor(view, view.form()->btn_modify);
            // Returns from the lambda alone, like the check in select(); the slot itself goes on,
            // marked as failed.
            QVERIFY(mover);
            mover->form()->lineEdit_roomId->setText(to);
            mover->form()->lineEdit_deviceId->setText(letter);
            // Captured by reference: each move resets the slot's own counter, so the boxShown()
            // after it starts at this move's first box.
            boxes = m_notifier.boxes.size();
            mover->form()->btn_save->click();
        };
        // Forces a fresh reading and waits until it is in the table. The overlay condition matters
        // after a refusal: the old rows already show the expected rooms, and without it the wait
        // could end on them. An empty `present` would skip the first room check.
        auto settled = [&](const QString &present, const QString &absent) {
            view.setClinicId(2);
            return LinkFixture::waitFor([&] {
                return !view.overlay()->isVisible() && (present.isEmpty() || rowOfRoom(view.model(), present) >= 0)
                       && rowOfRoom(view.model(), absent) < 0;
            });
        };
        // Both halves of the move are told to fail. The setting stays until it is replaced or
        // cleared, so each case below sets its own list first.
        m_server->run([](DevServer &server, Store &) { RadiologyWorklist::of(server)->failingTasks = {"addDevice", "deleteDevice"}; });
        move(QStringLiteral("KL-RTG2"), QStringLiteral("KL-RTG3"), QStringLiteral("E"));
        QVERIFY(boxShown(QStringLiteral("Seadme muutmine ebaõnnestus"), boxes));
        // A refused change is a warning box, not just another text in the box that reports
        // success.
        QCOMPARE(m_notifier.boxes.last().kind, Notifier::Warning);
        QVERIFY(settled(QStringLiteral("KL-RTG2"), QStringLiteral("KL-RTG3")));

        // Only the delete refused: the device is in both rooms, and the message names them.
        m_server->run([](DevServer &server, Store &) { RadiologyWorklist::of(server)->failingTasks = {"deleteDevice"}; });
        // Takes the letter G because KL-RTG2 keeps E when its delete is refused, and two rooms are
        // not meant to share a letter.
        move(QStringLiteral("KL-RTG2"), QStringLiteral("KL-RTG3"), QStringLiteral("G"));
        QVERIFY(boxShown(QStringLiteral("Seade lisati ruumi KL-RTG3, kuid ruumist KL-RTG2 kustutamine ebaõnnestus: "
                                        "seade on praegu mõlemas ruumis."), boxes));
        QVERIFY(LinkFixture::waitFor([&] { return rowOfRoom(view.model(), "KL-RTG3") >= 0 && rowOfRoom(view.model(), "KL-RTG2") >= 0; }));
        // Cleared before the tidying delete below, which would otherwise be refused as well.
        m_server->run([](DevServer &server, Store &) { RadiologyWorklist::of(server)->failingTasks.clear(); });
        // Removes the second copy, so that the real move starts with the device in KL-RTG2 alone
        // and KL-RTG3 free.
        select(view, QStringLiteral("KL-RTG3"));
        boxes = m_notifier.boxes.size();
        view.form()->btn_delete->click();
        QVERIFY(boxShown(QStringLiteral("Seadme kustutamine õnnestus"), boxes));
        QVERIFY(settled(QStringLiteral("KL-RTG2"), QStringLiteral("KL-RTG3")));

        // Moved for real: the old room goes first, the new one comes; the letter moves with it.
        const int before = m_server->requests(Data::RadiologyDeviceType).size();
        move(QStringLiteral("KL-RTG2"), QStringLiteral("KL-RTG3"), QStringLiteral("E"));
        QVERIFY(boxShown(QStringLiteral("Seadme muutmine õnnestus"), boxes));
        // The list's own reading may still be on its way from the last settling: only the changes count.
        QList<Data::Request> sent;
        for (const Data::Request &request : m_server->requests(Data::RadiologyDeviceType).mid(before)) {
            if (request.parameter(QStringLiteral("task")).toString() != QLatin1String("getDevices"))
                sent << request;
        }
        // Guards the at(0) and at(1) below. More than two would pass; what counts is that the
        // first two are the delete and the add.
        QVERIFY(sent.size() >= 2);
        QCOMPARE(sent.at(0).parameter(QStringLiteral("task")).toString(), QStringLiteral("deleteDevice"));
        QCOMPARE(sent.at(0).parameter(QStringLiteral("roomId")).toString(), QStringLiteral("KL-RTG2"));
        QCOMPARE(sent.at(1).parameter(QStringLiteral("task")).toString(), QStringLiteral("addDevice"));
        // The add is a plain one. It does not ask the server to replace the old room, which is why
        // the two halves can fail separately and each needs a message of its own.
        QVERIFY(!sent.at(1).parameters().contains(QStringLiteral("replacesRoomId")));
        QVERIFY(LinkFixture::waitFor([&] { return rowOfRoom(view.model(), "KL-RTG3") >= 0 && rowOfRoom(view.model(), "KL-RTG2") < 0; }));

        // Only the add refused: the device left its room and is in none; the message says so.
        m_server->run([](DevServer &server, Store &) { RadiologyWorklist::of(server)->failingTasks = {"addDevice"}; });
        move(QStringLiteral("KL-RTG3"), QStringLiteral("KL-RTG4"), QStringLiteral("E"));
        QVERIFY(boxShown(QStringLiteral("Seade kustutati ruumist KL-RTG3, kuid ruumi KL-RTG4 lisamine ebaõnnestus: "
                                        "seade ei ole praegu üheski ruumis."), boxes));
        // Two rows means the demo rooms alone: KL-RTG3 was deleted and KL-RTG4 was not added.
        QVERIFY(LinkFixture::waitFor([&] { return view.model()->rowCount() == 2 && !view.overlay()->isVisible(); }));
        m_server->run([](DevServer &server, Store &) { RadiologyWorklist::of(server)->failingTasks.clear(); });
        // Back to the four rooms of the start. The order slots count on it: with a third device in
        // clinic 2 their device box would have one entry more.
        QCOMPARE(view.usedRoomIds().size(), 4);
    }

    // ---- the study dialog ----

    void codesRequestedAtConstruction()
    {
        // Counts from here, since any dialog built earlier would have asked too.
        const int before = m_server->requests(Data::PacistahlRadiologyCodesType).size();
        RadiologyStudyDialog dialog;
        // Neither a study nor show() is needed: building the dialog sends the request, and the
        // equality asks for exactly one.
        QVERIFY(LinkFixture::waitFor([&] { return m_server->requests(Data::PacistahlRadiologyCodesType).size() == before + 1; }));
        QCOMPARE(body(m_server->requests(Data::PacistahlRadiologyCodesType).last()), QByteArray("{}"));
    }

    void orderRoundTrip()
    {
        // Kept in members rather than locals, because the next slot describes this same study in
        // this same dialog.
        m_newStudy = std::make_unique<RadiologyStudy>(m_patient, Model::billingClinic(2, false), m_orderer);
        m_dialog = orderDialog(m_newStudy.get());
        m_changed = std::make_unique<QSignalSpy>(m_dialog.get(), &RadiologyStudyDialog::radiologyStudyListChanged);
        Ui::RadiologyStudy *form = m_dialog->form();
        QCOMPARE(form->lbl_studyStatus->text(), QStringLiteral("UUS TELLIMUS"));
        // Two devices: nothing is chosen and no procedure offered until one is picked.
        QCOMPARE(form->cb_radiologyDevice->count(), 3);
        QCOMPARE(form->cb_radiologyDevice->itemText(0), QStringLiteral("(valimata)"));
        QCOMPARE(form->cb_radiologyCode->count(), 1);
        // Unlike the administration view, the dialog asks for one clinic's devices, so its request
        // does carry the clinic.
        QVERIFY(tasks(QStringLiteral("getDevices")).last().parameter(QStringLiteral("clinicId")).isValid());
        QCOMPARE(form->le_orderdoc_code->text(), QStringLiteral("D12345"));
        QCOMPARE(form->le_pat_name->text(), QStringLiteral("%1   (%2)").arg(m_patient.fullName(false)).arg(m_patient.id()));

        // Only the first failing check is told.
        int boxes = m_notifier.boxes.size();
        form->btn_send->click();
        // Exactly one box, though device, procedure and reason are all missing. The check runs
        // within the click, so no wait is needed.
        QCOMPARE(m_notifier.boxes.size(), boxes + 1);
        QCOMPARE(m_notifier.boxes.last().text, QStringLiteral("Seade valimata"));
        form->cb_radiologyDevice->setCurrentIndex(boxIndex(form->cb_radiologyDevice, "KL-RTG1"));
        // Two entries come before the codes of a device, so 52 codes make 54. The visit's device
        // further down follows the same count: 2 codes, 4 entries.
        QCOMPARE(form->cb_radiologyCode->count(), 1 + 1 + 52);
        form->btn_send->click();
        QCOMPARE(m_notifier.boxes.last().text, QStringLiteral("Protseduur valimata"));
        form->cb_radiologyCode->setCurrentIndex(boxIndex(form->cb_radiologyCode, "RGIPE001"));
        form->btn_send->click();
        QCOMPARE(m_notifier.boxes.last().text, QStringLiteral("Puudub uuringu põhjus"));
        // Three refused clicks, three boxes in all. Together with the next line it shows that no
        // refused click sent an order.
        QCOMPARE(m_notifier.boxes.size(), boxes + 3);
        QVERIFY(m_server->requests(Data::PacistahlStudyType).isEmpty());

        // The line break is deliberate. In the expected body it must appear as the two characters
        // \n, which the raw string below spells out literally.
        form->studyComments->setPlainText(QStringLiteral("Valu 36\npiirkonnas"));
        form->btn_send->click();
        QVERIFY(LinkFixture::waitFor([&] { return form->lbl_studyStatus->text() == QLatin1String("EDASTATUD"); }));
        // The answer's record may wait for its patient; the patient shown stays meanwhile.
        QCOMPARE(form->le_pat_code->text(), QString::fromUtf8(m_patient.patientCode()));
        QCOMPARE(m_changed->count(), 1);
        QCOMPARE(m_server->requests(Data::PacistahlStudyType).size(), 1);
        // The keys are in alphabetical order, as QJsonObject writes them. With no visit and no
        // changed orderer, `appointmentId` and `orderingDoctor` are sent as null rather than left
        // out, and `userId` says who orders.
        QCOMPARE(body(m_server->requests(Data::PacistahlStudyType).first()),
                 QByteArray(R"({"accPrefix":"ZUV1A","appointmentId":null,"modalityRoom":"KL-RTG1",)"
                            R"("orderingDoctor":null,"patientId":1,"procedureCodes":"RGIPE001",)"
                            R"("studyReasonBody":"Valu 36\npiirkonnas","studyStatus":"Scheduled","userId":9})"));
        RadiologyStudy *shown = m_dialog->study();
        // After the answer the dialog shows a study object of its own, made from the server's
        // record. Anyone who needs the accession number has to ask study() again; the object
        // passed in is not the one being shown.
        QVERIFY(shown != m_newStudy.get());
        QVERIFY(shown->accessionNumber().startsWith(QLatin1String("ZUV1A")));
        QCOMPARE(form->lbl_accessionNumber->text(), QStringLiteral("Uuringu number: %1").arg(shown->accessionNumber()));
        QVERIFY(form->lbl_accessionNumber->isVisible());
        // Its patient fills in from the server without holding the dialog up.
        QVERIFY(LinkFixture::waitFor([&] { return shown->patient().patientCode() == m_patient.patientCode(); }));
        QCOMPARE(m_dialog->mode(), RadiologyStudyDialog::ViewMode);
        QCOMPARE(form->le_procedure->text(), QStringLiteral("Hammas 11 (RGIPE001)"));
        QCOMPARE(form->le_fulfillclinic_room->text(), QStringLiteral("KL-RTG1"));
        QVERIFY(form->btn_cancel->isVisible() && form->btn_describe->isVisible());
        QVERIFY(!m_dialog->busyLayer()->isVisible());
        // The dialog's status text could be right without the server having stored anything, so
        // the server's record is checked as well.
        QCOMPARE(studyState(shown->accessionNumber()), QStringLiteral("Scheduled"));

        // The patient's list holds it, read back as the same record.
        Data::Request list(Data::PacistahlWorklistType, QString());
        list.setParameter(QStringLiteral("patientId"), uint(m_patient.id()));
        // The wait is longer than the request's own limit, 12000 against 10000, so a request that
        // runs out ends by itself before the wait gives up. The empty Response is the result if
        // nothing arrives.
        const Data::Response listed = m_socket->send(list, 10000).waitForResult(12000, Data::Response());
        QCOMPARE(listed.status(), int(Data::StatusSuccess));
        // One member per study, as the documents panel's study model reads it.
        const QJsonObject studies = QJsonDocument::fromJson(listed.data().toByteArray()).object();
        // One study, as this patient has had a single order so far in the run. It also makes sure
        // that begin() below points at a member.
        QCOMPARE(studies.size(), 1);
        const RadiologyStudy fromList(studies.begin().value().toObject());
        QCOMPARE(fromList.accessionNumber(), shown->accessionNumber());
        QCOMPARE(int(fromList.status()), int(RadiologyStudy::Scheduled));
        QCOMPARE(fromList.procedureCode(), QStringLiteral("RGIPE001"));

        // Saved for looking at; no check depends on the picture.
        m_dialog->grab().save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath(QStringLiteral("radiology-order.png")));
    }

    void describingTwiceSendsOnce()
    {
        // Needs the dialog of orderRoundTrip(), still showing the scheduled study in view mode.
        // Run on its own, this slot stops here instead of using a null pointer.
        QVERIFY(m_dialog);
        Ui::RadiologyStudy *form = m_dialog->form();
        const QString accession = m_dialog->study()->accessionNumber();
        const int before = m_server->requests(Data::PacistahlCompleteType).size();
        // Goes into describe mode, back, and in again. If entering the mode connected the send
        // button anew each time, the one click below would send two requests, and the count of
        // `before` + 1 would catch it.
        form->btn_describe->click();
        // From describe mode, back leads to the view of the study; it does not close the dialog.
        form->btn_back->click();
        QCOMPARE(m_dialog->mode(), RadiologyStudyDialog::ViewMode);
        QVERIFY(m_dialog->isVisible());
        form->btn_describe->click();
        QCOMPARE(m_dialog->mode(), RadiologyStudyDialog::DescribeMode);
        form->studyDescription->setPlainText(QStringLiteral("Kaaries 36 distaalselt"));
        form->btn_send_describe->click();
        QVERIFY(LinkFixture::waitFor([&] { return form->lbl_studyStatus->text() == QStringLiteral("LÕPETATUD"); }));
        QCOMPARE(m_server->requests(Data::PacistahlCompleteType).size(), before + 1);
        // The accession number is given by the server during the run, so the expected bytes are
        // put together around it. The reporter is null because no reporter was ticked.
        QCOMPARE(body(m_server->requests(Data::PacistahlCompleteType).last()),
                 QByteArray(R"({"accessionNumber":")") + accession.toUtf8()
                     + QByteArray(R"(","reportingDoctor":null,"studyResultBody":"Kaaries 36 distaalselt"})"));
        QCOMPARE(m_changed->count(), 2);
        QCOMPARE(studyState(accession), QStringLiteral("Completed"));
        // A completed study can still be described again, under another button text, while its
        // edit button stays in sight but disabled.
        QVERIFY(form->btn_describe->isVisible());
        QCOMPARE(form->btn_describe->text(), QStringLiteral("Muuda kirjeldust"));
        QVERIFY(form->btn_edit->isVisible() && !form->btn_edit->isEnabled());

        // A changed description names its reporter.
        form->btn_describe->click();
        // The tick decides whether `reportingDoctor` is an object or null; the three fields fill
        // that object.
        form->gb_reporter->setChecked(true);
        form->le_reporterFirstName->setText(QStringLiteral("Peeter"));
        form->le_reporterLastName->setText(QStringLiteral("Pärn"));
        form->le_reporterCode->setText(QStringLiteral("D12345"));
        form->btn_send_describe->click();
        QVERIFY(LinkFixture::waitFor([&] { return m_server->requests(Data::PacistahlCompleteType).size() == before + 2; }));
        QVERIFY(body(m_server->requests(Data::PacistahlCompleteType).last())
                    .contains(R"("reportingDoctor":{"firstName":"Peeter","lastName":"Pärn","licenceNumber":"D12345"})"));
        // Waits separately from the request count: the server has recorded the request before its
        // answer reaches the dialog and the signal is sent.
        QVERIFY(LinkFixture::waitFor([&] { return m_changed->count() == 3; }));
    }

    void orderWithDateOrdererAndCancel()
    {
        // "Today" is the server's: its day before is the past, whatever this machine's clock says.
        m_host.serverTime = QDateTime(QDate(2031, 5, 12), QTime(10, 0));
        // Declared before the dialog, so it is destroyed after it. The other slots with a local
        // study keep the same order.
        RadiologyStudy study(m_patient, Model::billingClinic(2, false), m_orderer);
        auto dialog = orderDialog(&study);
        Ui::RadiologyStudy *form = dialog->form();
        QSignalSpy changed(dialog.get(), &RadiologyStudyDialog::radiologyStudyListChanged);
        fillOrder(*dialog, QStringLiteral("KL-OPG"), QStringLiteral("KTKPE008"), QStringLiteral("Tarkusehammas"));
        // The date field starts on the server's day, even before the date is ticked for use.
        QCOMPARE(form->de_scheduleDate->date(), QDate(2031, 5, 12));
        form->cb_scheduleDate->setChecked(true);
        // One day before the server's today is refused, and today itself is accepted further down,
        // so both sides of the limit are covered.
        form->de_scheduleDate->setDate(QDate(2031, 5, 11));
        form->btn_send->click();
        QCOMPARE(m_notifier.boxes.last().text, QStringLiteral("Uuringu aeg ei saa olla minevikus"));
        form->de_scheduleDate->setDate(QDate(2031, 5, 12));
        form->checkBox_modifyOrderer->setChecked(true);
        QVERIFY(form->gb_doctor->isEnabled());
        // Four digits after the letter are refused; the five of D54321 are accepted below. The
        // refused click must send nothing, but the order count is taken after it.
        form->le_orderdoc_code->setText(QStringLiteral("D1234"));
        form->btn_send->click();
        QCOMPARE(m_notifier.boxes.last().text, QStringLiteral("Vigane tellija THT kood"));
        const int orders = m_server->requests(Data::PacistahlStudyType).size();
        form->le_orderdoc_code->setText(QStringLiteral("D54321"));
        form->btn_send->click();
        QVERIFY(LinkFixture::waitFor([&] { return form->lbl_studyStatus->text() == QLatin1String("EDASTATUD"); }));
        QCOMPARE(m_server->requests(Data::PacistahlStudyType).size(), orders + 1);
        // With the orderer ticked the doctor is sent as an object, and `userId` stays the ordering
        // user. The day goes out as midnight marked Z without being shifted from local time: 12
        // May stays 12 May.
        QCOMPARE(body(m_server->requests(Data::PacistahlStudyType).last()),
                 QByteArray(R"({"accPrefix":"ZUV1B","appointmentId":null,"modalityRoom":"KL-OPG",)"
                            R"("orderingDoctor":{"firstName":"Peeter","lastName":"Pärn","licenceNumber":"D54321"},)"
                            R"("patientId":1,"procedureCodes":"KTKPE008","procedureScheduleTime":"2031-05-12T00:00:00.000Z",)"
                            R"("studyReasonBody":"Tarkusehammas","studyStatus":"Scheduled","userId":9})"));
        // The same day comes back from the server's record. A time zone conversion on either way
        // could turn it into the 11th.
        QCOMPARE(dialog->study()->procedureScheduleDate(), QDate(2031, 5, 12));
        QVERIFY(form->cb_scheduleDate->isChecked());
        QCOMPARE(dialog->study()->orderingDoctor().value(QLatin1String("licenceNumber")).toString(),
                 QStringLiteral("D54321"));

        // Cancelled.
        const QString accession = dialog->study()->accessionNumber();
        form->btn_cancel->click();
        QCOMPARE(dialog->mode(), RadiologyStudyDialog::CancelMode);
        form->btn_send_cancel->click();
        QVERIFY(LinkFixture::waitFor([&] { return form->lbl_studyStatus->text() == QStringLiteral("TÜHISTATUD"); }));
        QCOMPARE(body(m_server->requests(Data::PacistahlCancelType).last()),
                 QByteArray(R"({"accessionNumber":")") + accession.toUtf8() + QByteArray(R"("})"));
        // One signal for the order and one for the cancellation; the refused clicks before them
        // added none.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(studyState(accession), QStringLiteral("Cancelled"));
        // Nothing more can be done with a cancelled study, so every tool button of the box must be
        // hidden. The failing button's name is printed.
        for (QToolButton *button : form->btn_Box->findChildren<QToolButton *>())
            QVERIFY2(!button->isVisible(), qPrintable(button->objectName()));
        // The host is shared by the following slots, which would otherwise go on with a server
        // time in 2031.
        m_host.serverTime = QDateTime();
    }

    void visitOrderSendsItsVisit()
    {
        // The company's own room: its only device is chosen at once and its procedures listed.
        Data::RadiologyDevice single;
        single.setClinicId(1);
        single.setRoomId(QStringLiteral("FIRMA-RTG"));
        single.setDeviceId(QStringLiteral("G"));
        single.setDeviceName(QStringLiteral("Firma röntgen"));
        // Given in reverse on purpose: the dialog lists OPTPE001 at index 2 and the other code at
        // index 3, so the order in the box does not follow the order in the device.
        single.setProcedureCodes({QStringLiteral("OPTPE002"), QStringLiteral("OPTPE001")});
        Data::Request add(Data::RadiologyDeviceType, QString());
        add.setParameter(QStringLiteral("task"), QStringLiteral("addDevice"));
        add.setParameter(QStringLiteral("device"), QVariant::fromValue(single));
        // Added directly over the link, without the editor. The device stays for the rest of the
        // run, in clinic 1, where the later slots do not count devices.
        QCOMPARE(m_socket->send(add, 10000).waitForResult(12000, Data::Response()).status(), int(Data::StatusSuccess));

        // The study is built from a pointer to this visit, so the visit is declared first and
        // outlives both study and dialog. Its id 77 is what must turn up in the order.
        Data::Appoint visit(77, QDate::currentDate(), m_patient, 0);
        visit.setAppClinicId(1);
        RadiologyStudy study(&visit);
        auto dialog = orderDialog(&study);
        Ui::RadiologyStudy *form = dialog->form();
        QCOMPARE(form->cb_radiologyDevice->count(), 1);
        QCOMPARE(form->cb_radiologyDevice->currentData().toString(), QStringLiteral("FIRMA-RTG"));
        QCOMPARE(form->cb_radiologyCode->count(), 4);
        QCOMPARE(form->cb_radiologyCode->itemText(3), QStringLiteral("Tsefalogramm"));
        // Index 2 is the first real code, after the two leading entries. The last check of this
        // slot shows that it is OPTPE001.
        form->cb_radiologyCode->setCurrentIndex(2);
        form->studyComments->setPlainText(QStringLiteral("Kontroll"));
        const int orders = m_server->requests(Data::PacistahlStudyType).size();
        form->btn_send->click();
        QVERIFY(LinkFixture::waitFor([&] { return m_server->requests(Data::PacistahlStudyType).size() == orders + 1; }));
        // Each fragment includes the comma that ends the value, so 77 cannot match the start of
        // 770, nor ZUV1G a longer prefix.
        QVERIFY(body(m_server->requests(Data::PacistahlStudyType).last()).contains(R"("appointmentId":77,)"));
        // The last letter of the prefix is the device's own id, G, as set above.
        QVERIFY(body(m_server->requests(Data::PacistahlStudyType).last()).contains(R"("accPrefix":"ZUV1G",)"));
        QVERIFY(body(m_server->requests(Data::PacistahlStudyType).last()).contains(R"("procedureCodes":"OPTPE001",)"));
    }

    void refusedAnswerKeepsTheRecord()
    {
        RadiologyStudy study(m_patient, Model::billingClinic(2, false), m_orderer);
        auto dialog = orderDialog(&study);
        Ui::RadiologyStudy *form = dialog->form();
        fillOrder(*dialog, QStringLiteral("KL-RTG1"), QStringLiteral("RGIPE010"), QStringLiteral("Trauma"));
        form->btn_send->click();
        QVERIFY(LinkFixture::waitFor([&] { return form->lbl_studyStatus->text() == QLatin1String("EDASTATUD"); }));
        // Created after the order went through, so its count starts at zero for the cancellation
        // attempts.
        QSignalSpy changed(dialog.get(), &RadiologyStudyDialog::radiologyStudyListChanged);
        // Kept to compare addresses later: a failed request must leave the very same study object
        // in the dialog, not an equal copy.
        RadiologyStudy *shown = dialog->study();

        m_server->run([](DevServer &server, Store &) {
            // The refusal's text is expected in the box after a colon and a line break. The
            // unanswered request below has no such text and gives the bare sentence.
            RadiologyWorklist::of(server)->failures.insert(Data::PacistahlCancelType, QStringLiteral("Teenus ei vasta"));
        });
        int boxes = m_notifier.boxes.size();
        form->btn_cancel->click();
        form->btn_send_cancel->click();
        QVERIFY(boxShown(QStringLiteral("Uuringu saatmine ebaõnnestus:\nTeenus ei vasta"), boxes));
        QCOMPARE(dialog->study(), shown);
        QCOMPARE(form->lbl_studyStatus->text(), QStringLiteral("EDASTATUD"));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!dialog->busyLayer()->isVisible());
        m_server->run([](DevServer &server, Store &) { RadiologyWorklist::of(server)->failures.clear(); });

        // An answer that never comes ends with the same text, and the busy layer goes.
        setRadiologyRequestTimeoutMs(300);
        m_server->run([](DevServer &server, Store &) { server.hold(Data::PacistahlCancelType); });
        boxes = m_notifier.boxes.size();
        form->btn_send_cancel->click();
        // Checked directly after the click: the layer covers the dialog before any answer can
        // come.
        QVERIFY(dialog->busyLayer()->isVisible());
        QVERIFY(boxShown(QStringLiteral("Uuringu saatmine ebaõnnestus"), boxes));
        // No second wait: when the box has been seen, the layer must be gone already.
        QVERIFY(!dialog->busyLayer()->isVisible());
        QCOMPARE(dialog->study(), shown);
        QCOMPARE(changed.count(), 0);
        // Lifted before the last attempt, which needs an answer of its own.
        m_server->run([](DevServer &server, Store &) { server.release(Data::PacistahlCancelType); });
        setRadiologyRequestTimeoutMs(30000);

        // The record stays usable: the cancellation goes through now.
        form->btn_send_cancel->click();
        // Send was clicked without choosing cancel again, so the two failures have left the dialog
        // in cancel mode.
        QVERIFY(LinkFixture::waitFor([&] { return form->lbl_studyStatus->text() == QStringLiteral("TÜHISTATUD"); }));
        // Three attempts, one signal: the refused and the unanswered one sent none.
        QCOMPARE(changed.count(), 1);
    }

    // ---- the room's worklist ----

    void worklistEntryCodesTheProcedure()
    {
        // An empty path means that the tool was not found on this machine; the macro deals with
        // that before anything is started.
        const QString dump = serviceProgram(QStringLiteral("dcmdump"));
        ZUVELO_REQUIRE_SERVICE(!dump.isEmpty(), "dcmtk's dcmdump");
        QTemporaryDir folder;
        // Has to be set before the order is sent, as the entry is written into this folder when
        // the server takes the order.
        m_server->run([&](DevServer &s, Store &) { RadiologyWorklist::of(s)->worklistFolder = folder.path(); });
        // The login's user record, with the doctor's right to order, arrives after the login.
        QVERIFY(LinkFixture::waitFor([] { return radiologyOrderAllowed(); }));
        RadiologyStudy study(m_patient, Model::billingClinic(2, false), m_orderer);
        auto dialog = orderDialog(&study);
        fillOrder(*dialog, QStringLiteral("KL-OPG"), QStringLiteral("OPTPE001"), QStringLiteral("Tarkusehambad"));
        dialog->form()->btn_send->click();
        QVERIFY(LinkFixture::waitFor([&] { return dialog->form()->lbl_studyStatus->text() == QLatin1String("EDASTATUD"); }));
        // The folder is a local temporary one that vanishes with this slot, so the server must not
        // keep its path.
        m_server->run([](DevServer &s, Store &) { RadiologyWorklist::of(s)->worklistFolder.clear(); });
        const QString entry = QDir(folder.path()).filePath(dialog->study()->accessionNumber() + QStringLiteral(".wl"));
        QVERIFY2(QFileInfo::exists(entry), qPrintable(entry));

        QProcess process;
        process.start(dump, {entry});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        // The elements of the sequence's item: the lines below its own, indented deeper.
        const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        // Maps an element's name to its value, for the elements of this one sequence.
        QHash<QByteArray, QByteArray> item;
        // -1 means that the sequence has not been found yet; afterwards it holds the sequence
        // line's own indent.
        int depth = -1;
        for (const QByteArray &line : lines) {
            // Counts the leading spaces. With the sequence at indent 0, dcmdump puts its item at 2
            // and the item's elements at 4, and the next line back at 0 ends the loop.
            const int indent = line.size() - line.trimmed().size();
            if (line.contains("RequestedProcedureCodeSequence")) {
                depth = indent;
                continue;
            }
            if (depth < 0 || line.trimmed().isEmpty())
                continue;
            // Stopping here keeps out other code sequences, which use the same element names and
            // would overwrite the values in the hash.
            if (indent <= depth)
                break;
            const int open = line.indexOf('[');
            const int close = line.indexOf(']', open);
            // From a line such as "(0008,0100) SH [OPTPE001] # 8, 1 CodeValue" the last word
            // becomes the key and the text between the brackets the value. Lines without brackets,
            // like the item's own, are skipped.
            if (open > 0 && close > open)
                item.insert(line.trimmed().split(' ').last(), line.mid(open + 1, close - open - 1));
        }
        QCOMPARE(item.value("CodeValue"), QByteArray("OPTPE001"));
        // Only its presence is checked. A code value means something just within a coding scheme,
        // so an entry without a designator would be of no use to a modality.
        QVERIFY(!item.value("CodingSchemeDesignator").isEmpty());
        QCOMPARE(QString::fromUtf8(item.value("CodeMeaning")), QStringLiteral("Ortopantomograafia"));
    }

    void modalityReadsTheWorklist()
    {
        const QString server = serviceProgram(QStringLiteral("wlmscpfs"));
        const QString modality = serviceProgram(QStringLiteral("findscu"));
        ZUVELO_REQUIRE_SERVICE(!server.isEmpty() && !modality.isEmpty(), "dcmtk's wlmscpfs and findscu");
        QTemporaryDir files;
        // wlmscpfs keeps one folder per AE title below its data path and picks it by the title
        // that the caller names. The same string therefore serves as the folder name here and as
        // -aec in the query.
        const QString aeTitle = QStringLiteral("ZUVELORTG");
        QVERIFY(QDir(files.path()).mkpath(aeTitle));
        const QString folder = QDir(files.path()).filePath(aeTitle);
        // wlmscpfs expects a file of this name in the folder and locks it while reading. Empty is
        // enough, but it must exist.
        QFile lock(QDir(folder).filePath(QStringLiteral("lockfile")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        m_server->run([&](DevServer &s, Store &) { RadiologyWorklist::of(s)->worklistFolder = folder; });

        // Lets the system choose a free port, then gives it up so that wlmscpfs can bind it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        QProcess wlm;
        wlm.setProcessChannelMode(QProcess::MergedChannels);
        wlm.start(server, {QStringLiteral("-dfp"), files.path(), QString::number(port)});
        QVERIFY(wlm.waitForStarted(10000));
        // A started process does not listen yet, so connections are tried until one is accepted.
        // Each try has its own socket, closed at the end of the lambda.
        QVERIFY(LinkFixture::waitFor([&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            return socket.waitForConnected(200);
        }));

        // The answers of one query; `ok` only when findscu itself finished well, so that an entry
        // "gone" is never a query that failed.
        struct Answers
        {
            bool ok = false;
            QByteArray text; // the XML answers, or what findscu said
        };
        // Each call starts a new findscu with its own output folder, so the answers of an earlier
        // query cannot be read again by mistake.
        const auto query = [&]() {
            QTemporaryDir out;
            QProcess find;
            find.setProcessChannelMode(QProcess::MergedChannels);
            // Keys without a value restrict nothing: they just name the elements to be returned.
            // The query gets the whole worklist, and the tests look for their accession number in
            // it.
            const QStringList keys = {QStringLiteral("AccessionNumber"), QStringLiteral("PatientID"),
                                      QStringLiteral("PatientName"), QStringLiteral("ReferringPhysicianName"),
                                      QStringLiteral("RequestedProcedureDescription"),
                                      QStringLiteral("ScheduledProcedureStepSequence[0].ScheduledProcedureStepLocation"),
                                      QStringLiteral("ScheduledProcedureStepSequence[0].ScheduledProcedureStepDescription")};
            // -W asks for the modality worklist, and -Xs puts all answers into the one XML file
            // named after it.
            QStringList arguments = {QStringLiteral("-W"), QStringLiteral("-aec"), aeTitle, QStringLiteral("-Xs"),
                                     QDir(out.path()).filePath(QStringLiteral("answers.xml"))};
            for (const QString &key : keys)
                arguments << QStringLiteral("-k") << key;
            arguments << QStringLiteral("localhost") << QString::number(port);
            find.start(modality, arguments);
            if (!find.waitForFinished(20000))
                return Answers{false, "findscu did not finish"};
            // A crash and an error code both count as a failed query, and the tool's own output is
            // kept as the text for the test's message.
            if (find.exitStatus() != QProcess::NormalExit || find.exitCode() != 0)
                return Answers{false, "findscu failed: " + find.readAll()};
            QFile answers(QDir(out.path()).filePath(QStringLiteral("answers.xml")));
            // A query that ended well without leaving an answers file counts as an empty worklist.
            return Answers{true, answers.open(QIODevice::ReadOnly) ? answers.readAll() : QByteArray()};
        };

        RadiologyStudy study(m_patient, Model::billingClinic(2, false), m_orderer);
        auto dialog = orderDialog(&study);
        Ui::RadiologyStudy *form = dialog->form();
        fillOrder(*dialog, QStringLiteral("KL-RTG1"), QStringLiteral("RGIPE020"), QStringLiteral("Kontroll"));
        form->btn_send->click();
        QVERIFY(LinkFixture::waitFor([&] { return form->lbl_studyStatus->text() == QLatin1String("EDASTATUD"); }));
        const QString accession = dialog->study()->accessionNumber();
        Answers answers = query();
        QVERIFY2(answers.ok, answers.text.constData());
        QVERIFY2(answers.text.contains(accession.toUtf8()), answers.text.constData());
        QVERIFY2(answers.text.contains(m_patient.patientCode()), answers.text.constData());
        QVERIFY2(answers.text.contains("KL-RTG1"), answers.text.constData());
        // The procedure by its name, in the request and in the step; the doctor who ordered it.
        const QByteArray name = radiologyCodeTable().value(QStringLiteral("RGIPE020")).toUtf8();
        // With an empty name the pattern below would shrink to "><", which matches between any two
        // adjoining tags.
        QVERIFY(!name.isEmpty());
        // Twice for one order: the description of the request and that of the scheduled step. The
        // angle brackets make it the whole value of an element, not a part of a longer one.
        QCOMPARE(answers.text.count(">" + name + "<"), 2);
        QVERIFY2(!answers.text.contains(">RGIPE020<"), answers.text.constData());
        // DICOM writes a person's name with the family name first and a caret before the given
        // name.
        const QByteArray referring = (m_orderer.lastName() + QLatin1Char('^') + m_orderer.firstName()).toUtf8();
        QVERIFY2(answers.text.contains(">" + referring + "<"), answers.text.constData());

        // Described and completed: the entry is gone.
        form->btn_describe->click();
        form->studyDescription->setPlainText(QStringLiteral("Korras"));
        form->btn_send_describe->click();
        QVERIFY(LinkFixture::waitFor([&] { return form->lbl_studyStatus->text() == QStringLiteral("LÕPETATUD"); }));
        answers = query();
        QVERIFY2(answers.ok, answers.text.constData());
        QVERIFY2(!answers.text.contains(accession.toUtf8()), answers.text.constData());

        // A cancelled one too.
        RadiologyStudy second(m_patient, Model::billingClinic(2, false), m_orderer);
        auto other = orderDialog(&second);
        fillOrder(*other, QStringLiteral("KL-RTG1"), QStringLiteral("RGIPE021"), QStringLiteral("Kontroll"));
        other->form()->btn_send->click();
        QVERIFY(LinkFixture::waitFor([&] { return other->form()->lbl_studyStatus->text() == QLatin1String("EDASTATUD"); }));
        const QString cancelled = other->study()->accessionNumber();
        // Establishes that the entry was there, so that its absence after the cancellation means
        // something.
        QVERIFY(query().text.contains(cancelled.toUtf8()));
        other->form()->btn_cancel->click();
        other->form()->btn_send_cancel->click();
        QVERIFY(LinkFixture::waitFor([&] { return other->form()->lbl_studyStatus->text() == QStringLiteral("TÜHISTATUD"); }));
        answers = query();
        QVERIFY2(answers.ok, answers.text.constData());
        QVERIFY2(!answers.text.contains(cancelled.toUtf8()), answers.text.constData());

        // Done while the temporary folder still exists, so that the server is not left writing to
        // a path that is gone.
        m_server->run([](DevServer &s, Store &) { RadiologyWorklist::of(s)->worklistFolder.clear(); });
        wlm.terminate();
        if (!wlm.waitForFinished(5000))
            wlm.kill();
        // After a kill this waits for the process to end before its QProcess and the folder it
        // reads from are destroyed; if it has ended already, the call returns at once.
        wlm.waitForFinished(5000);
    }

    // Last: the link's statics answer for the link made last, and this one goes at its end.
    void devicesChangeOnlyWithTheRight()
    {
        FakeHost host;
        // Same address, port and CA file, but a host of its own, so the second login shares no
        // host with the administrator's link.
        host.settings = m_host.settings;
        Socket other(&host);
        other.start();
        QVERIFY(LinkFixture::waitFor([&] { return other.linkState() == Socket::Connected; }));
        other.loginWithPassword(QStringLiteral("mari"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([&] { return other.isAuthorized(); }));
        Data::Request add(Data::RadiologyDeviceType, QString());
        add.setParameter(QStringLiteral("task"), QStringLiteral("deleteDevice"));
        // A room that exists, so the refusal cannot be put down to a missing device.
        add.setParameter(QStringLiteral("roomId"), QStringLiteral("KL-OPG"));
        const Data::Response refused = other.send(add, 10000).waitForResult(12000, Data::Response());
        QCOMPARE(refused.status(), int(Data::StatusFailed));
        // The same user may still read the list: the right is needed for changes, not for looking.
        Data::Request list(Data::RadiologyDeviceType, QString());
        list.setParameter(QStringLiteral("task"), QStringLiteral("getDevices"));
        list.setParameter(QStringLiteral("clinicId"), 3u);
        const Data::Response listed = other.send(list, 10000).waitForResult(12000, Data::Response());
        QCOMPARE(listed.status(), int(Data::StatusSuccess));
        const Data::RadiologyDeviceList devices = listed.parameter(QStringLiteral("devices")).value<Data::RadiologyDeviceList>();
        // Checked before first(), which must not be called on an empty list.
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices.first().roomId(), QStringLiteral("TR-RTG1"));
    }
};

// Makes the main function with the application object that the widgets need. The .moc line after
// it is required because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(RadiologyRoundTripTest)
#include "tst_radiologyroundtrip.moc"
