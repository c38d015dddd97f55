#pragma once

// One save across its attempts. A save whose answer did not come may have been stored all the
// same: sent again, it carries the first attempt's request id, and the server, which remembers
// its answers to saves by user and request id, answers it from the first instead of storing it
// twice. Only the same save: one whose content changed meanwhile is a new save with an id of its
// own (an answer remembered for the old content would report the new one saved).

#include "data/stream/request.h"

#include <QByteArray>

class SaveAttempts
{
public:
    // The request as it goes out: with the first attempt's id when it is that save again.
    Data::Request next(const Data::Request &request);
    // The outcome is known (the server stored or refused it): the next save is a new one.
    void settle();

private:
    QByteArray m_hash;
    QByteArray m_content;
};
