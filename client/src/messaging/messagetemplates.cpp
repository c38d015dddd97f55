#include "client/src/messaging/messagetemplates.h"

#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/link/socket.h"
#include "data/records/bill.h"
#include "data/stream/requesttype.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString put(const QString &value, bool html)
{
    return html ? value.toHtmlEscaped() : value;
}

QString addressWithCity(const Data::Clinic &clinic)
{
    return clinic.address() + QStringLiteral(", ") + RegionModel::name(clinic.city());
}

} // namespace

// Lives with the messaging area like the other shared models of later areas: the cache cannot
// depend on it.
MessageTemplatesModel *Model::messageTemplatesModel()
{
    if (!m_messageTemplatesModel) {
        m_messageTemplatesModel = new MessageTemplatesModel(this);
        MessageTemplatesModel *model = m_messageTemplatesModel;
        m_refills.insert(model, [model] { model->refresh(); });
    }
    return m_messageTemplatesModel;
}

MessageTemplatesModel::MessageTemplatesModel(QObject *parent) : QSqlQueryModel(parent)
{
    refresh();
}

void MessageTemplatesModel::refresh()
{
    setQuery(QStringLiteral("SELECT id, name, textEst, subjectEst, textEng, textRus, textFin, textSwe, subjectEng, "
                            "subjectRus, subjectFin, subjectSwe FROM messageTemplates"));
}

Data::MessageTemplate MessageTemplatesModel::templateById(int id)
{
    Data::MessageTemplate found;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM messageTemplates WHERE id=:tmplId LIMIT 1"));
    query.bindValue(QStringLiteral(":tmplId"), id);
    if (!query.exec() || !query.next())
        return found;
    static const QList<QPair<QByteArray, QString>> languages{
        {"EST", QStringLiteral("Est")}, {"ENG", QStringLiteral("Eng")}, {"RUS", QStringLiteral("Rus")},
        {"FIN", QStringLiteral("Fin")}, {"SWE", QStringLiteral("Swe")}};
    QMap<QByteArray, QString> subjects;
    QMap<QByteArray, QString> texts;
    const QSqlRecord record = query.record();
    for (const auto &language : languages) {
        subjects.insert(language.first, query.value(record.indexOf(QStringLiteral("subject") + language.second)).toString());
        texts.insert(language.first, query.value(record.indexOf(QStringLiteral("text") + language.second)).toString());
    }
    found.setId(id);
    found.setName(query.value(record.indexOf(QStringLiteral("name"))).toString());
    found.setSubject(subjects);
    found.setText(texts);
    return found;
}

QString MessageTags::updateDateTags(QString text)
{
    return text.replace(QStringLiteral("{kp}"), Socket::dateTime().date().toString(QStringLiteral("dd.MM")));
}

QString MessageTags::updatePatientTags(QString text, const Data::Patient &patient, bool html)
{
    text = updateDateTags(text);
    text.replace(QStringLiteral("{pfirst}"), put(patient.firstName(), html));
    text.replace(QStringLiteral("{plast}"), put(patient.lastName(), html));
    if (text.contains(QStringLiteral("{refNo}"))) {
        const QVariant minimum = Socket::value("Bills/patRefNoMinLength", Data::FirmLevel, 0);
        text.replace(QStringLiteral("{refNo}"),
                     QString::fromLatin1(Data::Bill::referenceNumber(QByteArray(), patient.id(), minimum)));
    }
    return text;
}

QString MessageTags::updateClinicTags(QString text, const Data::Clinic &given, const Data::Patient &patient, bool html)
{
    const Data::Clinic company = Model::company();
    const Data::Clinic clinic = given.id() == 0 ? Model::issuerClinic() : given;
    text.replace(QStringLiteral("{fnimi}"), put(company.name(), html));
    text.replace(QStringLiteral("{ftel}"), put(QString::fromUtf8(company.phone1()), html));
    text.replace(QStringLiteral("{faddr}"), put(addressWithCity(company), html));
    text.replace(QStringLiteral("{knimi}"), put(clinic.name(), html));
    text.replace(QStringLiteral("{ktel}"), put(QString::fromUtf8(clinic.phone1()), html));
    text.replace(QStringLiteral("{kaddr}"), put(addressWithCity(clinic), html));
    text.replace(QStringLiteral("{clinicText}"), put(clinic.parameter(QStringLiteral("SMSFreeText")).toString(), html));
    const QByteArray email = clinic.email().isEmpty() ? company.email() : clinic.email();
    text.replace(QStringLiteral("{cemail}"), put(QString::fromUtf8(email), html));
    if (text.contains(QStringLiteral("{cdirections}")) && patient.id() != 0) {
        static const char *const keys[] = {"arriveEt", "arriveEn", "arriveRu", "arriveFi", "arriveSw"};
        const int language = patient.language();
        QString key = QStringLiteral("arriveEn");
        if (language <= 4)
            key = QString::fromLatin1(keys[language]);
        else
            qInfo("clinicLocGuidanceTxt:language missing");
        QString directions = clinic.parameter(key).toString();
        if (directions.isEmpty())
            directions = clinic.parameter(QStringLiteral("arriveEn")).toString();
        if (!directions.isEmpty())
            text.replace(QStringLiteral("{cdirections}"), put(directions, html));
    }
    return text;
}

QString MessageTags::bookingHost()
{
    Socket *link = Socket::instance();
    if (!link)
        return QString();
    const Data::Response answer = link->wait(Data::Request(Data::HPAPIHostType, 0, QVariant(), QString()), 5000);
    return answer.status() == Data::StatusSuccess ? answer.data().toString() : QString();
}

QString MessageTags::updateReservedTags(QString text, const Data::Reserved &reserved, bool html)
{
    if (text.contains(QStringLiteral("{reservedExpires}"))) {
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
        for (auto it = slotMap.constBegin(); it != slotMap.constEnd(); ++it, ++number) {
            const QVariantMap slot = it.value().toMap();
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
    text.replace(QStringLiteral("{reservedServices}"), services);
    const QString sum = reserved.parameter(QStringLiteral("sum"));
    text.replace(QStringLiteral("{reservedSum}"),
                 sum.isNull() ? QString() : QString::number(sum.toDouble(), 'f', 2));
    return text;
}
