#pragma once

#include <QDate>
#include <QDialog>
#include <QScopedPointer>

class DateEditDialogPrivate;

// Asks for a date from a calendar; with the null button shown the user can also choose no date.
class DateEditDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DateEditDialog(QWidget *parent = nullptr);
    ~DateEditDialog() override;

    void setDate(const QDate &date);
    // Null when none was set or "Sea tühjaks" was chosen.
    QDate date() const;
    void setNullButtonVisible(bool visible);

private:
    QScopedPointer<DateEditDialogPrivate> d;
    friend class DateEditDialogPrivate;
};
