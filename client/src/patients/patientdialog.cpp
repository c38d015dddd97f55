/*
 * Shows, edits and saves one patient record. setPatient() chooses between a stored record, which
 * opens read-only and needs a lock for editing, and a new one, which is editable at once. load()
 * fills the widgets, gathered() reads them back, and the difference from the m_unchanged snapshot
 * decides whether closing asks about changes. save() validates, sends the record and reloads the
 * card from the server's answer. Insurance, visits, companies and documents come in through
 * installed hooks and are left out when their functions are missing.
 */
#include "client/src/patients/patientdialog.h"

#include "ui_patientdialog.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/keptchoice.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/badgesviewdelegate.h"
#include "client/src/kit/inputgroup.h"
#include "client/src/kit/lineedit.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/windowplacement.h"
#include "client/src/link/lockobject.h"
#include "client/src/link/socket.h"
#include "client/src/patients/euinsurancegroup.h"
#include "client/src/patients/patientinsurance.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/patientvisits.h"
#include "client/src/patients/personalcode.h"
#include "client/src/link/linktexts.h"
#include "data/records/healthfund.h"
#include "data/stream/requesttype.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include "client/src/kit/wiring.h"

namespace {

// The chernobyl check box has no field of its own: it is stored as this value in the patient's
// company number.
const quint32 ChernobylVeteran = 100;

// Sets the property that marks a refused field. A property change alone does not repaint a widget,
// hence update(), and an unchanged state is skipped.
void markError(QWidget *widget, bool error)
{
    if (widget->property("hasError").toBool() == error)
        return;
    widget->setProperty("hasError", error);
    widget->update();
}

} // namespace

