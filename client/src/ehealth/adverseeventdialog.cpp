/*
 * Lets a user enter, view, edit and save one incident report of a patient in a form. The caller
 * starts it with either setupNew or setupFromView, which fill the code lists first and then the
 * fields. The checked state of pojuModify is the edit mode: handle_pojuModify_clicked switches the
 * form whenever it toggles. A save runs validate, saveValues, buildRecord and AdverseEventHandler
 * in that order, and isNew decides between creating and updating. savedValues is both the source
 * of the record and what Cancel restores. ErrorBorderProxyStyle paints a red border on fields that
 * validate has marked.
 */
#include "client/src/ehealth/adverseeventdialog.h"
#include "ui_adverseeventdialog.h"

#include "client/src/cache/model.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/kit/defaultstyle.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/personalcode.h"
#include "data/records/patient.h"
#include "data/records/user.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>

namespace {

// The first entry of each code list and of the sex box. It carries no code, so an index of 0 or an
// empty code means that nothing was chosen.
const char IncidentSelect[] = "Select...";
// Holds a letter outside ASCII, so it has to be converted with QString::fromUtf8; QLatin1String
// would garble it.
const char IncidentAgeLine[] = "- vanus või vanus kuudes või vanus päevades";
const char IncidentCategoryOtherError[] = "QPlainTextEdit { border: 2px solid red; border-radius: 4px; }";
// Counted in QString units (UTF-16), so a character outside the basic plane takes two of them.
const int IncidentCategoryOtherMax = 100;

// The mark is a dynamic property set by markError. A widget that was never marked has no such
// property, and the invalid QVariant reads as false.
bool incidentHasError(const QObject *object)
{
    return object && object->property("hasError").toBool();
}

// Changing a dynamic property neither repaints a widget nor makes style sheet rules that depend on
// it apply again. Unpolishing and polishing has the rules evaluated anew, and update() schedules
// the repaint that shows or removes the red border.
void repolishIncidentField(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// A proxy makes itself the proxy of its base and owns it: wrapping the application's own style
// would leave that style pointing at a proxy deleted with the form. The form's proxy wraps a
// style of the same kind of its own instead.
QStyle *incidentStyleBase(const QStyle *current)
{
    // DefaultStyle is built directly because the factory only makes styles it knows by key.
    if (qobject_cast<const DefaultStyle *>(current))
        return new DefaultStyle;
    // Styles made by the factory carry their key as object name, so the name is enough to create a
    // second one of the same kind. The factory returns null for a key it does not know, and
    // Fusion, which is built into Qt Widgets, takes over.
    QStyle *made = QStyleFactory::create(current ? current->objectName() : QString());
    return made ? made : QStyleFactory::create(QStringLiteral("Fusion"));
}

} // namespace

// ---- ErrorBorderProxyStyle ----

ErrorBorderProxyStyle::ErrorBorderProxyStyle(QStyle *base) : QProxyStyle(base) {}

ErrorBorderProxyStyle::~ErrorBorderProxyStyle() = default;

void ErrorBorderProxyStyle::drawBorder(const QStyleOption *option, QPainter *painter) const
{
    if (!option || !painter) {
        qDebug() << "[ERROR]: Could not draw border";
        return;
    }
    // The painter goes on to be used by whoever called the style, so its pen and brush have to be
    // put back afterwards.
    painter->save();
    painter->setPen(QPen(QBrush(Qt::red), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    const QRect r = option->rect;
    // Leaves one pixel free on each side. For a rect of 100 by 24 at 0,0 the outline starts at 1,1
    // and is 97 by 21, so its right edge falls on 98 and its bottom edge on 22, inside the last
    // pixels 99 and 23. A clip to the widget therefore does not cut the line.
    painter->drawRoundedRect(QRectF(r.x() + 1, r.y() + 1, r.width() - 3, r.height() - 3), 2, 2, Qt::AbsoluteSize);
    painter->restore();
}

// Lets the base style draw first and puts the border on top, as a border drawn earlier would be
// painted over. Only frames and panels of line edits and plain widgets qualify; without that
// filter, every small part of a marked widget, such as an arrow, would get its own red box.
void ErrorBorderProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                          const QWidget *widget) const
{
    if (!option || !painter) {
        qDebug() << "[ERROR]: Could not draw primitive";
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_Frame && element != PE_FrameLineEdit && element != PE_PanelLineEdit && element != PE_Widget)
        return;
    // A style can be called without a widget, in which case the option's styleObject is the only
    // way to reach the property.
    const QObject *source = widget ? static_cast<const QObject *>(widget) : option->styleObject;
    if (!source) {
        qDebug() << "[ERROR]: Could not draw primitive";
        return;
    }
    if (incidentHasError(source))
        drawBorder(option, painter);
}

// Covers widgets derived from QFrame, such as the plain text edit, whose frame is drawn as a
// shaped frame control. A null widget counts as unmarked.
void ErrorBorderProxyStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                        const QWidget *widget) const
{
    if (!option || !painter) {
        qDebug() << "[ERROR]: Could not draw Date Control";
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_ShapedFrame && incidentHasError(widget))
        drawBorder(option, painter);
}

// CC_SpinBox covers the two age boxes. CC_ComboBox covers the combo boxes and also the date edits,
// since a QDateEdit with its calendar popup on paints itself as a combo box.
void ErrorBorderProxyStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                               QPainter *painter, const QWidget *widget) const
{
    if (!option || !painter) {
        qDebug() << "[ERROR]: Override for the combobox failed!";
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if ((control == CC_ComboBox || control == CC_SpinBox) && incidentHasError(widget))
        drawBorder(option, painter);
}

// ---- AdverseEventDialog ----

AdverseEventDialog::AdverseEventDialog(QWidget *parent) : QWidget(parent), ui(new Ui::AdverseEventDialog)
{
    // Both resource sets are registered before setupUi builds the form, so that anything the form
    // loads from them can be found.
    initKitResources();
    Q_INIT_RESOURCE(ehealth);
    // setupUi also connects slots by name: on_pojuSave_clicked and on_te_categoryOther_textChanged
    // have no connect() below and stop working without a build error if the slot or its widget is
    // renamed. The handle_ slots do not fit that pattern and are connected by hand.
    ui->setupUi(this);
    // The proxy owns its base style, but setStyle does not take ownership of the proxy, so the
    // dialog is made its parent. A style set on a widget does not pass to its children; markError
    // gives it to each field it marks.
    m_style = new ErrorBorderProxyStyle(incidentStyleBase(style()));
    m_style->setParent(this);
    setStyle(m_style);

    // Being checkable gives the button a toggled signal, and the code enters or leaves editing
    // with setChecked alone. The settings below match what the handler does for false, because no
    // signal is sent for a state the button already has.
    ui->pojuModify->setCheckable(true);
    ui->pojuModify->setEnabled(true);
    ui->pojuModify->show();
    for (QWidget *button : {static_cast<QWidget *>(ui->pojuCancel), static_cast<QWidget *>(ui->pojuSendPohak),
                            static_cast<QWidget *>(ui->pojuSave)}) {
        button->setEnabled(false);
        button->hide();
    }
    ui->gb_aEvent->setEnabled(false);
    ui->gb_patient->setEnabled(false);

    // Runs before the check boxes are connected, so it applies their current state to the date and
    // time fields itself.
    initDateFields();
    ui->te_occurrenceTime->setDateTime(Socket::dateTime());
    ui->te_occurrenceTime->setEnabled(false);
    // The age in days is not shown or typed; buildRecord works it out from the birth date when it
    // is needed.
    ui->ageInDaysBox->setEnabled(false);
    ui->ageInDaysBox->hide();
    ui->dateInDaysText->hide();

    connect(ui->pojuModify, &QToolButton::toggled, this, &AdverseEventDialog::handle_pojuModify_clicked);
    connect(ui->pojuCancel, &QToolButton::clicked, this, &AdverseEventDialog::handle_pojuCancel_clicked);
    connect(ui->pojuSendPohak, &QToolButton::clicked, this, &AdverseEventDialog::handle_pojuSendPohak_clicked);
    connect(ui->cb_addingOccurenceDate, &QCheckBox::toggled, this, &AdverseEventDialog::setOccurrenceDateShown);
    connect(ui->cb_addOccurrenceTime, &QCheckBox::toggled, this, &AdverseEventDialog::setOccurrenceTimeShown);

    // Takes the height the content wants, but no more than the screen has free, so that the
    // buttons of a tall form stay reachable.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        resize(width(), qMin(sizeHint().height(), screen->availableGeometry().height()));
}

AdverseEventDialog::~AdverseEventDialog()
{
    // Frees only the struct of pointers. The widgets are children of the dialog and go with it.
    delete ui;
}

// Makes the age follow the detected date. Called only for a patient with a valid personal code,
// since it would overwrite an age typed by hand. The flag allows repeated calls: a second
// connection would run the calculation twice for each change.
void AdverseEventDialog::connectAge()
{
    if (!ageConnected)
        connect(ui->de_detectedDate, &QDateEdit::dateChanged, this, &AdverseEventDialog::updateAgeCalculations);
    ageConnected = true;
}

void AdverseEventDialog::setOccurrenceDateShown(bool shown)
{
    ui->de_occurrenceDate->setEnabled(shown);
    ui->de_occurrenceDate->setProperty("isBlank", !shown);
    repolishIncidentField(ui->de_occurrenceDate);
}

// Works as setOccurrenceDateShown does. An unticked box only disables the field, which keeps its
// time; buildRecord looks at the box to decide whether the time is sent.
void AdverseEventDialog::setOccurrenceTimeShown(bool shown)
{
    ui->te_occurrenceTime->setEnabled(shown);
    ui->te_occurrenceTime->setProperty("isBlank", !shown);
    repolishIncidentField(ui->te_occurrenceTime);
}

void AdverseEventDialog::initDateFields()
{
    setOccurrenceTimeShown(ui->cb_addOccurrenceTime->isChecked());
    setOccurrenceDateShown(ui->cb_addingOccurenceDate->isChecked());
    // Read once, so that both fields get the same day and the same upper bound even around
    // midnight. Neither date can be set later than today in the form.
    const QDate today = Socket::dateTime().date();
    for (QDateEdit *edit : {ui->de_occurrenceDate, ui->de_detectedDate}) {
        edit->setDate(today);
        edit->setMaximumDate(today);
        edit->setCalendarPopup(true);
    }
}

// Prepares an empty report and opens it for editing. Returns false, with a message shown, when the
// user has no display name or the code lists cannot be loaded. No snapshot is taken here, as
// Cancel closes the window of a new report instead of restoring it.
bool AdverseEventDialog::setupNew(const Data::Patient &patient, const Data::User &user)
{
    if (user.displayName(false).trimmed().isEmpty()) {
        Questions::critical(this, QStringLiteral("ERROR"), QStringLiteral("Error: Author not found"), QString());
        return false;
    }
    const bool loaded = loadCodeLists();
    if (loaded) {
        // The patient's sex is preset only here; for an existing report it comes from the report.
        setupPatient(patient, true);
        authorName = user.displayName(false);
        isNew = true;
        fillNewInfoLabels();
    }
    // With a valid code the age is derived from the birth date that setupPatient stored, so this
    // has to follow it.
    if (isValidPersonalCode(QString::fromUtf8(patient.patientCode()))) {
        hasValidPersonalCode = true;
        updateAgeCalculations();
        connectAge();
    }
    // Has to come after hasValidPersonalCode is settled: the toggle runs handle_pojuModify_clicked
    // at once, and that reads the flag to decide whether age and sex can be typed.
    if (loaded)
        ui->pojuModify->setChecked(true);
    return loaded;
}

// Shows an existing report, read only until pojuModify is pressed. The order matters: the code
// lists must be filled before the report, whose codes are looked up in them, and both patientId
// and isNew must be set before loadReport, which queries by the one and fills no labels while the
// other is true.
bool AdverseEventDialog::setupFromView(const QMap<QString, QVariant> &view, const Data::Patient &patient,
                                       const Data::User &user)
{
    if (user.displayName(false).trimmed().isEmpty()) {
        Questions::critical(this, QStringLiteral("ERROR"), QStringLiteral("Error: Author not found"), QString());
        return false;
    }
    if (isValidPersonalCode(QString::fromUtf8(patient.patientCode()))) {
        hasValidPersonalCode = true;
        connectAge();
    }
    if (!loadCodeLists()) {
        qDebug() << "Something went wrong in the loading";
        return false;
    }
    isNew = false;
    setupPatient(patient, false);
    authorName = user.displayName(false);
    if (!loadReport(view))
        return false;
    // Takes the snapshot that Cancel returns to if the user starts editing and gives up.
    saveValues();
    if (hasValidPersonalCode)
        connectAge();
    return true;
}

namespace {

// Ties a combo box to the "system" value its entries carry in the server's answer. The pointer to
// member lets one constant table serve each dialog instance; loadCodeLists applies it to its own
// ui.
struct IncidentCodeList
{
    QComboBox *Ui::AdverseEventDialog::*box;
    const char *system;
};

const IncidentCodeList IncidentCodeLists[] = {
    {&Ui::AdverseEventDialog::cb_status, "poju-staatus"},
    {&Ui::AdverseEventDialog::cb_preventability, "poju-valditavus"},
    {&Ui::AdverseEventDialog::cb_actuality, "poju-olemus"},
    {&Ui::AdverseEventDialog::cb_code, "poju-tyyp"},
    {&Ui::AdverseEventDialog::cb_category, "poju-kategooria"},
    {&Ui::AdverseEventDialog::cb_intraoperativeComplicationSeverity, "poju-operatsiooniaegsed"},
    {&Ui::AdverseEventDialog::cb_postoperativeComplicationSeverity, "poju-operatsioonijargsed"},
    {&Ui::AdverseEventDialog::cb_locationType, "poju-toimumiskoht"},
    {&Ui::AdverseEventDialog::cb_outcome, "poju-tagajarg"},
    {&Ui::AdverseEventDialog::cb_preventiveAction, "poju-ennetustegevused"},
    {&Ui::AdverseEventDialog::cb_riskLevel, "poju-riskiaste"},
};

} // namespace

bool AdverseEventDialog::loadCodeLists()
{
    // One request brings the entries of all the lists mixed together. On failure the boxes are
    // left as they were.
    Termx termx;
    QJsonObject result;
    if (!termx.fetchValueSet(result, QString(), QString())) {
        const QJsonObject error = result.value(QStringLiteral("error")).toObject();
        Questions::critical(this, QStringLiteral("ERROR"), QStringLiteral("Error occured when loading values from server"),
                            error.value(QStringLiteral("errorMsg")).toString());
        return false;
    }
    QHash<QString, QComboBox *> boxes;
    for (const IncidentCodeList &list : IncidentCodeLists) {
        QComboBox *box = ui->*list.box;
        // Clearing first keeps a second load from doubling the entries, and the placeholder must
        // go in before the codes so that it gets index 0.
        box->clear();
        box->addItem(QLatin1String(IncidentSelect));
        boxes.insert(QLatin1String(list.system), box);
    }
    for (const QJsonValue &value : result.value(QStringLiteral("data")).toArray()) {
        const QJsonObject entry = value.toObject();
        // An entry whose system is not in the table is passed over. The code is taken from
        // "definition" through QVariant, so a JSON number 24 and a string "24" both become "24",
        // the form isFieldFilled compares with.
        if (QComboBox *box = boxes.value(entry.value(QStringLiteral("system")).toString()))
            addCodeItem(box, entry.value(QStringLiteral("display")).toString(),
                        entry.value(QStringLiteral("definition")).toVariant().toString());
    }
    return true;
}

void AdverseEventDialog::addCodeItem(QComboBox *box, const QString &display, const QString &code)
{
    box->addItem(display, code);
}

// Also stores the id and birth date that the report query and the age calculation rely on, so it
// has to run before them.
void AdverseEventDialog::setupPatient(const Data::Patient &patient, bool presetSex)
{
    patientId = patient.id();
    ui->genderBox->clear();
    ui->genderBox->addItem(QLatin1String(IncidentSelect));
    // Text and data are the same word, because restoreValue finds the report's sex by data while
    // buildRecord sends the text.
    ui->genderBox->addItem(QStringLiteral("naine"), QStringLiteral("naine"));
    ui->genderBox->addItem(QStringLiteral("mees"), QStringLiteral("mees"));
    birthDate = patient.birthDate();
    // The patient's value is used as the index: 1 picks "naine", 2 picks "mees". With 3 entries a
    // value of 3 or more gives -1, no selection at all, which validate reports as missing.
    if (presetSex && patient.gender() != 0)
        ui->genderBox->setCurrentIndex(patient.gender() < ui->genderBox->count() ? patient.gender() : -1);
}

bool AdverseEventDialog::loadReport(const QMap<QString, QVariant> &view)
{
    // Both values are kept beyond this call: sourceIdentifier selects the report in later queries,
    // and reportId becomes the target of an update.
    sourceIdentifier = view.value(QStringLiteral("sourceIdentifier")).toString();
    reportId = view.value(QStringLiteral("id")).toInt();
    AdverseEventHandler handler;
    QJsonObject answer;
    if (!handler.fetchReports(answer, false, false, patientId, sourceIdentifier, QString()))
        return false;
    fillInfoLabels(answer);
    return fillAdverseComboBoxes(answer);
}

bool AdverseEventDialog::fillAdverseComboBoxes(const QJsonObject &answer)
{
    // A QMap is walked in key order, so "age" and "ageInMonths" are restored before
    // "detectedDate". When the age follows the date, a changed detected date then replaces the
    // report's age with the calculated one.
    const QMap<QString, QWidget *> fields{
        {QStringLiteral("age"), ui->ageBox},
        {QStringLiteral("ageInMonths"), ui->ageInMonthsBox},
        {QStringLiteral("gender"), ui->genderBox},
        {QStringLiteral("preventiveAction"), ui->cb_preventiveAction},
        {QStringLiteral("category"), ui->cb_category},
        {QStringLiteral("actuality"), ui->cb_actuality},
        {QStringLiteral("intraoperativeComplicationSeverity"), ui->cb_intraoperativeComplicationSeverity},
        {QStringLiteral("postoperativeComplicationSeverity"), ui->cb_postoperativeComplicationSeverity},
        {QStringLiteral("riskLevel"), ui->cb_riskLevel},
        {QStringLiteral("status"), ui->cb_status},
        {QStringLiteral("outcome"), ui->cb_outcome},
        {QStringLiteral("locationType"), ui->cb_locationType},
        {QStringLiteral("code"), ui->cb_code},
        {QStringLiteral("preventability"), ui->cb_preventability},
        {QStringLiteral("postoperativeComplicationDisability"), ui->cb_postoperativeComplicationDisability},
        {QStringLiteral("intraoperativeComplicationTransfusion"), ui->cb_intraoperativeComplicationTransfusion},
        {QStringLiteral("detectedDate"), ui->de_detectedDate},
        {QStringLiteral("occurrenceDate"), ui->de_occurrenceDate},
        {QStringLiteral("occurrenceTime"), ui->te_occurrenceTime},
        {QStringLiteral("location"), ui->le_location},
        {QStringLiteral("note"), ui->te_note},
        {QStringLiteral("categoryOther"), ui->te_categoryOther},
    };
    const QJsonArray data = answer.value(QStringLiteral("data")).toArray();
    if (data.isEmpty()) {
        qDebug() << "dataArray is empty";
        return false;
    }
    // Only the first report fills the fields. A key the report lacks leaves its field untouched.
    const QJsonObject report = data.first().toObject();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        if (report.contains(it.key()))
            restoreValue(it.value(), report.value(it.key()).toVariant());
    return true;
}

// Puts a value into a field, whatever the widget type. It serves two callers: the report's JSON,
// where dates and times are ISO strings, and the snapshot of saveValues, where they are QDate and
// QTime. A new widget type needs a branch here and one in snapshotOf.
void AdverseEventDialog::restoreValue(QWidget *widget, const QVariant &value)
{
    if (auto *box = qobject_cast<QComboBox *>(widget)) {
        // An empty code is "Select...", so that Cancel also brings an unchosen field back.
        const QString code = value.toString();
        // A code missing from the list gives -1 and the present choice stays.
        const int index = code.isEmpty() ? 0 : box->findData(code);
        if (index >= 0)
            box->setCurrentIndex(index);
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        if (spin == ui->ageBox || spin == ui->ageInMonthsBox)
            spin->setValue(value.toString().toInt(nullptr, 10));
    } else if (auto *dateEdit = qobject_cast<QDateEdit *>(widget)) {
        const QDate date = value.userType() == QMetaType::QDate ? value.toDate()
                                                                 : QDate::fromString(value.toString(), Qt::ISODate);
        if (dateEdit == ui->de_occurrenceDate) {
            if (date.isValid())
                dateEdit->setDate(date);
            // The box says whether the report has an occurrence date at all. Without a valid date
            // it is unticked, which disables the field through setOccurrenceDateShown and keeps
            // the date out of the record.
            ui->cb_addingOccurenceDate->setChecked(date.isValid());
        } else if (date.isValid()) {
            dateEdit->setDate(date);
        }
    } else if (auto *timeEdit = qobject_cast<QTimeEdit *>(widget)) {
        const QTime time = value.userType() == QMetaType::QTime ? value.toTime()
                                                                 : QTime::fromString(value.toString(), Qt::ISODate);
        if (time.isValid())
            timeEdit->setTime(time);
        ui->cb_addOccurrenceTime->setChecked(time.isValid());
    } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        line->setText(value.toString());
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        plain->setPlainText(value.toString());
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        check->setChecked(value.toInt() != 0);
    }
}

