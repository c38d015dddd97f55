/*
 * Lets the user pick services from a price list, group by group, and narrows the offer to what the
 * remaining performers can do. A click copies a service's texts and performer keys into the chosen
 * tree, from which duration, price and candidates are worked out. afterChoice() then recomputes
 * these and refreshes the offered list and the group counts. m_candidates, m_narrowing and
 * m_search are the filters that doctorSpecialityChanged() reads, so they must be set before it
 * runs.
 */
#include "client/src/slotsearch/servicestack.h"

#include "ui_servicestack.h"

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/stringmap.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QSqlQuery>

namespace {

const QString AllServices = QStringLiteral("KÕIK TEENUSED");
const QString Nurses = QStringLiteral("ODE");
const int GroupWidth = 180;

bool isNurse(const Data::User &user)
{
    return user.speciality() == "N500";
}

// Matches the entry that means nurses in general, not one person: it has the name ODE but no user
// id. It arises in doctorSpecialityChanged() when the lookup of ODE finds no user.
bool isNursesPlaceholder(const Data::User &user)
{
    return user.id() == 0 && user.userName() == Nurses;
}

QStringList headers()
{
    return {ServiceStack::tr("Kood"), ServiceStack::tr("Nimetus"), ServiceStack::tr("Kestvus"), ServiceStack::tr("Hind"),
            ServiceStack::tr("Ettemaks")};
}

// Five matches headers() and the column loop in doctorItemSelected(); a new column has to be added
// in all of them.
void fitColumns(QTreeWidget *tree)
{
    for (int column = 0; column < 5; ++column)
        tree->resizeColumnToContents(column);
}

} // namespace

ServiceStack::ServiceStack(QWidget *parent) : QWidget(parent), ui(new Ui::ServiceStack)
{
    ui->setupUi(this);
    const int interval = Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt();
    // A zero or negative interval would divide by nothing.
    m_interval = interval > 0 ? interval : 15;
    ui->doctorSelect->setColumnCount(5);
    ui->doctorSelect->setHeaderLabels(headers());
    ui->doctorSelected->setColumnCount(5);
    ui->doctorSelected->setHeaderLabels(headers());
    fitColumns(ui->doctorSelect);
    fitColumns(ui->doctorSelected);
    ui->searchService->setEnabled(false);
    ui->maxLengthLbl->hide();
    ui->remainLenLbl->hide();
    // Billing from the choice is no feature of its one user, which hides it as well.
    ui->docAddBill->hide();
    connect(ui->doctorSpecialty, &QTreeWidget::itemSelectionChanged, this, [this] { doctorSpecialityChanged(false); });
    connect(ui->doctorSelect, &QTreeWidget::clicked, this, &ServiceStack::doctorItemSelected);
    connect(ui->doctorSelected, &QTreeWidget::clicked, this, &ServiceStack::doctorItemUnSelected);
    setupGroups();
}

ServiceStack::~ServiceStack()
{
    delete ui;
}

void ServiceStack::setupGroups()
{
    auto *all = new QTreeWidgetItem(ui->doctorSpecialty, {tr("KÕIK TEENUSED")});
    // Role data in column 0 is the group for the query, empty for all services; column 1 holds the
    // key into m_groupCounts. The visible text cannot serve, as updateGroupLabels() adds counts to
    // it.
    all->setData(0, Qt::UserRole, QString());
    all->setData(1, Qt::UserRole, all->text(0));
    m_groupCounts.insert(all->text(0), 0);
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT desc3 FROM priceList_additional GROUP BY desc3 ORDER BY lower(desc3)"))) {
        while (query.next()) {
            const QString group = query.value(0).toString();
            auto *item = new QTreeWidgetItem(ui->doctorSpecialty, {group});
            item->setData(0, Qt::UserRole, group);
            item->setData(1, Qt::UserRole, group);
            m_groupCounts.insert(group, 0);
        }
    }
    ui->doctorSpecialty->expandAll();
    doctorSpecialityChanged(true);
}

