#pragma once

// The treatment card's one answer to "may it close?". Every part of the card that can hold work
// the doctor has not saved yet reports here, and every way of closing the card (Ctrl+W, Esc, the
// window's X, a close by the program) asks the guard once: with nothing unsaved the card closes
// without a word, otherwise the doctor chooses between losing the work and keeping the card.

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

class CardCloseGuard
{
    Q_DECLARE_TR_FUNCTIONS(CardCloseGuard)

public:
    // A part of the card: the place its unsaved work is named by in the question ("ravikandel"),
    // or an empty text while it holds none.
    using Source = std::function<QString()>;

    // Sources are asked in the order they were added; the first with unsaved work names the place.
    void addSource(const Source &source);
    QString unsavedPlace() const;
    // True when the card may close: nothing unsaved, or the doctor chose to lose it.
    bool mayClose() const;

    // Tests answer the question (true: close and lose the changes).
    static void setQuestionRun(const std::function<bool(const QString &place)> &run);

private:
    std::vector<Source> m_sources;
};
