/*
 * Takes the saved entries of a visit to a bill: decides which kinds of bill to offer, asks the
 * user, looks for a bill to continue, then fills a bill editor with rows and runs it. The visits
 * handed to setVisits are the shared state; the later steps read the doctor, date, diagnoses and
 * rows from them, so they must be set before startBillCheck. Control passes through
 * startBillCheck, continueBillCheck, finalizeBillCheck and composeBill, partly through zero
 * timers, so later steps test again that the card is open. After the editor closes, its result
 * goes back to the calendar's visit status and to the bill buttons in the diary blocks. Those
 * buttons carry the bill's kind, doctor and id in their object names, and a click is decoded from
 * the name.
 */
#include "client/src/tooth/toothvisitbills.h"

#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billpricing.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/cache/model.h"
#include "client/src/chart/chartsession.h"
#include "client/src/link/socket.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "client/src/tooth/toothvisitwidget.h"
#include "ui_toothvisitwidget.h"
#include "client/src/tooth/workmaterialsview.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

namespace {

// One handler shared by all question boxes here. It is empty until setQuestionRuns assigns it
// through the returned reference, and while it is empty the boxes run as ordinary modal dialogs.
std::function<int(QMessageBox *)> &questionRun()
{
    static std::function<int(QMessageBox *)> run;
    return run;
}

// The same arrangement for the bill editor: composeBill and openBill call the handler in place of
// exec() when one is set.
std::function<void(BillDialog *)> &billEditorRun()
{
    static std::function<void(BillDialog *)> run;
    return run;
}

// The position of the pressed button in the box's own order, -1 for none.
int runBox(QMessageBox &box, const QList<QAbstractButton *> &buttons)
{
    // The handler gets the box before it is shown, and the number it returns stands for the
    // button's position. It must therefore count in the order of the caller's list, not in the
    // order the platform lays the buttons out.
    if (questionRun())
        return questionRun()(&box);
    box.exec();
    return buttons.indexOf(box.clickedButton());
}

// Splits a comma-separated firm setting after dropping all spaces. With skipEmpty, "a, b,,c" gives
// a, b, c; without it the empty part between the two commas stays as an element of its own.
QStringList settingList(const QByteArray &key, bool skipEmpty)
{
    QString text = Socket::value(key, Data::FirmLevel, QString()).toString();
    text.remove(QLatin1Char(' '));
    // Without this test, splitting an empty text with KeepEmptyParts would give a list of one
    // empty string, which a lookup with contains() would then match to a row without a code.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char(','), skipEmpty ? Qt::SkipEmptyParts : Qt::KeepEmptyParts);
}

// Tells whether the local price list holds the code under one of one or two types. A query that
// fails reads the same as a code that is not there.
bool priceListHasType(const QByteArray &code, const QList<int> &types)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT 1 FROM PriceList WHERE code = ? AND type IN (?, ?) LIMIT 1"));
    query.addBindValue(QString::fromUtf8(code));
    query.addBindValue(types.value(0));
    // The statement has two type placeholders, so a list of one type binds that type twice.
    query.addBindValue(types.value(1, types.value(0)));
    return query.exec() && query.next();
}

// Finds the code a clinic's own prosthesis code stands for, in two steps: the clinic's row gives a
// subCode, and that subCode must itself be listed with clinicId 0 and HKType 5. A miss at either
// step gives an empty result, which addBillRows reads as "not a prosthesis code".
QByteArray prosthesisCode(const QByteArray &code)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT p.subCode FROM PriceList p JOIN PriceListClinic c ON c.code = p.code "
                                 "WHERE p.code = ? AND c.clinicId > 0 AND c.masterId = 0 LIMIT 1"));
    query.addBindValue(QString::fromUtf8(code));
    if (!query.exec() || !query.next())
        return QByteArray();
    const QByteArray sub = query.value(0).toString().toUtf8();
    QSqlQuery fund;
    fund.prepare(QStringLiteral("SELECT 1 FROM PriceList p JOIN PriceListClinic c ON c.code = p.code "
                                "WHERE p.code = ? AND c.clinicId = 0 AND p.HKType = 5 LIMIT 1"));
    fund.addBindValue(QString::fromUtf8(sub));
    return fund.exec() && fund.next() ? sub : QByteArray();
}

// An answer with no bill or with several gives an empty bill, so the caller has one thing to test:
// billId() being 0.
Data::Bill onlyBill(const Data::Response &answer)
{
    const Data::BillList bills = answer.data().value<Data::BillList>();
    return bills.size() == 1 ? bills.first() : Data::Bill();
}

// Works on its own copy of the appointment. The profile and type come from the bill, since a bill
// opened from a button need not have those of the card's appointment; the patient and the rest
// stay as they are.
Data::Appoint appointOfBill(Data::Appoint appoint, const Data::Bill &bill)
{
    appoint.setAppProfile(bill.appProfile());
    appoint.setAppType(quint8(bill.appType().toUInt()));
    return appoint;
}

} // namespace

VisitBilling::VisitBilling(QWidget *card, const Data::Appoint &appoint, ToothVisitEditor *editor, std::function<QString()> dmf)
    : QObject(card), m_card(card), m_appoint(appoint), m_activeAppoint(appoint), m_editor(editor), m_dmf(std::move(dmf))
{
    // A finished dialog can still exist as an object, so the pointer alone does not tell that the
    // card was closed; the flag does. A card that is not a QDialog counts as open for as long as
    // the pointer holds.
    if (auto *dialog = qobject_cast<QDialog *>(card))
        connect(dialog, &QDialog::finished, this, [this] { m_cardClosed = true; });
}

// Asked at the start of the steps that may run from a timer or after a modal question, because the
// user can have closed the card in between.
bool VisitBilling::cardOpen() const
{
    return m_card && !m_cardClosed;
}

void VisitBilling::setQuestionRuns(const std::function<int(QMessageBox *)> &run)
{
    questionRun() = run;
}

void VisitBilling::setEditorRun(const std::function<void(BillDialog *)> &run)
{
    billEditorRun() = run;
}

// Must come before startBillCheck. The first visit in the list matters most: its creator, date,
// appointment and assistant are taken for the whole bill.
void VisitBilling::setVisits(const QList<Data::ToothVisit> &visits, const Data::Appoint &active)
{
    m_visitList = visits;
    m_activeAppoint = active;
}

// Compares whole list elements: "12,123" covers visits 12 and 123 but not 2 or 23, which a plain
// text search would also find.
bool VisitBilling::coversVisit(const QString &visitIds, quint32 appId)
{
    return visitIds.split(QLatin1Char(',')).contains(QString::number(appId));
}

