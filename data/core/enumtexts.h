#pragma once

// Display texts of enumerations and code lists that windows of several areas show. All but
// the edition code are Estonian source texts translated under the context "QObject".

#include "data/core/stringmap.h"

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace Data {

// Every area of the program that the action log names: the Estonian text as the key, its
// translation as the value (so the map runs in the order of the Estonian texts).
StringMap areaNames();

// Kinds of patient documents 0-4; any other kind is "Teadmata".
QString documentTypeText(quint8 kind);

// How a user logged in, or which methods an IP-access rule allows. The numbers are shared
// with the practice server.
enum AuthMethod : int {
    NoAuthMethod = 0,
    PasswordAuthMethod = 1,
    IdCardAuthMethod = 2,
    MobileIdAuthMethod = 3,
    ActiveDirectoryAuthMethod = 4,
    SmartIdAuthMethod = 5,
    ApiAuthMethod = 6,
};

QString authMethodText(int method);

// Travels as a signed 64-bit integer; only the low 32 bits are read back.
QDataStream &operator<<(QDataStream &stream, AuthMethod method);
QDataStream &operator>>(QDataStream &stream, AuthMethod &method);

// The status the practice server reports while a Mobile-ID or Smart-ID login or signature is
// under way (codes 4-14).
QString authenticationStatusText(int code);

// "VET", "DOCTOR", or "ZUVELO" for the dental edition (edition 0, this build). Not translated:
// the application builds names of its own from it.
QString editionCode(int edition);

} // namespace Data

Q_DECLARE_METATYPE(Data::AuthMethod)
