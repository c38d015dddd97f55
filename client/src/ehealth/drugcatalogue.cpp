#include "client/src/ehealth/drugcatalogue.h"

#include "client/src/cache/model.h"
#include "client/src/kit/windowplacement.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTreeView>

namespace {

// SQLite hands the other result columns of a MAX aggregate from the row holding the maximum:
// the agent list's id is that of the row with the greatest discount.
const char AgentSql[] =
    "SELECT `id`, `ATCname`, `atcAmount`, `form`,MAX(REPLACE(discount,'_1','')) FROM DrugsList WHERE atc <> '' AND "
    "license = 'jah' AND device=0 GROUP BY atc,atcAmount,form ORDER BY `ATCname`, `atcAmount`,form";
const char DrugSql[] =
    "SELECT `id`,`name`, `ATCname`, `atcAmount`,`amount`, `form`,`discount`,`license` FROM DrugsList WHERE atc <> '' "
    "AND device=0 GROUP BY name,atcAmount,amount,form,license ORDER BY `name`, `atcAmount`,amount,form";
const char DeviceSql[] =
    "SELECT `id`,`atc`,`name`,`amount`,`discount` FROM DrugsList WHERE device=1 AND atc <> '' GROUP BY "
    "atc,name,atcAmount,amount,form ORDER BY atc,`name`, amount";
const char DeviceGroupSql[] =
    "SELECT `id`,`atc` || ' ' || `ATCname` FROM DrugsList WHERE device=1 AND atc <> '' GROUP BY atc,ATCname ORDER "
    "BY atc,`ATCname`";

void runStatement(QSqlQueryModel *model, const char *sql)
{
    QSqlQuery query;
    if (!query.prepare(QLatin1String(sql)) || !query.exec())
        return;
    model->setQuery(query);
    // The completer filters every row; reading them to the end also lets the statement go, so
    // that the catalogue's refresh at a later login can replace the table.
    while (model->canFetchMore())
        model->fetchMore();
}

QVariant label(const QStringList &labels, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= labels.size()
        || labels.at(section).isEmpty())
        return QVariant();
    return labels.at(section);
}

} // namespace

DrugsAgentModel::DrugsAgentModel(QObject *parent) : QSqlQueryModel(parent)
{
    runStatement(this, AgentSql);
}

QVariant DrugsAgentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return label({QString(), tr("Toimeaine"), tr("Toimeaine kogus"), tr("Ravimivorm"), tr("Soodustuse%")}, section,
                 orientation, role);
}

DrugsDrugModel::DrugsDrugModel(QObject *parent) : QSqlQueryModel(parent)
{
    runStatement(this, DrugSql);
}

QVariant DrugsDrugModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return label({tr("Pakendikood"), tr("Ravim"), tr("Toimeaine"), tr("Toimeaine kogus"), tr("Kogus pakendis"),
                  tr("Ravimivorm"), tr("Soodustus"), tr("Müügiluba")},
                 section, orientation, role);
}

DrugsDeviceModel::DrugsDeviceModel(QObject *parent) : QSqlQueryModel(parent)
{
    runStatement(this, DeviceSql);
}

QVariant DrugsDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return label({QString(), tr("Rühm"), tr("Seade"), tr("Kogus pakendis"), tr("Soodustus")}, section, orientation,
                 role);
}

DrugsDeviceGroupModel::DrugsDeviceGroupModel(QObject *parent) : QSqlQueryModel(parent)
{
    runStatement(this, DeviceGroupSql);
}

QVariant DrugsDeviceGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return label({QString(), tr("Rühm")}, section, orientation, role);
}

DrugsAgentModel *Model::drugsAgentModel()
{
    if (!m_drugsAgentModel)
        m_drugsAgentModel = new DrugsAgentModel(this);
    return m_drugsAgentModel;
}

DrugsDrugModel *Model::drugsDrugModel()
{
    if (!m_drugsDrugModel)
        m_drugsDrugModel = new DrugsDrugModel(this);
    return m_drugsDrugModel;
}

DrugsDeviceModel *Model::drugsDeviceModel()
{
    if (!m_drugsDeviceModel)
        m_drugsDeviceModel = new DrugsDeviceModel(this);
    return m_drugsDeviceModel;
}

DrugsDeviceGroupModel *Model::drugsDeviceGroupModel()
{
    if (!m_drugsDeviceGroupModel)
        m_drugsDeviceGroupModel = new DrugsDeviceGroupModel(this);
    return m_drugsDeviceGroupModel;
}