// The order of the steps matters: optional parts are inserted first, then everything above the
// buttons moves into the scroll area, then models and signals are attached, and an empty new
// patient is loaded last.
PatientDialog::PatientDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::PatientDialog), m_lock(new LockObject(Data::PatientType, this))
{
    ui->setupUi(this);
    ui->cell->setType(LineEdit::Mobile);
    ui->phoneHome->setType(LineEdit::Phone);
    ui->phoneWork->setType(LineEdit::Phone);
    ui->email->setType(LineEdit::Email);
    ui->documentsPlace->hide();
    ui->statusLabel->hide();

    // What the Fund says of the patient, under the title.
    m_injuredLabel = new QLabel(this);
    m_injuredLabel->setObjectName(QStringLiteral("labelInjured"));
    m_injuredLabel->hide();
    auto *insuranceRow = new QHBoxLayout;
    insuranceRow->addWidget(m_injuredLabel, 1);
    const PatientInsurance &insurance = PatientInsurance::installed();
    // Each insurance part is optional, so m_benefit and m_visitFee are tested again wherever they
    // are used.
    if (insurance.benefitWidget) {
        m_benefit = insurance.benefitWidget(this);
        insuranceRow->addWidget(m_benefit);
    }
    if (insurance.visitFeeLabel) {
        m_visitFee = insurance.visitFeeLabel(this);
        m_visitFee->setObjectName(QStringLiteral("visitFeeLabel"));
        insuranceRow->addWidget(m_visitFee);
    }
    ui->mainLayout->insertLayout(1, insuranceRow);
    m_euGroup = new EuInsuranceGroup(this);
    ui->rightColumn->insertWidget(ui->rightColumn->count() - 1, m_euGroup);

    const QList<QWidget *> groups{ui->personGroup, ui->contactGroup, ui->addressGroup, ui->jobGroup, ui->paymentGroup,
                                  m_euGroup};
    for (QWidget *group : groups) {
        for (QWidget *child : group->findChildren<QWidget *>()) {
            // Labels are not inputs. Names starting with "qt_" belong to the inner parts of Qt's
            // own widgets, such as the line edit inside a spin box, whose outer widget is marked
            // already.
            if (!qobject_cast<QLabel *>(child) && !child->objectName().startsWith(QLatin1String("qt_")))
                child->setProperty("isInput", true);
        }
    }
    m_inputs = new InputGroup(this);

    // The patient's visits, below the data, when the application gave the card their source.
    const PatientVisits &visits = PatientVisits::installed();
    // Both functions are needed, one to make the model and one to fill it. Otherwise m_visitsGroup
    // stays unset and setPatient() skips the visits.
    if (visits.makeModel && visits.show) {
        m_visitsGroup = new QGroupBox(tr("Visiidid"), this);
        m_visitsGroup->setObjectName(QStringLiteral("visitsGroup"));
        auto *visitsLayout = new QVBoxLayout(m_visitsGroup);
        m_visitsView = new QTableView(m_visitsGroup);
        m_visitsView->setObjectName(QStringLiteral("visitsView"));
        m_visitsView->setModel(visits.makeModel(this));
        m_visitsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_visitsView->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_visitsView->setSelectionMode(QAbstractItemView::SingleSelection);
        m_visitsView->verticalHeader()->hide();
        m_visitsView->horizontalHeader()->setStretchLastSection(true);
        m_visitsView->setMinimumHeight(140);
        // The hook lists the columns to show: with columns 0 and 2 of a model with four, 1 and 3
        // are hidden.
        for (int column = 0; column < m_visitsView->model()->columnCount(); ++column)
            m_visitsView->setColumnHidden(column, !visits.columns.contains(column));
        if (!visits.columns.isEmpty())
            m_visitsView->setItemDelegateForColumn(visits.columns.first(), new OnlyBadgesViewDelegate(m_visitsView));
        // Runs at every reset because the rows arrive long after the view is built. An empty
        // column list gives -1, which leaves out the badge column's minimum width.
        connect(m_visitsView->model(), &QAbstractItemModel::modelReset, m_visitsView, [this, badges = visits.columns.value(0, -1)] {
            m_visitsView->resizeColumnsToContents();
            // The badge column keeps room for its text beside the badges.
            if (badges >= 0) {
                const int wanted = m_visitsView->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 40;
                // Only widens: a column already broader than the wanted width keeps its size.
                m_visitsView->setColumnWidth(badges, qMax(m_visitsView->columnWidth(badges), wanted));
            }
        });
        visitsLayout->addWidget(m_visitsView);
        ui->mainLayout->insertWidget(ui->mainLayout->indexOf(ui->statusLabel), m_visitsGroup);
        m_visitsGroup->hide();
    }
    // The card's data, visits and documents are taller than many screens: all but the buttons
    // scroll, so that the buttons stay in reach.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("cardScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("cardBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // Takes items from the front until one is left, which is the row of buttons. With six items,
    // five move into the body in their old order.
    while (ui->mainLayout->count() > 1) {
        QLayoutItem *item = ui->mainLayout->takeAt(0);
        if (QWidget *widget = item->widget()) {
            const int stretch = widget == m_visitsGroup ? 1 : 0;
            // takeAt() hands over the item. The wrapper of a widget is deleted because addWidget()
            // makes a new one, while layouts and spacers are passed on as they are.
            delete item;
            bodyLayout->addWidget(widget, stretch);
        } else if (QLayout *inner = item->layout()) {
            // Adding a layout moves its widgets into the body; it must have no parent first.
            inner->setParent(nullptr);
            bodyLayout->addLayout(inner);
        } else {
            bodyLayout->addItem(item);
        }
    }
    scroll->setWidget(body);
    // Stretch 1 gives the spare height to the scroll area rather than to the buttons.
    ui->mainLayout->insertWidget(0, scroll, 1);
    // Why a save was refused stays in view above the buttons, however far the card is scrolled.
    bodyLayout->removeWidget(ui->statusLabel);
    ui->mainLayout->insertWidget(1, ui->statusLabel);

    if (Model *model = Model::instance()) {
        ui->doctor->setModel(model->activeDoctorsComboModel());
        ui->doctor->setModelColumn(1);
        // The chain first, so that the first country shown already lists its counties.
        new RegionView(ui->country, ui->state, ui->city, ui->village, model->regionModel(), model->regionOtherModel(),
                       this);
        ui->country->setModel(model->countryModel());
        KeptChoice::keep(ui->doctor);
    }
    // What the user picks in these boxes is saved; a box nobody touched keeps the stored value,
    // whatever a refill of its list shows meanwhile.
    for (QComboBox *box : {ui->doctor, ui->country, ui->state, ui->city, ui->village})
        connect(box, QOverload<int>::of(&QComboBox::activated), this, [this, box] { m_chosen.insert(box); });
    // Once the form was checked, the marks follow the input.
    for (QLineEdit *edit : {ui->lastName, ui->firstName, ui->patientCode})
        connect(edit, &QLineEdit::textChanged, this, &PatientDialog::revalidate);
    // Country and state are watched by index rather than by user choice, since refilling a list
    // also changes what validate() sees.
    for (QComboBox *box : {ui->country, ui->state})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PatientDialog::revalidate);
    for (QAbstractButton *box : {static_cast<QAbstractButton *>(ui->est), static_cast<QAbstractButton *>(ui->isComp)})
        connect(box, &QAbstractButton::toggled, this, &PatientDialog::revalidate);

    connect(ui->patientCode, &QLineEdit::editingFinished, this, &PatientDialog::personalCodeEdited);
    connect(ui->firstName, &QLineEdit::editingFinished, this, &PatientDialog::capitalizeNames);
    connect(ui->lastName, &QLineEdit::editingFinished, this, &PatientDialog::capitalizeNames);
    // Checked once for each card, so a hook installed later does not bring up the button on a card
    // that already exists.
    ui->buttonCompany->setVisible(bool(PatientCardHooks::installed().editCompanies));
    connect(ui->editButton, &QPushButton::clicked, this, &PatientDialog::startEditing);
    // A refused or failed save leaves the card open with everything typed still in it.
    connect(ui->saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(ui->saveVisitButton, &QPushButton::clicked, this, [this] {
        // m_addVisit is set only after a successful save and before accept(), so that it is in
        // place when exec() returns.
        if (m_addVisitOffered && save()) {
            m_addVisit = true;
            accept();
        }
    });
    connect(ui->closeButton, &QPushButton::clicked, this, &PatientDialog::reject);
    connect(m_lock, &LockObject::lockStatusChanged, this, &PatientDialog::lockChanged);
    // Gives the card a defined state from the start: a new patient, editable, with a snapshot to
    // compare against. It fills widgets made above and so has to stay last.
    setPatient(Data::Patient(), true, true);
}

