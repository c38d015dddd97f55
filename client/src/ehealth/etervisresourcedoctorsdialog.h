#pragma once

#include "data/records/etervis.h"

#include <QDialog>

class EtervisResourceDoctorsDialogPrivate;

// The doctors bound to one resource of the national e-booking register; one can be removed.
// The list is asked for at construction.
class EtervisResourceDoctorsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EtervisResourceDoctorsDialog(const Data::EtervisResource &resource, QWidget *parent = nullptr,
                                          Qt::WindowFlags flags = Qt::WindowFlags());
    ~EtervisResourceDoctorsDialog() override;

private:
    EtervisResourceDoctorsDialogPrivate *d;
};
