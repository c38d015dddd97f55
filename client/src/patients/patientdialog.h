#pragma once

// The patient card: a patient's personal, contact, address, workplace and payment data, loaded
// under the record's lock, checked, and saved with request 5.

#include "client/src/kit/hooktable.h"
#include "data/records/patient.h"
#include "data/stream/response.h"

#include <QDialog>
#include <QPointer>
#include <QSet>

#include <functional>

namespace Ui {
class PatientDialog;
}
class EuInsuranceGroup;
class InputGroup;
class QComboBox;
class LockObject;
class QLabel;
class QWidget;

// What the patient card needs of areas built on patients; the application installs it.
struct PatientCardHooks : Wiring::Listed<PatientCardHooks>
{
    // Runs the payer-company editor modally; unset: the card offers no company button.
    std::function<void(QWidget *parent)> editCompanies;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("editCompanies", editCompanies);
        return t;
    }

    static const PatientCardHooks &installed();
    static void install(const PatientCardHooks &hooks);
};

class PatientDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int SaveTimeoutMs = 30000;

    explicit PatientDialog(QWidget *parent = nullptr);
    ~PatientDialog() override;

    // The card's open option: whether it offers to go on to a new visit for the patient
    // ("Salvesta ja lisa visiit"). On by default; a window that opens the card beside a visit
    // it already shows sets it off before loading, as nothing would book that visit.
    void setAddVisitOffered(bool offered);
    bool isAddVisitOffered() const { return m_addVisitOffered; }

    // Loads the patient: a stored one (id not 0) is read in full unless `keepGiven`, and watched
    // on the server; `edit` switches to editing at once (taking the lock). An empty patient
    // opens the card for a new patient, ready for input.
    void setPatient(const Data::Patient &patient, bool edit, bool keepGiven);
    // The card's patient: as saved there (id given by the server), else as loaded.
    Data::Patient patient() const { return m_patient; }
    // Whether the card was left through "Salvesta ja lisa visiit".
    bool addVisitRequested() const { return m_addVisit; }
    bool isEditing() const { return m_editing; }

    // Handles the personal code (birth date and gender from a valid code) and, for an Estonian
    // patient of a firm working with the Health Insurance Fund ("Company/HK"), the insured-status
    // check.
    void queryInsuredStatus(bool run);
    // Once the card is loaded and editable: that user becomes the patient's doctor and the card
    // is saved; when the save fails the user may abandon the new patient.
    void assignDoctor(uint userId);
    // Writes the names the insurance gave into the card and saves the patient.
    void applyInsuredNames(const QString &first, const QString &last);

    // Switches to editing (the lock first for a stored patient); false when it is locked.
    bool startEditing();
    // Checks the form, marks what is wrong, and saves; false keeps the card as it is.
    bool save();
    // The form's invalid fields after the last check.
    QList<QWidget *> invalidFields() const { return m_invalid; }
    QString statusText() const;
    // Where the patient's documents panel goes.
    QWidget *documentsPlace() const;
    // Fills the documents place of a card shown for a stored patient when no opener placed a
    // panel there (the application's documents panel of the patient); unset, the place stays
    // hidden.
    static void setDocumentsPanel(const std::function<void(PatientDialog *card)> &fill);

    // The insured line: hidden until an answer came; what the answer said.
    QString insuredText() const;

private slots:
    // The firms that pay patients' bills, edited beside the card.
    void on_buttonCompany_clicked();

public slots:
    void reject() override;
    // The Fund's answer to the insured-status query: "Kehtib" in black, anything else in red,
    // and whether the person is a pensioner.
    void setInjuredStatus(Data::Response resp);

signals:
    // The card's choice of reminders, told when it is saved.
    void setRemindFlag(bool remind);

protected:
    void showEvent(QShowEvent *event) override;
    // Keeps the card's height within its screen.
    void fitToScreen();
    // Asked when a save for assignDoctor failed; true abandons the card.
    virtual bool confirmAbandon();
    // Asked when a changed card is closed: QMessageBox::Save, Discard, or anything else to
    // keep editing.
    virtual int askAboutChanges();

private:
    void load(const Data::Patient &patient);
    Data::Patient gathered() const;
    bool validate();
    QString refusalText() const;
    void setReadOnly(bool readOnly);
    void setStatus(const QString &text);
    void lockChanged(const Data::Response &status);
    void personalCodeEdited();
    void capitalizeNames();
    void selectData(class QComboBox *box, const QVariant &value);
    quint16 choice(const QComboBox *box, bool chosen, quint16 stored) const;
    void finishEditing();
    void revalidate();
    // The input differs from what the card showed when editing began.
    bool hasChanges() const;

    Ui::PatientDialog *ui;
    LockObject *m_lock;
    InputGroup *m_inputs;
    Data::Patient m_patient;
    bool m_editing = false;
    bool m_locked = false;
    bool m_loaded = false;
    bool m_addVisit = false;
    bool m_addVisitOffered = true;
    QList<QWidget *> m_invalid;
    QStringList m_refusals;
    QLabel *m_injuredLabel;
    QWidget *m_visitFee = nullptr;
    QWidget *m_benefit = nullptr;
    class QGroupBox *m_visitsGroup = nullptr;
    class QTableView *m_visitsView = nullptr;
    EuInsuranceGroup *m_euGroup;
    QPointer<QObject> m_injuredQuery;
    bool m_validated = false;
    // The boxes the user picked a row in since the patient was loaded.
    QSet<const QComboBox *> m_chosen;
    Data::Patient m_unchanged;
    // A save that got no answer (the server may have stored it): sent again unchanged, it goes
    // under the same request id, and the server answers it as the first time.
    QByteArray m_unansweredId;
    QByteArray m_unansweredPatient;
};
