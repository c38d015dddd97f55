#pragma once

// The communication window's "Filtreerimine" page: the clinic's SMS and e-mail messages of a
// period in six lists (SMS delivered, waiting, failed; e-mail sent, waiting, failed), filtered by
// who entered them, the address, the mass message and the patient.

#include "client/src/kit/hooktable.h"
#include "data/records/patient.h"
#include "data/stream/response.h"

#include <QDate>
#include <QWidget>

#include <functional>

namespace Ui {
class SMSListWidget;
}
class LoadingOverlay;
class SMSManagerView;
class Socket;

class SMSListWidget : public QWidget
{
    Q_OBJECT

public:
    // How long the list may take before the page is given back (with a message).
    static constexpr int ListTimeoutMs = 30000;

    explicit SMSListWidget(QWidget *parent = nullptr);
    ~SMSListWidget() override;

    // Builds the page at its first showing; nothing afterwards.
    Q_INVOKABLE void ensureLoaded();
    bool isLoaded() const { return ui != nullptr; }
    Ui::SMSListWidget *form() const { return ui; }
    LoadingOverlay *overlay() const { return m_overlay; }
    SMSManagerView *list(int tab) const;
    // The request of the current filters.
    Data::Request listRequest() const;

    void setLink(Socket *link) { m_link = link; }
    // Tests: a shorter wait for the list.
    void setListTimeout(int ms) { m_timeoutMs = ms; }
    // Windows of other areas (the patient card); unset, its action is disabled.
    static void setPatientCardOpener(const std::function<void(QWidget *parent, const Data::Patient &patient)> &opener);

public slots:
    void on_dateAll_clicked();
    void on_dateFrom_dateChanged(const QDate &date);
    void on_dateLastMonth_clicked();
    void on_dateThisMonth_clicked();
    void on_dateTo_dateChanged(const QDate &date);
    void on_dateToday_clicked();
    void on_massMessage_currentIndexChanged(int index);
    void on_filterButton_clicked();
    void setSMSList(const Data::Response &res);
    void listContextMenuRequested(const QPoint &point);
    void openCurrentPatientDialog();
    void openCurrentSMSDialog();
    void openCurrentSMSViewDialog();
    void cancelCurrentSMS();
    Data::Patient currentPatient();
    // Gives the page back while the list is still awaited.
    void cancelWaiting();

private:
    void addListActions(SMSManagerView *list, bool withCancel);
    void fillList(int tab, int kind, int status);
    SMSManagerView *currentList() const;
    QDate today() const;

    Ui::SMSListWidget *ui = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    Socket *m_link = nullptr;
    // Counts the list requests; an answer of an earlier one (or of a cancelled one) is stale.
    int m_generation = 0;
    int m_timeoutMs = ListTimeoutMs;
};
