/*
 * Private half of DiagnoseListWidget, apart from it so that the public header needs neither the
 * generated form nor the model's header; being a QObject, it has its own signal and slots.
 */
#pragma once

#include "client/src/diagnoses/diagnoselistmodel.h"
#include "ui_diagnoselistwidget.h"

#include <QObject>

class DiagnoseListWidget;

class DiagnoseListWidgetPrivate : public QObject
{
    Q_OBJECT

public:
    explicit DiagnoseListWidgetPrivate(DiagnoseListWidget *widget);

    Ui::DiagnoseList ui;
    DiagnoseListWidget *q;
    DiagnoseListModel *model;
    bool readOnly = false;
    int maximumCount = -1;

signals:
    void readOnlyChanged(bool readOnly);

public slots:
    void updateButtons();
    void appendRow();
    void removeSelection();
};