void AdverseEventDialog::fillLabelInfo(QLabel *label, const QString &text)
{
    if (!label) {
        qDebug() << "ERROR: No label detected!";
        return;
    }
    label->setText(text);
}

// Does nothing for a report not yet saved, whose labels fillNewInfoLabels has set. After a first
// save checkSaveStatus has already cleared isNew, so the reloaded answer fills them.
void AdverseEventDialog::fillInfoLabels(const QJsonObject &answer)
{
    if (isNew)
        return;
    for (const QJsonValue &value : answer.value(QStringLiteral("data")).toArray()) {
        const QJsonObject report = value.toObject();
        if (report.contains(QStringLiteral("id")))
            fillLabelInfo(ui->lb_id, QString::number(report.value(QStringLiteral("id")).toInt()));
        if (report.contains(QStringLiteral("sourceIdentifier")))
            fillLabelInfo(ui->lb_sourceIdentifier, sourceIdentifier);
        if (report.contains(QStringLiteral("identifier"))) {
            // Kept as well as shown, since buildRecord sends it back with an update.
            identifier = report.value(QStringLiteral("identifier")).toString();
            fillLabelInfo(ui->lb_identifier, identifier);
        }
        if (report.contains(QStringLiteral("cTime")))
            fillLabelInfo(ui->l_cTime, QDateTime::fromString(report.value(QStringLiteral("cTime")).toString(), Qt::ISODate)
                                           .toString(Qt::TextDate));
        if (report.contains(QStringLiteral("cBy"))) {
            const quint16 userId = quint16(report.value(QStringLiteral("cBy")).toVariant().toInt());
            fillLabelInfo(ui->l_author, Model::doctor(userId, false).displayName(false));
        }
    }
}