PatientDialog::~PatientDialog()
{
    // A shown card gives up the focus only in QDialog's destructor, when a field would announce
    // the end of editing to a card whose form is gone.
    for (QWidget *child : findChildren<QWidget *>())
        child->disconnect(this);
    delete ui;
}

void PatientDialog::setAddVisitOffered(bool offered)
{
    m_addVisitOffered = offered;
    ui->saveVisitButton->setVisible(offered);
}

// With an id and without keepGiven the record is read anew; with keepGiven it is shown as passed.
// An id of 0 means a new patient, for whom edit makes no difference.
void PatientDialog::setPatient(const Data::Patient &patient, bool edit, bool keepGiven)
{
    // Silences revalidate() while the fields are being filled, when they hold a mix of two
    // patients.
    m_loaded = false;
    // Must come before the lock gets its new id below, so that a lock still held is released for
    // the patient it was taken for.
    finishEditing();
    setStatus(QString());
    Data::Patient shown = patient;
    if (patient.id() != 0 && !keepGiven) {
        PatientListModel *shared = PatientListModel::shared();
        const Data::Patient full = shared ? shared->patient(uint(patient.id()), 2) : Data::Patient();
        // A record with another id means that the reading failed. The given one is then shown
        // together with a message.
        if (full.id() == patient.id())
            shown = full;
        else
            setStatus(tr("Kliendi andmeid ei õnnestunud serverist laadida"));
    }
    load(shown);
    if (m_visitsGroup) {
        // A new patient has no visits yet.
        m_visitsGroup->setVisible(shown.id() != 0);
        if (shown.id() != 0)
            PatientVisits::installed().show(m_visitsView->model(), shown);
    }
    if (shown.id() != 0) {
        m_lock->setId(uint(shown.id()));
        // Read-only comes first, so a card whose lock is refused simply stays that way.
        setReadOnly(true);
        if (edit)
            startEditing();
    } else {
        // A new patient has no id that others could be editing, so no lock is taken.
        m_editing = true;
        setReadOnly(false);
        // The snapshot comes from the widgets, not from the record, because filling them alters
        // values: texts are trimmed and the home country is preset. Comparing with the record
        // would report changes nobody made.
        m_unchanged = gathered();
    }
    m_loaded = true;
}

// Fills all widgets and forgets the marks, choices and insurance answer of the former patient. It
// touches neither the lock nor the editing state, which the callers handle.
void PatientDialog::load(const Data::Patient &patient)
{
    m_patient = patient;
    ui->titleLabel->setText(patient.id() == 0 ? tr("Uus klient")
                                              : tr("Klient nr %1: %2").arg(patient.id()).arg(patient.fullName(false)));
    ui->lastName->setText(patient.lastName());
    ui->firstName->setText(patient.firstName());
    ui->patientCode->setText(QString::fromUtf8(patient.patientCode()));
    ui->birthDate->setDate(patient.birthDate().isValid() ? patient.birthDate() : DateEdit::nullDate());
    // Exclusive buttons refuse to uncheck the checked one. Without switching this off, a patient
    // with gender 0 loaded after a woman would still show as a woman.
    ui->genderWoman->setAutoExclusive(false);
    ui->genderMan->setAutoExclusive(false);
    ui->genderWoman->setChecked(patient.gender() == 1);
    ui->genderMan->setChecked(patient.gender() == 2);
    ui->genderWoman->setAutoExclusive(true);
    ui->genderMan->setAutoExclusive(true);
    ui->est->setChecked(patient.est());
    ui->isComp->setChecked(patient.isComp());
    // Keeps an unknown language within the list: with three entries, a stored 7 shows the last
    // one, row 2.
    ui->language->setCurrentIndex(qBound(0, int(patient.language()), ui->language->count() - 1));

    ui->cell->setText(QString::fromUtf8(patient.cell()));
    ui->phoneHome->setText(QString::fromUtf8(patient.phoneHome()));
    ui->phoneWork->setText(QString::fromUtf8(patient.phoneWork()));
    ui->email->setText(QString::fromUtf8(patient.email()));
    ui->skype->setText(QString::fromUtf8(patient.skype()));
    ui->remindSMS->setChecked(patient.remindSMS());
    ui->remindEmail->setChecked(patient.remindEmail());

    // A new patient lives in the home country unless told otherwise.
    selectData(ui->country, patient.country() != 0 || patient.id() != 0 ? uint(patient.country()) : uint(RegionModel::HomeCountry));
    // From the top down, because the list of each address box depends on the choice in the box
    // above.
    selectData(ui->state, uint(patient.state()));
    selectData(ui->city, uint(patient.city()));
    selectData(ui->village, uint(patient.village()));
    ui->address->setText(patient.address());
    ui->zip->setText(patient.zip());

    ui->jobName->setText(patient.jobName());
    ui->jobTitle->setText(patient.jobTitle());

    selectData(ui->doctor, uint(patient.doctorId()));
    ui->discount->setValue(patient.discount());
    ui->selfPayer->setChecked(patient.selfPayer());
    ui->chernobyl->setChecked(patient.company() == ChernobylVeteran);
    m_euGroup->load(patient);
    // Drops a question still open for the former patient, so that its answer cannot appear on this
    // card.
    delete m_injuredQuery;
    m_injuredLabel->hide();
    if (m_visitFee && PatientInsurance::installed().loadVisitFee)
        PatientInsurance::installed().loadVisitFee(m_visitFee, patient);

    for (QWidget *widget : qAsConst(m_invalid)) {
        markError(widget, false);
        widget->setToolTip(QString());
    }
    m_invalid.clear();
    m_refusals.clear();
    m_validated = false;
    // Filling the boxes in code does not emit activated(), so from here on the set holds only what
    // is picked for this patient.
    m_chosen.clear();
}

