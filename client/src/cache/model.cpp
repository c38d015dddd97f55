/*
 * Makes and keeps the shared list, combo and table models over the local tables, and answers
 * single look-ups from the same tables. Models live in member slots or by key in m_models, and
 * many have an entry in m_refills, a function that reads them again. refreshForLogin() runs those
 * functions, while applyAnswer() hands the lists in a server answer to the models concerned.
 * Several accessors with parameters keep one shared model: each call fills it anew and replaces
 * its refill, so a login repeats the last request. The doctor and assistant look-ups reach their
 * models through instance().
 */
#include "client/src/cache/sqlplaceholders.h"
#include "client/src/cache/model.h"
#include "client/src/cache/lookupmemo.h"
#include "client/src/cache/materialmodel.h"
#include "client/src/cache/materialvisitmodel.h"
#include "client/src/cache/pricelistmodels.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/companymodel.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/doctorstreemodel.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlTableModel>

#include <type_traits>

namespace {

// The Model constructed last, or null when there is none; it does not own the object.
Model *s_instance = nullptr;

// QSqlQueryModel loads a result in blocks when the driver cannot tell its size, as with SQLite.
// Reading on to the end makes rowCount() and searches cover the whole result.
void fetchAll(QSqlQueryModel *model)
{
    while (model->canFetchMore())
        model->fetchMore();
}

// Prepares, binds and runs the statement and hands the result to the model; a failed statement
// leaves the model empty with its error.
void runQuery(QSqlQueryModel *model, const QString &sql, const QVariantList &values = QVariantList())
{
    QSqlQuery query;
    // Values go to the ? marks by position, counted from 0, so their order and number must match
    // the marks in the text. When prepare() fails the run is skipped, and the query handed over
    // still carries the error.
    if (query.prepare(sql)) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        query.exec();
    }
    model->setQuery(query);
}

QVariant firmSetting(const char *key, const QVariant &defaultValue)
{
    return Socket::value(QByteArray(key), Data::FirmLevel, defaultValue);
}

// "lastname|firstname" as an SQL expression; empty when a part names another column.
QString nameExpression(const QString &nameColumns)
{
    const QStringList parts = nameColumns.split(QLatin1Char('|'));
    // Exactly two parts are accepted. "firstname|lastname" becomes coalesce(firstName,'') || ' '
    // || coalesce(lastName,''). The result is put into the SQL text itself and cannot be bound,
    // which is why only these two fixed column names may come out of here.
    if (parts.size() != 2)
        return QString();
    QStringList columns;
    for (const QString &part : parts) {
        const QString column = part.trimmed().toLower();
        if (column == QLatin1String("firstname"))
            columns << QStringLiteral("coalesce(firstName,'')");
        else if (column == QLatin1String("lastname"))
            columns << QStringLiteral("coalesce(lastName,'')");
        else
            return QString();
    }
    return columns.join(QStringLiteral(" || ' ' || "));
}

const char *const UserName = "(coalesce(lastName,'') || ' ' || coalesce(firstName,''))";

// Turns the parts of a comma-separated list into values to bind. Empty parts are dropped, so "3,
// ,7" gives "3" and "7", and an empty text, which split() returns as one empty part, gives no
// values at all.
QVariantList idValues(const QStringList &parts)
{
    QVariantList values;
    for (const QString &part : parts) {
        const QString id = part.trimmed();
        if (!id.isEmpty())
            values << id;
    }
    return values;
}

// The first column of the first row. An invalid QVariant means that there was no row or that the
// statement failed, so callers can use isValid() as a test for existence.
QVariant firstValue(const QString &sql, const QVariantList &values)
{
    QSqlQuery query;
    if (!query.prepare(sql))
        return QVariant();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (query.exec() && query.next())
        return query.value(0);
    return QVariant();
}

// A model kept under `key`, made and filled on first use; the login's refill fills it again.
template <typename Make, typename Fill>
auto keyedModel(QHash<QString, QObject *> &models, QHash<QObject *, std::function<void()>> &refills, const QString &key,
                Make make, Fill fill) -> decltype(make())
{
    using T = std::remove_pointer_t<decltype(make())>;
    // The cast is unchecked, so a key must be used for one model type only. All keyed models share
    // the same hash, whichever accessor made them.
    if (QObject *model = models.value(key))
        return static_cast<T *>(model);
    T *model = make();
    fill(model);
    models.insert(key, model);
    // The fill function is stored for later logins, so what it needs must be captured by value; a
    // reference to a local of the accessor would be dangling by then.
    refills.insert(model, [model, fill] { fill(model); });
    return model;
}

// A model the cache makes on first use and keeps in `slot`.
template <typename T, typename Make>
T *onFirstUse(T *&slot, Make make)
{
    if (!slot)
        slot = make();
    return slot;
}

// The same for a model the login's refill reads again: `refill` is how.
template <typename T, typename Make, typename Refill>
T *onFirstUse(T *&slot, Make make, QHash<QObject *, std::function<void()>> &refills, Refill refill)
{
    // The refill is only registered here, not run. A new model therefore starts with what its
    // constructor gives it, unless the accessor reads it at once as countryModel() does.
    if (!slot) {
        slot = make();
        T *model = slot;
        refills.insert(model, [model, refill] { refill(model); });
    }
    return slot;
}

} // namespace

Model::Model(QObject *parent) : QObject(parent)
{
    s_instance = this;
    // Made at once and not on first use, because applyAnswer() uses the pointer directly.
    m_companyModel = new CompanyModel(this);
    m_patientsComboModel = new QSqlTableModelEx(1, this);
    // Edits stay in the model until they are submitted explicitly; moving to another row or cell
    // does not write them.
    m_patientsComboModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
}

Model::~Model()
{
    // Only the current instance clears the pointer, so destroying an older Model leaves a newer
    // one reachable. The child models are deleted after this body, by the QObject destructor, and
    // then already find no instance.
    if (s_instance == this)
        s_instance = nullptr;
}

Model *Model::instance()
{
    return s_instance;
}

void Model::refreshForLogin()
{
    // The names are dropped here and read again by the next clinicNames() call.
    m_clinicNames.clear();
    // Runs over a copy, because a refill may itself make a model on first use and insert into
    // m_refills, which could invalidate the iterators. A model added that way is not visited in
    // this round.
    const auto refills = m_refills;
    for (auto it = refills.cbegin(); it != refills.cend(); ++it)
        it.value()();
}

