/*
 * Holds the answer dialog's widgets, the answer being shown and the slots behind its buttons,
 * apart from the public header.
 */
#pragma once

#include "client/src/ehealth/directiveanswerdialog.h"
#include "data/stream/response.h"
#include "ui_directiveanswerdialog.h"

#include <QJsonObject>

class LoadingOverlay;

class DirectiveAnswerDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit DirectiveAnswerDialogPrivate(DirectiveAnswerDialog *dialog);

    Ui::DirectiveAnswer ui;
    DirectiveAnswerDialog *q;
    LoadingOverlay *overlay = nullptr;
    /* Stays as it was set: edits live in the widgets until formParams() merges them into a copy. */
    Data::DirectiveAnswer answer;

    void fillForm(const QJsonObject &params);
    QJsonObject formParams() const;

public slots:
    void updateEtervisStatus();
    void setEditMode(bool edit);
    void saveAndClose();
    void saveToEtervis();
    void receiveEtervisSaveResponse(Data::Response response);
    void receiveEtervisSaveCancel();
};
