// The patient's documents panel against the stand-in: the lists it asks for and in which order,
// what a late or failed answer does to them, the referral filter and the message rows, the add
// and view actions of the contracts and sick-leave sheets, the referral right from any caller,
// and the Fund's two lists with their failures.

#include "client/src/anamnesis/proofdialog.h"
#include "client/src/ehealth/adverseeventdialog.h"
#include "client/src/ehealth/directivedialog.h"
#include "client/src/ehealth/documentlists.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/ehealth/hkprotees.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/ehealth/prescriptions.h"
#include "client/src/ehealth/recipedialog.h"
#include "client/src/ehealth/sickleave.h"
#include "client/src/kit/questions.h"
#include "client/src/medicalrecord/referralcreationdialog.h"
#include "data/records/message.h"
#include "devserver/adverseevents.h"
#include "devserver/contracts.h"
#include "devserver/directives.h"
#include "devserver/notices.h"
#include "devserver/patientdocuments.h"
#include "devserver/prescriptions.h"
#include "devserver/proofs.h"
#include "devserver/radiology.h"
#include "devserver/sickleave.h"
#include "tests/ehealth/ehealthfixture.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/recordingnotifier.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTextEdit>
#include <QLineEdit>
#include <QAction>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Each test builds its own: a logged-in user of the given level, the server's settings and demo
// records, and a panel made last, so that it finds all of these in place. The hooks the tests
// install are static and outlive any one fixture, which is why the destructor puts most of them
// back.
struct PanelFixture : EHealthFixture
{
    // The text of every question put through Questions, oldest first. Each is answered Yes, so a
    // test reads here what the user would have been asked or told.
    QStringList warnings;
    // Held by pointer so that the destructor can end it before the hooks are cleared, and so that
    // a test can build a second panel after changing the settings.
    std::unique_ptr<DocumentsWidget> panel;

    explicit PanelFixture(qint32 level = Data::User::DoctorLevel)
    {
        // The services' reference table stays in the cache file from an earlier login.
        QSqlQuery services;
        // IF NOT EXISTS lets this run whether or not an earlier login left the table. No rows are
        // added.
        QVERIFY(services.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS services (`code` CHAR(6), `name` TEXT, "
                                             "`speciality` CHAR(4), `specialityName` VARCHAR(64))")));
        // The login's own user record comes first; the test's replaces it.
        LinkFixture::waitFor([this] {
            // The lock is taken afresh on each poll, not around the whole wait, so that the login
            // can store its user in between. Without the wait the login's record could arrive
            // later and overwrite the one set below, with its level and licence.
            QMutexLocker lock(&link->host.mutex);
            return link->host.currentUser.userName() == QLatin1String("mari");
        });
        Data::User user;
        user.setId(2);
        user.setUserName(QStringLiteral("mari"));
        user.setLevel(level);
        // Comes back as the doctor code of a prescription asked from the Fund, see
        // aPrescriptionOfTheFundsListOpensInTheEditor.
        user.setLicense("D12345");
        user.setFirstName(QStringLiteral("Mari"));
        user.setLastName(QStringLiteral("Maasikas"));
        {
            // The block ends the lock before the server is set up and the panel built. The two
            // referral settings must be there before the panel is made:
            // referralKindsFollowTheSettings has to build a new panel to try other values.
            QMutexLocker lock(&link->host.mutex);
            link->host.currentUser = user;
            link->host.serverValues.insert("Directive/diag", true);
            link->host.serverValues.insert("Directive/intra", true);
            link->host.serverValues.insert("Image/radiologyWorklist", true);
            link->host.serverValues.insert("images/AccNr", QStringLiteral("ZUV1001"));
        }
        // The demo records are added in the same run as the services, so no request of the panel
        // can meet a half-filled server. The tests count on these records: two referrals, one
        // message and two incident reports for patient 1.
        link->server->run([](DevServer &server, Store &) {
            installContracts(server);
            installPrescriptions(server);
            installDirectives(server);
            installSickLeave(server);
            installProofs(server);
            addDemoProofs(server);
            installNotices(server);
            installRadiology(server);
            installPatientDocumentLists(server);
            installAdverseEvents(server);
            AdverseEventBook::of(server)->seedDemo(server.now().date());
            addDemoPatientDocuments(server);
        });
        HKProtees::setSessionFacts([] { return true; }, {});
        // The lambda holds this fixture's address, so it must not stay installed after the fixture
        // is gone; the destructor takes it out.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            warnings << text;
            return QMessageBox::Yes;
        });
        panel = std::make_unique<DocumentsWidget>();
    }
    ~PanelFixture()
    {
        // The panel goes first, then the hooks. Many of the hooks are lambdas that refer to locals
        // of the test that set them, so one left behind would point at variables that no longer
        // exist when the next test runs. The hooks of Prescriptions and RecipeDialog are not among
        // these: a test that sets them clears them itself.
        panel.reset();
        Questions::setAsk({});
        DocumentsWidget::setEditorRun({});
        DocumentsWidget::setPeriodRun({});
        DocumentsWidget::setListDialogRun({});
        DocumentsPanelHooks::installed() = DocumentsPanelHooks();
        SickLeaveDialog::setRun({});
        // A default session in place of the test's, so a card or password login does not carry
        // over into the next test.
        XteeSession::install(XteeSession());
    }

    // A session that signs with the ID card, on a server that speaks to the Fund.
    void signInWithCard()
    {
        // Called after the panel is built, since the tests that use it expect the session and the
        // settings to count at the moment a Fund list is asked for. The level and licence of the
        // user stay as the constructor set them.
        XteeSession session;
        session.authType = [] { return int(Data::IdCardAuthMethod); };
        XteeSession::install(session);
        QMutexLocker lock(&link->host.mutex);
        link->host.serverValues.insert("Xtee/useXtee", true);
        link->host.serverValues.insert("Xtee/oid", QStringLiteral("EE/COM/10000001/zuvelo"));
    }

    // Looks up by object name, so the names used in the tests must follow those given in the
    // panel. An unknown name gives null.
    template<typename T>
    T *child(const char *name) { return panel->findChild<T *>(QLatin1String(name)); }
    int rows(const char *view)
    {
        // A view may have no model until its first answer, which gives -1, while a model without
        // rows gives 0. Checks for "nothing listed" therefore use <= 0 where either state will do.
        QAbstractItemModel *model = child<QTreeView>(view)->model();
        return model ? model->rowCount() : -1;
    }
    // An appointId of 0 stands for a patient's card opened without a visit: the lists load, but
    // the add buttons stay hidden. Any test that adds something uses visit(1, 1).
    Data::Appoint visit(quint32 appointId, quint32 patientId) { return Data::Appoint(appointId, serverPatient(patientId)); }
    // Waits until every list of a sendRequests has its rows.
    bool filled()
    {
        // The incident reports in pojuView are left out because sendRequests does not fill them;
        // setPojuList does.
        const char *const views[] = {"contractsView", "recipesView",  "directiveView",     "disabilityView",
                                     "proofView",     "messageView", "radiologyStudyView"};
        const bool all = LinkFixture::waitFor([&] {
            for (const char *view : views) {
                if (rows(view) <= 0)
                    return false;
            }
            return true;
        });
        // A second look only to name the lists that stayed empty, since QVERIFY(filled()) on its
        // own reports no more than a false result.
        for (const char *view : views) {
            if (rows(view) <= 0)
                qWarning("%s is empty", view);
        }
        return all;
    }
    // Builds an answer as it would come from the server, for handing straight to one of the
    // panel's slots. The patient goes in as the request's "id", the same parameter sendRequests
    // uses, so the panel can tell whose answer it is; an answer under another patient's id would
    // be dropped and prove nothing.
    static Data::Response answer(int type, quint32 patientId, int status, const QVariant &data)
    {
        Data::Request request(type, QString());
        request.setParameter(QStringLiteral("id"), patientId);
        Data::Response response(request);
        response.setStatus(status);
        response.setData(data);
        return response;
    }
};

