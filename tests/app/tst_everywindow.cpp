// The whole program with the stand-in: every window a user opens, opened by the code that opens it
// in the program (the session window's actions, the hooks the application installs, a button of
// the window it opens from) and closed once by each of its ways: its cancel button, its closing
// save or OK button, Esc, and its own close as the title bar asks it. After each the program still
// runs. A window class of the program's sources that is neither here nor left out with its reason
// fails the table's own test.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/mainwindow.h"
#include "client/src/calendar/appointcontextmenu.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/calendar/calendar.h"
#include "data/records/bill.h"
#include "client/src/calendar/calendarschedules.h"
#include "client/src/link/socket.h"
#include "client/src/admin/ipaccessdialog.h"
#include "client/src/admin/settingsdialogipaccess.h"
#include "client/src/ehealth/prescriptions.h"
#include "client/src/ehealth/sickleave.h"
#include "client/src/medicalrecord/medicalrecordwindows.h"
#include "client/src/messaging/billmail.h"
#include "client/src/messaging/massmessagewidget.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/reports/reportview.h"
#include "client/src/reservations/managereservwidget.h"
#include "client/src/reservations/reservedlistmodel.h"
#include "client/src/slotsearch/workscheduleslotsearch.h"
#include "client/src/patients/patientactions.h"
#include "client/src/ordering/citopickordersmodel.h"
#include "client/src/ordering/citoproductsmodel.h"
#include "client/src/ordering/materialsdialog.h"
#include "client/src/ordering/materialsorderwidget.h"
#include "data/stream/requesttype.h"
#include "data/supplier/citorecords.h"
#include "tests/support/supplierthread.h"
#include "client/src/tooth/toothdialog.h"
#include "data/records/workschedule.h"
#include "data/core/stringmap.h"
#include "data/records/directiveanswer.h"
#include "data/records/etervis.h"
#include "data/stream/requesttype.h"
#include "devserver/codetables.h"
#include "devserver/demodata.h"
#include "devserver/directiveanswers.h"
#include "devserver/install.h"
#include "devserver/medicalrecords.h"
#include "devserver/xtee.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBox>
#include <QtTest>
#include <QWindow>

#include <functional>

namespace {

enum class Way { Cancel, Save, Escape, OwnClose };

QString wayName(Way way)
{
    switch (way) {
    case Way::Cancel: return QStringLiteral("cancel");
    case Way::Save: return QStringLiteral("save");
    case Way::Escape: return QStringLiteral("Esc");
    case Way::OwnClose: return QStringLiteral("close");
    }
    return QString();
}

QString bareClassName(const QObject *object)
{
    const QString name = QString::fromLatin1(object->metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

// The shown window of a class, or the shown window that holds a widget of the class (a list the
// program puts into a box of its own); the newest when there are several.
QWidget *shownWindow(const QString &className)
{
    QWidget *found = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // A window of a class made for one kind of the window (a new sheet, a stored one) counts
        // as the class it derives from.
        if (bareClassName(window) == className || window->inherits(qPrintable(className))) {
            found = window;
            continue;
        }
        for (QWidget *child : window->findChildren<QWidget *>()) {
            if (child->isVisible() && child->window() == window && bareClassName(child) == className) {
                found = window;
                break;
            }
        }
    }
    return found;
}

QString plainText(QString text)
{
    return text.remove(QLatin1Char('&')).trimmed();
}

// Brings forward the tab, tool box page or stack page that holds the widget, as a user clicks
// the page's title before its button.
void reveal(QWidget *widget)
{
    for (QWidget *child = widget; child && !child->isWindow(); child = child->parentWidget()) {
        QWidget *parent = child->parentWidget();
        if (auto *stack = qobject_cast<QStackedWidget *>(parent))
            stack->setCurrentWidget(child);
        for (QWidget *up = parent; up && !up->isWindow(); up = up->parentWidget()) {
            if (auto *box = qobject_cast<QToolBox *>(up)) {
                if (box->indexOf(child) >= 0)
                    box->setCurrentWidget(child);
            }
        }
    }
}

// A button of the window by its object name or its text, its page brought forward; `reject` and
// `accept` name the role of a button box's button.
QAbstractButton *buttonOf(QWidget *window, const QString &which)
{
    QAbstractButton *found = nullptr;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->window() != window || button->isHidden())
            continue;
        if (button->objectName() == which || plainText(button->text()) == which || button->toolTip() == which) {
            found = button;
            break;
        }
    }
    const bool reject = which == QLatin1String("reject");
    if (!found && (reject || which == QLatin1String("accept"))) {
        for (QDialogButtonBox *box : window->findChildren<QDialogButtonBox *>()) {
            if (box->window() != window || !box->isVisibleTo(window))
                continue;
            for (QAbstractButton *button : box->buttons()) {
                const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
                if ((reject && role == QDialogButtonBox::RejectRole) || (!reject && role == QDialogButtonBox::AcceptRole))
                    found = button;
            }
        }
    }
    if (found && !found->isVisible())
        reveal(found);
    // A button still without its size (its panel sliding in) is not yet there for a click: the
    // button takes a release outside its own rectangle for a click that slid off it.
    return found && found->isVisible() && found->isEnabled() && !found->rect().isEmpty() ? found : nullptr;
}

// A step of a way to a window: once `find` gives a shown widget, `act` runs on it, from an event of
// its own, so that a window it runs modally does not stop the steps that follow.
struct Step
{
    std::function<QWidget *()> find;
    std::function<void(QWidget *)> act;
};

// Runs the steps in order as their widgets show, from the event loop of whichever window runs.
// Past its deadline it stops and closes every modal window, so that the loops they run end and
// the test can tell which step was never reached.
class StepRunner : public QObject
{
public:
    explicit StepRunner(QList<Step> steps, int deadlineMs) : m_steps(std::move(steps)), m_deadline(deadlineMs)
    {
        m_clock.start();
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &StepRunner::tick);
        m_timer.start();
    }

    // Every step taken and the windows they opened on the way closed again.
    bool done() const { return m_next == m_steps.size() && m_acting == 0 && !QApplication::activeModalWidget(); }
    bool gaveUp() const { return m_gaveUp; }
    // What the message boxes closed past the deadline asked.
    QStringList asked() const { return m_asked; }
    int reached() const { return m_next; }

private:
    void tick()
    {
        if (m_clock.elapsed() > m_deadline) {
            m_gaveUp = true;
            // Hidden, not closed: a window that asks before it closes would ask again.
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (auto *box = qobject_cast<QMessageBox *>(modal))
                    m_asked << box->text();
                // A window hidden while it still runs modally blocks every other one: shown
                // and hidden again, its own loop ends.
                if (!modal->isVisible()) {
                    m_asked << QStringLiteral("%1 hidden, still modal").arg(bareClassName(modal));
                    modal->show();
                }
                modal->hide();
            }
            return;
        }
        if (m_acting > 0)
            return;
        if (m_next >= m_steps.size()) {
            // The windows the way went through run their own loops: each closes in turn, so
            // that the loops end and the test goes on in its own.
            if (QWidget *modal = QApplication::activeModalWidget()) {
                modal->close();
                if (modal->isVisible())
                    modal->hide();
            }
            return;
        }
        // A user's click waits while the program waits for the server in the middle of an act
        // (it reads no input then); only a loop the act started, a window's own, takes it.
        if (!m_actLevels.isEmpty() && QThread::currentThread()->loopLevel() <= m_actLevels.last())
            return;
        QWidget *widget = m_steps.at(m_next).find();
        if (!widget || !widget->isVisible())
            return;
        const std::function<void(QWidget *)> act = m_steps.at(m_next).act;
        ++m_next;
        ++m_acting;
        QPointer<QWidget> target(widget);
        // The act may run a window modally: it comes back only when that window closed.
        QTimer::singleShot(0, this, [this, act, target] {
            --m_acting;
            if (!target)
                return;
            m_actLevels << QThread::currentThread()->loopLevel();
            act(target);
            m_actLevels.removeLast();
        });
    }

    QList<Step> m_steps;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_deadline;
    int m_next = 0;
    int m_acting = 0;
    // The event loop levels of the acts still running, the innermost last.
    QList<int> m_actLevels;
    bool m_gaveUp = false;
    QStringList m_asked;
};

Step click(const QString &windowClass, const QString &button)
{
    return {[windowClass, button]() -> QWidget * {
                QWidget *window = shownWindow(windowClass);
                return window ? buttonOf(window, button) : nullptr;
            },
            [](QWidget *found) { QTest::mouseClick(found, Qt::LeftButton); }};
}

QPointer<MainWindow> &sessionWindow()
{
    static QPointer<MainWindow> main;
    return main;
}

MainWindow *theMain()
{
    return sessionWindow().data();
}

// An opener of the program, called from the session window while no window is modal.
Step call(const std::function<void()> &opener)
{
    return {[]() -> QWidget * { return QApplication::activeModalWidget() ? nullptr : theMain(); },
            [opener](QWidget *) { opener(); }};
}

// A window of the table: its class, the steps that open it through the program, and the buttons
// of its ways (empty: the window has no such way).
struct WindowCase
{
    QString className;
    QString openedBy;
    std::function<QList<Step>()> open;
    QString cancel;
    QString save;
    // The question the window asks before it closes, answered yes as a user who means it.
    QString asks;
};

Data::Appoint &theVisit()
{
    static Data::Appoint visit;
    return visit;
}

Step mainAction(MainWindow::Action action)
{
    return call([action] { theMain()->statusBarAction(theMain()->actionByCode(action)); });
}

// The treatment card of the visit, as the calendar opens it.
Step treatmentCard()
{
    return call([] { theMain()->openTreatmentCard(theVisit()); });
}

// The chooser of the treatment card's "lisa ravidokument": the first template, OK.
Step chooseFirstDocument()
{
    return {[]() -> QWidget * {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    auto *box = qobject_cast<QMessageBox *>(window);
                    auto *table = box && box->isVisible() ? box->findChild<QAbstractItemView *>(QStringLiteral("documents")) : nullptr;
                    if (table && table->model() && table->model()->rowCount() > 0)
                        return box;
                }
                return nullptr;
            },
            [](QWidget *box) {
                auto *table = box->findChild<QAbstractItemView *>(QStringLiteral("documents"));
                table->selectionModel()->select(table->model()->index(0, 2),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                QTest::mouseClick(static_cast<QMessageBox *>(box)->button(QMessageBox::Ok), Qt::LeftButton);
            }};
}

