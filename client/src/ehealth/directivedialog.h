#pragma once

// The referral editor: one modal dialog in which a doctor writes, views, prints, cancels and
// sends a referral of any of the five kinds (0 in-house, 1 diagnostic imaging, 2 X-ray for the
// hospital X-ray unit, 3 sleep study, 4 digital). The four paper kinds are pushed to the practice
// server (58); a digital one is stored with a waited request 58 and forwarded to E-tervis by the
// server (94 action 32). The documents panel, the treatment card and the health-record view open
// it with the visit (empty when there is none) and the referral (empty but for its kind when new).

#include "client/src/kit/hooktable.h"
#include "data/records/appoint.h"
#include "data/records/directive.h"
#include "data/records/directiveanswer.h"
#include "data/records/patient.h"
#include "data/stream/response.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class DirectiveAnswerDialog;
class DirectiveDigiWidget;
class LoadingOverlay;
class QWidget;

namespace Ui {
class directiveDialog;
}

class DirectiveDialog : public QDialog
{
    Q_OBJECT

public:
    DirectiveDialog(const Data::Appoint &appoint, const Data::Directive &directive, QWidget *parent);
    ~DirectiveDialog() override;

    // The diagnosis of the opener's context; nothing on the digital page.
    void setDiagnose(QByteArray code, const QString &description);
    Data::Directive directive() const { return m_directive; }

    // The one code of `codes` (comma-separated) that starts with one of the clinic's prefixes;
    // empty when none or several match.
    static QString parseOrtoCode(QString codes, QStringList &clinicCodes);

    // The quick bill of the ticked imaging studies: the visit and one service code per study. The
    // application installs the bill window (areas never reach the payments' windows); unset, the
    // button stays hidden.
    using QuickBill = std::function<void(QWidget *parent, const Data::Appoint &appoint, const QStringList &codes)>;
    static void setQuickBill(const QuickBill &quickBill);
    // Tests run the answer window here instead of modally; empty restores the modal run.
    using AnswerRun = std::function<void(DirectiveAnswerDialog &dialog, const Data::DirectiveAnswer &answer)>;
    static void setAnswerRun(const AnswerRun &run);

public slots:
    void on_directiveSave_clicked();
    void on_directiveClear_clicked();
    void setInjuredStatus(Data::Response response);
    void on_textDiagnose_descriptionChanged(QString text);
    void on_xray_dx_code_descriptionChanged(QString text);
    void on_buttonDirectivePrint_clicked();
    void on_buttonDirectivePDF_clicked();
    void directiveSaveDiagSaatekiri();
    void on_directiveQuickBill_clicked();
    void directiveSaveSaatekiri();
    void directiveSavePolysomnoSaatekiri();
    void directiveSaveXraySaatekiri();
    bool directiveSaveDigi();
    void on_directiveEdit_clicked();
    void on_btnEtervis_clicked();
    void on_btnAnswer_clicked();
    void receiveEtervisSaveResponse(Data::Response response);
    void receiveEtervisSaveCancel();
    void receiveDirectiveAnswer(Data::Response response);
    void receiveDirectiveAnswerCancel();
    void updateEtervisStatus();

private:
    void load();
    void fillNew();
    void lockStored();
    void fillForm();
    void fillXrayPage();
    void setFieldsEditable(bool editable, bool digital);
    // A failed check: the warning, the focus and no print after it.
    void refuse(const QString &title, const QString &text, QWidget *focus);
    // Pushes the referral; false (with a message) when the link could not send it.
    bool push();
    void afterSave();
    void print(int mode);
    void openAnswer(const Data::DirectiveAnswer &answer);
    // Sends behind the busy layer, which each of the two continuations hides; without a link
    // the request fails at once.
    void sendWaiting(const Data::Request &request, const QString &title, int timeoutMs,
                     void (DirectiveDialog::*received)(Data::Response), void (DirectiveDialog::*cancelled)());

    Ui::directiveDialog *ui;
    Data::Appoint m_appoint;
    Data::Patient m_patient;
    Data::Directive m_directive;
    Data::Directive m_directiveBackup;
    bool m_printAfterSave = false;
    bool m_editing = false;
    LoadingOverlay *m_overlay = nullptr;
    DirectiveDigiWidget *m_digi = nullptr;
};
