/*
 * Builds four quarters of made-up limits and answers the limits request with them once the asking
 * user's rights have been checked. The list is made afresh for each request from the server's own
 * clock, so nothing is stored.
 */
#include "devserver/fundlimits.h"

#include "data/records/rights.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"

Data::HKLimitList demoFundLimits(const QDate &today)
{
    Data::HKLimitList limits;
    int year = today.year();
    int quarter = (today.month() - 1) / 3 + 1;
    for (int i = 0; i < 4; ++i) {
        Data::HKLimit limit;
        limit.setId(quint32(4 - i));
        limit.setDate(quint16(year * 10 + quarter));
        limit.setCount(quint32(120 + 15 * i));
        limit.setAmount(5400.0 + 350.5 * i);
        limits.prepend(limit);
        // The loop walks back in time and prepends, which leaves the oldest quarter first: from
        // 20261 it goes on to 20254, 20253 and 20252, with ids 4 down to 1.
        if (--quarter == 0) {
            quarter = 4;
            --year;
        }
    }
    return limits;
}

void installFundLimits(DevServer &server)
{
    DevServer *self = &server;
    server.setHandler(Data::HKLimitsType, [self](ServerSession *session, const Data::Request &request) {
        // The limits are the firm's contract figures: only those who may open its settings read them.
        if (!Data::Rights::mayReadFundLimits(Data::Rights::writerOf(session->user()))) {
            Data::Response refused = answerTo(request, Data::StatusFailed);
            refused.setParameter(QStringLiteral("error"), QStringLiteral("Puuduvad õigused"));
            self->answer(session, refused);
            return;
        }
        self->answer(session, answerTo(request, Data::StatusSuccess,
                                       QVariant::fromValue(demoFundLimits(self->now().date()))));
    }, DevServer::Access::reads());
}
