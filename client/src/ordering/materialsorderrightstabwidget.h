#pragma once

#include "data/stream/response.h"

#include <QWidget>

class CitoContext;
class QSqlQueryModel;
class QSqlTableModel;

namespace Ui {
class MaterialsOrderRightsTab;
}

// The ordering window's tab of who may order from the supplier: the practice's users on the
// left, the holders of the right on the right (the login's table CitoUserRights), a click moving
// a user across; saving pushes the whole list to the server, which checks that the user may.
class MaterialsOrderRightsTabWidget : public QWidget
{
    Q_OBJECT

public:
    // The server's list may take this long.
    static constexpr int LoadTimeoutMs = 20000;

    explicit MaterialsOrderRightsTabWidget(CitoContext *context, QWidget *parent = nullptr);
    ~MaterialsOrderRightsTabWidget() override;

    // Replaces the table by the users of an answer 176; users DoctorList lacks are kept.
    static bool fillRights(const Data::Response &response);
    static bool hasOrderingRight(uint userId);

    QSqlQueryModel *usersModel() const { return m_usersModel; }
    QSqlTableModel *rightsModel() const { return m_rightsModel; }

public slots:
    void onResponse(const Data::Response &response);
    void allUsers(const QModelIndex &index);
    void allRights(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_buttonSaveRights_clicked();

private:
    Ui::MaterialsOrderRightsTab *ui;
    CitoContext *m_context;
    QSqlQueryModel *m_usersModel;
    QSqlTableModel *m_rightsModel;
};
