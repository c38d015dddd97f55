/*
 * Shows and edits one patient's treatment card. The constructor builds the pages and loadPatient()
 * sends the requests; the answers go into local SQLite tables or straight into widgets, and
 * activateView() draws the chart and the diary from those tables. The charts share the tooth
 * objects in m_teeth, which updateScenes() rewrites for the moment held in m_activeAppoint, so
 * that appointment has to be set before a chart is loaded or stored. The diary is first listed as
 * light PendingBlock records, which become widgets as they scroll into view. openToothDialog() at
 * the end decides whether an open card is reused.
 */
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "client/src/tooth/treatmentwidget.h"

#include "client/src/anamnesis/ortoanamnesis.h"
#include "client/src/anamnesis/proofdialog.h"
#include "client/src/cache/lookupmemo.h"
#include "client/src/cache/model.h"
#include "client/src/tooth/toothvisitbills.h"
#include "client/src/tooth/visitdiary.h"
#include "client/src/tooth/cardheader.h"
#include "client/src/payments/billsdebtlistwidget.h"
#include "client/src/tooth/cardprint.h"
#include "client/src/tooth/sidefacts.h"
#include "client/src/tooth/treatmentdocument.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/kit/clickablelabel.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/windowplacement.h"
#include "data/core/money.h"
#include "data/records/billfigures.h"
#include "data/records/proof.h"
#include "client/src/anamnesis/questionswidget.h"
#include "client/src/cache/cachesql.h"
#include "client/src/cache/createtables.h"
#include "client/src/chart/chartsession.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/chart/toothmenu.h"
#include "client/src/chart/toothprintdialog.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"
#include "client/src/chart/toothstatusview.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/ehealth/prescriptions.h"
#include "client/src/link/socket.h"
#include "client/src/tooth/cardsqlite.h"
#include "client/src/tooth/toothcardcache.h"
#include "client/src/tooth/toothchartstate.h"
#include "client/src/tooth/datelistmodels.h"
#include "data/records/anamnesis.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/records/recipe.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "ui_toothdialog.h"
#include "ui_toothvisitwidget.h"

#include <QAbstractButton>
#include <QFrame>
#include <QProgressDialog>
#include <QVBoxLayout>
#include <tuple>
#include <QApplication>
#include <QBrush>
#include <QPainter>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QSet>
#include <QTextBrowser>
#include <QTextDocument>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QTableWidgetItem>
#include "client/src/kit/wiring.h"

namespace {

// Milliseconds given to a whole round of requests together, not to each one; loadPatient() starts
// the count again.
int g_loadTimeoutMs = 30000;
// When set, this runs instead of exec() on the print chooser. printCard() then reads
// clickedButton() and the checked options as usual, so nothing is printed unless the function
// leaves a button clicked.
std::function<void(ToothPrintDialog *)> g_printChooser;
std::function<void(ProofDialog *)> g_proofRun;
// Called after each step of the picture fetch with the number done so far. It may cancel the
// dialog, because wasCanceled() is read right after it.
std::function<void(QProgressDialog *, int)> g_pictureProgress;
int g_pictureTimeoutMs = 60000;

// The cards alive, so that the cached rows of a patient go only with the patient's last card.
QList<ToothDialog *> &liveCards()
{
    // Holds plain pointers: a card adds itself in the constructor and takes itself out in the
    // destructor. A card that is hidden and waiting for deleteLater() is still listed, which is
    // why openToothDialog() also looks at m_retired.
    static QList<ToothDialog *> cards;
    return cards;
}

// Indexed by the view numbers kept in m_lockedViews. installCloseGuard() checks for 0 to 4 before
// it indexes, so a sixth place needs that check widened too.
const char *const ViewPlaces[] = {"staatuses", "raviplaanis", "ravikandel", "dokumentides", "arvetel"};

// Names a request for the message about what did not load. A type without a case comes out as its
// bare number, so a new request in loadPatient() wants a name here.
QString requestName(int type)
{
    switch (type) {
    case Data::ToothVisitType:
        return ToothDialog::tr("ravikanded");
    case Data::ToothListType:
        return ToothDialog::tr("hambakaart");
    case Data::QuickListType:
        return ToothDialog::tr("patsiendi andmed");
    case Data::PatientBlobType:
        return ToothDialog::tr("märkmed");
    case Data::BillListType:
        return ToothDialog::tr("arved");
    case Data::QuestionType:
        return ToothDialog::tr("ankeet");
    }
    return QString::number(type);
}

// Writes 12.5 as 12.50; a value that cannot be read as a number gives 0.00.
QString twoDecimals(const QVariant &value)
{
    return QString::number(value.toDouble(), 'f', 2);
}

} // namespace

// One set of places shared by all cards. Those the constructor reads count only for cards built
// after they were filled, while notify and storedReferral are looked up again at the moment of
// use.
ToothCardPlaces &ToothCardPlaces::installed()
{
    static ToothCardPlaces places;
    return places;
}

// Takes effect with the next loadPatient(); a timer already running keeps its interval.
void ToothDialog::setLoadTimeout(int ms)
{
    g_loadTimeoutMs = ms;
}

void ToothDialog::setPrintChooserRun(const std::function<void(ToothPrintDialog *)> &run)
{
    g_printChooser = run;
}

void ToothDialog::setProofRun(const std::function<void(ProofDialog *)> &run)
{
    g_proofRun = run;
}

// Sets both values together, so an empty function still replaces the time limit handed to the
// picture fetch.
void ToothDialog::setPictureFetchRun(const std::function<void(QProgressDialog *, int)> &run, int timeoutMs)
{
    g_pictureProgress = run;
    g_pictureTimeoutMs = timeoutMs;
}

void ToothDialog::setCloseQuestionRun(const std::function<bool(const QString &)> &run)
{
    CardCloseGuard::setQuestionRun(run);
}

// m_appoint is the appointment the card was opened for. m_activeAppoint starts as its copy and
// then moves to whichever status, plan or visit the chart stands for; code that stores teeth must
// use the second one.
ToothDialog::ToothDialog(const Data::Appoint &appoint, QWidget *parent)
    : PersistentDialog(parent)
    , ui(new Ui::ToothDialog)
    , m_appoint(appoint)
    , m_activeAppoint(appoint)
    , m_renderer(new ToothRenderer(this))
{
    // From here on the card counts as alive, and the cached rows of its patient are kept while any
    // card of that patient is in the list.
    liveCards() << this;
    ToothCardCache::prepareTables();
    // Position 0 carries the status texts and 1 to 32 the teeth, which makes 33 objects. Charts,
    // menu and visit blocks are all handed these pointers, so a load rewrites the objects in
    // place, and they are freed only in the destructor.
    for (quint8 position = 0; position <= 32; ++position) {
        auto *tooth = new Data::Tooth;
        tooth->setObjectId(position);
        m_teeth.insert(position, tooth);
    }
    // The status buttons' icons are the kit's.
    initKitResources();
    ui->setupUi(this);
    // Qt::Dialog contains the Qt::Window bit, so clearing it removes both and the window bit has
    // to be put back for the card to stay a top-level window with its own buttons.
    setWindowFlags((windowFlags() & ~Qt::Dialog) | Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // A closed card deletes itself, so it has to be created with new, and a pointer to it must not
    // be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);

    Socket *link = Socket::instance();
    // Opening the card is logged under the patient's id. Without a connection the card is still
    // built, but neither this log nor the requests of loadPatient() go out.
    if (link) {
        const Data::LogDataRow row(quint32(m_appoint.patientId()), QStringLiteral("Ravikaart"), 0, 14, QByteArray());
        link->write(Data::Request(Data::LogDataClientActionType, Data::ChangeAction, QVariant::fromValue(row), QString()).toVariant());
    }

    const Data::User user = Socket::user();
    // With the chart switched off the pane stays hidden, the tooth filter goes and printCard()
    // offers no chart options.
    m_chartEnabled = !ChartSession::specialties();
    m_editMode = opensForEditing(m_appoint);
    ui->billAddButton->setEnabled(m_appoint.appId() != 0 && m_editMode);

    // The pane stays shut until activateView() knows whether there is anything to draw in it.
    ui->sceneStack->hide();
    ui->reloadButton->hide();
    // fitChart() scales the whole row into the view. Scroll bars that came and went would change
    // the viewport's size and with it the scale just worked out.
    ui->standardView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->standardView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->standardView->viewport()->installEventFilter(this);
    // The status charts, the side menu and later the diary's scene get the same teeth and
    // renderer, so a change made through one is there for the others at their next repaint.
    ui->tabWidget->setTeeth(m_teeth, m_renderer);
    ui->tabWidget->setReadOnly(true);
    // The card opens read-only.
    tintCharts();
    ui->toothMenuStack->init(m_teeth, m_renderer);
    ui->toothMenuStack->setPatient(m_appoint.appPat());
    // Where the chart is kept a tooth carries the entry's further diagnoses; without it the
    // entry names them itself, and neither the tooth filter nor the chart's formulas mean anything.
    if (m_chartEnabled) {
        if (QWidget *more = ui->toothMenuStack->findChild<QWidget *>(QStringLiteral("visitAddDiagBox2")))
            more->hide();
    } else {
        ui->visitFilterToothComboBox->hide();
        if (QWidget *formulas = ui->toothMenuStack->findChild<QWidget *>(QStringLiteral("formulaFrame")))
            formulas->hide();
    }
    ui->billsView->setColumnCount(4);
    ui->billsView->setHorizontalHeaderLabels({tr("Arve"), tr("Kuupäev"), tr("Summa"), tr("Staatus")});

    // A page change that showOpeningPage() makes itself raises m_choosingOpeningPage first. Any
    // other change counts as the user's choice, and late answers then leave the page alone.
    connect(ui->toothToolBox, &QToolBox::currentChanged, this, [this] {
        if (!m_choosingOpeningPage)
            m_pageChosen = true;
    });
    connect(ui->toothToolBox, &QToolBox::currentChanged, this, &ToothDialog::activateView);
    connect(ui->tableExpandButton, &QToolButton::clicked, this, &ToothDialog::sceneExpand);
    connect(ui->reloadButton, &QPushButton::clicked, this, &ToothDialog::reload);
    // The anamnesis: the summary while the card is read-only, the forms while a status is open.
    m_anamnesisTabs = new QTabWidget(ui->statusPage);
    m_anamnesisTabs->setObjectName(QStringLiteral("anamnesisTabs"));
    m_questionsText = new QTextBrowser(m_anamnesisTabs);
    m_questionsText->setObjectName(QStringLiteral("questionsText1"));
    m_questions = new QuestionsWidget(m_anamnesisTabs);
    m_questions->setObjectName(QStringLiteral("pageQuestions1"));
    m_orto = new OrtoAnamnesis(m_anamnesisTabs);
    m_orto->setObjectName(QStringLiteral("pageQuestions2"));
    m_orto->setCompanion(m_questions);
    // Tab 0 is the summary, tab 1 the general form and tab 2 the orthodontic one.
    // showAnamnesisTab() swaps 0 and 1 by index, so the order of these calls matters.
    m_anamnesisTabs->addTab(m_questionsText, tr("Anamnees"));
    m_anamnesisTabs->addTab(m_questions, tr("Anamnees"));
    m_anamnesisTabs->addTab(m_orto, tr("Orto anamnees"));
    m_anamnesisTabs->setTabVisible(1, false);
    // The answers need room of their own: a low card scrolls its status page rather than
    // squeezing them into a few lines.
    m_anamnesisTabs->setMinimumHeight(240);
    ui->statusLayout->addWidget(m_anamnesisTabs, 1);
    // The ids are the actions sceneAction() switches on: 0 new, 1 undo, 2 change. Opening a status
    // gives the button that was pressed the id 3, which means save, and a button with id 3 is also
    // how statusOpen() recognises an open status.
    m_statusButtons = new QButtonGroup(this);
    m_statusButtons->addButton(ui->statusAddButton, 0);
    m_statusButtons->addButton(ui->statusUndoButton, 1);
    m_statusButtons->addButton(ui->statusChangeButton, 2);
    connect(m_statusButtons, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &ToothDialog::sceneAction);
    // Every change a status save keeps: the side menu's, the charts', the two questionnaires'.
    connect(m_questions, &QuestionsWidget::anamnesisChanged, this, [this] { setSaveEnabled(); });
    connect(m_orto, &OrtoAnamnesis::anamnesisChanged, this, [this] { setSaveEnabled(); });
    connect(ui->toothMenuStack, QOverload<>::of(&ToothMenu::statusDataChanged), this, [this] { setSaveEnabled(); });
    connect(ui->tabWidget, &ToothStatusView::dataChanged, this, [this] { setSaveEnabled(); });
    connect(ui->statusListWidget, &QListView::clicked, this, &ToothDialog::selectStatusDate);
    // Undo waits for an open status, and change for a picked date that may still be changed.
    ui->statusUndoButton->setEnabled(false);
    ui->statusChangeButton->setEnabled(false);
    connect(ui->visitFilterToothComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ToothDialog::filterVisitsByTooth);
    connect(ui->filterMyVisits, &QCheckBox::toggled, this, &ToothDialog::showOnlyMyVisits);
    // The diary's visits are made as they come into view: scrolled to, or uncovered by a larger
    // window.
    connect(ui->visitScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillDiaryView(); });
    ui->visitScroll->viewport()->installEventFilter(this);
    m_loadTimeout.setSingleShot(true);
    connect(&m_loadTimeout, &QTimer::timeout, this, &ToothDialog::loadTimedOut);

    // Neighbours' places: a factory fills one, an unset one stays empty or disabled.
    const ToothCardPlaces &places = ToothCardPlaces::installed();
    if (places.documentsPanel) {
        m_documentsPanel = places.documentsPanel(m_appoint, ui->documentsPage);
        ui->documentsLayout->addWidget(m_documentsPanel);
        connectDocumentsPanel();
    }
    // An installed plan view replaces the built-in one. m_plans is then left unset, and
    // loadTreatmentScene() stops after loading the teeth.
    if (places.planView) {
        ui->plansLayout->addWidget(places.planView(m_appoint, ui->plansPage));
    } else {
        auto *plans = new TreatmentWidget(ui->plansPage);
        m_plans = plans;
        ui->plansLayout->addWidget(plans);
        // An open plan editor makes closing the card ask first.
        // While a plan is edited the other pages stay shut: they would rebuild the chart the plan
        // is drawn on.
        connect(plans, &TreatmentWidget::lockToothDialog, this, [this](int view) {
            lockView(view);
            for (int page = 0; page < ui->toothToolBox->count(); ++page)
                ui->toothToolBox->setItemEnabled(page, page == ui->toothToolBox->currentIndex());
        });
        connect(plans, &TreatmentWidget::releaseToothDialog, this, [this](int view) {
            releaseView(view);
            for (int page = 0; page < ui->toothToolBox->count(); ++page)
                ui->toothToolBox->setItemEnabled(page, true);
        });
        connect(plans, &TreatmentWidget::loadTreatmentScene, this, &ToothDialog::loadTreatmentScene);
        connect(plans, &TreatmentWidget::saveTreatmentScene, this, &ToothDialog::saveTreatmentScene);
        plans->setPatient(m_appoint.appPat());
        plans->loadPlans(int(m_appoint.patientId()));
    }
    if (places.pictureStrip) {
        QWidget *strip = places.pictureStrip(m_appoint, ui->rightPane);
        // activateView() and printCard() look the strip up by this name, so it has to stay the
        // same in all three places.
        strip->setObjectName(QStringLiteral("pictureStrip"));
        ui->rightLayout->addWidget(strip);
        installPictureStrip();
    }
    // A treatment document from the clinic's templates, filed among the patient's pictures.
    auto *treatmentDocument = new QPushButton(tr(" lisa ravidokument"), ui->documentsPage);
    treatmentDocument->setObjectName(QStringLiteral("addTreatDoc"));
    ui->documentsLayout->insertWidget(0, treatmentDocument, 0, Qt::AlignLeft);
    connect(treatmentDocument, &QPushButton::clicked, this, [this] {
        // The callback makes the picture strip ask for its list again; on a card without such a
        // strip it does nothing.
        auto *chooser = new TreatmentDocumentChooser(uint(m_appoint.patientId()), this, [this] {
            if (PicturesWidget *strip = pictureStrip())
                strip->sendRequest();
        });
        chooser->start();
    });
    // The national health record is the Estonian edition's.
    ui->buttonDigilugu->setVisible(!places.estonian || places.estonian());
    // Being shown and being usable are separate questions: the button can be visible for the
    // edition and still be disabled because no healthRecord place was filled.
    ui->buttonDigilugu->setEnabled(bool(places.healthRecord));
    if (!places.healthRecord)
        ui->buttonDigilugu->setToolTip(tr("Terviseinfosüsteemi vaade pole selles paigalduses saadaval"));
    else
        connect(ui->buttonDigilugu, &QPushButton::clicked, this, [this] {
            ToothCardPlaces::installed().healthRecord(m_appoint, this);
        });
    connect(ui->buttonPrintVisit, &QPushButton::clicked, this, [this] { printCard(0); });
    // The side menu's plan proposal boxes show what the proposal uses and keep a click.
    if (auto *proposal = ui->toothMenuStack->findChild<QButtonGroup *>(QStringLiteral("treatmentGroup"))) {
        // A box's whatsThis text is its setting key. The fallback is true only for
        // Treatment/Treat, so for a user with nothing stored that box starts checked and the
        // others clear. setChecked() does not emit buttonClicked, so reading the settings does not
        // write them back.
        for (QAbstractButton *box : proposal->buttons()) {
            const QString key = box->whatsThis();
            box->setChecked(Socket::value(key.toUtf8(), Data::UserLevel, key == QLatin1String("Treatment/Treat")).toBool());
        }
        connect(proposal, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
                &ToothDialog::saveTreatmentBoxes);
    }

    auto *header = new ToothCardHeader(m_appoint, ui->toothMenuStack, this);
    // loadPatient() finds the header by this name to ask for the insured status.
    header->setObjectName(QStringLiteral("cardHeader"));
    m_debtList = new BillsDebtListWidget(this);
    m_debtList->hide();
    header->setDebtList(m_debtList);
    if (auto *debt = ui->toothMenuStack->findChild<ClickableLabel *>(QStringLiteral("debtLabel")))
        connect(debt, &ClickableLabel::clicked, header, &ToothCardHeader::showDebts);
    // The list is closed on any click in it; an id of 0 stands for no bill and opens nothing.
    connect(m_debtList, &BillsDebtListWidget::billClicked, this, [this](uint billId) {
        m_debtList->hide();
        if (billId != 0)
            showBillDialogById(billId);
    });
    installVisitEditing();
    installToothMenu();
    installEndoEditing();
    installVisitDocuments();
    installCloseGuard();
    // Comes last because it looks the header up by name and its answers write into the widgets and
    // models made above.
    loadPatient();
    if (link) {
        Data::Request log(Data::LogMessageType, QString());
        log.setParameter(QStringLiteral("msg"), QStringLiteral("Create ToothDialog"));
        link->write(log.toVariant());
    }
}

