#pragma once

// The doctor's treatment card of one patient: the patient header, the chart, the status and
// visit diary views, the documents and the bills, opened for one appointment.

#include "client/src/kit/hooktable.h"
#include "client/src/chart/chartbase.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/bills/billowner.h"
#include "client/src/kit/persistentdialog.h"
#include "client/src/tooth/cardcloseguard.h"
#include "client/src/tooth/toothvisitwidget.h"
#include "data/records/anamnesis.h"
#include "data/records/appoint.h"
#include "data/records/directive.h"
#include "data/records/image.h"
#include "data/records/toothvisit.h"
#include "data/records/treatmentplan.h"
#include "data/stream/response.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>

namespace Ui {
class ToothDialog;
}
namespace Data {
class RecipeList;
}
class ToothDialog;
class DocumentLists;
class QAbstractItemModel;
class QButtonGroup;
class QLabel;
class QTabWidget;
class QTextBrowser;
class QuestionsWidget;
class OrtoAnamnesis;
class ProofDialog;
class QProgressDialog;
class ToothMenu;
class ToothPrintDialog;
class ToothRenderer;
class ToothScene;
class ToothVisitEditor;
class TreatmentWidget;
class EndoWidget;
class PicturesWidget;
class VisitBilling;
struct CardCalendar;
class BillsDebtListWidget;

// Places on the card that neighbouring features fill. The application installs the factories it
// has; an unset place stays empty, an unset editor leaves its button disabled.
struct ToothCardPlaces : Wiring::Listed<ToothCardPlaces>
{
    using Panel = std::function<QWidget *(const Data::Appoint &appoint, QWidget *parent)>;
    using Action = std::function<void(const Data::Appoint &appoint, QWidget *card)>;

    Panel documentsPanel;
    Panel pictureStrip;
    Panel planView;
    Action healthRecord;
    // A stored referral opened from a visit's button on the card's appointment; returns the
    // referral as the editor left it (bit 0x2 of its action: the documents panel reloads).
    std::function<Data::Directive(const Data::Appoint &appoint, const Data::Directive &directive, QWidget *card)>
        storedReferral;
    // The patient's referrals and their answers (a visit's digital referral button).
    Action referrals;
    // The patient's notes as a passing message (the tray, or the main window's notice area).
    std::function<void(const QString &title, const QString &text, int ms)> notify;
    // The pictures the strip lists, for the printout.
    std::function<Data::ImageList(QWidget *strip)> pictureImages;
    // Whether the firm is Estonian: only then the card offers the national health record.
    std::function<bool()> estonian;
    // The window the cards belong to.
    std::function<QWidget *()> mainWindow;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("documentsPanel", documentsPanel);
        t.member("pictureStrip", pictureStrip);
        // No area builds the card's plan view yet: the plans page stays empty.
        t.unset("planView", planView);
        t.member("healthRecord", healthRecord);
        t.member("storedReferral", storedReferral);
        t.member("referrals", referrals);
        t.member("notify", notify);
        t.member("pictureImages", pictureImages);
        t.member("estonian", estonian);
        t.member("mainWindow", mainWindow);
        return t;
    }
    QStringList unsetMembers() const { return table().names(); }

    static ToothCardPlaces &installed();
};

class ToothDialog : public PersistentDialog, public ToothVisitHost, public BillListOwner, public VisitBillOwner
{
    Q_OBJECT

public:
    ToothDialog(const Data::Appoint &appoint, QWidget *parent = nullptr);
    ~ToothDialog() override;

    Ui::ToothDialog *form() const { return ui; }
    TreatmentWidget *planWidget() const { return m_plans; }
    Data::Appoint appoint() const { return m_appoint; }
    // The moment the card's views other than the diary show.
    Data::Appoint activeAppoint() const { return m_activeAppoint; }
    bool editModeEnabled() const { return m_editMode; }
    // Whether a card opened for the appointment allows entries: a visit with an id that is active,
    // being billed, paid in full or in part, or billed to the Fund.
    static bool opensForEditing(const Data::Appoint &appoint);
    bool chartEnabled() const { return m_chartEnabled; }
    // The diary's blocks made so far (more follow as it is scrolled).
    QList<ToothVisitWidget *> visitWidgets() const;
    int pendingBlocks() const { return m_pendingBlocks.size(); }
    // What did not load within the time-out.
    QStringList missing() const;
    static void setLoadTimeout(int ms);
    // Tests answer the printout's chooser (click one of its buttons).
    static void setPrintChooserRun(const std::function<void(ToothPrintDialog *)> &run);
    // Tests answer the certificate opened from a visit's button.
    static void setProofRun(const std::function<void(ProofDialog *)> &run);
    // Tests watch the pictures' fetch for the printout (cancel it through the dialog) and
    // shorten its wait per picture.
    static void setPictureFetchRun(const std::function<void(QProgressDialog *, int done)> &run, int timeoutMs = 60000);
    // Tests answer the closing question (true: close and lose the changes).
    static void setCloseQuestionRun(const std::function<bool(const QString &place)> &run);

