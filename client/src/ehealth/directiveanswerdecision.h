#pragma once

// The decision of an answer to a digital referral: its description and the diagnoses the
// answering doctor sets, read from and written to the answer's "decision" object.

#include <QJsonValue>
#include <QWidget>

class DirectiveAnswerDecisionPrivate;

class DirectiveAnswerDecision : public QWidget
{
    Q_OBJECT

public:
    explicit DirectiveAnswerDecision(QWidget *parent = nullptr);
    ~DirectiveAnswerDecision() override;

    // Anything but an object reads as an empty decision.
    void setData(const QJsonValue &decision);
    // Read-only: the text can be selected, the diagnoses not touched at all.
    void setReadOnly(bool readOnly);
    // Exactly "diagnoses" and "text".
    QJsonValue toJson() const;

private:
    DirectiveAnswerDecisionPrivate *d;
};
