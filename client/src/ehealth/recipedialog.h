#pragma once

// The editor of one prescription: a new one for the patient of a visit, or a stored one to look
// at, forward, check, cancel, change or print. A digital prescription is stored on the practice
// server (request 20) and forwarded to the Fund through the query frame: interactions, then the
// discount, then the confirmation that brings its national number.

#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/persistentdialog.h"
#include "client/src/link/saveattempts.h"
#include "data/records/appoint.h"
#include "data/records/drug.h"
#include "data/records/patient.h"
#include "data/records/recipe.h"
#include "data/stream/response.h"

#include <functional>

class FormEdits;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QMessageBox;
class QSqlQueryModel;
class QTableWidget;

namespace Ui {
class RecipeDialog;
}

class RecipeDialog : public PersistentDialog
{
    Q_OBJECT

public:
    RecipeDialog(const Data::Appoint &appoint, const Data::Recipe &recipe, QWidget *parent = nullptr);
    ~RecipeDialog() override;

    Data::Recipe recipe() const { return m_recipe; }
    void setDiagnose(const QByteArray &code);
    void setDiagnoseDescription(const QString &description);

    // The query frame of the Fund queries; null until the first one.
    MispXteeDialog *xteeDialog() const { return m_xteeDialog; }
    // Whether the Fund cancelled the prescription and only the server's cancellation is left.
    bool fundCancelled() const { return m_fundCancelled; }

    // Tests answer the modal choices: the cancellation reason (an empty text cancels) and the
    // discount chooser (true: saved with the table's current row).
    using ReasonChoice = std::function<QString(QWidget *parent, const QStringList &reasons)>;
    using DiscountChoice = std::function<bool(QMessageBox *box, QTableWidget *table)>;
    static void setReasonChoice(const ReasonChoice &choice);
    static void setDiscountChoice(const DiscountChoice &choice);

public slots:
    // Every way of closing without saving (the window's X, Esc, Ctrl+W) comes here: asks first
    // when the user changed something.
    void reject() override;
    void on_typePaper_toggled(bool checked);
    void recipeCategory(int id);
    void setInjuredStatus(Data::Response resp);
    void setDrugInfo(const Data::Drug &drug);
    void on_recipeSave_clicked();
    void receivedResponse(Data::Response resp);
    void on_recipeChange_clicked();
    void on_recipeClear_clicked();
    void on_recipePrint_clicked();
    void on_recipeStatus_clicked();
    void showQueryFailure(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool isNew() const { return m_recipe.m_recipeId == 0 && m_recipe.m_status.isEmpty(); }
    QSqlQueryModel *codeModel(QComboBox *box, const char *sql);
    void showStoredDrug();
    void showDosage();
    void updateReasonFields();
    void rescaleValidity(const QString &text);
    bool checkForm();
    void fillRecipe();
    // Request 20 with the action; false when the server did not store it.
    bool store(int action, Data::Recipe *stored);
    QString saveFailedText() const;
    void closeAccepted();
    void sendQuery(const QString &title, MispXteeDialog::Query query, const QByteArray &ssid);
    void saveAfterConfirmation(const QString &message);
    void storeCancellation();
    QWidget *answerParent() const;
    void refuseSave(const QString &text, QWidget *focus);

    void interactionsAnswer(const class QDomElement &body);
    void discountAnswer(const class QDomElement &body);
    void applyDiscount(const QStringList &parts);
    // The form shows the discount the prescription now carries: the Fund's answer, not what was asked.
    void showDiscount();
    void sendConfirmation();
    void confirmationAnswer(const class QDomElement &body);
    void statusAnswer(const class QDomElement &body);
    void cancellationAnswer(const class QDomElement &body);

    Ui::RecipeDialog *ui;
    Data::Appoint m_appoint;
    Data::Patient m_patient;
    Data::Recipe m_recipe;
    Data::Drug m_drug;
    bool m_writingDrug = false;
    int m_repeatCount = 1;
    bool m_printRequested = false;
    QString m_refusal; // the reason of the last refused save, as the server gave it
    SaveAttempts m_saves; // a save whose answer was lost, until its outcome is known
    bool m_fundCancelled = false;
    QString m_cancelExplanation;
    MispXteeDialog *m_xteeDialog = nullptr;
    QButtonGroup *m_categories = nullptr;
    FormEdits *m_edits = nullptr;
};
