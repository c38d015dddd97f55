/*
 * Supplies the models and tree views for a patient's lists of referrals, sick leaves, proofs and
 * recipes. DirectiveModel keeps referrals in memory and builds its texts from record fields or,
 * where these are empty, from the JSON document. The other three sit on DocumentTableModel, which
 * selects one patient's rows from an SQL table, and they override data() to turn stored day
 * numbers and flags into text and colours. The views hide and size columns by number when a model
 * is set, so the column order of the tables must agree with the numbers in models and views.
 */
#include "client/src/ehealth/documentlists.h"

#include "client/src/kit/headerwidths.h"
#include "client/src/link/socket.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "data/records/rawaddress.h"

namespace {

// Must match the cases 0 to 5 in text() and headerData(); a column added there stays out of reach
// until this number grows.
const int DirectiveColumns = 6;

// Type 4 is the one DirectiveDigiWidget::directive() sets. An unlisted number still gets a text,
// and kindColour gives it white.
QString kindText(qint32 type)
{
    switch (type) {
    case 0: return DirectiveModel::tr("tavaline");
    case 1: return DirectiveModel::tr("diagnostika");
    case 2: return DirectiveModel::tr("röntgen");
    case 3: return DirectiveModel::tr("polü");
    case 4: return DirectiveModel::tr("digisaatekiri");
    default: return DirectiveModel::tr("tundmatu");
    }
}

QColor kindColour(qint32 type)
{
    switch (type) {
    case 0:
    case 4: return QColor(QStringLiteral("#8fbc8f"));
    case 1: return QColor(QStringLiteral("#EBE6B3"));
    case 2: return QColor(QStringLiteral("#EBCDB3"));
    case 3: return QColor(QStringLiteral("#BBDFF2"));
    default: return QColor(QStringLiteral("#ffffff"));
    }
}

// Takes the place of the kind's colour in DirectiveModel and of the green in ProofModel, so a
// deleted row looks the same in both.
const QColor Deleted(QStringLiteral("#dedede"));

} // namespace

DirectiveModel::DirectiveModel(QObject *parent) : QAbstractItemModel(parent) {}

// Rows have no children: for a valid parent rowCount() and columnCount() give 0, so the range test
// turns down such a request as it does a row or column out of range.
QModelIndex DirectiveModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || row >= rowCount(parent) || column >= columnCount(parent))
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex DirectiveModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int DirectiveModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_directives.size();
}

int DirectiveModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : DirectiveColumns;
}

void DirectiveModel::clear()
{
    beginResetModel();
    m_directives.clear();
    endResetModel();
}

// Stores the referrals oldest first. The sort is stable, so two with the same creation time keep
// the order in which they came. Sorting is done on a copy before the reset begins, so the model's
// own list changes only between the two reset calls.
void DirectiveModel::setDirectives(const Data::DirectiveList &directives)
{
    // Replacing nothing with nothing is skipped, which spares the views a reset and the loss of
    // their state.
    if (directives.isEmpty() && m_directives.isEmpty())
        return;
    Data::DirectiveList sorted = directives;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Data::Directive &a, const Data::Directive &b) {
        return a.createdTime() < b.createdTime();
    });
    beginResetModel();
    m_directives = sorted;
    endResetModel();
}

QVariant DirectiveModel::data(const QModelIndex &index, int role) const
{
    // Besides an invalid index this turns down one from another model, such as a proxy's, whose
    // row would point at a different referral.
    if (!index.isValid() || index.model() != this || index.row() >= m_directives.size())
        return QVariant();
    const Data::Directive &directive = m_directives.at(index.row());
    switch (role) {
    case Qt::UserRole:
        // Callers get the referral's id from column 0; the other columns answer with an empty
        // variant.
        return index.column() == 0 ? QVariant(quint32(directive.id())) : QVariant();
    case Qt::BackgroundRole:
        // The column plays no part, so the whole row has one colour. Deletion wins over the kind.
        return QBrush(directive.deletedTime().isNull() ? kindColour(directive.type()) : Deleted);
    case Qt::DisplayRole:
        return text(directive, index.column());
    default:
        return QVariant();
    }
}

