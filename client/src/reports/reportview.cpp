/*
 * Shows a report table and opens the record behind a linked cell on a double-click. The view
 * creates its own model and reads the link from the model's edit role; the link's kind selects an
 * installed hook, and the record is looked up and handed to that hook. The hooks and the fetch
 * timeout live in function statics shared by all views, so install() and setFetchTimeout() act on
 * existing views too.
 */
#include "client/src/reports/reportview.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/reports/reportmodels.h"
#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QLabel>
#include "client/src/kit/wiring.h"

namespace {

// Starts with empty functions, so no link opens until install() has replaced it.
ReportHooks &hooks()
{
    static ReportHooks installed;
    return installed;
}

int &fetchTimeout()
{
    static int ms = 3000;
    return ms;
}

// The one record a look-up by id answers; none when the answer is not exactly one.
template <class List>
bool fetchOne(int type, const char *key, quint32 id, typename List::value_type &found)
{
    Socket *link = Socket::instance();
    if (!link)
        return false;
    Data::Request request(type, QString());
    request.setParameter(QString::fromLatin1(key), id);
    const Data::Response answer = link->wait(request, fetchTimeout());
    const QVariant data = answer.data();
    // An answer that carries no list of the wanted type ends here, before it is read as one.
    if (!data.canConvert<List>())
        return false;
    const List list = data.value<List>();
    if (list.size() != 1)
        return false;
    found = list.first();
    return true;
}

} // namespace

// A hook counts when its function is set; kind 0, which stands for no link, falls to the default.
bool ReportHooks::opens(quint32 kind) const
{
    switch (kind) {
    case Data::AppointListType:
        return bool(openAppoint);
    case Data::PatientListType:
        return bool(openPatient);
    case Data::BillListType:
        return bool(openBill);
    case Data::BillPaymentListType:
        return bool(openPayment);
    default:
        return false;
    }
}

const ReportHooks &ReportHooks::installed() { return hooks(); }

void ReportHooks::install(const ReportHooks &installed) { hooks() = installed; }

ReportView::ReportView(QWidget *parent) : QTreeView(parent), m_model(new ReportsModel(this))
{
    // With editing off, a double-click starts no editor and is free to follow the link.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
    setUniformRowHeights(true);
    setModel(m_model);
    connect(this, &QAbstractItemView::doubleClicked, this, &ReportView::on_this_doubleClicked);
}

void ReportView::setFetchTimeout(int ms) { fetchTimeout() = ms; }

void ReportView::on_this_doubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QStringList link = index.data(Qt::EditRole).toStringList();
    if (link.size() < 2)
        return;
    const quint32 kind = link.at(0).toUInt();
    const quint32 id = link.at(1).toUInt();
    const ReportHooks &open = ReportHooks::installed();
    // Checked before a lookup, so no request is sent for a record that could not be shown, and the
    // hooks called below are known to be set.
    if (id == 0 || !open.opens(kind))
        return;
    switch (kind) {
    case Data::AppointListType: {
        Data::Appoint visit;
        if (fetchOne<Data::AppointList>(Data::AppointListType, "appointId", id, visit))
            open.openAppoint(this, visit);
        return;
    }
    case Data::PatientListType: {
        Data::Patient patient;
        if (open.findPatient)
            patient = open.findPatient(id);
        else if (Model *cache = Model::instance())
            patient = cache->patientListModel()->patient(id, 2);
        // With neither findPatient nor a cache the patient stays as built; an id of 0 counts as
        // not found.
        if (patient.id() != 0)
            open.openPatient(this, patient);
        return;
    }
    case Data::BillListType: {
        Data::Bill bill;
        // The visit passed on is made up here and carries the bill's patient.
        if (fetchOne<Data::BillList>(Data::BillListType, "billId", id, bill))
            open.openBill(this, Data::Appoint(0, bill.patient()), bill);
        return;
    }
    case Data::BillPaymentListType: {
        Data::BillPayment payment;
        if (fetchOne<Data::BillPaymentList>(Data::BillPaymentListType, "paymentId", id, payment))
            open.openPayment(this, payment);
        return;
    }
    default:
        return;
    }
}

// The label belongs to the window and sits at a fixed place; the caller shows it and can find it
// by its object name.
QLabel *listBusyLabel(QWidget *window)
{
    auto *label = new QLabel(QObject::tr("Koostan nimekirja.\nPalun oodake..."), window);
    label->setObjectName(QStringLiteral("busyLabel"));
    label->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray; font-size: 14px; padding-left: 20px;"));
    label->move(300, 80);
    label->setFixedSize(300, 80);
    label->hide();
    return label;
}

ZUVELO_WIRED_TABLE("ReportHooks", ReportHooks::installed())
