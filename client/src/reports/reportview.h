#pragma once

// One report tab's table, and the windows its linked cells open.

#include "client/src/kit/hooktable.h"
#include "data/records/appoint.h"
#include "data/records/billparts.h"
#include "data/records/patient.h"

#include <QTreeView>

#include <functional>

namespace Data {
class Bill;
}

class QLabel;
class ReportsModel;

// The notice shown over a list window while its list is built ("Koostan nimekirja"), hidden at first.
QLabel *listBusyLabel(QWidget *window);

// The windows of other areas a linked report cell opens; the application installs them. A link
// of a kind whose window is not installed is neither underlined nor opened.
struct ReportHooks : Wiring::Listed<ReportHooks>
{
    std::function<void(QWidget *parent, const Data::Appoint &visit)> openAppoint;
    std::function<void(QWidget *parent, const Data::Patient &patient)> openPatient;
    // The bill editor for a bill without its visit (the visit names only the bill's patient).
    std::function<void(QWidget *parent, const Data::Appoint &visit, const Data::Bill &bill)> openBill;
    std::function<void(QWidget *parent, const Data::BillPayment &payment)> openPayment;
    // Test seam: how a patient of a link is found; the cache's patient list (waiting for the
    // server) unless a test sets it.
    std::function<Data::Patient(quint32 id)> findPatient;

    // Whether a link of that record kind (2, 6, 42, 50) has a window to open.
    bool opens(quint32 kind) const;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("openAppoint", openAppoint);
        t.member("openPatient", openPatient);
        t.member("openBill", openBill);
        t.member("openPayment", openPayment);
        // A link's patient comes from the cache's patient list.
        t.seam("findPatient", findPatient);
        return t;
    }
    QStringList unsetMembers() const { return table().names(); }

    static const ReportHooks &installed();
    static void install(const ReportHooks &hooks);
};

class ReportView : public QTreeView
{
    Q_OBJECT

public:
    explicit ReportView(QWidget *parent = nullptr);

    ReportsModel *reportModel() const { return m_model; }
    // How long a double-click waits for the linked record (3 s).
    static void setFetchTimeout(int ms);

public slots:
    void on_this_doubleClicked(const QModelIndex &index);

private:
    ReportsModel *m_model;
};