// The cached rows go only when no other card of this patient is alive, since both would read the
// same tables. When visitSaved() replaces a card, the new one is already in the list by the time
// the old one gets here, so its rows survive.
ToothDialog::~ToothDialog()
{
    // Taken out first, so the search below meets only other cards.
    liveCards().removeAll(this);
    const quint32 patientId = quint32(m_appoint.patientId());
    bool another = false;
    for (ToothDialog *card : liveCards())
        another = another || quint32(card->m_appoint.patientId()) == patientId;
    if (!another)
        ToothCardCache::clearPatient(patientId);
    if (Socket *link = Socket::instance()) {
        Data::Request log(Data::LogMessageType, QString());
        log.setParameter(QStringLiteral("msg"), QStringLiteral("Delete ToothDialog"));
        link->write(log.toVariant());
    }
    // Frees only the struct of pointers. The widgets are children of the card and go later, in the
    // base class destructor, so their own destructors must not touch the teeth deleted on the next
    // line.
    delete ui;
    qDeleteAll(m_teeth);
}

// Collects the blocks of the visits made so far, frame by frame. Visits still waiting in
// m_pendingBlocks are not among them, so a caller that needs all of them runs showAllBlocks()
// first, as printCard() does.
QList<ToothVisitWidget *> ToothDialog::visitWidgets() const
{
    QList<ToothVisitWidget *> blocks;
    for (QWidget *frame : visitFrames())
        blocks << frame->findChildren<ToothVisitWidget *>(QString(), Qt::FindDirectChildrenOnly);
    return blocks;
}

// The waiting types sit in a set without a fixed order; sorting them by number gives the same
// message for the same missing answers.
QStringList ToothDialog::missing() const
{
    QStringList names;
    QList<int> types = m_pending.values();
    std::sort(types.begin(), types.end());
    for (int type : types)
        names << requestName(type);
    return names;
}

// Returns null when the side menu has no label of that name, so callers test the result before
// writing to it.
QLabel *ToothDialog::headerLabel(const char *name) const
{
    return ui->toothMenuStack->findChild<QLabel *>(QLatin1String(name));
}

// Sends the card's requests in one go, without waiting for one answer before the next question. A
// type joins m_pending when it is sent and leaves it in answered(), in whatever order the answers
// come. reload() runs the whole round again, not just the types that were missing.
void ToothDialog::loadPatient()
{
    const Data::Patient patient = m_appoint.appPat();
    const quint32 patientId = quint32(m_appoint.patientId());
    QString title = tr("Ravikaart - %1 %2").arg(patient.fullName(false), QString::fromUtf8(patient.patientCode()));
    if (Socket::user().level() & Data::User::AdministratorLevel)
        title += QStringLiteral(", ID: %1").arg(patientId);
    setWindowTitle(title);

    if (QLabel *age = headerLabel("ageLabel")) {
        // Below 20 the birth date follows the age, as in "7 - dd.MM.yyyy"; from 20 to 127 the
        // number stands alone, and from 128 on no number is given.
        QString text = patient.age() >= 128 ? QString() : QString::number(patient.age());
        if (text.toInt() < 20 && patient.birthDate().isValid())
            text = QStringLiteral("%1 - %2").arg(text, patient.birthDate().toString(QStringLiteral("dd.MM.yyyy")));
        age->setText(text);
    }

    Socket *link = Socket::instance();
    // Emptied before the connection is checked, so a reload without a link leaves nothing waiting
    // from the round before.
    m_pending.clear();
    if (!link)
        return;
    // The type is noted before the request leaves, so answered() finds it however soon the answer
    // is delivered.
    auto send = [&](Data::Request request, void (ToothDialog::*slot)(Data::Response)) {
        m_pending.insert(request.type());
        link->sendTo(request, this, slot);
    };
    Data::Request bills(Data::BillListType, QString());
    bills.setParameter(QStringLiteral("id"), patientId);
    send(bills, &ToothDialog::setBillList);
    Data::Request entries(Data::ToothVisitType, QString());
    entries.setParameter(QStringLiteral("id"), patientId);
    m_pending.insert(Data::ToothVisitType);
    // Several visit lists can be on their way at once, so each is numbered when it is asked for.
    // The lambda carries the number to takeVisitList(), which drops a list older than the one
    // already shown.
    const quint64 asked = ++m_visitListsAsked;
    link->send(entries, QString(), 0).then(this, [this, asked](const Data::Response &answer) { takeVisitList(answer, asked); });
    // The same request object goes out a second time: the patient id stays in it and only the type
    // changes.
    entries.setType(Data::ToothListType);
    send(entries, &ToothDialog::setToothList);
    Data::Request quick(Data::QuickListType, QString());
    quick.setParameter(QStringLiteral("id"), patientId);
    // The keys are sent without values to name the facts wanted; setQuickList() looks the answers
    // up under the same names.
    for (const char *key : {"debt", "debtAmount", "debtAmnt", "lastPano", "last3D", "lastVisit", "nextVisit"})
        quick.setParameter(QLatin1String(key), QVariant());
    if (auto *header = findChild<ToothCardHeader *>(QStringLiteral("cardHeader")))
        header->queryInsuredStatus();
    send(quick, &ToothDialog::setQuickList);
    if (patient.showNotes()) {
        Data::Request notes(Data::PatientBlobType, QString());
        notes.setParameter(QStringLiteral("id"), patientId);
        send(notes, &ToothDialog::showNotes);
    }
    Data::Request questions(Data::QuestionType, QString());
    questions.setParameter(QStringLiteral("patientId"), patientId);
    // The whole day of the appointment counts.
    questions.setParameter(QStringLiteral("appointDate"), m_appoint.appDate().addDays(1));
    send(questions, &ToothDialog::createQuestionList);
    ui->loadStateLabel->clear();
    ui->reloadButton->hide();
    m_loadTimeout.start(g_loadTimeoutMs);
}

// Takes the type off the waiting list and stops the timeout with the last one. A type that is no
// longer waiting changes nothing in the set.
void ToothDialog::answered(int type)
{
    m_pending.remove(type);
    if (m_pending.isEmpty())
        m_loadTimeout.stop();
}

// Names the answers still out when the time is up and offers a reload. The requests are not
// withdrawn, so an answer that comes later is still taken in by its slot.
void ToothDialog::loadTimedOut()
{
    if (m_pending.isEmpty())
        return;
    // Entries that never came leave the chart to be shown.
    if (m_openingPageDue)
        showOpeningPage();
    ui->loadStateLabel->setText(tr("Ei laadinud: %1").arg(missing().join(QStringLiteral(", "))));
    ui->reloadButton->show();
}

void ToothDialog::reload()
{
    loadPatient();
}

// For a list that arrives without a number of its own: it takes the next one here and so counts as
// newer than all those asked for before it.
void ToothDialog::setToothVisitList(Data::Response data)
{
    takeVisitList(data, ++m_visitListsAsked);
}