// A value that is not listed shows the first row, and an empty box gets no row. What is shown can
// thus differ from what is stored, which choice() takes into account.
void PatientDialog::selectData(QComboBox *box, const QVariant &value)
{
    const int row = box->findData(value, Qt::UserRole);
    box->setCurrentIndex(row >= 0 ? row : (box->count() > 0 ? 0 : -1));
}

quint16 PatientDialog::choice(const QComboBox *box, bool chosen, quint16 stored) const
{
    // A stored patient's value stays unless the user picked another; a box without a current
    // row (its list refilled, or the value no longer listed) never blanks it either.
    if ((m_patient.id() != 0 && !chosen) || box->currentIndex() < 0)
        return stored;
    // A new patient gets here without touching the box, so what it shows, such as the preset home
    // country, is saved.
    return quint16(box->currentData(Qt::UserRole).toUInt());
}

// Starts from a copy of m_patient, so that fields without a widget on the card survive a save. It
// changes nothing on the card and therefore also serves for comparing.
Data::Patient PatientDialog::gathered() const
{
    Data::Patient patient = m_patient;
    patient.setLastName(ui->lastName->text().trimmed());
    patient.setFirstName(ui->firstName->text().trimmed());
    patient.setPatientCode(ui->patientCode->text().trimmed().toUtf8());
    // The null date of the field stands for no date and is turned back into an invalid QDate.
    patient.setBirthDate(ui->birthDate->date() == DateEdit::nullDate() ? QDate() : ui->birthDate->date());
    patient.setGender(ui->genderWoman->isChecked() ? 1 : ui->genderMan->isChecked() ? 2 : 0);
    patient.setEst(ui->est->isChecked());
    patient.setIsComp(ui->isComp->isChecked());
    patient.setLanguage(quint8(qMax(0, ui->language->currentIndex())));

    patient.setCell(ui->cell->text().trimmed().toUtf8());
    patient.setPhoneHome(ui->phoneHome->text().trimmed().toUtf8());
    patient.setPhoneWork(ui->phoneWork->text().trimmed().toUtf8());
    patient.setEmail(ui->email->text().trimmed().toUtf8());
    patient.setSkype(ui->skype->text().trimmed().toUtf8());
    patient.setRemindSMS(ui->remindSMS->isChecked());
    patient.setRemindEmail(ui->remindEmail->isChecked());

    // A lower address box follows the boxes above it: picking a county chooses its parishes.
    const bool countryChosen = m_chosen.contains(ui->country);
    // A choice counts for all boxes below it. Picking only a county takes state, city and village
    // from the boxes, while the country keeps its stored value.
    const bool stateChosen = countryChosen || m_chosen.contains(ui->state);
    const bool cityChosen = stateChosen || m_chosen.contains(ui->city);
    patient.setCountry(choice(ui->country, countryChosen, m_patient.country()));
    patient.setState(choice(ui->state, stateChosen, m_patient.state()));
    patient.setCity(choice(ui->city, cityChosen, m_patient.city()));
    patient.setVillage(choice(ui->village, cityChosen || m_chosen.contains(ui->village), m_patient.village()));
    patient.setAddress(ui->address->text().trimmed());
    patient.setZip(ui->zip->text().trimmed());

    patient.setJobName(ui->jobName->text().trimmed());
    patient.setJobTitle(ui->jobTitle->text().trimmed());

    patient.setDoctorId(choice(ui->doctor, m_chosen.contains(ui->doctor), m_patient.doctorId()));
    patient.setDiscount(ui->discount->value());
    patient.setSelfPayer(ui->selfPayer->isChecked());
    // Unticking clears the company only when it held the veteran value; any other company number
    // stays as it was.
    if (ui->chernobyl->isChecked())
        patient.setCompany(ChernobylVeteran);
    else if (patient.company() == ChernobylVeteran)
        patient.setCompany(0);
    m_euGroup->apply(patient);
    return patient;
}

