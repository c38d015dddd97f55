/*
 * Carries one query from setService and sendRequest to the receivedResponse signal. sendPass
 * builds the request from the service, person and data held in the frame; in direct mode its
 * answer is already final. Otherwise receivedRequestStatus takes a challenge from the first
 * answer, has it signed by the card or over Mobile-ID, switches the action to the signed pass and
 * calls sendPass again. Finished and failed queries leave through hand, which also decides how
 * long the PIN is kept. Login data, signer and PIN question come from one process-wide
 * XteeSession, so the application installs its hooks before the first query.
 */
#include "client/src/ehealth/mispxteedialog.h"

#include "client/src/cache/model.h"
#include "client/src/ehealth/fundsigning.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "data/core/enumtexts.h"
#include "data/stream/requesttype.h"
#include "idcard/pindialog.h"

#include <QLabel>
#include <QLayout>
#include <QSslCertificate>
#include <QVBoxLayout>
#include "client/src/kit/wiring.h"

namespace {

// Ties a query to its action code in both modes, to the list name by which callers tell the
// answers apart, and to the text shown to the person who signs.
struct Service
{
    MispXteeDialog::Query query;
    int xtee;
    int misp;
    const char *list;
    const char *display;
};

// Tried in this order; the first row whose X-tee or signed code matches wins.
const Service Services[] = {
    {MispXteeDialog::Query::FundProsthesis, 8, 8, "HKj22kProt", "HK proteesimine"},
    {MispXteeDialog::Query::FundTreatmentBenefit, 33, 15, "HKj22kRavi", "HK hyvitis"},
    {MispXteeDialog::Query::FundSummaryBill, 9, 9, "HKorder", "HK koondarve"},
    {MispXteeDialog::Query::SickLeave, 1, 1, "tvl", "TVL edastamine"},
    {MispXteeDialog::Query::SickLeaveCheck, 38, 17, "tvl_valid", "TVL edastamine"},
    {MispXteeDialog::Query::SickLeaveList, 39, 18, "tvl_list", "TVL loetelu"},
    {MispXteeDialog::Query::PrescriptionList, 11, 11, "retsept_loetelu", "Retseptide loetelu"},
    {MispXteeDialog::Query::PrescriptionStatus, 6, 6, "retsept_staatus", "Retsepti staatus"},
    {MispXteeDialog::Query::PrescriptionCancel, 5, 5, "retsept_tyhista", "Retsepti tyhistamine"},
    {MispXteeDialog::Query::PrescriptionInteractions, 23, 13, "retsept_toimeaine", "Retsepti koostoimed"},
    {MispXteeDialog::Query::PrescriptionDiscount, 3, 3, "retsept_soodustus", "Retsepti soodustus"},
    {MispXteeDialog::Query::PrescriptionConfirm, 4, 4, "retsept_kinnita", "Retsepti kinnitamine"},
    {MispXteeDialog::Query::PrescriptionView, 12, 12, "retsept_vaatamine", "Retsepti Vaatamine"},
    {MispXteeDialog::Query::RtaContract, 41, 19, "rta_leping", "RTA leping"},
    {MispXteeDialog::Query::RtaContractAddition, 42, 20, "rta_leping_lisa", "RTA lepingu lisa"},
    {MispXteeDialog::Query::RtaSummaryBill, 46, 24, "rta_koondarve", "RTA koondarve"},
    {MispXteeDialog::Query::RtaBill, 43, 21, "rta_bill", "RTA arve"},
    {MispXteeDialog::Query::RtaCancel, 44, 22, "rta_tyista", "RTA tühistamine"},
    {MispXteeDialog::Query::RtaBillDetail, 45, 23, "rta_detail", "RTA arve info"},
};

// Action of the second, signed pass. No row of the table uses 2 in either code column, so
// setService called with it still finds the row by the X-tee code.
const int SignedPass = 2;

// Returns an empty text when the user cancels, which receivedRequestStatus takes as giving up the
// query. The label is a child of the dialog and goes with it.
QString askPinWithDialog(QWidget *parent, const QString &prompt)
{
    PinDialog dialog(PinDialog::Pin1, parent ? parent->window() : nullptr);
    auto *what = new QLabel(prompt, &dialog);
    what->setObjectName(QStringLiteral("queryPrompt"));
    what->setWordWrap(true);
    if (auto *layout = qobject_cast<QVBoxLayout *>(dialog.layout()))
        layout->insertWidget(0, what);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.pin();
}

// Built on first use, so it does not depend on the order in which static objects of other files
// are made. The two link defaults ask Socket at each call and therefore follow a later login.
XteeSession &session()
{
    static XteeSession current = [] {
        XteeSession defaults;
        defaults.authType = [] { return Socket::authType(); };
        defaults.loginSsid = [] { return Socket::loginSsid(); };
        defaults.signerCertificate = [] { return QByteArray(); };
        defaults.mobileNumber = [] { return QString(); };
        defaults.signer = []() -> IdCardSigner * { return nullptr; };
        defaults.askPin = askPinWithDialog;
        return defaults;
    }();
    return current;
}

} // namespace

