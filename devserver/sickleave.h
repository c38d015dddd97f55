#pragma once

// The stand-in's sick-leave certificates: request 53 stores them (8 a new one with its id, 6 a
// change or a new Fund state, 7 a cancellation that marks it deleted), request 54 lists a
// patient's ("id") or gives one ("tvlId"), request 60 with "TVL" proposes the next number of
// the older paper form. The Fund's services "tvl_valid" and "tvl" answer through the X-tee
// relay: a test run ("test" "true") gets no number, a real submission the certificate's number
// in response/tvl/tvlId. Some diagnoses make the Fund answer in their own way (below).

#include <QObject>

class DevServer;

class SickLeaveBook : public QObject
{
    Q_OBJECT

public:
    static SickLeaveBook *of(DevServer &server);

    // Tests: the next saves (53) refused.
    int failSaves = 0;

private:
    explicit SickLeaveBook(DevServer &server);
};

void installSickLeave(DevServer &server);

// Diagnoses whose Fund answers differ from the usual one.
namespace DemoSickLeave {
// The warnings come with a test run and with the check service "tvl_valid".
inline constexpr char OnlyZ01[] = "K04.7";      // a warning with Z01.002 only
inline constexpr char TwoWarnings[] = "K05.2";  // two warnings besides Z01.002
inline constexpr char NoResponse[] = "K10.2";   // an answer without "response"
inline constexpr char NotXml[] = "K12.2";       // an answer that is not XML
} // namespace DemoSickLeave
