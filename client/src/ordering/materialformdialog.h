#pragma once

#include "data/records/material.h"

#include <QDialog>

class MaterialFormDialogPrivate;

// Edits a copy of one clinic material (name, short name, visit types) and hands it back; the
// caller saves it.
class MaterialFormDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MaterialFormDialog(QWidget *parent = nullptr);
    ~MaterialFormDialog() override;

    void setMaterial(const Data::Material &material);
    // After an accepted dialog, the edited material.
    Data::Material material() const;

private:
    MaterialFormDialogPrivate *d;
};
