// The export-code mapping against the stand-in: the states' buttons and fields, project codes
// added, refused, moved to another user and deleted, product codes tinted when the price list
// lacks them and saved only when the server's list shows them.

#include "client/src/cache/createtables.h"
#include "client/src/kit/questions.h"
#include "client/src/manager/importexportsettingswidget.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/codetables.h"
#include "devserver/exportcodes.h"
#include "tests/cache/modelfixture.h"
#include "tests/reports/reportsfixture.h"
#include "ui_importexportsettingswidget.h"

#include <QStateMachine>
#include <QtTest>

namespace {

struct Mapping
{
    ReportsFixture fixture;
    // False when the sign-in or the price list failed. After a failed sign-in the widget is still
    // null, so a test checks this before it touches the form.
    bool ready = false;
    // Declared after the fixture and so destroyed before it, while the connection and the model
    // are still there.
    std::unique_ptr<ImportExportSettingsWidget> widget;

    // The level is that of the signed-in user on the server. The user list below gives its four
    // entries the doctor's level whatever is passed here.
    explicit Mapping(qint32 level = Data::User::ManagerLevel)
    {
        ready = fixture.signIn(QStringLiteral("mari"), level, [](DevServer &server, Store &store) {
            installCodeTables(server);
            installExportCodes(server);
            // The tests count on these starting entries: two project codes, PRJ-TIINA and
            // PRJ-REIN, and three product codes, 7001 and 9999 among them.
            addExportCodesDemo(server);
            // The list's other users (the signed-in one is 4) are the practice's too.
            DevServerThread::addColleagues(store, {2, 3, 5});
        });
        if (!ready)
            return;
        Data::UserList users;
        // First name, then last name, for the ids 2 to 5; Mari, the signed-in user, is 4. The
        // widget shows the last name first, as in "Arst Tiina".
        const char *names[][2] = {{"Tiina", "Arst"}, {"Rein", "Kask"}, {"Mari", "Juhataja"}, {"Kati", "Tamm"}};
        for (int i = 0; i < 4; ++i) {
            Data::User user;
            user.setId(quint32(2 + i));
            user.setFirstName(QString::fromUtf8(names[i][0]));
            user.setLastName(QString::fromUtf8(names[i][1]));
            user.setLevel(Data::User::DoctorLevel);
            users << user;
        }
        fixture.model->applyAnswer(Data::Response(Data::UserListType, QVariant::fromValue(users)));
        FakeCacheHost cacheHost;
        CreateTables tables(&cacheHost);
        // The tints of the product codes rest on this table: it has 7001 and lacks 9999. The
        // result replaces that of the sign-in, so ready stands for both.
        ready = tables.createPriceList(fixture.socket->wait(Data::Request(Data::PriceListType), 5000));
        widget = std::make_unique<ImportExportSettingsWidget>();
        widget->init();
    }

    Ui::ImportExportSettingsWidget &ui() { return *widget->form(); }
    // Null until the widget has set a model, which is why the tests first wait on a row count that
    // reads 0 without one. It is asked for anew at each use, since another code type may bring
    // another model.
    QAbstractItemModel *list() { return ui().importExportList->model(); }
    // Compares the whole text and gives the first match, or -1 when there is no match or no model
    // yet, so a QTRY can poll for a row still to come.
    int rowOf(int column, const QString &text)
    {
        for (int row = 0; list() && row < list()->rowCount(); ++row) {
            if (list()->index(row, column).data().toString() == text)
                return row;
        }
        return -1;
    }
    void select(int row)
    {
        const QModelIndex index = list()->index(row, 2);
        ui().importExportList->setCurrentIndex(index);
        // Setting the current index does not emit clicked, which a view sends for a mouse click,
        // so the signal is sent by hand.
        emit ui().importExportList->clicked(index);
    }
    // Enabled: addRow, editRow, deleteRow, saveRow, cancel.
    QString buttons()
    {
        QString flags;
        // One digit per button in this order: 10000 is the resting state with only adding
        // possible, 11101 a selected entry, 00011 a form open for adding or editing.
        for (QPushButton *button : {ui().addRow, ui().editRow, ui().deleteRow, ui().saveRow, ui().cancel})
            flags += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    }
    // Row 0 is the empty choice, so the first user offered has index 1.
    QStringList userChoices()
    {
        QStringList names;
        for (int row = 0; row < ui().chooseUserBox->count(); ++row)
            names << ui().chooseUserBox->itemText(row);
        return names;
    }
    QList<int> optionActions()
    {
        QList<int> actions;
        for (const Data::Request &request : fixture.server->requests(Data::ExportOptionsType)) {
            // Requests without an action are left out. The changes stay in the order the server
            // got them and add up over the whole test, so a later check repeats the earlier
            // actions.
            if (request.action() != 0)
                actions << request.action();
        }
        return actions;
    }
};

} // namespace

