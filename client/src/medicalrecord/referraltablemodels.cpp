/*
 * Presents a list of ReferralListItem records as two flat, read-only tables that differ in their
 * columns and in how they hand a row back. ReferralTableModel holds the list and tells attached
 * views about resets and removals; the two derived models turn one record into cell values by
 * column number. In each model the header array, the column count and the switch in data() must
 * agree on the same order. The delegate colours the end dates of the organisation table and relies
 * on their being column 2.
 */
#include "client/src/medicalrecord/referraltablemodels.h"

#include "client/src/link/socket.h"

namespace Zuvelo {

namespace {

// Serves both tables; `columns` must be the length of `texts`, since it is the only bound on the
// index. Vertical headers and roles other than display get an empty value.
QVariant header(const char *const *texts, int columns, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns)
        return QVariant();
    return QAbstractTableModel::tr(texts[section]);
}

// The position in the array is the column number used by data(). Moving "Kehtiv kuni" away from
// position 2 would also make the delegate colour another column.
const char *const OrganizationHeaders[] = {QT_TR_NOOP("Staatus"),     QT_TR_NOOP("Kehtiv alates"),
                                           QT_TR_NOOP("Kehtiv kuni"), QT_TR_NOOP("Patsient"),
                                           QT_TR_NOOP("Teenuskood"),  QT_TR_NOOP("Teenuse täpsustus"),
                                           QT_TR_NOOP("Suunaja"),     QT_TR_NOOP("Suunav asutus")};
const char *const PatientHeaders[] = {QT_TR_NOOP("Kehtiv alates"), QT_TR_NOOP("Liik"),
                                      QT_TR_NOOP("Staatus"),       QT_TR_NOOP("Teenus"),
                                      QT_TR_NOOP("Suunaja"),       QT_TR_NOOP("Suunav asutus"),
                                      QT_TR_NOOP("Teostav asutus")};

} // namespace

QString personText(const PersonName &name, const QString &code)
{
    // One arg() call with all three texts fills the places in a single pass, so a "%1" inside a
    // name isn't taken for a placeholder, as it could be with chained calls.
    return QStringLiteral("%1 %2 (%3)").arg(name.given, name.family, code);
}

QString qualifierCodes(const MedicalService &service)
{
    QString text;
    for (const MedicalServiceQualifier &qualifier : service.qualifiers)
        text += qualifier.code + QLatin1Char(' ');
    return text;
}

QString referralKindText(const QString &type)
{
    // Lowering the case first lets the word be found however it was capitalised, and trimming
    // removes the blank it leaves: "Saatekiri uuringule" becomes "uuringule".
    return type.toLower().remove(QStringLiteral("saatekiri")).trimmed();
}

// ---- both tables ----

int ReferralTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_referrals.size();
}

bool ReferralTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // With five referrals, row 3 and count 2 pass (3 + 2 = 5), while count 3 is refused and
    // nothing changes.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_referrals.size())
        return false;
    // Qt expects the last removed row here, not the one after it, hence the - 1. The call must
    // come before the erase so that views and proxies can adjust their indexes.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_referrals.erase(m_referrals.begin() + row, m_referrals.begin() + row + count);
    endRemoveRows();
    return true;
}

void ReferralTableModel::setReferrals(const QList<ReferralListItem> &referrals)
{
    // The reset makes attached views drop their selection, so a choice that should survive has to
    // be restored afterwards, as chooseAgain does.
    beginResetModel();
    m_referrals = referrals;
    endResetModel();
}

// The pointer leads into m_referrals and holds only until the list is next changed. The column's
// upper limit isn't checked here; the switch in data() handles it by its default case.
const ReferralListItem *ReferralTableModel::shown(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.model() != this || index.row() < 0
        || index.column() < 0 || index.row() >= m_referrals.size())
        return nullptr;
    return &m_referrals.at(index.row());
}

// ---- organisation ----

