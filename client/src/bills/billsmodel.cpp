/*
 * Lists the bills of one patient from the local bills table and words each cell for display. The
 * constructor sets the filter, the headers and the day before it selects; data() then derives
 * texts, icon and colour from the stored values, which it reads through value(). A bill whose
 * Payor is 0 is a Fund bill and follows other rules for sums, debt and red. BillsView hides and
 * sizes the columns, some of them by settings.
 */
#include "client/src/bills/billsmodel.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/records/billstatus.h"

#include <QColor>
#include <QHeaderView>
#include <QIcon>
#include <QSqlRecord>

namespace {
// Status names read once per model: a list repaints often and the names do not change.
QHash<QString, QString> statusNames()
{
    // Keyed by the status id as text, which is how data() looks a name up. Without a status list
    // the map stays empty and the status column shows blanks.
    QHash<QString, QString> names;
    QSqlTableModel *statuses = Model::instance() ? Model::instance()->billStatusModel() : nullptr;
    if (!statuses)
        return names;
    for (int row = 0; row < statuses->rowCount(); ++row)
        names.insert(statuses->index(row, 0).data().toString(), statuses->index(row, 1).data().toString());
    return names;
}

} // namespace

// The area's icons live in its own resource, which a static library must load itself.
static void initResources()
{
    // Q_INIT_RESOURCE can't be used inside a namespace, so this function stands outside the
    // unnamed one above.
    Q_INIT_RESOURCE(bills);
}

BillsModel::BillsModel(QObject *parent, const Data::Appoint &appoint, const Data::User &user)
    : QSqlTableModel(parent), m_appoint(appoint), m_user(user), m_statusNames(statusNames())
{
    initResources();
    setTable(QStringLiteral("bills"));
    setEditStrategy(OnManualSubmit);
    QString filter = QStringLiteral("patientId = %1").arg(appoint.patientId());
    // With the setting on, a doctor who is not also a manager sees only their own bills: for
    // patient 12 and user 7 the filter becomes "patientId = 12 AND doctorId = 7".
    const bool hideBills = Socket::value("Bills/hideBills", Data::FirmLevel, false).toBool();
    if (hideBills && (user.level() & Data::User::DoctorLevel) && !(user.level() & Data::User::ManagerLevel))
        filter += QStringLiteral(" AND doctorId = %1").arg(user.id());
    setFilter(filter);
    const QStringList headers{{}, QStringLiteral("Seeria"), QStringLiteral("Nr"), QStringLiteral("Alustatud"),
                              QStringLiteral("Lõpetatud"), QStringLiteral("Tervisekassa")};
    // Texts go to columns by their place in the list; the empty first one only keeps the count
    // right, and column 0 is skipped.
    for (int column = 1; column < headers.size(); ++column)
        setHeaderData(column, Qt::Horizontal, headers.at(column));
    setHeaderData(BillSum, Qt::Horizontal, QStringLiteral("Summa"));
    setHeaderData(PatientSum, Qt::Horizontal, QStringLiteral("Makstud"));
    setHeaderData(Debt, Qt::Horizontal, QStringLiteral("Võlg"));
    setHeaderData(DoctorName, Qt::Horizontal, QStringLiteral("Arst"));
    setHeaderData(Payor, Qt::Horizontal, QStringLiteral("TK arve"));
    setHeaderData(Status, Qt::Horizontal, QStringLiteral("Staatus"));
    setHeaderData(RaviType, Qt::Horizontal, QStringLiteral("Hüvitise määr"));
    m_today = Socket::dateTime().date();
    select();
}

QColor BillsModel::overdueColor()
{
    return QColor(252, 42, 67, 150);
}

// Calls the base class by name to get the stored value. Going through this class's data() would
// return worded text and call itself without end.
QVariant BillsModel::value(int row, int column) const
{
    return QSqlTableModel::data(index(row, column), Qt::DisplayRole);
}

// The paid amount takes the sign of a negative bill: for a sum of -50 with 50 stored as paid it
// gives -50, and the debt comes out as -50 - (-50) = 0.
double BillsModel::shownPaid(int row) const
{
    const double paid = value(row, Paid).toDouble();
    return value(row, PatientSum).toDouble() < 0 ? -paid : paid;
}

QVariant BillsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QSqlTableModel::data(index, role);
    const int row = index.row();
    const bool fund = value(row, Payor).toInt() == 0;
    if (role == Qt::BackgroundRole) {
        const int status = value(row, Status).toInt();
        const QDate payDate = value(row, PayDate).toDate();
        // The day of payment itself is not yet overdue: a bill payable on the 10th turns red on
        // the 11th. A bill without a valid date is not coloured.
        if (!fund && status >= Data::BillApproved && status <= Data::BillWrittenOff && payDate.isValid()
            && payDate < m_today)
            return overdueColor();
        return QSqlTableModel::data(index, role);
    }
    if (role == Qt::DecorationRole && index.column() == Payor) {
        initResources();
        return fund ? QIcon(QStringLiteral(":/images/images/checked_12x12.png")) : QIcon();
    }
    if (role != Qt::DisplayRole)
        return QSqlTableModel::data(index, role);
    switch (index.column()) {
    case Started:
    case Closed:
        return value(row, index.column()).toDate().toString(QStringLiteral("dd.MM.yy"));
    case BillSum:
        return Money::amountText(value(row, fund ? BillSum : PatientSum).toDouble());
    case PatientSum:
        return fund ? QStringLiteral("0.0") : Money::amountText(shownPaid(row));
    case Debt:
        // Subtracted in whole cents to keep rounding remainders out of the text: 30.00 less 10.10
        // is 3000 - 1010 = 1990 cents.
        return fund ? QStringLiteral("0.0") : Money::text(Money::toCents(value(row, PatientSum).toDouble()) - Money::toCents(shownPaid(row)));
    case Payor:
        // The icon alone marks a Fund bill; the empty text keeps the stored number from showing
        // beside it.
        return QString();
    case Status:
        return m_statusNames.value(value(row, Status).toString());
    case RaviType: {
        const int appType = value(row, AppType).toInt();
        return appType == 33 || appType == 35 ? value(row, RaviType) : QVariant(QString());
    }
    default:
        return QSqlTableModel::data(index, role);
    }
}

BillsView::BillsView(QWidget *parent) : QTreeView(parent) {}

// Columns can be hidden and sized only once the base class has the model. Hidden ones remain
// readable in the model, and data() still uses them.
void BillsView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    for (int column : {0, 1, 5, 6, 7, 8, 9, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28})
        setColumnHidden(column, true);
    setColumnHidden(BillsModel::RaviType, !Socket::value("Company/HKHyvitis", Data::UserLevel, false).toBool());
    setColumnWidth(1, 50);
    for (int column : {2, 3, 4, 5})
        setColumnWidth(column, 70);
    for (int column : {10, 11, 12, 14})
        setColumnWidth(column, 60);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    if (!Socket::value("Company/HK", Data::FirmLevel, true).toBool())
        setColumnHidden(BillsModel::Payor, true);
}
