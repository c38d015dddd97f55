/*
 * Polls the registered sources for unsaved work and, when one names a place, lets the answer to a
 * question decide whether the card closes.
 */
#include "client/src/tooth/cardcloseguard.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

std::function<bool(const QString &)> &closeQuestionRun()
{
    static std::function<bool(const QString &)> run;
    return run;
}

} // namespace

void CardCloseGuard::setQuestionRun(const std::function<bool(const QString &)> &run)
{
    closeQuestionRun() = run;
}

void CardCloseGuard::addSource(const Source &source)
{
    // Calling an empty std::function in unsavedPlace() would throw, so it is kept out here.
    if (source)
        m_sources.push_back(source);
}

QString CardCloseGuard::unsavedPlace() const
{
    for (const Source &source : m_sources) {
        const QString place = source();
        if (!place.isEmpty())
            return place;
    }
    return QString();
}

bool CardCloseGuard::mayClose() const
{
    const QString place = unsavedPlace();
    if (place.isEmpty())
        return true;
    if (closeQuestionRun())
        return closeQuestionRun()(place);
    QMessageBox box(QMessageBox::Question, tr("Kas soovite ravikaardi sulgeda?"),
                    tr("Olete muutnud andmeid %1, kuid pole neid salvestanud!").arg(place));
    QPushButton *close = box.addButton(tr("Sulgen kaardi ja kaotan muudatused"), QMessageBox::ActionRole);
    box.addButton(tr("Katkestan"), QMessageBox::ActionRole);
    box.exec();
    // With custom buttons the value of exec() does not identify the choice, so the clicked button
    // is compared; anything but the first keeps the card open.
    return box.clickedButton() == close;
}
