#pragma once

// The Fund's reply document that an answer carries as "content" (UTF-8 XML): the answer node
// is the first element "keha", else the first "response".

#include "data/stream/response.h"

#include <QDomDocument>
#include <QDomElement>

class FundAnswer
{
public:
    explicit FundAnswer(const Data::Response &resp);

    // The document parsed and an answer node found.
    bool isValid() const { return !m_node.isNull(); }
    QDomElement node() const { return m_node; }
    // The trimmed text at a path below the answer node; empty when missing.
    QString text(const QString &path) const;

private:
    QDomDocument m_document;
    QDomElement m_node;
};
