/*
 * Asks the server for one implant number at a time and shows the visit behind it as a single table
 * row. fetchData() remembers the request's hash and starts a timer; then either setList() or
 * timedOut() ends the search and clears that hash. An answer whose hash no longer matches is
 * dropped, which keeps late replies out of the table.
 */
#include "client/src/anamnesis/searchimplantdialog.h"

#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/records/tooth.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_searchimplantdialog.h"

#include <QHeaderView>

namespace {

// A function-local static holds the limit, 60000 ms until setTimeout() changes it. It is shared by
// all dialogs and read when a search starts, so a running search keeps its old limit.
int &timeoutMs()
{
    static int ms = 60000;
    return ms;
}

const QString SearchTitle = QStringLiteral("Implantaadi otsing");

} // namespace

SearchImplantDialog::SearchImplantDialog(QWidget *parent) : PersistentDialog(parent), ui(new Ui::SearchImplantDialog)
{
    ui->setupUi(this);
    ui->impList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->impList->horizontalHeader()->setStretchLastSection(true);
    connect(ui->searchImpButton, &QPushButton::clicked, this, &SearchImplantDialog::fetchData);
    connect(ui->searchImp, &QLineEdit::returnPressed, this, &SearchImplantDialog::fetchData);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &SearchImplantDialog::timedOut);
}

SearchImplantDialog::~SearchImplantDialog()
{
    delete ui;
}

void SearchImplantDialog::setTimeout(int ms)
{
    timeoutMs() = ms;
}

void SearchImplantDialog::showEvent(QShowEvent *event)
{
    // The dialog starts empty each time it is shown, without the result of the previous search.
    ui->impList->setRowCount(0);
    ui->searchImp->clear();
    PersistentDialog::showEvent(event);
}

void SearchImplantDialog::fetchData()
{
    ui->impList->setRowCount(0);
    const QString number = ui->searchImp->text().trimmed();
    if (number.isEmpty()) {
        Notifier::warning(this, SearchTitle, tr("Implantaadi numbri väli on tühi"));
        return;
    }
    Data::Request request(Data::ToothType, QString());
    request.setParameter(QStringLiteral("impNumber"), number);
    // The hash must be stored before sending, because setList() compares the answer with it. A new
    // search overwrites it and so disowns the one before; start() likewise restarts the running
    // timer.
    m_pending = request.hash();
    m_timeout.start(timeoutMs());
    Socket::instance()->sendTo(request, this, &SearchImplantDialog::setList);
}

void SearchImplantDialog::timedOut()
{
    // With the hash cleared, the reply to this search no longer matches if it still comes.
    m_pending.clear();
    Notifier::warning(this, SearchTitle, tr("Server ei vastanud. Palun proovige uuesti."));
}

void SearchImplantDialog::setList(Data::Response data)
{
    // An answer that arrives after its search gave up, or for an earlier search, is not shown.
    if (data.hash() != m_pending)
        return;
    m_pending.clear();
    m_timeout.stop();
    const QString number = ui->searchImp->text().trimmed();
    // An answer of another type becomes an empty tooth, whose id 0 takes the same path as an
    // implant that was not found.
    const Data::Tooth tooth = data.data().canConvert<Data::Tooth>() ? data.data().value<Data::Tooth>() : Data::Tooth();
    if (tooth.toothId() == 0) {
        Notifier::warning(this, SearchTitle, tr("Implantaati(%1) ei leitud").arg(number));
        return;
    }
    const Data::Appoint visit = tooth.appoint();
    const Data::User doctor = Model::doctor(visit.appDoc(), true);
    const Data::Patient patient = Model::instance()->patientListModel()->patient(visit.appPat().id(), 2);
    const QByteArray code = patient.patientCode();
    // The patient code is cut at its first NUL byte; a code without one is used whole. The cells
    // follow the column order of the table.
    const QStringList cells = {
        visit.appDate().toString(QStringLiteral("dd.MM.yy")),
        QStringLiteral("%1 %2").arg(doctor.firstName(), doctor.lastName()),
        patient.fullName(false),
        QString::fromLatin1(code.left(code.indexOf('\0') < 0 ? code.size() : code.indexOf('\0'))),
        number,
        QString::number(tooth.toothId()),
    };
    ui->impList->insertRow(0);
    for (int column = 0; column < cells.size(); ++column)
        ui->impList->setItem(0, column, new QTableWidgetItem(cells.at(column)));
}