// Decides from the facts alone, without asking or reading anything. The first rule that fits wins,
// so the order of the branches is part of the result. None of them sets 'h', the value
// startBillCheck tests for to go on without the question about the bill's kind.
VisitBilling::Choice VisitBilling::choose(const Facts &f)
{
    Choice c;
    // The four leading conditions must hold together with at least one from the bracket. An adult
    // of 30 with type 1, an unlisted profile and no matching specialty is not entitled; at 20 the
    // same visit is, and it ends in rule 'f' when nothing earlier fits. An administrator is
    // eligible without any of this.
    const bool entitled = f.hkEnabled && f.country == 49 && f.est
                          && (f.age < 21 || f.type == 34 || f.type == 3 || f.profile == "A36" || f.profile == "A54"
                              || f.profile == "A68" || f.specialties);
    c.eligible = f.manager || entitled;
    if (f.type == 1 && f.detainee) {
        // Comes first and sets eligible itself, so a detainee's type 1 visit gets the fund bill
        // even where the entitlement test above failed.
        c.rule = 'a';
        c.newRTA = true;
        c.eligible = true;
    } else if (c.eligible && f.type != 31 && f.type != 33 && (f.age == 19 || f.ortho)) {
        // Types 31 and 33 are kept out of this branch so that they can still reach the benefit
        // rules 'e' and 'c' below, even for a patient of 19.
        c.rule = 'b';
        // The sentence is put together from pieces. Age 19 alone gives "Patsient on 19 aastane.";
        // orthodontics alone starts with "V" and gives "Visiidi ravitüüp ..."; both give "Patsient
        // on 19 aastane ja visiidi ravitüüp ...". The full stop is part of the orthodontic text
        // and is added separately only when that text is absent.
        QString note = f.age == 19 ? QStringLiteral("Patsient on 19 aastane") : QString();
        if (f.ortho) {
            note += note.isEmpty() ? QStringLiteral("V") : QStringLiteral(" ja v");
            note += QStringLiteral("isiidi ravitüüp või arsti eriala on ortodontia.");
        } else {
            note += QLatin1Char('.');
        }
        c.note = note;
        c.newRTA = true;
    } else if (f.adultBenefit && f.age >= 19 && f.type == 33 && f.ravi > 0) {
        // Needs a positive sum from the visit editor's picker; without an editor the sum is -1 and
        // the rule cannot apply. The adult flag later makes startBillCheck pass the sum on as the
        // bill's benefit limit.
        c.rule = 'c';
        c.fundLabel = QStringLiteral("Täiskasvanute hambaravihüvitise");
        c.adult = true;
    } else if (f.adultBenefit && f.type == 35 && f.amountType == "TASUTA") {
        c.rule = 'd';
        c.newRTA = true;
    } else if (f.protBenefit && f.type == 31 && f.prot > 0) {
        c.rule = 'e';
        c.fundLabel = QStringLiteral("Tervisekassa proteesihüvitise");
        // The counterpart of the adult flag: startBillCheck passes the prosthesis sum on, and
        // addBillRows then sorts the rows by prosthesis codes.
        c.prosthetics = true;
    } else if (c.eligible || f.euInsured) {
        c.rule = 'f';
        c.note = f.euInsured ? QStringLiteral("Patsient on EL kindlustatu.") : QString();
        c.newRTA = true;
    } else if (f.type == 3 || f.age < 20) {
        // Reached when the patient is neither eligible nor insured elsewhere in the EU. Eligible
        // stays false here, yet choosing the fund button still makes a fund bill, under the
        // emergency care label.
        c.rule = 'g';
        c.note = QStringLiteral("Patsiendil puudub ravikindlustus.");
        c.fundLabel = QStringLiteral("Tervisekassa vältimatu abi");
        c.newRTA = true;
    }
    return c;
}

// Returns 0 for the fund's bill, 1 for a sales bill and 2 for no bill; startBillCheck compares
// with these numbers, so the buttons must be appended to the list in this order.
int VisitBilling::askBillType(const QString &note, const QString &fundLabel)
{
    QMessageBox box(QMessageBox::Question, tr("Arve koostamine"),
                    tr("%1Millist arvet soovite visiidi kohta koostada?").arg(note.isEmpty() ? QString() : note + QLatin1Char('\n')),
                    QMessageBox::NoButton, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QList<QAbstractButton *> buttons;
    buttons << box.addButton(tr("%1 arve").arg(fundLabel.isEmpty() ? QStringLiteral("Tervisekassa") : fundLabel),
                             QMessageBox::AcceptRole);
    buttons << box.addButton(tr("Müügiarve"), QMessageBox::RejectRole);
    buttons << box.addButton(tr("Ei soovi arvet koostada"), QMessageBox::RejectRole);
    return runBox(box, buttons);
}

// Yes stands first in the list, so position 0 is the consent and every other result, -1 included,
// counts as a no. defaultYes decides which button the Enter key presses.
bool VisitBilling::yes(const QString &title, const QString &text, bool defaultYes)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_card);
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    const QList<QAbstractButton *> buttons{box.button(QMessageBox::Yes), box.button(QMessageBox::No)};
    return runBox(box, buttons) == 0;
}

// Bills are looked up under the person who wrote the first entry, so an assistant or manager who
// makes the bill finds the doctor's open bill and not one of their own. Without entries, or with
// an unknown creator, it is the logged-in user.
quint16 VisitBilling::entryCreator() const
{
    if (!m_visitList.isEmpty() && m_visitList.first().createdBy() != 0)
        return m_visitList.first().createdBy();
    return quint16(Socket::user().id());
}

void VisitBilling::requestBillList()
{
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("id"), uint(m_appoint.patientId()));
    if (Socket *link = Socket::instance())
        link->sendTo(request, qobject_cast<ToothDialog *>(m_card.data()), &ToothDialog::setBillList);
}