// A stored referral of the visit's patient opened from the treatment card, as its referral button
// opens one: a referral to a specialist, whose studies the firm may bill at once.
Step storedReferral()
{
    return {[] { return shownWindow(QStringLiteral("ToothDialog")); },
            [](QWidget *card) {
                Data::Directive directive;
                directive.setType(1);
                directive.setClientId(quint32(theVisit().patientId()));
                ToothCardPlaces::installed().storedReferral(theVisit(), directive, card);
            }};
}

Calendar *theCalendar()
{
    return theMain()->form()->calendar;
}

// A visit of the calendar that is only booked, which its menu may delete.
Data::Appoint bookedVisit()
{
    for (const Data::Appoint &visit : theCalendar()->appointments()) {
        const int status = visit.appStatusId();
        if (visit.appId() != 0 && visit.patientId() != 0 && (status == 0 || status == 1 || status == 10))
            return visit;
    }
    return Data::Appoint();
}

// An entry of the visit's menu in the calendar.
Step visitMenu(AppointContextMenu::ActionId entry)
{
    return call([entry] {
        AppointContextMenu menu(theVisit(), theCalendar());
        menu.runAction(entry);
    });
}

// The file the system's file chooser gives, a file of the test's folder.
QString &chosenFile()
{
    static QString path;
    return path;
}

// The picture strip of the treatment card adds a file, chosen in the file chooser.
Step addPictureFile(const QString &name)
{
    return {[]() -> QWidget * {
                QWidget *card = shownWindow(QStringLiteral("ToothDialog"));
                auto *strip = card ? card->findChild<PicturesWidget *>() : nullptr;
                return strip && strip->isVisible() ? strip : nullptr;
            },
            [name](QWidget *strip) {
                chosenFile() = QDir(QDir::tempPath()).filePath(name);
                static_cast<PicturesWidget *>(strip)->addImage(0);
            }};
}

// The visit window of a time the visit keeps reserved (status 10), whose doctor and date the
// window lets change.
Step reservedVisitWindow()
{
    return call([] {
        Data::Appoint reserved = theVisit();
        reserved.setAppStatusId(10);
        AppointContextMenu menu(reserved, theCalendar());
        menu.runAction(AppointContextMenu::Visit);
    });
}

// A combo box's first entry that names something, chosen as a user picks it.
void chooseFirstNamed(QComboBox *box)
{
    for (int i = 0; box && i < box->count(); ++i) {
        if (!box->itemData(i, Qt::UserRole).toString().isEmpty()) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

// The e-health resource settings with a resource stored through its adding window (its notice of
// the stored resource goes to the program's notices), listed and chosen, as the resource's own
// buttons need one.
QList<Step> chosenEtervisResource()
{
    const QString settings = QStringLiteral("EtervisResourceSettingsDialog");
    return {mainAction(MainWindow::Action::Etervis),
            click(QStringLiteral("EtervisList"), QStringLiteral("btnResourceSettings")),
            click(settings, QStringLiteral("btnAddResource")),
            {[] { return shownWindow(QStringLiteral("EtervisResourceAddDialog")); },
             [](QWidget *add) {
                 // The first speciality the register offers a service of.
                 auto *speciality = add->findChild<QComboBox *>(QStringLiteral("speciality"));
                 auto *service = add->findChild<QComboBox *>(QStringLiteral("service"));
                 for (int i = 0; i < speciality->count() && service->count() == 0; ++i)
                     speciality->setCurrentIndex(i);
                 chooseFirstNamed(service);
             }},
            click(QStringLiteral("EtervisResourceAddDialog"), QStringLiteral("accept")),
            click(settings, QStringLiteral("btnQuery")),
            {[settings]() -> QWidget * {
                 QWidget *window = shownWindow(settings);
                 auto *view = window ? window->findChild<QAbstractItemView *>(QStringLiteral("treeView")) : nullptr;
                 return view && view->model() && view->model()->rowCount() > 0 ? view : nullptr;
             },
             [](QWidget *view) {
                 auto *resources = static_cast<QAbstractItemView *>(view);
                 resources->selectionModel()->select(resources->model()->index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
             }}};
}

// The firm settings' clinic data open for change: "Muuda" clicked unless the window, kept from its
// last opening, still holds the change begun then ("Salvesta").
Step clinicDataEditable()
{
    return {[]() -> QWidget * {
                QWidget *settings = shownWindow(QStringLiteral("SettingsDialog"));
                return settings ? buttonOf(settings, QStringLiteral("buttonClinicDataChange")) : nullptr;
            },
            [](QWidget *found) {
                auto *change = static_cast<QAbstractButton *>(found);
                if (plainText(change->text()) == QLatin1String("Muuda"))
                    QTest::mouseClick(change, Qt::LeftButton);
            }};
}

// The firm settings' address rules page with the rules it loaded, its "Lisa uus rida" clicked;
// the new rule made for all users, whose stored rule its save leaves as it was.
QList<Step> newAddressRule()
{
    return {mainAction(MainWindow::Action::CompanySettings), click(QStringLiteral("SettingsDialog"), QStringLiteral("buttonIpAccess")),
            {[]() -> QWidget * {
                 QWidget *settings = shownWindow(QStringLiteral("SettingsDialog"));
                 auto *page = settings ? settings->findChild<SettingsDialogIpAccess *>(QStringLiteral("ipAccess")) : nullptr;
                 if (!page || !page->isVisible() || !page->treeWidget || page->treeWidget->topLevelItemCount() == 0)
                     return nullptr;
                 return page->buttonAdd->isEnabled() ? page->buttonAdd : nullptr;
             },
             [](QWidget *add) { QTest::mouseClick(static_cast<QAbstractButton *>(add), Qt::LeftButton); }},
            {[]() -> QWidget * {
                 auto *rule = qobject_cast<IpAccessDialog *>(shownWindow(QStringLiteral("IpAccessDialog")));
                 return rule ? rule->checkBoxAllUsers : nullptr;
             },
             [](QWidget *all) { QTest::mouseClick(static_cast<QAbstractButton *>(all), Qt::LeftButton); }}};
}

// The communication window's mass message to the first clinic's patients, written in Estonian,
// counted, then its preview asked for.
QList<Step> massMessagePreview()
{
    const QString window = QStringLiteral("CommunicationWindow");
    return {mainAction(MainWindow::Action::Communications), click(window, QStringLiteral("buttonPosting")),
            {[window]() -> QWidget * {
                 QWidget *shown = shownWindow(window);
                 auto *page = shown ? shown->findChild<MassMessageWidget *>() : nullptr;
                 auto *clinics = page ? page->findChild<QListView *>(QStringLiteral("clinicListView")) : nullptr;
                 return clinics && clinics->isVisible() && clinics->model() && clinics->model()->rowCount() > 0 ? page : nullptr;
             },
             [](QWidget *page) {
                 auto *composer = static_cast<MassMessageWidget *>(page);
                 auto *clinics = composer->findChild<QListView *>(QStringLiteral("clinicListView"));
                 QTest::mouseClick(clinics->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   clinics->visualRect(clinics->model()->index(0, clinics->modelColumn())).center());
                 QTest::keyClicks(composer->languageTab(0)->findChild<QPlainTextEdit *>(QStringLiteral("text")), QStringLiteral("Tere"));
             }},
            click(window, QStringLiteral("patientCountButton")), click(window, QStringLiteral("previewButton"))};
}

// A held reservation of the reservations list, clicked in the list.
Step heldReservation()
{
    return {[]() -> QWidget * {
                QWidget *box = shownWindow(QStringLiteral("ManageReservWidget"));
                auto *list = box ? box->findChild<ManageReservWidget *>() : nullptr;
                return list && list->isVisible() && list->model()->rowCount() > 0 ? list : nullptr;
            },
            [](QWidget *found) {
                auto *list = static_cast<ManageReservWidget *>(found);
                const Data::ReservedList reservations = list->model()->list();
                for (int row = 0; row < reservations.size(); ++row) {
                    if (reservations.at(row).status() != Data::Reserved::Active)
                        continue;
                    auto *view = list->findChild<QAbstractItemView *>(QStringLiteral("reservedList"));
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      view->visualRect(list->model()->index(row, 1)).center());
                    return;
                }
            }};
}

// The bill list's Fund packages page, one of its tabs chosen as a user clicks its title.
QList<Step> fundPackagesTab(const QString &tab)
{
    return {mainAction(MainWindow::Action::Bills), click(QStringLiteral("BillAdminDialog"), QStringLiteral("buttonHKPacks")),
            {[]() -> QWidget * {
                 QWidget *bills = shownWindow(QStringLiteral("BillAdminDialog"));
                 auto *tabs = bills ? bills->findChild<QTabWidget *>(QStringLiteral("hkPacketsTabWidget")) : nullptr;
                 return tabs && tabs->isVisible() ? tabs : nullptr;
             },
             [tab](QWidget *tabs) {
                 auto *packages = static_cast<QTabWidget *>(tabs);
                 packages->setCurrentWidget(packages->findChild<QWidget *>(tab));
             }}};
}

// A day's statement of the clinic's account as the bank gives it (camt.053.001.02), one patient's
// payment received in it.
QByteArray bankStatement()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        " <BkToCstmrStmt>\n"
        "  <GrpHdr><MsgId>STMT-EE982200221033554467-20260302</MsgId><CreDtTm>2026-03-03T06:12:41</CreDtTm></GrpHdr>\n"
        "  <Stmt>\n"
        "   <Id>EE982200221033554467-2026-03-02</Id>\n"
        "   <ElctrncSeqNb>61</ElctrncSeqNb>\n"
        "   <CreDtTm>2026-03-03T06:12:41</CreDtTm>\n"
        "   <FrToDt><FrDtTm>2026-03-02T00:00:00</FrDtTm><ToDtTm>2026-03-02T23:59:59</ToDtTm></FrToDt>\n"
        "   <Acct>\n"
        "    <Id><IBAN>EE982200221033554467</IBAN></Id><Ccy>EUR</Ccy>\n"
        "    <Ownr><Nm>Demo Hambakliinik OU</Nm><Id><OrgId><Othr><Id>12345678</Id></Othr></OrgId></Id></Ownr>\n"
        "    <Svcr><FinInstnId><BIC>HABAEE2X</BIC></FinInstnId></Svcr>\n"
        "   </Acct>\n"
        "   <Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">1200.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
        "<Dt><Dt>2026-03-02</Dt></Dt></Bal>\n"
        "   <Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">1245.50</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
        "<Dt><Dt>2026-03-02</Dt></Dt></Bal>\n"
        "   <Ntry>\n"
        "    <NtryRef>2026030200451</NtryRef>\n"
        "    <Amt Ccy=\"EUR\">45.50</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>\n"
        "    <BookgDt><Dt>2026-03-02</Dt></BookgDt><ValDt><Dt>2026-03-02</Dt></ValDt>\n"
        "    <AcctSvcrRef>2026030200451</AcctSvcrRef>\n"
        "    <BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>BOOK</SubFmlyCd></Fmly></Domn></BkTxCd>\n"
        "    <NtryDtls><TxDtls>\n"
        "     <Refs><AcctSvcrRef>2026030200451</AcctSvcrRef></Refs>\n"
        "     <AmtDtls><TxAmt><Amt Ccy=\"EUR\">45.50</Amt></TxAmt></AmtDtls>\n"
        "     <RltdPties>\n"
        "      <Dbtr><Nm>MARI TAMM</Nm><Id><PrvtId><Othr><Id>48001010005</Id><SchmeNm><Cd>NIDN</Cd></SchmeNm></Othr></PrvtId></Id></Dbtr>\n"
        "      <DbtrAcct><Id><IBAN>EE471000001020145685</IBAN></Id></DbtrAcct>\n"
        "     </RltdPties>\n"
        "     <RmtInf><Ustrd>Arve KL1 tasumine</Ustrd></RmtInf>\n"
        "    </TxDtls></NtryDtls>\n"
        "   </Ntry>\n"
        "  </Stmt>\n"
        " </BkToCstmrStmt>\n"
        "</Document>\n");
}

