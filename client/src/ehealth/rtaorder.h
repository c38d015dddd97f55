#pragma once

// Which summary invoices of the Fund to view: by the clinic's invoice or by the Fund's
// settlement document.

#include <QDialog>
#include <QVariantMap>

namespace Ui {
class RTAOrder;
}
class QAbstractButton;

class RTAOrder : public QDialog
{
    Q_OBJECT

public:
    explicit RTAOrder(QWidget *parent = nullptr);
    ~RTAOrder() override;

    // The dates of the chosen group only; the numbers and the type always, as typed.
    QVariantMap parameters() const;

public slots:
    void selectDates(QAbstractButton *button);

private:
    Ui::RTAOrder *ui;
};