// Builds the visible text of one cell. The columns for doctor, institution and consultation prefer
// the record's own fields and turn to the JSON document, which digital referrals fill, when these
// are empty.
QString DirectiveModel::text(const Data::Directive &directive, int column) const
{
    const QJsonObject json = directive.jsonParams();
    switch (column) {
    case 0:
        return directive.createdTime().toString(QStringLiteral("dd.MM.yyyy"));
    case 1: {
        QString code;
        QString name;
        // A digital referral can list several diagnoses; the first of type "MAIN" is shown. With
        // code "K02" and name "Kaaries" the cell reads "K02 - Kaaries"; without such a diagnosis
        // just the " - " remains.
        if (directive.type() == 4) {
            const QJsonArray diagnoses = json.value(QStringLiteral("diagnoses")).toArray();
            for (const QJsonValue &value : diagnoses) {
                const QJsonObject diagnosis = value.toObject();
                if (diagnosis.value(QStringLiteral("type")).toString() != QLatin1String("MAIN"))
                    continue;
                const QJsonObject rhk = diagnosis.value(QStringLiteral("rhk10")).toObject();
                code = rhk.value(QStringLiteral("code")).toString();
                name = rhk.value(QStringLiteral("name")).toString();
                break;
            }
        } else {
            code = QString::fromUtf8(directive.diagnose());
            name = directive.diagnoseDesc();
        }
        return QStringLiteral("%1 - %2").arg(code, name);
    }
    case 2: {
        if (!directive.doctorName().isEmpty())
            return directive.doctorName();
        // Reads the object that DirectiveDigiWidget::personJson writes. Missing keys give empty
        // texts, not an error.
        const QJsonObject person =
            json.value(QStringLiteral("directedBy")).toObject().value(QStringLiteral("person")).toObject();
        return QStringLiteral("%1, %2").arg(person.value(QStringLiteral("lastName")).toString(),
                                            person.value(QStringLiteral("firstName")).toString());
    }
    case 3: {
        QString company = directive.directCompany();
        // Just type 2 has this second source, the parameter "xray_room_desc", which is tried
        // before the document.
        if (company.isEmpty() && directive.type() == 2)
            company = directive.parameter(QStringLiteral("xray_room_desc"));
        if (!company.isEmpty())
            return company;
        const QJsonObject companyJson = json.value(QStringLiteral("company")).toObject();
        const QJsonValue location = companyJson.value(QStringLiteral("location"));
        // A location whose city is JSON null gives way to the company's own address.
        const QJsonValue source = location.toObject().value(QStringLiteral("city")).isNull()
            ? companyJson.value(QStringLiteral("address"))
            : location;
        return QStringLiteral("%1, %2").arg(companyJson.value(QStringLiteral("name")).toString(),
                                            Data::RawAddress(source).toString(Data::RawAddress::SingleLine));
    }
    case 4: {
        QString consultation = directive.directConsultation();
        if (consultation.isEmpty() && directive.type() == 2)
            consultation = directive.parameter(QStringLiteral("xray_srv"));
        if (!consultation.isEmpty())
            return consultation;
        const QJsonObject doctor = json.value(QStringLiteral("doctor")).toObject();
        // A referral without a named doctor gives an empty cell; without this test the format
        // would leave two bare commas.
        if (doctor.isEmpty())
            return QString();
        return QStringLiteral("%1, %2, %3")
            .arg(doctor.value(QStringLiteral("speciality")).toObject().value(QStringLiteral("name")).toString(),
                 doctor.value(QStringLiteral("firstName")).toString(),
                 doctor.value(QStringLiteral("lastName")).toString());
    }
    case 5:
        return kindText(directive.type());
    default:
        return QString();
    }
}

// The titles stand in the same order as the cases of text(). Other roles and the vertical header
// get an empty variant, so the view uses its defaults.
QVariant DirectiveModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("Kuupäev");
    case 1: return tr("Diagnoos");
    case 2: return tr("Suunav arst");
    case 3: return tr("Suunatud asutuse nimi, aadress");
    case 4: return tr("Arst/eriala");
    case 5: return tr("Tüüp");
    default: return QVariant();
    }
}