// The money files window's bank statement chosen in the file chooser: a statement file of the
// test's folder.
Step chooseBankStatement()
{
    return {[]() -> QWidget * {
                QWidget *files = shownWindow(QStringLiteral("ImportExportWindow"));
                return files ? buttonOf(files, QStringLiteral("import20022Button")) : nullptr;
            },
            [](QWidget *chooser) {
                QFile statement(QDir(QDir::tempPath()).filePath(QStringLiteral("statement.xml")));
                QVERIFY(statement.open(QIODevice::WriteOnly));
                statement.write(bankStatement());
                statement.close();
                chosenFile() = statement.fileName();
                QTest::mouseClick(static_cast<QAbstractButton *>(chooser), Qt::LeftButton);
            }};
}

// The statement's lines listed in its window: the import went through to the server and back.
Step statementLinesListed()
{
    return {[]() -> QWidget * {
                QWidget *lines = shownWindow(QStringLiteral("Import20022Dialog"));
                auto *table = lines ? lines->findChild<QAbstractItemView *>(QStringLiteral("tableView20022")) : nullptr;
                const QAbstractItemModel *model = table ? table->model() : nullptr;
                for (int row = 0; model && row < model->rowCount(); ++row) {
                    for (int column = 0; column < model->columnCount(); ++column) {
                        if (model->index(row, column).data().toString() == QLatin1String("MARI TAMM"))
                            return table;
                    }
                }
                return nullptr;
            },
            [](QWidget *) {}};
}

// The e-health windows.

// The digital referral of the visit's patient the health record gave, as the stand-in keeps it.
Data::Directive &loadedReferral()
{
    static Data::Directive referral;
    return referral;
}

// What the national registers hold of the patient, as real ones would: a digital referral loaded
// from the health record into the practice, with the answer its doctor began and saved, and an
// e-consultation a family practice sent to an orthodontic centre, answered there. False when the
// stand-in did not give one of them.
bool storeNationalRecordsOf(DevServerThread *server, quint32 patientId, quint32 doctorId)
{
    bool stored = false;
    server->run([&stored, patientId, doctorId](DevServer &stand, Store &store) {
        const Data::Patient patient = storedPatient(store, patientId);
        const QString code = QString::fromLatin1(patient.patientCode());
        XteeRelay *relay = XteeRelay::of(stand);
        Data::Request listing(Data::XteeType, QString());
        listing.setParameter(QStringLiteral("action"), 19);
        listing.setParameter(QStringLiteral("patientSsCode"), QVariant(patient.patientCode()));
        listing.setParameter(QStringLiteral("documentType"), QStringLiteral("63"));
        const Data::StringMapList referrals = relay->action(19)(nullptr, listing).data().value<Data::StringMapList>();
        if (referrals.isEmpty())
            return;
        Data::Request loading(Data::XteeType, QString());
        loading.setParameter(QStringLiteral("action"), 35);
        loading.setParameter(QStringLiteral("documentId"),
                             QVariant::fromValue(Data::OidId(referrals.first().value(QStringLiteral("documentOID")),
                                                             referrals.first().value(QStringLiteral("documentNumber")))));
        loading.setParameter(QStringLiteral("patientId"),
                             QVariant::fromValue(Data::OidId(QStringLiteral("1.3.6.1.4.1.28284.6.2.2.1"), code)));
        loading.setParameter(QStringLiteral("zuveloPatientId"), patientId);
        loadedReferral() = relay->action(35)(nullptr, loading).data().value<Data::Directive>();
        if (loadedReferral().directiveId() == 0)
            return;
        const QJsonObject loaded = loadedReferral().jsonParams();
        Data::DirectiveAnswer begun;
        begun.setDirectiveId(loadedReferral().directiveId());
        begun.setUserId(doctorId);
        begun.setPatientId(patientId);
        begun.setParams({{QStringLiteral("directedBy"), loaded.value(QStringLiteral("directedBy"))},
                         {QStringLiteral("directive"), QJsonObject{{QStringLiteral("id"), loaded.value(QStringLiteral("directiveId"))}}},
                         {QStringLiteral("patient"), loaded.value(QStringLiteral("patient"))},
                         {QStringLiteral("notes"), QStringLiteral("Vastuvõtt kokku lepitud")}});
        if (addDirectiveAnswer(store, begun).id() == 0)
            return;

        MedicalRecords *records = MedicalRecords::of(stand);
        if (records->resources().isEmpty())
            return;
        const QJsonObject person{
            {QStringLiteral("idDocument"), QJsonObject{{QStringLiteral("country"), QStringLiteral("EST")}, {QStringLiteral("idCode"), code}}},
            {QStringLiteral("name"), QJsonObject{{QStringLiteral("given"), patient.firstName()}, {QStringLiteral("family"), patient.lastName()}}}};
        const QJsonObject centre{{QStringLiteral("registrationCode"), QStringLiteral("90000002")},
                                 {QStringLiteral("name"), QStringLiteral("Ortodontia keskus")}};
        const QJsonObject referral{
            {QStringLiteral("patient"), person},
            {QStringLiteral("authorOrganization"), QJsonObject{{QStringLiteral("registrationCode"), QStringLiteral("90000010")},
                                                               {QStringLiteral("name"), QStringLiteral("Perearstikeskus Kesklinn")}}},
            {QStringLiteral("performerOrganization"), centre},
            {QStringLiteral("requestedService"), records->resources().first().service},
            {QStringLiteral("priority"), QJsonObject{{QStringLiteral("urgent"), false}, {QStringLiteral("explanation"), QJsonValue()}}},
            {QStringLiteral("purpose"), QStringLiteral("Hambumuse hindamine")},
            {QStringLiteral("expiryDate"), stand.now().date().addMonths(6).toString(QStringLiteral("yyyy-MM-dd"))}};
        const QJsonObject familyDoctor{{QStringLiteral("healthWorkerCode"), QStringLiteral("D10003")},
                                       {QStringLiteral("name"), QJsonObject{{QStringLiteral("given"), QStringLiteral("Mari")},
                                                                            {QStringLiteral("family"), QStringLiteral("Mets")}}}};
        const MedicalRecords::Answer sent = records->call(QStringLiteral("POST"), QStringLiteral("/v1/referral/submission/e-consultation"),
                                                          QJsonDocument(referral).toJson(), familyDoctor);
        if (sent.status != 201)
            return;
        const QJsonObject orthodontist{{QStringLiteral("healthWorkerCode"), QStringLiteral("D12345")},
                                       {QStringLiteral("name"), QJsonObject{{QStringLiteral("given"), QStringLiteral("Mari")},
                                                                            {QStringLiteral("family"), QStringLiteral("Maasikas")}}}};
        const QJsonObject answer{
            {QStringLiteral("referralId"), QJsonDocument::fromJson(sent.body).object().value(QStringLiteral("referralId"))},
            {QStringLiteral("patient"), person},
            {QStringLiteral("authorOrganization"), centre},
            {QStringLiteral("decision"), QJsonObject{{QStringLiteral("type"), QStringLiteral("eConsultation")},
                                                     {QStringLiteral("explanation"), QStringLiteral("Ravi ei vaja")}}}};
        if (records->call(QStringLiteral("POST"), QStringLiteral("/v1/referral-answer/submission/e-consultation"),
                          QJsonDocument(answer).toJson(), orthodontist)
                .status
            != 201)
            return;
        // One more consultation asked of the practice itself: the answer the table sends closes
        // one, and the ways after it answer the next.
        QJsonObject toPractice = referral;
        toPractice.insert(QStringLiteral("performerOrganization"),
                          QJsonObject{{QStringLiteral("registrationCode"), QStringLiteral("12345678")},
                                      {QStringLiteral("name"), QStringLiteral("Demo Hambaravi OÜ")}});
        stored = records->call(QStringLiteral("POST"), QStringLiteral("/v1/referral/submission/e-consultation"),
                               QJsonDocument(toPractice).toJson(), familyDoctor)
                     .status
                 == 201;
    });
    return stored;
}

// The view of a shown window once it lists rows.
QAbstractItemView *listingView(const QString &windowClass, const QString &view)
{
    QWidget *window = shownWindow(windowClass);
    auto *found = window ? window->findChild<QAbstractItemView *>(view) : nullptr;
    return found && found->model() && found->model()->rowCount() > 0 ? found : nullptr;
}

// Brings forward the tab that holds the widget, as a user clicks its title.
void showTabOf(QWidget *widget)
{
    for (QWidget *page = widget; page && !page->isWindow(); page = page->parentWidget()) {
        for (QWidget *up = page->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(up)) {
                if (tabs->indexOf(page) >= 0)
                    tabs->setCurrentWidget(page);
            }
        }
    }
}

