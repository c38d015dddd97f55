#pragma once

// One patient's documents in the national health record: the list of a date range (all
// documents, or only digital referrals), a document, the teeth status card or the time-critical
// data opened as an HTML page in the desktop's viewer, and a digital referral of the list saved
// into the program. The pages are written into an owner-only folder and removed when the window
// closes (and at exit).

#include "client/src/kit/hooktable.h"
#include "client/src/kit/persistentdialog.h"
#include "data/records/directive.h"
#include "data/records/patient.h"
#include "data/stream/response.h"

#include <QStringList>

#include <functional>

namespace Data {
class Request;
class Response;
}

class LoadingOverlay;
class Socket;
class QStandardItemModel;

namespace Ui {
class DigiluguWidget;
}

class DigiluguWidget : public PersistentDialog
{
    Q_OBJECT

public:
    // The requests end after this long.
    static constexpr int TimeoutMs = 60000;
    static constexpr int SaveTimeoutMs = 20000;
    // Document types of digital referrals start so.
    static constexpr char ReferralTypePrefix[] = "1.3.6.1.4.1.28284.6.1.1.63.";

    explicit DigiluguWidget(QWidget *parent);
    ~DigiluguWidget() override;

    void setPatient(const Data::Patient &patient);
    void setMode(int mode);
    int mode() const { return m_mode; }
    QStandardItemModel *model() const { return m_model; }

    // "202403151230" and the longer forms as "dd.MM.yyyy hh:mm"; empty when it is no time.
    static QString documentTime(const QString &text);

    // The owner-only folder the pages go to (the application's temporary folder); unset: one of
    // the program's own made on first use.
    static void setTemporaryFolder(const QString &folder);
    // The referral editor a saved referral opens in; unset: the user is told it was saved.
    static void setReferralOpener(const std::function<void(const Data::Directive &directive)> &opener);
    // Tests answer the save menu.
    static void setMenuRun(const std::function<bool(QWidget *parent, const QPoint &at)> &run);
    // The pages written and not yet removed.
    QStringList pages() const { return m_pages; }

public slots:
    void on_buttonQuery_clicked(bool checked = false);
    void tableViewClicked(QModelIndex i);
    void on_teethStatusButton_clicked(bool checked = false);
    void on_timeCriticalButton_clicked(bool checked = false);
    void on_documentsList_customContextMenuRequested(QPoint pos);
    void doQueryRecieve(Data::Response response);
    void getDocumentRecieve(Data::Response response);
    void receiveImportResponse(Data::Response response);

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void queryDocuments(const QString &serviceEventCode);
    void getDocument(const QString &list, const QString &docOID, const QString &docNr);
    void showLoading();
    void hideLoading();
    void sendBusy(Socket *link, const Data::Request &request, int timeoutMs,
                  const std::function<void(DigiluguWidget *, Data::Response)> &receive);
    void setHeaders();
    void failed(const Data::Response &response);
    QByteArray issuer() const;
    void removePages();

    Ui::DigiluguWidget *ui;
    Data::Patient m_patient;
    int m_mode = 0;
    QStandardItemModel *m_model = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    QStringList m_pages;
};
