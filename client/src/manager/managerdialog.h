#pragma once

// The manager's window "Juhataja": a tool bar of pages over one page stack. Each page is prepared
// the first time it is shown; the window keeps its geometry, maximized state and page as the
// user's own server settings and deletes itself when closed.

#include "client/src/kit/persistentdialog.h"

#include "data/records/contract.h"
#include "data/records/hpappreason.h"
#include "data/records/price.h"

#include <QHash>
#include <QModelIndex>

#include <functional>

namespace Ui {
class ManagerDialog;
}
class QAbstractItemModel;
class QAbstractItemView;
class QButtonGroup;
class QTreeView;
class DataWidgetMapper;
class ManagerReports;
class ContractsManagerModel;
class LoadingOverlay;
class PriceListMasterModel;
namespace Data {
class Response;
}

class ManagerDialog : public PersistentDialog
{
    Q_OBJECT

public:
    explicit ManagerDialog(QWidget *parent = nullptr);
    ~ManagerDialog() override;

    // Whether the window's own preparation of a page has run (each runs once per window).
    bool isPrepared(QWidget *page) const { return m_preparedPages.value(page); }
    ManagerReports *reports() const { return m_reports; }

    // ---- documents ----
    // Runs the template editor modally on the view's current row; the application installs the
    // document editor. Unset, "Lisa" and "Muuda" stay off.
    using TemplateEditor = std::function<void(QAbstractItemView *view, QWidget *parent)>;
    static void setTemplateEditor(const TemplateEditor &editor);

    // ---- price list ----
    // The version shown (the mapper's row), as the price records key it.
    quint8 priceVersion() const;
    // (Re)builds the standard views for the shown version; the firm-code and goods views once.
    void loadPriceListViews();
    // Every page of the price tabs gets its position, report title and view name.
    void setPriceTabProperties();
    // The shown price page's report title and tree view.
    QString shownPriceTitle() const;
    QTreeView *shownPriceView() const;
    // The shown price page as CSV text (without the byte-order mark).
    QByteArray priceListCsv() const;
    // The four VAT rates of the price views: percent shown, fraction as user data.
    static QAbstractItemModel *vatRateModel(QObject *parent);
    // How long the price list's refresh after a save or a discard may take (30 s).
    static void setPriceRefreshTimeout(int ms);

    // ---- online booking ----
    // Runs the callback after the delay; the clipboard's clearing goes through it (tests: at once).
    using Later = std::function<void(int ms, QObject *context, const std::function<void()> &run)>;
    static void setLater(const Later &later);
    const Data::HPAppReason &hpReason() const { return m_hpReason; }

    // ---- contract bills ----
    ContractsManagerModel *contractsModel() const { return m_contractsModel; }
    // The run's question: mail the bills, and with which template (0: none chosen).
    struct MailChoice
    {
        bool yes = false;
        quint32 templateId = 0;
    };
    using MailQuestion = std::function<MailChoice()>;
    // Tests answer the question; unset, the box asks.
    static void setMailQuestion(const MailQuestion &question);
    // Whether a billing run goes on.
    bool contractRunActive() const { return m_contractRun; }

public slots:
    // Shows and prepares the page of the tool-bar button with this id (the page's stack index).
    void tabChanged(int id);

    void recieveDocumentList(const Data::Response &answer);
    void on_documentAdd_clicked();
    void on_documentEdit_clicked();
    void on_documentRemove_clicked();
    void on_documentView_doubleClicked(const QModelIndex &index);

    void on_priceDate_currentIndexChanged(int index);
    void on_priceSignLink_clicked();
    void on_buttonSavePrices_clicked();
    void priceEdited();
    void on_printPriceList_clicked();
    void on_savePriceListCSV_clicked();
    void on_savePriceListPDF_clicked();

    void on_hpAPIKeySee_clicked();
    void on_hpAPIKeyNew_clicked();
    void on_hpAPIKeyCopy_clicked();
    void on_hpAPIHostCopy_clicked();
    void on_hpManyVisitsNotifyEnabled_stateChanged(int);
    void on_hpManyVisitsNotifyCount_valueChanged(int);
    void on_hpHolidays_stateChanged(int);
    void on_disableWebCancel_stateChanged(int);
    void on_patientAppLimit_valueChanged(int);
    void on_minAge_valueChanged(int);
    void on_hpHideGlobal_stateChanged(int state);
    void on_hpMiscSettingsSave_clicked();
    void on_hpMiscSettingsCancel_clicked();
    void on_hpAppReasonView_doubleClicked(const QModelIndex &index);
    void on_hpAppReasonBtnAdd_clicked();
    void on_hpAppReasonBtnEdit_clicked();
    void on_hpAppReasonBtnRemove_clicked();
    void on_hpAppReasonBtnCancel_clicked();
    void refreshHPAppReasonList(const Data::Response &answer);

    void on_btnContractsAdd_clicked();
    void on_btnContractsApprove_clicked();
    void on_contractsPrint_clicked();
    void on_contractsPDF_clicked();
    void on_contractsCSV_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void preparePriceList();
    // The answer No to the unsaved-prices question: the local tables are fetched again.
    void discardPriceChanges();
    void printPriceList(int mode);
    // After a save: the refreshed list is compared with what was pushed.
    void priceListSaved(const Data::PriceList &sent, const Data::Response &answer);

    // The "Veeb" page: options, the key check, the reasons; the key is masked when the page is left.
    void prepareOnlineBooking();
    void loadOnlineBookingSettings();
    void maskApiKey();
    void resetHPAppReasonForm();
    // The form into m_hpReason; false (with the warning) when no profile is chosen.
    bool readHPAppReasonForm();
    void sendHPAppReason(int action);
    void prepareContracts();
    // Loads the list (107 "dateTo" the end of the server's month); false when the call failed.
    bool loadContracts();

    Ui::ManagerDialog *ui;
    Data::HPAppReason m_hpReason;
    bool m_apiKeyShown = false;
    ContractsManagerModel *m_contractsModel = nullptr;
    LoadingOverlay *m_busyOverlay = nullptr;
    bool m_contractRun = false;
    QButtonGroup *m_pageButtons = nullptr;
    QHash<QWidget *, bool> m_preparedPages;
    ManagerReports *m_reports = nullptr;
    PriceListMasterModel *m_priceMasterModel = nullptr;
    DataWidgetMapper *m_priceMapper = nullptr;
};
