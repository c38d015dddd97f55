// The settings window's frame and its users page without a server: page switching and locking,
// the firm's switches and report slots, the rules of groups and rights, and the checks of a save.

#include "client/src/admin/ipaccessdialog.h"
#include "client/src/admin/settingsdialog.h"
#include "client/src/admin/settingsdialoguser.h"
#include "client/src/kit/questions.h"
#include "tests/admin/adminfixture.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryFile>
#include <QToolButton>
#include <QTreeView>

namespace {

// Pads a tiny valid PNG to exactly size bytes. size has to be at least the length of the encoded
// 8x8 image: for a negative count QByteArray gives an empty array, and the file would then come
// out longer than asked. The callers use 64999 and 65000, one byte apart, to hit the picture limit
// from both sides.
QByteArray pngOfSize(int size)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Bytes after the end chunk are ignored by the reader; they only make the file larger.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

} // namespace

// The cache, host, socket and model are shared by all the tests, while init() puts back what a
// test may have changed: the stored values, the user's rights, the questions asked and the list of
// users. Each test builds its own dialog on that state, so none depends on the order in which they
// run.
class SettingsDialogTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CacheDatabase> m_cache;
    // Its stored map plays the server's settings. The key is a pair of a number and a name; values
    // set at Data::FirmLevel are found under number 0.
    LevelHost m_host;
    std::unique_ptr<Socket> m_socket;
    std::unique_ptr<Model> m_model;
    // One "title|text" entry for each question asked since init(), in order. Tests compare the
    // whole list where an extra question would be an error too.
    QStringList m_asked;

    // Goes to the page by a direct call of currentChanged, without a click on its button. The page
    // is asked for after the switch, and the pointer belongs to the dialog, so it must not be used
    // once the dialog is gone.
    SettingsDialogUser *openUsers(SettingsDialog &dialog)
    {
        dialog.currentChanged(SettingsDialog::Users);
        return dialog.usersPage();
    }

