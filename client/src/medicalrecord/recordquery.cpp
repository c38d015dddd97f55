#include "client/src/medicalrecord/recordquery.h"

#include <QAbstractMessageHandler>
#include <QAbstractUriResolver>
#include <QBuffer>
#include <QXmlItem>
#include <QXmlNamePool>
#include <QXmlQuery>
#include <QXmlResultItems>

namespace Zuvelo {

// ---- the query ----

QJsonObject RecordQuery::toJson() const
{
    return {{QStringLiteral("inquirerOrganizationCode"), inquirerOrganizationCode},
            {QStringLiteral("patientId"), patientId.toJson()},
            {QStringLiteral("recordId"), recordId.toJson()}};
}

RecordQueryManager::RecordQueryManager(MedicalRecordManagerClient *client, QObject *parent)
    : QObject(parent), m_client(client)
{}

Future<RecordQueryManager::RecordResponse> RecordQueryManager::queryRecord(const RecordQuery &query)
{
    return m_client->queryRecord(query.toJson()).then(&RecordQueryManager::toRecordResponse);
}

RecordQueryManager::RecordResponse RecordQueryManager::toRecordResponse(const MedicalRecordManagerClient::ServiceResponse &response)
{
    RecordResponse result;
    if (!response.ok) {
        result.error = response.error;
        return result;
    }
    const QJsonValue record = response.body.value(QLatin1String("record"));
    if (!record.isString()) {
        result.error = invalidServiceAnswerText();
        return result;
    }
    result.ok = true;
    result.record = record.toString().toUtf8();
    return result;
}

// ---- the document ----

namespace {

// Refuses every document a query could name (fn:doc and the like): a received document is the
// only input, and nothing is fetched because of it. The engine's own names of bound devices pass.
class NoUris : public QAbstractUriResolver
{
public:
    QUrl resolve(const QUrl &relative, const QUrl &) const override
    {
        return relative.toString().startsWith(QLatin1String("tag:trolltech.com,2007:QtXmlPatterns:")) ? relative : QUrl();
    }
};

// A document that is not well-formed, or a query that is refused, is an empty answer, not a
// line in the log for every received document.
class Quiet : public QAbstractMessageHandler
{
protected:
    void handleMessage(QtMsgType, const QString &, const QUrl &, const QSourceLocation &) override {}
};

QAbstractMessageHandler *quiet()
{
    static Quiet handler;
    return &handler;
}

const NoUris *noUris()
{
    static const NoUris resolver;
    return &resolver;
}

} // namespace

struct CdaDocument::Private
{
    QXmlNamePool names;
    // Holds the parsed tree that `root` points into.
    std::unique_ptr<QXmlQuery> loader;
    QXmlItem root;
};

CdaDocument::CdaDocument(const QByteArray &xml) : d(std::make_unique<Private>())
{
    QBuffer buffer;
    buffer.setData(xml);
    if (!buffer.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    d->loader = std::make_unique<QXmlQuery>(QXmlQuery::XQuery10, d->names);
    d->loader->setUriResolver(noUris());
    d->loader->setMessageHandler(quiet());
    if (!d->loader->setFocus(&buffer))
        return;
    d->loader->setQuery(QStringLiteral("."));
    QXmlResultItems items;
    d->loader->evaluateTo(&items);
    d->root = items.next();
}

CdaDocument::~CdaDocument() = default;

bool CdaDocument::isValid() const
{
    return d->root.isNode();
}

QStringList CdaDocument::evaluate(const QString &query) const
{
    if (!isValid())
        return {};
    QXmlQuery xquery(QXmlQuery::XQuery10, d->names);
    xquery.setUriResolver(noUris());
    xquery.setMessageHandler(quiet());
    xquery.setFocus(d->root);
    xquery.setQuery(query);
    QStringList results;
    if (!xquery.isValid() || !xquery.evaluateTo(&results))
        return {};
    return results;
}

QString CdaDocument::evaluateFirst(const QString &query) const
{
    const QStringList results = evaluate(query);
    return results.isEmpty() ? QString() : results.first();
}

ReferralPatient CdaDocument::patient() const
{
    // One walk over the document finds the patient roles; every field is then read from the
    // patient's own elements, each the first match in document order, and the telecom values last.
    // Only the role's own telecoms and the patient's own name count: a role also holds the
    // provider organisation and the patient a guardian, each with a name, telecoms and address
    // of their own, and these are not the patient's.
    const QStringList values = evaluate(QStringLiteral(
        "let $roles := .//*:patientRole, $people := $roles/*:patient return ("
        "string(($roles/*:id/@*:root)[1]), string(($roles/*:id/@*:extension)[1]), "
        "string(($people/*:name/*:given)[1]), string(($people/*:name/*:family)[1]), "
        "string(($people/*:administrativeGenderCode/@*:code)[1]), string(($people/*:birthTime/@*:value)[1]), "
        "$roles/*:telecom/@*:value/string())"));
    const auto field = [&values](int index) { return values.value(index); };
    ReferralPatient patient;
    patient.idDocument.country = countryFromOid(field(0));
    patient.idDocument.idCode = field(1);
    patient.name.given = field(2);
    patient.name.family = field(3);
    patient.gender = field(4) == QLatin1String("M") ? 0 : 1;
    patient.birthdate = QDate::fromString(field(5), QStringLiteral("yyyyMMdd"));
    patient.contactInfo = splitTelecoms(values.mid(6));
    return patient;
}

ItemId CdaDocument::documentId() const
{
    return {evaluateFirst(QStringLiteral("/*:ClinicalDocument/*:id/@*:root/string()")),
            evaluateFirst(QStringLiteral("/*:ClinicalDocument/*:id/@*:extension/string()"))};
}

QStringList evaluateXQuery(const QByteArray &xml, const QString &query)
{
    return CdaDocument(xml).evaluate(query);
}

QString evaluateXQueryFirst(const QByteArray &xml, const QString &query)
{
    return CdaDocument(xml).evaluateFirst(query);
}

ReferralPatient readCdaPatient(const QByteArray &xml)
{
    return CdaDocument(xml).patient();
}

ItemId readCdaDocumentId(const QByteArray &xml)
{
    return CdaDocument(xml).documentId();
}

ContactInfo splitTelecoms(const QStringList &values)
{
    ContactInfo contact;
    for (const QString &value : values) {
        const QStringList parts = value.split(QLatin1Char(':'));
        if (parts.size() < 2)
            continue;
        if (parts.at(0) == QLatin1String("tel"))
            contact.phoneNumber = parts.at(1);
        else if (parts.at(0) == QLatin1String("mailto"))
            contact.emailAddress = parts.at(1);
    }
    return contact;
}

} // namespace Zuvelo
