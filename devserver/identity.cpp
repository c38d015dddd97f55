/*
 * Keeps people's certificates and the signatures given out for completed authentications, and
 * registers login methods 3, 4 and 5 with the server as the object is made. A login by method 3 or
 * 5 needs a signature from issueSignature() together with the certificate that addCertificate()
 * holds for the same person; personOf() turns that pair into a personal code and user() turns the
 * code into a user. Method 4 starts from a personal code and goes straight to user(), but only
 * while directoryLogins is set. A user with id 0 means no login, and the cause is then filled in.
 */
#include "devserver/identity.h"

#include "data/core/personalcode.h"
#include "devserver/server.h"

#include <QRandomGenerator>
#include <QSslCertificate>
#include <QStringList>

namespace {

QSslCertificate certificateOf(const QByteArray &bytes)
{
    // DER is tried first and PEM only when that fails; bytes that are neither give a null
    // certificate, which both callers test for.
    const QSslCertificate der(bytes, QSsl::Der);
    return der.isNull() ? QSslCertificate(bytes, QSsl::Pem) : der;
}

// Method 3 and 5: the certificate and signature of an authentication these services completed.
Data::User signedLogin(Identities &identities, const Data::Request &login, QString *cause)
{
    const QByteArray code = identities.personOf(login.parameter(QStringLiteral("cert")).toByteArray(),
                                                login.parameter(QStringLiteral("sign")).toByteArray());
    const Data::User user = code.isEmpty() ? Data::User() : identities.user(code);
    if (user.id() == 0)
        *cause = QStringLiteral("CARD_CERT_VALIDATION_FAILED");
    return user;
}

} // namespace

Identities::Identities(DevServer &server) : QObject(&server), m_server(server)
{
    setObjectName(QStringLiteral("identities"));
    server.setLoginMethod(3, [this](ServerSession *, const Data::Request &login, QString *cause) {
        return signedLogin(*this, login, cause);
    });
    server.setLoginMethod(5, [this](ServerSession *, const Data::Request &login, QString *cause) {
        return signedLogin(*this, login, cause);
    });
    server.setLoginMethod(4, [this](ServerSession *, const Data::Request &login, QString *cause) {
        if (!directoryLogins) {
            *cause = QStringLiteral("adBadConfig");
            return Data::User();
        }
        const QByteArray code = login.parameter(QStringLiteral("ssid")).toByteArray();
        const Data::User found = code.isEmpty() ? Data::User() : user(code);
        if (found.id() == 0)
            *cause = QStringLiteral("Isikukoodiga kasutajat ei ole");
        return found;
    });
}

Identities *Identities::of(DevServer &server)
{
    if (auto *existing = server.findChild<Identities *>(QStringLiteral("identities"), Qt::FindDirectChildrenOnly))
        return existing;
    return new Identities(server);
}

bool Identities::addCertificate(const QByteArray &certificate)
{
    const QSslCertificate parsed = certificateOf(certificate);
    if (parsed.isNull())
        return false;
    const QByteArray code = Data::personalCodeFromSerial(parsed.subjectInfo(QSslCertificate::SerialNumber).value(0));
    if (code.isEmpty())
        return false;
    // One certificate is held per person, so a second one for the same code replaces the first.
    // Storing DER lets personOf() match a certificate that is later presented as PEM.
    m_certificates.insert(code, parsed.toDer());
    return true;
}

QByteArray Identities::certificate(const QByteArray &personalCode) const
{
    return m_certificates.value(personalCode);
}

Data::User Identities::user(const QByteArray &personalCode) const
{
    for (const Data::User &candidate : m_server.store()->users()) {
        // Without the test for an empty code, it would match a user recorded without one.
        if (!personalCode.isEmpty() && candidate.ssid() == personalCode)
            return candidate;
    }
    return Data::User();
}

QByteArray Identities::issueSignature(const QByteArray &personalCode)
{
    QByteArray signature(64, '\0');
    // fillRange() counts 32-bit words: 64 bytes are 16 words. A length that is no multiple of 4
    // would leave its last bytes zero.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(signature.data()), signature.size() / 4);
    m_signatures.insert(signature, personalCode);
    return signature;
}

QByteArray Identities::personOf(const QByteArray &certificate, const QByteArray &signature) const
{
    const QByteArray code = m_signatures.value(signature);
    if (code.isEmpty())
        return QByteArray();
    const QSslCertificate parsed = certificateOf(certificate);
    // The null test must come first: a null certificate has empty DER, which would equal the empty
    // value found for a person without a certificate.
    if (parsed.isNull() || parsed.toDer() != m_certificates.value(code))
        return QByteArray();
    return code;
}

int Identities::nextControlCode() const
{
    // A fixed code may be 0; only negative values ask for a random one, from 0 to 9999.
    return controlCode >= 0 ? controlCode : int(QRandomGenerator::global()->bounded(10000));
}