DrugsCompleter::DrugsCompleter(QLineEdit *edit, QAbstractItemModel *model, int kind, const Layout &layout)
    : QCompleter(edit), m_popup(new QTreeView(edit)), m_kind(kind)
{
    m_popup->setRootIsDecorated(false);
    m_popup->setAlternatingRowColors(true);
    setPopup(m_popup);
    setCompletionColumn(layout.completionColumn);
    setCaseSensitivity(Qt::CaseInsensitive);
    setFilterMode(Qt::MatchContains);
    setCompletionMode(QCompleter::PopupCompletion);
    setModelSorting(QCompleter::UnsortedModel);
    setModel(model);
    m_popup->header()->setStretchLastSection(true);
    for (int column : layout.hiddenColumns)
        m_popup->setColumnHidden(column, true);
    for (const auto &width : layout.widths)
        m_popup->setColumnWidth(width.first, width.second);
    connect(m_popup->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DrugsCompleter::listRowChanged);
    // As wide as its columns; as high as its header and rows, up to the given height. A list
    // held at that height whatever it holds covered the form, and the field typed in, with a
    // white box around one or two rows. The completer places the list under the field, or above
    // it where more room is, by the least height set here, which each new filtering sets anew.
    m_popup->setMinimumWidth(layout.popupSize.width());
    m_popup->setMaximumSize(layout.popupSize);
    QAbstractItemModel *shown = completionModel();
    connect(shown, &QAbstractItemModel::modelReset, this, &DrugsCompleter::fitPopupHeight);
    connect(shown, &QAbstractItemModel::layoutChanged, this, &DrugsCompleter::fitPopupHeight);
    connect(shown, &QAbstractItemModel::rowsInserted, this, &DrugsCompleter::fitPopupHeight);
    connect(shown, &QAbstractItemModel::rowsRemoved, this, &DrugsCompleter::fitPopupHeight);
    fitPopupHeight();
}

bool DrugsCompleter::eventFilter(QObject *watched, QEvent *event)
{
    // The completer places the list at its field's left edge, as wide as the field, and the list
    // takes its own least width from there: near the screen's right edge it ran past it.
    if (watched == m_popup
        && (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && m_popup->isVisible())
        WindowPlacement::keepPopupWithinScreen(m_popup);
    return QCompleter::eventFilter(watched, event);
}

void DrugsCompleter::fitPopupHeight()
{
    const int rows = completionModel()->rowCount();
    const int rowHeight = rows > 0 ? m_popup->sizeHintForRow(0) : 0;
    const int height = m_popup->header()->sizeHint().height() + rows * rowHeight + 2 * m_popup->frameWidth();
    m_popup->setMinimumHeight(qMin(height, m_popup->maximumHeight()));
}

DrugsAgentCompleter::DrugsAgentCompleter(QLineEdit *edit)
    : DrugsCompleter(edit, Model::instance()->drugsAgentModel(), Data::Drug::ActiveSubstance,
                     {1, {0}, {{1, 200}, {2, 120}, {3, 220}, {4, 60}}, QSize(650, 500)})
{
}

DrugsDrugCompleter::DrugsDrugCompleter(QLineEdit *edit)
    : DrugsCompleter(edit, Model::instance()->drugsDrugModel(), Data::Drug::MedicinalProduct,
                     {1, {}, {{0, 80}, {1, 140}, {2, 140}, {3, 120}, {4, 85}, {5, 180}, {6, 60}, {7, 60}},
                      QSize(900, 500)})
{
}

DrugsDeviceCompleter::DrugsDeviceCompleter(QLineEdit *edit)
    : DrugsCompleter(edit, Model::instance()->drugsDeviceModel(), Data::Drug::MedicalDevice,
                     {2, {0}, {{1, 80}, {2, 400}, {3, 80}}, QSize(650, 500)})
{
}

DrugsDeviceGroupCompleter::DrugsDeviceGroupCompleter(QLineEdit *edit)
    : DrugsCompleter(edit, Model::instance()->drugsDeviceGroupModel(), Data::Drug::MedicalDeviceGroup,
                     {1, {0}, {{1, 400}}, QSize(420, 500)})
{
}

Data::Drug drugFromDrugsList(quint32 id, int type)
{
    Data::Drug drug;
    drug.setType(type);
    QSqlQuery query;
    if (!query.prepare(QStringLiteral("SELECT * FROM DrugsList WHERE id=? LIMIT 1")))
        return drug;
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return drug;
    drug.setDrugId(id);
    if (type != Data::Drug::ActiveSubstance && type != Data::Drug::MedicalDeviceGroup)
        drug.setDrugName(query.value(1).toString());
    drug.setDrugUnitTotal(query.value(2).toString().toUtf8());
    drug.setDrugLicenced(query.value(3).toString() == QLatin1String("jah"));
    drug.setDrugNarco(query.value(4).toBool());
    drug.setDrugReplace(query.value(5).toBool());
    drug.setDrugDiscount(query.value(6).toString().toUtf8());
    drug.setDrugDevice(query.value(7).toBool());
    drug.setATCcode(query.value(8).toString().toUtf8());
    drug.setATCname(query.value(9).toString());
    drug.setDrugContentAmount(query.value(10).toDouble());
    drug.setDrugContentUnit(query.value(11).toString().toUtf8());
    drug.setFormId(int(query.value(12).toUInt()));
    drug.setDrugForm(query.value(13).toString());
    drug.setATCamount(query.value(14).toString().toUtf8());
    return drug;
}