// The first row of a window's list chosen, on its tab, once the list has one and no box of its
// query is over the window: a list kept from its last opening holds its old rows while it asks
// again, and the answer's rows replace them and the choice with them.
Step firstRowChosen(const QString &windowClass, const QString &view)
{
    return {[windowClass, view]() -> QWidget * {
                QWidget *window = listingView(windowClass, view) ? shownWindow(windowClass) : nullptr;
                QWidget *modal = QApplication::activeModalWidget();
                return window && (!modal || modal == window) ? window : nullptr;
            },
            [windowClass, view](QWidget *) {
                QAbstractItemView *list = listingView(windowClass, view);
                if (!list)
                    return;
                showTabOf(list);
                list->selectionModel()->select(list->model()->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }};
}

// The menu a list's first row gives to a right click, on the list's tab; the act runs the menu.
Step firstRowMenu(const QString &windowClass, const QString &view)
{
    return {[windowClass, view]() -> QWidget * { return listingView(windowClass, view) ? shownWindow(windowClass) : nullptr; },
            [windowClass, view](QWidget *) {
                QAbstractItemView *list = listingView(windowClass, view);
                if (!list)
                    return;
                showTabOf(list);
                const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
                QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
                QApplication::sendEvent(list->viewport(), &click);
            }};
}

// An entry of the menu shown, chosen as a user picks it.
Step menuEntry(const QString &text)
{
    return {[text]() -> QWidget * {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    auto *menu = qobject_cast<QMenu *>(window);
                    if (!menu || !menu->isVisible())
                        continue;
                    for (QAction *action : menu->actions()) {
                        if (plainText(action->text()) == text)
                            return menu;
                    }
                }
                return nullptr;
            },
            [text](QWidget *found) {
                auto *menu = static_cast<QMenu *>(found);
                for (QAction *action : menu->actions()) {
                    if (plainText(action->text()) == text)
                        menu->setActiveAction(action);
                }
                QTest::keyClick(menu, Qt::Key_Return);
            }};
}

// The patient's referrals in the national register, as the treatment card opens them.
QList<Step> patientReferrals()
{
    return {treatmentCard(),
            {[] { return shownWindow(QStringLiteral("ToothDialog")); },
             [](QWidget *card) { ToothCardPlaces::installed().referrals(theVisit(), card); }}};
}

// The answer's decision explained, as its submission asks before it sends the answer.
Step decisionExplained()
{
    return {[]() -> QWidget * {
                QWidget *answer = shownWindow(QStringLiteral("EConsultAnswerCreationDialog"));
                auto *text = answer ? answer->findChild<QPlainTextEdit *>(QStringLiteral("textEdit_decisionExplanation")) : nullptr;
                return text && text->isVisible() ? text : nullptr;
            },
            [](QWidget *text) { QTest::keyClicks(text, QStringLiteral("Ravi sobib meie kliinikus, kontroll kuue kuu jooksul.")); }};
}

// The supplier ordering of the materials window, walked as its user walks it.

// The session's program, whose question hook answers the windows' yes-or-no questions.
AppRun *&theRun()
{
    static AppRun *run = nullptr;
    return run;
}

MaterialsOrderWidget *orderPage()
{
    auto *window = qobject_cast<MaterialsDialog *>(shownWindow(QStringLiteral("MaterialsDialog")));
    return window ? window->orderPage() : nullptr;
}

QTabWidget *orderTabs()
{
    MaterialsOrderWidget *page = orderPage();
    auto *tabs = page && page->isVisible() ? page->findChild<QTabWidget *>(QStringLiteral("tabWidget")) : nullptr;
    return tabs && tabs->isVisible() ? tabs : nullptr;
}

// A widget of the ordering page's tab in front, by its object name, once shown.
template <class W>
W *onOrderTab(const QString &name)
{
    QTabWidget *tabs = orderTabs();
    QWidget *page = tabs ? tabs->currentWidget() : nullptr;
    W *found = page ? page->findChild<W *>(name) : nullptr;
    return found && found->isVisible() ? found : nullptr;
}

// The materials window's page of the tool bar's button ("Tellimine", "Materjalid").
QList<Step> materialsPage(const QString &button)
{
    return {mainAction(MainWindow::Action::Materials), click(QStringLiteral("MaterialsDialog"), button)};
}

// A tab of the ordering page brought forward by a click on its title (which the basket's sum
// or the count of back orders may follow), once it is enabled: the back orders' tab only once the
// supplier's answer of the clinic's account allows them.
int enabledTab(const QTabBar *tabs, const QString &title)
{
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        if (tabs->tabText(i).startsWith(title) && tabs->isTabEnabled(i))
            return i;
    }
    return -1;
}

Step orderTab(const QString &title)
{
    return {[title]() -> QWidget * {
                QTabWidget *tabs = orderTabs();
                return tabs && enabledTab(tabs->tabBar(), title) >= 0 ? tabs->tabBar() : nullptr;
            },
            [title](QWidget *bar) {
                auto *tabs = static_cast<QTabBar *>(bar);
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(enabledTab(tabs, title)).center());
            }};
}

// The ordering page's catalogue, its products of a group of the supplier chosen in the group tree.
QList<Step> catalogueGroup(const QString &groupId)
{
    const auto groupIndex = [groupId](QAbstractItemModel *model) {
        QList<QModelIndex> open{QModelIndex()};
        while (!open.isEmpty()) {
            const QModelIndex parent = open.takeFirst();
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (index.data(Qt::UserRole).value<Data::Cito::ProductGroup>().id() == groupId)
                    return index;
                open << index;
            }
        }
        return QModelIndex();
    };
    QList<Step> steps = materialsPage(QStringLiteral("Tellimine"));
    steps << orderTab(QStringLiteral("Tooted"))
          << Step{[groupIndex]() -> QWidget * {
                      auto *groups = onOrderTab<QTreeView>(QStringLiteral("groups"));
                      return groups && groups->model() && groupIndex(groups->model()).isValid() ? groups : nullptr;
                  },
                  [groupIndex](QWidget *view) {
                      auto *groups = static_cast<QTreeView *>(view);
                      const QModelIndex group = groupIndex(groups->model());
                      groups->scrollTo(group);
                      QTest::mouseClick(groups->viewport(), Qt::LeftButton, Qt::NoModifier, groups->visualRect(group).center());
                  }};
    return steps;
}

// The catalogue's cell of a product, once listed.
QModelIndex productCell(QAbstractItemView *products, const QString &name, int column)
{
    QAbstractItemModel *model = products ? products->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (model->index(row, CitoProductsModel::NameColumn).data().toString() == name)
            return model->index(row, column);
    }
    return QModelIndex();
}

Step productShown(const QString &name, int column, const std::function<void(QAbstractItemView *, const QModelIndex &)> &act)
{
    return {[name, column]() -> QWidget * {
                auto *products = onOrderTab<QAbstractItemView>(QStringLiteral("products"));
                return productCell(products, name, column).isValid() ? products : nullptr;
            },
            [name, column, act](QWidget *view) {
                auto *products = static_cast<QAbstractItemView *>(view);
                const QModelIndex cell = productCell(products, name, column);
                products->scrollTo(cell);
                act(products, cell);
            }};
}

