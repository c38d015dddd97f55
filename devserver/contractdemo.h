#pragma once

// The manager's monthly contract billing demo: contracts with instalments due this month (one
// client without automatic e-mails, one mailed), one numbered "PA…", one paid off in 2020 and
// one of sixty monthly instalments, all but the last already billed.

class DevServer;

void addContractBillingDemo(DevServer &server);
