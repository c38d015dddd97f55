/*
 * Builds the form in which a doctor writes or changes a visit's treatment entries, and carries
 * those entries to the server and back. An entry is opened by addVisit, visitAddTooth or
 * visitChangeClicked, which fill the form, the picker and the side menu and end with markOpened,
 * the snapshot that hasChanges compares with. While the entry is open, picked service codes adjust
 * profile and type and mark the chosen teeth on the card's own chart. Saving runs through
 * guardedSave into saveVisitList, which checks the form, pushes the entries, reads the patient's
 * list back and accepts the save only if reloadHolds finds them there. Diagnoses and teeth are not
 * kept here: the save reads them from the side menu's widgets by object name, so renaming those
 * widgets breaks it.
 */
#include "client/src/tooth/toothvisiteditor.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/model.h"
#include "client/src/chart/chartsession.h"
#include "client/src/chart/toothmenu.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "client/src/tooth/toothchartstate.h"
#include "client/src/tooth/toothvisitwidget.h"
#include "client/src/tooth/workmaterialsview.h"
#include "client/src/link/linktexts.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QCheckBox>
#include <QDataStream>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Holds a replacement for the modal question about forbidden characters. It is empty until
// setRemovalQuestion fills it, and while it is empty saveVisitList shows the message box itself.
// The function-local static is created at first use and shared by all editors.
std::function<bool(QMessageBox *)> &removalQuestion()
{
    static std::function<bool(QMessageBox *)> ask;
    return ask;
}

// Milliseconds the save waits for the server's copy of the appointment. Both limits are
// process-wide and are changed through setTimeouts.
int g_appointMs = 10000;
// Milliseconds to wait for the patient's entry list after a save or a deletion; an answer that
// comes too late counts as a failure.
int g_reloadMs = 5000;

// Makes a field that takes plain text only, so pasted formatting is dropped. The clinic's own note
// switches rich text on again after it is made.
QTextEdit *textField(const char *name, QWidget *parent)
{
    auto *edit = new QTextEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAcceptRichText(false);
    edit->setMinimumHeight(50);
    return edit;
}

// The text of a line edit or a combo box of the side menu.
QString fieldText(const QWidget *menu, const char *name)
{
    QWidget *field = menu ? menu->findChild<QWidget *>(QLatin1String(name)) : nullptr;
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return combo->currentText();
    // A missing menu or field reads the same as a blank one, so callers cannot tell the two apart.
    return QString();
}

// The entry's additional comments in the side menu (a text edit or a line).
QString menuComments(const QWidget *menu)
{
    QWidget *comments = menu ? menu->findChild<QWidget *>(QStringLiteral("visitAddComments")) : nullptr;
    if (auto *text = qobject_cast<QTextEdit *>(comments))
        return text->toPlainText();
    if (auto *line = qobject_cast<QLineEdit *>(comments))
        return line->text();
    return QString();
}

// Gives the description that belongs to a diagnosis code. A field that is missing or is no
// PlainDiagnoseEdit gives an empty string, which lets formState ask for every field name alike.
QString fieldDescription(const QWidget *menu, const char *name)
{
    auto *edit = menu ? menu->findChild<PlainDiagnoseEdit *>(QLatin1String(name)) : nullptr;
    return edit ? edit->description() : QString();
}

// The tooth buttons of the side menu's entry page.
QList<QToolButton *> toothButtons(QWidget *menu)
{
    QList<QToolButton *> buttons;
    QWidget *box = menu ? menu->findChild<QWidget *>(QStringLiteral("visitAddTeethGroupBox")) : nullptr;
    if (!box)
        return buttons;
    // The group box may hold other tool buttons; the name prefix picks out the teeth, and
    // positionOf relies on the number that ends such a name.
    for (QToolButton *button : box->findChildren<QToolButton *>()) {
        if (button->objectName().startsWith(QLatin1String("toothButton_")))
            buttons << button;
    }
    return buttons;
}

// Reads the chart position from the last two characters of the button's name: "toothButton_18"
// gives "18" and so 18, while "toothButton_7" gives "_7", loses the underscore and gives 7.
// Positions of three digits would be cut.
int positionOf(const QToolButton *button)
{
    QString tail = button->objectName().right(2);
    if (tail.startsWith(QLatin1Char('_')))
        tail.remove(0, 1);
    return tail.toInt();
}

// Reads the age byte as signed, so 128 to 255 turn negative (255 becomes -1). Callers that look
// for a child therefore test age >= 0 as well as the upper limit.
qint8 signedAge(const Data::Appoint &appoint)
{
    return qint8(appoint.appPat().age());
}

// Finds the first row whose column 0 holds the code and returns -1 for a missing or empty model or
// an unknown code. The lists used here show column 1 and keep the code in column 0.
int rowOfCode(const QAbstractItemModel *model, const QVariant &code)
{
    if (!model || model->rowCount() == 0)
        return -1;
    const QModelIndexList hits = model->match(model->index(0, 0), Qt::EditRole, code, 1, Qt::MatchExactly);
    return hits.isEmpty() ? -1 : hits.first().row();
}

// Collects the service codes of an entry over its work types. As a set it drops order, repeats,
// amounts and prices, so reloadHolds compares merely which codes are present.
QSet<QByteArray> codesOf(const Data::ToothVisit &entry)
{
    QSet<QByteArray> codes;
    const QHash<quint8, Data::BillRowList> hk = entry.HKCodes();
    for (auto it = hk.cbegin(); it != hk.cend(); ++it) {
        for (const Data::BillRow &row : it.value())
            codes.insert(row.serviceCode());
    }
    return codes;
}

} // namespace

// Lays out the form and wires it, but loads no data: profiles, visit types and assistants stay
// empty until modifyVisit runs. m_appoint remains the card's own appointment, while
// m_activeAppoint follows the visit whose entry is open. The teeth are the card's own list, so
// marks made here show on its chart at once.
ToothVisitEditor::ToothVisitEditor(const Data::Appoint &appoint, ToothMenu *menu, ToothDataList *teeth, const Card &card,
                                   QWidget *parent)
    : QWidget(parent), m_appoint(appoint), m_activeAppoint(appoint), m_menu(menu), m_teeth(teeth), m_card(card)
{
    // The form scrolls inside the card's narrow pane; the save buttons stay below it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("visitAddScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // ToothDialog::installVisitDocuments inserts its buttons at index 1 of this layout. The scroll
    // area must stay the first item and the save buttons the second, or that row lands in the
    // wrong place.
    outer->addWidget(scroll, 1);
    auto *form = new QWidget(scroll);
    scroll->setWidget(form);
    auto *layout = new QVBoxLayout(form);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);
    top->addWidget(new QLabel(tr("Profiil"), this));
    m_profile = new QComboBox(this);
    m_profile->setObjectName(QStringLiteral("visitProfile"));
    top->addWidget(m_profile, 1);
    top->addWidget(new QLabel(tr("Ravitüüp"), this));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("visitType"));
    top->addWidget(m_type, 1);
    m_well = new QCheckBox(tr("Saneeritud"), this);
    m_well->setObjectName(QStringLiteral("visitWell"));
    top->addWidget(m_well);
    auto *wellHint = new QLabel(tr("(märkida kui ravi lõpetatud)"), this);
    wellHint->setObjectName(QStringLiteral("label_3"));
    wellHint->setStyleSheet(QStringLiteral("margin-left: 2px;"));
    top->addWidget(wellHint);

    auto *texts = new QGridLayout;
    layout->addLayout(texts);
    texts->addWidget(new QLabel(tr("Ravi kokkuvõte - E-tervise/Tervisekassa"), this), 0, 0);
    m_comment = textField("visitAddComment", this);
    texts->addWidget(m_comment, 1, 0);
    auto *internal = new QHBoxLayout;
    internal->addWidget(new QLabel(tr("Kliinikusisesed märkused"), this));
    m_commentCRights = new QCheckBox(tr("erialaline märkus"), this);
    m_commentCRights->setObjectName(QStringLiteral("visitAddCommentCRights"));
    internal->addWidget(m_commentCRights);
    texts->addLayout(internal, 0, 1);
    m_commentC = textField("visitAddCommentC", this);
    // The clinic's note keeps its formatting: it is saved as HTML, read back with setHtml and
    // compared as HTML in formState.
    m_commentC->setAcceptRichText(true);
    texts->addWidget(m_commentC, 1, 1);
    // A note kept to the writer's speciality means something only where specialities divide the card.
    m_commentCRights->setVisible(ChartSession::specialties());
    // Clinics that write their working notes in the clinic's own field want it the larger one.
    if (Socket::value("Settings/preferClinicComment", Data::UserLevel, false).toBool()) {
        m_commentC->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_commentC->setMinimumWidth(400);
        m_comment->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        m_comment->setMinimumWidth(300);
    }
    texts->addWidget(new QLabel(tr("Anamnees"), this), 2, 0);
    m_anamnesis = textField("visitAnamnesisText", this);
    texts->addWidget(m_anamnesis, 3, 0);
    texts->addWidget(new QLabel(tr("Objektiivne leid"), this), 2, 1);
    m_objective = textField("visitObjectiveText", this);
    texts->addWidget(m_objective, 3, 1);

    auto *middle = new QHBoxLayout;
    layout->addLayout(middle, 1);
    m_picker = new WorkMaterialsView(this);
    m_picker->setMinimumHeight(260);
    middle->addWidget(m_picker, 1);
    auto *assistants = new QVBoxLayout;
    middle->addLayout(assistants);
    m_assistantLabel = new QLabel(tr("Assistent/Tehnik"), this);
    m_assistantLabel->setObjectName(QStringLiteral("labelAssistant"));
    assistants->addWidget(m_assistantLabel);
    m_assistants = new QListView(this);
    m_assistants->setObjectName(QStringLiteral("viewAssistant"));
    m_assistants->setMaximumWidth(180);
    assistants->addWidget(m_assistants, 1);
    m_assistantsAss = new QCheckBox(tr("assistendid"), this);
    m_assistantsAss->setObjectName(QStringLiteral("checkAssistantAss"));
    m_assistantsAss->setChecked(true);
    m_assistantsTe = new QCheckBox(tr("tehnikud"), this);
    m_assistantsTe->setObjectName(QStringLiteral("checkAssistantTe"));
    m_assistantsTe->setChecked(true);
    assistants->addWidget(m_assistantsAss);
    assistants->addWidget(m_assistantsTe);

    auto *buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    buttons->addStretch();
    m_saveAdd = new QPushButton(tr("Salvesta ja lisa"), this);
    m_saveAdd->setObjectName(QStringLiteral("visitSaveAdd"));
    m_save = new QPushButton(tr("Salvesta"), this);
    m_save->setObjectName(QStringLiteral("visitSave"));
    m_undo = new QPushButton(tr("Tühista"), this);
    m_undo->setObjectName(QStringLiteral("visitUndo"));
    buttons->addWidget(m_saveAdd);
    buttons->addWidget(m_save);
    buttons->addWidget(m_undo);

    connect(m_save, &QPushButton::clicked, this, &ToothVisitEditor::saveVisit);
    connect(m_saveAdd, &QPushButton::clicked, this, &ToothVisitEditor::saveAddVisit);
    // Undo merely emits a signal. The card asks the doctor, takes the marked teeth and hides the
    // editor; nothing in the form is reset here.
    connect(m_undo, &QPushButton::clicked, this, &ToothVisitEditor::undoRequested);
    connect(m_picker, &WorkMaterialsView::visitCodesGroupChanged, this, &ToothVisitEditor::visitCodesView_changed);
    // A change of profile may pull the visit type along. modifyVisit blocks these signals while it
    // shows a stored appointment, whereas setProfile and setType let them through on purpose.
    connect(m_profile, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ToothVisitEditor::on_visitProfile_currentIndexChanged);
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ToothVisitEditor::on_visitType_currentIndexChanged);
    connect(m_assistantsAss, &QCheckBox::toggled, this, &ToothVisitEditor::assistantModelFilter);
    connect(m_assistantsTe, &QCheckBox::toggled, this, &ToothVisitEditor::assistantModelFilter);
}

