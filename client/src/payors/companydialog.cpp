/*
 * Shows the payer companies as an editable table and sends the differences to the server only when
 * the user saves. The model holds the working copy, while the private state remembers which stored
 * companies were changed and which were deleted. Edits feed the first set through the model's
 * dataChanged signal, and a deletion is submitted to the working copy at once. Saving walks the
 * remaining rows, then the deleted companies, and closes the window after the last write is
 * accepted.
 */
#include "client/src/payors/companydialog.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/payors/companyeditmodel.h"
#include "client/src/link/linktexts.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_companydialog.h"

#include <QSet>

struct CompanyDialog::Private
{
    Ui::CompanyDialog ui;
    // Owned by the view, its QObject parent.
    CompanyEditModel *model = nullptr;
    Data::CompanyList deleted;
    // Stored companies changed since the dialog opened: a deletion submits the model, which
    // forgets its own record of earlier edits.
    QSet<quint32> changed;
};

namespace {

// True means that the socket took the request, not that the server has carried it out.
bool send(int action, const Data::Company &company)
{
    Socket *socket = Socket::instance();
    Data::Request request(Data::CompanyType, action, QVariant::fromValue(company));
    return socket && socket->write(request.toVariant());
}

} // namespace

CompanyDialog::CompanyDialog(QWidget *parent) : PersistentDialog(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CompanyDialog"));
    d->model = new CompanyEditModel(d->ui.view);
    d->ui.view->setModel(d->model);
    d->ui.view->setColumnHidden(CompanyEditModel::Id, true);
    for (int column = CompanyEditModel::Name; column <= CompanyEditModel::ShowPatient; ++column)
        d->ui.view->resizeColumnToContents(column);
    connect(d->model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                    // A new row has no id yet and reads as 0. It needs no entry here, since saving
                    // sends rows without an id anyway.
                    const quint32 id = d->model->index(row, CompanyEditModel::Id).data().toUInt();
                    if (id != 0)
                        d->changed.insert(id);
                }
            });
}

CompanyDialog::~CompanyDialog() = default;

CompanyEditModel *CompanyDialog::model() const
{
    return d->model;
}

// A clicked row is what enables deletion; on_buttonDelete_clicked disables the button again, so
// each deletion needs a fresh click.
void CompanyDialog::on_view_clicked()
{
    d->ui.buttonDelete->setEnabled(true);
}

void CompanyDialog::on_buttonAdd_clicked()
{
    const int row = d->model->rowCount();
    d->model->insertRows(row, 1);
    const QModelIndex name = d->model->index(row, CompanyEditModel::Name);
    d->ui.view->selectionModel()->setCurrentIndex(name, QItemSelectionModel::Select | QItemSelectionModel::Current);
    d->ui.view->edit(name);
}

void CompanyDialog::on_buttonDelete_clicked()
{
    const QModelIndex current = d->ui.view->currentIndex();
    if (!current.isValid())
        return;
    // Copied before the row is removed, because saving needs the record for its delete request.
    const Data::Company company = d->model->company(current);
    d->deleted.append(company);
    if (company.id() != 0)
        d->changed.remove(quint32(company.id()));
    d->model->removeRows(current.row(), 1);
    d->model->submitAll();
    d->ui.buttonDelete->setEnabled(false);
}

// The changes stay in the window, so that they can be sent again once the link is back.
void CompanyDialog::notSent()
{
    Notifier::warning(this, windowTitle(), LinkTexts::linkDown());
}

void CompanyDialog::on_buttonSave_clicked()
{
    // An open editor's text counts as typed.
    d->ui.view->setCurrentIndex(QModelIndex());
    // Rows without an id go out as additions, even untouched. A stored row goes out as a change
    // when its id was noted in `changed` or the model still holds an unsubmitted edit in one of
    // its columns.
    for (int row = 0; row < d->model->rowCount(); ++row) {
        const QModelIndex idIndex = d->model->index(row, CompanyEditModel::Id);
        const quint32 id = idIndex.data().toUInt();
        bool dirty = d->changed.contains(id);
        for (int column = CompanyEditModel::Name; !dirty && column <= CompanyEditModel::ShowPatient; ++column)
            dirty = d->model->isDirty(d->model->index(row, column));
        if (id != 0 && !dirty)
            continue;
        const Data::Company company = d->model->company(idIndex);
        if (!send(company.id() != 0 ? Data::ChangeAction : Data::AddAction, company))
            return notSent();
    }
    for (const Data::Company &company : qAsConst(d->deleted)) {
        if (!send(Data::DeleteAction, company))
            return notSent();
    }
    done(1);
}
