#pragma once

// The card's treatment plans: the patient's plan list, the editor of a textual plan (main
// complaint, status, objective, variants, notes) and of a graphic plan (the planned chart, its
// visits with prices and a discount); plans are saved, copied, approved (then frozen) and
// removed on the practice server. The plan's chart is the card's own: the card loads and stores
// it when the widget asks (`loadTreatmentScene`, `saveTreatmentScene`).

#include "client/src/chart/sharedtoothdata.h"
#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/records/treatmentplan.h"
#include "data/stream/response.h"

#include <QModelIndex>
#include <QWidget>

class FavoriteEdit;
class QAbstractButton;
class QDialogButtonBox;
class QFrame;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class ToothScene;
class TreatmentPriceView;
class TreatmentVisitView;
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

    // The card's chart (the same teeth) and renderer; every tooth becomes a plan tooth.
    void setTeeth(const ToothDataList &teeth, QObject *renderer);
    // A new plan chart over the teeth, shown in the editor's view.
    void createPlanScene();
    ToothScene *planScene() const { return m_scene; }
    // The status just loaded becomes the status picture, the plan proposed from it the chart and
    // the planned visits.
    void proposePlan();
    // The plan's title, status picture and chart ahead of the shown document.
    void showPlanSummary();
    // The sum of the planned visits, in euros and in whole cents.
    double visitsTotal() const;
    qint64 visitsCents() const;
    // What a plan costs after its discount ("10%" or an amount; anything else counts as 0).
    static qint64 discountedCents(qint64 sumCents, const QString &discount);
    static const QString StatusImageName;
    static const QString ChartImageName;

signals:
    void loadTreatmentScene(int view, Data::Appoint app);
    void saveTreatmentScene(ToothDataList list, Data::TreatmentPlan plan);
    void lockToothDialog(int view);
    void releaseToothDialog(int view);

public slots:
    void setPatient(const Data::Patient &patient);
    void setData(Data::Response res);
    void on_treatmentViewAddTreatmentButton_clicked();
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
    void on_treatmentEditTreatmentButtons_clicked(QAbstractButton *button);
    void calculate();
    void on_discount_textChanged(const QString &text);
    void updateTreatmentData(uchar objectId, uchar actionGroupId, uchar sideId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Data::TreatmentPlan currentPlan() const;
    Data::TreatmentPlan editedPlan() const;
    Data::TreatmentPlan editedGraphicPlan() const;
    // The appointment a plan's chart is kept under: the plan's id and its creation moment.
    static Data::Appoint chartAppoint(const Data::TreatmentPlan &plan);
    void addPlan(int type);
    void openEditor();
    QImage chartImage() const;
    void applyGap(Data::Tooth *tooth, quint8 action, bool prot);
    void closeEditor(const QModelIndex &index);
    void cancelEditor(const Data::TreatmentPlan &edited);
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

    QPushButton *m_addGraphic;
    QToolButton *m_showStatus;
    QFrame *m_frameStatus;
    QLabel *m_labelStatus;
    QGraphicsView *m_view;
    QTabWidget *m_tabs;
    FavoriteEdit *m_treatmentReason;
    FavoriteEdit *m_treatmentNotes;
    TreatmentVisitView *m_visitView;
    TreatmentPriceView *m_priceView;
    QLineEdit *m_discount;
    QLineEdit *m_total;
    QDialogButtonBox *m_graphicButtons;
    ToothDataList m_teeth;
    QObject *m_renderer = nullptr;
    ToothScene *m_scene = nullptr;
};
