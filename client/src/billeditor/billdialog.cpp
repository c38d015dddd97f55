/*
 * Builds, fills and reuses the window in which a bill is made or shown, with one page each for
 * Fund, patient and goods bills. Work on a page goes through onPage(), which runs it at once on a
 * built page or queues it until buildPage() replays it in order. The constructor makes the widgets
 * and openBill() fills them from m_bill, the visit and the code tables, in an order where lists
 * come before the values chosen in them. A form built whole for a new bill is photographed, so
 * that reopen() can set it back and run openBill() again. Texts and style sheets for a window not
 * shown yet are held until it shows. The flags m_constructed and m_replaying tell the slots
 * whether a change comes from the opening or later.
 */
#include "client/src/billeditor/billdialog.h"
#include "client/src/billeditor/billsettings.h"

#include "client/src/bills/accessrights.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/companymodel.h"
#include "client/src/cache/lookupmemo.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/cache/workingtables.h"
#include "client/src/ehealth/visitfeelabel.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/kit/comboboxitemdelegate.h"
#include "client/src/kit/formedits.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/windowplacement.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientinsurance.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QMetaMethod>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTextEdit>

#include <algorithm>
#include <utility>

namespace {

// The new rules apply when the server's day is this one or later and the caller asks for them;
// 31.12.2019 still gives the old form whatever the caller says.
const QDate FirstNewRulesDay(2020, 1, 1);
const QString DateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

// Returns a reference to a value shared by the whole run, so setPatientWaitTimeout() can write
// through it. It is in milliseconds, 30 seconds unless changed, and limits the wait for the
// patient's data of a new bill.
int &patientWaitMs()
{
    static int ms = 30000;
    return ms;
}

// A switch for the whole run, read while an editor is constructed. Turning it on makes a stored
// bill build all its pages at once and does not touch editors already open.
bool &everyPageAtOpening()
{
    static bool all = false;
    return all;
}

void logFailure(const char *function, const QSqlQuery &query)
{
    qDebug() << __FILE__ << function << query.lastError().text();
}

// The rows of a code-table statement. While a run of bills keeps its lookups they are read once
// for the run: each bill's opening fills the same choice lists.
std::optional<QList<QVariantList>> codeRows(const char *function, const QString &sql, const QVariantList &binds = {})
{
    QString error;
    // A failed read gives no value, while a table without rows gives an empty list. Callers rely
    // on the difference: after a failure a choice list stays hidden or unfilled, and an empty
    // table still gets its blank first entry.
    const std::optional<QList<QVariantList>> rows = LookupMemo::rows(sql, binds, &error);
    if (!rows)
        qDebug() << __FILE__ << function << error;
    return rows;
}

// User id 0 means that nobody is recorded, and gives an empty name without a look-up.
QString userName(quint16 id)
{
    return id == 0 ? QString() : Model::doctor(id, true).displayName(false);
}

} // namespace

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares the resource's function
// where it is used, and inside a namespace that name would not be found by the linker.
static void initBillEditorResources()
{
    Q_INIT_RESOURCE(billeditor);
}

namespace {

// An icon read once for the whole run: reading and decoding a picture costs more than building
// the button it goes on, and the editor is opened again and again.
QHash<QString, QIcon> *readIcons = nullptr;

QIcon sharedIcon(const QString &file)
{
    if (!readIcons) {
        readIcons = new QHash<QString, QIcon>;
        // Pictures are let go with the application, not after it.
        qAddPostRoutine([] {
            // Clearing the pointer as well lets a later application object in the same process
            // start a new store, and register its release again, instead of using a deleted one.
            delete readIcons;
            readIcons = nullptr;
        });
    }
    // The file's path is the key, so buttons with the same picture share one icon. The copy
    // returned shares its data with the stored icon and costs no second decoding.
    auto found = readIcons->constFind(file);
    if (found == readIcons->constEnd())
        found = readIcons->insert(file, QIcon(file));
    return found.value();
}

} // namespace

void BillDialog::setIcons()
{
    const QString images = QStringLiteral(":/images/images/");
    const QList<QPair<QAbstractButton *, const char *>> buttons = {
        {ui.directiveButton, "tooth_form_48x48.png"}, {ui.deleteRow, "delete_16x16.png"},
        {ui.addRow, "add_16x16.png"}, {ui.btnHKAdmin, "hand_grab_24x24.png"},
        {ui.buttonAddCompany, "add_16x16.png"}, {ui.addRow2, "add_16x16.png"},
        {ui.deleteRow2, "delete_16x16.png"}, {ui.btnCashAdmin, "hand_grab_24x24.png"},
        {ui.buttonAddCompany_2, "add_16x16.png"}, {ui.addRow3, "add_16x16.png"},
        {ui.deleteRow3, "delete_16x16.png"}, {ui.btnGoodsAdmin, "hand_grab_24x24.png"},
        {ui.billEmail, "mail_32x32.png"}, {ui.billPDF, "floppy_disk_32x32.png"},
        {ui.billPrint, "printer_48x48.png"}, {ui.billCancel, "undo_48x48.png"},
        {ui.billDelete, "delete_48x48.png"}, {ui.billChange, "replace_48.png"},
        {ui.billSave, "check_48x48.png"}, {ui.billApprove, "contract_32x32.png"},
        {ui.billApproveAndSend, "piggy_bank_32x32.png"}, {ui.billApprovePay, "money2_edit_32x32.png"}};
    // The buttons of pages built so far that have none yet.
    for (const auto &button : buttons) {
        // Called again after each page is built. Buttons of pages still to come are null and
        // passed over, and those that have an icon keep it, so repeating the call does no harm to
        // what is set already.
        if (button.first && button.first->icon().isNull())
            button.first->setIcon(sharedIcon(images + QLatin1String(button.second)));
    }
}

// Turns an empty tab into a working page: widgets, slots, icons, then the work queued for it and,
// if the page was styled before it was built, its styling. The order matters, as the queued work
// uses the widgets and expects the named slots to be connected.
void BillDialog::buildPage(Page page)
{
    // Callers may ask for a page as often as they like; only the first call builds it, and setting
    // up the same form twice would double its widgets.
    if (m_built[page])
        return;
    // Marked before the set-up so that work replayed below which itself calls onPage() or
    // buildPage() for this page, as setRTASpeciality() does, runs directly instead of queueing
    // again.
    m_built[page] = true;
    QWidget *root = nullptr;
    switch (page) {
    case FundPage:
        root = ui.tab_tk;
        ui.Ui_billFundPage::setupUi(root);
        connect(ui.btnHKAdmin, &QToolButton::clicked, this, &BillDialog::btnAdmin);
        break;
    case PatientPage:
        root = ui.tab_bill;
        ui.Ui_billPatientPage::setupUi(root);
        connect(ui.btnCashAdmin, &QToolButton::clicked, this, &BillDialog::btnAdmin);
        break;
    case GoodsPage:
        root = ui.tab_products;
        ui.Ui_billGoodsPage::setupUi(root);
        connect(ui.btnGoodsAdmin, &QToolButton::clicked, this, &BillDialog::btnAdmin);
        // The window's keyboard order passes the page tabs between this page's row buttons and
        // its totals (the tabs, with their bar, go in before what followed the buttons). Ordered
        // after the tabs, a widget of a page would go after every page's widgets: the pages are
        // the tabs' own.
        QWidget::setTabOrder(ui.deleteRow3, ui.billTab);
        break;
    }
    // The widgets of this page did not exist when the constructor connected the window's own, so
    // their on_ slots are connected now, for this page's objects alone. Connecting the whole
    // window again would make earlier slots run twice.
    connectSlotsOf(root->findChildren<QObject *>());
    // While the constructor builds its first pages m_edits is still null; a page built later has
    // to be handed over here to be watched for changes.
    if (m_edits)
        m_edits->watch(root);
    setIcons();
    // What the opening did to the page's widgets, done now in the same order.
    const bool replaying = m_replaying;
    // While this is set, a profile or type chosen by replayed work neither picks its counterpart
    // nor reaches the row models, which were made during the opening. The earlier value is put
    // back rather than false, since one page can be built during the replay of another.
    m_replaying = true;
    // Each piece is taken from the queue before it runs, so none is left behind to be run a second
    // time. They go in the order the opening gave them, as later ones choose items in lists that
    // earlier ones filled.
    while (!m_pending[page].isEmpty())
        m_pending[page].takeFirst()();
    m_replaying = replaying;
    if (m_styledPages.contains(root))
        styleLineEdits(root);
}

// For code that uses widgets directly, without onPage(). Once the pages stand it costs three quick
// tests, so methods that may meet a stored bill call it first.
void BillDialog::buildAllPages()
{
    for (Page page : {FundPage, PatientPage, GoodsPage})
        buildPage(page);
}

// Work may run now or much later, so it should capture by value what it needs of the moment. What
// it reads from m_bill itself is the bill as it is when the page is built, not when the work was
// queued.
void BillDialog::onPage(Page page, const std::function<void()> &work)
{
    if (m_built[page])
        work();
    else
        m_pending[page] << work;
}

// Gives outside code the bare widgets. From then on showText() and showStyleSheet() write
// directly, because a text held back would be missing for someone reading the field.
Ui::billDialog &BillDialog::form()
{
    buildAllPages();
    // Whoever holds the form may read any field at any time.
    m_formHandedOut = true;
    putShownTexts();
    return ui;
}

namespace {

// Setting a text lays it out again even when the field holds it already. Setting it also puts the
// cursor at the end, forgets the undo steps and the modified mark and ends a composition, so a
// field keeps its text only when it is in that state already.
bool holdsText(const QLineEdit *field, const QString &text)
{
    return field->text() == text && !field->isModified() && !field->isUndoAvailable() && !field->isRedoAvailable()
           && field->cursorPosition() == text.size() && !field->hasSelectedText() && !field->hasFocus();
}

void putText(QLineEdit *field, const QString &text)
{
    if (!holdsText(field, text))
        field->setText(text);
}

void putStyleSheet(QWidget *widget, const QString &sheet)
{
    // Giving a widget a style sheet, even an equal one, restyles it and its children, so an equal
    // one is not given again.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// A slot "on_<name>_<signal>(...)" of the window, with each way of reading its name (the name may
// hold underscores of its own), first cut first.
struct AutoSlot
{
    // The slot's index in the window's whole meta-object, base classes included, as
    // QMetaObject::connect() expects it.
    int index;
    QList<QPair<QByteArray, QByteArray>> readings; // object name, signal signature
};

// A window's slots by name, read from its meta-object once a run: the editor connects them page
// by page, opening after opening.
const QVector<AutoSlot> &autoSlots(const QMetaObject *own)
{
    // Keyed by the meta-object, which exists once per class for the whole run, so the table stays
    // valid for later editors and a derived window gets a table of its own.
    static QHash<const QMetaObject *, QVector<AutoSlot>> known;
    auto found = known.find(own);
    if (found != known.end())
        return found.value();
    QVector<AutoSlot> table;
    for (int i = 0; i < own->methodCount(); ++i) {
        const QMetaMethod slot = own->method(i);
        // A slot with default arguments appears again in the meta-object in shorter, cloned forms.
        // Those are left out, or the same slot would be connected more than once.
        if (slot.methodType() != QMetaMethod::Slot || (slot.attributes() & QMetaMethod::Cloned))
            continue;
        const QByteArray signature = slot.methodSignature();
        if (!signature.startsWith("on_"))
            continue;
        AutoSlot autoSlot{i, {}};
        const int arguments = signature.indexOf('(');
        // Each underscore between the prefix and the argument list is tried as the border between
        // name and signal. "on_buttonAddCompany_2_clicked()" gives "buttonAddCompany" with
        // "2_clicked()", then "buttonAddCompany_2" with "clicked()". Underscores inside the
        // argument types lie behind the bracket and are not tried, and a cut at position 3 would
        // leave an empty name.
        for (int cut = signature.indexOf('_', 3); cut > 3 && cut < arguments; cut = signature.indexOf('_', cut + 1))
            autoSlot.readings.append({signature.mid(3, cut - 3), signature.mid(cut + 1)});
        table.append(autoSlot);
    }
    return known.insert(own, table).value();
}

} // namespace

// The fields whose text comes through showText(). A field filled that way belongs in this list:
// restoreForm() sets the listed ones back through showText() too, so that a text still held for
// the last bill is replaced and cannot turn up on the next one. Fields of pages not built are null
// and are taken out.
QList<QLineEdit *> BillDialog::shownOnlyFields() const
{
    QList<QLineEdit *> fields = {ui.serial, ui.number, ui.HK, ui.number_2, ui.number_3,
                                 ui.dateBegin_2, ui.dateEnd_2, ui.dateBegin_3, ui.dateEnd_3,
                                 ui.doctorCode, ui.doctorSpeciality, ui.doctorName,
                                 ui.doctorCode_2, ui.doctorSpeciality_2, ui.doctorName_2,
                                 ui.doctorCode_3, ui.doctorSpeciality_3, ui.doctorName_3,
                                 ui.patientFirst, ui.patientLast, ui.patientSS, ui.patientAddressCode, ui.patientAddress,
                                 ui.patientFirst_2, ui.patientLast_2, ui.patientSS_2, ui.patientAddressCode_2, ui.patientAddress_2,
                                 ui.patientFirst_3, ui.patientLast_3, ui.patientSS_3, ui.patientAddressCode_3, ui.patientAddress_3};
    fields.removeAll(nullptr);
    return fields;
}

void BillDialog::showText(QLineEdit *field, const QString &text)
{
    // The last text given counts; one the field holds already leaves nothing to do later.
    if (isVisible() || m_formHandedOut || holdsText(field, text)) {
        // The held text must go even when nothing is written. If the field shows "X", "A" is held
        // and "X" is given again, leaving "A" in the map would put the older text into the field
        // when the window shows.
        m_shownTexts.remove(field);
        putText(field, text);
        return;
    }
    m_shownTexts.insert(field, text);
}

void BillDialog::showStyleSheet(QWidget *widget, const QString &sheet)
{
    // Works as showText() does. Whoever reads a sheet to add to it must look in m_shownStyleSheets
    // first, because the widget itself may still carry the earlier one.
    if (isVisible() || m_formHandedOut || widget->styleSheet() == sheet) {
        m_shownStyleSheets.remove(widget);
        putStyleSheet(widget, sheet);
        return;
    }
    m_shownStyleSheets.insert(widget, sheet);
}

void BillDialog::putShownTexts()
{
    // The map is emptied before the texts are put, so the loop walks a list of its own that does
    // not change if setting a text leads back to showText().
    const QHash<QLineEdit *, QString> texts = std::exchange(m_shownTexts, {});
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        putText(it.key(), it.value());
    const QHash<QWidget *, QString> sheets = std::exchange(m_shownStyleSheets, {});
    for (auto it = sheets.constBegin(); it != sheets.constEnd(); ++it)
        putStyleSheet(it.key(), it.value());
}

void BillDialog::putDate(QDateEdit *field, const QDate &date)
{
    // As setDate, an invalid date changes nothing: the field keeps what it holds or is to hold.
    if (!date.isValid())
        return;
    // The opening has now decided this date, so reopen() must not put the as-built date over it
    // afterwards. This is done before the equality test below, as a date that is already right
    // counts as set too.
    m_unrestoredDates.remove(field);
    // Setting a date draws its text again even when the field holds that date; in a field never
    // shown the text cannot have been typed over.
    if (!m_everShown && field->date() == date)
        return;
    field->setDate(date);
}

// Pairs the window's on_ slots with the given objects by name. The constructor calls it before a
// page exists and buildPage() calls it for one page, so each widget is offered once and its slot
// is not connected twice.
void BillDialog::connectSlotsOf(const QList<QObject *> &objects)
{
    // As QMetaObject::connectSlotsByName does for a whole window, for the objects given: the
    // first object of a name is the one.
    QHash<QByteArray, QObject *> named;
    for (QObject *object : objects) {
        const QByteArray name = object->objectName().toLatin1();
        // Unnamed objects cannot be meant by a slot and are passed over; of two objects with one
        // name the first found is kept.
        if (!name.isEmpty() && !named.contains(name))
            named.insert(name, object);
    }
    const QMetaObject *own = metaObject();
    for (const AutoSlot &autoSlot : autoSlots(own)) {
        for (const auto &reading : autoSlot.readings) {
            QObject *object = named.value(reading.first);
            if (!object)
                continue;
            const QByteArray &signal = reading.second;
            const QMetaObject *theirs = object->metaObject();
            // The exact signature is tried first. Otherwise a signal with more arguments than the
            // slot takes will do: a slot on_x_toggled() has no signal toggled() to meet, and is
            // joined to toggled(bool).
            int index = theirs->indexOfSignal(signal.constData());
            if (index < 0) {
                // A signal of that name whose arguments begin with the slot's.
                const QMetaMethod slot = own->method(autoSlot.index);
                const QByteArray signalName = signal.left(signal.indexOf('('));
                for (int k = theirs->methodCount() - 1; k >= 0 && index < 0; --k) {
                    const QMetaMethod candidate = theirs->method(k);
                    if (candidate.methodType() == QMetaMethod::Signal && candidate.name() == signalName
                        && QMetaObject::checkConnectArgs(candidate, slot))
                        index = k;
                }
            }
            // One connection per slot is enough, so the remaining readings are dropped after the
            // first that works. A slot whose object is not among those given is passed over in
            // silence, as its page may be built later.
            if (index >= 0 && QMetaObject::connect(object, index, this, autoSlot.index))
                break;
        }
    }
}

// Maps the two status bytes of a card's answer to 0, 1, 2 or 3. The bytes 0x63 0xC2 form the word
// 0x63C2 and give 1; 0x63C0 and 0x6983 give 2; an answer shorter than two bytes and each unlisted
// word give 3.
int cardStatusCode(const QByteArray &status)
{
    if (status == QByteArray::fromHex("9000"))
        return 0;
    if (status.size() < 2)
        return 3;
    // The cast to an unsigned byte is needed where char is signed: 0xC2 would otherwise widen to a
    // negative number and spoil the high byte when the two are joined.
    const int word = (quint8(status.at(0)) << 8) | quint8(status.at(1));
    if (word == 0x63C0 || word == 0x6983)
        return 2;
    if (word == 0x63C1 || word == 0x63C2 || word == 0x63C3)
        return 1;
    return 3;
}

void BillDialog::setPatientWaitTimeout(int ms)
{
    patientWaitMs() = ms;
}

void BillDialog::setEveryPageAtOpening(bool all)
{
    everyPageAtOpening() = all;
}

// Holds the bill being edited together with the saved bills of each page and the stored ones, so
// that the editor makes them in one allocation.
struct BillDialog::Bills
{
    Data::Bill bill;
    Data::Bill savedHKBill;
    Data::Bill savedCashBill;
    Data::Bill savedGoodsBill;
    QList<Data::Bill> storedBills;
};

// Makes the window and then opens it on the bill. The bill members are initialised from the holder
// in m_bills, which therefore has to be declared before them in the class, as members are
// initialised in the order of their declaration. The run options are null for an editor opened by
// hand.
BillDialog::BillDialog(const Data::Appoint &appoint, const Data::Bill &bill, bool lockKind, bool useNewRTA,
                       QWidget *parent, const RunOptions *run)
    : PersistentDialog(parent), m_appoint(appoint), m_bills(std::make_unique<Bills>(Bills{bill, {}, {}, {}, {}})),
      m_bill(m_bills->bill), m_savedHKBill(m_bills->savedHKBill), m_savedCashBill(m_bills->savedCashBill),
      m_savedGoodsBill(m_bills->savedGoodsBill), m_storedBills(m_bills->storedBills)
{
    // A run over many bills can supply the patients' contract lists itself and mark the editor
    // unattended, which spares the guardian and insurance requests and the styling of a window no
    // one sees.
    if (run) {
        m_contractLists = run->contractLists;
        m_unattended = run->unattended;
    }
    // Both sets of resources are registered before the form is set up, as the form and the icons
    // take their pictures from them.
    initKitResources();
    initBillEditorResources();
    // Before the form: changing the flags of a window re-creates it, with every child polished
    // again.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    ui.Ui_billWindow::setupUi(this);
    connectSlotsOf(findChildren<QObject *>());
    const bool stored = m_bill.billId() != 0;
    const int kind = m_bill.type();
    // A stored bill shows only its own page: the other two, disabled, are built when something
    // needs their widgets.
    for (Page page : {FundPage, PatientPage, GoodsPage}) {
        // A new bill builds all three pages, since its defaults use widgets of each of them
        // directly. A stored bill builds only the page of its kind, unless its kind is outside the
        // known range or the switch for the whole run asks for all.
        if (!stored || kind == page || kind < 0 || kind > GoodsPage || everyPageAtOpening())
            buildPage(page);
    }
    setIcons();
    const QString images = QStringLiteral(":/images/images/");
    const QList<QPair<QWidget *, const char *>> tabIcons = {
        {ui.tab_tk, "piggy_bank_32x32.png"}, {ui.tab_bill, "money_32x32.png"}, {ui.tab_products, "product_green_32x32.png"}};
    for (const auto &page : tabIcons)
        ui.billTab->setTabIcon(ui.billTab->indexOf(page.first), sharedIcon(images + QLatin1String(page.second)));
    setSizeGripEnabled(true);
    ui.billTab->setCurrentWidget(ui.tab_tk);
    ui.billTab->installEventFilter(this);
    // Windows of other areas that are not there cannot be opened.
    const BillHooks &hooks = BillHooks::installed();
    // A hook that is not installed is an empty function, so its truth value tells whether the
    // button would have anything to open.
    const bool companies = bool(hooks.editCompanies);
    onPage(PatientPage, [this, companies] { ui.buttonAddCompany->setEnabled(companies); });
    onPage(GoodsPage, [this, companies] { ui.buttonAddCompany_2->setEnabled(companies); });
    onPage(FundPage, [this, referrals = bool(hooks.pickReferral)] { ui.directiveButton->setEnabled(referrals); });
    // The visit types that go with profile A66. The type and profile slots both use this list, so
    // that choosing one side leads to a matching other side.
    m_a66Types = QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("10"), QStringLiteral("33"),
                             QStringLiteral("34"), QStringLiteral("35")};
    m_savingOverlay = new LoadingOverlay(this);
    m_savingOverlay->setTitle(tr("Toimub arve salvestamine!"));
    m_savingOverlay->hide();
    // Taken before openBill() changes anything, as it has to hold the form as it was built. It is
    // skipped for a stored bill, and with no snapshot reopen() refuses, which is how a stored
    // bill's editor is kept from being reused.
    if (!stored && m_built[FundPage] && m_built[PatientPage] && m_built[GoodsPage])
        m_builtForm = std::make_unique<FormState>(snapshotForm());
    // Made after the snapshot and the first pages; buildPage() hands over the pages that come
    // later.
    m_edits = new FormEdits(this);
    openBill(lockKind, useNewRTA);
}