void VisitBilling::startBillCheck(bool askAlways)
{
    // The facts come from two appointments: age and country from the patient of the card's
    // appointment, but type, profile and est() from the active one, which setVisits may have
    // changed to that of an older visit.
    Facts f;
    const Data::Patient patient = m_appoint.appPat();
    f.country = patient.country();
    f.est = m_activeAppoint.appPat().est();
    f.profile = m_activeAppoint.appProfile();
    f.age = patient.age();
    f.type = m_activeAppoint.appType();
    f.hkEnabled = Socket::value("Company/HK", Data::FirmLevel, true).toBool();
    f.ortho = f.type == 11 || Socket::user().param(QStringLiteral("specialty")).toString() == QLatin1String("E450");
    f.adultBenefit = Socket::value("Company/HKHyvitis", Data::UserLevel, false).toBool();
    f.protBenefit = Socket::value("Company/HKPHyvitis", Data::UserLevel, false).toBool();
    f.detainee = Model::billingClinic(m_appoint.appClinicId(), false).parameter(QStringLiteral("DetaineeTreatment")).toBool();
    f.manager = Socket::user().level() & Data::User::AdministratorLevel;
    f.specialties = ChartSession::specialties();
    // -1 stands for "no editor": the benefit rules test for a sum above 0, so they do not apply
    // then.
    f.ravi = m_editor ? m_editor->picker()->ravi() : -1;
    f.prot = m_editor ? m_editor->picker()->prot() : -1;
    f.amountType = m_editor ? m_editor->picker()->amountType() : QByteArray();
    // The answer goes to the card's setBillList; nothing below waits for it.
    requestBillList();
    Socket *link = Socket::instance();
    // Asks the server only where the answer can matter: a patient without est() and from another
    // country, whose visit is of type 3 or who is under 20. Such a patient would otherwise be told
    // that there is no insurance. The call holds the card for up to five seconds, and a failed
    // answer leaves the patient as not insured.
    if (f.hkEnabled && !f.est && f.country != 49 && (f.type == 3 || f.age < 20) && link) {
        Data::Request request(Data::PatientDataType, QString());
        request.setParameter(QStringLiteral("id"), uint(m_appoint.patientId()));
        const Data::Response answer = link->wait(request, 5000);
        if (answer.status() != Data::StatusFailed)
            f.euInsured = answer.data().value<Data::Patient>().hasEuInsurance();
    }
    const Choice choice = choose(f);
    if (choice.rule == 'h') {
        // No question about the kind of bill was asked on this path, so it goes on as a sales bill
        // and askAlways is handed through; finalizeBillCheck may then ask whether to make one. The
        // other path passes false, since the user has already chosen there.
        continueBillCheck(false, false, -1, -1, askAlways);
        return;
    }
    const int answer = askBillType(choice.note, choice.fundLabel);
    bool hk = choice.eligible;
    bool newRTA = choice.newRTA;
    double ravi = -1;
    double prot = -1;
    // The fund button makes a fund bill even when eligible was false, as under rule 'g'. A sum is
    // passed on only under the rule that belongs to it; -1 means that the benefit plays no part in
    // this bill.
    if (answer == 0) {
        hk = true;
        ravi = choice.adult ? f.ravi : -1;
        prot = choice.prosthetics ? f.prot : -1;
    } else if (answer == 1) {
        hk = false;
        newRTA = false;
    } else if (answer == 2) {
        // A zero timer runs the next step from the event loop, after this call has returned. With
        // this object as the context, the step is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, &VisitBilling::offerInactiveVisit);
        return;
    }
    QTimer::singleShot(0, this, [this, hk, newRTA, ravi, prot] { continueBillCheck(hk, newRTA, ravi, prot, false); });
}

void VisitBilling::continueBillCheck(bool hk, bool newRTA, double HKravi, double HKProt, bool askAlways)
{
    if (!cardOpen())
        return;
    // Someone who is not a doctor looks for the bill of the doctor who wrote the first entry. If
    // that creator is not a doctor either, the search stays with the logged-in user.
    Data::User doctor = Socket::user();
    if (!(doctor.level() & Data::User::DoctorLevel) && !m_visitList.isEmpty()) {
        const Data::User creator = Model::doctor(m_visitList.first().createdBy(), false);
        if (creator.level() & Data::User::DoctorLevel)
            doctor = creator;
    }
    // A bill covers the visit when the visit is a whole element of its rows' visit list.
    QSqlQuery query;
    // The commas put around both sides make the match exact: visit 23 becomes ",23,", which is not
    // in ",12,123,". Payor 0 is the fund and 1 the patient, and bills in status 4 or 9 do not
    // count as covering the visit.
    query.prepare(QStringLiteral("SELECT b.id, b.status, b.params FROM bills b JOIN bills_row r ON (b.id = r.billId) "
                                 "WHERE b.patientId = ? AND b.payor = ? AND b.doctorId = ? "
                                 "AND (',' || r.visitId || ',') LIKE ('%,' || ? || ',%') AND b.status <> ? AND b.status <> ? "
                                 "LIMIT 1"));
    query.addBindValue(uint(m_appoint.patientId()));
    query.addBindValue(hk ? 0 : 1);
    query.addBindValue(uint(doctor.id()));
    query.addBindValue(QString::number(m_visitList.isEmpty() ? 0 : m_visitList.first().appoint().appId()));
    query.addBindValue(4);
    query.addBindValue(9);
    if (query.exec() && query.next()) {
        const uint id = query.value(0).toUInt();
        const QString kind = hk ? tr("tervisekassa ") : tr("müügi");
        // An open bill is offered for more rows and its id is passed on; for a finished one id 0
        // is passed, which starts a new bill. Both questions default to no, since the visit
        // already has its bill.
        if (query.value(1).toInt() == 1) {
            if (yes(tr("Arve salvestamine"),
                    tr("Sellele visiidile on juba %1arve koostatud ja see on avatud.\nKas soovite read lisada?").arg(kind), false))
                composeBill(hk, false, id, HKravi, HKProt);
        } else if (yes(tr("Arve salvestamine"),
                       tr("Sellele visiidile on juba %1arve koostatud ja see on lõpetatud.\nKas soovite uue arve koostada?").arg(kind),
                       false)) {
            composeBill(hk, true, 0, HKravi, HKProt);
        }
        // Runs after either answer. The editor in composeBill is modal, so by now it is closed and
        // the query in offerInactiveVisit can see what it stored locally.
        offerInactiveVisit();
        return;
    }
    finalizeBillCheck(hk, newRTA, HKravi, HKProt, askAlways);
}

void VisitBilling::finalizeBillCheck(bool hk, bool newRTA, double HKravi, double HKProt, bool askAlways)
{
    QSqlQuery query;
    // No bill covers this visit yet, but the same patient may have an open one from another visit
    // with the same doctor and payor. The highest id wins, so the newest is offered.
    query.prepare(QStringLiteral("SELECT id, billNo, billStarted, doctorId FROM bills WHERE status = %1 AND payor = ? "
                                 "AND doctorId = ? AND patientId = ? ORDER BY id DESC LIMIT 1")
                      .arg(Data::BillOpen));
    query.addBindValue(hk ? 0 : 1);
    query.addBindValue(uint(entryCreator()));
    query.addBindValue(uint(m_appoint.patientId()));
    if (query.exec() && query.next()) {
        const uint id = query.value(0).toUInt();
        QTimer::singleShot(0, this, [this, hk, newRTA, id, HKravi, HKProt] { offerOpenBill(hk, newRTA, id, HKravi, HKProt); });
        return;
    }
    if (askAlways) {
        if (yes(tr("Arve salvestamine"),
                tr("Kas soovite visiidi kohta koostada %1arve?").arg(hk ? tr("tervisekassa ") : tr("müügi")), false))
            composeBill(hk, newRTA, 0, HKravi, HKProt);
        else
            offerInactiveVisit();
        return;
    }
    composeBill(hk, newRTA, 0, HKravi, HKProt);
}

