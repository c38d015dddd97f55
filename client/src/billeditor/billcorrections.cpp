// The corrections menu of a stored bill: the doctor, assistant and technician, dates, discount
// reason, the Fund's part, the contract, the issuing clinic, the patient's address, the patient,
// the payer, the comment, a reference number and a new number; each is pushed to the server and
// counts as done only when a re-read of the bill shows it. Also the Fund status checks and the
// sales bill of a Fund bill.

#include "client/src/billeditor/billdialog.h"
#include "client/src/billeditor/billsettings.h"

#include "client/src/bills/accessrights.h"
#include "client/src/bills/billchanges.h"
#include "client/src/bills/billhooks.h"
#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/companymodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/searchpatientedit.h"
#include "data/records/user.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"

#include <QCursor>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlQuery>

namespace {

// The entry's box: Ok and Cancel, the entry's widget over the box's own text. The box owns the
// widget: the caller keeps the box until it has read the widget.
bool runBox(QMessageBox &box, const QString &title, const QString &text, QWidget *content)
{
    box.setObjectName(QStringLiteral("correctionBox"));
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    if (content) {
        // QMessageBox lays itself out on a grid. Adding the widget to that grid makes the box its
        // parent, so the widget goes when the box does. Cell 0,0 over two columns is the top of
        // the box.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addWidget(content, 0, 0, 1, 2);
    }
    return box.exec() == QMessageBox::Ok;
}

// Finds the first row whose first column equals the value, comparing both as text, so an id kept
// as a number in the model still meets one read from a bill parameter: 12 and "12" match. No model
// and no match both give -1, which a choice list takes as nothing chosen.
int matchRow(QAbstractItemModel *model, const QVariant &value)
{
    if (!model)
        return -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::EditRole).toString() == value.toString())
            return row;
    }
    return -1;
}

// The city is stored as a region id and is turned into its name here. The three texts go into one
// arg() call, which fills all places in one pass, so a "%2" typed inside an address stays plain
// text.
QString addressLine(const Data::Clinic &clinic)
{
    return QStringLiteral("%1, %2, %3").arg(clinic.address(), RegionModel::name(quint16(clinic.city())), clinic.zip());
}

} // namespace

// The bill's number is used as the base only when Bills/refNoBill is set; otherwise an empty base
// is passed and the patient's id is what tells one number from another. The result may be empty,
// which the caller has to test before storing it.
QString BillDialog::referenceNumber(const QByteArray &base, qint64 patientId)
{
    const int least = Socket::value("Bills/patRefNoMinLength", Data::FirmLevel, 0).toInt();
    const QByteArray from = BillSettings::flag("Bills/refNoBill") ? base : QByteArray();
    return QString::fromLatin1(Data::Bill::referenceNumber(from, patientId, least));
}

// The codes are fixed ids shared with correctionText() and runCorrection(), and their order in the
// list is the order of the menu. The user's level is a set of bits, so groups add up. A user with
// the administrator bit alone gets 0, 10, 1, 2, 3, 5, 6 and 9, but not 7 or 8, which ask for the
// manager or bills bit.
QList<int> BillDialog::correctionCodes() const
{
    const qint32 level = Socket::user().level();
    const bool groupA = level & (Data::User::AdministratorLevel | Data::User::ManagerLevel);
    const bool groupB = level & (Data::User::ManagerLevel | Data::User::BillsLevel);
    const bool fund = m_bill.payor() == Data::Bill::HealthInsuranceFundPayor;
    QList<int> codes;
    if (groupA) {
        codes << 0 << 10 << 1 << 2 << 3;
        // The contract list is kept apart from its page, which a stored bill may not have built.
        if (m_contracts && m_contracts->rowCount() >= 2)
            codes << 4;
        // An administrator may move a bill to another clinic even when Clinics/locked is set; a
        // manager may do so only while it is not.
        if ((level & Data::User::AdministratorLevel) || ((level & Data::User::ManagerLevel) && !BillSettings::flag("Clinics/locked")))
            codes << 5;
    }
    codes << 6;
    if (level & Data::User::ManagerLevel) {
        codes << 7;
        // The company is read from the patient's present record where the model is there, since
        // the copy inside the bill dates from when the bill was made. Without a model or a patient
        // id the bill's own copy decides.
        Data::Patient patient = m_bill.patient();
        if (Model::instance() && patient.id() != 0)
            patient = Model::instance()->patientListModel()->patient(uint(patient.id()), 2);
        if (patient.company() != 0 || BillSettings::flag("Client/globalCompanies"))
            codes << 14;
    }
    if (groupB) {
        codes << 8;
        if (!fund && BillSettings::flag("Bills/refNo"))
            codes << 15;
    }
    // Codes 11 and 12 exclude each other, so the menu never shows their common text twice. A Fund
    // bill of type 31 or 33 gets 11 whatever its parameters; another Fund bill gets 12 only with
    // both newRTA and xtee set.
    if (fund && (m_bill.appType() == "31" || m_bill.appType() == "33"))
        codes << 11;
    else if (fund && billParameter(QStringLiteral("newRTA")) == QLatin1String("true") && billParameter(QStringLiteral("xtee")) == QLatin1String("1"))
        codes << 12;
    if (billParameter(QStringLiteral("xtee")) == QLatin1String("1"))
        codes << 13;
    if (level & Data::User::AdministratorLevel)
        codes << 9;
    return codes;
}