void AdverseEventDialog::fillNewInfoLabels()
{
    fillLabelInfo(ui->l_author, authorName);
    for (QLabel *label : {ui->l_cTime, ui->lb_id, ui->lb_sourceIdentifier, ui->lb_identifier})
        fillLabelInfo(label, QStringLiteral("NaN"));
}

// Gives full years and 0 months from the first birthday on, and 0 years with full months before
// it. Empty when a date is invalid or the detected date lies before birth. Born 15 March 2020 and
// detected 14 March 2024 gives 3 years, as the birthday is still a day away.
std::optional<QPair<int, int>> AdverseEventDialog::computeAge(const QDate &birth, const QDate &detected)
{
    if (!birth.isValid() || !detected.isValid() || detected < birth)
        return std::nullopt;
    const bool beforeBirthday =
        detected.month() < birth.month() || (detected.month() == birth.month() && detected.day() < birth.day());
    const int years = detected.year() - birth.year() - (beforeBirthday ? 1 : 0);
    if (years > 0)
        return qMakePair(years, 0);
    // Reached only in the first year of life, so a negative difference means the year changed in
    // between. Born 20 November 2023, detected 10 February 2024: 2 - 11 = -9, plus 12 is 3, less
    // one because day 10 is before day 20, so 2 months.
    int months = detected.month() - birth.month();
    if (months < 0)
        months += 12;
    // The month that has begun is not full yet. In the month of birth a year later the difference
    // is 0 and wraps to 11: born 20 February 2023, detected 10 February 2024.
    if (detected.day() < birth.day())
        months = months == 0 ? 11 : months - 1;
    return qMakePair(0, months);
}

