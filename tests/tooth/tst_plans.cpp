// The treatment plans' models and the plans' round trips with the stand-in.

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/tooth/treatmentdocumentcursor.h"
#include "client/src/tooth/treatmentmodel.h"
#include "client/src/tooth/treatmentpricemodel.h"
#include "client/src/tooth/treatmenttabwidget.h"
#include "client/src/tooth/treatmentwidget.h"
#include "client/src/tooth/treatmentvariantwidget.h"
#include "client/src/kit/favoriteedit.h"
#include "client/src/tooth/treatmentviewdelegate.h"
#include "client/src/tooth/treatmentviewmodel.h"
#include "client/src/tooth/treatmentvisitview.h"
#include "client/src/tooth/workmaterialsview.h"
#include "data/core/money.h"
#include "client/src/chart/toothgroup.h"
#include "data/core/registry.h"
#include "devserver/patients.h"
#include "devserver/plans.h"
#include "devserver/server.h"
#include "devserver/treatment.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/print/printfixture.h"
#include "tests/support/linkfixture.h"

#include <QAbstractItemModelTester>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QIcon>
#include <QTextDocument>
#include <QTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QInputDialog>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds a plan of patient 9, created by user 2 on 10.03.2026 at 9:00, the values the list tests
// read back. "approved" is stored only when the variant is valid, which keeps three cases apart:
// planOf(1) has no such parameter, planOf(3, QVariant(QVariant::Int)) has one that is present but
// null, and planOf(4, 1) has a real value.
Data::TreatmentPlan planOf(quint32 id, const QVariant &approved = QVariant())
{
    Data::TreatmentPlan plan;
    plan.setCommonId(id);
    plan.setPatientId(9);
    plan.setCreatedBy(2);
    plan.setCreatedDateTime(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    if (approved.isValid())
        plan.setParameter(QStringLiteral("approved"), approved);
    return plan;
}

// The discount stays raw bytes, because the tests check how typed text such as "10%", "60", "5,5"
// or "abc" is read. Leaving out groupType passes a null string, and the row then gets no
// parameters at all, which is how a code without a work type of its own is made.
Data::BillRow priceRow(const QByteArray &code, double price, const QByteArray &discount, double quantity,
                       const QString &groupType = QString())
{
    // The code doubles as its description, so a test that looks for a particular text in a
    // printout sets the description again itself.
    Data::BillRow row;
    row.setServiceCode(code);
    row.setServiceDesc(QString::fromLatin1(code));
    row.setPrice(price);
    row.setMultiplier2(discount);
    row.setAmount(quantity);
    if (!groupType.isNull())
        row.setParameters(Data::StringMap(QMap<QString, QString>{{QStringLiteral("groupType"), groupType}}));
    return row;
}

// A client signed in to a test server that has the plan handlers installed. The cache is declared
// before the link, so it is built first and torn down last, and it exists for as long as the
// connection does.
struct PlanLink
{
    CacheDatabase cache;
    LinkFixture link;

    PlanLink()
    {
        // The user has to be known to the server before the login below. Id 4 is also what the
        // tests expect as the creator of plans saved over this link.
        link.addUser(4, QStringLiteral("juhan"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        // The plans are of demo patients (9 among them), who are the practice's.
        link.server->run([](DevServer &server, Store &store) {
            seedDemoPatients(store);
            installPlans(server);
        });
        // A QVERIFY here would only return from the constructor and let the test run on without a
        // link, so a failed set-up ends the whole program instead.
        if (!link.connect())
            qFatal("no link");
        link.socket->loginWithPassword(QStringLiteral("juhan"), "zuvelo");
        // The login is answered later, not by the call itself. The host showing user 4 is the sign
        // that it went through, and requests sent before that would not be those of a signed-in
        // user.
        if (!LinkFixture::waitFor([this] { return link.host.user().id() == 4; }))
            qFatal("no login");
    }

    // Sends a single plan request and waits for its answer. The tests use action 8 to add a plan,
    // 6 to change one and 7 to delete one. The plan as the server stored it comes back in the
    // answer's parameter "data", not in its data().
    Data::Response save(int action, const Data::TreatmentPlan &plan)
    {
        QObject context;
        return link.socket->call(&context, Data::Request(Data::TreatmentType, action, plan.toVariant(), QString()), 10000);
    }

    // Fetches the plans of one patient. An answer that holds no plan list converts to an empty
    // list, so an empty result alone does not tell "no plans" from a failed request. Pass echoedId
    // to check that the answer names the patient asked for; it becomes 0 when the answer has no
    // id.
    Data::TreatmentPlanList list(quint32 patientId, int *echoedId = nullptr)
    {
        QObject context;
        Data::Request request(Data::TreatmentListType, QString());
        request.setParameter(QStringLiteral("id"), QVariant(patientId));
        const Data::Response answer = link.socket->call(&context, request, 10000);
        if (echoedId)
            *echoedId = answer.parameter(QStringLiteral("id")).toInt();
        return answer.data().value<Data::TreatmentPlanList>();
    }
};

// A visit told apart by its comment, which is all the order tests compare. Tooth 0 means that no
// tooth is added, as for a consultation.
Data::ToothVisit plannedVisit(const QString &comment, quint8 tooth = 0)
{
    Data::ToothVisit visit;
    visit.setComment(comment);
    visit.setCreatedBy(4);
    if (tooth)
        visit.addTooth(tooth);
    return visit;
}

// Reduces the model to its comments in row order, so that a move, an insertion or a refusal can be
// checked with one list comparison.
QStringList visitComments(const TreatmentViewModel &model)
{
    QStringList comments;
    for (const Data::ToothVisit &visit : model.visits())
        comments << visit.comment();
    return comments;
}

// A signed-in user for the visits a dropped tooth makes.
struct PlanUser
{
    // The host must stay ahead of the socket: the socket is given its address, so the host has to
    // be built first and destroyed last.
    FakeHost host;
    Socket socket{&host};
    PlanUser()
    {
        Data::User user;
        user.setId(4);
        host.setUser(user);
    }
};

// Answers every modal dialog of type D that comes up while it lives.
template <class D>
class PlanModalAnswer : public QObject
{
public:
    // A modal dialog holds up the test inside the call that opens it, so the answer has to come
    // from the dialog's own event loop. The timer looks for one every 5 ms. Create this object
    // before the call that opens the dialog, and keep it in a small block so that it does not
    // answer later dialogs.
    explicit PlanModalAnswer(std::function<void(D *)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // With no modal widget up, or one of another type, the cast gives null and the tick
            // does nothing.
            if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
                // The answer has to close the dialog, or the next tick finds it again and counts
                // it once more. A count of exactly 1 therefore shows both that the question was
                // asked and that the first answer ended it.
                ++answered;
                m_answer(dialog);
            }
        });
        m_timer.start();
    }
    int answered = 0;

private:
    // Declared before the timer, so the timer is destroyed first and the function outlives the
    // last tick.
    std::function<void(D *)> m_answer;
    QTimer m_timer;
};

} // namespace

// QtTest runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. The fixtures are built inside the slots, so the tests share no state and
// can be run singly. Slots with a PlanLink go through a real client connection; the others feed
// the models and widgets directly.
class TestPlans : public QObject
{
    Q_OBJECT

private slots:
    // Runs once ahead of the tests, because they pass the Data types through variants and
    // requests.
    void initTestCase() { Data::registerTypes(); }