// setTable comes first because it clears the model, along with any filter and sort order. Filter
// and sort are set before select() so that one query does the work. The sort column holds a day
// number in the three subclasses, so descending order puts the newest document on top.
DocumentTableModel::DocumentTableModel(QObject *parent, const Data::Appoint &appoint, const QString &table,
                                       int sortColumn, const QList<QPair<int, QString>> &labels)
    : QSqlTableModel(parent)
{
    // With manual submission an edit stays in the model's cache until submitAll() is called.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(table);
    setFilter(QStringLiteral("patientID='%1'").arg(appoint.appPat().id()));
    setSort(sortColumn, Qt::DescendingOrder);
    select();
    // setHeaderData refuses a column the model does not know, so the titles follow once the
    // table's columns are loaded.
    for (const auto &label : labels)
        setHeaderData(label.first, Qt::Horizontal, label.second);
}

// The tables store days as Julian day numbers: 2451545 becomes "01.01.00". A NULL turns into 0,
// which QDate accepts as a real day, so a column that may be empty has to be tested by the caller.
QString DocumentTableModel::dayText(const QVariant &julianDay)
{
    return QDate::fromJulianDay(julianDay.toUInt()).toString(QStringLiteral("dd.MM.yy"));
}

// Reads another column of the same row as it is stored. The call names QSqlTableModel::data on
// purpose: the virtual data() would lead back into the subclass that is asking and, for the same
// cell, never end.
QVariant DocumentTableModel::raw(const QModelIndex &index, int column) const
{
    return QSqlTableModel::data(index.sibling(index.row(), column), Qt::DisplayRole);
}

DisabilityModel::DisabilityModel(QObject *parent, const Data::Appoint &appoint)
    : DocumentTableModel(parent, appoint, QStringLiteral("tvls"), 3,
                         {{3, tr("Alustatud")}, {4, tr("Lõpetatud")}, {5, tr("Raviarst")}, {7, tr("Staatus")}})
{
}

QVariant DisabilityModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QSqlTableModel::data(index, role);
    const int column = index.column();
    if (role == Qt::DisplayRole && (column == 3 || column == 4)) {
        const QVariant value = raw(index, column);
        // A sick leave can lack an end day; NULL and 0 both show an empty cell.
        return value.isNull() || value.toUInt() == 0 ? QString() : dayText(value);
    }
    // Column 6 is hidden in DisabilityView but still readable here, since hiding concerns the view
    // and not the model.
    const bool deleted = raw(index, 6).toInt() == 1;
    const bool forwarded = raw(index, 7).toBool();
    if (role == Qt::DisplayRole && column == 7) {
        // The tests go from strongest to weakest: deletion hides the forwarding state, and the end
        // reason counts only for a forwarded leave. A leave with column 7 set and end reason 1 or
        // 6 is shown as finished, with another reason as open.
        if (deleted)
            return tr("Kustutatud");
        if (!forwarded)
            return tr("Tervisekassasse edastamata!");
        const int endReason = raw(index, 8).toInt();
        return endReason == 6 || endReason == 1 ? tr("Tervisekassasse edastatud ja lõpetatud")
                                                : tr("Tervisekassasse edastatud aga avatud");
    }
    // Red marks what still has to be sent, so a deleted leave is left out although it was not
    // forwarded.
    if (role == Qt::ForegroundRole && column == 7 && !forwarded && !deleted)
        return QColor(QStringLiteral("red"));
    return QSqlTableModel::data(index, role);
}

ProofModel::ProofModel(QObject *parent, const Data::Appoint &appoint)
    : DocumentTableModel(parent, appoint, QStringLiteral("proofs"), 4,
                         {{4, tr("Kuupäev")}, {5, tr("Väljastatud")}, {7, tr("Raviarst")}})
{
}

QVariant ProofModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QSqlTableModel::data(index, role);
    if (role == Qt::DisplayRole && index.column() == 4)
        return dayText(raw(index, 4));
    // Column 8 is read for each cell of the row, so the whole row is grey when it holds 1 and
    // green otherwise.
    if (role == Qt::BackgroundRole)
        return QBrush(raw(index, 8).toInt() == 1 ? Deleted : QColor(QStringLiteral("#8fbc8f")));
    return QSqlTableModel::data(index, role);
}

