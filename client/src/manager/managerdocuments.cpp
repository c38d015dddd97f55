// The general page's document templates: the list of request 109, the template editor on a row
// and the deletion of the selected templates (108 action 7, one request per row, lowest last).

#include "client/src/cache/featuremodels.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/manager/managerdialog.h"
#include "data/records/image.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_managerdialog.h"

#include <QItemSelectionModel>

#include <algorithm>
#include "client/src/kit/wiring.h"

namespace {

// Holds the one template editor shared by the whole program. While it is empty, adding and editing
// do nothing, but listing and deleting templates still work.
Wiring::StaticHook<ManagerDialog::TemplateEditor> templateEditorHook("ManagerDialog", "templateEditor");

// Returns a reference, so setTemplateEditor replaces the stored function itself and the handlers
// below test that same function.
ManagerDialog::TemplateEditor &templateEditor()
{
    return *templateEditorHook;
}

constexpr int DocumentDeleteWaitMs = 5000;

} // namespace

void ManagerDialog::setTemplateEditor(const TemplateEditor &editor)
{
    templateEditor() = editor;
}


// Each answer replaces the view's model, whatever its status; a failed one is also reported.
// Whether "Lisa" and "Muuda" are on is decided here, so an editor installed later enables them
// with the next list.
void ManagerDialog::recieveDocumentList(const Data::Response &answer)
{
    if (answer.status() != Data::StatusSuccess)
        Notifier::warning(this, tr("Dokumendid"), tr("Dokumendide laadimine ebaõnnestus."));
    const Data::DocumentList documents = answer.data().value<Data::DocumentList>();
    QAbstractItemModel *old = ui->documentView->model();
    ui->documentView->setModel(new DocumentsModel(documents, ui->documentView));
    // Only a model the view itself owns is deleted. It was fetched before setModel, since
    // afterwards the view no longer names it.
    if (old && old->parent() == ui->documentView)
        old->deleteLater();
    ui->documentView->setColumnHidden(3, true);
    ui->documentView->setColumnHidden(0, true);
    const bool editor = bool(templateEditor());
    ui->documentAdd->setEnabled(editor);
    ui->documentEdit->setEnabled(editor);
    ui->documentRemove->setEnabled(true);
}

void ManagerDialog::on_documentAdd_clicked()
{
    QAbstractItemModel *model = ui->documentView->model();
    if (!model || !templateEditor())
        return;
    // The row count is the index just past the last row, so with 4 templates the new one becomes
    // row 4.
    const int row = model->rowCount();
    if (!model->insertRow(row))
        return;
    // The new row must be current before the edit handler runs, because that handler stops when
    // nothing is selected.
    ui->documentView->setCurrentIndex(model->index(row, 0));
    on_documentEdit_clicked();
}

void ManagerDialog::on_documentEdit_clicked()
{
    QItemSelectionModel *selection = ui->documentView->selectionModel();
    if (!selection || !selection->hasSelection() || !templateEditor())
        return;
    templateEditor()(ui->documentView, this);
}

void ManagerDialog::on_documentView_doubleClicked(const QModelIndex &)
{
    on_documentEdit_clicked();
}

void ManagerDialog::on_documentRemove_clicked()
{
    QItemSelectionModel *selection = ui->documentView->selectionModel();
    QAbstractItemModel *model = ui->documentView->model();
    Socket *link = Socket::instance();
    if (!selection || !model || !link)
        return;
    // The rows are sorted because a selection comes in no fixed order. With rows 5, 2 and 7
    // selected, the deletions run 7, 5, 2.
    QModelIndexList rows = selection->selectedRows(0);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList refused;
    // From the last row up, so that a removal does not move the rows still to come.
    for (int i = rows.size() - 1; i >= 0; --i) {
        const int row = rows.at(i).row();
        const Data::Document document = model->index(row, 0).data(Qt::UserRole).value<Data::Document>();
        Data::Request request(Data::DocumentType, QString());
        request.setAction(Data::DeleteAction);
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(document));
        const Data::Response answer = link->call(this, request, DocumentDeleteWaitMs);
        // The row leaves the list only after the server has confirmed the deletion. A refused
        // template stays visible, and its title is kept for the warnings after the loop.
        if (answer.status() == Data::StatusSuccess)
            model->removeRow(row);
        else
            refused << document.title();
    }
    for (const QString &title : qAsConst(refused))
        Notifier::warning(this, tr("Dokumendid"), tr("Dokumendi %1 kustutamine ebaõnnestus.").arg(title));
}
