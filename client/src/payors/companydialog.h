#pragma once

// "Firmad": the payer companies that pay patients' bills. Edits a working copy of the cached list
// and sends each new, changed or deleted company to the server on "Salvesta"; the cache follows
// the server's pushes, never this window.

#include "client/src/kit/persistentdialog.h"

#include <memory>

namespace Ui {
class CompanyDialog;
}
class CompanyEditModel;

class CompanyDialog : public PersistentDialog
{
    Q_OBJECT

public:
    explicit CompanyDialog(QWidget *parent = nullptr);
    ~CompanyDialog() override;

    CompanyEditModel *model() const;

private slots:
    void on_view_clicked();
    void on_buttonAdd_clicked();
    void on_buttonDelete_clicked();
    void on_buttonSave_clicked();

private:
    void notSent();

    struct Private;
    std::unique_ptr<Private> d;
};
