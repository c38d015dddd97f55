/*
 * Shows the visits as draggable cards and runs the dialogs that change them. An edit goes through
 * the model's setData with an index made from a remembered row, because the model resets on each
 * change and indexes do not outlive that. After a change, visitsUpdate sends the list to the price
 * tree, and calculate asks for a new total where the number or the price of visits may have
 * changed.
 */
#include "client/src/tooth/treatmentvisitview.h"

#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/tooth/treatmentviewdelegate.h"
#include "client/src/tooth/treatmentviewmodel.h"
#include "client/src/tooth/workmaterialsview.h"
#include "ui_teethdialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMenu>

namespace {

// The two runners are shared by all views of the process; while they are empty the real menu and
// dialogs run.
std::function<QAction *(QMenu *)> &visitMenuRun()
{
    static std::function<QAction *(QMenu *)> run;
    return run;
}

std::function<void(QDialog *)> &visitDialogRun()
{
    static std::function<void(QDialog *)> run;
    return run;
}

void runVisitDialog(QDialog *dialog)
{
    if (visitDialogRun())
        visitDialogRun()(dialog);
    else
        dialog->exec();
}

const QByteArray PriceGeometryKey = "geometry/TreatmentPrice";

} // namespace

TreatmentVisitView::TreatmentVisitView(QWidget *parent) : QListView(parent), m_model(new TreatmentViewModel(this))
{
    setModel(m_model);
    auto *delegate = new TreatmentViewDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &TreatmentViewDelegate::priceClicked, this, &TreatmentVisitView::priceClicked);
    // refresh comes from drops only. The edits made in this class call updatePriceView themselves.
    connect(m_model, &TreatmentViewModel::refresh, this, &TreatmentVisitView::updatePriceView);
    // A tooth dragged from the plan chart adds its visits; cards are reordered by dragging.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
}

TreatmentVisitView::~TreatmentVisitView() = default;

void TreatmentVisitView::setMenuRun(const std::function<QAction *(QMenu *)> &run)
{
    visitMenuRun() = run;
}

void TreatmentVisitView::setDialogRun(const std::function<void(QDialog *)> &run)
{
    visitDialogRun() = run;
}

Data::ToothVisitList TreatmentVisitView::visits() const
{
    return m_model->visits();
}

void TreatmentVisitView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!model())
        return;
    // A click below the cards gives an invalid index, and the menu then offers only the general
    // visit.
    const QModelIndex index = indexAt(event->pos());
    QMenu menu;
    const auto add = [&menu](const char *icon, const QString &text, int action) {
        menu.addAction(QIcon(QString::fromLatin1(icon)), text)->setData(action);
    };
    add(":/images/images/child_tooth_32x32.png", tr("Lisa Üldine"), AddGeneral);
    if (index.isValid()) {
        add(":/images/images/pencil_24x24.png", tr("Muuda kirjeldust"), DescribeVisit);
        add(":/images/images/adult_tooth_32x32.png", tr("Muuda hambaid"), ChangeTeeth);
        add(":/images/images/replace_16x16.png", tr("Jaga"), SplitVisit);
        add(":/images/images/delete_16x16.png", tr("Kustuta"), DeleteVisit);
    }
    QAction *chosen = visitMenuRun() ? visitMenuRun()(&menu) : menu.exec(event->globalPos());
    if (chosen)
        runMenuAction(chosen->data().toInt(), index);
}

void TreatmentVisitView::runMenuAction(int action, const QModelIndex &index)
{
    // Handled ahead of the index check, since it needs no card. The visit has no teeth; its
    // creator is what keeps the model from treating it as empty.
    if (action == AddGeneral) {
        Data::ToothVisit visit;
        visit.setCreatedBy(quint16(Socket::user().id()));
        m_model->prependVisit(visit);
        updatePriceView();
        return;
    }
    // An index of another model would carry a row number that means nothing here.
    if (!index.isValid() || index.model() != m_model)
        return;
    Data::ToothVisit visit = index.data(Qt::EditRole).value<Data::ToothVisit>();
    switch (action) {
    case DeleteVisit:
        // An entry without a creator is an empty one: the model drops its row.
        m_model->setData(index, QVariant::fromValue(Data::ToothVisit()), Qt::EditRole);
        // The plan's total counts the visits: it follows a visit gone or doubled at once.
        emit calculate();
        updatePriceView();
        break;
    case SplitVisit:
        // The copy goes in at the card's own row and pushes the original down by one, leaving two
        // equal cards that can then be edited apart.
        m_model->setData(index, QVariant::fromValue(visit), TreatmentViewModel::InsertRole);
        emit calculate();
        updatePriceView();
        break;
    case DescribeVisit:
        describe(index, visit);
        break;
    case ChangeTeeth:
        changeTeeth(index, visit);
        break;
    default:
        break;
    }
}

