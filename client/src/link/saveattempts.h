#pragma once

// One save across its attempts. A save whose answer did not come may have been stored all the
// same: sent again, it carries the first attempt's request id, and the server, which remembers
// its answers to saves by user and request id, answers it from the first instead of storing it
// twice. Only the same save: one whose content changed meanwhile is a new save with an id of its
// own (an answer remembered for the old content would report the new one saved). Its content is
// told by the request's fingerprint, the rule the server tells a repeated request by.
//
// A save whose outcome is still unknown when the content has changed must be learned first:
// sent again as it went (`first`), it is stored once or answered from the server's memory, and
// the changed content then changes what was stored instead of storing a second record.

#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QByteArray>

class SaveAttempts
{
public:
    // The request as it goes out: with the first attempt's id when it is that save again.
    Data::Request next(const Data::Request &request);
    // The outcome is known (the server stored or refused it): the next save is a new one.
    void settle();
    // Whether the server answered a save: it stored it or said why not. A failure without the
    // server's reason is a wait given up or a link that fell: the outcome is unknown.
    static bool answered(const Data::Response &response);

    // A save went out whose outcome is not known.
    bool unknown() const { return !m_hash.isEmpty(); }
    // Whether the request is that save again (its content unchanged).
    bool isSame(const Data::Request &request) const;
    // That save's first attempt as it went out, its id included.
    Data::Request first() const { return m_first; }

private:
    QByteArray m_hash;
    QByteArray m_fingerprint;
    Data::Request m_first;
};
