#pragma once

#include "data/records/etervis.h"

#include <QDialog>

class EtervisResourceEditDialogPrivate;

// Changes the service and the online-booking terms of one resource of the national e-booking
// register; its clinic and speciality stay. Accepted once the server took the change.
class EtervisResourceEditDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EtervisResourceEditDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~EtervisResourceEditDialog() override;

    void setResource(const Data::EtervisResource &resource);

private:
    EtervisResourceEditDialogPrivate *d;
};