const XteeSession &XteeSession::installed()
{
    return session();
}

// Merges instead of replacing: an empty function leaves what is there, so several callers can
// install different parts, but an installed hook cannot be removed by passing an empty one.
void XteeSession::install(const XteeSession &given)
{
    XteeSession &current = session();
    if (given.authType)
        current.authType = given.authType;
    if (given.loginSsid)
        current.loginSsid = given.loginSsid;
    if (given.signerCertificate)
        current.signerCertificate = given.signerCertificate;
    if (given.mobileNumber)
        current.mobileNumber = given.mobileNumber;
    if (given.signer)
        current.signer = given.signer;
    if (given.askPin)
        current.askPin = given.askPin;
}

// The mode is read once here; a frame already open keeps it when the setting changes. A session
// that cannot query gets its error text now, and callers look at errorText before they send.
MispXteeDialog::MispXteeDialog(const QString &title, QWidget *parent) : LoadingOverlay(parent)
{
    setTitle(title);
    // One shot per poll: the next wait begins when a RUNNING answer has come, so slow answers
    // cannot pile up status requests.
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &MispXteeDialog::createMobileStatusRequest);
    m_useXtee = directXteeMode();
    if (queriesPossible())
        setSubTitle(tr("Palun oodake..."));
    else
        m_errorText = tr("Päringu sooritamiseks tuleb Zuvelo programmi siseneda ID kaardi või Mobiil - IDga!");
}

MispXteeDialog::~MispXteeDialog()
{
    dropPin();
}

bool MispXteeDialog::directXteeMode()
{
    return Socket::value("Xtee/useXtee", Data::FirmLevel, false).toBool()
        && !Socket::value("Xtee/oid", Data::FirmLevel, QString()).toString().isEmpty();
}

// Direct mode needs no personal signature, so there the way of logging in does not matter.
bool MispXteeDialog::queriesPossible()
{
    const int method = session().authType();
    return directXteeMode() || method == Data::IdCardAuthMethod || method == Data::MobileIdAuthMethod;
}

void MispXteeDialog::clearQueryError()
{
    if (queriesPossible())
        m_errorText.clear();
}

void MispXteeDialog::setTiming(int pollMs, int timeLimitMs)
{
    m_pollMs = pollMs;
    m_timeLimitMs = timeLimitMs;
}

// When no row matches, the list name and display text of the previous call stay. The signed pass
// hands the frame's own m_ssid and m_data back in, so the arguments may be the members themselves.
void MispXteeDialog::setService(int xteeAction, int mispAction, const QByteArray &ssid, const QVariant &data)
{
    m_xteeAction = xteeAction;
    m_mispAction = mispAction;
    m_ssid = ssid;
    m_data = data;
    for (const Service &service : Services) {
        // Either code is enough, because the signed pass replaces the second one: SickLeaveCheck
        // starts as 38 and 17, comes back as 38 and 2, and is found by 38.
        if (service.xtee == xteeAction || service.misp == mispAction) {
            m_list = service.list;
            m_display = QString::fromUtf8(service.display);
            return;
        }
    }
}

void MispXteeDialog::setService(Query query, const QByteArray &ssid, const QVariant &data)
{
    for (const Service &service : Services) {
        if (service.query == query) {
            setService(service.xtee, service.misp, ssid, data);
            return;
        }
    }
}

// A caller's clinic counts when it has both an id and a registration number; half-filled ones fall
// back to the issuer clinic.
Data::Clinic MispXteeDialog::queryClinic() const
{
    if (m_clinic.id() != 0 && !m_clinic.regNo().isEmpty())
        return m_clinic;
    return Model::issuerClinic();
}

void MispXteeDialog::sendRequest(bool resetClinic)
{
    // A query sent from an answer's handling keeps the PIN for itself; the frame's own second pass
    // (sendPass) is part of the query already counted.
    if (m_emitting > 0)
        ++m_followUps;
    sendPass(resetClinic);
}

