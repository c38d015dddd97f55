/*
 * Turns a form number and its data into a printout object, prepares a printer and lets the one
 * draw on the other. print and printToPdf both go through store, which keeps the form, data,
 * widget and form name in members and creates the matching printout. print then picks the printer
 * by mode, from the caller or the user's settings, and printToPdf writes to a temporary file and
 * returns its bytes. The preview draws later through printPage from the same members, so they
 * describe one job at a time and a new store replaces the last.
 */
#include "client/src/print/print.h"

#include "client/src/chart/chartsession.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/wiring.h"
#include "client/src/link/socket.h"
#include "client/src/print/billprintout.h"
#include "client/src/print/calendarprintout.h"
#include "client/src/print/cashorderprint.h"
#include "client/src/print/directiveprint.h"
#include "client/src/print/hkbillprintout.h"
#include "client/src/print/hkpackprint.h"
#include "data/records/healthfund.h"
#include "client/src/print/proofprint.h"
#include "client/src/print/recipeprint.h"
#include "client/src/print/tableprint.h"
#include "client/src/print/textprints.h"
#include "client/src/print/tvlprint.h"
#include "client/src/print/visitprintout.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"

#include <QHash>
#include <QMetaEnum>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryFile>

#include <memory>

namespace {

// The one print service the application makes; without it nothing of the areas prints.
Wiring::StaticHook<QPointer<Print>> s_instance("Print", "instance", Wiring::Instance);

// A4 portrait is only the starting point: print may turn the page, and setupPage and the printouts
// get the printer afterwards.
std::unique_ptr<QPrinter> newPrinter()
{
    // Every printout lays its page out at the screen's resolution.
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    return printer;
}

const QString PrintTitle = QStringLiteral("Dokumendi printimine");

} // namespace

Print::Print(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Print"));
    *s_instance = this;
}

Print::~Print()
{
    delete m_printout;
}

Print *Print::instance()
{
    return *s_instance;
}

// The instance is looked up at each call rather than captured. The hook holds a QPointer, which
// turns null when the Print object is destroyed, so a later request from the chart does nothing.
void Print::serveChartPrints()
{
    ChartSession::instance().print = [](int type, const QVariant &data, int mode) {
        if (Print *print = Print::instance())
            print->print(type, data, mode);
    };
}

// The variant must hold the type that belongs to the form: a bill for BILL, a list for HKBILL, a
// package for HKPACK. A list is named after its first bill, and an empty one keeps just the
// prefix, since first() must not be called on it. An unknown form gives an empty name.
QString Print::documentName(int form, const QVariant &data)
{
    switch (form) {
    case BILL: {
        const Data::Bill bill = data.value<Data::Bill>();
        return QStringLiteral("arve_") + QString::fromUtf8(Data::billPrefixedNumber(bill));
    }
    case HKBILL: {
        const Data::BillList bills = data.value<Data::BillList>();
        if (bills.isEmpty())
            return QStringLiteral("HKarve_");
        return QStringLiteral("HKarve_") + QString::fromUtf8(Data::billPrefixedNumber(bills.first()));
    }
    case HKPACK:
        return QStringLiteral("koondarve_") + QString::fromUtf8(data.value<Data::HKPackage>().code());
    case DIRECTIVE:
        return QStringLiteral("saatekiri");
    case PROOF:
        return QStringLiteral("toend");
    case RECIPE:
        return QStringLiteral("retsept");
    case TVL:
        return QStringLiteral("tvl");
    case TABLE:
        return QStringLiteral("tabel");
    case CAL:
        return QStringLiteral("paevaplaan_") + Socket::dateTime().date().toString(QStringLiteral("dd_MM_yy"));
    case VISITPRINTOUT:
        return QStringLiteral("visiit");
    case CASHORDER:
        return QStringLiteral("kassa");
    case TEXTEDIT:
        return QStringLiteral("tekst");
    case TEXT:
    case CALENDARVISIT:
        return QStringLiteral("dokument");
    default:
        return QString();
    }
}

// The previous printout is deleted first, so at most one exists and m_printout owns it. For an
// unknown form it stays null, which the callers test before going on.
void Print::createPrintout(int form, const QVariant &data)
{
    discardPrintout();
    switch (form) {
    case PROOF:
        m_printout = new ProofPrint;
        break;
    case RECIPE:
        m_printout = new RecipePrint;
        break;
    case TVL:
        m_printout = new TVLPrint;
        break;
    case TABLE:
        m_printout = new TablePrint;
        break;
    case CASHORDER:
        m_printout = new CashOrderPrint;
        break;
    case VISITPRINTOUT:
        m_printout = new VisitPrintOut;
        break;
    case CAL:
        m_printout = new CalendarPrintOut;
        break;
    case BILL:
        m_printout = new BILLPRINTOUT;
        break;
    case HKBILL:
        m_printout = new HKBILLPRINTOUT;
        break;
    case HKPACK:
        m_printout = new HKPackPrint;
        break;
    case DIRECTIVE:
        m_printout = new DirectivePrint;
        break;
    case TEXTEDIT:
        m_printout = new TextEditPrint;
        // A text edit takes the visit printout's name, and with it that form's print settings and
        // page setup.
        m_formName = "VISITPRINTOUT";
        break;
    case TEXT:
    case CALENDARVISIT:
        m_printout = new TextPrint;
        break;
    default:
        break;
    }
    if (m_printout)
        m_printout->setDocumentName(documentName(form, data));
}

// The pointer is cleared as well, because printPage tests it and the destructor deletes it again;
// deleting null does nothing.
void Print::discardPrintout()
{
    delete m_printout;
    m_printout = nullptr;
}

