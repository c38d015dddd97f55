/*
 * Runs the window in which a payment contract is drawn up, stored, printed, cancelled or deleted.
 * The constructor loads the contract into the form, and reCalc turns the form into schedule rows.
 * These rows are more than a display: save_clicked parses them back into part payments, and the
 * document prints them. setFormLocked decides what may be edited, and reCalc reads that state from
 * the contract date field to choose between stored parts and a new schedule. Creating a document
 * stores the contract first, uploads the PDF, then saves again with the document's id.
 */
#include "client/src/payors/contractswidget.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/link/socket.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/kit/generatedfiles.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/payors/contractdocument.h"
#include "client/src/payors/contractschedule.h"
#include "client/src/tooth/documentdialog.h"
#include "client/src/link/linktexts.h"
#include "data/records/bill.h"
#include "data/records/image.h"
#include "data/core/money.h"
#include "data/records/rights.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billfigures.h"
#include "ui_contractswidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinter>
#include <QTableView>
#include <QTextDocument>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTemporaryFile>
#include <QUrl>

#include <memory>

namespace {

constexpr int WaitMs = 5000;
// Documents are large, so an upload or download may take up to five minutes, against five seconds
// for an ordinary request.
constexpr int DocumentWaitMs = 300000;
// Tested as one bit of the user's level; the other bits do not matter.
constexpr qint32 ManagerFlag = 0x4;

// Writes the schedule's dates into the table and reads them back when saving, so both directions
// have to share it. The stored "payDate2" value uses it too.
const char *const DateFormat = "dd.MM.yyyy";

// Expects a decimal point whatever the system's language. Empty or unreadable text gives 0, which
// the form treats as "not typed".
double number(const QString &text)
{
    return QLocale::c().toDouble(text.trimmed());
}

// Whole numbers only: "12" gives 12, while "12.5" or an empty text gives 0.
int integer(const QString &text)
{
    return text.trimmed().toInt();
}

// A text missing from the list gives index -1, which leaves the box with nothing selected.
void selectText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool isManager()
{
    return Socket::user().level() & ManagerFlag;
}

bool mayDeleteContract()
{
    return Data::Rights::mayDeleteContract(Data::Rights::writerOf(Socket::user()));
}

// Waits for the server's answer, at most WaitMs. With no socket the caller gets a default
// response, so callers look at the status before using the data.
Data::Response ask(int action, const Data::Contract &contract)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return Data::Response();
    return socket->wait(Data::Request(Data::ContractListType, action, QVariant::fromValue(contract)), WaitMs);
}

// A model that loads lazily reports just the rows fetched so far, and a doctor further down could
// not be found in the box. The loop relies on fetchMore making progress until canFetchMore turns
// false.
void fetchAll(QAbstractItemModel *model)
{
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
}

// The contract's HTML may name only the company's logo: nothing else of the disk or the network
// gets into a patient's document.
class ContractTextDocument : public QTextDocument
{
public:
    explicit ContractTextDocument(const QString &logo) : m_logo(logo)
    {
        // The schedule's date column is 90 pixels wide: in the body's font a date would break over
        // two lines ("09.03.202" and "4") and be read as another date.
        setDefaultStyleSheet(QStringLiteral("td { white-space: nowrap; font-size: 10pt; padding-right: 4px; }"));
    }

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        // The logo may arrive as the plain path written into the HTML or as a file URL, so both
        // forms are compared. The check for an empty logo matters: toLocalFile gives an empty
        // string for a URL that is not a file, and that would equal an empty path.
        if (type == QTextDocument::ImageResource && !m_logo.isEmpty()
            && (name.toString() == m_logo || name.toLocalFile() == m_logo))
            return QTextDocument::loadResource(type, QUrl::fromLocalFile(m_logo));
        // An invalid value tells the document that the resource is not available.
        return QVariant();
    }

private:
    QString m_logo;
};

} // namespace