void MispXteeDialog::sendPass(bool resetClinic)
{
    const Data::Clinic clinic = queryClinic();
    // Kept for pinPrompt, which runs when the answer is in and m_clinic may already be reset.
    m_clinicName = clinic.name();
    Data::Request request(m_useXtee ? Data::XteeType : Data::MISPType, QString());
    if (m_useXtee) {
        request.setParameter(QStringLiteral("action"), QVariant(m_xteeAction));
        request.setParameter(QStringLiteral("clinic2"), QVariant(clinic.regNo()));
    } else {
        request.setParameter(QStringLiteral("action"), QVariant(m_mispAction));
        request.setParameter(QStringLiteral("clinic"), QVariant(clinic.regNo()));
        request.setParameter(QStringLiteral("cert"), QVariant(session().signerCertificate()));
        request.setParameter(QStringLiteral("value"), QVariant(m_signature));
    }
    const Data::User user = Socket::user();
    request.setParameter(QStringLiteral("user"), QVariant(user.ssid()));
    request.setParameter(QStringLiteral("licNo"), QVariant(user.license()));
    request.setParameter(QStringLiteral("data"), m_data);
    request.setParameter(QStringLiteral("list"), QVariant(m_list));
    request.setParameter(QStringLiteral("ssid"), QVariant(m_ssid));
    if (resetClinic)
        m_clinic = Data::Clinic();
    Socket *link = Socket::instance();
    // Without a link a failed response is made from the request itself, so the caller still gets
    // its answer, though before sendRequest returns.
    if (!link) {
        Data::Response failed(request);
        failed.setStatus(Data::StatusFailed);
        receivedRequestStatus(failed);
        return;
    }
    link->send(request, m_timeLimitMs).then(this, &MispXteeDialog::receivedRequestStatus);
}

void MispXteeDialog::hand(const Data::Response &given)
{
    // Every answer names its query, also one the relay refused without echoing it.
    Data::Response resp = given;
    if (!resp.parameter(QStringLiteral("list")).isValid())
        resp.setParameter(QStringLiteral("list"), QString::fromLatin1(m_list));
    if (!resp.parameter(QStringLiteral("ssid")).isValid())
        resp.setParameter(QStringLiteral("ssid"), QVariant(m_ssid));
    // A PIN outlives the answer only for the follow-up queries sent while it is handed on. A follow-up's
    // answer can come while the answer before it is still being handed on, so the queries still out are
    // counted, not just whether one was sent.
    if (m_followUps > 0)
        --m_followUps;
    // Example with two chained queries: the first answer is handed on with m_emitting at 1, its
    // slot sends the next query and m_followUps becomes 1, so the PIN stays. The second answer
    // brings m_followUps back to 0, and if its slot sends nothing more the PIN is dropped. It is a
    // counter because a slot that opens a message box lets another answer arrive inside it.
    ++m_emitting;
    emit receivedResponse(resp);
    --m_emitting;
    if (m_emitting == 0 && m_followUps == 0)
        dropPin();
}

void MispXteeDialog::dropPin()
{
    wipeText(m_pin);
}

// The three values go in with one arg call, so a percent sign in a clinic's name is not taken for
// a placeholder. Queries sent without a personal code show "(puudub)".
QString MispXteeDialog::pinPrompt() const
{
    return tr("Päring: %1\nIsik: %2\nKliinik: %3")
        .arg(m_display, m_ssid.isEmpty() ? tr("(puudub)") : QString::fromUtf8(m_ssid), m_clinicName);
}