    // Unsaved work on the card: a view number as in the tool box.
    void lockView(int view) { m_lockedViews.insert(view); }
    void releaseView(int view) { m_lockedViews.remove(view); }
    // Whether the card holds unsaved work, asked by every way of closing it; a part of the card
    // that keeps work of its own adds itself as a source.
    CardCloseGuard &closeGuard() { return m_closeGuard; }
    bool canClose();

    // ToothVisitHost
    void setAssistantsToAppoint(int appointId, int assistantId, int technicianId) override;
    void visitChangeClicked(const QList<Data::ToothVisit> &entries) override;
    void visitDeleteClicked(const QList<Data::ToothVisit> &entries) override;
    void visitSaved() override;
    void updateAfterEtervisNullify(const QString &field, const QStringList &idList) override;
    void visitBillButtonClicked(QAbstractButton *button) override;
    bool editsVisits() const override { return m_editor != nullptr; }
    // The editor of a visit's entries (toothvisitediting.cpp).
    ToothVisitEditor *visitEditor() const { return m_editor; }
    // Starts a new entry of the card's appointment.
    void addVisit();
    // "Tühista" on the open entry: after a question when something was typed, the entry goes
    // unsent and the diary and the chart are as they were.
    void undoVisit();
    // The bills of the visit's entries (toothvisitbills.cpp).
    VisitBilling *billing() const { return m_billing; }
    // The calendar that opened the card; a card opened elsewhere (the patient list) has none.
    void setCalendar(const CardCalendar &calendar);
    // The root-canal editor of the open entry's tooth (toothendoediting.cpp).
    EndoWidget *endoWidget() const { return m_endo; }
    // The patient's picture strip, when the application placed one.
    PicturesWidget *pictureStrip() const;
    // The patient's overdue bills, shown from the debt label; a click opens the bill.
    BillsDebtListWidget *debtList() const { return m_debtList; }
    // What a bill editor opened over the card tells it: its bills stored, a bill of the visit paid.
    void reloadBills() override;
    void visitBillsPaid(const Data::Appoint &visit, const QList<int> &billIds) override;

public slots:
    // A bill of the card's visit was paid in the bill editor's payment window.
    void updateAppBill();
    // The bills page: a free new bill, a bill of the list, a bill of the debts list.
    void on_billAddButton_clicked();
    void on_billsView_clicked(const QModelIndex &index);
    void showBillDialogById(uint billId);
    // The patient's entries as they are now (a save's reloaded list): newer than any list asked before.
    void setToothVisitList(Data::Response data);
    void setToothList(Data::Response data);
    void setQuickList(Data::Response data);
    void showNotes(Data::Response data);
    void setBillList(Data::Response data);
    void createQuestionList(Data::Response data);
    void activateView(int index);
    void sceneExpand();
    // Shows the chart (true) or hides it, only when it is not so already.
    void forceSceneExpand(bool expand = true);
    // Something changed that a save would keep: the open status's save button (and the open
    // entry's) follows, never while a save runs.
    void setSaveEnabled(bool enabled = true);
    void reload();
    // Rebuilds the chart for a view (the tool box's page) at its moment.
    void updateScenes(int view);
    // The diary's filters: a tooth by the combo box's item (0 every entry), only the user's visits.
    void filterVisitsByTooth(int index);
    // The status buttons: 0 a new status, 1 undo, 2 change the chosen one, 3 save the open one.
    void sceneAction(int action);
    // A button meant for editing is enabled only in edit mode.
    void enableButton(QAbstractButton *button, bool enabled = true);
    void selectStatusDate(const QModelIndex &index);
    void showOnlyMyVisits(bool show);
    // The plan page's chart: view 0 the present status (a plan is proposed from it), view 1 the
    // stored plan of app's id; the plan's chart stored under the plan.
    void loadTreatmentScene(int view, const Data::Appoint &app);
    void saveTreatmentScene(const ToothDataList &list, const Data::TreatmentPlan &plan);
    void addTreatment();
    // The side menu's proposal boxes ("ravi", "kroonid") are the user's settings.
    void saveTreatmentBoxes(QAbstractButton *btn);
    // A visit's stored prescription or referral, by the id its button's name carries: fetched
    // (21 "recipeId", 59 "directiveId"), opened when it is the card's patient's.
    void visitRecipeButtonClicked(QAbstractButton *button);
    void visitDirectiveButtonClicked(QAbstractButton *button);
    // Opens the root-canal editor on the side menu's active tooth of the open entry, or closes it.
    void showEndoWidget();
    // The entry editor's document buttons (toothvisitdocuments.cpp): a new prescription with the
    // entry's diagnosis, and the side menu's count of the patient's active prescriptions.
    void recipeAddButton_clicked();
    void updateRecipesCount(int count);
    // The chart is shown or hidden, or the picture strip opened or closed: the strip's tiles get
    // the room of the pages below the chart.
    void hideTreatmentStack(bool hide);

public:
    // Stores a chart under the active appointment; the rows sent with 12 (action 8).
    Data::ToothList updateToothList(const ToothDataList &teeth);
    static QString sqliteVersion();
    // Whether the card's chart carries any recorded action.
    bool chartIsEmpty() const;
    bool statusOpen() const;
    // The anamnesis pages' answers as the status save pushes them (27), and their summary.
    Data::QuestionList anamnesisAnswers() const;
    QString anamnesisSummary() const;
    // Statuses change only on the server's today or yesterday.
    static bool statusChangeable(const QDate &date, const QDate &today);
    // Prints the card through the chooser: 0 every visit, else the entries of that appointment.
    void printCard(quint32 appId);

public slots:
    // Every close (Esc, Ctrl+W, the window's X) ends here: the card goes only when the guard agrees.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The printout's line of the prescription a visit's button names (21 "recipeId", waited for
    // 3000 ms); empty unless the server gives exactly one numbered prescription of the patient.
    QString prescriptionLine(const QString &buttonName) const;
    // The prescriptions request 21 gives for the id a button's name carries (empty for none).
    static Data::RecipeList storedRecipes(const QString &buttonName);
    void loadPatient();
    void fillVisitList();
    void showOpeningPage();
    void showAllBlocks();
    // Makes the diary's next visits until the listed ones reach below what the diary shows.
    void fillDiaryView();
    int diaryViewHeight() const;
    // Makes the frame of a visit not listed yet (by its index among them), with its blocks, at
    // its place in the diary.
    QWidget *showVisit(int pending);
    bool m_filling = false;
    void fitChart();
    void openStatus(int button);
    void closeStatus();
    // Read-only governs the charts and the tooth menu: an open status or an open entry makes them
    // take changes. The diary's chart draws on the tooth records the status view saves, so while
    // the card is read-only it takes no click at all.
    void setReadOnly(bool readOnly);
    // A chart that takes no change shows the card's green behind its teeth.
    void tintCharts();
    void showAnamnesisTab(int shown, int hidden);
    void saveStatus();
    void refreshStatusDates();
    // Of a status date list: the row the status page shows first (-1 with none), and the
    // appointment of a row.
    int statusRowShown(const QAbstractItemModel *dates) const;
    Data::Appoint statusAppoint(const QModelIndex &index) const;
    void showPatientIndices();
    void applyFilter(ToothVisitWidget *block);
    // The filter over a visit's frame: its blocks shown or hidden, their headers, the frame hidden
    // when none is shown.
    void filterFrame(QWidget *frame);
    void wireBlock(ToothVisitWidget *block, const Data::Appoint &visit);

