/*
 * Looks up elements by a slash-separated path: both path functions let xmlPathParent descend to
 * the parent of the last step and search there for the last name. xmlElementToMap instead recurses
 * through the whole subtree.
 */
#include "data/core/xmlpath.h"

#include <QStringList>
#include <QVector>

namespace Data {

namespace {

// The node reached by the first child element of each step but the last, and that last name.
QDomNode xmlPathParent(const QDomNode &node, const QString &path, QString &lastName)
{
    // "a/b/c" descends through a and b and leaves "c" as the last name; without a slash the node
    // itself is the parent. An empty path still gives one empty step, so last() is valid.
    const QVector<QStringRef> steps = path.splitRef(QLatin1Char('/'));
    QDomNode current = node;
    for (int i = 0; i + 1 < steps.size() && !current.isNull(); ++i)
        current = current.firstChildElement(steps.at(i).toString());
    lastName = steps.last().toString();
    return current;
}

} // namespace

QString xmlPathText(const QDomNode &node, const QString &path)
{
    QString lastName;
    const QDomNode parent = xmlPathParent(node, path, lastName);
    if (parent.isNull())
        return QString();
    QStringList texts;
    for (QDomElement e = parent.firstChildElement(lastName); !e.isNull(); e = e.nextSiblingElement(lastName))
        texts.append(e.text().trimmed());
    return texts.join(QLatin1Char(','));
}

QDomElement xmlPathElement(const QDomNode &node, const QString &path)
{
    QString lastName;
    const QDomNode parent = xmlPathParent(node, path, lastName);
    if (parent.isNull())
        return QDomElement();
    return parent.firstChildElement(lastName);
}

QVariantMap xmlElementToMap(const QDomNode &node)
{
    QVariantMap map;
    for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QVariant value = child.firstChildElement().isNull() ? QVariant(child.text().trimmed())
                                                                  : QVariant(xmlElementToMap(child));
        // A plain insert would replace the earlier entry of a repeated tag. An empty element is
        // kept too, with an empty text.
        map.insertMulti(child.tagName(), value);
    }
    return map;
}

} // namespace Data