// The form name has to be set before createPrintout, which overwrites it for TEXTEDIT. The name is
// the enumerator's own text, so renaming an enumerator would lose the settings saved under it.
void Print::store(int form, const QVariant &data, QWidget *widget)
{
    m_printForm = form;
    m_printData = data;
    m_printWidget = widget;
    m_formName = QMetaEnum::fromType<PrintForm>().valueToKey(form);
    createPrintout(form, data);
}

int Print::userMode() const
{
    return Socket::value("print/" + m_formName, Data::UserLevel, 0).toInt();
}

// Expects a printout to exist; both callers return early without one. pageForm is separate from
// m_formName so that printToPdf can ask for plain A4.
void Print::run(QPrinter *printer, const QByteArray &pageForm)
{
    m_printout->setupPage(printer, pageForm);
    if (m_printWidget)
        m_printout->printWidget(printer, m_printData, m_printWidget);
    else
        m_printout->printData(printer, m_printData);
}

// A mode of zero or less means the user's own choice for this form, and 0 again when nothing is
// saved, which leads to the default branch. The printout is created before the mode is looked up
// because the setting's key needs m_formName.
void Print::print(int form, const QVariant &data, int mode, QWidget *widget)
{
    std::unique_ptr<QPrinter> printer = newPrinter();
    if (data.canConvert<QVariantMap>() && data.toMap().value(QStringLiteral("orientation")).toInt() == 1)
        printer->setPageOrientation(QPageLayout::Landscape);
    store(form, data, widget);
    if (!m_printout)
        return;
    if (mode <= 0)
        mode = userMode();

    // The PDF choice proposes the document's name for its file.
    printer->setDocName(m_printout->documentName());
    switch (mode) {
    // The printer's name is saved beside the mode, for BILL under "print/BILLcustom". With no name
    // saved, or a printer that is missing, the user gets the print dialog instead; a cancel ends
    // the job.
    case NamedPrinter: {
        const QString name = Socket::value("print/" + m_formName + "custom", Data::UserLevel, QString()).toString();
        const ModalDialogs::PrinterUse use =
            name.isEmpty() ? ModalDialogs::PrinterUse::Missing : ModalDialogs::usePrinter(printer.get(), name);
        if (use == ModalDialogs::PrinterUse::Ready)
            break;
        if (use == ModalDialogs::PrinterUse::Cancelled) {
            discardPrintout();
            return;
        }
        Q_FALLTHROUGH();
    }
    case PrintDialog:
        if (!ModalDialogs::printDialog(printer.get(), nullptr)) {
            discardPrintout();
            return;
        }
        break;
    // The printout is kept on return, because the callback draws with it through printPage.
    case Preview:
        // The PDF choice is always among the printers, so there is always one to preview for.
        ModalDialogs::preview(printer.get(), m_printout->documentName(),
                              [this](QPrinter *previewPrinter) { printPage(previewPrinter); });
        return;
    case PdfFile:
        if (!ModalDialogs::usePdfFile(printer.get()))
            return;
        break;
    default:
        // The breaks in here leave only the inner switch, so Ready goes on to the break below and
        // then to run.
        switch (ModalDialogs::usePrinter(printer.get(), QString())) {
        case ModalDialogs::PrinterUse::Ready:
            break;
        case ModalDialogs::PrinterUse::Cancelled:
            discardPrintout();
            return;
        case ModalDialogs::PrinterUse::Missing:
            Notifier::warning(nullptr, PrintTitle, QStringLiteral("Ei leitud ühtegi printerit."));
            discardPrintout();
            return;
        }
        break;
    }
    run(printer.get(), m_formName);
}

// Gives the document's bytes, or an empty array when the form is unknown, the mode does not come
// out as PdfFile or the temporary file cannot be opened. No dialog is shown on this way.
QByteArray Print::printToPdf(int form, const QVariant &data, int mode, QWidget *widget)
{
    std::unique_ptr<QPrinter> printer = newPrinter();
    store(form, data, widget);
    if (!m_printout)
        return QByteArray();
    if (mode == UserMode)
        mode = userMode();
    if (mode != PdfFile)
        return QByteArray();
    printer->setOutputFormat(QPrinter::PdfFormat);
    QTemporaryFile file;
    if (!file.open())
        return QByteArray();
    // Opening was needed only to create the file and get its name. It is closed so that the
    // printer can write to it, and the object stays in scope because its destructor removes the
    // file.
    file.close();
    printer->setOutputFileName(file.fileName());
    // No user's paper here: "A4" names no form, so the paper is A4.
    run(printer.get(), "A4");
    // The printer is released before reading, so that it no longer holds the file, and the file is
    // opened again to read from its start.
    printer.reset();
    if (!file.open())
        return QByteArray();
    return file.readAll();
}

void Print::printTable(QWidget *view, const QVariant &data, int mode)
{
    print(TABLE, data, mode, view);
}

void Print::printTextEdit(QWidget *edit, const QVariant &data, int mode)
{
    print(TEXTEDIT, data, mode, edit);
}

// Draws the stored job on the printer the preview hands over. Unlike run it uses the widget only
// for TABLE and TEXTEDIT; other forms draw from their data even when a widget was passed.
void Print::printPage(QPrinter *printer)
{
    if (!m_printout)
        return;
    m_printout->setupPage(printer, m_formName);
    if (m_printWidget && (m_printForm == TABLE || m_printForm == TEXTEDIT))
        m_printout->printWidget(printer, m_printData, m_printWidget);
    else
        m_printout->printData(printer, m_printData);
}