    // Covers the plan list: the text and lock icon of a row, inserting and removing rows, and
    // replacing a plan in place.
    void planListRows()
    {
        ModelFixture f;
        Data::User mari;
        mari.setId(2);
        mari.setFirstName(QStringLiteral("Mari"));
        mari.setLastName(QStringLiteral("Maasikas"));
        mari.setParam(QStringLiteral("deleted"), 0);
        // The row text joins the plan's date with its creator's name. Plans from planOf are
        // created by user 2, so Mari has to be in the doctor list before the first row is read.
        f.model->doctorListModel()->setUsers({mari});

        // The five plans differ in "approved" only: missing, false, null, 1 and missing again. The
        // list of expected locks below follows this order.
        TreatmentModel model({planOf(1), planOf(2, QVariant(false)), planOf(3, QVariant(QVariant::Int)),
                              planOf(4, 1), planOf(5)},
                             9);
        // The tester listens to the model's signals and checks its indexes and row counts after
        // each change, so the insertions and removals below are also tested for correct begin and
        // end notifications.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("10.03.2026 Mari Maasikas"));
        QVERIFY(!model.index(0, 1).data().isValid());
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Raviplaanid"));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::SizeHintRole).toSize(), QSize(24, 24));
        // Any non-null "approved", even false, locks; a null one does not.
        const QList<bool> locked{false, true, false, true, false};
        for (int row = 0; row < 5; ++row) {
            const QVariant icon = model.index(row, 1).data(Qt::DecorationRole);
            QCOMPARE(icon.isValid(), locked.at(row));
            if (icon.isValid())
                QVERIFY(!icon.value<QIcon>().pixmap(24, 24).isNull());
            QVERIFY(!model.index(row, 0).data(Qt::DecorationRole).isValid());
        }

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Three rows go in before row 2 and are announced by a single signal with the inclusive
        // range 2 to 4. The count goes from 5 to 8.
        QVERIFY(model.insertRows(2, 3));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(inserted.at(0).at(2).toInt(), 4);
        QCOMPARE(model.rowCount(), 8);
        for (int row = 2; row <= 4; ++row) {
            // A fresh row is not blank: it carries the model's own patient, 9, so that a plan
            // written into it belongs to the right patient. Id 0 marks it as not stored yet.
            const Data::TreatmentPlan fresh(model.index(row, 0).data(TreatmentModel::PlanRole));
            QCOMPARE(fresh.patientId(), 9);
            QCOMPARE(fresh.id(), 0);
            Data::TreatmentPlan empty;
            empty.setPatientId(9);
            QCOMPARE(fresh, empty);
        }
        // Plan 3 stood in row 2 and was pushed down by the three new rows.
        QCOMPARE(Data::TreatmentPlan(model.index(5, 0).data(TreatmentModel::PlanRole)).id(), 3);

        // Rows 7 and 8 are asked for, but 7 is the last row. The removal is refused as a whole and
        // not cut down to the one row that exists.
        QVERIFY(!model.removeRows(7, 2));
        QCOMPARE(model.rowCount(), 8);
        // Rows 6 and 7 hold plans 4 and 5, so plan 3 in row 5 becomes the last one.
        QVERIFY(model.removeRows(6, 2));
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(Data::TreatmentPlan(model.index(5, 0).data(TreatmentModel::PlanRole)).id(), 3);

        // Only PlanRole replaces a plan; the usual edit role is refused, so an ordinary editor
        // cannot overwrite a row.
        QVERIFY(!model.setData(model.index(0, 0), planOf(7).toVariant(), Qt::EditRole));
        QVERIFY(model.setData(model.index(0, 0), planOf(7, 0).toVariant(), TreatmentModel::PlanRole));
        // Written through column 0 and read through column 1: both columns show the same plan. Its
        // "approved" is 0, which is not null, so the lock icon appears.
        QCOMPARE(Data::TreatmentPlan(model.index(0, 1).data(TreatmentModel::PlanRole)).id(), 7);
        QVERIFY(model.index(0, 1).data(Qt::DecorationRole).isValid());
    }