// Uses this editor again for another new bill. A false return means that nothing was changed and
// the caller has to make a new editor. On success the form is set back, the state of the last bill
// is cleared and openBill() runs with the options of the last opening.
bool BillDialog::reopen(const Data::Appoint &appoint, const Data::Bill &bill)
{
    // Only a form built whole for a new bill, and never shown, can be set back to how it was built.
    if (!m_builtForm || bill.billId() != 0 || isVisible())
        return false;
    // A patient or goods bill, or one of a firm without the Fund, opens on a page of its kind
    // whatever page showed: going back to the first page only to leave it costs each page's
    // layout twice.
    const bool choosesPage = bill.payor() != Data::Bill::HealthInsuranceFundPayor || bill.type() == Data::Bill::GoodsBill
                             || !BillSettings::flag("Company/HK", true);
    // Comes before m_bill is replaced and before the opening: dates and lists that the opening
    // will probably set are only noted here and are settled after it.
    restoreForm(*m_builtForm, choosesPage);
    m_appoint = appoint;
    m_bill = bill;
    // The rows of the bill before go with it now: the opening's choices (profile, visit type)
    // would work them out again and show their total on the new bill.
    for (BillsRowView *view : {ui.billView, ui.billView_2, ui.billView_3}) {
        if (BillsRowModel *rows = view->rowModel())
            rows->reset(m_appoint, Socket::clinic().id(), {});
    }
    m_fundIssuer = Data::Clinic();
    m_patientIssuer = Data::Clinic();
    for (SaveAttempts &attempts : m_pageSaves)
        attempts.settle();
    // From here on the members that carry something of the last bill are put back to their
    // starting values. A new member that an opening or a save fills needs its line here, or it
    // would leak from one bill into the next.
    m_hkSaved = m_cashSaved = m_goodsSaved = false;
    m_savedHKBill = m_savedCashBill = m_savedGoodsBill = Data::Bill();
    m_payAfterApprove = false;
    m_approved = false;
    m_storedBills.clear();
    m_injured = Data::Injured();
    m_raviLimit = m_protLimit = -1.0;
    m_raviType.clear();
    m_appDateAsCloseDate = false;
    m_newRTA = false;
    m_constructed = false;
    m_approveAndSend = false;
    m_regions.clear();
    // This object is the context of the requests sent during the last opening. Deleting it drops
    // answers still on their way and the insurance query it owns, so the last patient's guardians
    // or insurance cannot appear on the next bill. openBill() makes a new one when it finds null.
    delete m_opening;
    m_opening = nullptr;
    m_injuredWhileOpening.reset();
    m_guardiansIn = m_contractsIn = false;
    // The models the opening does not set over the new rows go, with the rows of the bill before.
    QList<QAbstractItemModel *> oldModels;
    // Noted before the opening because makeRowModels() may give the views new models. After it,
    // those no longer set on a view are deleted, while a model kept and refilled is still in use
    // and stays.
    for (BillsRowView *view : {ui.billView, ui.billView_2, ui.billView_3}) {
        if (view->model())
            oldModels << view->model();
    }
    openBill(m_reopenLockKind, m_reopenNewRTA);
    // The dates this opening did not set hold what a new editor's hold.
    for (auto it = m_unrestoredDates.constBegin(); it != m_unrestoredDates.constEnd(); ++it) {
        const QSignalBlocker quiet(it.key());
        it.key()->setDate(it.value());
    }
    m_unrestoredDates.clear();
    // The lists this opening did not fill again hold what a new editor's hold.
    for (auto left = m_leftChoices.constBegin(); left != m_leftChoices.constEnd(); ++left) {
        const QSignalBlocker quiet(left.key());
        dropChoices(left.key(), left.value());
    }
    m_leftChoices.clear();
    // An opening that ended early did not get to choose.
    if (choosesPage && !m_constructed)
        ui.billTab->setCurrentIndex(m_builtForm->page);
    for (QAbstractItemModel *model : oldModels) {
        if (model != ui.billView->model() && model != ui.billView_2->model() && model != ui.billView_3->model())
            delete model;
    }
    return true;
}

namespace {

// A widget that has not been shown yet carries the Hidden flag as well. Only together with
// ExplicitShowHide does it mean that someone hid it by a call, which is the state worth restoring.
bool explicitlyHidden(const QWidget *widget)
{
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden);
}

// A date field or an editable choice list has a line edit inside it. Its text follows the owner,
// so it is not to be kept or restored for itself.
bool ownedEdit(const QWidget *widget)
{
    const QObject *owner = widget->parent();
    return qobject_cast<const QLineEdit *>(widget)
           && (qobject_cast<const QAbstractSpinBox *>(owner) || qobject_cast<const QComboBox *>(owner));
}

} // namespace

// Records for each widget what an opening can change, as a list that restoreForm() walks. Kinds
// are tested from the special to the general: an owned or shown-only edit is also a line edit, so
// those two tests must come first.
BillDialog::FormState BillDialog::snapshotForm() const
{
    FormState state;
    QSet<QWidget *> shownOnly;
    for (QLineEdit *field : shownOnlyFields())
        shownOnly.insert(field);
    for (QWidget *widget : findChildren<QWidget *>()) {
        state.widgets.append(FormState::Widget());
        FormState::Widget &kept = state.widgets.last();
        kept.widget = widget;
        kept.hidden = explicitlyHidden(widget);
        // The pages show as their tabs go and a scroll area's bars as its content needs.
        kept.shownByQt = widget->objectName().startsWith(QLatin1String("qt_")) || widget->parentWidget() == ui.tab_tk->parentWidget();
        // ForceDisabled is set only on a widget that was itself disabled. isEnabled() would also
        // be false below a disabled parent, and restoring that would disable each child for good.
        kept.disabled = widget->testAttribute(Qt::WA_ForceDisabled);
        using Kind = FormState::Widget::Kind;
        if (ownedEdit(widget)) {
            // Drawn and set by its date field or choice list.
            kept.kind = Kind::OwnedEdit;
        } else if (shownOnly.contains(widget)) {
            auto *edit = static_cast<QLineEdit *>(widget);
            kept.kind = Kind::ShownText;
            kept.text = edit->text();
            kept.readOnly = edit->isReadOnly();
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            kept.kind = Kind::LineEdit;
            kept.text = edit->text();
            kept.readOnly = edit->isReadOnly();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // Radio buttons are told apart from other buttons because an exclusive one cannot
            // simply be unchecked when the form is set back.
            kept.kind = qobject_cast<QRadioButton *>(widget) ? Kind::Radio : Kind::Button;
            kept.checked = button->isChecked();
            kept.text = button->text();
        } else if (auto *date = qobject_cast<QDateEdit *>(widget)) {
            kept.kind = Kind::Date;
            kept.date = date->date();
            kept.readOnly = date->isReadOnly();
        } else if (auto *box = qobject_cast<QComboBox *>(widget)) {
            kept.kind = Kind::Choice;
            kept.count = box->count();
            kept.index = box->currentIndex();
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            kept.kind = Kind::Label;
            kept.text = label->text();
            kept.styleSheet = label->styleSheet();
        } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
            kept.kind = Kind::Text;
            kept.text = text->toPlainText();
        } else if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            kept.kind = Kind::Tabs;
            kept.index = tabs->currentIndex();
        }
    }
    state.title = windowTitle();
    state.page = ui.billTab->currentIndex();
    // The titles are kept by page widget and not by position, as an opening may take the Fund or
    // goods tab out and shift the others.
    for (int page = 0; page < ui.billTab->count(); ++page)
        state.pageTitles.append({ui.billTab->widget(page), ui.billTab->tabText(page)});
    return state;
}

// Brings the form back to the snapshot. Three kinds of value are only prepared here: dates go to
// m_unrestoredDates, filled lists to m_leftChoices and shown-only texts to showText(), because the
// opening that follows usually sets them anyway. With keepPage the current tab stays.
void BillDialog::restoreForm(const FormState &state, bool keepPage)
{
    // Only what the last bill changed is set back: setting a text or a date lays the field out
    // again even when it holds that already, and most of the form never changes. A widget's
    // signals are held back only while something of it is set: the form has hundreds.
    using Kind = FormState::Widget::Kind;
    for (const FormState::Widget &kept : state.widgets) {
        QWidget *widget = kept.widget;
        if (!widget)
            continue;
        // The blocker lives for one turn of the loop, so a widget's signals are on again before
        // the next widget is handled. It is made only by hush(), at the first real change.
        std::optional<QSignalBlocker> quiet;
        const auto hush = [&quiet, widget] {
            if (!quiet)
                quiet.emplace(widget);
        };
        switch (kept.kind) {
        case Kind::Other:
        case Kind::OwnedEdit:
            break;
        case Kind::LineEdit: {
            auto *edit = static_cast<QLineEdit *>(widget);
            if (!holdsText(edit, kept.text)) {
                hush();
                edit->setText(kept.text);
            }
            if (edit->isReadOnly() != kept.readOnly) {
                hush();
                edit->setReadOnly(kept.readOnly);
            }
            break;
        }
        case Kind::ShownText: {
            // Most are given the next bill's text by the opening: only the last one counts.
            auto *edit = static_cast<QLineEdit *>(widget);
            // This goes through showText() without comparing first, since a text still held from
            // the last bill may be waiting even where the field itself looks right.
            hush();
            showText(edit, kept.text);
            edit->setReadOnly(kept.readOnly);
            break;
        }
        case Kind::Radio: {
            auto *radio = static_cast<QRadioButton *>(widget);
            if (radio->isChecked() != kept.checked) {
                hush();
                // An auto-exclusive button ignores being unchecked when it is the checked one of
                // its group. The exclusiveness is taken off for the moment and then put back as it
                // was.
                const bool exclusive = radio->autoExclusive();
                radio->setAutoExclusive(false);
                radio->setChecked(kept.checked);
                radio->setAutoExclusive(exclusive);
            }
            if (radio->text() != kept.text) {
                hush();
                radio->setText(kept.text);
            }
            break;
        }
        case Kind::Button: {
            auto *button = static_cast<QAbstractButton *>(widget);
            hush();
            button->setChecked(kept.checked);
            if (button->text() != kept.text)
                button->setText(kept.text);
            break;
        }
        case Kind::Date: {
            // Set back after the opening, unless it sets the date itself (as it sets most).
            auto *date = static_cast<QDateEdit *>(widget);
            // Only a date that differs is noted. If the opening sets it through putDate() the note
            // is dropped; otherwise reopen() sets it back.
            if (date->date() != kept.date)
                m_unrestoredDates.insert(date, kept.date);
            // Made read-only or writable again only when it changed: each time tells the field
            // and lays it out.
            if (date->isReadOnly() != kept.readOnly) {
                hush();
                date->setReadOnly(kept.readOnly);
            }
            break;
        }
        case Kind::Choice: {
            auto *box = static_cast<QComboBox *>(widget);
            // What the opening filled in goes; what the form holds stays. A list the opening
            // fills is left for it: it keeps the same items rather than adding them again.
            // A list over a model of its own (contracts, companies) is filled by that model.
            if (qobject_cast<QStandardItemModel *>(box->model()) && box->count() > kept.count) {
                // Lists filled through setChoices() keep their items, with the count from which
                // they were added, so that an equal list need not be built again. Other lists lose
                // the added items at once.
                if (m_choiceLists.contains(box)) {
                    m_leftChoices.insert(box, kept.count);
                } else {
                    hush();
                    dropChoices(box, kept.count);
                }
            }
            // A choice that holds its item and shows its text already is left as it is.
            const QLineEdit *typed = box->lineEdit();
            // The typed text is compared as well, because an editable list can stand on the right
            // index while its line shows something the user or the code wrote over it.
            if (box->currentIndex() != kept.index || (typed && typed->text() != box->itemText(kept.index))) {
                hush();
                box->setCurrentIndex(kept.index);
            }
            break;
        }
        case Kind::Label: {
            auto *label = static_cast<QLabel *>(widget);
            if (label->text() != kept.text)
                label->setText(kept.text);
            // The insured status of the bill before may have turned it red.
            if (label->styleSheet() != kept.styleSheet || m_shownStyleSheets.contains(label))
                showStyleSheet(label, kept.styleSheet);
            break;
        }
        case Kind::Text: {
            auto *text = static_cast<QTextEdit *>(widget);
            if (text->toPlainText() != kept.text) {
                hush();
                text->setPlainText(kept.text);
            }
            break;
        }
        case Kind::Tabs:
            if (!(keepPage && widget == ui.billTab)) {
                hush();
                static_cast<QTabWidget *>(widget)->setCurrentIndex(kept.index);
            }
            break;
        }
        // Only what the opening changed: a child shown or hidden by hand stays so once the window shows.
        if (widget->testAttribute(Qt::WA_ForceDisabled) != kept.disabled) {
            hush();
            widget->setEnabled(!kept.disabled);
        }
        // Scroll area parts and tab pages are left to Qt, which shows and hides them itself;
        // setting them by hand would fix them in one state.
        if (!kept.shownByQt && explicitlyHidden(widget) != kept.hidden) {
            hush();
            widget->setHidden(kept.hidden);
        }
    }
    setWindowTitle(state.title);
    for (const auto &page : state.pageTitles) {
        const int index = ui.billTab->indexOf(page.first);
        if (index >= 0 && ui.billTab->tabText(index) != page.second)
            ui.billTab->setTabText(index, page.second);
    }
}

