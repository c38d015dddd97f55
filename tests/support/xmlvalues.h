#pragma once

// The texts of the nodes an XPath expression selects in a file as libxml2 reads it (no network,
// no entities): what a test reads of the XML files the program writes. Include only where
// libxml2 is linked.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xpath.h>

// "not XML" when the file does not read.
inline QStringList xmlValues(const QByteArray &file, const QString &path)
{
    xmlDocPtr document = xmlReadMemory(file.constData(), int(file.size()), "file.xml", nullptr, XML_PARSE_NONET);
    if (!document)
        return {QStringLiteral("not XML")};
    xmlXPathContextPtr context = xmlXPathNewContext(document);
    const QByteArray expression = path.toUtf8();
    xmlXPathObjectPtr found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(expression.constData()), context);
    QStringList values;
    for (int i = 0; found && found->nodesetval && i < found->nodesetval->nodeNr; ++i) {
        xmlChar *text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
        values << QString::fromUtf8(reinterpret_cast<const char *>(text));
        xmlFree(text);
    }
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    xmlFreeDoc(document);
    return values;
}
