/*
 * Parses the reply once and keeps the node from which later text lookups start; with empty
 * content, broken XML or neither element the node stays null.
 */
#include "client/src/ehealth/fundanswer.h"

#include "data/core/xmlpath.h"

#include <QDomNodeList>

FundAnswer::FundAnswer(const Data::Response &resp)
{
    const QByteArray content = resp.parameter(QStringLiteral("content")).toByteArray();
    if (content.isEmpty() || !m_document.setContent(content))
        return;
    // The order decides: "keha" wins even if a "response" stands earlier.
    for (const QString &name : {QStringLiteral("keha"), QStringLiteral("response")}) {
        const QDomNodeList found = m_document.elementsByTagName(name);
        if (!found.isEmpty()) {
            m_node = found.at(0).toElement();
            return;
        }
    }
}

QString FundAnswer::text(const QString &path) const
{
    return Data::xmlPathText(m_node, path);
}