// The tests drive the panel through its public slots and then look at three places: the rows of
// its views, the requests the server received, and the texts of the questions. Dialogs that would
// block for a user are replaced by hooks, so a click runs to its end within the call.
class TestDocumentsPanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the types are registered before any
    // fixture logs in.
    void initTestCase() { Data::registerTypes(); }

    void listsAreAskedInOrderAndFilled()
    {
        PanelFixture f;
        QSignalSpy counts(f.panel.get(), &DocumentsWidget::recipesCountChanged);
        // An empty patient: sendRequests must send nothing. The events are processed before the
        // count so that a request merely queued would still have a chance to go out.
        f.panel->setAppoint(Data::Appoint(0, Data::Patient()));
        f.panel->sendRequests();
        QCoreApplication::processEvents();
        QCOMPARE(f.link->server->requests(Data::ContractListType).size(), 0);

        f.panel->setAppoint(f.visit(0, 1));
        // isHidden() gives the button's own state. isVisible() would be false for every child
        // here, as the panel itself has not been shown.
        for (const char *button : {"proofAddButton", "disabilityAddButton", "recipeAddButton", "messageAddButton"})
            QVERIFY2(f.child<QToolButton>(button)->isHidden(), button);
        // The login has sent requests of its own; only those after this mark belong to the panel.
        const int before = f.link->server->requests().size();
        f.panel->sendRequests();
        QVERIFY(f.filled());

        // Only the lists count: an answer that comes at once may ask for something else in between.
        const QList<int> lists{226, 107, 21, 59, 54, 74, 113};
        QList<int> order;
        const QList<Data::Request> sent = f.link->server->requests().mid(before);
        for (const Data::Request &request : sent) {
            if (!lists.contains(request.type()))
                continue;
            order << request.type();
            // The radiology worklist names its patient in a JSON body, the other lists in the "id"
            // parameter. Both must be patient 1.
            if (request.type() == Data::PacistahlWorklistType)
                QCOMPARE(request.parameter(QStringLiteral("jsonBody")).toByteArray(), QByteArray("{\"patientId\":1}"));
            else
                QCOMPARE(request.parameter(QStringLiteral("id")).toUInt(), 1u);
        }
        // Only the first seven are compared, since a list may be asked for again once the answers
        // start to come. What counts is that the first round goes out in this order.
        QCOMPARE(order.mid(0, 7), lists);
        // The demo referrals are of kinds 0 and 1, both admitted.
        QCOMPARE(f.rows("directiveView"), 2);
        QCOMPARE(f.rows("messageView"), 1);
        // The signal may come more than once while the lists load, so the last count is the one
        // that has to match: one prescription.
        QVERIFY(!counts.isEmpty());
        QCOMPARE(counts.last().first().toInt(), 1);
        QVERIFY(f.child<QLabel>("loadFailedLabel")->isHidden());

        // The same patient, now with a visit, which is what brings the add buttons out.
        f.panel->setAppoint(f.visit(1, 1));
        for (const char *button : {"proofAddButton", "disabilityAddButton", "recipeAddButton", "messageAddButton"})
            QVERIFY2(!f.child<QToolButton>(button)->isHidden(), button);

        // The demo patient's card: every kind of document listed.
        f.panel->sendRequests();
        // The incident reports are asked for apart from the other lists, so they get a wait of
        // their own after filled().
        f.panel->setPojuList();
        QVERIFY(f.filled());
        QVERIFY(LinkFixture::waitFor([&] { return f.rows("pojuView") == 2; }));
        f.panel->resize(560, 1500);
        // grab() paints the panel without showing it. The picture is compared with nothing; it is
        // there to be looked at.
        f.panel->grab().save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath(QStringLiteral("documents-panel.png")));
    }

    // Every shown column of a list is as wide as its title, the bold one of the current column
    // included: "Retsepti nr" is not cut and "Diagnoos" does not run into "Ravim".
    void listTitlesShowWhole_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("prescriptions") << QStringLiteral("recipesView");
        QTest::newRow("certificates") << QStringLiteral("proofView");
        QTest::newRow("sick leave") << QStringLiteral("disabilityView");
        QTest::newRow("referrals") << QStringLiteral("directiveView");
    }

    void listTitlesShowWhole()
    {
        QFETCH(QString, view);
        PanelFixture f;
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->sendRequests();
        QVERIFY(f.filled());
        // Wide enough for the columns to get the width they ask for, so a cut title comes from the
        // column's own sizing and not from a narrow window. The panel is really shown, as the
        // header has its final geometry only after the layout has run.
        f.panel->resize(1600, 1000);
        f.panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.panel.get()));
        // The byte array is a temporary that lives to the end of this statement, which is long
        // enough for the lookup.
        auto *list = f.child<QTreeView>(view.toLatin1().constData());
        QVERIFY(list->isVisible());
        // Empty when every title fits; otherwise the text says which do not, and becomes the
        // failure message.
        const QString cut = LayoutCheck::cutTitles(list->header());
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    void lateAnswersOfAnotherPatientAreDropped()
    {
        PanelFixture f;
        f.panel->setAppoint(f.visit(0, 1));
        // Nothing waits between this call and the change of patient, so answers that come through
        // the event loop find the card already on patient 2.
        f.panel->sendRequests();
        // The card moves on to patient 2 before patient 1's lists come.
        f.panel->setAppoint(f.visit(0, 2));
        QVERIFY(LinkFixture::waitFor([&] { return f.link->server->requests(Data::MessageListType).size() == 1; }));
        // The server has the requests by now, but its answers may still be under way. The round
        // trip lets them arrive; without it the checks below could pass simply because nothing had
        // come yet.
        QVERIFY(LinkFixture::roundTrip(f.link->socket.get()));
        // Exactly 0 here, so the referral view has a model even before an answer is accepted. For
        // the other lists no model at all is as good as an empty one.
        QCOMPARE(f.rows("directiveView"), 0);
        QVERIFY(f.rows("messageView") <= 0);
        QVERIFY(f.rows("contractsView") <= 0);
        QVERIFY(f.rows("recipesView") <= 0);

        // Patient 2's own lists then show only patient 2's rows.
        f.panel->sendRequests();
        QVERIFY(LinkFixture::waitFor([&] { return f.rows("contractsView") > 0; }));
        QAbstractItemModel *contracts = f.child<QTreeView>("contractsView")->model();
        // Column 1 holds the patient's number, so a single row left over from patient 1 would show
        // up here.
        for (int row = 0; row < contracts->rowCount(); ++row)
            QCOMPARE(contracts->index(row, 1).data(Qt::EditRole).toUInt(), 2u);
    }

    void aFailedListKeepsItsRows()
    {
        PanelFixture f;
        f.panel->setAppoint(f.visit(0, 1));
        f.panel->sendRequests();
        QVERIFY(f.filled());
        // Read rather than written as a number, so more demo contracts would not break the test.
        const int contracts = f.rows("contractsView");
        // The failures are handed to the slots directly, under patient 1's id, so they count as
        // answers for the open card. They carry no data: if the panel took a failed answer for an
        // empty list, the rows counted below would be gone.
        f.panel->setContractData(PanelFixture::answer(Data::ContractListType, 1, Data::StatusFailed, QVariant()));
        f.panel->setDirectiveData(PanelFixture::answer(Data::DirectiveListType, 1, Data::StatusFailed, QVariant()));
        f.panel->setMessageData(PanelFixture::answer(Data::MessageListType, 1, Data::StatusFailed, QVariant()));
        QCOMPARE(f.rows("contractsView"), contracts);
        QCOMPARE(f.rows("directiveView"), 2);
        QCOMPARE(f.rows("messageView"), 1);
        // The first part of listsAreAskedInOrderAndFilled checks that the label is hidden after a
        // good load, so here it is the failure that brings it out.
        QVERIFY(!f.child<QLabel>("loadFailedLabel")->isHidden());
        QCOMPARE(f.child<QLabel>("loadFailedLabel")->text(), QStringLiteral("Andmete laadimine ebaõnnestus"));
    }

    void referralKindsFollowTheSettings_data()
    {
        QTest::addColumn<bool>("diag");
        QTest::addColumn<bool>("intra");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<bool>("boxShown");
        // Kind 1 goes with the diagnostic setting and kind 0 with the in-house one. The box
        // disappears only when both are off.
        QTest::newRow("both") << true << true << QList<int>{0, 1} << true;
        QTest::newRow("diagnostic only") << true << false << QList<int>{1} << true;
        QTest::newRow("in-house only") << false << true << QList<int>{0} << true;
        QTest::newRow("neither") << false << false << QList<int>{} << false;
    }
    void referralKindsFollowTheSettings()
    {
        QFETCH(bool, diag);
        QFETCH(bool, intra);
        QFETCH(QList<int>, kinds);
        QFETCH(bool, boxShown);
        PanelFixture f;
        {
            QMutexLocker lock(&f.link->host.mutex);
            f.link->host.serverValues.insert("Directive/diag", diag);
            f.link->host.serverValues.insert("Directive/intra", intra);
        }
        // The settings are read by a new panel, so the fixture's own, built with both switched on,
        // is replaced. The new one is complete before the old one is destroyed, so for a moment
        // both exist.
        f.panel = std::make_unique<DocumentsWidget>();
        QCOMPARE(!f.child<QGroupBox>("directiveBox")->isHidden(), boxShown);
        f.panel->setAppoint(f.visit(0, 1));
        Data::DirectiveList answered;
        // Kinds 2 to 4 belong to neither setting and must never be listed. The second 1 shows that
        // the filter drops kinds, not repeats: both settings on gives three rows (0, 1, 1),
        // diagnostic only two, in-house only one, neither none.
        for (int kind : {0, 1, 2, 3, 4, 1}) {
            Data::Directive directive;
            directive.setClientId(1);
            directive.setType(kind);
            answered << directive;
        }
        f.panel->setDirectiveData(
            PanelFixture::answer(Data::DirectiveListType, 1, Data::StatusSuccess, QVariant::fromValue(answered)));
        QList<int> expected;
        for (const Data::Directive &directive : answered) {
            if (kinds.contains(directive.type()))
                expected << directive.type();
        }
        // Compares the number of rows, not their kinds.
        QCOMPARE(f.rows("directiveView"), expected.size());
    }

    void oneRowPerMessageThread()
    {
        PanelFixture f;
        f.panel->setAppoint(f.visit(0, 1));
        Data::Message first;
        first.setPatient(f.serverPatient(1));
        first.setId(7);
        first.setTags(QStringLiteral("esimene"));
        Data::Message other = first;
        other.setId(8);
        // A copy of the first message, so it has id 7 again, with other tags. The answer then
        // holds the ids 7, 8, 7, and should make two rows: the thread keeps the place of its first
        // message but shows the data of its last.
        Data::Message later = first;
        later.setTags(QStringLiteral("hilisem"));
        f.panel->setMessageData(PanelFixture::answer(Data::MessageListType, 1, Data::StatusSuccess,
                                                     QVariant::fromValue(Data::MessageList{first, other, later})));
        QAbstractItemModel *model = f.child<QTreeView>("messageView")->model();
        QVERIFY(model);
        QCOMPARE(model->rowCount(), 2);
        // The whole message is kept in the row under Qt::UserRole, which is how a row's id and
        // tags can be read back.
        const Data::Message held = model->index(0, 0).data(Qt::UserRole).value<Data::Message>();
        QCOMPARE(held.id(), 7);
        QCOMPARE(held.tags(), QStringLiteral("hilisem"));
        QCOMPARE(model->index(1, 0).data(Qt::UserRole).value<Data::Message>().id(), 8);
    }

    void removingAMessageTakesItOffEveryList()
    {
        PanelFixture f;
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->sendRequests();
        QVERIFY(f.filled());
        auto *view = f.child<QTreeView>("messageView");
        // The delete button works on the current row, so one has to be chosen first. The fixture
        // answers Yes to any question on the way.
        view->setCurrentIndex(view->model()->index(0, 0));
        f.panel->on_messageDeleteButton_clicked();
        // Checked without a wait: the row goes as part of the click, not with a later reload.
        QCOMPARE(f.rows("messageView"), 0);
        // The stand-in lists it no more for this patient.
        const int asked = f.link->server->requests(Data::MessageListType).size();
        f.panel->sendRequests();
        QVERIFY(LinkFixture::waitFor([&] { return f.link->server->requests(Data::MessageListType).size() > asked; }));
        QVERIFY(LinkFixture::roundTrip(f.link->socket.get()));
        QCOMPARE(f.rows("messageView"), 0);
    }

    void contractEditorReloadsOnlyWhenSomethingWasKept()
    {
        PanelFixture f;
        f.panel->setAppoint(f.visit(1, 1));
        int result = QDialog::Rejected;
        quint32 keptId = 0;
        DocumentsPanelHooks hooks;
        // Takes the editor's place. It refers to result and keptId, so setting them before a click
        // decides how that click's editor ends and which contract id it leaves behind.
        hooks.contractEditor = [&](QWidget *, const Data::Patient &patient, Data::Contract &contract) {
            contract.setPatientId(quint32(patient.id()));
            contract.setContractId(keptId);
            return result;
        };
        DocumentsPanelHooks::installed() = hooks;
        const auto reloads = [&] { return f.link->server->requests(Data::ContractListType).size(); };

        // Three cases in turn. Rejected with id 0 kept nothing, so no reload. Rejected with id 5
        // means a contract was saved before the window was closed, so the list is read once.
        // Accepted reloads even with id 0, which makes two. The count starts at 0 because this
        // test never calls sendRequests.
        f.panel->on_contractAddButton_clicked();
        // A reload that must not happen cannot be waited for; after a round trip, one sent by the
        // click would have been counted.
        QVERIFY(LinkFixture::roundTrip(f.link->socket.get()));
        QCOMPARE(reloads(), 0);
        keptId = 5;
        f.panel->on_contractAddButton_clicked();
        QVERIFY(LinkFixture::waitFor([&] { return reloads() == 1; }));
        keptId = 0;
        result = QDialog::Accepted;
        f.panel->on_contractAddButton_clicked();
        QVERIFY(LinkFixture::waitFor([&] { return reloads() == 2; }));
    }

    // A new certificate is listed as soon as its save is confirmed, not when the card is opened again.
    void aNewCertificateIsListedAfterItsSave()
    {
        PanelFixture f;
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->sendRequests();
        QVERIFY(f.filled());
        const int before = f.rows("proofView");
        RecordingNotifier notifier;
        // Runs in place of the dialog's own event loop, inside the click on the add button. It
        // plays the user: fills the fields, triggers the save and returns only when the dialog has
        // closed or the wait has run out.
        DocumentsWidget::setEditorRun([](QDialog *dialog) {
            auto *proof = qobject_cast<ProofDialog *>(dialog);
            if (!proof)
                return int(QDialog::Rejected);
            // Typed once the patient's data came (the window is covered until then).
            LinkFixture::waitFor([proof] { return !proof->findChild<QLineEdit *>(QStringLiteral("patientFirst"))->text().isEmpty(); });
            proof->findChild<QLineEdit *>(QStringLiteral("output"))->setText(QStringLiteral("Tallinna Kool"));
            proof->findChild<QTextEdit *>(QStringLiteral("decision"))->setPlainText(QStringLiteral("Viibis hambaravil"));
            proof->findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
            // The save is confirmed by the server, so the result is not Accepted straight after
            // the trigger. Returning earlier would hand the panel a rejected dialog.
            LinkFixture::waitFor([proof] { return proof->result() == QDialog::Accepted; });
            return proof->result();
        });
        f.panel->on_proofAddButton_clicked();
        // The test asks for no list here, so the extra row can only come from what the panel does
        // after the save.
        QVERIFY(LinkFixture::waitFor([&] { return f.rows("proofView") == before + 1; }));
        QVERIFY(notifier.boxes.isEmpty());
    }

    void aStoredSickLeaveOpensInItsOwnDialog()
    {
        PanelFixture f;
        QStringList opened;
        // Keeps the class name of the dialog instead of running it, so the test can tell the two
        // sick-leave dialogs apart without a window.
        SickLeaveDialog::setRun([&](SickLeaveDialog *dialog) { opened << QString::fromLatin1(dialog->metaObject()->className()); });
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->sendRequests();
        QVERIFY(f.filled());
        auto *view = f.child<QTreeView>("disabilityView");
        f.panel->on_disabilityView_clicked(view->model()->index(0, 0));
        QCOMPARE(opened, QStringList{QStringLiteral("TVLDialog")});
        // The row alone is not enough to open the sheet: the full record is fetched by its tvlId,
        // and the last request of this type has to be that one.
        const Data::Request asked = f.link->server->requests(Data::TVLListType).last();
        QVERIFY(asked.parameter(QStringLiteral("tvlId")).toUInt() != 0);

        // A sheet of the Fund's list belongs to the newer dialog; a row past the list opens nothing.
        opened.clear();
        f.panel->disabilityData(QModelIndex());
        QVERIFY(opened.isEmpty());
    }

    // A prescription cancelled in its editor is marked cancelled in the list at once (column 14);
    // the list is not asked for again.
    void aCancelledPrescriptionIsMarkedAtOnce()
    {
        PanelFixture f;
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS drugs_settings (code TEXT, desc1 TEXT, desc2 TEXT, desc3 TEXT)")));
        // The reason for a cancellation comes from this local table, so without a row there would
        // be none to choose.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO drugs_settings VALUES ('rets_annul', 'V', 'Vale ravim', '1')")));
        // Takes the first reason. value(0) gives an empty string instead of failing if the list is
        // empty.
        RecipeDialog::setReasonChoice([](QWidget *, const QStringList &reasons) { return reasons.value(0); });
        int ran = 0;
        // The run hook cancels the prescription as its button would and then closes the editor as
        // accepted.
        Prescriptions::setRun([&ran](RecipeDialog &dialog) {
            ++ran;
            dialog.on_recipeClear_clicked();
            return int(QDialog::Accepted);
        });
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->sendRequests();
        QVERIFY(f.filled());
        auto *view = f.child<QTreeView>("recipesView");
        QVERIFY(view->model()->rowCount() > 0);
        // The row must not be marked yet, otherwise the check after the click would pass by
        // itself.
        QVERIFY(view->model()->index(0, 14).data(Qt::EditRole).toInt() != 1);
        const int lists = f.link->server->requests(Data::RecipeListType).size();
        f.panel->on_recipesView_clicked(view->model()->index(0, 0));
        // Cleared before the checks, since a failed QCOMPARE leaves the function at once and the
        // fixture does not clear these two.
        Prescriptions::setRun({});
        RecipeDialog::setReasonChoice({});
        QCOMPARE(ran, 1);
        QCOMPARE(f.link->server->requests(Data::RecipeType).last().action(), 7);
        QCOMPARE(view->model()->index(0, 14).data(Qt::EditRole).toInt(), 1);
        // Only the fetch of the one prescription by its id.
        QCOMPARE(f.link->server->requests(Data::RecipeListType).size(), lists + 1);
    }

    // A new certificate, and a stored one marked new, are written in the newer dialog.
    void aNewSickLeaveOpensInTheNewerDialog()
    {
        PanelFixture f;
        QStringList opened;
        SickLeaveDialog::setRun([&](SickLeaveDialog *dialog) { opened << QString::fromLatin1(dialog->metaObject()->className()); });
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->on_disabilityAddButton_clicked();
        QCOMPARE(opened, QStringList{QStringLiteral("TVLDialogNew")});

        opened.clear();
        // The id is set in both cases, so it is the "isNew" parameter, a text and not a bool, that
        // picks the dialog: "true" opens TVLDialogNew, "false" opens TVLDialog.
        Data::TVL stored;
        stored.m_id = 5;
        stored.setParameter(QStringLiteral("isNew"), QStringLiteral("true"));
        SickLeaveDialog::open(f.panel.get(), stored, f.visit(1, 1));
        stored.setParameter(QStringLiteral("isNew"), QStringLiteral("false"));
        SickLeaveDialog::open(f.panel.get(), stored, f.visit(1, 1));
        QCOMPARE(opened, (QStringList{QStringLiteral("TVLDialogNew"), QStringLiteral("TVLDialog")}));
    }

    void referralsOpenInTheReferralEditor()
    {
        PanelFixture f;
        QList<int> kinds;
        // Notes the kind of referral the editor was opened with and closes it as a cancel, so
        // nothing is saved.
        DocumentsWidget::setEditorRun([&](QDialog *dialog) {
            if (auto *editor = qobject_cast<DirectiveDialog *>(dialog))
                kinds << editor->directive().type();
            return int(QDialog::Rejected);
        });
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->sendRequests();
        QVERIFY(f.filled());
        const auto listed = [&] { return f.link->server->requests(Data::DirectiveListType).size(); };
        const int before = listed();
        auto *view = f.child<QTreeView>("directiveView");
        // The editor has already run when this call returns, which is why kinds is checked at
        // once, while the requests for the list need a wait.
        f.panel->on_directiveView_clicked(view->model()->index(0, 0));
        QCOMPARE(kinds.size(), 1);
        // The record by its id, then the patient's list again, whatever the editor did.
        QVERIFY(LinkFixture::waitFor([&] { return listed() == before + 2; }));
        const QList<Data::Request> asked = f.link->server->requests(Data::DirectiveListType).mid(before);
        QVERIFY(asked.at(0).parameter(QStringLiteral("directiveId")).toUInt() != 0);
        QCOMPARE(asked.at(1).parameter(QStringLiteral("id")).toUInt(), 1u);
        QVERIFY(LinkFixture::waitFor([&] { return f.rows("directiveView") == 2; }));

        // The add buttons start a referral of their kind.
        f.panel->on_directiveDiagAddButton_clicked();
        f.panel->on_directiveAddButton_clicked();
        // The first entry belongs to the stored referral opened above. The diagnostic button must
        // give kind 1, the other one kind 0.
        QCOMPARE(kinds.mid(1), (QList<int>{1, 0}));
    }

    void aReferralIsNotOpenedWithoutTheRightToSeeIt()
    {
        // A receptionist of a firm that keeps sensitive documents from the desk.
        PanelFixture f(Data::User::ReceptionLevel);
        bool opened = false;
        DocumentsWidget::setEditorRun([&](QDialog *) {
            opened = true;
            return int(QDialog::Rejected);
        });
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->sendRequests();
        // Only the referral list matters here, so the test does not wait for all seven.
        QVERIFY(LinkFixture::waitFor([&] { return f.rows("directiveView") == 2; }));
        const int before = f.link->server->requests(Data::DirectiveListType).size();
        auto *view = f.child<QTreeView>("directiveView");
        f.panel->on_directiveView_clicked(view->model()->index(0, 0));
        QVERIFY(!opened);
        QVERIFY(LinkFixture::roundTrip(f.link->socket.get()));
        // Only the record itself was asked for.
        QCOMPARE(f.link->server->requests(Data::DirectiveListType).size(), before + 1);
        QCOMPARE(f.rows("directiveView"), 2);
    }

    void incidentReportsOpenInTheirHost()
    {
        PanelFixture f;
        QStringList hosts;
        DocumentsWidget::setEditorRun([&](QDialog *dialog) {
            // The report's dialog sits inside a host window, so it is looked for among the
            // children of the dialog being run.
            if (dialog->findChild<AdverseEventDialog *>())
                hosts << dialog->windowTitle();
            return int(QDialog::Rejected);
        });
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->setPojuList();
        auto *view = f.child<QTreeView>("pojuView");
        QVERIFY(LinkFixture::waitFor([&] { return view->model()->rowCount() == 2; }));
        const int asked = f.link->server->requests(Data::AdverseEventType).size();
        f.panel->on_pojuView_clicked(view->model()->index(0, 0));
        QCOMPARE(hosts, QStringList{QStringLiteral("POJU")});
        // Closing the host reads the list again, even after a cancel.
        QVERIFY(LinkFixture::waitFor([&] { return f.link->server->requests(Data::AdverseEventType).size() >= asked + 2; }));
        QCOMPARE(view->model()->rowCount(), 2);
    }

    void aRemovalThatCannotBeSentKeepsItsRow()
    {
        PanelFixture f;
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->sendRequests();
        QVERIFY(f.filled());
        auto *view = f.child<QTreeView>("messageView");
        view->setCurrentIndex(view->model()->index(0, 0));
        // The connection is cut from the server's side, so the client learns of it only later. The
        // click has to wait until the socket no longer counts as connected, or the removal might
        // still be sent.
        f.link->server->run([](DevServer &server, Store &) { server.cutConnections(); });
        QVERIFY(LinkFixture::waitFor([&] { return f.link->socket->linkState() != Socket::Connected; }));
        // Drops anything said while the connection went down, so that the two texts counted below
        // both come from the click.
        f.warnings.clear();
        f.panel->on_messageDeleteButton_clicked();
        // In removingAMessageTakesItOffEveryList the same click empties the list at once; here the
        // row has to stay, because the server still has the message.
        QCOMPARE(f.rows("messageView"), 1);
        QCOMPARE(f.warnings.size(), 2);
        QVERIFY(f.warnings.last().startsWith(QStringLiteral("Ühendus Zuvelo serveriga katkenud!")));
    }

    void noReferralWindowWithoutTheRight()
    {
        PanelFixture f(Data::User::ReceptionLevel);
        f.panel->setAppoint(f.visit(1, 1));
        QVERIFY(f.child<QPushButton>("referralAddButton")->isHidden());
        // The hidden button is only the first bar. The method can be called from elsewhere too, so
        // it has to refuse by itself.
        f.panel->openReferralCreationDialog();
        QCoreApplication::processEvents();
        bool shown = false;
        // Looks through all top-level windows, so the dialog would be found whoever its parent is.
        // The events are processed first, in case it were opened with a delay.
        for (QWidget *window : QApplication::topLevelWidgets())
            shown = shown || qobject_cast<Zuvelo::ReferralCreationDialog *>(window);
        QVERIFY(!shown);
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Teil puudub õigus saatekirja koostamiseks."));
    }

    void fundListsNeedACardSession()
    {
        PanelFixture f;
        XteeSession session;
        session.authType = [] { return int(Data::PasswordAuthMethod); };
        XteeSession::install(session);
        bool asked = false;
        // The assignment is also the return value: the hook notes that the period was asked for
        // and accepts it. It must never run, as the login is checked before any period is offered.
        DocumentsWidget::setPeriodRun([&](QMessageBox *) { return asked = true; });
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->on_disabilityListButton_clicked();
        f.panel->on_recipeListButton_clicked();
        QVERIFY(!asked);
        // One text for each button, in the order of the clicks, and nothing else.
        QCOMPARE(f.warnings,
                 (QStringList{QStringLiteral("TVL loetelu pärimiseks peab kasutaja olema autenditud ID kaarti või Mobiil-ID kasutades!"),
                              QStringLiteral("Retseptide nimekirja pärimiseks peab kasutaja olema autenditud ID kaarti või Mobiil-ID kasutades!")}));
    }

    void sickLeaveListOfThePeriod()
    {
        PanelFixture f;
        const QDate today = QDate(2026, 3, 31);
        // Fixed so that the period offered can be checked to the day: with the server at 31 March
        // 2026 the panel has to suggest 31 March 2025 to 31 March 2026, whatever the computer's
        // clock says.
        f.link->host.serverTime = QDateTime(today, QTime(9, 0));
        f.signInWithCard();
        QDate from;
        QDate to;
        DocumentsWidget::setPeriodRun([&](QMessageBox *box) {
            // The suggested dates are read before they are overwritten below.
            from = box->findChild<QDateEdit *>(QStringLiteral("periodFrom"))->date();
            to = box->findChild<QDateEdit *>(QStringLiteral("periodTo"))->date();
            // The whole of the stand-in's history.
            box->findChild<QDateEdit *>(QStringLiteral("periodFrom"))->setDate(QDate::currentDate().addYears(-2));
            box->findChild<QDateEdit *>(QStringLiteral("periodTo"))->setDate(QDate::currentDate().addDays(1));
            return true;
        });
        QList<QStringList> shown;
        QString title;
        DocumentsWidget::setListDialogRun([&](QDialog *dialog) {
            title = dialog->windowTitle();
            // The cells are copied as text while the dialog exists; the test looks at them only
            // after the hook has returned.
            auto *tree = dialog->findChild<QTreeWidget *>();
            for (int row = 0; row < tree->topLevelItemCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < tree->columnCount(); ++column)
                    cells << tree->topLevelItem(row)->text(column);
                shown << cells;
            }
        });
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->on_disabilityListButton_clicked();
        QCOMPARE(from, QDate(2025, 3, 31));
        QCOMPARE(to, today);
        // Waits for either outcome, so an error from the Fund ends the wait at once and its text
        // is printed by the next line.
        QVERIFY(LinkFixture::waitFor([&] { return !shown.isEmpty() || !f.warnings.isEmpty(); }));
        QVERIFY2(f.warnings.isEmpty(), qPrintable(f.warnings.join(QLatin1Char('\n'))));
        const Data::Request sent = f.link->server->requests(Data::XteeType).last();
        QCOMPARE(sent.parameter(QStringLiteral("action")).toInt(), 39);
        QCOMPARE(sent.parameter(QStringLiteral("list")).toString(), QStringLiteral("tvl_list"));
        QVERIFY(title.startsWith(QStringLiteral("Kõik töövõimetuslehed - ")));
        QCOMPARE(shown.size(), 2);
        // Column 0 is the sheet's number, column 4 its kind and column 5 a yes or no. The two
        // sheets differ in column 5, so both values are covered.
        QCOMPARE(shown.at(0).at(0), QStringLiteral("3100000901"));
        QCOMPARE(shown.at(0).at(5), QStringLiteral("jah"));
        QCOMPARE(shown.at(1).at(4), QStringLiteral("hooldusleht"));
        QCOMPARE(shown.at(1).at(5), QStringLiteral("ei"));
        // The panel keeps the sheets after the dialog has closed.
        QCOMPARE(f.panel->fundSickLeaves().size(), 2);
    }

    void aPrescriptionOfTheFundsListOpensInTheEditor()
    {
        PanelFixture f;
        f.signInWithCard();
        QDate start;
        DocumentsWidget::setPeriodRun([&](QMessageBox *box) {
            auto *from = box->findChild<QDateEdit *>(QStringLiteral("periodFrom"));
            // The suggested start for prescriptions is the current day, not a year back as for
            // sick leave, so the test moves it a year back to reach the older ones.
            start = from->date();
            from->setDate(QDate::currentDate().addYears(-1));
            return true;
        });
        QStringList numbers;
        DocumentsWidget::setListDialogRun([&](QDialog *dialog) {
            auto *tree = dialog->findChild<QTreeWidget *>();
            for (int row = 0; row < tree->topLevelItemCount(); ++row)
                numbers << tree->topLevelItem(row)->text(0);
        });
        Data::Recipe shown;
        Prescriptions::setRun([&](RecipeDialog &dialog) {
            shown = dialog.recipe();
            return int(QDialog::Rejected);
        });
        f.panel->setAppoint(f.visit(1, 1));
        f.panel->on_recipeListButton_clicked();
        QCOMPARE(start, QDateTime::currentDateTime().date());
        QVERIFY(LinkFixture::waitFor([&] { return !numbers.isEmpty() || !f.warnings.isEmpty(); }));
        QCOMPARE(numbers, (QStringList{QStringLiteral("1012000901"), QStringLiteral("1012000902")}));
        const Data::Request listed = f.link->server->requests(Data::XteeType).last();
        QCOMPARE(listed.parameter(QStringLiteral("action")).toInt(), 11);

        // The cells are left blank on purpose: recipeData must go by the row's position and take
        // the number from the list the panel received. Row 1 is therefore 1012000902, the second
        // of the numbers above.
        QTreeWidget rows;
        rows.addTopLevelItem(new QTreeWidgetItem(QStringList{QString()}));
        rows.addTopLevelItem(new QTreeWidgetItem(QStringList{QString()}));
        f.panel->recipeData(rows.model()->index(1, 0));
        QVERIFY(LinkFixture::waitFor([&] { return !shown.m_recipeNumber.isEmpty() || !f.warnings.isEmpty(); }));
        QVERIFY2(f.warnings.isEmpty(), qPrintable(f.warnings.join(QLatin1Char('\n'))));
        QCOMPARE(shown.m_recipeNumber, QByteArray("1012000902"));
        const Data::Request one = f.link->server->requests(Data::XteeType).last();
        // The list went out as action 11, a single prescription goes as 12.
        QCOMPARE(one.parameter(QStringLiteral("action")).toInt(), 12);
        const Data::Recipe asked = one.parameter(QStringLiteral("data")).value<Data::Recipe>();
        // The licence given to the user in the fixture, sent along as the doctor asking.
        QCOMPARE(asked.m_doctorCode, QByteArray("D12345"));
        QCOMPARE(f.panel->queryFrame()->title(), QStringLiteral("Retsepti info pärimine Tervisekassast"));
        Prescriptions::setRun({});
    }

    void fundAnswersThatShowNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("failed") << int(Data::StatusFailed) << QStringLiteral("tvl_list") << QString()
                                << QStringLiteral("Loetelu päring ebaõnnestus:\nTeenus ei vasta");
        QTest::newRow("not xml") << int(Data::StatusSuccess) << QStringLiteral("tvl_list") << QStringLiteral("<<")
                                 << QStringLiteral("Loetelu päring ebaõnnestus:\nsisu puudub");
        QTest::newRow("no body") << int(Data::StatusSuccess) << QStringLiteral("tvl_list")
                                 << QStringLiteral("<Envelope><Body/></Envelope>")
                                 << QStringLiteral("Loetelu päring ebaõnnestus:\nXMLi keha puudub");
        QTest::newRow("no sheets") << int(Data::StatusSuccess) << QStringLiteral("tvl_list")
                                   << QStringLiteral("<Envelope><keha><tvlid/></keha></Envelope>")
                                   << QStringLiteral("Loetelu päring ebaõnnestus:\nValitud perioodis ei leitud ühtegi töövõimetuslehte");
        // Any list name but tvl_list is read as prescriptions. The content does hold a sick-leave
        // sheet, yet the message speaks of prescriptions, so the name decides and not the content.
        // The body is accepted as "response" here, where the row above has "keha".
        QTest::newRow("another list is prescriptions") << int(Data::StatusSuccess) << QStringLiteral("muu")
                                                       << QStringLiteral("<response><tvlid><tvl/></tvlid></response>")
                                                       << QStringLiteral("Loetelu päring ebaõnnestus:\nValitud perioodis ei leitud ühtegi retsepti");
    }
    void fundAnswersThatShowNothing()
    {
        QFETCH(int, status);
        QFETCH(QString, list);
        QFETCH(QString, content);
        QFETCH(QString, message);
        PanelFixture f;
        bool listShown = false;
        DocumentsWidget::setListDialogRun([&](QDialog *) { listShown = true; });
        f.panel->setAppoint(f.visit(1, 1));
        Data::Response answer(Data::Request(Data::XteeType, QString()));
        answer.setStatus(status);
        // Set for every row, but it may only appear in the message of the failed one; an answer
        // that succeeded is judged by its "content".
        answer.setData(QStringLiteral("Teenus ei vasta"));
        answer.setParameter(QStringLiteral("list"), list);
        answer.setParameter(QStringLiteral("content"), content);
        f.panel->receivedResponse(answer);
        QVERIFY(!listShown);
        // Exactly one text, so a bad answer is reported once and no further error follows from it.
        QCOMPARE(f.warnings, QStringList{message});
    }

    void aPrescriptionWithoutNumberSendsNothing()
    {
        PanelFixture f;
        f.panel->setAppoint(f.visit(1, 1));
        Data::Response answer(Data::Request(Data::XteeType, QString()));
        answer.setStatus(Data::StatusSuccess);
        answer.setParameter(QStringLiteral("list"), QStringLiteral("retsept_loetelu"));
        // Two entries, each lacking what the other has: the first a state X without a number, the
        // second a number without a state. Both must still get a row, with the lacking cell empty,
        // so that the rows keep matching the positions in the panel's list.
        answer.setParameter(QStringLiteral("content"),
                            QStringLiteral("<keha><retsept><retseptiinfo><staatus>X</staatus></retseptiinfo>"
                                           "<retseptiinfo><retseptinumber>1012000902</retseptinumber></retseptiinfo>"
                                           "</retsept></keha>"));
        QList<QStringList> shown;
        DocumentsWidget::setListDialogRun([&](QDialog *dialog) {
            auto *tree = dialog->findChild<QTreeWidget *>();
            for (int row = 0; row < tree->topLevelItemCount(); ++row)
                shown << QStringList{tree->topLevelItem(row)->text(0), tree->topLevelItem(row)->text(4)};
        });
        f.panel->receivedResponse(answer);
        QCOMPARE(shown, (QList<QStringList>{{QString(), QStringLiteral("X")}, {QStringLiteral("1012000902"), QString()}}));
        // Both request types are counted together, so a query sent by either way would be noticed.
        const int before = f.link->server->requests(Data::XteeType).size() + f.link->server->requests(Data::MISPType).size();
        QTreeWidget tree;
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QString()}));
        // Row 0 is the entry without a number, so there is nothing to ask for. The next call asks
        // a model of one row for row 5, which gives an invalid index; that too must send nothing.
        f.panel->recipeData(tree.model()->index(0, 0));
        f.panel->recipeData(tree.model()->index(5, 0));
        QVERIFY(LinkFixture::roundTrip(f.link->socket.get()));
        QCOMPARE(f.link->server->requests(Data::XteeType).size() + f.link->server->requests(Data::MISPType).size(), before);
    }
};

} // namespace

// Makes the application object, which widgets need before any of them is built, and runs the
// private slots as tests. The .moc include after it is required because the Q_OBJECT class is
// declared in a source file and not in a header.
QTEST_MAIN(TestDocumentsPanel)
#include "tst_documentspanel.moc"
