#pragma once

#include "data/records/clinic.h"
#include "data/records/user.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// While one lives, clinics and users looked up by id, and code tables read by a statement, answer
// from what the cache answered the first time: a run of many bills asks for the same few again and again, and each answer costs a
// statement and a record read. The lists written again (a server's new list, a changed user)
// forget what was kept. Main thread only, like the cache's connection.
class LookupMemo
{
public:
    LookupMemo() { ++depth(); }
    ~LookupMemo()
    {
        if (--depth() == 0)
            forget();
    }
    LookupMemo(const LookupMemo &) = delete;
    LookupMemo &operator=(const LookupMemo &) = delete;

    static bool active() { return depth() > 0; }
    static QHash<uint, Data::Clinic> &clinics()
    {
        static QHash<uint, Data::Clinic> kept;
        return kept;
    }
    static QHash<quint16, Data::User> &users()
    {
        static QHash<quint16, Data::User> kept;
        return kept;
    }
    // The rows of a code-table statement by its text and bound values (none when it failed):
    // the bill editor's choice lists, the same for every bill of a run. A new code table forgets
    // them.
    static QHash<QString, std::optional<QList<QVariantList>>> &codeRows()
    {
        static QHash<QString, std::optional<QList<QVariantList>>> kept;
        return kept;
    }
    // The rows of a code-table statement with its bound values, none when it failed (`error`
    // then holds why). While one lives it is read once and answered from codeRows() after that.
    static std::optional<QList<QVariantList>> rows(const QString &sql, const QVariantList &binds = {},
                                                   QString *error = nullptr);
    static void forget()
    {
        clinics().clear();
        users().clear();
        codeRows().clear();
    }

private:
    static int &depth()
    {
        static int open = 0;
        return open;
    }
};
