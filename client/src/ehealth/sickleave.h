#pragma once

// What the two sick-leave certificate dialogs share: the kinds and their reason filter, the
// treatment-neglect options, the checks before a save, the save, cancel and Fund-state requests,
// the insured-status check, and the Fund's warnings. The forms stay the dialogs' own; they
// hand their common fields over with bindCommon.

#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/persistentdialog.h"
#include "client/src/link/saveattempts.h"
#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/records/tvl.h"
#include "data/stream/response.h"

#include <QDate>
#include <QStringList>

#include <functional>

class PlainDiagnoseEdit;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QDomElement;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class SickLeaveDialog : public PersistentDialog
{
    Q_OBJECT

public:
    ~SickLeaveDialog() override;

    // A date edit showing this date counts as empty.
    static QDate emptyDate() { return QDate(2000, 1, 1); }
    static bool isEmptyDate(const QDate &date) { return !date.isValid() || date == emptyDate(); }
    // The reason codes offered for a kind button ("type1" ... "type4").
    static QString reasonCodes(const QString &kindButton);
    // The messages of the entries of a Fund's "vead", those with the code "Z01.002" left out.
    static QStringList warnings(const QDomElement &errors);

    // Not while the Fund's answer to a forwarding is awaited.
    void reject() override;

    // The certificate as it stands (read back by the opener, which reloads its list when its
    // m_action is not 0).
    Data::TVL tvl() const { return m_tvl; }

    // Opens a stored or new certificate in the dialog it belongs to ("isNew" or from the Fund's
    // list: the newer one), modally; the certificate as the dialog left it.
    static Data::TVL open(QWidget *parent, const Data::TVL &tvl, const Data::Appoint &appoint);
    // A stored certificate of the visit's patient, read by its id (request 54) and opened.
    static void openStored(QWidget *parent, const Data::Appoint &appoint, quint32 tvlId);
    // Tests run the dialogs themselves.
    using Run = std::function<void(SickLeaveDialog *dialog)>;
    static void setRun(const Run &run);
    // Runs a dialog modally (or through the tests' run).
    static void runDialog(SickLeaveDialog *dialog);

    // The waits of the save request.
    static constexpr int NewSaveTimeoutMs = 30000;
    static constexpr int SaveTimeoutMs = 10000;
    // Tests end a save's wait at once: the hook is given the wait the dialog asks for and returns
    // the one to use; empty, the waits are as above.
    using WaitHook = std::function<int(int ms)>;
    static void setWaitHook(const WaitHook &hook);

signals:
    // The dialog gave way to a follow-up sheet, which left its certificate so.
    void replacedBy(Data::TVL tvl);

public slots:
    void typeClicked(QAbstractButton *btn);
    void setNeglect(int id, bool set);
    void setNeglect(int id) { setNeglect(id, false); }
    virtual void setInjuredStatus(Data::Response resp);
    // The answer of the query frame.
    virtual void receivedResponse(Data::Response resp) = 0;

protected:
    SickLeaveDialog(const Data::TVL &tvl, const Data::Appoint &appoint, QWidget *parent);

    struct Fields
    {
        QButtonGroup *typeGroup = nullptr;
        QRadioButton *type[4] = {};
        QRadioButton *initial = nullptr;
        QRadioButton *subsequent = nullptr;
        QLineEdit *tvlNumber = nullptr;
        PlainDiagnoseEdit *diagnosis = nullptr;
        QLineEdit *ssID = nullptr, *first = nullptr, *last = nullptr;
        QGroupBox *hooldatavBox = nullptr;
        QLineEdit *ssID2 = nullptr, *first2 = nullptr, *last2 = nullptr;
        QComboBox *reason = nullptr;
        QDateEdit *neglectDate = nullptr;
        QAbstractButton *neglect[3] = {};
        QLineEdit *regNo = nullptr, *name = nullptr, *phone = nullptr, *address = nullptr;
        QLineEdit *speciality = nullptr, *code = nullptr, *doctorName = nullptr;
    };
    // The shared fields of either dialog's form: both forms name them alike.
    template<typename Form>
    static Fields fieldsOf(Form *ui)
    {
        Fields fields;
        fields.typeGroup = ui->typeGroup;
        fields.type[0] = ui->type1;
        fields.type[1] = ui->type2;
        fields.type[2] = ui->type3;
        fields.type[3] = ui->type4;
        fields.initial = ui->initial;
        fields.subsequent = ui->subsequent;
        fields.tvlNumber = ui->tvlNumber;
        fields.diagnosis = ui->diagnosis;
        fields.ssID = ui->ssID;
        fields.first = ui->first;
        fields.last = ui->last;
        fields.hooldatavBox = ui->hooldatavBox;
        fields.ssID2 = ui->ssID2;
        fields.first2 = ui->first2;
        fields.last2 = ui->last2;
        fields.reason = ui->reason;
        fields.neglectDate = ui->neglectDate;
        fields.neglect[0] = ui->neglect1;
        fields.neglect[1] = ui->neglect2;
        fields.neglect[2] = ui->neglect3;
        fields.regNo = ui->regNo;
        fields.name = ui->name;
        fields.phone = ui->phone;
        fields.address = ui->address;
        fields.speciality = ui->speciality;
        fields.code = ui->code;
        fields.doctorName = ui->doctorName;
        return fields;
    }
    // After the form is built: the neglect group, the reason list, the kind filter, the
    // cared-for person's box; "type1" is clicked.
    void bindCommon(const Fields &fields);

    QDate today() const;
    // Provider and doctor of a certificate the dialog creates.
    void fillIssuer();
    // The common fields from the certificate.
    void showCommon();
    bool checkForm();
    // The common fields into the certificate.
    void readCommon();
    // The certificate as the server is to store it.
    Data::TVL toStore() const;
    // The save request; on success the answer becomes the certificate.
    bool saveRequest(int timeoutMs);
    // Cancellation, with its messages; true when the server cancelled it.
    bool cancelRequest();
    // Stores the Fund state; false (with its message) when the server did not, the state then
    // kept for the next save.
    bool stateUpdate(bool forwarded);
    void startInsuredCheck();
    // A new query frame for a forwarding; false (with the message) when it cannot query.
    bool newForwarding();
    void sendForwarding(MispXteeDialog::Query query);
    // The dialog's box parent for answers handled later.
    QWidget *boxParent();
    void closeAccepted();
    // Whether the Fund's warnings were taken (Yes, or none to ask about).
    bool askWarnings(const QStringList &messages, const QString &question, const QString &title);
    // The final messages of a forwarding; whether it succeeded.
    bool reportResult(const Data::Response &resp);

    Data::TVL m_tvl;
    Data::Appoint m_appoint;
    Data::Patient m_patient;
    MispXteeDialog *m_xteeDialog = nullptr;
    Fields m_fields;
    QButtonGroup *m_neglects = nullptr;
    // The save whose answer did not come, sent again under its first id.
    SaveAttempts m_saves;
    SaveAttempts m_cancels;
};
