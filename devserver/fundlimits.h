#pragma once

// The stand-in server's Health Insurance Fund limits (request 98): the firm's count of cases and
// amount per quarter, for the users who may open the system settings (managers, administrators).
// Demo: the last four quarters up to the server's current one.

#include "data/records/healthfund.h"

#include <QDate>

class DevServer;

void installFundLimits(DevServer &server);
// The demo quarters ending with the one of `today`, newest last; limitDate is the year and the
// quarter as one number (20261: the first quarter of 2026).
Data::HKLimitList demoFundLimits(const QDate &today);
