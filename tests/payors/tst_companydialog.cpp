// The payer-company editor against the stand-in: what "Salvesta" sends for new, changed and
// deleted rows, and the server's pushes reaching the cached company list.

#include "client/src/cache/companymodel.h"
#include "client/src/cache/model.h"
#include "client/src/payors/companydialog.h"
#include "client/src/payors/companyeditmodel.h"
#include "data/records/setting.h"
#include "devserver/companies.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"

#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

// Drives the dialog over a socket against a DevServer and judges it from both ends: by the
// requests the server logged and by the names in the cached company model. CompanySetup must come
// first in each test, because it logs in, builds the Model and fills it from the server's stored
// companies, while the dialog is constructed without arguments. A save then travels from the edit
// model through the socket to the server, whose push reaches CompanyModel::update. Sent pairs the
// action of one logged request with the company it carried.
struct Sent
{
    int action;
    Data::Company company;
};

struct CompanySetup
{
    // Members are built in this order and destroyed in reverse, so the model goes before the link,
    // and the cache database outlives both.
    CacheDatabase cache;
    LinkFixture link;
    std::unique_ptr<Model> model;

    explicit CompanySetup(qint32 level = Data::User::DoctorLevel)
    {
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        link.server->run([](DevServer &server, Store &) { installCompanies(server); });
        // A failed connection leaves model null; every test here therefore checks isAuthorized
        // before it touches the cache.
        if (!link.connect())
            return;
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        LinkFixture::waitFor([this] { return link.socket->isAuthorized(); });
        model = std::make_unique<Model>();
        Data::CompanyList stored;
        link.server->run([&stored](DevServer &server, Store &) { stored = storedCompanies(server); });
        model->companyModel()->setCompanies(stored);
        QObject::connect(link.socket.get(), &Socket::receivedCompany, model->companyModel(), &CompanyModel::update);
    }

    // Reads the whole log of company requests each time and clears nothing, so a test can poll it
    // while requests are still arriving. A request whose data holds no company, like the marker
    // with action 99, yields a default Company.
    QList<Sent> sent()
    {
        QList<Sent> list;
        for (const Data::Request &request : link.server->requests(Data::CompanyType))
            list.append({request.action(), request.parameter(QStringLiteral("data")).value<Data::Company>()});
        return list;
    }

    QStringList cachedNames() const
    {
        QStringList names;
        for (const Data::Company &company : model->companyModel()->companies())
            names << company.name();
        return names;
    }
};