void AdverseEventDialog::updateAgeCalculations()
{
    const auto age = computeAge(birthDate, ui->de_detectedDate->date());
    if (!age) {
        // 0 and 0 is also the age of a newborn; underOneMonth tells the two apart by the birth
        // date.
        ui->ageBox->setValue(0);
        ui->ageInMonthsBox->setValue(0);
        qDebug() << "The calculated age is in valid";
        return;
    }
    ui->ageBox->setValue(age->first);
    ui->ageInMonthsBox->setValue(age->second);
}

// ---- snapshot, checks and saving ----

QVariant AdverseEventDialog::snapshotOf(const QWidget *widget) const
{
    if (auto *box = qobject_cast<const QComboBox *>(widget))
        return box->currentIndex() <= 0 ? QString() : box->currentData().toString();
    if (auto *date = qobject_cast<const QDateEdit *>(widget))
        return date->date();
    if (auto *time = qobject_cast<const QTimeEdit *>(widget))
        return time->time();
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->text();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->toPlainText();
    if (auto *check = qobject_cast<const QCheckBox *>(widget))
        return check->isChecked();
    return QVariant();
}

bool AdverseEventDialog::saveValues()
{
    // The age boxes are not in the list: snapshotOf has no branch for spin boxes, so adding one
    // here would make each call fail. buildRecord reads them from the form instead.
    savedValues.clear();
    const QList<QWidget *> fields{
        ui->cb_preventiveAction, ui->cb_category, ui->cb_actuality, ui->cb_intraoperativeComplicationSeverity,
        ui->cb_postoperativeComplicationSeverity, ui->cb_riskLevel, ui->cb_status, ui->cb_outcome, ui->cb_locationType,
        ui->cb_code, ui->cb_preventability, ui->cb_postoperativeComplicationDisability,
        ui->cb_intraoperativeComplicationTransfusion, ui->de_detectedDate, ui->de_occurrenceDate,
        ui->te_occurrenceTime, ui->le_location, ui->te_note, ui->te_categoryOther, ui->genderBox,
        ui->cb_addingOccurenceDate, ui->cb_addOccurrenceTime};
    for (QWidget *field : fields) {
        const QVariant value = snapshotOf(field);
        if (!value.isValid()) {
            qDebug().noquote() << "THIS WIDGET CAUSES ERROR: " + field->objectName() + QLatin1Char(' ')
                                      + QLatin1String(field->metaObject()->className());
            Questions::critical(this, QStringLiteral("ERROR"), QStringLiteral("Error: Could not save data"), QString());
            return false;
        }
        savedValues.append(qMakePair(field, value));
    }
    return true;
}

