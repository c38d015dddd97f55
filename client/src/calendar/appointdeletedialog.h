#pragma once

// Cancels one visit with a reason from the local table appDReasons: the visit is saved with the
// reason (action 1), or, for a web booking's hold without a patient, the hold is released on the
// server. Callers run it modally and read the reason after acceptance.

#include "client/src/kit/persistentdialog.h"
#include "data/records/appoint.h"

#include <QButtonGroup>

namespace Ui {
class AppointDelete;
}

class AppointDeleteDialog : public PersistentDialog
{
    Q_OBJECT

public:
    explicit AppointDeleteDialog(const Data::Appoint &appoint, QWidget *parent = nullptr);
    ~AppointDeleteDialog() override;

    quint8 deleteReasonId() const { return m_appoint.deleteReasonId(); }
    QButtonGroup *reasons() { return &m_reasons; }

public slots:
    void on_buttonBox_accepted();

private:
    Ui::AppointDelete *ui;
    Data::Appoint m_appoint;
    QButtonGroup m_reasons;
};
