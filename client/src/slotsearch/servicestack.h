#pragma once

// Choosing a visit's services from the clinic's extra service list: service groups with their
// counts, the services of a group with the staff who may perform each, a search line, and the
// chosen services with their total length and price. As services are chosen, only those the
// remaining candidate performers can all do stay listed; the length goes out in whole calendar
// intervals.

#include "data/records/appoint.h"
#include "data/records/user.h"

#include <QHash>
#include <QModelIndex>
#include <QWidget>

namespace Ui {
class ServiceStack;
}
class QTreeWidgetItem;

class ServiceStack : public QWidget
{
    Q_OBJECT

public:
    explicit ServiceStack(QWidget *parent = nullptr);
    ~ServiceStack() override;

    Ui::ServiceStack *ui;

    bool setParameter(const QString &key, const QString &value);
    bool setDoctors(const QHash<QString, Data::User> &doctors);
    double totalPrice() const { return m_totalPrice; }
    QHash<QString, Data::User> doctors() const { return m_candidates; }
    bool isNarrowing() const { return m_narrowing; }

signals:
    void lengthChange(int length);

public slots:
    void doctorSpecialityChanged(bool countOnly = false);
    void doctorItemSelected(QModelIndex idx);
    void doctorItemUnSelected(QModelIndex idx);
    void calculateSpeciality(bool forceLength = true);
    void on_searchService_textChanged(QString search);
    void setupCodes();

private:
    void setupGroups();
    void updateGroupLabels();
    void updateCandidates();
    void afterChoice();
    void addChosen(const QStringList &texts, const QStringList &performers);
    double priceOf(const QString &code, double listed) const;
    bool candidateCan(const Data::User &candidate, const QStringList &performers) const;

    int m_interval;
    Data::Appoint m_appoint;
    QHash<QString, Data::User> m_performers;
    QHash<QString, Data::User> m_candidates;
    bool m_narrowing = false;
    QString m_search;
    qint16 m_groupRow = 0;
    QHash<QString, int> m_groupCounts;
    double m_totalPrice = 0;
};
