// The X-ray room's window over the stand-in: the walk-in client found by code, a new client
// filled from the insured-status register and added, a failed add, the doctor's visits.

#include "client/src/app/picturewindow.h"
#include "client/src/patients/patientlistview.h"
#include "client/src/patients/personalcode.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/pictures/pictureswidget.h"
#include "data/records/healthfund.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/images.h"
#include "devserver/xtee.h"
#include "tests/patients/patientsfixture.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// A valid personal code starting with the given ten digits.
QString withCheckDigit(const QString &first)
{
    // Trying all ten endings leaves the check-digit rule to isValidPersonalCode(), so it is not
    // written out a second time here. If no ending fits, the result is an empty string.
    for (int digit = 0; digit <= 9; ++digit) {
        const QString code = first + QString::number(digit);
        if (isValidPersonalCode(code))
            return code;
    }
    return QString();
}

// Enters the whole text as one user edit. The checks inside return from this helper only: after a
// failure QtTest marks the test as failed, but the calling test runs on to its next line.
void type(PictureWindow &window, QLineEdit *edit, const QString &text)
{
    window.show();
    // The search list that the last typing popped up, half a second later, may hold the activation.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // A widget's hasFocus() is true only in the active window, so the activation above has to come
    // first.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->setText(text);
    // QLineEdit::setText() sends textChanged but not textEdited, which Qt keeps for the user's own
    // edits, so the signal is sent by hand.
    emit edit->textEdited(text);
}

class TestPictureWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // When initTestCase() fails, QtTest skips the test functions, so none runs without a
        // usable folder.
        QVERIFY(m_temp.isValid());
        ImageModel::setTemporaryFolder(m_temp.path());
    }

    void walkInClient()
    {
        PatientsFixture f(true);
        // The handlers go in before the window is made, so that its first requests already find
        // them.
        f.link->server->run([](DevServer &server, Store &) {
            installImages(server);
            installXtee(server);
        });
        PictureWindow window;
        window.initModels();
        QCOMPARE(window.windowTitle(), QStringLiteral("Röntgen"));
        QVERIFY(!window.pictureWidget->isEnabled());
        window.visitTypes->button(1)->click();
        QCOMPARE(window.visitStack->currentIndex(), 1);

        // A stored patient's code fills the form and loads the strip without a visit.
        const Data::Patient known = f.serverPatient(3);
        type(window, window.patientSS, QString::fromLatin1(known.patientCode()));
        QCOMPARE(window.patientLast->text(), known.lastName());
        QVERIFY(window.pictureWidget->isEnabled());
        // The pictures come over the link after the code is typed, so the count is waited for, not
        // read at once.
        QTRY_COMPARE_WITH_TIMEOUT(window.pictureWidget->imageCount(), 5, 20000);
        QCOMPARE(window.pictureWidget->parameter(QStringLiteral("appointId")).toUInt(), 0u);
        // The tiles' thumbnails asked for are in before the grab.
        QVERIFY(LinkFixture::roundTrip(Socket::instance()));
        const QImage shot = window.grab().toImage();
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SCREENSHOTS"))
            shot.save(qEnvironmentVariable("ZUVELO_SCREENSHOTS") + QStringLiteral("/xraywindow.png"));
        // The client box above, the strip's black band of tiles below it.
        const QRect band = window.pictureWidget->content()->geometry().translated(
            window.pictureWidget->mapTo(&window, QPoint()));
        // Both positions are mapped to the window's coordinates, because each widget's own
        // geometry is relative to its parent.
        QVERIFY(band.top() > window.patientBox->mapTo(&window, QPoint(0, window.patientBox->height())).y());
        // The point lies five pixels inside the band's lower right corner. Widget coordinates
        // match the image's pixels only at a device pixel ratio of 1.
        QCOMPARE(QColor(shot.pixel(band.right() - 5, band.bottom() - 5)), QColor(Qt::black));

        // An unknown valid code asks the register and offers the add.
        const QString code = withCheckDigit(QStringLiteral("5050505010"));
        QVERIFY(!code.isEmpty());
        window.patientFirst->clear();
        window.patientLast->clear();
        // The server's list also holds earlier requests, so only growth beyond this count shows
        // that the new code was asked about.
        const int asked = f.link->server->requests(Data::XteeType).size();
        // Typed a digit at a time: a shorter code is no code and empties the form.
        type(window, window.patientSS, code.left(10));
        QVERIFY(!window.pictureWidget->isEnabled());
        QVERIFY(window.patientLast->text().isEmpty());
        type(window, window.patientSS, code);
        // Adding is possible before the register has answered; its answer only fills in the names.
        QVERIFY(window.btnSave->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(f.link->server->requests(Data::XteeType).size() > asked, 10000);
        Data::Injured injured;
        injured.setSsid(code.toLatin1());
        injured.setFirstName(QStringLiteral("ANNE-LIIS"));
        injured.setLastName(QStringLiteral("VAN DER BERG"));
        Data::Response answer;
        answer.setStatus(Data::StatusSuccess);
        answer.setData(QVariant::fromValue(injured));
        window.setInjuredStatus(answer);
        // The capitals are turned into name case, with a new capital after a hyphen as well as
        // after a space.
        QCOMPARE(window.patientFirst->text(), QStringLiteral("Anne-Liis"));
        QCOMPARE(window.patientLast->text(), QStringLiteral("Van Der Berg"));

        const Data::Patient added = window.newPatient();
        // The date is read from the code: in 5050505010 the leading 5 gives the 2000s and 050505
        // gives 5 May 2005.
        QCOMPARE(added.birthDate(), QDate(2005, 5, 5));
        // A leading 5 gives gender 2; the code starting with 6 in failedAddSaysSo() gives 1.
        QCOMPARE(int(added.gender()), 2);
        window.btnSave->click();
        QVERIFY(!window.btnSave->isEnabled());
        QVERIFY(window.pictureWidget->isEnabled());
        // The new patient's id reaches the strip, and the same id must find the stored record on
        // the server.
        const quint32 id = window.pictureWidget->parameter(QStringLiteral("patientId")).toUInt();
        QVERIFY(id != 0);
        QCOMPARE(QString::fromLatin1(f.serverPatient(id).patientCode()), code);
        QCOMPARE(f.serverPatient(id).firstName(), QStringLiteral("Anne-Liis"));

        // No birth date from a code of no century, nor from a code cut short.
        for (const QString &wrong : {QStringLiteral("90505050000"), QStringLiteral("6050505")}) {
            // The first code has full length but a leading 9; the second holds all six date digits
            // but only seven in total. Both must give a null date.
            window.patientSS->setText(wrong);
            QCOMPARE(window.newPatient().birthDate(), QDate());
        }
    }

    void doctorsVisitsOfTheDay()
    {
        PatientsFixture f(true);
        f.link->server->run([](DevServer &server, Store &store) {
            installAppointments(server);
            installAppointDetails(server);
            installImages(server);
            seedDemoAppointments(store, QDate(2026, 3, 9));
        });
        PictureWindow window;
        window.initModels();
        Data::Request request(Data::ClientAppointListType, QString());
        request.setParameter(QStringLiteral("xrayDoctorId"), 2);
        // The same date at both ends asks for a single day, the one after the seeding date.
        request.setParameter(QStringLiteral("fromDate"), QDate(2026, 3, 10));
        request.setParameter(QStringLiteral("toDate"), QDate(2026, 3, 10));
        const Data::Response answer = f.link->socket->call(this, request, 20000);
        QCOMPARE(answer.status(), int(Data::StatusSuccess));
        const Data::AppointList visits = answer.data().value<Data::AppointList>();
        // Without this check an empty list would pass the loop below unnoticed.
        QVERIFY(visits.size() > 3);
        for (const Data::Appoint &visit : visits)
            QCOMPARE(int(visit.appDoc()), 2);
        window.setAppointData(answer);
        QCOMPARE(window.visitView->model()->rowCount(), visits.size());
        QVERIFY(!window.pictureWidget->isEnabled());
        const QModelIndex first = window.visitView->model()->index(0, 1);
        window.visitView->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Selecting through the selection model sends no click from the view, so the slot is
        // called directly.
        window.visitSelected(first);
        QVERIFY(window.pictureWidget->isEnabled());
        // Column 0 of the row holds the visit's id, which both the strip and its image request
        // must carry.
        const uint visitId = window.visitView->model()->index(0, 0).data().toUInt();
        QCOMPARE(window.pictureWidget->parameter(QStringLiteral("appointId")).toUInt(), visitId);
        QTRY_VERIFY_WITH_TIMEOUT(!f.link->server->requests(Data::ImageListType).isEmpty(), 10000);
        QCOMPARE(f.link->server->requests(Data::ImageListType).last().parameter(QStringLiteral("appointId")).toUInt(),
                 visitId);
        // A failed list empties the visits and the strip.
        window.setAppointData(Data::Response());
        QCOMPARE(window.visitView->model()->rowCount(), 0);
        QVERIFY(!window.pictureWidget->isEnabled());
    }

    void failedAddSaysSo()
    {
        PatientsFixture f(true);
        f.link->server->run([](DevServer &server, Store &) {
            installImages(server);
            installXtee(server);
            // The add comes back refused but with the request's action.
            server.setHandler(Data::PatientType, [&server](ServerSession *session, const Data::Request &request) {
                // Only action 8 gets the refusal; this handler sends no answer to other patient
                // requests.
                if (request.action() != 8)
                    return;
                server.answer(session, answerTo(request, Data::StatusFailed));
            });
        });
        PictureWindow window;
        window.visitTypes->button(1)->click();
        const QString code = withCheckDigit(QStringLiteral("6050505010"));
        type(window, window.patientSS, code);
        window.patientFirst->setText(QStringLiteral("Uus"));
        window.patientLast->setText(QStringLiteral("Klient"));
        QVERIFY(window.btnSave->isEnabled());
        QCOMPARE(int(window.newPatient().gender()), 1);
        window.btnSave->click();
        // The label is read straight after the click, with no wait, so the refusal must have been
        // handled by the time click() returns.
        QCOMPARE(window.labelInjured->text(), QStringLiteral("Kliendi lisamine ebaõnnestus"));
        // A refused add keeps the typed name, unlike a shortened code, which empties the form.
        QCOMPARE(window.patientFirst->text(), QStringLiteral("Uus"));
        QVERIFY(!window.pictureWidget->isEnabled());
    }

private:
    // The folder and its files are removed when the test object is destroyed, after the last test.
    QTemporaryDir m_temp;
};

} // namespace

QTEST_MAIN(TestPictureWindow)
#include "tst_picturewindow.moc"
