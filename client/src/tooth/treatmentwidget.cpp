/*
 * Lists a patient's treatment plans, shows the current one as a document and edits it on one of
 * two further pages, one for textual plans (type 1) and one for graphic plans (type 0). The row in
 * the list model is the working copy: buttons act on the current row, a save sends the edited plan
 * to the server, and the row takes over what the server answers. Opening an editor locks the tooth
 * dialog and closeEditor releases it. For graphic plans the teeth come in through setTeeth,
 * proposePlan derives chart and visits from them, and showPlanSummary puts the pictures ahead of
 * the text.
 */
#include "client/src/tooth/treatmentwidget.h"

#include "client/src/chart/toothscene.h"
#include "client/src/kit/favoriteedit.h"
#include "client/src/kit/lineedit.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/userfiles.h"
#include "client/src/print/print.h"
#include "client/src/link/socket.h"
#include "client/src/tooth/treatmentdocumentcursor.h"
#include "client/src/tooth/treatmentmodel.h"
#include "client/src/tooth/treatmentpricemodel.h"
#include "client/src/tooth/treatmentpriceview.h"
#include "client/src/tooth/treatmenttabwidget.h"
#include "client/src/tooth/treatmentviewdelegate.h"
#include "client/src/tooth/treatmentviewmodel.h"
#include "client/src/tooth/treatmentvisitview.h"
#include "data/core/money.h"
#include "data/stream/requesttype.h"

#include <QBuffer>
#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The limits handed to store for saving and deleting, and for approving.
constexpr int PlanSaveTimeoutMs = 30000;
constexpr int PlanApproveTimeoutMs = 5000;

FavoriteEdit *planField(QWidget *parent, uchar favoriteId, const char *name)
{
    auto *edit = new FavoriteEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFavoriteId(favoriteId);
    edit->setFavoriteToolbar(true);
    return edit;
}