QPushButton *button(CompanyDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

QTreeView *view(CompanyDialog &dialog)
{
    return dialog.findChild<QTreeView *>(QStringLiteral("view"));
}

// Clicks the centre of the cell, so the view's own selection handling runs. The cell needs a
// laid-out rectangle, which is why the calling test shows the dialog first.
void clickCell(CompanyDialog &dialog, int row, int column)
{
    // The leading :: reaches the helper function; plain view would mean the variable being
    // declared.
    QTreeView *view = ::view(dialog);
    const QRect rect = view->visualRect(dialog.model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

class CompanyDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void modelShowsTheCachedCompanies()
    {
        CompanySetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        CompanyDialog dialog;
        CompanyEditModel *model = dialog.model();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Firmad"));
        QCOMPARE(model->rowCount(), 2);
        QVERIFY(view(dialog)->isColumnHidden(0));
        QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Prindi arvel patsient"));
        QCOMPARE(model->index(0, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->index(1, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(model->index(0, 4).data().toString(), QString());
        QVERIFY(model->flags(model->index(0, 4)) & Qt::ItemIsUserCheckable);
        QVERIFY(!button(dialog, "buttonDelete")->isEnabled());
        // Edits stay in the working copy: the cached list is the server's.
        model->setData(model->index(0, 1), QStringLiteral("Muudetud"));
        model->submitAll();
        QCOMPARE(setup.cachedNames(), (QStringList{QStringLiteral("Kindlustus AS"), QStringLiteral("Hambaabi OÜ")}));
    }

    void noChangeSendsNothing()
    {
        CompanySetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        CompanyDialog dialog;
        button(dialog, "buttonSave")->click();
        // 1 is QDialog::Accepted; a dialog not yet finished has result 0.
        QCOMPARE(dialog.result(), 1);
        // A marker push after the dialog's: whatever it sent has arrived by then.
        setup.link.socket->write(Data::Request(Data::CompanyType, 99, QVariant()).toVariant());
        // One request in total proves the silence: a company sent by the dialog would come ahead
        // of the marker and make two.
        QTRY_COMPARE(setup.sent().size(), 1);
        QCOMPARE(setup.sent().first().action, 99);
    }

    void savesNewChangedAndDeletedRows()
    {
        CompanySetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        CompanyDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        CompanyEditModel *model = dialog.model();
        // The check box alone changes the first; the second is renamed and then deleted.
        QVERIFY(model->setData(model->index(0, 4), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(model->setData(model->index(1, 3), QStringLiteral("Uus aadress")));
        button(dialog, "buttonAdd")->click();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("Firma nimi"));
        clickCell(dialog, 1, 1);
        QVERIFY(button(dialog, "buttonDelete")->isEnabled());
        button(dialog, "buttonDelete")->click();
        QVERIFY(!button(dialog, "buttonDelete")->isEnabled());
        QCOMPARE(model->rowCount(), 2);
        // The first row's change was made before the deletion and still goes.
        button(dialog, "buttonSave")->click();
        QCOMPARE(dialog.result(), 1);
        // Three touched rows give three requests, in the order change, addition, deletion. The
        // address typed into row 1 never appears as an action 6, because that row was deleted
        // before the save.
        QTRY_COMPARE(setup.sent().size(), 3);
        const QList<Sent> sent = setup.sent();
        QCOMPARE(sent[0].action, 6);
        QCOMPARE(sent[0].company.id(), 1);
        QCOMPARE(sent[0].company.parameter(QStringLiteral("showPatient")), QStringLiteral("0"));
        QCOMPARE(sent[1].action, 8);
        QCOMPARE(sent[1].company.id(), 0);
        QCOMPARE(sent[1].company.name(), QStringLiteral("Firma nimi"));
        // A new row whose box was never touched goes out with an empty showPatient, while the box
        // unticked in row 0 was sent as "0".
        QCOMPARE(sent[1].company.parameter(QStringLiteral("showPatient")), QString());
        QCOMPARE(sent[2].action, 7);
        QCOMPARE(sent[2].company.id(), 2);
        // The server's pushes bring the cache to the saved state.
        QTRY_COMPARE(setup.cachedNames(), (QStringList{QStringLiteral("Kindlustus AS"), QStringLiteral("Firma nimi")}));
        // The new company went out with id 0; the server numbered it 3, after the stored 1 and 2,
        // and its push brought that id to the cache.
        QVERIFY(setup.model->companyModel()->company(3).id() == 3);
        QCOMPARE(setup.model->companyModel()->company(1).parameter(QStringLiteral("showPatient")), QStringLiteral("0"));
    }

    void refusedWithoutRights()
    {
        // Level 0 users change nothing; the stored list stays.
        CompanySetup setup(0);
        QVERIFY(setup.link.socket->isAuthorized());
        Data::Company company;
        company.setId(1);
        // Written straight to the socket, past the dialog, so that the server's own check of the
        // level is what refuses. Action 7 is the one the dialog sends for a deleted row.
        setup.link.socket->write(Data::Request(Data::CompanyType, 7, QVariant::fromValue(company)).toVariant());
        QTRY_COMPARE(setup.sent().size(), 1);
        Data::CompanyList stored;
        setup.link.server->run([&stored](DevServer &server, Store &) { stored = storedCompanies(server); });
        QCOMPARE(stored.size(), 2);
    }
};

QTEST_MAIN(CompanyDialogTest)
#include "tst_companydialog.moc"
