#pragma once

// The treatment card ("Ravikaart") on A4 pages from the map the tooth print dialog and the
// treatment card fill: the patient's and clinic's lines, the anamnesis, the charts, the
// orthodontic part, the treatment entries framed by visit and author, and the pictures. Every
// page is laid out on the page scene and carries a footer with its number, the day and the
// patient's line. The texts go through this class's catalogue, installed for the run in the
// map's "language".

#include "client/src/print/printinterface.h"

#include <QVariantMap>

class QTranslator;

class VisitPrintOut : public PrintInterface
{
    Q_OBJECT

public:
    VisitPrintOut();
    ~VisitPrintOut() override;

    void printData(QPrinter *printer, const QVariant &data) override;
    int finishPage(QPrinter *printer, QGraphicsScene *scene, bool newPage, bool footer);

    // A record's text as a document: an editor's whole HTML document stays rich text, any other
    // text (a comment typed with angle brackets too) prints as it was typed.
    static void setRecordText(class QTextDocument *document, const QString &text);

    int m_pageNumber = 0;
    QFont m_headingFont;
    QString m_patientLabel;

private:
    void printCharts(const QVariantMap &map);
    void printOrtoAnamnesis(const QVariantMap &anamnesis);
    void printEntries(const QVariantMap &map);
    void printImages(const QVariantMap &map);
    // A picture scaled to the text width at the current line; its height.
    int placeScaled(const QPixmap &picture);
    // A rich-text block at (x, y) of the given width; its height.
    int placeTextBlock(const QString &text, int x, int width, const QFont &font);
    void greyRule();
    void textBlock(const QString &text, const QString &title, int &frameTop);
    void frameSides(int top, int bottom);

    QFont m_sectionFont;
    QFont m_baseFont;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_chartPlaced = false;
    bool m_somethingPrinted = false;
};