// A code added to correctionCodes() needs a text here and a branch in runCorrection(); without the
// text its menu entry would be blank, as an unknown code gives an empty string.
QString BillDialog::correctionText(int code)
{
    switch (code) {
    case 0: return tr("Muuda raviarsti");
    case 10: return tr("Muuda assistenti/tehnikut");
    case 1: return tr("Muuda kuupäevi");
    case 2: return tr("Muuda soodustuse põhjust");
    case 3: return tr("Muuda Tervisekassa maksis");
    case 4: return tr("Muuda lepingu numbrit");
    case 5: return tr("Muuda kliinikut");
    case 6: return tr("Uuenda arvel patsiendi aadressi andmed");
    case 7: return tr("Muuda patsienti");
    case 14: return tr("Muuda arve maksjat");
    case 8: return tr("Muuda arve kommentaari");
    case 15: return tr("Genereeri viitenumber");
    case 11:
    case 12: return tr("Kontrolli arve staatust Tervisekassast");
    case 13: return tr("Koosta müügiarve");
    case 9: return tr("Genereeri uus arve number");
    default: return QString();
    }
}

// The pages are built first because corrections read widgets of pages that a stored bill leaves
// unbuilt, such as the contract list of the patient page. The code travels in the action's data,
// so the entry's text plays no part in the choice. A menu closed without a choice returns null and
// nothing runs.
void BillDialog::btnAdmin()
{
    buildAllPages();
    QMenu menu(tr("Vali tegevus"), this);
    for (int code : correctionCodes())
        menu.addAction(correctionText(code))->setData(code);
    QAction *chosen = menu.exec(QCursor::pos());
    if (chosen)
        runCorrection(chosen->data().toInt());
}

// A correction needs the right to change the bill and an open billing period for its dates.
bool BillDialog::correctionAllowed()
{
    const QString title = tr("Arve muutmine");
    if (!AccessRights::instance()->canOpen(m_bill, AccessRights::Change)) {
        Notifier::warning(this, title, tr("Teil puudub õigus seda arvet muuta!"));
        return false;
    }
    // An unset date is passed over, so a bill not closed yet is judged by its start alone. The
    // dates are read from m_bill, which is why the same test can be run again once new dates have
    // been put there.
    for (const QDate &date : {m_bill.billStarted(), m_bill.billClosed()}) {
        if (date.isValid() && AccessRights::instance()->isBillingLocked(date)) {
            Notifier::warning(this, title,
                              tr("Arveldusperiood arvele kuupäevaga %1 on suletud!").arg(date.toString(QStringLiteral("dd.MM.yyyy"))));
            return false;
        }
    }
    return true;
}

