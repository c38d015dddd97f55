#pragma once

#include <QDialog>

namespace Ui {
class LoadingDialog;
}

namespace Zuvelo {

// A window-modal box with a spinner, shown while a service call is under way; closing it only
// hides it, the call goes on.
class LoadingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoadingDialog(QWidget *parent = nullptr);
    ~LoadingDialog() override;

    void showMessage(const QString &message);
    QString message() const;

    // Hiding a box that the window system has not shown yet (an answer that came at once) also
    // lets its native window go.
    void setVisible(bool visible) override;

protected:
    // The window that waited gets the keyboard back for what is typed next.
    void hideEvent(QHideEvent *event) override;

private:
    Ui::LoadingDialog *ui;
};

} // namespace Zuvelo