// Builds the record mostly from the snapshot, so saveValues must have succeeded just before;
// otherwise older values would be sent. Age, sex and the occurrence time are read from the form
// itself.
AdverseEventRecord AdverseEventDialog::buildRecord() const
{
    // A field that is not in the snapshot gives an invalid QVariant, which turns into an empty
    // string, an invalid date or false below.
    const auto saved = [this](const QWidget *field) {
        for (const auto &entry : savedValues)
            if (entry.first == field)
                return entry.second;
        return QVariant();
    };
    const auto text = [&saved](const QWidget *field) { return saved(field).toString(); };
    AdverseEventRecord record;
    record.detectedDate = saved(ui->de_detectedDate).toDate();
    // Left unset when the box is unticked, although the disabled field still holds a date.
    if (ui->cb_addingOccurenceDate->isChecked())
        record.occurrenceDate = saved(ui->de_occurrenceDate).toDate();
    if (ui->cb_addOccurrenceTime->isChecked())
        record.occurrenceTime = ui->te_occurrenceTime->time();
    record.locationType = text(ui->cb_locationType);
    record.location = text(ui->le_location);
    record.outcome = text(ui->cb_outcome);
    record.preventiveAction = text(ui->cb_preventiveAction);
    record.riskLevel = text(ui->cb_riskLevel);
    record.note = text(ui->te_note);
    record.status = text(ui->cb_status);
    record.actuality = text(ui->cb_actuality);
    record.preventability = text(ui->cb_preventability);
    record.category = text(ui->cb_category);
    record.categoryOther = text(ui->te_categoryOther);
    record.intraoperativeComplicationSeverity = text(ui->cb_intraoperativeComplicationSeverity);
    record.postoperativeComplicationSeverity = text(ui->cb_postoperativeComplicationSeverity);
    record.code = text(ui->cb_code);
    record.sourceIdentifier = sourceIdentifier;
    record.identifier = identifier;
    record.gender = ui->genderBox->currentIndex() > 0 ? ui->genderBox->currentText() : QString();
    // Only an update names the report it changes; reportId is 0 when no id was received.
    if (!isNew && reportId)
        record.targetEventId = reportId;
    record.patientId = patientId;
    record.age = quint16(ui->ageBox->value());
    record.ageInMonths = quint16(ui->ageInMonthsBox->value());
    // A patient under one month old is reported by the age in days.
    if (underOneMonth())
        record.ageInDays = quint16(birthDate.daysTo(record.detectedDate));
    record.postoperativeComplicationDisability = saved(ui->cb_postoperativeComplicationDisability).toBool() ? 1 : 0;
    record.intraoperativeComplicationTransfusion = saved(ui->cb_intraoperativeComplicationTransfusion).toBool() ? 1 : 0;
    return record;
}