void VisitBilling::offerOpenBill(bool hk, bool newRTA, uint billId, double HKravi, double HKProt)
{
    Q_UNUSED(newRTA)
    if (!cardOpen())
        return;
    // Only the id came through the timer, so the texts for the question are read here. If the row
    // is not found, the question is still shown, with empty details.
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT billNo, billStarted, doctorId FROM bills WHERE id = ?"));
    query.addBindValue(billId);
    QString number, started;
    Data::User doctor;
    if (query.exec() && query.next()) {
        number = query.value(0).toString();
        started = query.value(1).toDate().toString(QStringLiteral("dd.MM.yyyy"));
        doctor = Model::doctor(quint16(query.value(2).toUInt()), false);
    }
    QMessageBox box(QMessageBox::Question, tr("Arve salvestamine"),
                    tr("Leiti avatud %1arve number \"%2\", kuupäev \"%3\", arst \"%4 %5\".\nKas soovite read lisada?")
                        .arg(hk ? tr("tervisekassa ") : tr("müügi"), number, started, doctor.firstName(), doctor.lastName()),
                    QMessageBox::NoButton, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QList<QAbstractButton *> buttons;
    buttons << box.addButton(tr("Jah"), QMessageBox::ActionRole);
    buttons << box.addButton(tr("Ei"), QMessageBox::ActionRole);
    buttons << box.addButton(tr("Soovin koostada uue arve"), QMessageBox::ActionRole);
    const int answer = runBox(box, buttons);
    // Position 0 adds the rows to the found bill, and position 2 starts a new one by passing id 0.
    // A refusal or no answer leaves the bills alone and goes on to the calendar question.
    if (answer == 0)
        composeBill(hk, false, billId, HKravi, HKProt);
    else if (answer == 2)
        composeBill(hk, false, 0, HKravi, HKProt);
    else
        offerInactiveVisit();
}

void VisitBilling::fillNewBill(Data::Bill &bill, bool hk, bool &newRTA) const
{
    const QDate today = Socket::dateTime().date();
    // The Fund's newer treatment bills start in 2020.
    newRTA = newRTA && today >= QDate(2020, 1, 1);
    Data::StringMap parameters = bill.parameters();
    QHash<quint8, Data::DiagnoseHash> diagnoses;
    QStringList used;
    // Counts the diagnoses taken, not the entries, and also picks which diagA field supplies the
    // text. Entries with the codes A, A, CUSTOM, B give A at 1 and B at 2.
    int n = 1;
    const QString dmf = m_dmf ? m_dmf() : QString();
    for (const Data::ToothVisit &entry : m_visitList) {
        // Stands before the code is checked, so an entry without a usable diagnosis can still
        // supply the doctor. It ends with the first creator who is a doctor; when the user is a
        // doctor, nothing is set here.
        if (bill.doctor().id() == 0 && !(Socket::user().level() & Data::User::DoctorLevel)) {
            const Data::User creator = Model::doctor(entry.createdBy(), false);
            if (creator.level() & Data::User::DoctorLevel)
                bill.setDoctor(creator);
        }
        const QString code = QString::fromLatin1(entry.rhkCode());
        if (code == QLatin1String("CUSTOM") || code.isEmpty() || used.contains(code))
            continue;
        used << code;
        QString text = entry.mapValue(QStringLiteral("diagA%1").arg(n));
        if (text.isEmpty())
            text = QStringLiteral("-");
        Data::DiagnoseHash hash;
        hash.insert(code.toLatin1(), text.toUtf8());
        diagnoses.insert(quint8(n), hash);
        const QString diff = entry.mapValue(QStringLiteral("diagDiff%1").arg(n));
        if (!diff.isEmpty())
            parameters.insert(QStringLiteral("diagDiff1"), diff);
        parameters.insert(QStringLiteral("dv1"), dmf);
        ++n;
    }
    // The bill gets a diagnosis at place 1 even when no entry has a code: an empty code with "-"
    // as text. fillBillDiagnoses knows such a placeholder by its empty key.
    if (diagnoses.isEmpty()) {
        Data::DiagnoseHash hash;
        hash.insert(QByteArray(), "-");
        diagnoses.insert(1, hash);
        parameters.insert(QStringLiteral("dv1"), dmf);
    }
    if (!m_visitList.isEmpty()) {
        const Data::ToothVisit &first = m_visitList.first();
        // The first entry's additional diagnoses fill the places the entries left free, each at
        // its own number. If the entries gave two codes, only places 3 and 4 can still be filled
        // here, and a code already used is not repeated.
        for (int k = 2; k <= 4; ++k) {
            if (diagnoses.contains(quint8(k)))
                continue;
            const QString code = first.mapValue(QStringLiteral("diag%1").arg(k));
            if (code.isEmpty() || used.contains(code))
                continue;
            QString text = first.mapValue(QStringLiteral("diagA%1").arg(k));
            if (text.isEmpty())
                text = QStringLiteral("-");
            Data::DiagnoseHash hash;
            hash.insert(code.toLatin1(), text.toUtf8());
            diagnoses.insert(quint8(k), hash);
            used << code;
        }
        for (int k = 2; k <= 4; ++k) {
            const QString value = first.mapValue(QStringLiteral("diagDiff%1").arg(k));
            if (value != QLatin1String("0"))
                parameters.insert(QStringLiteral("diagDiff%1").arg(k), value);
        }
    }
    bill.setDiagnoses(diagnoses);
    // The bill starts on the day of the first visit, not on the day it is written, which matters
    // when an older visit is billed later.
    bill.setBillStarted(m_visitList.isEmpty() ? today : m_visitList.first().appoint().appDate());
    bill.setParameters(parameters);
    if (hk)
        bill.setPayor(Data::Bill::HealthInsuranceFundPayor);
}

void VisitBilling::fillBillDiagnoses(Data::Bill &bill) const
{
    // A bill that already has a diagnosis with a code keeps all of its diagnoses as they are. Only
    // one with empty places or placeholders gets them from the visits.
    for (quint8 kind = 1; kind <= 4; ++kind) {
        const Data::DiagnoseHash held = bill.diagnosis(kind);
        if (!held.isEmpty() && !held.constBegin().key().isEmpty())
            return;
    }
    QHash<quint8, Data::DiagnoseHash> diagnoses;
    QList<QByteArray> used;
    quint8 n = 1;
    for (const Data::ToothVisit &entry : m_visitList) {
        const QByteArray code = entry.rhkCode();
        if (code == "CUSTOM" || used.contains(code))
            continue;
        used << code;
        Data::DiagnoseHash hash;
        hash.insert(code, "-");
        diagnoses.insert(n++, hash);
    }
    if (diagnoses.isEmpty()) {
        Data::DiagnoseHash hash;
        hash.insert(QByteArray(), "-");
        diagnoses.insert(1, hash);
    }
    bill.setDiagnoses(diagnoses);
}

// Writes the rows of all visits into the editor's two pages. Each code goes through the same
// order: merge into an existing sales row, leave out, convert to the fund's code, set multipliers
// and VAT, then choose the page. Later steps rely on the code as the earlier ones left it.
void VisitBilling::addBillRows(BillsRowModel *fund, BillsRowModel *sales, bool hk, double HKravi, double HKProt)
{
    // A page the editor does not offer has no rows model: its rows go to the one that exists.
    BillsRowModel *target = hk ? fund : sales;
    BillsRowModel *other = hk ? sales : fund;
    if (!target)
        target = other;
    if (!other)
        other = target;
    // After the two replacements above, either both pointers are set, perhaps to the same model,
    // or neither is; testing one is enough.
    if (!target)
        return;
    QStringList visitIds;
    for (const Data::ToothVisit &entry : qAsConst(m_visitList))
        visitIds << QString::number(entry.appoint().appId());
    // The set holds a shared model once, so it is not walked twice. Rows are removed from the last
    // to the first, because a removal moves the rows after it. A row that carries exactly one of
    // these visits is taken out before the visits are written again.
    for (BillsRowModel *model : QSet<BillsRowModel *>{target, other}) {
        for (int row = model->rowCount() - 1; row >= 0; --row) {
            if (visitIds.contains(QString::fromLatin1(model->rows().at(row).visitID())))
                model->removeRowAt(row);
        }
    }
    const bool hkCash = Socket::value("Bills/visitHKCash", Data::FirmLevel, false).toBool();
    QStringList groups;
    // Of this list only its being empty is used below: without groups any code may be converted to
    // its fund code, with groups only a row whose HKbill parameter is "true".
    if (hkCash) {
        const QString text = Socket::value("Bills/visitHKCashGroups", Data::FirmLevel, QString()).toString().trimmed();
        if (!text.isEmpty())
            groups = text.split(QLatin1Char(','));
    }
    const QStringList notAdded = settingList("Bills/notAddedCodes", false);
    const QStringList dmfCodes{QStringLiteral("52400"), QStringLiteral("52402"), QStringLiteral("52412")};
    const QString dmf = m_dmf ? m_dmf() : QString();
    const bool keepQuantity = Socket::value("Settings/visitQuantity", Data::UserLevel, false).toBool();
    const int clinicId = int(Socket::clinic().id());
    for (const Data::ToothVisit &entry : qAsConst(m_visitList)) {
        const Data::Appoint appoint = entry.appoint();
        const QString appId = QString::number(appoint.appId());
        const QHash<QByteArray, quint8> quantities = entry.quantities();
        const QHash<quint8, Data::BillRowList> codes = entry.HKCodes();
        for (auto group = codes.cbegin(); group != codes.cend(); ++group) {
            // Each row is a copy, so the changes below do not reach the visit's own entry.
            for (Data::BillRow r : group.value()) {
                if (!r.visitDate().isValid())
                    r.setVisitDate(appoint.appDate());
                // A sales bill takes a code once: its quantity grows, its visits and teeth join.
                if (!hk && HKravi == -1 && HKProt == -1 && target->rowCount() > 0) {
                    // Example: a row of code X with amount 1, visit 12 and tooth 16 meets X from
                    // visit 13 with quantity 2 on tooth 17. It becomes amount 3, visits "12,13"
                    // and teeth "16,17". With the visitQuantity setting on, the amount stays 1
                    // while visit and tooth still join.
                    int found = -1;
                    for (int row = 0; row < target->rowCount() && found < 0; ++row) {
                        if (target->rows().at(row).serviceCode() == r.serviceCode())
                            found = row;
                    }
                    if (found >= 0) {
                        Data::BillRow merged = target->rows().at(found);
                        // A quantity recorded with the entry goes before the amount stored in the
                        // row.
                        const double qty = quantities.contains(r.serviceCode()) ? quantities.value(r.serviceCode()) : r.amount();
                        if (!keepQuantity)
                            merged.setAmount(merged.amount() + qty);
                        // Compared by whole elements, so a code that occurs twice in one visit
                        // does not list the visit twice.
                        if (!QString::fromLatin1(merged.visitID()).split(QLatin1Char(',')).contains(appId))
                            merged.setVisitID(merged.visitID() + ',' + appId.toLatin1());
                        if (entry.firstTooth() != 0) {
                            const QByteArray tooth = QByteArray::number(entry.firstTooth());
                            merged.setToothFormula(merged.toothFormula().isEmpty() ? tooth : merged.toothFormula() + ',' + tooth);
                        }
                        target->replaceRow(found, merged);
                        target->recalcTotal();
                        continue;
                    }
                }
                // The converted code is kept in this variable while the row keeps its original one
                // until the end, because the entry's quantities are looked up by the original
                // code.
                QByteArray code = r.serviceCode();
                if (notAdded.contains(QString::fromLatin1(code)))
                    continue;
                Data::StringMap parameters = r.parameters();
                bool converted = false;
                // The clinic's code is replaced by its subCode and remembered as cashCode: A with
                // subCode B goes on as B with cashCode A. The prosthesis branch below needs
                // cashCode to look up, or return to, the clinic's code.
                if (hk && hkCash && (groups.isEmpty() || parameters.value(QStringLiteral("HKbill")) == QLatin1String("true"))) {
                    QSqlQuery query;
                    query.prepare(QStringLiteral(
                        "SELECT l.subCode FROM PriceList l JOIN PriceListClinic c ON (l.code = c.code AND c.clinicID <> '0') "
                        "WHERE l.code = ? AND l.type <> '20' AND l.subCode <> '0' AND l.subCode <> '' LIMIT 1"));
                    query.addBindValue(QString::fromLatin1(code));
                    if (query.exec() && query.next()) {
                        parameters.insert(QStringLiteral("cashCode"), QString::fromLatin1(code));
                        code = query.value(0).toString().toLatin1();
                        converted = true;
                    }
                }
                if (entry.firstTooth() != 0)
                    r.setToothFormula(QByteArray::number(entry.firstTooth()));
                double amount = quantities.contains(r.serviceCode()) ? quantities.value(r.serviceCode()) : r.amount();
                // A row must count at least once; a missing or zero quantity becomes 1.
                if (amount == 0)
                    amount = 1.0;
                r.setAmount(amount);
                r.setVisitID(appId.toLatin1());
                r.setVisitDate(appoint.appDate());
                r.setStructure(appoint.appProfile());
                // Fund multipliers apply only to rows billed without a benefit limit and not
                // listed under type 20 or 30. Values the row already has are kept; only an empty
                // coefficient is calculated.
                if (hk && !priceListHasType(code, {20, 30}) && HKravi == -1 && HKProt == -1) {
                    if (r.multiplier1() == 0)
                        r.setMultiplier1(1.0);
                    if (r.multiplier2().isEmpty() && billPricing())
                        r.setMultiplier2(billPricing()
                                             ->fundCoefficient(appoint.appDate(), code, appoint.appProfile(),
                                                               QString::number(appoint.appType()), clinicId)
                                             .toLatin1());
                }
                // Must follow the coefficient step: a code with VAT carries no second multiplier,
                // so one that was just set is cleared again.
                if (Model::codeHasVat(code, quint8(clinicId))) {
                    BillsRowModel::setRowVat(parameters, billPricing() ? billPricing()->vatPercentForCode(code, clinicId) : 0.0);
                    parameters.insert(QStringLiteral("vat"), QStringLiteral("true"));
                    r.setMultiplier2(QByteArray());
                }
                // x and y tell which page the row belongs to. With a treatment limit, x marks a
                // benefit code; with a prosthesis limit, y marks a prosthesis code; with neither,
                // x marks a code listed under type 10 or 20, which goes to the patient's page.
                bool x = false;
                bool y = false;
                if (HKravi > 0) {
                    x = Model::isBenefitCode(code);
                } else if (HKProt > 0) {
                    // prosthesisCode starts from the clinic's own code, so a code converted above
                    // is looked up by its cashCode.
                    const QByteArray p = prosthesisCode(converted ? parameters.value(QStringLiteral("cashCode")).toLatin1() : code);
                    if (!p.isEmpty()) {
                        if (!parameters.contains(QStringLiteral("cashCode")))
                            parameters.insert(QStringLiteral("cashCode"), QString::fromLatin1(code));
                        parameters.insert(QStringLiteral("HK"), QStringLiteral("true"));
                        code = p;
                    } else if (converted) {
                        // Converted, but not a prosthesis code: the conversion is undone and the
                        // row goes to the patient's page under the clinic's code.
                        parameters.remove(QStringLiteral("HK"));
                        code = parameters.value(QStringLiteral("cashCode")).toLatin1();
                    }
                    y = !p.isEmpty();
                } else {
                    x = priceListHasType(code, {10, 20});
                }
                if (hk && dmfCodes.contains(QString::fromLatin1(code)) && parameters.value(QStringLiteral("DMF")).isEmpty())
                    parameters.insert(QStringLiteral("DMF"), dmf);
                // For a fund bill without limits (-1, -1), a code of type 10 or 20 goes to the
                // other page and the rest stay. With HKravi at 50, a benefit code stays and the
                // others move; with HKProt at 50, the same holds for prosthesis codes. A sales
                // bill keeps everything on its target page.
                BillsRowModel *chosen = target;
                if (hk && ((HKravi > 0 && !x) || (HKravi == -1 && x) || (HKProt > 0 && !y) || (HKProt == -1 && y)))
                    chosen = other;
                // The page is known only now, so multipliers meant for the fund are reset here for
                // a row that ended up on the patient's page.
                if (chosen == sales) {
                    r.setMultiplier1(1.0);
                    r.setMultiplier2(QByteArray());
                }
                r.setServiceCode(code);
                r.setParameters(parameters);
                chosen->appendRow(r);
                chosen->setData(chosen->index(chosen->rowCount() - 1, 2), QString::fromLatin1(code), Qt::EditRole);
                chosen->recalcTotal();
            }
        }
    }
}

// Adds the firm's extra codes to the patient's page, all of them or none. It must run after
// addBillRows, because it judges by the rows already on both pages.
void VisitBilling::addCashBillCodes(BillsRowModel *fund, BillsRowModel *sales, const Data::Patient &patient)
{
    if (m_visitList.isEmpty() || !sales)
        return;
    const QStringList addCodes = settingList("Bills/cashBillsAddCodes", true);
    if (addCodes.isEmpty())
        return;
    const quint8 type = m_activeAppoint.appType();
    if (Socket::value("Bills/cashBillsAddCodesNoType", Data::FirmLevel, false).toBool()
        && (type == 3 || type == 33 || type == 35))
        return;
    // An unknown age counts as under 20.
    if (Socket::value("Bills/cashBillsAddCodesNoHK", Data::FirmLevel, false).toBool() && fund && fund->rowCount() > 0
        && (patient.age() == 255 || patient.age() < 20))
        return;
    const QStringList noCodes = settingList("Bills/cashBillsAddCodesNoCodes", true);
    const QStringList addedCodes = settingList("Bills/cashBillsAddedCodes", true);
    // One row with a blocking code, or with a code that counts as already added, stops the whole
    // addition. Both pages are searched, so adding rows to an existing bill does not bring the
    // codes in a second time.
    for (BillsRowModel *model : {sales, fund}) {
        if (!model)
            continue;
        for (const Data::BillRow &row : model->rows()) {
            const QString code = QString::fromLatin1(row.serviceCode());
            if (!noCodes.isEmpty() && noCodes.contains(code))
                return;
            if (addCodes.contains(code) || (!addedCodes.isEmpty() && addedCodes.contains(code)))
                return;
        }
    }
    // The extra codes are charged once per bill and stand under the first visit, at the clinic's
    // price of that day.
    const Data::Appoint appoint = m_visitList.first().appoint();
    const int clinicId = int(Socket::clinic().id());
    for (const QString &code : addCodes) {
        Data::BillRow row;
        row.setAmount(1.0);
        row.setMultiplier1(0);
        Data::StringMap parameters;
        parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
        row.setParameters(parameters);
        row.setVisitID(QByteArray::number(appoint.appId()));
        row.setVisitDate(appoint.appDate());
        row.setServiceCode(code.toLatin1());
        row.setServiceDesc(Model::priceListItemName(code));
        if (billPricing())
            row.setPrice(billPricing()->clinicPriceForCode(code.toLatin1(), 20, clinicId, QByteArray(), appoint.appDate()).toDouble());
        sales->appendRow(row);
    }
    sales->recalcTotal();
}

void VisitBilling::composeBill(bool hk, bool newRTA, uint billId, double HKravi, double HKProt)
{
    // The editor is the card's child: a closed card would take it along while it still runs.
    if (!cardOpen())
        return;
    // A sales bill has no benefit limits and is not of the new kind, whatever the caller passed.
    // addBillRows relies on the -1 values to merge equal codes.
    if (!hk) {
        HKravi = HKProt = -1;
        newRTA = false;
    }
    Data::Bill bill;
    if (billId == 0) {
        fillNewBill(bill, hk, newRTA);
    } else {
        // An existing bill is read from the server rather than the local table, so the rows are
        // added to its current state. Without a connection the answer is empty and ends in the
        // warning below.
        Data::Request request(Data::BillListType, QString());
        request.setParameter(QStringLiteral("billId"), billId);
        const Data::Response answer = Socket::instance() ? Socket::instance()->wait(request, 10000) : Data::Response();
        const Data::BillList bills = answer.data().value<Data::BillList>();
        if (bills.size() == 1)
            bill = bills.first();
        // Rows must not land on another patient's bill, so the patient is compared as well as the
        // number of bills returned.
        if (bill.patient().id() != m_appoint.patientId() || bills.size() != 1) {
            QMessageBox::warning(m_card, tr("Arve koostamine"), tr("Tekkis viga arve laadimisel serverist!\nPalun proovige uuesti."));
            return;
        }
        fillBillDiagnoses(bill);
        // An existing bill keeps the kind it was started with; the caller's newRTA applies only to
        // a new one.
        newRTA = hk && bill.parameter(QStringLiteral("newRTA")) == QLatin1String("true");
    }
    // Taken after the bill was filled or loaded, so these ids join the parameters already there.
    // The entry's assistant is written last: one of type 1 replaces the technician id set just
    // before, any other goes under aaId.
    Data::StringMap parameters = bill.parameters();
    if (!m_visitList.isEmpty()) {
        const Data::ToothVisit &first = m_visitList.first();
        const QString technician = first.mapValue(QStringLiteral("tId"));
        if (!technician.isEmpty() && technician != QLatin1String("0"))
            parameters.insert(QStringLiteral("atId"), technician);
        if (first.assistant() != 0) {
            const Data::Assistant assistant = Model::assistant(first.assistant(), false);
            parameters.insert(assistant.type() == 1 ? QStringLiteral("atId") : QStringLiteral("aaId"),
                              QString::number(assistant.id()));
        }
    }
    bill.setParameters(parameters);
    // The first visit's appointment is used if it has an id, otherwise the card's. A missing
    // clinic or patient is filled in from the card's appointment.
    Data::Appoint appointment =
        !m_visitList.isEmpty() && m_visitList.first().appoint().appId() != 0 ? m_visitList.first().appoint() : m_appoint;
    if (appointment.appClinicId() == 0)
        appointment.setAppClinicId(m_appoint.appClinicId());
    if (appointment.patientId() == 0)
        appointment.setAppPat(m_appoint.appPat());
    auto *dialog = new BillDialog(appointment, bill, false, bill.billId() == 0 ? newRTA : false, m_card);
    dialog->setRefreshParentBills(true);
    // An editor that could not start (no patient record) gets no rows.
    if (dialog->isConstructed() && dialog->bill().patient().id() != 0) {
        dialog->applyBenefitLimit(HKravi, HKProt, m_editor ? m_editor->picker()->amountType() : QByteArray());
        if (billId != 0)
            dialog->on_billChange_clicked();
        // The order matters: the limits are set before the rows, and the extra cash codes come
        // last because they depend on the rows. All of it happens before the editor is shown.
        addBillRows(dialog->fundRows(), dialog->patientRows(), hk, HKravi, HKProt);
        addCashBillCodes(dialog->fundRows(), dialog->patientRows(), appointment.appPat());
        // Only stored entries count, and each appointment once: two entries of visit 12 give a
        // single 12. The list tells refreshVisitBillButtons which diary blocks get the bill's
        // button.
        QList<quint32> appointmentIds;
        for (const Data::ToothVisit &entry : qAsConst(m_visitList)) {
            if (entry.id() != 0 && !appointmentIds.contains(entry.appoint().appId()))
                appointmentIds << entry.appoint().appId();
        }
        if (billEditorRun())
            billEditorRun()(dialog);
        else
            dialog->exec();
        // Reads the result out of the editor, so it has to run before the delete.
        refreshVisitBillButtons(dialog, appointmentIds);
    }
    // The card is the parent and would free the editor only when it is destroyed itself; deleting
    // it here keeps finished editors from piling up on an open card.
    delete dialog;
}

void VisitBilling::offerInactiveVisit()
{
    if (!cardOpen())
        return;
    if (!Socket::value("Bills/notActive", Data::FirmLevel, false).toBool())
        return;
    QSqlQuery query;
    // A bill of this doctor and patient that was started or closed on the visit's day makes the
    // question needless.
    query.prepare(QStringLiteral("SELECT id FROM bills WHERE doctorId = ? AND patientId = ? AND (billStarted = ? OR billClosed = ?) LIMIT 1"));
    const QString day = m_activeAppoint.appDate().toString(QStringLiteral("yyyy-MM-dd"));
    query.addBindValue(uint(entryCreator()));
    query.addBindValue(uint(m_appoint.patientId()));
    query.addBindValue(day);
    query.addBindValue(day);
    if (query.exec() && query.next())
        return;
    if (yes(tr("Visiidi salvestamine"), tr("Kas muudame kalendris visiidi mitteaktiivseks?"), true) && m_calendar
        && m_appoint.appId() != 0) {
        // The status is sent before the card closes, while the appointment and the connection to
        // the calendar are still in use.
        setCalendarVisitStatus(1);
        m_card->close();
    }
}

// Changes the status on the newest copy of the visit it can get: the calendar's own, or else the
// server's. If neither returns the visit with the right id, nothing is sent.
void VisitBilling::setCalendarVisitStatus(quint8 status)
{
    if (!m_calendar || m_appoint.appId() == 0)
        return;
    // The card's own copy is the visit as it was when the card opened: sent back, it would undo
    // what the calendar changed since (a new time or room, another status).
    Data::Appoint appointment = m_calendar.visit(m_appoint);
    const bool shown = appointment.appId() == m_appoint.appId();
    Socket *link = Socket::instance();
    if (!shown && link) {
        Data::Request request(Data::ClientAppointListType, QString());
        request.setParameter(QStringLiteral("appointId"), uint(m_appoint.appId()));
        // As long as the save's own read of the visit waits.
        const Data::Response answer = link->wait(request, 10000);
        appointment = answer.status() == Data::StatusSuccess ? answer.data().value<Data::AppointList>().value(0)
                                                             : Data::Appoint();
    }
    if (appointment.appId() != m_appoint.appId())
        return;
    // Nothing is sent when the status is already right, and a visit in status 7 keeps it whatever
    // happens to its bills.
    if (appointment.appStatusId() == status || appointment.appStatusId() == 7)
        return;
    appointment.setAppStatusId(status);
    appointment.setAction(5);
    appointment.setChangedBy(quint16(Socket::user().id()));
    // Only a calendar that holds the visit is asked to show it again; the server gets the change
    // in both cases.
    if (shown && m_calendar.show)
        m_calendar.show(appointment);
    Data::Response push(Data::AppointType, QString());
    push.setData(QVariant::fromValue(appointment));
    if (link)
        link->write(QVariant::fromValue(push));
}

// An open fund bill 15 reads "TK(avatud) #15", a closed sales bill "müügi #15". The letters TK
// must stay in the fund's text, in translations too: visitBillButtonClicked tells the payor by
// them when a button's name has no bill id.
QString VisitBilling::buttonText(const Data::Bill &bill)
{
    const bool fund = bill.payor() == Data::Bill::HealthInsuranceFundPayor;
    const QString open = bill.status().status() == Data::BillOpen ? tr("(avatud)") : QString();
    return (fund ? tr("TK%1 #%2") : tr("müügi%1 #%2")).arg(open, QString::fromUtf8(Data::billDisplayNumber(bill)));
}

// Maps the bill's state to the visit's status: open gives 3, approved or sent gives 4 for the
// patient's bill and 8 for the fund's, paid gives 5. Other states and a deleted bill leave the
// visit as it is.
void VisitBilling::updateCalendarFromBill(const Data::Bill &bill)
{
    if (!m_calendar || m_appoint.appId() == 0 || bill.action() == Data::BillDeletedAction)
        return;
    switch (bill.status().status()) {
    case Data::BillOpen:
        setCalendarVisitStatus(3);
        break;
    case Data::BillApproved:
    case Data::BillSentToFund:
        setCalendarVisitStatus(bill.payor() == Data::Bill::PatientPayor ? 4 : 8);
        break;
    case Data::BillPaid:
        setCalendarVisitStatus(5);
        break;
    default:
        break;
    }
}

// Reads the bill from the server, runs the editor on it and returns the bill as the editor left
// it. An empty bill means that it could not be loaded and no editor was shown.
Data::Bill VisitBilling::openBill(uint billId, int waitMs)
{
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("billId"), billId);
    const Data::Bill bill = Socket::instance() ? onlyBill(Socket::instance()->wait(request, waitMs)) : Data::Bill();
    if (bill.billId() == 0)
        return Data::Bill();
    BillDialog dialog(appointOfBill(m_appoint, bill), bill, false, false, m_card);
    if (billEditorRun())
        billEditorRun()(&dialog);
    else
        dialog.exec();
    return dialog.bill();
}

