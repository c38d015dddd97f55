/*
 * Answers lookups from a hash that add fills, ignoring disambiguation and plural number.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QString>
#include <QTranslator>

// Translations held in memory, keyed by context and source text.
class MemoryTranslator : public QTranslator
{
public:
    void add(const char *context, const char *source, const QString &translation)
    {
        // Adding the same pair again replaces its earlier translation.
        m_texts.insert(qMakePair(QByteArray(context), QByteArray(source)), translation);
    }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // An unknown pair gives a null string, which Qt takes as untranslated.
        return m_texts.value(qMakePair(QByteArray(context), QByteArray(sourceText)));
    }

    bool isEmpty() const override { return m_texts.isEmpty(); }

private:
    QHash<QPair<QByteArray, QByteArray>, QString> m_texts;
};
