/*
 * Holds the dialog's form and chosen date; it is a QObject so that the form's signals can reach
 * its slots.
 */
#pragma once

#include "ui_dateeditdialog.h"

#include <QDate>
#include <QObject>

class DateEditDialog;

class DateEditDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit DateEditDialogPrivate(DateEditDialog *dialog);

    Ui::DateEditDialog ui;
    /* Not owned: the dialog owns this object. */
    DateEditDialog *q;
    QDate date;

public slots:
    void acceptDate();
    void acceptNull();
};
