#pragma once

// The one print manager: one per program run, made by the application. A window hands it a print
// type, the data and a mode; it makes the type's printout, chooses between the print dialog, a
// named printer, the preview, a PDF file and the default printer by the user's "print/<FORM>"
// setting, sets the paper from "print/<FORM>size" and lets the printout draw. printToPdf renders
// the PDF bytes without any dialog (a bill attached to an e-mail). A number that is no type prints
// nothing.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QVariant>


class PrintInterface;
class QPrinter;

class Print : public QObject
{
    Q_OBJECT

public:
    enum PrintForm {
        BILL,
        HKBILL,
        DIRECTIVE,
        HKPACK,
        PROOF,
        RECIPE,
        TVL,
        TABLE,
        CAL,
        VISITPRINTOUT,
        CASHORDER,
        TEXTEDIT,
        TEXT,
        CALENDARVISIT,
    };
    Q_ENUM(PrintForm)

    enum PrintMode {
        // The user's setting, else the default printer at once.
        UserMode = 0,
        PrintDialog = 1,
        NamedPrinter = 2,
        Preview = 3,
        PdfFile = 4,
    };

    explicit Print(QObject *parent = nullptr);
    ~Print() override;

    // The application's print manager; null before it is made.
    static Print *instance();

    // The dental chart's print buttons (the treatment card's print dialog) print through the
    // application's manager.
    static void serveChartPrints();

    void print(int form, const QVariant &data, int mode = UserMode, QWidget *widget = nullptr);
    // Empty unless the mode (the user's when 0) is PdfFile and something was rendered.
    QByteArray printToPdf(int form, const QVariant &data, int mode = UserMode, QWidget *widget = nullptr);
    // A tree view as a paged table; data holds TablePrint's options.
    void printTable(QWidget *view, const QVariant &data, int mode = UserMode);
    // The document of a text edit; data holds TextEditPrint's options.
    void printTextEdit(QWidget *edit, const QVariant &data, int mode = UserMode);

    // The printout of the last request, kept for the preview; null when none.
    PrintInterface *printout() const { return m_printout; }
    QByteArray formName() const { return m_formName; }

    // The document name a type's printout gets: the PDF file's name and the preview's title.
    static QString documentName(int form, const QVariant &data);

public slots:
    // The preview's repaint.
    void printPage(QPrinter *printer);

private:
    void store(int form, const QVariant &data, QWidget *widget);
    void createPrintout(int form, const QVariant &data);
    void discardPrintout();
    int userMode() const;
    void run(QPrinter *printer, const QByteArray &pageForm);

    PrintInterface *m_printout = nullptr;
    int m_printForm = -1;
    QByteArray m_formName;
    QVariant m_printData;
    QPointer<QWidget> m_printWidget;
};