// Fills a list, or leaves it alone if it still holds the same items from the last bill.
// Registering the list in m_choiceLists is what makes restoreForm() keep its items for this
// comparison, so a list filled in another way does not get the benefit.
void BillDialog::setChoices(QComboBox *box, const Choices &items)
{
    m_choiceLists.insert(box);
    const auto left = m_leftChoices.constFind(box);
    if (left != m_leftChoices.constEnd()) {
        const int from = left.value();
        m_leftChoices.erase(left);
        // Only the items from the as-built count on are compared, text and data both. With a list
        // built empty and five items left over, from is 0 and all five must match the new five in
        // order.
        bool same = box->count() - from == items.size();
        for (int i = 0; same && i < items.size(); ++i)
            same = box->itemText(from + i) == items.at(i).first && box->itemData(from + i) == items.at(i).second;
        if (same) {
            // As the first item put into an empty list makes itself the current one.
            if (from == 0 && !items.isEmpty() && box->currentIndex() < 0)
                box->setCurrentIndex(0);
            return;
        }
        // One difference is enough to drop all the added items and append the new ones, rather
        // than repair the list item by item, which would lay it out at each step.
        dropChoices(box, from);
    }
    appendChoices(box, items);
}

void BillDialog::appendChoices(QComboBox *box, const Choices &items)
{
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    // The quick way writes into the list's own model, so it applies only to a standard model shown
    // from its first column and its root. Any other list gets its items through addItem().
    if (!model || box->modelColumn() != 0 || box->rootModelIndex().isValid()) {
        for (const auto &item : items)
            box->addItem(item.first, item.second);
        return;
    }
    // Each item added alone lays the list out again.
    QList<QStandardItem *> rows;
    rows.reserve(items.size());
    for (const auto &item : items) {
        auto *row = new QStandardItem(item.first);
        // Data that is not valid is not set, so reading it back gives an invalid value, just as
        // setChoices() expects when it compares with an entry that has none.
        if (item.second.isValid())
            row->setData(item.second, Qt::UserRole);
        rows << row;
    }
    // The rows are handed over in one call, so the list hears of one insertion. The model owns the
    // items from then on.
    model->invisibleRootItem()->appendRows(rows);
}

// Keeps the first items up to the given count and removes the rest in one step. A list that is
// already that short is left alone.
void BillDialog::dropChoices(QComboBox *box, int from)
{
    if (box->count() > from)
        box->model()->removeRows(from, box->count() - from, box->rootModelIndex());
}

// Fills the form for m_bill, once from the constructor and again at each reopening, so what it
// connects must bear being connected twice. The steps depend on each other: the rules flag comes
// first, then the lists, the patient, the values chosen in the lists, the rows, and last the
// locking of what may not be edited. A new bill whose patient cannot be loaded stops halfway, with
// m_constructed still false.
void BillDialog::openBill(bool lockKind, bool useNewRTA)
{
    const bool stored = m_bill.billId() != 0;
    const int kind = m_bill.type();
    // Remembered because reopen() gets no such options from its caller and repeats these.
    m_reopenLockKind = lockKind;
    m_reopenNewRTA = useNewRTA;
    // The context for the answers of this opening. Answers are tied to it and not to the window,
    // as the window may already show another bill when they come.
    if (!m_opening)
        m_opening = new QObject(this);
    if (Socket *link = Socket::instance()) {
        const Data::LogDataRow row(quint32(m_appoint.appPat().id()), QStringLiteral("Raviteenuste arve"), 0, 14, QByteArray());
        link->write(Data::Request(Data::LogDataClientActionType, Data::ChangeAction, QVariant::fromValue(row), QString()).toVariant());
    }
    // Set before the patient and the lists, since the country code, the defaults and the
    // speciality depend on it. A stored bill decides anew in showStoredHeader() by its own
    // parameter, so an old bill keeps the rules it was made under.
    m_newRTA = Socket::dateTime().date() >= FirstNewRulesDay && useNewRTA;

    onPage(FundPage, [this] { ui.groupDoctorNew->setVisible(false); });
    onPage(PatientPage, [this] {
        // The guardian box stays hidden until setGuardians() has someone to offer, and the new
        // doctor group until setupDoctorSelection() swaps it in.
        ui.billGuardianBox->setVisible(false);
        ui.groupDoctorNew_2->setVisible(false);
    });
    onPage(GoodsPage, [this] {
        ui.billGuardianBox_2->setVisible(false);
        ui.groupDoctorNew_3->setVisible(false);
    });

    if (Socket *link = Socket::instance(); link && !m_unattended) {
        Data::Request guardians(Data::PatientGuardianType);
        // The visit's patient is preferred; a bill opened without one, such as a stored bill,
        // falls back to the patient inside the bill.
        const quint32 patientId = m_appoint.appPat().id() != 0 ? m_appoint.appPat().id() : m_bill.patient().id();
        guardians.setParameter(QStringLiteral("id"), patientId);
        link->send(guardians, QString(), 0).then(m_opening, [this](const Data::Response &answer) { setGuardians(answer); });
    }

    fillDiscountReasons();
    onPage(PatientPage, [this] {
        // The unique connection keeps a reopening from making the slot run twice for one change.
        // The call after it brings the page into line with the present choice, which may have been
        // made before the slot was connected.
        connect(ui.discountCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &BillDialog::discountChanged,
                Qt::UniqueConnection);
        discountChanged(ui.discountCombo->currentIndex());
    });
    onPage(GoodsPage, [this] {
        connect(ui.discountCombo_2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &BillDialog::discountChanged2,
                Qt::UniqueConnection);
        discountChanged2(ui.discountCombo_2->currentIndex());
    });
    fillMobileRegions();
    fillVisitTypes();
    setProfile(m_appoint.appDoc() != 0 ? m_appoint.appDoc() : uint(m_bill.doctor().id()));
    onPage(FundPage, [this] {
        fillTableList(ui.reason, QStringLiteral("SELECT * FROM billEndReason"));
        fillTableList(ui.referredByType, QStringLiteral("SELECT * FROM referredTypes"));
        // One blank entry and the numbers 0 to 32, 34 entries in all. The blank one is there so
        // that "no value" can be told from 0.
        Choices marks{{QString(), QVariant()}};
        for (int dmf = 0; dmf <= 32; ++dmf)
            marks.append({QString::number(dmf), QVariant()});
        setChoices(ui.diagVal1, marks);
    });

    const bool discountText = BillSettings::flag("Bills/discountText");
    const bool hideDiscount = BillSettings::flag("Bills/hideBillDiscount");
    onPage(PatientPage, [this, discountText, hideDiscount] {
        ui.widgetDiscountText->setVisible(discountText);
        ui.patientDiscount->setVisible(!hideDiscount);
        ui.label_32->setVisible(!hideDiscount);
    });
    onPage(GoodsPage, [this, discountText, hideDiscount] {
        ui.widgetDiscountText2->setVisible(discountText);
        ui.patientDiscount_2->setVisible(!hideDiscount);
        ui.label_47->setVisible(!hideDiscount);
    });

    m_appDateAsCloseDate = BillSettings::flag("Bills/appDateAsCloseDate");
    onPage(PatientPage, [this] { ui.contractBox->setVisible(false); });

    if (stored) {
        // Either branch ends with the bill's header data in place. Only the one for a new bill can
        // fail, and then the window is styled and left as it is, since the later steps would work
        // without a patient.
        showStoredHeader();
    } else if (!applyNewBillDefaults()) {
        styleShownPages();
        return;
    }

    const qint32 level = Socket::user().level();
    onPage(FundPage, [this, stored, level] { ui.btnHKAdmin->setVisible(stored && (level & (Data::User::AdministratorLevel | Data::User::ManagerLevel | Data::User::DoctorLevel))); });
    onPage(PatientPage, [this, stored, level] { ui.btnCashAdmin->setVisible(stored && (level & (Data::User::AdministratorLevel | Data::User::ManagerLevel))); });
    onPage(GoodsPage, [this, stored, level] { ui.btnGoodsAdmin->setVisible(stored && (level & (Data::User::AdministratorLevel | Data::User::ManagerLevel))); });

    // Blank codes get their defaults before showBillFields() looks them up in the lists. The
    // default for who referred the patient differs because the list under the new rules has codes
    // of its own: "2" there, "T0002" before.
    if (m_bill.referredTo().isEmpty())
        m_bill.setReferredTo("14");
    if (m_bill.referredByType().isEmpty())
        m_bill.setReferredByType(m_newRTA ? "2" : "T0002");

    const bool fundFirm = BillSettings::flag("Company/HK", true);
    if (m_bill.payor() != Data::Bill::HealthInsuranceFundPayor || !fundFirm)
        ui.billTab->setCurrentWidget(ui.tab_bill);

    // Has to run before showStoredComment(), which searches the comment among the presets and
    // writes to the free field when the list is empty.
    loadCommentPresets();

    QWidget *pages[3] = {ui.tab_tk, ui.tab_bill, ui.tab_products};
    // The kind cannot be changed for a stored bill or when the caller fixed it, so the tabs of the
    // other kinds are disabled but stay in sight.
    if (stored || lockKind) {
        for (int page = 0; page < 3; ++page) {
            if (page != kind)
                setPageEnabled(pages[page], false);
        }
    }
    if (stored) {
        if (kind == FundPage) {
            ui.billPrint->setEnabled(true);
            ui.billPDF->setEnabled(true);
        } else if (kind == PatientPage) {
            ui.billEmail->setEnabled(true);
        }
        showStoredComment();
        if (kind != FundPage)
            ui.billApproveAndSend->setVisible(false);
    } else if (lockKind && (kind == PatientPage || kind == GoodsPage)) {
        ui.billApproveAndSend->setVisible(false);
    }

    if (fundFirm) {
        setUpFundPage();
    } else {
        // Removing a tab does not delete its page, so the widgets stay valid for the code that
        // fills them. Later look-ups of the tab give -1, which setPageEnabled() passes over.
        ui.billTab->removeTab(ui.billTab->indexOf(ui.tab_tk));
        onPage(PatientPage, [this] {
            ui.label_HKPaid->setVisible(false);
            ui.billTotal_HKPaid->setVisible(false);
        });
        ui.billApproveAndSend->setVisible(false);
        m_newRTA = false;
    }
    if (BillSettings::flag("Bills/hideGoods"))
        ui.billTab->removeTab(ui.billTab->indexOf(ui.tab_products));

    showBillFields();
    if (kind == GoodsPage)
        ui.billTab->setCurrentWidget(ui.tab_products);

    if (stored) {
        // A new bill had its patient loaded through setPatient() in applyNewBillDefaults(); a
        // stored one gets the texts, contracts and payer lists here.
        loadPatient();
        // Where a stored Fund bill under the new rules keeps the value dv1 for the whole bill, it
        // is copied to rows 52400 and 52402 that have no DMF of their own. A row with its own
        // value keeps it, and other services are not touched.
        if (kind == FundPage && !billParameter(QStringLiteral("dv1")).isEmpty()
            && m_bill.parameters().contains(QStringLiteral("newRTA"))) {
            Data::BillRowList rows = m_bill.rows();
            for (Data::BillRow &row : rows) {
                Data::StringMap parameters = row.parameters();
                if ((row.serviceCode() == "52400" || row.serviceCode() == "52402")
                    && parameters.value(QStringLiteral("DMF")).isEmpty()) {
                    parameters.insert(QStringLiteral("DMF"), billParameter(QStringLiteral("dv1")));
                    row.setParameters(parameters);
                }
            }
            m_bill.setRows(rows);
        }
    }

    // Comes after the rows of m_bill have been completed above, as the models take their copy of
    // them here.
    makeRowModels();

    if (m_bill.payor() == Data::Bill::HealthInsuranceFundPayor
        && (m_bill.appType() == "31" || m_bill.appType() == "33"))
        ui.billApprove->setText(tr("Salvesta ja\nedasta arve"));

    if (stored) {
        // A stored bill opens for reading, with its buttons set by status and rights. The steps
        // further down only switch more off, so they must stay behind this call.
        setReadOnly();
    } else {
        applyProfileRule();
        for (BillsRowView *view : {ui.billView, ui.billView_2, ui.billView_3})
            view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        if (BillSettings::flag("Bills/ssRequired") && billParameter(QStringLiteral("manualAdd")) != QLatin1String("true")) {
            const QByteArray code = m_appoint.appPat().patientCode();
            // A code beginning with "!" counts as missing, like an empty one. The bill can still
            // be looked at, but the buttons that would save, print or approve it are switched off.
            if (code.isEmpty() || code.startsWith('!')) {
                Notifier::warning(this, tr("Arve koostamine"), tr("Arvet ei saa koostada - patsiendil puudub isikukood!"));
                for (QWidget *button : {ui.billSave, ui.billPrint, ui.billPDF, ui.billApprove, ui.billApprovePay})
                    button->setEnabled(false);
            }
        }
    }

    if (BillSettings::flag("Bills/hideApprovePay"))
        ui.billApprovePay->setVisible(false);
    // A deleted bill stays readable, but each way of changing it is closed, the corrections menus
    // included. This follows setReadOnly(), which would otherwise enable changing and deleting
    // again by the user's rights.
    if (m_bill.deletedBy() != 0) {
        for (QToolButton *button : {ui.billApprovePay, ui.billApproveAndSend, ui.billApprove, ui.billSave, ui.billChange,
                                    ui.billDelete})
            button->setEnabled(false);
        onPage(FundPage, [this] { ui.btnHKAdmin->setEnabled(false); });
        onPage(PatientPage, [this] { ui.btnCashAdmin->setEnabled(false); });
        onPage(GoodsPage, [this] { ui.btnGoodsAdmin->setEnabled(false); });
    }
    const bool eInvoice = !billParameter(QStringLiteral("einvoiceid")).isEmpty();
    onPage(PatientPage, [this, eInvoice, kind] { ui.labelEInvoice->setVisible(eInvoice && kind == PatientPage); });
    onPage(GoodsPage, [this, eInvoice, kind] { ui.labelEInvoiceGoods->setVisible(eInvoice && kind == GoodsPage); });

    setUpFundRules();

    // In a closed billing period the bill can no longer be changed, deleted or passed on: for a
    // Fund bill the last means sending, for the others paying.
    if (AccessRights::instance()->isBillingLocked(m_bill.billClosed())) {
        ui.billChange->setEnabled(false);
        ui.billDelete->setEnabled(false);
        if (m_bill.payor() != Data::Bill::HealthInsuranceFundPayor)
            ui.billApprovePay->setEnabled(false);
        else
            ui.billApproveAndSend->setEnabled(false);
    }
    // The list boxes with diagDiff in their names are meant for a specialist's bill, so for
    // another doctor they are hidden wherever they stand in the diagnosis box.
    if (!m_bill.doctor().isSpecialist()) {
        onPage(FundPage, [this] {
            for (QComboBox *box : ui.diagnoseBox->findChildren<QComboBox *>()) {
                if (box->objectName().contains(QLatin1String("diagDiff")))
                    box->setVisible(false);
            }
        });
    }
    updateActionButtons();
    styleShownPages();
    // From here on the slots for profile and type adjust each other, and an insurance answer is
    // shown at once. One that came during the opening was kept and is handed over now; the
    // exchange empties the store first, so it is used once.
    m_constructed = true;
    if (m_injuredWhileOpening)
        setInjuredStatus(*std::exchange(m_injuredWhileOpening, std::nullopt));
}

Data::Bill BillDialog::bill() const
{
    return m_bill;
}

QList<Data::Bill> BillDialog::storedBills() const
{
    return m_storedBills;
}

QString BillDialog::billParameter(const QString &key) const
{
    return m_bill.parameter(key);
}

BillDialog::~BillDialog()
{
    // The row models are the window's children and go only once it has stopped being an editor:
    // their last signals must not reach it then.
    for (BillsRowModel *rows : findChildren<BillsRowModel *>())
        disconnect(rows, nullptr, this, nullptr);
}

// ---- opening ----