ToothVisitEditor::~ToothVisitEditor() = default;

// Sets the callable that answers the forbidden-characters question in place of the box. It
// receives the prepared message box and returns true to remove the characters; an empty function
// brings the box back.
void ToothVisitEditor::setRemovalQuestion(const std::function<bool(QMessageBox *)> &ask)
{
    removalQuestion() = ask;
}

// Takes milliseconds and applies to every editor from its next request on.
void ToothVisitEditor::setTimeouts(int appointMs, int reloadMs)
{
    g_appointMs = appointMs;
    g_reloadMs = reloadMs;
}

void ToothVisitEditor::warn(const QString &text)
{
    Notifier::warning(this, tr("Visiidi salvestamine"), text);
}

// Names the visit type codes that are left out of the type list for an age. Age 16 drops "13" and
// "3", age 19 drops just "13", and age 30 drops "13", "10", "12" and "4". A byte of 255 reads as
// -1 and drops only "3".
QStringList ToothVisitEditor::excludedVisitTypes(quint8 age)
{
    const qint8 years = qint8(age);
    QStringList excluded;
    if (years > 14)
        excluded << QStringLiteral("13");
    if (years > 19)
        excluded << QStringLiteral("10") << QStringLiteral("12");
    if (years > 20)
        excluded << QStringLiteral("4");
    if (years < 19)
        excluded << QStringLiteral("3");
    return excluded;
}

// Tells whether the lists share at least one text. Empty texts do not count as a match, and an
// empty list matches nothing.
bool ToothVisitEditor::listContains(const QStringList &l1, const QStringList &l2)
{
    if (l1.isEmpty() || l2.isEmpty())
        return false;
    for (const QString &text : l2) {
        if (!text.isEmpty() && l1.contains(text))
            return true;
    }
    return false;
}

// Returns the diagnoses of the first visit block whose first entry was created by the given user,
// or an empty list if there is none. The result has four places, the main diagnosis first, and
// places without a code are kept empty; addVisit closes the gaps.
QList<ToothVisitEditor::Diagnosis> ToothVisitEditor::previousDiagnoses(quint16 userId) const
{
    const QList<ToothVisitWidget *> blocks = m_card.blocks ? m_card.blocks() : QList<ToothVisitWidget *>();
    for (ToothVisitWidget *block : blocks) {
        const QList<Data::ToothVisit> entries = block->entries();
        if (entries.isEmpty() || entries.first().createdBy() != userId)
            continue;
        const Data::ToothVisit &entry = entries.first();
        QList<Diagnosis> list;
        list << Diagnosis{QString::fromLatin1(entry.rhkCode()), entry.rhkDescription(), entry.mapValue(QStringLiteral("diagA1"))};
        for (int i = 2; i <= 4; ++i)
            list << Diagnosis{entry.mapValue(QStringLiteral("diag%1").arg(i)), entry.mapValue(QStringLiteral("desc%1").arg(i)),
                              entry.mapValue(QStringLiteral("diagA%1").arg(i))};
        return list;
    }
    return {};
}

// Starts a new entry for the card's own appointment. The main diagnosis comes from the chart if
// the profile has one there, and a diagnosis carried over from an earlier entry replaces it. The
// form is emptied, the usual assistant is chosen, and the state reached at the end counts as
// unchanged.
void ToothVisitEditor::addVisit()
{
    if (Socket *link = Socket::instance()) {
        Data::Request log(Data::LogMessageType, QString());
        log.setParameter(QStringLiteral("msg"), QStringLiteral("Add ToothDialog visitList"));
        link->write(QVariant::fromValue(log));
    }
    QList<Diagnosis> carried;
    const Data::User me = Socket::user();
    if (Socket::value("Patient/dxRollfw", Data::FirmLevel, false).toBool()) {
        // Decides whose earlier diagnoses are carried over: the doctor the user stands in for,
        // else for reception the appointment's doctor, else the user. If the doctor looked up has
        // no id, the user is taken again.
        Data::User doctor = me;
        if (me.aliasDoctor() != 0)
            doctor = Model::doctor(quint16(me.aliasDoctor()), false);
        else if ((me.level() & Data::User::ReceptionLevel) && m_appoint.appDoc() != 0)
            doctor = Model::doctor(m_appoint.appDoc(), false);
        if (doctor.id() == 0)
            doctor = me;
        carried = previousDiagnoses(quint16(doctor.id()));
    }
    m_picker->clearCodes();
    // Positions left from an earlier entry would otherwise be stored as chart marks of this one
    // when it is saved.
    m_marked.clear();
    m_activeAppoint = m_appoint;
    modifyVisit(m_appoint);
    m_picker->clearSelection();

    Data::ToothVisit entry;
    // Key 0 of the tooth list is no single tooth; the main diagnoses of the whole mouth are read
    // from it.
    if (m_teeth && m_teeth->contains(0)) {
        const Data::Tooth *mouth = m_teeth->value(0);
        const QString oMain = mouth->additionalValue("oMainDiag").toString();
        const QString sMain = mouth->additionalValue("sMainDiag").toString();
        if (me.speciality() == "E450" && m_appoint.appProfile() == "A68" && !oMain.isEmpty()) {
            entry.setRhkCode(oMain.toLatin1());
            entry.setRhkDescription(mouth->additionalValue("oMainDesc").toString());
        } else if (m_appoint.appProfile() == "A66" && !sMain.isEmpty()) {
            entry.setRhkCode(sMain.toLatin1());
            entry.setRhkDescription(mouth->additionalValue("sMainDesc").toString());
        }
    }
    // Carried-over diagnoses close up over empty ones.
    int i = 1;
    // Here i is the next free diagnosis place and n the place it came from. With codes in places 1
    // and 3 and none in 2, the first becomes the main diagnosis, the empty one is passed over, and
    // the third is stored as diag2 and desc2.
    for (int n = 0; n < carried.size(); ++n) {
        const Diagnosis &diagnosis = carried.at(n);
        if (!diagnosis.additional.isEmpty())
            entry.setMapValue(QStringLiteral("diagA%1").arg(i), diagnosis.additional);
        if (diagnosis.code.isEmpty())
            continue;
        if (i == 1) {
            entry.setRhkCode(diagnosis.code.toLatin1());
            entry.setRhkDescription(diagnosis.description);
            i = 2;
        } else {
            entry.setMapValue(QStringLiteral("diag%1").arg(i), diagnosis.code);
            entry.setMapValue(QStringLiteral("desc%1").arg(i), diagnosis.description);
            ++i;
        }
    }
    entry.setAppoint(m_appoint);
    m_visitList = {entry};
    m_comment->clear();
    m_commentC->clear();
    m_anamnesis->clear();
    m_objective->clear();
    m_well->setChecked(false);
    m_commentCRights->setChecked(false);
    if (m_assistants->selectionModel())
        m_assistants->selectionModel()->clear();
    // The assistant set for the user comes first. Without one, the assistant remembered on this
    // computer by the last save is used, and 0 leaves the list without a choice.
    quint32 assistant = me.assistant();
    if (assistant == 0)
        assistant = Settings().value(QStringLiteral("Tooth/assistant"), 0).toUInt();
    const int row = assistant ? rowOfCode(m_assistants->model(), assistant) : -1;
    if (row >= 0)
        m_assistants->setCurrentIndex(m_assistants->model()->index(row, 1));
    // The side menu shows the entry's diagnoses and teeth.
    if (m_menu)
        m_menu->setVisitData(m_visitList);
    // Must stay the last step: whatever was prefilled above belongs to the opened state, and a
    // snapshot taken earlier would make an untouched entry look edited.
    markOpened();
}

