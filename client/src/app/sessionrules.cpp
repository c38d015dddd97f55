/*
 * Decisions about a session that need no window or socket: the callers hand in the settings and
 * the login method and get a plain answer.
 */
#include "client/src/app/sessionrules.h"

#include "data/core/enumtexts.h"
#include "data/records/clinic.h"

#include <QCoreApplication>

namespace SessionRules {

QString imageBankAccount(const QString &localAccount, const Data::Clinic &clinic,
                         const std::function<QVariant(const QByteArray &key)> &firmSetting)
{
    // A text of three characters or fewer counts as not set: "123" falls through to the clinic,
    // "1234" is returned.
    if (localAccount.size() > 3)
        return localAccount;
    if (clinic.parameter(QStringLiteral("Images/pildipank")).toBool()) {
        const QString account = clinic.parameter(QStringLiteral("Images/accNr")).toString();
        if (account.size() > 3)
            return account;
    }
    // Reached also when the clinic's switch is on but its account is too short. An empty
    // firmSetting is allowed and skips this source.
    if (firmSetting && firmSetting("images/Pildipank").toBool()) {
        const QString account = firmSetting("images/AccNr").toString();
        if (account.size() > 3)
            return account;
    }
    return QString();
}

bool cardAuthenticationRefused(int method, bool idCardOnly)
{
    // Without an established session there is no login method to trust.
    if (method == Data::NoAuthMethod || method == Data::PasswordAuthMethod)
        return true;
    // With idCardOnly false, the remaining methods are all accepted.
    return idCardOnly && method != Data::IdCardAuthMethod;
}

QString cardAuthenticationMessage(bool idCardOnly)
{
    return idCardOnly ? QCoreApplication::translate(
               "Application", "Toimingu tegemiseks peab kasutaja olema autenditud ID kaarti kasutades!")
                      : QCoreApplication::translate(
                          "Application",
                          "Toimingu tegemiseks peab kasutaja olema autenditud ID kaarti või Mobiil-ID kasutades!");
}

} // namespace SessionRules
