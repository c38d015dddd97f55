/*
 * Fills a table with the reservations fetched in one waiting call while the widget is built, and
 * opens the clicked one by the id in its row.
 */
#include "client/src/reservations/managereservwidget.h"

#include "ui_managereservwidget.h"

#include "client/src/link/socket.h"
#include "client/src/reservations/reservations.h"
#include "client/src/reservations/reservedlistmodel.h"
#include "data/stream/requesttype.h"

#include <QHeaderView>

ManageReservWidget::ManageReservWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::ManageReservWidget), m_model(new ReservedListModel(this))
{
    ui->setupUi(this);
    // The widget deletes itself when closed, so a pointer kept to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 500);
    Data::Request request(Data::ReserveTypeListType, QString());
    request.setParameter(QStringLiteral("statusFlt"), QStringLiteral("1,2,3,4"));
    Socket *link = Socket::instance();
    // Without a connection a default-built answer stands in for the server's.
    const Data::Response answer = link ? link->wait(request, 5000) : Data::Response();
    m_model->setList(answer.data().value<Data::ReservedList>());
    ui->reservedList->setModel(m_model);
    ui->reservedList->resizeRowsToContents();
    ui->reservedList->resizeColumnsToContents();
}

ManageReservWidget::~ManageReservWidget()
{
    delete ui;
}

void ManageReservWidget::on_reservedList_clicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    // Column 0 holds the id whichever column was clicked.
    const uint id = m_model->index(index.row(), 0).data().toUInt();
    Reservations::open(parentWidget(), id);
}
