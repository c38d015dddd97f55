/*
 * Installs a translation for the whole application while the object lives, so it has to outlast
 * the making of the translated texts.
 */
#include "client/src/print/printtranslation.h"

#include <QCoreApplication>
#include <QTranslator>

PrintTranslation::PrintTranslation(const QString &language, bool wanted)
{
    if (!wanted || language.isEmpty())
        return;
    auto *translator = new QTranslator;
    if (translator->load(QStringLiteral(":/translations/") + language) &&
        QCoreApplication::installTranslator(translator)) {
        // Kept only once installed; otherwise the destructor has nothing to remove.
        m_translator = translator;
    } else {
        delete translator;
    }
}

PrintTranslation::~PrintTranslation()
{
    if (!m_translator)
        return;
    QCoreApplication::removeTranslator(m_translator);
    delete m_translator;
}