bool Model::applyAnswer(const Data::Response &response)
{
    const QVariant data = response.data();
    // A valid answer equal to the number 0 stands for an unchanged list. The two region lists test
    // it and then keep their rows; without the test the value would be read as a region list and
    // replace them.
    const bool unchanged = data.isValid() && data == QVariant(0);
    switch (response.type()) {
    case Data::ClinicListType:
        ClinicListModel::setClinics(data);
        return true;
    case Data::RegionListType:
        if (!unchanged)
            regionModel()->setRegions(data.value<Data::RegionList>());
        return true;
    case Data::UserListType:
        doctorListModel()->setUsers(data.value<Data::UserList>());
        return true;
    case Data::AssistantListType:
        // The assistant model takes the whole list through setData() with an invalid index and the
        // user role, instead of a setter of its own.
        assistantModel()->setData(QModelIndex(), data, Qt::UserRole);
        return true;
    case Data::CompanyListType:
        m_companyModel->setCompanies(data.value<Data::CompanyList>());
        return true;
    case Data::DocumentListType:
        // An empty list leaves the documents of an existing model as they are, see
        // documentsModel().
        documentsModel(data.value<Data::DocumentList>());
        return true;
    case Data::RegionListOtherType:
        if (!unchanged)
            regionOtherModel()->setRegions(data.value<Data::RegionOtherList>());
        return true;
    case Data::ClinicZeroBanks:
        ClinicListModel::addZeroBanks(data);
        return true;
    default:
        // False tells the caller that the type is not handled here. True only says that it was,
        // also when the answer changed nothing.
        return false;
    }
}

QSqlQueryModel *Model::queryModel(const QString &key, const std::function<void(QSqlQueryModel *)> &fill)
{
    return keyedModel(m_models, m_refills, key, [this] { return new QSqlQueryModel(this); }, fill);
}

QSqlQueryModel *Model::sqlModel(const QString &key, const QString &sql)
{
    // The text is captured by value, so a login's refill runs the same statement again. Statements
    // that depend on settings or on the user go through queryModel() instead, with a fill that
    // builds them anew.
    return queryModel(key, [sql](QSqlQueryModel *model) { runQuery(model, sql); });
}

QSqlQueryModelEx *Model::userModel(const QString &key, const QString &sql)
{
    // A known model is not queried again, only read to its end, so that a name or id far down the
    // list can be found.
    if (QObject *model = m_models.value(key)) {
        auto *users = static_cast<QSqlQueryModelEx *>(model);
        fetchAll(users);
        return users;
    }
    // The doctor list model is made before the first statement on DoctorList runs.
    doctorListModel();
    return keyedModel(m_models, m_refills, key, [this] { return new QSqlQueryModelEx(0, this); },
                      [sql](QSqlQueryModelEx *model) {
                          runQuery(model, sql);
                          fetchAll(model);
                      });
}

QSqlQueryModelEx *Model::sharedUserModel(const QString &key)
{
    // Makes the model but neither fills it nor registers a refill. Both are left to the caller,
    // whose statement depends on its arguments. A key stands for one model, so callers with
    // different arguments share it and the last request decides what all of them see.
    if (QObject *model = m_models.value(key))
        return static_cast<QSqlQueryModelEx *>(model);
    doctorListModel();
    auto *model = new QSqlQueryModelEx(0, this);
    m_models.insert(key, model);
    return model;
}

QSqlTableModel *Model::tableModel(const QString &key, const QString &table)
{
    return keyedModel(m_models, m_refills, key, [this] { return new QSqlTableModel(this); },
                      [table](QSqlTableModel *model) {
                          // setTable() only names the table and reads its columns; the rows come
                          // with select(). A refill repeats both.
                          model->setTable(table);
                          model->select();
                      });
}

AssistantModel *Model::assistantModel()
{
    // Has no refill for the login; applyAnswer() puts the list in when the server sends it.
    return onFirstUse(m_assistantModel, [this] { return new AssistantModel(this); });
}

ClinicListModel *Model::clinicListModel()
{
    return onFirstUse(m_clinicListModel, [this] { return new ClinicListModel(this); }, m_refills,
                      [](ClinicListModel *model) { model->select(); });
}

ClinicZeroBankModel *Model::clinicZeroBankModel()
{
    return onFirstUse(m_clinicZeroBankModel, [this] { return new ClinicZeroBankModel(this); }, m_refills,
                      [](ClinicZeroBankModel *model) { model->refresh(); });
}

CountryModel *Model::euCountryModel()
{
    return onFirstUse(m_euCountryModel, [this] { return new CountryModel(true, this); }, m_refills,
                      [](CountryModel *model) { model->refresh(); });
}

CountryModel *Model::countryModel()
{
    // Has to be noted before onFirstUse(), because the slot is set in either case afterwards.
    const bool made = !m_countryModel;
    onFirstUse(m_countryModel, [this] { return new CountryModel(false, this); }, m_refills,
               [](CountryModel *model) { model->refresh(); });
    // Made after the login's refill (a settings page asks first), it reads the table now.
    if (made)
        m_countryModel->refresh();
    return m_countryModel;
}

DoctorsTreeModel *Model::doctorsTreeModel()
{
    return onFirstUse(m_doctorsTreeModel, [this] { return new DoctorsTreeModel(this); });
}

DoctorListModel *Model::doctorListModel()
{
    onFirstUse(m_doctorListModel, [this] { return new DoctorListModel(this); }, m_refills,
               [](DoctorListModel *model) { model->refreshQuery(); });
    // Done at every call, not just the first, since a refreshed query may again hold only its
    // first block. The user look-ups below rely on the complete list.
    fetchAll(m_doctorListModel);
    return m_doctorListModel;
}

RegionModel *Model::regionModel()
{
    return onFirstUse(m_regionModel, [this] { return new RegionModel(this); }, m_refills,
                      [](RegionModel *model) { model->reload(); });
}

RegionOtherModel *Model::regionOtherModel()
{
    // Without a refill, like the assistant model: its regions arrive through applyAnswer().
    return onFirstUse(m_regionOtherModel, [this] { return new RegionOtherModel(this); });
}

