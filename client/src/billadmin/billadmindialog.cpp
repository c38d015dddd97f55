/*
 * Runs the bill administration window: a stack of five pages behind toolbar buttons, with bill
 * lists for the Health Insurance Fund and for patients. The constructor connects the signals,
 * while a page gets its selectors and list models on its first visit, through tabChanged. A filter
 * handler collects the fields into a request, logs it and sends it through Socket; the answer
 * fills the session's local tables, and only then are the list models switched on and the totals
 * shown. The tables billLists() and hearings() drive both the wiring and the check of it, so a new
 * list or list entry starts there. On closing, the chosen page, tabs and selector rows are stored
 * as user settings, which the next opening reads back.
 */
#include "client/src/billadmin/billadmindialog.h"

#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billsadminview.h"
#include "client/src/cache/companymodel.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/cache/workingtables.h"
#include "client/src/kit/emptyitemproxymodel.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/tabtitles.h"
#include "client/src/kit/wiring.h"
#include "client/src/payments/paymentdialog.h"
#include "client/src/print/print.h"
#include "client/src/reports/managerreports.h"
#include "client/src/link/socket.h"
#include "data/records/appoint.h"
#include "data/records/billparts.h"
#include "data/records/rights.h"
#include "data/records/setting.h"
#include "data/core/money.h"
#include "data/records/billfigures.h"
#include "data/records/user.h"
#include "client/src/kit/notifier.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMessageBox>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The pages of the window's stack, in toolbar order.
enum Page { FundPage = 0, PackagesPage = 1, SalesPage = 2, CashPage = 3, ReportsPage = 4 };

QVariant adminSetting(const char *key, Data::SettingLevels level, const QVariant &fallback)
{
    return Socket::value(QByteArray(key), level, fallback);
}

// closeEvent writes and restoreRow reads under this key, which is built from the widget's object
// name. Renaming a widget on the form therefore drops the choice users had saved for it.
QString stateKey(const QString &objectName)
{
    return QStringLiteral("BillAdminDialog/") + objectName;
}

// The key of a selector: column 0 of its model at the current row.
QVariant selectorKey(const QComboBox *combo)
{
    // The selectors display column 1, so the key has to be fetched from the model itself. With no
    // model or no chosen row the result is an invalid value, which turns into empty text in the
    // Fund page's filter.
    if (!combo->model() || combo->currentIndex() < 0)
        return QVariant();
    return combo->model()->index(combo->currentIndex(), 0).data();
}

// A saved row the model no longer has falls back to `missing`: the "all" row of most selectors,
// no choice at all for a doctor.
void restoreRow(QComboBox *combo, int missing = 0)
{
    const int row = Socket::value(stateKey(combo->objectName()).toUtf8(), Data::UserLevel, 0).toInt();
    // The setting holds a row number, not a key. With 5 rows a saved 3 is taken, while a saved 7
    // falls back to `missing`. In an empty selector count() - 1 is -1, so nothing is chosen even
    // when `missing` is 0.
    combo->setCurrentIndex(row >= 0 && row < combo->count() ? row : qMin(missing, combo->count() - 1));
}

void giveModel(QComboBox *combo, QAbstractItemModel *model)
{
    // Without a model the selector is left as it was. Otherwise column 1 is what the user sees,
    // and column 0 stays the key that selectorKey reads.
    if (!model)
        return;
    combo->setModel(model);
    combo->setModelColumn(1);
}

const char *const overWorkTerm = "overWork = 'X'";

// The fund lists' condition with the overtime term present exactly once, or not at all.
QString withOverWork(QString condition, bool onlyOverWork)
{
    const QString term = QLatin1String(overWorkTerm);
    if (onlyOverWork) {
        // The test keeps repeated filtering from piling the term up: "a" becomes "a AND overWork =
        // 'X'", and that text comes back unchanged the next time.
        if (!condition.contains(term))
            condition += condition.isEmpty() ? term : QStringLiteral(" AND ") + term;
        return condition;
    }
    // The longest form goes first. Removing the bare term first would turn "a AND overWork = 'X'"
    // into "a AND", which is no valid condition; the later removals deal with a term that has no
    // condition before it.
    condition.remove(QStringLiteral(" AND ") + term);
    condition.remove(QStringLiteral("AND ") + term);
    condition.remove(term);
    return condition.trimmed();
}

// The patient a search field holds: its text is not empty and names a patient.
quint32 chosenPatient(const SearchPatientEdit *search)
{
    // The text is tested first, so a field the user has emptied counts as no patient, even if it
    // still holds the one found before.
    return search->text().isEmpty() ? 0 : quint32(search->patient().id());
}

} // namespace

// Called at the start and again whenever the counts in the tab titles change. The sheet is set
// only when it differs, because setting one makes Qt style the widget and its children anew.
void BillAdminDialog::fitTabTitles(QTabWidget *tabs)
{
    const QString sheet = TabTitles::chosenBoldSheet(tabs, 10.5, 180);
    if (sheet != tabs->styleSheet())
        tabs->setStyleSheet(sheet);
}