// Opens an entry for a further tooth of the visit with this id. addVisit does the preparation,
// then its entry is replaced by a bare one tied to that visit. The side menu still shows the
// diagnoses addVisit gave it, and the save takes them from the menu, so they are not lost with the
// replaced entry.
void ToothVisitEditor::visitAddTooth(quint32 appId)
{
    addVisit();
    Data::Appoint appoint = m_appoint;
    // For a visit other than the card's own, an appointment is made from the id and the patient.
    // It gets the card's date, or the link's current date if the card has none; saveVisitList
    // later asks the server for the full record.
    if (appId != m_appoint.appId()) {
        appoint = Data::Appoint(appId, m_appoint.appPat());
        appoint.setAppDate(m_appoint.appDate().isValid() ? m_appoint.appDate() : Socket::dateTime().date());
    }
    Data::ToothVisit entry;
    entry.setAppoint(appoint);
    m_visitList = {entry};
    m_activeAppoint = appoint;
    // A tooth that already has an entry at the visit cannot be chosen again.
    const QList<ToothVisitWidget *> blocks = m_card.blocks ? m_card.blocks() : QList<ToothVisitWidget *>();
    for (ToothVisitWidget *block : blocks) {
        // Listed entries without a tooth or a chart position block no button. For the others the
        // stored position leads straight to the button's name, so an entry at position 7 switches
        // off toothButton_7.
        for (const Data::ToothVisit &listed : block->entries()) {
            if (listed.appoint().appId() != appId || listed.firstTooth() == 0 || listed.firstObject() == 0)
                continue;
            if (auto *button = m_menu ? m_menu->findChild<QToolButton *>(QStringLiteral("toothButton_%1").arg(listed.firstObject()))
                                      : nullptr)
                button->setEnabled(false);
        }
    }
    markOpened();
}

// Fits the form to an appointment. The lists are filled on first need and then kept, and the
// appointment's profile and type are selected with signals blocked, so that showing a stored visit
// does not set off the rules that change profile, type or services.
void ToothVisitEditor::modifyVisit(const Data::Appoint &appoint)
{
    m_save->setEnabled(true);
    m_saveAdd->setEnabled(true);
    // A combo box has an empty model of its own from the start, so the row count has to be tested
    // as well as the pointer. A list that came back empty is asked for again the next time an
    // entry opens.
    if (!m_profile->model() || m_profile->model()->rowCount() == 0) {
        // The doctor's profiles, one bound value per code: a code is data, never statement text.
        QList<QByteArray> codes = Model::doctor(appoint.appDoc(), false).profiles();
        codes.removeAll("V99");
        auto *model = new QSqlQueryModel(this);
        QStringList marks;
        for (int n = 0; n < codes.size(); ++n)
            marks << QStringLiteral("?");
        QSqlQuery query;
        // Three codes give "IN (?,?,?)". A doctor without profiles gives "IN (NULL)", which
        // matches no row and is still a valid statement.
        query.prepare(QStringLiteral("SELECT * FROM appProfiles WHERE code IN (%1) AND code <> 'V99'")
                          .arg(marks.isEmpty() ? QStringLiteral("NULL") : marks.join(QLatin1Char(','))));
        for (const QByteArray &code : codes)
            query.addBindValue(QString::fromLatin1(code));
        query.exec();
        model->setQuery(query);
        // Setting a model on a combo box selects a row, which would run the profile rule before
        // the appointment's own profile is chosen.
        m_profile->blockSignals(true);
        m_profile->setModel(model);
        m_profile->setModelColumn(1);
        m_profile->blockSignals(false);
    }
    const int profileRow = rowOfCode(m_profile->model(), QString::fromLatin1(appoint.appProfile()));
    // A profile that is not in the doctor's list leaves the present choice as it is.
    if (profileRow >= 0) {
        m_profile->blockSignals(true);
        m_profile->setCurrentIndex(profileRow);
        m_profile->blockSignals(false);
    }
    if (!m_type->model() || m_type->model()->rowCount() == 0) {
        if (Model *model = Model::instance()) {
            m_type->blockSignals(true);
            m_type->setModel(model->appTypesModel(excludedVisitTypes(appoint.appPat().age())));
            m_type->setModelColumn(1);
            m_type->blockSignals(false);
        }
    }
    // The profiles A36 and A54 go with type 1 here, the same pairing as in
    // on_visitProfile_currentIndexChanged: an appointment with A36 and type 4 is shown with type
    // 1. The appointment itself is not changed.
    const bool fundProfile = appoint.appProfile() == "A36" || appoint.appProfile() == "A54";
    const int type = fundProfile && appoint.appType() != 1 ? 1 : appoint.appType();
    const int typeRow = rowOfCode(m_type->model(), QString::number(type));
    if (typeRow >= 0) {
        m_type->blockSignals(true);
        m_type->setCurrentIndex(typeRow);
        m_type->blockSignals(false);
    }
    m_picker->setAppoint(appoint);
    if (!m_assistants->model()) {
        if (Model *model = Model::instance()) {
            m_assistants->setModel(new AssistantFilterModel(true, model->assistantModel(), m_assistants));
            m_assistants->setModelColumn(1);
            m_assistants->setSelectionMode(QAbstractItemView::SingleSelection);
        }
    }
    // A list with a single row offers no choice, so the label, the list and both filters are
    // hidden together. assistantModelFilter does nothing while the filters are hidden.
    const bool several = m_assistants->model() && m_assistants->model()->rowCount() > 1;
    for (QWidget *widget : {static_cast<QWidget *>(m_assistantLabel), static_cast<QWidget *>(m_assistants),
                            static_cast<QWidget *>(m_assistantsAss), static_cast<QWidget *>(m_assistantsTe)})
        widget->setVisible(several);
}

// Opens stored entries for change. The form shows the first one, and the save writes its content
// to every chosen tooth, so the entries given are expected to belong together. An empty list opens
// a blank form.
void ToothVisitEditor::visitChangeClicked(const QList<Data::ToothVisit> &visits)
{
    const Data::ToothVisit first = visits.isEmpty() ? Data::ToothVisit() : visits.first();
    // For the card's own visit the card's appointment is used instead of the copy stored in the
    // entry.
    m_activeAppoint = first.appoint().appId() == m_appoint.appId() ? m_appoint : first.appoint();
    m_visitList = visits;
    QHash<quint8, QList<Data::ToothMaterial>> materials;
    const QHash<quint8, Data::ToothMaterialList> stored = first.materials();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        materials.insert(it.key(), it.value());
    m_picker->setCodes(first.HKCodes());
    m_picker->setMaterials(materials);
    modifyVisit(m_activeAppoint);
    QString comment = first.comment();
    // The comment field is plain text. A comment stored as HTML, recognised by the capital letters
    // of its document type line, is turned into its text so that no tags appear in the field.
    if (comment.contains(QLatin1String("HTML"))) {
        QTextDocument document;
        document.setHtml(comment);
        comment = document.toPlainText();
    }
    m_comment->setPlainText(comment);
    m_commentC->setHtml(first.commentC());
    const bool restricted = !first.mapValue(QStringLiteral("speciality")).isNull();
    m_commentCRights->setChecked(restricted);
    // A note kept to a speciality is shown only to users of that speciality. Hiding the field does
    // not empty it, so formState and the save still read its content.
    m_commentC->setVisible(!restricted
                           || first.mapValue(QStringLiteral("speciality")) == QString::fromLatin1(Socket::user().speciality()));
    m_anamnesis->setPlainText(first.blob("visitAnamnesisText").text());
    m_objective->setPlainText(first.blob("visitObjectiveText").text());
    m_well->setChecked(first.well());
    if (m_assistants->selectionModel())
        m_assistants->selectionModel()->clear();
    for (quint32 id : {quint32(first.assistant()), first.mapValue(QStringLiteral("tId")).toUInt()}) {
        const int row = id ? rowOfCode(m_assistants->model(), id) : -1;
        if (row >= 0)
            m_assistants->setCurrentIndex(m_assistants->model()->index(row, 1));
    }
    if (m_menu)
        m_menu->setVisitData(m_visitList);
    markOpened();
}