// Checks what would be saved, not the raw fields, so trimming and kept stored values are already
// taken into account.
bool PatientDialog::validate()
{
    const Data::Patient patient = gathered();
    const bool company = patient.isComp();
    // When no countries are listed, the est box decides whether the patient counts as a resident.
    const bool resident = patient.country() == RegionModel::HomeCountry || (ui->country->count() == 0 && patient.est());
    // Each refused field with what it asks for: shown under the fields on a refused save and as
    // the red frame's tool tip.
    QList<QPair<QWidget *, QString>> refused;
    if (patient.lastName().isEmpty())
        refused << qMakePair<QWidget *>(ui->lastName, tr("Perekonnanimi on kohustuslik"));
    if (!company && patient.firstName().isEmpty())
        refused << qMakePair<QWidget *>(ui->firstName, tr("Eesnimi on kohustuslik"));
    const QString code = QString::fromUtf8(patient.patientCode());
    // A code that was typed must be valid when est is ticked, whereas an empty one is refused only
    // for residents. With est unticked and a foreign country, neither an empty nor an unusual code
    // is refused. Companies skip both checks.
    if (!company && patient.est() && !code.isEmpty() && !isValidPersonalCode(code))
        refused << qMakePair<QWidget *>(ui->patientCode, tr("Isikukood on vigane"));
    else if (!company && resident && code.isEmpty())
        refused << qMakePair<QWidget *>(ui->patientCode, tr("Eesti elaniku isikukood on kohustuslik"));
    // An empty list offers nothing to pick, so the choice is demanded only when there is one.
    if (ui->country->count() > 0 && patient.country() == 0)
        refused << qMakePair<QWidget *>(ui->country, tr("Riik on kohustuslik"));
    if (resident && ui->state->count() > 0 && patient.state() == 0)
        refused << qMakePair<QWidget *>(ui->state, tr("Maakond sisestamata"));
    // Old marks are cleared first, so a field corrected since the last check loses its frame and
    // tool tip.
    for (QWidget *widget : qAsConst(m_invalid)) {
        markError(widget, false);
        widget->setToolTip(QString());
    }
    m_invalid.clear();
    m_refusals.clear();
    for (const auto &field : qAsConst(refused)) {
        markError(field.first, true);
        field.first->setToolTip(field.second);
        m_invalid << field.first;
        m_refusals << field.second;
    }
    // From now on revalidate() follows the typing. Until the first check a half-filled form is
    // left unmarked.
    m_validated = true;
    return m_invalid.isEmpty();
}

void PatientDialog::revalidate()
{
    if (!m_validated || !m_editing || !m_loaded)
        return;
    // The refusal under the fields follows the corrections as they are typed.
    const bool refusalShown = !m_invalid.isEmpty() && ui->statusLabel->text() == refusalText();
    // The comparison above has to come first, because this call rewrites m_refusals, from which
    // refusalText() is built. Any other message, such as that of a failed save, is left alone.
    validate();
    if (refusalShown)
        setStatus(m_invalid.isEmpty() ? QString() : refusalText());
}

QString PatientDialog::refusalText() const
{
    // Built anew on each call from m_refusals, so revalidate() can recognise its own message by
    // comparing texts.
    return tr("Palun paranda punasega märgitud väljad") + QLatin1Char('\n') + m_refusals.join(QLatin1Char('\n'));
}

bool PatientDialog::hasChanges() const
{
    // A card that is not being edited has no changes, whatever its fields show.
    return m_editing && !(gathered() == m_unchanged);
}

