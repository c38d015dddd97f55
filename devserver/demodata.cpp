#include "devserver/demodata.h"

#include "devserver/store.h"

namespace {
Data::User staff(quint32 id, const char *login, const QString &firstName, const QString &lastName, qint32 level)
{
    Data::User user;
    user.setId(id);
    user.setUserName(QString::fromLatin1(login));
    user.setFirstName(firstName);
    user.setLastName(lastName);
    user.setLevel(level);
    return user;
}
} // namespace

void seedDemoData(Store &store, const QString &password)
{
    if (!store.isEmpty())
        return;
    store.addUser(staff(1, "admin", QStringLiteral("Anne"), QStringLiteral("Administraator"), 0x40 | 0x04 | 0x08), password);
    Data::User mari = staff(2, "mari", QStringLiteral("Mari"), QStringLiteral("Maasikas"), 0x02);
    mari.setSsid("48001010005"); // the person of the stand-in's Mobile-ID and Smart-ID (certs/person.crt)
    store.addUser(mari, password);
    store.addUser(staff(3, "kati", QStringLiteral("Kati"), QStringLiteral("Karu"), 0x01), password);
    store.addUser(staff(4, "jaan", QStringLiteral("Jaan"), QStringLiteral("Tamm"), 0x04 | 0x08), password);
}