// True for an age of 0 years and 0 months that a birth date confirms. A personal code is required
// because without one the zeros may just be boxes nobody filled in. The days that buildRecord then
// counts are at most 30, as from 1 to 31 January.
bool AdverseEventDialog::underOneMonth() const
{
    return hasValidPersonalCode && ui->ageBox->value() == 0 && ui->ageInMonthsBox->value() == 0 && birthDate.isValid()
        && birthDate <= ui->de_detectedDate->date();
}

// Tells whether validate may accept a field, which includes fields the chosen category does not
// call for. It is not a pure check: for te_categoryOther it also sets or clears the red style
// sheet.
bool AdverseEventDialog::isFieldFilled(QWidget *field)
{
    const QString category = ui->cb_category->currentData().toString();
    // The severity during an operation is required only with category code "1", the one after it
    // only with "2". With no category chosen both pass, and the category box itself is reported.
    if (field == ui->cb_intraoperativeComplicationSeverity && category != QLatin1String("1"))
        return true;
    if (field == ui->cb_postoperativeComplicationSeverity && category != QLatin1String("2"))
        return true;
    if (auto *box = qobject_cast<QComboBox *>(field))
        return !box->currentData().toString().isEmpty();
    if (field == ui->te_categoryOther) {
        if (category != QLatin1String("24") && category != QLatin1String("25")) {
            ui->te_categoryOther->setStyleSheet(QString());
            return true;
        }
        // Spaces and line breaks alone do not count as an explanation.
        const bool filled = !ui->te_categoryOther->toPlainText().trimmed().isEmpty();
        ui->te_categoryOther->setStyleSheet(filled ? QString() : QLatin1String(IncidentCategoryOtherError));
        return filled;
    }
    // Reached by the detected date, which cannot be empty since a QDateEdit holds a date at any
    // time.
    return true;
}

