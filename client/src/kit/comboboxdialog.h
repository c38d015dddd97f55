#pragma once

#include <QDialog>
#include <QScopedPointer>

class QComboBox;

namespace Ui {
class ComboBoxDialog;
}

// Asks the user to pick one entry: the caller fills the combo box and reads it after OK.
class ComboBoxDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ComboBoxDialog(QWidget *parent = nullptr);
    ~ComboBoxDialog() override;

    QComboBox *comboBox() const;
    // Replaces the caption "Valik:".
    void setText(const QString &text);

private:
    QScopedPointer<Ui::ComboBoxDialog> ui;
};