BillAdminDialog::BillAdminDialog(QWidget *parent)
    : PersistentDialog(parent), m_rtaQueue(std::make_unique<Data::BillList>())
{
    // Registers the resources by hand, which Qt needs when they are linked in from a static
    // library. It comes before setupUi so that the form can find its icons.
    Q_INIT_RESOURCE(billadmin);
    setupUi(this);
    WorkingTables::createBillsStructure();
    // The package lists start empty, whatever another window left in the session's table.
    CreateTables::createHKStructure();
    // A QSqlQuery built from a statement runs it at once on the default connection, so this line
    // alone empties the table.
    QSqlQuery(QStringLiteral("DELETE FROM HKPackages"));
    // A large list window: it may be minimised beside the calendar or filled over the screen.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // The window's look is its contents' alone: a sheet on the window itself would reach every
    // window it opens over it (a bill shown in the editor took the list's white fields, a locked
    // bill's disabled ones among them) and put each of their widgets under a style-sheet style.
    scrollArea->setStyleSheet(QStringLiteral(
        "QFrame#toolBar { background: white; border: 1px solid gray; }"
        "QToolButton { border: none; }"
        "QToolButton:checked { background: rgba(197,210,151,200); }"
        "QWidget#scrollAreaWidgetContents, QTabWidget::pane, QLineEdit { background: rgb(231,239,207); }"
        "QGroupBox { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 rgba(193,200,173,155), stop:1 rgba(231,239,207,255)); }"
        "QLabel { background: transparent; }"
        "QLineEdit:!read-only, QDateEdit, QComboBox { background: white; border: 1px solid gray; }"
        "QTabWidget::pane, QStackedWidget#tabWidget { border: 1px solid gray; }"
        "QTabBar::tab { min-width: 180px; min-height: 5ex; }"
        "QWidget#tabStatistics QTabBar::tab { min-width: 135px; }"
        "QTabBar::tab:selected { background: white; font-weight: bold; font-size: 14px; border: 1px solid gray; }"));
    for (QTabWidget *tabs : {hkTabWidget, hkPacketsTabWidget, cashTabWidget})
        fitTabTitles(tabs);

    m_pageButtons = new QButtonGroup(this);
    // The position in this list becomes the button's id, and that id is used as the Page value and
    // as the index in the stack. The order here must follow the enum Page.
    const QList<QToolButton *> buttons{buttonHK, buttonHKPacks, buttonCash, buttonMoney, buttonRep};
    for (int page = 0; page < buttons.size(); ++page)
        m_pageButtons->addButton(buttons.at(page), page);
    connect(m_pageButtons, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &BillAdminDialog::tabChanged);

    for (const BillList &entry : qAsConst(billLists())) {
        BillsAdminView *list = billList(entry);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        connect(list, &BillsAdminView::showBill, this, &BillAdminDialog::showBill);
        // The entries whose work is this window's, heard of the lists the table names.
        for (BillsAdminView::Entry heard : entry.heard) {
            // An entry that hearings() does not know gives an empty list here and is passed over;
            // unheardEntries() is what reports it.
            for (const Connection &joined : hearings().value(heard)) {
                if (joined.join)
                    joined.join(list, this);
            }
        }
    }
    connect(billNo, &QLineEdit::returnPressed, filterButton, &QToolButton::click);
    connect(billNo_2, &QLineEdit::returnPressed, filterButton_2, &QToolButton::click);
    connectPeriod(QString(), dateFrom, dateTo);
    connectPeriod(QStringLiteral("_2"), dateFrom_2, dateTo_2);
    connectPeriod(QStringLiteral("_4"), dateFrom_4, dateTo_4);
    // The suffixes do not pair up on this page: billNo_3 goes with filterButton_4 and the _4
    // dates.
    connect(billNo_3, &QLineEdit::returnPressed, filterButton_4, &QToolButton::click);
    // Fills the company search with what the cache holds now; the connection below fills it again
    // each time the companies are updated.
    patientCompanyListUpdated();
    if (Model *shared = Model::instance()) {
        if (CompanyModel *companies = shared->companyModel())
            connect(companies, &CompanyModel::companysUpdated, this, &BillAdminDialog::patientCompanyListUpdated);
    }

    // The limit in years. The period buttons connected above read the member when they are
    // toggled, not when they are connected, so setting it after connectPeriod is in time.
    m_filterMaxPeriod = adminSetting("Bills/filterMaxPeriod", Data::FirmLevel, 2).toInt();

    // The Fund pages follow the user's level and the firm's Fund module.
    const Data::User user = Socket::user();
    const bool fund = adminSetting("Company/HK", Data::FirmLevel, true).toBool();
    // A bit test: one of the three levels is enough, but the firm's Fund setting must be on as
    // well. That setting counts as on when it is missing.
    buttonHK->setVisible(fund && (user.level() & (Data::User::DoctorLevel | Data::User::ManagerLevel | Data::User::BillsLevel)));
    buttonHKPacks->setVisible(fund && Data::Rights::mayChangeFundPackages(Data::Rights::writerOf(user)));
    connect(packageId, &QLineEdit::returnPressed, filterButton_3, &QToolButton::click);
    // Either setting keeps the tab enabled; it is switched off only when both are off or missing.
    if (!adminSetting("Company/HKHyvitis", Data::UserLevel, false).toBool()
        && !adminSetting("Company/HKPHyvitis", Data::UserLevel, false).toBool())
        hkPacketsTabWidget->setTabEnabled(4, false);
    // Shown only once the user's record says the user may see more than the Fund's bills.
    buttonCash->setVisible(false);
    buttonMoney->setVisible(false);
    buttonRep->setVisible(false);
    // The Fund's buttons are connected by connectFundButtons, the exports by setUpExports, the cash
    // desk's own entries by setUpCashDeskButtons.
    connectListOutputs();
    setUpExports();
    setUpCashDeskButtons();

    m_loadingOverlay = new LoadingOverlay(this);
    m_loadingOverlay->setTitle(QStringLiteral("Filtreerimine..."));
    m_loadingOverlay->hide();

    if (adminSetting("Bills/cashBox", Data::FirmLevel, false).toBool())
        updateCurrentBalanceCash();
    else
        groupBoxSularaha->hide();

    if (Socket *socket = Socket::instance()) {
        // Asks for the signed-in user's own record. The answer arrives later in userDataReceived,
        // which decides on the three buttons hidden above; until then only the Fund's pages can be
        // on offer.
        Data::Request request(Data::UserType, Data::NoAction, QVariant());
        request.setParameter(QStringLiteral("userId"), QVariant(uint(user.id())));
        socket->sendTo(request, this, &BillAdminDialog::userDataReceived);
    }
    // Last: the Fund's buttons are live once their actions are connected.
    connectFundButtons();
}

// Defined here, where Data::BillList is a complete type: the unique pointer m_rtaQueue needs that
// to delete what it holds.
BillAdminDialog::~BillAdminDialog() = default;

// One row per list: the view's object name, the payor, the status or list code for its model, and
// the entries the window must answer. The constructor, both page set-ups and unheardEntries() go
// through this table, so a list missing here gets no model and no connections.
QVector<BillAdminDialog::BillList> &BillAdminDialog::billLists()
{
    using View = BillsAdminView;
    static QVector<BillList> lists{
        {"billsView", Data::Bill::HealthInsuranceFundPayor, Data::BillOpen, {View::MergeWith}},
        {"billsView2", Data::Bill::HealthInsuranceFundPayor, Data::BillApproved, {View::MergeWith}},
        {"billsView3", Data::Bill::HealthInsuranceFundPayor, Data::BillSentToFund, {}},
        {"billsView4", Data::Bill::HealthInsuranceFundPayor, Data::BillRejected, {}},
        {"billsView5", Data::Bill::HealthInsuranceFundPayor, Data::BillWrittenOff, {}},
        {"billsView6", Data::Bill::HealthInsuranceFundPayor, BillsAdminModel::ClosedBills, {}},
        {"billsCashView", Data::Bill::PatientPayor, Data::BillOpen, {}},
        {"billsCashView_2", Data::Bill::PatientPayor, Data::BillApproved, {View::PaidWithOptions, View::ShowPayments, View::CreditNote}},
        {"billsCashView_3", Data::Bill::PatientPayor, Data::BillOverdue, {View::PaidWithOptions, View::ShowPayments, View::CreditNote}},
        {"billsCashView_4", Data::Bill::PatientPayor, Data::BillPaid, {View::ShowPayments, View::CreditNote}},
        {"billsCashView_5", Data::Bill::PatientPayor, BillsAdminModel::ClosedBills, {View::ShowPayments}},
    };
    return lists;
}

