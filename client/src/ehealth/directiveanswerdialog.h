#pragma once

// The clinic's answer to a digital referral another provider sent it: who referred, the
// decision and notes; saved on the practice server (174) and forwarded by it to the national
// health information system (94 action 36). Everything shown comes from the answer's parameters.

#include "data/records/directiveanswer.h"

#include <QDialog>

class DirectiveAnswerDialogPrivate;

class DirectiveAnswerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DirectiveAnswerDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DirectiveAnswerDialog() override;

    // Read-only until an answer is set; an answer already forwarded ("xtee" 1 or 2) stays so.
    void setDirectiveAnswer(const Data::DirectiveAnswer &answer);

private:
    DirectiveAnswerDialogPrivate *d;
};
