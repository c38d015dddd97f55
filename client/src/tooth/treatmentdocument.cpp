/*
 * Carries one request through to a filed document. start() asks for the document list;
 * documentsReceived() takes the answer, shows it in a modal box and opens DocumentDialog on the
 * selected row. The object deletes itself after that answer, so another pass needs a new one. The
 * two run hooks are static, shared by all instances, and replace the modal loops when set.
 */
#include "client/src/tooth/treatmentdocument.h"

#include "client/src/cache/featuremodels.h"
#include "client/src/kit/modalrun.h"
#include "client/src/link/socket.h"
#include "client/src/tooth/documentdialog.h"
#include "data/records/image.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>

namespace {

// The static is built on the first call, and the returned reference lets setChooserRun() assign to
// it. While it is empty, its initial state, the box runs its own exec().
std::function<int(QMessageBox *)> &chooserRun()
{
    static std::function<int(QMessageBox *)> run;
    return run;
}

std::function<int(DocumentDialog *)> &documentEditorRun()
{
    static std::function<int(DocumentDialog *)> run;
    return run;
}

} // namespace

TreatmentDocumentChooser::TreatmentDocumentChooser(unsigned patientId, QWidget *card, std::function<void()> saved)
    : QObject(card), m_patientId(patientId), m_card(card), m_saved(std::move(saved))
{
}

void TreatmentDocumentChooser::setChooserRun(const std::function<int(QMessageBox *)> &run)
{
    chooserRun() = run;
}

void TreatmentDocumentChooser::setEditorRun(const std::function<int(DocumentDialog *)> &run)
{
    documentEditorRun() = run;
}

void TreatmentDocumentChooser::start()
{
    Socket *link = Socket::instance();
    if (!link)
        return;
    Data::Request request(Data::DocumentListType, QString());
    request.setParameter(QStringLiteral("type"), 3);
    link->sendTo(request, this, &TreatmentDocumentChooser::documentsReceived);
}

void TreatmentDocumentChooser::documentsReceived(Data::Response response)
{
    if (response.type() != Data::DocumentListType)
        return;
    // One answer, one chooser.
    deleteLater();
    // The deletion requested above waits until control returns to the event loop that delivered
    // the answer, so members such as m_saved stay usable through the nested loops below.
    QMessageBox box;
    box.setWindowTitle(tr("Dokumendi koostamine"));
    box.setText(tr("Vali dokument"));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    auto *table = new QTableView(&box);
    table->setObjectName(QStringLiteral("documents"));
    table->setMinimumSize(200, 150);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *model = new DocumentsModel(response.data().value<Data::DocumentList>(), table);
    table->setModel(model);
    for (int column : {0, 1, 3})
        table->setColumnHidden(column, true);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(table, 1, 1);
    const int result = chooserRun() ? chooserRun()(&box) : box.exec();
    // The table is a child of the box, which lives to the end of this method, so the selection can
    // still be read after the box closed.
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    if (result != QMessageBox::Ok || rows.isEmpty())
        return;
    const Data::Document document = rows.first().data(Qt::UserRole).value<Data::Document>();
    auto *dialog = new DocumentDialog(m_patientId, document, m_card);
    const int filed = documentEditorRun() ? documentEditorRun()(dialog) : ModalRun::selfDeleting(dialog);
    // The editor answers with a dialog code, the box above with a button value, hence the two
    // different comparisons.
    if (filed == QDialog::Accepted && m_saved)
        m_saved();
}