bool ServiceStack::setParameter(const QString &key, const QString &value)
{
    if (m_appoint.appId() != 0)
        return false;
    m_appoint.setParameter(key, value);
    return true;
}

bool ServiceStack::setDoctors(const QHash<QString, Data::User> &doctors)
{
    // An appointment that already has an id is not altered from here, and false tells the caller
    // so.
    if (m_appoint.appId() != 0)
        return false;
    // The given doctors serve both as known users and as the first filter.
    m_performers = doctors;
    m_candidates = doctors;
    doctorSpecialityChanged(true);
    return true;
}

// A price stored for this appointment's doctor and the code wins over the listed one; without such
// a row, or when the query fails, the listed price stays.
double ServiceStack::priceOf(const QString &code, double listed) const
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT desc2 FROM priceList_addPrices WHERE desc1=? AND desc3=? AND desc5 IS NULL"));
    query.addBindValue(int(m_appoint.appDoc()));
    query.addBindValue(code);
    if (query.exec() && query.next())
        return query.value(0).toDouble();
    return listed;
}

// A nurse qualifies through the shared key ODE or by user name, anybody else by user name alone.
// With keys "ODE,X" every N500 user passes, while another doctor passes only as X.
bool ServiceStack::candidateCan(const Data::User &candidate, const QStringList &performers) const
{
    if (isNurse(candidate))
        return performers.contains(Nurses) || performers.contains(candidate.userName());
    return performers.contains(candidate.userName());
}