// Decodes the button's name. "BillButton_hk_7_15" splits into four parts and opens bill 15;
// "BillAddButton_12_7" has three and bills appointment 12 of doctor 7.
void VisitBilling::visitBillButtonClicked(QAbstractButton *button)
{
    const QString name = button->objectName();
    const QStringList parts = name.split(QLatin1Char('_'));
    const QList<ToothVisitWidget *> all = blocks ? blocks() : QList<ToothVisitWidget *>();
    if (name.contains(QLatin1String("BillButton_"))) {
        uint billId = parts.size() > 3 ? parts.at(3).toUInt() : 0;
        // A name without an id, or with one that is not a number, falls back to the user's latest
        // bill for this patient with the same payor.
        if (billId == 0) {
            QSqlQuery query;
            query.prepare(QStringLiteral("SELECT id FROM bills WHERE patientID = ? AND doctorId = ? AND payor = ? "
                                         "ORDER BY createdTime DESC LIMIT 1"));
            query.addBindValue(uint(m_appoint.patientId()));
            query.addBindValue(uint(Socket::user().id()));
            query.addBindValue(button->text().contains(QLatin1String("TK")) ? 0 : 1);
            if (!query.exec() || !query.next())
                return;
            billId = query.value(0).toUInt();
            if (billId == 0) {
                QMessageBox::warning(m_card, tr("Arve avamine"), tr("Arve avamine ebaõnnestus!\nPalun proovige uuesti."));
                return;
            }
        }
        const Data::Bill edited = openBill(billId, 5000);
        // Nothing was loaded or nothing was changed in the editor, so the buttons and the calendar
        // stay as they are.
        if (edited.billId() == 0 || edited.action() == Data::BillNoAction)
            return;
        showEditedBill(name, edited);
        return;
    }
    if (name.contains(QLatin1String("BillAddButton_")) && parts.size() == 3) {
        const quint32 appId = parts.at(1).toUInt();
        const quint16 doctor = quint16(parts.at(2).toUInt());
        QList<Data::ToothVisit> visits;
        // The appointment may be spread over several diary blocks, so all of them are searched. A
        // block's first entry decides for the block, and a match brings in all its entries.
        for (ToothVisitWidget *block : all) {
            const QList<Data::ToothVisit> entries = block->entries();
            if (entries.isEmpty() || entries.first().appoint().appId() != appId || entries.first().appoint().appDoc() != doctor)
                continue;
            visits << entries;
        }
        if (visits.isEmpty())
            return;
        setVisits(visits, visits.first().appoint());
        startBillCheck(false);
    }
}