// Returns true only when the server has confirmed the record. On any failure the fields, the lock
// and the editing state stay, so the user can try again.
bool PatientDialog::save()
{
    if (!m_editing)
        return false;
    // Done before validate(), so that the names checked and sent are the ones displayed. Pressing
    // a button by shortcut need not end the editing of a field.
    capitalizeNames();
    if (!validate()) {
        setStatus(refusalText());
        return false;
    }
    const Data::Patient patient = gathered();
    Data::Response response;
    if (Socket *link = Socket::instance()) {
        Data::Request request(Data::PatientType, patient.id() == 0 ? Data::AddAction : Data::ChangeAction,
                              QVariant::fromValue(patient));
        // The exact bytes of the record tell whether this is a repeat. When a save went unanswered
        // and is tried again unchanged, it carries the same request id; after a corrected phone
        // number it goes out as a new request.
        const QByteArray sent = QJsonDocument(patient.toJson(Data::FullTypedJson).toObject()).toJson(QJsonDocument::Compact);
        if (!m_unansweredId.isEmpty() && sent == m_unansweredPatient)
            request.setHash(m_unansweredId);
        response = link->call(this, request, SaveTimeoutMs);
        // An error text also counts as an answer. Only silence keeps the id and the data for the
        // next attempt.
        const bool answered = response.status() == Data::StatusSuccess || response.parameters().contains(QStringLiteral("error"));
        m_unansweredId = answered ? QByteArray() : request.hash();
        m_unansweredPatient = answered ? QByteArray() : sent;
    }
    const Data::Patient stored = response.data().value<Data::Patient>();
    // A success without a patient id is treated as a failure, since there would be no stored
    // record to show.
    if (response.status() != Data::StatusSuccess || stored.id() == 0) {
        // The server's own words take precedence; the status only decides between "no answer" and
        // "refused" when there are none.
        QString reason = response.parameter(QStringLiteral("error")).toString();
        if (reason.isEmpty())
            reason = response.status() == Data::StatusNotSet || response.status() == Data::StatusFailed
                ? tr("server ei vastanud")
                : tr("server keeldus");
        const QString text = tr("Kliendi andmeid ei salvestatud: %1. Sisestatud andmed on alles.").arg(reason);
        setStatus(text);
        Notifier::warning(this, tr("Kliendi kaart"), text);
        return false;
    }
    m_patient = stored;
    if (PatientListModel *shared = PatientListModel::shared())
        shared->patientSaved(stored);
    // Has to come before load(): m_loaded is still true here, so only the ended editing keeps
    // revalidate() quiet while the fields are refilled.
    finishEditing();
    load(stored);
    // Comes after load(), because the edit button depends on the id in m_patient, which a new
    // patient has only now.
    setReadOnly(true);
    setStatus(QString());
    emit setRemindFlag(stored.remindSMS() || stored.remindEmail());
    return true;
}

// Returns true when the card is editable, including when it already was. A stored patient needs
// the lock first; if it is refused, the card stays read-only and says why.
bool PatientDialog::startEditing()
{
    if (m_editing)
        return true;
    if (m_patient.id() != 0) {
        if (!m_lock->tryLock()) {
            // Nobody holds the lock when the server cannot be asked.
            Socket *link = Socket::instance();
            const bool offline = !link || link->linkState() != Socket::Connected || !link->isAuthorized();
            setStatus(offline ? LinkTexts::linkDown()
                              : tr("Kliendiinfo on lukustatud"));
            setReadOnly(true);
            return false;
        }
        // Remembers that the lock is this card's own, which finishEditing() and lockChanged()
        // depend on.
        m_locked = true;
    }
    m_editing = true;
    setStatus(QString());
    setReadOnly(false);
    // Taken before the user can type, so that only later input counts as a change.
    m_unchanged = gathered();
    ui->lastName->setFocus();
    return true;
}

// May be called at any time and more than once: without a held lock it only resets the flags.
void PatientDialog::finishEditing()
{
    if (m_locked)
        m_lock->releaseLock();
    m_locked = false;
    m_editing = false;
}

void PatientDialog::setReadOnly(bool readOnly)
{
    m_inputs->setReadOnly(readOnly);
    // There is nothing to switch on for a new patient, who is editable from the start.
    ui->editButton->setVisible(readOnly && m_patient.id() != 0);
    ui->saveButton->setEnabled(!readOnly);
    ui->saveVisitButton->setEnabled(!readOnly);
}

void PatientDialog::setStatus(const QString &text)
{
    const QString &shown = text;
    ui->statusLabel->setText(shown);
    // An empty text hides the label, so it takes no room above the buttons.
    ui->statusLabel->setVisible(!shown.isEmpty());
}

QString PatientDialog::statusText() const
{
    return ui->statusLabel->text();
}

QWidget *PatientDialog::documentsPlace() const
{
    return ui->documentsPlace;
}

namespace {

Wiring::StaticHook<std::function<void(PatientDialog *)>> cardDocumentsPanelHook("PatientDialog", "documentsPanel");

std::function<void(PatientDialog *)> &cardDocumentsPanel()
{
    return *cardDocumentsPanelHook;
}

} // namespace

namespace {
PatientCardHooks &cardHooks()
{
    // A static inside a function is created at first use, so hooks can be installed early in the
    // start-up, whatever the order in which other static objects are built.
    static PatientCardHooks installed;
    return installed;
}
} // namespace

const PatientCardHooks &PatientCardHooks::installed()
{
    return cardHooks();
}

void PatientCardHooks::install(const PatientCardHooks &hooks)
{
    // Replaces the whole set, so a function left empty in the new set is gone even if the old one
    // had it.
    cardHooks() = hooks;
}