// Receives the answers of both passes. The first condition picks the final ones: direct mode, the
// signed pass, or a failure; the reason for a failure then lies in the response, so m_errorText is
// emptied.
void MispXteeDialog::receivedRequestStatus(Data::Response resp)
{
    if (m_useXtee || m_mispAction == SignedPass || resp.status() == Data::StatusFailed) {
        m_errorText.clear();
        hand(resp);
        return;
    }
    const QByteArray challenge = QByteArray::fromBase64(resp.data().toByteArray());
    // The response itself says success here, so m_errorText is what tells the caller that the
    // query failed.
    if (challenge.isEmpty()) {
        m_errorText = tr("Andmete signeerimine ebaõnnestus!");
        hand(resp);
        return;
    }
    if (session().authType() == Data::MobileIdAuthMethod) {
        // A negative kind means that the length fits no known digest; the phone service is then
        // not asked at all.
        if (digestHashKind(challenge.size()) < 0) {
            m_errorText = tr("Andmete signeerimine ebaõnnestus!");
            hand(resp);
            return;
        }
        Data::Request request(Data::MobileType, QString());
        request.setParameter(QStringLiteral("SKtype"), QVariant(QStringLiteral("REST")));
        request.setParameter(QStringLiteral("sscode"), QVariant(session().loginSsid()));
        request.setParameter(QStringLiteral("mobile"), QVariant(session().mobileNumber()));
        request.setParameter(QStringLiteral("action"), QVariant(QStringLiteral("MobileSignHash")));
        request.setParameter(QStringLiteral("display"), QVariant(m_display));
        request.setParameter(QStringLiteral("hash"), QVariant(challenge));
        // Starts the clock for the whole phone signing, against which RUNNING answers are
        // measured.
        m_mobileStarted.start();
        if (Socket *link = Socket::instance())
            link->send(request, m_timeLimitMs).then(this, &MispXteeDialog::receivedMobileStatus);
        return;
    }
    // A challenge that is no digest never reaches the card.
    if (digestHashKind(challenge.size()) < 0) {
        m_errorText = tr("Andmete signeerimine ebaõnnestus!");
        hand(resp);
        return;
    }
    // A PIN still held from the answer being handled is used again, so a chain of queries asks the
    // user once.
    if (m_pin.isEmpty())
        m_pin = session().askPin(parentWidget(), pinPrompt());
    // Cancelling emits no receivedResponse: the frame just hides, and the caller must not count on
    // an answer.
    if (m_pin.isEmpty()) {
        hide();
        return;
    }
    const FundSignature signature =
        signFundChallenge(session().signer(), m_pin, challenge, session().signerCertificate());
    // The PIN is dropped before the failure is handed on, so that a wrong one is not presented to
    // the card again by a follow-up query.
    if (signature.signature.isEmpty()) {
        dropPin();
        m_errorText = signature.error;
        hand(resp);
        return;
    }
    // From here m_mispAction is SignedPass, which makes receivedRequestStatus treat the next
    // answer as final instead of looking for another challenge.
    setService(m_xteeAction, SignedPass, m_ssid, m_data);
    m_signature = signature.signature.toBase64();
    sendPass(true);
}

void MispXteeDialog::createMobileStatusRequest()
{
    Data::Request request(Data::MobileType, QString());
    request.setParameter(QStringLiteral("SKtype"), QVariant(QStringLiteral("REST")));
    request.setParameter(QStringLiteral("action"), QVariant(QStringLiteral("GetMobileSignHashStatus")));
    if (Socket *link = Socket::instance())
        link->send(request, m_timeLimitMs).then(this, &MispXteeDialog::receivedMobileStatus);
}

// Serves both the start of the signing and the later polls; the "action" parameter of the answer
// tells them apart.
void MispXteeDialog::receivedMobileStatus(Data::Response resp)
{
    if (resp.status() != Data::StatusSuccess) {
        m_errorText.clear();
        hand(resp);
        return;
    }
    const QVariantMap map = resp.data().toMap();
    if (resp.parameter(QStringLiteral("action")).toString() == QLatin1String("MobileSignHash")) {
        // The control code is padded to four places, so 42 is shown as 0042, the way the phone
        // shows it.
        setSubTitle(tr("Kontrollkood: %1").arg(map.value(QStringLiteral("code")).toString(), 4, QLatin1Char('0')));
        m_poll.start(m_pollMs);
        return;
    }
    const QVariantMap inner = map.value(QStringLiteral("data")).toMap();
    const QString state = inner.value(QStringLiteral("state")).toString();
    if (state == QLatin1String("COMPLETE")) {
        // A refusal on the phone also arrives as COMPLETE, so the result is looked at before the
        // signature is taken.
        if (inner.value(QStringLiteral("result")).toString() == QLatin1String("USER_CANCELLED")) {
            m_errorText = Data::authenticationStatusText(7);
            hand(resp);
            return;
        }
        setService(m_xteeAction, SignedPass, m_ssid, m_data);
        m_signature = inner.value(QStringLiteral("signature")).toMap().value(QStringLiteral("value")).toByteArray();
        sendPass(true);
        return;
    }
    if (state == QLatin1String("RUNNING")) {
        // The limit is checked when an answer arrives. With the default times, 120000 over 5000
        // allows about 24 polls.
        if (m_mobileStarted.elapsed() >= m_timeLimitMs) {
            m_errorText = tr("Mobiil-ID allkirjastamine aegus");
            hand(resp);
            return;
        }
        m_poll.start(m_pollMs);
        return;
    }
    m_errorText = tr("Mobiil-ID allkirjastamine ebaõnnestus");
    hand(resp);
}

void MispXteeDialog::showError()
{
    if (m_errorText.isEmpty())
        return;
    Notifier::warning(parentWidget(), tr("Viga"), m_errorText);
}

ZUVELO_WIRED_TABLE("XteeSession", XteeSession::installed())