void VisitBilling::showEditedBill(const QString &name, const Data::Bill &edited)
{
    updateCalendarFromBill(edited);
    const QList<ToothVisitWidget *> all = blocks ? blocks() : QList<ToothVisitWidget *>();
    for (ToothVisitWidget *block : all) {
        // A bill that covers several visits has a button of the same name in each of their blocks,
        // so every block is searched and all of them get the new text.
        const QList<QPushButton *> buttons = block->form()->billsWidget->findChildren<QPushButton *>(name);
        if (buttons.isEmpty())
            continue;
        if (edited.action() == Data::BillDeletedAction) {
            // A deleted bill leaves every visit it covered.
            block->removeBillButtons(name);
            block->updateEditButtons();
        } else {
            block->updateEditButtons();
            for (QPushButton *same : buttons)
                same->setText(buttonText(edited));
        }
    }
    if (edited.action() == Data::BillDeletedAction)
        requestBillList();
}

void VisitBilling::refreshVisitBillButtons(BillDialog *dialog, const QList<quint32> &appointmentIds)
{
    if (dialog->bill().action() == Data::BillNoAction)
        return;
    // One run of the editor can store a fund bill and a patient's bill together; the first of each
    // kind is taken. If it lists none, its own current bill is used.
    Data::Bill fundBill;
    Data::Bill cashBill;
    for (const Data::Bill &stored : dialog->storedBills()) {
        if (stored.payor() == Data::Bill::HealthInsuranceFundPayor && fundBill.billId() == 0)
            fundBill = stored;
        else if (stored.payor() == Data::Bill::PatientPayor && cashBill.billId() == 0)
            cashBill = stored;
    }
    if (fundBill.billId() == 0 && cashBill.billId() == 0) {
        const Data::Bill edited = dialog->bill();
        (edited.payor() == Data::Bill::HealthInsuranceFundPayor ? fundBill : cashBill) = edited;
    }
    // The server's copies carry the numbers the save gave them.
    for (Data::Bill *bill : {&fundBill, &cashBill}) {
        if (bill->billId() == 0 || !Socket::instance())
            continue;
        Data::Request request(Data::BillListType, QString());
        request.setParameter(QStringLiteral("billId"), bill->billId());
        const Data::BillList answer = Socket::instance()->wait(request, 30000).data().value<Data::BillList>();
        // With an empty answer the editor's copy stays, so the button still appears.
        if (!answer.isEmpty())
            *bill = answer.first();
    }
    // When both bills exist, the patient's bill decides the visit's status in the calendar.
    updateCalendarFromBill(cashBill.billId() != 0 ? cashBill : fundBill);
    const QList<ToothVisitWidget *> all = blocks ? blocks() : QList<ToothVisitWidget *>();
    for (ToothVisitWidget *block : all) {
        if (block->entries().isEmpty() || !appointmentIds.contains(block->entries().first().appoint().appId()))
            continue;
        block->updateEditButtons();
        QWidget *holder = block->form()->billsWidget;
        holder->show();
        for (const Data::Bill *bill : {&fundBill, &cashBill}) {
            if (bill->billId() == 0)
                continue;
            const bool fund = bill == &fundBill;
            // This format must match what visitBillButtonClicked takes apart: the bill id has to
            // be the fourth part. The id also makes the name unique, so the search below finds an
            // existing button and no second one is added for the same bill.
            const QString name = QStringLiteral("BillButton_%1_%2_%3")
                                     .arg(fund ? QStringLiteral("hk") : QStringLiteral("cash"))
                                     .arg(bill->doctor().id())
                                     .arg(bill->billId());
            QPushButton *button = holder->findChild<QPushButton *>(name);
            if (!button) {
                button = fund ? static_cast<QPushButton *>(new HKButton(holder)) : new CashButton(holder);
                button->setObjectName(name);
                block->addBillButton(button);
            }
            // Set on existing buttons too, because the bill's number and its open mark may have
            // changed in the editor.
            button->setText(buttonText(*bill));
        }
    }
}