// A quantity of a product of the catalogue typed into its cell: a double click opens the cell's
// number editor, the number typed, Enter. The supplier takes it into the basket or refuses it.
Step typedQuantity(const QString &name, int quantity)
{
    return productShown(name, CitoProductsModel::QuantityColumn, [quantity](QAbstractItemView *products, const QModelIndex &cell) {
        // As the system tells a double click: a click, then the second press as the double click.
        const QPoint at = products->visualRect(cell).center();
        QTest::mouseClick(products->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(products->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QSpinBox *editor = nullptr;
        for (QSpinBox *box : products->viewport()->findChildren<QSpinBox *>()) {
            if (box->isVisible())
                editor = box;
        }
        QVERIFY2(editor, "the quantity cell opened no editor");
        editor->selectAll();
        QTest::keyClicks(editor, QString::number(quantity));
        QTest::keyClick(editor, Qt::Key_Return);
    });
}

// The catalogue's product chosen (its name clicked): its details come in the side bar.
Step chosenProduct(const QString &name)
{
    return productShown(name, CitoProductsModel::NameColumn, [](QAbstractItemView *products, const QModelIndex &cell) {
        QTest::mouseClick(products->viewport(), Qt::LeftButton, Qt::NoModifier, products->visualRect(cell).center());
    });
}

// A link of a label in the window, once shown, followed as a click on it follows it.
Step followedLink(const QString &windowClass, const QString &label)
{
    return {[windowClass, label]() -> QWidget * {
                QWidget *window = shownWindow(windowClass);
                // The one shown: each tab of the ordering page has a side bar of its own.
                for (QLabel *found : window ? window->findChildren<QLabel *>(label) : QList<QLabel *>()) {
                    if (found->isVisible())
                        return found;
                }
                return nullptr;
            },
            [](QWidget *found) {
                auto *link = static_cast<QLabel *>(found);
                emit link->linkActivated(QStringLiteral("#"));
            }};
}

// A click on a button whose question the user answers yes.
void clickedAnsweringYes(QWidget *button)
{
    AppRun &run = *theRun();
    const QMessageBox::StandardButton before = run.answer;
    run.answer = QMessageBox::Yes;
    QTest::mouseClick(button, Qt::LeftButton);
    run.answer = before;
}

Step clickAnsweringYes(const QString &windowClass, const QString &button)
{
    Step step = click(windowClass, button);
    step.act = clickedAnsweringYes;
    return step;
}

// The supplier order's basket holding two of a composite (over the supplier's minimum order),
// its sending asked.
QList<Step> basketSending()
{
    QList<Step> steps = catalogueGroup(QStringLiteral("DE01"));
    steps << typedQuantity(QStringLiteral("Komposiit A2 4 g"), 2) << orderTab(QStringLiteral("Ostukorv"))
          << click(QStringLiteral("MaterialsDialog"), QStringLiteral("confirmButton"));
    return steps;
}

// The order list of the last two months, its oldest order's details, and its products asked
// into the basket again.
QList<Step> orderIntoBasket()
{
    QList<Step> steps = materialsPage(QStringLiteral("Tellimine"));
    steps << orderTab(QStringLiteral("Tellimused"))
          << Step{[] { return onOrderTab<QDateEdit>(QStringLiteral("dateFrom")); },
                  [](QWidget *from) {
                      auto *dateFrom = static_cast<QDateEdit *>(from);
                      dateFrom->setDate(onOrderTab<QDateEdit>(QStringLiteral("dateTo"))->date().addMonths(-2));
                      QTest::mouseClick(onOrderTab<QAbstractButton>(QStringLiteral("filterButton")), Qt::LeftButton);
                  }}
          << Step{[]() -> QWidget * {
                      auto *orders = onOrderTab<QAbstractItemView>(QStringLiteral("orders"));
                      return orders && orders->model() && orders->model()->rowCount() > 0
                              && !orders->model()->index(0, CitoPickOrdersModel::IdColumn).data().toString().isEmpty()
                          ? orders
                          : nullptr;
                  },
                  [](QWidget *view) {
                      auto *orders = static_cast<QAbstractItemView *>(view);
                      const QModelIndex oldest = orders->model()->index(0, CitoPickOrdersModel::NumberColumn);
                      QTest::mouseClick(orders->viewport(), Qt::LeftButton, Qt::NoModifier, orders->visualRect(oldest).center());
                  }}
          << Step{[] { return onOrderTab<QAbstractButton>(QStringLiteral("basketButton")); }, clickedAnsweringYes};
    return steps;
}

QList<WindowCase> windowCases()
{
    using Action = MainWindow::Action;
    return {
        {QStringLiteral("ToothDialog"), QStringLiteral("the calendar's treatment card"),
         [] { return QList<Step>{treatmentCard()}; }, QString(), QString()},
        {QStringLiteral("DocumentDialog"), QStringLiteral("the treatment card's \"lisa ravidokument\", its chooser's OK"),
         [] { return QList<Step>{treatmentCard(), click(QStringLiteral("ToothDialog"), QStringLiteral("addTreatDoc")), chooseFirstDocument()}; },
         QStringLiteral("reject"), QStringLiteral("accept")},
        {QStringLiteral("BillPayDialog"), QStringLiteral("the session window's bill payment of the visit"),
         [] { return QList<Step>{call([] { theMain()->openBillPayment(theVisit()); })}; }, QString(), QString()},
        {QStringLiteral("BillQuickDialog"), QStringLiteral("the stored referral's quick bill"),
         [] {
             return QList<Step>{treatmentCard(),
                                storedReferral(),
                                click(QStringLiteral("DirectiveDialog"), QStringLiteral("directiveQuickBill"))};
         },
         QString(), QString()},
        {QStringLiteral("DirectiveDialog"), QStringLiteral("the treatment card's stored referral"),
         [] {
             return QList<Step>{treatmentCard(), storedReferral()};
         },
         QString(), QString()},
        {QStringLiteral("PicturesSettings"), QStringLiteral("the treatment card's picture strip's settings button"),
         [] { return QList<Step>{treatmentCard(), click(QStringLiteral("ToothDialog"), QStringLiteral("buttonSettings"))}; },
         QStringLiteral("reject"), QStringLiteral("accept")},
        {QStringLiteral("TimeSlotNote"), QStringLiteral("the calendar's note opener"),
         [] {
             return QList<Step>{call([] {
                 Data::WorkScheduleTimeSlotNote note;
                 CalendarSchedules::installed().openNote(theMain(), note);
             })};
         },
         QStringLiteral("cancelBtn"), QString()},
        {QStringLiteral("SMSWidget"), QStringLiteral("the visit menu's message panel"),
         [] {
             return QList<Step>{call([] { AppointHooks::installed().messagePanel(theMain(), theVisit().appPat(), theVisit(), {}); })};
         },
         QString(), QString()},
        {QStringLiteral("NotificationWidget"), QStringLiteral("the calendar's \"Saada arstile teade\""),
         [] { return QList<Step>{call([] { AppointHooks::installed().notifyUser(theMain(), uint(theVisit().patientId()), 0); })}; },
         QStringLiteral("close"), QString()},
        {QStringLiteral("DigiluguWidget"), QStringLiteral("the visit menu's digital referrals"),
         [] { return QList<Step>{call([] { AppointHooks::installed().healthRecords(theMain(), theVisit().appPat()); })}; },
         QString(), QString()},
        {QStringLiteral("PatientDialog"), QStringLiteral("the patient actions' card of a patient"),
         [] { return QList<Step>{call([] { PatientActions::openPatient(theMain(), uint(theVisit().patientId())); })}; },
         // The card opens to be read; its save button shows only once the user edits.
         QStringLiteral("closeButton"), QString()},
        {QStringLiteral("SystemInfoWidget"), QStringLiteral("\"Systeemiinfo\""),
         [] { return QList<Step>{mainAction(Action::Systeminfo)}; }, QString(), QString()},
        {QStringLiteral("UserSettingsDialog"), QStringLiteral("the own settings action"),
         [] { return QList<Step>{mainAction(Action::UserSettings)}; }, QString(), QString()},
        {QStringLiteral("ZuveloMaintainerDialog"), QStringLiteral("the maintainer action"),
         [] { return QList<Step>{mainAction(Action::ZuveloMaintainer)}; }, QStringLiteral("Sulge"), QString()},
        {QStringLiteral("ManagerDialog"), QStringLiteral("\"Juhataja\""),
         [] { return QList<Step>{mainAction(Action::Manager)}; }, QString(), QString()},
        {QStringLiteral("CommunicationWindow"), QStringLiteral("\"SMS/e-post\""),
         [] { return QList<Step>{mainAction(Action::Communications)}; }, QString(), QString()},
        {QStringLiteral("ImportExportWindow"), QStringLiteral("\"Import/Eksport\""),
         [] { return QList<Step>{mainAction(Action::ImportExport)}; }, QString(), QString()},
        {QStringLiteral("PrintSchedule"), QStringLiteral("\"Töögraafik\""),
         [] { return QList<Step>{mainAction(Action::Schedule)}; }, QString(), QString()},
        {QStringLiteral("MaterialsDialog"), QStringLiteral("\"Materjalid\""),
         [] { return QList<Step>{mainAction(Action::Materials)}; }, QString(), QString()},
        {QStringLiteral("LogDataList"), QStringLiteral("\"Logi\""),
         [] { return QList<Step>{mainAction(Action::LogData)}; }, QString(), QString()},
        {QStringLiteral("BillAdminDialog"), QStringLiteral("\"Arved\""),
         [] { return QList<Step>{mainAction(Action::Bills)}; }, QString(), QString()},
        {QStringLiteral("EtervisList"), QStringLiteral("\"E-tervis\""),
         [] { return QList<Step>{mainAction(Action::Etervis)}; }, QString(), QString()},
        {QStringLiteral("SettingsDialog"), QStringLiteral("the firm's settings action"),
         [] { return QList<Step>{mainAction(Action::CompanySettings)}; }, QString(), QString()},
        {QStringLiteral("SearchImplantDialog"), QStringLiteral("the implant search action"),
         [] { return QList<Step>{mainAction(Action::SearchImp)}; }, QString(), QString()},
        {QStringLiteral("ToothPrintDialog"), QStringLiteral("the treatment card's print button"),
         [] { return QList<Step>{treatmentCard(), click(QStringLiteral("ToothDialog"), QStringLiteral("buttonPrintVisit"))}; },
         QStringLiteral("reject"), QString()},
        {QStringLiteral("SearchPatient"), QStringLiteral("the session window's quick bill"),
         [] { return QList<Step>{mainAction(Action::BillQuick)}; }, QStringLiteral("reject"), QString()},
        {QStringLiteral("BillDialog"), QStringLiteral("the calendar's bill editor of the visit"),
         [] {
             return QList<Step>{call([] {
                 Data::Bill bill;
                 bill.setType(Data::Bill::SalesBill);
                 AppointHooks::installed().billEditor(theMain(), theVisit(), bill, true, Data::BillRowList());
             })};
         },
         QString(), QString()},
        {QStringLiteral("AppointDialog"), QStringLiteral("the visit menu's \"Visiit\""),
         [] { return QList<Step>{visitMenu(AppointContextMenu::Visit)}; }, QStringLiteral("buttonCancel"), QString()},
        {QStringLiteral("AppointDeleteDialog"), QStringLiteral("the visit menu's deletion of a booked visit"),
         [] {
             return QList<Step>{call([] {
                 AppointContextMenu menu(bookedVisit(), theCalendar());
                 menu.runAction(AppointContextMenu::Delete);
             })};
         }, QStringLiteral("reject"), QString()},
        {QStringLiteral("RadiologyStudyDialog"), QStringLiteral("the visit menu's radiology order"),
         [] { return QList<Step>{visitMenu(AppointContextMenu::Radiology)}; }, QString(), QString()},
        {QStringLiteral("ManageReservWidget"), QStringLiteral("\"Reserveeringud\", its list in the session window's box"),
         [] { return QList<Step>{mainAction(Action::ManageReserv)}; }, QStringLiteral("reject"), QString()},
        {QStringLiteral("BroadcastMessageDialog"), QStringLiteral("the system information's broadcast button"),
         [] { return QList<Step>{mainAction(Action::Systeminfo), click(QStringLiteral("SystemInfoWidget"), QStringLiteral("Broadcast a message"))}; },
         QStringLiteral("reject"), QString()},
        {QStringLiteral("OrganizationEConsultListDialog"), QStringLiteral("the e-consultations menu's list"),
         [] { return QList<Step>{mainAction(Action::OrganizationEConsultList)}; }, QString(), QString()},
        {QStringLiteral("OrganizationEConsultResourcesDialog"), QStringLiteral("the e-consultations menu's resources"),
         [] { return QList<Step>{mainAction(Action::OrganizationEConsultResources)}; }, QString(), QString()},
        {QStringLiteral("PatientReferralsDialog"), QStringLiteral("the treatment card's referrals of the patient"),
         [] {
             return QList<Step>{treatmentCard(),
                                {[] { return shownWindow(QStringLiteral("ToothDialog")); },
                                 [](QWidget *card) { ToothCardPlaces::installed().referrals(theVisit(), card); }}};
         },
         QString(), QString()},
        {QStringLiteral("ReferralCreationDialog"), QStringLiteral("the patient's new national referral"),
         [] { return QList<Step>{call([] { Zuvelo::openReferralCreation(theMain(), theVisit().appPat()); })}; },
         QString(), QString(), QStringLiteral("Soovid sulgeda akna?")},
        {QStringLiteral("EtervisResourceSettingsDialog"), QStringLiteral("the e-health list's resource settings button"),
         [] {
             return QList<Step>{mainAction(Action::Etervis), click(QStringLiteral("EtervisList"), QStringLiteral("btnResourceSettings"))};
         },
         QString(), QString()},
        {QStringLiteral("EtervisResourceAddDialog"), QStringLiteral("the e-health resource settings' adding of a resource"),
         [] {
             return QList<Step>{mainAction(Action::Etervis), click(QStringLiteral("EtervisList"), QStringLiteral("btnResourceSettings")),
                                click(QStringLiteral("EtervisResourceSettingsDialog"), QStringLiteral("btnAddResource"))};
         },
         // Its save warns until the resource's clinic, speciality and service are chosen: it
         // has no closing save.
         QStringLiteral("reject"), QString()},
        {QStringLiteral("EtervisResourceEditDialog"), QStringLiteral("the e-health resource settings' change of a stored resource"),
         [] { return chosenEtervisResource() << click(QStringLiteral("EtervisResourceSettingsDialog"), QStringLiteral("btnEditResource")); },
         QStringLiteral("reject"), QStringLiteral("accept")},
        {QStringLiteral("EtervisResourceDoctorsDialog"), QStringLiteral("the e-health resource settings' doctors of a stored resource"),
         [] { return chosenEtervisResource() << click(QStringLiteral("EtervisResourceSettingsDialog"), QStringLiteral("btnQueryDoctors")); },
         QString(), QString()},
        {QStringLiteral("SMSViewDialog"), QStringLiteral("the message lists' viewer of one message"),
         [] {
             return QList<Step>{call([] {
                 Data::SMS message;
                 message.setType(0);
                 message.setText(QStringLiteral("Tere"));
                 SMSWidget::viewMessage(message);
             })};
         },
         QString(), QString()},
        // Its save warns until the device's fields are typed: it has no closing save. The clinic's
        // devices are offered while its data is being changed.
        {QStringLiteral("RadiologyDeviceEditor"), QStringLiteral("the firm settings' clinic's radiology devices' adding"),
         [] {
             return QList<Step>{mainAction(Action::CompanySettings), click(QStringLiteral("SettingsDialog"), QStringLiteral("buttonClinics")),
                                clinicDataEditable(),
                                {[]() -> QWidget * {
                                     QWidget *settings = shownWindow(QStringLiteral("SettingsDialog"));
                                     auto *tabs = settings ? settings->findChild<QTabWidget *>(QStringLiteral("tabClinicData")) : nullptr;
                                     return tabs && tabs->isVisible() ? tabs : nullptr;
                                 },
                                 [](QWidget *tabs) {
                                     auto *clinic = static_cast<QTabWidget *>(tabs);
                                     clinic->setCurrentWidget(clinic->findChild<QWidget *>(QStringLiteral("tabRadiology")));
                                 }},
                                {[]() -> QWidget * {
                                     QWidget *settings = shownWindow(QStringLiteral("SettingsDialog"));
                                     QWidget *devices = settings ? settings->findChild<QWidget *>(QStringLiteral("radDevAdminView")) : nullptr;
                                     auto *add = devices ? devices->findChild<QAbstractButton *>(QStringLiteral("btn_add")) : nullptr;
                                     return add && add->isVisible() && add->isEnabled() ? add : nullptr;
                                 },
                                 [](QWidget *add) { QTest::mouseClick(static_cast<QAbstractButton *>(add), Qt::LeftButton); }}};
         },
         QStringLiteral("btn_cancel"), QString()},
        {QStringLiteral("PaymentDialog"), QStringLiteral("the reports' payment of a bill"),
         [] {
             return QList<Step>{call([] {
                 Data::BillPayment payment;
                 payment.setPatientId(quint32(theVisit().patientId()));
                 ReportHooks::installed().openPayment(theMain(), payment);
             })};
         },
         QString(), QString()},
        {QStringLiteral("GiftCardDialog"), QStringLiteral("the pay window's gift card sale"),
         [] {
             return QList<Step>{call([] { BillPayDialog::extensions().sellGiftCard(theMain(), Data::BillPayment(), [] {}); })};
         },
         QString(), QString()},
        {QStringLiteral("ContractsWidget"), QStringLiteral("the pay window's payment contract"),
         [] {
             return QList<Step>{call([] { BillPayDialog::extensions().editContract(theMain(), theVisit().appPat(), Data::Contract()); })};
         },
         QString(), QString()},
        {QStringLiteral("CompanyDialog"), QStringLiteral("the patient card's payer companies"),
         [] { return QList<Step>{call([] { PatientCardHooks::installed().editCompanies(theMain()); })}; }, QString(), QString()},
        {QStringLiteral("RecipeDialog"), QStringLiteral("a new prescription of the visit"),
         [] { return QList<Step>{call([] { Prescriptions::writeNew(theMain(), theVisit(), QByteArray(), QString()); })}; },
         QString(), QString()},
        {QStringLiteral("BillMailDialog"), QStringLiteral("a bill's e-mail with its printed file"),
         [] {
             return QList<Step>{call([] {
                 Data::Bill bill;
                 bill.setType(Data::Bill::SalesBill);
                 BillMailDialog::run(theMain(), bill, QByteArrayLiteral("%PDF-1.4\n%%EOF\n"));
             })};
         },
         QString(), QString()},
        {QStringLiteral("ComboBoxDialog"), QStringLiteral("the visit window's change of doctor of a reserved time"),
         [] { return QList<Step>{reservedVisitWindow(), click(QStringLiteral("AppointDialog"), QStringLiteral("btnChangeAppDoc"))}; },
         QStringLiteral("reject"), QStringLiteral("accept")},
        {QStringLiteral("DateEditDialog"), QStringLiteral("the visit window's change of date of a reserved time"),
         [] { return QList<Step>{reservedVisitWindow(), click(QStringLiteral("AppointDialog"), QStringLiteral("btnChangeAppDate"))}; },
         QStringLiteral("reject"), QStringLiteral("accept")},
        {QStringLiteral("PicturesDialog"), QStringLiteral("the treatment card's picture strip's adding of a picture file"),
         [] { return QList<Step>{treatmentCard(), addPictureFile(QStringLiteral("picture.png"))}; }, QString(), QString()},
        {QStringLiteral("PicturesFileDialog"), QStringLiteral("the treatment card's picture strip's adding of a file that is no picture"),
         [] { return QList<Step>{treatmentCard(), addPictureFile(QStringLiteral("letter.pdf"))}; }, QString(), QString()},
        {QStringLiteral("SickLeaveDialog"), QStringLiteral("a new sick leave of the visit"),
         [] {
             return QList<Step>{call([] {
                 Data::TVL sheet;
                 sheet.setNew();
                 SickLeaveDialog::open(theMain(), sheet, theVisit());
             })};
         },
         QString(), QString()},
        {QStringLiteral("TimeSlotSearchDialog"), QStringLiteral("the slot panel's search"),
         [] {
             return QList<Step>{mainAction(Action::WorkScheduleSlotSearch),
                                click(QStringLiteral("WorkScheduleSlotSearch"), QStringLiteral("buttonSearch"))};
         },
         QStringLiteral("discardSearch"), QString()},
        // A new certificate's save only warns until its fields are typed: it has no closing save.
        {QStringLiteral("ProofDialog"), QStringLiteral("the treatment card's documents panel's new certificate"),
         [] { return QList<Step>{treatmentCard(), click(QStringLiteral("ToothDialog"), QStringLiteral("proofAddButton"))}; },
         QStringLiteral("Katkesta"), QString()},
        {QStringLiteral("WorkProfile"), QStringLiteral("the own settings' work plan page's new plan"),
         [] {
             return QList<Step>{mainAction(Action::UserSettings),
                                click(QStringLiteral("UserSettingsDialog"), QStringLiteral("buttonWorkPlan")),
                                click(QStringLiteral("UserSettingsDialog"), QStringLiteral("addWorkProfile"))};
         },
         QStringLiteral("cancelProfile"), QStringLiteral("saveProfile")},
        {QStringLiteral("ServicePicker"), QStringLiteral("the new national referral's service choice"),
         [] {
             return QList<Step>{call([] { Zuvelo::openReferralCreation(theMain(), theVisit().appPat()); }),
                                click(QStringLiteral("ReferralCreationDialog"), QStringLiteral("btn_selectService"))};
         },
         QString(), QString()},
        // The supplier ordering of the materials window.
        {QStringLiteral("MaterialsOrderQuantityDialog"), QStringLiteral("the catalogue's quantity of a product out of stock"),
         [] { return catalogueGroup(QStringLiteral("DE01")) << typedQuantity(QStringLiteral("Klaasionomeer 15 g"), 5); },
         QStringLiteral("reject"), QStringLiteral("accept")},
        {QStringLiteral("CitoBasketMessagesDialog"), QStringLiteral("the back orders moved into the basket, one still out of stock"),
         [] {
             return materialsPage(QStringLiteral("Tellimine"))
                 << orderTab(QStringLiteral("Järeltellimused")) << clickAnsweringYes(QStringLiteral("MaterialsDialog"), QStringLiteral("fillBasket"));
         },
         // Its one button is OK.
         QString(), QStringLiteral("accept")},
        // Its buttons are a yes and a no, as the program's language names them.
        {QStringLiteral("CitoBasketConfirmDialog"), QStringLiteral("the basket's sending"), [] { return basketSending(); },
         QStringLiteral("Ei"), QStringLiteral("Jah")},
        {QStringLiteral("MaterialsBasketImportDialog"), QStringLiteral("an earlier order's products into the basket"),
         [] { return orderIntoBasket(); }, QStringLiteral("reject"), QStringLiteral("accept")},
        {QStringLiteral("TextDialog"), QStringLiteral("the whole text of a product's details"),
         [] {
             return catalogueGroup(QStringLiteral("DE01")) << chosenProduct(QStringLiteral("Komposiit A2 4 g"))
                                                           << followedLink(QStringLiteral("MaterialsDialog"), QStringLiteral("infoTextMore"));
         },
         QStringLiteral("closeButton"), QString()},
        // A new material's save warns until its name is typed: it has no closing save.
        {QStringLiteral("MaterialFormDialog"), QStringLiteral("the materials list's \"Ei leidnud sobivat materjali?\""),
         [] { return materialsPage(QStringLiteral("Materjalid")) << followedLink(QStringLiteral("MaterialsDialog"), QStringLiteral("customLabel")); },
         QStringLiteral("reject"), QString()},
        {QStringLiteral("MaterialFormDialog"), QStringLiteral("the materials list's change of a material"),
         [] {
             return materialsPage(QStringLiteral("Materjalid"))
                 << Step{[]() -> QWidget * {
                             QWidget *window = shownWindow(QStringLiteral("MaterialsDialog"));
                             auto *materials = window ? window->findChild<QAbstractItemView *>(QStringLiteral("materials")) : nullptr;
                             return materials && materials->isVisible() && materials->model() && materials->model()->rowCount() > 0
                                 ? materials
                                 : nullptr;
                         },
                         [](QWidget *view) {
                             auto *materials = static_cast<QAbstractItemView *>(view);
                             materials->selectionModel()->select(materials->model()->index(0, 2),
                                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                         }}
                 << click(QStringLiteral("MaterialsDialog"), QStringLiteral("buttonModify"));
         },
         QStringLiteral("reject"), QStringLiteral("accept")},
        // The manager's and the reception's windows.
        {QStringLiteral("IpAccessDialog"), QStringLiteral("the firm settings' address rules page's new rule"),
         [] { return newAddressRule(); }, QStringLiteral("buttonCancel"), QStringLiteral("buttonSave")},
        {QStringLiteral("MassMessagePreviewDialog"), QStringLiteral("the communication window's mass message preview"),
         [] { return massMessagePreview(); }, QStringLiteral("cancelButton"), QStringLiteral("sendButton")},
        // Its save warns until an offer e-mail template is chosen: it has no closing save.
        {QStringLiteral("ReserveSlots"), QStringLiteral("a held reservation clicked in \"Reserveeringud\""),
         [] { return QList<Step>{mainAction(MainWindow::Action::ManageReserv), heldReservation()}; },
         QStringLiteral("cancelReserv"), QString()},
        // The Fund's summary bills and contracts of the bill list, and the bank statement's lines.
        {QStringLiteral("RTAOrder"), QStringLiteral("the bill list's Fund summary bills' query"),
         [] { return fundPackagesTab(QStringLiteral("tab_2")) << click(QStringLiteral("BillAdminDialog"), QStringLiteral("btnHKOrderDefault")); },
         QStringLiteral("reject"), QStringLiteral("accept")},
        {QStringLiteral("RTAContract"), QStringLiteral("the bill list's Fund contract query"),
         [] { return fundPackagesTab(QStringLiteral("tab_2")) << click(QStringLiteral("BillAdminDialog"), QStringLiteral("btnHKOrderContract")); },
         QStringLiteral("reject"), QStringLiteral("accept")},
        {QStringLiteral("HKProteesOrder"), QStringLiteral("the bill list's Fund benefit summary bills' query"),
         [] { return fundPackagesTab(QStringLiteral("tab")) << click(QStringLiteral("BillAdminDialog"), QStringLiteral("btnHKOrderRavi")); },
         QStringLiteral("btnCancel"), QStringLiteral("btnOrder")},
        // Its buttons store the reviewed lines and keep it open: it has no cancel or closing save.
        {QStringLiteral("Import20022Dialog"), QStringLiteral("the money files window's statement lines, after a bank statement is imported"),
         [] {
             return QList<Step>{mainAction(MainWindow::Action::ImportExport), chooseBankStatement(),
                                click(QStringLiteral("ImportExportWindow"), QStringLiteral("uploadFiles")),
                                click(QStringLiteral("ImportExportWindow"), QStringLiteral("pushButton20022")), statementLinesListed()};
         },
         QString(), QString()},
        // The e-health windows.
        {QStringLiteral("EtervisSettings"), QStringLiteral("the e-health list's settings button"),
         [] { return QList<Step>{mainAction(Action::Etervis), click(QStringLiteral("EtervisList"), QStringLiteral("btnSettings"))}; },
         QStringLiteral("btnClose"), QStringLiteral("btnSave")},
        {QStringLiteral("XteeResults"), QStringLiteral("the e-health list's record of a document being forwarded, from its row's menu"),
         [] {
             return QList<Step>{mainAction(Action::Etervis), click(QStringLiteral("EtervisList"), QStringLiteral("filterButton")),
                                firstRowMenu(QStringLiteral("EtervisList"), QStringLiteral("viewEtervis1")),
                                menuEntry(QStringLiteral("Vaata kande lisainfot"))};
         },
         // The record is only shown: the window has no buttons.
         QString(), QString()},
        {QStringLiteral("DirectiveAnswerDialog"), QStringLiteral("the answer button of a digital referral loaded from the health record"),
         [] {
             return QList<Step>{treatmentCard(),
                                {[] { return shownWindow(QStringLiteral("ToothDialog")); },
                                 [](QWidget *card) { ToothCardPlaces::installed().storedReferral(theVisit(), loadedReferral(), card); }},
                                click(QStringLiteral("DirectiveDialog"), QStringLiteral("btnAnswer"))};
         },
         // It has no cancel button: only its save, Esc and the title bar close it.
         QString(), QStringLiteral("btnSave")},
        {QStringLiteral("EConsultAnswerCreationDialog"), QStringLiteral("the e-consultation list's answer to an open consultation"),
         [] {
             return QList<Step>{mainAction(Action::OrganizationEConsultList),
                                firstRowChosen(QStringLiteral("OrganizationEConsultListDialog"), QStringLiteral("tableView_openReferrals")),
                                click(QStringLiteral("OrganizationEConsultListDialog"), QStringLiteral("button_addAnswer")),
                                decisionExplained()};
         },
         QStringLiteral("reject"), QStringLiteral("button_submitAnswer")},
        {QStringLiteral("ReferralAnswersDialog"), QStringLiteral("the answers of a referral of the patient's referrals"),
         [] {
             return patientReferrals() << firstRowChosen(QStringLiteral("PatientReferralsDialog"), QStringLiteral("tableView_referrals"))
                                       << click(QStringLiteral("PatientReferralsDialog"), QStringLiteral("button_showAnswers"));
         },
         QStringLiteral("reject"), QString()},
    };
}

// Window classes of the program this table does not open, each with why.
const QMap<QString, QString> &leftOut()
{
    static const QMap<QString, QString> reasons{
        {QStringLiteral("Dicom3DSubmissionDialog"), QStringLiteral("a 3D scanner's study found in the device's folder by the X-ray sources")},
        {QStringLiteral("ErrorDialog"), QStringLiteral("shown only when a query to a national service fails")},
        {QStringLiteral("FavoritePopup"), QStringLiteral("a field's popup of favourites: a click outside ends it, it has none of these ways")},
        {QStringLiteral("MainWindow"), QStringLiteral("the session window itself: every row asks it is alive after")},
        {QStringLiteral("PictureWindow"), QStringLiteral("the X-ray station's session window, made in place of the main window at login (its own test)")},
        {QStringLiteral("TeamViewerDialog"), QStringLiteral("starts or fetches the remote support program outside the client (its own test runs it with its seams)")},
        {QStringLiteral("TerminalDialog"), QStringLiteral("a card payment on the payment terminal, which needs the terminal or its stand-in (the payments' tests)")},
        {QStringLiteral("XRayPoller"), QStringLiteral("a watcher of an X-ray device's folder; a window only for the device manager's view")},
    };
    return reasons;
}

// The window classes of the program's sources: every class deriving from QDialog, PersistentDialog,
// QMainWindow or QMessageBox, and every class that deletes itself on close or makes itself a
// window of its own.
QSet<QString> windowClassesOfTheSources()
{
    static const QRegularExpression derived(
        QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:[^{;]*?\bpublic\s+(?:\w+::)*(?:QDialog|PersistentDialog|QMainWindow|QMessageBox)\b)"));
    static const QRegularExpression definition(QStringLiteral(R"(\n(\w+)::(?:\w+|~\w+)\s*\([^;{]*\)[^;{]*\{)"));
    static const QRegularExpression onItself(
        QStringLiteral(R"((?<![\w>.])(?:this->)?(?:setAttribute\(Qt::WA_DeleteOnClose(?:\s*,\s*true)?\)|setWindowFlags\(Qt::Window\b))"));
    QSet<QString> classes;
    QDirIterator files(QStringLiteral(ZUVELO_SOURCE_DIR "/client/src"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = derived.globalMatch(text); match.hasNext();)
            classes.insert(match.next().captured(1));
        for (auto match = onItself.globalMatch(text); match.hasNext();) {
            const int at = match.next().capturedStart();
            QString owner;
            for (auto def = definition.globalMatch(text); def.hasNext();) {
                const QRegularExpressionMatch found = def.next();
                if (found.capturedStart() > at)
                    break;
                owner = found.captured(1);
            }
            if (!owner.isEmpty())
                classes.insert(owner);
        }
    }
    // A window its opener makes one: made with `new` and set to delete itself or to be a window.
    static const QRegularExpression madeWindow(
        QStringLiteral(R"(\b(\w+)\s*=\s*new\s+(?:\w+::)*(\w+)\b[^;]*;((?:[^}]|\}(?!\n\}))*?)\b\1->(?:setAttribute\(Qt::WA_DeleteOnClose|setWindowFlags\(Qt::Window\b))"));
    static const QRegularExpression qtClass(QStringLiteral("^Q[A-Z]"));
    QDirIterator openers(QStringLiteral(ZUVELO_SOURCE_DIR "/client/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (openers.hasNext()) {
        QFile file(openers.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = madeWindow.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(2);
            if (!qtClass.match(name).hasMatch())
                classes.insert(name);
        }
    }
    classes.remove(QStringLiteral("PersistentDialog"));
    return classes;
}

class TestEveryWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void everyWindowClassIsInTheTableOrLeftOut();
    void openedAndClosed_data();
    void openedAndClosed();

private:
    void closeWhatIsLeft();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<DevServerThread> m_server;
    std::unique_ptr<SupplierThread> m_supplier;
    std::unique_ptr<AppRun> m_run;
    QPointer<MainWindow> m_main;
};

} // namespace

void TestEveryWindow::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    // The referral shows its quick bill where the firm bills its studies so.
    addRunSetting(Data::Setting(Data::FirmLevel, "Directive/quickBill", true));
    // The own work plan takes new plans where the firm lets its users change theirs.
    addRunSetting(Data::Setting(Data::FirmLevel, "WorkSchedule/v2allowUserChange", true));
    // The firm keeps address rules for its logins.
    addRunSetting(Data::Setting(Data::FirmLevel, "Modules/ipAccess", true));
    ApplicationSeams seams;
    seams.beforeLinkStart = wholeStandInStart(m_server);
    m_run = std::make_unique<AppRun>(QStringList(), seams, false);
    // The doctor who owns a small clinic: she also manages it and books its visits, so the
    // windows offered to a manager or reception open in her session as well.
    bool owner = false;
    m_server->run([&owner](DevServer &, Store &store) {
        Data::User mari = store.user(2);
        mari.setLevel(mari.level() | Data::User::ManagerLevel | Data::User::ReceptionLevel | Data::User::BillsLevel);
        owner = store.saveUser(mari, QByteArray());
    });
    QVERIFY(owner);
    theRun() = m_run.get();
    // The supplier's ordering service beside the server, as the program's run starts it, and a
    // back order of a product the supplier has none of, which stays one however often the back
    // orders go into the basket.
    m_supplier = std::make_unique<SupplierThread>();
    m_server->run([this](DevServer &server, Store &) { m_supplier->serve(server); });
    bool backOrdered = false;
    m_supplier->run([this, &backOrdered] {
        const QJsonObject order{{QStringLiteral("type"), int(Data::CitoBackOrderType)},
                                {QStringLiteral("action"), int(Data::AddAction)},
                                {QStringLiteral("clientId"), 1001},
                                {QStringLiteral("parameters"), QJsonObject{{QStringLiteral("productId"), 1003}, {QStringLiteral("quantity"), 5}}}};
        backOrdered = m_supplier->service()->handle(QStringLiteral("kesklinn"), order).value(QStringLiteral("status")).toInt() == 4;
    });
    QVERIFY(backOrdered);
    QVERIFY(logInToSession(*m_run, QStringLiteral("mari")));
    m_main = (*m_run)->sessionWindow();
    QVERIFY(m_main);
    sessionWindow() = m_main;
    theVisit() = demoVisitOf(m_server.get(), [](const Data::Patient &patient) { return !patient.patientCode().isEmpty(); });
    QVERIFY(theVisit().id() != 0);
    QVERIFY(storeNationalRecordsOf(m_server.get(), quint32(theVisit().patientId()), quint32(Socket::user().id())));
    ToothDialog::setCloseQuestionRun([](const QString &) { return true; });
    // The files the picture strip adds: a small picture and a document.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(QDir(QDir::tempPath()).filePath(QStringLiteral("picture.png"))));
    QFile letter(QDir(QDir::tempPath()).filePath(QStringLiteral("letter.pdf")));
    QVERIFY(letter.open(QIODevice::WriteOnly));
    letter.write("%PDF-1.4\n%%EOF\n");
    letter.close();
    ModalDialogs::Handlers chooser;
    chooser.openFileName = [](QWidget *, const QString &, const QString &, const QString &) { return chosenFile(); };
    ModalDialogs::install(chooser);
}

void TestEveryWindow::cleanupTestCase()
{
    closeWhatIsLeft();
    ToothDialog::setCloseQuestionRun(nullptr);
    ModalDialogs::install({});
    sessionWindow() = nullptr;
    theRun() = nullptr;
    m_server.reset();
    m_supplier.reset();
    m_run.reset();
    m_home.reset();
}

void TestEveryWindow::cleanup()
{
    closeWhatIsLeft();
}

// The windows a row opened on its way (the treatment card under its document) close before the next.
void TestEveryWindow::closeWhatIsLeft()
{
    for (int round = 0; round < 20; ++round) {
        QWidget *open = QApplication::activeModalWidget();
        if (!open) {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window != m_main && window->windowType() != Qt::ToolTip && window->windowType() != Qt::Popup)
                    open = window;
            }
        }
        if (!open)
            return;
        QPointer<QWidget> closing(open);
        // A question the window asks as it closes (the referral's "close the window?") is
        // answered no, as it shows: the window is then put away below.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&closing] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                if (box != closing)
                    box->reject();
            }
        });
        answer.start();
        closing->close();
        answer.stop();
        // A window that asks before it closes is put away without its question.
        if (closing && closing->isVisible())
            closing->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!closing || !closing->isVisible(), 10000);
    }
}

