#pragma once

#include <QDialog>

#include <functional>

class EtervisResourceSettingsDialogPrivate;

// The clinic's resources in the national e-booking register: listed per clinic on request,
// added, changed, cancelled, bound to a doctor of the clinic, and their doctors shown.
class EtervisResourceSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EtervisResourceSettingsDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~EtervisResourceSettingsDialog() override;

    // How the dialogs it opens (add, edit, doctors, the doctor choice) are run; exec() when
    // empty. Tests answer them through it.
    using Runner = std::function<int(QDialog *dialog)>;
    static void setRunner(const Runner &runner);
    static int run(QDialog *dialog);

private:
    EtervisResourceSettingsDialogPrivate *d;
};