// Says which signals of a list are joined to which method for each entry. CreditNote and MergeWith
// both join editBill; no row of billLists() names both, so a list has that signal joined once.
QHash<BillsAdminView::Entry, QVector<BillAdminDialog::Connection>> &BillAdminDialog::hearings()
{
    using View = BillsAdminView;
    static QHash<View::Entry, QVector<Connection>> table{
        {View::ShowPayments, {connection(&View::showBillPayments, &BillAdminDialog::showBillPayments)}},
        {View::PaidWithOptions, {connection(&View::changeToPaid2, &BillAdminDialog::payFromSendingList)}},
        // A credit note and a merge hand the window the bill to edit and save.
        {View::CreditNote, {connection(&View::editBill, &BillAdminDialog::editHandedBill)}},
        {View::MergeWith,
         {connection(&View::editBill, &BillAdminDialog::editHandedBill),
          connection(&View::mergeBill, &BillAdminDialog::editBill)}},
    };
    return table;
}

// Compares what the lists offer with what the window answers, without needing an open window. The
// first check finds entries a list offers but its row does not name; the second finds entries a
// row names whose signals have no connection in hearings().
HookTable BillAdminDialog::unheardEntries()
{
    HookTable table = HookTable::standalone();
    const QMetaEnum entries = QMetaEnum::fromType<BillsAdminView::Entry>();
    QStringList unjoined;
    for (const BillList &list : qAsConst(billLists())) {
        for (int i = 0; i < entries.keyCount(); ++i) {
            const auto entry = BillsAdminView::Entry(entries.value(i));
            // Reported as list and entry, in the form "billsCashView.CreditNote", because this gap
            // belongs to one list.
            if (BillsAdminView::offersHeardEntry(entry, list.payor, list.status) && !list.heard.contains(entry))
                table.missing(QString::fromLatin1(list.name) + QLatin1Char('.') + QString::fromLatin1(entries.key(i)));
        }
        for (BillsAdminView::Entry heard : list.heard) {
            const QVector<Connection> joined = hearings().value(heard);
            for (const QMetaMethod &signal : BillsAdminView::heardSignals(heard)) {
                // A connection counts only when it is for this very signal and has a join
                // function. The constructor skips one without a function, so such a signal would
                // reach nobody.
                const bool found = std::any_of(joined.cbegin(), joined.cend(), [&signal](const Connection &c) {
                    return c.signal == signal && c.join;
                });
                const QString name = QString::fromLatin1(entries.valueToKey(heard)) + QLatin1Char('.') + QString::fromLatin1(signal.name());
                // Several lists name the same entry, ShowPayments for one is in four rows, so a
                // gap is noted once per entry and signal, not once per list.
                if (!found && !unjoined.contains(name))
                    unjoined << name;
            }
        }
    }
    for (const QString &name : qAsConst(unjoined))
        table.missing(name);
    return table;
}

void BillAdminDialog::payFromSendingList()
{
    // sender() is set only while a signal is being delivered. Called directly, or by something
    // that is no bill list, the method does nothing.
    if (auto *list = qobject_cast<BillsAdminView *>(sender()))
        payFromList(list);
}

void BillAdminDialog::editHandedBill(const Data::Bill &bill)
{
    editBill(bill);
}

BillsAdminView *BillAdminDialog::billList(const BillList &entry) const
{
    // The name in billLists() must be the object name of a view on the form. The assertion stops a
    // debug build on a wrong name, and the callers use the pointer without testing it.
    auto *list = findChild<BillsAdminView *>(QLatin1String(entry.name));
    Q_ASSERT(list);
    return list;
}

// Returns the first and last day, both included. For a day in mid-March, LastMonth gives the first
// to the last day of February, and Last4Months the first of November to the end of February,
// leaving the running month out.
QPair<QDate, QDate> BillAdminDialog::periodDates(Period period, const QDate &today, int limitYears)
{
    const QDate monthStart(today.year(), today.month(), 1);
    switch (period) {
    // Counts 366 days a year, so a limit of 2 goes back 732 days. That stays within the 734 days
    // periodAllowed accepts, so this choice does not set off its warning.
    case All: return {today.addDays(-366 * limitYears), today};
    case Today: return {today, today};
    case Yesterday: return {today.addDays(-1), today.addDays(-1)};
    case ThisMonth: return {monthStart, today};
    case FromLastMonth: return {monthStart.addMonths(-1), today};
    case LastMonth: return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case Last4Months: return {monthStart.addMonths(-4), monthStart.addDays(-1)};
    }
    return {today, today};
}

void BillAdminDialog::connectPeriod(const QString &suffix, QDateEdit *from, QDateEdit *to)
{
    // Indexed by the Period value, so the order must follow that enum. The suffix picks the page,
    // "dateAll" with "_2" being the button "dateAll_2".
    static const char *const names[] = {"dateAll", "dateToday", "dateThisMonth", "dateFromLast",
                                        "dateYesterday", "dateLastMonth", "date4Last"};
    for (int choice = All; choice <= Last4Months; ++choice) {
        auto *radio = findChild<QRadioButton *>(QLatin1String(names[choice]) + suffix);
        if (!radio)
            continue;
        // toggled also fires for the button that loses its mark. Qt unmarks the old button before
        // it reports the new one, so the newly chosen period sets its dates last and they stand.
        connect(radio, &QRadioButton::toggled, this, [this, choice, from, to] {
            const auto dates = periodDates(Period(choice), Socket::dateTime().date(), m_filterMaxPeriod);
            // The two handlers below may move the other field in between. Going from today to
            // yesterday, setting the end pulls the start back with it, and setting the start then
            // changes nothing more.
            to->setDate(dates.second);
            from->setDate(dates.first);
        });
    }
    // The start never lies after the end.
    connect(from, &QDateEdit::dateChanged, this, [to](const QDate &date) {
        // After the push both dates are equal, and neither comparison holds for equal dates, so
        // the two handlers cannot keep calling each other.
        if (date > to->date())
            to->setDate(date);
    });
    connect(to, &QDateEdit::dateChanged, this, [from](const QDate &date) {
        if (date < from->date())
            from->setDate(date);
    });
}

