/*
 * Binds a sortable, captioned table model to bills_payment and reads it once on construction;
 * afterwards only the look of the date column differs from the stored values.
 */
#include "client/src/bills/billpaymentmodel.h"

#include "client/src/cache/workingtables.h"

#include <QDate>

BillPaymentModel::BillPaymentModel(QObject *parent) : QSqlTableModel(parent)
{
    // Comes before setTable(), which reads the table's fields from the database and so needs the
    // table to exist.
    WorkingTables::createBillsStructure();
    setTable(QStringLiteral("bills_payment"));
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setSort(BillType, Qt::AscendingOrder);
    const QList<QPair<int, const char *>> headers{
        {ClinicId, QT_TR_NOOP("Kliinik")},     {PatientId, QT_TR_NOOP("Patsient")},
        {Ssid, QT_TR_NOOP("Isikukood")},       {BillNo, QT_TR_NOOP("Arve nr")},
        {PaymentType, QT_TR_NOOP("Makseviis")}, {BillType, QT_TR_NOOP("Tingimus arvel")},
        {Date, QT_TR_NOOP("Kuupäev")},         {Amount, QT_TR_NOOP("Makse summa")},
        {BillSum, QT_TR_NOOP("Summa arvel")},  {DeskId, QT_TR_NOOP("Kassa")},
        {Text, QT_TR_NOOP("Order")},           {CheckNo, QT_TR_NOOP("Kviitungi#")},
        {Bank, QT_TR_NOOP("Pank")},            {Reason, QT_TR_NOOP("Selgitus")}};
    for (const auto &header : headers)
        setHeaderData(header.first, Qt::Horizontal, tr(header.second));
    select();
}

QVariant BillPaymentModel::data(const QModelIndex &index, int role) const
{
    // Only the display text changes: 5 March 2024 shows as 05.03.24 and a null date as nothing,
    // while Qt::EditRole still returns the stored value.
    if (index.column() == Date && role == Qt::DisplayRole)
        return QSqlTableModel::data(index, role).toDate().toString(QStringLiteral("dd.MM.yy"));
    return QSqlTableModel::data(index, role);
}
