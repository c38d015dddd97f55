#pragma once

#include <QString>

#include <memory>

class DirectoryLookupPrivate;

// One look-up in the workstation's directory (OpenLDAP client): a connection to the
// directory's host, bound as the signed-in user, that reads the personal code kept in the
// attribute "Pager" of the user's entry. It lives for one look-up.
class DirectoryLookup
{
public:
    // Binds with the signed-in user's Kerberos credentials ("GSSAPI") or anonymously
    // (`mechanism` empty); port 389 unless another is given.
    explicit DirectoryLookup(const QString &host, int port = 389, const QString &mechanism = QStringLiteral("GSSAPI"));
    ~DirectoryLookup();
    DirectoryLookup(const DirectoryLookup &) = delete;
    DirectoryLookup &operator=(const DirectoryLookup &) = delete;

    // The first value of "Pager" of the first entry below `distinguishedName` that matches the
    // filter (empty: every entry); empty when there is none or the search failed.
    QString personalCode(const QString &distinguishedName, const QString &filter);
    // Empty after a successful operation.
    QString errorText() const;
    void setError(int code);

    // The personal code of the user signed in to this workstation, from the directory that the
    // settings name (ActiveDirectory/domain, /port, /base, /filter, /bind); empty when no
    // directory is configured or nothing is found.
    static QString signedInUserCode();
    // Escapes a value for an LDAP search filter, so that a user name cannot change the filter.
    static QString escapeFilterValue(const QString &value);

private:
    std::unique_ptr<DirectoryLookupPrivate> d;
};
