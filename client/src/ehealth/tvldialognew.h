#pragma once

// The sick-leave certificate of a visit: written, viewed, changed, saved, cancelled, forwarded
// to the Health Insurance Fund as an open or a finished certificate (a test run first, then the
// real submission), and continued on a follow-up sheet.

#include "client/src/ehealth/sickleave.h"

namespace Ui {
class TVLDialogNew;
}

class TVLDialogNew : public SickLeaveDialog
{
    Q_OBJECT

public:
    TVLDialogNew(const Data::TVL &tvl, const Data::Appoint &appoint, QWidget *parent);
    ~TVLDialogNew() override;

    void setEditable(bool editable);

public slots:
    void receivedResponse(Data::Response resp) override;
    void on_tvlChange_clicked();
    void on_tvlClear_clicked();
    void on_tvlSave_clicked();
    void on_tvlOpen_clicked();
    void on_tvlFinish_clicked();
    void on_tvlNext_clicked();
    bool saveToServer(bool closeDialog);
    void setInjuredStatus(Data::Response resp) override;

private:
    void focusFirst();
    void startForwarding(MispXteeDialog::Query query);
    // After a Fund state the server did not store.
    void keepUnstoredState();
    // The Fund's check, then the submission, of the certificate just saved.
    void forwardSaved();
    void finish(bool ok, const Data::Response &resp);

    Ui::TVLDialogNew *ui;
};
