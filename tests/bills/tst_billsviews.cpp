// The bill lists and the bill rows over the stand-in's demo bills, as a user sees them: the
// overdue patient bill painted red, the others not.

#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billsadminview.h"
#include "client/src/bills/billsmodel.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/cache/workingtables.h"
#include "devserver/bills.h"
#include "devserver/server.h"
#include "tests/cache/modelfixture.h"

#include <QDir>
#include <QtTest>

namespace {

// Accepts a light tint as well as a strong red: (255, 160, 170) passes, while white (255, 255,
// 255) fails on its green and blue parts.
bool reddish(const QColor &colour)
{
    return colour.red() > 220 && colour.green() < 180 && colour.blue() < 190;
}

// A pixel near the left edge of a cell, away from its text.
QColor cellColour(const QImage &image, QAbstractItemView &view, const QModelIndex &index)
{
    // visualRect answers in viewport coordinates, but the grabbed image covers the whole view with
    // its header and frame. mapTo adds that offset, and the device pixel ratio turns the logical
    // point into an image pixel: at ratio 2, point (1, 40) is pixel (2, 80).
    const QRect cell = view.visualRect(index);
    const QPoint at = view.viewport()->mapTo(&view, QPoint(cell.left() + 1, cell.center().y()));
    return image.pixelColor(at * image.devicePixelRatio());
}

void keep(const QImage &image, const QString &name)
{
    // Without the variable nothing is written. The folder has to exist already, since QImage::save
    // does not create it.
    const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
}

} // namespace

class TestBillsViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> fixture;
    // The same bills the cache table is filled from, kept so that the tests can work out which
    // rows must be red.
    Data::BillList demo;

private slots:
    void init()
    {
        Data::registerTypes();
        fixture = std::make_unique<ModelFixture>();
        const QDateTime now(QDate(2024, 3, 9), QTime(10, 0));
        fixture->host.serverTime = now;
        ModelFixture::codeTable(QStringLiteral("billStatus"), 1,
                                {{"1", "Kinnitamata"}, {"2", "Edastamata"}, {"3", "Prinditud"}, {"4", "Mahakantud"},
                                 {"5", "Makstud"}, {"7", "Edastatud"}, {"8", "Vigane"}, {"9", "Kustutatud püsivalt"}});
        Store store;
        DevServer server(&store);
        server.setClock([now] { return now; });
        demo = BillBook::of(server)->bills();
        Data::Response answer(42);
        answer.setData(QVariant::fromValue(demo));
        Data::StringMap counters;
        WorkingTables::createBillsList(answer, counters, true);
    }
    // init builds the new fixture before its assignment frees the old one. Resetting here keeps
    // two fixtures from being alive together.
    void cleanup() { fixture.reset(); }

    void patientBillsList()
    {
        // Takes the first approved patient bill. If there is none, the default bill is returned
        // and the id check below stops the test.
        const Data::Bill overdue = [this] {
            for (const Data::Bill &bill : demo) {
                if (bill.payor() == Data::Bill::PatientPayor && bill.status().status() == Data::BillApproved)
                    return bill;
            }
            return Data::Bill();
        }();
        QVERIFY(overdue.billId() != 0);
        Data::Patient patient;
        patient.setCommonId(quint32(overdue.patientId()));
        BillsModel model(nullptr, Data::Appoint(1, patient), Data::User());
        BillsView view;
        view.setModel(&model);
        view.resize(900, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.grab().toImage();
        keep(shot, QStringLiteral("billsview.png"));
        QVERIFY(model.rowCount() >= 3);
        int red = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            // Column 0 holds the bill id. Each row is compared both ways, so a red row that should
            // be plain fails as well as a plain row that should be red.
            const bool isOverdue = model.index(row, 0).data().toUInt() == overdue.billId();
            QCOMPARE(reddish(cellColour(shot, view, model.index(row, BillsModel::DoctorName))), isOverdue);
            red += isOverdue;
        }
        QCOMPARE(red, 1);
    }

    void adminList()
    {
        BillsAdminModel model(Data::Bill::PatientPayor, 10);
        BillsAdminView view;
        view.setModel(&model);
        view.resize(1200, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.grab().toImage();
        keep(shot, QStringLiteral("billsadmin.png"));
        QVERIFY(model.rowCount() >= 7);
        // Expected ids are worked out from the bills, not from the model: status 2 to 4 and a pay
        // date strictly before 9 March 2024. A bill payable on 9 March itself is not yet overdue.
        QSet<uint> overdue;
        for (const Data::Bill &bill : demo) {
            const int status = bill.status().status();
            if (bill.payor() == Data::Bill::PatientPayor && status >= 2 && status <= 4 && bill.payDate() < QDate(2024, 3, 9))
                overdue << bill.billId();
        }
        QCOMPARE(overdue.size(), 2);
        for (int row = 0; row < model.rowCount(); ++row) {
            const uint id = model.index(row, 0).data().toUInt();
            QCOMPARE(reddish(cellColour(shot, view, model.index(row, BillsAdminModel::BillNo))), overdue.contains(id));
        }
        // The id, the Fund code and the status number are not shown: the bill number comes first.
        QCOMPARE(view.visualRect(model.index(0, BillsAdminModel::SerialNo)).left(), 0);
    }

    void rowsOfADemoBill()
    {
        // Needs at least eleven demo bills, as at() does not check for a missing index in a
        // release build.
        BillsRowModel model(Data::Appoint(), 0, Data::Bill::SalesBill, demo.at(10).rows(), false);
        QString total;
        connect(&model, &BillsRowModel::totalChanged, this, [&total](const QString &text) { total = text; });
        BillsRowView view;
        view.setRowModel(&model);
        view.resize(700, 160);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The total is read only through the signal, so the connection has to stand before this
        // call.
        model.recalcTotal();
        keep(view.grab().toImage(), QStringLiteral("billsrowview.png"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(total, QStringLiteral("100.00"));
        QCOMPARE(model.index(1, BillsRowModel::Sum).data().toString(), QStringLiteral("70.00"));
    }
};

QTEST_MAIN(TestBillsViews)
#include "tst_billsviews.moc"