OrganizationEConsultsTableModel::OrganizationEConsultsTableModel(QObject *parent) : ReferralTableModel(parent) {}

int OrganizationEConsultsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 8;
}

QVariant OrganizationEConsultsTableModel::data(const QModelIndex &index, int role) const
{
    const ReferralListItem *shownReferral = shown(index, role);
    if (!shownReferral)
        return QVariant();
    const ReferralListItem &referral = *shownReferral;
    switch (index.column()) {
    case 0:
        return referralStatusText(referral.status).value;
    case 1:
        // Dates are returned as QDate, not as text, so a sort proxy orders them by time and the
        // delegate can read the end date back.
        return referral.validityPeriod.startDate;
    case 2:
        return referral.validityPeriod.endDate;
    case 3:
        return personText(referral.patient.name, referral.patient.idDocument.idCode);
    case 4:
        return referral.requestedService.code;
    case 5:
        return qualifierCodes(referral.requestedService);
    case 6:
        return personText(referral.author.name, referral.author.healthWorkerCode);
    case 7:
        return referral.authorOrganization.name;
    default:
        return QVariant();
    }
}

QVariant OrganizationEConsultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(OrganizationHeaders, 8, section, orientation, role);
}

ReferralListItem OrganizationEConsultsTableModel::referralAt(int row) const
{
    // There is no range check before at(), so the row must come from a current selection of this
    // model.
    return m_referrals.at(row);
}

// ---- patient ----

PatientReferralsTableModel::PatientReferralsTableModel(QObject *parent) : ReferralTableModel(parent) {}

int PatientReferralsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

QVariant PatientReferralsTableModel::data(const QModelIndex &index, int role) const
{
    const ReferralListItem *shownReferral = shown(index, role);
    if (!shownReferral)
        return QVariant();
    const ReferralListItem &referral = *shownReferral;
    switch (index.column()) {
    case 0:
        return referral.validityPeriod.startDate;
    case 1:
        return referralKindText(referral.type);
    case 2:
        return referralStatusText(referral.status).value;
    case 3: {
        // The name alone when there are no qualifiers, otherwise the name with the qualifier codes
        // in brackets.
        const MedicalService &service = referral.requestedService;
        if (service.qualifiers.isEmpty())
            return service.name;
        return QStringLiteral("%1 (%2)").arg(service.name, qualifierCodes(service));
    }
    case 4:
        return personText(referral.author.name, referral.author.healthWorkerCode);
    case 5:
        return referral.authorOrganization.name;
    case 6:
        return referral.performerOrganization.name;
    default:
        return QVariant();
    }
}

QVariant PatientReferralsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(PatientHeaders, 7, section, orientation, role);
}

std::optional<ReferralListItem> PatientReferralsTableModel::referralAt(int row) const
{
    // A row outside the list, such as -1, gives an empty result, unlike the organisation table's
    // referralAt.
    if (row < 0 || row >= m_referrals.size())
        return std::nullopt;
    return m_referrals.at(row);
}

// ---- delegate ----

OrganizationEConsultsTableDelegate::OrganizationEConsultsTableDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void OrganizationEConsultsTableDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call must come first: it fills the option from the model, including
    // backgroundBrush, and would overwrite a colour set earlier.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != 2)
        return;
    const QDate end = index.model() ? index.data().toDate() : QDate();
    // A date given by setToday takes precedence; otherwise the server's clock is asked at each
    // painting, so the marks follow the day.
    const QDate today = m_today.isValid() ? m_today : Socket::dateTime().date();
    // An unknown today or end date counts as 0 days left, so it is marked with any threshold from
    // 0 up. With today the 10th and an end on the 15th, 5 days remain: threshold 7 marks the cell,
    // threshold 3 doesn't. Past dates give negative numbers and are marked too.
    const qint64 days = today.isValid() && end.isValid() ? today.daysTo(end) : 0;
    if (days <= threshold)
        option->backgroundBrush = QBrush(QColor(255, 115, 84));
}

} // namespace Zuvelo