// Writes the editable content into one byte array so that two states can be compared as a whole.
// The result must not depend on hash or selection order, hence the sorting. A field added to the
// form has to be written here too, or hasChanges will not notice edits in it.
QByteArray ToothVisitEditor::formState() const
{
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out << m_comment->toPlainText() << m_commentC->toHtml() << m_anamnesis->toPlainText() << m_objective->toPlainText()
        << m_well->isChecked() << m_commentCRights->isChecked() << currentProfile() << currentType();
    QList<int> assistants;
    if (m_assistants->selectionModel()) {
        for (const QModelIndex &index : m_assistants->selectionModel()->selectedRows())
            assistants << index.row();
    }
    // Rows are listed in the order of selection, so the same choice made in another order would
    // otherwise look like a change.
    std::sort(assistants.begin(), assistants.end());
    out << assistants;
    const QHash<quint8, Data::BillRowList> codes = m_picker->codes();
    QList<quint8> types = codes.keys();
    std::sort(types.begin(), types.end());
    for (quint8 type : qAsConst(types)) {
        QStringList rows;
        // Amount, price and multiplier are written next to the code, so changing the quantity of a
        // chosen service counts as an edit too.
        for (const Data::BillRow &row : codes.value(type))
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(QString::fromUtf8(row.serviceCode()))
                        .arg(row.amount())
                        .arg(row.price())
                        .arg(QString::fromUtf8(row.multiplier2()));
        // A work type shown once keeps an empty list: no change of what is chosen.
        if (!rows.isEmpty())
            out << type << rows;
    }
    const QHash<quint8, QList<Data::ToothMaterial>> materials = m_picker->materials();
    types = materials.keys();
    std::sort(types.begin(), types.end());
    for (quint8 type : qAsConst(types)) {
        QStringList chosen;
        for (const Data::ToothMaterial &material : materials.value(type))
            chosen << QString::fromUtf8(material.code());
        if (!chosen.isEmpty())
            out << type << chosen;
    }
    // The entry's part of the side menu: its diagnoses, their descriptions and its teeth.
    for (const char *name : {"visitDiagnoseEdit", "visitDiagnoseEditAddl", "visitDiagnoseEdit2", "visitDiagnoseEditAddl2",
                             "visitDiagnoseEdit3", "visitDiagnoseEditAddl3", "visitDiagnoseEdit4", "visitDiagnoseEditAddl4",
                             "visitDiagnoseEditDiff1", "visitDiagnoseEditDiff2", "visitDiagnoseEditDiff3",
                             "visitDiagnoseEditDiff4"})
        out << fieldText(m_menu, name) << fieldDescription(m_menu, name);
    out << menuComments(m_menu);
    // Only the pressed state is written. Buttons that visitAddTooth switches off do not count as a
    // change.
    for (QToolButton *button : toothButtons(m_menu))
        out << button->isChecked();
    return state;
}

// Makes the present content the one that counts as unsaved from here on. Whatever fills the form
// for the user has to run before it.
void ToothVisitEditor::markOpened()
{
    m_openedState = formState();
    m_sideEdited = false;
}

// True once the form differs from its opened state or the chart was marked through markChanged.
// Typing something and taking it back gives the same bytes and so no change.
bool ToothVisitEditor::hasChanges() const
{
    return m_sideEdited || formState() != m_openedState;
}

// Records that the tooth at this position changed on the chart, so that it is stored with the
// entry. The flag is needed because formState holds no chart marks; markChart does without it,
// since the codes behind its marks are part of that state.
void ToothVisitEditor::markChanged(quint8 position)
{
    m_marked.insert(position);
    m_sideEdited = true;
}

// Puts a value into the first entry's map, such as the id of a referral made for it. saveVisitList
// starts each saved entry from that map, so with several chosen teeth each entry gets the value.
// Without an open entry nothing is stored.
void ToothVisitEditor::setFirstEntryValue(const QString &key, const QString &value)
{
    if (!m_visitList.isEmpty())
        m_visitList.first().setMapValue(key, value);
}

// Checks that the server's list reflects what was sent: each deleted entry is gone and each other
// one has a matching stored entry. Texts, diagnoses and materials are not compared.
bool ToothVisitEditor::reloadHolds(const Data::ToothVisitList &pushed, const Data::ToothVisitList &stored)
{
    QHash<qint32, Data::ToothVisit> byId;
    for (const Data::ToothVisit &entry : stored)
        byId.insert(entry.id(), entry);
    for (const Data::ToothVisit &entry : pushed) {
        if (entry.deleted()) {
            // Gone, unless a new entry of the save took over its id.
            bool reused = false;
            // Example: entries 5 and 6 were open and just the tooth of 5 stays chosen. The push
            // holds 5 and 6 as deleted and a new entry with id 5, so the stored list may contain 5
            // but must no longer contain 6.
            for (const Data::ToothVisit &other : pushed)
                reused = reused || (!other.deleted() && other.id() == entry.id());
            if (!reused && byId.contains(entry.id()))
                return false;
            continue;
        }
        bool found = false;
        for (const Data::ToothVisit &candidate : stored) {
            // An entry with an id is compared with the stored entry of that id alone. A new one
            // has id 0, as the server gives the number, and may match any stored entry.
            if (entry.id() != 0 && candidate.id() != entry.id())
                continue;
            // These values together identify the work: visit, tooth, chart position, service codes
            // and creator.
            found = candidate.appoint().appId() == entry.appoint().appId() && candidate.firstTooth() == entry.firstTooth()
                    && candidate.firstObject() == entry.firstObject() && codesOf(candidate) == codesOf(entry)
                    && candidate.createdBy() == entry.createdBy();
            if (found)
                break;
        }
        if (!found)
            return false;
    }
    return true;
}

// Deletes the entries on the server and returns true only when the list read back no longer has
// them. The card takes the work off its chart on true, so a false answer leaves the diary and the
// chart as they were.
bool ToothVisitEditor::visitDeleteClicked(const QList<Data::ToothVisit> &visits)
{
    if (visits.isEmpty())
        return false;
    m_activeAppoint = visits.first().appoint();
    m_visitList.clear();
    Data::ToothVisitList list;
    // The loop works on copies; the caller's entries keep their state if the deletion fails.
    for (Data::ToothVisit entry : visits) {
        entry.setDeleted(true);
        list << entry;
    }
    Socket *link = Socket::instance();
    Data::Response push(Data::ToothVisitType, QString());
    push.setData(QVariant::fromValue(list));
    if (!link || !link->write(QVariant::fromValue(push))) {
        warn(LinkTexts::linkDown());
        return false;
    }
    Data::Request reload(Data::ToothVisitType, QString());
    // The server is asked for the patient's whole list, not for this visit, because the same
    // answer then refills the diary.
    reload.setParameter(QStringLiteral("id"), uint(m_appoint.patientId()));
    const Data::Response answer = link->wait(reload, g_reloadMs);
    // The entries stay on the card until the server's list shows them gone.
    if (answer.status() != Data::StatusSuccess || !reloadHolds(list, answer.data().value<Data::ToothVisitList>())) {
        warn(tr("Kustutamine ebaõnnestus, kanne on alles."));
        return false;
    }
    // The diary is refilled before the signal goes out, so that receivers of deleted find the new
    // list.
    if (m_card.reloaded)
        m_card.reloaded(answer);
    emit deleted();
    return true;
}

// Sets the assistant and technician on every listed entry of the visit and sends those entries
// without waiting for an answer. With assistant 7 and technician 9 the entry gets 7 as assistant
// and 9 under tId; with assistant 0 and technician 9 the assistant field itself holds 9.
void ToothVisitEditor::setAssistantsToAppoint(int appointId, int assistantId, int technicianId)
{
    Data::ToothVisitList list;
    const QList<ToothVisitWidget *> blocks = m_card.blocks ? m_card.blocks() : QList<ToothVisitWidget *>();
    for (ToothVisitWidget *block : blocks) {
        for (Data::ToothVisit entry : block->entries()) {
            if (int(entry.appoint().appId()) != appointId)
                continue;
            entry.setAssistant(quint16(assistantId));
            if (technicianId != 0) {
                if (assistantId != 0)
                    entry.setMapValue(QStringLiteral("tId"), QString::number(technicianId));
                else
                    entry.setAssistant(quint16(technicianId));
            }
            entry.setMapValue(QStringLiteral("cBy"), QString::number(Socket::user().id()));
            list << entry;
        }
    }
    Data::Response push(Data::ToothVisitTypeManager, QString());
    push.setData(QVariant::fromValue(list));
    if (Socket *link = Socket::instance())
        link->write(QVariant::fromValue(push));
}

