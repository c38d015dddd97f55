#include "client/src/tooth/treatmentwidget.h"

#include "client/src/kit/favoriteedit.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/print/print.h"
#include "client/src/link/socket.h"
#include "client/src/tooth/treatmentdocumentcursor.h"
#include "client/src/tooth/treatmentmodel.h"
#include "client/src/tooth/treatmenttabwidget.h"
#include "data/stream/requesttype.h"

#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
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

void planWarning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

TreatmentWidget::TreatmentWidget(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(tr("Raviplaan"));
    auto *layout = new QVBoxLayout(this);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stack"));
    layout->addWidget(m_stack);

    auto *view = new QWidget(m_stack);
    view->setObjectName(QStringLiteral("treatmentView"));
    auto *grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    m_list = new QTreeView(view);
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
    m_add = planButton(view, tr("Lisa tekstiline"), "treatmentViewAddOrtoButton");
    m_copy = planButton(view, tr("Kopeeri"), "treatmentViewCopyButton");
    m_print = planButton(view, tr("Prindi"), "treatmentViewPrintButton");
    m_pdf = planButton(view, tr("Salvesta PDF"), "treatmentViewPrintPDFButton");
    m_odf = planButton(view, tr("Salvesta ODF"), "treatmentViewPrintODFButton");
    m_approve = planButton(view, tr("Kinnita"), "treatmentViewApproveButton");
    m_edit = planButton(view, tr("Muuda"), "treatmentViewEditButton");
    m_remove = planButton(view, tr("Kustuta"), "treatmentViewRemoveButton");
    for (QPushButton *button : {m_add, m_copy, m_print, m_pdf, m_odf, m_approve, m_edit, m_remove})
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

    m_list->setModel(new TreatmentModel({}, 0, m_list));
    enableButtons(QModelIndex());
    QMetaObject::connectSlotsByName(this);
}

TreatmentModel *TreatmentWidget::model() const
{
    return qobject_cast<TreatmentModel *>(m_list->model());
}

void TreatmentWidget::loadPlans(int patientId)
{
    m_patientId = unsigned(patientId);
    Data::Request request(Data::TreatmentListType, QString());
    request.setParameter(QStringLiteral("id"), QVariant(unsigned(patientId)));
    if (Socket *link = Socket::instance())
        link->sendTo(request, this, SLOT(setData(Data::Response)));
}

void TreatmentWidget::setData(Data::Response res)
{
    QAbstractItemModel *old = m_list->model();
    m_patientId = unsigned(res.parameter(QStringLiteral("id")).toInt());
    const Data::TreatmentPlanList plans = res.data().canConvert<Data::TreatmentPlanList>()
        ? res.data().value<Data::TreatmentPlanList>()
        : Data::TreatmentPlanList();
    m_list->setModel(new TreatmentModel(plans, m_patientId, m_list));
    if (old)
        old->deleteLater();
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

void TreatmentWidget::on_treatmentViewList_clicked(const QModelIndex &index)
{
    enableButtons(index);
    m_text->clear();
    if (!index.isValid())
        return;
    const Data::TreatmentPlan plan(index.data(TreatmentModel::PlanRole));
    if (plan.type() == 0 && TreatmentModel::isApproved(plan) && showFrozen(plan))
        return;
    TreatmentDocumentCursor::render(m_text->document(), plan, m_patient.fullName(false),
                                    Socket::value("Appoint/remark", Data::FirmLevel, QString()).toString());
}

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
    for (int i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString name;
        QVariant image;
        stream >> name >> image;
        document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    return true;
}

Data::Response TreatmentWidget::store(int action, const Data::TreatmentPlan &plan, int timeoutMs)
{
    Socket *link = Socket::instance();
    if (!link) {
        Data::Response failed;
        failed.setStatus(Data::StatusFailed);
        return failed;
    }
    return link->call(this, Data::Request(Data::TreatmentType, action, plan.toVariant(), QString()), timeoutMs);
}

void TreatmentWidget::on_treatmentViewAddOrtoButton_clicked()
{
    TreatmentModel *plans = model();
    const int row = plans->rowCount();
    if (!plans->insertRows(row, 1))
        return;
    emit lockToothDialog(1);
    Data::TreatmentPlan plan;
    plan.setType(1);
    plan.setPatientId(m_patientId);
    const QModelIndex index = plans->index(row, 0);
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
    m_objective->setHtml(plan.objective());
    m_status->setHtml(plan.status());
    m_comment->setHtml(plan.comment());
    m_reason->setText(plan.reason());
    m_variants->setVariants(plan.variants());
    m_stack->setCurrentIndex(1);
}

void TreatmentWidget::closeEditor(const QModelIndex &index)
{
    emit releaseToothDialog(1);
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
        const QPersistentModelIndex row(index);
        const Data::Response answer = store(plan.id() != 0 ? 6 : 8, plan, PlanSaveTimeoutMs);
        const Data::TreatmentPlan stored(answer.parameter(QStringLiteral("data")));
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
        model()->setData(index, stored.toVariant(), TreatmentModel::PlanRole);
        m_list->setCurrentIndex(index);
        closeEditor(index);
        return;
    }
    if (plan != currentPlan()) {
        QMessageBox box(QMessageBox::Warning, tr("Raviplaan"), tr("Kas sa soovid kaotada raviplaani tehtud muudatused?"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Ok)
            return;
    }
    if (currentPlan().id() == 0) {
        model()->removeRows(index.row(), 1);
        index = QModelIndex();
    }
    closeEditor(index);
}

void TreatmentWidget::on_treatmentViewCopyButton_clicked()
{
    const QModelIndex source = m_list->currentIndex();
    if (!source.isValid())
        return;
    TreatmentModel *plans = model();
    const int row = plans->rowCount();
    if (!plans->insertRows(row, 1))
        return;
    Data::TreatmentPlan copy(source.data(TreatmentModel::PlanRole));
    copy.setCommonId(0);
    copy.setCreatedBy(quint16(Socket::user().id()));
    copy.setChangedBy(0);
    copy.setCreatedDateTime(Socket::dateTime());
    copy.setChangedDateTime(QDateTime());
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
    if (plan.id() != 0 && store(7, plan, PlanSaveTimeoutMs).status() != Data::StatusSuccess) {
        planWarning(nullptr, tr("Raviplaan"), tr("Raviplaani eemaldamine ebaõnnestus"));
        return;
    }
    if (row.isValid())
        model()->removeRows(row.row(), 1);
    else
        loadPlans(int(m_patientId));
    m_text->clear();
    enableButtons(QModelIndex());
    on_treatmentViewList_clicked(m_list->currentIndex());
}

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
    if (plan.type() == 1 && plan.variants().size() > 1) {
        variants = new QComboBox(&box);
        variants->setObjectName(QStringLiteral("approvedVariant"));
        for (const Data::TreatmentPlan::Variant &variant : plan.variants())
            variants->addItem(variant.title);
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addWidget(variants, 1, 1);
    }
    if (box.exec() != QMessageBox::Save)
        return;
    plan.setParameter(QStringLiteral("approved"), QVariant(variants ? variants->currentIndex() : 0));
    plan.setParameter(QStringLiteral("approvedTime"),
                      QDateTime::currentDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    const QPersistentModelIndex row(index);
    const Data::Response answer = store(plan.id() != 0 ? 6 : 8, plan, PlanApproveTimeoutMs);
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
    QTextDocumentWriter writer(path, "odf");
    if (!writer.write(m_text->document()))
        planWarning(nullptr, tr("Raviplaan"), tr("Faili salvestamine ebaõnnestus"));
}
