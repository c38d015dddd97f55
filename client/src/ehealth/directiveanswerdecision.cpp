/*
 * Copies the description and the diagnoses between two widgets and a JSON object, one way in
 * setData() and back in toJson(); the widgets themselves hold the state, and no copy is kept
 * beside them.
 */
#include "client/src/ehealth/directiveanswerdecision.h"

#include "ui_directiveanswerdecision.h"

#include <QJsonObject>

class DirectiveAnswerDecisionPrivate : public QObject
{
public:
    explicit DirectiveAnswerDecisionPrivate(DirectiveAnswerDecision *widget) : q(widget) {}

    Ui::DirectiveAnswerDecision ui;
    DirectiveAnswerDecision *q;
};

DirectiveAnswerDecision::DirectiveAnswerDecision(QWidget *parent)
    : QWidget(parent), d(new DirectiveAnswerDecisionPrivate(this))
{
    d->ui.setupUi(this);
    d->ui.diagnoseList->setMaximumCount(4);
}

DirectiveAnswerDecision::~DirectiveAnswerDecision()
{
    delete d;
}

void DirectiveAnswerDecision::setData(const QJsonValue &decision)
{
    const QJsonObject object = decision.toObject();
    d->ui.diagnoseList->fromJson(object.value(QStringLiteral("diagnoses")));
    // A missing or non-string "text" reads as an empty string, so setting a new decision also
    // clears what an earlier one left in the box.
    d->ui.textEdit->setPlainText(object.value(QStringLiteral("text")).toString());
}

void DirectiveAnswerDecision::setReadOnly(bool readOnly)
{
    d->ui.textEdit->setReadOnly(readOnly);
    d->ui.diagnoseList->setEnabled(!readOnly);
}

QJsonValue DirectiveAnswerDecision::toJson() const
{
    return QJsonObject{{QStringLiteral("diagnoses"), d->ui.diagnoseList->toJson()},
                       {QStringLiteral("text"), d->ui.textEdit->toPlainText()}};
}