    void priceTotals_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QByteArray>("discount");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("total");
        // 10% off 50 leaves 45, and two of them make 90.
        QTest::newRow("percent") << 50.0 << QByteArray("10%") << 2.0 << 90.0;
        // The discount of 60 is above the price: (50 - 60) x 2 is -20, and the total is held at 0.
        QTest::newRow("amount over the price") << 50.0 << QByteArray("60") << 2.0 << 0.0;
        QTest::newRow("no quantity") << 50.0 << QByteArray("10%") << 0.0 << 0.0;
        // The limit of 0 applies to the finished product, not to the discounted unit price: (50 -
        // 60) x -1 gives 10. Limiting the unit price first would give 0 here.
        QTest::newRow("negative quantity") << 50.0 << QByteArray("60") << -1.0 << 10.0;
        // Text that is not a number counts as no discount, so the full price stays.
        QTest::newRow("not a number") << 50.0 << QByteArray("abc") << 1.0 << 50.0;
    }
    void priceTotals()
    {
        QFETCH(double, price);
        QFETCH(QByteArray, discount);
        QFETCH(double, quantity);
        QFETCH(double, total);
        Data::ToothVisit visit;
        // Codes are kept by work type. With one visit and one code, the code is the first child of
        // the first top-level row, which is the index read below.
        visit.setHKCodes({{quint8(3), {priceRow("7400", price, discount, quantity)}}});
        TreatmentPriceModel model;
        model.setVisits({visit});
        const QModelIndex code = model.index(0, TreatmentPriceModel::TotalColumn, model.index(0, 0));
        QCOMPARE(code.data().toDouble(), total);
    }

    // Follows a price edit from the tree to the visit handed on by the signal. Visits are the top
    // level and their codes the children; only the children can be edited.
    void priceTreeAndEdits()
    {
        Data::ToothVisit general;
        general.setComment(QStringLiteral("Konsultatsioon"));
        Data::ToothVisit fillings;
        fillings.setToothList({QStringLiteral("11"), QStringLiteral("12")});
        fillings.setComment(QStringLiteral("Täidis"));
        // Both codes come in under work type 19, but only the first names it in its own
        // "groupType". The difference shows once an edit rebuilds the visit.
        fillings.setHKCodes({{quint8(19), {priceRow("7400", 40, "", 1, QStringLiteral("19")),
                                           priceRow("7401", 20, "", 1)}}});
        TreatmentPriceModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        model.setVisits({general, fillings});
        QCOMPARE(model.rowCount(), 2);
        // A visit without teeth is headed "Üldine"; one with teeth lists them, joined by commas,
        // before its comment.
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Üldine Konsultatsioon"));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("11,12 Täidis"));
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Kokku"));
        const QModelIndex visitRow = model.index(1, 0);
        QCOMPARE(model.rowCount(visitRow), 2);
        QVERIFY(!(model.flags(model.index(0, 0, visitRow)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, 3, visitRow)) & Qt::ItemIsEditable);
        // The total is worked out from the other columns, so it cannot be edited, unlike the
        // quantity beside it.
        QVERIFY(!(model.flags(model.index(0, 4, visitRow)) & Qt::ItemIsEditable));
        // A visit row refuses edits outright, even in a column that is editable for its codes.
        QVERIFY(!model.setData(model.index(1, 1), 5.0));

        QSignalSpy changed(&model, &TreatmentPriceModel::priceChanged);
        const QModelIndex quantity = model.index(0, TreatmentPriceModel::QuantityColumn, visitRow);
        // An unknown role is refused before anything is changed, so it also sends no signal; the
        // count checked below is still 1 after the next edit.
        QVERIFY(!model.setData(quantity, 2.7, Qt::DisplayRole + 100));
        // Quantities are whole numbers: 2.7 is taken as 3, in the tree as well as in the visit's
        // own quantities.
        QVERIFY(model.setData(quantity, 2.7));
        QCOMPARE(quantity.data().toDouble(), 3.0);
        QCOMPARE(changed.count(), 1);
        // The first argument is the visit's row in the model, the second the visit rebuilt from
        // the rows of the tree.
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        const Data::ToothVisit updated = changed.at(0).at(1).value<Data::ToothVisit>();
        // Grouped by each row's own "groupType"; a row without one goes to work type 0.
        QCOMPARE(updated.HKCodes().keys().size(), 2);
        // Code 7400 stays under 19 by its own parameter, while 7401, which came in under 19 as
        // well, is now found under 0.
        QCOMPARE(updated.HKCodes().value(19).size(), 1);
        QCOMPARE(updated.HKCodes().value(19).first().amount(), 3.0);
        QCOMPARE(updated.HKCodes().value(0).first().serviceCode(), QByteArray("7401"));
        QCOMPARE(updated.quantities().value("7400"), quint8(3));

        // A forced edit of a column that is not editable changes nothing but still hands the visit on.
        QVERIFY(model.setData(model.index(1, 0, visitRow), QStringLiteral("x")));
        QCOMPARE(model.index(1, 0, visitRow).data().toString(), QStringLiteral("7401"));
        QCOMPARE(changed.count(), 2);
        QVERIFY(model.setData(model.index(1, 2, visitRow), QStringLiteral("50%")));
        // Half of 20 for a quantity of 1 leaves 10; the total follows the discount at once.
        QCOMPARE(model.index(1, 4, visitRow).data().toDouble(), 10.0);
        // The edits were all in the second visit, and the first must still be equal to what was
        // set.
        QCOMPARE(model.index(0, 0).data(TreatmentPriceModel::VisitRole).value<Data::ToothVisit>(), general);
    }


    // The target -1 stands for an invalid index, that is, a drop below the last visit.
    void visitDragAndDrop_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("onto");
        QTest::addColumn<QStringList>("after");
        // The target row counts in the list after the dragged visit is taken out. Without A the
        // list is B, C; putting A at row 2 gives B, C, A, so a visit dropped on a later one lands
        // behind it.
        QTest::newRow("first onto last") << 0 << 2 << QStringList{"B", "C", "A"};
        // Going up, C is taken out and put at row 0, in front of the visit it was dropped on.
        QTest::newRow("last onto first") << 2 << 0 << QStringList{"C", "A", "B"};
        QTest::newRow("onto the empty area") << 0 << -1 << QStringList{"B", "C", "A"};
    }
    void visitDragAndDrop()
    {
        QFETCH(int, from);
        QFETCH(int, onto);
        QFETCH(QStringList, after);
        TreatmentViewModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setVisits({plannedVisit("A"), plannedVisit("B"), plannedVisit("C")});
        QSignalSpy refreshed(&model, &TreatmentViewModel::refresh);
        // The caller owns the mime data that mimeData returns, hence the unique_ptr.
        std::unique_ptr<QMimeData> mime(model.mimeData({model.index(from)}));
        QCOMPARE(mime->formats().first(), QStringLiteral("application/x-visit"));
        // The index passed as parent decides where the visit goes. The row and column arguments
        // are 0 in all three cases and yet the results differ.
        QVERIFY(model.dropMimeData(mime.get(), Qt::MoveAction, 0, 0, onto < 0 ? QModelIndex() : model.index(onto)));
        QCOMPARE(visitComments(model), after);
        // One drop asks for one refresh, although it both removes and inserts a visit.
        QCOMPARE(refreshed.count(), 1);
    }

    // A visit drop moves a row of this very list, so it is accepted only when the payload comes
    // from this process and its row still holds the visit it carries. A tooth drop creates a visit
    // and needs the process mark alone.
    void foreignDropsRefused()
    {
        TreatmentViewModel model;
        TreatmentViewModel other;
        model.setVisits({plannedVisit("A"), plannedVisit("B")});
        other.setVisits({plannedVisit("X"), plannedVisit("A")});
        const QStringList whole{"A", "B"};

        // Another list's drag: neither list changes.
        std::unique_ptr<QMimeData> fromOther(other.mimeData({other.index(1)}));
        // The dragged "A" equals a visit of this model, but it comes from row 1, where this model
        // holds "B". Accepting it would move or remove the wrong row.
        QVERIFY(!model.dropMimeData(fromOther.get(), Qt::MoveAction, 0, 0, QModelIndex()));
        QCOMPARE(visitComments(model), whole);
        QCOMPARE(visitComments(other), (QStringList{"X", "A"}));

        // Another process's drag: the same bytes without this process's mark.
        std::unique_ptr<QMimeData> own(model.mimeData({model.index(0)}));
        QMimeData foreign;
        // Copies the payload byte for byte and leaves out just the origin mark, so the missing
        // mark is the only difference from a drop that would be accepted.
        for (const QString &format : own->formats()) {
            if (format != ToothGroup::DragOriginFormat)
                foreign.setData(format, own->data(format));
        }
        QVERIFY(!model.dropMimeData(&foreign, Qt::MoveAction, 0, 0, QModelIndex()));
        // A mark that is present but belongs to something else must be refused in the same way as
        // a missing one.
        foreign.setData(ToothGroup::DragOriginFormat, QByteArray(16, 'x'));
        QVERIFY(!model.dropMimeData(&foreign, Qt::MoveAction, 0, 0, QModelIndex()));
        QCOMPARE(visitComments(model), whole);

        // A payload whose row does not hold the visit it carries.
        QByteArray bytes;
        {
            // The stream lives in its own block so that it is finished before the bytes are used.
            // The order written, the visit and then its row as qint32, is the payload's format.
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << plannedVisit("Z") << qint32(0);
        }
        // The mime data keeps its genuine origin mark, so this refusal can only come from
        // comparing the visit: the payload says "Z" is in row 0, and the model has "A" there.
        own->setData(TreatmentViewModel::VisitFormat, bytes);
        QVERIFY(!model.dropMimeData(own.get(), Qt::MoveAction, 0, 0, QModelIndex()));
        QCOMPARE(visitComments(model), whole);

        // A tooth dragged in another process.
        PlanUser user;
        Data::Tooth tooth(16);
        // The tooth needs some work on it, because a bare tooth yields no visit and the accepted
        // drop below would add nothing.
        tooth.setSideAction(2, 1, 1);
        QMimeData toothMime;
        toothMime.setData(TreatmentViewModel::ToothFormat, ToothGroup::dragPayload(tooth));
        QVERIFY(!model.dropMimeData(&toothMime, Qt::MoveAction, 0, 0, QModelIndex()));
        QCOMPARE(visitComments(model), whole);
        // The same payload is accepted once the mark is there, which shows that the refusal above
        // was about the origin and not about the tooth.
        toothMime.setData(ToothGroup::DragOriginFormat, ToothGroup::dragOrigin());
        QVERIFY(model.dropMimeData(&toothMime, Qt::MoveAction, 0, 0, QModelIndex()));
        // Dropped on the empty area, the new visit goes to the end and takes its comment from the
        // name of the work. Its creator is the user that PlanUser signs in.
        QCOMPARE(visitComments(model), (QStringList{"A", "B", "Täidis"}));
        QCOMPARE(model.visits().last().createdBy(), quint16(4));
    }

    // Checks how the work marked on a tooth becomes a planned visit: one visit per call, whatever
    // the number of works, or none when there is no work.
    void visitsFromTooth()
    {
        CacheDatabase cache;
        PlanUser user;
        Data::Tooth filled(16);
        filled.setObjectId(Data::Tooth::positionForToothId(16));
        filled.setSideAction(2, 1, 1);
        filled.setSideAction(2, 3, 1);
        // Side 0 means work on the whole tooth. It adds its name to the comment but no side, so
        // the visit ends with two sides from the three marks.
        filled.setSideAction(19, 0, 1);
        const Data::ToothVisitList one = TreatmentViewModel::visitsFromTooth(filled);
        QCOMPARE(one.size(), 1);
        // The filling is marked on two sides but named once, followed by the next kind of work.
        QCOMPARE(one.first().comment(), QStringLiteral("Täidis, Juureravi"));
        QCOMPARE(one.first().sides().size(), 2);
        QCOMPARE(one.first().toothList(), QList<quint8>{16});
        QCOMPARE(one.first().createdBy(), quint16(4));

        Data::Tooth extracted(16);
        extracted.setSideAction(4, 0, 1);
        const Data::ToothVisitList extra = TreatmentViewModel::visitsFromTooth(extracted);
        QCOMPARE(extra.size(), 1);
        // Work on the whole tooth alone leaves the list of sides empty.
        QVERIFY(extra.first().sides().isEmpty());

        Data::Tooth implant(16);
        implant.setSideAction(60, 0, 1);
        QCOMPARE(TreatmentViewModel::visitsFromTooth(implant).size(), 1);
        // The call also rewrites the tooth it is given: work type 60 is turned into type 3. The
        // keys hold the work type in the upper byte, so type 3 without a side is 3 << 8 = 768 and
        // type 60 is 15360. Looking up a key that is gone gives 0, which is what the second check
        // relies on.
        QCOMPARE(implant.sideActions().value(quint16(3 << 8)), quint8(3));
        QCOMPARE(implant.sideActions().value(quint16(60 << 8)), quint8(0));

        Data::Tooth bare(16);
        QVERIFY(TreatmentViewModel::visitsFromTooth(bare).isEmpty());
    }

    void visitModelEdits()
    {
        TreatmentViewModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setVisits({plannedVisit("A"), plannedVisit("B")});
        model.prependVisit(plannedVisit("P"));
        QCOMPARE(visitComments(model), (QStringList{"P", "A", "B"}));
        // InsertRole puts the visit before the index, so P, A, B becomes P, I, A, B. The next line
        // uses the default role and replaces P by R in place.
        QVERIFY(model.setData(model.index(1), QVariant::fromValue(plannedVisit("I")), TreatmentViewModel::InsertRole));
        QVERIFY(model.setData(model.index(0), QVariant::fromValue(plannedVisit("R"))));
        // Writing an empty visit removes the row. Row 3 is B at this point, which leaves R, I, A.
        QVERIFY(model.setData(model.index(3), QVariant::fromValue(Data::ToothVisit())));
        QCOMPARE(visitComments(model), (QStringList{"R", "I", "A"}));
        QVERIFY(!model.setData(QModelIndex(), QVariant::fromValue(plannedVisit("X"))));
        QCOMPARE(model.mimeTypes(), (QStringList{"application/x-visit", "application/x-tooth"}));
    }

    // Draws a card into an image and probes single pixels, then sends mouse events to the same
    // places. The coordinates are those of the 400 x 50 rectangle set in the option.
    void visitCard()
    {
        Data::ToothVisit teeth = plannedVisit(QStringLiteral("Kroon"));
        teeth.addTooth(11);
        teeth.addTooth(12);
        teeth.setHKCodes({{quint8(3), {priceRow("7400", 50, "10%", 1)}}});
        TreatmentViewModel model;
        model.setVisits({teeth, plannedVisit(QStringLiteral("Konsultatsioon"))});
        TreatmentViewDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 400, 50);
        QCOMPARE(delegate.sizeHint(option, model.index(0)), QSize(400, 50));

        QImage image(400, 50, QImage::Format_RGB32);
        // Red is neither the card's white nor its black, so a pixel the delegate leaves unpainted
        // cannot pass for a painted one.
        image.fill(Qt::red);
        {
            // The painter is closed by the end of the block, before the pixels are read.
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0));
        }
        // The card is white with a black frame; the tooth box of two teeth ends 42 pixels in.
        QCOMPARE(image.pixelColor(200, 46), QColor(Qt::white));
        QCOMPARE(image.pixelColor(0, 20), QColor(Qt::black));
        // The box's frame lies 2 pixels outside it: 5 + 42 + 2.
        QCOMPARE(image.pixelColor(5 + 42 + 2, 14), QColor(Qt::black));
        // Seven pixels right of the frame, 50 to 56, must be white: the box ends there and nothing
        // runs on beyond it.
        for (int x = 5 + 42 + 3; x < 5 + 42 + 10; ++x)
            QCOMPARE(image.pixelColor(x, 14), QColor(Qt::white));
        bool priceInk = false;
        // Looks for any pixel that is not white in the price area, because the exact shape of the
        // text depends on the font.
        for (int x = 290; x < 394 && !priceInk; ++x) {
            for (int y = 5; y < 25 && !priceInk; ++y)
                priceInk = image.pixelColor(x, y) != QColor(Qt::white);
        }
        QVERIFY(priceInk);

        QSignalSpy clicked(&delegate, &TreatmentViewDelegate::priceClicked);
        // The point 350, 15 lies inside the area where the price was just found.
        QMouseEvent onPrice(QEvent::MouseButtonRelease, QPointF(350, 15), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QVERIFY(delegate.editorEvent(&onPrice, &model, option, model.index(0)));
        QMouseEvent elsewhere(QEvent::MouseButtonRelease, QPointF(50, 40), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // A release elsewhere on the card is still reported as handled, but it does not count as a
        // click on the price.
        QVERIFY(delegate.editorEvent(&elsewhere, &model, option, model.index(0)));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(350, 15), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!delegate.editorEvent(&press, &model, option, model.index(0)));
        // Three events, one signal: the press is not acted on, so a click is not reported twice.
        QCOMPARE(clicked.count(), 1);
    }


    // Covers the tabs of a textual plan's variants: reading and writing them, closing, adding and
    // renaming. The dialogs are answered from timers set up before the call that opens them.
    void variantTabs()
    {
        TreatmentTabWidget tabs;
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.tabText(0), QStringLiteral("Raviplaan"));

        Data::TreatmentPlan::Variant a;
        a.title = QStringLiteral("Juureravi");
        // The texts are HTML, so the entity has to survive being put into the editor and read
        // back; turned into a bare "<" it would be taken for a tag.
        a.description = QStringLiteral("Kanalid a&lt;b");
        Data::TreatmentPlan::Variant b;
        b.title = QStringLiteral("Implantaat");
        b.summary = QStringLiteral("5 &amp; 6");
        // The variants replace what is there: the default tab goes, and the count is 2 and not 3.
        tabs.setVariants({a, b});
        QCOMPARE(tabs.count(), 2);
        const QList<Data::TreatmentPlan::Variant> read = tabs.variants();
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).title, a.title);
        // Checked with contains, since an editor may wrap the text it gives back in a whole HTML
        // document. The title is plain text and is compared exactly.
        QVERIFY(read.at(0).description.contains(QStringLiteral("Kanalid a&lt;b")));
        QVERIFY(read.at(1).summary.contains(QStringLiteral("5 &amp; 6")));
        auto *page = qobject_cast<TreatmentVariantWidget *>(tabs.widget(0));
        QVERIFY(page);
        QCOMPARE(page->care()->favoriteId(), uchar(28));

        // Closing asks first; Cancel keeps the tab, OK removes it; the last tab stays.
        {
            PlanModalAnswer<QMessageBox> cancel([](QMessageBox *box) {
                QVERIFY(box->text().contains(QStringLiteral("\"Implantaat\"")));
                box->button(QMessageBox::Cancel)->click();
            });
            tabs.closeTab(1);
            QCOMPARE(cancel.answered, 1);
        }
        QCOMPARE(tabs.count(), 2);
        {
            PlanModalAnswer<QMessageBox> ok([](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
            tabs.closeTab(1);
            // Tried repeatedly, so the tab may also go a little after closeTab has returned.
            QTRY_COMPARE(tabs.count(), 1);
            tabs.closeTab(0);
            // The count is still 1 after the second closeTab, so the last tab stays without a
            // question being asked.
            QCOMPARE(ok.answered, 1);
        }
        QCOMPARE(tabs.count(), 1);

        // A plan without variants still gets one default tab, so there is always a page to write
        // on.
        tabs.setVariants({});
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.tabText(0), QStringLiteral("Raviplaan"));
        {
            PlanModalAnswer<QInputDialog> title([](QInputDialog *dialog) {
                // The suggested title continues the count: with one tab open it offers number 2.
                QCOMPARE(dialog->textValue(), QStringLiteral("Raviplaan 2"));
                dialog->setTextValue(QStringLiteral("Kroon"));
                dialog->accept();
            });
            tabs.addTab();
        }
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(tabs.currentIndex(), 1);
        QCOMPARE(tabs.tabText(1), QStringLiteral("Kroon"));

        // A double click on a tab renames it; on the empty bar it passes on.
        tabs.resize(600, 300);
        tabs.show();
        // The tab rectangles used below are only meaningful once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        {
            PlanModalAnswer<QInputDialog> rename([](QInputDialog *dialog) {
                dialog->setTextValue(QStringLiteral("Sild"));
                dialog->accept();
            });
            const QPoint onTab = tabs.tabBar()->tabRect(0).center();
            QMouseEvent dbl(QEvent::MouseButtonDblClick, onTab, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            // The event goes straight to the filter. True means it was handled, by opening the
            // rename dialog; false further down lets the tab bar have it.
            QVERIFY(tabs.eventFilter(tabs.tabBar(), &dbl));
            QCOMPARE(rename.answered, 1);
            // The point is 20 pixels right of the last tab's edge and so lies on no tab.
            QMouseEvent empty(QEvent::MouseButtonDblClick, QPoint(tabs.tabBar()->tabRect(1).right() + 20, 2), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QVERIFY(!tabs.eventFilter(tabs.tabBar(), &empty));
            QCOMPARE(rename.answered, 1);
        }
        QCOMPARE(tabs.tabText(0), QStringLiteral("Sild"));
    }


    // Takes the plan widget through a plan's life against the server: add, change, refusal,
    // approval, copy, removal and reload. The steps build on each other, since each one starts
    // from the plan, the current row and the server's contents left by the one before.
    void planWidgetRoundTrips()
    {
        PlanLink f;
        TreatmentWidget widget;
        QSignalSpy locked(&widget, &TreatmentWidget::lockToothDialog);
        QSignalSpy released(&widget, &TreatmentWidget::releaseToothDialog);
        auto *stack = widget.findChild<QStackedWidget *>(QStringLiteral("stack"));
        auto *list = widget.findChild<QTreeView *>(QStringLiteral("treatmentViewList"));
        auto *saveBox = widget.findChild<QDialogButtonBox *>(QStringLiteral("treatmentEditButtons"));
        const auto button = [&widget](const char *name) {
            return widget.findChild<QPushButton *>(QString::fromLatin1(name));
        };
        QVERIFY(!button("treatmentViewEditButton")->isEnabled());
        TreatmentModel *empty = widget.model();
        widget.loadPlans(9);
        // Loading is answered later and puts a new model in place, so a changed pointer shows that
        // the answer has arrived. For the same reason the model has to be asked from the widget
        // again and not kept across a load.
        QTRY_VERIFY(widget.model() != empty);
        QCOMPARE(widget.model()->patientId(), 9u);

        // A new textual plan: the editor opens locked and its save adds the plan (35 action 8).
        button("treatmentViewAddOrtoButton")->click();
        QCOMPARE(stack->currentIndex(), 1);
        QCOMPARE(locked.count(), 1);
        widget.findChild<QLineEdit *>(QStringLiteral("planReason"))->setText(QStringLiteral("Valu"));
        saveBox->button(QDialogButtonBox::Save)->click();
        // The page is back without any waiting here, so the save has had its answer by the time
        // the click returns.
        QCOMPARE(stack->currentIndex(), 0);
        QCOMPARE(released.count(), 1);
        QCOMPARE(f.link.server->requests(Data::TreatmentType).last().action(), 8);
        const Data::TreatmentPlan saved(list->currentIndex().data(TreatmentModel::PlanRole));
        // The id is given by the server; a plan that was only kept in the client would still have
        // 0.
        QVERIFY(saved.id() != 0);
        QCOMPARE(saved.reason(), QStringLiteral("Valu"));
        QCOMPARE(saved.type(), 1);
        QVERIFY(button("treatmentViewEditButton")->isEnabled());

        // Cancelling a changed plan asks first; Cancel keeps the editor open.
        button("treatmentViewEditButton")->click();
        // The change is needed for the question: the dialog warns about losing changes.
        widget.findChild<QLineEdit *>(QStringLiteral("planReason"))->setText(QStringLiteral("Muu"));
        {
            PlanModalAnswer<QMessageBox> keep([](QMessageBox *box) {
                QCOMPARE(box->text(), QStringLiteral("Kas sa soovid kaotada raviplaani tehtud muudatused?"));
                box->button(QMessageBox::Cancel)->click();
            });
            saveBox->button(QDialogButtonBox::Cancel)->click();
            QCOMPARE(keep.answered, 1);
        }
        QCOMPARE(stack->currentIndex(), 1);

        // A save the server refuses (the plan was approved meanwhile) keeps the editor open.
        f.link.server->run([id = saved.id()](DevServer &server, Store &) {
            Data::TreatmentPlan plan = PlanBook::of(server)->plans().first();
            QCOMPARE(plan.id(), id);
            Data::TreatmentPlan approved = plan;
            // Zero is a real approval, of the first variant; what counts is that the value is not
            // null.
            approved.setParameter(QStringLiteral("approved"), QVariant(0));
            // The approved plan is stored next to the first one and takes the following id. It
            // also stays on the server to the end, which matters for the final count.
            QCOMPARE(PlanBook::of(server)->add(approved).id(), id + 1);
        });
        // Gives the row being edited the id of the approved plan. The open editor's save then goes
        // out as a change, action 6, of a plan the server no longer lets anyone alter.
        widget.model()->setData(list->currentIndex(), [&] {
            Data::TreatmentPlan other = saved;
            other.setCommonId(saved.id() + 1);
            return other.toVariant();
        }(), TreatmentModel::PlanRole);
        list->setCurrentIndex(widget.model()->index(0, 0));
        {
            PlanModalAnswer<QMessageBox> warning([](QMessageBox *box) {
                QCOMPARE(box->text(), QStringLiteral("Raviplaani salvestamine ebaõnnestus"));
                box->button(QMessageBox::Ok)->click();
            });
            saveBox->button(QDialogButtonBox::Save)->click();
            QCOMPARE(warning.answered, 1);
        }
        QCOMPARE(stack->currentIndex(), 1);
        QCOMPARE(f.link.server->requests(Data::TreatmentType).last().action(), 6);
        {
            PlanModalAnswer<QMessageBox> drop([](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
            saveBox->button(QDialogButtonBox::Cancel)->click();
        }
        QCOMPARE(stack->currentIndex(), 0);
        // Only the second release: neither the cancelled question nor the refused save let go of
        // the tooth dialog, because the editor stayed open.
        QCOMPARE(released.count(), 2);

        // Back to the stored plan: approve it; it shows approved only from the server's answer.
        widget.model()->setData(widget.model()->index(0, 0), saved.toVariant(), TreatmentModel::PlanRole);
        list->setCurrentIndex(widget.model()->index(0, 0));
        // The slot is called directly, as a click on the row would do, so that the plan is shown
        // and the buttons are set for it.
        widget.on_treatmentViewList_clicked(list->currentIndex());
        {
            PlanModalAnswer<QMessageBox> approve([](QMessageBox *box) { box->button(QMessageBox::Save)->click(); });
            button("treatmentViewApproveButton")->click();
            QCOMPARE(approve.answered, 1);
        }
        // Read from the model again, since approval replaces the plan in the row.
        const Data::TreatmentPlan approved(widget.model()->index(0, 0).data(TreatmentModel::PlanRole));
        QVERIFY(TreatmentModel::isApproved(approved));
        QVERIFY(widget.model()->index(0, 1).data(Qt::DecorationRole).isValid());
        QVERIFY(!button("treatmentViewEditButton")->isEnabled());
        QVERIFY(!button("treatmentViewRemoveButton")->isEnabled());
        // Approval blocks changing and removing, but copying leaves the approved plan as it is and
        // stays possible.
        QVERIFY(button("treatmentViewCopyButton")->isEnabled());

        // A copy starts unapproved, new, by the signed-in user; cancelling it unchanged drops its row.
        button("treatmentViewCopyButton")->click();
        // The copy gets its row at once, before it is saved, and its id is 0 until then.
        QCOMPARE(widget.model()->rowCount(), 2);
        const Data::TreatmentPlan copy(widget.model()->index(1, 0).data(TreatmentModel::PlanRole));
        QCOMPARE(copy.id(), 0);
        QVERIFY(!TreatmentModel::isApproved(copy));
        QVERIFY(!copy.parameter(QStringLiteral("approvedTime")).isValid());
        QCOMPARE(copy.createdBy(), quint16(4));
        QCOMPARE(copy.reason(), QStringLiteral("Valu"));
        saveBox->button(QDialogButtonBox::Save)->click();
        QCOMPARE(stack->currentIndex(), 0);
        // The save fills the row that the copy already had and does not add a third one.
        QCOMPARE(widget.model()->rowCount(), 2);

        // Removing the stored copy sends 35 action 7 after asking.
        list->setCurrentIndex(widget.model()->index(1, 0));
        widget.on_treatmentViewList_clicked(list->currentIndex());
        {
            PlanModalAnswer<QMessageBox> yes([](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
            button("treatmentViewRemoveButton")->click();
            QCOMPARE(yes.answered, 1);
        }
        QCOMPARE(f.link.server->requests(Data::TreatmentType).last().action(), 7);
        QCOMPARE(widget.model()->rowCount(), 1);

        // A fresh load lists what the server keeps.
        widget.loadPlans(9);
        // The server keeps two plans: the approved original and the approved one added to it
        // directly. The copy has been deleted. The view held one row until the answer came, hence
        // the repeated try.
        QTRY_COMPARE(widget.model()->rowCount(), 2);
    }


    // Renders a textual plan and checks that its parts stand in the right order.
    void textualPlanDocument()
    {
        // The plan's printout looks its codes up in the cache.
        CacheDatabase cache;
        // The approved value is the index of the chosen variant, counted from 0, so 1 marks
        // "Teine".
        Data::TreatmentPlan plan = planOf(5, 1);
        plan.setType(1);
        // The reason is plain text, unlike the HTML of the other fields, so its "<" and "&" must
        // be escaped on the way into the document to come out unchanged.
        plan.setReason(QStringLiteral("a<b ja 5 & 6"));
        plan.setStatus(QStringLiteral("<p>Staatuse tekst</p>"));
        plan.setObjective(QStringLiteral("<p>Eesmärgi tekst</p>"));
        plan.setComment(QStringLiteral("<p>Märkuse tekst</p>"));
        plan.setParameter(QStringLiteral("approvedTime"), QStringLiteral("2026-03-12 08:30:00"));
        Data::TreatmentPlan::Variant first;
        first.title = QStringLiteral("Esimene");
        first.description = QStringLiteral("<p>Kirjeldus 1</p>");
        first.care = QStringLiteral("<p>Hooldus 1</p>");
        Data::TreatmentPlan::Variant second;
        second.title = QStringLiteral("Teine");
        second.summary = QStringLiteral("<p>Kulu 2</p>");
        plan.setVariants({first, second});
        QTextDocument document;
        TreatmentDocumentCursor::render(&document, plan, QStringLiteral("Mari Maasikas"), QStringLiteral("Firma märkus"));
        const QString text = document.toPlainText();
        const QStringList order{"Raviplaan: Mari Maasikas", "Põhikaebus", "a<b ja 5 & 6", "Staatus", "Staatuse tekst",
                                "Eesmärk", "Eesmärgi tekst", "Esimene", "Kirjeldus 1",
                                "Tulemuse säilitamine - retensioon (hooldus)", "Hooldus 1", "Teine (Kinnitatud)",
                                "Ravi kestvus ja kulu", "Kulu 2", "Märkused", "Märkuse tekst", "Firma märkus",
                                "Koostatud 10.03.2026", "Kinnitatud 12.03.2026"};
        // Each part is looked for behind the end of the one before. A text that is there but too
        // early fails as well, so the loop proves the order and not just the presence.
        int at = 0;
        for (const QString &part : order) {
            const int found = text.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(part));
            at = found + part.size();
        }
        // The mark belongs to the chosen variant only, and a textual plan has no section of
        // visits.
        QVERIFY(!text.contains(QStringLiteral("Esimene (Kinnitatud)")));
        QVERIFY(!text.contains(QStringLiteral("Visiidid/tööd")));
    }

    // The codes cost the same in each row: 2 x 15 + 40 = 70. The rows vary the currency, the
    // plan's discount and the discount on the code of 40.
    void graphicPlanCosts_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QByteArray>("codeDiscount");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        // Without a discount the sum and the discount lines are left out and only the final cost
        // is printed.
        QTest::newRow("euro") << "EUR" << QString() << QByteArray()
                              << QStringList{"11,12 a<b - 70.00", "5 & 6 - 2x15.00=30.00", "Raviplaani maksumus: 70.00 €"}
                              << QStringList{"Kokku:"};
        QTest::newRow("other currency") << "USD" << QString() << QByteArray() << QStringList{"Raviplaani maksumus: 70.00 USD"}
                                        << QStringList{"€"};
        QTest::newRow("plan discount") << "EUR" << "10%" << QByteArray()
                                       << QStringList{"Kokku: 70.00", "Soodustus: 7.00", "Raviplaani maksumus: 63.00 €"}
                                       << QStringList{};
        // A code's own discount is part of the cost, with a plan discount or without one, and the
        // cost is the editor's total: the plan's share comes off what the codes cost after theirs.
        QTest::newRow("code discount alone") << "EUR" << QString() << QByteArray("10%")
                                             << QStringList{"Kokku: 70.00", "Soodustus: 4.00", "Raviplaani maksumus: 66.00 €"}
                                             << QStringList{"70.00 €"};
        // The comma is read as a decimal point: 5.50 off 40, so 70 becomes 64.50.
        QTest::newRow("code discount typed with a comma") << "EUR" << QString() << QByteArray("5,5")
                                                          << QStringList{"Soodustus: 5.50", "Raviplaani maksumus: 64.50 €"}
                                                          << QStringList{};
        // The code's discount comes first: 70 - 5.50 = 64.50. The plan's 10% is taken from that,
        // 6.45, so the discounts add up to 11.95 and 58.05 is left. Ten per cent of the full 70
        // would give 57.50 instead.
        QTest::newRow("code and plan discount") << "EUR" << "10%" << QByteArray("5,5")
                                                << QStringList{"Kokku: 70.00", "Soodustus: 11.95", "Raviplaani maksumus: 58.05 €"}
                                                << QStringList{};
    }
    void graphicPlanCosts()
    {
        // The plan's printout looks its codes up in the cache.
        CacheDatabase cache;
        QFETCH(QString, currency);
        QFETCH(QString, discount);
        QFETCH(QByteArray, codeDiscount);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        Data::ToothVisit visit;
        visit.addTooth(11);
        visit.addTooth(12);
        visit.setComment(QStringLiteral("a<b"));
        Data::BillRow twice = priceRow("7400", 15, "", 2);
        twice.setServiceDesc(QStringLiteral("5 & 6"));
        // Only this code names a currency, and the cost of the whole plan is printed in it.
        twice.setParameters(Data::StringMap(QMap<QString, QString>{{QStringLiteral("cur"), currency}}));
        visit.setHKCodes({{quint8(3), {twice, priceRow("7401", 40, codeDiscount, 1)}}});
        // The visit keeps quantities by code besides the amount in the row; the two are set to the
        // same number.
        visit.setQuantity("7400", 2);
        Data::TreatmentPlan plan = planOf(6);
        plan.setType(0);
        // A graphic plan's objective is plain text with line breaks, so the "<" has to appear in
        // the printout as typed.
        plan.setObjective(QStringLiteral("rida 1\nx<y"));
        plan.setParameter(QStringLiteral("visits"), QVariant::fromValue(Data::ToothVisitList{visit}));
        plan.setParameter(QStringLiteral("discount"), discount);
        QTextDocument document;
        TreatmentDocumentCursor::render(&document, plan, QString(), QString());
        const QString text = document.toPlainText();
        QVERIFY(text.contains(QStringLiteral("x<y")));
        // No patient name was passed, so the heading with the name is left out.
        QVERIFY(!text.contains(QStringLiteral("Raviplaan:")));
        for (const QString &part : shown)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in ") + text));
        for (const QString &part : absent)
            QVERIFY2(!text.contains(part), qPrintable(part));
    }

    // A code's discount as the user types it into the price tree, read alike wherever the plan is
    // priced: a comma is a decimal point.
    void codeDiscountReadAlike_data()
    {
        QTest::addColumn<QByteArray>("discount");
        QTest::addColumn<qint64>("cents");
        // (100 - 5.5) x 2 = 189.00, which is 18900 cents.
        QTest::newRow("a point") << QByteArray("5.5") << qint64(18900);
        QTest::newRow("a comma") << QByteArray("5,5") << qint64(18900);
        QTest::newRow("a comma among blanks") << QByteArray(" 5,5 ") << qint64(18900);
        // 2.5% of 100 leaves 97.50, and two of them make 195.00.
        QTest::newRow("a share with a comma") << QByteArray("2,5%") << qint64(19500);
        QTest::newRow("not a number") << QByteArray("abc") << qint64(20000);
        // A discount above the price brings the line to 0 and not below.
        QTest::newRow("more than the price") << QByteArray("150") << qint64(0);
    }
    void codeDiscountReadAlike()
    {
        QFETCH(QByteArray, discount);
        QFETCH(qint64, cents);
        const Data::BillRow row = priceRow("7400", 100, discount, 2);
        Data::ToothVisit visit;
        visit.setHKCodes({{quint8(3), {row}}});
        // The same row is priced in four places: the visit's own total, the work materials view,
        // the price tree and the editor's total field. Comparing whole cents keeps rounding noise
        // in the doubles out of it.
        QCOMPARE(Money::toCents(visit.hkTotal()), cents);
        QCOMPARE(WorkMaterialsView::lineCents(row), cents);
        TreatmentPriceModel prices;
        prices.setVisits({visit});
        QCOMPARE(Money::toCents(prices.index(0, TreatmentPriceModel::TotalColumn, prices.index(0, 0)).data().toDouble()), cents);
        TreatmentWidget widget;
        auto *visits = widget.findChild<TreatmentVisitView *>(QStringLiteral("treatmentVisitView"));
        visits->visitModel()->setVisits({visit});
        // Sent by hand so that the widget works its total out again for the visits just put into
        // the model.
        emit visits->calculate();
        QCOMPARE(widget.findChild<QLineEdit *>(QStringLiteral("total"))->text(), Money::text(cents));
    }

    // The plan's total is stored to the cent and the document prints the same cost.
    void graphicPlanTotalKeepsItsCents()
    {
        PlanLink f;
        TreatmentWidget widget;
        widget.loadPlans(9);
        QTRY_COMPARE(widget.model()->patientId(), 9u);
        widget.findChild<QPushButton *>(QStringLiteral("treatmentViewAddTreatmentButton"))->click();
        auto *stack = widget.findChild<QStackedWidget *>(QStringLiteral("stack"));
        // Page 2 is the editor of graphic plans; textual ones open on page 1.
        QCOMPARE(stack->currentIndex(), 2);
        Data::ToothVisit visit = plannedVisit(QStringLiteral("Sild"), 11);
        // The sum, 12345.67, has seven digits on purpose. Qt writes a double with six significant
        // digits by default, which would turn it into 12345.7.
        visit.setHKCodes({{quint8(3), {priceRow("7400", 12000, "", 1), priceRow("7401", 345.67, "", 1)}}});
        auto *visits = widget.findChild<TreatmentVisitView *>(QStringLiteral("treatmentVisitView"));
        visits->visitModel()->setVisits({visit});
        emit visits->calculate();
        QCOMPARE(widget.findChild<QLineEdit *>(QStringLiteral("total"))->text(), QStringLiteral("12345.67"));
        widget.findChild<QDialogButtonBox *>(QStringLiteral("treatmentEditTreatmentButtons"))->button(QDialogButtonBox::Save)->click();
        QCOMPARE(stack->currentIndex(), 0);

        // Read back from the stand-in.
        const Data::TreatmentPlanList stored = f.list(9);
        QCOMPARE(stored.size(), 1);
        // Read from the server, so this covers the value as it was sent and stored and not merely
        // what the field shows.
        QCOMPARE(stored.first().parameter(QStringLiteral("total")).toString(), QStringLiteral("12345.67"));
        QTextDocument document;
        TreatmentDocumentCursor::render(&document, stored.first(), QString(), QString());
        QVERIFY2(document.toPlainText().contains(QStringLiteral("Raviplaani maksumus: 12345.67 €")),
                 qPrintable(document.toPlainText()));
        // After the save the widget shows the plan again, and the cost there must agree with the
        // total in the editor and in the document.
        QVERIFY(widget.findChild<QTextEdit *>(QStringLiteral("treatmentViewText"))
                    ->toPlainText()
                    .contains(QStringLiteral("Raviplaani maksumus: 12345.67 €")));
    }

    // An approved plan that carries a frozen document is shown from that document, even if its
    // fields now say something else. Data that cannot be read as one falls back to rendering the
    // plan.
    void frozenPlanShownAsApproved()
    {
        // The plan's printout looks its codes up in the cache.
        CacheDatabase cache;
        // Hand-written: QDataStream 19 of "html", the HTML and a zero image count.
        QByteArray golden;
        const auto utf16 = [&golden](const QString &text) {
            // QDataStream writes a string as its length in bytes, four bytes with the highest
            // first, and then its UTF-16 units, also high byte first. "html" has 4 characters and
            // so starts with 00 00 00 08 and 00 68.
            const quint32 size = quint32(text.size() * 2);
            golden.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
            for (const QChar c : text)
                golden.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        };
        utf16(QStringLiteral("html"));
        utf16(QStringLiteral("<p>Külmutatud</p>"));
        golden.append(char(0));
        Data::TreatmentPlan plan = planOf(8, 0);
        plan.setType(0);
        // Differs from the frozen text, so the view tells which of the two was used.
        plan.setObjective(QStringLiteral("Uus eesmärk"));
        plan.setApprovalData(golden);
        TreatmentWidget widget;
        // Hands the widget an answer directly, so no server is needed. The parameter "id" is the
        // patient the list belongs to.
        widget.setData([&] {
            Data::Response answer;
            answer.setParameter(QStringLiteral("id"), 9);
            answer.setData(QVariant::fromValue(Data::TreatmentPlanList{plan}));
            return answer;
        }());
        widget.on_treatmentViewList_clicked(widget.model()->index(0, 0));
        auto *view = widget.findChild<QTextEdit *>(QStringLiteral("treatmentViewText"));
        QCOMPARE(view->toPlainText(), QStringLiteral("Külmutatud"));

        // Not a frozen document: the plan is rendered.
        plan.setApprovalData("junk");
        // The slot has to be called again after the plan in the row is replaced, to show the new
        // one.
        widget.model()->setData(widget.model()->index(0, 0), plan.toVariant(), TreatmentModel::PlanRole);
        widget.on_treatmentViewList_clicked(widget.model()->index(0, 0));
        QVERIFY(view->toPlainText().contains(QStringLiteral("Uus eesmärk")));
        // An invalid index, as from a click beside the rows, empties the view.
        widget.on_treatmentViewList_clicked(QModelIndex());
        QVERIFY(view->toPlainText().isEmpty());
    }


    // A row reached with the keys is shown as a clicked one: the buttons act on the plan in view.
    void keysShowTheRowTheyReach()
    {
        CacheDatabase cache;
        Data::TreatmentPlan first = planOf(8);
        first.setType(1);
        first.setReason(QStringLiteral("Esimene kaebus"));
        // The second plan is approved and the first is not, so the state of the edit button also
        // shows which plan the widget has taken as current.
        Data::TreatmentPlan second = planOf(9, 0);
        second.setType(1);
        second.setReason(QStringLiteral("Teine kaebus"));
        TreatmentWidget widget;
        widget.setData([&] {
            Data::Response answer;
            answer.setParameter(QStringLiteral("id"), 9);
            answer.setData(QVariant::fromValue(Data::TreatmentPlanList{first, second}));
            return answer;
        }());
        auto *list = widget.findChild<QTreeView *>(QStringLiteral("treatmentViewList"));
        auto *view = widget.findChild<QTextEdit *>(QStringLiteral("treatmentViewText"));
        auto *edit = widget.findChild<QPushButton *>(QStringLiteral("treatmentViewEditButton"));
        list->setCurrentIndex(widget.model()->index(0, 0));
        widget.on_treatmentViewList_clicked(list->currentIndex());
        QVERIFY(view->toPlainText().contains(QStringLiteral("Esimene kaebus")));
        QVERIFY(edit->isEnabled());
        // No slot is called by hand this time: the view and the button have to follow the change
        // of the current row alone.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        QVERIFY(view->toPlainText().contains(QStringLiteral("Teine kaebus")));
        QVERIFY(!edit->isEnabled());
    }

    void planExports()
    {
        PrintFixture f;
        f.setUserValue("print/TEXTEDIT", 3);
        Data::TreatmentPlan plan = planOf(5);
        plan.setType(1);
        plan.setReason(QStringLiteral("Valu 5 & 6"));
        TreatmentWidget widget;
        Data::Patient patient;
        patient.setFirstName(QStringLiteral("Mari"));
        patient.setLastName(QStringLiteral("Maasikas"));
        // The patient's name goes into the heading of the document and into the suggested file
        // name.
        widget.setPatient(patient);
        Data::Response answer;
        answer.setParameter(QStringLiteral("id"), 9);
        answer.setData(QVariant::fromValue(Data::TreatmentPlanList{plan}));
        widget.setData(answer);
        auto *list = widget.findChild<QTreeView *>(QStringLiteral("treatmentViewList"));
        list->setCurrentIndex(widget.model()->index(0, 0));
        widget.on_treatmentViewList_clicked(list->currentIndex());

        // The fixture gives this path as the answer to the question where to save, so no file
        // dialog has to be operated.
        f.saveAnswer = f.dir.filePath(QStringLiteral("plaan.pdf"));
        widget.on_treatmentViewPrintPDFButton_clicked();
        const PdfReader pdf = PdfReader::fromFile(f.saveAnswer);
        QVERIFY(pdf.text(0).contains(QStringLiteral("Raviplaan: Mari Maasikas")));
        QVERIFY(pdf.text(0).contains(QStringLiteral("Valu 5 & 6")));

        f.saveAnswer = f.dir.filePath(QStringLiteral("plaan.odt"));
        widget.on_treatmentViewPrintODFButton_clicked();
        QCOMPARE(f.saveAsked.last(), (QStringList{"Faili salvestamine", "Raviplaan Mari Maasikas.odt", "ODF failid( *.odt )"}));
        QFile odt(f.saveAnswer);
        QVERIFY(odt.open(QIODevice::ReadOnly));
        // An ODF file is a ZIP archive, and those start with the letters PK.
        QCOMPARE(odt.read(2), QByteArray("PK"));

        // A file that cannot be written says so, and why.
        f.saveAnswer = f.dir.filePath(QStringLiteral("puudub/plaan.odt"));
        {
            PlanModalAnswer<QMessageBox> failed([](QMessageBox *box) {
                // The folder "puudub" was not created, and the message has to name that as the
                // reason.
                QCOMPARE(box->text(), QStringLiteral("Faili salvestamine ebaõnnestus: sellist kausta ei ole"));
                box->button(QMessageBox::Ok)->click();
            });
            // The file is opened before the writer gets it: Qt's writer, which would lose its archive
            // on a file it cannot open itself, is never asked.
            widget.on_treatmentViewPrintODFButton_clicked();
            QCOMPARE(failed.answered, 1);
        }
    }


    void approvalChoosesTheVariant()
    {
        PlanLink f;
        Data::TreatmentPlan plan;
        plan.setPatientId(9);
        plan.setType(1);
        QList<Data::TreatmentPlan::Variant> variants;
        for (const char *title : {"A", "B", "C"}) {
            Data::TreatmentPlan::Variant variant;
            variant.title = QString::fromLatin1(title);
            variants << variant;
        }
        plan.setVariants(variants);
        // The plan is put on the server first, so the widget gets it by loading and approves a
        // stored plan.
        QVERIFY(f.save(8, plan).status() == Data::StatusSuccess);
        TreatmentWidget widget;
        TreatmentModel *empty = widget.model();
        widget.loadPlans(9);
        QTRY_VERIFY(widget.model() != empty);
        auto *list = widget.findChild<QTreeView *>(QStringLiteral("treatmentViewList"));
        list->setCurrentIndex(widget.model()->index(0, 0));
        // Declared outside the block because the answer fills it while the dialog is up and it is
        // compared after the dialog has gone.
        QStringList offered;
        {
            PlanModalAnswer<QMessageBox> approve([&offered](QMessageBox *box) {
                auto *combo = box->findChild<QComboBox *>(QStringLiteral("approvedVariant"));
                QVERIFY(combo);
                for (int i = 0; i < combo->count(); ++i)
                    offered << combo->itemText(i);
                // Index 2 is "C", the third variant. The same number is what gets stored as
                // "approved".
                combo->setCurrentIndex(2);
                box->button(QMessageBox::Save)->click();
            });
            widget.on_treatmentViewApproveButton_clicked();
        }
        QCOMPARE(offered, (QStringList{"A", "B", "C"}));
        const Data::TreatmentPlan approved(widget.model()->index(0, 0).data(TreatmentModel::PlanRole));
        QCOMPARE(approved.parameter(QStringLiteral("approved")).toInt(), 2);
        auto *view = widget.findChild<QTextEdit *>(QStringLiteral("treatmentViewText"));
        QVERIFY(view->toPlainText().contains(QStringLiteral("C (Kinnitatud)")));
        // Asks the server as well, so the choice is known to be stored and not just shown.
        QCOMPARE(f.list(9).first().parameter(QStringLiteral("approved")).toInt(), 2);
    }

    // Sends the plan requests without the widget, to check the rules the server keeps on its own,
    // whatever a client sends.
    void saveApproveAndDelete()
    {
        PlanLink f;
        Data::TreatmentPlan plan;
        plan.setPatientId(9);
        plan.setType(1);
        plan.setObjective(QStringLiteral("a<b & 5"));

        const Data::Response added = f.save(8, plan);
        QCOMPARE(added.status(), int(Data::StatusSuccess));
        Data::TreatmentPlan stored(added.parameter(QStringLiteral("data")));
        QVERIFY(stored.id() != 0);
        // The plan was sent without a creator; the server fills in the signed-in user.
        QCOMPARE(stored.createdBy(), quint16(4));
        QCOMPARE(stored.objective(), plan.objective());

        stored.setComment(QStringLiteral("muudetud"));
        const Data::Response changed = f.save(6, stored);
        QCOMPARE(changed.status(), int(Data::StatusSuccess));
        QCOMPARE(Data::TreatmentPlan(changed.parameter(QStringLiteral("data"))).comment(), QStringLiteral("muudetud"));

        // The approval time is the server's, in UTC, whatever the client wrote.
        Data::TreatmentPlan approving(changed.parameter(QStringLiteral("data")));
        approving.setParameter(QStringLiteral("approved"), QVariant(0));
        // An obviously old time, so that the check of the year below fails if the client's value
        // is kept.
        approving.setParameter(QStringLiteral("approvedTime"), QStringLiteral("1999-01-01 00:00:00"));
        const Data::Response approved = f.save(6, approving);
        QCOMPARE(approved.status(), int(Data::StatusSuccess));
        const Data::TreatmentPlan frozen(approved.parameter(QStringLiteral("data")));
        QVERIFY(TreatmentModel::isApproved(frozen));
        const QDateTime stamp = QDateTime::fromString(frozen.parameter(QStringLiteral("approvedTime")).toString(),
                                                      QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY(stamp.isValid());
        QVERIFY(stamp.date().year() > 2000);

        // A crafted change without "approved", or a deletion, of the approved plan is refused.
        Data::TreatmentPlan crafted = frozen;
        // Dropping the parameters makes the plan sent look unapproved. It must still be refused,
        // because what counts is the plan the server has stored under that id.
        crafted.setParameters({});
        crafted.setComment(QStringLiteral("võltsitud"));
        QCOMPARE(f.save(6, crafted).status(), int(Data::StatusFailed));
        QCOMPARE(f.save(7, crafted).status(), int(Data::StatusFailed));
        int echoed = 0;
        const Data::TreatmentPlanList kept = f.list(9, &echoed);
        QCOMPARE(echoed, 9);
        QCOMPARE(kept.size(), 1);
        // The comment is the one from before the approval, so the refused change left no trace.
        QCOMPARE(kept.first().comment(), QStringLiteral("muudetud"));

        // A copy is a new plan; deleting it works while it is not approved.
        Data::TreatmentPlan copy = frozen;
        // Without an id the plan is added as a new one. The null strings in the next two lines
        // take the approval off, which is what allows the copy to be deleted later.
        copy.setCommonId(0);
        copy.setParameter(QStringLiteral("approved"), QString());
        copy.setParameter(QStringLiteral("approvedTime"), QString());
        const Data::TreatmentPlan copied(f.save(8, copy).parameter(QStringLiteral("data")));
        QVERIFY(copied.id() != 0 && copied.id() != frozen.id());
        QCOMPARE(f.list(9).size(), 2);
        QCOMPARE(f.save(7, copied).status(), int(Data::StatusSuccess));
        QCOMPARE(f.list(9).size(), 1);
        // Deleting the same plan a second time fails, as it is no longer there.
        QCOMPARE(f.save(7, copied).status(), int(Data::StatusFailed));
        QVERIFY(f.list(10).isEmpty());
    }

    // Checks the demo plans of patient 1: an approved graphic plan and an unapproved textual one,
    // and the chart rows that belong to the first.
    void demoPlans()
    {
        PlanLink f;
        f.link.server->run([](DevServer &server, Store &) {
            // The treatment handlers are installed too, because the test also asks for the
            // patient's chart.
            installTreatment(server);
            addDemoPlans(server);
        });
        const Data::TreatmentPlanList plans = f.list(1);
        QCOMPARE(plans.size(), 2);
        QCOMPARE(plans.at(0).type(), 0);
        QVERIFY(TreatmentModel::isApproved(plans.at(0)));
        QCOMPARE(plans.at(0).parameter(QStringLiteral("visits")).value<Data::ToothVisitList>().size(), 1);
        QCOMPARE(plans.at(1).type(), 1);
        QVERIFY(!TreatmentModel::isApproved(plans.at(1)));
        QCOMPARE(plans.at(1).variants().size(), 2);
        // The graphic plan's chart comes with the patient's chart rows.
        QObject context;
        Data::Request chart(Data::ToothListType, QString());
        chart.setParameter(QStringLiteral("id"), QVariant(1u));
        const Data::ToothList rows = f.link.socket->call(&context, chart, 10000).data().value<Data::ToothList>();
        int planRows = 0;
        for (const Data::Tooth &row : rows) {
            // The answer holds the patient's other chart rows as well; type 3 picks out those that
            // belong to a plan.
            if (row.typeId() != 3)
                continue;
            ++planRows;
            // A plan's chart row is tied to it through its appointment: the id is the plan's id,
            // and the date and start time are those of the plan's creation.
            QCOMPARE(row.appoint().appId(), quint32(plans.at(0).id()));
            QCOMPARE(QDateTime(row.appoint().appDate(), row.appoint().appStart()), plans.at(0).createdDateTime());
            QCOMPARE(row.sideAction(2, 1), quint8(2));
        }
        // Without this count the loop would also pass if no plan row had come at all.
        QCOMPARE(planRows, 1);
    }
};

// With Qt Widgets in use this main function creates a QApplication, which the widgets need. The
// class is defined in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestPlans)
#include "tst_plans.moc"