void TestEveryWindow::everyWindowClassIsInTheTableOrLeftOut()
{
    QSet<QString> covered;
    for (const WindowCase &row : windowCases())
        covered.insert(row.className);
    const QSet<QString> found = windowClassesOfTheSources();
    QStringList missing;
    for (const QString &name : found) {
        if (!covered.contains(name) && !leftOut().contains(name))
            missing << name;
    }
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("window classes neither in the table nor left out: ") + missing.join(QStringLiteral(", "))));
    QStringList stale;
    for (const QString &name : covered + QSet<QString>(leftOut().keyBegin(), leftOut().keyEnd())) {
        if (!found.contains(name))
            stale << name;
    }
    stale.sort();
    QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("named but not a window class of the sources: ") + stale.join(QStringLiteral(", "))));
}

void TestEveryWindow::openedAndClosed_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("way");
    const QList<WindowCase> cases = windowCases();
    QHash<QString, int> seen;
    for (int i = 0; i < cases.size(); ++i) {
        // A class opened by two ways (a new material, a stored one) names its later rows by count,
        // so that each row can be run alone.
        const int count = ++seen[cases.at(i).className];
        const QString name = count == 1 ? cases.at(i).className : QStringLiteral("%1#%2").arg(cases.at(i).className).arg(count);
        QList<Way> ways;
        if (!cases.at(i).cancel.isEmpty())
            ways << Way::Cancel;
        if (!cases.at(i).save.isEmpty())
            ways << Way::Save;
        ways << Way::Escape << Way::OwnClose;
        for (Way way : ways)
            QTest::addRow("%s/%s", qPrintable(name), qPrintable(wayName(way))) << i << int(way);
    }
}

