#pragma once

// The documents of one patient in one panel of the patient card and the treatment card: payment
// contracts, prescriptions, radiology studies, referrals, sick-leave sheets, certificates,
// messages and incident reports, each opened or added there, and the Fund's own sick-leave and
// prescription lists of the patient. Whoever shows a patient calls setAppoint, then sendRequests
// and setPojuList; every list fills when its answer comes.

#include "client/src/kit/hooktable.h"
#include "client/src/medicalrecord/referralrecords.h"
#include "data/records/appoint.h"
#include "data/records/contract.h"
#include "data/records/directive.h"
#include "data/records/recipe.h"
#include "data/records/tvl.h"
#include "data/stream/response.h"

#include <QList>
#include <QModelIndex>
#include <QWidget>

#include <functional>

class DocumentsWidgetPrivate;
class MispXteeDialog;
class QDialog;
class QMessageBox;

// What the panel opens of areas built above it; the application installs them. An unset one
// leaves its button without effect (hidden where the panel has one).
struct DocumentsPanelHooks : Wiring::Listed<DocumentsPanelHooks>
{
    // The payment-contract editor, run modally for the patient; the dialog's result, the
    // contract as the editor left it in `contract`.
    std::function<int(QWidget *window, const Data::Patient &patient, Data::Contract &contract)> contractEditor;
    // The national health record's digital referrals of the patient, run modally.
    std::function<void(QWidget *window, const Data::Patient &patient)> healthRecordReferrals;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("contractEditor", contractEditor);
        t.member("healthRecordReferrals", healthRecordReferrals);
        return t;
    }
    QStringList unsetMembers() const { return table().names(); }

    static DocumentsPanelHooks &installed();
};

// The panel's lists that a window beside it has read again after it changed one of their
// documents (the treatment card after editing a stored prescription or referral).
class DocumentLists
{
public:
    virtual void setRecipeData(Data::Response data) = 0;
    virtual void setDirectiveData(Data::Response data) = 0;

protected:
    ~DocumentLists() = default;
};

class DocumentsWidget : public QWidget, public DocumentLists
{
    Q_OBJECT

public:
    explicit DocumentsWidget(QWidget *parent = nullptr);
    ~DocumentsWidget() override;

    // Switches the panel to a visit (or a patient: a visit without an id) and empties its lists;
    // nothing is requested.
    void setAppoint(const Data::Appoint &visit);
    Data::Appoint appoint() const;

    // Tests run the editors, the period question and the Fund's list windows themselves; an
    // empty function restores the modal loop. The editor run gets the dialog and returns its
    // result.
    static void setEditorRun(const std::function<int(QDialog *dialog)> &run);
    static void setPeriodRun(const std::function<bool(QMessageBox *box)> &run);
    static void setListDialogRun(const std::function<void(QDialog *dialog)> &run);

    // The Fund's lists of the last queries.
    QList<Data::Recipe> fundRecipes() const { return m_recipeList; }
    QList<Data::TVL> fundSickLeaves() const { return m_tvlList; }
    MispXteeDialog *queryFrame() const { return m_xtee; }

    static void showListError(QWidget *panel, const QString &text);

    // The prescriptions listed now (what recipesCountChanged last told).
    int recipesCount() const;

signals:
    void recipesCountChanged(int count);

public slots:
    void sendRequests();
    void setDiagnose(QString diag);
    void setDiagnoseDescription(QString desc);
    void on_recipeAddButton_clicked();
    void receivedResponse(Data::Response resp);
    void openReferralCreationDialog(std::function<void(Zuvelo::ItemId)> okCallback);
    void openReferralCreationDialog();
    void openReferrals();
    void setRadiologyStudyList(Data::Response data);
    void setPojuList();
    void on_contractAddButton_clicked();
    void on_directiveAddButton_clicked();
    void on_directiveDigiAddButton_clicked();
    void on_directiveDiagAddButton_clicked();
    void on_directiveEtervisButton_clicked();
    void on_pojuAddButton_clicked();
    void on_proofAddButton_clicked();
    void on_directiveXrayAddButton_clicked();
    void on_directivePolysomnoAddButton_clicked();
    void on_contractsView_clicked(QModelIndex index);
    void on_directiveView_clicked(QModelIndex index);
    void on_disabilityAddButton_clicked();
    void on_disabilityView_clicked(QModelIndex index);
    void on_disabilityListButton_clicked();
    void disabilityData(QModelIndex idx);
    void on_messageAddButton_clicked();
    void on_messageDeleteButton_clicked();
    void on_messageView_doubleClicked(QModelIndex index);
    void on_proofView_clicked(QModelIndex index);
    void on_recipesView_clicked(QModelIndex index);
    void on_recipeListButton_clicked();
    void recipeData(QModelIndex idx);
    void on_radiologyStudyButton_clicked();
    void on_radiologyStudyView_clicked(QModelIndex index);
    void on_pojuView_clicked(QModelIndex index);
    void setContractData(Data::Response data);
    void setDirectiveData(Data::Response data) override;
    void setDisabilityData(Data::Response data);
    void setMessageData(Data::Response data);
    void setProofData(Data::Response data);
    void setRecipeData(Data::Response data) override;

private:
    friend class DocumentsWidgetPrivate;
    // The Fund's query frame, made by the first query with its busy title.
    MispXteeDialog *queryFrame(const QString &title);

    DocumentsWidgetPrivate *d;
    MispXteeDialog *m_xtee = nullptr;
    QList<Data::Recipe> m_recipeList;
    QList<Data::TVL> m_tvlList;
};