QByteArray ToothVisitEditor::currentProfile() const
{
    const QAbstractItemModel *model = m_profile->model();
    if (!model || m_profile->currentIndex() < 0)
        return QByteArray();
    return model->index(m_profile->currentIndex(), 0).data(Qt::EditRole).toString().toLatin1();
}

// Returns 0 when nothing is selected, which the save treats as a missing type. The code is cut to
// a byte, the width the save uses.
int ToothVisitEditor::currentType() const
{
    const QAbstractItemModel *model = m_type->model();
    if (!model || m_type->currentIndex() < 0)
        return 0;
    return int(quint8(model->index(m_type->currentIndex(), 0).data(Qt::EditRole).toUInt()));
}

// Selects the profile with signals on, so on_visitProfile_currentIndexChanged runs before this
// returns and may change the type. A caller that wants a certain type has to set it afterwards. A
// profile the doctor's list lacks is ignored.
void ToothVisitEditor::setProfile(const QByteArray &profile)
{
    if (currentProfile() == profile)
        return;
    const int row = rowOfCode(m_profile->model(), QString::fromLatin1(profile));
    if (row >= 0)
        m_profile->setCurrentIndex(row);
}

// A type missing from the list, for instance one left out for the patient's age, changes nothing.
void ToothVisitEditor::setType(int type)
{
    if (currentType() == type)
        return;
    const int row = rowOfCode(m_type->model(), QString::number(type));
    if (row >= 0)
        m_type->setCurrentIndex(row);
}

// Adjusts profile and visit type to the picked codes, then marks the chart. The rules run from top
// to bottom and may overwrite each other, so their order is their priority. The
// Directive/polysomno switch turns off the profile and type rules but not the chart marks.
void ToothVisitEditor::visitCodesView_changed(uchar group, const QStringList &selectedCodes, const QStringList &deselectedCodes)
{
    if (!Socket::value("Directive/polysomno", Data::FirmLevel, false).toBool()) {
        const QHash<quint8, Data::BillRowList> codes = m_picker->codes();
        const qint8 age = signedAge(m_appoint);
        if ((group == 5 || group == 11) && !codes.value(group).isEmpty()) {
            setProfile("A67");
            setType(31);
        }
        if (group == 4 && !codes.value(4).isEmpty() && Socket::user().speciality() == "E450") {
            setProfile("A68");
            // In this group a patient of 12 gets type 11 and one of 30 gets type 1; a type that is
            // 11 already stays, whatever the age.
            if (currentType() != 11)
                setType(age >= 0 && age <= 18 ? 11 : 1);
        }
        if (selectedCodes.contains(QStringLiteral("5410")) || selectedCodes.contains(QStringLiteral("5411"))
            || selectedCodes.contains(QStringLiteral("5412"))) {
            setProfile("A66");
            setType(4);
        }
        // Applies only with the clinic's switch on, a positive ravi() amount, A66 both selected
        // and among the doctor's profiles, and a type other than 3. The first benefit code among
        // the newly picked ones then sets type 33.
        if (Socket::value("Company/HKHyvitis", Data::UserLevel, false).toBool() && m_picker->ravi() > 0
            && currentProfile() == "A66" && Model::doctor(m_appoint.appDoc(), false).profiles().contains("A66")
            && currentType() != 3) {
            for (const QString &code : selectedCodes) {
                if (Model::isBenefitCode(code.toUtf8())) {
                    setType(33);
                    break;
                }
            }
        }
        // Stands last so that it overrides the rules above: a billing clinic with this parameter
        // gets A66, and a type other than 4 becomes 1.
        const Data::Clinic billing = Model::billingClinic(m_appoint.appClinicId(), false);
        if (billing.parameter(QStringLiteral("DetaineeTreatment")).toBool()) {
            setProfile("A66");
            if (currentType() != 4)
                setType(1);
        }
    }
    if (Socket::value("Settings/visitAuto", Data::UserLevel, true).toBool())
        markChart(selectedCodes, deselectedCodes);
}

// Applies the codes to the chosen teeth and reports what changed. It keeps a copy of the side
// actions, lets the overload below change the chart, and compares the two; teeth that differ are
// remembered for the save, and the card is told which sides to redraw.
void ToothVisitEditor::markChart(const QStringList &selected, const QStringList &deselected)
{
    if (!m_teeth)
        return;
    QSet<int> chosen;
    for (QToolButton *button : toothButtons(m_menu)) {
        if (button->isChecked())
            chosen.insert(positionOf(button));
    }
    QHash<int, QMap<quint16, quint8>> before;
    for (auto it = m_teeth->cbegin(); it != m_teeth->cend(); ++it) {
        if (it.value())
            before.insert(it.key(), it.value()->sideActions());
    }
    markChart(*m_teeth, chosen, selected, deselected);
    // Only what the codes changed goes to the server with the entry.
    ToothChanges changes;
    for (auto it = m_teeth->cbegin(); it != m_teeth->cend(); ++it) {
        if (!it.value() || it.value()->sideActions() == before.value(it.key()))
            continue;
        m_marked.insert(it.key());
        const QMap<quint16, quint8> now = it.value()->sideActions();
        const QMap<quint16, quint8> was = before.value(it.key());
        // The keys of both states are needed, since an action that was erased is found only in the
        // old one. A key holds the group in its high byte and the side in the low one: 0x0210 is
        // group 2, side 16. A missing key reads as 0, so erasing an action and setting it to 0
        // count the same.
        QSet<quint16> keys;
        for (auto a = now.cbegin(); a != now.cend(); ++a)
            keys.insert(a.key());
        for (auto a = was.cbegin(); a != was.cend(); ++a)
            keys.insert(a.key());
        QList<quint16> sorted = keys.values();
        std::sort(sorted.begin(), sorted.end());
        for (quint16 key : qAsConst(sorted)) {
            if (now.value(key) != was.value(key))
                changes << ToothChange{quint8(it.key()), quint8(key >> 8), quint8(key & 0xff)};
        }
    }
    if (!changes.isEmpty() && m_card.marked)
        m_card.marked(changes);
}

// Copies the side actions of the marked teeth. The copy does not depend on the tooth objects, so
// restoreMarkedActions can put it back after the chart's list has been filled anew.
QHash<int, QMap<quint16, quint8>> ToothVisitEditor::markedActions() const
{
    QHash<int, QMap<quint16, quint8>> marked;
    for (int position : m_marked) {
        if (m_teeth && m_teeth->value(quint8(position)))
            marked.insert(position, m_teeth->value(quint8(position))->sideActions());
    }
    return marked;
}

// Puts saved side actions back on the teeth now at those positions and skips positions the chart
// no longer has. The set of marked positions is left alone.
void ToothVisitEditor::restoreMarkedActions(const QHash<int, QMap<quint16, quint8>> &marked)
{
    for (auto it = marked.cbegin(); it != marked.cend(); ++it) {
        if (m_teeth && m_teeth->value(quint8(it.key())))
            m_teeth->value(quint8(it.key()))->setSideActions(it.value());
    }
}

// Hands over the marked teeth and forgets them, so a second call returns an empty list. The list
// points to the chart's own tooth objects and makes no copies. An undo calls it just to forget the
// marks.
ToothDataList ToothVisitEditor::takeMarkedTeeth()
{
    ToothDataList marked;
    for (int position : qAsConst(m_marked)) {
        if (m_teeth && m_teeth->value(quint8(position)))
            marked.insert(quint8(position), m_teeth->value(quint8(position)));
    }
    m_marked.clear();
    return marked;
}

