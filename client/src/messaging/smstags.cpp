/*
 * Fills the placeholders of message templates with values from appointments, patients, doctors,
 * clinics, bills, debts and reservations. Each update method takes the text by value and returns
 * the filled copy, so calls can be chained; updateAppointTags runs the date, patient, doctor and
 * clinic steps in turn. Free text passes through put, which escapes it when the message is HTML.
 * Debts and the booking host come from the server through ask, which blocks, so those calls are
 * made only if the text holds the matching placeholder. Two helpers at the end adapt letters for
 * SMS and check e-mail addresses.
 */
#include "client/src/messaging/smswidget.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billfigures.h"

#include <QRegularExpression>

namespace {

// Values are escaped one by one as they go in, because the template around them may hold markup
// that must stay intact.
QString put(const QString &value, bool html)
{
    return html ? value.toHtmlEscaped() : value;
}

// The street line and the city's name; a part that is missing leaves no lone comma.
QString addressWithCity(const Data::Clinic &clinic)
{
    // An address "Pikk 1 " with the city "Tartu" gives "Pikk 1, Tartu"; a blank address gives
    // "Tartu" alone, since the empty part is removed before joining.
    QStringList parts{clinic.address().trimmed(), RegionModel::name(clinic.city())};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

// Minutes per calendar slot.
int calendarInterval()
{
    return Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt();
}

// A failed, refused or timed-out call is an answer without data.
Data::Response ask(const Data::Request &request, int timeoutMs)
{
    Socket *link = Socket::instance();
    if (!link)
        return Data::Response();
    // The caller waits here for up to timeoutMs. An empty Response lets callers convert the data
    // without checking: they get an empty list, an empty string or a balance of 0.
    const Data::Response answer = link->wait(request, timeoutMs);
    return answer.status() == Data::StatusSuccess ? answer : Data::Response();
}

} // namespace

QString SMSWidget::updateAppointTags(QString text, const Data::Appoint &appoint, const QLocale &locale, bool html)
{
    Data::User doctor = Model::doctor(appoint.appDoc(), true);
    // A doctor with an alias appears in the message under the alias. Only one step is followed,
    // and an alias that cannot be found leaves the doctor as is.
    if (doctor.aliasDoctor() != 0) {
        const Data::User alias = Model::doctor(quint16(doctor.aliasDoctor()), true);
        if (alias.id() != 0)
            doctor = alias;
    }
    const int interval = calendarInterval();
    const Data::Patient patient = appoint.appPat();
    // The length is stored in calendar slots. With 15-minute slots a length of 3 gives 45 minutes,
    // so a start at 10:30 ends at 11:15.
    const int minutes = int(appoint.appLength()) * interval;

    text = updateDateTag(text);
    // The closing brace is part of each searched tag, so {vkp} does not match inside {vkpt} and
    // the order of these lines is free.
    text.replace(QStringLiteral("{vkp}"), appoint.appDate().toString(QStringLiteral("dd.MM")));
    text.replace(QStringLiteral("{vkpt}"), appoint.appDate().toString(QStringLiteral("dd.MM.yy")));
    text.replace(QStringLiteral("{vaeg}"), appoint.appStart().toString(QStringLiteral("hh:mm")));
    text.replace(QStringLiteral("{vpikkus}"), QStringLiteral("%1 min").arg(minutes));
    text.replace(QStringLiteral("{vlopp}"), appoint.appStart().addSecs(minutes * 60).toString(QStringLiteral("hh:mm")));
    // The weekday is written out in the language of the caller's locale, whereas the dates and
    // times above are plain digits.
    text.replace(QStringLiteral("{vnp}"), put(locale.toString(appoint.appDate(), QStringLiteral("dddd")), html));
    text = updatePatientTags(text, patient, html);
    text = updateDoctorTags(text, doctor, html);
    return updateClinicTags(text, ClinicListModel::clinic(appoint.appClinicId()), patient, html);
}

QString SMSWidget::updateDoctorTags(QString text, const Data::User &doctor, bool html)
{
    text.replace(QStringLiteral("{varst}"), put(doctor.displayName(false), html));
    text.replace(QStringLiteral("{varste}"), put(doctor.firstName(), html));
    return text.replace(QStringLiteral("{varstp}"), put(doctor.lastName(), html));
}

QString SMSWidget::updateClinicTags(QString text, const Data::Clinic &given, const Data::Patient &patient, bool html)
{
    const Data::Clinic company = Model::company();
    // The {f...} tags describe the company and the {k...} tags the clinic. A clinic without an id,
    // as when the appointment's clinic is not found, is replaced by the issuer clinic.
    const Data::Clinic clinic = given.id() == 0 ? Model::issuerClinic() : given;
    text.replace(QStringLiteral("{fnimi}"), put(company.name(), html));
    text.replace(QStringLiteral("{ftel}"), put(QString::fromUtf8(company.phone1()), html));
    text.replace(QStringLiteral("{faddr}"), put(addressWithCity(company), html));
    text.replace(QStringLiteral("{knimi}"), put(clinic.name(), html));
    text.replace(QStringLiteral("{ktel}"), put(QString::fromUtf8(clinic.phone1()), html));
    text.replace(QStringLiteral("{kaddr}"), put(addressWithCity(clinic), html));
    text.replace(QStringLiteral("{clinicText}"), put(clinic.parameter(QStringLiteral("SMSFreeText")).toString(), html));
    // The company's address stands in when the clinic has none of its own.
    const QByteArray email = clinic.email().isEmpty() ? company.email() : clinic.email();
    text.replace(QStringLiteral("{cemail}"), put(QString::fromUtf8(email), html));
    // The directions depend on the patient's language, so without a known patient the tag stays in
    // the text.
    if (text.contains(QStringLiteral("{cdirections}")) && patient.id() != 0) {
        // The position is the patient's language number: 0 picks arriveEt and 2 picks arriveRu,
        // while a number above 4 logs a warning and keeps arriveEn. A new language needs both a
        // key here and a higher limit below.
        static const char *const keys[] = {"arriveEt", "arriveEn", "arriveRu", "arriveFi", "arriveSw"};
        const int language = patient.language();
        QString key = QStringLiteral("arriveEn");
        if (language <= 4)
            key = QString::fromLatin1(keys[language]);
        else
            qWarning("clinicLocGuidanceTxt:language missing");
        QString directions = clinic.parameter(key).toString();
        // Directions missing in the patient's language fall back to the English ones; if those are
        // empty too, the tag is left in place.
        if (directions.isEmpty())
            directions = clinic.parameter(QStringLiteral("arriveEn")).toString();
        if (!directions.isEmpty())
            text.replace(QStringLiteral("{cdirections}"), put(directions, html));
    }
    return text;
}

QString SMSWidget::updatePatientTags(QString text, const Data::Patient &patient, bool html)
{
    // Repeated here for callers that fill in patient tags alone; after updateAppointTags there is
    // no {kp} left and this changes nothing.
    text = updateDateTag(text);
    text.replace(QStringLiteral("{pfirst}"), put(patient.firstName(), html));
    text.replace(QStringLiteral("{plast}"), put(patient.lastName(), html));
    // The setting is read and the number built only when the template asks for it.
    if (text.contains(QStringLiteral("{refNo}"))) {
        const QVariant minimum = Socket::value("Bills/patRefNoMinLength", Data::FirmLevel, 0);
        text.replace(QStringLiteral("{refNo}"),
                     QString::fromLatin1(Data::Bill::referenceNumber(QByteArray(), patient.id(), minimum)));
    }
    return text;
}

QString SMSWidget::updateDateTag(QString text)
{
    return text.replace(QStringLiteral("{kp}"), Socket::dateTime().date().toString(QStringLiteral("dd.MM")));
}

QString SMSWidget::updateBillTags(QString text, const Data::Bill &bill, bool html)
{
    // The subtraction is done in whole cents, which avoids the rounding remainders of doubles: a
    // share of 120.50 and 20.25 paid give 12050 - 2025 = 10025 cents. A missing "paid" counts as
    // 0, and an overpaid bill gives a negative debt.
    const qint64 share = Money::toCents(bill.billPatientPaid());
    const qint64 paid = Money::toCents(bill.parameter(QStringLiteral("paid")).toDouble());
    text.replace(QStringLiteral("{mtkp}"), bill.payDate().toString(QStringLiteral("dd.MM.yyyy")));
    text.replace(QStringLiteral("{mtno}"), put(QString::fromUtf8(Data::billPrefixedNumber(bill)), html));
    text.replace(QStringLiteral("{mtsum}"), Money::text(share));
    return text.replace(QStringLiteral("{mtdebt}"), Money::text(share - paid));
}

QString SMSWidget::updateDebtTags(QString text, const Data::Patient &patient)
{
    // With both tags in the text the two calls run one after the other and can hold the caller for
    // up to 3 and then 5 seconds.
    if (text.contains(QStringLiteral("{liability}"))) {
        Data::Request request(Data::QuickListType, QString());
        // A flag without a value, as the quick facts are asked for.
        request.setParameter(QStringLiteral("balance"), QVariant());
        request.setParameter(QStringLiteral("payor"), 1);
        request.setParameter(QStringLiteral("id"), patient.id());
        const Data::QuickList facts = ask(request, 3000).data().value<Data::QuickList>();
        const double balance = facts.values().value("balance").toDouble();
        // The sign is turned because a debt is a negative balance: -25.00 becomes a liability of
        // 2500 cents.
        text.replace(QStringLiteral("{liability}"), Money::text(-Money::toCents(balance)));
    }
    if (text.contains(QStringLiteral("{damount}"))) {
        Data::Request request(Data::BillListType, QString());
        request.setParameter(QStringLiteral("inDebt"), true);
        request.setParameter(QStringLiteral("payments"), true);
        request.setParameter(QStringLiteral("id"), patient.id());
        const Data::BillList bills = ask(request, 5000).data().value<Data::BillList>();
        text.replace(QStringLiteral("{damount}"), Money::text(Money::toCents(Data::Bill::totalAmountDue(bills, true))));
    }
    return text;
}

QString SMSWidget::bookingHost()
{
    const Data::Response answer = ask(Data::Request(Data::HPAPIHostType, Data::NoAction, QVariant(), QString()), 5000);
    return answer.data().toString();
}

QString SMSWidget::updateReservedTags(QString text, const Data::Reserved &reserved, bool html)
{
    if (text.contains(QStringLiteral("{reservedExpires}"))) {
        // A known expiry moment wins. Otherwise the expiry counts from now, so 90 minutes add 5400
        // seconds; the value is widened to 64 bits before the multiplication so that it cannot
        // overflow an int.
        const QDateTime expires = reserved.firstExpiresEpoch() != 0
                                      ? QDateTime::fromSecsSinceEpoch(reserved.firstExpiresEpoch()).toLocalTime()
                                      : Socket::dateTime().addSecs(qint64(reserved.expiresInMin()) * 60);
        text.replace(QStringLiteral("{reservedExpires}"), expires.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    }
    if (text.contains(QStringLiteral("{reservedList}"))) {
        const QString host = bookingHost();
        const QString address = host.isEmpty() ? QString() : QStringLiteral("%1/reserved").arg(host);
        QString list;
        int number = 1;
        const QVariantMap slotMap = reserved.appList();
        // A QVariantMap is walked in the order of its text keys, and the numbering follows it: a
        // key "10" comes before "2".
        for (auto it = slotMap.constBegin(); it != slotMap.constEnd(); ++it, ++number) {
            const QVariantMap slot = it.value().toMap();
            // The number fills the lowest marker first. The other four go in with a single arg
            // call, so a percent sign followed by a digit in the address or hash is not taken for
            // a marker.
            list += QStringLiteral("%1) <a href=\"%4/%5\">%2 - %3</a>\n")
                        .arg(number)
                        .arg(slot.value(QStringLiteral("slotDate")).toDate().toString(QStringLiteral("dd.MM.yyyy")),
                             slot.value(QStringLiteral("slotTime")).toTime().toString(QStringLiteral("hh:mm")),
                             put(address, html), put(slot.value(QStringLiteral("hash")).toString(), html));
        }
        text.replace(QStringLiteral("{reservedList}"), list);
    }
    QString services;
    const QVariantMap codes = reserved.selectedCodes();
    for (auto it = codes.constBegin(); it != codes.constEnd(); ++it)
        services += put(it.value().toString(), html) + QLatin1Char('\n');
    // Replaced even when no codes are selected, so that the tag disappears from the message.
    text.replace(QStringLiteral("{reservedServices}"), services);
    const QString sum = reserved.parameter(QStringLiteral("sum"));
    // A reservation without a sum gets an empty text here and not an amount of zero.
    text.replace(QStringLiteral("{reservedSum}"), sum.isNull() ? QString() : Money::text(Money::toCents(sum.toDouble())));
    return text;
}

QString SMSWidget::replaceNonGsmLetters(QString text)
{
    // The GSM alphabet lacks these letters, and a single one would force the whole SMS into an
    // encoding with far fewer characters per part. It has a small ò but no capital one, so both
    // cases become the small letter: "Õhtu" turns into "òhtu".
    text.replace(QStringLiteral("õ"), QStringLiteral("ò"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("š"), QStringLiteral("s"));
    text.replace(QStringLiteral("Š"), QStringLiteral("S"));
    text.replace(QStringLiteral("ž"), QStringLiteral("z"));
    return text.replace(QStringLiteral("Ž"), QStringLiteral("Z"));
}

bool SMSWidget::isValidEmail(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-zA-Z]+([0-9a-zA-Z]*[-._+])*[0-9a-zA-Z]+@[0-9a-zA-Z]+([-.][0-9a-zA-Z]+)*([0-9a-zA-Z]*[.])[a-zA-Z]{2,6}$"));
    return pattern.match(address).hasMatch();
}
