#pragma once

// The busy frame over a window that asks the Health Insurance Fund through the practice server:
// the query goes out once (request 90), the first answer's challenge is signed with the user's
// ID card or through Mobile-ID, and the signed query goes out again; in the firm's direct X-tee
// mode it goes out once, unsigned, as request 94. The final answer comes as receivedResponse.

#include "client/src/kit/hooktable.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/link/linkhost.h"
#include "data/records/clinic.h"
#include "data/stream/response.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// What the frame takes from the session; the application installs it, tests give stand-ins.
struct XteeSession : Wiring::Listed<XteeSession>
{
    // Data::AuthMethod of the session (default: the link's).
    std::function<int()> authType;
    // The personal code the session was opened with (default: the link's).
    std::function<QByteArray()> loginSsid;
    // The certificate (DER) the session signs with.
    std::function<QByteArray()> signerCertificate;
    // The phone number of the Mobile-ID login.
    std::function<QString()> mobileNumber;
    std::function<IdCardSigner *()> signer;
    // PIN1 of the ID card for the query `prompt` describes; empty when cancelled.
    std::function<QString(QWidget *parent, const QString &prompt)> askPin;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("authType", authType);
        t.member("loginSsid", loginSsid);
        t.member("signerCertificate", signerCertificate);
        t.member("mobileNumber", mobileNumber);
        t.member("signer", signer);
        t.member("askPin", askPin);
        return t;
    }

    static const XteeSession &installed();
    // Missing parts keep their defaults.
    static void install(const XteeSession &session);
};

class MispXteeDialog : public LoadingOverlay
{
    Q_OBJECT

public:
    // A query, and Mobile-ID signing, end after this long.
    static constexpr int DefaultTimeLimitMs = 120000;
    static constexpr int DefaultPollMs = 5000;

    MispXteeDialog(const QString &title, QWidget *parent);
    ~MispXteeDialog() override;

    // The firm's direct X-tee mode: "Xtee/useXtee" and an "Xtee/oid".
    static bool directXteeMode();
    // Whether this session can ask the Fund: the direct mode, or a session opened with the ID
    // card or Mobile-ID. The prescription editor and the benefit widget ask the same.
    static bool queriesPossible();

    QString errorText() const { return m_errorText; }
    // Forgets the failure of the last query once its caller showed it; a session that cannot
    // query keeps saying so.
    void clearQueryError();
    // The services asked through this window, each with its pair of actions (the X-tee request's
    // and its signed form's), as the window's one table of services gives them.
    enum class Query {
        FundProsthesis, FundTreatmentBenefit, FundSummaryBill, SickLeave, SickLeaveCheck, SickLeaveList,
        PrescriptionList, PrescriptionStatus, PrescriptionCancel, PrescriptionInteractions, PrescriptionDiscount,
        PrescriptionConfirm, PrescriptionView, RtaContract, RtaContractAddition, RtaSummaryBill, RtaBill, RtaCancel,
        RtaBillDetail
    };
    void setService(Query query, const QByteArray &ssid, const QVariant &data);
    // The pair itself (its signed form's action once the card signed it; tests name the wire's codes).
    void setService(int xteeAction, int mispAction, const QByteArray &ssid, const QVariant &data);
    // With `resetClinic` the clinic set by the caller serves this query only.
    void sendRequest(bool resetClinic);
    void showError();

    QByteArray list() const { return m_list; }
    QString display() const { return m_display; }
    bool usesXtee() const { return m_useXtee; }
    // Whether a PIN is held (only while a follow-up of an answer being handed on may need it).
    bool holdsPin() const { return !m_pin.isEmpty(); }

    // Tests shorten the waits.
    void setTiming(int pollMs, int timeLimitMs);

    // The caller's clinic for the next query; empty: the session's rule chooses.
    Data::Clinic m_clinic;

public slots:
    void receivedRequestStatus(Data::Response resp);
    void createMobileStatusRequest();
    void receivedMobileStatus(Data::Response resp);

signals:
    void receivedResponse(Data::Response resp);

private:
    // Sends the query as it stands: a first pass or the signed second one.
    void sendPass(bool resetClinic);
    Data::Clinic queryClinic() const;
    void hand(const Data::Response &resp);
    void dropPin();
    QString pinPrompt() const;

    int m_xteeAction = 0;
    int m_mispAction = 0;
    QByteArray m_ssid;
    QByteArray m_signature;
    QByteArray m_list;
    QString m_errorText;
    QString m_display;
    QString m_pin;
    bool m_useXtee = false;
    QVariant m_data;
    QString m_clinicName;
    int m_emitting = 0;
    int m_followUps = 0; // follow-up queries sent from an answer and not answered yet
    int m_pollMs = DefaultPollMs;
    int m_timeLimitMs = DefaultTimeLimitMs;
    QTimer m_poll;
    QElapsedTimer m_mobileStarted;
};