// Sends m_bill and closes the editor once the stored bill shows the change. The test works on
// copies taken before sending, so it compares with what was sent whatever happens to m_bill while
// the answer is awaited.
void BillDialog::pushCorrection()
{
    const Data::Bill sent = m_bill;
    const QByteArray oldNumber = m_bill.billNo();
    const bool renumber = sent.action() == Data::BillNewNumberAction;
    if (!pushBillChange([sent, oldNumber, renumber](const Data::Bill &stored) {
            // The new number is given on the other side and cannot be known beforehand, so a
            // renumbering counts as done when the stored number merely differs from the old one.
            if (renumber)
                return stored.billNo() != oldNumber;
            // The list answer adds the paid sum to the parameters.
            Data::StringMap marks = stored.parameters();
            marks.remove(QStringLiteral("paid"));
            Data::StringMap wanted = sent.parameters();
            wanted.remove(QStringLiteral("paid"));
            // A correction that changes a field not compared here would be confirmed at once by
            // the unchanged bill, so a new kind of correction must have its field in this list or
            // among the parameters.
            return marks == wanted && stored.doctor().id() == sent.doctor().id()
                && stored.billStarted() == sent.billStarted() && stored.billClosed() == sent.billClosed()
                && stored.clinic().id() == sent.clinic().id() && stored.status().status() == sent.status().status()
                && stored.patient().address() == sent.patient().address() && stored.payDate() == sent.payDate();
        }))
        return;
    // Reached only after a confirmed change; otherwise the editor stays open with the entered
    // values in m_bill.
    close();
}