// setupUi() connects this slot by its name, which must match the button's object name in the form.
void PatientDialog::on_buttonCompany_clicked()
{
    if (PatientCardHooks::installed().editCompanies)
        PatientCardHooks::installed().editCompanies(this);
}

void PatientDialog::setDocumentsPanel(const std::function<void(PatientDialog *card)> &fill)
{
    // One function serves all cards. A card already waiting in showEvent() keeps the copy it took.
    cardDocumentsPanel() = fill;
}


void PatientDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitToScreen();
    // An opener with a visit has placed its panel already. The panel waits for its lists, and
    // the user may close the card meanwhile: it is placed once the card runs, since a card closed
    // in the middle of its showing leaves exec() waiting on a hidden window that blocks the rest.
    if (cardDocumentsPanel() && patient().id() != 0 && ui->documentsLayout->count() == 0) {
        // A delay of 0 runs the function from the event loop, after the showing is over. With the
        // card as context object, the call is dropped if the card is destroyed first.
        QTimer::singleShot(0, this, [this, fill = cardDocumentsPanel()] {
            // Checked again because the card may have been closed or given a panel between the
            // event and this call.
            if (!isVisible() || ui->documentsLayout->count() != 0)
                return;
            fill(this);
            // The panel has made the content taller, so the size found before it no longer fits.
            fitToScreen();
        });
    }
}

void PatientDialog::fitToScreen()
{
    // With its visits and documents the card is taller than many screens, which hid its
    // buttons: it keeps within the screen, and the visit list and the documents scroll.
    const QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out task bars and docks. The window frame is subtracted too,
    // because resize() sets the size without it.
    const QRect room = screen->availableGeometry();
    const int frame = WindowPlacement::frameAllowance(this).height();
    const int fit = room.height() - frame;
    // The whole card when the screen has room for it.
    int wanted = height();
    int wide = width();
    if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("cardScrollArea"))) {
        const QSize body = scroll->widget()->sizeHint();
        // Replaces the small height a scroll area asks for by that of its whole content. With a
        // card hint of 400, a scroll hint of 300 and a body of 1200, 1300 is wanted; if only 1000
        // fit, the card gets 1000 and scrolls.
        wanted = sizeHint().height() - scroll->sizeHint().height() + body.height();
        // Leaves room for the vertical scroll bar, because the horizontal one is switched off and
        // could not reveal what it covers.
        wide = qMax(wide, body.width() + scroll->verticalScrollBar()->sizeHint().width() + 2 * layout()->margin());
    }
    resize(qMin(wide, room.width()), qMin(wanted, fit));
    // Moves the card only when it sticks out above or below, and keeps its horizontal place.
    if (y() < room.top() || geometry().bottom() > room.bottom())
        move(x(), room.top());
}

void PatientDialog::lockChanged(const Data::Response &status)
{
    // A lock this card holds itself is no reason for a message. When the lock is gone only this
    // very text is removed, so other messages stay in view.
    if (status.status() == Data::StatusLocked && !m_locked)
        setStatus(tr("Kliendiinfo on lukustatud"));
    else if (status.status() != Data::StatusLocked && ui->statusLabel->text() == tr("Kliendiinfo on lukustatud"))
        setStatus(QString());
}

void PatientDialog::capitalizeNames()
{
    // Company names keep the spelling they were typed with.
    if (ui->isComp->isChecked())
        return;
    for (QLineEdit *edit : {ui->firstName, ui->lastName}) {
        const QString capitalized = capitalizeName(edit->text().trimmed());
        // Setting an equal text is skipped, since setText() would move the cursor to the end.
        if (capitalized != edit->text())
            edit->setText(capitalized);
    }
}

void PatientDialog::personalCodeEdited()
{
    queryInsuredStatus(true);
}

// Fills in what the personal code tells and then asks for the insurance status. The first part
// needs an editable card, so a card opened read-only gets just the question.
void PatientDialog::queryInsuredStatus(bool run)
{
    if (!run)
        return;
    // What the code fills in is not the user's change.
    const bool untouched = !hasChanges();
    // The code is read from the field and not from m_patient, so one that has just been typed is
    // used before any save.
    const QString code = ui->patientCode->text().trimmed();
    const bool valid = isValidPersonalCode(code);
    if (valid && m_editing && !ui->isComp->isChecked()) {
        ui->birthDate->setDate(birthDateFromPersonalCode(code));
        const quint8 gender = genderFromPersonalCode(code);
        ui->genderWoman->setChecked(gender == 1);
        ui->genderMan->setChecked(gender == 2);
    }
    const bool hk = Socket::value("Company/HK", Data::FirmLevel, true).toBool();
    // The snapshot moves only if nothing differed before the filling. A newly typed code is a
    // change itself, so in that case the old snapshot stays and closing still asks.
    if (untouched && m_editing)
        m_unchanged = gathered();
    // The filling above does not depend on these conditions, so birth date and gender follow the
    // code even when no insurance question can be asked.
    const PatientInsurance &insurance = PatientInsurance::installed();
    if (!valid || !hk || !ui->est->isChecked() || ui->isComp->isChecked() || !insurance.injuredQuery)
        return;
    // A later code's answer replaces an earlier one's, which is dropped with its query.
    delete m_injuredQuery;
    // The answer comes later through the callback, so the method returns before the label changes.
    m_injuredQuery = insurance.injuredQuery(code, this, [this](const Data::Response &answer) { setInjuredStatus(answer); });
}