// The one way to a page, used by the toolbar, by showOfferedPage and by closeEvent. It shows the
// page, sets it up on the first visit only, and refreshes the desk choice unless the cash page has
// just been set up.
void BillAdminDialog::tabChanged(int index)
{
    // Needed for the callers that are no click. setChecked does not emit buttonClicked, so this
    // does not call tabChanged again.
    if (QAbstractButton *button = m_pageButtons->button(index))
        button->setChecked(true);
    tabWidget->setCurrentIndex(index);
    tabWidget->setVisible(true);
    const bool prepared = m_visitedPages.contains(index);
    // closeEvent relies on this set as well: it stores the selectors of visited pages only and
    // keeps the earlier settings for the rest.
    m_visitedPages.insert(index);
    if (!prepared) {
        if (index == FundPage)
            setUpHKTab();
        else if (index == PackagesPage)
            setUpPackagesTab();
        else if (index == SalesPage)
            setUpCashTab();
        else if (index == CashPage)
            setUpMoneyTab();
        else if (index == ReportsPage)
            setUpReportsTab();
    }
    // The cash desks follow the clinic the user is signed in to (the cash page's set-up did it).
    if (index != CashPage || prepared)
        refreshDeskChoice();
}

void BillAdminDialog::showEvent(QShowEvent *event)
{
    // The page saved at the last closing, or 0, the Fund page, when nothing is saved. It is kept
    // in a member because userDataReceived may have to choose the page again later.
    m_storedPage = Socket::value(stateKey(QStringLiteral("tabWidget")).toUtf8(), Data::UserLevel, 0).toInt();
    showOfferedPage();
    PersistentDialog::showEvent(event);
}

int BillAdminDialog::offeredPage() const
{
    const auto offered = [this](int page) {
        const QAbstractButton *button = m_pageButtons->button(page);
        // Visibility is asked relative to the window. While the window itself is not on the screen
        // yet, isVisible() would say no for every button.
        return button && page < tabWidget->count() && button->isVisibleTo(this);
    };
    if (offered(m_storedPage))
        return m_storedPage;
    // The saved page is not offered, so the first offered one in toolbar order stands in; -1 means
    // that no page is.
    for (int page = FundPage; page <= ReportsPage; ++page) {
        if (offered(page))
            return page;
    }
    return -1;
}

void BillAdminDialog::showOfferedPage()
{
    const int page = offeredPage();
    // A page the user has no button for is not shown, not even until her record has come: a
    // receptionist has no Fund page, and may have no page at all before the record says so.
    tabWidget->setVisible(page >= 0);
    m_standInPage = page == m_storedPage ? -1 : page;
    if (page < 0)
        return;
    tabWidget->setCurrentIndex(page);
    tabChanged(tabWidget->currentIndex());
}

void BillAdminDialog::closeEvent(QCloseEvent *event)
{
    Socket *socket = Socket::instance();
    // The page must be stored before the tabChanged call below, which moves the stack to the Fund
    // page; afterwards 0 would be saved whatever the user had open. With the stack hidden the
    // earlier saved page is kept.
    if (socket)
        socket->setValue(stateKey(QStringLiteral("tabWidget")).toUtf8(), Data::UserLevel,
                         tabWidget->isVisibleTo(this) ? tabWidget->currentIndex() : m_storedPage);
    tabChanged(FundPage);
    if (socket) {
        const QList<QWidget *> saved{clinicSelect_4, doctorSelect_4, doctorSelect_44, payTypeSelect_4, hkTabWidget, clinicSelect, doctorSelect, profileSelect, specialitySelect,
                                     RTAspecialitySelect, cashTabWidget, clinicSelect_2, doctorSelect_2,
                                     payTypeSelect, profileSelect_2, specialitySelect_2};
        for (QWidget *widget : saved) {
            const QByteArray key = stateKey(widget->objectName()).toUtf8();
            QWidget *page = widget;
            // Climbs from the widget to the page of the stack that holds it, since m_visitedPages
            // knows pages by their index. A widget outside the stack ends with a null page, whose
            // index -1 is not in the set, so its old value is written back.
            while (page && page->parentWidget() != tabWidget)
                page = page->parentWidget();
            // A page never shown keeps the choices it was left with, not its empty selectors.
            QVariant row = 0;
            if (!m_visitedPages.contains(tabWidget->indexOf(page)))
                row = Socket::value(key, Data::UserLevel, 0);
            else if (auto *combo = qobject_cast<QComboBox *>(widget))
                row = combo->currentIndex();
            else if (auto *tabs = qobject_cast<QTabWidget *>(widget))
                row = tabs->currentIndex();
            socket->setValue(key, Data::UserLevel, row.toInt());
        }
    }
    PersistentDialog::closeEvent(event);
}

void BillAdminDialog::userDataReceived(const Data::Response &response)
{
    const QVariant data = response.data();
    Data::User user;
    if (data.canConvert<Data::User>())
        user = data.value<Data::User>();
    // Set before the status is looked at, so a failed answer counts as an answer too.
    m_userRecordRead = true;
    // Fails closed: without a readable record the user sees the Fund's bills only.
    if (response.status() != Data::StatusSuccess)
        return;
    const QVariant viewOnly = user.param(QStringLiteral("viewOnlyTkBills"));
    // Goes through text so that a number, a bool or a string is read alike: "0", "false" and empty
    // text mean no, other text means yes. A user without the parameter is not limited.
    const bool fundOnly = viewOnly.isValid() && QVariant(viewOnly.toString()).toBool();
    buttonCash->setVisible(!fundOnly);
    buttonMoney->setVisible(!fundOnly);
    buttonRep->setVisible(!fundOnly);
    // The window opened on what was offered before the record came: now the page the user left
    // may be offered, or the page shown may not be (the Fund's bills only for her). A page she
    // went to meanwhile stays.
    if (!isVisible())
        return;
    const int current = tabWidget->currentIndex();
    const QAbstractButton *shown = m_pageButtons->button(current);
    if (!tabWidget->isVisibleTo(this) || !shown || !shown->isVisibleTo(this) || current == m_standInPage)
        showOfferedPage();
}

void BillAdminDialog::chooseDoctor(QComboBox *combo)
{
    Model *shared = Model::instance();
    if (shared)
        giveModel(combo, shared->doctorsComboModel());
    const Data::User user = Socket::user();
    // An exact comparison, not the bit test used for the toolbar buttons. Such a user gets her own
    // row and a locked selector, so the filters send her own id and the saved row is not read.
    if (user.level() == Data::User::DoctorLevel) {
        for (int i = 0; combo->model() && i < combo->model()->rowCount(); ++i) {
            if (combo->model()->index(i, 0).data().toUInt() == uint(user.id())) {
                combo->setCurrentIndex(i);
                break;
            }
        }
        combo->setEnabled(false);
        return;
    }
    // A saved row that no longer exists leaves the selector without a doctor, and the Fund page's
    // filter then leaves the doctor out.
    restoreRow(combo, -1);
}

