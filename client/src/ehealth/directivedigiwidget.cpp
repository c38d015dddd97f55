/*
 * Runs the form of a digital referral: it fills the widgets from a Data::Directive, checks the
 * input and writes the form back into a copy of the held record. Choices travel down a chain of
 * signals: the speciality queries the services, the service loads the places and the place loads
 * the doctors. Four boxes switch between two models, their list and a one-row placeholder that
 * shows a stored referral's text. setDirective puts the placeholders in for a stored record and
 * startEditing brings the lists back. Switching a model can itself run the chained slots, so the
 * order of these calls matters.
 */
#include "client/src/ehealth/directivedigiwidget.h"

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/ehealth/directivedigiwidget_p.h"
#include "client/src/ehealth/etervismodels.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "data/core/jsonquery.h"
#include "data/records/toothvisit.h"
#include "data/stream/requesttype.h"

#include <QDebug>
#include <QJsonArray>
#include <QSqlError>
#include <QStandardItemModel>

namespace {

const QString DefaultDigiType = QStringLiteral("1.3.6.1.4.1.28284.6.1.1.63.3.5");
// updateCombos looks for this text inside the chosen type's code. Both "…63.3.5" and "…63.3.3"
// contain it, so either of them shows the ambulatory part of the form.
const QString AmbulatoryDigiTypes = QStringLiteral("1.3.6.1.4.1.28284.6.1.1.63.3");
// With this type checkValues demands a service and a speciality, and setDirective leaves
// HKCodeComboBox as it is.
const QString ServiceDigiType = QStringLiteral("1.3.6.1.4.1.28284.6.1.1.63.3.3");
const QString ProfessionalOid = QStringLiteral("1.3.6.1.4.1.28284.6.2.4.9");
const QString OrganisationOid = QStringLiteral("1.3.6.1.4.1.28284.4");

// Licence and register codes are kept as fixed byte fields: the text ends at the first zero byte.
QString digiFieldText(const QByteArray &bytes)
{
    // indexOf gives -1 when the text fills the field to its last byte, and then the whole field
    // counts. "D123\0\0" gives "D123"; a field that starts with a zero byte gives an empty text.
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

// A bound empty text, never NULL, so that it compares equal to an empty column.
QString digiBoundText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Finds the first row with exactly this text, case included, or -1. Callers test for -1 before
// they select, because a stored name need not be in the present list and selecting -1 would empty
// the box.
int digiFindText(const QComboBox *box, const QString &text)
{
    return box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

} // namespace

// The models become children of this object and not of the boxes. QComboBox deletes a replaced
// model when the box is its parent, so this ownership lets lists and placeholders be swapped back
// and forth. createPlaceholderModel may be called from the initialisers because it needs no more
// than the finished QObject base.
DirectiveDigiWidgetPrivate::DirectiveDigiWidgetPrivate(DirectiveDigiWidget *widget)
    : q(widget),
      resources(new EtervisResourcesComboBoxModel(this)),
      doctors(new EtervisResourceDoctorsComboBoxModel(this)),
      specialities(new SqlQueryComboBoxModel(this)),
      services(new SqlQueryComboBoxModel(this)),
      types(new SqlQueryComboBoxModel(this)),
      codes(new SqlQueryComboBoxModel(this)),
      resourcePlaceholder(createPlaceholderModel()),
      doctorPlaceholder(createPlaceholderModel()),
      specialityPlaceholder(createPlaceholderModel()),
      servicePlaceholder(createPlaceholderModel())
{
}

// The single empty row is created once and stays: setComboValue and startEditing go straight to
// item(0) without a test.
QStandardItemModel *DirectiveDigiWidgetPrivate::createPlaceholderModel()
{
    auto *model = new QStandardItemModel(this);
    model->appendRow(new QStandardItem());
    return model;
}

// Gives null for the type and code boxes, which keep their lists even while a stored referral is
// shown. setComboValue tests for that; startEditing does not and therefore passes just the four
// boxes named here.
QStandardItemModel *DirectiveDigiWidgetPrivate::placeholderOf(QComboBox *box) const
{
    if (box == ui.resourceComboBox)
        return resourcePlaceholder;
    if (box == ui.doctorComboBox)
        return doctorPlaceholder;
    if (box == ui.specialityComboBox)
        return specialityPlaceholder;
    if (box == ui.serviceComboBox)
        return servicePlaceholder;
    return nullptr;
}

QAbstractItemModel *DirectiveDigiWidgetPrivate::listModelOf(QComboBox *box) const
{
    if (box == ui.resourceComboBox)
        return resources;
    if (box == ui.doctorComboBox)
        return doctors;
    if (box == ui.specialityComboBox)
        return specialities;
    if (box == ui.serviceComboBox)
        return services;
    if (box == ui.typeComboBox)
        return types;
    if (box == ui.HKCodeComboBox)
        return codes;
    return nullptr;
}

// The two boxes with a label are those whose lists are loaded from the register. For other boxes
// setComboState merely shows or hides the box.
QLabel *DirectiveDigiWidgetPrivate::statusLabelOf(QComboBox *box) const
{
    if (box == ui.resourceComboBox)
        return ui.resourceStatusLabel;
    if (box == ui.doctorComboBox)
        return ui.doctorStatusLabel;
    return nullptr;
}

void DirectiveDigiWidgetPrivate::setModels()
{
    // The boxes are listed from the top of the chain down. Once the slots are connected, giving a
    // box its list can select a first row and so refresh the list of the next box, which then
    // receives rows that match the selection above it.
    for (QComboBox *box : {ui.specialityComboBox, ui.serviceComboBox, ui.resourceComboBox, ui.doctorComboBox,
                           ui.typeComboBox, ui.HKCodeComboBox}) {
        QAbstractItemModel *model = listModelOf(box);
        // A box that already has its list is skipped and so keeps its selected row.
        if (box->model() != model)
            box->setModel(model);
    }
}

// Label and box take turns in the same place: Ready empties and hides the label and shows the box,
// while NoChoices and Loading do the reverse. The caller chooses the state; nothing is read from
// the box's model here.
void DirectiveDigiWidgetPrivate::setComboState(QComboBox *box, int state)
{
    if (QLabel *label = statusLabelOf(box)) {
        QString text;
        if (state == NoChoices)
            text = DirectiveDigiWidget::tr("Valikud puuduvad");
        else if (state == Loading)
            text = DirectiveDigiWidget::tr("Laadimine...");
        label->setText(text);
        // Minimum and maximum are both set to the box's height, so the label takes the same height
        // as the box it stands in for.
        label->setMinimumHeight(box->height());
        label->setMaximumHeight(box->height());
        label->setVisible(!text.isEmpty());
    }
    box->setVisible(state == Ready);
}

// Shows a fixed text in a box by putting it into the placeholder's row and switching the box to
// that model. The list model is not touched and can be put back by setModels. The row has no
// Qt::UserRole data, so code that asks for the chosen code or id finds none; directive() relies on
// this to notice that no place was chosen anew.
void DirectiveDigiWidgetPrivate::setComboValue(QComboBox *box, const QString &value)
{
    QStandardItemModel *placeholder = placeholderOf(box);
    if (!placeholder)
        return;
    placeholder->item(0)->setData(value, Qt::EditRole);
    box->setModel(placeholder);
    box->setCurrentIndex(0);
    if (QLabel *label = statusLabelOf(box)) {
        label->setMinimumHeight(box->height());
        label->setMaximumHeight(box->height());
        label->setText(QString());
        label->hide();
    }
    // Must follow the model switch: a slot that runs during the switch, or an earlier
    // setComboState, may have left the box hidden.
    box->show();
}

// Builds one line, such as "Kliinik: Tartu, Riia 1", when country, county and postal code are
// empty. The city decides the source: with a "location.city" the parts come from the location,
// otherwise from the company's address, and the two are not mixed.
QString DirectiveDigiWidgetPrivate::locationText(const QJsonObject &params) const
{
    const bool ownAddress = !JsonQuery::text(QStringLiteral("location.city"), params).isEmpty();
    const QString prefix = ownAddress ? QStringLiteral("location.") : QStringLiteral("company.address.");
    QStringList parts;
    for (const char *key : {"country", "county", "city", "line", "postalCode"}) {
        const QString part = JsonQuery::text(prefix + QLatin1String(key), params);
        if (!part.isEmpty())
            parts << part;
    }
    // The two-argument arg() fills both places in one pass, so a "%2" inside a company name is not
    // taken for a place marker.
    return QStringLiteral("%1: %2").arg(JsonQuery::text(QStringLiteral("company.name"), params),
                                        parts.join(QStringLiteral(", ")));
}

// Without a Model instance the default-constructed user is written, so the object keeps its shape
// and the keys "id", "firstName" and "lastName" are there for readers such as
// DirectiveModel::text.
QJsonObject DirectiveDigiWidgetPrivate::personJson(quint16 userId) const
{
    Data::User user;
    if (Model *model = Model::instance())
        user = model->doctorListModel()->user(userId, false);
    return QJsonObject{{QStringLiteral("id"), QJsonObject{{QStringLiteral("oid"), ProfessionalOid},
                                                          {QStringLiteral("ext"), digiFieldText(user.license())}}},
                       {QStringLiteral("firstName"), digiBoundText(user.firstName())},
                       {QStringLiteral("lastName"), digiBoundText(user.lastName())}};
}

// Describes the issuing clinic with the same pair as personJson uses for its "id", an "oid" naming
// the register and an "ext" holding the number in it.
QJsonObject DirectiveDigiWidgetPrivate::organisationJson() const
{
    const Data::Clinic clinic = Model::issuerClinic();
    return QJsonObject{{QStringLiteral("id"), QJsonObject{{QStringLiteral("oid"), OrganisationOid},
                                                          {QStringLiteral("ext"), digiFieldText(clinic.regNo())}}},
                       {QStringLiteral("name"), digiBoundText(clinic.name())},
                       {QStringLiteral("address"), RegionModel::toRawAddress(clinic).toJson()}};
}

// Shows the group that belongs to the chosen type and reloads the codes for it. The reload
// replaces the rows of the code box, so a code must be selected after the type, as setDirective
// does.
void DirectiveDigiWidgetPrivate::updateCombos()
{
    const QString type = ui.typeComboBox->currentData(Qt::UserRole).toString();
    const bool ambulatory = type.contains(AmbulatoryDigiTypes);
    ui.groupAmb->setVisible(ambulatory);
    ui.citoWidget->setVisible(ambulatory);
    ui.groupOther->setVisible(!ambulatory);
    // The codes of a type are marked with the end of its code: "…63.3.5" lists those of "63.3".
    const QString fragment = type.left(type.size() - 2).right(4);
    codes->setQuery(QStringLiteral("SELECT desc1, desc1 || ' ' || desc2 FROM directiveCodes "
                                   "WHERE desc3 LIKE ? ORDER BY desc1 ASC"),
                    {QStringLiteral("%") + fragment + QStringLiteral("%")});
}

// The first row has an empty code and stands for services without a speciality. GROUP BY leaves
// one row for each speciality code. As elsewhere here, the first column is read back through
// Qt::UserRole and the second is the visible text.
void DirectiveDigiWidgetPrivate::updateSpecialitiesModel()
{
    // Byte-wise order puts "(puudub)" before every name that begins with a letter or a digit.
    if (!specialities->setQuery(QStringLiteral("SELECT '', ? UNION SELECT speciality, specialityName FROM services "
                                               "WHERE IFNULL(specialityName, '') <> '' GROUP BY speciality "
                                               "ORDER BY 2 ASC"),
                                {DirectiveDigiWidget::tr("(puudub)")}))
        qWarning() << "Could not populate specialities model:" << specialities->lastError().text();
    // Relies on the sort order to land on "(puudub)". When this changes the index,
    // updateServicesModel runs through the signal, so the constructor calls this after connecting
    // the slots.
    ui.specialityComboBox->setCurrentIndex(0);
}

// The row "(puudub)" has an empty code, which finds the services whose speciality is empty or
// NULL: IFNULL turns the column's NULL into '', and digiBoundText keeps the bound value from being
// NULL. A comparison with NULL on either side is not true in SQL, and such services would drop out
// of the list.
void DirectiveDigiWidgetPrivate::updateServicesModel()
{
    const QString speciality = ui.specialityComboBox->currentData(Qt::UserRole).toString();
    if (!services->setQuery(QStringLiteral("SELECT code, name FROM services WHERE IFNULL(speciality, '') = ? "
                                           "ORDER BY name ASC"),
                            {digiBoundText(speciality)}))
        qWarning() << "Could not populate services model:" << services->lastError().text();
    // Places and doctors belong to a chosen service, so both go back to the label when the list of
    // services changes.
    setComboState(ui.resourceComboBox, NoChoices);
    setComboState(ui.doctorComboBox, NoChoices);
}

// Starts the search for places. With a code the label shows Loading until the model's reset signal
// reaches updateResourcesStatus, which then decides between the box and "Valikud puuduvad".
void DirectiveDigiWidgetPrivate::updateResourcesModel()
{
    const QString code = ui.serviceComboBox->currentData(Qt::UserRole).toString();
    const QString name = ui.serviceComboBox->currentText();
    if (!code.isEmpty()) {
        resources->load(code, name);
        setComboState(ui.resourceComboBox, Loading);
    } else {
        // The places of an earlier service must not stay behind the hidden box: the document
        // would name one the form no longer shows.
        resources->clear();
        setComboState(ui.resourceComboBox, NoChoices);
    }
    // A doctor is chosen within a place, so the doctors wait for updateDoctorsModel whichever way
    // the places go.
    setComboState(ui.doctorComboBox, NoChoices);
}

// The place's id lies in the row's Qt::UserRole. An empty box and the placeholder row both give an
// invalid id, and then the doctors are cleared. Otherwise the id is turned into the full resource,
// which doctors->load() needs.
void DirectiveDigiWidgetPrivate::updateDoctorsModel()
{
    const Data::OidId id = ui.resourceComboBox->currentData(Qt::UserRole).value<Data::OidId>();
    if (id.isValid()) {
        doctors->load(resources->resource(id));
        setComboState(ui.doctorComboBox, Loading);
    } else {
        doctors->clear();
        setComboState(ui.doctorComboBox, NoChoices);
    }
}

void DirectiveDigiWidgetPrivate::updateResourcesStatus()
{
    // A stored referral's fixed text stays whatever the list does behind it.
    if (ui.resourceComboBox->model() == resources)
        setComboState(ui.resourceComboBox, resources->rowCount() == 0 ? NoChoices : Ready);
}

// The counterpart of updateResourcesStatus, run at each reset of the doctors: no rows show the
// label, one or more show the box. The model test keeps a placeholder text visible when the list
// behind it is cleared.
void DirectiveDigiWidgetPrivate::updateDoctorsStatus()
{
    if (ui.doctorComboBox->model() == doctors)
        setComboState(ui.doctorComboBox, doctors->rowCount() == 0 ? NoChoices : Ready);
}

// Both register models report here. The parameter is a value, and the message is placed into the
// translated text as it comes.
void DirectiveDigiWidgetPrivate::receiveError(QString message)
{
    Notifier::warning(q, DirectiveDigiWidget::tr("Tõrge"), DirectiveDigiWidget::tr("Esines tõrge: %1").arg(message));
}

// The order is: query types and codes, hand out the models, connect, then fill the specialities.
// The type box may take its first row before the slots are connected, so updateCombos is called by
// hand further down. The speciality list is filled after connecting, so that its selection brings
// in the services.
DirectiveDigiWidget::DirectiveDigiWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), d(new DirectiveDigiWidgetPrivate(this))
{
    d->ui.setupUi(this);
    d->types->setQuery(QStringLiteral("SELECT ext, name FROM directiveEtervisTypes ORDER BY ext ASC"));
    d->codes->setQuery(QStringLiteral("SELECT desc1, desc1 || ' ' || desc2 FROM directiveCodes ORDER BY desc1 ASC"));
    d->setModels();
    d->ui.diagnoseList->setMaximumCount(4);

    // Only now: setting the models above runs no slot.
    connect(d->resources, &EtervisComboModel::error, d, &DirectiveDigiWidgetPrivate::receiveError);
    connect(d->resources, &QAbstractItemModel::modelReset, d, &DirectiveDigiWidgetPrivate::updateResourcesStatus);
    connect(d->doctors, &EtervisComboModel::error, d, &DirectiveDigiWidgetPrivate::receiveError);
    connect(d->doctors, &QAbstractItemModel::modelReset, d, &DirectiveDigiWidgetPrivate::updateDoctorsStatus);
    // In Qt 5 currentIndexChanged has an int and a QString overload; QOverload picks the one whose
    // connection compiles in both Qt 5 and Qt 6.
    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(d->ui.typeComboBox, changed, d, &DirectiveDigiWidgetPrivate::updateCombos);
    connect(d->ui.specialityComboBox, changed, d, &DirectiveDigiWidgetPrivate::updateServicesModel);
    connect(d->ui.serviceComboBox, changed, d, &DirectiveDigiWidgetPrivate::updateResourcesModel);
    connect(d->ui.resourceComboBox, changed, d, &DirectiveDigiWidgetPrivate::updateDoctorsModel);
    // A list emptied by its reset leaves its box without a row and without a signal; the choices
    // that hang on it must still go.
    const auto emptied = [this](QComboBox *box, QAbstractItemModel *model, void (DirectiveDigiWidgetPrivate::*next)()) {
        // Compares the models first, since a box that shows a placeholder has nothing to pass on
        // when the list behind it resets. The object d is the receiver, so the connection ends
        // with it.
        connect(model, &QAbstractItemModel::modelReset, d, [this, box, model, next] {
            if (box->model() == model && box->currentIndex() < 0)
                (d->*next)();
        });
    };
    emptied(d->ui.specialityComboBox, d->specialities, &DirectiveDigiWidgetPrivate::updateServicesModel);
    emptied(d->ui.serviceComboBox, d->services, &DirectiveDigiWidgetPrivate::updateResourcesModel);
    emptied(d->ui.resourceComboBox, d->resources, &DirectiveDigiWidgetPrivate::updateDoctorsModel);

    d->updateSpecialitiesModel();
    d->updateCombos();
    d->setComboState(d->ui.resourceComboBox, DirectiveDigiWidgetPrivate::NoChoices);
    d->setComboState(d->ui.doctorComboBox, DirectiveDigiWidgetPrivate::NoChoices);
    // When the default type is not in the table the loop ends without a choice and the type box
    // keeps the row it has.
    for (int row = 0; row < d->types->rowCount(); ++row) {
        if (d->types->data(d->types->index(row, 0), Qt::UserRole).toString() == DefaultDigiType) {
            d->ui.typeComboBox->setCurrentIndex(row);
            break;
        }
    }
}

DirectiveDigiWidget::~DirectiveDigiWidget()
{
    // The private object has no parent and must be deleted here. Its models are its children and
    // go with it, while the widgets that ui points to belong to this widget and are destroyed
    // afterwards by the QWidget base.
    delete d;
}

// A non-zero directiveId marks a stored referral: its values are written into the form and the
// fields set below become read-only. With id 0 the lists are put in place and the diagnosis may be
// requested.
void DirectiveDigiWidget::setDirective(const Data::Directive &directive)
{
    d->directive = directive;
    const bool stored = directive.directiveId() != 0;
    if (stored) {
        const QJsonObject params = directive.jsonParams();
        const QString doctorText = params.value(QStringLiteral("doctor")).isObject()
            ? QStringLiteral("%1 %2").arg(JsonQuery::text(QStringLiteral("doctor.firstName"), params),
                                          JsonQuery::text(QStringLiteral("doctor.lastName"), params))
            : tr("(puudub)");
        // The type goes first because its change reloads the codes through updateCombos; a code
        // selected earlier would be lost. A name that is no longer listed leaves the present type
        // selected.
        const int type = digiFindText(d->ui.typeComboBox, JsonQuery::text(QStringLiteral("digiTypeExtName"), params));
        if (type >= 0)
            d->ui.typeComboBox->setCurrentIndex(type);
        // The order of these four calls counts. Switching the service or speciality box runs slots
        // that hide the place and doctor boxes, and switching the place box runs
        // updateDoctorsModel, which hides the doctor box. Setting the place after the first two
        // and the doctor last leaves both visible with their texts.
        d->setComboValue(d->ui.serviceComboBox, JsonQuery::text(QStringLiteral("service.name"), params));
        d->setComboValue(d->ui.specialityComboBox, JsonQuery::text(QStringLiteral("service.specialityName"), params));
        d->setComboValue(d->ui.resourceComboBox, d->locationText(params));
        d->setComboValue(d->ui.doctorComboBox, doctorText);
        if (d->ui.typeComboBox->currentData(Qt::UserRole).toString() != ServiceDigiType) {
            const int code = digiFindText(d->ui.HKCodeComboBox, JsonQuery::text(QStringLiteral("service.hkname"), params));
            if (code >= 0)
                d->ui.HKCodeComboBox->setCurrentIndex(code);
        }
        d->ui.diagnoseList->fromJson(params.value(QStringLiteral("diagnoses")));
        d->ui.anamnesisEdit->setPlainText(directive.anamnesis());
        d->ui.evalEdit->setPlainText(directive.eval());
        d->ui.causeEdit->setText(directive.directStudy());
        d->ui.citoEdit->setText(JsonQuery::text(QStringLiteral("cito"), params));
    } else {
        d->setModels();
    }
    d->ui.diagnoseList->setReadOnly(stored);
    d->ui.anamnesisEdit->setReadOnly(stored);
    d->ui.evalEdit->setReadOnly(stored);
    // The request names the patient, not the visit, so the answer can hold entries of other visits
    // and setToothVisitList filters them. Without a Socket instance the diagnoses are simply not
    // prefilled.
    if (!stored && directive.appointId() != 0) {
        if (Socket *link = Socket::instance()) {
            Data::Request request(Data::ToothVisitType, QString());
            request.setParameter(QStringLiteral("id"), directive.clientId());
            link->sendTo(request, this, &DirectiveDigiWidget::setToothVisitList);
        }
    }
}

void DirectiveDigiWidget::setToothVisitList(Data::Response response)
{
    // A late answer must not write over the diagnoses of a stored referral shown meanwhile.
    if (d->directive.directiveId() != 0)
        return;
    const QVariant data = response.data();
    // An answer of another type becomes an empty list, and the loop then leaves the form
    // untouched.
    const Data::ToothVisitList visits = data.canConvert<Data::ToothVisitList>() ? data.value<Data::ToothVisitList>()
                                                                               : Data::ToothVisitList();
    for (const Data::ToothVisit &visit : visits) {
        // Compares with the referral held now, not with the one that asked, so an answer that
        // arrives after a change of visit brings in no entries of the earlier visit.
        if (visit.appoint().appId() != d->directive.appointId() || visit.rhkCode() == "CUSTOM")
            continue;
        const QJsonObject rhk{{QStringLiteral("code"), QString::fromUtf8(visit.rhkCode())},
                              {QStringLiteral("name"), digiBoundText(visit.rhkDescription())}};
        // "MAIN" matters beyond this form: DirectiveModel::text looks for the first diagnosis of
        // that type to show in its list.
        d->ui.diagnoseList->fromJson(QJsonArray{QJsonObject{{QStringLiteral("rhk10"), rhk},
                                                            {QStringLiteral("type"), QStringLiteral("MAIN")},
                                                            {QStringLiteral("statType"), 3}}});
    }
}

// Puts the lists back and tries to select the stored texts in them. The placeholders still hold
// these texts after the switch, which is why they can be read here.
void DirectiveDigiWidget::startEditing()
{
    d->setModels();
    // Speciality comes before service because selecting it queries the services among which the
    // stored one is then sought. Places and doctors are matched only if their lists already have
    // that row; directive() keeps the stored place when none is chosen.
    for (QComboBox *box : {d->ui.specialityComboBox, d->ui.serviceComboBox, d->ui.resourceComboBox, d->ui.doctorComboBox}) {
        const int row = digiFindText(box, d->placeholderOf(box)->item(0)->text());
        if (row >= 0)
            box->setCurrentIndex(row);
    }
    d->ui.diagnoseList->setReadOnly(false);
    d->ui.anamnesisEdit->setReadOnly(false);
    d->ui.evalEdit->setReadOnly(false);
}

void DirectiveDigiWidget::setAction(int action)
{
    // Written into the held copy, from which directive() starts, so the action is part of the next
    // result.
    d->directive.setAction(action);
}

// Runs through the whole form before it reports, so the user sees the missing items together. The
// fields are collected in the same order, and the first of them gets the focus; a missing
// diagnosis adds a message but no field.
bool DirectiveDigiWidget::checkValues()
{
    QStringList errors;
    QList<QWidget *> fields;
    if (d->ui.diagnoseList->isEmpty() || d->ui.diagnoseList->toJson().toArray().isEmpty())
        errors << tr("Ühtegi diagnoosi ei ole määratud");
    if (d->ui.anamnesisEdit->toPlainText().trimmed().isEmpty()) {
        errors << tr("Anamnees/staatus puudub");
        fields << d->ui.anamnesisEdit;
    }
    if (d->ui.causeEdit->text().trimmed().isEmpty()) {
        errors << tr("Suunamise eesmärk puudub");
        fields << d->ui.causeEdit;
    }
    // Tests the visible text, so the row "(puudub)" counts as a choice of speciality. With other
    // types this pair is not required.
    if (d->ui.typeComboBox->currentData(Qt::UserRole).toString() == ServiceDigiType
        && (d->ui.serviceComboBox->currentText().isEmpty() || d->ui.specialityComboBox->currentText().isEmpty())) {
        errors << tr("Eriala või teenus valimata");
        fields << d->ui.specialityComboBox;
    }
    if (errors.isEmpty())
        return true;
    QWidget *boxParent = nullptr;
    // The message box belongs to the parent of this widget's parent. If there is no parent, or the
    // one above it is not a widget, the pointer stays null and the box has no parent.
    if (QObject *holder = parent())
        boxParent = qobject_cast<QWidget *>(holder->parent());
    Notifier::warning(boxParent, tr("Saatekirja salvestamine"),
                      tr("Saatekirjas esinevad vead:") + QStringLiteral("\n\n") + errors.join(QLatin1Char('\n')));
    if (!fields.isEmpty())
        fields.first()->setFocus();
    return false;
}

// Builds the result from a copy of the held referral and leaves the held one unchanged, so it can
// be called repeatedly. The form's values replace their keys in the JSON document, and other keys
// pass through.
Data::Directive DirectiveDigiWidget::directive() const
{
    Data::Directive result = d->directive;
    result.setType(4);
    result.setAnamnesis(d->ui.anamnesisEdit->toPlainText());
    result.setEval(d->ui.evalEdit->toPlainText());
    result.setDirectStudy(d->ui.causeEdit->text());
    // An existing author is kept when someone else edits the referral; 0 means none yet, and the
    // logged-in user is entered. personJson below uses this id, so it has to be settled first.
    if (result.createdBy() == 0)
        result.setCreatedBy(quint16(Socket::user().id()));

    // The place and the doctor are looked up by id in the loaded models, because the boxes hold
    // just the text and the id. An invalid id gives an empty record.
    const Data::OidId resourceId = d->ui.resourceComboBox->currentData(Qt::UserRole).value<Data::OidId>();
    const Data::EtervisResource resource =
        resourceId.isValid() ? d->resources->resource(resourceId) : Data::EtervisResource();
    const Data::OidId doctorId = d->ui.doctorComboBox->currentData(Qt::UserRole).value<Data::OidId>();
    const Data::EtervisResourceDoctor doctor =
        doctorId.isValid() ? d->doctors->doctor(doctorId) : Data::EtervisResourceDoctor();

    QJsonObject params = d->directive.jsonParams();
    params.insert(QStringLiteral("directedBy"),
                  QJsonObject{{QStringLiteral("person"), d->personJson(result.createdBy())},
                              {QStringLiteral("org"), d->organisationJson()}});
    // A stored referral edited without choosing its place again keeps the place it was sent to.
    const bool keepPlace = !resourceId.isValid() && params.contains(QStringLiteral("company"));
    // Company and location are written together or left together, so that the name and the address
    // stay those of one place. A new referral without a place has no "company" key yet and gets
    // one with empty texts.
    if (!keepPlace) {
        params.insert(QStringLiteral("company"),
                      QJsonObject{{QStringLiteral("name"), digiBoundText(resource.companyName())},
                                  {QStringLiteral("code"), digiBoundText(resource.companyCode().ext())},
                                  {QStringLiteral("address"), resource.companyAddress().toJson()}});
        params.insert(QStringLiteral("location"), resource.locationAddress().toJson());
    }
    const auto textOf = [](const QComboBox *box) { return digiBoundText(box->currentText()); };
    // A placeholder row has no Qt::UserRole data, so its code comes out as an empty text while
    // textOf still gives the visible name.
    const auto valueOf = [](const QComboBox *box) { return digiBoundText(box->currentData(Qt::UserRole).toString()); };
    params.insert(QStringLiteral("service"),
                  QJsonObject{{QStringLiteral("name"), textOf(d->ui.serviceComboBox)},
                              {QStringLiteral("code"), valueOf(d->ui.serviceComboBox)},
                              {QStringLiteral("specialityName"), textOf(d->ui.specialityComboBox)},
                              {QStringLiteral("specialityCode"), valueOf(d->ui.specialityComboBox)},
                              {QStringLiteral("hkname"), textOf(d->ui.HKCodeComboBox)},
                              {QStringLiteral("hkcode"), valueOf(d->ui.HKCodeComboBox)}});
    params.insert(QStringLiteral("diagnoses"), d->ui.diagnoseList->toJson());
    params.insert(QStringLiteral("digiTypeExt"), valueOf(d->ui.typeComboBox));
    params.insert(QStringLiteral("digiTypeExtName"), textOf(d->ui.typeComboBox));
    params.insert(QStringLiteral("cito"), d->ui.citoEdit->text().trimmed());
    // The speciality is taken from the place, not from the doctor's own record.
    // DirectiveModel::text reads it back from "doctor" for the column "Arst/eriala".
    if (doctor.doctorId().isValid()) {
        params.insert(QStringLiteral("doctor"),
                      QJsonObject{{QStringLiteral("id"), doctor.doctorId().toJson()},
                                  {QStringLiteral("license"), digiBoundText(doctor.licence())},
                                  {QStringLiteral("speciality"),
                                   QJsonObject{{QStringLiteral("name"), digiBoundText(resource.specialityName())},
                                               {QStringLiteral("code"), digiBoundText(resource.specialityCode())}}},
                                  {QStringLiteral("firstName"), digiBoundText(doctor.firstName())},
                                  {QStringLiteral("lastName"), digiBoundText(doctor.lastName())}});
    }
    result.setJsonParams(params);
    return result;
}