// A list that comes out of order ends the waiting but its rows are ignored. Say lists 1 and 2 were
// asked for and 2 arrives first: m_visitListShown becomes 2, list 1 then fails the test 1 > 2, and
// the rows of list 2 stay in the cache and in m_visitsById.
void ToothDialog::takeVisitList(const Data::Response &data, quint64 asked)
{
    if (data.type() != Data::ToothVisitType)
        return;
    answered(data.type());
    if (asked > m_visitListShown) {
        m_visitListShown = asked;
        const Data::ToothVisitList entries = data.data().value<Data::ToothVisitList>();
        m_visitsById.clear();
        for (const Data::ToothVisit &entry : entries)
            m_visitsById.insert(entry.id(), entry);
        ToothCardCache::fillVisits(quint32(m_appoint.patientId()), entries, true);
        // Only marks the diary as out of date. It is rebuilt below if it is in front, otherwise
        // when activateView(2) next runs.
        m_reloadVisits = true;
    }
    m_visitsLoaded = true;
    if (m_openingPageDue)
        showOpeningPage();
    else if (ui->toothToolBox->currentIndex() == 2)
        fillVisitList();
}

// Puts the chart's rows into the cache and leaves the drawing to showOpeningPage(). That runs here
// if the entries have been answered, and otherwise from takeVisitList() or from the timeout.
void ToothDialog::setToothList(Data::Response data)
{
    if (data.type() != Data::ToothListType)
        return;
    answered(data.type());
    ToothCardCache::fillChart(quint32(m_appoint.patientId()), data.data().value<Data::ToothList>(), m_chartEnabled);
    // The page depends on the patient's entries: before their answer the cache may hold none (or
    // an earlier card's), and the card would open on the chart whichever answer came first.
    m_openingPageDue = true;
    if (!m_pending.contains(Data::ToothVisitType))
        showOpeningPage();
}

// The diary when the patient has entries, else the chart (where the chart is kept).
void ToothDialog::showOpeningPage()
{
    // One choice of page for each chart answer; the answer to a reload makes it due again.
    m_openingPageDue = false;
    const int current = ui->toothToolBox->currentIndex();
    // Answers that come late do not take the user off a page opened meanwhile (a click on
    // "Dokumendid" would be undone under the pointer); the chart or the diary there takes them in.
    if (m_pageChosen) {
        if (current == 0 || current == 2)
            activateView(current);
        return;
    }
    // Tells the page change handler that this change is not the user's. The rollback resets the
    // flag on whichever way the method is left.
    const QScopedValueRollback<bool> choosing(m_choosingOpeningPage, true);
    QSqlQuery count;
    // Deleted entries do not count, so a patient who has nothing else opens on the chart. A query
    // that fails is treated as no entries.
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM toothVisitMasterData WHERE patientID = ? AND deleted = 0"));
    count.addBindValue(m_appoint.patientId());
    const bool entries = count.exec() && count.next() && count.value(0).toInt() > 0;
    if (!entries && m_chartEnabled) {
        // setCurrentIndex() emits no signal when the page is already in front, so in that case
        // activateView() is called directly; otherwise currentChanged runs it. The diary branch
        // below does the same.
        if (ui->toothToolBox->currentIndex() == 0)
            activateView(0);
        else
            ui->toothToolBox->setCurrentIndex(0);
    } else if (ui->toothToolBox->currentIndex() == 2) {
        activateView(2);
    } else {
        ui->toothToolBox->setCurrentIndex(2);
    }
}

// Rewrites the shared teeth for a view (0 status, 1 plan, 2 diary) at the moment m_activeAppoint
// stands for, then brings the menu's texts, the indices and the scenes in line. For a plan it
// stops after the load, because loadTreatmentScene() hands the teeth to the plan widget itself.
void ToothDialog::updateScenes(int view)
{
    // A chart loaded again (its answer came late) keeps the marks of the open entry that are not saved yet.
    const QHash<int, QMap<quint16, quint8>> marked = m_editor ? m_editor->markedActions() : QHash<int, QMap<quint16, quint8>>();
    ToothChartState::load(m_teeth, quint32(m_appoint.patientId()), m_appoint.appPat().age(), view, m_activeAppoint,
                          Socket::dateTime(), ToothDateListModel::usesGroupingStatement(sqliteVersion()));
    // The marks were copied out before the load, which overwrites the teeth, and go back only now.
    // A plan's chart is drawn without them.
    if (m_editor && view != 1)
        m_editor->restoreMarkedActions(marked);
    if (view == 1)
        return;
    // The menu's status texts are those of the chart now shown.
    ui->toothMenuStack->loadStatusData(m_teeth.value(0));
    // On the status page the indices are those of the chart shown there (a new status starts
    // from the chart of today and is recorded on it).
    if (view == 0 || ui->toothToolBox->currentIndex() == 0)
        ui->toothMenuStack->calcStatusFormulas(true, view == 2);
    else
        showPatientIndices();
    ui->tabWidget->updateScenes();
    // The diary's scene does not exist until the diary has been shown once.
    if (m_visitScene)
        m_visitScene->update();
}

// A valid date and start in app make that the moment of the chart. With view 0 and no such moment
// the card's own appointment is used. After the load the teeth go to the plan widget, which
// proposes a plan for view 0 and shows the summary for other views.
void ToothDialog::loadTreatmentScene(int view, const Data::Appoint &app)
{
    // The plan's moment serves this load only: a status changed or saved afterwards must not land
    // under the plan's id.
    const Data::Appoint active = m_activeAppoint;
    if (app.appDate().isValid() && app.appStart().isValid())
        m_activeAppoint = app;
    else if (view == 0)
        addTreatment(); // a new plan starts from the present chart, not a status picked earlier
    // Set even when the date was not taken over: the id alone says whose rows are meant, and a new
    // plan keeps the date of the card's appointment.
    m_activeAppoint.setAppId(app.appId());
    updateScenes(view);
    // Put back before the plan widget is called, so anything those calls set off already works
    // with the former appointment.
    m_activeAppoint = active;
    if (!m_plans)
        return;
    m_plans->setTeeth(m_teeth, m_renderer);
    m_plans->createPlanScene();
    if (view != 0)
        m_plans->showPlanSummary();
    else
        m_plans->proposePlan();
}

// Stores the plan's teeth in the local tables and sends the same rows to the server.
// updateToothList() reads the id and the moment from m_activeAppoint, so that is borrowed for the
// store and put back at the end; a return added in between would leave later statuses under the
// plan.
void ToothDialog::saveTreatmentScene(const ToothDataList &list, const Data::TreatmentPlan &plan)
{
    // The plan's rows are kept under the plan's id and creation moment.
    const Data::Appoint active = m_activeAppoint;
    m_activeAppoint.setAppId(quint32(plan.id()));
    m_activeAppoint.setAppDate(plan.createdDateTime().date());
    m_activeAppoint.setAppStart(plan.createdDateTime().time());
    const Data::ToothList rows = updateToothList(list);
    if (!rows.isEmpty()) {
        if (Socket *link = Socket::instance()) {
            Data::Request request(Data::ToothListType, Data::AddAction, QVariant(), QString());
            request.setParameters({{QStringLiteral("list"), QVariant::fromValue(rows)}});
            link->send(request, tr("Raviplaani hambakaardi salvestamine"), 20000);
        }
    }
    m_activeAppoint = active;
}

// Changes only the moment; the teeth follow at the next updateScenes().
void ToothDialog::addTreatment()
{
    m_activeAppoint = m_appoint;
}

// Uses the box's whatsThis text as the key, the same one the constructor reads the state from.
void ToothDialog::saveTreatmentBoxes(QAbstractButton *btn)
{
    if (Socket *link = Socket::instance())
        link->setValue(btn->whatsThis().toUtf8(), Data::UserLevel, btn->isChecked());
}

Data::ToothList ToothDialog::updateToothList(const ToothDataList &teeth)
{
    return ToothChartState::store(teeth, m_activeAppoint);
}

// Asked once per run of the program and then kept, as the library cannot change while it is
// loaded. A failed query gives an empty string. The version decides which form of the date and
// chart statements is used.
QString ToothDialog::sqliteVersion()
{
    static const QString version = [] {
        QSqlQuery query;
        return query.exec(QStringLiteral("SELECT sqlite_version();")) && query.next() ? query.value(0).toString()
                                                                                      : QString();
    }();
    return version;
}

// Writes the money and visit facts into the side menu's labels. A fact is shown only if its key is
// in the answer and the menu has the label; otherwise the label stays as it was.
void ToothDialog::setQuickList(Data::Response data)
{
    if (data.type() != Data::QuickListType)
        return;
    answered(data.type());
    const QMap<QByteArray, QVariant> facts = data.data().value<Data::QuickList>().values();
    QLabel *debt = headerLabel("debtLabel");
    QLabel *caption = headerLabel("labelDept");
    bool inDebt = false;
    if (debt && facts.contains("debt")) {
        inDebt = facts.value("debt").toString() == QLatin1String("Jah");
        debt->setText(facts.value("debt").toString());
        if (inDebt) {
            // With a debt and an amount of 12.5 the label reads 12.50; without an amount the word
            // "Jah" stays.
            debt->setText(facts.contains("debtAmount") ? twoDecimals(facts.value("debtAmount")) : tr("Jah"));
            // setStyleSheet() replaces the whole sheet, so the label's own rules are kept in
            // front, and the leading semicolon closes the last of them.
            debt->setStyleSheet(debt->styleSheet() + QStringLiteral(";color: red; font-weight: bold; text-decoration: underline;"));
            if (Socket::value("Patient/showDebt", Data::FirmLevel, false).toBool())
                QMessageBox::warning(this, tr("Ravikaart"), tr("Sellel patsiendil on võlgnevusi!"));
        }
    }
    // debtAmnt is a different key from debtAmount. A positive value without a debt is money paid
    // ahead, so the caption changes along with the number.
    if (debt && !inDebt && facts.contains("debtAmnt") && facts.value("debtAmnt").toDouble() > 0) {
        if (caption)
            caption->setText(tr("Ettemaks"));
        debt->setText(twoDecimals(facts.value("debtAmnt")));
    }
    const auto dateText = [](const QVariant &value) {
        const QDate date = value.toDate();
        return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    };
    if (QLabel *label = headerLabel("lastPanoLabel"); label && facts.contains("lastPano"))
        label->setText(facts.value("lastPano").toString());
    if (QLabel *label = headerLabel("last3DLabel"); label && facts.contains("last3D"))
        label->setText(facts.value("last3D").toString());
    if (QLabel *label = headerLabel("lastVisitLabel")) {
        if (facts.contains("lastVisit"))
            label->setText(dateText(facts.value("lastVisit")));
        if (facts.value("lastVisitStatus").toInt() == 7)
            label->setStyleSheet(label->styleSheet() + QStringLiteral(";color: red; font-weight: bold;"));
    }
    if (QLabel *label = headerLabel("nextVisitLabel"); label && facts.contains("nextVisit"))
        label->setText(dateText(facts.value("nextVisit")));
}

// Shows nothing for an empty note, and the text is dropped when no notify place is installed.
void ToothDialog::showNotes(Data::Response data)
{
    if (data.type() != Data::PatientBlobType)
        return;
    answered(data.type());
    const QString text = data.data().toString();
    if (text.isEmpty())
        return;
    if (const auto &notify = ToothCardPlaces::installed().notify)
        notify(tr("Zuvelo"), text, 10000);
}

// One answer serves two places: the local bill tables, from which the diary takes its bill
// buttons, and the list on the bills page, which is filled straight from the answer.
void ToothDialog::setBillList(Data::Response data)
{
    if (data.type() != Data::BillListType)
        return;
    answered(data.type());
    // The diary's bill buttons are read from the local tables: the patient's bills are refilled.
    CreateTables::createBillsStructure();
    {
        QSqlQuery clear;
        // This patient's rows are removed from both tables first, so a bill that is gone from the
        // answer does not linger; other patients' rows stay. A failed statement is logged and the
        // filling goes on.
        for (const QString &statement : {QStringLiteral("DELETE FROM bills WHERE patientId=?"),
                                         QStringLiteral("DELETE FROM bills_row WHERE patientId=?")}) {
            clear.prepare(statement);
            clear.addBindValue(m_appoint.patientId());
            if (!clear.exec())
                CacheSql::logFailed(Q_FUNC_INFO, clear);
        }
        Data::StringMap counters;
        CreateTables::createBillsList(data, counters, false);
    }
    // Bills that come after the diary was listed still get their buttons.
    if (m_visitsLoaded && !visitFrames().isEmpty()) {
        // A block reads its bills only once, when it is wired, so visits already on screen have to
        // be made again: now if the diary is in front, else the next time it is opened.
        m_reloadVisits = true;
        if (ui->toothToolBox->currentIndex() == 2)
            fillVisitList();
    }
    const Data::BillList bills = data.data().value<Data::BillList>();
    ui->billsView->setRowCount(0);
    for (const Data::Bill &bill : bills) {
        const int row = ui->billsView->rowCount();
        ui->billsView->insertRow(row);
        // The cell shows the display number and keeps the bill's id behind it as user data.
        auto *number = new QTableWidgetItem(QString::fromUtf8(Data::billDisplayNumber(bill)));
        number->setData(Qt::UserRole, bill.billId());
        ui->billsView->setItem(row, 0, number);
        ui->billsView->setItem(row, 1, new QTableWidgetItem(bill.billStarted().toString(QStringLiteral("dd.MM.yyyy"))));
        ui->billsView->setItem(row, 2, new QTableWidgetItem(Money::text(Money::toCents(Data::billTotalAsked(bill)))));
        ui->billsView->setItem(row, 3, new QTableWidgetItem(bill.status().status() == Data::BillOpen ? tr("avatud") : tr("suletud")));
    }
}