QAbstractItemModel *BillAdminDialog::withAllRow(QAbstractItemModel *shared)
{
    // Each selector gets a proxy of its own, owned by the window, so the shared model in the cache
    // keeps its rows for its other users.
    auto *choices = new EmptyItemProxyModel(this);
    choices->setSourceModel(shared);
    return choices;
}

void BillAdminDialog::setUpBillList(BillsAdminView *view, int payor, int listCode)
{
    auto *model = new BillsAdminModel(Data::Bill::Payors(payor), listCode, this);
    view->setModel(model);
    // The list stays switched off until setHKBillList or setBillList has an answer in the local
    // table and calls setListed(true).
    model->setListed(false);
    connect(view, &BillsAdminView::refreshView, this, [this](Data::Bill::Payors kind) { refreshView(int(kind)); });
}

void BillAdminDialog::setUpHKTab()
{
    hkTabWidget->setCurrentIndex(Socket::value(stateKey(hkTabWidget->objectName()).toUtf8(), Data::UserLevel, 0).toInt());
    // Marking the button fires toggled if it was not marked already, and the handler from
    // connectPeriod then fills both date fields.
    dateToday->setChecked(true);
    if (Model *shared = Model::instance()) {
        giveModel(clinicSelect, clinicChoices());
        giveModel(profileSelect, withAllRow(shared->appTypesModel(QStringList())));
        giveModel(specialitySelect, withAllRow(shared->appProfilesModel()));
        giveModel(RTAspecialitySelect, shared->rtaSpecialitiesComboModel());
    }
    // The rows are restored after the models are given: restoreRow checks the saved row against
    // the row count, and setting a model resets the chosen row.
    restoreRow(clinicSelect);
    chooseDoctor(doctorSelect);
    restoreRow(profileSelect);
    restoreRow(specialitySelect);
    restoreRow(RTAspecialitySelect);

    const bool benefit = adminSetting("Company/HKHyvitis", Data::UserLevel, false).toBool();
    for (const BillList &entry : qAsConst(billLists())) {
        if (entry.payor != Data::Bill::HealthInsuranceFundPayor)
            continue;
        BillsAdminView *view = billList(entry);
        const int code = entry.status;
        // The model has to be in place before the columns are hidden and moved below, because the
        // header has its sections from the model.
        setUpBillList(view, entry.payor, code);
        for (int column : {10, 13, 14, 17, 19})
            view->setColumnHidden(column, true);
        view->setColumnHidden(22, code != Data::BillSentToFund && code != BillsAdminModel::ClosedBills);
        view->setColumnHidden(23, !benefit);
        QHeaderView *header = view->header();
        // moveSection takes positions on the screen, and each move shifts the columns in between,
        // so the order counts. Column 22 goes to 13 and is pushed to 14 and then 15 by the next
        // two moves; column 26 ends at 9 and column 27 at 6. Hiding goes by the model's column
        // numbers and is not affected.
        header->moveSection(22, 13);
        header->moveSection(26, 8);
        header->moveSection(27, 6);
    }
    billsView->setColumnHidden(9, true);
    for (BillsAdminView *view : {billsView, billsView2, billsView3})
        view->setColumnHidden(18, true);
    billsView6->setColumnHidden(12, false);
}

void BillAdminDialog::setUpCashTab()
{
    const int weeks = adminSetting("Bills/filterPeriod", Data::FirmLevel, 0).toInt();
    // Limits how far back a receptionist can look: 4 in the setting gives 28 days, 0 gives no
    // limit. The fields themselves refuse earlier dates, so the period buttons cannot go past the
    // limit either.
    if (Socket::user().level() == Data::User::ReceptionLevel && weeks != 0) {
        const QDate earliest = Socket::dateTime().date().addDays(-7 * weeks);
        dateFrom_2->setMinimumDate(earliest);
        dateTo_2->setMinimumDate(earliest);
    }
    // Without a saved choice the fifth tab opens, the one with all confirmed bills.
    cashTabWidget->setCurrentIndex(Socket::value(stateKey(cashTabWidget->objectName()).toUtf8(), Data::UserLevel, 4).toInt());
    dateToday_2->setChecked(true);
    if (Model *shared = Model::instance()) {
        giveModel(clinicSelect_2, clinicChoices());
        giveModel(payTypeSelect, withAllRow(shared->payTypesModel(false, false)));
        giveModel(profileSelect_2, withAllRow(shared->appTypesModel(QStringList())));
        giveModel(specialitySelect_2, withAllRow(shared->appProfilesModel()));
    }
    restoreRow(clinicSelect_2);
    chooseDoctor(doctorSelect_2);
    restoreRow(payTypeSelect);
    restoreRow(profileSelect_2);
    restoreRow(specialitySelect_2);

    for (const BillList &entry : qAsConst(billLists())) {
        if (entry.payor != Data::Bill::PatientPayor)
            continue;
        BillsAdminView *view = billList(entry);
        setUpBillList(view, entry.payor, entry.status);
        for (int column : {1, 3, 18, 21, 22, 23})
            view->setColumnHidden(column, true);
        view->setColumnHidden(19, false);
        QHeaderView *header = view->header();
        header->moveSection(26, 8);
        header->moveSection(27, 6);
    }
    for (int column : {9, 10, 14, 17})
        billsCashView->setColumnHidden(column, true);
    billsCashView_4->setColumnHidden(17, true);
    billsCashView_5->setColumnHidden(12, false);
}

// A search narrowed by a number may span any period; otherwise the limit is 367 days a year, so
// 734 days pass with a limit of 2 and 735 do not. On refusal the user is warned here, and the
// callers return before logging or sending.
bool BillAdminDialog::periodAllowed(const QDate &from, const QDate &to, bool narrowed)
{
    if (narrowed || from.daysTo(to) <= 367 * qint64(m_filterMaxPeriod))
        return true;
    Notifier::warning(this, QStringLiteral("Filtreerimine"),
                      QStringLiteral("Kui patsient või arve number ei ole valitud, siis kuupäevade vahemik ei saa "
                                     "olla pikem kui %1 aasta(t)!")
                          .arg(m_filterMaxPeriod));
    return false;
}

