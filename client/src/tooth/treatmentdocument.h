#pragma once

// The treatment document of the card: the clinic's treatment templates (109 "type" 3) offered
// in a chooser, the chosen one filled in the visit document editor.

#include "data/stream/response.h"

#include <QObject>
#include <functional>

class QMessageBox;
class DocumentDialog;

class TreatmentDocumentChooser : public QObject
{
    Q_OBJECT

public:
    // `patientId` is the card's patient; `saved` runs after a document was filed.
    TreatmentDocumentChooser(unsigned patientId, QWidget *card, std::function<void()> saved);

    // Asks the server for the treatment templates; the chooser opens with the answer.
    void start();

    // Tests answer the chooser (its result; the table is a child of the box) and the editor.
    static void setChooserRun(const std::function<int(QMessageBox *)> &run);
    static void setEditorRun(const std::function<int(DocumentDialog *)> &run);

public slots:
    void documentsReceived(Data::Response response);

private:
    unsigned m_patientId;
    QWidget *m_card;
    std::function<void()> m_saved;
};
