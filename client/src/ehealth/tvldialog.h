#pragma once

// The older form of the sick-leave certificate: up to four treatment periods with their kinds,
// the decision that ends the sheet, the SKA referral and decision, the disability remark and
// the printout. A stored certificate with an end decision and an end date is checked by the
// Fund ("tvl_valid") before it is submitted ("tvl").

#include "client/src/ehealth/sickleave.h"

namespace Ui {
class TVLDialog;
}

class TVLDialog : public SickLeaveDialog
{
    Q_OBJECT

public:
    TVLDialog(const Data::TVL &tvl, const Data::Appoint &appoint, QWidget *parent);
    ~TVLDialog() override;

    void setEditable(bool editable);

public slots:
    void receivedResponse(Data::Response resp) override;
    void setQuickList(Data::Response response);
    void on_btnCancel_clicked();
    void on_tvlChange_clicked();
    void on_tvlClear_clicked();
    void on_tvlSave_clicked();
    void on_buttonTVLPrint_clicked();
    void on_endReason_currentIndexChanged(QString text);

private:
    // Saves, and starts the Fund's check when the sheet is finished; whether it was saved.
    bool save();
    void treatmentChanged(int row, const QString &text);

    Ui::TVLDialog *ui;
    bool m_printRequested = false;
};