void BillAdminDialog::logFilter(const QString &area, const Data::Request &request)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    QJsonObject parameters;
    const QVariantMap sent = request.parameters();
    // Dates are written as ISO text and other values as their JSON kind. The row must therefore be
    // built after the request has all its parameters, which is why the filters call this just
    // before sending.
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        parameters.insert(it.key(), QJsonValue::fromVariant(it.value().type() == QVariant::Date
                                                                 ? QVariant(it.value().toDate().toString(Qt::ISODate))
                                                                 : it.value()));
    // A filter acts on a list, not on one patient's record: the chosen patient is in the content.
    const Data::LogDataRow row(0, area, 0, 16,
                               QJsonDocument(parameters).toJson(QJsonDocument::Compact));
    // Written without a receiver, so the filter does not wait for the log and hears nothing back
    // about it.
    socket->write(Data::Request(Data::LogDataClientActionType, Data::ChangeAction, QVariant::fromValue(row), QString()).toVariant());
}

void BillAdminDialog::on_filterButton_clicked()
{
    Data::Request request(Data::BillListType, Data::NoAction, QVariant(), QStringLiteral("BillAdminDialog::on_filterButton_clicked"));
    const quint32 patient = chosenPatient(patientSelect);
    // A chosen patient lifts the limit on the period, but the dates are still sent and still
    // narrow the request.
    if (patient != 0)
        request.setParameter(QStringLiteral("id"), QVariant(uint(patient)));
    else if (!periodAllowed(dateFrom->date(), dateTo->date(), !billNo->text().isEmpty()))
        return;
    request.setParameter(QStringLiteral("payor"), QVariant(0));
    request.setParameter(QStringLiteral("dateFrom"), QVariant(dateFrom->date()));
    request.setParameter(QStringLiteral("dateTo"), QVariant(dateTo->date()));
    // "All" rows (an empty key or 0) are left out on the Fund page.
    const auto setIfValue = [&request](const char *key, const QString &text) {
        if (!text.isEmpty() && text != QLatin1String("0"))
            request.setParameter(QLatin1String(key), QVariant(text));
    };
    setIfValue("clinic", selectorKey(clinicSelect).toString());
    setIfValue("doctor", selectorKey(doctorSelect).toString());
    setIfValue("profile", selectorKey(profileSelect).toString());
    setIfValue("speciality", selectorKey(specialitySelect).toString());
    setIfValue("RTAspeciality", selectorKey(RTAspecialitySelect).toString());
    setIfValue("billNo", billNo->text());
    request.setParameter(QStringLiteral("byEndDate"), QVariant(dateFilterEnd->isChecked()));
    request.setParameter(QStringLiteral("noRows"), QVariant(true));
    request.setParameter(QStringLiteral("HKPackDate"), QVariant(true));
    logFilter(QStringLiteral("Arved (Tervisekassa)"), request);
    m_loadingOverlay->setTitle(QStringLiteral("Filtreerimine..."));
    // Stays up until the answer comes: listArrived hides it on a failure, setHKBillList once the
    // lists are filled.
    m_loadingOverlay->show();
    if (Socket *socket = Socket::instance())
        socket->sendTo(request, this, &BillAdminDialog::setHKBillList);
}

void BillAdminDialog::on_filterButton_2_clicked()
{
    Data::Request request(Data::BillListType, Data::NoAction, QVariant(), QString());
    const quint32 patient = chosenPatient(patientSelect_2);
    if (patient != 0)
        request.setParameter(QStringLiteral("id"), QVariant(uint(patient)));
    else if (!periodAllowed(dateFrom_2->date(), dateTo_2->date(), !billNo_2->text().isEmpty() || !billRef->text().isEmpty()))
        return;
    if (!billRef->text().isEmpty())
        request.setParameter(QStringLiteral("refNo"), QVariant(billRef->text()));
    request.setParameter(QStringLiteral("payor"), QVariant(1));
    request.setParameter(QStringLiteral("dateFrom"), QVariant(dateFrom_2->date()));
    request.setParameter(QStringLiteral("dateTo"), QVariant(dateTo_2->date()));
    // Unlike the Fund page, the selectors' keys go into the request as they are, empty or 0 for
    // the "all" rows included, and so does an empty bill number.
    request.setParameter(QStringLiteral("clinic"), selectorKey(clinicSelect_2));
    request.setParameter(QStringLiteral("doctor"), selectorKey(doctorSelect_2));
    request.setParameter(QStringLiteral("profile"), selectorKey(profileSelect_2));
    request.setParameter(QStringLiteral("speciality"), selectorKey(specialitySelect_2));
    request.setParameter(QStringLiteral("billNo"), QVariant(billNo_2->text()));
    request.setParameter(QStringLiteral("payType"), selectorKey(payTypeSelect));
    request.setParameter(QStringLiteral("byEndDate"), QVariant(dateFilterEnd_2->isChecked()));
    request.setParameter(QStringLiteral("noRows"), QVariant(true));
    // Only a company text that names exactly one payor company narrows the list.
    if (companySelect->updateMatch(true))
        request.setParameter(QStringLiteral("patientPayorCompanyId"), QVariant(companySelect->getSelectionUserData().toInt()));
    logFilter(QStringLiteral("Müügiarved"), request);
    m_loadingOverlay->setTitle(QStringLiteral("Filtreerimine..."));
    m_loadingOverlay->show();
    if (Socket *socket = Socket::instance())
        socket->sendTo(request, this, &BillAdminDialog::setBillList);
}

void BillAdminDialog::patientCompanyListUpdated()
{
    QStringList names;
    QList<QVariant> ids;
    if (Model *shared = Model::instance()) {
        if (CompanyModel *companies = shared->companyModel()) {
            for (const Data::Company &company : companies->companies()) {
                names << company.name();
                ids << QVariant(uint(company.id()));
            }
        }
    }
    // Names and ids are matched by position, so the loop adds to both together. Without a company
    // model two empty lists are passed.
    companySelect->setSearchList(names, ids);
}

void BillAdminDialog::refreshView(int payor)
{
    // 0 stands for the Fund, as in the payor parameter of the requests; another value refilters
    // the sales page.
    if (payor == 0)
        on_filterButton_clicked();
    else
        on_filterButton_2_clicked();
}

// Shared first step of both list answers. On success the overlay is left on for the caller to hide
// once its lists are filled; otherwise it is hidden here, with a warning only if the answer was of
// the expected type.
bool BillAdminDialog::listArrived(const Data::Response &response, int type)
{
    if (response.type() == type && response.status() == Data::StatusSuccess)
        return true;
    m_loadingOverlay->hide();
    if (response.type() == type)
        Notifier::warning(this, QStringLiteral("Filtreerimine"), QStringLiteral("Nimekirja laadimine ebaõnnestus."));
    return false;
}

