#pragma once

#include "client/src/kit/persistentdialog.h"
#include "data/records/appoint.h"
#include "data/records/proof.h"

#include <QPointer>

namespace Ui {
class ProofDialog;
}
class DialogActionsToolBar;
class LoadingOverlay;

// The attendance certificate: made from the patient, the doctor and the clinic, saved and
// cancelled as pushes of type 73 that count only once a re-read shows them, and printed.
class ProofDialog : public PersistentDialog
{
    Q_OBJECT

public:
    ProofDialog(const Data::Appoint &appoint, const Data::Proof &proof, QWidget *parent = nullptr);
    ~ProofDialog() override;

    Data::Proof proof() const;
    void setProof(const Data::Proof &proof);

    // The certificate a patient gets for the appointment: what the form shows before the user
    // types the recipient.
    static Data::Proof prefill(const Data::Appoint &appoint, const Data::Patient &patient);
    // Whether the signed-in user may change or cancel the certificate: its doctor, its creator,
    // a manager or an administrator.
    static bool mayChange(const Data::Proof &proof);
    // A stored certificate of the patient by its id; an empty one (id 0) when the server does not
    // give it in time or it is another patient's.
    static Data::Proof fetchStored(quint32 proofId, quint32 patientId, int ms = 3000);
    // Shows a stored certificate of the visit's patient, modally; nothing opens without it.
    static void openStored(QWidget *parent, const Data::Appoint &appoint, quint32 proofId);
    // How long a push waits for the re-read that confirms it.
    static void setConfirmTimeout(int ms);

public slots:
    void on_actionChange_triggered();
    void on_actionDelete_triggered();
    void on_actionPrint_triggered();
    void on_actionPDF_triggered();
    void on_actionSave_triggered();

private:
    void print(int mode);
    // Pushes the held certificate and closes (and prints) once the server shows it.
    void pushAndConfirm();
    void confirmed(bool stored);
    void setSaving(bool saving);

    Ui::ProofDialog *ui;
    DialogActionsToolBar *m_toolBar;
    LoadingOverlay *m_overlay;
    Data::Proof m_proof;
    Data::Appoint m_appoint;
    bool m_printAfterSave = false;
    int m_printMode = 0;
    bool m_saving = false;
};
