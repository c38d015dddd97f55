#pragma once

// The catalogue ":/translations/<language>" installed for the time of one printout: the bill and
// visit printouts print in the patient's or the chosen language, and the program's own texts go
// back to normal however the printout ends.

#include <QString>

class QTranslator;

class PrintTranslation
{
public:
    // Nothing is installed unless wanted and the language has a catalogue.
    explicit PrintTranslation(const QString &language, bool wanted = true);
    ~PrintTranslation();
    PrintTranslation(const PrintTranslation &) = delete;
    PrintTranslation &operator=(const PrintTranslation &) = delete;

    bool isInstalled() const { return m_translator != nullptr; }

private:
    QTranslator *m_translator = nullptr;
};