void BillAdminDialog::setHKBillList(const Data::Response &response)
{
    if (!listArrived(response, Data::BillListType))
        return;
    Data::StringMap counters;
    CreateTables::createBillsList(response, counters, true);
    // The texts, views and labels are matched by position with the tabs of hkTabWidget, so a new
    // or moved tab means a change in all four lists.
    static const char *const baseTexts[] = {"Kinnitamata", "Edastamata", "Edastatud", "Vigased", "Mahakantud", "Kõik kinnitatud"};
    const QList<BillsAdminView *> lists{billsView, billsView2, billsView3, billsView4, billsView5, billsView6};
    const QList<QLabel *> totals{labelTotal, labelTotal2, labelTotal3, labelTotal4, labelTotal5, labelTotal6};
    const QList<QLabel *> rows{labelRows, labelRows2, labelRows3, labelRows4, labelRows5, labelRows6};
    for (int tab = 0; tab < lists.size(); ++tab) {
        BillsAdminModel *model = lists.at(tab)->adminModel();
        // A list has no model until its page has been set up; its tab is then left alone.
        if (!model)
            continue;
        // The model's present filter is the starting point, so the overtime box can be turned on
        // and off between filterings without the list's own condition being lost.
        const QString condition = withOverWork(model->filter(), chk_overWork->isChecked());
        model->setFilter(condition);
        model->setListed(true);
        QSqlQuery count;
        const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
        if (!count.exec(QStringLiteral("SELECT status, billSum FROM billsAdminView %1 ").arg(where)))
            continue;
        // Every listed bill is counted; a deleted one is in no total.
        int found = 0;
        // Summed in whole cents, so a long list gathers no rounding error. Bills of 10 and 20 with
        // a deleted one of 5 show a total of 30 and a count of 3.
        qint64 cents = 0;
        while (count.next()) {
            ++found;
            if (Data::countsInSums(count.value(0).toInt()))
                cents += Money::toCents(count.value(1).toDouble());
        }
        totals.at(tab)->setText(Money::text(cents));
        rows.at(tab)->setText(QString::number(found));
        hkTabWidget->setTabText(tab, QStringLiteral("%1 (%2)").arg(QString::fromUtf8(baseTexts[tab])).arg(found));
    }
    fitTabTitles(hkTabWidget);
    m_loadingOverlay->hide();
}

void BillAdminDialog::setBillList(const Data::Response &response)
{
    if (!listArrived(response, Data::BillListType))
        return;
    Data::StringMap counters;
    CreateTables::createBillsList(response, counters, true);
    struct Tab
    {
        // Ties a tab's view and labels to the names of its counters, in the order of the tabs. A
        // null label and counter mean that the tab shows no unpaid sum.
        BillsAdminView *view;
        QLabel *total;
        QLabel *unpaid;
        QLabel *rows;
        const char *count;
        const char *sum;
        const char *unpaidSum;
        const char *text;
    };
    const Tab tabs[] = {
        {billsCashView, labelCashTotal, nullptr, labelCashRows, "cntOpen", "totalOpen", nullptr, "Kinnitamata (%1)"},
        {billsCashView_2, labelCashTotal_2, labelCashUnpaid_2, labelCashRows_2, "cntApproved", "totalApproved",
         "totalApproved2", "Maksmata (%1)"},
        {billsCashView_3, labelCashTotal_3, labelCashUnpaid_3, labelCashRows_3, "cntUnpaid", "totalUnpaid",
         "totalUnpaid2", "Tähtajaks maksmata (%1)"},
        {billsCashView_4, labelCashTotal_4, nullptr, labelCashRows_4, "cntPaid", "totalPaid", nullptr, "Makstud (%1)"},
        {billsCashView_5, labelCashTotal_5, nullptr, labelCashRows_5, "cntClosed", "totalClosed", nullptr,
         "Kõik kinnitatud (%1)"},
    };
    int index = 0;
    for (const Tab &tab : tabs) {
        // The position moves on before the model is tested, so a skipped list does not shift the
        // titles of the tabs after it.
        const int at = index++;
        BillsAdminModel *model = tab.view->adminModel();
        if (!model)
            continue;
        model->setListed(true);
        // Here counts and sums come from the counters that createBillsList filled, while the Fund
        // page works them out from the local table.
        const QString count = counters.value(QLatin1String(tab.count));
        tab.total->setText(counters.value(QLatin1String(tab.sum)));
        if (tab.unpaid)
            tab.unpaid->setText(counters.value(QLatin1String(tab.unpaidSum)));
        tab.rows->setText(count);
        cashTabWidget->setTabText(at, QString::fromUtf8(tab.text).arg(count));
    }
    fitTabTitles(cashTabWidget);
    m_loadingOverlay->hide();
}

Data::BillPayment BillAdminDialog::paymentForRow(const QAbstractItemModel *model, int row, const QDate &today)
{
    const auto cell = [model, row](int column) { return model->index(row, column).data(Qt::EditRole); };
    Data::BillPayment payment;
    const quint32 billId = cell(BillsAdminModel::Id).toUInt();
    // A row without a bill id gives an untouched payment, which payFromList recognises by its bill
    // id of 0.
    if (billId == 0)
        return payment;
    payment.setPaymentType(1);
    payment.setBillId(billId);
    payment.setBillType(0);
    payment.setPatientId(cell(BillsAdminModel::PatientId).toUInt());
    payment.setBillNo(cell(BillsAdminModel::BillNo).toString().toUtf8());
    // The list shows the clinic's name; the payment takes the bill's clinic id.
    QSqlQuery clinic;
    clinic.prepare(QStringLiteral("SELECT clinicId FROM bills WHERE id = ?"));
    clinic.addBindValue(billId);
    if (clinic.exec() && clinic.next())
        payment.setClinicId(quint16(clinic.value(0).toUInt()));
    payment.setDate(today);
    // What the patient is asked, VAT included and after the bill's discount, less what was paid.
    const qint64 asked = Money::toCents(cell(BillsAdminModel::PatientSum).toDouble());
    // Worked out in cents and turned back at the end: 120 asked and 50 paid give 12000 less 5000,
    // that is 7000 cents, so 70 is proposed.
    payment.setAmount(double(Data::billOwedCents(asked, Money::toCents(cell(BillsAdminModel::Paid).toDouble()))) / 100.0);
    payment.setParameter(QStringLiteral("cur"), cell(BillsAdminModel::Currency).toString());
    payment.setParameter(QStringLiteral("billSum"), Money::text(asked));
    return payment;
}

void BillAdminDialog::payFromList(BillsAdminView *view)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !view->model())
        return;
    const Data::BillPayment payment = paymentForRow(view->model(), current.row(), Socket::dateTime().date());
    if (payment.billId() == 0)
        return;
    PaymentDialog dialog(payment, this);
    // Only an accepted payment filters the sales lists again; a cancelled one leaves them as they
    // are.
    if (dialog.exec() == QDialog::Accepted)
        on_filterButton_2_clicked();
}

