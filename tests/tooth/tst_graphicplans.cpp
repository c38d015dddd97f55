// Graphic treatment plans: the plan proposed from the status chart, the planned visits' menu and
// price dialog, the plan's totals and pictures, and the plan with its chart through the card and
// the stand-in.

#include "client/src/cache/model.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothgroup.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"
#include "client/src/cache/createtables.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/treatmentmodel.h"
#include "client/src/tooth/treatmentpricemodel.h"
#include "client/src/tooth/treatmentpriceview.h"
#include "client/src/tooth/treatmentviewmodel.h"
#include "client/src/tooth/treatmentvisitview.h"
#include "client/src/tooth/treatmentwidget.h"
#include "client/src/tooth/workmaterialsview.h"
#include "data/core/registry.h"
#include "devserver/appointdetails.h"
#include "devserver/bills.h"
#include "devserver/plans.h"
#include "devserver/server.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"
#include "tests/cache/cachetesthost.h"
#include "tests/chart/chartfixture.h"
#include "tests/support/fakehost.h"
#include "tests/support/linkfixture.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBox>
#include <QTreeView>
#include <QGroupBox>
#include <QtTest>

namespace {


// A signed-in user (id 4) whose server settings the test sets.
struct GraphicUser
{
    // The host is declared before the socket that takes its address, so it is built first and
    // destroyed last. Swapping the two members would hand the socket a host that does not exist
    // yet.
    FakeHost host;
    Socket socket{&host};
    GraphicUser()
    {
        Data::User user;
        user.setId(4);
        // Id 4 is also the author pricedVisit gives its visits, and the one visitMenu expects on a
        // visit added from the menu.
        host.setUser(user);
    }
};

// Builds a visit holding one bill row of amount 1, so the visit's sum equals the price given.
// Tooth 0 leaves the tooth list empty, which makes it a general visit.
Data::ToothVisit pricedVisit(const QString &comment, double price, quint8 tooth = 0)
{
    Data::ToothVisit visit;
    visit.setComment(comment);
    visit.setCreatedBy(4);
    if (tooth)
        visit.addTooth(tooth);
    Data::BillRow row;
    row.setServiceCode("7400");
    row.setServiceDesc(QStringLiteral("Plommi paigaldamine"));
    row.setPrice(price);
    row.setAmount(1);
    // The single row is filed under group 19. priceDialog later looks under that same key to see
    // that a neighbouring visit kept its codes.
    visit.setHKCodes({{quint8(19), {row}}});
    return visit;
}

// Answers every modal dialog of type D that comes up while it lives.
template <class D>
class GraphicModalAnswer : public QObject
{
public:
    explicit GraphicModalAnswer(std::function<void(D *)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
                ++answered;
                m_answer(dialog);
            }
        });
        m_timer.start();
    }
    int answered = 0;

private:
    std::function<void(D *)> m_answer;
    QTimer m_timer;
};

// The share of a region's pixels near a colour.
double colourShare(const QImage &image, const QRect &region, const QColor &colour)
{
    int near = 0;
    int all = 0;
    // Clipping to the image keeps pixelColor within bounds. A region wholly outside becomes an
    // empty rectangle, and neither loop then runs.
    const QRect inside = region.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            ++all;
            // Each channel may differ by at most 39, so smoothed edges of a mark still count.
            // Against pure red a pixel of 220, 30, 30 differs by 35, 30 and 30 and counts, while
            // 200, 0, 0 differs by 55 and does not.
            if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40
                && qAbs(pixel.blue() - colour.blue()) < 40)
                ++near;
        }
    }
    // The cast comes before the division, since two ints would give 0 for every share below one.
    // With no pixels at all the share is 0 instead of a division by zero.
    return all ? double(near) / all : 0;
}