// Runs in two modes. With false it rebuilds the visible list for the selected group; with true it
// goes over row 0, all services, and refreshes the counts without touching the list. Both modes
// apply the same search and candidate filters.
void ServiceStack::doctorSpecialityChanged(bool countOnly)
{
    if (ui->doctorSpecialty->selectedItems().isEmpty() && !countOnly)
        return;
    ui->searchService->setEnabled(true);
    int row = 0;
    if (!countOnly) {
        row = ui->doctorSpecialty->currentIndex().row();
        if (row != m_groupRow) {
            // Moving to another group drops the search text. The blocker stops clear() from
            // calling on_searchService_textChanged(), which would run this method again inside
            // itself.
            const QSignalBlocker blocker(ui->searchService);
            ui->searchService->clear();
            m_search.clear();
            m_groupRow = qint16(row);
        }
    }
    QTreeWidgetItem *group = ui->doctorSpecialty->topLevelItem(row);
    if (!group)
        return;
    const QString groupName = group->data(0, Qt::UserRole).toString();
    const bool everything = groupName.isEmpty();
    QSqlQuery query;
    if (everything) {
        query.prepare(QStringLiteral("SELECT desc1,desc2,desc5,desc6,desc7,desc8,desc9,desc3 FROM priceList_additional "
                                     "WHERE desc3!='' ORDER BY desc2"));
    } else {
        query.prepare(QStringLiteral("SELECT desc1,desc2,desc5,desc6,desc7,desc8,desc9,desc3 FROM priceList_additional "
                                     "WHERE desc3=? ORDER BY desc2"));
        query.addBindValue(groupName);
    }
    if (!query.exec())
        return;
    if (!countOnly)
        ui->doctorSelect->clear();
    if (everything) {
        for (auto it = m_groupCounts.begin(); it != m_groupCounts.end(); ++it)
            it.value() = 0;
    }
    DoctorListModel *users = Model::instance() ? Model::instance()->doctorListModel() : nullptr;
    while (query.next()) {
        const QString code = query.value(0).toString();
        const QString name = query.value(1).toString();
        // Code and name are searched as one string, so with code K1 and name Visiit the text "1
        // vis" matches too.
        if (!m_search.isEmpty() && !(code + QLatin1Char(' ') + name).contains(m_search, Qt::CaseInsensitive))
            continue;
        const QString serviceGroup = query.value(7).toString();
        const QString performerText = Data::StringMap(query.value(6).toByteArray()).value(QStringLiteral("ART_TEOSTAJA"));
        // A service in the group ANALÜÜSID, or with no performer named, skips the candidate filter
        // and gets no performer rows.
        const bool restricted = serviceGroup != QStringLiteral("ANALÜÜSID") && !performerText.isEmpty();
        QStringList keys;
        QList<QPair<QString, Data::User>> performers;
        if (restricted) {
            keys = performerText.split(QLatin1Char(','));
            for (const QString &key : qAsConst(keys)) {
                // Looked up once per key and then kept. An unknown key is stored as a user with id
                // 0 who has the key as name, so later name comparisons work and the list can say
                // that there is no such user.
                if (!m_performers.contains(key)) {
                    Data::User user = users ? users->userByName(key) : Data::User();
                    if (user.id() == 0)
                        user.setUserName(key);
                    m_performers.insert(key, user);
                }
                performers << qMakePair(key, m_performers.value(key));
            }
            if (!m_candidates.isEmpty()) {
                bool keep = false;
                // While narrowing, every remaining candidate must be able to do the service;
                // otherwise one is enough. With candidates A and B, a service that only A performs
                // is dropped in the first case and kept in the second.
                if (m_narrowing) {
                    keep = true;
                    for (const Data::User &candidate : qAsConst(m_candidates))
                        keep = keep && candidateCan(candidate, keys);
                } else {
                    for (const Data::User &candidate : qAsConst(m_candidates)) {
                        // The general nurse entry fits a service that names ODE as well as one
                        // that names a particular known nurse.
                        if (isNursesPlaceholder(candidate)) {
                            bool nurse = keys.contains(Nurses);
                            for (const QString &key : qAsConst(keys)) {
                                const Data::User user = m_performers.value(key);
                                nurse = nurse || (user.id() != 0 && isNurse(user));
                            }
                            keep = keep || nurse;
                        } else {
                            keep = keep || candidateCan(candidate, keys);
                        }
                    }
                }
                if (!keep)
                    continue;
            }
        }
        const double price = priceOf(code, query.value(3).toDouble());
        if (!countOnly) {
            auto *service = new QTreeWidgetItem(ui->doctorSelect,
                                                {code, name, query.value(2).toString(), QString::number(price, 'f', 2),
                                                 query.value(4).toString() == QLatin1String("1") ? tr("JAH") : tr("EI")});
            QFont bold = service->font(0);
            bold.setBold(true);
            for (const auto &performer : qAsConst(performers)) {
                QString text;
                if (performer.second.id() != 0)
                    text = performer.second.firstName() + QLatin1Char(' ') + performer.second.lastName();
                else if (performer.first == Nurses)
                    text = QStringLiteral("Õed");
                else
                    text = QStringLiteral("Ei ole kasutajat: %1").arg(performer.first);
                auto *row = new QTreeWidgetItem(service, {QString(), text});
                row->setData(1, Qt::UserRole, performer.first);
                row->setFont(1, bold);
            }
            if (!performers.isEmpty())
                service->setExpanded(true);
        }
        // A service adds to the total and to its own group: two in X and one in Y give 3, 2 and 1.
        if (everything) {
            m_groupCounts[group->data(1, Qt::UserRole).toString()] += 1;
            m_groupCounts[serviceGroup] += 1;
        }
    }
    if (countOnly)
        updateGroupLabels();
    else
        fitColumns(ui->doctorSelect);
}