void BillDialog::styleLineEdits(QWidget *root)
{
    // The form's style sheet styles only line edits, so it is given to them alone: on the window
    // it would put all its hundreds of widgets under the style sheet's slower style (and make
    // every choice list build its pop-up when restyled). The edits inside date fields and choice
    // lists are drawn as part of their owner, which no rule names.
    // Its one rule is for read-only edits, so an editable edit, which looks the same without it,
    // is not put under it: every edit under a sheet gets a style of its own, built and polished
    // for it. A sheet's rules are read for an edit when it is polished, and kept: an edit switched
    // to or from read-only after that keeps the look it had, with the sheet or without.
    const QString sheet = property("lineEditStyleSheet").toString();
    // Run after the read-only state of the page's fields has been set by the form, because it is
    // that state that decides which edits get the sheet.
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        QObject *owner = edit->parent();
        if (edit->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(owner) && !qobject_cast<QComboBox *>(owner))
            edit->setStyleSheet(sheet);
    }
}

void BillDialog::styleShownPage()
{
    // Styling a line edit costs as much as building it, so a page's edits are styled when the
    // page is first shown rather than all three pages' with the form.
    QWidget *page = ui.billTab->currentWidget();
    // A page shown is a page built, whatever page the opening ended on.
    if (page == ui.tab_tk)
        buildPage(FundPage);
    else if (page == ui.tab_bill)
        buildPage(PatientPage);
    else if (page == ui.tab_products)
        buildPage(GoodsPage);
    // Each page is styled once. buildPage() also reads this set, and styles a page's edits itself
    // if the page was recorded before it was built.
    if (!page || m_styledPages.contains(page))
        return;
    // Styling is for the eye: an editor no one sees is styled if it ever shows.
    if (m_unattended && !isVisible())
        return;
    m_styledPages.insert(page);
    styleLineEdits(page);
}

void BillDialog::styleShownPages()
{
    // Only the page the editor opens on, not each page it passed while deciding.
    styleShownPage();
    // Later page changes style the pages as the user reaches them. The unique connection matters
    // for an editor that is opened again and again.
    connect(ui.billTab, &QTabWidget::currentChanged, this, &BillDialog::styleShownPage, Qt::UniqueConnection);
}

// Fills what the caller left blank in a new bill, so a value already in m_bill, as in a copy or a
// credit note, is mostly kept. Returns false only when the patient's data cannot be had, after
// telling the user. It uses widgets of all pages directly, which holds because a new bill has them
// built.
bool BillDialog::applyNewBillDefaults()
{
    for (QWidget *hidden : {static_cast<QWidget *>(ui.dateEnd), static_cast<QWidget *>(ui.dateEndText),
                            static_cast<QWidget *>(ui.frameChanges), static_cast<QWidget *>(ui.frameChanges_2),
                            static_cast<QWidget *>(ui.frameChanges_3)})
        hidden->setVisible(false);

    const Data::Patient visitPatient = m_appoint.appPat();
    // A visit that already carries the patient's whole record needs no request. Otherwise the
    // editor waits for the answer, up to the time set by setPatientWaitTimeout().
    if (visitPatient.fetchType() == Data::Patient::FetchType(2)) {
        setPatient(visitPatient);
    } else {
        Data::Request request(Data::PatientDataType);
        request.setParameter(QStringLiteral("id"), quint32(visitPatient.id()));
        Socket *link = Socket::instance();
        const Data::Response answer = link ? link->call(this, request, patientWaitMs()) : Data::Response();
        // No connection and a failed answer end the same way: a bill without its patient's data is
        // not to be made, so the opening stops here.
        if (!link || answer.status() == Data::StatusFailed) {
            Notifier::warning(this, tr("Arve koostamine"),
                              tr("Patsiendi andmete laadimisel tekkis viga!\nPalun sulgege arve ja koostage uuesti."));
            return false;
        }
        setPatient(answer.data().value<Data::Patient>());
    }

    const QDate today = Socket::dateTime().date();
    if (!m_bill.billStarted().isValid())
        m_bill.setBillStarted(today);
    if (m_bill.appType().isEmpty())
        m_bill.setAppType(QByteArray::number(m_appoint.appType()));

    // The visit's doctor is taken when the user is an administrator or is no doctor, and the bill
    // is not for goods. A doctor without the administrator bit making the bill becomes its doctor,
    // even for a colleague's visit.
    if (m_bill.doctor().id() == 0) {
        const qint32 level = Socket::user().level();
        if (((level & Data::User::AdministratorLevel) || !(level & Data::User::DoctorLevel)) && m_appoint.appDoc() != 0 && m_bill.type() != Data::Bill::GoodsBill)
            m_bill.setDoctor(Model::doctor(m_appoint.appDoc(), true));
        else
            m_bill.setDoctor(Socket::user());
    }
    // A doctor who stands for another through residentDoctor() has that doctor's licence number
    // put on the bill too, under rLicNo.
    if (m_bill.doctor().residentDoctor() != 0)
        setBillParameter(QStringLiteral("rLicNo"),
                         QString::fromUtf8(Model::doctor(quint16(m_bill.doctor().residentDoctor()), true).license()));
    if (m_bill.appProfile().isEmpty())
        m_bill.setAppProfile(m_appoint.appProfile());
    if (m_appoint.appType() == 3 && m_bill.payor() == Data::Bill::HealthInsuranceFundPayor)
        m_bill.setUrgent(1);
    const quint8 age = m_appoint.appPat().age();
    // A visit of type 1 by a patient up to and including 19 years is billed as type 4; at 20 it
    // stays 1. Only the bill's type changes, the visit keeps its own.
    if (m_appoint.appType() == 1 && age <= 19)
        m_bill.setAppType("4");

    for (QWidget *button : {ui.billChange, ui.billDelete, ui.billPrint, ui.billPDF, ui.billEmail})
        button->setEnabled(false);
    m_bill.setStatus(Data::BillStatus(0, Data::BillOpen));

    if (m_bill.payDate().isNull()) {
        // The setting is either one of four codes, which check the matching button on both pages,
        // or a number of days. "p7" checks p7 and p7_2, while "30" matches no button and gives
        // today plus 30 days; a text that is no number counts as 0 days, so today.
        const QByteArray due = BillSettings::value("Bills/dueDate", QByteArray("p7")).toByteArray();
        const QList<QPair<QByteArray, QPair<QRadioButton *, QRadioButton *>>> choices = {
            {"p7", {ui.p7, ui.p7_2}}, {"p14", {ui.p14, ui.p14_2}}, {"k1", {ui.k1, ui.k1_2}}, {"k3", {ui.k3, ui.k3_2}}};
        bool checked = false;
        for (const auto &choice : choices) {
            if (choice.first == due) {
                choice.second.first->setChecked(true);
                choice.second.second->setChecked(true);
                checked = true;
            }
        }
        if (!checked)
            putDate(ui.payDate, today.addDays(due.toInt()));
    } else {
        putDate(ui.payDate, m_bill.payDate());
    }
    // The goods page takes its date from the patient page, so both start from the same day
    // whichever way it was found.
    putDate(ui.payDate_2, ui.payDate->date());
    const bool changeable = BillSettings::flag("Bills/changePayDate");
    ui.payDate->setReadOnly(!changeable);
    ui.payDate_2->setReadOnly(!changeable);

    // The patient's standing discount becomes the bill's, as a percentage: 10 gives "10%". It is
    // left out for a credit note, a bill added by hand, and where the discount field is hidden, as
    // the user could not see it there.
    const double discount = m_bill.patient().discount();
    if (qAbs(discount) > 1e-12 && !m_bill.isCredit() && billParameter(QStringLiteral("manualAdd")) != QLatin1String("true")
        && !BillSettings::flag("Bills/hideBillDiscount"))
        m_bill.setBillDiscount(QByteArray::number(discount, 'g', 6) + '%');
    return true;
}

void BillDialog::showStoredHeader()
{
    // The stored bill's own parameter decides, not today's date, and only a Fund bill can be under
    // the new rules.
    m_newRTA = billParameter(QStringLiteral("newRTA")) == QLatin1String("true")
               && m_bill.payor() == Data::Bill::HealthInsuranceFundPayor;
    // A bill never changed shows no change: not a lone comma.
    const auto when = [](const QDateTime &time, quint16 user) {
        if (!time.isValid() && user == 0)
            return QString();
        return QStringLiteral("%1, %2").arg(time.toString(DateTimeFormat), userName(user));
    };
    QString changes = tr("Lisatud:\t\t%1\nMuudetud:\t%2")
                          .arg(when(m_bill.createdTime(), m_bill.createdBy()), when(m_bill.changedTime(), m_bill.changedBy()));
    if (m_bill.deletedBy() != 0)
        changes = tr("%1\tKustuatud:\t%2").arg(changes, when(m_bill.deletedTime(), m_bill.deletedBy()));
    // Read now and captured by value, because the pages of other kinds may be built long after the
    // opening.
    const QDate payDate = m_bill.payDate();
    onPage(FundPage, [this, changes] { ui.labelChanges->setText(changes); });
    onPage(PatientPage, [this, changes, payDate] {
        ui.labelChanges_2->setText(changes);
        putDate(ui.payDate, payDate);
    });
    onPage(GoodsPage, [this, changes, payDate] {
        ui.labelChanges_3->setText(changes);
        putDate(ui.payDate_2, payDate);
    });
    if (Socket::user().level() & Data::User::AdministratorLevel)
        setWindowTitle(QStringLiteral("%1 - ID: %2").arg(windowTitle()).arg(m_bill.billId()));
}

// Uses the widgets without onPage(), which holds because a stored bill has the page of its own
// kind built by the constructor. The kind is first brought into the range of the arrays, so an odd
// value cannot index outside them.
void BillDialog::showStoredComment()
{
    QLabel *totals[3] = {ui.labelTotalHK, ui.labelTotalCash, ui.labelTotalGoods};
    const int kind = qBound(int(Data::Bill::FundBill), int(m_bill.type()), int(Data::Bill::GoodsBill));
    const QDate closed = m_bill.billClosed();
    // The label is switched from EUR to EEK when the bill's currency is not EUR and the bill is
    // either not approved or was closed before the first euro day. An approved bill closed on or
    // after that day keeps EUR.
    if (billParameter(QStringLiteral("cur")) != QLatin1String("EUR")
        && (m_bill.status().status() != Data::BillApproved || (closed.isValid() && closed < BillSettings::firstEuroDay())))
        totals[kind]->setText(totals[kind]->text().replace(QLatin1String("EUR"), QLatin1String("EEK")));

    // A credit note names the bill it credits, and the bill's own comment follows after a comma.
    // If both parts are missing nothing is shown and the field is left alone.
    QString comment;
    if (m_bill.parameters().contains(QStringLiteral("credit")) && billParameter(QStringLiteral("credit")).toInt() == 1)
        comment = tr("Krediteerib arvet: ") + billParameter(QStringLiteral("parentPrNo"));
    if (m_bill.parameters().contains(QStringLiteral("bComm"))) {
        if (!comment.isEmpty())
            comment += QLatin1String(", ");
        comment += billParameter(QStringLiteral("bComm"));
    }
    if (comment.isEmpty())
        return;
    QComboBox *choices[3] = {ui.editBillCommentCombo, ui.editBillCommentCombo2, ui.editBillCommentCombo3};
    QLineEdit *fields[3] = {ui.editBillComment, ui.editBillComment2, ui.editBillComment3};
    showComment(comment, choices[kind], fields[kind]);
}

// Puts the values of m_bill into all three pages. Plain values are read once at the top and
// captured, and the rest is read from m_bill when a page is built. It needs the lists filled
// before it, since choosing by code does nothing in an empty list.
void BillDialog::showBillFields()
{
    const bool stored = m_bill.billId() != 0;
    const QString serial = QString::fromUtf8(m_bill.serialNo());
    const QString number = QString::fromUtf8(m_bill.billNo());
    const QString full = QString::fromUtf8(Data::billPrefixedNumber(m_bill));
    const QDate started = m_bill.billStarted();
    const QDate closed = m_bill.billClosed();
    const auto shortDate = [](const QDate &date) { return date.isValid() ? date.toString(QStringLiteral("dd.MM.yy")) : QString(); };
    const QString appType = QString::fromUtf8(m_bill.appType());
    const Data::User doctor = m_bill.doctor();
    const QString code = QString::fromUtf8(doctor.license());
    const QString speciality = doctor.param(QStringLiteral("speciality")).toString();
    const QString name = doctor.displayName(false);
    const int kind = m_bill.type();
    const QString discount = QString::fromUtf8(m_bill.billDiscount());
    const QString discountText = billParameter(QStringLiteral("dText"));
    const QByteArray hkCode = m_bill.patientHKCode();

    onPage(FundPage, [=] {
        showText(ui.serial, serial);
        if (!number.isEmpty())
            showText(ui.number, number);
        putDate(ui.dateBegin, started);
        putDate(ui.dateEnd, closed);
        // 01.01.2000 is the date a date field holds when none was ever set. On a stored bill it
        // therefore means that there is no closing date, and today is proposed.
        if (ui.dateEnd->date() == QDate(2000, 1, 1) && stored)
            putDate(ui.dateEnd, Socket::dateTime().date());
        ui.urgent->setChecked(m_bill.urgent());
        ui.disability->setChecked(m_bill.noWorkSheet());

        QString hk = QString::fromUtf8(hkCode);
        if (Model *model = Model::instance()) {
            QAbstractItemModel *regions = model->appInsRegionsModel();
            if (regions->columnCount() > 3) {
                // Column 3 of the regions holds the code and column 2 the name. If the code is
                // found the name is added after it; otherwise the bare code is shown.
                const QModelIndexList found = regions->match(regions->index(0, 3), Qt::EditRole, hk, 1, Qt::MatchExactly);
                if (found.size() == 1)
                    hk = QStringLiteral("%1 %2").arg(hk, regions->index(found.first().row(), 2).data().toString());
            }
        }
        showText(ui.HK, hk);
        selectByData(ui.type, appType);
    });
    onPage(PatientPage, [=] {
        if (!number.isEmpty())
            showText(ui.number_2, full);
        showText(ui.dateBegin_2, shortDate(started));
        showText(ui.dateEnd_2, shortDate(closed));
        selectByData(ui.type_2, appType);
    });
    onPage(GoodsPage, [=] {
        if (!number.isEmpty())
            showText(ui.number_3, full);
        showText(ui.dateBegin_3, shortDate(started));
        showText(ui.dateEnd_3, shortDate(closed));
    });

    onPage(FundPage, [=] {
        // Choosing an item that is already current gives no signal, so the profile's slot is
        // called by hand to set the columns and the speciality.
        if (selectByData(ui.profile, QString::fromUtf8(m_bill.appProfile())))
            on_profile_currentIndexChanged(ui.profile->currentIndex());
        selectByData(ui.reason, QString::fromUtf8(m_bill.referredTo()));
        selectByData(ui.referredByType, QString::fromUtf8(m_bill.referredByType()));
        showText(ui.doctorCode, code);
        showText(ui.doctorSpeciality, speciality);
        showText(ui.doctorName, name);
    });
    onPage(PatientPage, [=] {
        showText(ui.doctorCode_2, code);
        showText(ui.doctorSpeciality_2, speciality);
        showText(ui.doctorName_2, name);
    });
    onPage(GoodsPage, [=] {
        showText(ui.doctorCode_3, code);
        showText(ui.doctorSpeciality_3, speciality);
        showText(ui.doctorName_3, name);
    });

    onPage(FundPage, [this] {
        QLineEdit *diagnoses[4] = {ui.diag1, ui.diag2, ui.diag3, ui.diag4};
        QComboBox *marks[4] = {ui.diagAddl1, ui.diagAddl2, ui.diagAddl3, ui.diagAddl4};
        for (int kind = 1; kind <= 4; ++kind) {
            // Each of the four diagnosis kinds can hold several codes but has one field, so the
            // first in text order is shown: of K04.0 and K02.1 that is K02.1. The mark shown
            // beside it belongs to the same code.
            const auto codes = m_bill.diagnosis(quint8(kind));
            QString first;
            QString mark;
            if (!codes.isEmpty()) {
                // The smallest code stands first: a hash keeps no order of its own.
                QStringList keys;
                for (auto it = codes.constBegin(); it != codes.constEnd(); ++it)
                    keys << QString::fromUtf8(it.key());
                keys.sort();
                first = keys.first();
                mark = QString::fromUtf8(QByteArray(codes.value(first.toUtf8())));
            }
            diagnoses[kind - 1]->setText(first);
            // Without a code no mark may stand, so the list is set to no choice rather than to
            // whatever was there.
            marks[kind - 1]->setCurrentIndex(first.isEmpty() ? -1 : marks[kind - 1]->findText(mark));
        }
        const auto external = m_bill.diagnosis(0);
        if (!external.isEmpty()) {
            QStringList keys;
            for (auto it = external.constBegin(); it != external.constEnd(); ++it)
                keys << QString::fromUtf8(it.key());
            keys.sort();
            ui.diagOther->setText(keys.first());
        }
        ui.diagVal1->setCurrentIndex(ui.diagVal1->findText(billParameter(QStringLiteral("dv1"))));
        ui.referredBy->setText(QString::fromUtf8(m_bill.referredByDoctorCode()));
        QLineEdit *procedures[4] = {ui.nomesco1, ui.nomesco2, ui.nomesco3, ui.nomesco4};
        for (int i = 0; i < 4; ++i)
            procedures[i]->setText(billParameter(QStringLiteral("nsc%1").arg(i + 1)));
    });

    // Only the page of the bill's own kind gets these figures, as the same parameters would be
    // misread on another page.
    switch (kind) {
    case FundPage:
        onPage(FundPage, [this, sum = m_bill.billSum()] { ui.billTotal->setText(QString::number(sum, 'f', 2)); });
        break;
    case PatientPage:
        onPage(PatientPage, [this, paid = billParameter(QStringLiteral("HKd"))] { ui.billTotal_HKPaid->setText(paid); });
        break;
    case GoodsPage:
        onPage(GoodsPage, [=] {
            ui.billTotal_vat2->setText(billParameter(QStringLiteral("vat")));
            ui.patientDiscount_2->setText(discount);
            ui.editDiscountText2->setText(discountText);
        });
        ui.billTab->setCurrentWidget(ui.tab_products);
        break;
    default:
        break;
    }
    onPage(PatientPage, [=] {
        ui.patientDiscount->setText(discount);
        ui.editDiscountText->setText(discountText);
    });
}