ContractsWidget::ContractsWidget(const Data::Patient &patient, const Data::Contract &contract, bool fromBill,
                                 QWidget *parent)
    : PersistentDialog(parent), ui(std::make_unique<Ui::ContractsWidget>()), m_patient(patient),
      m_contract(contract), m_fromBill(fromBill)
{
    // Resources compiled into a static library are not registered by themselves; this call makes
    // sure that the icons can be found.
    Q_INIT_RESOURCE(payors);
    ui->setupUi(this);
    // A contract prepared from a bill has no id yet, so it is not stored, although it already
    // carries values to load.
    const bool stored = m_contract.contractId() != 0;
    const Data::User user = Socket::user();

    if (Model *models = Model::instance()) {
        // The boxes show column 1 and use column 0 as their value. The models have to be in place
        // before the current doctor, signer and clinic are chosen below.
        for (ComboBox *box : {ui->contractDoctor, ui->contractSigner}) {
            QAbstractItemModel *users = models->usersComboModel();
            fetchAll(users);
            box->setModel(users);
            box->setModelColumn(1);
            box->setDataColumn(0);
        }
        ui->contractClinic->setModel(models->clinicsComboModel());
        ui->contractClinic->setModelColumn(1);
        ui->contractClinic->setDataColumn(0);
    }
    // A contract made from a bill already names its doctor; a blank new one starts with the
    // patient's own doctor.
    ui->contractDoctor->setCurrentColumnData(stored || m_fromBill ? uint(m_contract.doctorId()) : uint(m_patient.doctorId()));
    // A new contract is signed by the logged-in user unless another signer is chosen.
    ui->contractSigner->setCurrentColumnData(stored ? m_contract.sMapValue(QStringLiteral("signerId")).toUInt()
                                                    : uint(user.id()));
    ui->contractClinic->setCurrentColumnData(stored ? uint(m_contract.clinicId()) : uint(Socket::clinic().id()));

    // The payor starts as the patient, for a contract made from a bill as well.
    // on_contractPayOther_clicked clears the personal code when someone else pays.
    if (!stored) {
        ui->contractSSID->setText(QString::fromLatin1(m_patient.patientCode()));
        ui->contractName->setText(m_patient.fullName(false));
        ui->contractPhone->setText(QString::fromLatin1(m_patient.cell()));
        ui->contractEmail->setText(QString::fromUtf8(m_patient.email()));
        ui->contractAddress->setText(m_patient.address() + QStringLiteral(", ")
                                     + RegionModel::name(m_patient.regionCode()));
        ui->contractText->clear();
    } else {
        ui->contractSSID->setText(QString::fromLatin1(m_contract.payorSSID()));
        ui->contractName->setText(m_contract.payorName());
        ui->contractPhone->setText(QString::fromLatin1(m_contract.payorPhone()));
        ui->contractEmail->setText(m_contract.sMapValue(QStringLiteral("cEmail")));
        ui->contractAddress->setText(m_contract.sMapValue(QStringLiteral("cAddr")));
        ui->contractText->setPlainText(m_contract.sMapValue(QStringLiteral("cText")));
    }
    const Data::SettingLevels firm = Data::FirmLevel;
    ui->discountText->setPlainText(Socket::value("Contract/text1", firm, QString()).toString());
    ui->discountText2->setPlainText(Socket::value("Contract/text2", firm, QString()).toString());
    ui->contractDiscount->setText(m_contract.sMapValue(QStringLiteral("discount")));
    const QString fixedDiscount = Socket::value("Contract/discount", firm, QString()).toString();
    // A discount set for the firm cannot be edited here, but it fills the field only when the
    // contract has none, so a stored contract keeps the discount it was made with.
    if (!fixedDiscount.isEmpty()) {
        ui->contractDiscount->setReadOnly(true);
        if (ui->contractDiscount->text().isEmpty())
            ui->contractDiscount->setText(fixedDiscount);
    }

    // Column 0 holds the part's id and is hidden; it reads "0" for a part not stored yet. Saving
    // and printing address the other columns by number, so their order is fixed.
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QString(), tr("Kuupäev"), tr("Summa"), tr("Arve nr")});
    ui->contractPaymentsView->setModel(m_model);
    ui->contractPaymentsView->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->contractPaymentsView->hideColumn(0);
    // Without the right to link bills the signal stays unconnected and a right click does nothing.
    if (Data::Rights::mayLinkInstalmentBill(Data::Rights::writerOf(Socket::user())))
        connect(ui->contractPaymentsView, &QWidget::customContextMenuRequested, this, &ContractsWidget::viewContextMenu);

    ui->btnCreate->setEnabled(true);
    ui->btnShow->setEnabled(m_contract.documentId() != 0);
    ui->btnCancelContract->setEnabled(m_contract.documentId() != 0);
    // Has to come before the checks for cancellation and rights, because it enables the change
    // button for a stored contract and would undo them.
    setFormLocked(stored);
    ui->canceledLbl->hide();
    // The key's presence marks a cancelled contract, whatever its value.
    if (m_contract.sMap().contains(QStringLiteral("cancel"))) {
        for (QWidget *button : {ui->btnChange, ui->btnCancel, ui->btnDelete, ui->btnCancelContract, ui->btnCreate})
            button->setEnabled(false);
        ui->canceledLbl->show();
    }
    if (!mayDeleteContract()) {
        ui->btnDelete->setEnabled(false);
        ui->btnCancelContract->setEnabled(false);
    }
    const QDate today = Socket::dateTime().date();
    ui->contractDate->setDate(today);
    // Starting from the first of the month keeps addMonths from shortening the day. With today
    // 31.01.2023 and pay day 15 the proposal is 15.02.2023; pay day 30 becomes 28.02.2023.
    const QDate nextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
    ui->contractPayDate2->setDate(ContractSchedule::withDay(nextMonth, integer(ui->contractPayDate->currentText())));

    if (stored || m_fromBill) {
        // An amount such as 1200 becomes "1200" and is looked up in the list. 12345.67 becomes
        // "12345.7" in six digits, finds no entry, and goes into the typed field as "12345.67".
        const QString amount = QString::number(m_contract.amount(), 'g', 6);
        const int total = ui->contractTotal->findText(amount, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ui->contractTotal->setCurrentIndex(total);
        if (total < 0)
            ui->contractTotalAmount->setText(QString::number(m_contract.amount(), 'f', 2));
        // Zero means that the contract has no value of its own, so the box keeps its default
        // choice here and in the similar checks below.
        if (m_contract.period() != 0)
            selectText(ui->contractLength, QString::number(m_contract.period()));
        if (m_contract.firstPay() != 0)
            selectText(ui->contractFirstPayment, QString::number(m_contract.firstPay()));
        // A contract made from a bill shows even a zero first payment, because the schedule takes
        // the typed amount for such a contract as it stands.
        if (m_contract.firstPayAmount() != 0 || !m_contract.sMapValue(QStringLiteral("billId")).isEmpty())
            // Every cent as stored: six digits would turn 12345.67 into 12345.7, shown and saved.
            ui->contractFirstPaymentAmount->setText(Money::shortText(Money::toCents(m_contract.firstPayAmount())));
        if (m_contract.payDate() != 0)
            selectText(ui->contractPayDate, QString::number(m_contract.payDate()));
        if (m_contract.sMapValue(QStringLiteral("payCheck")) == QLatin1String("1")) {
            ui->contractPayCheck->setChecked(true);
            ui->contractPayDate2->setEnabled(true);
        }
        // A missing or unreadable stored date falls back to the server's today.
        const QDate payDate2 = QDate::fromString(m_contract.sMapValue(QStringLiteral("payDate2")), QLatin1String(DateFormat));
        ui->contractPayDate2->setDate(payDate2.isValid() ? payDate2 : today);
        if (!m_contract.payorBank().isEmpty())
            selectText(ui->contractBankName, m_contract.payorBank());
        ui->contractBankNum->setText(QString::fromLatin1(m_contract.payorBankAcc()));
        if (stored)
            ui->contractNumber->setText(QStringLiteral("%1%2").arg(m_contract.bCPref()).arg(m_contract.contractId()));
        if (m_contract.payor() == 1)
            ui->contractPayOther->setChecked(true);
        ui->contractDate->setDate(m_contract.contractDate());
        ui->HKpays->setText(m_contract.sMapValue(QStringLiteral("HK")));
        // Only the presence of "manual" is tested, so "no" still marks the schedule as kept by
        // hand. It has to be set before the reCalc below, which passes it on to the schedule.
        if (m_fromBill)
            m_contract.setSMapValue(QStringLiteral("manual"), QStringLiteral("no"));
        ui->contractEmailNoSend->setChecked(m_contract.sMapValue(QStringLiteral("noEmail")) == QLatin1String("true"));
    }

    // Connected after loading: the schedule is built once from the loaded values below.
    for (QComboBox *box : {ui->contractTotal, ui->contractLength, ui->contractFirstPayment, ui->contractPayDate})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ContractsWidget::reCalc);
    // The casts give the braced list a single element type.
    for (QDateEdit *edit : {static_cast<QDateEdit *>(ui->contractDate), static_cast<QDateEdit *>(ui->contractPayDate2)})
        connect(edit, &QDateEdit::dateChanged, this, &ContractsWidget::reCalc);
    for (QLineEdit *edit : {ui->contractFirstPaymentAmount, ui->contractTotalAmount})
        connect(edit, &QLineEdit::textChanged, this, &ContractsWidget::reCalc);
    connect(ui->contractPayCheck, &QCheckBox::toggled, this, &ContractsWidget::reCalc);
    // A stored contract's date field is locked by now, so this first run keeps the stored parts
    // instead of planning new ones.
    reCalc();
}

