/*
 * Reads a personal code from an LDAP directory for the user signed in to the workstation.
 * signedInUserCode() gathers the settings, builds the search base and filter, and makes one
 * short-lived DirectoryLookup. Its constructor connects and binds, personalCode() searches, and
 * the destructor closes the connection. All calls are synchronous, and the stored error text tells
 * the outcome of the latest one.
 */
#include "client/src/app/directorylookup.h"

#include "client/src/settings/settings.h"

#include <QStringList>

#include <ldap.h>

class DirectoryLookupPrivate
{
public:
    QString error;
    LDAP *ldap = nullptr;
};

namespace {

// A Kerberos bind needs no answers from the user; the defaults of the SASL library stand.
int noInteraction(LDAP *, unsigned, void *, void *)
{
    return LDAP_SUCCESS;
}

QVariant directorySetting(const QString &key, const QVariant &defaultValue = QVariant())
{
    // The machine's file names the domain; a user's own file may override it.
    const Settings user;
    // A key present in the user's settings wins even when its value is empty.
    if (user.contains(key))
        return user.value(key, defaultValue);
    return SettingsSystem().value(key, defaultValue);
}

QString signedInUserName()
{
    for (const char *variable : {"USERNAME", "USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

} // namespace

DirectoryLookup::DirectoryLookup(const QString &host, int port, const QString &mechanism)
    : d(std::make_unique<DirectoryLookupPrivate>())
{
    const QByteArray uri = QStringLiteral("ldap://%1:%2").arg(host).arg(port).toUtf8();
    // ldap_initialize() only prepares the handle; the connection is made by the bind below. A null
    // handle marks a failed start, which personalCode() and the destructor test for.
    if (host.isEmpty() || ldap_initialize(&d->ldap, uri.constData()) != LDAP_SUCCESS || !d->ldap) {
        d->ldap = nullptr;
        d->error = QStringLiteral("Failed to init ldap");
        return;
    }
    int version = LDAP_VERSION3;
    ldap_set_option(d->ldap, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(d->ldap, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    // The look-up runs while the login window waits: an unreachable directory must not hang it.
    timeval network{5, 0};
    ldap_set_option(d->ldap, LDAP_OPT_NETWORK_TIMEOUT, &network);
    int result;
    if (mechanism.isEmpty()) {
        // A simple bind with no name and an empty password is LDAP's anonymous bind.
        berval none{0, nullptr};
        result = ldap_sasl_bind_s(d->ldap, nullptr, LDAP_SASL_SIMPLE, &none, nullptr, nullptr, nullptr);
    } else {
        const QByteArray name = mechanism.toLatin1();
        result = ldap_sasl_interactive_bind_s(d->ldap, nullptr, name.constData(), nullptr, nullptr, LDAP_SASL_QUIET,
                                              noInteraction, nullptr);
    }
    setError(result);
}

// Defined here because the unique_ptr needs the complete private class to delete it.
DirectoryLookup::~DirectoryLookup()
{
    if (d->ldap)
        ldap_unbind_ext_s(d->ldap, nullptr, nullptr);
}

QString DirectoryLookup::errorText() const
{
    return d->error;
}

void DirectoryLookup::setError(int code)
{
    if (code == 0)
        d->error.clear();
    else
        d->error = QStringLiteral("Error Code: %1 (%2)").arg(code).arg(QString::fromUtf8(ldap_err2string(code)));
}

QString DirectoryLookup::personalCode(const QString &distinguishedName, const QString &filter)
{
    if (!d->ldap)
        return QString();
    const QByteArray base = distinguishedName.toUtf8();
    const QByteArray filterBytes = filter.toUtf8();
    char pager[] = "Pager";
    char *attributes[] = {pager, nullptr};
    timeval limit{5, 0};
    LDAPMessage *result = nullptr;
    // The null at the end of the attribute list is required. The search asks for values too,
    // covers the whole subtree and is limited to five seconds; a null filter matches every entry.
    const int code = ldap_search_ext_s(d->ldap, base.constData(), LDAP_SCOPE_SUBTREE,
                                       filter.isEmpty() ? nullptr : filterBytes.constData(), attributes, 0, nullptr,
                                       nullptr, &limit, LDAP_NO_LIMIT, &result);
    setError(code);
    QString value;
    if (code == LDAP_SUCCESS) {
        if (LDAPMessage *entry = ldap_first_entry(d->ldap, result)) {
            BerElement *iterator = nullptr;
            if (char *attribute = ldap_first_attribute(d->ldap, entry, &iterator)) {
                if (berval **values = ldap_get_values_len(d->ldap, entry, attribute)) {
                    // An LDAP value carries its own length, so that is used instead of looking for
                    // a terminating zero.
                    if (values[0])
                        value = QString::fromUtf8(values[0]->bv_val, int(values[0]->bv_len));
                    ldap_value_free_len(values);
                }
                ldap_memfree(attribute);
            }
            // The 0 frees only the iterator, since its buffer belongs to the message. The message
            // goes last, as the entry points into it.
            if (iterator)
                ber_free(iterator, 0);
        }
    }
    if (result)
        ldap_msgfree(result);
    return value;
}

QString DirectoryLookup::escapeFilterValue(const QString &value)
{
    QString escaped;
    // Each source character is looked at once, so the backslashes added here are not escaped
    // again: a(b)* becomes a\28b\29\2a.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '*':
            escaped += QLatin1String("\\2a");
            break;
        case '(':
            escaped += QLatin1String("\\28");
            break;
        case ')':
            escaped += QLatin1String("\\29");
            break;
        case '\\':
            escaped += QLatin1String("\\5c");
            break;
        case 0:
            escaped += QLatin1String("\\00");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString DirectoryLookup::signedInUserCode()
{
    const QString domain = directorySetting(QStringLiteral("ActiveDirectory/domain")).toString();
    const QString user = signedInUserName();
    if (domain.isEmpty() || user.isEmpty())
        return QString();
    QString base = directorySetting(QStringLiteral("ActiveDirectory/base")).toString();
    // Without a configured base it is derived from the domain: clinic.local gives
    // DC=clinic,DC=local. Empty labels, as from a trailing dot, are dropped.
    if (base.isEmpty()) {
        QStringList parts;
        for (const QString &label : domain.split(QLatin1Char('.'), Qt::SkipEmptyParts))
            parts << QStringLiteral("DC=") + label;
        base = parts.join(QLatin1Char(','));
    }
    // The name is escaped before it replaces %1, so the filter's own brackets stay intact: user
    // anna gives (sAMAccountName=anna).
    const QString filter = directorySetting(QStringLiteral("ActiveDirectory/filter"), QStringLiteral("(sAMAccountName=%1)"))
                               .toString()
                               .arg(escapeFilterValue(user));
    QString mechanism = directorySetting(QStringLiteral("ActiveDirectory/bind"), QStringLiteral("GSSAPI")).toString();
    // The constructor takes an empty mechanism as the request for an anonymous bind.
    if (mechanism.compare(QLatin1String("anonymous"), Qt::CaseInsensitive) == 0)
        mechanism.clear();
    // The domain name itself serves as the host to connect to.
    DirectoryLookup lookup(domain, directorySetting(QStringLiteral("ActiveDirectory/port"), 389).toInt(), mechanism);
    return lookup.personalCode(base, filter);
}