// Fills the questionnaires and builds the read-only summary in the same pass. Everything is found
// by object name: a question's id names its group box, and an option's key names a widget in that
// box. A question whose box is missing is passed over.
void ToothDialog::createQuestionList(Data::Response data)
{
    if (data.type() != Data::QuestionType) {
        SideFacts::apply(nullptr, m_questions, ui->toothMenuStack);
        return;
    }
    answered(data.type());
    const Data::QuestionList list = data.data().value<Data::QuestionList>();
    SideFacts::apply(&list, m_questions, ui->toothMenuStack);
    m_orto->setQuestionList(list);
    m_orto->setEditable(!m_readOnly);
    QString summary;
    bool headerMade = false;
    for (const Data::Question &question : list) {
        // The loop covers page 1 only; the orthodontic form was given the whole list above.
        if (question.pageId() != 1)
            continue;
        auto *box = m_questions->findChild<QGroupBox *>(QString::fromUtf8(question.questionId()));
        if (!box)
            continue;
        // Prepared ahead but added only once an answer gives it something to introduce. From the
        // second question on it begins with a line break.
        const QString header = (headerMade ? QStringLiteral("<BR>") : QString()) + QStringLiteral("<B>")
            + box->title().toHtmlEscaped() + QStringLiteral("</B> - ");
        headerMade = true;
        bool headerAdded = false;
        const auto options = question.options();
        for (auto it = options.constBegin(); it != options.constEnd(); ++it) {
            const QString key = QString::fromUtf8(it.key());
            QWidget *widget = box->findChild<QWidget *>(key);
            // An answer the form no longer asks still names its question.
            if (!widget) {
                if (!summary.contains(header))
                    summary += header;
                headerAdded = true;
                continue;
            }
            // Only widgets lying directly in the question's box are filled; one nested deeper is
            // left to its own parent.
            if (widget->parentWidget() != box)
                continue;
            const QVariant value = it.value();
            // For a check box or radio button the presence of the key is the answer, so it is
            // switched on without looking at the value. The other kinds take the value in the form
            // their field needs.
            if (auto *check = qobject_cast<QCheckBox *>(widget))
                check->setChecked(true);
            else if (auto *radio = qobject_cast<QRadioButton *>(widget))
                radio->setChecked(true);
            else if (auto *line = qobject_cast<QLineEdit *>(widget))
                line->setText(value.toString());
            else if (auto *date = qobject_cast<QDateEdit *>(widget))
                date->setDate(value.toDate());
            else if (auto *spin = qobject_cast<QSpinBox *>(widget))
                spin->setValue(value.toInt());
            else if (auto *edit = qobject_cast<QTextEdit *>(widget))
                edit->setPlainText(value.toString());
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
                plain->setPlainText(value.toString());
            // Answers are the patients' own words: they are shown as text, never as markup.
            const QString text = SideFacts::answerText(box, question, it.key(), widget, true);
            if (text.isEmpty())
                continue;
            if (!headerAdded) {
                summary += header;
                headerAdded = true;
            }
            // On Qt 5's weight scale normal is 50 and demi-bold 63, so 58 separates the two: an
            // answer whose widget is set in bold comes out bold in the summary.
            summary += widget->font().weight() < 58 ? text + QLatin1Char(' ')
                                                    : QStringLiteral("<B>") + text + QStringLiteral("</B> ");
        }
    }
    m_questionsText->setHtml(summary);
}

// Made for the active appointment, not the card's own: when yesterday's status is being changed,
// the answers have to go with that appointment.
Data::QuestionList ToothDialog::anamnesisAnswers() const
{
    Data::QuestionList answers(quint32(m_activeAppoint.patientId()), m_activeAppoint.appId());
    answers << m_questions->questionList();
    answers << m_orto->questionList();
    return answers;
}

QString ToothDialog::anamnesisSummary() const
{
    return m_questionsText->toHtml();
}

// Sets the card up for a page: 0 status, 1 plans, 2 diary, higher ones documents and bills. It
// runs on a page change and also directly from showOpeningPage(), so it has to work when the page
// was already in front.
void ToothDialog::activateView(int index)
{
    ui->tableExpandButton->setEnabled(index == 0 || index == 2);
    ui->sceneStack->setCurrentIndex(index == 0 ? 0 : 1);
    // The pictures go with the chart, the plans and the diary; the documents and bills take the room.
    if (QWidget *strip = findChild<QWidget *>(QStringLiteral("pictureStrip")))
        strip->setVisible(index >= 0 && index <= 2);
    if (index == 0) {
        // An orthodontist starts on the occlusion chart, once: a tab chosen afterwards is kept.
        if (!ui->tabWidget->hasOcclusionChart() && Socket::user().speciality() == "E450")
            ui->tabWidget->setCurrentIndex(3);
        // An open status keeps its date list, because a refresh would swap the model and set the
        // status buttons anew in the middle of the edit.
        if (!statusOpen())
            refreshStatusDates();
        // Drawn after the refresh, since picking a date there moves m_activeAppoint to the status
        // now shown.
        updateScenes(0);
        if (ui->sceneStack->isHidden())
            sceneExpand();
    } else if (index == 2) {
        // The status page may have left an older status active, while the diary stands for the
        // card's own appointment.
        m_activeAppoint = m_appoint;
        updateScenes(2);
        // The diary's chart shows when there is anything to draw. A chart that opens (or closes)
        // does so before the diary is filled: the diary makes only the visits its own height
        // shows, and visits made for the height it had before the chart took its room would be
        // made in vain, out of sight.
        const bool chartPaneChanges = ui->sceneStack->isHidden() == !chartIsEmpty();
        // True when the pane is hidden and there are marks to draw, or open and there are none;
        // one toggle puts either right. chartIsEmpty() looks at the teeth, so the load above has
        // to come first.
        if (chartPaneChanges)
            sceneExpand();
        // Before the entries' answer the cache may still hold an earlier card's rows.
        if (m_reloadVisits && m_visitsLoaded)
            fillVisitList();
        // sceneExpand() ends in showVisitScene() by itself. When the pane did not change, the
        // scene still has to be made or fitted here.
        if (!chartPaneChanges)
            showVisitScene();
    } else if (!ui->sceneStack->isHidden()) {
        // The remaining pages have no chart of their own in the pane, so an open one is shut.
        sceneExpand();
    }
    // Stands last so that it overrules any toggle above.
    if (!m_chartEnabled) {
        ui->tableExpandButton->hide();
        ui->sceneStack->hide();
    }
}

void ToothDialog::sceneExpand()
{
    // isHidden() gives the pane's own state even before the card is on screen, when isVisible()
    // would be false for each of its widgets.
    const bool hidden = ui->sceneStack->isHidden();
    ui->tableExpandButton->setChecked(hidden);
    ui->sceneStack->setVisible(hidden && m_chartEnabled);
    showVisitScene();
}

// The diary's chart is made the first time the diary shows it, however it came into sight (the
// chart may have been opened on the status page already).
void ToothDialog::showVisitScene()
{
    if (ui->toothToolBox->currentIndex() == 2 && !m_visitScene) {
        m_visitScene = new ToothScene(0, m_teeth, m_renderer, this);
        // The scene is made late, so it picks up the state here that setReadOnly() could not give
        // it earlier.
        m_visitScene->setEnabled(!m_readOnly);
        ui->standardView->setScene(m_visitScene);
        wireVisitScene();
    }
    fitChart();
}

// Brings the pane to the wanted state. Hidden and wanted, or open and unwanted, both make the
// comparison true and need one toggle; otherwise only the scene is seen to.
void ToothDialog::forceSceneExpand(bool expand)
{
    if (ui->sceneStack->isHidden() == expand)
        sceneExpand();
    else
        showVisitScene();
}

// Notes that something was changed and lights the save button of an open status. While a save is
// on its way nothing counts as a change, so a late signal from a form cannot light the button
// again before the answer.
void ToothDialog::setSaveEnabled(bool enabled)
{
    const bool saving = m_statusSaving || (m_editor && m_editor->saving());
    const bool changed = enabled && !saving;
    m_dataChanged = changed;
    // The open entry's buttons are its editor's own, enabled while it is open.
    if (ui->toothToolBox->currentIndex() != 0 || !statusOpen())
        return;
    // A button with id 3 exists only while a status is open, which the return above has made sure
    // of.
    m_statusButtons->button(3)->setEnabled(changed);
}

void ToothDialog::fitChart()
{
    // The whole row of teeth is always in sight, whatever the card's size.
    if (m_visitScene && ui->standardView->isVisible())
        ui->standardView->fitInView(m_visitScene->itemsBoundingRect(), Qt::KeepAspectRatio);
}

void ToothDialog::keyPressEvent(QKeyEvent *event)
{
    // A Return that no field took goes no further: the dialog would press its default button,
    // the first of the card's (the printout), in the middle of a doctor's typing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    PersistentDialog::keyPressEvent(event);
}

void ToothDialog::resizeEvent(QResizeEvent *event)
{
    PersistentDialog::resizeEvent(event);
    fitChart();
}

// Lists the patient's visits as records and makes no widgets for them itself; the filter call at
// the end makes those that fit in view. The old frames and waiting records go together, because
// the new order numbers start again from 0.
void ToothDialog::fillVisitList()
{
    m_reloadVisits = false;
    m_pendingBlocks.clear();
    // visitFrames() returns a list of its own, so deleting the frames does not disturb the loop,
    // and a deleted widget drops out of its layout.
    for (QWidget *frame : visitFrames())
        delete frame;
    // Read straight from SQLite: the diary lists thousands of entries, and a variant per value
    // read cost more than the statement.
    CardSqlite::Statement query(CardSqlite::cacheHandle(),
                                QStringLiteral("SELECT tmpID, appointID, appointDoctor, appointDate, toothID, createdBy, rhkID "
                                               "FROM toothVisitMasterData WHERE patientID = ? AND deleted = 0 "
                                               "ORDER BY appointDate DESC, appointStart DESC, appointID DESC, toothID, tmpID"));
    if (!query.isValid()) {
        query.logFailed(Q_FUNC_INFO);
        return;
    }
    // Parameters count from 0 here, and so do the columns below, in the order of the SELECT: 0
    // tmpID, 1 appointment, 2 doctor, 3 date, 4 tooth, 5 author, 6 diagnosis. A column put in the
    // middle shifts all the later numbers.
    query.bind(0, m_appoint.patientId());
    // One frame per visit and doctor; the filter counts every entry, listed yet or not.
    QMap<int, int> perTooth;
    // Finds the record of a visit and doctor wherever it is in the list. The sort order has no
    // doctor in it, so one visit can give doctor 5 on tooth 11, doctor 7 on tooth 12 and doctor 5
    // on tooth 13; the lookup turns these three rows into two records.
    QHash<QPair<quint32, quint16>, int> visitAt;
    int mine = 0;
    bool ownEntry = false;
    const quint32 me = Socket::user().id();
    while (query.next()) {
        perTooth[query.intAt(4)] += 1;
        const quint32 appId = quint32(query.int64At(1));
        const quint16 doctor = quint16(query.int64At(2));
        const int tmpId = query.intAt(0);
        int at = visitAt.value(qMakePair(appId, doctor), -1);
        if (at < 0) {
            PendingBlock block;
            block.appoint = Data::Appoint(appId, QDate::fromString(query.textAt(3), Qt::ISODate), m_appoint.appPat(), doctor);
            at = m_pendingBlocks.size();
            // The record's place in the whole diary. showVisit() goes by it, because a filter can
            // make later visits before earlier ones.
            block.order = at;
            visitAt.insert(qMakePair(appId, doctor), at);
            m_pendingBlocks << block;
            // The visit's first entry names its author.
            mine += me != 0 && quint32(query.int64At(5)) == me;
        }
        // True once the user has an entry in the card's own appointment. An id of 0 must not
        // match, since rows without an appointment would otherwise pass for a visit.
        ownEntry = ownEntry || (me != 0 && appId != 0 && appId == m_appoint.appId() && doctor == me);
        // Fetched by index only now, because the append above may have moved the list's elements.
        PendingBlock &block = m_pendingBlocks[at];
        // The three lists run in parallel, and showVisit() pairs an entry with its diagnosis by
        // position, so an entry has to add to all of them.
        block.tmpIds << tmpId;
        block.diagnoses << query.textAt(6);
        block.teeth << query.intAt(4);
    }
    // A failure on the way is logged, and the rows read until then are still listed.
    if (query.failed())
        query.logFailed(Q_FUNC_INFO);
    const int visits = m_pendingBlocks.size();
    // A doctor keeps one entry per visit: a further tooth goes through the visit's own
    // "add tooth" or through "Salvesta ja lisa", so a second click cannot start a twin entry.
    m_ownEntryInVisit = ownEntry;
    // While the editor is open the add button keeps the state it has.
    if (!m_editor || m_editor->isHidden())
        enableButton(findChild<QPushButton *>(QStringLiteral("visitAddButton")), !m_ownEntryInVisit);

    int total = 0;
    for (int n : qAsConst(perTooth))
        total += n;
    {
        // clear() and the first addItem() change the current index. Without the block the filter
        // would run on a half-filled list.
        const QSignalBlocker blocker(ui->visitFilterToothComboBox);
        ui->visitFilterToothComboBox->clear();
        ui->visitFilterToothComboBox->addItem(tr("kõik (%1)").arg(total));
        for (auto it = perTooth.constBegin(); it != perTooth.constEnd(); ++it)
            ui->visitFilterToothComboBox->addItem(it.key() == 0 ? tr("Üldine (%1)").arg(it.value())
                                                                : QStringLiteral("d%1 (%2)").arg(it.key()).arg(it.value()));
    }
    {
        const QSignalBlocker blocker(ui->filterMyVisits);
        ui->filterMyVisits->setEnabled(mine > 0);
        ui->filterMyVisits->setText(tr("minu kanded (%1)").arg(qMin(visits, mine)));
        // Without any visit of the user's own the box is greyed out, so it must not stay ticked:
        // the diary would be filtered and the user could not undo it.
        if (mine == 0)
            ui->filterMyVisits->setChecked(false);
    }
    ui->visitFilterToothComboBox->setEnabled(!ui->filterMyVisits->isChecked());
    // A newly listed diary starts with all teeth. The call also makes the first visits, through
    // fillDiaryView().
    filterVisitsByTooth(0);
}

