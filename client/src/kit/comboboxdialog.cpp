/*
 * Wraps a generated form whose combo box the caller works on directly.
 */
#include "client/src/kit/comboboxdialog.h"

#include "ui_comboboxdialog.h"

ComboBoxDialog::ComboBoxDialog(QWidget *parent) : QDialog(parent), ui(new Ui::ComboBoxDialog) { ui->setupUi(this); }

// Defined here because QScopedPointer needs the complete Ui::ComboBoxDialog to delete it.
ComboBoxDialog::~ComboBoxDialog() = default;

QComboBox *ComboBoxDialog::comboBox() const { return ui->comboBox; }

void ComboBoxDialog::setText(const QString &text) { ui->label->setText(text); }