RecipesModel::RecipesModel(QObject *parent, const Data::Appoint &appoint)
    : DocumentTableModel(parent, appoint, QStringLiteral("recipes"), 4,
                         {{1, tr("Retsepti nr")},
                          {4, tr("Kuupäev")},
                          {5, tr("Diagnoos")},
                          {6, tr("Sood %")},
                          {7, tr("TVP")},
                          {8, tr("K")},
                          {9, tr("Asendada")},
                          {10, tr("Ravim")},
                          {13, tr("Kehtiv")},
                          {15, tr("Staatus")}})
{
}

// The validity and status columns are computed from the flags in columns 14 to 16 and from the day
// numbers; cells not handled here fall through to the stored value.
QVariant RecipesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QSqlTableModel::data(index, role);
    const int column = index.column();
    if (role == Qt::DisplayRole && column == 4)
        return dayText(raw(index, 4));
    const bool deleted = raw(index, 14).toInt() != 0;
    const bool forwarded = raw(index, 15).toBool();
    const bool paper = raw(index, 16).toInt() == 1;
    if (role == Qt::DisplayRole && column == 13) {
        // The expiry day itself still counts; "today" is the server's.
        const QDate expiry = QDate::fromJulianDay(raw(index, 13).toUInt()).addDays(raw(index, 12).toInt());
        // With a start day of 1 March and 60 days in column 12 the expiry is 30 April: the recipe
        // reads "Jah" on that day and "Ei" from 1 May. A cancelled recipe reads "Ei" whatever its
        // dates.
        if (expiry < Socket::dateTime().date() || deleted)
            return tr("Ei");
        return tr("Jah");
    }
    if (role == Qt::DisplayRole && column == 15) {
        if (deleted)
            return tr("Tühistatud");
        // Paper is tested before forwarding, so a paper recipe is not reported as unsent; the red
        // colour below leaves it out for the same reason.
        if (paper)
            return tr("Paberretsept");
        return forwarded ? tr("Tervisekassasse edastatud") : tr("Tervisekassasse edastamata");
    }
    if (role == Qt::ForegroundRole && column == 15 && !forwarded && !deleted && !paper)
        return QColor(QStringLiteral("red"));
    return QSqlTableModel::data(index, role);
}

namespace {

// Applies a view's fixed layout. It has to run after QTreeView::setModel, because the header has
// no sections to hide or size before the model is in.
void applyColumns(QTreeView *view, const QList<int> &hidden, const QList<QPair<int, int>> &widths)
{
    // setModel(nullptr) is a legal way to detach a view and leaves no columns to lay out.
    if (!view->model())
        return;
    for (int column : hidden)
        view->setColumnHidden(column, true);
    for (const auto &width : widths)
        view->setColumnWidth(width.first, width.second);
    // A title wider than the width chosen for its column's values widens the column.
    fitSectionsToTitles(view->header());
}

} // namespace

DirectiveView::DirectiveView(QWidget *parent) : QTreeView(parent) {}

// No column is hidden here, as DirectiveModel has just the columns meant for display. Column 5,
// the kind, has no width of its own in the list.
void DirectiveView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    applyColumns(this, {}, {{0, 90}, {1, 220}, {2, 150}, {3, 250}, {4, 120}});
}

DisabilityView::DisabilityView(QWidget *parent) : QTreeView(parent) {}

// Column 8, the end reason, is not in the hidden list; column 6, the deletion flag, is.
void DisabilityView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    applyColumns(this, {0, 1, 2, 6}, {});
}

ProofView::ProofView(QWidget *parent) : QTreeView(parent) {}

// Column 8 is hidden, yet ProofModel still reads it to colour the row.
void ProofView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    applyColumns(this, {0, 1, 2, 3, 6, 8}, {{4, 60}, {5, 250}, {7, 200}});
}

RecipesView::RecipesView(QWidget *parent) : QTreeView(parent) {}

// Columns 12, 14 and 16 are hidden but feed the texts for validity and status in
// RecipesModel::data, so they must stay in the table.
void RecipesView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    applyColumns(this, {0, 2, 3, 7, 8, 9, 11, 12, 14, 16, 17}, {{1, 70}, {4, 70}, {5, 60}, {6, 60}, {10, 200}});
}
