#pragma once

// "E-tervise seaded": four firm-wide settings of the e-health document exchange, for users whose
// level has the manager bit: the service codes not forwarded, the reminder of unconfirmed documents when the
// program closes, the firm's OID and the digital registry switch.

#include "client/src/kit/persistentdialog.h"

#include <memory>

namespace Ui {
class EtervisSettings;
}

class EtervisSettings : public PersistentDialog
{
    Q_OBJECT

public:
    explicit EtervisSettings(QWidget *parent = nullptr);
    ~EtervisSettings() override;

    Ui::EtervisSettings *form() const { return ui.get(); }

public slots:
    void on_btnSave_clicked();
    void on_btnClose_clicked();

private:
    std::unique_ptr<Ui::EtervisSettings> ui;
};