class TestImportExportSettings : public QObject
{
    Q_OBJECT

private slots:
    // The records travel inside QVariants, so their types are registered once, before the first
    // sign-in.
    void initTestCase() { Data::registerTypes(); }

    // Buttons and fields per state; a double click in Init selects, then edits.
    void states()
    {
        Mapping m;
        QVERIFY(m.ready);
        QTRY_COMPARE(m.list() ? m.list()->rowCount() : 0, 2);
        QCOMPARE(m.buttons(), QStringLiteral("10000"));
        QVERIFY(m.ui().importExportList->isEnabled() && m.ui().chooseCodeType->isEnabled());
        QVERIFY(m.ui().projectCodeFields->isHidden() && m.ui().itemCodeFields->isHidden() && m.ui().status->isHidden());

        // In the project list column 4 holds the code and column 2 the user's last name.
        const QModelIndex tiina = m.list()->index(m.rowOf(4, QStringLiteral("PRJ-TIINA")), 2);
        m.ui().importExportList->setCurrentIndex(tiina);
        emit m.ui().importExportList->clicked(tiina);
        QTRY_COMPARE(m.buttons(), QStringLiteral("11101"));
        emit m.ui().importExportList->doubleClicked(tiina);
        QTRY_COMPARE(m.buttons(), QStringLiteral("00011"));
        QVERIFY(!m.ui().projectCodeFields->isHidden());
        // With the list and the code type locked, the entry being edited cannot change under the
        // open form.
        QVERIFY(!m.ui().importExportList->isEnabled() && !m.ui().chooseCodeType->isEnabled());
        QCOMPARE(m.ui().chooseUserBox->currentText(), QStringLiteral("Arst Tiina"));
        QCOMPARE(m.ui().otherValue->text(), QStringLiteral("PRJ-TIINA"));

        m.ui().cancel->click();
        QTRY_COMPARE(m.buttons(), QStringLiteral("10000"));
        m.ui().addRow->click();
        QTRY_COMPARE(m.buttons(), QStringLiteral("00011"));
        QVERIFY(m.ui().chooseUserBox->isEnabled());
    }