// Gives the views their row models, connects the row buttons and totals, and works the totals out.
// It runs at each opening, so connections are either unique or taken off before they are made
// again.
void BillDialog::makeRowModels()
{
    const bool stored = m_bill.billId() != 0;
    // A stored bill is priced by the clinic that issued it, a new one by the clinic the user works
    // in.
    const int clinicId = stored && m_bill.clinic().id() != 0 ? m_bill.clinic().id() : Socket::clinic().id();
    const int kind = m_bill.type();
    const bool ownRows = stored || m_bill.isCredit();
    const Data::BillRowList rows = m_bill.rows();
    // A stored bill of another kind has no rows on this page and no model: nothing to show.
    const auto make = [&](BillsRowView *view, int pageKind, int modelKind, bool sales) {
        if (stored && kind != pageKind)
            return;
        // Rows are handed only to the page of the bill's kind. On the Fund page they come from a
        // stored bill alone; on the other two a new credit note brings its rows as well. Any other
        // page starts empty.
        const Data::BillRowList own = (pageKind == FundPage ? stored : ownRows) && kind == pageKind ? rows : Data::BillRowList();
        // An editor opened again on a new bill sets its models over the new rows: a view given a
        // model anew costs more than the rest of the page's opening.
        BillsRowModel *kept = view->rowModel();
        // A model can be kept only if it is of the same kind and sales mode, since reset() is
        // given the visit, the clinic and the rows but neither of those.
        if (!stored && kept && kept->kind() == modelKind && kept->isSales() == sales) {
            kept->reset(m_appoint, clinicId, own);
            return;
        }
        auto *model = new BillsRowModel(m_appoint, clinicId, modelKind, own, sales, view);
        view->setRowModel(model);
    };
    make(ui.billView, FundPage, Data::Bill::FundBill, false);
    make(ui.billView_2, PatientPage, Data::Bill::SalesBill, false);
    make(ui.billView_3, GoodsPage, Data::Bill::SalesBill, true);

    // A row chosen makes its delete button usable.
    onPage(FundPage, [this] {
        connect(ui.addRow, &QToolButton::clicked, ui.billView, &BillsRowView::addRow, Qt::UniqueConnection);
        connect(ui.deleteRow, &QToolButton::clicked, ui.billView, &BillsRowView::deleteRow, Qt::UniqueConnection);
        // A lambda cannot be connected uniquely, so the earlier connection to this receiver is
        // removed first. Otherwise each reopening would add one more.
        disconnect(ui.billView, &QAbstractItemView::pressed, ui.deleteRow, nullptr);
        // Deleting is allowed only where adding is, so pressing a row of a read-only bill does not
        // bring the delete button back.
        connect(ui.billView, &QAbstractItemView::pressed, ui.deleteRow, [this] { ui.deleteRow->setEnabled(ui.addRow->isEnabled()); });
    });
    onPage(PatientPage, [this] {
        connect(ui.addRow2, &QToolButton::clicked, ui.billView_2, &BillsRowView::addRow, Qt::UniqueConnection);
        connect(ui.deleteRow2, &QToolButton::clicked, ui.billView_2, &BillsRowView::deleteRow, Qt::UniqueConnection);
        disconnect(ui.billView_2, &QAbstractItemView::pressed, ui.deleteRow2, nullptr);
        connect(ui.billView_2, &QAbstractItemView::pressed, ui.deleteRow2, [this] { ui.deleteRow2->setEnabled(ui.addRow2->isEnabled()); });
    });
    onPage(GoodsPage, [this] {
        connect(ui.addRow3, &QToolButton::clicked, ui.billView_3, &BillsRowView::addRow, Qt::UniqueConnection);
        connect(ui.deleteRow3, &QToolButton::clicked, ui.billView_3, &BillsRowView::deleteRow, Qt::UniqueConnection);
        disconnect(ui.billView_3, &QAbstractItemView::pressed, ui.deleteRow3, nullptr);
        connect(ui.billView_3, &QAbstractItemView::pressed, ui.deleteRow3, [this] { ui.deleteRow3->setEnabled(ui.addRow3->isEnabled()); });
    });
    if (BillsRowModel *model = fundRows())
        connect(model, &BillsRowModel::totalChanged, this, &BillDialog::setHKTotal, Qt::UniqueConnection);
    if (BillsRowModel *model = patientRows())
        connect(model, &BillsRowModel::totalChanged, ui.billTotal_2, &QLineEdit::setText, Qt::UniqueConnection);
    if (BillsRowModel *model = goodsRows())
        connect(model, &BillsRowModel::totalChanged, ui.billTotal_5, &QLineEdit::setText, Qt::UniqueConnection);
    // The models got their rows before the total fields were connected, so the totals are worked
    // out once more now. Empty models are passed over and leave the field as it is.
    for (BillsRowModel *model : {fundRows(), patientRows(), goodsRows()}) {
        if (model && model->rowCount() > 0)
            model->recalcTotal();
    }
    if (fundRows())
        ui.billView->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    onPage(FundPage, [this] {
        // The delegate is the window's child and serves all later openings, so a second one is not
        // made for the same column.
        if (qobject_cast<ComboBoxItemDelegate *>(ui.billView->itemDelegateForColumn(10)))
            return;
        auto *coefficients = new ComboBoxItemDelegate(this);
        coefficients->setModel(coefficientModel(coefficients));
        ui.billView->setItemDelegateForColumn(10, coefficients);
    });
}

// Locks the form of a stored bill and then sets the window's buttons by status, payer and rights.
// Pages not built yet are locked through onPage(), after the work queued before it has filled
// them.
void BillDialog::setReadOnly()
{
    const auto disableAll = [](QWidget *root) {
        // Takes a null pointer only for its type, from which the kind of widget to look for is
        // deduced; the pointer itself is never followed.
        const auto disable = [root](auto type) {
            for (QWidget *widget : root->findChildren<decltype(type)>())
                widget->setEnabled(false);
        };
        disable(static_cast<QLineEdit *>(nullptr));
        disable(static_cast<QTextEdit *>(nullptr));
        disable(static_cast<QCheckBox *>(nullptr));
        disable(static_cast<QDateEdit *>(nullptr));
        disable(static_cast<QRadioButton *>(nullptr));
        disable(static_cast<QComboBox *>(nullptr));
        // The row views stay enabled with editing switched off, so that rows can still be scrolled
        // and selected.
        for (QTreeView *view : root->findChildren<QTreeView *>())
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    };
    // The window's own widgets outside the pages, then each page's.
    for (QWidget *widget : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (widget != ui.billTab)
            disableAll(widget);
    }
    onPage(FundPage, [this, disableAll] {
        disableAll(ui.tab_tk);
        for (QWidget *widget : {static_cast<QWidget *>(ui.type), static_cast<QWidget *>(ui.profile),
                                static_cast<QWidget *>(ui.referredByType), static_cast<QWidget *>(ui.directiveButton),
                                static_cast<QWidget *>(ui.reason), static_cast<QWidget *>(ui.addRow)})
            widget->setEnabled(false);
    });
    onPage(PatientPage, [this, disableAll] {
        disableAll(ui.tab_bill);
        for (QWidget *widget : {static_cast<QWidget *>(ui.type_2), static_cast<QWidget *>(ui.addRow2),
                                static_cast<QWidget *>(ui.buttonAddCompany)})
            widget->setEnabled(false);
    });
    onPage(GoodsPage, [this, disableAll] {
        disableAll(ui.tab_products);
        for (QWidget *widget : {static_cast<QWidget *>(ui.addRow3), static_cast<QWidget *>(ui.buttonAddCompany_2)})
            widget->setEnabled(false);
    });
    ui.billSave->setEnabled(false);
    // Relies on the order of the status values: approved and each later state can no longer be
    // approved or paid from here.
    if (m_bill.status().status() >= Data::BillApproved) {
        ui.billApprove->setEnabled(false);
        ui.billApprovePay->setEnabled(false);
    }
    if (m_bill.payor() == Data::Bill::HealthInsuranceFundPayor)
        ui.billApprovePay->setVisible(false);
    else
        ui.billApproveAndSend->setVisible(false);
    AccessRights *rights = AccessRights::instance();
    const QVariant record = QVariant::fromValue(m_bill);
    // Sets both buttons outright from the user's rights, so tests that should forbid more have to
    // come after this method, as those for a deleted bill and a closed period do.
    ui.billChange->setEnabled(rights->canOpen(record, AccessRights::Change));
    ui.billDelete->setEnabled(rights->canOpen(record, AccessRights::Delete));
}

// Chooses the profile of a new bill from the doctor's own ones. A36 goes before A54 when the
// doctor has both, and both go with type 1. A bill of type 31 or 33 keeps its type and only has
// its columns and speciality brought into line.
void BillDialog::applyProfileRule()
{
    const QList<QByteArray> profiles = Model::doctor(quint16(m_bill.doctor().id()), true).profiles();
    const bool surgery = profiles.contains("A36");
    if ((surgery || profiles.contains("A54")) && m_bill.appType() != "33" && m_bill.appType() != "31") {
        selectByData(ui.type, QStringLiteral("1"));
        const int index = ui.profile->findData(surgery ? QStringLiteral("A36") : QStringLiteral("A54"));
        if (index >= 0 && index != ui.profile->currentIndex()) {
            ui.profile->setCurrentIndex(index);
            on_profile_currentIndexChanged(ui.profile->currentIndex());
        }
        return;
    }
    on_profile_currentIndexChanged(ui.profile->currentIndex());
}

void BillDialog::setPageEnabled(QWidget *page, bool enabled)
{
    // A tab that the settings removed has index -1 and is passed over, so callers need not know
    // which pages the firm shows.
    const int index = ui.billTab->indexOf(page);
    if (index >= 0)
        ui.billTab->setTabEnabled(index, enabled);
}

// Compares the code behind each entry and not its text. When the code is not in the list the
// present choice stays, and the return value lets the caller tell.
bool BillDialog::selectByData(QComboBox *box, const QVariant &data)
{
    const int index = box->findData(data, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

// An empty value removes the key instead of storing a blank, so clearing a field leaves no trace
// in the bill. The map is changed as a copy and must be set back to take effect.
void BillDialog::setBillParameter(const QString &key, const QString &value)
{
    Data::StringMap parameters = m_bill.parameters();
    if (value.isEmpty())
        parameters.remove(key);
    else
        parameters.insert(key, value);
    m_bill.setParameters(parameters);
}

void BillDialog::removeBillParameter(const QString &key)
{
    Data::StringMap parameters = m_bill.parameters();
    parameters.remove(key);
    m_bill.setParameters(parameters);
}

BillsRowModel *BillDialog::rowsOf(BillsRowView *view) const
{
    // A page not built has no rows of its own.
    return view ? view->rowModel() : nullptr;
}

BillsRowModel *BillDialog::fundRows() const
{
    return rowsOf(ui.billView);
}

BillsRowModel *BillDialog::patientRows() const
{
    return rowsOf(ui.billView_2);
}

BillsRowModel *BillDialog::goodsRows() const
{
    return rowsOf(ui.billView_3);
}

// The clinic named by the bill comes first; a bill that names none yet is taken to be issued by
// the clinic of the visit.
Data::Clinic BillDialog::issuingClinic() const
{
    const quint16 id = m_bill.clinic().id() != 0 ? quint16(m_bill.clinic().id()) : m_appoint.appClinicId();
    return Model::billingClinic(id, true);
}

bool BillDialog::isDetaineeClinic(quint16 clinicId) const
{
    return Model::billingClinic(clinicId, true).parameter(QStringLiteral("DetaineeTreatment")).toBool();
}

// ---- code lists ----

void BillDialog::fillDiscountReasons()
{
    const auto rows = codeRows(Q_FUNC_INFO, QStringLiteral("SELECT desc1,desc2 FROM billDiscounts ORDER BY desc3"));
    const bool read = rows.has_value();
    // A blank first entry lets the user give no reason. Each further entry shows the second column
    // and carries the first as its code.
    Choices reasons{{QString(), 0}};
    for (const QVariantList &row : rows.value_or(QList<QVariantList>()))
        reasons.append({row.value(1).toString(), row.value(0).toString()});
    // A reason text without a code comes under the code "muu", so that the list has an entry to
    // stand on. This is done before the stored code is read below, which then finds it.
    if (read && !billParameter(QStringLiteral("dText")).trimmed().isEmpty()
        && billParameter(QStringLiteral("dCode")).trimmed().isEmpty())
        setBillParameter(QStringLiteral("dCode"), QStringLiteral("muu"));
    const bool storedCode = read && m_bill.billId() != 0 && m_bill.parameters().contains(QStringLiteral("dCode"));
    const QString code = billParameter(QStringLiteral("dCode"));
    const bool patientBill = m_bill.type() == Data::Bill::SalesBill;
    // If the table could not be read, the list stays hidden and the free text field is left for
    // use; otherwise the list takes the field's place. The stored code is chosen only on the page
    // of the bill's own kind.
    const auto fill = [this, read, reasons, storedCode, code](QComboBox *box, QWidget *text, bool own) {
        box->setVisible(false);
        if (!read)
            return;
        setChoices(box, reasons);
        box->setVisible(true);
        text->setVisible(false);
        if (storedCode && own) {
            const int index = box->findData(code, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index >= 0)
                box->setCurrentIndex(index);
        }
    };
    onPage(PatientPage, [this, fill, patientBill] { fill(ui.discountCombo, ui.editDiscountText, patientBill); });
    onPage(GoodsPage, [this, fill, patientBill] { fill(ui.discountCombo_2, ui.editDiscountText2, !patientBill); });
}

// Regions are offered only where the issuing clinic is marked as a mobile one; elsewhere the list
// and its label are hidden. The names are also kept by code in m_regions, beside the list, for use
// without the widget.
void BillDialog::fillMobileRegions()
{
    if (issuingClinic().parameter(QStringLiteral("MobileClinic")).toBool()) {
        QSqlQuery query;
        if (!query.exec(QStringLiteral("SELECT code, name FROM RegionList WHERE level=3 ORDER BY name ASC"))) {
            logFailure(Q_FUNC_INFO, query);
            return;
        }
        Choices regions;
        while (query.next()) {
            regions.append({query.value(1).toString(), query.value(0).toInt()});
            m_regions.insert(query.value(0).toInt(), query.value(1).toString());
        }
        onPage(FundPage, [this, regions] { setChoices(ui.cb_billEHAK, regions); });
        return;
    }
    onPage(FundPage, [this] {
        ui.cb_billEHAK->setVisible(false);
        ui.lbl_billEHAK->setVisible(false);
    });
}

void BillDialog::fillVisitTypes()
{
    const Data::Patient visitPatient = m_appoint.appPat();
    const Data::Patient patient = visitPatient.age() != 0 ? visitPatient : m_bill.patient();
    // The age comes unsigned, with 255 for an unknown one. As a signed byte that turns into -1, so
    // it passes none of the limits below and all types stay on offer.
    const qint8 age = qint8(patient.age());
    QStringList leftOut;
    // Types fall away with age: 13 and 14 from 15 years, 12 and 10 from 20, and 4 from 21. A
    // patient of 20 thus still gets type 4 but none of the other four.
    if (age >= 15)
        leftOut << QStringLiteral("13") << QStringLiteral("14");
    if (age >= 20)
        leftOut << QStringLiteral("12") << QStringLiteral("10");
    if (age >= 21)
        leftOut << QStringLiteral("4");
    const bool specialties = BillSettings::flag("Specialtys/enabled");
    // ABS() makes the database order the codes as numbers, so 4 stands before 10; the plain code
    // after it settles equal values.
    const QString sql = !BillSettings::flag("Company/HK") || specialties
                            ? QStringLiteral("SELECT code,desc1 FROM appTypes ORDER BY ABS(code),code")
                            : QStringLiteral("SELECT desc2, desc3 FROM RTA WHERE desc1='apptype' ORDER BY ABS(desc2),desc2");
    const auto rows = codeRows(Q_FUNC_INFO, sql);
    if (!rows)
        return;
    Choices types;
    for (const QVariantList &row : *rows) {
        const QString code = row.value(0).toString();
        if (!leftOut.contains(code))
            types.append({QStringLiteral("%1 - %2").arg(code, row.value(1).toString()), code});
    }
    onPage(FundPage, [this, types] { setChoices(ui.type, types); });
    onPage(PatientPage, [this, types] { setChoices(ui.type_2, types); });
}

void BillDialog::fillTableList(QComboBox *box, const QString &sql)
{
    const auto rows = codeRows(Q_FUNC_INFO, sql);
    if (!rows)
        return;
    Choices items;
    // The statements select all columns, and only the first two are used, by position: the code
    // and its text. The code is also the entry's data, which selectByData() looks for.
    for (const QVariantList &row : *rows)
        items.append({QStringLiteral("%1 - %2").arg(row.value(0).toString(), row.value(1).toString()), row.value(0).toString()});
    setChoices(box, items);
}

// Gives a group of the Fund's codes as list entries in number order. The sorted result is kept per
// group and form, and used again as long as the codes read now equal those it was made from.
BillDialog::Choices BillDialog::fundChoices(const QString &group, bool codeOnly)
{
    const Data::StringMap codes = Model::rtaCodes(group, true, QString());
    // Put in order once for the codes the list holds: an opening asks for the same groups again
    // and again, and ordering them costs more than reading them.
    struct Ordered
    {
        Data::StringMap codes;
        Choices items;
    };
    static QHash<QPair<QString, bool>, Ordered> ordered;
    Ordered &kept = ordered[qMakePair(group, codeOnly)];
    // The codes are compared each time, so a table that has been updated during the run is sorted
    // anew rather than served from the store.
    if (!kept.items.isEmpty() && kept.codes == codes)
        return kept.items;
    // The map sorts its keys as text; the Fund's codes are numbers.
    QStringList keys = codes.keys();
    // Numbers come first, by value, and other codes after them as text: "10", "RA" and "2" become
    // "2", "10", "RA". Codes of equal value but different writing, such as "01" and "1", are
    // ordered as text, so the order never depends on chance.
    std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        bool aNumber = false;
        bool bNumber = false;
        const qlonglong x = a.toLongLong(&aNumber);
        const qlonglong y = b.toLongLong(&bNumber);
        if (aNumber && bNumber && x != y)
            return x < y;
        return aNumber != bNumber ? aNumber : a < b;
    });
    Choices items;
    for (const QString &code : keys)
        items.append({codeOnly ? code : QStringLiteral("%1 - %2").arg(code, codes.value(code)), code});
    kept = Ordered{codes, items};
    return items;
}