void AdverseEventDialog::markError(QWidget *field, bool error)
{
    // Gives the field the style that paints the border, the first time it is checked. Setting a
    // style anew each time would cost a needless repolish.
    if (field->style() != m_style)
        field->setStyle(m_style);
    field->setProperty("hasError", error);
    repolishIncidentField(field);
}

bool AdverseEventDialog::validate()
{
    const QList<QPair<QWidget *, const char *>> checked{
        {ui->cb_preventiveAction, "POJU ennetustegevused"},
        {ui->cb_category, "POJU kategooria"},
        {ui->cb_actuality, "POJU olemus"},
        {ui->cb_intraoperativeComplicationSeverity, "POJU operatsiooniaegne"},
        {ui->cb_postoperativeComplicationSeverity, "POJU operatsioonijärgne"},
        {ui->cb_riskLevel, "POJU riskiaste"},
        {ui->cb_status, "POJU staatus"},
        {ui->cb_locationType, "POJU toimumiskoht"},
        {ui->cb_preventability, "POJU välditavus"},
        {ui->de_detectedDate, "Avastamise kpv"},
        {ui->te_categoryOther, "Kategooria täpsustus"},
        {ui->genderBox, "Sugu"},
    };
    bool ok = true;
    QStringList missing;
    // Goes through the whole list without stopping at the first gap: the user gets one message
    // naming everything missing, and fields filled since the last attempt lose their border.
    for (const auto &field : checked) {
        const bool filled = isFieldFilled(field.first);
        if (!filled) {
            ok = false;
            missing << QStringLiteral("- ") + QString::fromUtf8(field.second);
        }
        markError(field.first, !filled);
    }
    // 0 years and 0 months passes only for a patient whose birth date is known and not after the
    // detected date: the age in days is sent then.
    const bool ageMissing = ui->ageBox->value() == 0 && ui->ageInMonthsBox->value() == 0 && !underOneMonth();
    if (ageMissing) {
        ok = false;
        missing << QString::fromUtf8(IncidentAgeLine);
    }
    markError(ui->ageBox, ageMissing);
    markError(ui->ageInMonthsBox, ageMissing);
    if (!ok)
        Questions::warn(nullptr, QStringLiteral("Andmed puudu"), QStringLiteral("Palun täida puuduvad väljad."),
                        missing.join(QLatin1Char('\n')), QString());
    // Without a personal code there is no birth date to check, so the typed age has to do. A year
    // is added because a typed age of 5 may be nearly 6: on 10 June 2024, 5 years and 0 months
    // allow detected dates from 10 June 2018 on.
    if (!hasValidPersonalCode) {
        const QDate earliest = Socket::dateTime()
                                   .date()
                                   .addYears(-ui->ageBox->value())
                                   .addMonths(-ui->ageInMonthsBox->value())
                                   .addYears(-1);
        if (ui->de_detectedDate->date() < earliest) {
            markError(ui->ageBox, true);
            markError(ui->ageInMonthsBox, true);
            Questions::warn(nullptr, QStringLiteral("Vanus Vale"),
                            QStringLiteral("Antud avastamis kuupäev on enne patsiendi sündimist"),
                            QString::fromUtf8(IncidentAgeLine), QString());
            ok = false;
        }
    }
    return ok;
}

