#pragma once

#include "client/src/kit/briefbox.h"

#include <QDialog>

namespace Ui {
class LoadingDialog;
}

namespace Zuvelo {

// A window-modal box with a spinner, shown while a service call is under way; closing it only
// hides it, the call goes on. A box hidden before the window system showed it lets its native
// window go, and the window that waited gets the keyboard back (Activation::BriefBox).
class LoadingDialog : public Activation::BriefBox<QDialog>
{
    Q_OBJECT

public:
    explicit LoadingDialog(QWidget *parent = nullptr);
    ~LoadingDialog() override;

    void showMessage(const QString &message);
    QString message() const;

private:
    Ui::LoadingDialog *ui;
};

} // namespace Zuvelo