// Works in two passes over the same code: the first switch builds the entry's widget, the box is
// shown, and the second switch reads the widget into m_bill. The box is a local of this method so
// that the widgets are still there for the second pass.
void BillDialog::runCorrection(int code)
{
    buildAllPages();
    // The status checks and the sales bill leave before correctionAllowed(), so neither the right
    // to change the bill nor a closed period holds them back here.
    if (code == 11 || code == 12) {
        checkFundStatus(code == 12);
        return;
    }
    if (code == 13) {
        createSalesBill();
        return;
    }
    if (!correctionAllowed())
        return;
    if (code == 10) {
        changeAssistants();
        return;
    }
    const bool fund = m_bill.payor() == Data::Bill::HealthInsuranceFundPayor;
    // Each code fills only the pointers it needs; the rest stay null, and later lines test them
    // for that reason, as with dates[2] and the line or fundPaid pair.
    QWidget *content = nullptr;
    QComboBox *choice = nullptr;
    QLineEdit *line = nullptr;
    QDoubleSpinBox *fundPaid = nullptr;
    QDateEdit *dates[3] = {nullptr, nullptr, nullptr};
    SearchPatientEdit *patientEdit = nullptr;
    QRadioButton *client = nullptr;
    QString title;
    QString text;
    switch (code) {
    case 0: {
        title = tr("Vali raviarst:");
        choice = new QComboBox;
        if (Model::instance())
            choice->setModel(Model::instance()->doctorsQueryModel(0, {}, QStringLiteral("lastname|firstname")));
        choice->setModelColumn(1);
        // A doctor no longer in the list gives -1, which is raised to 0, so the first doctor
        // stands chosen rather than none.
        choice->setCurrentIndex(qMax(0, matchRow(choice->model(), m_bill.doctor().id())));
        content = choice;
        break;
    }
    case 1: {
        title = tr("Vali kuupäevad:");
        content = new QWidget;
        auto *grid = new QGridLayout(content);
        const QStringList labels{tr("Algus kuupäev"), tr("Lõpp kuupäev"), tr("Makse kuupäev")};
        const QDate values[3] = {m_bill.billStarted(), m_bill.billClosed(), m_bill.payDate()};
        // A Fund bill is offered its start and end only. Its dates[2] then stays null, and the
        // second pass leaves the payment date as it is.
        for (int i = 0; i < (fund ? 2 : 3); ++i) {
            grid->addWidget(new QLabel(labels.at(i)), i, 0);
            dates[i] = new QDateEdit;
            dates[i]->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            dates[i]->setCalendarPopup(true);
            // A date not set shows empty and stays unset unless one is chosen.
            dates[i]->setMinimumDate(QDate(1900, 1, 1));
            dates[i]->setSpecialValueText(QStringLiteral(" "));
            dates[i]->setDate(values[i].isValid() ? values[i] : dates[i]->minimumDate());
            dates[i]->setObjectName(QStringLiteral("date%1").arg(i));
            grid->addWidget(dates[i], i, 1);
        }
        break;
    }
    case 2:
    case 8:
        title = code == 2 ? tr("Muuda soodustuse põhjust:") : tr("Muuda arve kommentaari:");
        line = new QLineEdit(billParameter(code == 2 ? QStringLiteral("dText") : QStringLiteral("bComm")));
        content = line;
        break;
    case 3:
        title = tr("Muuda Tervisekassa maksis summat:");
        fundPaid = new QDoubleSpinBox;
        // The same ceiling of 260 is applied again when the value is stored. The text is written
        // with six significant digits, enough for each two-decimal amount in the range: 123.45
        // becomes "123.45" and 260 becomes "260".
        fundPaid->setRange(0, 260.0);
        fundPaid->setValue(billParameter(QStringLiteral("HKd")).toDouble());
        content = fundPaid;
        break;
    case 4:
        title = tr("Vali leping:");
        // The patient's live contracts as the editor lists them: an empty row first, then by id.
        choice = new QComboBox;
        choice->setModel(ui.contractCombo->model());
        choice->setModelColumn(1);
        // Unlike the doctor and clinic lists, a contract not found is left as no choice. Row -1
        // then gives an empty text, and setBillParameter() removes contractId for an empty text.
        choice->setCurrentIndex(matchRow(choice->model(), billParameter(QStringLiteral("contractId")).toInt()));
        content = choice;
        break;
    case 5:
        title = tr("Vali kliinik:");
        choice = new QComboBox;
        if (Model::instance())
            choice->setModel(Model::instance()->clinicListModel());
        choice->setModelColumn(1);
        choice->setCurrentIndex(qMax(0, matchRow(choice->model(), m_bill.clinic().id())));
        content = choice;
        break;
    case 6:
        title = tr("Aadressi andmete muutmine");
        text = tr("Uuendatakse patsiendi aadress ja ehak kood");
        break;
    case 7:
        title = tr("Patsiendi muutmine");
        text = tr("Muudetakse kõik patsiendi andmed");
        patientEdit = new SearchPatientEdit(nullptr);
        patientEdit->setFixedWidth(220);
        patientEdit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid gray; }"));
        patientEdit->selectPatient(uint(m_bill.patient().id()));
        content = patientEdit;
        break;
    case 9:
        title = tr("Arve numbri muutmine");
        text = tr("Genereeritakse uus arve number");
        break;
    case 14: {
        title = tr("Vali arve maksja");
        content = new QWidget;
        auto *grid = new QGridLayout(content);
        client = new QRadioButton(tr("Klient"));
        client->setChecked(true);
        auto *firm = new QRadioButton(tr("Firma"));
        choice = new QComboBox;
        if (Model::instance())
            choice->setModel(Model::instance()->companyModel());
        choice->setModelColumn(1);
        choice->setEnabled(false);
        // The company list can be used only while the firm button is on. Connected before the
        // button may be checked below, so that a firm chosen beforehand enables the list too.
        QObject::connect(firm, &QRadioButton::toggled, choice, &QComboBox::setEnabled);
        grid->addWidget(client, 0, 0);
        grid->addWidget(firm, 1, 0);
        grid->addWidget(choice, 1, 1);
        const int billCompany = billParameter(QStringLiteral("comp")).toInt();
        // A stored bill with a payer of its own proposes that company; otherwise the patient's
        // company is proposed. With comp 7 on the bill and company 3 on the patient the list
        // stands on 7; without comp it stands on 3.
        const int company = m_bill.billId() != 0 && billCompany != 0 ? billCompany : int(m_bill.patient().company());
        const int row = matchRow(choice->model(), company);
        choice->setCurrentIndex(qMax(0, row));
        // The firm is chosen beforehand only when the bill itself names one that the list holds.
        // The patient's company just sets the row, and the client stays the payer until the user
        // says otherwise.
        if (billCompany != 0 && row >= 0)
            firm->setChecked(true);
        break;
    }
    case 15:
        title = tr("Viitenumbri genereerimine");
        text = tr("Kas soovite arvele genereerida viitenumbri?\nHetkel on viitenumber: %1").arg(billParameter(QStringLiteral("ref")));
        break;
    default:
        return;
    }
    if (line || fundPaid)
        (line ? static_cast<QWidget *>(line) : fundPaid)->setFocus();
    QMessageBox box;
    // Nothing of m_bill has been changed up to here, so Cancel leaves the bill as it was.
    if (!runBox(box, title, text, content))
        return;
    // Kept for the reference number, the one case that puts the earlier action back when there
    // turns out to be nothing to send. The change action set next is the default, and the clinic
    // and the new number replace it with their own.
    const auto actionBefore = m_bill.action();
    m_bill.setAction(Data::BillChangeAction);
    switch (code) {
    case 0: {
        const Data::User doctor = Model::doctor(quint16(choice->model() ? choice->model()->index(choice->currentIndex(), 0).data().toUInt() : 0), false);
        Data::User shown = doctor;
        // The bill's copy of the doctor carries the full name in its first-name field. The record
        // in doctor is left alone, as its resident's id is still read below.
        shown.setFirstName(QStringLiteral("%1 %2").arg(doctor.firstName(), doctor.lastName()));
        m_bill.setDoctor(shown);
        if (doctor.residentDoctor() != 0) {
            Data::StringMap parameters = m_bill.parameters();
            parameters.insert(QStringLiteral("rLicNo"), QString::fromUtf8(Model::doctor(quint16(doctor.residentDoctor()), false).license()));
            m_bill.setParameters(parameters);
        }
        break;
    }
    case 1:
    {
        // Turns the field's lowest date back into an unset one: 01.01.1900 stands for "no date"
        // and must not reach the bill as a real day.
        const auto chosen = [](QDateEdit *edit) { return edit->date() == edit->minimumDate() ? QDate() : edit->date(); };
        m_bill.setBillStarted(chosen(dates[0]));
        m_bill.setBillClosed(chosen(dates[1]));
        if (dates[2])
            m_bill.setPayDate(chosen(dates[2]));
    }
        // The new dates must lie in an open period too.
        if (!correctionAllowed()) {
            m_bill.setAction(Data::BillNoAction);
            return;
        }
        break;
    case 2: setBillParameter(QStringLiteral("dText"), line->text()); break;
    case 8: setBillParameter(QStringLiteral("bComm"), line->text()); break;
    case 3: {
        Data::StringMap parameters = m_bill.parameters();
        parameters.insert(QStringLiteral("HKd"), QString::number(qMin(fundPaid->value(), 260.0), 'g', 6));
        m_bill.setParameters(parameters);
        break;
    }
    case 4: {
        const int row = choice->currentIndex();
        setBillParameter(QStringLiteral("contractId"), row >= 0 ? choice->model()->index(row, 0).data().toString() : QString());
        // A contract replaces the discounts: the bill's own is cleared, each row is set to 100%,
        // the sum and the patient's part become 0 and the VAT goes, so no figure of the earlier
        // pricing stays beside the contract.
        m_bill.setBillDiscount(QByteArray());
        Data::BillRowList rows = m_bill.rows();
        for (Data::BillRow &r : rows)
            r.setMultiplier2("100%");
        m_bill.setRows(rows);
        m_bill.setBillSum(0);
        m_bill.setBillPatientPaid(0);
        removeBillParameter(QStringLiteral("vat"));
        if (!billParameter(QStringLiteral("contractId")).isEmpty() || BillSettings::flag("Bills/zeroPaid")) {
            // The patient's part was set to 0 just above, so an approved bill has nothing left to
            // pay and moves on to paid, while a bill in another state keeps its status. A bill
            // without a closing date is closed today by the server's clock.
            if (qAbs(m_bill.billPatientPaid()) <= 1e-12 && m_bill.status().status() == Data::BillApproved)
                m_bill.setStatus(Data::BillStatus(m_bill.billId(), Data::BillPaid));
            if (!m_bill.billClosed().isValid())
                m_bill.setBillClosed(Socket::dateTime().date());
        }
        break;
    }
    case 5: {
        const quint16 id = quint16(choice->model() && choice->currentIndex() >= 0
                                       ? choice->model()->index(choice->currentIndex(), 0).data().toUInt()
                                       : 0);
        Data::Clinic c = Model::billingClinic(id, true);
        c.setAddress(addressLine(c));
        // For a Fund bill the clinic's parameters, keyed by the bill's type, decide whose details
        // are printed. With type 31, a true hkCType31 takes the firm's details, and otherwise
        // hkType31 gives the id of another clinic, used if it is found.
        if (fund && (BillSettings::flag("Clinics/locked") || (!c.regNo().isEmpty() && !c.licenceNo().isEmpty()))
            && c.parameter(QStringLiteral("HKUseSelectedClinic")).toBool()) {
            const QString type = QString::fromLatin1(m_bill.appType());
            if (c.parameter(QStringLiteral("hkCType") + type).toBool()) {
                Data::Clinic x = Model::company();
                // Only the details shown come from the firm. The chosen clinic's id and parameters
                // are kept, because the number prefix below is looked up by that id.
                x.setId(c.id());
                x.setParameters(c.parameters());
                x.setAddress(addressLine(x));
                c = x;
            } else {
                Data::Clinic x = ClinicListModel::clinic(c.parameter(QStringLiteral("hkType") + type).toUInt());
                if (x.id() != 0) {
                    x.setAddress(addressLine(x));
                    c = x;
                }
            }
        }
        // On a bill not for the Fund, a clinic marked special lends its remaining details, while
        // the id, parameters, address and contacts stay those of the chosen clinic. An id of 0 or
        // a clinic not marked special changes nothing.
        const uint special = Socket::value("Bills/special", Data::FirmLevel, 0).toUInt();
        if (special != 0 && !fund) {
            Data::Clinic s = ClinicListModel::clinic(special);
            if (s.isSpecial()) {
                s.setId(c.id());
                s.setParameters(c.parameters());
                s.setCountry(c.country());
                s.setState(c.state());
                s.setCity(c.city());
                s.setVillage(c.village());
                s.setAddress(c.address());
                s.setZip(c.zip());
                s.setPhone1(c.phone1());
                s.setEmail(c.email());
                c = s;
            }
        }
        m_bill.setClinic(c);
        m_bill.setCompanyRegNo(c.regNo());
        // Set after the substitutions above, as it must follow the id the bill finally carries.
        m_bill.setBillPrefix(billNumberPrefix(quint16(c.id())));
        m_bill.setAction(Data::BillNewAction);
        break;
    }
    // Takes only the address and the unit code from the patient's present record; the name and the
    // other details stay as the bill had them. The region's name is added to the address in the
    // form setPatient() gives it.
    case 6: {
        Data::Patient p = m_bill.patient();
        const Data::Patient f = Model::instance() ? Model::instance()->patientListModel()->patient(uint(p.id()), 2) : p;
        p.setEhakCode(f.ehakCode());
        const quint16 region = f.regionCode();
        // A table's name cannot be bound as a value, so one of these two fixed names is put into
        // the statement, while the region's id is bound.
        const QString table = f.country() == RegionModel::HomeCountry ? QStringLiteral("RegionList") : QStringLiteral("RegionOtherList");
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT name FROM %1 WHERE id = ?").arg(table));
        query.addBindValue(region);
        const QString name = query.exec() && query.next() ? query.value(0).toString() : QString();
        p.setAddress(QStringLiteral("%1, %2").arg(f.address(), name));
        m_bill.setPatient(p);
        break;
    }
    case 7: {
        const Data::Patient chosen = patientEdit->patient();
        if (chosen.id() == 0) {
            m_bill.setAction(Data::BillNoAction);
            return;
        }
        // Changing the patient does not go through pushCorrection(): an installed hook does it by
        // the ids of both patients and the bill. A missing hook is treated like a refused change.
        // The editor closes only when a re-read bill carries the new patient's id.
        const BillHooks &hooks = BillHooks::installed();
        if (!hooks.changeBillPatient
            || !hooks.changeBillPatient(uint(m_bill.patient().id()), uint(chosen.id()), int(m_bill.billId()))) {
            Notifier::warning(this, tr("Patsiendi muutmine"), BillChanges::notConfirmedText());
            return;
        }
        if (BillChanges::confirm(this, m_bill.billId(), [id = chosen.id()](const Data::Bill &stored) { return stored.patient().id() == id; }))
            close();
        return;
    }
    case 9: m_bill.setAction(Data::BillNewNumberAction); break;
    case 14:
        if (client->isChecked())
            removeBillParameter(QStringLiteral("comp"));
        else {
            Data::StringMap parameters = m_bill.parameters();
            parameters.insert(QStringLiteral("comp"), choice->currentIndex() >= 0 && choice->model()
                                                          ? choice->model()->index(choice->currentIndex(), 0).data().toString()
                                                          : QString());
            m_bill.setParameters(parameters);
        }
        break;
    case 15: {
        const QString number = referenceNumber(Data::billPrefixedNumber(m_bill), m_bill.patient().id());
        QMessageBox shown;
        shown.setObjectName(QStringLiteral("correctionBox"));
        shown.setWindowTitle(tr("Viitenumbri genereerimine"));
        // A number without a digit gives none: the bill keeps what it had, and the box says why.
        shown.setText(number.isEmpty() ? tr("Arve numbris ei ole ühtegi numbrit: viitenumbrit ei saa genereerida.")
                                       : tr("Uus viitenumber on: %1").arg(number));
        shown.setStandardButtons(QMessageBox::Ok);
        shown.exec();
        // Without a number nothing is to be sent, so the earlier action comes back and the method
        // leaves before the push.
        if (number.isEmpty()) {
            m_bill.setAction(actionBefore);
            return;
        }
        Data::StringMap parameters = m_bill.parameters();
        parameters.insert(QStringLiteral("ref"), number);
        m_bill.setParameters(parameters);
        break;
    }
    default: break;
    }
    // Cases that end with break meet here and send m_bill as it now stands; those that return have
    // either given up or done their own sending.
    pushCorrection();
}