// The plan chart drawn as it is shown, and where one position's tooth lies in that picture.
struct ChartPicture
{
    QImage image;
    QRectF source;
    ChartPicture(QGraphicsScene *scene)
    {
        // The bounding rectangle is kept because it sets both the image's size and the offset
        // regionOf subtracts. It is measured when the picture is taken, so a scene changed later
        // needs a new ChartPicture.
        source = scene->itemsBoundingRect();
        image = QImage(source.size().toSize(), QImage::Format_ARGB32);
        // A new QImage of a given size holds undefined pixels. Without the white fill, the places
        // the scene leaves unpainted could count as any colour.
        image.fill(Qt::white);
        QPainter painter(&image);
        // Source and target have the same size up to rounding, so one scene unit is one pixel and
        // a tooth's place needs a shift but no scaling.
        scene->render(&painter, QRectF(image.rect()), source);
    }
    // Turns the tooth's scene rectangle into pixels by moving the picture's top left corner to
    // zero. With a source starting at (-10, 0), a tooth at (30, 20) is found at pixel (40, 20).
    // The scene must be the one that was drawn, in the same state.
    QRect regionOf(ToothScene *scene, int position) const
    {
        const QRectF rect = scene->teethGroup()->group(quint8(position))->sceneBoundingRect();
        return rect.translated(-source.topLeft()).toAlignedRect();
    }
};

} // namespace

// Qt Test runs the private slots one after another in one process. The chart catalogue is shared
// by them, and so are the static menu and dialog hooks of TreatmentVisitView, which is why a case
// that sets a hook clears it at its end.
class TestGraphicPlans : public QObject
{
    Q_OBJECT

