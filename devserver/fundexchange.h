#pragma once

// The Health Insurance Fund's bill services behind the stand-in's X-tee relay: sending a bill
// ("rta_bill"), cancelling it ("rta_tyista"), its details ("rta_detail"), the summary-bill query of
// older bills ("HKorder") and the benefit bill ("HKbill"), unsigned (94) or signed with the ID card
// (90: the first call gives a digest of the bill, the second must carry a signature over it that
// verifies against "cert"). Each bill answers as its outcome says; tests choose it. "rta_bill"
// answers every bill of the batch ("data" a bill list) in one "raviarved".

#include <QHash>
#include <QObject>

class DevServer;

class FundExchange : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        Accepted,     // known and paid in full
        SumDiffers,   // the Fund pays 10.00 less (a contract coefficient "ZLKF" 0.85 on "rta_bill")
        NoBill,       // a reply without a bill
        AlreadyThere, // "E: 084" (rta_bill), "ZHYE01.052" (HKbill)
        Refused,      // an error the client shows as it is ("E: 091" on rta_tyista); two "vead" on HKbill
        Unknown,      // the Fund does not know it: "E: 092", "E: 005", "ZHYMSG.040"
        Cancelled,    // HKorder: cancelled at the Fund; without "arve_tyhistatud" with NoCancelMark
        NoCancelMark,
        NoContent,    // HKbill: a success without a reply document
        Faulty,       // rta_bill: in the batch's reply without a Fund id, with two "vead"
        Missing       // rta_bill: the whole batch fails with a text holding "Puudub"
    };

    static FundExchange *of(DevServer &server);

    // By bill id; Accepted for any other bill.
    QHash<quint32, Outcome> outcomes;
    // The window's summary-bill query ("HKorder" by "orderType": "ZH" the benefit bills, else a
    // prosthetics draft) answers with this text as its data besides the reply when set.
    QString orderNote;
    // The kind of the contract coefficient a batch's SumDiffers bills carry.
    QString coefficientKind = QStringLiteral("ZLKF");

private:
    explicit FundExchange(DevServer &server);
};

// After installXtee and installBills: takes over the bill services of 94 and 90.
void installFundExchange(DevServer &server);