// Edits both roles in one list and stores them as two bill parameters, aaId and atId. It is
// entered from runCorrection() after the right and the period have been tested, and sends through
// the same push as the other corrections.
void BillDialog::changeAssistants()
{
    buildAllPages();
    AssistantModel *source = Model::instance() ? Model::instance()->assistantModel() : nullptr;
    if (!source)
        return;
    // Declared before the box, so it is destroyed after it: the view inside the box uses this
    // model until the box is gone.
    AssistantFilterModel filtered(false, source);
    auto *view = new QListView;
    view->setModel(&filtered);
    view->setModelColumn(1);
    view->setFixedSize(200, 200);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::MultiSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Marks the people the bill names now. An id of 0 means none, and is tested apart so that a
    // row with id 0 is not marked for a bill without an assistant.
    for (const QString &key : {QStringLiteral("aaId"), QStringLiteral("atId")}) {
        const int row = matchRow(&filtered, billParameter(key).toInt());
        if (row >= 0 && billParameter(key).toInt() != 0)
            view->selectionModel()->select(filtered.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QMessageBox box;
    if (!runBox(box, tr("Muuda assistenti/tehnikut"), QString(), view))
        return;
    quint32 assistant = 0;
    quint32 technician = 0;
    // Type 0 is stored as the assistant and other types as the technician. If several rows of one
    // role are marked, the last one visited wins; a role with none marked stays 0 and its
    // parameter is removed below.
    for (const QModelIndex &index : view->selectionModel()->selectedRows(0)) {
        const Data::Assistant a = index.data(Qt::UserRole).value<Data::Assistant>();
        if (a.id() == 0)
            continue;
        (a.type() == 0 ? assistant : technician) = a.id();
    }
    setBillParameter(QStringLiteral("aaId"), assistant ? QString::number(assistant) : QString());
    setBillParameter(QStringLiteral("atId"), technician ? QString::number(technician) : QString());
    m_bill.setAction(Data::BillChangeAction);
    pushCorrection();
}