// Translates service codes into side actions on the chosen teeth. Picked codes from four lists
// turn marked sides of group 1 into group 2, two further lists set groups 18 and 19, and the last
// list sets group 3 and clears what cannot stand beside it.
void ToothVisitEditor::markChart(ToothDataList &teeth, const QSet<int> &chosen, const QStringList &selected,
                                 const QStringList &deselected)
{
    QStringList kv{QStringLiteral("5435"), QStringLiteral("5436"), QStringLiteral("5437"), QStringLiteral("5438")};
    if (Socket::value("Settings/visitAutoKV", Data::UserLevel, false).toBool())
        kv << QStringLiteral("52417") << QStringLiteral("52418") << QStringLiteral("52419") << QStringLiteral("52420");
    // Adds to the listed codes those price list codes that name one of them as subCode, so a
    // service priced under a code of its own marks the chart like the one it stands for. It goes
    // one level deep, and a query that fails just adds nothing.
    auto widened = [](const QStringList &codes) {
        QStringList list = codes;
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT code FROM PriceList WHERE subCode = ? AND code <> subCode AND code <> '0'"));
        for (const QString &code : codes) {
            query.bindValue(0, code);
            if (query.exec()) {
                while (query.next())
                    list << query.value(0).toString();
            }
        }
        return list;
    };
    const QStringList group3 = widened({"5328", "5329", "52450", "52451", "52452"});
    const QStringList group18 = widened({"5460", "5465", "52427", "52428", "52429", "52430", "52431"});
    const QStringList group19 = widened({"5466", "5467", "5468", "5469", "52432", "52433"});
    const QStringList value1 = widened({"5422", "52424"});
    const QStringList value3 = widened({"5427", "5428", "5429", "5430"});
    const QStringList value5 = widened({"5431", "5432", "5433", "5434"});
    const QStringList value2 = widened(kv);
    for (auto it = teeth.begin(); it != teeth.end(); ++it) {
        const int position = it.key();
        Data::Tooth *tooth = it.value();
        if (!tooth || !chosen.contains(position))
            continue;
        const bool v1 = listContains(selected, value1);
        const bool v3 = listContains(selected, value3);
        const bool v5 = listContains(selected, value5);
        const bool v2 = listContains(selected, value2);
        if (v1 || v3 || v5 || v2) {
            // If codes of several lists are picked together, the order is 1, 3, 5, 2: picking 5422
            // with 5431 gives 1.
            const quint8 v = v1 ? 1 : v3 ? 3 : v5 ? 5 : 2;
            // Every marked side, the halves of a surface (12, 14 ... 64) too.
            const QMap<quint16, quint8> actions = tooth->sideActions();
            for (auto a = actions.cbegin(); a != actions.cend(); ++a) {
                if ((a.key() >> 8) != 1)
                    continue;
                const quint8 side = quint8(a.key() & 0xff);
                const quint8 action = a.value();
                // Example: side 12 carries action 2 in group 1 and code 5427 is picked. Group 1 of
                // side 12 becomes 0 and group 2 of side 12 becomes 3. Actions outside this list,
                // such as 4, stay. The loop walks a copy, so changing the tooth meanwhile does not
                // disturb it.
                if (action == 1 || action == 2 || action == 3 || action == 5 || action == 6) {
                    tooth->setSideAction(1, side, 0);
                    tooth->setSideAction(2, side, v);
                }
            }
        }
        // A value already present is kept; the code fills in group 18 only where the tooth has
        // none. Group 19 below works the same way.
        if (listContains(selected, group18) && tooth->sideAction(18, 0) == 0)
            tooth->setSideAction(18, 0, 2);
        if (listContains(selected, group19) && tooth->sideAction(19, 0) == 0)
            tooth->setSideAction(19, 0, 1);
        const bool picked3 = listContains(selected, group3);
        const bool dropped3 = listContains(deselected, group3);
        if (picked3 || dropped3) {
            if (dropped3 && tooth->sideAction(3, 0) == 3) {
                tooth->setSideAction(3, 0, 0);
            } else if (tooth->sideAction(3, 0) == 0) {
                QMap<quint16, quint8> actions = tooth->sideActions();
                // Erases the groups below 17 and group 81, so groups 2 and 16 go while 18 and 60
                // stay. The iterator returned by erase is needed because the erased one is no
                // longer valid.
                for (auto a = actions.begin(); a != actions.end();) {
                    const int actionGroup = a.key() >> 8;
                    if ((actionGroup < 17 || actionGroup == 81) && actionGroup != 3)
                        a = actions.erase(a);
                    else
                        ++a;
                }
                tooth->setSideActions(actions);
                // Also clears groups 90 to 95 on the teeth two positions away. Position 10 touches
                // 12 and 8, position 30 only 28, and position 2 only 4.
                for (int neighbour : {position + 2, position - 2}) {
                    if ((neighbour == position + 2 && position >= 30) || (neighbour == position - 2 && position < 3))
                        continue;
                    if (Data::Tooth *other = teeth.value(quint8(neighbour))) {
                        for (quint8 g = 90; g <= 95; ++g) {
                            if (other->sideAction(g, 0) != 0)
                                other->setSideAction(g, 0, 0);
                        }
                    }
                }
                // Group 60 lies outside the range erased above and has to be cleared on its own.
                if (tooth->sideAction(60, 0) != 0)
                    tooth->setSideAction(60, 0, 0);
                // Set after setSideActions, which replaced the tooth's actions with the reduced
                // copy.
                tooth->setSideAction(3, 0, 3);
            }
        }
    }
}

// Keeps the visit type in step with a newly chosen profile. With A66 and type 31 a patient of 10
// gets type 4 and one of 40 type 1; A67 asks for 31. An age that reads as negative counts as an
// adult. setType runs the type's own slot in turn.
void ToothVisitEditor::on_visitProfile_currentIndexChanged(int idx)
{
    if (idx < 0 || !m_profile->model())
        return;
    const QByteArray profile = m_profile->model()->index(idx, 0).data(Qt::EditRole).toString().toLatin1();
    const int type = currentType();
    const qint8 age = signedAge(m_appoint);
    const bool child = age >= 0 && age <= 18;
    if (profile == "A66" && (type == 31 || type == 11)) {
        setType(child ? 4 : 1);
    } else if (profile == "A67" && type != 31) {
        setType(31);
    } else if (profile == "A68" && type != 11) {
        setType(child ? 11 : 1);
    } else if ((profile == "A36" || profile == "A54") && type != 1) {
        setType(1);
        if (!Socket::value("Bills/visitHKCash", Data::FirmLevel, false).toBool())
            m_picker->changeServices(0);
    }
}

// With A66 and type 3 a patient over 18 makes the picker change its services. The
// Bills/visitHKCash switch turns this off, as it does for the profile rule above.
void ToothVisitEditor::on_visitType_currentIndexChanged(int idx)
{
    if (idx < 0 || !m_type->model() || Socket::value("Bills/visitHKCash", Data::FirmLevel, false).toBool())
        return;
    const QString code = m_type->model()->index(idx, 0).data(Qt::EditRole).toString();
    if (currentProfile() == "A66" && code == QLatin1String("3") && signedAge(m_appoint) > 18)
        m_picker->changeServices(0);
}

void ToothVisitEditor::assistantModelFilter()
{
    auto *model = qobject_cast<AssistantFilterModel *>(m_assistants->model());
    if (!model || !m_assistantsAss->isVisible() || !m_assistantsTe->isVisible())
        return;
    const bool ass = m_assistantsAss->isChecked();
    const bool te = m_assistantsTe->isChecked();
    // With both boxes off the filter is a text meant to match no row, with both on an empty one
    // that lets all rows through. A single box filters by the translated word, so the model's text
    // has to use the same translation.
    model->setFilterFixedString(!ass && !te ? QStringLiteral("xyz")
                                : ass && te ? QString()
                                : ass       ? tr("Assistent")
                                            : tr("Tehnik"));
    model->invalidate();
}

// Maps the chart position of each pressed button to the id of the tooth there, in order of
// position. A pressed button without a tooth in the chart is left out, so the result can be empty
// although a button is down.
QMap<quint8, quint8> ToothVisitEditor::chosenTeeth() const
{
    QMap<quint8, quint8> chosen;
    for (QToolButton *button : toothButtons(m_menu)) {
        if (!button->isChecked())
            continue;
        const int position = positionOf(button);
        if (m_teeth && m_teeth->value(quint8(position)))
            chosen.insert(quint8(position), m_teeth->value(quint8(position))->toothId());
    }
    return chosen;
}

// Fills in the chosen assistant and technician, 0 where there is none, and returns false if more
// than one of a kind is selected. No list, no selection or the first row alone means nobody was
// chosen, which is allowed.
bool ToothVisitEditor::selectedAssistants(quint16 *assistant, quint16 *technician) const
{
    *assistant = 0;
    *technician = 0;
    if (!m_assistants->model() || m_assistants->model()->rowCount() == 0 || !m_assistants->selectionModel())
        return true;
    const QModelIndexList rows = m_assistants->selectionModel()->selectedRows(0);
    if (rows.size() == 1 && rows.first().row() == 0)
        return true;
    int assistants = 0;
    int technicians = 0;
    for (const QModelIndex &index : rows) {
        const Data::Assistant person(index.data(Qt::UserRole));
        if (person.id() == 0)
            continue;
        // Type 0 is an assistant and type 1 a technician; persons of other types are not counted.
        if (person.type() == 0) {
            *assistant = quint16(person.id());
            ++assistants;
        } else if (person.type() == 1) {
            *technician = quint16(person.id());
            ++technicians;
        }
    }
    return assistants <= 1 && technicians <= 1;
}

void ToothVisitEditor::saveVisit()
{
    guardedSave(false);
}

void ToothVisitEditor::saveAddVisit()
{
    guardedSave(true);
}

