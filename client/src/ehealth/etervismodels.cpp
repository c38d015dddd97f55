/*
 * Keeps each combo box as a flat list of identifiers, with the full records beside it in a hash
 * from which the row texts are worked out. A load goes through ask(), which clears the rows and
 * sends the query; the answer passes through keep(), which fills the hash and yields the
 * identifiers, and then through setRows(), which sorts them. The hash has to be filled before
 * setRows() runs, because sorting looks up the texts there. A counter shared by clear() and the
 * answer handler tells a current answer from an outdated one.
 */
#include "client/src/ehealth/etervismodels.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"

#include <algorithm>

namespace {
const int TimeoutMs = 60000;

// Data that cannot be converted to the list type gives an empty list, so such an answer leaves the
// combo box without rows.
template <class List>
List listOf(const QVariant &data)
{
    if (data.canConvert<List>())
        return data.value<List>();
    return List();
}

// The records by identifier, in answer order; a later record with the same identifier replaces
// the earlier one in its place.
template <class Record, class IdOf>
Data::OidIdList keep(const QList<Record> &records, QHash<Data::OidId, Record> &kept, IdOf idOf, bool skipEmpty)
{
    kept.clear();
    Data::OidIdList ids;
    for (const Record &record : records) {
        const Data::OidId id = idOf(record);
        if (skipEmpty && id.isEmpty())
            continue;
        // The first sight of an identifier fixes its place, while the insert below overwrites the
        // record. Answers A1, B, A2, where A1 and A2 share an identifier, give two rows, A then B,
        // and row A shows the data of A2.
        if (!kept.contains(id))
            ids << id;
        kept.insert(id, record);
    }
    return ids;
}
} // namespace

EtervisComboModel::EtervisComboModel(QObject *parent) : QAbstractItemModel(parent), m_context(new QObject(this)) {}

QModelIndex EtervisComboModel::index(int row, int column, const QModelIndex &parent) const
{
    // Top-level cells of the single column alone get an index, so the tree interface behaves as a
    // plain list: with 3 identifiers, rows 0 to 2 are valid and row 3 is not.
    if (parent.isValid() || row < 0 || row >= m_ids.size() || column != 0)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex EtervisComboModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int EtervisComboModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_ids.size();
}

int EtervisComboModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant EtervisComboModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const Data::OidId id = m_ids.value(index.row());
    if (role == Qt::DisplayRole)
        return displayText(id);
    if (role == Qt::UserRole)
        return QVariant::fromValue(id);
    return QVariant();
}

void EtervisComboModel::clear()
{
    // The counter starts at 0, so a first load runs as 1 and a second as 2; the first one's answer
    // still carries 1, no longer matches and is dropped. A plain clear() outdates a running load
    // in the same way.
    ++m_generation;
    beginResetModel();
    m_ids.clear();
    forget();
    endResetModel();
}

void EtervisComboModel::ask(int action, const QVariantMap &parameters,
                            const std::function<void(const Data::Response &)> &receive)
{
    clear();
    Data::Request request(Data::XteeType, QString());
    request.setParameter(QStringLiteral("action"), QVariant(action));
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        request.setParameter(it.key(), it.value());
    request.setParameter(QStringLiteral("clinic2"), QVariant(Model::issuerClinic().regNo()));
    Socket *link = Socket::instance();
    // Without a connection the model stays empty, and no error is signalled.
    if (!link)
        return;
    const quint64 generation = m_generation;
    // The context object is a child of the model and is destroyed with it. The generation is
    // captured by value, so it stays that of this query.
    link->send(request, TimeoutMs).then(m_context, [this, generation, receive](const Data::Response &response) {
        if (generation != m_generation)
            return;
        // The rows were already cleared when the query was sent, so a failure leaves the list
        // empty.
        if (response.status() == Data::StatusFailed) {
            emit error(response.data().toString());
            return;
        }
        receive(response);
    });
}