double BillAdminDialog::packageListTotal(QAbstractItemModel *model)
{
    if (!model)
        return 0;
    // Models such as Qt's SQL ones load their rows in portions, and rowCount() tells only of those
    // loaded. Without this loop the total of a long list would cover its first portion only.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    qint64 cents = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const double total = model->index(row, 6).data(Qt::EditRole).toDouble();
        const bool kroons = model->index(row, 8).data(Qt::EditRole).toString().compare(QLatin1String("EEK"), Qt::CaseInsensitive) == 0;
        const qint64 amount = kroons ? Money::fromKroons(total) : Money::toCents(total);
        // A 1 in column 9 makes the row count against the total: 100 and a marked 40 give 10000
        // less 4000 cents, so 60 is returned. Sums in kroons are converted before they are added.
        cents += model->index(row, 9).data(Qt::EditRole).toInt() == 1 ? -amount : amount;
    }
    return double(cents) / 100.0;
}

Data::Appoint BillAdminDialog::billAppointment(const Data::Bill &bill)
{
    Data::Appoint appointment;
    // The visit, its date and the patient come from the bill's first row. A bill without rows
    // gives an appointment with only the profile and type set.
    if (!bill.rows().isEmpty()) {
        const Data::BillRow first = bill.rows().first();
        appointment = Data::Appoint(first.visitID().toUInt(), bill.patient());
        appointment.setAppDate(first.visitDate());
    }
    appointment.setAppProfile(bill.appProfile());
    appointment.setAppType(quint8(bill.appType().toUInt()));
    return appointment;
}

void BillAdminDialog::showBill(const Data::Bill &bill)
{
    auto *editor = new BillDialog(billAppointment(bill), bill, false, false, this);
    editor->exec();
    // The bill is copied out before the editor is deleted, since the checks below still need it.
    const Data::Bill shown = editor->bill();
    delete editor;
    // Only a bill the editor changed or saved refilters, and only its own page.
    if (shown.action() == Data::BillNoAction)
        return;
    refreshView(shown.payor() == Data::Bill::HealthInsuranceFundPayor ? 0 : 1);
}

void BillAdminDialog::connectListOutputs()
{
    struct Output
    {
        BillsAdminView *view;
        QToolButton *print, *pdf, *csv;
        const char *title;
        bool fund;
    };
    const Output outputs[] = {
        {billsView, printHK1, saveHKPDF1, saveHKCSV1, "Tervisekassa kinnitamata %1 - %2", true},
        {billsView2, printHK2, saveHKPDF2, saveHKCSV2, "Tervisekassa edastamata %1 - %2", true},
        {billsView3, printHK3, saveHKPDF3, saveHKCSV3, "Tervisekassa edastatud %1 - %2", true},
        {billsView4, printHK4, saveHKPDF4, saveHKCSV4, "Tervisekassa vigased %1 - %2", true},
        {billsView5, printHK5, saveHKPDF5, saveHKCSV5, "Tervisekassa mahakantud %1 - %2", true},
        {billsView6, printHK6, saveHKPDF6, saveHKCSV6, "Kõik kinnitatud %1 - %2", true},
        {billsCashView, printCash1, savePDF1, saveCSV1, "Müügiarved kinnitamata %1 - %2", false},
        {billsCashView_2, printCash2, savePDF2, saveCSV2, "Müügiarved maksmata %1 - %2", false},
        {billsCashView_3, printCash3, savePDF3, saveCSV3, "Müügiarved tähtajaks maksmata %1 - %2", false},
        {billsCashView_4, printCash4, savePDF4, saveCSV4, "Müügiarved makstud %1 - %2", false},
        {billsCashView_5, printCash5, savePDF5, saveCSV5, "Müügiarved kõik kinnitatud %1 - %2", false},
    };
    for (const Output &output : outputs) {
        const QString title = QString::fromUtf8(output.title);
        const bool fund = output.fund;
        BillsAdminView *view = output.view;
        connect(output.print, &QToolButton::clicked, this, [this, view, title, fund] { printList(view, title, fund, false); });
        // The lambdas capture the title, view and flag by value, because the table of outputs is
        // gone by the time a button is clicked. The period is still open in the title and is
        // filled in by printList.
        connect(output.pdf, &QToolButton::clicked, this, [this, view, title, fund] { printList(view, title, fund, true); });
        // Each list offers a file name of its own: its title without the period.
        const QString fileName = ManagerReports::csvFileName(QStringLiteral("arved"), title.section(QStringLiteral(" %1"), 0, 0));
        connect(output.csv, &QToolButton::clicked, this, [this, view, fileName] {
            m_loadingOverlay->setTitle(QStringLiteral("Salvestamine..."));
            m_loadingOverlay->show();
            ManagerReports::saveCSV(view, fileName);
            m_loadingOverlay->hide();
        });
    }
}

void BillAdminDialog::printList(BillsAdminView *view, const QString &title, bool fund, bool pdf)
{
    // The period in the heading is read from the date fields at the moment of printing; the rows
    // are those the view holds.
    const QDateEdit *from = fund ? static_cast<QDateEdit *>(dateFrom) : dateFrom_2;
    const QDateEdit *to = fund ? static_cast<QDateEdit *>(dateTo) : dateTo_2;
    QVariantMap data;
    data.insert(QStringLiteral("title"), title.arg(from->date().toString(QStringLiteral("dd.MM.yyyy")),
                                                   to->date().toString(QStringLiteral("dd.MM.yyyy"))));
    data.insert(QStringLiteral("landscape"), QStringLiteral("true"));
    data.insert(QStringLiteral("total"), 11);
    // Printing the Fund's bills is recorded, even when the print is then cancelled; a PDF is not.
    if (fund && !pdf) {
        if (Socket *socket = Socket::instance()) {
            // Taken after the map is complete, so the log holds the same title, with its period,
            // that the print gets.
            const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(data)).toJson(QJsonDocument::Compact);
            const Data::LogDataRow row(0, QStringLiteral("Arved (Tervisekassa)"), 0, 16, json);
            socket->write(Data::Request(Data::LogDataClientActionType, Data::ChangeAction, QVariant::fromValue(row), QString()).toVariant());
        }
    }
    m_loadingOverlay->setTitle(QStringLiteral("Printimine..."));
    m_loadingOverlay->show();
    if (Print *printer = Print::instance())
        printer->printTable(view, data, pdf ? Print::PdfFile : Print::UserMode);
    m_loadingOverlay->hide();
}

ZUVELO_WIRED(Wiring::Connection, "BillAdminDialog", BillAdminDialog::unheardEntries())