    ChartDatabase m_db;

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // The catalogue is read once per process, by the first chart.
        ChartDatabase::fillCatalogue();
        // The filling has to be in place before a chart exists, because the catalogue is not read
        // again. proposalRules expects it as action 2 of group 2, and proposalPictures finds it by
        // its pure blue.
        ChartDatabase::addAction({2, 2, "AT", "Amalgaamtäidis", "#0000ff", nullptr, 0, 2, 1});
    }

    // Each case: the findings of a chart, the proposal's settings and what the plan holds after.
    void proposalRules()
    {
        // The renderer and the user are declared outside the loop and so outlive each widget that
        // is given or reads them.
        ToothRenderer renderer;
        GraphicUser user;
        // Positions run in twos along a jaw: 5, 7 and 9 are the teeth 16, 15 and 14, while the
        // even 2 and 10 are 48 and 44. Neighbours therefore differ by 2, so a gap at 9 has its
        // abutments at 7 and 11.
        struct Case
        {
            const char *name;
            bool treat, prot;
            QList<QVector<int>> findings; // position, group, side, action
            // Action 0 and -1 are different outcomes: 0 means the key is there with its action
            // cleared, -1 means it must not be there at all.
            QList<QVector<int>> expected; // position, group, side, action (-1: the key is absent)
            // An empty list means the visits of that case are not compared, not that there must be
            // none.
            QStringList visits;           // "teeth:comment"
        };
        // The bridge ends carry 90 and 91 by direction, not by position number: a gap at 9 puts 90
        // on 7 and 91 on 11, while one at 19 puts 91 on 17 and 90 on 21. In the case without an
        // abutment the gaps at 9, 7, 5 and 3 leave just the third molar at 1 behind them, so no
        // bridge is made.
        const QList<Case> cases = {
            {"gap bridged with crowns", true, true, {{9, 3, 0, 4}},
             {{9, 4, 0, 1}, {9, 5, 0, 5}, {9, 3, 0, 0}, {7, 4, 0, 1}, {7, 5, 0, 90}, {11, 4, 0, 1}, {11, 5, 0, 91}}, {}},
            {"gap in the left half", true, true, {{19, 3, 0, 4}}, {{17, 5, 0, 91}, {21, 5, 0, 90}}, {}},
            {"gap without crowns", true, false, {{9, 3, 0, 3}}, {{9, 3, 0, 4}, {7, 5, 0, -1}, {11, 4, 0, -1}}, {}},
            {"a third molar is never bridged", true, true, {{1, 3, 0, 4}}, {{1, 3, 0, 4}, {1, 4, 0, -1}, {3, 5, 0, -1}}, {}},
            {"no abutment behind the gap", true, true, {{9, 3, 0, 4}, {7, 3, 0, 4}, {5, 3, 0, 3}, {3, 3, 0, 4}},
             {{9, 3, 0, 4}, {9, 4, 0, -1}}, {}},
            {"root canal at a molar's place", true, false, {{2, 18, 0, 1}},
             // The visit made of it marks the extraction as done on the plan's chart.
             {{2, 3, 0, 3}, {2, 60, 0, 0}, {2, 18, 0, -1}, {2, 19, 0, -1}}, {"48:Rist"}},
            {"root canal inside the row", true, false, {{10, 18, 0, 1}}, {{10, 19, 0, 1}, {10, 18, 0, 0}},
             {"44:Juureravi"}},
            {"caries without treatment", false, false, {{5, 1, 1, 1}}, {{5, 1, 1, 1}, {5, 2, 1, -1}}, {}},
            {"caries of three neighbours merge", true, false, {{5, 1, 1, 1}, {7, 1, 1, 1}, {9, 1, 1, 1}},
             {{5, 1, 1, 0}, {5, 2, 1, 2}, {9, 2, 1, 2}}, {"16,15,14:Täidis"}},
            {"a filling of another side stays apart", true, false, {{5, 1, 1, 1}, {7, 1, 2, 1}},
             {{7, 2, 2, 2}}, {"16:Täidis", "15:Täidis"}},
        };
        for (const Case &c : cases) {
            ToothMap map;
            // The reset comes before the findings are written, as it would wipe them afterwards. A
            // fresh map and widget in each turn keep one case's plan out of the next.
            SharedToothData::resetToothMap(map.teeth, 30);
            for (const QVector<int> &f : c.findings)
                map[f[0]]->setSideAction(quint8(f[1]), quint8(f[2]), quint8(f[3]));
            // Both settings are written in every turn, before the widget is built, so no value is
            // left over from the case before.
            user.host.serverValues.insert("Treatment/Treat", c.treat);
            user.host.serverValues.insert("Treatment/Prot", c.prot);
            TreatmentWidget widget;
            widget.setTeeth(map.teeth, &renderer);
            // The order matters: the chart's teeth go in first, then the plan's scene is made from
            // them, and the proposal works on that scene and those teeth.
            widget.createPlanScene();
            widget.proposePlan();
            for (const QVector<int> &e : c.expected) {
                // The plan is read back from the very teeth handed to setTeeth, since the proposal
                // changes them in place. Each tooth looked at must also have become type 3.
                Data::Tooth *tooth = map[e[0]];
                QCOMPARE(tooth->typeId(), quint8(3));
                // The group sits in the high byte and the side in the low one. Group 2 on side 1
                // gives 2 * 256 + 1 = 513, and group 4 without a side gives 1024.
                const quint16 key = quint16(e[1] << 8 | e[2]);
                const QString where = QStringLiteral("%1: position %2 group %3").arg(QLatin1String(c.name)).arg(e[0]).arg(e[1]);
                // When an action is expected, a missing key reads as 255, so it cannot pass for
                // the action 0 that a cleared finding has.
                if (e[3] < 0)
                    QVERIFY2(!tooth->sideActions().contains(key), qPrintable(where));
                else
                    QVERIFY2(tooth->sideActions().value(key, 255) == e[3],
                             qPrintable(where + QStringLiteral(" is %1").arg(tooth->sideActions().value(key, 255))));
            }
            QStringList visits;
            for (const Data::ToothVisit &visit : widget.findChild<TreatmentVisitView *>()->visits()) {
                QStringList teeth;
                for (quint8 number : visit.toothList())
                    teeth << QString::number(number);
                // One visit becomes one string such as "16,15,14:Täidis", so the order of the
                // teeth and the order of the visits are both compared.
                visits << teeth.join(QLatin1Char(',')) + QLatin1Char(':') + visit.comment();
            }
            if (!c.visits.isEmpty())
                QVERIFY2(visits == c.visits, qPrintable(QLatin1String(c.name) + QStringLiteral(": ") + visits.join(QLatin1Char(' '))));
        }
    }

    // The status picture shows the caries, the plan chart the filling and the bridge in their
    // catalogue colours where those teeth stand.
    void proposalPictures()
    {
        ToothRenderer renderer;
        GraphicUser user;
        // Treatment/Treat stays unset here, and the filling is expected all the same.
        user.host.serverValues.insert("Treatment/Prot", true);
        ToothMap map;
        SharedToothData::resetToothMap(map.teeth, 30);
        // All five sides get the caries, which gives the tooth enough coloured area to be
        // measured.
        for (int side = 1; side <= 5; ++side)
            map[5]->setSideAction(1, quint8(side), 1);
        map[21]->setSideAction(3, 0, 4);
        TreatmentWidget widget;
        widget.setTeeth(map.teeth, &renderer);
        widget.createPlanScene();
        // The status is drawn into an image of its own before proposePlan, because the proposal
        // then changes this same scene.
        const ChartPicture status(widget.planScene());
        const QRect caries = status.regionOf(widget.planScene(), 5);
        // The region is the tooth's whole bounding rectangle, mostly other colours, so two percent
        // is already a clear mark. The checks against 0.0 are strict: a single matching pixel
        // fails them.
        QVERIFY(colourShare(status.image, caries, Qt::red) > 0.02);
        QCOMPARE(colourShare(status.image, caries, Qt::blue), 0.0);
        QCOMPARE(colourShare(status.image, status.regionOf(widget.planScene(), 21), QColor(0xffd700)), 0.0);

        widget.proposePlan();
        // The status picture keeps the caries; the label shows it.
        const QPixmap shown = widget.findChild<QLabel *>(QStringLiteral("labelStatus"))->pixmap(Qt::ReturnByValue);
        QVERIFY(!shown.isNull());
        // The limit is lower than for a tooth, since one tooth's caries is measured against the
        // whole chart here.
        QVERIFY(colourShare(shown.toImage(), shown.rect(), Qt::red) > 0.001);
        const ChartPicture plan(widget.planScene());
        // With the variable set, both pictures are also saved into the folder it names, for
        // looking at by eye. The checks do not depend on it.
        if (qEnvironmentVariableIsSet("ZUVELO_SHOTS")) {
            const QString folder = qEnvironmentVariable("ZUVELO_SHOTS");
            status.image.save(folder + QStringLiteral("/plan-status.png"));
            plan.image.save(folder + QStringLiteral("/plan-chart.png"));
        }
        // The region is worked out anew from the second picture, whose bounding rectangle may have
        // changed with the bridge.
        const QRect filled = plan.regionOf(widget.planScene(), 5);
        QVERIFY(colourShare(plan.image, filled, Qt::blue) > 0.02);
        QCOMPARE(colourShare(plan.image, filled, Qt::red), 0.0);
        // The gap at 21 gets a crown of the bridge, its neighbours the crowns that carry it.
        for (int position : {19, 21, 23})
            QVERIFY2(colourShare(plan.image, plan.regionOf(widget.planScene(), position), QColor(0xffd700)) > 0.01,
                     qPrintable(QString::number(position)));
        // Position 27 lies outside the bridge over 19 to 23 and must show no gold, so the colour
        // found above comes from the bridge and not from the chart in general.
        QCOMPARE(colourShare(plan.image, plan.regionOf(widget.planScene(), 27), QColor(0xffd700)), 0.0);
    }

    void totals_data()
    {
        // The visits in totals cost 150 and 50, so each discount is taken from 200. A percent sign
        // takes a share: 33.333% leaves 133.334, shown as 133.33. A bare number is an amount: 12,5
        // leaves 187.50, and 250 stops at zero instead of going negative. Text that is no number
        // takes nothing off.
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("total");
        QTest::newRow("percent") << QStringLiteral("10%") << QStringLiteral("180.00");
        QTest::newRow("more than the sum") << QStringLiteral("250") << QStringLiteral("0.00");
        QTest::newRow("none") << QString() << QStringLiteral("200.00");
        QTest::newRow("not a number") << QStringLiteral("abc") << QStringLiteral("200.00");
        QTest::newRow("an amount with a comma") << QStringLiteral("12,5") << QStringLiteral("187.50");
        QTest::newRow("a third off") << QStringLiteral("33.333%") << QStringLiteral("133.33");
    }
    void totals()
    {
        QFETCH(QString, discount);
        QFETCH(QString, total);
        TreatmentWidget widget;
        auto *visits = widget.findChild<TreatmentVisitView *>(QStringLiteral("treatmentVisitView"));
        visits->visitModel()->setVisits({pricedVisit(QStringLiteral("Täidis"), 150, 16), pricedVisit(QStringLiteral("Kroon"), 50)});
        // Setting the visits straight on the model skips the view's own editing paths, so the
        // signal that makes the widget add up is sent by hand.
        emit visits->calculate();
        QCOMPARE(widget.visitsTotal(), 200.0);
        auto *edit = widget.findChild<QLineEdit *>(QStringLiteral("discount"));
        // The total is read on the next line without running the event loop, so the widget has to
        // recompute within setText.
        edit->setText(discount);
        QCOMPARE(widget.findChild<QLineEdit *>(QStringLiteral("total"))->text(), total);
    }

    void visitMenu()
    {
        GraphicUser user;
        TreatmentVisitView view;
        // The tester watches the model through every insert, split and delete below and fails the
        // test when a change breaks the rules of Qt's item models.
        QAbstractItemModelTester tester(view.visitModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        TreatmentPriceView prices;
        // No TreatmentWidget joins the two views here, so the test makes the connection that lets
        // the price tree follow the visits.
        connect(&view, &TreatmentVisitView::visitsUpdate, &prices, &TreatmentPriceView::visitsUpdate);
        // The height leaves free space under the rows, so the click at (200, 250) hits no visit.
        view.resize(400, 300);
        view.visitModel()->setVisits({pricedVisit(QStringLiteral("Täidis"), 30, 16)});
        view.updatePriceView();

        QStringList offered;
        int choice = -1;
        // Stands in for showing the menu: it notes the entries offered and returns the one whose
        // data equals choice. choice is captured by reference, so setting it before a click
        // decides that click. With no match it returns null, as a dismissed menu would.
        TreatmentVisitView::setMenuRun([&](QMenu *menu) -> QAction * {
            offered.clear();
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                offered << action->text();
                if (action->data().toInt() == choice)
                    chosen = action;
            }
            return chosen;
        });
        // sendEvent delivers the event before it returns, so the menu, any dialog and the change
        // itself are finished when rightClick ends and can be checked at once.
        const auto rightClick = [&view](const QPoint &at) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(view.viewport(), &event);
        };
        // Empty space offers only a general visit, which goes first and belongs to the user.
        choice = TreatmentVisitView::AddGeneral;
        rightClick(QPoint(200, 250));
        QCOMPARE(offered, QStringList{QStringLiteral("Lisa Üldine")});
        QCOMPARE(view.visits().size(), 2);
        QVERIFY(view.visits().first().toothList().isEmpty());
        QCOMPARE(view.visits().first().createdBy(), quint16(4));
        QCOMPARE(prices.priceModel()->rowCount(), 2);

        // On a visit: split makes two equal ones side by side; the price tree follows.
        const QPoint second = view.visualRect(view.visitModel()->index(1, 0)).center();
        choice = TreatmentVisitView::SplitVisit;
        rightClick(second);
        QCOMPARE(offered, (QStringList{QStringLiteral("Lisa Üldine"), QStringLiteral("Muuda kirjeldust"),
                                       QStringLiteral("Muuda hambaid"), QStringLiteral("Jaga"), QStringLiteral("Kustuta")}));
        QCOMPARE(view.visits().size(), 3);
        QCOMPARE(view.visits().at(1), view.visits().at(2));
        QCOMPARE(prices.priceModel()->rowCount(), 3);

        // The description and the teeth; closing the teeth dialog unchanged keeps the teeth,
        // unchecking all makes the visit general.
        TreatmentVisitView::setDialogRun([](QDialog *dialog) {
            // The teeth dialog is no QInputDialog, so this hook leaves it untouched. That is how
            // the first ChangeTeeth below gets its dialog closed with nothing changed.
            if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
                QCOMPARE(input->windowTitle(), QStringLiteral("Muuda kirjeldust"));
                QCOMPARE(input->labelText(), QStringLiteral("Kirjeldus:"));
                // The "<" has to come back as typed, neither dropped nor escaped as markup.
                input->setTextValue(QStringLiteral("Täidis a<b"));
                input->accept();
            }
        });
        choice = TreatmentVisitView::DescribeVisit;
        rightClick(second);
        QCOMPARE(view.visits().at(1).comment(), QStringLiteral("Täidis a<b"));
        choice = TreatmentVisitView::ChangeTeeth;
        rightClick(second);
        QCOMPARE(view.visits().at(1).toothList(), QList<quint8>{16});
        TreatmentVisitView::setDialogRun([](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Hambad"));
            auto *teeth = dialog->findChild<QGroupBox *>(QStringLiteral("TeethWidget"));
            QVERIFY(teeth);
            QCOMPARE(teeth->title(), QStringLiteral("Valige hambad"));
            const auto buttons = dialog->findChildren<QAbstractButton *>();
            for (QAbstractButton *button : buttons) {
                if (button->text() == QLatin1String("16"))
                    QVERIFY(button->isChecked());
                if (button->text() == QLatin1String("16") || button->text() == QLatin1String("36"))
                    button->toggle();
            }
            // The dialog ends with reject after 16 is switched off and 36 on, and the visit is
            // still expected to have 36: the teeth chosen count however the dialog is closed.
            dialog->reject();
        });
        rightClick(second);
        QCOMPARE(view.visits().at(1).toothList(), QList<quint8>{36});

        // Delete drops the row and its price entry.
        choice = TreatmentVisitView::DeleteVisit;
        rightClick(second);
        QCOMPARE(view.visits().size(), 2);
        QCOMPARE(prices.priceModel()->rowCount(), 2);
        // The hooks are static and the menu one refers to this function's local variables, so it
        // must not outlive the call.
        TreatmentVisitView::setMenuRun({});
        TreatmentVisitView::setDialogRun({});
    }

    // The price dialog: its size from the user's setting, a code picked reaches the visit and the
    // price tree at once, and the size is kept afterwards.
    void priceDialog_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("nothing stored") << QVariant() << QSize(700, 450);
        QTest::newRow("a null rectangle") << QVariant(QRect()) << QSize(700, 450);
        // The stored 600 by 400 is smaller than the default minimum of 700 by 450. The size could
        // not be restored if that minimum were still set, hence the expected minimum of zero.
        QTest::newRow("a stored geometry") << QVariant(QRect(40, 50, 600, 400)) << QSize(0, 0);
    }
    void priceDialog()
    {
        QFETCH(QVariant, stored);
        QFETCH(QSize, minimum);
        GraphicUser user;
        // An invalid variant means the setting is left out altogether, which is a different case
        // from a null rectangle being stored.
        if (stored.isValid())
            user.host.serverValues.insert("geometry/TreatmentPrice", stored);
        TreatmentWidget widget;
        auto *view = widget.findChild<TreatmentVisitView *>();
        auto *prices = widget.findChild<TreatmentPriceView *>();
        Data::ToothVisit visit = pricedVisit(QStringLiteral("Kroon"), 0, 0);
        // The first visit starts without codes, so the 600 seen later comes wholly from the
        // picker. The second visit's 20 completes the 620.
        visit.setHKCodes({});
        view->visitModel()->setVisits({visit, pricedVisit(QStringLiteral("Täidis"), 20, 16)});
        view->updatePriceView();
        QSignalSpy kept(&user.socket, &Socket::valueChanged);
        // The checks inside the hook do nothing if no dialog opens, so the count proves afterwards
        // that it ran once.
        int ran = 0;
        TreatmentVisitView::setDialogRun([&](QDialog *dialog) {
            ++ran;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Üldine Kroon"));
            QCOMPARE(dialog->minimumSize(), minimum);
            // The zero minimum marks the row with a stored geometry, where the size must be the
            // stored one. The default rows are checked by their minimum alone.
            if (!minimum.isValid() || minimum.isNull())
                QCOMPARE(dialog->geometry().size(), QSize(600, 400));
            auto *picker = dialog->findChild<WorkMaterialsView *>();
            QVERIFY(picker);
            QVERIFY(!picker->materialsView()->isVisibleTo(dialog));
            Data::BillRow row;
            row.setServiceCode("7510");
            row.setServiceDesc(QStringLiteral("Kroon"));
            row.setPrice(300);
            row.setAmount(2);
            // The picker's signal is sent directly instead of clicking through its lists. It
            // carries the rows by group and the quantities by code: two of 7510 at 300 make 600.
            emit picker->visitCodesQty({{quint8(4), {row}}}, {{QByteArray("7510"), quint8(2)}});
            // At once, while the dialog is still open.
            QCOMPARE(view->visits().first().HKCodes().value(4).first().serviceCode(), QByteArray("7510"));
            QCOMPARE(view->visits().first().quantities().value("7510"), quint8(2));
            // A visit is a top-level entry of the price tree and its codes are its children, so
            // the total is read from the first child.
            const QModelIndex entry = prices->priceModel()->index(0, 0);
            QCOMPARE(prices->priceModel()->index(0, TreatmentPriceModel::TotalColumn, entry).data().toDouble(), 600.0);
            QCOMPARE(widget.findChild<QLineEdit *>(QStringLiteral("total"))->text(), QStringLiteral("620.00"));
        });
        view->priceClicked(view->visitModel()->index(0, 0));
        QCOMPARE(ran, 1);
        QList<QVariant> geometry;
        for (const QList<QVariant> &change : kept) {
            // The setting's name is the signal's first argument and its value the third. Other
            // settings may change meanwhile, so they are filtered out before the count.
            if (change.at(0).toByteArray() == "geometry/TreatmentPrice")
                geometry << change.at(2);
        }
        QCOMPARE(geometry.size(), 1);
        // A valid rectangle is needed for the next opening, since a null one falls back to the
        // default size.
        QVERIFY(geometry.first().toRect().isValid());
        // Codes arriving after the dialog closed still belong to the visit priced last.
        view->codesSelected({}, {});
        QVERIFY(view->visits().first().HKCodes().isEmpty());
        // The second visit keeps its one row, so the empty codes reached the priced visit and no
        // other.
        QCOMPARE(view->visits().at(1).HKCodes().value(19).size(), 1);
        TreatmentVisitView::setDialogRun({});
    }

    // The editor's total follows the visits the menu splits and deletes, the plan's discount kept.
    void menuKeepsTheTotal()
    {
        GraphicUser user;
        TreatmentWidget widget;
        auto *view = widget.findChild<TreatmentVisitView *>();
        auto *total = widget.findChild<QLineEdit *>(QStringLiteral("total"));
        // Without a percent sign the 10 is an amount: one visit of 30 gives 20.00, and two after
        // the split give 60 - 10 = 50.00.
        widget.findChild<QLineEdit *>(QStringLiteral("discount"))->setText(QStringLiteral("10"));
        view->visitModel()->setVisits({pricedVisit(QStringLiteral("Täidis"), 30, 16)});
        emit view->calculate();
        QCOMPARE(total->text(), QStringLiteral("20.00"));
        int choice = TreatmentVisitView::SplitVisit;
        TreatmentVisitView::setMenuRun([&choice](QMenu *menu) -> QAction * {
            for (QAction *action : menu->actions()) {
                if (action->data().toInt() == choice)
                    return action;
            }
            return nullptr;
        });
        // The widget is never shown, so the view gets a size here to lay out its rows, whose
        // centres the clicks use.
        view->resize(400, 300);
        const auto rightClick = [view](int row) {
            const QPoint at = view->visualRect(view->visitModel()->index(row, 0)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(view->viewport(), &event);
        };
        // From here on calculate is not sent by hand. The total has to follow from the menu's own
        // action.
        rightClick(0);
        QCOMPARE(view->visits().size(), 2);
        QCOMPARE(total->text(), QStringLiteral("50.00"));
        choice = TreatmentVisitView::DeleteVisit;
        // Deleting row 1 first leaves the other visit in row 0. With none left, 0 - 10 is shown as
        // 0.00 and not as a negative sum.
        rightClick(1);
        rightClick(0);
        QVERIFY(view->visits().isEmpty());
        QCOMPARE(total->text(), QStringLiteral("0.00"));
        TreatmentVisitView::setMenuRun({});
    }
};

// The macro creates the QApplication the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestGraphicPlans)
#include "tst_graphicplans.moc"