// Must run between beginResetModel() and endResetModel(), as it swaps the rows without telling the
// views, and after the records are kept, as displayText() looks them up.
void EtervisComboModel::setRows(Data::OidIdList ids)
{
    // Each text is built once here instead of again in every comparison of the sort.
    QHash<Data::OidId, QString> texts;
    for (const Data::OidId &id : qAsConst(ids))
        texts.insert(id, displayText(id));
    // Code unit by code unit: "Z" before "a", "Ü" after "z".
    std::sort(ids.begin(), ids.end(),
              [&texts](const Data::OidId &a, const Data::OidId &b) { return texts.value(a) < texts.value(b); });
    m_ids = ids;
}

EtervisResourcesComboBoxModel::EtervisResourcesComboBoxModel(QObject *parent) : EtervisComboModel(parent) {}

EtervisResourcesComboBoxModel::~EtervisResourcesComboBoxModel() = default;

void EtervisResourcesComboBoxModel::load(const QString &serviceCode, const QString &serviceName)
{
    QVariantHash service{{QStringLiteral("code"), serviceCode}, {QStringLiteral("name"), serviceName}};
    ask(26, {{QStringLiteral("services"), QVariantList{service}}},
        [this](const Data::Response &response) { receiveResources(response); });
}

void EtervisResourcesComboBoxModel::receiveResources(const Data::Response &response)
{
    // The reset opens before keep() runs, because keep() already changes the hash that data()
    // reads for the old rows.
    beginResetModel();
    // A resource without an identifier cannot be chosen again later: it is not listed.
    setRows(keep<Data::EtervisResource>(listOf<Data::EtervisResourceList>(response.data()), m_resources,
                                        [](const Data::EtervisResource &r) { return r.resourceId(); }, true));
    endResetModel();
}

Data::EtervisResource EtervisResourcesComboBoxModel::resource(const Data::OidId &id) const
{
    // An identifier that is not kept gives a default-constructed record, so callers need no
    // separate check before reading it.
    return m_resources.value(id);
}

QString EtervisResourcesComboBoxModel::displayTextOf(const Data::EtervisResource &resource)
{
    const QString place = resource.locationName().isEmpty() ? resource.companyName() : resource.locationName();
    // The three texts are put in by one arg() call, so a "%2" inside a place name is not taken for
    // a placeholder.
    return QStringLiteral("%1: %2, %3").arg(place, resource.locationAddress().toString(0), resource.name());
}

QString EtervisResourcesComboBoxModel::displayText(const Data::OidId &id) const
{
    return displayTextOf(m_resources.value(id));
}

EtervisResourceDoctorsComboBoxModel::EtervisResourceDoctorsComboBoxModel(QObject *parent) : EtervisComboModel(parent) {}

EtervisResourceDoctorsComboBoxModel::~EtervisResourceDoctorsComboBoxModel() = default;

void EtervisResourceDoctorsComboBoxModel::load(const Data::EtervisResource &resource)
{
    ask(29, {{QStringLiteral("id"), QVariant::fromValue(resource.resourceId())}, {QStringLiteral("name"), resource.name()}},
        [this](const Data::Response &response) { receiveDoctors(response); });
}

void EtervisResourceDoctorsComboBoxModel::receiveDoctors(const Data::Response &response)
{
    beginResetModel();
    // Doctors without an identifier are kept, unlike resources; if several come, they share one
    // row that shows the last of them.
    setRows(keep<Data::EtervisResourceDoctor>(listOf<Data::EtervisResourceDoctorList>(response.data()), m_doctors,
                                              [](const Data::EtervisResourceDoctor &d) { return d.doctorId(); }, false));
    endResetModel();
}

Data::EtervisResourceDoctor EtervisResourceDoctorsComboBoxModel::doctor(const Data::OidId &id) const
{
    return m_doctors.value(id);
}

QString EtervisResourceDoctorsComboBoxModel::displayText(const Data::OidId &id) const
{
    return m_doctors.value(id).fullName();
}
