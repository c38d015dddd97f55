#pragma once

#include "data/records/anamnesis.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

namespace Ui {
class OrtoAnamnesis;
}

// The orthodontic anamnesis page of the treatment card: an editable form, or a read-only
// summary of the chosen findings. Loading a stored set also empties its companion (the general
// questionnaire), whose answers the card then restores itself.
class OrtoAnamnesis : public QScrollArea
{
    Q_OBJECT

public:
    explicit OrtoAnamnesis(QWidget *parent = nullptr);
    ~OrtoAnamnesis() override;

    // One record per group box (page 2).
    QList<Data::Question> questionList() const;
    void setCompanion(QWidget *companion);
    void clearAnswers();
    void setQuestionList(const Data::QuestionList &list);
    void setEditable(bool editable);

signals:
    void anamnesisChanged();

private:
    Ui::OrtoAnamnesis *ui;
    QPointer<QWidget> m_companion;
};
