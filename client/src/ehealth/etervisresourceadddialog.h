#pragma once

#include <QDialog>

class EtervisResourceAddDialogPrivate;

// Adds a resource of a clinic to the national e-booking register; accepted once the server took it.
class EtervisResourceAddDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EtervisResourceAddDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~EtervisResourceAddDialog() override;

    // Keeps the chosen clinic when the id is not in the list.
    void setClinic(uint clinicId);

private:
    EtervisResourceAddDialogPrivate *d;
};
