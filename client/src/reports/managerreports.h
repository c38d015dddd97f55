#pragma once

// The reports widget: the firm's configured reports (up to 50 slots of the settings "Reports/name",
// "/script", "/rightr", "/rightd" + N) run on the practice server for a period and filters, one
// tab of ReportView each; prints a table and saves any view as CSV through the one CSV writer.

#include "data/records/patient.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class ManagerReports;
}
class QIODevice;
class QLabel;
class QSqlQueryModel;
class QTreeView;
class ReportView;
namespace Data {
class Response;
}

class ManagerReports : public QWidget
{
    Q_OBJECT

public:
    explicit ManagerReports(QWidget *parent = nullptr);
    ~ManagerReports() override;

    // Whether the signed-in user may run report slot N; the server decides again for every run.
    bool reportAllowed(int slot) const;

    // ---- the one CSV writer of every list ----
    // Writes what the view shows (visible columns, rows and their first level of children) into a
    // file the user chooses, and logs the export (titles, row count and the file's SHA-256). The
    // dialog offers the list's own file name in the folder of the last file saved.
    static void saveCSV(QTreeView *view, const QString &fileName);
    // A list's file name: the kind, then the title's words in lower case, joined by "-".
    static QString csvFileName(const QString &kind, const QString &title = QString());
    // The file's text without its byte-order mark, and the number of rows in it.
    static QByteArray csvText(QTreeView *view, int *rows = nullptr);
    static QString csvCell(const QString &text);
    // Writes the byte-order mark and the text; false with the reason when the device fails.
    static bool writeCsv(QIODevice *device, const QByteArray &text, QString *error);
    // The file opened for the path chosen in the save dialog (ModalDialogs); tests hand in others.
    using DeviceOpener = std::function<std::unique_ptr<QIODevice>(const QString &path)>;
    static void setDeviceOpener(const DeviceOpener &opener);
    // The file for a chosen path, through the installed opener.
    static std::unique_ptr<QIODevice> openFile(const QString &path);

    // How long a report may take before its tab ends with the time-out table (10 minutes).
    static void setRunTimeout(int ms);
    static int currentRunTimeout();
    static QString timeoutText();

    QList<ReportView *> reportViews() const;
    int reportCount() const { return m_reportCount; }

public slots:
    void on_filterButton_R_clicked();
    void on_dateFrom_R_dateChanged(const QDate &date);
    void on_dateTo_R_dateChanged(const QDate &date);
    void on_dateAll_R_toggled(bool checked);
    void on_dateThisMonth_R_toggled(bool checked);
    void on_dateLastMonth_R_toggled(bool checked);
    void on_dateFromLast_R_toggled(bool checked);
    void on_date4Last_R_toggled(bool checked);
    void on_dateToday_R_toggled(bool checked);
    void on_dateYesterday_R_toggled(bool checked);
    void on_printReports_clicked();
    void on_saveReports_clicked();
    void patientSelectSelected(const Data::Patient &patient);
    void on_runAll_stateChanged(int state);
    void viewReportsChanged();
    void tabClosed(int index);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addReportTab(const QString &title, const QString &script);
    void setPeriod(const QDate &from, const QDate &to);
    void answered(ReportView *view, int run, const Data::Response &answer);
    void runTimedOut(int run);
    void completed(ReportView *view);
    void updateButtons();
    // The chosen tab's bold title fits its tab, whatever tabs and check marks the bar holds.
    void fitTabTitles();
    QString patientIdText() const;
    QString comboKey(int row, const QModelIndex &index) const;

    std::unique_ptr<Ui::ManagerReports> ui;
    QSqlQueryModel *m_specialityModel = nullptr;
    QSqlQueryModel *m_profileModel = nullptr;
    QSqlQueryModel *m_billTypeModel = nullptr;
    int m_maxYears = 2;
    int m_reportCount = 0;
    int m_finishedCount = 0;
    bool m_runAll = false;
    QLabel *m_busyLabel = nullptr;
    // The run each tab waits for; answers of any other run are dropped.
    QHash<ReportView *, int> m_pending;
    int m_run = 0;
};
