#pragma once

// The bank-statement lines as the review window needs them: the editable model over
// bills_payment_20022 (manual submit, deleted lines filtered out), its save and its import into
// payments, and the editors of the status, patient, bill and payment-kind columns. The bank
// import feature registers its own with set(); the window works on whatever is registered.

namespace Data {
class BillList;
}

class QAbstractItemDelegate;
class QObject;
class QSqlTableModel;

class StatementLines
{
public:
    // The columns the window edits: status, patient, bill and payment kind.
    enum EditorColumn { Status = 0, Patient = 12, Bill = 15, Kind = 16 };

    virtual ~StatementLines();

    virtual QSqlTableModel *model() = 0;
    // Submits the edits and sends every line to the server; false when the edits could not be
    // submitted, the lines could not be read or not be sent.
    virtual bool save() = 0;
    // Submits the edits and turns the lines into payments; false with the error set.
    virtual bool send(QString &error) = 0;
    // The editor of a column, made with the parent; null for a column without one.
    virtual QAbstractItemDelegate *makeEditor(EditorColumn column, QObject *parent) = 0;
    // The bills the bill editor offers for this patient.
    virtual void setBills(QAbstractItemDelegate *billEditor, const Data::BillList &bills, quint32 patientId) = 0;

    // Not owned; null when no bank import is there.
    static StatementLines *instance();
    static void set(StatementLines *lines);
};
