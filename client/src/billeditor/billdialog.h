#pragma once

// The editor of one bill on three pages: the bill to the Health Insurance Fund, the patient bill
// and the goods bill. Constructing it does the whole opening: a new bill gets its defaults and
// the patient's full record, a stored bill is shown read-only; the choice lists are filled, the
// pages and buttons follow the bill's kind and the user's rights, and the patient's guardians,
// contracts and insured status are asked from the server.

#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/cache/workingtables.h"
#include "client/src/kit/persistentdialog.h"
#include "client/src/billeditor/billpagesave.h"
#include "client/src/link/saveattempts.h"
#include "data/records/appoint.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/records/clinic.h"
#include "data/records/healthfund.h"
#include "data/stream/response.h"

#include "client/src/billeditor/billformtext.h"
#include "ui_billdialog.h"
#include "ui_billfundpage.h"
#include "ui_billgoodspage.h"
#include "ui_billpatientpage.h"

#include <QDate>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class BillsRowView;
class FormEdits;
class LoadingOverlay;
class QAbstractItemModel;
class QComboBox;
class QDateEdit;
class QDomNode;
class QLineEdit;
class QSqlQuery;
class QSqlQueryModel;

namespace Data {
class Bill;
}

// The class of an ID card's answer status bytes: 0 success (exactly 90 00), 1 a wrong PIN with
// tries left, 2 the PIN blocked, 3 any other card error.
int cardStatusCode(const QByteArray &status);

// The amount rounded to the firm's service decimals (`Bills/serviceComma`, at most 2), half away
// from zero: 2.675 is 2.68.
double roundToServiceDecimals(double amount);
int serviceDecimals();
// An amount as the editor's fields show it: fixed service decimals.
QString serviceAmountText(double amount);
// The amount after a discount text ("10%" or an amount). An amount is shared out in proportion
// to `reference` when that is not zero; a result below zero is 0 unless `credit`.
double applyDiscount(double amount, const QByteArray &discount, bool credit, double reference);
// The prefix of new bill numbers of a clinic: its "BillPrefix", else the year's two or four
// digits or the firm's own text as the firm's settings choose; empty when none.
QByteArray billNumberPrefix(quint16 clinicId);
// The firm's visit row of a visit's bill: for a patient under 20 (no birth date counts) the Fund's
// visit code (`Bills/HKVisit`; the clinic's "HKVisitCode" before `Bills/HKVisitCode`) at the adult
// price, else the every-visit code (`Bills/AllVisit`, an empty code too); false when none applies.
bool visitFeeRow(const Data::Appoint &appoint, Data::BillRow *row);
// The Fund rows cut down to a reimbursed sum, in order: rows keep their prices until the sum runs
// out, the row where it does takes the rest (whatever its coefficient), later rows cost 0.
Data::BillRowList spreadFundSum(const Data::BillRowList &rows, double sum);

namespace Ui {
// The editor's widgets under one name: the window's and its three pages'. The widgets of a page
// not built yet are null (a stored bill builds the pages it does not show when first needed).
struct billDialog : billWindow, billFundPage, billPatientPage, billGoodsPage {
};
} // namespace Ui

class BillDialog : public PersistentDialog
{
    Q_OBJECT

public:
    struct RunOptions;
    // `run`: how the hidden editor of a run of bills opens, from its first bill on.
    BillDialog(const Data::Appoint &appoint, const Data::Bill &bill, bool lockKind, bool useNewRTA,
               QWidget *parent = nullptr, const RunOptions *run = nullptr);
    ~BillDialog() override;