void ServiceStack::updateGroupLabels()
{
    for (int row = 0; row < ui->doctorSpecialty->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = ui->doctorSpecialty->topLevelItem(row);
        // The label is made from the stored key, since the text shown may already have a count or
        // be shortened. Eliding in the middle keeps the count at the end readable, and the tooltip
        // has the full text.
        const QString key = item->data(1, Qt::UserRole).toString();
        if (!m_groupCounts.contains(key))
            continue;
        const QString text = QStringLiteral("%1 (%2)").arg(key).arg(m_groupCounts.value(key));
        item->setToolTip(0, text);
        const QFontMetrics metrics(item->font(0));
        item->setText(0, metrics.horizontalAdvance(text) > GroupWidth ? metrics.elidedText(text, Qt::ElideMiddle, GroupWidth - 18)
                                                                      : text);
    }
}

void ServiceStack::addChosen(const QStringList &texts, const QStringList &performers)
{
    auto *chosen = new QTreeWidgetItem(ui->doctorSelected, texts);
    if (!performers.isEmpty())
        chosen->setData(0, Qt::UserRole, performers);
}

void ServiceStack::doctorItemSelected(QModelIndex idx)
{
    Q_UNUSED(idx)
    QTreeWidgetItem *service = ui->doctorSelect->currentItem();
    // A performer's child row is no service, so a click on it does nothing.
    if (!service || service->parent())
        return;
    for (int row = 0; row < ui->doctorSelected->topLevelItemCount(); ++row) {
        if (ui->doctorSelected->topLevelItem(row)->text(0) == service->text(0))
            return;
    }
    QStringList performers;
    for (int child = 0; child < service->childCount(); ++child)
        performers << service->child(child)->data(1, Qt::UserRole).toString();
    // A service without named performers takes the present candidates as its own. If there are
    // none either, updateCandidates() passes over the row.
    if (performers.isEmpty())
        performers = m_candidates.keys();
    // Copied before afterChoice(), which can clear the offered list and delete the service item
    // with it.
    QStringList texts;
    for (int column = 0; column < 5; ++column)
        texts << service->text(column);
    addChosen(texts, performers);
    ui->doctorSelected->sortItems(1, Qt::AscendingOrder);
    fitColumns(ui->doctorSelected);
    m_search.clear();
    {
        const QSignalBlocker blocker(ui->searchService);
        ui->searchService->clear();
    }
    afterChoice();
}

void ServiceStack::doctorItemUnSelected(QModelIndex idx)
{
    if (!idx.isValid() || !ui->doctorSelected->topLevelItem(idx.row()))
        return;
    // takeTopLevelItem() hands over ownership, so the row is deleted here. The chosen tree is
    // flat, which lets idx.row() serve as the top-level index.
    delete ui->doctorSelected->takeTopLevelItem(idx.row());
    ui->doctorSelected->clearSelection();
    fitColumns(ui->doctorSelected);
    afterChoice();
}

// The candidates must be settled before the two passes that filter by them. Both passes are
// needed: the first returns early when no group is selected and does not touch the labels, the
// second updates only the counts.
void ServiceStack::afterChoice()
{
    calculateSpeciality(true);
    updateCandidates();
    doctorSpecialityChanged(false);
    doctorSpecialityChanged(true);
}