void TreatmentVisitView::describe(const QModelIndex &index, Data::ToothVisit visit)
{
    // The list can change while the dialog runs its event loop. Only the row is kept, and it is
    // checked against the row count before a fresh index is built.
    const int row = index.row();
    QInputDialog input;
    input.setWindowTitle(tr("Muuda kirjeldust"));
    input.setLabelText(tr("Kirjeldus:"));
    input.setTextValue(visit.comment());
    runVisitDialog(&input);
    if (input.result() != QDialog::Accepted || row >= m_model->rowCount())
        return;
    visit.setComment(input.textValue());
    m_model->setData(m_model->index(row, 0), QVariant::fromValue(visit), Qt::EditRole);
    updatePriceView();
}

void TreatmentVisitView::changeTeeth(const QModelIndex &index, Data::ToothVisit visit)
{
    const int row = index.row();
    QDialog dialog;
    Ui::TeethDialog form;
    form.setupUi(&dialog);
    dialog.setWindowTitle(tr("Hambad"));
    const QList<quint8> teeth = visit.toothList();
    const QList<QAbstractButton *> buttons = form.teethButtonGroup->buttons();
    // The button texts are the tooth numbers, so the caption links the form to the visit both here
    // and when the choice is read back.
    for (QAbstractButton *button : buttons)
        button->setChecked(teeth.contains(quint8(button->text().toUInt())));
    // The dialog has no buttons of its own: closing it takes the choice.
    runVisitDialog(&dialog);
    // There is no accepted or rejected result to test; the only reason to drop the choice is that
    // the row is gone.
    if (row >= m_model->rowCount())
        return;
    QStringList checked;
    for (QAbstractButton *button : buttons) {
        if (button->isChecked())
            checked << button->text();
    }
    visit.setToothList(checked);
    m_model->setData(m_model->index(row, 0), QVariant::fromValue(visit), Qt::EditRole);
    updatePriceView();
}

// Opens the picker for one card. codesSelected is connected to it and may run while the dialog is
// open, so the row must be remembered before that.
void TreatmentVisitView::priceClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    selectionModel()->clear();
    selectionModel()->select(index, QItemSelectionModel::Select);
    m_pricedRow = index.row();
    const Data::ToothVisit visit = index.data(Qt::EditRole).value<Data::ToothVisit>();

    // The picker's benefit rules need the patient; without one they see no age and no code.
    Data::Patient patient;
    // Without a shared patient list the default patient is used, and the picker still opens.
    if (PatientListModel *patients = PatientListModel::shared())
        patient = patients->patient(uint(m_plan.patientId()), Data::Patient::FetchType(2));
    const Data::Appoint appoint(m_plan.appointId(), patient);

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("treatmentPriceDialog"));
    auto *layout = new QGridLayout(&dialog);
    auto *picker = new WorkMaterialsView(&dialog);
    layout->addWidget(picker);
    connect(picker, &WorkMaterialsView::visitCodesQty, this, &TreatmentVisitView::codesSelected);
    picker->setCodes(visit.HKCodes());
    picker->setAppoint(appoint);
    // Plans price work only; materials come with the visit itself.
    picker->setMaterialsVisible(false);
    // 0 stands for a visit without teeth and selects the general caption; otherwise the title
    // starts with the first tooth.
    const quint8 first = visit.toothList().isEmpty() ? 0 : visit.toothList().first();
    dialog.setWindowTitle(tr("%1 %2").arg(first == 0 ? tr("Üldine") : QString::number(first), visit.comment()));
    // Nothing stored converts to an invalid rectangle, and the dialog then gets a minimum size
    // instead of a position.
    const QRect geometry = Socket::value(PriceGeometryKey, Data::UserLevel).toRect();
    if (geometry.isValid())
        dialog.setGeometry(geometry);
    else
        dialog.setMinimumSize(700, 450);
    // The geometry is stored after the dialog ends, however it was closed.
    runVisitDialog(&dialog);
    if (Socket *link = Socket::instance())
        link->setValue(PriceGeometryKey, Data::UserLevel, dialog.geometry());
}

void TreatmentVisitView::codesSelected(QHash<quint8, Data::BillRowList> codes, QHash<QByteArray, quint8> list)
{
    // The model announces each change as a reset, so the priced visit is kept by its row.
    if (m_pricedRow < 0 || m_pricedRow >= m_model->rowCount())
        return;
    // The visit is read anew from the model, so codes chosen one after another in the same dialog
    // build on its latest state.
    const QModelIndex index = m_model->index(m_pricedRow, 0);
    Data::ToothVisit visit = index.data(Qt::EditRole).value<Data::ToothVisit>();
    visit.setHKCodes(codes);
    visit.setQuantities(list);
    m_model->setData(index, QVariant::fromValue(visit), Qt::EditRole);
    emit calculate();
    updatePriceView();
}

void TreatmentVisitView::setVisit(int row, Data::ToothVisit visit)
{
    // The list is not sent out here: the change comes from the price tree, which would get the
    // whole list back. A row outside the list gives an invalid index, which the model refuses.
    m_model->setData(m_model->index(row, 0), QVariant::fromValue(visit), Qt::EditRole);
    emit calculate();
}

void TreatmentVisitView::updatePriceView()
{
    emit visitsUpdate(m_model->visits());
}
