#pragma once

// The manager's window "Juhataja": a tool bar of pages over one page stack. Each page is prepared
// the first time it is shown; the window keeps its geometry, maximized state and page as the
// user's own server settings and deletes itself when closed.

#include "client/src/kit/persistentdialog.h"

#include <QHash>

namespace Ui {
class ManagerDialog;
}
class QButtonGroup;
class ManagerReports;

class ManagerDialog : public PersistentDialog
{
    Q_OBJECT

public:
    explicit ManagerDialog(QWidget *parent = nullptr);
    ~ManagerDialog() override;

    // Whether the window's own preparation of a page has run (each runs once per window).
    bool isPrepared(QWidget *page) const { return m_preparedPages.value(page); }
    ManagerReports *reports() const { return m_reports; }

public slots:
    // Shows and prepares the page of the tool-bar button with this id (the page's stack index).
    void tabChanged(int id);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Ui::ManagerDialog *ui;
    QButtonGroup *m_pageButtons = nullptr;
    QHash<QWidget *, bool> m_preparedPages;
    ManagerReports *m_reports = nullptr;
};