void PatientDialog::setInjuredStatus(Data::Response resp)
{
    const Data::Injured injured = resp.data().value<Data::Injured>();
    QString text = tr("Kindlustatus: %1").arg(injured.status());
    // An insurance counts as valid only with a personal code in the answer and exactly this
    // status; anything else is shown in red.
    const bool valid = !injured.ssid().isEmpty() && injured.status() == QLatin1String("Kehtib");
    if (!injured.firstName().isEmpty() && !injured.lastName().isEmpty()) {
        // An old-age pension takes precedence: when both fields say "Jah", only that one is named.
        if (injured.pensioner() == "Jah")
            text = tr("%1   Vanaduspensionär: %2").arg(text, QString::fromUtf8(injured.pensioner()));
        else if (injured.tvlPensioner() == "Jah")
            text = tr("%1   Töövõimetuspensionär: %2").arg(text, QString::fromUtf8(injured.tvlPensioner()));
    }
    // An answer that failed but still carries a status shows that status instead of the failure
    // text.
    if (resp.status() != Data::StatusSuccess && injured.status().isEmpty())
        text = tr("Kindlustatus: päring ebaõnnestus");
    m_injuredLabel->setText(text);
    m_injuredLabel->setStyleSheet(valid ? QStringLiteral("color: black;") : QStringLiteral("color: red;"));
    m_injuredLabel->show();
    const PatientInsurance &insurance = PatientInsurance::installed();
    // The last argument is true for either kind of pension, unlike the label, which names just
    // one.
    if (valid && m_benefit && insurance.loadBenefit)
        insurance.loadBenefit(m_benefit, injured.ssid(), injured.pensioner() == "Jah" || injured.tvlPensioner() == "Jah");
}

QString PatientDialog::insuredText() const
{
    // isHidden() looks at the label's own state, so the text is also returned while the card
    // itself is not on screen.
    return m_injuredLabel->isHidden() ? QString() : m_injuredLabel->text();
}

// Sets the doctor from outside the form and saves at once. If the card cannot be edited or the
// save is refused, the user is asked whether to give up.
void PatientDialog::assignDoctor(uint userId)
{
    if (!m_loaded)
        return;
    const bool editable = m_editing || startEditing();
    if (editable) {
        selectData(ui->doctor, userId);
        // Selecting in code emits no activated(), so the choice is recorded by hand. Otherwise
        // choice() would return the stored doctor for an existing patient.
        m_chosen.insert(ui->doctor);
    }
    if (editable && save())
        return;
    // The user chose to abandon the new patient: nothing more to ask.
    if (confirmAbandon()) {
        // Calls the base class directly because the user has just answered: this class's own
        // reject() would ask about the changes again.
        finishEditing();
        QDialog::reject();
    }
}

bool PatientDialog::confirmAbandon()
{
    return QMessageBox::question(this, windowTitle(), tr("Oled sa kindel, et tahad katkestada kliendi lisamist"),
                                 QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void PatientDialog::applyInsuredNames(const QString &first, const QString &last)
{
    if (!m_loaded)
        return;
    m_patient.setFirstName(first);
    m_patient.setLastName(last);
    if (!(m_editing || startEditing()))
        return;
    // save() reads the names from these fields, so they must be filled before it. They then pass
    // through the same capitalizing and checking as typed names.
    ui->firstName->setText(first);
    ui->lastName->setText(last);
    save();
}

int PatientDialog::askAboutChanges()
{
    // Escape counts as Cancel, which leaves the card open, while Enter saves.
    return QMessageBox::question(this, windowTitle(), tr("Kliendi andmeid on muudetud. Kas salvestada muudatused?"),
                                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
}

// The close button, the Escape key and the window's close box all end up here, so the question
// about changes covers each of them.
void PatientDialog::reject()
{
    // Typed input is never thrown away without a word.
    if (m_loaded && hasChanges()) {
        switch (askAboutChanges()) {
        case QMessageBox::Save:
            // A save that fails leads to the return below, so the card stays open and shows the
            // reason.
            if (save())
                accept();
            return;
        case QMessageBox::Discard:
            break;
        default:
            return;
        }
    }
    // Reached with nothing to save or after Discard; it releases the lock so that others can edit
    // the patient. On the way through save() this has already been done.
    finishEditing();
    QDialog::reject();
}

ZUVELO_WIRED_TABLE("PatientCardHooks", PatientCardHooks::installed())