    // ---- for the windows that open the editor ----
    // Offers the doctor (or, on a goods bill, the user) in a choice instead of the fixed fields.
    void setupDoctorSelection();
    // Disables the named widgets of the editor; unknown names are skipped.
    void disableWidgets(const QStringList &names);
    // The largest sum the Fund bill may have; 0 for none.
    void setMaxBillSum(double sum) { m_maxTotal = sum; }
    double maxBillSum() const { return m_maxTotal; }
    // Only the Fund page is used (a prosthesis bill): the other two pages are disabled and the
    // coefficient column shows only for profile "A36".
    void updateTabsForProfile();
    // The benefit limits arrived for a quick Fund bill; locks the page to the benefit's profile.
    void applyBenefitLimit(double ravi, double prot, const QByteArray &raviType);
    void setCloseAfterSave(bool on) { m_closeAfterSave = on; }
    // Opens the editor, never shown and opened on a new bill, again on another new bill: the form
    // goes back to how it was built and the bill is opened as a new editor would open it. Saves
    // building the form for each bill of a run. False when the editor cannot be reused; whether the
    // opening went through, isConstructed() tells.
    bool reopen(const Data::Appoint &appoint, const Data::Bill &bill);
    // Where a new bill takes its patient's contract list (the answer to 107 by patient "id") from
    // instead of asking and waiting: a run asks for all its patients' lists at once. False: the
    // list is asked for as usual.
    using ContractLists = std::function<bool(quint32 patientId, Data::Response &answer)>;
    void setContractLists(const ContractLists &lists) { m_contractLists = lists; }
    void setRefreshParentBills(bool on) { m_refreshParentBills = on; }
    // Where a run of bills (the contract clients' month) takes each patient page instead of the
    // editor's waiting for its answer: the editor checks and composes the bill as for its own
    // save, sends the page's first attempt (`BillPageSave::send`) and hands it on; the bill then
    // counts as stored here, with no id. The run takes the answer up by `BillPageSave::take`, as
    // the editor's own save would. Unset: the editor waits.
    using PageStore = std::function<void(const BillPageSave::Sending &save)>;
    void setPageStore(const PageStore &store) { m_pageStore = store; }
    struct RunOptions
    {
        // As setContractLists, for the first bill too.
        ContractLists contractLists;
        // An editor that is never shown asks for nothing only a user could use: the patient's
        // guardians (a new bill's guardian is the user's choice from a list that opens on none)
        // and the insured status (shown on the Fund page; its answer comes from the event loop,
        // after the bill was composed and stored). Its line edits are styled only if it shows.
        bool unattended = false;
    };

    // ---- state ----
    Data::Bill bill() const;
    Data::Appoint appoint() const { return m_appoint; }
    bool isConstructed() const { return m_constructed; }
    bool usesNewFundRules() const { return m_newRTA; }
    double treatmentLimit() const { return m_raviLimit; }
    double prostheticsLimit() const { return m_protLimit; }
    Data::Injured injured() const { return m_injured; }
    // Whether the opening's guardians and contracts have come (they may come after the insured
    // status, asked later).
    bool guardiansAndContractsIn() const { return m_guardiansIn && m_contractsIn; }
    QMap<int, QString> mobileRegions() const { return m_regions; }
    BillsRowModel *fundRows() const;
    BillsRowModel *patientRows() const;
    BillsRowModel *goodsRows() const;
    // Every page built.
    Ui::billDialog &form();

    // ---- utilities ----
    void loadCommentPresets();
    void showComment(const QString &text, QComboBox *choice, QLineEdit *field);
    void storeComment(QComboBox *choice, QLineEdit *field);
    // Every row's discount leaves each unit at 0 or more; on an ordinary bill a percentage
    // above 100 and a negative discount fail too. A credit bill always passes.
    bool rowDiscountsValid(const Data::BillRowList &rows) const;
    bool hasDiscount() const;
    // The coefficient choices of the Fund rows: 1.0 and 0.4.
    static QAbstractItemModel *coefficientModel(QObject *parent);

    // How long a new bill waits for the patient's full record (tests shorten it).
    static void setPatientWaitTimeout(int ms);
    // Whether a stored bill builds all three pages at opening instead of only its own (tests
    // compare the two).
    static void setEveryPageAtOpening(bool all);
    // How long a save waits for the server's answer to each page; 0 restores the pages' own
    // (a minute, twenty seconds for goods). Tests shorten it.
    static void setSaveTimeout(int ms);
    // ---- the Fund exchange ----
    // Asks the Fund what became of the bill: the details of a new-rules bill (`rta`), else the
    // summary-bill query of an older one.
    void checkFundStatus(bool rta);
    // The summary-bill query's data: "billno" (series and number), "orderType", "dateFrom".
    static Data::StringMap summaryQuery(const Data::Bill &bill);
    // The Fund reimbursed `sum` of the stored Fund bill: its rows are cut to it and the services
    // move to the patient bill, where the Fund's part is the discount; then it is saved.
    void changeHyvitisAmounts(double sum);
    // A benefit bill just stored (type "33" or "31") goes to the Fund, over X-tee or signed with
    // the ID card; false when it did not (the user was told).
    bool sendBenefitBill(const Data::Bill &stored);
    // Whether this editing stored the Fund bill (a refused sending clears it: the next save
    // stores and sends it again).
    bool fundBillStored() const { return m_hkSaved; }