// Visits are recognised by their object name, so spacers and other widgets in the layout are
// passed over.
QList<QWidget *> ToothDialog::visitFrames() const
{
    QList<QWidget *> frames;
    for (int i = 0; i < ui->visitListLayout->count(); ++i)
        if (QWidget *frame = ui->visitListLayout->itemAt(i)->widget())
            if (frame->objectName() == QLatin1String("frame"))
                frames << frame;
    return frames;
}

void ToothDialog::filterVisitsByTooth(int index)
{
    const QString text = ui->visitFilterToothComboBox->itemText(index);
    // Reads the tooth back from the item's text. Index 0, all teeth, gives -1; "d36 (2)" gives the
    // characters "36" and so tooth 36; "Üldine (4)" gives "ld", which is no number and so 0, the
    // general entries. A change to the item texts, translated ones included, has to keep this
    // working.
    m_filterTooth = index < 1 ? -1 : text.mid(1, 2).toInt();
    for (QWidget *frame : visitFrames())
        filterFrame(frame);
    // Visits the filter hid leave room for the next ones.
    fillDiaryView();
}

// The two filters exclude each other. Ticking the box sets the tooth choice back to all with its
// signal blocked, so the filter runs once, in the last line, and not twice.
void ToothDialog::showOnlyMyVisits(bool show)
{
    {
        const QSignalBlocker blocker(ui->visitFilterToothComboBox);
        if (show)
            ui->visitFilterToothComboBox->setCurrentIndex(0);
    }
    ui->visitFilterToothComboBox->setEnabled(!show);
    filterVisitsByTooth(0);
}

// Filters the blocks of one visit and hides the frame when none is left, so no empty border stays
// behind.
void ToothDialog::filterFrame(QWidget *frame)
{
    bool any = false;
    for (ToothVisitWidget *block : frame->findChildren<ToothVisitWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        applyFilter(block);
        // isHidden() and not isVisible(): a block in a frame that is not on screen yet would count
        // as invisible whatever the filter said.
        if (block->isHidden())
            continue;
        // Below the first shown block a block of the same diagnosis goes without its header.
        block->form()->header->setVisible(m_filterTooth >= 0 || !any || !block->sameDiagnosis());
        any = true;
    }
    frame->setVisible(any);
}

// A chosen tooth outranks the box for the user's own visits, and it is compared with the block's
// first entry. Without a tooth the block shows if the box is clear or the visit's doctor is the
// user.
void ToothDialog::applyFilter(ToothVisitWidget *block)
{
    const QList<Data::ToothVisit> entries = block->entries();
    bool shown;
    if (m_filterTooth >= 0)
        shown = !entries.isEmpty() && entries.first().firstTooth() == m_filterTooth;
    else
        shown = !ui->filterMyVisits->isChecked() || block->entries().value(0).appoint().appDoc() == Socket::user().id();
    block->setVisible(shown);
}

// Only listens in: the event still goes on to the views, because the base class's answer is
// returned.
bool ToothDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The chart's pane changes size as the pages below it open and close, not only with the card.
    if (watched == ui->standardView->viewport() && event->type() == QEvent::Resize)
        fitChart();
    if (watched == ui->visitScroll->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fillDiaryView();
    return PersistentDialog::eventFilter(watched, event);
}

int ToothDialog::diaryViewHeight() const
{
    // Before the card was first laid out its window's height is the most the diary can show.
    const QWidget *viewport = ui->visitScroll->viewport();
    return viewport->testAttribute(Qt::WA_WState_Visible) || isVisible() ? viewport->height() : height();
}

// Makes waiting visits until the listed ones reach past the visible bottom. With a view 600 high,
// no scrolling and frames of 250 with 6 between them, the sum runs 256, 512, 768, so three visits
// are made and the rest wait.
void ToothDialog::fillDiaryView()
{
    // A new frame changes the diary's height and scroll range, and their signals lead back here;
    // m_filling ends such a nested call at once.
    if (m_pendingBlocks.isEmpty() || m_filling)
        return;
    // A visit is made only once the listed ones end above the diary's visible bottom; while the
    // diary is scrolled near its end, one screen more is made ahead of it.
    const QScrollBar *bar = ui->visitScroll->verticalScrollBar();
    const int view = diaryViewHeight();
    // With a view of 600, a bar at 970 of 1000 is within 40 of the end, so the bottom is 970 + 600
    // + 600 = 2170; at 900 it is 1500. The test of the maximum keeps a diary that cannot scroll,
    // where value and maximum are both 0, from counting as scrolled to its end.
    const int bottom = bar->value() + view + (bar->maximum() > 0 && bar->value() >= bar->maximum() - 40 ? view : 0);
    const QScopedValueRollback<bool> filling(m_filling, true);
    // The blocks of a fill name the same few doctors and users again and again.
    const LookupMemo keepLookups;
    int listed = 0;
    for (QWidget *frame : visitFrames())
        if (!frame->isHidden())
            listed += frame->sizeHint().height() + ui->visitListLayout->spacing();
    // Visits the filter hides stay unmade until it shows them.
    for (int pending = 0; pending < m_pendingBlocks.size() && listed <= bottom;) {
        if (!filterShows(m_pendingBlocks.at(pending))) {
            ++pending;
            continue;
        }
        // showVisit() takes the record out of the list, so the index already points at the next
        // one; only a record that was passed over moves it on.
        QWidget *frame = showVisit(pending);
        // filterShows() accepts a visit for any of its teeth, applyFilter() goes by a block's
        // first entry. A frame can therefore come out hidden, and then it takes no room.
        if (!frame->isHidden())
            listed += frame->sizeHint().height() + ui->visitListLayout->spacing();
    }
}

// Decides from the record alone, so a visit the filter hides costs no widgets. Tooth 0, the
// general entries, is a filter like the others; only -1 means none.
bool ToothDialog::filterShows(const PendingBlock &visit) const
{
    // As applyFilter decides for the blocks: a block's first entry is one of the visit's.
    if (m_filterTooth >= 0)
        return visit.teeth.contains(m_filterTooth);
    return !ui->filterMyVisits->isChecked() || visit.appoint.appDoc() == Socket::user().id();
}

// Turns one waiting record into a frame with its blocks, puts it in its place in the diary and
// applies the current filter to it. The record leaves m_pendingBlocks, so indices held by the
// caller shift.
QWidget *ToothDialog::showVisit(int pending)
{
    const PendingBlock visit = m_pendingBlocks.takeAt(pending);
    int at = 0;
    // Counts the listed frames that belong before this one: with orders 0, 1 and 4 listed, a visit
    // of order 3 goes to position 2. Only frames are counted, so other items in the layout have to
    // stand behind them.
    for (QWidget *listed : visitFrames())
        at += listed->property("visitOrder").toInt() < visit.order;
    auto *frame = new QFrame(ui->visitListLayout->parentWidget());
    frame->setObjectName(QStringLiteral("frame"));
    frame->setProperty("visitOrder", visit.order);
    // Only the frame itself: a bare rule would draw a border around every label inside.
    frame->setStyleSheet(QStringLiteral("#frame { border: 1px solid gray; background: white; }"));
    auto *layout = new QVBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    ToothVisitWidget *previous = nullptr;
    QString diagnosis, codes;
    // Looked up once for the whole visit, not entry by entry.
    const QHash<int, QString> codesOf = VisitDiary::codesByEntry(visit.tmpIds, quint32(m_appoint.patientId()));
    // Only neighbours are joined. Entries with the diagnoses A, A, B, A, the same codes and no
    // chart marks give three blocks: the two first, then B, then the last A.
    for (int n = 0; n < visit.tmpIds.size(); ++n) {
        const QString entryDiagnosis = visit.diagnoses.value(n);
        const QString entryCodes = codesOf.value(visit.tmpIds.at(n));
        // Entries of one diagnosis and the same codes without chart marks share a block.
        if (previous && entryDiagnosis == diagnosis && !previous->hasChartMarks() && entryCodes == codes) {
            previous->addEntry(visit.tmpIds.at(n));
            continue;
        }
        auto *widget = new ToothVisitWidget(visit.appoint, visit.tmpIds.at(n), m_teeth, m_renderer, this, frame);
        // Has to come before wireBlock(), which recognises a following block by its hidden print
        // button.
        if (previous)
            widget->setFollowingEntry(entryDiagnosis == diagnosis);
        wireBlock(widget, visit.appoint);
        layout->addWidget(widget);
        previous = widget;
        diagnosis = entryDiagnosis;
        codes = entryCodes;
    }
    ui->visitListLayout->insertWidget(at, frame);
    filterFrame(frame);
    return frame;
}

