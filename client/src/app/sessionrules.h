#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace Data {
class Clinic;
}

namespace SessionRules {

// The clinic's national image-bank account: the workstation's own "PP/accNr", else the
// clinic's when its "Images/pildipank" is on, else the firm's when the server setting
// "images/Pildipank" is on. Only a text of more than three characters counts.
QString imageBankAccount(const QString &localAccount, const Data::Clinic &clinic,
                         const std::function<QVariant(const QByteArray &key)> &firmSetting);

// Whether a session opened with `method` (Data::AuthMethod; 0 when no session) is too weak for
// an action that asks for a card-based login.
bool cardAuthenticationRefused(int method, bool idCardOnly);

QString cardAuthenticationMessage(bool idCardOnly);

} // namespace SessionRules
