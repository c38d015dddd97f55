/*
 * Lists the bills of one payor kind and status from a temporary view over the bills table, and
 * turns stored codes, dates and sums into display texts. The constructor makes the view, builds
 * the filter from the arguments and the user's level, and loads the rows; setListed() later
 * empties or refills the list. data() often needs other columns of the same row and reads them
 * through stored(), which bypasses its own formatting. Overdue flags and users are cached, as
 * painting asks for them again and again.
 */
#include "client/src/bills/billsadminmodel.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/records/billfigures.h"
#include "data/records/billstatus.h"

#include <QColor>
#include <QSqlQuery>

#include <algorithm>

namespace {
// The order of the columns is part of the contract: the header captions below go by position, so a
// column added in the middle shifts those after it. The debt column is a constant 0 that only
// holds the place; data() works out the shown figure from the patient's sum and the paid sum.
const char *const ViewStatement =
    "CREATE TEMPORARY VIEW IF NOT EXISTS billsAdminView AS SELECT id, billSerialno, billNo, ehkCode, appProfileCode, "
    "doctorName, clinicName, patientLastName || ' ' || patientFirstName AS pName, billStarted, billClosed, payDate, "
    "billSum, status, payor, paid, patientId, paydByPatientSum, 0 AS debt, reason, defPaymentType, cur, appType, "
    "packDate, raviType, RTA, patientPayorCompanyName, patientSsid, doctorId, createdBy, createdTime, "
    "CASE WHEN overWork > 0 THEN 'X' ELSE NULL END AS overWork FROM bills ORDER BY billStarted, billNo";

QString shortDate(const QVariant &value)
{
    // The first ten characters are the date part of an ISO time: "2024-03-05T10:00:00" gives
    // 05.03.24. Text that is not a date gives an empty string.
    return QDate::fromString(value.toString().left(10), Qt::ISODate).toString(QStringLiteral("dd.MM.yy"));
}

} // namespace

QString BillsAdminModel::statusName(int status, int payor)
{
    switch (status) {
    case Data::BillOpen: return QStringLiteral("Kinnitamata");
    // An approved bill is named by what it waits for, which depends on the payor. For payors other
    // than the Fund and the patient it reads the same as a printed one.
    case Data::BillApproved:
        return payor == Data::Bill::HealthInsuranceFundPayor ? QStringLiteral("Edastamata")
            : payor == Data::Bill::PatientPayor              ? QStringLiteral("Maksmata")
                                                             : QStringLiteral("Prinditud");
    case Data::BillPrinted: return QStringLiteral("Prinditud");
    case Data::BillWrittenOff: return QStringLiteral("Mahakantud");
    case Data::BillPaid: return QStringLiteral("Makstud");
    case Data::BillOverdue: return QStringLiteral("Tähtajaks maksmata");
    case Data::BillSentToFund: return QStringLiteral("Edastatud");
    case Data::BillRejected: return QStringLiteral("Vigane");
    case Data::BillDeleted: return QStringLiteral("Kustutatud püsivalt");
    // A status without a name is shown as its number rather than left blank.
    default: return QString::number(status);
    }
}

