#pragma once

// What the treatment card's diary decides for each listed visit from the local tables: the day
// windows of its add-tooth and compose-bill buttons, its bills and their buttons, the documents
// written at it and which entries share one block.

#include <QDate>
#include <QHash>
#include <QList>
#include <QPushButton>
#include <QString>

// The button of a Health Insurance Fund bill in a visit's header.
class HKButton : public QPushButton
{
    Q_OBJECT

public:
    explicit HKButton(QWidget *parent = nullptr);
};

// The button of a sales bill in a visit's header.
class CashButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CashButton(QWidget *parent = nullptr);
};

namespace VisitDiary {

// A visit takes a further tooth while its day is no older than today minus (visitDays - 1).
bool addsTooth(const QDate &visitDay, const QDate &today, int visitDays);
// A bill can be composed while the day lies between today minus (billDays - 1) and today.
bool composesBill(const QDate &visitDay, const QDate &today, int billDays);

struct BillButton
{
    quint32 id = 0;
    int status = 0;
    QString number;
    QString serial;
    quint32 doctorId = 0;
};

// The bills of payor (0 Fund, 1 sales) whose rows name the visit as one whole element of their
// visit list ("12,23" names 23, "1234" does not), deleted ones (status 4) left out; with a
// doctor only that doctor's bills.
QList<BillButton> billsOfVisit(quint32 patientId, int payor, quint32 appId, qint64 doctorId = -1);
// "TK(avatud) #H125", "TK #H125", "müügi(avatud) #7", "müügi #7".
QString billText(bool fund, const BillButton &bill);
QString billName(bool fund, const BillButton &bill);
// A doctor who does not manage sees no colleague's bills while the firm hides them.
bool hidesBill(bool hideBills, quint32 userLevel, quint32 userId, quint32 billDoctor);

// The id of the prescription (table "recipes"), referral ("directives") or certificate
// ("proofs") written at the visit; 0 when none.
quint32 documentOf(const QString &table, quint32 appId);
// The id a document button's object name carries after its prefix ("recipeButton_12" gives 12);
// 0 for a name without the prefix or without a number after it.
quint32 documentId(const QString &objectName, const QString &prefix);

// A note as HTML: one that an editor stored holds its document's HTML ("HTML" in its head), an
// older one plain lines.
QString noteHtml(const QString &note);

// Per entry (toothVisitMasterData.tmpID) its codes and quantities as text, the part of the
// grouping rule that compares codes.
QHash<int, QString> codesByEntry(const QList<int> &tmpIds, quint32 patientId);

} // namespace VisitDiary
