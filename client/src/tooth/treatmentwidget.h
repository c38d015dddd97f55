#pragma once

// The card's treatment plans: the patient's plan list and the editor of a textual plan (main
// complaint, status, objective, variants, notes); plans are saved, copied, approved (then
// frozen) and removed on the practice server.

#include "data/records/patient.h"
#include "data/records/treatmentplan.h"
#include "data/stream/response.h"

#include <QModelIndex>
#include <QWidget>

class FavoriteEdit;
class QAbstractButton;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTreeView;
class TreatmentModel;
class TreatmentTabWidget;

class TreatmentWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TreatmentWidget(QWidget *parent = nullptr);

    // Asks the server for the patient's plans; the list fills with the answer.
    void loadPlans(int patientId);
    TreatmentModel *model() const;

signals:
    void lockToothDialog(int view);
    void releaseToothDialog(int view);

public slots:
    void setPatient(const Data::Patient &patient);
    void setData(Data::Response res);
    void on_treatmentViewAddOrtoButton_clicked();
    void on_treatmentViewCopyButton_clicked();
    void on_treatmentViewEditButton_clicked();
    void on_treatmentViewRemoveButton_clicked();
    void on_treatmentViewApproveButton_clicked();
    void on_treatmentViewPrintButton_clicked();
    void on_treatmentViewPrintPDFButton_clicked();
    void on_treatmentViewPrintODFButton_clicked();
    void on_treatmentViewList_clicked(const QModelIndex &index);
    void on_treatmentEditButtons_clicked(QAbstractButton *button);

private:
    Data::TreatmentPlan currentPlan() const;
    Data::TreatmentPlan editedPlan() const;
    void openEditor();
    void closeEditor(const QModelIndex &index);
    void enableButtons(const QModelIndex &index);
    Data::Response store(int action, const Data::TreatmentPlan &plan, int timeoutMs);
    // An approved graphic plan shows what was approved; false when it holds no frozen document.
    bool showFrozen(const Data::TreatmentPlan &plan);

    unsigned m_patientId = 0;
    Data::Patient m_patient;
    QStackedWidget *m_stack;
    QTreeView *m_list;
    QTextEdit *m_text;
    QPushButton *m_add;
    QPushButton *m_copy;
    QPushButton *m_print;
    QPushButton *m_pdf;
    QPushButton *m_odf;
    QPushButton *m_approve;
    QPushButton *m_edit;
    QPushButton *m_remove;
    QLineEdit *m_reason;
    FavoriteEdit *m_status;
    FavoriteEdit *m_objective;
    TreatmentTabWidget *m_variants;
    FavoriteEdit *m_comment;
    QDialogButtonBox *m_editButtons;
};
