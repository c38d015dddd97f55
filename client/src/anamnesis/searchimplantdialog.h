#pragma once

#include "client/src/kit/persistentdialog.h"
#include "data/stream/response.h"

#include <QTimer>

namespace Ui {
class SearchImplantDialog;
}

// Finds the visit, doctor and patient of an implant by its number (request 11).
class SearchImplantDialog : public PersistentDialog
{
    Q_OBJECT

public:
    explicit SearchImplantDialog(QWidget *parent = nullptr);
    ~SearchImplantDialog() override;

    // How long a search waits for its answer before it gives up.
    static void setTimeout(int ms);

public slots:
    void fetchData();
    void setList(Data::Response data);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void timedOut();

    Ui::SearchImplantDialog *ui;
    QTimer m_timeout;
    QByteArray m_pending;
};