ContractsWidget::~ContractsWidget() = default;

// Works in two ways, depending on what the previous call left in m_editableFields. With an empty
// list the whole form follows `locked`. With names in it, just those fields are enabled. The list
// is then rebuilt for the next call: a stored contract with a billed part locks fully on loading,
// and pressing Change opens only the fields gathered then.
void ContractsWidget::setFormLocked(bool locked)
{
    if (m_editableFields.isEmpty()) {
        QList<QWidget *> fields{ui->contractDate,      ui->contractTotal,      ui->contractTotalAmount,
                                ui->contractLength,    ui->contractFirstPayment, ui->contractFirstPaymentAmount,
                                ui->contractPayDate,   ui->contractPayWidget,  ui->contractDoctor,
                                ui->contractSigner,    ui->contractClinic,     ui->contractDiscount,
                                ui->HKpays};
        // The payor box contributes its child widgets at every depth. The cancelled label is
        // skipped below, so it keeps its own state.
        fields += ui->boxPayor->findChildren<QWidget *>();
        for (QWidget *field : qAsConst(fields)) {
            if (field != ui->canceledLbl)
                field->setEnabled(!locked);
        }
        // The fixed first date follows its check box.
        if (!locked)
            ui->contractPayDate2->setEnabled(ui->contractPayCheck->isChecked());
    } else {
        for (const QString &name : qAsConst(m_editableFields)) {
            if (QWidget *field = ui->groupBox->findChild<QWidget *>(name))
                field->setEnabled(true);
        }
    }
    m_editableFields.clear();
    const bool isNew = m_contract.contractId() == 0;
    // A new contract needs no unlocking and can be edited from the start, so its save button is
    // enabled along with the change button.
    ui->btnChange->setEnabled(isNew);
    ui->btnSave->setEnabled(isNew);
    if (isNew)
        return;
    // Once a part has been billed, its terms are fixed: just the pay day and the no-mail choice
    // remain editable, plus the address for a manager. The contract date stays disabled, so reCalc
    // goes on using the stored parts. A contract made from a bill is exempt, because its parts
    // carry that bill from the start.
    if (m_contract.sMapValue(QStringLiteral("billId")).isEmpty()) {
        for (const Data::BillPart &part : m_contract.pList()) {
            if (part.billId() != 0 && m_editableFields.isEmpty()) {
                m_editableFields << QStringLiteral("contractPayDate") << QStringLiteral("contractEmailNoSend");
                if (isManager())
                    m_editableFields << QStringLiteral("contractEmail");
            }
        }
    }
    ui->btnChange->setEnabled(true);
}

