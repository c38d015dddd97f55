/*
 * Turns a phrase into a case-insensitive pattern and collects the descendants of the added roots
 * whose caption matches it. Roots accumulate over calls to addWidgets(), while each search()
 * replaces the phrase, the pattern and the results. The roots and results are plain pointers that
 * this class does not own, so the widgets must outlive their use here.
 */
#include "client/src/kit/widgetssearch.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

WidgetsSearch::WidgetsSearch(QObject *parent) : QObject(parent) {}

void WidgetsSearch::addWidgets(const QList<QWidget *> &roots)
{
    m_roots += roots;
}

// The casts are tried in turn, and a widget of another kind gives an empty string, which
// searchUnder() takes as no caption and looks inside instead.
QString WidgetsSearch::widgetText(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *check = qobject_cast<const QCheckBox *>(widget))
        return check->text();
    if (auto *radio = qobject_cast<const QRadioButton *>(widget))
        return radio->text();
    if (auto *group = qobject_cast<const QGroupBox *>(widget))
        return group->title();
    return QString();
}

void WidgetsSearch::search(const QString &phrase)
{
    // Letters of every script stay (an Estonian caption is searched with its õ, ä, ö, ü);
    // everything else but digits and blanks goes, so the words can be joined into a pattern.
    QString cleaned = phrase;
    // Runs of blanks shrink to one before the other characters go: "Anna  Tamm!" becomes "Anna
    // Tamm" and then the pattern "Anna.*Tamm".
    cleaned.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    cleaned.remove(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N} ]"),
                                      QRegularExpression::UseUnicodePropertiesOption));
    // An empty pattern would match every caption. The lone bracket is deliberately invalid, so a
    // phrase without letters or digits stops at the isValid() check with no results.
    const QString pattern = cleaned.trimmed().isEmpty() ? QStringLiteral("[")
                                                        : cleaned.replace(QLatin1Char(' '), QStringLiteral(".*"));
    m_phrase = phrase;
    m_pattern = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    m_found.clear();
    if (!m_pattern.isValid())
        return;
    for (QWidget *root : qAsConst(m_roots))
        searchUnder(root);
}

// Tests the children, not the widget passed in, so a root's own caption is not searched. A match
// ends the descent on that branch: a group box found by its title hides matches inside it.
void WidgetsSearch::searchUnder(QWidget *widget)
{
    const QList<QWidget *> children = widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        const QString text = widgetText(child);
        if (!text.isEmpty() && m_pattern.match(text).hasMatch())
            m_found.append(child);
        else
            searchUnder(child);
    }
}
