#pragma once

// Bills from a visit's treatment entries on the treatment card: which bill to offer, a bill that
// already covers the visit or an open one to extend, and a bill composed from the entries in the
// bill editor.

#include "data/records/appoint.h"
#include "client/src/tooth/visitdiary.h"
#include "data/records/toothvisit.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace Data {
class Bill;
class Patient;
}

class BillDialog;
class BillsRowModel;
class QAbstractButton;
class QMessageBox;
class QWidget;
class ToothVisitEditor;
class ToothVisitWidget;

// The calendar that opened the card: the visit as it shows it now (an empty one when it does not
// show that visit) and how a changed visit is shown in its cell.
struct CardCalendar
{
    std::function<Data::Appoint(const Data::Appoint &visit)> visit;
    std::function<void(const Data::Appoint &visit)> show;
    explicit operator bool() const { return bool(visit); }
};

class VisitBilling : public QObject
{
    Q_OBJECT

public:
    // What the bill-kind rules look at.
    struct Facts
    {
        quint16 country = 0;
        bool est = false;
        QByteArray profile;
        quint8 age = 255;
        quint8 type = 0;
        bool hkEnabled = true;
        bool ortho = false;
        bool adultBenefit = false;
        bool protBenefit = false;
        bool detainee = false;
        bool euInsured = false;
        bool manager = false;
        bool specialties = false;
        double ravi = -1;
        double prot = -1;
        QByteArray amountType;
    };
    // The first rule (a to h) that matches, with the question's note and the Fund button's label.
    struct Choice
    {
        char rule = 'h';
        QString note;
        QString fundLabel;
        bool newRTA = false;
        bool adult = false;
        bool prosthetics = false;
        bool eligible = false;
    };
    static Choice choose(const Facts &facts);

    // `card` parents the questions and the editor and receives the bill list (setBillList);
    // `dmf` gives the patient's DMF text.
    VisitBilling(QWidget *card, const Data::Appoint &appoint, ToothVisitEditor *editor, std::function<QString()> dmf);
    QString dmfText() const { return m_dmf ? m_dmf() : QString(); }

    // The bill question after a save (true) or from a visit's compose button (false).
    void startBillCheck(bool askAlways);
    void setVisits(const QList<Data::ToothVisit> &visits, const Data::Appoint &active);

    static int askBillType(const QString &note, const QString &fundLabel);
    // Whether a bill row's visit list ("12,23") names the visit.
    static bool coversVisit(const QString &visitIds, quint32 appId);
    // The entries' work codes on the editor's two row models.
    void addBillRows(BillsRowModel *fund, BillsRowModel *sales, bool hk, double HKravi, double HKProt);
    void addCashBillCodes(BillsRowModel *fund, BillsRowModel *sales, const Data::Patient &patient);
    void fillNewBill(Data::Bill &bill, bool hk, bool &newRTA) const;
    // A loaded bill without any diagnosis takes the entries' diagnosis codes.
    void fillBillDiagnoses(Data::Bill &bill) const;
    void composeBill(bool hk, bool newRTA, uint billId, double HKravi, double HKProt);
    void offerInactiveVisit();
    // The visit's status pushed (type 1, action 5) as the calendar shows the visit now, or as the
    // server holds it when the calendar shows another day; never a visit of status 7, and
    // nothing without a calendar.
    void setCalendarVisitStatus(quint8 status);
    void setCalendar(const CardCalendar &calendar) { m_calendar = calendar; }
    const CardCalendar &calendar() const { return m_calendar; }
    void requestBillList();
    // The card's visit blocks, newest first.
    std::function<QList<ToothVisitWidget *>()> blocks;
    // A press on a visit's bill button or its compose button.
    void visitBillButtonClicked(QAbstractButton *button);
    // After the editor of a composed bill closed: the visits' buttons show the bills.
    void refreshVisitBillButtons(BillDialog *dialog, const QList<quint32> &appointmentIds);
    // The buttons of that name on every visit after its bill's editor closed (action 3: deleted).
    void showEditedBill(const QString &name, const Data::Bill &edited);
    void updateCalendarFromBill(const Data::Bill &bill);
    // "TK(avatud) #H125", "müügi #A-7".
    static QString buttonText(const Data::Bill &bill);
    // Runs a stored bill's editor (request 42 by "billId" with that wait); the editor's bill, or
    // an empty bill when none opened.
    Data::Bill openBill(uint billId, int waitMs);

    // Tests answer the questions: the bill kind (the button's position), yes/no questions (true
    // yes) and the open-bill question (0 "Jah", 1 "Ei", 2 a new bill), and run the editor.
    static void setQuestionRuns(const std::function<int(QMessageBox *box)> &run);
    static void setEditorRun(const std::function<void(BillDialog *editor)> &run);

public slots:
    void continueBillCheck(bool hk, bool newRTA, double HKravi, double HKProt, bool askAlways);
    void finalizeBillCheck(bool hk, bool newRTA, double HKravi, double HKProt, bool askAlways);
    void offerOpenBill(bool hk, bool newRTA, uint billId, double HKravi, double HKProt);

private:
    bool yes(const QString &title, const QString &text, bool defaultYes);
    quint16 entryCreator() const;
    // False once the card has been closed: what a queued step would open then has no window to
    // belong to, and the card's deletion may already be on its way.
    bool cardOpen() const;

    QPointer<QWidget> m_card;
    bool m_cardClosed = false;
    Data::Appoint m_appoint;
    Data::Appoint m_activeAppoint;
    QList<Data::ToothVisit> m_visitList;
    ToothVisitEditor *m_editor;
    std::function<QString()> m_dmf;
    CardCalendar m_calendar;
};