void ContractsWidget::reCalc()
{
    // The table is rebuilt from nothing, so a row has no identity beyond the part id in its hidden
    // column.
    m_model->removeRows(0, m_model->rowCount());
    Data::BillPartList stored = m_contract.pList();
    // An enabled contract date means that the form is being edited. Dropping the parts from
    // m_contract too is what makes save_clicked read them from the table again.
    if (!stored.isEmpty() && ui->contractDate->isEnabled()) {
        // An edited contract's schedule is made anew.
        stored.clear();
        m_contract.setPList(stored);
    }
    ContractSchedule::Terms terms;
    terms.listTotal = number(ui->contractTotal->currentText());
    // A typed total wins over the list and also moves the rounding. For 1000.00 with 10 % first
    // and 7 months each part is 128.57. A listed total then puts the spare cent on the first
    // payment, 100.01; a typed one keeps 100.00 and makes the last part 128.58.
    terms.typedTotal = number(ui->contractTotalAmount->text());
    terms.months = integer(ui->contractLength->currentText());
    terms.discount = ui->contractDiscount->text();
    terms.firstPercent = number(ui->contractFirstPayment->currentText());
    terms.typedFirst = number(ui->contractFirstPaymentAmount->text());
    terms.payDay = integer(ui->contractPayDate->currentText());
    terms.fixedFirst = ui->contractPayCheck->isChecked();
    terms.fixedFirstDate = ui->contractPayDate2->date();
    terms.formDate = ui->contractDate->date();
    terms.formLocked = !ui->contractDate->isEnabled();
    terms.storedDate = m_contract.contractDate();
    terms.billLinked = !m_contract.sMapValue(QStringLiteral("billId")).isEmpty();
    terms.manual = m_contract.sMap().contains(QStringLiteral("manual"));
    terms.billNo = m_contract.sMapValue(QStringLiteral("billNo"));
    // The server's date, so that a wrong clock on this computer does not shift the schedule.
    terms.today = Socket::dateTime().date();
    terms.stored = stored;
    // For 1200.00 with 20 % first and 12 months this gives 13 rows: 240.00 and twelve times 80.00.
    // The amounts are parsed back with number() when saving, so Money::text has to stay readable
    // by it.
    for (const ContractSchedule::Row &row : ContractSchedule::compute(terms)) {
        m_model->appendRow({new QStandardItem(QString::number(row.partId)),
                            new QStandardItem(row.date.toString(QLatin1String(DateFormat))),
                            new QStandardItem(Money::text(row.cents)), new QStandardItem(row.billNo)});
    }
    ui->contractPaymentsView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void ContractsWidget::on_btnChange_clicked()
{
    // The buttons are set after this call because setFormLocked resets both: for a stored contract
    // it enables Change and disables Save.
    setFormLocked(false);
    ui->btnSave->setEnabled(true);
    ui->btnChange->setEnabled(false);
}

void ContractsWidget::on_btnCreate_clicked()
{
    // Stores the contract first without closing the window, because the document prints the
    // contract's number and the stored id links the two.
    save_clicked(false);
    Socket *socket = Socket::instance();
    // No document for a contract the server has not stored.
    if (m_contract.contractId() == 0 || !socket)
        return;
    Data::Request templatesRequest(Data::DocumentListType);
    templatesRequest.setParameter(QStringLiteral("type"), QVariant(0));
    const Data::DocumentList templates =
        socket->call(this, templatesRequest, WaitMs).data().value<Data::DocumentList>();

    QTableView view;
    view.setObjectName(QStringLiteral("templates"));
    view.setMinimumSize(200, 150);
    view.setSelectionMode(QAbstractItemView::MultiSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setModel(new DocumentsModel(templates, &view));
    // Column 3 holds the template's text. It is hidden from the user but still read from the model
    // once the choice is made.
    for (int column : {0, 1, 3})
        view.hideColumn(column);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (Questions::askWith(this, QMessageBox::NoIcon, tr("Lepingu koostamine"), tr("Vali dokumendid"), &view,
                           QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    QStringList texts;
    // The templates are joined in the order in which the selection returns them; nothing sorts
    // them here.
    for (const QModelIndex &row : view.selectionModel()->selectedRows())
        texts << view.model()->index(row.row(), 3).data().toString();
    if (texts.isEmpty())
        return;

    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/XXXXXX.pdf"));
    // Opening creates the file and fixes its unique name; before that, fileName() still holds the
    // XXXXXX pattern.
    if (!pdf.open())
        return;
    const Data::SettingLevels firm = Data::FirmLevel;
    ContractDocument::Inputs inputs;
    inputs.contract = m_contract;
    // The document gets the rows as the table shows them, without the hidden id column. compose()
    // relies on this order: date, amount, bill number.
    for (int row = 0; row < m_model->rowCount(); ++row)
        inputs.schedule << QStringList{m_model->item(row, 1)->text(), m_model->item(row, 2)->text(), m_model->item(row, 3)->text()};
    inputs.text1 = Socket::value("Contract/text1", firm, QString()).toString();
    inputs.text2 = Socket::value("Contract/text2", firm, QString()).toString();
    inputs.refNoPatient = Socket::value("Bills/refNoPatient", firm, true).toBool();
    inputs.refNoMinLength = Socket::value("Bills/patRefNoMinLength", firm, 0);
    // A contract that names no signer is signed by its doctor.
    quint32 signer = m_contract.sMapValue(QStringLiteral("signerId")).toUInt();
    if (signer == 0)
        signer = m_contract.doctorId();
    if (Model *models = Model::instance()) {
        inputs.signerName = models->doctorListModel()->user(signer).displayName(false);
        inputs.logo = QString::fromUtf8(Model::company().logo());
    }
    // The contract's own placeholders are filled first; fillTemplate then works on the finished
    // text with the clinic, doctor and patient.
    QString html = ContractDocument::compose(texts, inputs);
    html = DocumentDialog::fillTemplate(html, int(m_contract.clinicId()), int(m_contract.doctorId()),
                                        unsigned(m_contract.patientId()), Data::Appoint());
    {
        // The inner block ends the printer's life before the PDF is read below, so that the file
        // is complete by then.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf.fileName());
        ContractTextDocument document(inputs.logo);
        document.setHtml(html);
        document.print(&printer);
    }
    Data::Image image;
    image.setPatientId(quint32(m_patient.id()));
    image.setTypeId(5);
    image.setShortDesc(QStringLiteral("Leping"));
    image.setCreateDate(Socket::dateTime());
    image.setParam("format", QFileInfo(pdf.fileName()).suffix().toUtf8());
    Data::Request upload(Data::ImageType, Data::AddAction, QVariant::fromValue(image));
    // Read through a second file object by name, since the printer wrote to the path and not
    // through `pdf`.
    QFile printed(pdf.fileName());
    if (printed.open(QIODevice::ReadOnly))
        upload.setParameter(QStringLiteral("image"), QVariant(printed.readAll()));
    printed.close();

    auto *busy = new QLabel(this);
    busy->setText(tr("<center><b>Palun oodake. Salvestan dokumenti serverisse...</b></center>"));
    busy->setStyleSheet(QStringLiteral("border: 1px solid black; background-color: white;"));
    busy->resize(300, 30);
    busy->move(rect().center() - busy->rect().center());
    busy->show();
    const Data::Response answer = socket->wait(upload, DocumentWaitMs);
    const bool uploaded = answer.status() == Data::StatusSuccess;
    if (!uploaded) {
        Notifier::warning(this, QStringLiteral("Zuvelo"), tr("Dokumendi üleslaadimine ebaõnnestus"));
    } else {
        // The server answers with the stored image, and its id becomes the contract's document. It
        // reaches the server's copy of the contract only with the second save below.
        m_contract.setDocumentId(quint32(answer.data().value<Data::Image>().id()));
        ui->btnShow->setEnabled(m_contract.documentId() != 0);
        // Cancelling needs both a document and the right to delete contracts, as when the window
        // was opened.
        ui->btnCancelContract->setEnabled(m_contract.documentId() != 0 && mayDeleteContract());
    }
    pdf.remove();
    on_btnShow_clicked();
    // Stores the new document id with the contract and closes the window if that succeeds. After a
    // failed upload there is no new id to store, and the window stays open.
    if (uploaded)
        save_clicked(true);
    delete busy;
}

void ContractsWidget::on_btnCancel_clicked()
{
    reject();
}

void ContractsWidget::on_btnSave_clicked()
{
    // A contract is finished only with a document. A new one therefore goes through
    // on_btnCreate_clicked, which calls save_clicked directly and so passes by this check.
    if (m_contract.documentId() == 0) {
        Notifier::warning(this, tr("Lepingu salvestamine"), tr("Ühtegi dokumenti ei ole koostatud"));
        return;
    }
    save_clicked(true);
}

// Cancelling keeps the contract on the server: it goes out as an ordinary change carrying the
// "cancel" key, which makes the constructor show the contract as cancelled and disable its
// buttons.
void ContractsWidget::on_btnCancelContract_clicked()
{
    if (m_contract.contractId() == 0)
        return;
    if (Questions::ask(this, tr("Lepingu katkestamine"), tr("Oled kindel, et soovid selle lepingu katkestada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_contract.setSMapValue(QStringLiteral("cancel"), QStringLiteral("true"));
    if (ask(Data::ChangeAction, m_contract).status() == Data::StatusSuccess) {
        emit refreshView();
        accept();
        return;
    }
    Notifier::warning(this, tr("Lepingu katkestamine"), tr("Lepingu salvestamine ebaõnnestus!\nPalun proovige uuesti."));
}

// Unlike cancelling, this removes the contract itself. No is the default answer, so pressing Enter
// by habit deletes nothing.
void ContractsWidget::on_btnDelete_clicked()
{
    if (Questions::ask(this, tr("Lepingu kustutamine"), tr("Oled kindel, et soovid selle lepingu kustutada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes
        || m_contract.contractId() == 0)
        return;
    if (ask(Data::DeleteAction, m_contract).status() == Data::StatusSuccess) {
        emit refreshView();
        accept();
        return;
    }
    Notifier::warning(this, tr("Lepingu salvestamine"), tr("Lepingu salvestamine ebaõnnestus!\nPalun proovige uuesti."));
}

void ContractsWidget::on_btnShow_clicked()
{
    Socket *socket = Socket::instance();
    if (m_contract.documentId() == 0 || !socket)
        return;
    Data::Request request(Data::ImageType);
    request.setParameter(QStringLiteral("id"), uint(m_contract.documentId()));
    // Asks for the document itself, not its preview picture.
    request.setParameter(QStringLiteral("thumbnail"), QVariant(false));
    const QByteArray bytes = socket->wait(request, DocumentWaitMs).data().toByteArray();
    if (bytes.isEmpty())
        return;
    // A patient's contract is private: only its user reads the copy, and it goes when the program ends.
    const QString folder = QDir::tempPath() + QStringLiteral("/zuvelo_client");
    QDir().mkpath(folder);
    // Execute permission on a folder is what lets its owner reach the files inside, so it is
    // needed besides read and write.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The application owns the file because the viewer may open it long after this method has
    // returned; a local QTemporaryFile would delete it on leaving.
    auto *file = new QTemporaryFile(folder + QStringLiteral("/XXXXXX.pdf"), QCoreApplication::instance());
    if (!file->open() || file->write(bytes) <= 0) {
        delete file;
        return;
    }
    // The viewer opens the file by name, so buffered bytes have to be written out first.
    file->flush();
    GeneratedFiles::open(this, file->fileName());
}

void ContractsWidget::on_contractPayOther_clicked()
{
    // The code was filled in from the patient and would be wrong for another payor. save_clicked
    // refuses an empty one, so the user has to enter it. A stored contract keeps what it has.
    if (m_contract.contractId() == 0)
        ui->contractSSID->clear();
}

// Checks the required fields, copies the form into a contract, sends it, and then may offer to
// bill the parts already due. With `close` the window ends after success; without it the form
// locks and shows the stored parts, ready for on_btnCreate_clicked to continue.
void ContractsWidget::save_clicked(bool close)
{
    if (ui->contractSSID->text().isEmpty()) {
        Notifier::warning(this, tr("Lepingu salvestamine"), tr("Isikukood on kohustuslik"));
        return;
    }
    if (ui->contractEmail->text().isEmpty()) {
        Notifier::warning(this, tr("Lepingu salvestamine"), tr("E-mail on kohustuslik"));
        return;
    }
    // The form is written to a copy, so a save that fails leaves m_contract as it was.
    Data::Contract contract = m_contract;
    contract.setContractDate(ui->contractDate->date());
    contract.setPatientId(quint32(m_patient.id()));
    const double typedTotal = number(ui->contractTotalAmount->text());
    contract.setAmount(qAbs(typedTotal) > 1e-12 ? typedTotal : number(ui->contractTotal->currentText()));
    // Period, first-payment percentage and pay day are stored in one byte each, so the values
    // offered in these lists must not exceed 255.
    contract.setPeriod(quint8(integer(ui->contractLength->currentText())));
    contract.setFirstPay(quint8(integer(ui->contractFirstPayment->currentText())));
    contract.setFirstPayAmount(number(ui->contractFirstPaymentAmount->text()));
    contract.setPayDate(quint8(integer(ui->contractPayDate->currentText())));
    contract.setSMapValue(QStringLiteral("payDate2"), ui->contractPayDate2->date().toString(QLatin1String(DateFormat)));
    contract.setSMapValue(QStringLiteral("payCheck"), ui->contractPayCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    contract.setDoctorId(ui->contractDoctor->currentColumnData().toUInt());
    contract.setSMapValue(QStringLiteral("signerId"), QString::number(ui->contractSigner->currentColumnData().toUInt()));
    contract.setClinicId(ui->contractClinic->currentColumnData().toUInt());
    // 0 stands for the patient paying, 1 for someone else; the constructor reads it the same way.
    contract.setPayor(ui->contractPaySelf->isChecked() ? 0 : 1);
    contract.setPayorSSID(ui->contractSSID->text().toLatin1());
    contract.setPayorName(ui->contractName->text());
    contract.setPayorPhone(ui->contractPhone->text().toLatin1());
    contract.setPayorBank(ui->contractBankName->currentText());
    contract.setPayorBankAcc(ui->contractBankNum->text().toLatin1());
    contract.setSMapValue(QStringLiteral("HK"), ui->HKpays->text());
    contract.setSMapValue(QStringLiteral("cEmail"), ui->contractEmail->text());
    contract.setSMapValue(QStringLiteral("cAddr"), ui->contractAddress->text());
    contract.setSMapValue(QStringLiteral("cText"), ui->contractText->toPlainText());
    contract.setSMapValue(QStringLiteral("discount"), ui->contractDiscount->text());
    contract.setSMapValue(QStringLiteral("noEmail"), ui->contractEmailNoSend->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
    if (Socket::value("Contract/prefix", Data::FirmLevel, false).toBool())
        contract.setBCPref(QString::fromLatin1(billNumberPrefix(quint16(contract.clinicId()))));
    // The discount texts belong to the firm, not to this contract: a change made here shows up in
    // other contracts too. Printing reads them from the settings and not from the form.
    if (Socket *socket = Socket::instance()) {
        socket->setValue("Contract/text1", Data::FirmLevel, ui->discountText->toPlainText());
        socket->setValue("Contract/text2", Data::FirmLevel, ui->discountText2->toPlainText());
    }
    // A new contract, or an edited one whose parts reCalc dropped, takes its parts from the table.
    // Otherwise the stored parts go back untouched, because the rows built here carry no part ids,
    // and links to separately issued bills would be lost.
    if (contract.contractId() == 0 || contract.pList().isEmpty()) {
        Data::BillPartList parts;
        const QString billId = contract.sMapValue(QStringLiteral("billId"));
        for (int row = 0; row < m_model->rowCount(); ++row) {
            Data::BillPart part;
            part.setPatientId(quint32(contract.patientId()));
            part.setPayDate(QDate::fromString(m_model->item(row, 1)->text(), QLatin1String(DateFormat)));
            part.setPayAmount(number(m_model->item(row, 2)->text()));
            // In a contract made from a bill every part belongs to that one bill, so each gets its
            // id and number at once.
            if (!billId.isEmpty()) {
                part.setBillId(billId.toUInt());
                Data::StringMap parameters;
                parameters.insert(QStringLiteral("billNo"), contract.sMapValue(QStringLiteral("billNo")));
                part.setParameters(parameters);
            }
            parts << part;
        }
        contract.setPList(parts);
    }
    bool noPartBilled = true;
    for (const Data::BillPart &part : contract.pList())
        noPartBilled = noPartBilled && part.billId() == 0;
    // Decided from the contract being sent, before the server's answer replaces it. Bills are
    // offered only while no part has one and the contract itself was not made from a bill.
    const bool offerBills = contract.sMapValue(QStringLiteral("billId")).isEmpty() && noPartBilled;
    const Data::Response answer = ask(contract.contractId() != 0 ? Data::ChangeAction : Data::AddAction, contract);
    if (answer.status() != Data::StatusSuccess) {
        Notifier::warning(this, tr("Dokumendi salvestamine"), tr("Dokumendi salvestamine ebaõnnestus!\nPalun proovige uuesti."));
        return;
    }
    const Data::Contract storedContract = answer.data().value<Data::Contract>();
    // The server's version carries the ids of the contract and its parts, which billing and
    // linking need. If the answer holds no contract, the copy just sent is kept.
    m_contract = storedContract.contractId() != 0 ? storedContract : contract;
    emit refreshView();
    if (offerBills) {
        // With today 31.03.2023 the limit is 28.02.2023: a contract of 27.02.2023 asks about
        // earlier months too, one of 28.02.2023 just about the first payment.
        const QDate today = Socket::dateTime().date();
        // QDate::addMonths keeps the day and clamps it to the shorter month's last.
        const bool earlierMonths = m_contract.contractDate() < today.addMonths(-1);
        const Data::BillPart first = m_contract.pList().value(0);
        // Without a first payment there is nothing to bill yet, so no question is asked.
        if (first.payAmount() != 0.0) {
            const QString question = earlierMonths
                                         ? tr("Kas soovite esimese sissemaksu ja varasemate kuude osamaksete kohta koostada ka arve?")
                                         : tr("Kas soovite esimese sissemaksu kohta koostada ka arve?");
            // The bills are made only after a Yes. billDueParts gives false when the service code
            // is missing; the window then stays open, with the contract already stored.
            if (Questions::ask(this, tr("Dokumendi salvestamine"), question, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes)
                    == QMessageBox::Yes
                && !billDueParts(earlierMonths, today))
                return;
        }
    }
    if (close) {
        accept();
    } else {
        // Locking comes first: reCalc keeps the stored parts only while the contract date is
        // disabled, and would otherwise drop them and plan a new schedule.
        setFormLocked(true);
        reCalc();
    }
}

void ContractsWidget::viewContextMenu(const QPoint &point)
{
    const QModelIndex index = ui->contractPaymentsView->indexAt(point);
    // A part without an id is not on the server yet and cannot be linked, so it gets no menu.
    if (!index.isValid() || m_model->index(index.row(), 0).data().toInt() == 0)
        return;
    QMenu menu(this);
    QAction *link = menu.addAction(QIcon(QStringLiteral(":/images/images/money_32x32.png")), tr("Seo arvega"));
    link->setData(0);
    QActionGroup group(&menu);
    group.addAction(link);
    // An item view reports the click in its viewport's coordinates, hence the mapping through the
    // viewport. The result is null when the menu is dismissed.
    QAction *chosen = menu.exec(ui->contractPaymentsView->viewport()->mapToGlobal(point));
    if (chosen && chosen->data().toInt() == 0)
        linkWithBill(index.row());
}

// Offers the patient's bills dated from the contract date on, and ties the chosen one to a single
// part. The window closes after the link is sent, because its table still shows the old state.
void ContractsWidget::linkWithBill(int row)
{
    const quint32 partId = m_model->index(row, 0).data().toUInt();
    Socket *socket = Socket::instance();
    if (partId == 0 || !socket)
        return;
    const QString date = m_model->index(row, 1).data().toString();
    const QString amount = m_model->index(row, 2).data().toString();
    Data::Request request(Data::BillListType);
    request.setParameter(QStringLiteral("id"), uint(m_patient.id()));
    request.setParameter(QStringLiteral("payor"), QVariant(1));
    request.setParameter(QStringLiteral("noRows"), QVariant(true));
    request.setParameter(QStringLiteral("dateFrom"), QVariant(m_contract.contractDate()));
    const Data::BillList bills = socket->wait(request, 30000).data().value<Data::BillList>();

    auto table = std::make_unique<QTableWidget>(bills.size(), 7);
    table->setObjectName(QStringLiteral("bills"));
    table->setHorizontalHeaderLabels({QString(), tr("Arve nr"), tr("Alustatud"), tr("Lõpetatud"), tr("Summa"),
                                      tr("Makstud"), tr("Võlg")});
    table->verticalHeader()->hide();
    table->hideColumn(0);
    table->setMinimumSize(370, 120);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int i = 0; i < bills.size(); ++i) {
        const Data::Bill &bill = bills.at(i);
        const double total = bill.billPatientPaid();
        // A bill without a "paid" value counts as unpaid. With a total of 100.00 and 40.00 paid,
        // the last column shows 60.00.
        const double paid = QLocale::c().toDouble(bill.parameter(QStringLiteral("paid")));
        // The bill id travels as the item's type.
        table->setItem(i, 0, new QTableWidgetItem(int(bill.billId())));
        const QStringList cells{QString::fromUtf8(Data::billPrefixedNumber(bill)),
                                bill.billStarted().toString(QLatin1String(DateFormat)),
                                bill.billClosed().toString(QLatin1String(DateFormat)),
                                QString::number(total, 'f', 2), QString::number(paid, 'f', 2),
                                QString::number(total - paid, 'f', 2)};
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(i, c + 1, new QTableWidgetItem(cells.at(c)));
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // Save without a selected bill counts as a cancel.
    if (Questions::askWith(this, QMessageBox::Information, tr("Osamakse sidumine"),
                           tr("Tasumise kuupäev %1, summa %2").arg(date, amount), table.get(),
                           QMessageBox::Save | QMessageBox::Cancel)
            != QMessageBox::Save
        || table->selectedItems().isEmpty())
        return;
    // Column 0 is hidden but still holds an item for each bill, so the id can be read from the
    // selected row.
    const QTableWidgetItem *idItem = table->item(table->currentRow(), 0);
    const quint32 billId = idItem ? quint32(idItem->type()) : 0;
    if (billId == 0)
        return;
    // Only the changed part is sent, and it is a copy: m_contract itself keeps the old bill id.
    Data::BillPartList linked;
    for (Data::BillPart part : m_contract.pList()) {
        if (part.partId() == partId) {
            part.setBillId(billId);
            linked << part;
        }
    }
    if (!linked.isEmpty()) {
        Data::Response message(Data::BillPartListType, QVariant::fromValue(linked));
        // Sent without waiting for an answer, so success means only that the socket took the
        // message. On failure the window stays open for another try.
        if (!socket->write(message.toVariant())) {
            Notifier::warning(this, tr("Osamakse sidumine"),
                              LinkTexts::linkDown());
            return;
        }
    }
    accept();
}
