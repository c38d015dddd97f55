#pragma once

// Short paths into the XML answers of the national services ("koostaja/dr_nimi"): each step
// is the first child element of that name.

#include <QDomElement>
#include <QDomNode>
#include <QString>
#include <QVariantMap>

namespace Data {

// The trimmed text of the element at the path; when the parent of the last step has several
// elements of the last name, their trimmed texts joined with ","; empty when a step is missing.
QString xmlPathText(const QDomNode &node, const QString &path);
// The element at the path, or a null element when a step is missing.
QDomElement xmlPathElement(const QDomNode &node, const QString &path);
// The child elements of the node by tag name: a child holding only text gives its trimmed text,
// a child holding elements gives its map. A name met several times keeps every entry
// (QMultiMap order: the last one read comes first in values()).
QVariantMap xmlElementToMap(const QDomNode &node);

} // namespace Data
