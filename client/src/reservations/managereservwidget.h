#pragma once

// The list of the clinic's reservations (every status but the unsent new ones), loaded once when
// built; a click opens the reservation as a stored one.

#include <QModelIndex>
#include <QWidget>

namespace Ui {
class ManageReservWidget;
}
class ReservedListModel;

class ManageReservWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ManageReservWidget(QWidget *parent = nullptr);
    ~ManageReservWidget() override;

    ReservedListModel *model() const { return m_model; }
    Ui::ManageReservWidget *form() const { return ui; }

public slots:
    void on_reservedList_clicked(QModelIndex index);

private:
    Ui::ManageReservWidget *ui;
    ReservedListModel *m_model;
};