private slots:
    // Qt Test runs this once, before the first test. The dialogs are given no model or socket by
    // the tests, so these objects have to exist before one is built.
    void initTestCase()
    {
        Data::registerTypes();
        m_cache = std::make_unique<CacheDatabase>();
        m_socket = std::make_unique<Socket>(&m_host);
        m_model = std::make_unique<Model>();
        cacheTables();
        // No message box may open here, as it would wait for a click and hang the run. The hook
        // notes the question and answers No at once, so whatever depends on a Yes does not go on.
        Questions::setAsk([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            m_asked << title + QLatin1Char('|') + text;
            return QMessageBox::No;
        });
    }

    // Qt Test runs this before each test and again before each data row, so a row starts from the
    // same settings and users as the first one did.
    void init()
    {
        m_host.stored.clear();
        // No register look-ups here: those go to the stand-in in the round trips.
        m_host.stored.insert({0, "Company/HK"}, false);
        // Some tests lower or raise the rights and do not put them back; this line does it for the
        // next one.
        m_host.setUser(Data::User::AdministratorLevel | Data::User::ManagerLevel);
        m_asked.clear();
        // The values of user 2 are what the "taken" rows of saveRefusals run into: user name mari,
        // code 48001010005 and licence D12345. User 3 has a code but no licence. Changing them
        // here changes the outcome of those rows, of the name filter and of the copying test.
        m_model->doctorListModel()->setUsers(
            {demoUser(1, "admin", "Anne", "Administraator", Data::User::ManagerLevel | Data::User::AdministratorLevel), demoUser(2, "mari", "Mari", "Maasikas", Data::User::DoctorLevel, "48001010005", "D12345"),
             demoUser(3, "kati", "Kati", "Karu", 1, "47001010008")});
    }

    // The hook holds a pointer to this object and is kept outside it, so it is cleared first. The
    // rest goes in the reverse order of its making: model, socket, cache.
    void cleanupTestCase()
    {
        Questions::setAsk(Questions::Ask());
        m_model.reset();
        m_socket.reset();
        m_cache.reset();
    }

    // This looks at enabled, not at visible: the IP access button is enabled here too, though it
    // stays hidden until the firm's switch is on.
    void opensOnTheCompanyWithEveryPageOn()
    {
        SettingsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Seaded"));
        QCOMPARE(dialog.currentPage(), int(SettingsDialog::Company));
        for (int page : {0, 1, 2, 3, 4, 5, 6})
            QVERIFY(dialog.pageButton(page)->isEnabled());
        QCOMPARE(dialog.pageButton(6)->text(), QStringLiteral("Raportid"));
    }

    void editModeLeavesOnlyTheCurrentButton()
    {
        SettingsDialog dialog;
        openUsers(dialog);
        // The page's signal is sent by hand, which tests the frame's answer to it apart from the
        // page. The second half reaches the same lock through addUser() and cancel().
        emit dialog.usersPage()->enableTab(false);
        QVERIFY(dialog.pageButton(SettingsDialog::Users)->isEnabled());
        QVERIFY(!dialog.pageButton(SettingsDialog::Own)->isEnabled());
        QVERIFY(!dialog.pageButton(SettingsDialog::Reports)->isEnabled());
        emit dialog.usersPage()->enableTab(true);
        QVERIFY(dialog.pageButton(SettingsDialog::Own)->isEnabled());

        // Opening a new user is an edit: the other pages are locked until it ends.
        SettingsDialogUser *users = dialog.usersPage();
        users->addUser();
        QVERIFY(!dialog.pageButton(SettingsDialog::Own)->isEnabled());
        users->cancel();
        QVERIFY(dialog.pageButton(SettingsDialog::Own)->isEnabled());
    }

    void pageIsBuiltOnceAndLoadedOnEveryClick()
    {
        SettingsDialog dialog;
        dialog.pageButton(SettingsDialog::Own)->click();
        QCOMPARE(dialog.currentPage(), int(SettingsDialog::Own));
        dialog.pageButton(SettingsDialog::Users)->click();
        // The second click is the point: a page built anew on each click would leave two tree
        // views under it, and the count below would be 2.
        dialog.pageButton(SettingsDialog::Users)->click();
        QCOMPARE(dialog.usersPage()->findChildren<QTreeView *>().size(), 1);
        // A setting changed elsewhere shows at the next click on the page.
        auto *printDebt = dialog.ownPage()->findChild<QCheckBox *>(QStringLiteral("Bills_printDebt"));
        QVERIFY(printDebt);
        QVERIFY(!printDebt->isChecked());
        // Written straight into the store, past the socket, so nobody is told of the change. The
        // box can learn of it only by loading the page again, which the next click does.
        m_host.stored.insert({0, "Bills/printDebt"}, 1);
        dialog.pageButton(SettingsDialog::Own)->click();
        QVERIFY(printDebt->isChecked());
        printDebt->setChecked(false);
        dialog.ownPage()->findChild<QPushButton *>(QStringLiteral("saveSettings"))->click();
        QCOMPARE(m_host.stored.value({0, "Bills/printDebt"}), QVariant(0));
    }

    // A manager's window open while an administrator locks the clinics: the lock's box shuts and
    // shows the lock, and saving the page does not write it back off; the administrator's stays open.
    void clinicLockShutsForAManager_data()
    {
        // The manager's row ends with the lock still stored. The administrator's ends with it off,
        // because his box stays open and the page saves it unchecked.
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("writable");
        // Qt Test checks the type of each streamed value against its column at run time. The cast
        // makes the level a plain int; an enum value would not fit an int column.
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << false;
        QTest::newRow("administrator") << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel) << true;
    }

    void clinicLockShutsForAManager()
    {
        QFETCH(int, level);
        QFETCH(bool, writable);
        // Set before the dialog is built, so the page loads under the rights of this row.
        m_host.setUser(level);
        SettingsDialog dialog;
        dialog.pageButton(SettingsDialog::Own)->click();
        auto *lock = dialog.ownPage()->findChild<QCheckBox *>(QStringLiteral("Clinics_locked"));
        QVERIFY(lock);
        QVERIFY(lock->isEnabled());
        QVERIFY(!lock->isChecked());
        // This goes through the socket, so the page that is already open hears of it, unlike a
        // value put straight into m_host.stored.
        m_socket->setValue("Clinics/locked", Data::FirmLevel, true);
        QCOMPARE(lock->isEnabled(), writable);
        if (!writable)
            QVERIFY(lock->isChecked());
        dialog.ownPage()->findChild<QPushButton *>(QStringLiteral("saveSettings"))->click();
        // One expression for both rows. For the manager writable is false, so the lock must still
        // be true after the save; for the administrator the save has written false over it.
        QCOMPARE(m_host.stored.value({0, "Clinics/locked"}).toBool(), !writable);
    }

    // The button needs two things at once: the switch set at the firm's level and the manager bit
    // of the user. Each is tried without the other.
    void ipAccessButtonFollowsTheFirmSwitch()
    {
        SettingsDialog dialog;
        QToolButton *button = dialog.pageButton(SettingsDialog::IpAccess);
        // isHidden() and not isVisible(), because the dialog is not shown in this test:
        // isVisible() would be false for any child, whatever the switch says.
        QVERIFY(button->isHidden());
        // The same name set at the user's level must have no effect, or a user could turn the page
        // on for himself.
        m_socket->setValue("Modules/ipAccess", Data::UserLevel, true);
        QVERIFY(button->isHidden());
        m_socket->setValue("Modules/ipAccess", Data::FirmLevel, true);
        QVERIFY(!button->isHidden());
        m_socket->setValue("Modules/ipAccess", Data::FirmLevel, false);
        QVERIFY(button->isHidden());

        // Without the manager bit the switch does not show it.
        m_host.setUser(Data::User::AdministratorLevel);
        // The switch was turned off above, so this is a real change for the open dialog to answer.
        // The administrator bit alone is not enough.
        m_socket->setValue("Modules/ipAccess", Data::FirmLevel, true);
        QVERIFY(button->isHidden());
    }

    // The state is written when the window closes and read when the next one opens. The inner
    // block destroys the first dialog, so the second can take it from the store alone.
    void maximizedStateIsTheUsers()
    {
        {
            SettingsDialog dialog;
            dialog.showMaximized();
            QVERIFY(dialog.isMaximized());
            dialog.close();
        }
        QCOMPARE(m_host.stored.value({2, "SettingsDialog/state"}), QVariant(true));
        // Nothing may land under 0, where the firm's values are, or one user's window would set
        // the state for the others.
        QVERIFY(!m_host.stored.contains({0, "SettingsDialog/state"}));
        SettingsDialog again;
        // A plain show(): if the window comes up maximized, that is the stored state at work and
        // not the call.
        again.show();
        QVERIFY(again.isMaximized());
        again.showNormal();
        again.close();
        QCOMPARE(m_host.stored.value({2, "SettingsDialog/state"}), QVariant(false));
    }

    // A slot's widgets are found by a name ending in its number, here 49, and its settings carry
    // the same number: reportName49 is stored as Reports/name49.
    void reportSlotsAreStoredAndShownAgain()
    {
        m_host.stored.clear();
        {
            SettingsDialog dialog;
            dialog.pageButton(SettingsDialog::Reports)->click();
            QWidget *page = dialog.reportsPage();
            page->findChild<QLineEdit *>(QStringLiteral("reportName49"))->setText(QStringLiteral("Käive"));
            page->findChild<QLineEdit *>(QStringLiteral("reportScript49"))->setText(QStringLiteral("kaive.php"));
            // Both boxes are set to index 2 but store different values, 9 and 6, so each has its
            // own list of rights. What is stored is the value of the choice and not its index.
            page->findChild<QComboBox *>(QStringLiteral("reportRightr49"))->setCurrentIndex(2);
            page->findChild<QComboBox *>(QStringLiteral("reportRightd49"))->setCurrentIndex(2);
            page->findChild<QPushButton *>(QStringLiteral("saveReports"))->click();
        }
        QCOMPARE(m_host.stored.value({0, "Reports/name49"}), QVariant(QStringLiteral("Käive")));
        // 9 is 1 + 8, reception with bills, the same sum as in the last row of
        // levelsShownAndSaved_data.
        QCOMPARE(m_host.stored.value({0, "Reports/rightr49"}), QVariant(9));
        QCOMPARE(m_host.stored.value({0, "Reports/rightd49"}), QVariant(6));
        SettingsDialog again;
        again.pageButton(SettingsDialog::Reports)->click();
        QWidget *page = again.reportsPage();
        QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("reportScript49"))->text(), QStringLiteral("kaive.php"));
        // Read as text, not as an index: the stored 9 has to be turned back into the right line of
        // the list.
        QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("reportRightr49"))->currentText(),
                 QStringLiteral("Registraator/arved"));
        QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("reportRightd49"))->currentText(),
                 QStringLiteral("Raviarst/juhataja"));
    }

    // "before" is shown first, because a level without a group bit may keep the group already
    // chosen. "rights" lists the boxes that must be checked, by the number in their names, and
    // "saved" is what the buttons then add up to.
    void levelsShownAndSaved_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("saved");
        // With both group bits set the doctor's group wins and the reception bit is dropped: 2 is
        // saved, not 3. Starting from 1 shows that the choice really moves.
        QTest::newRow("reception and doctor") << 1 << qint32(Data::User::ReceptionLevel | Data::User::DoctorLevel) << "privilege2" << "" << 2;
        // Bills without a group falls to privilege0. The box 8 is shown checked, but the
        // restricted group saves no rights, so the result is 0.
        QTest::newRow("bills alone") << 2 << qint32(Data::User::BillsLevel) << "privilege0" << "8" << 0;
        QTest::newRow("restricted") << 2 << 0 << "privilege0" << "" << 0;
        // The level has no group bit, so the group of "before" stays: 2 + 4 + 64 = 70.
        QTest::newRow("manager and admin keep the group") << 2 << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel) << "privilege2" << "4,64" << 70;
        QTest::newRow("reception, bills") << 2 << qint32(Data::User::ReceptionLevel | Data::User::BillsLevel) << "privilege1" << "8" << 9;
    }

    void levelsShownAndSaved()
    {
        QFETCH(int, before);
        QFETCH(int, level);
        QFETCH(QString, group);
        QFETCH(QString, rights);
        QFETCH(int, saved);
        SettingsDialog dialog;
        SettingsDialogUser *users = openUsers(dialog);
        users->showLevel(before);
        users->showLevel(level);
        QVERIFY(users->findChild<QRadioButton *>(group)->isChecked());
        const QStringList checked = rights.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // mid(9) cuts off "privilege", which is nine letters long, so privilege64 is looked up as
        // "64". Renaming the boxes would break this check.
        for (QCheckBox *box : {users->privilege4, users->privilege8, users->privilege64})
            QCOMPARE(box->isChecked(), checked.contains(box->objectName().mid(9)));
        QCOMPARE(users->levelFromButtons(), saved);
        // These two levels end in the restricted group, where the rights boxes are shut.
        if (level == 0 || level == Data::User::BillsLevel) {
            QVERIFY(!users->privilege4->isEnabled());
            QVERIFY(!users->privilege8->isEnabled());
            QVERIFY(!users->privilege64->isEnabled());
        }
    }

    // Checking 64 also checks 4 and clears 8; unchecking 4 takes 64 away with it. So an
    // administrator is a manager as well, and never holds the right without that bit.
    void administratorRightTiesToManager()
    {
        SettingsDialog dialog;
        SettingsDialogUser *users = openUsers(dialog);
        users->addUser();
        // Below the service level the right cannot be clicked at all.
        QVERIFY(!users->privilege64->isEnabled());
        // The rights of the signed-in user change while the form is open. The box opens after
        // showLevel() below, which works out again what may be clicked.
        m_host.setUser(Data::User::ServiceLevel | Data::User::AdministratorLevel | Data::User::ManagerLevel);
        // Starts from the doctor's group with bills, so the click on 64 has something to clear.
        users->showLevel(2 | 8);
        QVERIFY(users->privilege64->isEnabled());
        // click() does nothing on a disabled button, so the check above it matters: without it a
        // failure here would not tell a shut box from a broken rule.
        users->privilege64->click();
        QVERIFY(users->privilege4->isChecked());
        QVERIFY(!users->privilege8->isChecked());
        users->privilege4->click();
        QVERIFY(!users->privilege64->isChecked());
        users->cancel();
    }

    // Each row names the fields typed, the message, the label turned red and the widget given the
    // focus. The keys of the map are the object names of the line edits, so a misspelt key would
    // make findChild return null.
    void saveRefusals_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("focus");
        // A record with nothing to refuse. Each row spoils it in one respect, so the message can
        // have one cause only.
        const QVariantMap good{{"firstName", "Uno"}, {"lastName", "Uus"}, {"SS", "38001010009"}, {"username", "uno"},
                               {"email", "uno@kliinik.ee"}, {"license", "D23456"}};
        const auto with = [&good](const QVariantMap &changes) {
            QVariantMap fields = good;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                fields.insert(it.key(), it.value());
            return fields;
        };
        // The last digit is the check digit. Weights 1, 2, 3... over 3800101000 give 3 + 16 + 5 +
        // 7 = 31, and 31 mod 11 is 9, so the code ending in 8 fails and the one ending in 9
        // passes.
        QTest::newRow("personal code") << with({{"SS", "38001010008"}}) << "Ei ole valiidne Eesti isikukood"
                                       << "SSLabel" << "SS";
        // This code has a correct check digit and belongs to user 2, so it gets past the first
        // check and is refused as a duplicate.
        QTest::newRow("code taken") << with({{"SS", "48001010005"}}) << "Sellise isikukoodiga arst on juba olemas"
                                    << "SSLabel" << "SS";
        // Two blanks count as an empty field and give "missing", not "faulty".
        QTest::newRow("e-mail missing") << with({{"email", "  "}}) << "Puudub email" << "emailLabel" << "email";
        QTest::newRow("e-mail") << with({{"email", "a@b.c1"}}) << "Vigane email" << "emailLabel" << "email";
        // The blank at the end is refused, not quietly trimmed.
        QTest::newRow("user name blank") << with({{"username", "uno "}})
                                         << "Kasutajanimi on sisestamata või sisaldab tühikuid" << "usernameLabel"
                                         << "username";
        // User 2 is stored as "mari": user names are compared without regard to case.
        QTest::newRow("user name taken") << with({{"username", "MARI"}}) << "Sellise kasutajanimega arst on juba olemas"
                                         << "usernameLabel" << "username";
        QTest::newRow("password rule") << with({{"password", "salasona1"}, {"passwordAgain", "salasona1"}})
                                       << "Parool peab sisaldama numbreid, suur- ja väiketähti ning märke"
                                       << "passwordLabel" << "password";
        // The õ is within Latin-1 and passes; the Ж is not, and the message names that very
        // character.
        QTest::newRow("password outside Latin-1") << with({{"password", "Salasõna1Ж"}, {"passwordAgain", "Salasõna1Ж"}})
                                                  << "Paroolis on märk, mida ei saa kasutada: Ж" << "passwordLabel"
                                                  << "password";
        // The label of the second field turns red, but the focus goes to the first, so that both
        // can be typed again.
        QTest::newRow("passwords differ") << with({{"password", "Salasona1"}, {"passwordAgain", "Salasona2"}})
                                          << "Paroolid ei kattu" << "passwordAgainLabel" << "password";
        QTest::newRow("licence shape") << with({{"license", "A1234"}}) << "Vigane litsentsi number" << "licenseLabel"
                                       << "license";
        // Typed in lower case against the stored D12345, so case must not hide a duplicate.
        QTest::newRow("licence taken") << with({{"license", "d12345"}}) << "Sellise litsentsiga arst on juba olemas"
                                       << "licenseLabel" << "license";
        // The placeholder is not refused for its shape, though it has no digits. It asks for a
        // resident doctor instead, and the message shows it in capitals.
        QTest::newRow("placeholder without resident") << with({{"license", "dxxxxx"}})
                                                      << "Litsentsiga DXXXXX peab olema valitud vastutav arst"
                                                      << "residentLabel" << "resident";
    }

    void saveRefusals()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QString, message);
        QFETCH(QString, label);
        QFETCH(QString, focus);
        SettingsDialog dialog;
        dialog.show();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus check below needs the dialog shown, activated and waited for.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        SettingsDialogUser *users = openUsers(dialog);
        users->addUser();
        // The map runs in the order of its keys, not of the form, so the check must not depend on
        // which field was filled last.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            users->findChild<QLineEdit *>(it.key())->setText(it.value().toString());
        users->saveUser();
        // The status line is rich text, so the expected message is escaped in the same way before
        // it is compared.
        QCOMPARE(users->status->text(), QStringLiteral("<font color=\"red\">%1</font>").arg(message.toHtmlEscaped()));
        QVERIFY(!users->status->isHidden());
        QCOMPARE(users->findChild<QLabel *>(label)->styleSheet(), QStringLiteral("color: red;"));
        QCOMPARE(QApplication::focusWidget(), users->findChild<QWidget *>(focus));
        // The form keeps what was typed and stays open.
        QVERIFY(users->isEditing());
        QCOMPARE(users->firstName->text(), fields.value(QStringLiteral("firstName")).toString());
    }

    void licenceIsUpperCased()
    {
        SettingsDialog dialog;
        SettingsDialogUser *users = openUsers(dialog);
        users->addUser();
        users->firstName->setText(QStringLiteral("Uno"));
        users->lastName->setText(QStringLiteral("Uus"));
        users->SS->setText(QStringLiteral("38001010009"));
        users->username->setText(QStringLiteral("uno"));
        users->email->setText(QStringLiteral("uno@kliinik.ee"));
        users->license->setText(QStringLiteral("a12345"));
        users->saveUser();
        // Read from the field itself: the capital has to be written back to the form, not just to
        // the record being saved.
        QCOMPARE(users->license->text(), QStringLiteral("A12345"));
    }

    // Both limits are counted in bytes and stop short of 65000, not of 65536: 65000 is refused and
    // 64999 is taken.
    void cvAndPictureLimits()
    {
        SettingsDialog dialog;
        SettingsDialogUser *users = openUsers(dialog);
        users->addUser();
        // "õ" is two bytes: 32500 of them make 65000.
        users->userDesc->setPlainText(QString(32500, QChar(0xf5)));
        users->saveUser();
        // The other fields are empty, yet the size of the text is what gets reported, and as a
        // question instead of a line in the status label. The whole list is compared, so a second
        // question would fail.
        QCOMPARE(m_asked, QStringList{"Kasutaja salvestamine|Kasutaja CV teksti maht ei tohi ületada 64KB."});

        QTemporaryFile big, small;
        QVERIFY(big.open() && small.open());
        big.write(pngOfSize(65000));
        small.write(pngOfSize(64999));
        // The files stay open and QFile buffers its writes. takePicture() reads them by name and
        // could find them too short without the flush.
        big.flush();
        small.flush();
        QVERIFY(!users->takePicture(big.fileName()));
        QCOMPARE(m_asked.last(), QStringLiteral("Kasutaja pildi lisamine|Pilt peab olema väiksem kui 64KB."));
        QVERIFY(users->labelUserImage->pixmap() == nullptr || users->labelUserImage->pixmap()->isNull());
        QVERIFY(users->takePicture(small.fileName()));
        QVERIFY(users->labelUserImage->pixmap() && !users->labelUserImage->pixmap()->isNull());
        // The save reads a private copy, which goes with the edit.
        const QString copy = users->picturePath();
        const QFileInfo copied(copy);
        QCOMPARE(copied.absolutePath(), QDir::tempPath() + QStringLiteral("/zuvelo_client"));
        QVERIFY(copied.fileName().startsWith(QStringLiteral("user-")) && copied.fileName().endsWith(QStringLiteral(".png")));
        // The mask keeps the forbidden bits alone; an empty result means that the folder cannot be
        // read by group or others, nor written by others. The copy is checked for reading in the
        // same way.
        QCOMPARE(QFileInfo(copied.absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(copied.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QFile read(copy);
        QVERIFY(read.open(QIODevice::ReadOnly));
        // All 64999 bytes, padding included, so the file was copied as it is. A picture read and
        // encoded again would have lost the zeros at the end.
        QCOMPARE(read.readAll().size(), 64999);
        users->cancel();
        QVERIFY(!QFile::exists(copy));
    }

    // "..." splits into four parts, so counting them is not enough: each has to hold something.
    // "+1" and " 2" would pass a plain QString::toInt(), so the rows ask for a stricter check of
    // each part.
    void ipAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "192.168.1.10" << true;
        QTest::newRow("wildcards") << "10.0.*.*" << true;
        QTest::newRow("all wild") << "*.*.*.*" << true;
        QTest::newRow("above 255") << "300.1.1.1" << false;
        QTest::newRow("three parts") << "10.0.1" << false;
        QTest::newRow("letters") << "a.b.c.d" << false;
        QTest::newRow("empty parts") << "..." << false;
        QTest::newRow("negative") << "-1.2.3.4" << false;
        QTest::newRow("plus") << "+1.2.3.4" << false;
        QTest::newRow("blank inside") << "1. 2.3.4" << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << false;
    }

    void ipAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(IpAccessDialog::isValidIpAddress(address), valid);
    }

    // "Lisa" opens a framed field with a hint in the new row, not a white line on white.
    void addedAddressRowIsShown()
    {
        IpAccessDialog dialog;
        dialog.show();
        // isVisible() on the editor is true only if its window is shown as well, so the dialog has
        // to be up first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.addAddress();
        // Item views open their editors as children of the viewport, so a line edit found there
        // means that the new row is being edited.
        auto *editor = dialog.ipList->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(editor->hasFrame());
        QCOMPARE(editor->placeholderText(), QStringLiteral("IP aadress, näiteks 192.168.1.*"));
    }

    // Three parts on one rule: a refused save, a save without restrictions, and a stored rule
    // shown and saved unchanged. ipAccess() returns a pair whose first member tells whether a save
    // has gone through.
    void ipRuleOfTheDialog()
    {
        IpAccessDialog dialog;
        // A refused address keeps the dialog open with the row painted red.
        dialog.addAddress();
        dialog.ipList->item(0)->setText(QStringLiteral("10.0.1"));
        dialog.save();
        QCOMPARE(m_asked, QStringList{"Viga|Märgitud IP aadress on vigane"});
        QVERIFY(!dialog.ipAccess().first);
        QCOMPARE(dialog.ipList->item(0)->foreground().color(), QColor(Qt::red));

        // No restriction: every address, whoever is shown, for all users.
        delete dialog.ipList->item(0);
        dialog.groupBoxIpList->setChecked(false);
        QVERIFY(!dialog.labelWarnWildcard->isHidden());
        dialog.checkBoxAllUsers->setChecked(true);
        QVERIFY(!dialog.user->isEnabled());
        dialog.methods->item(0)->setCheckState(Qt::Checked);
        dialog.save();
        QVERIFY(dialog.ipAccess().first);
        const Data::IpAccess rule = dialog.ipAccess().second;
        // "*" stands for all users here and for all addresses in the list below.
        QCOMPARE(rule.ssid(), QStringLiteral("*"));
        QCOMPARE(rule.ipList(), QStringList{"*"});
        QCOMPARE(rule.methods(), QSet<Data::AuthMethod>{Data::PasswordAuthMethod});

        // A change shows the rule and keeps its user.
        IpAccessDialog change;
        Data::IpAccess stored;
        stored.setSsid(QStringLiteral("48001010005"));
        // The "*" beside a real address means no restriction. It is not shown as a row, hence a
        // count of 1, but unchecks the box; the save has to put it back after the address for the
        // rule to equal the stored one.
        stored.setIpList({QStringLiteral("10.0.0.1"), QStringLiteral("*")});
        stored.setMethods({Data::IdCardAuthMethod});
        change.setIpAccess(stored);
        QCOMPARE(change.ipList->count(), 1);
        QVERIFY(!change.groupBoxIpList->isChecked());
        QVERIFY(!change.groupBoxUser->isEnabled());
        QCOMPARE(change.user->currentText(), QStringLiteral("Mari Maasikas"));
        // Item 1 is the ID card and item 0 the password, the same order the first dialog relied
        // on.
        QCOMPARE(change.methods->item(1)->checkState(), Qt::Checked);
        QCOMPARE(change.methods->item(0)->checkState(), Qt::Unchecked);
        change.save();
        QCOMPARE(change.ipAccess().second, stored);
    }

    // The text is looked for in "first name last name" as one string, without regard to case. So
    // "mari maasikas" finds one row, and the names the other way round find none.
    void nameFilter()
    {
        SettingsDialog dialog;
        SettingsDialogUser *users = openUsers(dialog);
        const auto shown = [users] { return users->view->model()->rowCount(); };
        QCOMPARE(shown(), 3);
        users->nameSearch->setText(QStringLiteral("maasikas"));
        QCOMPARE(shown(), 1);
        users->nameSearch->setText(QStringLiteral("mari maasikas"));
        QCOMPARE(shown(), 1);
        users->nameSearch->setText(QStringLiteral("Maasikas Mari"));
        QCOMPARE(shown(), 0);
        users->nameSearch->clear();
        QCOMPARE(shown(), 3);
    }

    // The list sorts as a plain sorting proxy over the same users would, in either order, on texts
    // differing only in case, numbers, bytes and empty values; and a new list re-sorts and
    // re-filters on the new names, not on the ones read before.
    void sortsAsAPlainProxyAndOnANewList_data()
    {
        // A number of the list's column, as the view counts them. The expected order is not
        // written down in the rows: the test gets it from a second proxy.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::newRow("last name up") << 2 << int(Qt::AscendingOrder);
        QTest::newRow("last name down") << 2 << int(Qt::DescendingOrder);
        QTest::newRow("first name up") << 1 << int(Qt::AscendingOrder);
        QTest::newRow("personal code (bytes, some empty)") << 4 << int(Qt::AscendingOrder);
        QTest::newRow("group (number)") << 7 << int(Qt::DescendingOrder);
        QTest::newRow("licence (bytes)") << 3 << int(Qt::AscendingOrder);
    }

    void sortsAsAPlainProxyAndOnANewList()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        // This list belongs to the shared model; init() puts the usual three users back before the
        // next row.
        DoctorListModel *source = m_model->doctorListModel();
        source->setUsers({demoUser(1, "a", "anne", "Tamm", Data::User::ManagerLevel | Data::User::AdministratorLevel, "49001010000", "D2"),
                          demoUser(2, "b", "Anne", "tamm", 2, QByteArray(), "D10"),
                          demoUser(3, "c", "Ülle", "Saar", 12, "38001010000"),
                          demoUser(4, "d", "Mart", "saar", 2, "48001010000", "D1"),
                          demoUser(5, "e", "Zoe", "Õun", 1, QByteArray(), "d3")});
        SettingsDialog dialog;
        SettingsDialogUser *users = openUsers(dialog);
        users->view->sortByColumn(column, Qt::SortOrder(order));
        // Column 0 gives the id under EditRole, so an order can be compared as a list of numbers,
        // whatever the names are.
        const auto ids = [](const QAbstractItemModel *list) {
            QList<int> found;
            for (int row = 0; row < list->rowCount(); ++row)
                found << list->index(row, 0).data(Qt::EditRole).toInt();
            return found;
        };
        // The reference: Qt's own proxy with the same case rule and role over the same source. It
        // sorts dynamically by default, so it follows the new list below without another call.
        QSortFilterProxyModel plain;
        plain.setSourceModel(source);
        plain.setSortCaseSensitivity(Qt::CaseInsensitive);
        plain.setSortRole(Qt::EditRole);
        // Ties keep the order before: the page opens sorted by last name.
        plain.sort(2, Qt::AscendingOrder);
        // Qt's sort is stable, so rows equal in this column, such as "Tamm" and "tamm", stay as
        // the sort by last name left them. Without that first sort the two could differ on ties
        // alone.
        plain.sort(column, Qt::SortOrder(order));
        QCOMPARE(ids(users->view->model()), ids(&plain));

        // The same ids with other names and values: what was read of the first list is not used.
        source->setUsers({demoUser(1, "a", "Peeter", "Kask", 1, "38001010000", "D9"),
                          demoUser(2, "b", "Liis", "Pärn", 4, "49001010000", "D8"),
                          demoUser(3, "c", "Aadu", "Ilves", Data::User::ManagerLevel | Data::User::AdministratorLevel, QByteArray(), "D7"),
                          demoUser(4, "d", "Uno", "Rebane", 2, "47001010000"),
                          demoUser(5, "e", "Kati", "Mägi", 8, "37001010000", "D5")});
        QCOMPARE(ids(users->view->model()), ids(&plain));
        users->nameSearch->setText(QStringLiteral("aadu ilves"));
        // Found by a name that came with the second list, so the filter cannot be working on the
        // first one.
        QCOMPARE(ids(users->view->model()), QList<int>{3});
        source->setUsers({demoUser(3, "c", "Mari", "Maasikas", 2)});
        // User 3 now has another name while the filter text is unchanged. A name remembered by id
        // would wrongly keep the row.
        QCOMPARE(ids(users->view->model()), QList<int>());
        users->nameSearch->setText(QStringLiteral("mari maasikas"));
        QCOMPARE(ids(users->view->model()), QList<int>{3});
    }

    void copying()
    {
        SettingsDialog dialog;
        SettingsDialogUser *users = openUsers(dialog);
        const QAbstractItemModel *list = users->view->model();
        // The row is looked up by user name, in column 5, since its place depends on how the page
        // sorts. It stays -1 if the user is not listed, and the index made from it is then
        // invalid.
        int kati = -1;
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->index(row, 5).data().toString() == QLatin1String("kati"))
                kati = row;
        }
        // The index points at column 3, the licence, yet the name and the code are copied: the
        // action takes the row, whichever cell was hit.
        users->copyTableActionTriggered(list->index(kati, 3));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Kati Karu 47001010008"));
        QVERIFY(!users->copyNotice->isHidden());
        QCOMPARE(users->copyNotice->text(), QStringLiteral("Kopeeritud lõikelauale"));
        users->SS->setText(QStringLiteral("48001010005"));
        users->copySsActionTriggered();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("48001010005"));
    }

    void listChangeDuringAnEditWaits()
    {
        SettingsDialog dialog;
        SettingsDialogUser *users = openUsers(dialog);
        users->addUser();
        users->firstName->setText(QStringLiteral("Pooleli"));
        // Id 10 is new to the model, so this adds a user, as if another workstation had saved one
        // in the middle of the edit.
        m_model->doctorListModel()->update(demoUser(10, "uus", "Uus", "Kasutaja", 2));
        QVERIFY(users->isEditing());
        QCOMPARE(users->firstName->text(), QStringLiteral("Pooleli"));
        // The lock has to outlast the change too, or the user could leave the page with the edit
        // still open.
        QVERIFY(!dialog.pageButton(SettingsDialog::Own)->isEnabled());
        users->cancel();
        QVERIFY(!users->isEditing());
        // The three users of init() and the new one: the change was held back from the form, not
        // lost.
        QCOMPARE(users->view->model()->rowCount(), 4);
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "tst_settingsdialog.moc"
