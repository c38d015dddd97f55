#pragma once

// The lines of imported bank statements (bills_payment_20022) as the review window shows and
// edits them: status, payer, date, amount and explanation, the patient and bill they are matched
// to or the prepayment they make; saved back to the server or turned into payments. One model
// a running client, registered as the window's statement lines.

#include "client/src/payors/statementlines.h"
#include "data/records/patient.h"

#include <QItemDelegate>
#include <QSqlTableModel>

namespace Data {
class Bill;
class BillList;
}

class QStandardItemModel;

class Import20022Model : public QSqlTableModel, public StatementLines
{
    Q_OBJECT

public:
    enum Column {
        Ok = 0, PaymentId = 1, NtryRef = 2, AcctSvcrRef = 3, Iban = 4, Ref = 5, PayerName = 6, PayerIdCode = 7,
        Date = 8, Ustrd = 9, Amount = 10, ClinicId = 11, PatientId = 12, BillNo = 13, PaymentType = 14, BillId = 15,
        BillType = 16, CBy = 17, Text = 21, Mlog = 25, MsgId = 27, BillInfo = 28, PatientInfo = 29
    };

    explicit Import20022Model(QObject *parent);

    // The client's one model, made on first use (as a child of the cache's Model) and registered
    // as the statement lines.
    static Import20022Model *instance();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Stores the edits and sends every line as it stands; false when the edits could not be stored,
    // the table could not be read or the lines could not be sent.
    bool save20022Payments();
    // Pays every unprocessed matched line (a bill payment, a prepayment, or both for an overpaid
    // bill) and marks it processed; false with the reason when it stopped (the edits not stored,
    // or a line not sent).
    bool send20022Payments(QString &text);

    // "%1-%2": the patient's name, first name first, and personal code.
    static QString patientInfo(const Data::Patient &patient);
    // "%1%2 - %3€": prefix, number and the patient's share with two decimals.
    static QString billInfo(const Data::Bill &bill);

    QSqlTableModel *model() override { return this; }
    bool save() override { return save20022Payments(); }
    bool send(QString &error) override { return send20022Payments(error); }
    QAbstractItemDelegate *makeEditor(EditorColumn column, QObject *parent) override;
    void setBills(QAbstractItemDelegate *billEditor, const Data::BillList &bills, quint32 patientId) override;
};

// The status and payment-kind editors: a code chosen by its text.
class CodeComboDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    CodeComboDelegate(const QList<QPair<QString, QString>> &rows, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    QStandardItemModel *m_codes;
};

class OKDelegate : public CodeComboDelegate
{
    Q_OBJECT

public:
    explicit OKDelegate(QObject *parent);
};

class BillTypeDelegate : public CodeComboDelegate
{
    Q_OBJECT

public:
    explicit BillTypeDelegate(QObject *parent);
};

class BillComboDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit BillComboDelegate(QObject *parent);

    // The bills the editor offers; with patient id 0 each text starts with the bill's patient.
    void setBills(const Data::BillList &bills, quint32 patientId);
    QStandardItemModel *bills() const { return m_bills; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QStandardItemModel *m_bills;
};

class PatientComboDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit PatientComboDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;
    // Writes a chosen patient into the row: id, "%1-%2", and no bill.
    static void writePatient(QAbstractItemModel *model, const QModelIndex &index, const Data::Patient &patient);
};