void ServiceStack::updateCandidates()
{
    // With a doctor already on the appointment the candidates stay as they are.
    if (m_appoint.appDoc() != 0)
        return;
    m_candidates.clear();
    m_narrowing = false;
    for (int row = 0; row < ui->doctorSelected->topLevelItemCount(); ++row) {
        const QStringList keys = ui->doctorSelected->topLevelItem(row)->data(0, Qt::UserRole).toStringList();
        if (keys.isEmpty())
            continue;
        // Rows fill the set until it has somebody, and later ones cut it down: A,B followed by B,C
        // leaves B. Once on, narrowing stays on for the rest of the loop, so a set that ran empty
        // is not filled again.
        if (row > 0 && !m_candidates.isEmpty())
            m_narrowing = true;
        if (!m_narrowing) {
            for (const QString &key : keys) {
                const Data::User user = m_performers.value(key);
                if (user.userName() == key)
                    m_candidates.insert(key, user);
            }
            continue;
        }
        QHash<QString, Data::User> kept;
        for (const QString &key : keys) {
            const Data::User user = m_performers.value(key);
            // A nurse named by this service stays if the earlier ones left ODE among the
            // candidates, and so can take the place of the general entry.
            if (m_candidates.contains(user.userName()) || (isNurse(user) && m_candidates.contains(Nurses)))
                kept.insert(user.userName(), user);
        }
        m_candidates = kept;
    }
    if (m_narrowing && m_candidates.contains(Nurses) && m_candidates.size() > 1)
        m_candidates.remove(Nurses);
    QStringList names;
    for (const Data::User &candidate : qAsConst(m_candidates))
        names << (isNursesPlaceholder(candidate) ? QStringLiteral("Õed (N500)")
                                                 : candidate.firstName() + QLatin1Char(' ') + candidate.lastName());
    names.sort();
    if (names.isEmpty())
        m_narrowing = false;
    if (auto *box = qobject_cast<QMessageBox *>(parentWidget()))
        box->setText(names.isEmpty() ? tr("Vali teenused")
                                     : QStringLiteral("%1 - %2").arg(tr("Vali teenused"), names.join(QStringLiteral(", "))));
}

// Sums the texts of the chosen rows, so prices are added already rounded to two decimals.
// forceLength decides whether the result becomes the appointment's length or is only shown.
void ServiceStack::calculateSpeciality(bool forceLength)
{
    int minutes = 0;
    double price = 0;
    for (int row = 0; row < ui->doctorSelected->topLevelItemCount(); ++row) {
        minutes += ui->doctorSelected->topLevelItem(row)->text(2).toInt();
        price += ui->doctorSelected->topLevelItem(row)->text(3).toDouble();
    }
    ui->doctorDuration->setText(tr("Kestvus: %1").arg(Data::Appoint::durationText(minutes)));
    m_totalPrice = price;
    ui->doctorCost->setText(tr("Maksumus: %1").arg(QString::number(price, 'f', 2)));
    // Integer division: 45 minutes at 15 give 3. Below one interval the method ends here, with the
    // total price and the plain labels already set.
    const int length = minutes / m_interval;
    if (minutes == 0 || length == 0)
        return;
    if (forceLength) {
        emit lengthChange(length);
        // Capped because quint8 would wrap: 300 would turn into 44.
        m_appoint.setAppLength(quint8(qMin(length, 255)));
        ui->doctorDuration->setText(tr("Kestvus: %1").arg(m_appoint.lengthText(m_interval)));
    } else {
        Data::Appoint copy = m_appoint;
        copy.setAppLength(quint8(qMin(length, 255)));
        ui->doctorDuration->setText(tr("Kestvus: %1").arg(copy.lengthText(m_interval)));
    }
}

void ServiceStack::on_searchService_textChanged(QString search)
{
    m_search = search.trimmed();
    doctorSpecialityChanged(false);
}

// Fills the chosen tree from the comma-separated docCodes. A code not found in the price list is
// skipped, and the appointment's length is left alone.
void ServiceStack::setupCodes()
{
    const QStringList codes = m_appoint.parameter(QStringLiteral("docCodes")).split(QLatin1Char(','));
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT desc1,desc2,desc5,desc6,desc7 FROM priceList_additional WHERE desc1=? LIMIT 1"));
    for (const QString &code : codes) {
        query.addBindValue(code);
        if (!query.exec() || !query.next())
            continue;
        const double price = priceOf(code, query.value(3).toDouble());
        addChosen({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                   QString::number(price, 'f', 2), query.value(4).toString() == QLatin1String("1") ? tr("JAH") : tr("EI")},
                  {});
    }
    ui->doctorSelected->sortItems(1, Qt::AscendingOrder);
    fitColumns(ui->doctorSelected);
    calculateSpeciality(false);
}