    // ---- corrections of a stored bill ----
    // The codes of the corrections menu's entries for this bill and user, in menu order.
    QList<int> correctionCodes() const;
    static QString correctionText(int code);
    // Carries out one entry: its dialog, the change, the push and closing.
    void runCorrection(int code);
    void changeAssistants();
    // A payment reference for a bill's prefix and number (`base`) or its patient's id, as the
    // firm's settings choose, with its check digit.
    static QString referenceNumber(const QByteArray &base, qint64 patientId);

    // ---- printouts and e-mail ----
    // Prints (0) or saves as PDF (4) the bill as the server holds it.
    void printBill(int destination);
    // Mails the stored bill without showing the editor or the form.
    void sendBillEmail(const QString &address, int templateId);

    // The visit fee's row for a quick bill, first on the patient page.
    void addVisitFeeRow();
    // The patient's bills that this editing stored, in order.
    QList<Data::Bill> storedBills() const;
    bool isApproved() const { return m_approved; }
    LoadingOverlay *savingOverlay() const { return m_savingOverlay; }

public slots:
    void setPatient(const Data::Patient &patient);
    void setGuardians(const Data::Response &response);
    void setContractData(const Data::Response &response);
    void setInjuredStatus(const Data::Response &response);
    void setProfile(uint userId);
    void setRTASpeciality(const QString &profile = QString());
    void HKlimit(double ravi, double prot, const QByteArray &raviType);
    void setHKTotal(const QString &total, bool eur);
    void btnAdmin();
    void receivedRTAResponse(const Data::Response &answer);
    void receivedResponse(const Data::Response &answer);
    void createSalesBill();

    // Esc, Ctrl+W, the window's X and "Katkesta muutmine": asks first when the user changed
    // something.
    void reject() override;

    void on_billSave_clicked();
    void on_billApprove_clicked();
    void on_billApproveAndSend_clicked();
    void on_billApprovePay_clicked();
    void on_billChange_clicked();
    void on_billCancel_clicked();
    void on_billDelete_clicked();
    void on_billPrint_clicked();
    void on_billPDF_clicked();
    void on_billEmail_clicked();
    void on_billEmail_clicked(bool hiddenSend);

    void on_billTotal_textChanged(const QString &text);
    void on_billTotal_2_textChanged(const QString &text);
    void on_billTotal_5_textChanged(const QString &text);
    void on_patientDiscount_textChanged(const QString &discount);
    void on_patientDiscount_2_textChanged(const QString &discount);
    void discountChanged(int index);
    void discountChanged2(int index);