DocumentsModel *Model::documentsModel(const Data::DocumentList &documents)
{
    // The first call makes the model with whatever it is given, even an empty list. Later an empty
    // list means "just give me the model" and changes nothing, so this method cannot be used to
    // clear the documents.
    if (!m_documentsModel)
        m_documentsModel = new DocumentsModel(documents, this);
    else if (!documents.isEmpty())
        m_documentsModel->setDocuments(documents);
    return m_documentsModel;
}

PriceListVisitModel *Model::priceListVisitModel()
{
    return onFirstUse(m_priceListVisitModel, [this] { return new PriceListVisitModel(this); });
}

PriceGroupsModel *Model::priceGroupsModel()
{
    return onFirstUse(m_priceGroupsModel, [this] { return new PriceGroupsModel(this); });
}

PriceListFullModel *Model::clinicCodesModel()
{
    // The three code models differ only in the number given to their constructor, which is the
    // slot index plus one: slot 0 is made with 1, slot 1 with 2 and slot 2 with 3.
    return onFirstUse(m_codesModels[0], [this] { return new PriceListFullModel(1, this); });
}

PriceListFullModel *Model::fundCodesModel()
{
    return onFirstUse(m_codesModels[1], [this] { return new PriceListFullModel(2, this); });
}

PriceListFullModel *Model::goodsCodesModel()
{
    return onFirstUse(m_codesModels[2], [this] { return new PriceListFullModel(3, this); });
}

HPAppReasonModel *Model::hpAppReasonModel()
{
    // This model and hpAppReasonEditModel() are two separate objects that differ in the
    // constructor flag, each with its own refill.
    return onFirstUse(m_hpAppReasonModel, [this] { return new HPAppReasonModel(false, this); }, m_refills,
                      [](HPAppReasonModel *model) { model->select(); });
}

HPAppReasonModel *Model::hpAppReasonEditModel()
{
    return onFirstUse(m_hpAppReasonEditModel, [this] { return new HPAppReasonModel(true, this); }, m_refills,
                      [](HPAppReasonModel *model) { model->select(); });
}

QByteArray Model::hkSubCode(const QByteArray &code)
{
    return priceListVisitModel()->hkSubCode(code);
}

bool Model::isHkPriceCode(const QByteArray &code)
{
    return priceListVisitModel()->isHkPriceCode(code);
}

bool Model::hasHkTypeBit2(const QByteArray &code)
{
    return priceListVisitModel()->hasHkTypeBit2(code);
}

bool Model::hasHkTypeBits1Or4(const QByteArray &code)
{
    return priceListVisitModel()->hasHkTypeBits1Or4(code);
}

QSqlQueryModel *Model::appProfilesModel()
{
    return sqlModel(QStringLiteral("appProfiles"), QStringLiteral("SELECT * FROM appProfiles ORDER BY desc1"));
}

QSqlQueryModel *Model::appGroupTagsModel()
{
    // A tag without a value in desc2 sorts as if it had 0.
    return sqlModel(QStringLiteral("appGroupTags"),
                    QStringLiteral("SELECT code, desc1 FROM appGroupTags ORDER BY IFNULL(desc2, 0)"));
}

QSqlQueryModel *Model::appInsRegionsModel()
{
    return sqlModel(QStringLiteral("appInsRegions"), QStringLiteral("SELECT * FROM appInsRegions"));
}

QSqlQueryModel *Model::specialitiesModel()
{
    return sqlModel(QStringLiteral("specialities"), QStringLiteral("SELECT * FROM specialities ORDER BY desc1"));
}

QSqlQueryModel *Model::rtaSpecialitiesComboModel()
{
    // desc4 is compared as one whole text here, not item by item as in rtaCodes(), so each
    // combination to be offered has to stand in the list. ORDER BY 2 sorts by the second column,
    // the joined text.
    return sqlModel(QStringLiteral("rtaSpecialities"),
                    QStringLiteral("SELECT 0, '' UNION SELECT desc2, desc2 || ' - ' || desc3 AS FullDesc FROM RTA "
                                   "WHERE desc1='speciality' AND desc4 IN ('A36', 'A66', 'A67', 'A68', 'A66,H66', 'ALL', "
                                   "'A66,H66,A67') ORDER BY 2 ASC"));
}

QSqlQueryModel *Model::clinicGroupsComboModel()
{
    return sqlModel(QStringLiteral("clinicGroup"),
                    QStringLiteral("SELECT 0 AS code, '' AS desc1 UNION SELECT code, desc1 FROM clinicGroup"));
}

QSqlQueryModel *Model::clinicsComboModel()
{
    // Clinic 1 is the company's own record, see company(), and is left out of the lists of clinics
    // to choose from. The UNION adds an entry with id 0.
    return sqlModel(QStringLiteral("clinicsCombo"),
                    QStringLiteral("SELECT 0 AS id, '' AS name UNION SELECT id, name FROM ClinicList WHERE id > 1 ORDER BY name"));
}

QSqlQueryModel *Model::drugFormsModel()
{
    return sqlModel(QStringLiteral("drugForms"),
                    QStringLiteral("SELECT code, desc1 FROM drugs_ravimvorm ORDER BY desc1"));
}

QSqlQueryModel *Model::materialUnitsModel()
{
    return sqlModel(QStringLiteral("materialUnits"), QStringLiteral("SELECT code, desc2 FROM materialUnits"));
}

MaterialModel *Model::materialModel()
{
    const QString key = QStringLiteral("material");
    if (QObject *model = m_models.value(key))
        return static_cast<MaterialModel *>(model);
    // The visit-type model is passed in, so priceGroupsModel() makes it first if need be, and the
    // check columns follow the same object that other callers get.
    auto *model = new MaterialModel(this, priceGroupsModel());
    m_models.insert(key, model);
    m_refills.insert(model, [model] { model->setupModelData(); });
    return model;
}