QPushButton *planButton(QWidget *parent, const QString &text, const char *name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The shown document with its pictures, as an approved graphic plan keeps it.
QByteArray freezeDocument(QTextDocument *document)
{
    // Collects the name of each picture once, however many formats refer to it. The list stops at
    // 255 names because the count is written as a single byte.
    QStringList names;
    const QVector<QTextFormat> formats = document->allFormats();
    for (const QTextFormat &format : formats) {
        if (!format.isImageFormat())
            continue;
        const QString name = format.toImageFormat().name();
        if (!name.isEmpty() && !names.contains(name) && names.size() < 255)
            names << name;
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // showFrozen reads with the same stream version; the two must change together, and data
    // already stored would still need the present one.
    stream.setVersion(19);
    // The layout is a marker, the HTML, the number of pictures and then name and picture in pairs.
    // showFrozen tests the marker first and reads the rest in this order.
    stream << QStringLiteral("html") << document->toHtml() << quint8(names.size());
    for (const QString &name : qAsConst(names))
        stream << name << document->resource(QTextDocument::ImageResource, QUrl(name));
    return bytes;
}

// The plan list, telling the row its keys moved to.
class PlanList : public QTreeView
{
public:
    using QTreeView::QTreeView;
    // May stay empty; the key handler tests it before calling.
    std::function<void(const QModelIndex &)> moved;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The index before the key is compared with the one after it, so a key that does not move
        // the current row does not render the plan again.
        const QPersistentModelIndex before = currentIndex();
        QTreeView::keyPressEvent(event);
        if (currentIndex() != before && moved)
            moved(currentIndex());
    }
};

void planWarning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

// Builds the three pages and their wiring. Widgets are parented as they are made, so Qt deletes
// them with this one.
TreatmentWidget::TreatmentWidget(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(tr("Raviplaan"));
    auto *layout = new QVBoxLayout(this);
    // The pages are addressed by number elsewhere: 0 is the list, 1 the textual editor, 2 the
    // graphic editor. They must be added in that order.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stack"));
    layout->addWidget(m_stack);

    auto *view = new QWidget(m_stack);
    view->setObjectName(QStringLiteral("treatmentView"));
    auto *grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *list = new PlanList(view);
    // The buttons act on the current row: a row reached with the keys is the one in view.
    list->moved = [this](const QModelIndex &current) { on_treatmentViewList_clicked(current); };
    m_list = list;
    m_list->setObjectName(QStringLiteral("treatmentViewList"));
    m_list->setMaximumWidth(200);
    m_list->setRootIsDecorated(false);
    m_text = new QTextEdit(view);
    m_text->setObjectName(QStringLiteral("treatmentViewText"));
    m_text->setReadOnly(true);
    grid->addWidget(m_list, 0, 0);
    grid->addWidget(m_text, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_addGraphic = planButton(view, tr("Lisa graafiline"), "treatmentViewAddTreatmentButton");
    m_add = planButton(view, tr("Lisa tekstiline"), "treatmentViewAddOrtoButton");
    m_copy = planButton(view, tr("Kopeeri"), "treatmentViewCopyButton");
    m_print = planButton(view, tr("Prindi"), "treatmentViewPrintButton");
    m_pdf = planButton(view, tr("Salvesta PDF"), "treatmentViewPrintPDFButton");
    m_odf = planButton(view, tr("Salvesta ODF"), "treatmentViewPrintODFButton");
    m_approve = planButton(view, tr("Kinnita"), "treatmentViewApproveButton");
    m_edit = planButton(view, tr("Muuda"), "treatmentViewEditButton");
    m_remove = planButton(view, tr("Kustuta"), "treatmentViewRemoveButton");
    for (QPushButton *button : {m_addGraphic, m_add, m_copy, m_print, m_pdf, m_odf, m_approve, m_edit, m_remove})
        buttons->addWidget(button);
    grid->addLayout(buttons, 1, 0, 1, 2);
    m_stack->addWidget(view);

    auto *editor = new QWidget(m_stack);
    editor->setObjectName(QStringLiteral("treatmentEdit"));
    auto *editorLayout = new QVBoxLayout(editor);
    auto *scroll = new QScrollArea(editor);
    scroll->setObjectName(QStringLiteral("treatmentEditScroll"));
    scroll->setWidgetResizable(true);
    auto *plan = new QWidget(scroll);
    plan->setObjectName(QStringLiteral("treatmentPlan"));
    auto *fields = new QVBoxLayout(plan);
    m_reason = new QLineEdit(plan);
    m_reason->setObjectName(QStringLiteral("planReason"));
    m_status = planField(plan, 24, "planStatus");
    m_objective = planField(plan, 25, "planObjective");
    m_variants = new TreatmentTabWidget(plan);
    m_variants->setObjectName(QStringLiteral("planVariants"));
    m_comment = planField(plan, 26, "planComment");
    fields->addWidget(new QLabel(tr("Põhikaebus"), plan));
    fields->addWidget(m_reason);
    fields->addWidget(new QLabel(tr("Staatus"), plan));
    fields->addWidget(m_status);
    fields->addWidget(new QLabel(tr("Eesmärk"), plan));
    fields->addWidget(m_objective);
    fields->addWidget(m_variants);
    fields->addWidget(new QLabel(tr("Märkused"), plan));
    fields->addWidget(m_comment);
    scroll->setWidget(plan);
    editorLayout->addWidget(scroll);
    m_editButtons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, editor);
    m_editButtons->setObjectName(QStringLiteral("treatmentEditButtons"));
    editorLayout->addWidget(m_editButtons);
    m_stack->addWidget(editor);

    // The graphic plan's editor: the status picture, the plan chart, the texts, the planned
    // visits and their prices.
    auto *graphic = new QWidget(m_stack);
    graphic->setObjectName(QStringLiteral("treatmentEditTreatment"));
    auto *graphicLayout = new QVBoxLayout(graphic);
    auto *graphicScroll = new QScrollArea(graphic);
    graphicScroll->setFrameShape(QFrame::NoFrame);
    graphicScroll->setWidgetResizable(true);
    auto *graphicPlan = new QWidget(graphicScroll);
    auto *planGrid = new QGridLayout(graphicPlan);
    m_showStatus = new QToolButton(graphicPlan);
    m_showStatus->setObjectName(QStringLiteral("showStatus"));
    m_showStatus->setText(tr("Näita staatust"));
    m_showStatus->setIcon(QIcon(QStringLiteral(":/images/images/teeth_show_48x48.png")));
    m_showStatus->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_showStatus->setIconSize(QSize(32, 32));
    m_showStatus->setCheckable(true);
    m_showStatus->setChecked(true);
    planGrid->addWidget(m_showStatus, 0, 0);
    m_frameStatus = new QFrame(graphicPlan);
    m_frameStatus->setObjectName(QStringLiteral("frameStatus"));
    m_frameStatus->setFrameShape(QFrame::StyledPanel);
    m_frameStatus->setFrameShadow(QFrame::Raised);
    m_frameStatus->setStyleSheet(QStringLiteral("background-color: white;"));
    auto *statusLayout = new QVBoxLayout(m_frameStatus);
    m_labelStatus = new QLabel(m_frameStatus);
    m_labelStatus->setObjectName(QStringLiteral("labelStatus"));
    m_labelStatus->setAlignment(Qt::AlignCenter);
    statusLayout->addWidget(m_labelStatus);
    planGrid->addWidget(m_frameStatus, 1, 0, 1, 2);
    m_view = new QGraphicsView(graphicPlan);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setMinimumSize(780, 360);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The whole row of teeth stays in sight whatever the editor's size.
    m_view->installEventFilter(this);
    planGrid->addWidget(m_view, 3, 0, 1, 2);
    // The button hides the chart together with the status picture, leaving the room to the tabs
    // and prices.
    connect(m_showStatus, &QToolButton::toggled, this, [this](bool shown) {
        m_frameStatus->setVisible(shown);
        m_view->setVisible(shown);
    });
    m_tabs = new QTabWidget(graphicPlan);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    auto *textsPage = new QWidget(m_tabs);
    auto *textsLayout = new QVBoxLayout(textsPage);
    m_treatmentReason = planField(textsPage, 25, "treatmentReason");
    m_treatmentNotes = planField(textsPage, 26, "treatmentNotes");
    textsLayout->addWidget(new QLabel(tr("Eesmärk"), textsPage));
    textsLayout->addWidget(m_treatmentReason);
    textsLayout->addWidget(new QLabel(tr("Märkused"), textsPage));
    textsLayout->addWidget(m_treatmentNotes);
    m_tabs->addTab(textsPage, tr("Ravi eesmärk / märkused"));
    m_visitView = new TreatmentVisitView(m_tabs);
    m_visitView->setObjectName(QStringLiteral("treatmentVisitView"));
    m_visitView->setStyleSheet(QStringLiteral("background: transparent; border: 0px;"));
    m_tabs->addTab(m_visitView, tr("Ajakava / tööd"));
    // The visits are the tab shown first.
    m_tabs->setCurrentIndex(1);
    // Room for a few visit cards and price rows below the charts.
    m_tabs->setMinimumHeight(240);
    planGrid->addWidget(m_tabs, 4, 0);
    auto *priceBox = new QGroupBox(tr("Kalkulatsioon"), graphicPlan);
    priceBox->setObjectName(QStringLiteral("treatmentGroupBox"));
    auto *priceLayout = new QGridLayout(priceBox);
    m_priceView = new TreatmentPriceView(priceBox);
    m_priceView->setObjectName(QStringLiteral("treatmentPriceView"));
    priceLayout->addWidget(m_priceView, 0, 0, 1, 2);
    priceLayout->addWidget(new QLabel(tr("Soodustus"), priceBox), 1, 0);
    m_discount = new LineEditDot(priceBox);
    m_discount->setObjectName(QStringLiteral("discount"));
    priceLayout->addWidget(m_discount, 1, 1);
    auto *totalCaption = new QLabel(tr("Kokku"), priceBox);
    QFont bold = totalCaption->font();
    bold.setBold(true);
    totalCaption->setFont(bold);
    priceLayout->addWidget(totalCaption, 2, 0);
    m_total = new QLineEdit(priceBox);
    m_total->setObjectName(QStringLiteral("total"));
    // The total is output only; it is written by on_discount_textChanged.
    m_total->setEnabled(false);
    priceLayout->addWidget(m_total, 2, 1);
    planGrid->addWidget(priceBox, 4, 1);
    graphicScroll->setWidget(graphicPlan);
    graphicLayout->addWidget(graphicScroll);
    m_graphicButtons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, graphic);
    m_graphicButtons->setObjectName(QStringLiteral("treatmentEditTreatmentButtons"));
    graphicLayout->addWidget(m_graphicButtons);
    m_stack->addWidget(graphic);
    // Visits go to the price tree as a whole list, and a price changed there comes back as one row
    // with its visit. Both ways end in calculate whenever the total may be affected, and that
    // reads the visits afresh.
    connect(m_visitView, &TreatmentVisitView::visitsUpdate, m_priceView, &TreatmentPriceView::visitsUpdate);
    connect(m_priceView, &TreatmentPriceView::priceChanged, m_visitView, &TreatmentVisitView::setVisit);
    connect(m_visitView, &TreatmentVisitView::calculate, this, &TreatmentWidget::calculate);

    // An empty model from the start means model() has something to return before the first list
    // arrives.
    m_list->setModel(new TreatmentModel({}, 0, m_list));
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    enableButtons(QModelIndex());
    // Connects slots named on_<object name>_<signal> to the children, for instance "discount" to
    // on_discount_textChanged. It must run after the widgets exist and are named; renaming one of
    // them silently cuts its slot off.
    QMetaObject::connectSlotsByName(this);
}

