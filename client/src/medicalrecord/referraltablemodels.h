#pragma once

// The e-consultations addressed to the organisation and the referrals of one patient, as the
// list queries give them; read-only, sorted by a proxy in the windows.

#include "client/src/medicalrecord/referralrecords.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QStyledItemDelegate>

#include <optional>

namespace Zuvelo {

// The list both tables show, in the order last set.
class ReferralTableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    void setReferrals(const QList<ReferralListItem> &referrals);

protected:
    // The referral of a display-role index that exists, else null.
    const ReferralListItem *shown(const QModelIndex &index, int role) const;

    QList<ReferralListItem> m_referrals;
};

class OrganizationEConsultsTableModel : public ReferralTableModel
{
    Q_OBJECT

public:
    explicit OrganizationEConsultsTableModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // `row` must exist.
    ReferralListItem referralAt(int row) const;
};

class PatientReferralsTableModel : public ReferralTableModel
{
    Q_OBJECT

public:
    explicit PatientReferralsTableModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    std::optional<ReferralListItem> referralAt(int row) const;
};

// Marks the end dates (column 2) that run out within the threshold, or have, or are missing.
class OrganizationEConsultsTableDelegate : public QStyledItemDelegate
{
public:
    explicit OrganizationEConsultsTableDelegate(QObject *parent = nullptr);

    int threshold = 0; // days
    // Today, by the server's clock unless set.
    void setToday(const QDate &today) { m_today = today; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QDate m_today;
};

// "%1 %2 (%3)": given name, family name, code.
QString personText(const PersonName &name, const QString &code);
// Each qualifier code followed by one blank.
QString qualifierCodes(const MedicalService &service);
// The referral's kind for a list: lower case, without the word "saatekiri".
QString referralKindText(const QString &type);

} // namespace Zuvelo