MaterialVisitModel *Model::materialVisitModel()
{
    const QString key = QStringLiteral("materialVisit");
    if (QObject *model = m_models.value(key))
        return static_cast<MaterialVisitModel *>(model);
    // The constructor already fills the model for visit type 0, so no fill follows here. The model
    // is shared: setupModelData() called by one user changes the list for all who hold it.
    auto *model = new MaterialVisitModel(this);
    m_models.insert(key, model);
    // Asks the model for its visit type when the refill runs, so a login keeps the type listed
    // last and does not fall back to 0.
    m_refills.insert(model, [model] { model->setupModelData(model->visitType()); });
    return model;
}

QSqlQueryModel *Model::patientReferredComboModel()
{
    return sqlModel(QStringLiteral("patientReferred"),
                    QStringLiteral("SELECT 0 AS code, '' AS desc1 UNION SELECT code, desc1 FROM patientReferred ORDER BY code"));
}

QSqlQueryModel *Model::tvlEndTypeComboModel()
{
    return sqlModel(QStringLiteral("tvlEndType"),
                    QStringLiteral("SELECT 0 AS code, '' AS desc1 UNION SELECT code, desc1 FROM tvlEndType ORDER BY desc1"));
}

QSqlQueryModel *Model::tvlTreatmentTypeComboModel()
{
    return sqlModel(QStringLiteral("tvlTreatmentType"),
                    QStringLiteral("SELECT '' AS code UNION SELECT code FROM tvlTreatmentType"));
}

QSqlQueryModel *Model::xrayUnitRoomsModel()
{
    return sqlModel(QStringLiteral("xrayUnitRooms"),
                    QStringLiteral("SELECT id, (YksusNimi || ' ' || RuumNimetus || ' (' || RuumNumber || ')') AS name "
                                   "FROM xrayUnitRooms"));
}

QSqlQueryModel *Model::hpAppReasonsComboModel()
{
    // The setting is read inside the fill, so a login's refill uses the value that holds then.
    return queryModel(QStringLiteral("hpAppReasonsCombo"), [](QSqlQueryModel *m) {
        const bool hideGlobal = firmSetting("HP/hpHideGlobal", false).toBool();
        runQuery(m, QStringLiteral("SELECT 0 AS reasonID, '' AS name UNION SELECT reasonID, name FROM hpAppReasons%1 "
                                   "ORDER BY name")
                        .arg(hideGlobal ? QStringLiteral(" WHERE global=1") : QString()));
    });
}

namespace {
void fillUserClinics(QSqlQueryModel *model, bool withHk)
{
    // The user is asked for at each fill and not captured, so after a login the list belongs to
    // the new user.
    const Data::User user = Socket::user();
    QStringList parts = user.param(QStringLiteral("clinicManager")).toString().split(QLatin1Char(','));
    if (withHk)
        parts += user.param(QStringLiteral("clinicManagerHK")).toString().split(QLatin1Char(','));
    // With "3,5" and "5,8" the values are 3, 5, 5 and 8. The repeated 5 does no harm within IN.
    const QVariantList ids = idValues(parts);
    if (ids.isEmpty()) {
        // Without ids there is nothing to put into IN. WHERE 0 gives no rows but keeps the id and
        // name columns, so a view bound to them still works.
        runQuery(model, QStringLiteral("SELECT id, name FROM ClinicList WHERE 0"));
        return;
    }
    runQuery(model,
             QStringLiteral("SELECT id, name FROM ClinicList WHERE id > 1 AND id IN (%1) ORDER BY name").arg(sqlPlaceholders(ids.size())),
             ids);
}
} // namespace

QSqlQueryModel *Model::userClinicsModel()
{
    return queryModel(QStringLiteral("userClinics"), [](QSqlQueryModel *m) { fillUserClinics(m, false); });
}

QSqlQueryModel *Model::userClinicsWithHkModel()
{
    return queryModel(QStringLiteral("userClinicsWithHk"), [](QSqlQueryModel *m) { fillUserClinics(m, true); });
}

QSqlQueryModelEx *Model::activeDoctorsComboModel()
{
    // groupId is a set of bits, and 255 has all eight on, so it would pass the first test (255 & 2
    // = 2); the second test keeps those users out. Unlike doctorsComboModel(), this list also
    // leaves out deleted users.
    return userModel(QStringLiteral("activeDoctors"),
                     QStringLiteral("SELECT 0 AS id, '' AS name UNION SELECT id, %1 AS name FROM DoctorList "
                                    "WHERE (groupId & 2) AND groupId != 255 AND deleted = 0 ORDER BY name")
                         .arg(QLatin1String(UserName)));
}

QSqlQueryModelEx *Model::doctorsComboModel()
{
    return userModel(QStringLiteral("doctors"),
                     QStringLiteral("SELECT 0 AS id, '' AS name UNION SELECT id, %1 AS name FROM DoctorList "
                                    "WHERE (groupId & 2) AND groupId != 255 ORDER BY name")
                         .arg(QLatin1String(UserName)));
}

QSqlQueryModelEx *Model::usersComboModel()
{
    return userModel(QStringLiteral("users"),
                     QStringLiteral("SELECT 0 AS id, '' AS name UNION SELECT id, %1 AS name FROM DoctorList "
                                    "WHERE groupId != 255 AND deleted = 0 ORDER BY name")
                         .arg(QLatin1String(UserName)));
}

QSqlQueryModelEx *Model::allUsersComboModel()
{
    // Without a filter, so that a record made by a deleted user still finds the name for its id.
    return userModel(QStringLiteral("allUsers"),
                     QStringLiteral("SELECT 0 AS id, '' AS name UNION SELECT id, %1 AS name FROM DoctorList ORDER BY name")
                         .arg(QLatin1String(UserName)));
}

QSqlTableModel *Model::billEndReasonModel()
{
    return tableModel(QStringLiteral("billEndReason"), QStringLiteral("billEndReason"));
}

QSqlTableModel *Model::billStatusModel()
{
    return tableModel(QStringLiteral("billStatus"), QStringLiteral("billStatus"));
}

QSqlTableModel *Model::tvlReasonsModel()
{
    return tableModel(QStringLiteral("tvlReasons"), QStringLiteral("tvlReasons"));
}

QSqlTableModel *Model::cashDeskModel()
{
    QSqlTableModel *model = tableModel(QStringLiteral("cashDesk"), QStringLiteral("CashDesk"));
    // Set at every call, because the model is shared and the current clinic may differ from that
    // of the last call.
    model->setFilter(QStringLiteral("clinic='%1'").arg(uint(Socket::clinic().id())));
    model->select();
    return model;
}