    // Add offers the users without a code; the empty choice and a taken code are refused; a new
    // code is stored and listed.
    void addProjectCode()
    {
        Mapping m;
        QVERIFY(m.ready);
        QTRY_COMPARE(m.list() ? m.list()->rowCount() : 0, 2);
        m.ui().addRow->click();
        QTRY_VERIFY(!m.ui().projectCodeFields->isHidden());
        // Tiina and Rein hold the two demo codes, which leaves users 4 and 5 behind the empty
        // choice.
        QCOMPARE(m.userChoices(), (QStringList{QString(), QStringLiteral("Juhataja Mari"), QStringLiteral("Tamm Kati")}));
        m.ui().otherValue->setText(QStringLiteral("PRJ-MARI"));
        m.ui().saveRow->click();
        QVERIFY(m.ui().status->text().contains(QStringLiteral("Kasutaja peab olema valitud")));
        QCOMPARE(m.ui().userLabel->styleSheet(), QStringLiteral("color: red;"));

        m.ui().chooseUserBox->setCurrentIndex(1);
        m.ui().otherValue->setText(QStringLiteral("PRJ-TIINA"));
        m.ui().saveRow->click();
        QVERIFY(m.ui().status->text().contains(QStringLiteral("Projektikood on juba seotud kasutajaga Arst Tiina")));
        // The mark of the first refusal is gone before the second is shown, so only the field now
        // at fault is red.
        QVERIFY(m.ui().userLabel->styleSheet().isEmpty());
        QCOMPARE(m.ui().ohterValueLabel->styleSheet(), QStringLiteral("color: red;"));
        // Both refusals came from the widget itself: no change has been sent to the server.
        QVERIFY(m.optionActions().isEmpty());

        m.ui().otherValue->setText(QStringLiteral("PRJ-MARI"));
        m.ui().saveRow->click();
        QTRY_COMPARE(m.list()->rowCount(), 3);
        QTRY_COMPARE(m.buttons(), QStringLiteral("10000"));
        QCOMPARE(m.list()->index(m.rowOf(4, QStringLiteral("PRJ-MARI")), 2).data().toString(), QStringLiteral("Juhataja"));
        QCOMPARE(m.optionActions(), QList<int>{Data::AddAction});
    }

