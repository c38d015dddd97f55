/*
 * Decides whether a visit still gets an automatic reminder. AutoReminderRules::check tests the
 * firm's main switch, then consent and contact data for each channel, and asks isAutoMessageDue
 * about the timing last. The class keeps no state of its own: the settings are read through Socket
 * on every call.
 */
#include "client/src/messaging/reminderrules.h"

#include "client/src/link/socket.h"
#include "client/src/messaging/smswidget.h"

bool isAutoMessageDue(const Data::Appoint &appoint, const QString &kind, const QDate &givenToday)
{
    // "Today" is the server's: a workstation with a wrong clock must not decide who is reminded.
    const QDate today = givenToday.isValid() ? givenToday : Socket::dateTime().date();
    const QDate date = appoint.appDate();
    if (!date.isValid())
        return false;
    const auto setting = [&kind](const char *what, const char *suffix) {
        return Socket::value(QStringLiteral("SMSSettings/%1%2_1%3").arg(kind, QLatin1String(what), QLatin1String(suffix)).toUtf8(),
                             Data::FirmLevel, QVariant());
    };
    if (Socket::value(QStringLiteral("SMSSettings/%1CheckBox_1_2").arg(kind).toUtf8(), Data::FirmLevel, false).toBool()
        && date > today)
        return true;
    // The empty suffix reads CheckBox_1 and SpinBox_1 of the kind, the other CheckBox_1_1 and
    // SpinBox_1_1. With 3 days and a visit on the 10th, the 7th must be later than today: the rule
    // holds up to the 6th and no longer on the 7th.
    for (const char *suffix : {"", "_1"}) {
        if (setting("CheckBox", suffix).toBool() && date.addDays(-setting("SpinBox", suffix).toInt()) > today)
            return true;
    }
    return false;
}

AutoReminderRules &AutoReminderRules::instance()
{
    static AutoReminderRules rules;
    return rules;
}

bool AutoReminderRules::check(const Data::Appoint &appoint) const
{
    if (!Socket::value("SMSSettings/autoMsg", Data::FirmLevel, false).toBool())
        return false;
    const Data::Patient patient = appoint.appPat();
    const QString email = QString::fromUtf8(patient.email().constData()).trimmed();
    if (patient.remindEmail() && !email.isEmpty() && SMSWidget::isValidEmail(email) && isAutoMessageDue(appoint, QStringLiteral("email")))
        return true;
    const bool hasPhone = !patient.cell().isEmpty() || !patient.phoneWork().isEmpty() || !patient.phoneHome().isEmpty();
    return patient.remindSMS() && hasPhone && isAutoMessageDue(appoint, QStringLiteral("sms"));
}