void BillDialog::fillFundList(QComboBox *box, const QString &group, bool codeOnly)
{
    // Adds to what the list holds and does not clear it. A list that may be filled already has to
    // be cleared by the caller, as setUpFundRules() does for two of them.
    for (const auto &item : fundChoices(group, codeOnly))
        box->addItem(item.first, item.second);
}

QAbstractItemModel *BillDialog::coefficientModel(QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    // The text shown has one decimal, while the number itself is kept in the entry's data, so
    // reading it back does not depend on how it is written.
    for (double value : {1.0, 0.4}) {
        auto *item = new QStandardItem(QString::number(value, 'f', 1));
        item->setData(value, Qt::UserRole);
        model->appendRow(item);
    }
    return model;
}

void BillDialog::loadCommentPresets()
{
    const auto rows = codeRows(Q_FUNC_INFO, QStringLiteral("SELECT desc1 FROM billComments"));
    const bool read = rows.has_value();
    QStringList presets;
    // The presets are read once here and copied into the work of each page, so a page built later
    // shows the presets of the opening without another read.
    for (const QVariantList &row : rows.value_or(QList<QVariantList>()))
        presets << row.value(0).toString();
    for (Page page : {FundPage, PatientPage, GoodsPage})
        onPage(page, [this, page, read, presets] { showCommentPresets(page, read, presets); });
}

void BillDialog::showCommentPresets(int page, bool read, const QStringList &presets)
{
    QComboBox *choices[3] = {ui.editBillCommentCombo, ui.editBillCommentCombo2, ui.editBillCommentCombo3};
    QLineEdit *fields[3] = {ui.editBillComment, ui.editBillComment2, ui.editBillComment3};
    // The list is hidden until it is known that presets could be read. If they could not, the free
    // field stays as the only way to enter a comment.
    choices[page]->setVisible(false);
    if (!read)
        return;
    {
        QComboBox *choice = choices[page];
        QLineEdit *field = fields[page];
        Choices items{{QString(), 0}};
        for (const QString &preset : presets)
            items.append({preset, QVariant()});
        setChoices(choice, items);
        choice->setVisible(true);
        field->setVisible(false);
        // The free field shows only while "muu" is chosen, in any letter case. The list then gives
        // up its expanding width, so that both fit on the line.
        const auto follow = [this, choice, field](const QString &text) {
            const bool other = text.toLower() == QLatin1String("muu");
            field->setVisible(other);
            choice->setSizePolicy(other ? QSizePolicy::Minimum : QSizePolicy::Expanding, QSizePolicy::Fixed);
        };
        // Run again at each reopening, so the earlier connection from this list to this field is
        // removed first. The direct call afterwards sets the field for the entry that is chosen
        // already.
        disconnect(choice, &QComboBox::currentTextChanged, field, nullptr);
        connect(choice, &QComboBox::currentTextChanged, field, follow);
        follow(choice->currentText());
    }
}

// Shows a stored comment in whichever way the page offers: in the free field if there are no
// presets, as a preset if one is equal to it, and otherwise as "muu" with the text in the free
// field.
void BillDialog::showComment(const QString &text, QComboBox *choice, QLineEdit *field)
{
    if (choice->count() == 0) {
        field->setText(text);
        return;
    }
    const int preset = choice->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (preset >= 0) {
        choice->setCurrentIndex(preset);
        return;
    }
    // Choosing "muu" makes the free field visible through the connection set up with the presets.
    // The search ignores letter case, as the test there does.
    choice->setCurrentIndex(choice->findText(QStringLiteral("muu"), Qt::MatchFixedString));
    field->setText(text);
}

void BillDialog::storeComment(QComboBox *choice, QLineEdit *field)
{
    // The list is stored first and the free field after it, so with "muu" chosen the typed text
    // takes its place; an empty typed text removes the comment. isHidden() is used because it also
    // holds for a page or window that is not on the screen.
    if (!choice->isHidden())
        setBillParameter(QStringLiteral("bComm"), choice->currentText());
    if (!field->isHidden())
        setBillParameter(QStringLiteral("bComm"), field->text().trimmed());
}

bool BillDialog::rowDiscountsValid(const Data::BillRowList &rows) const
{
    // A credit note repeats the rows of the bill it credits, so its rows are not judged here.
    if (m_bill.isCredit())
        return true;
    for (const Data::BillRow &row : rows) {
        if (row.multiplier2().trimmed().isEmpty())
            continue;
        // A percentage must lie between 0 and 100, so "120%" fails at once. An amount has no upper
        // limit of its own and fails when the price after the discount falls below 0. Rows without
        // a discount pass.
        const Money::Discount discount = Money::readDiscount(row.multiplier2());
        if (discount.value < 0 || (discount.percent && discount.value > 100))
            return false;
        if (row.unitAfterDiscount() < 0)
            return false;
    }
    return true;
}

bool BillDialog::hasDiscount() const
{
    // The discount fields of a page not built yet hold what its opening put there.
    const_cast<BillDialog *>(this)->buildAllPages();
    // A discount field hidden by the settings does not count, even if it holds a text. isHidden()
    // tells that apart from a field merely lying on a page not in front.
    if (!ui.patientDiscount->isHidden() && !ui.patientDiscount->text().isEmpty())
        return true;
    if (!ui.patientDiscount_2->isHidden() && !ui.patientDiscount_2->text().isEmpty())
        return true;
    // Any text in a row's discount counts, whatever its value; the Fund page is left out, as only
    // the two other pages are asked.
    for (BillsRowModel *model : {patientRows(), goodsRows()}) {
        if (!model)
            continue;
        for (const Data::BillRow &row : model->rows()) {
            if (!row.multiplier2().isEmpty())
                return true;
        }
    }
    return false;
}

void BillDialog::updateTabsForProfile()
{
    buildAllPages();
    setPageEnabled(ui.tab_bill, false);
    setPageEnabled(ui.tab_products, false);
    ui.billView->setColumnHidden(10, ui.profile->currentData().toString() != QLatin1String("A36"));
}

void BillDialog::setDueDate(bool goods, int days, int months)
{
    // Months go before days when both are given. Adding months keeps to the calendar: 31 January
    // plus one month is the last day of February. The server's clock is used, not the computer's.
    const QDate today = Socket::dateTime().date();
    putDate(goods ? ui.payDate_2 : ui.payDate, months != 0 ? today.addMonths(months) : today.addDays(days));
}

// ---- the Fund page ----

void BillDialog::setUpFundPage()
{
    const BillHooks &hooks = BillHooks::installed();
    // The benefit widget, made once, follows each patient the editor is opened for.
    if (hooks.benefitWidget && !m_benefitPatient) {
        onPage(FundPage, [this] {
            // The callback may come at any later time, so it holds a guarded pointer and does
            // nothing once the editor is gone.
            QPointer<BillDialog> self(this);
            m_benefitPatient = BillHooks::installed().benefitWidget(
                ui.protees, [self](double ravi, double prot, const QByteArray &type) {
                    if (self)
                        self->HKlimit(ravi, prot, type);
                });
            // Its edits are styled with the Fund page.
        });
    }
    const Data::Patient visitPatient = m_appoint.appPat();
    const bool euInsured = visitPatient.hasEuInsurance() || billParameter(QStringLiteral("EL")) == QLatin1String("1");
    if (euInsured) {
        onPage(FundPage, [this] { ui.labelInjured->setText(tr("EL kindlustatu")); });
    } else if (!m_bill.patient().isComp() && !visitPatient.isComp() && !m_unattended) {
        const Data::Patient insured = m_bill.billId() != 0 ? m_bill.patient() : visitPatient;
        // Owned by the opening's context object, so deleting that at a reopening ends the query,
        // and its answer cannot reach the next bill.
        auto *query = new Xtee::Injured(QString::fromUtf8(insured.patientCode()), m_opening);
        connect(query, &Xtee::Injured::receivedResponse, this, &BillDialog::setInjuredStatus);
    }
    // The Fund page can be used for an est() patient of the home country or on a stored bill, for
    // one with EU insurance, and for visits of type 3 or 4 whoever the patient is. Otherwise its
    // tab is disabled.
    const bool usable = (visitPatient.est() && (visitPatient.country() == RegionModel::HomeCountry || m_bill.billId() != 0))
                        || visitPatient.hasEuInsurance() || m_appoint.appType() == 3 || m_appoint.appType() == 4;
    if (!usable)
        setPageEnabled(ui.tab_tk, false);
}

void BillDialog::setUpFundRules()
{
    const bool stored = m_bill.billId() != 0;
    // Under the old rules the fields that came with the new ones are hidden, along with the row
    // column and the button for sending, and nothing further is filled.
    if (!m_newRTA) {
        onPage(FundPage, [this] {
            for (QWidget *widget : {static_cast<QWidget *>(ui.RTASourcelabel), static_cast<QWidget *>(ui.RTASource),
                                    static_cast<QWidget *>(ui.RTAFirstIDLabel), static_cast<QWidget *>(ui.RTAFirstIDInput),
                                    static_cast<QWidget *>(ui.RTATVLLabel), static_cast<QWidget *>(ui.RTATVLInput),
                                    static_cast<QWidget *>(ui.overWork), static_cast<QWidget *>(ui.emo),
                                    static_cast<QWidget *>(ui.RTASpecialityLabel), static_cast<QWidget *>(ui.RTASpecialityInput),
                                    static_cast<QWidget *>(ui.referredClinic), static_cast<QWidget *>(ui.referredClinicLabel),
                                    static_cast<QWidget *>(ui.reasonClinic), static_cast<QWidget *>(ui.reasonClinicLabel),
                                    static_cast<QWidget *>(ui.RTAPartnerLabel), static_cast<QWidget *>(ui.RTAPartnerInput),
                                    static_cast<QWidget *>(ui.HKIDLabel), static_cast<QWidget *>(ui.HKIDInput),
                                    static_cast<QWidget *>(ui.labelRTA)})
                widget->setVisible(false);
            if (fundRows())
                ui.billView->setColumnHidden(1, true);
        });
        ui.billApproveAndSend->setVisible(false);
        return;
    }
    const quint8 age = m_bill.patient().age();
    const bool specialist = m_bill.doctor().isSpecialist();
    const bool euInsured = m_appoint.appPat().hasEuInsurance() || billParameter(QStringLiteral("EL")) == QLatin1String("1");
    const QString referredByType = QString::fromUtf8(m_bill.referredByType());
    const QString referredTo = QString::fromUtf8(m_bill.referredTo());
    const bool specialties = BillSettings::flag("Specialtys/enabled");
    onPage(FundPage, [=] {
        for (QWidget *widget : {static_cast<QWidget *>(ui.diagVal1), static_cast<QWidget *>(ui.HKlabel),
                                static_cast<QWidget *>(ui.HK), static_cast<QWidget *>(ui.disability),
                                static_cast<QWidget *>(ui.patientAddressCode), static_cast<QWidget *>(ui.patientAddressCodeLabel)})
            widget->setVisible(false);
        // The urgent mark is hidden from the age of 20. An age of 255 stands for unknown and keeps
        // the mark in sight.
        if (age >= 20 && age != 255)
            ui.urgent->setVisible(false);
        ui.diagHelp->setText(specialist ? tr("diagnoosi kood\tesmane/korduv\traskusaste")
                                        : tr("diagnoosi kood\tesmane/korduvhaigestumine"));
        const Data::StringMap severities = Model::rtaCodes(QStringLiteral("diagvalue"), true, QString());
        QStringList tip;
        for (auto it = severities.constBegin(); it != severities.constEnd(); ++it)
            tip << QStringLiteral("%1 - %2").arg(it.key(), it.value());
        for (QComboBox *box : ui.diagnoseBox->findChildren<QComboBox *>()) {
            if (!box->objectName().contains(QLatin1String("diagDiff")))
                continue;
            fillFundList(box, QStringLiteral("diagvalue"), true);
            box->setToolTip(tip.join(QLatin1Char('\n')));
            // The list's own object name is the bill parameter that stores its choice, so renaming
            // such a widget in the form would lose the link to stored bills.
            const QString stored = billParameter(box->objectName());
            if (!stored.isEmpty())
                box->setCurrentIndex(box->findText(stored));
        }
        fillFundList(ui.RTASource, QStringLiteral("source"), false);
        fillFundList(ui.RTAPartnerInput, QStringLiteral("contractpartner"), false);
        // openBill() has filled these two lists from the older tables. They are emptied first
        // because fillFundList() only adds.
        ui.referredByType->clear();
        fillFundList(ui.referredByType, QStringLiteral("billreferred"), false);
        ui.reason->clear();
        fillFundList(ui.reason, QStringLiteral("billendtype"), false);
        // A new bill starts with these codes, chosen after the lists were filled. The insurance
        // answer may change the source later in showInjuredStatus().
        if (!stored) {
            if (euInsured)
                selectByData(ui.RTASource, QStringLiteral("VA"));
            selectByData(ui.RTAPartnerInput, QStringLiteral("74000091"));
            selectByData(ui.referredByType, QStringLiteral("2"));
        }
        // The profile's slot has usually filled the list during the opening. Only an empty one is
        // filled here, without a profile and so with all codes, so that the stored choice below
        // has entries to be found in.
        if (ui.RTASpecialityInput->count() == 0)
            setRTASpeciality(QString());
        if (stored) {
            ui.overWork->setChecked(billParameter(QStringLiteral("overWork")) == QLatin1String("true"));
            ui.emo->setChecked(billParameter(QStringLiteral("emo")) == QLatin1String("true"));
            ui.RTAFirstIDInput->setText(billParameter(QStringLiteral("RTAFirstIDInput")));
            ui.RTATVLInput->setText(billParameter(QStringLiteral("RTATVLInput")));
            ui.referredClinic->setText(billParameter(QStringLiteral("referredClinic")));
            ui.reasonClinic->setText(billParameter(QStringLiteral("reasonClinic")));
            ui.directiveField->setText(billParameter(QStringLiteral("directiveNumber")));
            ui.HKIDInput->setText(billParameter(QStringLiteral("HKID")));
            selectByData(ui.RTASource, billParameter(QStringLiteral("RTASource")));
            selectByData(ui.RTAPartnerInput, billParameter(QStringLiteral("RTAPartnerInput")));
            selectByData(ui.RTASpecialityInput, billParameter(QStringLiteral("RTASpecialityInput")));
            // The two codes were chosen once by showBillFields(), but clearing the lists above
            // lost that choice, so it is made again among the new entries.
            selectByData(ui.referredByType, referredByType);
            selectByData(ui.reason, referredTo);
        }
        ui.emo->setVisible(specialties);
    });
    if (stored) {
        // With xtee at "1" the bill counts as sent: it cannot be sent again, and the delete button
        // then reads as an annulment.
        const bool sent = billParameter(QStringLiteral("xtee")) == QLatin1String("1");
        ui.billApproveAndSend->setEnabled(!sent);
        if (ui.billDelete->isEnabled() && sent)
            ui.billDelete->setText(tr("Tühista\narve"));
    }
    // With sendHkOnlyManager, others see the send button switched off, with the reason as its tip.
    // Hiding the approve button is a separate setting and takes effect only when the first one is
    // off, as otherwise a user would have neither way.
    const bool manager = Socket::user().level() & Data::User::ManagerLevel;
    const bool onlyManager = BillSettings::flag("Bills/sendHkOnlyManager");
    if (onlyManager && !manager) {
        ui.billApproveAndSend->setEnabled(false);
        ui.billApproveAndSend->setToolTip(tr("Tervisekassa arvete edastamine lubatud ainult juhatajatele."));
    }
    if (BillSettings::flag("Bills/disableSaveAndApproveHK") && !manager && !onlyManager)
        ui.billApprove->setVisible(false);
}