TreatmentModel *TreatmentWidget::model() const
{
    return qobject_cast<TreatmentModel *>(m_list->model());
}

// Asks for the list and returns at once; the answer arrives in setData. Without a connection the
// shown list stays as it is.
void TreatmentWidget::loadPlans(int patientId)
{
    m_patientId = unsigned(patientId);
    Data::Request request(Data::TreatmentListType, QString());
    request.setParameter(QStringLiteral("id"), QVariant(unsigned(patientId)));
    if (Socket *link = Socket::instance())
        link->sendTo(request, this, &TreatmentWidget::setData);
}

void TreatmentWidget::setData(Data::Response res)
{
    QAbstractItemModel *old = m_list->model();
    m_patientId = unsigned(res.parameter(QStringLiteral("id")).toInt());
    // An answer that carries no list of plans is shown as an empty list.
    const Data::TreatmentPlanList plans = res.data().canConvert<Data::TreatmentPlanList>()
        ? res.data().value<Data::TreatmentPlanList>()
        : Data::TreatmentPlanList();
    // The view is given the new model before the old one is scheduled for deletion, so it does not
    // point to a deleted model in between. With the new model no row is current, which is why the
    // text and the buttons are cleared below.
    m_list->setModel(new TreatmentModel(plans, m_patientId, m_list));
    if (old)
        old->deleteLater();
    // The modes belong to the header's sections, which are built anew with the model, so they are
    // set again here as in the constructor.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_text->clear();
    enableButtons(QModelIndex());
}

Data::TreatmentPlan TreatmentWidget::currentPlan() const
{
    return Data::TreatmentPlan(m_list->currentIndex().data(TreatmentModel::PlanRole));
}

// Starts from the stored plan, so whatever the page does not show, such as the id and the patient,
// is kept. cancelEditor compares the result with the row to see whether anything was changed.
Data::TreatmentPlan TreatmentWidget::editedPlan() const
{
    Data::TreatmentPlan plan = currentPlan();
    plan.setComment(m_comment->toHtml());
    plan.setObjective(m_objective->toHtml());
    plan.setReason(m_reason->text());
    plan.setStatus(m_status->toHtml());
    plan.setVariants(m_variants->variants());
    return plan;
}

void TreatmentWidget::enableButtons(const QModelIndex &index)
{
    // An invalid index switches off all buttons except the two that add a plan. An approved plan
    // can still be copied, printed and exported, but not edited, approved again or removed.
    const bool chosen = index.isValid();
    const bool approved = chosen && TreatmentModel::isApproved(Data::TreatmentPlan(index.data(TreatmentModel::PlanRole)));
    for (QPushButton *button : {m_copy, m_print, m_pdf, m_odf})
        button->setEnabled(chosen);
    m_approve->setEnabled(chosen && !approved);
    m_edit->setEnabled(chosen && !approved);
    m_remove->setEnabled(chosen && !approved);
}

void TreatmentWidget::setPatient(const Data::Patient &patient)
{
    m_patient = patient;
}

// Shows the plan of a row; it serves clicks, keys and the code that has just changed the list. An
// invalid index leaves an empty page.
void TreatmentWidget::on_treatmentViewList_clicked(const QModelIndex &index)
{
    enableButtons(index);
    m_text->clear();
    if (!index.isValid())
        return;
    const Data::TreatmentPlan plan(index.data(TreatmentModel::PlanRole));
    // An approved graphic plan appears as it was frozen at approval. If its data does not begin
    // with the expected marker, it is rendered from its fields like any other plan.
    if (plan.type() == 0 && TreatmentModel::isApproved(plan) && showFrozen(plan))
        return;
    TreatmentDocumentCursor::render(m_text->document(), plan, m_patient.fullName(false),
                                    Socket::value("Appoint/remark", Data::FirmLevel, QString()).toString());
    // The card puts the plan's chart into the view and its pictures ahead of the document.
    if (plan.type() == 0 && plan.id() != 0)
        emit loadTreatmentScene(1, chartAppoint(plan));
}

