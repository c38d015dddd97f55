#pragma once

// Writes a treatment plan as the patient reads it (on screen, printed, PDF or ODT): the plan's
// sections, its variants, the planned visits with their costs and the doctor's signature.

#include "data/records/treatmentplan.h"

#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

class TreatmentDocumentCursor : public QTextCursor
{
public:
    // Empties the document and takes its default formats.
    explicit TreatmentDocumentCursor(QTextDocument *document);

    void addSection(const QString &title, const QString &html);

    QTextBlockFormat blockFormat;
    QTextCharFormat plain;
    QTextCharFormat title;
    QTextCharFormat heading;
    QTextCharFormat variantTitle;

    // The plan's document; `patientName` titles a textual plan, `remark` is the firm's note
    // added to every plan.
    static void render(QTextDocument *document, const Data::TreatmentPlan &plan, const QString &patientName,
                       const QString &remark);
};