// Fills a block's header and connects its buttons. What belongs to the visit as a whole, such as
// bills, printout, certificate, prescription and referral, goes to its first block only. Object
// names carry the ids of the visit or document, and the prescription and referral handlers read
// theirs back from the name.
void ToothDialog::wireBlock(ToothVisitWidget *block, const Data::Appoint &visit)
{
    Ui::ToothVisitWidget *form = block->form();
    const quint32 appId = visit.appId();
    const QDate today = Socket::dateTime().date();
    const Data::User me = Socket::user();

    form->visitDate->setText(visit.appDate().toString(QStringLiteral("dd.MM.yyyy")));
    const Data::User doctor = Model::doctor(visit.appDoc(), false);
    QString doctorText = doctor.displayName(false);
    if (!doctor.license().isEmpty())
        doctorText += QStringLiteral(", ") + QString::fromUtf8(doctor.license());
    form->insertingUserGroup->setText((doctor.level() & Data::User::DoctorLevel) ? tr("Arst: ") : tr("Lisaja: "));
    const quint16 assistantId = block->entries().value(0).assistant();
    if (assistantId != 0) {
        const Data::Assistant assistant = Model::assistant(assistantId, false);
        doctorText = QStringLiteral("%1 (%2. %3)").arg(doctorText, assistant.firstName().left(1), assistant.lastName());
    }
    form->visitDoctor->setText(doctorText);

    // The visit's own buttons belong to its first block.
    const bool following = form->visitPrint->isHidden();
    if (!m_chartEnabled) {
        form->visitAddTooth->setText(tr("lisa töö"));
        form->toothLabel->hide();
    }
    if (!following) {
        // The number of days comes from the firm's settings, 2 when none is stored. A visit that
        // addsTooth() turns down loses the button, and only a button that stays is named after its
        // visit.
        const int visitDays = Socket::value("Bills/visitDays", Data::FirmLevel, 2).toInt();
        if (VisitDiary::addsTooth(visit.appDate(), today, visitDays))
            form->visitAddTooth->setObjectName(QStringLiteral("visitAddButton_%1").arg(appId));
        else
            form->visitAddTooth->hide();

        const bool hideBills = Socket::value("Bills/hideBills", Data::FirmLevel, false).toBool();
        const quint32 patientId = quint32(m_appoint.patientId());
        const auto addButtons = [&](bool fund, const QList<VisitDiary::BillButton> &bills) {
            for (const VisitDiary::BillButton &bill : bills) {
                if (VisitDiary::hidesBill(hideBills, me.level(), me.id(), bill.doctorId))
                    continue;
                QPushButton *button = fund ? static_cast<QPushButton *>(new HKButton(form->billsWidget))
                                           : static_cast<QPushButton *>(new CashButton(form->billsWidget));
                button->setObjectName(VisitDiary::billName(fund, bill));
                button->setText(VisitDiary::billText(fund, bill));
                block->addBillButton(button);
            }
        };
        // Kind 0 asks for the health fund's bills and kind 1 for the cash ones; the first argument
        // of addButtons() picks the matching sort of button.
        addButtons(true, VisitDiary::billsOfVisit(patientId, 0, appId));
        // A doctor without manager rights looks for bills of their own, everyone else for those of
        // the visit's doctor. If that finds none, the lookup below is repeated without a doctor,
        // so bills made by a colleague still get a button.
        const quint32 salesDoctor = (!(me.level() & Data::User::DoctorLevel) || (me.level() & Data::User::ManagerLevel)) ? visit.appDoc() : me.id();
        QList<VisitDiary::BillButton> sales = VisitDiary::billsOfVisit(patientId, 1, appId, salesDoctor);
        if (sales.isEmpty())
            sales = VisitDiary::billsOfVisit(patientId, 1, appId);
        addButtons(false, sales);
        block->updateEditButtons();

        form->visitAddBill->setObjectName(QStringLiteral("BillAddButton_%1_%2").arg(appId).arg(visit.appDoc()));
        const int billDays = Socket::value("Bills/billDays", Data::FirmLevel, 31).toInt();
        if (!VisitDiary::composesBill(visit.appDate(), today, billDays))
            form->visitAddBill->hide();

        form->visitPrint->setObjectName(QStringLiteral("printButton_%1").arg(appId));
        connect(form->visitPrint, &QAbstractButton::clicked, this, [this, appId] { printCard(appId); });

        const quint32 proofId = VisitDiary::documentOf(QStringLiteral("proofs"), appId);
        if (proofId != 0) {
            form->visitProof->setObjectName(QStringLiteral("proofButton_%1").arg(proofId));
            connect(form->visitProof, &QAbstractButton::clicked, this, [this, proofId] { openProof(proofId); });
        } else {
            form->visitProof->hide();
        }
        // The visit's stored prescription and referral open from their buttons; a visit without
        // one has no button.
        const quint32 recipeId = VisitDiary::documentOf(QStringLiteral("recipes"), appId);
        if (recipeId != 0) {
            QAbstractButton *button = form->visitRecipe;
            button->setObjectName(QStringLiteral("recipeButton_%1").arg(recipeId));
            connect(button, &QAbstractButton::clicked, this, [this, button] { visitRecipeButtonClicked(button); });
        } else {
            form->visitRecipe->hide();
        }
        const quint32 directiveId = VisitDiary::documentOf(QStringLiteral("directives"), appId);
        if (directiveId != 0) {
            QAbstractButton *button = form->visitDirective;
            button->setObjectName(QStringLiteral("directiveButton_%1").arg(directiveId));
            if (ToothCardPlaces::installed().storedReferral) {
                connect(button, &QAbstractButton::clicked, this, [this, button] { visitDirectiveButtonClicked(button); });
            } else {
                button->setEnabled(false);
                button->setToolTip(tr("Pole selles paigalduses saadaval"));
            }
        } else {
            form->visitDirective->hide();
        }
    }
    // A digital referral of the visit is opened from the patient's documents.
    bool referral = false;
    // One entry with a refId is enough for the block to offer the referral.
    for (const Data::ToothVisit &entry : block->entries())
        referral = referral || !entry.mapValue(QStringLiteral("refId")).isEmpty();
    form->btn_referral->setVisible(referral && !following);

    // The appointment built from a diary row carries no clinic, so that is filled in from the
    // card's own before an action receives it.
    Data::Appoint appoint = visit;
    appoint.setAppPat(m_appoint.appPat());
    appoint.setAppClinicId(m_appoint.appClinicId());
    const ToothCardPlaces &places = ToothCardPlaces::installed();
    // The click comes long after this method has returned, so the lambda keeps its own copies of
    // the appointment and the action. A place left unset disables the button and says so in the
    // tooltip.
    const auto offer = [this, appoint](QAbstractButton *button, const ToothCardPlaces::Action &action) {
        if (!action) {
            button->setEnabled(false);
            button->setToolTip(tr("Pole selles paigalduses saadaval"));
            return;
        }
        connect(button, &QAbstractButton::clicked, this, [this, appoint, action] { action(appoint, this); });
    };
    offer(form->btn_referral, places.referrals);
    wireVisitEditing(block, visit);
}

void ToothDialog::openProof(quint32 proofId)
{
    // Nothing opens for a certificate the server does not give or of another patient.
    const Data::Proof proof = ProofDialog::fetchStored(proofId, quint32(m_appoint.patientId()));
    if (proof.m_proofId == 0)
        return;
    ProofDialog dialog(m_appoint, proof, this);
    if (g_proofRun)
        g_proofRun(&dialog);
    else
        dialog.exec();
}

// Reads the id out of the button's name, so recipeButton_123 asks for 123, and holds up the caller
// until the answer or the time limit. Without a connection or an id nothing is asked, and a failed
// answer gives an empty list as well.
Data::RecipeList ToothDialog::storedRecipes(const QString &buttonName)
{
    const quint32 id = VisitDiary::documentId(buttonName, QStringLiteral("recipeButton_"));
    Socket *link = Socket::instance();
    if (!link || id == 0)
        return Data::RecipeList();
    Data::Request request(Data::RecipeListType, QString());
    request.setParameter(QStringLiteral("recipeId"), id);
    const Data::Response answer = link->wait(request, 3000);
    return answer.status() == Data::StatusSuccess ? answer.data().value<Data::RecipeList>() : Data::RecipeList();
}

// Gives a line only when exactly one prescription is found, it belongs to this patient and it has
// a number; otherwise the text is empty and printCard() adds nothing.
QString ToothDialog::prescriptionLine(const QString &buttonName) const
{
    const Data::RecipeList found = storedRecipes(buttonName);
    if (found.size() != 1 || found.first().m_clientId != quint32(m_appoint.patientId())
        || found.first().m_recipeNumber.isEmpty())
        return QString();
    const Data::Recipe &recipe = found.first();
    const QString drug = recipe.m_drug.drugName().isEmpty() ? recipe.m_drug.ATCname() : recipe.m_drug.drugName();
    // All values go in through one arg() call, so a percent sign with a digit inside a drug's name
    // is not taken for another placeholder. The last percent sign has no digit after it and is
    // printed as it stands.
    return tr("Väljastatud retsept nr: %1, kuupäev: %2, ravim: %3, toimeaine kogus: %4, soodustus: %5%")
        .arg(QString::fromUtf8(recipe.m_recipeNumber), recipe.m_createdTime.date().toString(QStringLiteral("dd.MM.yyyy")),
             drug, QString::fromUtf8(recipe.m_drug.ATCamount()), QString::number(recipe.m_discountCode));
}

void ToothDialog::visitRecipeButtonClicked(QAbstractButton *button)
{
    const Data::RecipeList found = storedRecipes(button ? button->objectName() : QString());
    // Nothing opens for a prescription the server does not give or of another patient.
    if (found.isEmpty() || found.first().m_clientId != quint32(m_appoint.patientId()))
        return;
    const Data::Recipe edited = Prescriptions::edit(this, m_appoint, found.first());
    // The panel's list is asked for again only when the edit has left bit 0x2 in the action.
    if (edited.m_action & 0x2)
        reloadDocuments(Data::RecipeListType, &DocumentLists::setRecipeData);
}

// Works like visitRecipeButtonClicked(): the id comes from the button's name, the referral is
// fetched, its patient is compared with the card's, and only then is it opened, here through the
// installed place.
void ToothDialog::visitDirectiveButtonClicked(QAbstractButton *button)
{
    const auto &open = ToothCardPlaces::installed().storedReferral;
    const quint32 id =
        VisitDiary::documentId(button ? button->objectName() : QString(), QStringLiteral("directiveButton_"));
    Socket *link = Socket::instance();
    if (!link || !open || id == 0)
        return;
    Data::Request request(Data::DirectiveListType, QString());
    request.setParameter(QStringLiteral("directiveId"), id);
    const Data::Response answer = link->wait(request, 3000);
    const Data::DirectiveList found = answer.status() == Data::StatusSuccess
        ? answer.data().value<Data::DirectiveList>()
        : Data::DirectiveList();
    if (found.isEmpty() || found.first().clientId() != quint32(m_appoint.patientId()))
        return;
    const Data::Directive edited = open(m_appoint, found.first(), this);
    if (edited.action() & 0x2)
        reloadDocuments(Data::DirectiveListType, &DocumentLists::setDirectiveData);
}

// Asks for one of the patient's document lists again and passes the answer to the given member of
// the panel. The panel comes from a factory as a plain QWidget, so a cast finds out whether it
// keeps such lists.
void ToothDialog::reloadDocuments(int type, void (DocumentLists::*list)(Data::Response))
{
    Socket *link = Socket::instance();
    QWidget *panel = m_documentsPanel.data();
    auto *lists = dynamic_cast<DocumentLists *>(panel);
    // Without the panel (or one that keeps no such lists) there is nothing to reload.
    if (!link || !lists)
        return;
    Data::Request request(type, QString());
    request.setParameter(QStringLiteral("id"), quint32(m_appoint.patientId()));
    // The answer goes to the panel while it is there.
    link->send(request, QString(), 0).then(panel, [lists, list](const Data::Response &answer) { (lists->*list)(answer); });
}

// Takes the first record each time, since showVisit() shortens the list. The filter does not hold
// visits back here; those it excludes are made and stay hidden.
void ToothDialog::showAllBlocks()
{
    while (!m_pendingBlocks.isEmpty())
        showVisit(0);
}

// Today's and yesterday's statuses may still be changed. If today is the 10th, the 9th and 10th
// pass, while the 8th, the 11th and an invalid date do not.
bool ToothDialog::statusChangeable(const QDate &date, const QDate &today)
{
    return date.isValid() && (date == today || date == today.addDays(-1));
}

// The buttons hold this state themselves: openStatus() gives one of the two the id 3, and
// closeStatus() takes it away again.
bool ToothDialog::statusOpen() const
{
    QAbstractButton *save = m_statusButtons ? m_statusButtons->button(3) : nullptr;
    return save && (save == ui->statusAddButton || save == ui->statusChangeButton);
}

// Reads the dates anew and selects the status the card should show, which also loads its chart
// unless a status is open. The buttons are set to match, so this has to run after a status was
// saved or given up.
void ToothDialog::refreshStatusDates()
{
    // The list view lets go of a model that is destroyed, so the old one can be deleted before the
    // new one is set.
    delete m_statusDates;
    auto *model = new ToothDateListModel(this, int(m_appoint.patientId()),
                                         ToothDateListModel::usesGroupingStatement(sqliteVersion()) ? QStringLiteral("3")
                                                                                                     : QString());
    m_statusDates = model;
    ui->statusListWidget->setModel(model);
    // Off until selectStatusDate() finds that the chosen date may still be changed.
    ui->statusChangeButton->setEnabled(false);
    // The card's own appointment with a status already: that status is shown and can only be
    // changed; else a new one may be recorded and the newest is shown.
    const int shown = statusRowShown(model);
    const bool own = shown >= 0 && m_appoint.appId() != 0
        && model->index(shown, 4).data(Qt::EditRole).toUInt() == m_appoint.appId();
    enableButton(ui->statusAddButton, m_appoint.appId() != 0 && !own);
    if (shown >= 0) {
        // Selecting a row from code does not emit clicked(), so selectStatusDate() is called by
        // hand after it.
        ui->statusListWidget->setCurrentIndex(model->index(shown, 0));
        selectStatusDate(model->index(shown, 0));
    }
}

// Ties a button to the edit mode: on a read-only card it stays off whatever the caller asks for.
// Null is accepted because some callers pass the result of findChild().
void ToothDialog::enableButton(QAbstractButton *button, bool enabled)
{
    if (button)
        button->setEnabled(enabled && m_editMode);
}

// Returns the row of the card's own appointment, else 0 for the newest status, or -1 when there is
// none. A card without an appointment does not enter the loop, so its id of 0 cannot match a row.
int ToothDialog::statusRowShown(const QAbstractItemModel *dates) const
{
    for (int row = 0; row < dates->rowCount() && m_appoint.appId() != 0; ++row)
        if (dates->index(row, 4).data(Qt::EditRole).toUInt() == m_appoint.appId())
            return row;
    return dates->rowCount() > 0 ? 0 : -1;
}

// Builds an appointment from a row of the date list: column 0 is the date, 1 the start, 3 the
// doctor and 4 the appointment's id. The start is needed because the chart is loaded for the
// moment the appointment began.
Data::Appoint ToothDialog::statusAppoint(const QModelIndex &index) const
{
    const QAbstractItemModel *model = index.model();
    const quint32 appId = model->index(index.row(), 4).data(Qt::EditRole).toUInt();
    Data::Appoint picked(appId, model->index(index.row(), 0).data(Qt::EditRole).toDate(), m_appoint.appPat(),
                         quint16(model->index(index.row(), 3).data(Qt::EditRole).toUInt()));
    picked.setAppStart(model->index(index.row(), 1).data(Qt::EditRole).toTime());
    picked.setAppClinicId(m_appoint.appClinicId());
    return picked;
}

void ToothDialog::showPatientIndices()
{
    // The indices beside the patient's facts are the patient's, whichever view the card shows:
    // those of the status the status page opens on (the card's own appointment's, else the
    // newest), not of the chart of the visits drawn on the diary.
    const bool grouped = ToothDateListModel::usesGroupingStatement(sqliteVersion());
    const ToothDateListModel dates(nullptr, int(m_appoint.patientId()), grouped ? QStringLiteral("3") : QString());
    const int row = statusRowShown(&dates);
    const Data::Appoint shown = row >= 0 ? statusAppoint(dates.index(row, 0)) : m_appoint;
    // A separate set of teeth is loaded for the indices, so the ones drawn in the diary stay as
    // they are; it is freed again at the end.
    ToothDataList status = SharedToothData::createToothMap();
    ToothChartState::load(status, quint32(m_appoint.patientId()), m_appoint.appPat().age(), 0, shown, Socket::dateTime(),
                          grouped);
    ui->toothMenuStack->showStatusFormulas(status);
    qDeleteAll(status);
}