void BillDialog::setInjuredStatus(const Data::Response &response)
{
    // An answer can come while openBill() is still at work, when the rows and lists may not be
    // ready. It is kept and handed over at the end of the opening.
    if (!m_constructed) {
        m_injuredWhileOpening = response;
        return;
    }
    // An answer of another type, as after a failed query, becomes an empty record. Its status is
    // then not "Kehtib", so the patient is treated as not insured.
    m_injured = response.data().canConvert<Data::Injured>() ? response.data().value<Data::Injured>() : Data::Injured();
    const bool insured = m_injured.status() == QLatin1String("Kehtib");
    const Data::Patient visitPatient = m_appoint.appPat();
    const bool pensioner = PatientInsurance::elevatedBenefit(m_injured, visitPatient);
    // The page's widgets show the answer when the page is built.
    onPage(FundPage, [this, insured, pensioner, visitPatient, injured = m_injured] {
        showInjuredStatus(injured, insured, pensioner, visitPatient);
    });
    // The code from the answer is taken over for a new bill or one that can still be approved. An
    // approved bill keeps the code it was issued with.
    if (!m_injured.ssid().isEmpty() && (m_bill.billId() == 0 || ui.billApprove->isEnabled()))
        m_bill.setPatientHKCode(m_injured.hk());
    const QByteArray code = m_bill.patientHKCode();
    if (!code.isEmpty() && Model::instance()) {
        QAbstractItemModel *regions = Model::instance()->appInsRegionsModel();
        if (regions->columnCount() > 3) {
            const QModelIndexList found =
                regions->match(regions->index(0, 3), Qt::EditRole, QString::fromUtf8(code), 1, Qt::MatchExactly);
            if (found.size() == 1) {
                const QString text = QStringLiteral("%1 %2").arg(QString::fromUtf8(code), regions->index(found.first().row(), 2).data().toString());
                onPage(FundPage, [this, text] { showText(ui.HK, text); });
            }
        }
    }
}

void BillDialog::showInjuredStatus(const Data::Injured &injured, bool insured, bool pensioner,
                                   const Data::Patient &visitPatient)
{
    // The benefit widget is told first, whichever branch follows; its limits come back later
    // through HKlimit().
    if (m_benefitPatient)
        m_benefitPatient(QString::fromUtf8(injured.ssid()), pensioner);

    const Data::Clinic issuer = issuingClinic();
    // In such a clinic the speciality comes from the clinic's settings and the insurance only
    // decides the source: RA for an insured person, MK for another. The label is not coloured red
    // there and no warning is shown.
    if (issuer.parameter(QStringLiteral("DetaineeTreatment")).toBool()) {
        selectByData(ui.RTASpecialityInput, issuer.parameter(QStringLiteral("DetaineeSpeciality")).toString());
        selectByData(ui.RTASource, insured ? QStringLiteral("RA") : QStringLiteral("MK"));
        ui.labelInjured->setText(tr("Kinnipidamisasutuses osutatud teenuste raviarve %1 isikule")
                                     .arg(insured ? tr("kindlustatud") : tr("mittekindlustatud")));
    } else {
        if (insured) {
            if (m_newRTA)
                selectByData(ui.RTASource, QStringLiteral("RA"));
            ui.labelInjured->setText(tr("Kindlustatus: %1        Vanaduspensionär: %2        Töövõimetuspensionär: %3")
                                         .arg(injured.status(), QString::fromUtf8(injured.pensioner()),
                                              QString::fromUtf8(injured.tvlPensioner())));
        } else {
            // Someone not insured still gets VA and speciality 76100010 with EU insurance, and MK
            // with 71800101 without it. Under the old rules neither list is touched.
            if (m_newRTA) {
                const bool eu = visitPatient.hasEuInsurance() || billParameter(QStringLiteral("EL")) == QLatin1String("1");
                selectByData(ui.RTASource, eu ? QStringLiteral("VA") : QStringLiteral("MK"));
                selectByData(ui.RTASpecialityInput, eu ? QStringLiteral("76100010") : QStringLiteral("71800101"));
            }
            ui.labelInjured->setText(tr("Kindlustatus: %1").arg(injured.status()));
        }
        if (injured.ssid().isEmpty() || !insured) {
            // A sheet still held for the label is taken as the base, since the label's own would
            // be out of date. The red is added at the end, where it goes over an earlier colour.
            const QString sheet = m_shownStyleSheets.value(ui.labelInjured, ui.labelInjured->styleSheet());
            showStyleSheet(ui.labelInjured, sheet + QLatin1String(";color: red;"));
            const int fundPage = ui.billTab->indexOf(ui.tab_tk);
            // The warning appears only if the firm works with the Fund, the setting asks for it,
            // the Fund page can be used, and the bill was not added by hand.
            if (BillSettings::flag("Company/HK") && BillSettings::flag("Bills/HKInjuredPopup") && fundPage >= 0
                && ui.billTab->isTabEnabled(fundPage) && billParameter(QStringLiteral("manualAdd")) != QLatin1String("true"))
                Notifier::warning(this, tr("Arve koostamine"),
                                  tr("Patsiendil puudub Tervisekassa kindlustatus või kindlustatuse päring ebaõnnestus!"));
        }
    }
}

void BillDialog::HKlimit(double ravi, double prot, const QByteArray &raviType)
{
    // A limit once known is not replaced; a stored bill takes only its own kind's limit.
    const bool stored = m_bill.billId() != 0;
    // -1 means that a limit is not known. With a new bill and a first answer of 85 the limit is
    // applied; a second answer finds m_raviLimit set and changes nothing. If applyBenefitLimit()
    // turned the first one down, the limit is still -1 and the next answer is tried again.
    if (m_raviLimit == -1.0 && ravi != -1.0 && (!stored || m_appoint.appType() == 33)) {
        applyBenefitLimit(ravi, prot, raviType);
        return;
    }
    if (m_protLimit == -1.0 && prot != -1.0 && (!stored || m_appoint.appType() == 31))
        applyBenefitLimit(ravi, prot, raviType);
}

// ---- profile, type and speciality ----

void BillDialog::setProfile(uint userId)
{
    // Without a doctor on the visit or the bill, or with a doctor who has no profiles, the list of
    // codes stays empty and all profiles are offered.
    QList<QByteArray> codes;
    if (m_appoint.appDoc() != 0 || m_bill.doctor().id() != 0) {
        for (const QByteArray &code : Model::doctor(quint16(userId), true).profiles()) {
            if (!code.trimmed().isEmpty())
                codes << code.trimmed();
        }
    }
    std::optional<QList<QVariantList>> rows;
    if (!codes.isEmpty()) {
        QStringList marks;
        QVariantList bound;
        for (const QByteArray &code : codes) {
            // One question mark per code, so two codes give "IN (?,?)" with the codes bound to
            // them in the same order.
            marks << QStringLiteral("?");
            bound << QString::fromUtf8(code);
        }
        rows = codeRows(Q_FUNC_INFO,
                        QStringLiteral("SELECT code, desc1 FROM appProfiles WHERE code IN (%1)").arg(marks.join(QLatin1Char(','))),
                        bound);
    } else {
        rows = codeRows(Q_FUNC_INFO, QStringLiteral("SELECT code, desc1 FROM appProfiles ORDER BY desc1"));
    }
    Choices profiles;
    for (const QVariantList &row : rows.value_or(QList<QVariantList>()))
        profiles.append({QStringLiteral("%1 - %2").arg(row.value(0).toString(), row.value(1).toString()), row.value(0).toString()});
    onPage(FundPage, [this, profiles] {
        // A reopening finds the list of the bill before, and keeps it when it is the same.
        if (!m_leftChoices.contains(ui.profile)) {
            QSignalBlocker keep(ui.profile);
            ui.profile->clear();
        }
        setChoices(ui.profile, profiles);
    });
}

void BillDialog::on_selectDoctor_currentIndexChanged(int index)
{
    // The doctor's id stands in the first column of the model behind the list. An index of -1
    // comes when the list is emptied or has no choice, and leaves the profiles alone.
    QAbstractItemModel *model = ui.selectDoctor->model();
    if (!model || index < 0)
        return;
    setProfile(model->index(index, 0).data().toUInt());
}

// Brings the columns, the visit type, the rows and the speciality into line with the chosen
// profile. It and on_type_currentIndexChanged() lead to each other, and come to rest because each
// changes the other list only when the pair does not match.
void BillDialog::on_profile_currentIndexChanged(int)
{
    const QString profile = ui.profile->currentData().toString();
    const QString type = ui.type->currentData().toString();
    // Column 10 is shown for A36 and A54 and column 1 for A66. With no profile chosen column 10
    // stays as it was.
    if (!profile.isEmpty())
        ui.billView->setColumnHidden(10, profile != QLatin1String("A36") && profile != QLatin1String("A54"));
    ui.billView->setColumnHidden(1, profile != QLatin1String("A66"));
    // During the opening and during replayed work the values are the bill's own and must not be
    // corrected, so the matching type is chosen only afterwards.
    if (m_newRTA && m_constructed && !m_replaying) {
        QString wanted;
        if (profile == QLatin1String("A68")) {
            if (type != QLatin1String("11"))
                wanted = QStringLiteral("11");
        } else if (profile == QLatin1String("A67")) {
            if (type != QLatin1String("31"))
                wanted = QStringLiteral("31");
        } else if (profile == QLatin1String("A66")) {
            // Type 4 is the first choice for A66, but fillVisitTypes() leaves it out from 21 years
            // on, and then 33 is taken. A type that already goes with A66 is kept, unless the
            // clinic's setting for detainees names one.
            if (!m_a66Types.contains(type))
                wanted = ui.type->findData(QStringLiteral("4")) >= 0 ? QStringLiteral("4") : QStringLiteral("33");
            const Data::Clinic clinic = Model::billingClinic(m_appoint.appClinicId(), true);
            if (clinic.parameter(QStringLiteral("DetaineeTreatment")).toBool())
                wanted = clinic.parameter(QStringLiteral("DetaineeTreatmentType")).toString();
        } else if (type != QLatin1String("1")) {
            wanted = QStringLiteral("1");
        }
        const int index = wanted.isEmpty() ? -1 : ui.type->findData(wanted);
        if (index >= 0 && index != ui.type->currentIndex()) {
            // Changing the type runs its slot, which comes back here with a matching pair. With
            // profile A68 and type 1, the type becomes 11 and the second pass sets the rows, so
            // this first pass stops here.
            ui.type->setCurrentIndex(index);
            return;
        }
    }
    if (!profile.isEmpty() && !type.isEmpty()) {
        // A page built late shows the opening's profile; the rows, made since, keep theirs.
        for (BillsRowModel *model : {fundRows(), patientRows(), goodsRows()}) {
            if (model && !m_replaying)
                model->setProfile(profile.toUtf8(), type);
        }
        // Needs both lists to have a choice, as the speciality depends on the profile and on the
        // type.
        setRTASpeciality(profile);
    }
}

void BillDialog::on_type_currentIndexChanged(int)
{
    // The counterpart of the profile's slot: types of the A66 list lead to A66, 11 to A68 and 31
    // to A67. Other types leave the profile to the call at the end, which may set the type back to
    // 1 for a profile not named there.
    if (m_newRTA && m_constructed && !m_replaying) {
        const QString type = ui.type->currentData().toString();
        const QString profile = ui.profile->currentData().toString();
        QString wanted;
        if (m_a66Types.contains(type) && profile != QLatin1String("A66"))
            wanted = QStringLiteral("A66");
        else if (type == QLatin1String("11") && profile != QLatin1String("A68"))
            wanted = QStringLiteral("A68");
        else if (type == QLatin1String("31") && profile != QLatin1String("A67"))
            wanted = QStringLiteral("A67");
        const int index = wanted.isEmpty() ? -1 : ui.profile->findData(wanted);
        if (index >= 0) {
            ui.profile->setCurrentIndex(index);
            return;
        }
    }
    on_profile_currentIndexChanged(ui.profile->currentIndex());
}

void BillDialog::setRTASpeciality(const QString &profile)
{
    // Called also where the Fund page may not be built yet. Inside buildPage() the page is marked
    // already, so the call returns at once.
    buildPage(FundPage);
    Choices specialities = fundChoices(QStringLiteral("speciality"), false);
    if (!profile.isEmpty()) {
        // Only the codes valid for the profile stay.
        const Data::StringMap valid = Model::rtaCodes(QStringLiteral("speciality"), true, profile);
        specialities.erase(std::remove_if(specialities.begin(), specialities.end(),
                                          [&valid](const auto &item) { return !valid.contains(item.second.toString()); }),
                           specialities.end());
    }
    // The list is made whole before it is shown, and kept when it holds these already: an opening
    // asks for it once per choice of profile and visit type, and each item added or taken out
    // alone lays the list out again. Either way the first item is the one chosen, as when the
    // list is filled anew.
    QComboBox *box = ui.RTASpecialityInput;
    bool same = box->count() == specialities.size();
    for (int i = 0; same && i < specialities.size(); ++i)
        same = box->itemText(i) == specialities.at(i).first && box->itemData(i) == specialities.at(i).second;
    if (!same) {
        box->clear();
        appendChoices(box, specialities);
    }
    box->setCurrentIndex(specialities.isEmpty() ? -1 : 0);
    const int type = ui.type->currentData().toInt();
    // For A66 the type picks the speciality: 3 gives 71700006, 34 gives 71700009, 35 gives
    // 71700012 and the rest 71700001. A clinic for detainees overrides this with its own setting.
    // A code not valid for the profile is not in the list and leaves no choice.
    if (profile == QLatin1String("A66")) {
        QString choice = QStringLiteral("71700001");
        const Data::Clinic clinic = issuingClinic();
        if (clinic.parameter(QStringLiteral("DetaineeTreatment")).toBool())
            choice = clinic.parameter(QStringLiteral("DetaineeSpeciality")).toString();
        else if (type == 3)
            choice = QStringLiteral("71700006");
        else if (type == 34)
            choice = QStringLiteral("71700009");
        else if (type == 35)
            choice = QStringLiteral("71700012");
        ui.RTASpecialityInput->setCurrentIndex(ui.RTASpecialityInput->findData(choice));
    } else if (profile == QLatin1String("A68") && type == 11) {
        // From 19 years on the first code is taken. An age of 255 means unknown and is handled
        // like a younger patient.
        const quint8 age = m_bill.patient().age();
        const bool adult = age >= 19 && age != 255;
        selectByData(ui.RTASpecialityInput, adult ? QStringLiteral("71700018") : QStringLiteral("71700003"));
    }
}

void BillDialog::applyBenefitLimit(double ravi, double prot, const QByteArray &raviType)
{
    buildAllPages();
    m_raviType = raviType;
    const int type = m_appoint.appType();
    // A limit of -1 is unknown and 0 means there is nothing to use. The treatment limit needs a
    // visit of profile A66 that is not of type 3, 4 or 34; the prosthetics limit needs A67 and a
    // type other than 10. If neither holds, nothing is stored or locked.
    const bool treatment = ravi != -1.0 && qAbs(ravi) > 1e-12 && type != 3 && type != 4 && type != 34
                           && m_appoint.appProfile() == "A66";
    const bool prosthetics = prot != -1.0 && qAbs(prot) > 1e-12 && type != 10 && m_appoint.appProfile() == "A67";
    if (!treatment && !prosthetics)
        return;
    m_raviLimit = ravi;
    m_protLimit = prot;
    const QString profile = ravi > 0 ? QStringLiteral("A66") : QStringLiteral("A67");
    // 33 is forced when there is a treatment limit and the bill's profile is A66, otherwise 31. A
    // clinic for detainees replaces either with its own type below.
    QString forcedType = m_raviLimit > 0 && m_bill.appProfile() == "A66" ? QStringLiteral("33") : QStringLiteral("31");
    if (m_bill.appProfile() != "A66" && m_bill.appProfile() != "A67") {
        const int index = ui.profile->findData(profile);
        if (index >= 0) {
            ui.profile->setCurrentIndex(index);
            on_profile_currentIndexChanged(index);
        }
    }
    const Data::Clinic clinic = Model::billingClinic(m_appoint.appClinicId(), true);
    if (clinic.parameter(QStringLiteral("DetaineeTreatment")).toBool())
        forcedType = clinic.parameter(QStringLiteral("DetaineeTreatmentType")).toString();
    selectByData(ui.type, forcedType);
    // The choice now follows from the limit, so the profile, the type and the row buttons are
    // locked, and the diagnosis fields that such a bill does not use are hidden.
    for (QWidget *widget : {static_cast<QWidget *>(ui.profile), static_cast<QWidget *>(ui.type),
                            static_cast<QWidget *>(ui.deleteRow), static_cast<QWidget *>(ui.addRow)})
        widget->setEnabled(false);
    for (QWidget *widget : {static_cast<QWidget *>(ui.diagHelp), static_cast<QWidget *>(ui.diagOtherLabel),
                            static_cast<QWidget *>(ui.diagOther)})
        widget->setVisible(false);
    for (QComboBox *box : ui.diagnoseBox->findChildren<QComboBox *>()) {
        if (!box->objectName().startsWith(QLatin1String("diagVal")))
            box->setVisible(false);
    }
    // The columns belong to the row model, so they can be hidden only once the view has one.
    if (fundRows()) {
        ui.billView->setColumnHidden(5, true);
        ui.billView->setColumnHidden(9, true);
    }
}