    // A visit of one doctor not listed yet: its entries in tooth order, each with its diagnosis,
    // which with the entries' codes decides the entries that share a block.
    struct PendingBlock
    {
        Data::Appoint appoint;
        QList<int> tmpIds;
        QStringList diagnoses;
        // The entries' first teeth, for the filter; the visit's place in the diary.
        QList<int> teeth;
        int order = 0;
    };
    // Whether the diary's filter would show any block of the visit.
    bool filterShows(const PendingBlock &visit) const;
    // The frames of the listed visits, in order.
    QList<QWidget *> visitFrames() const;
    // The visit's certificate from the server, opened when it is the card's patient's.
    void openProof(quint32 proofId);
    // The documents panel reloads one of its lists (request type, the panel's slot) after an
    // editor changed a document.
    void reloadDocuments(int type, void (DocumentLists::*list)(Data::Response));
    void answered(int type);
    void takeVisitList(const Data::Response &data, quint64 asked);
    void loadTimedOut();
    QLabel *headerLabel(const char *name) const;

    Ui::ToothDialog *ui;
    Data::Appoint m_appoint;
    Data::Appoint m_activeAppoint;
    ToothDataList m_teeth;
    QMap<qint32, Data::ToothVisit> m_visitsById;
    ToothRenderer *m_renderer;
    QPointer<QWidget> m_documentsPanel;
    ToothScene *m_visitScene = nullptr;
    bool m_editMode = false;
    // The signed-in doctor has an undeleted entry in the card's own visit (read with the diary).
    bool m_ownEntryInVisit = false;
    bool m_readOnly = true;
    bool m_chartEnabled = true;
    bool m_reloadVisits = true;
    bool m_visitsLoaded = false;
    // Lists of the patient's entries in the order they were asked, and the newest one shown. An
    // answer's continuation may run after a save's reloaded list was shown (that list is read at
    // once, the answer waits for the event loop): an older list shown then would drop the saved
    // entry from the diary.
    quint64 m_visitListsAsked = 0;
    quint64 m_visitListShown = 0;
    // The chart came before the entries: the page the card opens on waits for them.
    bool m_openingPageDue = false;
    // A page the user opened while the answers were on their way: the card stays on it. The
    // opening page's own change of page is not the user's.
    bool m_pageChosen = false;
    bool m_choosingOpeningPage = false;
    QSet<int> m_lockedViews;
    QSet<int> m_pending;
    // Diary blocks not made yet, newest first.
    QList<PendingBlock> m_pendingBlocks;
    int m_filterTooth = -1;
    QButtonGroup *m_statusButtons = nullptr;
    QPointer<QAbstractItemModel> m_statusDates;
    bool m_statusSaving = false;
    // Something was changed that a save would keep (setSaveEnabled).
    bool m_dataChanged = false;
    QTabWidget *m_anamnesisTabs = nullptr;
    QTextBrowser *m_questionsText = nullptr;
    QuestionsWidget *m_questions = nullptr;
    OrtoAnamnesis *m_orto = nullptr;
    QTimer m_loadTimeout;
    // Visit editing: the editor in place of the diary while an entry is open.
    void installVisitEditing();
    void installCloseGuard();
    // The side menu and the charts beside it (toothdialogmenu.cpp): a clicked tooth opens its
    // page, the indices follow the chart, the menu's edits reach the status or the open entry.
    void installToothMenu();
    void wireVisitScene();
    void showVisitScene();
    // A change of the chart or the menu made for the open entry.
    void updateVisitData(uchar objectId, uchar actionGroupId, uchar sideId);
    void updateVisitChanges(const ToothChanges &changes);
    // The questionnaire of the status shown (the card's appointment when it has none of its own).
    void requestStatusQuestions();
    // A new status starts from today's chart, visits' work included, less the periodontal values.
    void startNewStatus();
    CardCloseGuard m_closeGuard;
    // Replaced by a fresh card: no longer offered for the patient.
    bool m_retired = false;
    friend ToothDialog *openToothDialog(const Data::Appoint &appoint);
    // A block's tooth and bill buttons of its visit's editing.
    void wireVisitEditing(ToothVisitWidget *block, const Data::Appoint &visit);
    void showVisitEditor(bool show);
    ToothVisitEditor *m_editor = nullptr;
    VisitBilling *m_billing = nullptr;
    // The patient's valid insured status from the header, handed to each entry's picker.
    QByteArray m_insuredCode;
    bool m_insuredPensioner = false;
    // The root-canal editor in place of the chart and the card's pages while it is open.
    void installEndoEditing();
    EndoWidget *m_endo = nullptr;
    // What the editor covered, given back as it was when the editor closes.
    bool m_chartBeforeEndo = false;
    bool m_chartButtonBeforeEndo = false;
    // The entry editor's document buttons and the picture strip's teeth, tooth and room.
    void installVisitDocuments();
    void installPictureStrip();
    void connectDocumentsPanel();
    // The entry's diagnosis handed to the documents panel before one of its editors opens.
    void feedDiagnosis();
    TreatmentWidget *m_plans = nullptr;
    BillsDebtListWidget *m_debtList = nullptr;
};

// The card of the appointment's patient: an open one is reused and raised, else a new one is made.
ToothDialog *openToothDialog(const Data::Appoint &appoint);