// Shows the status of a picked date. While a status is open the click is ignored, as loading
// another would overwrite the teeth being edited. The active appointment is set before
// updateScenes(), which reads it.
void ToothDialog::selectStatusDate(const QModelIndex &index)
{
    if (statusOpen() || !index.isValid())
        return;
    const Data::Appoint picked = statusAppoint(index);
    m_activeAppoint = picked;
    updateScenes(0);
    enableButton(ui->statusChangeButton, statusChangeable(picked.appDate(), Socket::dateTime().date()));
    requestStatusQuestions();
}

// Receives the id of the button pressed. The add and change buttons send 0 or 2 at first and 3
// once they have become the save button, so one button runs different cases at different times.
void ToothDialog::sceneAction(int action)
{
    switch (action) {
    case 0:
        startNewStatus();
        openStatus(0);
        break;
    case 2:
        // Tested again at the click, because the day may have turned since the button was enabled.
        if (!statusChangeable(m_activeAppoint.appDate(), Socket::dateTime().date()))
            return;
        openStatus(2);
        break;
    case 1:
        // Undo works by loading the teeth again from the local tables for the card's own
        // appointment; no copy of the earlier state is kept.
        closeStatus();
        m_activeAppoint = m_appoint;
        updateScenes(0);
        // The answers typed into the forms go with the status: the stored ones come back.
        requestStatusQuestions();
        break;
    case 3:
        saveStatus();
        break;
    }
    ui->tabWidget->updateScenes();
}

// Makes the card editable for a status. The button pressed, 0 for new or 2 for change, becomes the
// save button by taking the id 3, its twin is switched off, and the date list and other pages are
// shut so nothing reloads the teeth meanwhile.
void ToothDialog::openStatus(int button)
{
    // Type 1 is the status type, the highest one a status view draws, so what is marked from here
    // on belongs to the status.
    for (Data::Tooth *tooth : qAsConst(m_teeth))
        tooth->setTypeId(1);
    QAbstractButton *save = button == 0 ? ui->statusAddButton : ui->statusChangeButton;
    QAbstractButton *other = button == 0 ? ui->statusChangeButton : ui->statusAddButton;
    m_statusButtons->setId(save, 3);
    save->setIcon(QIcon(QStringLiteral(":/images/images/check_16x16.png")));
    save->setText(tr("Salvesta staatus"));
    other->setEnabled(false);
    ui->statusUndoButton->setEnabled(true);
    ui->statusListWidget->setEnabled(false);
    ui->statusStateLabel->clear();
    setReadOnly(false);
    showAnamnesisTab(1, 0);
    m_orto->setEditable(true);
    ui->tabWidget->setReadOnly(false);
    // The other views wait while a status is edited.
    for (int page = 0; page < ui->toothToolBox->count(); ++page)
        ui->toothToolBox->setItemEnabled(page, page == ui->toothToolBox->currentIndex());
}

// Switches the tint, the side menu and the diary's scene together. The status charts have a switch
// of their own, which openStatus() and closeStatus() set as well.
void ToothDialog::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    tintCharts();
    ui->toothMenuStack->setMenuReadOnly(readOnly);
    if (m_visitScene)
        m_visitScene->setEnabled(!readOnly);
}

// A pale green, partly transparent background tells the user that the charts cannot be edited; the
// editable state has none.
void ToothDialog::tintCharts()
{
    const QBrush tint = m_readOnly ? QBrush(QColor(223, 231, 199, 100)) : QBrush(Qt::transparent);
    ui->tabWidget->setBackgroundBrush(tint);
    ui->standardView->setBackgroundBrush(tint);
}

void ToothDialog::showAnamnesisTab(int shown, int hidden)
{
    // The general anamnesis stays in front across an open and a save: hiding the current tab
    // first would hand the front to the orthodontic one beside it.
    const bool orto = m_anamnesisTabs->currentWidget() == m_orto;
    m_anamnesisTabs->setTabVisible(shown, true);
    if (!orto)
        m_anamnesisTabs->setCurrentIndex(shown);
    m_anamnesisTabs->setTabVisible(hidden, false);
}

// Takes back what openStatus() did. The ids are reset first: as long as a button has the id 3,
// statusOpen() is true and the refresh at the end could not select a status.
void ToothDialog::closeStatus()
{
    m_statusButtons->setId(ui->statusAddButton, 0);
    m_statusButtons->setId(ui->statusChangeButton, 2);
    ui->statusAddButton->setIcon(QIcon(QStringLiteral(":/images/images/add_16x16.png")));
    ui->statusAddButton->setText(tr("UUS staatus"));
    ui->statusChangeButton->setIcon(QIcon(QStringLiteral(":/images/images/replace_16x16.png")));
    ui->statusChangeButton->setText(tr("MUUDA staatust"));
    ui->statusUndoButton->setEnabled(false);
    ui->statusListWidget->setEnabled(true);
    setReadOnly(true);
    showAnamnesisTab(0, 1);
    m_orto->setEditable(false);
    ui->tabWidget->setReadOnly(true);
    for (int page = 0; page < ui->toothToolBox->count(); ++page)
        ui->toothToolBox->setItemEnabled(page, true);
    refreshStatusDates();
}

// Sends the answers and then the chart, and waits only for the chart's answer. The edit ends on
// success alone; after any failure the status stays open with its message, and the user can save
// again.
void ToothDialog::saveStatus()
{
    Socket *link = Socket::instance();
    if (m_statusSaving || !link)
        return;
    QAbstractButton *save = m_statusButtons->button(3);
    const Data::QuestionList answers = anamnesisAnswers();
    bool answered = false;
    for (const Data::Question &question : answers)
        answered = answered || !question.options().isEmpty();
    // Position 0 carries what belongs to the status as a whole. "question" is "1" as soon as one
    // question has an answer, and empty otherwise.
    m_teeth.value(0)->setAdditionalValue("question", answered ? QStringLiteral("1") : QString());
    // The texts, diagnoses and the tooth page the menu still holds in its fields go with the status.
    ui->toothMenuStack->saveStatusData(m_teeth.value(0));
    // Has to follow the two lines that write into tooth 0, or the stored rows would lack the last
    // texts and the question mark. The same rows go to the server below.
    const Data::ToothList list = updateToothList(m_teeth);
    // The status ends only when the server has the chart: until then it stays open, so nothing
    // the doctor drew is lost to a link that went down.
    if (!link->write(Data::Response(Data::QuestionType, QVariant::fromValue(answers), QString()).toVariant())) {
        ui->statusStateLabel->setText(tr("Staatust ei salvestatud: ühendus puudub."));
        return;
    }
    // Set only after the answers could be written, so a missing connection leaves the buttons
    // usable.
    m_statusSaving = true;
    save->setEnabled(false);
    ui->statusUndoButton->setEnabled(false);
    ui->statusStateLabel->setText(tr("Salvestan…"));
    Data::Request request(Data::ToothListType, Data::AddAction, QVariant(), QString());
    request.setParameters({{QStringLiteral("list"), QVariant::fromValue(list)}});
    // The answer may come after the card is gone, so the pointer is tested before anything is
    // touched.
    QPointer<ToothDialog> self(this);
    link->send(request, 20000).then(this, [self, save](const Data::Response &response) {
        if (!self)
            return;
        self->m_statusSaving = false;
        if (response.status() == Data::StatusSuccess) {
            self->ui->statusStateLabel->clear();
            // Before closing the status, so the close guard no longer counts the menu's texts as
            // unsaved.
            self->ui->toothMenuStack->markStatusDataSaved();
            self->closeStatus();
            // The forms show what the server now keeps for the appointment shown.
            self->requestStatusQuestions();
            return;
        }
        // The status is still open with all that was drawn, and another press sends the whole list
        // again.
        save->setEnabled(true);
        self->ui->statusUndoButton->setEnabled(true);
        self->ui->statusStateLabel->setText(tr("Staatust ei salvestatud: server ei vastanud. Proovige uuesti."));
    });
}

bool ToothDialog::canClose()
{
    return m_closeGuard.mayClose();
}

void ToothDialog::reject()
{
    // Esc, Ctrl+W ("Sulge aken") and the window's X (through the dialog's close handling) all
    // end here, so the card asks once, whichever way it is closed.
    if (!canClose())
        return;
    PersistentDialog::reject();
}

// Each source gives the name of a place with unsaved work, or an empty text. They are asked anew
// each time, so they see the card as it is at that moment, and they must not keep an earlier
// result.
void ToothDialog::installCloseGuard()
{
    // In the order the question names them: an open status, the open entry, then the views
    // that hold work of their own (a plan being edited).
    m_closeGuard.addSource([this] { return statusOpen() ? QStringLiteral("staatuses") : QString(); });
    m_closeGuard.addSource([this] {
        return m_editor && !m_editor->isHidden() && m_editor->hasChanges() ? QStringLiteral("ravikandel") : QString();
    });
    // The side menu's status texts and diagnoses, editable beside an open entry, are stored only
    // with a status.
    m_closeGuard.addSource([this] {
        const bool editable = statusOpen() || (m_editor && !m_editor->isHidden());
        return editable && ui->toothMenuStack->hasUnsavedStatusData() ? QStringLiteral("staatuses") : QString();
    });
    m_closeGuard.addSource([this] {
        if (m_lockedViews.isEmpty())
            return QString();
        // The lowest number is named: with views 1 and 4 locked the question says "raviplaanis". A
        // number outside 0 to 4 gives an empty text and so holds nothing back.
        QList<int> views = m_lockedViews.values();
        std::sort(views.begin(), views.end());
        return views.first() >= 0 && views.first() < 5 ? QString::fromUtf8(ViewPlaces[views.first()]) : QString();
    });
}

bool ToothDialog::chartIsEmpty() const
{
    // Position 0 holds the status texts; a whole-tooth entry counts even as 0, a surface only
    // with an action.
    for (auto it = m_teeth.cbegin(); it != m_teeth.cend(); ++it) {
        if (it.key() == 0 || !it.value())
            continue;
        const QMap<quint16, quint8> actions = it.value()->sideActions();
        // The low byte of the key is the surface, 0 for the whole tooth. Key 0x0300 with value 0
        // makes the chart count as filled, key 0x0301 with value 0 does not.
        for (auto side = actions.cbegin(); side != actions.cend(); ++side)
            if ((side.key() & 0xff) == 0 || side.value() != 0)
                return false;
    }
    return true;
}

