#pragma once

#include "data/records/anamnesis.h"

#include <QList>
#include <QScrollArea>

#include <functional>

namespace Ui {
class QuestionsWidget;
}

// The general dental anamnesis page of the treatment card. The object names of its group boxes
// and inputs are the stored keys of the answers: a stored set is restored by name.
class QuestionsWidget : public QScrollArea
{
    Q_OBJECT

public:
    explicit QuestionsWidget(QWidget *parent = nullptr);
    ~QuestionsWidget() override;

    // One record per group box (page 1), empty maps included.
    QList<Data::Question> questionList() const;

    // The answers of every group box below the root, in creation order. Only the orthodontic
    // page takes dates, numbers and multi-line texts of disabled inputs too.
    static QList<Data::Question> collect(QWidget *root, quint8 pageId, bool disabledCount);
    // Every check box, radio button and text below the root calls `changed` on a user change
    // while the receiver lives.
    static void connectChanges(QWidget *root, QObject *receiver, const std::function<void()> &changed);

signals:
    void anamnesisChanged();
    // The RHK-10 entry of an intact dentition (17858) when checked, 0 when unchecked.
    void intactTeeth(int rhkId);

private slots:
    void on_a_2_1_toggled(bool checked);
    void on_a_2_2_toggled(bool checked);
    void on_a_2_3_toggled(bool checked);
    void on_a_2_4_toggled(bool checked);
    void on_a_2_5_toggled(bool checked);
    void on_a_2_6_toggled(bool checked);
    void on_a_12_a_1_toggled(bool checked);
    void on_a_1_11_toggled(bool checked);
    void on_a_30_1_toggled(bool checked);
    void on_a_30_2_toggled(bool checked);

private:
    void lastVisitToggled(const QString &answer, bool checked, bool withText);
    void enableWhileChecked(const char *answer, const QStringList &dependents);

    Ui::QuestionsWidget *ui;
};