QSqlQueryModel *Model::appTypesModel(const QStringList &excludedCodes)
{
    // The empty fill only gets the model made and kept under its key. The statement depends on the
    // arguments, so it is run below at each call.
    QSqlQueryModel *model = queryModel(QStringLiteral("appTypes"), [](QSqlQueryModel *) {});
    QVariantList values;
    for (const QString &code : excludedCodes)
        values << code;
    // Without excluded codes the NOT IN is left out altogether, so no empty list is built. The
    // codes are bound, not written into the text.
    const QString sql = values.isEmpty() ? QStringLiteral("SELECT * FROM appTypes")
                                         : QStringLiteral("SELECT * FROM appTypes WHERE code NOT IN (%1)").arg(sqlPlaceholders(values.size()));
    runQuery(model, sql, values);
    // insert() replaces the model's earlier refill, so a login repeats the exclusions of the last
    // call and not those of the first.
    m_refills.insert(model, [model, sql, values] { runQuery(model, sql, values); });
    return model;
}

QSqlQueryModel *Model::cashDeskComboModel()
{
    QSqlQueryModel *model = queryModel(QStringLiteral("cashDeskCombo"), [](QSqlQueryModel *) {});
    // Reads the current clinic when it runs, so a refill after a login lists the desks of the
    // clinic chosen then. Only the model pointer is captured.
    const auto fill = [model] {
        runQuery(model, QStringLiteral("SELECT 0 AS id, '' AS name UNION SELECT id, name FROM CashDesk WHERE clinic=?"),
                 {uint(Socket::clinic().id())});
    };
    fill();
    m_refills.insert(model, fill);
    return model;
}

QSqlQueryModelEx *Model::doctorsQueryModel(uint clinicId, const QList<uint> &clinicIds, const QString &nameColumns)
{
    QSqlQueryModelEx *model = sharedUserModel(QStringLiteral("doctorsQuery"));
    const QString name = nameExpression(nameColumns);
    QString sql;
    QVariantList values;
    if (!name.isEmpty()) {
        // DoctorList may be joined below, so the name columns get the table's alias:
        // coalesce(lastName,'') becomes coalesce(d.lastName,''). The replacement works on a copy
        // and depends on the exact text that nameExpression() builds.
        const QString select = QStringLiteral("SELECT d.id, (%1) AS name FROM DoctorList d ").arg(QString(name).replace(
            QLatin1String("coalesce("), QLatin1String("coalesce(d.")));
        const QString where = QStringLiteral("(d.groupId & 2) AND d.groupId != 255 AND d.deleted = 0");
        // A list of clinics goes before the single clinic, which is then ignored. With neither,
        // the doctors of all clinics are listed and no join is needed.
        if (!clinicIds.isEmpty()) {
            for (uint id : clinicIds)
                values << id;
            sql = select + QStringLiteral("JOIN DoctorClinicList dc ON dc.userId = d.id WHERE %1 AND dc.clinicId IN (%2) ORDER BY name")
                               .arg(where, sqlPlaceholders(values.size()));
        } else if (clinicId != 0) {
            values << clinicId;
            sql = select + QStringLiteral("JOIN DoctorClinicList dc ON dc.userId = d.id WHERE %1 AND dc.clinicId = ? ORDER BY name").arg(where);
        } else {
            sql = select + QStringLiteral("WHERE %1 ORDER BY name").arg(where);
        }
    } else {
        // Only the two name columns can be asked for.
        sql = QStringLiteral("SELECT id, '' AS name FROM DoctorList WHERE 0");
    }
    // Holds the finished statement and its values, so a refill uses the clinics of this call even
    // when the current clinic has changed.
    const auto fill = [model, sql, values] {
        runQuery(model, sql, values);
        fetchAll(model);
    };
    fill();
    m_refills.insert(model, fill);
    return model;
}

QSqlQueryModelEx *Model::groupUsersModel(quint8 groupMask, const QString &nameColumns)
{
    QSqlQueryModelEx *model = sharedUserModel(QStringLiteral("groupUsers"));
    const QString name = nameExpression(nameColumns);
    // One common bit is enough: mask 3 lists users with groupId 1, 2 or 3, and mask 0 lists
    // nobody. The mask is a number and goes into the text directly; the name expression can only
    // hold the two known columns.
    const QString sql = name.isEmpty()
                            ? QStringLiteral("SELECT id, '' AS name FROM DoctorList WHERE 0")
                            : QStringLiteral("SELECT id, (%1) AS name FROM DoctorList WHERE (groupId & %2) AND groupId != 255 "
                                             "AND deleted = 0 ORDER BY name")
                                  .arg(name)
                                  .arg(uint(groupMask));
    const auto fill = [model, sql] {
        runQuery(model, sql);
        fetchAll(model);
    };
    fill();
    m_refills.insert(model, fill);
    return model;
}

QSqlQueryModelEx *Model::clinicUsersModel(uint clinicId)
{
    QSqlQueryModelEx *model = sharedUserModel(QStringLiteral("clinicUsers"));
    // The clinic is tested in the ON part, so a user without a link to it stays in the join with a
    // null clinicId. HAVING then keeps bit 1 in any case and bit 2 only with a link: groupId 2
    // without a link drops out, 1 or 3 stays. For clinic 0 no link is tested and the result has
    // just id and name, so callers can count on these two columns only.
    const QString sql =
        clinicId != 0
            ? QStringLiteral("\nSELECT d.id,(coalesce(d.lastname,'') || ' ' || coalesce(d.firstname,'')) AS name,d.groupId,dc.clinicId\n"
                             "FROM DoctorList d LEFT JOIN DoctorClinicList dc ON (d.id=dc.userId AND dc.clinicId='%1')\n"
                             "WHERE d.groupId != '255' AND d.deleted=0\nGROUP BY d.id\n"
                             "HAVING (groupId & 2 AND clinicId IS NOT NULL ) OR (groupId & 1)\nORDER BY name\n")
                  .arg(clinicId)
            : QStringLiteral("\nSELECT id,(coalesce(lastname,'') || ' ' || coalesce(firstname,'')) AS name\nFROM DoctorList\n"
                             "WHERE groupId != '255' AND deleted=0\nORDER BY name\n");
    const auto fill = [model, sql] {
        runQuery(model, sql);
        fetchAll(model);
    };
    fill();
    // Replaces the refill of the previous call, so that a login does not bring back the users of
    // another clinic.
    m_refills.insert(model, fill);
    return model;
}