void AdverseEventDialog::on_pojuSave_clicked()
{
    // Checks come before the question, so the user is not asked to confirm a report that cannot be
    // sent.
    if (!validate())
        return;
    if (Questions::ask(this, QStringLiteral("Soovid salvestada?"), QStringLiteral("Kas oled kindel, et soovid salvestada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The snapshot is renewed only after the user agrees. From here on it is also what a later
    // Cancel restores.
    if (!saveValues())
        return;
    const AdverseEventRecord record = buildRecord();
    QJsonObject answer;
    bool ok = false;
    {
        AdverseEventHandler handler;
        const bool withDate = ui->cb_addingOccurenceDate->isChecked();
        const bool withTime = ui->cb_addOccurrenceTime->isChecked();
        ok = isNew ? handler.createReport(answer, record, withDate, withTime)
                   : handler.updateReport(answer, record, withDate, withTime);
    }
    // Must run before the reports are fetched again: for a new report it stores the
    // sourceIdentifier the server gave, which the query below uses, and clears isNew, without
    // which fillInfoLabels would return at once.
    checkSaveStatus(ok, answer);
    AdverseEventHandler handler;
    QJsonObject reloaded;
    handler.fetchReports(reloaded, false, true, patientId, sourceIdentifier, QString());
    fillInfoLabels(reloaded);
    ui->pojuModify->setChecked(false);
}

void AdverseEventDialog::checkSaveStatus(bool ok, const QJsonObject &answer)
{
    if (!ok) {
        const QJsonObject error = answer.value(QStringLiteral("error")).toObject();
        const int code = error.value(QStringLiteral("code")).toInt();
        const QString message = error.value(QStringLiteral("errorMsg")).toString();
        qDebug().noquote() << "Could not save the incident report:" << code << message;
        Questions::critical(this, QStringLiteral("ERROR"), QStringLiteral("Error: Could not save data"), message);
        return;
    }
    // The notice is not part of a layout, so it has to be sized, placed and raised by hand. It
    // sits 100 pixels left of and 35 above the save button's corner, in the dialog's coordinates.
    auto *label = new QLabel(QStringLiteral("Edukalt salvestatud"), this);
    label->setObjectName(QStringLiteral("savedNotice"));
    label->setStyleSheet(QStringLiteral(
        "color: white; background-color: #4CAF50; font-weight: bold; padding: 5px; border-radius: 4px;"));
    label->adjustSize();
    label->move(ui->pojuSave->mapTo(this, QPoint(0, 0)) - QPoint(100, 35));
    label->show();
    label->raise();
    ui->pojuSave->setEnabled(false);
    // The label is the receiver of the timer, so if the dialog is closed within the 3 seconds the
    // label goes with it and the timer call is dropped.
    QTimer::singleShot(3000, label, &QObject::deleteLater);

    const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
    // Together with isNew being cleared below, this makes the next save an update of the same
    // report instead of a second new one.
    reportId = data.value(QStringLiteral("id")).toInt(0);
    if (isNew) {
        sourceIdentifier = data.value(QStringLiteral("sourceIdentifier")).toString();
        ui->lb_sourceIdentifier->setText(sourceIdentifier);
    }
    isNew = false;
}

void AdverseEventDialog::handle_pojuCancel_clicked()
{
    if (Questions::ask(this, QStringLiteral("Soovid tühistada?"), QStringLiteral("Kas oled kindel, et soovid tühistada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (isNew) {
        // A new report has no saved state to return to. window() is the top-level window that
        // holds this widget, or the widget itself when it stands alone.
        window()->close();
        return;
    }
    // In the order taken: the two occurrence boxes come last and decide whether a date is sent.
    for (const auto &entry : savedValues)
        restoreValue(entry.first, entry.second);
    ui->pojuModify->setChecked(false);
}

// The single place that switches between viewing and editing. pojuModify is hidden and disabled
// while editing, so the user leaves through Cancel or Save, which uncheck it and thereby call this
// with false.
void AdverseEventDialog::handle_pojuModify_clicked(bool isEditingEnabled)
{
    ui->pojuModify->setEnabled(!isEditingEnabled);
    ui->pojuCancel->setEnabled(isEditingEnabled);
    ui->pojuSave->setEnabled(isEditingEnabled);
    // Age and sex are typed only for a patient without a valid personal code, and only while editing.
    ui->gb_patient->setEnabled(isEditingEnabled && !hasValidPersonalCode);
    ui->gb_aEvent->setEnabled(isEditingEnabled);
    ui->pojuModify->setVisible(!isEditingEnabled);
    ui->pojuCancel->setVisible(isEditingEnabled);
    ui->pojuSave->setVisible(isEditingEnabled);
    ui->pojuSendPohak->hide();
}

void AdverseEventDialog::handle_pojuSendPohak_clicked()
{
    forwardRequested = true;
    qDebug() << "Send to Pohak!!";
}

// QPlainTextEdit has no maximum length of its own, so the limit is enforced after each change,
// pasted text included, and the count of characters left is updated.
void AdverseEventDialog::on_te_categoryOther_textChanged()
{
    QPlainTextEdit *edit = ui->te_categoryOther;
    QString text = edit->toPlainText();
    if (text.size() > IncidentCategoryOtherMax) {
        // Taken before the text is replaced, because setPlainText moves the cursor to the start.
        // It is capped at 100, as a position past the shortened text would not be valid.
        const int position = qMin(edit->textCursor().position(), IncidentCategoryOtherMax);
        text.truncate(IncidentCategoryOtherMax);
        {
            // Without the blocker setPlainText would emit textChanged and enter this slot again.
            const QSignalBlocker blocker(edit);
            edit->setPlainText(text);
        }
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    }
    // Shows what is left, not what is used: 30 characters typed give "70/100".
    ui->l_categoryOtherTextSize->setText(
        QStringLiteral("%1/%2").arg(IncidentCategoryOtherMax - text.size()).arg(IncidentCategoryOtherMax));
}