// Wraps the save so that it cannot start again while saveVisitList has a question open or waits
// for the server. Returns true when the entries are stored, and only then emits saved.
bool ToothVisitEditor::guardedSave(bool addAnother)
{
    // One save at a time: the buttons are off and deaf until it ends, on every path.
    if (m_saving)
        return false;
    m_saving = true;
    // A signal blocker cannot be copied or moved into the vector, hence the pointers. Locals are
    // destroyed in reverse order, so the guard below switches the buttons on first and their
    // signals return after that.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QPushButton *button : {m_save, m_saveAdd}) {
        blockers.emplace_back(new QSignalBlocker(button));
        button->setEnabled(false);
    }
    // Undoes the locking in its destructor, so each return below restores the buttons and the flag
    // without code of its own.
    struct End
    {
        ToothVisitEditor *editor;
        ~End()
        {
            editor->m_save->setEnabled(true);
            editor->m_saveAdd->setEnabled(true);
            editor->m_saving = false;
        }
    } end{this};
    if (!saveVisitList())
        return false;
    // saveVisitList has set m_activeAppoint to the visit just saved, so the next entry opens at
    // that same visit. It has to be opened before saved is emitted, because the card then leaves
    // the editor in view.
    if (addAnother)
        visitAddTooth(m_activeAppoint.appId());
    emit saved(addAnother);
    return true;
}