QSqlQueryModel *Model::usersComboModelExcluding(const QList<uint> &userIds)
{
    doctorListModel();
    QSqlQueryModel *model = queryModel(QStringLiteral("usersExcluding"), [](QSqlQueryModel *) {});
    QVariantList values;
    for (uint id : userIds)
        values << id;
    // Both parts go in with one arg() call. The second is either empty or a condition with as many
    // marks as there are values, so text and values always fit together.
    const QString sql = QStringLiteral("SELECT 0 AS id, '' AS name UNION SELECT id, %1 AS name FROM DoctorList "
                                       "WHERE groupId != 255 AND deleted = 0%2 ORDER BY name")
                            .arg(QLatin1String(UserName),
                                 values.isEmpty() ? QString()
                                                  : QStringLiteral(" AND id NOT IN (%1)").arg(sqlPlaceholders(values.size())));
    runQuery(model, sql, values);
    m_refills.insert(model, [model, sql, values] { runQuery(model, sql, values); });
    return model;
}

QSqlQueryModel *Model::payTypesModel(bool onlyAbove5, bool hidePrepay)
{
    // The settings are read inside the fill, so each run, at a call or at a login, builds the
    // conditions anew. Only the two flags are captured.
    const auto fill = [onlyAbove5, hidePrepay](QSqlQueryModel *model) {
        const bool hideSport = firmSetting("Bills/hideSportID", false).toBool();
        QString hidden = firmSetting("Bills/hidePayTypes", QString()).toString().trimmed();
        const QString prepay = firmSetting("Pay/prePayTypes", QString()).toString().trimmed();
        if (hidePrepay) {
            // The comma is added only between two non-empty lists: "7,8" and "9" give "7,8,9",
            // while an empty first list gives just "9".
            if (!hidden.isEmpty() && !prepay.isEmpty())
                hidden += QLatin1Char(',');
            hidden += prepay;
        }
        QStringList conditions;
        QVariantList values;
        // Conditions and values are appended in step, because binding goes by position. With the
        // sport setting on and "7, 9" hidden the text is code != ? AND code NOT IN (?,?), bound to
        // 5, "7" and "9". A new condition with marks must add its values at the same point.
        if (hideSport) {
            conditions << QStringLiteral("code != ?");
            values << 5;
        }
        if (!hidden.isEmpty()) {
            QStringList marks;
            for (const QString &code : hidden.split(QLatin1Char(','))) {
                values << code.trimmed();
                marks << QStringLiteral("?");
            }
            conditions << QStringLiteral("code NOT IN (%1)").arg(marks.join(QLatin1Char(',')));
        }
        if (onlyAbove5)
            // The extra kinds, 6 to 98: 99 is the cash rounding's record, nothing to pay with.
            conditions << QStringLiteral("CAST(code AS SIGNED) > 5 AND CAST(code AS SIGNED) < 99");
        runQuery(model,
                 conditions.isEmpty() ? QStringLiteral("SELECT * FROM payTypes")
                                      : QStringLiteral("SELECT * FROM payTypes WHERE %1").arg(conditions.join(QStringLiteral(" AND "))),
                 values);
    };
    // Each combination of the flags has a model of its own, "payTypes/1/0" for onlyAbove5 alone,
    // so callers with different flags do not disturb each other.
    const QString key = QStringLiteral("payTypes/%1/%2").arg(int(onlyAbove5)).arg(int(hidePrepay));
    QSqlQueryModel *model = queryModel(key, fill);
    // The settings may have changed since the last call.
    fill(model);
    return model;
}

QSqlQueryModel *Model::workScheduleProfilesModel(uint clinicId, uint doctorId)
{
    const auto fill = [clinicId, doctorId](QSqlQueryModel *model) {
        // The date formats survive arg(), which replaces a % followed by a digit and leaves %d or
        // %Y alone. The column name desc is an SQL keyword and needs its quotes.
        runQuery(model, QStringLiteral("SELECT id, strftime('%d.%m.%Y', fromDate), strftime('%d.%m.%Y', toDate), `desc`, "
                                       "strftime('%d.%m.%Y %H:%M:%S', cTime) FROM workScheduleProfile "
                                       "WHERE dBy IS NULL AND clinic = %1 AND doctor = %2 ORDER BY cTime DESC")
                            .arg(clinicId)
                            .arg(doctorId));
        // The headings come after the query, since setHeaderData() refuses a section that the
        // result does not have. Column 0, the id, gets none.
        model->setHeaderData(1, Qt::Horizontal, tr("Alates"), Qt::EditRole);
        model->setHeaderData(2, Qt::Horizontal, tr("Kuni"), Qt::EditRole);
        model->setHeaderData(3, Qt::Horizontal, tr("Kokkuvõte"), Qt::EditRole);
        model->setHeaderData(4, Qt::Horizontal, tr("Rakendunud"), Qt::EditRole);
    };
    QSqlQueryModel *model = queryModel(QStringLiteral("workScheduleProfiles/%1/%2").arg(clinicId).arg(doctorId), fill);
    // A model already kept for this clinic and doctor is read again at each call, so profiles
    // stored since then show up. On the first call this is a second read.
    fill(model);
    return model;
}

QMap<uint, QString> Model::clinicNames(bool withEmptyEntry)
{
    // An empty map counts as not read yet, so the table is asked again until it yields a name. A
    // filled one is kept until refreshForLogin().
    if (!m_clinicNames.isEmpty())
        return m_clinicNames;
    QSqlQuery query;
    if (query.exec(withEmptyEntry ? QStringLiteral("SELECT 0,'' UNION SELECT id,name FROM ClinicList WHERE id > '1' ORDER BY name")
                                  : QStringLiteral("SELECT id,name FROM ClinicList WHERE id > '1' ORDER BY name"))) {
        while (query.next())
            m_clinicNames.insert(query.value(0).toUInt(), query.value(1).toString());
    }
    // QMap keeps its entries in key order, so the result runs by clinic id whatever order the
    // statement gives.
    return m_clinicNames;
}

