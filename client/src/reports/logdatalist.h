#pragma once

// "Toimingute logi": the action log the practice server keeps, for a period and filters
// (request 185), one row's stored content (184), two rows' contents compared here, printed, saved
// as PDF or CSV. Filtering, printing and saving leave log rows of their own (188).

#include "client/src/kit/persistentdialog.h"
#include "data/records/patient.h"

#include <QItemSelection>
#include <functional>
#include <memory>

namespace Ui {
class LogDataList;
}
namespace Data {
class Response;
}
class LoadingOverlay;
class LogDataModel;
class QAction;
class QLabel;

class LogDataList : public PersistentDialog
{
    Q_OBJECT

public:
    explicit LogDataList(QWidget *parent = nullptr);
    ~LogDataList() override;

    LogDataModel *model() const { return m_model; }
    QAction *openAction() const { return m_openAction; }
    QAction *compareAction() const { return m_compareAction; }

    // Where the stored content and the comparison are shown (a modal box until a test sets one).
    using TextViewer = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
    static void setTextViewer(const TextViewer &viewer);
    // How long the list may take (2 minutes).
    static void setLoadTimeout(int ms);
    // The content as shown: indented when it is JSON, else as it is, up to a zero byte.
    static QString contentText(const QByteArray &content);
    // The lines of both texts, unchanged ones with "  ", removed ones with "- ", added ones with "+ ".
    static QString compareTexts(const QString &first, const QString &second);

public slots:
    void on_dateFrom_dateChanged(const QDate &date);
    void on_dateTo_dateChanged(const QDate &date);
    void on_dateAll_linkActivated();
    void on_dateThisMonth_linkActivated();
    void on_dateLastMonth_linkActivated();
    void on_dateFromLast_linkActivated();
    void on_dateToday_linkActivated();
    void on_dateYesterday_linkActivated();
    void on_filterButton_clicked();
    void patientSelectSelected(const Data::Patient &patient);
    void loadData(const Data::Response &answer);
    void logDataSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void openJson(bool checked = false);
    void compareJson(bool checked = false);
    void on_printLogs_clicked();
    void on_savePDFLogs_clicked();
    void on_saveCSVLogs_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectAllRows();
    void applySelectionRule();
    void setPeriod(const QDate &from, const QDate &to);
    void printOut(bool pdf);
    QByteArray storedContent(int row) const;

    std::unique_ptr<Ui::LogDataList> ui;
    LogDataModel *m_model = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_compareAction = nullptr;
    bool m_adjustingSelection = false;
    QLabel *m_busyLabel = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    // Selected rows, the newest last.
    QList<int> m_selectionOrder;
    int m_load = 0;
};