    void on_profile_currentIndexChanged(int index);
    void on_type_currentIndexChanged(int index);
    void on_selectDoctor_currentIndexChanged(int index);
    void on_contractCombo_currentIndexChanged(const QString &text);
    void on_buttonAddCompany_clicked();
    void on_buttonAddCompany_2_clicked();
    void on_directiveButton_clicked();
    // Each due-date choice sets its page's date whenever it toggles.
    void on_p7_toggled(bool) { setDueDate(false, 7, 0); }
    void on_p14_toggled(bool) { setDueDate(false, 14, 0); }
    void on_k1_toggled(bool) { setDueDate(false, 0, 1); }
    void on_k3_toggled(bool) { setDueDate(false, 0, 3); }
    void on_p7_2_toggled(bool) { setDueDate(true, 7, 0); }
    void on_p14_2_toggled(bool) { setDueDate(true, 14, 0); }
    void on_k1_2_toggled(bool) { setDueDate(true, 0, 1); }
    void on_k3_2_toggled(bool) { setDueDate(true, 0, 3); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void forgetRowSums();

private:
    // ---- pages ----
    enum Page { FundPage = Data::Bill::FundBill, PatientPage = Data::Bill::SalesBill, GoodsPage = Data::Bill::GoodsBill };
    bool isBuilt(Page page) const { return m_built[page]; }
    void showCommentPresets(int page, bool read, const QStringList &presets);
    void showInjuredStatus(const Data::Injured &injured, bool insured, bool pensioner, const Data::Patient &visitPatient);
    // Builds the page's widgets and does on them, in order, what was put off for them.
    void buildPage(Page page);
    void buildAllPages();
    // Does the work on the page's widgets now, or when the page is built.
    void onPage(Page page, const std::function<void()> &work);
    // Connects this window's on_<name>_<signal> slots to the named objects.
    void connectSlotsOf(const QList<QObject *> &objects);

    // ---- totals ----
    void recomputePage(bool goods, const QString &discount);
    // A page's rows added up before the bill discount (which each keystroke in it changes): net
    // and VAT in cents, for as long as the rows, the credit mark and the decimals stay.
    struct RowSums {
        const BillsRowModel *model = nullptr;
        bool credit = false;
        int decimals = -1;
        qint64 net = 0;
        qint64 vat = 0;
    };
    RowSums rowSums(BillsRowModel *model, bool credit, int decimals, int page);
    RowSums m_rowSums[2];
    void updateApprovePay();
    void setTabTitle(QWidget *page, const QString &total);
    // ---- saving ----
    bool fundChecksPass();
    bool reasonGiven(QComboBox *choice, QLineEdit *field) const;
    void chooseIssuers();
    void composePage(Page page);
    void composeRows(BillsRowModel *model, bool fundPage, bool patientPage);
    // The prefix of a bill not yet stored: the clinic's run for new bills.
    void numberNewBill();
    void composeDoctor(QWidget *group, QComboBox *choice);
    void composeDiscountReason(QComboBox *choice, QLineEdit *field);
    enum class Sent { Stored, Refused, Unknown };
    // The editor kept open after its save shows the bill as the server stored it.
    void showStoredBill(const Data::Bill &stored);
    Sent storePage(Page page, int timeoutMs, Data::Bill &stored);
    void endSave(const QString &text, const QString &title = QString());
    void sendToFund(MispXteeDialog::Query query, const QByteArray &ssid, const QString &title);
    bool markBenefitBillSent();
    // Sends the editor's bill as a change; done only when the server stored it (or, its answer
    // lost, a re-read shows the change).
    bool pushBillChange(const std::function<bool(const Data::Bill &)> &shows);
    bool storeFundOutcome(int status, const QString &xtee, const QString &reason, bool dropFundId);
    void markNotSent(const QString &reason);
    void rewriteRowsForFundSum(const QDomNode &node, double amount);
    bool correctionAllowed();
    void pushCorrection();
    void mailBill(bool hiddenSend, const QString &address, int templateId);
    bool pushStatusChange(int status, const QString &reason);
    void updateActionButtons();

    Data::Clinic m_fundIssuer;
    Data::Clinic m_patientIssuer;
    bool m_quietLayoutRequest = false;
    // Each page's save across its attempts: pressed again after an answer that never came, the
    // same page goes out under its first request id.
    SaveAttempts m_pageSaves[3];
    MispXteeDialog *m_xteeDialog = nullptr;

    void loadPatient();
    void setDueDate(bool goods, int days, int months);
    // The fields the editor only shows (the patient's, the doctor's, the bill's number and dates
    // as text): nothing of the editor reads them, so one not shown takes their texts only when it
    // shows or hands out its form. Laying out a text costs more than the rest of its opening.
    void showText(QLineEdit *field, const QString &text);
    // The same for a label's style sheet (the insured status in red): restyling costs more still.
    void showStyleSheet(QWidget *widget, const QString &sheet);
    void putShownTexts();
    // A date field's new date; one that holds it already is left alone while the editor was never
    // shown (nobody typed into it).
    void putDate(QDateEdit *field, const QDate &date);
    // Gives the form's line-edit style sheet to the line edits under root.
    void styleLineEdits(QWidget *root);
    void styleShownPage();
    void styleShownPages();
    // The form's icons, which the form itself leaves out so that each picture is read only once.
    void setIcons();
    bool applyNewBillDefaults();
    void showStoredHeader();
    void showBillFields();
    void showStoredComment();
    void fillDiscountReasons();
    void fillMobileRegions();
    void fillVisitTypes();
    void fillTableList(QComboBox *box, const QString &sql);
    void fillFundList(QComboBox *box, const QString &group, bool codeOnly);
    // The items (text, data) the opening puts into a choice list after those the form holds,
    // added in one step.
    using Choices = QList<QPair<QString, QVariant>>;
    // The codes of a group of the Fund's list in their order, "code - name" unless `codeOnly`.
    static Choices fundChoices(const QString &group, bool codeOnly);
    void setChoices(QComboBox *box, const Choices &items);
    // Adds the items after those the list holds, in one step.
    static void appendChoices(QComboBox *box, const Choices &items);
    void dropChoices(QComboBox *box, int from);
    void setUpFundPage();
    void setUpFundRules();
    void makeRowModels();
    void setReadOnly();
    void applyProfileRule();
    void setPageEnabled(QWidget *page, bool enabled);
    bool selectByData(QComboBox *box, const QVariant &data);
    bool isDetaineeClinic(quint16 clinicId) const;
    Data::Clinic issuingClinic() const;
    QString billParameter(const QString &key) const;
    void setBillParameter(const QString &key, const QString &value);
    void removeBillParameter(const QString &key);
    BillsRowModel *rowsOf(BillsRowView *view) const;

    // What the form's widgets held when it was built, for a reopening.
    struct FormState
    {
        struct Widget
        {
            // What the widget is, read once: a reopening sets back hundreds of them.
            enum Kind { Other, OwnedEdit, LineEdit, ShownText, Radio, Button, Date, Choice, Label, Text, Tabs };
            QPointer<QWidget> widget;
            Kind kind = Other;
            bool hidden = false;
            // Shown and hidden by Qt itself, not by the opening.
            bool shownByQt = false;
            bool disabled = false;
            bool checked = false;
            bool readOnly = false;
            int count = 0;
            int index = -1;
            QString text;
            QString styleSheet;
            QDate date;
        };
        QList<Widget> widgets;
        QString title;
        int page = -1;
        // The pages' titles, which carry their totals.
        QList<QPair<QWidget *, QString>> pageTitles;
    };
    FormState snapshotForm() const;
    QList<QLineEdit *> shownOnlyFields() const;
    // `keepPage`: the opening chooses the page itself, so the one shown stays.
    void restoreForm(const FormState &state, bool keepPage);
    void openBill(bool lockKind, bool useNewRTA);

    Ui::billDialog ui{};
    std::unique_ptr<FormState> m_builtForm;
    // The choice lists the opening fills (setChoices), and those a reopening left filled with
    // the bill before's items, by the number of items the form holds: the opening keeps them
    // when it fills in the same, and what it does not fill again is emptied once it is done.
    QSet<QComboBox *> m_choiceLists;
    QHash<QComboBox *, int> m_leftChoices;
    // The dates the reopening sets back only when the opening did not set them itself.
    QHash<QDateEdit *, QDate> m_unrestoredDates;
    QHash<QLineEdit *, QString> m_shownTexts;
    QHash<QWidget *, QString> m_shownStyleSheets;
    bool m_formHandedOut = false;
    bool m_everShown = false;
    bool m_reopenLockKind = false;
    bool m_reopenNewRTA = false;
    bool m_built[3] = {false, false, false};
    QList<std::function<void()>> m_pending[3];
    // While work put off for a page is done: the opening's choices, not a user's.
    bool m_replaying = false;
    bool m_hkSaved = false;
    bool m_cashSaved = false;
    bool m_goodsSaved = false;
    Data::Appoint m_appoint;
    // The bills are kept in billdialog.cpp and named here by reference, so that this header only declares a
    // bill: the many files that open an editor are not compiled again with every change to bill.h.
    struct Bills;
    std::unique_ptr<Bills> m_bills;
    Data::Bill &m_bill;
    Data::Bill &m_savedHKBill;
    Data::Bill &m_savedCashBill;
    Data::Bill &m_savedGoodsBill;
    QList<Data::Bill> &m_storedBills;
    bool m_payAfterApprove = false;
    bool m_approved = false;
    double m_maxTotal = 0.0;
    Data::Injured m_injured;
    double m_raviLimit = -1.0;
    double m_protLimit = -1.0;
    QByteArray m_raviType;
    LoadingOverlay *m_savingOverlay = nullptr;
    bool m_closeAfterSave = true;
    bool m_refreshParentBills = true;
    bool m_appDateAsCloseDate = false;
    bool m_newRTA = false;
    bool m_constructed = false;
    bool m_approveAndSend = false;
    QStringList m_a66Types;
    QMap<int, QString> m_regions;
    QSqlQueryModel *m_contracts = nullptr;
    std::unique_ptr<QSqlQuery> m_contractRows;
    // Writes each opening's contract list, its statements prepared once for the editor's life.
    std::unique_ptr<WorkingTables::ContractsTable> m_contractsTable;
    ContractLists m_contractLists;
    PageStore m_pageStore;
    bool m_unattended = false;
    // The context of the answers one opening waits for without blocking (guardians, insured
    // status): an editor opened again drops the answers meant for the bill before.
    QObject *m_opening = nullptr;
    // An insured-status answer that came while the opening still waited (for the patient's
    // record): shown once the opening is done, or the stored bill's fields would be set over it.
    std::optional<Data::Response> m_injuredWhileOpening;
    bool m_guardiansIn = false;
    bool m_contractsIn = false;
    // The patient whose visit fee the label is to show once the editor shows.
    Data::Patient m_visitFeePatient;
    bool m_visitFeeAsked = true;
    void loadVisitFee();
    QSet<QWidget *> m_styledPages;
    // What the user changed since the bill was opened or saved.
    FormEdits *m_edits = nullptr;
    // While the editor closes itself (after saving, deleting or sending): nothing to ask.
    bool m_closingItself = false;
    std::function<void(const QString &, bool)> m_benefitPatient;
};