// ---- look-ups ----

Data::Clinic Model::company()
{
    return ClinicListModel::clinic(1);
}

Data::Clinic Model::issuerClinic()
{
    const Data::Clinic current = Socket::clinic();
    // The current clinic issues in its own name only when it has both numbers; otherwise the
    // company, clinic 1, does.
    return current.hasRegNoAndLicenceNo() ? current : ClinicListModel::clinic(1);
}

bool Model::isBenefitCode(const QByteArray &code)
{
    QSqlQuery query;
    // Only the price row with clinicId 0 counts, and the code must have bit 2 of HKType: 2, 3 or 6
    // pass, 1 or 4 do not. A failed statement gives false.
    query.prepare(QStringLiteral("SELECT 1 FROM PriceList p JOIN PriceListClinic c ON c.code = p.code "
                                 "WHERE p.code = ? AND c.clinicId = 0 AND (p.HKType & 2) LIMIT 1"));
    query.addBindValue(QString::fromUtf8(code));
    return query.exec() && query.next();
}

Data::Clinic Model::billingClinic(quint16 clinicId, bool withContacts)
{
    Data::Clinic company = ClinicListModel::clinic(1);
    Data::Clinic clinic = ClinicListModel::clinic(clinicId);
    // An id that is not found comes back as a record with id 0, and the company then stands in for
    // it.
    if (clinic.id() == 0)
        return company;
    const bool ownNumbers = clinic.hasRegNoAndLicenceNo();
    // Changes the local copy only; the stored clinic keeps its name.
    if (ownNumbers && !clinic.bname().isEmpty())
        clinic.setName(clinic.bname());
    // Here the clinic bills as itself. For a clinic marked as special the registration number
    // alone is enough.
    if (ownNumbers || (clinic.isSpecial() && !clinic.regNo().isEmpty()))
        return clinic;

    // From here on the result is the company's record under the clinic's id. For a clinic 4
    // without numbers of its own, the caller gets id 4 with the company's name and numbers, so the
    // bill still belongs to clinic 4.
    company.setId(quint32(clinic.id()));
    // The clinic's parameters apply, except vatAll, which must follow the company because the
    // company is the issuer. It is taken out first, so a clinic's own vatAll does not remain when
    // the company has none.
    const bool companyHasVatAll = company.parameters().contains(QStringLiteral("vatAll"));
    QVariantMap parameters = clinic.parameters();
    parameters.remove(QStringLiteral("vatAll"));
    if (companyHasVatAll)
        parameters.insert(QStringLiteral("vatAll"), company.parameter(QStringLiteral("vatAll")));
    company.setParameters(parameters);
    // The clinic's accounts replace the company's as a whole; without any, the company's stay.
    if (!clinic.accounts().isEmpty())
        company.setAccounts(clinic.accounts());
    if (withContacts && !firmSetting("Bills/alwaysCompany", false).toBool()) {
        // The address parts are taken over together, empty ones too, so that no street of the
        // company ends up beside a town of the clinic. Phone and e-mail stand alone and replace
        // the company's only when filled.
        company.setCountry(clinic.country());
        company.setState(clinic.state());
        company.setCity(clinic.city());
        company.setVillage(clinic.village());
        company.setAddress(clinic.address());
        company.setZip(clinic.zip());
        if (!clinic.phone1().isEmpty())
            company.setPhone1(clinic.phone1());
        if (!clinic.email().isEmpty())
            company.setEmail(clinic.email());
    }
    return company;
}

bool Model::codeHasVat(const QByteArray &code, quint8 clinicId)
{
    const Data::Clinic issuer = issuerClinic();
    // The order of the tests matters: an issuer without a VAT number charges none, whatever vatAll
    // or the price rows say. Only then does vatAll decide for all codes, and last the single code.
    if (issuer.vatNo().isEmpty())
        return false;
    if (issuer.vatAll())
        return true;
    // A rate above 0 in the row of clinic 1 or of the given clinic is enough; rows with another
    // masterId than 0 do not count.
    return firstValue(QStringLiteral("SELECT 1 FROM PriceListClinic WHERE code=? AND (clinicId=1 OR clinicId=?) "
                                     "AND masterId=0 AND vat IS NOT NULL AND vat > 0 LIMIT 1"),
                      {QString::fromUtf8(code), int(clinicId)})
        .isValid();
}

Data::StringMap Model::rtaCodes(const QString &group, bool numericOrder, const QString &key)
{
    Data::StringMap codes;
    // Numeric order puts "2" before "10", which text order would not; equal numbers fall back to
    // the text. Only these two fixed texts go into the statement, while the group is bound.
    const QString sql = QStringLiteral("SELECT desc2, desc3, desc4 FROM RTA WHERE desc1=? ORDER BY %1")
                            .arg(numericOrder ? QStringLiteral("CAST(desc2 AS INTEGER), desc2") : QStringLiteral("desc3"));
    // A run of bills asks for the same groups for each bill: read once while it keeps its lookups.
    const std::optional<QList<QVariantList>> rows = LookupMemo::rows(sql, {group});
    // No result at all gives an empty map, the same as a group without codes.
    if (!rows)
        return codes;
    for (const QVariantList &row : qAsConst(*rows)) {
        if (!key.isEmpty()) {
            // The places a code is valid for are whole items of a comma-separated list.
            QStringList items;
            for (const QString &item : row.at(2).toString().split(QLatin1Char(',')))
                items << item.trimmed();
            // An entry with ! excludes a place even when the rest allows it. For key "A66",
            // "A36,A66" is kept, "ALL,!A66" is skipped, and "A660" does not match because whole
            // items are compared.
            const bool valid = items.contains(QStringLiteral("ALL")) || items.contains(key);
            if (!valid || items.contains(QLatin1Char('!') + key))
                continue;
        }
        codes.insert(row.at(0).toString(), row.at(1).toString());
    }
    return codes;
}

QMap<quint8, QString> Model::appTypeNames()
{
    QMap<quint8, QString> names;
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT * FROM appTypes"))) {
        // Takes the first two columns of SELECT *, so the order of columns in appTypes matters.
        while (query.next())
            names.insert(quint8(query.value(0).toUInt()), query.value(1).toString());
    }
    return names;
}

