#pragma once

// What the practice server keeps of one e-health record's transmission over X-tee: its
// identifier in the national system, when it was made and sent, and the five texts of the
// exchange. It only shows them.

#include "client/src/kit/persistentdialog.h"

#include <QVariantMap>

namespace Ui {
class XteeResults;
}

class XteeResults : public PersistentDialog
{
    Q_OBJECT

public:
    explicit XteeResults(QWidget *parent = nullptr);
    ~XteeResults() override;

    void setData(const QVariantMap &data);

private:
    Ui::XteeResults *ui;
    QVariantMap m_data;
};