// Unpacks what freezeDocument wrote. False means the text has not been touched, so the caller can
// render the plan instead.
bool TreatmentWidget::showFrozen(const Data::TreatmentPlan &plan)
{
    QDataStream stream(plan.approvalData());
    stream.setVersion(19);
    QString key;
    QString html;
    quint8 count = 0;
    stream >> key;
    if (key != QLatin1String("html"))
        return false;
    stream >> html >> count;
    m_text->setHtml(html);
    QTextDocument *document = m_text->document();
    // The count comes from the data, so the stream's status is tested as well: data that ends
    // early stops the loop, and the HTML stays with the pictures read so far.
    for (int i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString name;
        QVariant image;
        stream >> name >> image;
        document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    return true;
}

// Sends the plan and waits for the answer. Events may be handled meanwhile and the list replaced,
// so callers hold their row as a persistent index across this call.
Data::Response TreatmentWidget::store(int action, const Data::TreatmentPlan &plan, int timeoutMs)
{
    Socket *link = Socket::instance();
    // A missing connection is reported as a failed answer, so callers need only one test.
    if (!link) {
        Data::Response failed;
        failed.setStatus(Data::StatusFailed);
        return failed;
    }
    return link->call(this, Data::Request(Data::TreatmentType, action, plan.toVariant(), QString()), timeoutMs);
}

void TreatmentWidget::on_treatmentViewAddTreatmentButton_clicked()
{
    addPlan(0);
}

void TreatmentWidget::on_treatmentViewAddOrtoButton_clicked()
{
    addPlan(1);
}

// Appends a row that exists only here until it is saved: its id stays 0, which makes the save an
// addition and lets cancelling remove the row.
void TreatmentWidget::addPlan(int type)
{
    TreatmentModel *plans = model();
    const int row = plans->rowCount();
    if (!plans->insertRows(row, 1))
        return;
    // Each way into an editor emits this once, after its checks have passed, and closeEditor sends
    // the matching release.
    emit lockToothDialog(1);
    // The card loads the present chart; the plan is proposed from it.
    if (type == 0)
        emit loadTreatmentScene(0, Data::Appoint());
    Data::TreatmentPlan plan;
    plan.setType(quint8(type));
    plan.setPatientId(m_patientId);
    const QModelIndex index = plans->index(row, 0);
    // The row must hold the new plan and be current before openEditor runs, since that reads the
    // plan through the current row.
    plans->setData(index, plan.toVariant(), TreatmentModel::PlanRole);
    m_list->setCurrentIndex(index);
    openEditor();
}

void TreatmentWidget::on_treatmentViewEditButton_clicked()
{
    if (!m_list->currentIndex().isValid() || TreatmentModel::isApproved(currentPlan()))
        return;
    emit lockToothDialog(1);
    openEditor();
}

void TreatmentWidget::openEditor()
{
    const Data::TreatmentPlan plan = currentPlan();
    if (plan.type() == 0) {
        m_treatmentReason->setPlainText(plan.objective());
        m_treatmentNotes->setPlainText(plan.comment());
        // Setting the text already recalculates the total through the slot; it is worked out again
        // below once the visits are in place.
        m_discount->setText(plan.parameter(QStringLiteral("discount")).toString());
        QImage status;
        const QByteArray statusBytes = plan.parameter(QStringLiteral("statusImg")).toByteArray();
        // A plan without a readable picture leaves the label alone, so one put there by
        // proposePlan stays.
        if (!statusBytes.isEmpty() && status.loadFromData(statusBytes))
            m_labelStatus->setPixmap(QPixmap::fromImage(status));
        m_visitView->setPlan(plan);
        const QVariant visits = plan.parameter(QStringLiteral("visits"));
        // The same holds for visits: a plan that has none stored keeps the cards proposed by
        // proposePlan.
        if (visits.canConvert<Data::ToothVisitList>()) {
            // setVisits only resets the model. The total and the price tree learn of the new
            // visits through the two calls that follow.
            m_visitView->visitModel()->setVisits(visits.value<Data::ToothVisitList>());
            emit m_visitView->calculate();
            m_visitView->updatePriceView();
        }
        m_stack->setCurrentIndex(2);
        calculate();
        // Only a saved plan has a chart of its own to fetch.
        if (plan.id() != 0)
            emit loadTreatmentScene(1, chartAppoint(plan));
        return;
    }
    // Textual plans keep rich text in these fields, while the graphic page reads and writes the
    // objective and the comment as plain text.
    m_objective->setHtml(plan.objective());
    m_status->setHtml(plan.status());
    m_comment->setHtml(plan.comment());
    m_reason->setText(plan.reason());
    m_variants->setVariants(plan.variants());
    m_stack->setCurrentIndex(1);
}

Data::Appoint TreatmentWidget::chartAppoint(const Data::TreatmentPlan &plan)
{
    // The plan's chart rows are kept under the plan's own id and creation moment.
    Data::Patient patient;
    patient.setCommonId(quint32(plan.patientId()));
    // An unsaved plan has no id yet, so the appointment's id takes its place. For a plan with id
    // 12 the chart is looked up under 12, with the date and time at which the plan was created.
    Data::Appoint appoint(plan.id() != 0 ? quint32(plan.id()) : plan.appointId(), plan.createdDateTime().date(), patient);
    appoint.setAppStart(plan.createdDateTime().time());
    return appoint;
}

// The graphic counterpart of editedPlan: it starts from the stored plan and replaces what the page
// shows. The total is stored before discount, next to the discount as typed.
Data::TreatmentPlan TreatmentWidget::editedGraphicPlan() const
{
    Data::TreatmentPlan plan = currentPlan();
    plan.setComment(m_treatmentNotes->toPlainText());
    plan.setObjective(m_treatmentReason->toPlainText());
    plan.setParameter(QStringLiteral("visits"), QVariant::fromValue(m_visitView->visits()));
    // Empty texts remove their keys.
    plan.setParameter(QStringLiteral("discount"), m_discount->text());
    // Two decimals from the cents: the stored total never loses a cent to a short number form.
    const qint64 total = visitsCents();
    // A sum of 0 is passed as an empty text, so a plan without prices stores no total.
    plan.setParameter(QStringLiteral("total"), total == 0 ? QString() : Money::text(total));
    const QPixmap status = m_labelStatus->pixmap(Qt::ReturnByValue);
    // The picture is kept as PNG bytes, which openEditor loads back. An empty label leaves a
    // picture already in the plan untouched.
    if (!status.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        status.save(&buffer, "PNG");
        plan.setParameter(QStringLiteral("statusImg"), QVariant(png));
    }
    return plan;
}

void TreatmentWidget::closeEditor(const QModelIndex &index)
{
    emit releaseToothDialog(1);
    // The list page must be in front before the plan is shown: that asks for the plan's chart, and
    // showPlanSummary adds nothing while another page is current.
    m_stack->setCurrentIndex(0);
    on_treatmentViewList_clicked(index);
}

void TreatmentWidget::on_treatmentEditButtons_clicked(QAbstractButton *button)
{
    QModelIndex index = m_list->currentIndex();
    if (!index.isValid())
        return;
    const Data::TreatmentPlan plan = editedPlan();
    if (m_editButtons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
        // store may let the list be replaced; a persistent index then turns invalid, whereas a
        // plain one would point into the old model.
        const QPersistentModelIndex row(index);
        const Data::Response answer = store(plan.id() != 0 ? Data::ChangeAction : Data::AddAction, plan, PlanSaveTimeoutMs);
        const Data::TreatmentPlan stored(answer.parameter(QStringLiteral("data")));
        // Success also requires a plan with an id in the answer. On failure the editor stays open
        // with everything typed, and the tooth dialog stays locked.
        if (answer.status() != Data::StatusSuccess || stored.id() == 0) {
            planWarning(nullptr, tr("Raviplaan"), tr("Raviplaani salvestamine ebaõnnestus"));
            return;
        }
        if (!row.isValid()) {
            // The list was loaded anew while the server answered: it is read again with the save.
            closeEditor(QModelIndex());
            loadPlans(int(m_patientId));
            return;
        }
        index = model()->index(row.row(), 0);
        // The row takes the server's version, which for a new plan brings the id that later saves
        // and deletions rely on.
        model()->setData(index, stored.toVariant(), TreatmentModel::PlanRole);
        m_list->setCurrentIndex(index);
        closeEditor(index);
        return;
    }
    cancelEditor(plan);
}

// Leaves either editor without saving. The caller passes what its page holds, and the question is
// asked only if that differs from the row.
void TreatmentWidget::cancelEditor(const Data::TreatmentPlan &edited)
{
    QModelIndex index = m_list->currentIndex();
    if (edited != currentPlan()) {
        QMessageBox box(QMessageBox::Warning, tr("Raviplaan"), tr("Kas sa soovid kaotada raviplaani tehtud muudatused?"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Ok)
            return;
    }
    // A plan that was never saved has no use for its row; with the index cleared, closeEditor
    // shows an empty page.
    if (currentPlan().id() == 0) {
        model()->removeRows(index.row(), 1);
        index = QModelIndex();
    }
    closeEditor(index);
}

void TreatmentWidget::on_treatmentEditTreatmentButtons_clicked(QAbstractButton *button)
{
    QModelIndex index = m_list->currentIndex();
    if (!index.isValid())
        return;
    const Data::TreatmentPlan plan = editedGraphicPlan();
    // Any button without the accept role leaves the editor through the question about lost
    // changes.
    if (m_graphicButtons->buttonRole(button) != QDialogButtonBox::AcceptRole) {
        cancelEditor(plan);
        return;
    }
    const QPersistentModelIndex row(index);
    const Data::Response answer = store(plan.id() != 0 ? Data::ChangeAction : Data::AddAction, plan, PlanSaveTimeoutMs);
    const Data::TreatmentPlan stored(answer.parameter(QStringLiteral("data")));
    if (answer.status() != Data::StatusSuccess || stored.id() == 0) {
        planWarning(nullptr, tr("Raviplaan"), tr("Raviplaani salvestamine ebaõnnestus"));
        return;
    }
    if (!row.isValid()) {
        // The plan has been stored even though its row is gone, so its chart must still be handed
        // over before the list is read again.
        emit saveTreatmentScene(m_teeth, stored);
        closeEditor(QModelIndex());
        loadPlans(int(m_patientId));
        return;
    }
    index = model()->index(row.row(), 0);
    model()->setData(index, stored.toVariant(), TreatmentModel::PlanRole);
    m_list->setCurrentIndex(index);
    // The card stores the plan's chart under the stored plan.
    emit saveTreatmentScene(m_teeth, stored);
    // Closing asks for the stored chart again, so it comes after the edited teeth have been handed
    // over.
    closeEditor(index);
}

// Makes an unsaved plan from the current one and opens it at once; nothing is sent to the server
// until it is saved.
void TreatmentWidget::on_treatmentViewCopyButton_clicked()
{
    const QModelIndex source = m_list->currentIndex();
    if (!source.isValid())
        return;
    TreatmentModel *plans = model();
    // Inserting at the end leaves the source row in its place, so its index can still be read
    // afterwards.
    const int row = plans->rowCount();
    if (!plans->insertRows(row, 1))
        return;
    Data::TreatmentPlan copy(source.data(TreatmentModel::PlanRole));
    // The card holds the source's chart, which the copy's first save stores as its own.
    emit loadTreatmentScene(1, chartAppoint(copy));
    // From here on the copy counts as new. This must follow the request for the chart, because
    // chartAppoint finds the source's chart by the id that is cleared here.
    copy.setCommonId(0);
    copy.setCreatedBy(quint16(Socket::user().id()));
    copy.setChangedBy(0);
    copy.setCreatedDateTime(Socket::dateTime());
    copy.setChangedDateTime(QDateTime());
    // An empty text removes the key, so the copy of an approved plan starts unapproved and can be
    // edited.
    copy.setParameter(QStringLiteral("approved"), QString());
    copy.setParameter(QStringLiteral("approvedTime"), QString());
    const QModelIndex index = plans->index(row, 0);
    plans->setData(index, copy.toVariant(), TreatmentModel::PlanRole);
    m_list->setCurrentIndex(index);
    emit lockToothDialog(1);
    openEditor();
}

void TreatmentWidget::on_treatmentViewRemoveButton_clicked()
{
    const QModelIndex index = m_list->currentIndex();
    if (!index.isValid())
        return;
    QMessageBox box(QMessageBox::Question, tr("Raviplaan"), tr("Oled kindel, et soovid selle raviplaani kustutada?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return;
    const Data::TreatmentPlan plan = currentPlan();
    const QPersistentModelIndex row(index);
    // A plan with id 0 is unknown to the server, so the test skips the call and the row is simply
    // removed. If the server refuses, the row stays.
    if (plan.id() != 0 && store(Data::DeleteAction, plan, PlanSaveTimeoutMs).status() != Data::StatusSuccess) {
        planWarning(nullptr, tr("Raviplaan"), tr("Raviplaani eemaldamine ebaõnnestus"));
        return;
    }
    // If the list was replaced during the call, the row number is worthless and the list is read
    // anew.
    if (row.isValid())
        model()->removeRows(row.row(), 1);
    else
        loadPlans(int(m_patientId));
    m_text->clear();
    enableButtons(QModelIndex());
    // The view may have made another row current, and that plan is shown now; without one the page
    // stays empty.
    on_treatmentViewList_clicked(m_list->currentIndex());
}

// Marks a copy of the plan as approved and sends it. The row changes only after the server's
// answer, so a failed call leaves the plan editable.
void TreatmentWidget::on_treatmentViewApproveButton_clicked()
{
    const QModelIndex index = m_list->currentIndex();
    if (!index.isValid())
        return;
    Data::TreatmentPlan plan = currentPlan();
    QMessageBox box(QMessageBox::Question, tr("Raviplaani kinnitamine"),
                    tr("Kinnitatud raviplaani ei saa enam muuta ega kustutada.\nOlete kindel, et soovite raviplaani kinnitada?"),
                    QMessageBox::Save | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    box.button(QMessageBox::Save)->setText(tr("Kinnita"));
    QComboBox *variants = nullptr;
    // The choice is needed only for a textual plan with several alternatives. The index is stored
    // counting from 0, so the second of three gives 1; in all other cases 0 is stored.
    if (plan.type() == 1 && plan.variants().size() > 1) {
        variants = new QComboBox(&box);
        variants->setObjectName(QStringLiteral("approvedVariant"));
        for (const Data::TreatmentPlan::Variant &variant : plan.variants())
            variants->addItem(variant.title);
        // The box lays its contents out in a grid, and the list is placed in the cell at row 1,
        // column 1.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addWidget(variants, 1, 1);
    }
    if (box.exec() != QMessageBox::Save)
        return;
    plan.setParameter(QStringLiteral("approved"), QVariant(variants ? variants->currentIndex() : 0));
    // The moment is stored as UTC text, so it does not depend on the workstation's time zone.
    plan.setParameter(QStringLiteral("approvedTime"),
                      QDateTime::currentDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // A graphic plan keeps what the patient was shown, pictures and all.
    if (plan.type() == 0)
        plan.setApprovalData(freezeDocument(m_text->document()));
    // Taken before the call for the same reason as in saving: if the row is gone when the answer
    // comes, the list is loaded again.
    const QPersistentModelIndex row(index);
    const Data::Response answer = store(plan.id() != 0 ? Data::ChangeAction : Data::AddAction, plan, PlanApproveTimeoutMs);
    const Data::TreatmentPlan stored(answer.parameter(QStringLiteral("data")));
    if (answer.status() != Data::StatusSuccess || stored.id() == 0) {
        planWarning(this, tr("Raviplaani kinnitamine"), tr("Raviplaani kinnitamine ebaõnnestus"));
        return;
    }
    if (!row.isValid()) {
        loadPlans(int(m_patientId));
        return;
    }
    // Approved only as the server stored it.
    const QModelIndex approved = model()->index(row.row(), 0);
    model()->setData(approved, stored.toVariant(), TreatmentModel::PlanRole);
    m_list->setCurrentIndex(approved);
    on_treatmentViewList_clicked(approved);
}

void TreatmentWidget::on_treatmentViewPrintButton_clicked()
{
    // What is printed is the text as it stands in the view, including pictures already placed in
    // it by showPlanSummary.
    if (m_list->currentIndex().isValid() && Print::instance())
        Print::instance()->printTextEdit(m_text, QVariantMap(), Print::UserMode);
}

void TreatmentWidget::on_treatmentViewPrintPDFButton_clicked()
{
    if (m_list->currentIndex().isValid() && Print::instance())
        Print::instance()->printTextEdit(m_text, QVariantMap(), Print::PdfFile);
}

void TreatmentWidget::on_treatmentViewPrintODFButton_clicked()
{
    if (!m_list->currentIndex().isValid())
        return;
    const QString path = ModalDialogs::saveFileName(nullptr, tr("Faili salvestamine"),
                                                    tr("Raviplaan ") + m_patient.fullName(false) + QStringLiteral(".odt"),
                                                    tr("ODF failid( *.odt )"));
    if (path.isEmpty())
        return;
    // Opened here: Qt's ODF writer, left to open a file it cannot, loses the archive it began.
    QFile file(path);
    QTextDocumentWriter writer(&file, "odf");
    // A failure to open and a failure to write end in the same message, with the reason taken from
    // the file. When opening fails, the writer is not started.
    if (!file.open(QIODevice::WriteOnly) || !writer.write(m_text->document()))
        planWarning(nullptr, tr("Raviplaan"), tr("Faili salvestamine ebaõnnestus: %1").arg(UserFiles::failureReason(&file)));
}

// showPlanSummary files its two pictures in the document under these names, and freezeDocument
// finds them again by the names in the image formats.
const QString TreatmentWidget::StatusImageName = QStringLiteral("zuvelo-plan-status.png");
const QString TreatmentWidget::ChartImageName = QStringLiteral("zuvelo-plan-chart.png");

qint64 TreatmentWidget::discountedCents(qint64 sumCents, const QString &typed)
{
    // The field turns a comma into a point as it is typed; a text read before that counts alike.
    // Text that does not read as a number takes nothing off.
    if (typed.isEmpty())
        return sumCents;
    const Money::Discount discount = Money::readDiscount(typed);
    // The discount is worked out in euros and taken off in cents: 100.00 less a discount worth
    // 15.50 is 10000 - 1550 = 8450. A discount larger than the sum gives 0, not a negative total.
    return qMax<qint64>(0, sumCents - Money::toCents(discount.of(double(sumCents) / 100)));
}

double TreatmentWidget::visitsTotal() const
{
    return double(visitsCents()) / 100;
}

// Each visit is rounded to cents before adding, so the sum is exact: 10.10 and 20.20 give 1010 +
// 2020 = 3030.
qint64 TreatmentWidget::visitsCents() const
{
    qint64 cents = 0;
    const Data::ToothVisitList visits = m_visitView->visits();
    for (const Data::ToothVisit &visit : visits)
        cents += Money::toCents(visit.hkTotal());
    return cents;
}

// Entry for changes to the visits: it runs the discount's own slot with the present text, so the
// total is computed in one place.
void TreatmentWidget::calculate()
{
    on_discount_textChanged(m_discount->text());
}

void TreatmentWidget::on_discount_textChanged(const QString &text)
{
    m_total->setText(Money::text(discountedCents(visitsCents(), text)));
}

void TreatmentWidget::setTeeth(const ToothDataList &teeth, QObject *renderer)
{
    // The list holds pointers, not copies. Changes made here reach the owner's teeth, and the
    // teeth must exist for as long as this widget and its scene use them.
    m_teeth = teeth;
    m_renderer = renderer;
    for (Data::Tooth *tooth : qAsConst(m_teeth)) {
        // A position may be present without a tooth, so each pointer is tested.
        if (tooth)
            tooth->setTypeId(3);
    }
}

void TreatmentWidget::createPlanScene()
{
    // The old scene is deleted later, from the event loop, because it may still be delivering an
    // event.
    if (m_scene)
        m_scene->deleteLater();
    m_scene = new ToothScene(1, m_teeth, m_renderer, this);
    // Changes made by hand in the chart take the same path as proposed ones, so both end up
    // recorded on the teeth.
    connect(m_scene, &AbstractToothScene::changesRecorded, this, [this](const ToothChanges &changes) {
        for (const ToothChange &change : changes)
            updateTreatmentData(change.objectId, change.actionGroupId, change.sideId);
    });
    m_view->setScene(m_scene);
    m_view->fitInView(m_scene->itemsBoundingRect(), Qt::KeepAspectRatio);
}

bool TreatmentWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The scene is missing until createPlanScene has run. The event is still passed on, so the
    // view handles the resize itself as well.
    if (watched == m_view && m_scene && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        m_view->fitInView(m_scene->itemsBoundingRect(), Qt::KeepAspectRatio);
    return QWidget::eventFilter(watched, event);
}

void TreatmentWidget::updateTreatmentData(uchar objectId, uchar actionGroupId, uchar sideId)
{
    // The widget's map holds the card's own teeth (all 33 positions): recording the entry
    // explicitly makes it a row of the plan even where it equals the default.
    Data::Tooth *tooth = m_teeth.value(objectId, nullptr);
    if (!tooth)
        return;
    tooth->setTypeId(3);
    // The value is read and written back unchanged; the point is that the entry exists afterwards,
    // as an unset one reads as a default but is not listed among the actions.
    tooth->setSideAction(actionGroupId, sideId, tooth->sideAction(actionGroupId, sideId));
}

QImage TreatmentWidget::chartImage() const
{
    // Without a scene the result is a null image; proposePlan tests for that before replacing the
    // status picture.
    if (!m_scene)
        return {};
    const QRectF rect = m_scene->itemsBoundingRect();
    // The picture is 20 pixels lower than the scene, and the target below leaves another 20 free.
    // A scene of 800 by 400 gives an image of 800 by 380 with a target 360 high, so the chart is
    // drawn at 0.9 of its size. At least one pixel each way keeps the image valid for an empty
    // scene.
    const QSize size(qMax(1, qRound(rect.width())), qMax(1, qRound(rect.height()) - 20));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    m_scene->render(&painter, QRectF(QPointF(0, 10), QSizeF(size.width(), size.height() - 20)), rect,
                    Qt::KeepAspectRatio);
    painter.end();
    return image;
}

// Decides what to plan for a missing tooth: a bridge if both sides can carry one, otherwise the
// gap is only recorded. Positions in one jaw are two apart, so the neighbours of 9 are 7 and 11.
// With prot set the bridge is written to the gap and its neighbours; without it, existing values
// are mostly just reported.
void TreatmentWidget::applyGap(Data::Tooth *tooth, quint8 action, bool prot)
{
    const quint8 position = tooth->objectId();
    const auto report = [this](quint8 at, quint8 group, quint8 side) { updateTreatmentData(at, group, side); };
    Data::Tooth *left = position > 2 ? m_teeth.value(quint8(position - 2), nullptr) : nullptr;
    Data::Tooth *right = position < 31 ? m_teeth.value(quint8(position + 2), nullptr) : nullptr;
    if (!left && !right) {
        report(position, 3, 0);
        return;
    }
    // An abutment is the nearest tooth that is there, never a third molar.
    const auto abutment = [this](int from, int step) {
        // Gaps are stepped over until a tooth is found: from 7 downwards with 7 missing and 5
        // present the answer is yes at 5. Leaving 3 to 30, or meeting a position without a tooth,
        // means there is no support on that side.
        for (int at = from; at >= 3 && at <= 30; at += step) {
            Data::Tooth *t = m_teeth.value(quint8(at), nullptr);
            if (!t)
                return false;
            const quint8 a = t->sideAction(3, 0);
            if (a != 3 && a != 4)
                return true;
        }
        return false;
    };
    // The outermost positions 1, 2, 31 and 32 are not bridged, since one side of them is the end
    // of the row.
    const bool wisdom = position <= 2 || position >= 31;
    const bool bridgeable = !wisdom && left && abutment(position - 2, -2) && (!right || abutment(position + 2, 2));
    if (!bridgeable) {
        tooth->setSideAction(3, 0, 4);
        report(position, 3, 0);
        return;
    }
    // Marks the tooth for proposePlan, which makes visits only from teeth with this flag.
    tooth->setTreat(true);
    if (prot) {
        // The gap entry is cleared so that the position now stands for a part of the bridge.
        tooth->setSideAction(3, 0, 0);
        tooth->setSideAction(4, 0, 1);
        report(position, 4, 0);
        tooth->setSideAction(5, 0, 5);
        report(position, 5, 0);
    } else if (action == 3) {
        tooth->setSideAction(3, 0, 4);
        report(position, 3, 0);
        return;
    } else {
        report(position, 4, 0);
        report(position, 5, 0);
    }
    for (Data::Tooth *neighbour : {left, right}) {
        if (!neighbour)
            continue;
        neighbour->setTreat(true);
        const quint8 at = neighbour->objectId();
        if (prot) {
            neighbour->setSideAction(4, 0, 1);
            report(at, 4, 0);
            // The connector's shape follows the jaw half the abutment stands in.
            const bool inRightHalf = at <= 16;
            // For a gap at 9, the left neighbour 7 gets 90 and the right one 11 gets 91. For a gap
            // at 21 it is mirrored: 19 gets 91 and 23 gets 90.
            neighbour->setSideAction(5, 0, (neighbour == left) == inRightHalf ? 90 : 91);
        } else {
            report(at, 4, 0);
        }
        report(at, 5, 0);
    }
}

// Turns the findings on the teeth into a proposed plan in three passes: copy the findings and
// reset the flags, change the teeth by rule, then build visits from the teeth that were changed
// and merge equal work on neighbours. The scene, the cards and the total are refreshed last.
void TreatmentWidget::proposePlan()
{
    const bool treat = Socket::value("Treatment/Treat", Data::UserLevel, true).toBool();
    // The side menu's "kroonid" box shows false when nothing is stored; the proposal follows it.
    const bool prot = Socket::value("Treatment/Prot", Data::UserLevel, false).toBool();
    // Drawn before any tooth is changed, so that the picture precedes the proposal; later it would
    // show planned work.
    const QImage status = chartImage();
    if (!status.isNull())
        m_labelStatus->setPixmap(QPixmap::fromImage(status));

    // Every tooth's findings as they were loaded: a bridge planned over a gap must not make its
    // abutments' own rules run on the bridge.
    QMap<quint8, QMap<quint16, quint8>> findings;
    for (auto it = m_teeth.constBegin(); it != m_teeth.constEnd(); ++it) {
        if (!it.value())
            continue;
        it.value()->setTypeId(3);
        // A flag left from an earlier proposal would bring its tooth into the visits again.
        it.value()->setTreat(false);
        findings.insert(it.key(), it.value()->sideActions());
    }
    const auto report = [this](quint8 at, quint8 group, quint8 side) { updateTreatmentData(at, group, side); };
    for (auto it = m_teeth.constBegin(); it != m_teeth.constEnd(); ++it) {
        Data::Tooth *tooth = it.value();
        const QMap<quint16, quint8> actions = findings.value(it.key());
        // The rules read the saved findings and write to the tooth. The loop can therefore clear
        // or replace the tooth's actions without disturbing its own iteration.
        if (!tooth || actions.isEmpty() || tooth->toothId() == 0)
            continue;
        const quint8 position = it.key();
        tooth->setAdditional({});
        // Keys come in ascending order, so the groups do too: group 60 is handled after the lower
        // ones, and its clearing of all actions also removes what they proposed.
        for (auto entry = actions.constBegin(); entry != actions.constEnd(); ++entry) {
            const quint8 group = quint8(entry.key() >> 8);
            const quint8 side = quint8(entry.key() & 0xff);
            const quint8 a = entry.value();
            // Shared by groups 16 and 18. At positions 3 to 30 the finding is replaced by a group
            // 19 entry, which becomes a root treatment visit. At 1, 2, 31 and 32 all actions are
            // dropped and groups 3 and 60 are set instead, from which visitsFromTooth makes a
            // group 60 visit.
            const auto extraction = [&](quint8 entryGroup) {
                tooth->setTreat(true);
                tooth->setSideAction(entryGroup, 0, 0);
                report(position, 18, 0);
                if (position >= 3 && position <= 30) {
                    tooth->setSideAction(19, 0, 1);
                    report(position, 19, 0);
                } else {
                    tooth->setSideActions({});
                    tooth->setSideAction(3, 0, 3);
                    tooth->setSideAction(60, 0, 1);
                    report(position, 3, 0);
                }
            };
            switch (group) {
            case 0:
                report(position, 0, 0);
                break;
            case 1:
                // The finding moves from group 1 to group 2 on the same side, so visitsFromTooth
                // lists it as a filling with that side. With treat switched off nothing is
                // proposed or reported here.
                if (a != 0 && treat) {
                    tooth->setTreat(true);
                    tooth->setSideAction(1, side, 0);
                    report(position, 1, side);
                    tooth->setSideAction(2, side, 2);
                    report(position, 2, side);
                }
                break;
            case 2:
                if (a != 0 && treat) {
                    // Only the value 1 calls for new work. Other non-zero values are recorded in
                    // the plan's chart but do not mark the tooth, so on their own they produce no
                    // visit.
                    if (a == 1) {
                        tooth->setTreat(true);
                        tooth->setSideAction(2, side, 2);
                    }
                    report(position, 2, side);
                }
                break;
            case 4:
            case 7:
                // Existing entries of these groups are carried into the chart without marking the
                // tooth for treatment.
                if (a != 0)
                    report(position, group, 0);
                break;
            case 16:
                if (a != 0 && treat) {
                    tooth->setTreat(true);
                    tooth->setSideAction(16, 0, 0);
                    report(position, 16, 0);
                    extraction(16);
                }
                break;
            case 18:
                if (a != 0 && treat)
                    extraction(18);
                break;
            case 60:
                if (a != 0 && treat) {
                    tooth->setTreat(true);
                    tooth->setSideActions({});
                    tooth->setSideAction(60, 0, 1);
                    report(position, 3, 0);
                }
                break;
            case 3:
                // Only the values 3 and 4 are treated as a gap; the rest of the group is recorded
                // as it is.
                if (a == 3 || a == 4)
                    applyGap(tooth, a, prot);
                else
                    report(position, 3, 0);
                break;
            default:
                break;
            }
        }
    }

    // The planned visits: grouped by their first position, neighbours of one jaw with the same
    // work on the same sides merged into one visit.
    QMap<quint8, Data::ToothVisitList> byPosition;
    for (Data::Tooth *tooth : qAsConst(m_teeth)) {
        if (!tooth || !tooth->treat())
            continue;
        // This may change the tooth, so it must run before the scene is built at the end.
        const Data::ToothVisitList visits = TreatmentViewModel::visitsFromTooth(*tooth);
        for (const Data::ToothVisit &visit : visits) {
            if (visit.createdBy() != 0)
                byPosition[visit.objectList().value(0)] << visit;
        }
    }
    const auto keyOf = [](const Data::ToothVisit &visit) {
        // First tooth and description together identify a visit: tooth 14 with "Täidis" gives
        // "14Täidis". The set of used keys keeps a merged visit from being proposed again when its
        // own position is reached.
        return QStringLiteral("%1%2").arg(visit.toothList().value(0)).arg(visit.comment());
    };
    QSet<QString> used;
    Data::ToothVisitList proposed;
    for (auto it = byPosition.constBegin(); it != byPosition.constEnd(); ++it) {
        for (Data::ToothVisit visit : it.value()) {
            const QString key = keyOf(visit);
            if (used.contains(key))
                continue;
            used.insert(key);
            // Steps of two stay in one jaw, and the run ends at the first position without a
            // match. With the same filling on the same sides at 5, 7 and 11, position 7 joins 5,
            // while 11 stays separate because 9 has none.
            for (int at = it.key() + 2; at <= 32 && byPosition.contains(quint8(at)); at += 2) {
                bool merged = false;
                for (const Data::ToothVisit &other : byPosition.value(quint8(at))) {
                    const QString otherKey = keyOf(other);
                    // Visits merge only if both the description and the sides agree; the first
                    // such visit at the position is taken and the rest wait for their own turn.
                    if (used.contains(otherKey) || other.comment() != visit.comment() || other.sides() != visit.sides())
                        continue;
                    visit.addTooth(other.toothList().value(0));
                    used.insert(otherKey);
                    merged = true;
                    break;
                }
                if (!merged)
                    break;
            }
            proposed << visit;
        }
    }

    // The scene is built from the teeth as the rules and visitsFromTooth left them.
    createPlanScene();
    // The price picker takes patient and appointment from the view's plan, so the view needs the
    // current one.
    if (m_list->currentIndex().isValid())
        m_visitView->setPlan(currentPlan());
    m_visitView->visitModel()->setVisits(proposed);
    // Replacing the visits does not announce itself to the total or the price tree, so both are
    // told here.
    emit m_visitView->calculate();
    m_visitView->updatePriceView();
}

void TreatmentWidget::showPlanSummary()
{
    // The pictures belong to the list page. While an editor is open, or before teeth have been
    // set, there is nothing to add.
    if (m_stack->currentIndex() != 0 || m_teeth.isEmpty())
        return;
    // Used when there is no default printer; otherwise the printable width less 109 pixels
    // applies.
    int pageWidth = 630;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
        QPrinter device(printer);
        const QRect page = device.pageLayout().paintRectPixels(device.resolution());
        pageWidth = page.right() - page.left() - 109;
    }
    // The narrower of page and text view counts, but not less than 550, and 20 come off. A page of
    // 630 with a view of 800 gives 610; with a view of 400 it gives 530.
    const int limit = qMax(550, qMin(pageWidth, m_text->width())) - 20;
    const auto fitted = [limit](QImage image) {
        // Pictures are only made smaller; one that already fits keeps its size.
        return image.width() > limit ? image.scaledToWidth(limit, Qt::SmoothTransformation) : image;
    };

    QTextDocument *document = m_text->document();
    QTextCursor cursor(document);
    // Insertion starts ahead of the rendered plan and the cursor moves on with each piece, so
    // title, status and chart follow in the order written here.
    cursor.movePosition(QTextCursor::Start);
    QTextCharFormat title;
    title.setFontPointSize(14);
    title.setFontWeight(75);
    QTextCharFormat heading;
    heading.setFontPointSize(12);
    heading.setFontWeight(75);
    cursor.insertText(tr("Raviplaan: %1\n").arg(m_patient.fullName(false)), title);
    QImage status;
    const QByteArray statusBytes = currentPlan().parameter(QStringLiteral("statusImg")).toByteArray();
    // The status section with its heading is left out when the plan has no readable picture; the
    // chart section is added regardless.
    if (!statusBytes.isEmpty() && status.loadFromData(statusBytes)) {
        cursor.insertText(tr("\nStaatus\n"), heading);
        status = fitted(status);
        // The text holds only the picture's name, and the picture itself is looked up among the
        // document's resources. Without this entry, neither the view nor freezeDocument would find
        // it.
        document->addResource(QTextDocument::ImageResource, QUrl(StatusImageName), status);
        cursor.insertImage(StatusImageName);
    }
    cursor.insertText(tr("\nRaviplaan\n"), heading);
    const QImage chart = fitted(chartImage());
    document->addResource(QTextDocument::ImageResource, QUrl(ChartImageName), chart);
    cursor.insertImage(ChartImageName);
    // Ends the chart's paragraph, so the plan's own text starts below the picture and not beside
    // it.
    cursor.insertBlock();
}