QString Model::appProfileName(const QByteArray &code)
{
    QByteArray text = code;
    // The code may be padded with zero bytes, and the text ends at the first one: "A1" followed by
    // two zero bytes is looked up as "A1".
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    const QVariant name = firstValue(QStringLiteral("SELECT desc1 FROM appProfiles WHERE code=?"), {QString::fromUtf8(text)});
    return name.isValid() ? name.toString() : tr("Hambaravi");
}

QString Model::appDReasonName(quint8 code)
{
    const QVariant name = firstValue(QStringLiteral("SELECT desc1 FROM appDReasons WHERE code=?"), {int(code)});
    // An unknown reason is shown by its number, so 7 gives "7".
    return name.isValid() ? name.toString() : QString::number(code);
}

QString Model::payTypeName(quint8 code)
{
    const QVariant name = firstValue(QStringLiteral("SELECT desc1 FROM payTypes WHERE code=?"), {int(code)});
    return name.isValid() ? name.toString() : QString(QLatin1String(""));
}

QMap<quint8, QString> Model::cashDeskNames()
{
    QMap<quint8, QString> names;
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT id, name FROM CashDesk"))) {
        while (query.next())
            names.insert(quint8(query.value(0).toUInt()), query.value(1).toString());
    }
    return names;
}

QString Model::cashDeskName(quint8 id)
{
    // Id 0 means no cash desk and needs no query. An unknown id also ends as an empty name.
    if (id == 0)
        return QString();
    return firstValue(QStringLiteral("SELECT name FROM CashDesk WHERE id=?"), {int(id)}).toString();
}

// Code '0' is kept for the rows that name a group, which priceListItemName() reads, so it never
// counts as an item. Deleted items do not exist for this test either.
bool priceListCodeExists(const QString &code)
{
    return firstValue(QStringLiteral("SELECT 1 FROM PriceList WHERE code=? AND code != '0' AND deleted = 0 LIMIT 1"), {code})
        .isValid();
}

QString Model::priceListItemName(const QString &code)
{
    // The statement below does not test for deleted rows, so this check has to come first.
    if (!priceListCodeExists(code))
        return QString();
    QSqlQuery query;
    // Column 0 is the group's name: the row with the same cat, subCat and type whose code is '0'
    // or null, or, when that gives nothing, the name of the item's visit type. Columns 1 and 2 are
    // the item's name and sideCount.
    query.prepare(QStringLiteral(
        "SELECT coalesce((SELECT c.name FROM PriceList c WHERE c.cat = p.cat AND c.subCat = p.subCat AND c.type = p.type "
        "AND (c.code = '0' OR c.code IS NULL) LIMIT 1), "
        "(SELECT v.desc1 FROM PriceListVisitTypes pv JOIN visitTypes v ON v.code = pv.visitTypeID "
        "WHERE pv.code = p.code LIMIT 1)), p.name, p.sideCount FROM PriceList p WHERE p.code=? LIMIT 1"));
    query.bindValue(0, code);
    if (!query.exec() || !query.next())
        return QString();
    const QString name = query.value(1).toString();
    // Only items with a sideCount show their group, as "Name ( Group )"; the others give the plain
    // name.
    if (query.value(2).toInt() == 0)
        return name;
    return QStringLiteral("%1 ( %2 )").arg(name, query.value(0).toString());
}

quint8 Model::priceCodeVisitType(const QByteArray &code)
{
    // A code without a visit type gives 0, because an invalid value converts to 0.
    return quint8(firstValue(QStringLiteral("SELECT visitTypeID FROM PriceListVisitTypes WHERE code=?"), {QString::fromUtf8(code)})
                      .toUInt());
}

bool Model::isPriceCodeType20Or30(const QByteArray &code)
{
    return firstValue(QStringLiteral("SELECT 1 FROM PriceList WHERE code=? AND (type='20' OR type='30') LIMIT 1"),
                      {QString::fromUtf8(code)})
        .isValid();
}

// Reads the display values of the rows loaded so far, so a model that loads in blocks must be read
// to its end first. A key that occurs twice keeps the value of its last row, and one that is not a
// number ends up under 0.
QMap<uint, QString> Model::columnsToMap(QAbstractItemModel *model, int keyColumn, int valueColumn)
{
    QMap<uint, QString> map;
    if (!model)
        return map;
    for (int row = 0; row < model->rowCount(); ++row)
        map.insert(model->index(row, keyColumn).data().toUInt(), model->index(row, valueColumn).data().toString());
    return map;
}

Data::Assistant Model::assistant(quint16 id, bool idAsName)
{
    if (Model *shared = instance()) {
        AssistantModel *model = shared->assistantModel();
        if (model->rowCount() > 0) {
            // Compares the edit value of column 0 from the first row on and stops at one hit. The
            // check for rows before it ensures that the start index is valid.
            const QModelIndexList hits = model->match(model->index(0, 0), Qt::EditRole, uint(id), 1, Qt::MatchExactly);
            if (!hits.isEmpty())
                return Data::Assistant(hits.first().data(Qt::UserRole));
        }
    }
    // Reached without a Model, with an empty list or for an unknown id. With idAsName the id
    // stands in as the last name, so 17 shows as "17"; doctor() uses the first name for this.
    Data::Assistant empty;
    if (idAsName)
        empty.setLastName(QString::number(id));
    return empty;
}

Data::User Model::doctor(quint16 id, bool idAsName)
{
    // Without a Model the substitute is built here; otherwise the doctor list gets the flag and
    // decides itself.
    Model *shared = instance();
    if (!shared) {
        Data::User empty;
        if (idAsName)
            empty.setFirstName(QString::number(id));
        return empty;
    }
    return shared->doctorListModel()->user(id, idAsName);
}

Data::User Model::deletedUserBySsid(const QString &ssid)
{
    // Gives an empty user when no Model exists, so callers need not test for one first.
    Model *shared = instance();
    return shared ? shared->doctorListModel()->deletedUserBySsid(ssid) : Data::User();
}

Data::User Model::userByName(const QString &userName)
{
    Model *shared = instance();
    return shared ? shared->doctorListModel()->userByName(userName) : Data::User();
}