BillsAdminModel::BillsAdminModel(Data::Bill::Payors payor, int statusFilter, QObject *parent)
    : QSqlTableModel(parent), m_payor(payor), m_statusFilter(statusFilter), m_appTypeNames(Model::appTypeNames())
{
    // The view holds no user's restriction: it outlives the login that made it.
    QSqlQuery(QString::fromLatin1(ViewStatement));
    setEditStrategy(OnManualSubmit);
    setTable(QStringLiteral("billsAdminView"));

    const QString kind = QString::number(int(payor));
    QString filter;
    // Overdue is worked out here and not looked up as a status: approved bills whose due date has
    // passed. The dates are ISO texts, so comparing them as strings follows the calendar, and a
    // bill due today is not yet included.
    switch (statusFilter) {
    case Data::BillOverdue:
        // Today is the server's, like the red of the same bills.
        filter = QStringLiteral("status='%1' AND payor='%2' AND ifnull(payDate,'') <> '' AND payDate < '%3'")
                     .arg(QString::number(Data::BillApproved), kind, Socket::dateTime().date().toString(Qt::ISODate));
        break;
    case AllBills:
        filter = QStringLiteral("payor='%1'").arg(kind);
        break;
    case ClosedBills:
        filter = QStringLiteral("status NOT IN ('%1', '%2') AND payor='%3'")
                     .arg(QString::number(Data::BillOpen), QString::number(Data::BillNoStatus), kind);
        break;
    default:
        filter = QStringLiteral("status='%1' AND payor='%2'").arg(statusFilter).arg(kind);
        break;
    }
    const Data::User user = Socket::user();
    const qint32 level = user.level();
    // The level is a set of bits, so one user can hold several. A doctor who is also a manager is
    // not limited to their own bills.
    if (Socket::value("Bills/hideBills", Data::FirmLevel, false).toBool() && (level & Data::User::DoctorLevel) && !(level & Data::User::ManagerLevel))
        filter += QStringLiteral(" AND doctorId='%1'").arg(user.id());
    // Reception without the manager level sees paid patient bills only from the lock date on, or
    // from 2000-01-01 when none is set.
    if (payor == Data::Bill::PatientPayor && statusFilter == Data::BillPaid && (level & Data::User::ReceptionLevel) && !(level & Data::User::ManagerLevel)) {
        const QDate from = Socket::value("Bills/regLockDate", Data::FirmLevel, QDate(2000, 1, 1)).toDate();
        filter += QStringLiteral(" AND billClosed >= '%1'").arg(from.toString(QStringLiteral("yyyy-MM-dd")));
    }
    m_today = Socket::dateTime().date();
    // The flags are stored by row number, so inserted, removed or changed rows would leave them on
    // the wrong bill. They are dropped whole and worked out again on demand.
    const auto forget = [this] { m_overdue.clear(); };
    connect(this, &QAbstractItemModel::modelReset, this, forget);
    connect(this, &QAbstractItemModel::rowsInserted, this, forget);
    connect(this, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(this, &QAbstractItemModel::dataChanged, this, forget);
    setFilter(filter);
    select();

    // Keys are column positions in the view. Columns left out, such as 13 and 15, keep their field
    // names as headers.
    const QMap<int, QString> captions{
        {0, QStringLiteral("ID")},           {1, QStringLiteral("Seeria")},        {2, QStringLiteral("Nr")},
        {3, QStringLiteral("Tervisekassa")}, {4, QStringLiteral("Profiil")},       {5, QStringLiteral("Arst")},
        {6, QStringLiteral("Kliinik")},      {7, QStringLiteral("Patsient")},      {8, QStringLiteral("Alustatud")},
        {9, QStringLiteral("Lõpetatud")},    {10, QStringLiteral("Maksetähtaeg")}, {11, QStringLiteral("Summa")},
        {12, QStringLiteral("Staatus")},     {14, QStringLiteral("Makstud")},      {17, QStringLiteral("Võlg")},
        {18, QStringLiteral("Põhjus")},      {19, QStringLiteral("Maksetingimus")}, {21, QStringLiteral("Raviteenus")},
        {22, QStringLiteral("Paki kuupäev")}, {23, QStringLiteral("Hüvitise määr")}, {25, QStringLiteral("Firma")},
        {26, QStringLiteral("Patsiendi IK")}, {27, QStringLiteral("Arsti IK")},    {28, QStringLiteral("Arve looja")},
        {29, QStringLiteral("Loomisaeg")},   {30, QStringLiteral("Ületöö")}};
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        setHeaderData(it.key(), Qt::Horizontal, it.value(), Qt::EditRole);
}

BillsAdminModel::~BillsAdminModel() = default;

void BillsAdminModel::setListed(bool listed)
{
    // Set before select(), which builds its query through selectStatement() and reads the flag
    // there.
    m_listed = listed;
    select();
}

QString BillsAdminModel::selectStatement() const
{
    // The false condition returns no rows but all the columns, so column positions stay valid
    // while the list is empty.
    if (!m_listed)
        return QStringLiteral("SELECT * FROM billsAdminView WHERE 0");
    return QSqlTableModel::selectStatement();
}

QVariant BillsAdminModel::stored(int row, int column) const
{
    // Calls the base class by name: going through this class's data() would return formatted text
    // and, from inside data(), call itself without end.
    return QSqlTableModel::data(index(row, column), Qt::DisplayRole);
}

double BillsAdminModel::shownPaid(int row) const
{
    // The figure is computed in whole cents and divided back, so 1250 cents become 12.5.
    return Data::billShownPaidCents(Money::toCents(stored(row, PatientSum).toDouble()),
                                    Money::toCents(stored(row, Paid).toDouble()))
        / 100.0;
}

bool BillsAdminModel::overdue(int row) const
{
    // Each flag is -1 for not yet known, 0 for no and 1 for yes. The list grows to the current row
    // count, and only the added part is set to -1, so answers already found are kept.
    if (row >= m_overdue.size()) {
        const int known = m_overdue.size();
        m_overdue.resize(std::max(row + 1, rowCount()));
        std::fill(m_overdue.begin() + known, m_overdue.end(), qint8(-1));
    }
    qint8 &known = m_overdue[row];
    if (known < 0) {
        const QDate payDate = QDate::fromString(stored(row, PayDate).toString().left(10), Qt::ISODate);
        const int status = stored(row, Status).toInt();
        // The status test is a range over the numeric values from BillApproved to BillWrittenOff,
        // so renumbering the statuses would change which rows turn red. A due date equal to today
        // does not count as overdue.
        known = payDate.isValid() && payDate < m_today && status >= Data::BillApproved && status <= Data::BillWrittenOff
            && stored(row, Payor).toInt() == 1;
    }
    return known;
}

Data::User BillsAdminModel::user(int id) const
{
    // Each id is looked up once and then kept. The signals that clear the overdue flags do not
    // clear this cache.
    auto found = m_users.constFind(id);
    if (found == m_users.constEnd())
        found = m_users.insert(id, Model::doctor(quint16(id), false));
    return found.value();
}

QVariant BillsAdminModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QSqlTableModel::data(index, role);
    const int row = index.row();
    if (role == Qt::BackgroundRole) {
        if (overdue(row))
            return QColor(252, 42, 67, 150);
        return QSqlTableModel::data(index, role);
    }
    // Other roles get the stored value, so code that reads with Qt::EditRole sees raw codes and
    // sums.
    if (role != Qt::DisplayRole)
        return QSqlTableModel::data(index, role);
    switch (index.column()) {
    case Started:
    case PackDate:
        return shortDate(stored(row, index.column()));
    case Closed:
    case PayDate:
        // Bills with status 1 show no closing or due date, even if the row holds one.
        return stored(row, Status).toInt() == 1 ? QString() : shortDate(stored(row, index.column()));
    case Sum:
        // Payor 0 shows the bill's whole sum, other payors the patient's share.
        return Money::amountText(stored(row, stored(row, Payor).toInt() == 0 ? Sum : PatientSum).toDouble());
    case Status:
        // The model's own payor can stand in for the row's, because every filter branch limits the
        // rows to that payor.
        return statusName(stored(row, Status).toInt(), m_payor);
    case Paid:
        return Money::amountText(shownPaid(row));
    case Debt:
        return Money::text(Data::billOwedCents(Money::toCents(stored(row, PatientSum).toDouble()),
                                               Money::toCents(stored(row, Paid).toDouble())));
    case PaymentTerm: {
        const int term = stored(row, PaymentTerm).toInt();
        // Terms 0 and 99 read as cash, 2 as card, and the rest as bank transfer.
        return term == 0 || term == 99 ? QStringLiteral("sularahas")
            : term == 2                ? QStringLiteral("kaardimakse")
                                       : QStringLiteral("ülekanne");
    }
    case AppType: {
        // Only the low byte names the type: a stored 289 is 256 + 33 and is looked up as 33. A
        // code without a name shows as its number.
        const quint8 code = quint8(stored(row, AppType).toInt() & 0xff);
        return m_appTypeNames.value(code, QString::number(code));
    }
    case RaviType: {
        const int appType = stored(row, AppType).toInt();
        return appType == 33 || appType == 35 ? stored(row, RaviType).toString() : QString();
    }
    case Company:
    case PatientCode:
    case OverWork:
        return stored(row, index.column()).toString();
    case DoctorCode:
        return QString::fromUtf8(user(stored(row, DoctorCode).toInt()).ssid());
    case CreatedBy:
        return user(stored(row, CreatedBy).toInt()).displayName(false);
    case CreatedTime: {
        const QVariant time = stored(row, CreatedTime);
        // The time may be ISO text or a count of seconds since 1970. Null is tested separately,
        // since it would convert to 0 and show as a date around 1970.
        const QDateTime when = time.type() == QVariant::String ? QDateTime::fromString(time.toString(), Qt::ISODate)
                                                                : QDateTime::fromSecsSinceEpoch(time.toLongLong());
        return time.isNull() ? QString() : when.toString(QStringLiteral("dd.MM.yy HH:mm"));
    }
    default:
        return QSqlTableModel::data(index, role);
    }
}