    // Moving an entry to another user adds the new one, then deletes the old one.
    void changeUser()
    {
        Mapping m;
        QVERIFY(m.ready);
        QTRY_COMPARE(m.list() ? m.list()->rowCount() : 0, 2);
        m.select(m.rowOf(4, QStringLiteral("PRJ-REIN")));
        QTRY_VERIFY(m.ui().editRow->isEnabled());
        m.ui().editRow->click();
        QTRY_VERIFY(!m.ui().projectCodeFields->isHidden());
        // The entry's own user stays among the choices.
        QCOMPARE(m.userChoices(),
                 (QStringList{QString(), QStringLiteral("Juhataja Mari"), QStringLiteral("Kask Rein"), QStringLiteral("Tamm Kati")}));
        // Index 3 is "Tamm Kati": the empty choice is 0, Mari 1 and Rein 2. The names follow the
        // last name, not the id, by which Rein would come before Mari.
        m.ui().chooseUserBox->setCurrentIndex(3);
        m.ui().saveRow->click();
        QTRY_COMPARE(m.buttons(), QStringLiteral("10000"));
        // The order matters: with the add first, a failure between the two steps leaves the code
        // with its old user instead of losing it.
        QCOMPARE(m.optionActions(), (QList<int>{Data::AddAction, Data::DeleteAction}));
        QTRY_COMPARE(m.list()->index(m.rowOf(4, QStringLiteral("PRJ-REIN")), 2).data().toString(), QStringLiteral("Tamm"));
        QCOMPARE(m.list()->rowCount(), 2);

        // Only the code: one change.
        m.select(m.rowOf(4, QStringLiteral("PRJ-REIN")));
        QTRY_VERIFY(m.ui().editRow->isEnabled());
        m.ui().editRow->click();
        QTRY_VERIFY(!m.ui().projectCodeFields->isHidden());
        m.ui().otherValue->setText(QStringLiteral("PRJ-KATI"));
        m.ui().saveRow->click();
        QTRY_COMPARE(m.rowOf(4, QStringLiteral("PRJ-KATI")) >= 0, true);
        // The first two actions are those of the move above; changing the code alone adds a single
        // ChangeAction.
        QCOMPARE(m.optionActions(), (QList<int>{Data::AddAction, Data::DeleteAction, Data::ChangeAction}));

        // Deleting asks first.
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) { return QMessageBox::Yes; });
        m.select(m.rowOf(4, QStringLiteral("PRJ-KATI")));
        QTRY_VERIFY(m.ui().deleteRow->isEnabled());
        m.ui().deleteRow->click();
        QTRY_COMPARE(m.list()->rowCount(), 1);
        // The answer function is shared by the whole program and would go on saying yes in later
        // tests.
        Questions::setAsk(nullptr);
    }

    // A refused add keeps the state and says so.
    void refusedAdd()
    {
        // A doctor can sign in and open the form, but the server refuses the add.
        Mapping m(Data::User::DoctorLevel);
        QVERIFY(m.ready);
        QTRY_COMPARE(m.list() ? m.list()->rowCount() : 0, 2);
        m.ui().addRow->click();
        QTRY_VERIFY(!m.ui().projectCodeFields->isHidden());
        m.ui().chooseUserBox->setCurrentIndex(1);
        m.ui().otherValue->setText(QStringLiteral("PRJ-X"));
        m.ui().saveRow->click();
        QTRY_VERIFY(m.ui().status->text().contains(QStringLiteral("Uue kirje lisamine ebaõnnestus")));
        QVERIFY(!m.ui().status->isHidden());
        // The form stays open with the typed code, so the user can correct it or try again.
        QCOMPARE(m.buttons(), QStringLiteral("00011"));
        QCOMPARE(m.ui().otherValue->text(), QStringLiteral("PRJ-X"));
    }

    // Product codes: unknown price codes tinted; a product code saved when the reload shows it,
    // a refused one reported with the state kept.
    void productCodes_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("saved");
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << true;
        QTest::newRow("doctor refused") << qint32(Data::User::DoctorLevel) << false;
    }
    void productCodes()
    {
        QFETCH(qint32, level);
        QFETCH(bool, saved);
        Mapping m(level);
        QVERIFY(m.ready);
        QTRY_COMPARE(m.list() ? m.list()->rowCount() : 0, 2);
        m.ui().chooseCodeType->setCurrentIndex(1);
        // The project list has at least five columns, so a count of three tells that the product
        // list has taken its place.
        QTRY_COMPARE(m.list()->columnCount(), 3);
        QCOMPARE(m.list()->rowCount(), 3);
        QCOMPARE(m.list()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Hinnakirja kood"));
        const int unknown = m.rowOf(0, QStringLiteral("9999"));
        QCOMPARE(m.list()->index(unknown, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0, 30));
        // A code the price list has gives no background at all, not a white one.
        QCOMPARE(m.list()->index(m.rowOf(0, QStringLiteral("7001")), 2).data(Qt::BackgroundRole), QVariant());

        m.ui().addRow->click();
        QTRY_VERIFY(!m.ui().itemCodeFields->isHidden());
        // 7001 already has a product code, so the widget refuses it without asking the server;
        // 7002 is still free.
        m.ui().code->setText(QStringLiteral("7001"));
        m.ui().subCode->setText(QStringLiteral("T-1"));
        m.ui().description->setText(QStringLiteral("Kordus"));
        m.ui().saveRow->click();
        QVERIFY(m.ui().status->text().contains(QStringLiteral("Hinnakirja kood eksisteerib juba")));
        m.ui().code->setText(QStringLiteral("7002"));
        m.ui().subCode->setText(QStringLiteral("T-102"));
        m.ui().description->setText(QStringLiteral("Röntgen"));
        m.ui().saveRow->click();
        // The steps up to here are the same for both levels; from here the server's decision
        // shows.
        if (saved) {
            QTRY_COMPARE(m.list()->rowCount(), 4);
            QTRY_COMPARE(m.buttons(), QStringLiteral("10000"));
            QCOMPARE(m.list()->index(m.rowOf(0, QStringLiteral("7002")), 1).data().toString(), QStringLiteral("T-102"));
        } else {
            QTRY_VERIFY(m.ui().status->text().contains(QStringLiteral("Toote koodi salvestamine ebaõnnestus.")));
            QCOMPARE(m.buttons(), QStringLiteral("00011"));
            QCOMPARE(m.ui().code->text(), QStringLiteral("7002"));
        }
    }
};

// The widgets need the QApplication that QTEST_MAIN sets up.
QTEST_MAIN(TestImportExportSettings)
#include "tst_importexportsettings.moc"