void TestEveryWindow::openedAndClosed()
{
    QFETCH(int, row);
    QFETCH(int, way);
    const WindowCase window = windowCases().at(row);
    QPointer<QWidget> target;
    bool reached = false;
    bool escapeKeptIt = false;
    QList<Step> steps = window.open();
    steps << Step{[&window] { return shownWindow(window.className); },
                  [&target, &reached, &escapeKeptIt, &window, way](QWidget *shown) {
                      target = shown;
                      // A picture of each window as it opened, to be looked at (ZUVELO_SHOTS names a folder).
                      if (qEnvironmentVariableIsSet("ZUVELO_SHOTS") && Way(way) == Way::Escape)
                          shown->grab().save(QDir(QString::fromLocal8Bit(qgetenv("ZUVELO_SHOTS")))
                                                 .filePath(QString(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(".png")));
                      reached = true;
                      switch (Way(way)) {
                      case Way::Cancel:
                      case Way::Save: {
                          QAbstractButton *button = buttonOf(shown, Way(way) == Way::Cancel ? window.cancel : window.save);
                          QVERIFY2(button, "the way's button is not there");
                          QTest::mouseClick(button, Qt::LeftButton);
                          break;
                      }
                      case Way::Escape: {
                          QWidget *focused = shown->focusWidget() ? shown->focusWidget() : shown;
                          QTest::keyClick(focused, Qt::Key_Escape);
                          // Esc closes a dialog; a window of another kind stays.
                          escapeKeptIt = !qobject_cast<QDialog *>(shown) && shown->isVisible();
                          break;
                      }
                      case Way::OwnClose: {
                          // As the title bar asks: a close event to the native window.
                          QCloseEvent event;
                          QApplication::sendEvent(shown->windowHandle(), &event);
                          break;
                      }
                      }
                  }};
    if (!window.asks.isEmpty()) {
        steps << Step{[&window]() -> QWidget * {
                          auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                          return box && box->text() == window.asks ? box : nullptr;
                      },
                      [](QWidget *box) {
                          QAbstractButton *yes = static_cast<QMessageBox *>(box)->button(QMessageBox::Yes);
                          QTest::mouseClick(yes ? yes : static_cast<QMessageBox *>(box)->defaultButton(), Qt::LeftButton);
                      }};
    }
    // Seen while the windows it was opened from still run: the window is gone (or, Esc on a
    // window that is no dialog, still there).
    bool ended = false;
    steps << Step{[&target, &escapeKeptIt]() -> QWidget * {
                      return escapeKeptIt || !target || !target->isVisible() ? theMain() : nullptr;
                  },
                  [&ended, &target, &escapeKeptIt](QWidget *) { ended = !escapeKeptIt || (target && target->isVisible()); }};
    const int questionsBefore = (*m_run).questions.size();
    const int noticesBefore = (*m_run).notifier.boxes.size();
    StepRunner runner(steps, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(runner.done() || runner.gaveUp(), 60000);
    // A question the program asks through its question hook instead of a window of its own.
    QStringList hooked;
    for (int i = questionsBefore; i < (*m_run).questions.size(); ++i)
        hooked << (*m_run).questions.at(i).second;
    // And what it told the user on the way.
    for (int i = noticesBefore; i < (*m_run).notifier.boxes.size(); ++i)
        hooked << QStringLiteral("(notice) ") + (*m_run).notifier.boxes.at(i).text;
    QVERIFY2(reached, qPrintable(QStringLiteral("step %1 of %2 not reached; asked: %3")
                                     .arg(runner.reached() + 1)
                                     .arg(steps.size() - 1)
                                     .arg((runner.asked() + hooked).join(QStringLiteral(" | ")))));
    QVERIFY2(!runner.gaveUp() && ended,
             qPrintable(QStringLiteral("the way did not end; asked: ") + (runner.asked() + hooked).join(QStringLiteral(" | "))));
    // The program runs on: its session window is there and answers, its link is up.
    QVERIFY(m_main);
    QVERIFY(m_main->isVisible());
    bool answered = false;
    QTimer::singleShot(0, m_main, [&answered] { answered = true; });
    QTRY_VERIFY(answered);
    QCOMPARE(Socket::instance()->linkState(), int(Socket::Connected));
}

QTEST_APPLESS_MAIN(TestEveryWindow)
#include "tst_everywindow.moc"