// ---- doctor, referral and comment ----

void BillDialog::setupDoctorSelection()
{
    buildAllPages();
    const int kind = m_bill.type();
    QComboBox *choice = nullptr;
    Model *models = Model::instance();
    if (!models)
        return;
    // The Fund page offers the clinic's doctors, while the other two offer all its users, since
    // goods and patient bills are not tied to a doctor's list. The group that only shows a doctor
    // is swapped for the one with the list.
    if (kind == FundPage) {
        ui.groupDoctor->setVisible(false);
        ui.groupDoctorNew->setVisible(true);
        choice = ui.selectDoctor;
        choice->setModel(models->doctorsQueryModel(uint(Socket::clinic().id()), {}, QStringLiteral("lastname|firstname")));
    } else if (kind == PatientPage || kind == GoodsPage) {
        (kind == PatientPage ? ui.groupDoctor_2 : ui.groupDoctor_3)->setVisible(false);
        (kind == PatientPage ? ui.groupDoctorNew_2 : ui.groupDoctorNew_3)->setVisible(true);
        choice = kind == PatientPage ? ui.selectDoctor_2 : ui.selectDoctor_3;
        choice->setModel(models->clinicUsersModel(uint(Socket::clinic().id())));
    } else {
        return;
    }
    choice->setModelColumn(1);
    const quint16 visitOrBill = m_appoint.appDoc() != 0 ? m_appoint.appDoc() : quint16(m_bill.doctor().id());
    const Data::User user = Socket::user();
    // On a goods bill a user without the service bit starts with themselves; in the other cases
    // the doctor of the visit is proposed, or the bill's if the visit has none.
    const uint wanted = kind == GoodsPage && !(user.level() & Data::User::ServiceLevel) ? uint(user.id()) : uint(visitOrBill);
    QAbstractItemModel *model = choice->model();
    int found = -1;
    for (int row = 0; row < model->rowCount() && found < 0; ++row) {
        if (model->index(row, 0).data().toUInt() == wanted)
            found = row;
    }
    // If the wanted user is not in the list no one is chosen, so that the first entry does not
    // slip in unnoticed.
    choice->setCurrentIndex(found);
}

void BillDialog::disableWidgets(const QStringList &names)
{
    // A widget of a page not built cannot be found by name, so the pages are built first. Names
    // that match nothing are passed over.
    buildAllPages();
    for (const QString &name : names) {
        if (QWidget *widget = findChild<QWidget *>(name))
            widget->setEnabled(false);
    }
}

void BillDialog::on_directiveButton_clicked()
{
    const BillHooks &hooks = BillHooks::installed();
    if (!hooks.pickReferral)
        return;
    Data::Patient patient;
    if (Model::instance())
        patient = Model::instance()->patientListModel()->patient(uint(m_appoint.appPat().id()), 2);
    const std::optional<QString> number = hooks.pickReferral(this, patient);
    // The field is written only when the picker returned a number; a picker closed without a
    // choice leaves what was there.
    if (number)
        ui.directiveField->setText(*number);
}

// ---- patient, payer and contract ----

void BillDialog::setPatient(const Data::Patient &patient)
{
    // The visit keeps the patient as given, and the copy for the bill gets the region added to its
    // address: "Pikk 1" becomes "Pikk 1, Tartu". Calling this again with the longer form adds
    // nothing.
    m_appoint.setAppPat(patient);
    Data::Patient copy = m_appoint.appPat();
    // A bill's patient carries the address with its region already (a credit note or a copy of a
    // bill starts from one): the region is added once.
    const QString region = QLatin1String(", ") + RegionModel::regionName(copy.regionCode(), copy.country());
    if (!copy.address().endsWith(region))
        copy.setAddress(copy.address() + region);
    m_bill.setPatient(copy);
    // The country's number is the fallback when the model does not know the country. Otherwise its
    // second code is used under the new rules and the first one before, so m_newRTA has to be
    // settled earlier.
    QByteArray countryCode = QByteArray::number(copy.country());
    if (Model *models = Model::instance()) {
        const Data::Country country = models->countryModel()->country(copy.country());
        if (country.m_id != 0)
            countryCode = m_newRTA ? country.m_code2 : country.m_code;
    }
    m_bill.setPatientCountryCode(countryCode);
    loadPatient();
}

// Shows the bill's patient on all pages and gets what hangs on the patient: contracts, the payer
// lists and the visit fee. It is used for stored bills directly and for new ones through
// setPatient().
void BillDialog::loadPatient()
{
    const Data::Patient patient = m_bill.patient();
    const QByteArray unit = patient.ehakCode();
    // A unit code of "-1" stands for none and is shown as an empty field.
    const QStringList texts = {patient.firstName(), patient.lastName(), QString::fromUtf8(patient.patientCode()),
                               unit.isEmpty() || unit == "-1" ? QString() : QString::fromUtf8(unit), patient.address()};
    onPage(FundPage, [this, texts] {
        QLineEdit *fields[5] = {ui.patientFirst, ui.patientLast, ui.patientSS, ui.patientAddressCode, ui.patientAddress};
        for (int i = 0; i < 5; ++i)
            showText(fields[i], texts.at(i));
    });
    onPage(PatientPage, [this, texts] {
        QLineEdit *fields[5] = {ui.patientFirst_2, ui.patientLast_2, ui.patientSS_2, ui.patientAddressCode_2, ui.patientAddress_2};
        for (int i = 0; i < 5; ++i)
            showText(fields[i], texts.at(i));
    });
    onPage(GoodsPage, [this, texts] {
        QLineEdit *fields[5] = {ui.patientFirst_3, ui.patientLast_3, ui.patientSS_3, ui.patientAddressCode_3, ui.patientAddress_3};
        for (int i = 0; i < 5; ++i)
            showText(fields[i], texts.at(i));
    });
    // A stored bill may be opened without a visit. The contracts below are looked up by the
    // visit's patient, so the bill's patient is put there.
    if (m_appoint.appPat().id() == 0)
        m_appoint.setAppPat(patient);

    Data::Request contracts(Data::ContractListType);
    contracts.setParameter(QStringLiteral("id"), quint32(patient.id()));
    if (Socket *link = Socket::instance()) {
        // Contracts come in one of three ways. A stored bill asks and goes on, as the answer may
        // fill in later; a run of bills answers from its own lists; any other new bill waits up to
        // 30 seconds.
        Data::Response asked{QString()};
        if (m_bill.billId() != 0) {
            // With the opening's other answers: one meant for the bill before is dropped.
            link->send(contracts, QString(), 0).then(m_opening ? m_opening : this, [this](const Data::Response &answer) {
                setContractData(answer);
            });
        }
        else if (m_contractLists && m_contractLists(quint32(patient.id()), asked))
            setContractData(asked);
        else {
            // The editor can be closed and destroyed while it waits for the answer, so the members
            // may be touched only if the guarded pointer still holds.
            QPointer<BillDialog> self(this);
            const Data::Response answer = link->call(this, contracts, 30000);
            if (!self)
                return;
            setContractData(answer);
        }
    }

    Data::Patient cached = patient;
    if (Model::instance()) {
        // A record the cache holds whole is what the look-up would answer, without its wait.
        PatientListModel *patients = Model::instance()->patientListModel();
        cached = patients->cached(uint(patient.id()));
        if (cached.id() == 0 || int(cached.fetchType()) != 2)
            cached = patients->patient(uint(patient.id()), 2);
    }
    const uint company = uint(cached.company());
    const uint comp = billParameter(QStringLiteral("comp")).toUInt();
    const bool global = BillSettings::flag("Client/globalCompanies");
    const bool offered = company != 0 || comp != 0 || global;
    onPage(PatientPage, [this, offered] { ui.boxPayor->setVisible(offered); });
    // The two pages differ: the patient page shows the payer box when the patient or the bill has
    // a company or companies are global, while the goods page needs a company and hides the box
    // when they are global.
    onPage(GoodsPage, [this, company, comp, global] { ui.boxPayor_2->setVisible(company == 0 && comp == 0 ? false : !global); });
    if (offered && Model::instance()) {
        const bool storedType1 = m_bill.billId() != 0 && m_bill.type() == Data::Bill::SalesBill;
        const bool storedType2 = m_bill.billId() != 0 && m_bill.type() == Data::Bill::GoodsBill;
        const auto fill = [company, comp](QComboBox *box, QRadioButton *firm, bool storedOfType) {
            if (!Model::instance())
                return;
            box->setModel(Model::instance()->companyModel());
            box->setModelColumn(1);
            // The stored bill's own payer is chosen on the page of its kind, elsewhere the
            // patient's company. The firm button is checked only for a payer stored on the bill,
            // so a patient's company alone is a proposal.
            const uint wanted = storedOfType ? comp : company;
            QAbstractItemModel *model = box->model();
            int found = -1;
            for (int row = 0; row < model->rowCount() && found < 0; ++row) {
                if (model->index(row, 0).data(Qt::EditRole).toUInt() == wanted)
                    found = row;
            }
            box->setCurrentIndex(found);
            if (storedOfType && comp != 0)
                firm->setChecked(true);
        };
        onPage(PatientPage, [this, fill, storedType1] { fill(ui.comboCompany, ui.payorCompany, storedType1); });
        onPage(GoodsPage, [this, fill, storedType2] { fill(ui.comboCompany_2, ui.payorCompany_2, storedType2); });
    }
    // Asked for only when the editor shows: one working hidden (a run of bills) shows nothing.
    m_visitFeePatient = patient;
    // A new patient makes the earlier answer void, so the fee may be asked for again. A window
    // already in view asks now, another one in showEvent().
    m_visitFeeAsked = false;
    if (isVisible())
        loadVisitFee();
}

void BillDialog::loadVisitFee()
{
    if (m_visitFeeAsked)
        return;
    // Set before the request, so that showing the window again does not repeat it for the same
    // patient.
    m_visitFeeAsked = true;
    onPage(PatientPage, [this, patient = m_visitFeePatient] { ui.visitFeeLabel->load(patient); });
}

namespace {

// The test whether a page's rows read otherwise than they do now. They are kept as the shared
// list they are: a list never touched since is that list still, one touched is compared as the
// user reads it.
FormEdits::ChangedSince billRowsChangedSince(const BillsRowModel *model)
{
    const Data::BillRowList before = model->rows();
    return [model, before] {
        if (model->rows().isSharedWith(before))
            return false;
        // The earlier rows are put into a short-lived model of the same kind, so that both sides
        // are turned into text by the same rules and differ only where the user would see it.
        const BillsRowModel earlier(Data::Appoint(), 0, model->kind(), before, model->isSales());
        return FormEdits::rowsText(model) != FormEdits::rowsText(&earlier);
    };
}

} // namespace

void BillDialog::showEvent(QShowEvent *event)
{
    // Set before anything is put into the fields: from now on the user can have typed into a date
    // field, so putDate() may no longer skip a date that looks equal.
    m_everShown = true;
    // Done before the base class handles the event, so that the held texts and colours are there
    // when the window is first painted.
    putShownTexts();
    if (m_unattended)
        styleShownPage();
    PersistentDialog::showEvent(event);
    // The editor's form is taller than a 1366 x 768 screen: its fields scroll, its buttons stay
    // in view.
    WindowPlacement::keepWithinScreen(this);
    loadVisitFee();
    // The rows as the opening (and the window that opened the editor) left them.
    for (BillsRowModel *rows : {fundRows(), patientRows(), goodsRows()}) {
        // The rows of this moment are the starting point for asking about unsaved changes. Rows
        // filled in by the opening therefore do not count as the user's edits.
        if (rows)
            m_edits->watchKept(rows, [rows] { return billRowsChangedSince(rows); });
    }
}

void BillDialog::closeEvent(QCloseEvent *event)
{
    // Only the window's X is the user's; the editor's own close() after saving, deleting or
    // sending has nothing left to ask about.
    const QScopedValueRollback<bool> itself(m_closingItself, m_closingItself || !event->spontaneous());
    // The base class ends in reject(), which reads the flag. The rollback restores it afterwards,
    // so a close that was refused does not leave later ones unasked.
    PersistentDialog::closeEvent(event);
}

void BillDialog::reject()
{
    // Escape and the window's X arrive here without the flag and are asked about unsaved changes;
    // a no keeps the window open.
    if (!m_closingItself && !m_edits->mayClose(tr("arvel")))
        return;
    PersistentDialog::reject();
}

// Writes the answer into the working table and reads the patient's contracts back from it into one
// list model. The model belongs to the editor and not to a page, so the corrections menu can count
// the contracts before the patient page is built.
void BillDialog::setContractData(const Data::Response &response)
{
    m_contractsIn = true;
    if (!m_contractsTable)
        m_contractsTable = std::make_unique<WorkingTables::ContractsTable>();
    m_contractsTable->write(m_appoint, response);
    // One list for the editor's life, read again for each bill it is opened on by one statement.
    if (!m_contracts)
        m_contracts = new QSqlQueryModel(this);
    if (!m_contractRows) {
        m_contractRows = std::make_unique<QSqlQuery>();
        // The first part makes one blank row with id 0, which the ordering by id keeps on top, and
        // cancelled contracts are left out. The patient's id is bound anew at each call, so the
        // statement is prepared only once.
        m_contractRows->prepare(QStringLiteral(
            "SELECT 0 AS contractID, '' AS label UNION ALL SELECT contractID, contractID || ' ' || "
            "coalesce(doctorName, '') FROM contracts WHERE patientID=? AND coalesce(cancel, '') <> 'true' ORDER BY 1"));
    }
    m_contractRows->bindValue(0, uint(m_appoint.appPat().id()));
    if (!m_contractRows->exec())
        logFailure(Q_FUNC_INFO, *m_contractRows);
    m_contracts->setQuery(*m_contractRows);
    onPage(PatientPage, [this, contracts = m_contracts, contractId = billParameter(QStringLiteral("contractId"))] {
        {
            // Setting the model would move the list to its first row by itself. The signals are
            // held back so that the slot does not take this for a chosen contract and reprice the
            // rows.
            QSignalBlocker quiet(ui.contractCombo);
            if (ui.contractCombo->model() != contracts)
                ui.contractCombo->setModel(contracts);
            if (ui.contractCombo->modelColumn() != 1)
                ui.contractCombo->setModelColumn(1);
            ui.contractCombo->setCurrentIndex(-1);
        }
        // The blank row is always counted, so more than one row means at least one contract, and
        // only then is the box worth showing.
        ui.contractBox->setVisible(contracts->rowCount() > 1);
        const uint wanted = contractId.toUInt();
        for (int row = 0; row < contracts->rowCount(); ++row) {
            if (contracts->index(row, 0).data().toUInt() == wanted && !contractId.isEmpty()) {
                ui.contractCombo->setCurrentIndex(row);
                break;
            }
        }
    });
}

void BillDialog::on_contractCombo_currentIndexChanged(const QString &text)
{
    // The blank entry and a bill added by hand change no prices.
    if (text.isEmpty() || text == QLatin1String("0") || billParameter(QStringLiteral("manualAdd")) == QLatin1String("true"))
        return;
    BillsRowModel *model = patientRows();
    if (!model || model->rowCount() == 0)
        return;
    // A chosen contract takes the place of other discounts: the one for the whole bill is cleared
    // and each row is set to 100%, just as the contract correction does for a stored bill. The
    // total is worked out once after the last row.
    ui.patientDiscount->clear();
    for (int row = 0; row < model->rowCount(); ++row)
        model->setData(model->index(row, BillsRowModel::Multiplier2), QStringLiteral("100%"), Qt::EditRole);
    model->recalcTotal();
}

void BillDialog::on_buttonAddCompany_clicked()
{
    if (BillHooks::installed().editCompanies)
        BillHooks::installed().editCompanies(this);
}

void BillDialog::on_buttonAddCompany_2_clicked()
{
    on_buttonAddCompany_clicked();
}

void BillDialog::setGuardians(const Data::Response &response)
{
    m_guardiansIn = true;
    const Data::PatientList guardians = response.data().value<Data::PatientList>();
    // Without guardians the box keeps the hidden state that openBill() gave it.
    if (guardians.isEmpty())
        return;
    const bool storedGuardian = m_bill.billId() != 0 && m_bill.parameters().contains(QStringLiteral("guardian"));
    const uint chosen = billParameter(QStringLiteral("guardian")).toUInt();
    const int kind = m_bill.type();
    // Adds a blank entry with id 0 and then the guardians, shows the box, and chooses the stored
    // guardian on the page of the bill's own kind only. The ids are kept as unsigned numbers, the
    // type in which the stored one is searched for.
    const auto show = [this, guardians, storedGuardian, chosen](QComboBox *box, QWidget *group, bool own) {
        box->addItem(QString(), 0u);
        for (const Data::Patient &guardian : guardians)
            box->addItem(QStringLiteral("%1 - %2").arg(guardian.fullName(false), QString::fromUtf8(guardian.patientCode())),
                         uint(guardian.id()));
        group->setVisible(true);
        if (storedGuardian && own) {
            const int index = box->findData(chosen);
            if (index >= 0)
                box->setCurrentIndex(index);
        }
    };
    onPage(PatientPage, [this, show, kind] { show(ui.billGuardianSelect, ui.billGuardianBox, kind == PatientPage); });
    onPage(GoodsPage, [this, show, kind] { show(ui.billGuardianSelect_2, ui.billGuardianBox_2, kind == GoodsPage); });
}