// Prints the whole card for id 0, else one visit. It first offers the options there is material
// for, lets the user choose, then gathers the checked parts in the chooser's m_data and prints.
// Each option number used when adding is the one isChecked() is asked for later.
void ToothDialog::printCard(quint32 appId)
{
    ToothPrintDialog chooser(m_chartEnabled, this);
    // Tested as plain text, since toHtml() returns markup even for an empty document.
    if (!m_questionsText->toPlainText().isEmpty())
        chooser.setAnamnesis(m_questionsText->toHtml());
    if (m_chartEnabled) {
        if (m_visitScene && !chartIsEmpty())
            chooser.addOption(tr("Ravikaart"), 4);
        chooser.addOption(tr("Parokaart"), 0);
        chooser.addOption(tr("Ortokaart"), 10);
        chooser.addOption(tr("Orto anamnees"), 11);
    }
    // The printout is put together from the blocks, so visits that were not scrolled to yet have
    // to be made now or they would be missing.
    showAllBlocks();
    const QList<ToothVisitWidget *> blocks = visitWidgets();
    QStringList visits;
    if (appId == 0)
        visits << tr("Kõik");
    for (ToothVisitWidget *block : blocks) {
        const QString date = block->form()->visitDate->text();
        const bool ours = appId == 0 || block->entries().value(0).appoint().appId() == appId;
        // Two visits on one day share a line in the chooser.
        if (ours && !visits.contains(date))
            visits << date;
    }
    if (!blocks.isEmpty())
        chooser.setVisits(visits);
    const ToothCardPlaces &places = ToothCardPlaces::installed();
    QWidget *strip = findChild<QWidget *>(QStringLiteral("pictureStrip"));
    const Data::ImageList pictures = strip && places.pictureImages ? places.pictureImages(strip) : Data::ImageList();
    if (!pictures.isEmpty())
        chooser.addOption(tr("Pildid"), 8);
    if (g_printChooser)
        g_printChooser(&chooser);
    else
        chooser.exec();
    QAbstractButton *clicked = chooser.clickedButton();
    // A chooser closed without pressing a button leaves no clicked button and counts as cancelled.
    if (!clicked || clicked == chooser.button(QMessageBox::Cancel))
        return;

    // Lives on the stack, so an early return below also takes it off the screen.
    QLabel busy(tr("Koostan väljatrükki"), this);
    busy.setStyleSheet(QStringLiteral(
        "border: 1px solid black; background: white; font-weight: bold; font-family: Arial; font-size: 18px;"));
    busy.setAlignment(Qt::AlignCenter);
    busy.resize(250, 50);
    busy.move(width() / 2 - 150, height() / 2);
    busy.show();

    QVariantMap &data = chooser.m_data;
    if (chooser.isChecked(4) && m_visitScene) {
        // The scene printed is the one on screen, so its background is turned white for the
        // picture and restored afterwards.
        const QBrush brush = m_visitScene->backgroundBrush();
        m_visitScene->setBackgroundBrush(Qt::white);
        const QRectF area = m_visitScene->itemsBoundingRect();
        QPixmap picture(qRound(area.width()), qRound(area.height()));
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        m_visitScene->render(&painter, QRectF(), area, Qt::KeepAspectRatio);
        // The painter has to finish before the pixmap is copied into the data.
        painter.end();
        m_visitScene->setBackgroundBrush(brush);
        data.insert(QStringLiteral("scene"), picture);
        if (const SharedToothData *catalogue = SharedToothData::instance()) {
            const QVariantMap actions = CardPrint::chartActions(m_teeth, *catalogue);
            if (!actions.isEmpty())
                data.insert(QStringLiteral("actions"), actions);
        }
    }
    if (chooser.isChecked(11))
        data.insert(QStringLiteral("ortoanamnesis"), CardPrint::ortoAnamnesis(m_orto));
    // Tabs 1 and 2 hold the two periodontal charts and tab 3 the occlusion chart, the one
    // activateView() opens for an orthodontist.
    if (chooser.isChecked(0)) {
        data.insert(QStringLiteral("paroUpper"), ui->tabWidget->tabPixmap(1));
        data.insert(QStringLiteral("paroLower"), ui->tabWidget->tabPixmap(2));
    }
    if (chooser.isChecked(10))
        data.insert(QStringLiteral("orto"), ui->tabWidget->tabPixmap(3));
    if (chooser.isChecked(5)) {
        const bool materials = chooser.isChecked(6);
        const bool notes = chooser.isChecked(7);
        const bool clinicNotes = chooser.isChecked(12);
        const bool anamnesis = chooser.isChecked(13);
        const bool objective = chooser.isChecked(14);
        Data::ToothVisitList entries;
        // Entries that already have the prescription line, so one entry does not get it twice.
        QSet<int> prescribed;
        // A visit's prescription button is on its first block; the line goes to every entry of the visit.
        QHash<quint32, QString> prescriptionLines;
        for (ToothVisitWidget *block : blocks) {
            const quint32 visitId = block->entries().value(0).appoint().appId();
            if (appId != 0 && visitId != appId)
                continue;
            // prescriptionLine() waits for the server, so each visit is asked about once, through
            // the first of its blocks met here. An empty result is kept too.
            if (!prescriptionLines.contains(visitId))
                prescriptionLines.insert(visitId, prescriptionLine(block->form()->visitRecipe->objectName()));
            const QString line = prescriptionLines.value(visitId);
            // Taken by value: the parts left out for the printout are removed from the copy, and
            // the card's own entry stays whole.
            for (Data::ToothVisit entry : block->entries()) {
                if (appId != 0 && entry.appoint().appId() != appId)
                    continue;
                if (!materials)
                    entry.setMaterials({});
                if (!notes)
                    entry.setComment(QString());
                if (!clinicNotes)
                    entry.setCommentC(QString());
                if (!anamnesis)
                    entry.setBlob(Data::Blob("visitAnamnesisText", "plain", QString()));
                if (!objective)
                    entry.setBlob(Data::Blob("visitObjectiveText", "plain", QString()));
                // The paper has no place of its own for the clinic's note: it follows the comment.
                if (!entry.commentC().isEmpty()) {
                    // The note is turned into markup and read back as plain text, because it joins
                    // a plain comment: first the comment, then an empty line, then the note. A
                    // note the user left out was blanked above and does not get here.
                    QTextDocument note;
                    note.setHtml(VisitDiary::noteHtml(entry.commentC()));
                    const QString comment = entry.comment();
                    entry.setComment(QStringLiteral("%1%2%3").arg(
                        comment, comment.isEmpty() ? QString() : QStringLiteral("\n\n"), note.toPlainText()));
                }
                if (!line.isEmpty() && !prescribed.contains(entry.id())) {
                    entry.setComment(entry.comment().isEmpty() ? line : QStringLiteral("%1\n%2").arg(entry.comment(), line));
                    prescribed.insert(entry.id());
                }
                if (block->isGrouped())
                    entry.setToothList(block->toothNumbers());
                entries << entry;
                // A block of grouped entries prints as one entry of all its teeth.
                if (block->isGrouped())
                    break;
            }
        }
        if (!entries.isEmpty())
            data.insert(QStringLiteral("visits"), QVariant::fromValue(entries));
    }
    // The pictures travel as temporary files, which go whatever becomes of the printout.
    Data::ImageList fetched;
    if (chooser.isChecked(8)) {
        QProgressDialog progress(tr("Laen pilte..."), tr("Katkesta"), 0, pictures.size(), this);
        progress.setObjectName(QStringLiteral("picturesProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        fetched = CardPrint::fetchPictures(pictures, g_pictureTimeoutMs, [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            if (g_pictureProgress)
                g_pictureProgress(&progress, done);
            // Returning false asks the fetch to stop.
            return !progress.wasCanceled();
        });
        // Cancelling gives up the whole printout, not just the pictures, and what was fetched so
        // far is removed.
        if (progress.wasCanceled()) {
            CardPrint::removeFiles(fetched);
            return;
        }
        if (!fetched.isEmpty())
            data.insert(QStringLiteral("images"), QVariant::fromValue(fetched));
    }
    data.insert(QStringLiteral("appoint"), QVariant::fromValue(m_appoint));
    busy.hide();
    chooser.print();
    // Only after print() has returned, as the data handed over refers to these files.
    CardPrint::removeFiles(fetched);
}

// Never asked while editsVisits() is false.

bool ToothDialog::opensForEditing(const Data::Appoint &appoint)
{
    // An appointment without an id, or with a status outside this list, opens the card read-only.
    return appoint.appId() != 0 && QList<int>{2, 3, 4, 5, 8}.contains(appoint.appStatusId());
}

void ToothDialog::setCalendar(const CardCalendar &calendar)
{
    m_billing->setCalendar(calendar);
}

// A saved entry replaces the card with a new one instead of refreshing it. m_retired keeps
// openToothDialog() from finding the old card until deleteLater() has run, and hide() goes past
// the close question. The new card takes over the calendar and is registered before the old one is
// destroyed, so the patient's cached rows are not cleared.
void ToothDialog::visitSaved()
{
    m_retired = true;
    hide();
    deleteLater();
    auto *fresh = new ToothDialog(m_appoint, parentWidget());
    fresh->setCalendar(m_billing->calendar());
    fresh->show();
}

// Clears the three xtee values of the named entries, tells the server, updates the local rows and
// remakes only the blocks concerned. For "xteeId" the ids joined with commas must equal the stored
// text as a whole: 5 and 7 match "5,7" but not "5". For "id" an entry matches when its own id is
// in the list.
void ToothDialog::updateAfterEtervisNullify(const QString &field, const QStringList &idList)
{
    if (idList.isEmpty())
        return;
    const QString joined = idList.join(QLatin1Char(','));
    Data::ToothVisitList cleared;
    QList<ToothVisitWidget *> touched;
    for (ToothVisitWidget *block : visitWidgets()) {
        const QList<Data::ToothVisit> entries = block->entries();
        const bool byDocument = field == QLatin1String("xteeId") && !entries.isEmpty()
            && entries.first().mapValue(QStringLiteral("xteeId")) == joined;
        bool any = false;
        for (Data::ToothVisit entry : entries) {
            const bool named = byDocument ? entry.mapValue(QStringLiteral("xteeId")) == joined
                                          : field == QLatin1String("id") && idList.contains(QString::number(entry.id()));
            if (!named)
                continue;
            for (const char *key : {"xtee", "xteeId", "xteeTime"})
                entry.setMapValue(QLatin1String(key), QString());
            cleared << entry;
            any = true;
        }
        if (any)
            touched << block;
    }
    if (cleared.isEmpty())
        return;
    if (Socket *link = Socket::instance())
        link->write(Data::Response(Data::ToothVisitTypeManager, QVariant::fromValue(cleared), QString()).toVariant());

    // The named entries lose their mark in place; the rest of the card, edits included, stays.
    QSqlQuery update;
    update.prepare(QStringLiteral("UPDATE toothVisitMasterData SET params = ? WHERE tmpID = ? AND patientID = ?"));
    for (const Data::ToothVisit &entry : qAsConst(cleared)) {
        // Only entries already known are replaced; none is added here.
        if (m_visitsById.contains(entry.id()))
            m_visitsById[entry.id()] = entry;
        // Bound in the order of the question marks: params, tmpID, patientID. After exec() the
        // next addBindValue() starts again at the first one.
        update.addBindValue(QString::fromUtf8(entry.map().toQuery()));
        update.addBindValue(entry.tmpId());
        update.addBindValue(m_appoint.patientId());
        if (!update.exec())
            CacheSql::logFailed(Q_FUNC_INFO, update);
    }
    for (ToothVisitWidget *block : qAsConst(touched)) {
        const QList<Data::ToothVisit> entries = block->entries();
        const Data::Appoint visit = entries.first().appoint();
        Data::Appoint appoint(visit.appId(), visit.appDate(), m_appoint.appPat(), visit.appDoc());
        QWidget *frame = block->parentWidget();
        auto *layout = qobject_cast<QBoxLayout *>(frame ? frame->layout() : nullptr);
        if (!layout)
            continue;
        // Built from the same tmpIds in the same order as the old block, so a grouped block stays
        // grouped.
        auto *fresh = new ToothVisitWidget(appoint, entries.first().tmpId(), m_teeth, m_renderer, this, frame);
        for (int more = 1; more < entries.size(); ++more)
            fresh->addEntry(entries.at(more).tmpId());
        // A following block shows no print button; that state has to be passed on before
        // wireBlock() reads it.
        if (block->form()->visitPrint->isHidden())
            fresh->setFollowingEntry(block->sameDiagnosis());
        const bool headerShown = !block->form()->header->isHidden();
        // Read before the old block is deleted, because deleting it takes it out of the layout.
        const int at = layout->indexOf(block);
        delete block;
        layout->insertWidget(at, fresh);
        wireBlock(fresh, appoint);
        applyFilter(fresh);
        // Whether a header shows depends on the neighbours in the frame, which applyFilter() does
        // not look at, so the old block's state is carried over.
        fresh->form()->header->setVisible(headerShown);
    }
}

// Brings the patient's card to the front, or makes one, and fits it to the screen. There is one
// card per patient and main window, and a card found open is shown as it is, even when it was
// opened for another appointment, apart from the case handled below.
ToothDialog *openToothDialog(const Data::Appoint &appoint)
{
    const ToothCardPlaces &places = ToothCardPlaces::installed();
    QWidget *main = places.mainWindow ? places.mainWindow() : nullptr;
    ToothDialog *card = nullptr;
    for (ToothDialog *open : liveCards()) {
        if (!open->m_retired && open->parentWidget() == main && open->appoint().patientId() == appoint.patientId()) {
            card = open;
            break;
        }
    }
    // The card of a visit opened before the visit was taken into the chair is read-only; opened
    // again for the visit now active ("Salvesta ja ava ravikaart", "Ava ravikaart aktiivsena") it
    // gives way to a card that allows entries, unless it holds work not saved yet.
    if (card && !card->editModeEnabled() && ToothDialog::opensForEditing(appoint)
        && card->appoint().appId() == appoint.appId() && card->closeGuard().unsavedPlace().isEmpty()) {
        card->m_retired = true;
        card->hide();
        card->deleteLater();
        card = nullptr;
    }
    if (!card)
        card = new ToothDialog(appoint, main);
    // showNormal() also brings back a card that was minimised or maximised.
    card->showNormal();
    card->activateWindow();
    card->raise();
    QList<QRect> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    // Without a main window the first screen's free area stands in for it; with no screen at all
    // the rectangle is empty.
    const QRect mainRect = main ? main->geometry() : (screens.isEmpty() ? QRect() : screens.first());
    // The centre of the main window can lie on no screen, for instance after a monitor was
    // unplugged; then, as without a main window, the primary screen is used.
    const QScreen *home = main ? QGuiApplication::screenAt(mainRect.center()) : nullptr;
    if (!home)
        home = QGuiApplication::primaryScreen();
    if (home) {
        const int frame = WindowPlacement::frameAllowance(card).height();
        const QSize size = WindowPlacement::fitted(card->size(), home->availableGeometry(), frame);
        if (size != card->size())
            card->resize(size);
    }
    // Worked out after the resize, because it goes by the card's final geometry, and the card is
    // moved only if the place differs.
    const QPoint at = ToothCardPlacement::position(card->geometry(), screens, mainRect);
    if (at != card->geometry().topLeft())
        card->move(at);
    return card;
}

ZUVELO_WIRED_TABLE("ToothCardPlaces", ToothCardPlaces::installed())