// Checks the form, builds the entries and sends them. The checks touch nothing but forbidden
// characters the user agrees to remove, and a failed send leaves the form filled for another try.
// It returns true only after the server's own list has shown the entries.
bool ToothVisitEditor::saveVisitList()
{
    Socket *link = Socket::instance();
    Data::Request log(Data::LogMessageType, QString());
    log.setParameter(QStringLiteral("msg"), QStringLiteral("Start save ToothDialog visitList"));
    if (link)
        link->write(QVariant::fromValue(log));

    // 1. Characters the national record refuses.
    QString textA = m_comment->toPlainText().trimmed();
    QString textB = m_commentC->toPlainText().trimmed();
    // So covers symbols such as emoji and Cn code points without an assigned character. Letters
    // with accents, digits and ordinary punctuation are not affected.
    const QRegularExpression forbidden(QStringLiteral("[\\p{So}\\p{Cn}]"), QRegularExpression::UseUnicodePropertiesOption);
    if (textA.contains(forbidden) || textB.contains(forbidden)) {
        QMessageBox box(QMessageBox::Warning, tr("Visiidi salvestamine"),
                        tr("Märkuste/Kommentaaride väli sisaldab keelatud tähemärke.\nEemaldage keelatud tähemärgid"),
                        QMessageBox::NoButton, this);
        QPushButton *remove = box.addButton(tr("Eemalda keelatud tähemärgid"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(tr("Tühista"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        bool removeThem;
        if (removalQuestion()) {
            removeThem = removalQuestion()(&box);
        } else {
            box.exec();
            removeThem = box.clickedButton() == remove;
        }
        if (!removeThem)
            return false;
        // The removal works on plain text, so the clinic's note goes back into its field without
        // formatting.
        textA.remove(forbidden);
        textB.remove(forbidden);
        m_comment->setPlainText(textA);
        m_commentC->setPlainText(textB);
    }
    // 2. Something to save.
    QHash<quint8, Data::BillRowList> codes = m_picker->codes();
    const QHash<quint8, QList<Data::ToothMaterial>> materials = m_picker->materials();
    // Read again because the removal may have changed the fields: a comment made of emoji alone is
    // empty now and must count as nothing to save.
    textA = m_comment->toPlainText().trimmed();
    textB = m_commentC->toPlainText().trimmed();
    if (codes.isEmpty() && materials.isEmpty() && textA.isEmpty() && textB.isEmpty()) {
        warn(tr("Tühi visiit.\nValige töö ja materjal või sisestage kommentaar."));
        return false;
    }
    // 3. A second entry without diagnosis and tooth.
    const Data::ToothVisit firstEdited = m_visitList.isEmpty() ? Data::ToothVisit() : m_visitList.first();
    const QString diagnosis = fieldText(m_menu, "visitDiagnoseEdit");
    const QMap<quint8, quint8> chosenBefore = chosenTeeth();
    // Asks the buttons themselves, as chosenTeeth leaves out a pressed button whose position the
    // chart lacks.
    bool anyButton = false;
    for (QToolButton *button : toothButtons(m_menu))
        anyButton = anyButton || button->isChecked();
    bool conflict = false;
    const QList<ToothVisitWidget *> blocks = m_card.blocks ? m_card.blocks() : QList<ToothVisitWidget *>();
    for (ToothVisitWidget *block : blocks) {
        const Data::ToothVisit other = block->entries().isEmpty() ? Data::ToothVisit() : block->entries().first();
        // CUSTOM is the code written further down for an entry without a diagnosis. Another entry
        // of the same visit with that code and no tooth could not be told from this one, so a
        // second such entry is refused.
        conflict = conflict
                   || (other.appoint().appId() == firstEdited.appoint().appId() && other.id() != firstEdited.id()
                       && other.firstObject() == 0 && other.rhkCode() == "CUSTOM");
    }
    const bool specialtyMode = ChartSession::specialties();
    if (diagnosis.isEmpty() && !anyButton && conflict && !specialtyMode) {
        warn(tr("Diagnoos ja hammas valimata"));
        return false;
    }
    // 4. The assistant the clinic wants named.
    if (Socket::value("Bills/visitAssistant", Data::FirmLevel, false).toBool() && m_assistants->model()
        && m_assistants->model()->rowCount() > 0) {
        // The first column of the current row holds the person's id; a row with id 0 stands for
        // nobody and does not satisfy the clinic's rule.
        const QModelIndex current = m_assistants->currentIndex();
        if (!current.isValid() || current.siblingAtColumn(0).data(Qt::EditRole).toUInt() == 0) {
            warn(tr("Assistent/tehnik on valimata"));
            return false;
        }
    }
    // 5. What a specialist's entry must carry.
    if (specialtyMode) {
        if (diagnosis.isEmpty()) {
            warn(tr("Põhidiagnoosi RHK-10 kood puudub"));
            return false;
        }
        if (fieldText(m_menu, "visitDiagnoseEditAddl").isEmpty()) {
            warn(tr("Põhidiagnoosi statistiline määrang puudub"));
            return false;
        }
        if (m_anamnesis->toPlainText().trimmed().isEmpty()) {
            warn(tr("Anamnees puudub"));
            return false;
        }
    }
    // 6. One assistant and one technician at most.
    quint16 assistant = 0;
    quint16 technician = 0;
    if (!selectedAssistants(&assistant, &technician)) {
        warn(tr("Korraga võib olla valitud ainult ÜKS assistent ja/või ÜKS tehnik"));
        return false;
    }
    // 7. Visit type and profile.
    quint8 type = quint8(currentType());
    const qint8 age = signedAge(m_appoint);
    // Type 3 is not stored for patients up to and including 19. The type list leaves it out below
    // 19, so at 19 it can still be chosen and is saved as 4.
    if (type == 3 && age >= 0 && age <= 19)
        type = 4;
    const QByteArray profile = currentProfile();
    if (type == 0 || profile.isEmpty()) {
        warn(tr("Palun kontrollige visiidi profiili või ravitüüpi!"));
        return false;
    }

    // The save. Nothing of the form is cleared before the server's list shows the entries.
    QMap<quint8, quint8> chosen = chosenBefore;
    // True when the entry stays on its tooth and can be updated in place. One entry at position 5
    // with 5 chosen is kept; with 5 and 7 chosen it is sent as deleted beside two new entries. An
    // entry without a tooth also goes out as deleted together with a new one of the same id, the
    // case reloadHolds allows for.
    const bool keep = (chosen.isEmpty() && m_visitList.isEmpty())
                      || (chosen.size() == 1 && m_visitList.size() == 1
                          && m_visitList.first().firstObject() == chosen.firstKey());
    Data::ToothVisitList list;
    if (!keep) {
        for (Data::ToothVisit entry : qAsConst(m_visitList)) {
            entry.setDeleted(true);
            list << entry;
        }
    }
    Data::Appoint active = m_activeAppoint;
    Data::Appoint pushedAppoint;
    // Takes the server's present copy of the appointment, so that sending it back does not
    // overwrite changes made elsewhere since the card was opened. If no copy arrives,
    // pushedAppoint keeps id 0 and the entries are saved without an appointment update.
    if (active.appId() != 0 && link) {
        Data::Request request(Data::ClientAppointListType, QString());
        request.setParameter(QStringLiteral("appointId"), uint(active.appId()));
        const Data::Response answer = link->call(this, request, g_appointMs);
        const Data::AppointList appoints = answer.data().value<Data::AppointList>();
        if (!appoints.isEmpty() && appoints.first().appId() != 0) {
            active = appoints.first();
            active.setAppPat(m_appoint.appPat());
            active.setAppType(type);
            active.setAppProfile(profile);
            pushedAppoint = active;
            pushedAppoint.setAction(3);
            pushedAppoint.setChangedBy(quint16(Socket::user().id()));
        }
    }
    // No chosen tooth becomes the single pair 0 and 0, which makes the loop below build one entry
    // for the visit as a whole. This has to follow the test for keep, which needs the real choice.
    if (chosen.isEmpty())
        chosen.insert(0, 0);
    const Data::User me = Socket::user();
    // An entry keeps its first creator when somebody else changes it. A new one belongs to the
    // doctor the user stands in for, or for reception to the appointment's doctor, or else to the
    // user.
    Data::User creator;
    if (firstEdited.createdBy() != 0)
        creator = Model::doctor(firstEdited.createdBy(), false);
    else if (me.aliasDoctor() != 0)
        creator = Model::doctor(quint16(me.aliasDoctor()), false);
    else if ((me.level() & Data::User::ReceptionLevel) && active.appDoc() != 0)
        creator = Model::doctor(active.appDoc(), false);
    else
        creator = me;
    if (creator.id() == 0)
        creator = me;
    Data::Appoint entryAppoint = firstEdited.appoint().appId() != 0 ? firstEdited.appoint() : active;
    entryAppoint.setAppType(type);
    entryAppoint.setAppProfile(profile);
    QHash<quint8, Data::ToothMaterialList> entryMaterials;
    for (auto it = materials.cbegin(); it != materials.cend(); ++it) {
        Data::ToothMaterialList rows;
        for (const Data::ToothMaterial &material : it.value())
            rows << material;
        entryMaterials.insert(it.key(), rows);
    }
    auto mapText = [](Data::ToothVisit &entry, const QString &key, const QString &value) {
        entry.updateMapValue(key, value);
    };
    for (auto pair = chosen.cbegin(); pair != chosen.cend(); ++pair) {
        Data::ToothVisit entry;
        // With one tooth chosen, the new record takes over the id of the open entry that has the
        // same position and tooth, and so replaces it. With several teeth the entries go out
        // without ids and the server numbers them.
        if (chosen.size() == 1) {
            for (const Data::ToothVisit &edited : qAsConst(m_visitList)) {
                if (edited.firstObject() == pair.key() && edited.firstTooth() == pair.value()) {
                    entry.setId(edited.id());
                    break;
                }
            }
        }
        entry.setAppoint(entryAppoint);
        entry.setTreatmentAppoint(firstEdited.treatmentAppoint());
        entry.prependTooth(pair.value());
        entry.prependObject(pair.key());
        entry.setRhkCode(diagnosis.isEmpty() ? QByteArray("CUSTOM") : diagnosis.toLatin1());
        entry.setRhkDescription(fieldDescription(m_menu, "visitDiagnoseEdit"));
        // Must come before the single values below, which it would otherwise overwrite. It carries
        // along values the form does not show, such as a referral's refId.
        entry.setMap(firstEdited.map());
        mapText(entry, QStringLiteral("diagA1"), fieldText(m_menu, "visitDiagnoseEditAddl"));
        for (int n = 2; n <= 4; ++n) {
            const QByteArray edit = "visitDiagnoseEdit" + QByteArray::number(n);
            const QByteArray addl = "visitDiagnoseEditAddl" + QByteArray::number(n);
            mapText(entry, QStringLiteral("diag%1").arg(n), fieldText(m_menu, edit.constData()));
            mapText(entry, QStringLiteral("desc%1").arg(n), fieldDescription(m_menu, edit.constData()));
            mapText(entry, QStringLiteral("diagA%1").arg(n), fieldText(m_menu, addl.constData()));
        }
        for (int n = 1; n <= 4; ++n) {
            const QByteArray diff = "visitDiagnoseEditDiff" + QByteArray::number(n);
            const QString text = fieldText(m_menu, diff.constData());
            // A "0" in these fields means nothing chosen and is stored as an empty text.
            mapText(entry, QStringLiteral("diagDiff%1").arg(n), text == QLatin1String("0") ? QString() : text);
        }
        mapText(entry, QStringLiteral("speciality"),
                m_commentCRights->isChecked() ? QString::fromLatin1(me.speciality()) : QString());
        entry.setMapValue(QStringLiteral("cBy"), QString::number(me.id()));
        entry.setMapValue(QStringLiteral("edocType"),
                          !specialtyMode && creator.hasSpecialityGroupB(true) ? QStringLiteral("0") : QStringLiteral("2"));
        entry.setComment(textA);
        // The HTML of an empty text edit is not empty, so the plain text decides whether there is
        // a note at all.
        entry.setCommentC(textB.isEmpty() ? QString() : m_commentC->toHtml());
        const QString anamnesis = m_anamnesis->toPlainText().trimmed().isEmpty() ? QString() : m_anamnesis->toPlainText();
        const QString objective = m_objective->toPlainText().trimmed().isEmpty() ? QString() : m_objective->toPlainText();
        entry.setBlob(Data::Blob("visitAnamnesisText", "plain", anamnesis));
        entry.setBlob(Data::Blob("visitObjectiveText", "plain", objective));
        entry.setWell(m_well->isChecked());
        entry.setCreatedBy(quint16(creator.id()));
        entry.setAssistants(assistant, technician);
        entry.setAdditional(menuComments(m_menu));
        entry.setHKCodes(codes);
        entry.setMaterials(entryMaterials);
        list << entry;
    }
    // Remembers the choice on this computer for users without an assistant of their own; addVisit
    // preselects it next time. Saving without an assistant forgets it.
    if (me.assistant() == 0) {
        Settings settings;
        if (assistant != 0)
            settings.setValue(QStringLiteral("Tooth/assistant"), uint(assistant));
        else
            settings.remove(QStringLiteral("Tooth/assistant"));
    }

    // Sent, then read back: only a list that holds the entries counts as saved.
    const QString offline = LinkTexts::linkDown();
    if (!link) {
        warn(offline);
        return false;
    }
    // The appointment goes first, so the server has the visit's type and profile before its
    // entries arrive. If this write fails, the entries are not sent.
    if (pushedAppoint.appId() != 0) {
        Data::Response push(Data::AppointType, QString());
        push.setData(QVariant::fromValue(pushedAppoint));
        if (!link->write(QVariant::fromValue(push))) {
            warn(offline);
            return false;
        }
    }
    Data::Response push(Data::ToothVisitType, QString());
    push.setData(QVariant::fromValue(list));
    if (!link->write(QVariant::fromValue(push))) {
        warn(offline);
        return false;
    }
    Data::Request reload(Data::ToothVisitType, QString());
    reload.setParameter(QStringLiteral("id"), uint(m_appoint.patientId()));
    const Data::Response answer = link->wait(reload, g_reloadMs);
    // A late answer, an error status and a list without the entries all end the same way: the
    // form, the chosen teeth and the marks stay as they are.
    if (answer.status() != Data::StatusSuccess || !reloadHolds(list, answer.data().value<Data::ToothVisitList>())) {
        warn(tr("Salvestamine ebaõnnestus, sisestatud andmed on alles."));
        return false;
    }
    for (QToolButton *button : toothButtons(m_menu))
        button->setChecked(false);
    // Later steps and the next entry use the server's copy of the appointment if there was one.
    // Without a visit id the card's own appointment takes its place.
    m_activeAppoint = pushedAppoint.appId() != 0 ? active : m_activeAppoint;
    if (m_activeAppoint.appId() == 0)
        m_activeAppoint = m_appoint;
    // The chart marks of the entry are stored before the card reads its chart again.
    // They are the visit's record (type 2), whatever kind of record the tooth was last read from:
    // the server keeps no record without a kind.
    const ToothDataList marked = takeMarkedTeeth();
    for (Data::Tooth *tooth : marked)
        tooth->setTypeId(2);
    const Data::ToothList chartRows = ToothChartState::store(marked, m_activeAppoint);
    // The entries under edit are the visit's entries as the server now has them.
    m_visitList.clear();
    // Keeps every entry of the visit, not just those sent, because the card passes this list on to
    // billing.
    for (const Data::ToothVisit &entry : answer.data().value<Data::ToothVisitList>()) {
        if (entry.appoint().appId() == m_activeAppoint.appId())
            m_visitList << entry;
    }
    // If the list has no entry under this visit's id, the entries just sent are kept, so that the
    // billing step does not find an empty list.
    if (m_visitList.isEmpty())
        m_visitList = list;
    if (m_card.reloaded)
        m_card.reloaded(answer);
    log.setParameter(QStringLiteral("msg"), QStringLiteral("Saved ToothDialog visitList"));
    link->write(QVariant::fromValue(log));
    // The chart rows go out after the entries are confirmed, and their write is not checked: a
    // failure here does not turn a stored entry into a failed save.
    if (!chartRows.isEmpty()) {
        Data::Request chart(Data::ToothListType, Data::AddAction, QVariant(), QString());
        chart.setParameters({{QStringLiteral("list"), QVariant::fromValue(chartRows)}});
        link->write(chart.toVariant());
    }
    return true;
}
