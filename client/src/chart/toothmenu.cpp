/*
 * Fills and saves the side menu of the tooth chart: diagnoses and comments, the caries and
 * periodontal indices, the orthodontic measurements and the teeth of a visit. The view, tab and
 * active tooth together choose the stacked page through choosePage. Data::Tooth records are shared
 * with the chart through m_teeth, where key 0 holds what belongs to the whole mouth; edits are
 * written into a record first and then announced by a signal. The single-tooth page is the
 * exception: its widgets hold the edits for m_pageTooth until commitToothPage runs. init must
 * supply the teeth before pages and indices can show anything.
 */
#include "client/src/chart/toothmenu.h"

#include "client/src/cache/model.h"
#include "client/src/chart/endomodel.h"
#include "client/src/chart/endoscene.h"
#include "client/src/chart/toothscene.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/link/socket.h"
#include "data/records/user.h"

#include "ui_toothmenu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalMapper>
#include <QSqlQuery>

namespace {

const char *const kCheckedPink = "QToolButton::checked {background-color: #ffd3d3; border: 1px solid black;}";
const char *const kCheckedWhite = "QToolButton::checked {background-color: white; border: 1px solid black;}";

// The number after the twelfth character of a tooth button's name ("toothButton_17" -> 17).
int buttonPosition(const QObject *button)
{
    return button->objectName().mid(12).toInt();
}

// Indices are recomputed on every chart change; an unchanged text is left alone.
void setChanged(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

void showDiagnosis(PlainDiagnoseEdit *field, PlainDiagnoseDescEdit *desc, const QString &code, const QString &description,
                   int rhkId)
{
    // "CUSTOM" stands for a diagnosis entered without a code.
    field->setText(code == QLatin1String("CUSTOM") ? QString() : code);
    field->setDescription(description);
    field->setRhkId(rhkId);
    desc->setDescText(description);
}

// A diagnosis entered without a code is stored as "CUSTOM" and shown as an empty field.
bool sameDiagnosisCode(const QString &field, const QString &stored)
{
    return field == (stored == QLatin1String("CUSTOM") ? QString() : stored);
}

} // namespace

// Builds tooth number -> (description -> side texts) for the legend. An action found on several
// sides becomes one line with the sides joined, such as "A, B"; an action without a side text gets
// its group name in front. Entries with the same tooth number are merged.
QVariantMap toothLegendMap(const QMap<quint8, Data::Tooth *> &teeth)
{
    QVariantMap result;
    SharedToothData *catalogue = SharedToothData::instance();
    if (!catalogue)
        return result;
    // Group 3 with action 3 overrides the rest of a tooth: as soon as this line turns up, the
    // other lines are dropped and later ones cannot stay.
    const QString crownLine =
        QStringLiteral("%1: %2").arg(catalogue->groupName(3), catalogue->action(3, 3).desc());
    for (auto tooth = teeth.cbegin(); tooth != teeth.cend(); ++tooth) {
        if (!tooth.value())
            continue;
        const QString toothNo = QString::number(tooth.value()->toothId());
        QVariantMap inner = result.value(toothNo).toMap();
        bool any = result.contains(toothNo);
        const QMap<quint16, quint8> sides = tooth.value()->sideActions();
        for (auto entry = sides.cbegin(); entry != sides.cend(); ++entry) {
            // The map key packs the group in the high byte and the side in the low byte: 0x0605 is
            // group 6, side 5.
            const quint8 group = quint8(entry.key() >> 8);
            const quint8 side = quint8(entry.key() & 0xff);
            const quint8 action = entry.value();
            // Only groups 3 to 19 and group 60 belong in the legend.
            if ((group <= 2 || group >= 20) && group != 60)
                continue;
            if (group == 3 && (action == 0 || action == 4))
                continue;
            if ((group == 6 || group == 7 || group == 13 || group == 14 || group == 15 || group == 19 || group == 60)
                && action == 0)
                continue;
            QString line = catalogue->action(group, action).desc();
            const QString sideText = Data::toothSideText(side);
            if (sideText == QLatin1String("0") || sideText.isEmpty())
                line = QStringLiteral("%1: %2").arg(catalogue->groupName(group), line);
            if (line.isEmpty())
                continue;
            // After each new line the map is checked for crownLine and, if it is there, cut back
            // to that single entry with the text "0". The other branch skips appending when
            // crownLine already stands alone, so its "0" does not grow into "0, 0".
            if (!inner.contains(line)) {
                inner.insert(line, sideText);
                if (inner.contains(crownLine)) {
                    inner.clear();
                    inner.insert(crownLine, QStringLiteral("0"));
                }
            } else if (!(inner.size() == 1 && inner.contains(crownLine) && line == crownLine)) {
                inner.insert(line, inner.value(line).toString() + QStringLiteral(", ") + sideText);
            }
            any = true;
        }
        if (any && !inner.isEmpty())
            result.insert(toothNo, inner);
    }
    return result;
}

ToothMenu::ToothMenu(QWidget *parent) : QWidget(parent), ui(new Ui::ToothMenu)
{
    ui->setupUi(this);

    bool ok = false;
    // The stored tab is restored before currentChanged is connected to saveTab further down, so
    // opening the menu does not write the setting back. A value that is not a number gives the
    // first tab.
    const int tab = Socket::value("ortoTabWidget-currentIndex", Data::UserLevel).toInt(&ok);
    ui->ortoTabWidget->setCurrentIndex(ok ? tab : 0);

    ui->labelLanguageValue->hide();
    ui->pregnancyLabel->hide();
    ui->pregnancyTitleLabel->hide();

    for (int row = 0; row < ui->CPItableWidget->rowCount(); ++row)
        ui->CPItableWidget->setRowHeight(row, 30);
    for (int column = 0; column < ui->CPItableWidget->columnCount(); ++column)
        ui->CPItableWidget->setColumnWidth(column, 30);
    // calcFormulas fills only cells that have an item, so all six must exist from the start.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            ui->CPItableWidget->setItem(row, column, new QTableWidgetItem);

    auto *mapper = new QSignalMapper(this);
    // The pattern also accepts an empty text, so a measurement can be deleted and editingFinished
    // still fires.
    auto *digits = new QRegExpValidator(QRegExp(QStringLiteral("\\d*")), this);
    const QRegularExpression fieldName(QStringLiteral("orto_(w|h)_\\d{1,2}"));
    const auto edits = ui->ortoTabWidthHeight->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        const QString name = edit->objectName();
        if (!fieldName.match(name).hasMatch())
            continue;
        edit->setValidator(digits);
        edit->setAlignment(Qt::AlignRight);
        // Two digits: the fields need no more room, and the page fits the menu's width. A line
        // edit would ask for the room of the font's widest glyph; measured after polishing, so
        // that the boxes' bold style is counted.
        edit->ensurePolished();
        const int twoDigits = edit->fontMetrics().horizontalAdvance(QStringLiteral("00"));
        edit->setMinimumWidth(twoDigits + 6);
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 10);
        // The number in the object name becomes the key: "orto_h_3" gives length field 3, and
        // "orto_w_17" gives the width field of position 17.
        if (name.contains(QLatin1String("orto_h")))
            m_lengthFields.insert(name.right(1).toInt(), edit);
        else
            m_widthFields.insert(name.mid(7).toInt(), edit);
        connect(edit, &QLineEdit::editingFinished, mapper, QOverload<>::of(&QSignalMapper::map));
        // The mapper passes the object name on to saveOrtoModelData, which reads the kind of field
        // and its number from it again.
        mapper->setMapping(edit, name);
    }
    connect(mapper, &QSignalMapper::mappedString, this, &ToothMenu::saveOrtoModelData);
    // The arch boxes' titles are the widest part of the model analysis, and Qt keeps a space's
    // room after a title that the menu's 350 pixels cannot spare.
    for (QGroupBox *box : {ui->modelBoxTop, ui->modelBoxBottom}) {
        box->ensurePolished();
        const int title = box->minimumSizeHint().width() - box->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        box->setMinimumWidth(qMax(title, box->layout()->totalMinimumSize().width()));
    }
    connect(ui->visitToothGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            [this] { setVisitTooth(); });
    // activated fires only on a choice by the user, so setting the index in setVisitTooth does not
    // load the type a second time.
    connect(ui->toothTypeComboBox, QOverload<int>::of(&QComboBox::activated), this, &ToothMenu::loadTypeImage);

    connectCommentSignals(true);
    // What the menu writes into the chart's records stays unsaved until the card stores a status.
    connect(this, &ToothMenu::updateAdditional, this, [this] { m_statusWritten = true; });
    connect(this, QOverload<uchar, uchar, uchar>::of(&ToothMenu::statusDataChanged), this,
            [this] { m_statusWritten = true; });
    // textEdited ignores setText, so loading a chart does not report a change of the model number.
    connect(ui->ortoModelNo, &QLineEdit::textEdited, this, [this] { emit statusDataChanged(); });
    connect(ui->ortoTabWidget, &QTabWidget::currentChanged, this, &ToothMenu::saveTab);

    const QList<QPair<PlainDiagnoseEdit *, PlainDiagnoseDescEdit *>> visitFields = {
        {ui->visitDiagnoseEdit, ui->visitDiagnoseEditDesc},
        {ui->visitDiagnoseEdit2, ui->visitDiagnoseEditDesc2},
        {ui->visitDiagnoseEdit3, ui->visitDiagnoseEditDesc3},
        {ui->visitDiagnoseEdit4, ui->visitDiagnoseEditDesc4}};
    for (const auto &pair : visitFields)
        connect(pair.first, &PlainDiagnoseEdit::descriptionChanged, pair.second, &PlainDiagnoseDescEdit::setDescText);
    // The tooth page's code shows its name as it is picked or left, as the chart-wide ones do.
    connect(ui->mainDiagnoses, &PlainDiagnoseEdit::descriptionChanged, this, &ToothMenu::setStatusSingleDiagDesc);
    // The visit tooth's comment is the tooth's own: what is typed is stored in it at once, so
    // nothing typed is lost when the visit is saved without leaving the field first.
    connect(ui->visitAddComments, &QTextEdit::textChanged, this, [this] {
        // The comparison with the record keeps a mere display of a comment from being saved again.
        // It relies on setVisitTooth changing m_activeTooth before it fills the field.
        if (m_activeTooth && ui->visitAddCommentsBox->isVisibleTo(this)
            && ui->visitAddComments->toPlainText() != m_activeTooth->additionalValue("comment").toString())
            saveToothCommentFromVisit();
    });

    // The implant's number is the tooth's own, kept as it is typed like the comment above.
    connect(ui->visitAddImpNumber, &QLineEdit::textChanged, this, [this](const QString &number) {
        if (!m_activeTooth || !ui->visitAddImpNumberBox->isVisibleTo(this)
            || number == m_activeTooth->additionalValue("impNumber").toString())
            return;
        m_activeTooth->setAdditionalValue("impNumber", number);
        emit updateVisitAdditional(m_activeTooth->objectId(), "impNumber", number);
    });

    // The stack takes the size of the page shown, not of its widest page (the treatment options'
    // bold title would otherwise give every page a horizontal scroll bar).
    const auto sizeToCurrent = [this] {
        // A page with an Ignored policy adds nothing to the stack's size hint, so only the current
        // page counts.
        for (int i = 0; i < ui->stack->count(); ++i) {
            QWidget *page = ui->stack->widget(i);
            const bool shown = page == ui->stack->currentWidget();
            page->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        }
        ui->stack->adjustSize();
    };
    // currentChanged does not fire for the page already shown, so the first sizing is done by
    // hand.
    sizeToCurrent();
    connect(ui->stack, &QStackedWidget::currentChanged, this, [this, sizeToCurrent] {
        sizeToCurrent();
        // A new page starts at its top, not at the scroll position of the page before.
        QScrollBar *bar = ui->menuScrollArea->verticalScrollBar();
        bar->setValue(bar->minimum());
    });
}

ToothMenu::~ToothMenu()
{
    // Closing the menu takes the focus out of a diagnosis field, whose last check would reach
    // this menu's slots after its own part is gone.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // This frees only the struct of pointers; the widgets are children of this menu and go with
    // the QWidget part.
    delete ui;
}

// Switches the change signal of the four comment fields, so that filling them from a record does
// not look like typing. UniqueConnection keeps a second switching on from doubling the signal.
void ToothMenu::connectCommentSignals(bool on)
{
    const QList<QTextEdit *> fields = {ui->statusComments, ui->statusMultiComments, ui->paroComments, ui->ortoComments};
    for (QTextEdit *field : fields) {
        if (on)
            connect(field, &QTextEdit::textChanged, this, QOverload<>::of(&ToothMenu::statusDataChanged),
                    Qt::UniqueConnection);
        else
            disconnect(field, &QTextEdit::textChanged, this, QOverload<>::of(&ToothMenu::statusDataChanged));
    }
}

// Takes over the chart's records and builds the visit scenes on them. The map is copied but its
// pointers are shared, so the records have to outlive their use here.
void ToothMenu::init(const QMap<quint8, Data::Tooth *> &teeth, QObject *renderer)
{
    if (teeth != m_teeth)
        m_teeth = teeth;
    // The page's widgets may still belong to a tooth of the earlier chart; forgetting it keeps
    // commitToothPage from writing to that record.
    m_pageTooth = nullptr;

    m_visitSideScene = new VisitScene(false, m_teeth, renderer, ui->visitAddSideView);
    m_visitGroupScene = new VisitScene(true, m_teeth, renderer, ui->visitAddGroupView);
    ui->visitAddSideView->setScene(m_visitSideScene);
    ui->visitAddGroupView->setScene(m_visitGroupScene);
    for (VisitScene *scene : {m_visitSideScene, m_visitGroupScene}) {
        connect(scene, &AbstractToothScene::changesRecorded, this, &ToothMenu::visitChangesRecorded);
        connect(scene, &AbstractToothScene::changesRecorded, this, [this](const ToothChanges &changes) {
            // One action can change several teeth, and followVisitTooth picks out the one shown on
            // the visit page.
            for (const ToothChange &change : changes)
                followVisitTooth(change.objectId);
        });
    }
    // A repaint of the side scene also refreshes the group scene. The link goes one way, so the
    // two cannot keep triggering each other.
    connect(m_visitSideScene, &QGraphicsScene::changed, m_visitGroupScene, [this] { m_visitGroupScene->update(); });

    m_endoScene = new EndoScene(ui->visitAddTypeView);
    ui->visitAddTypeView->setScene(m_endoScene);
    ui->visitAddTypeView->scale(0.38, 0.38);
    ui->visitAddTypeView->installEventFilter(this);

    m_severityEnabled = QDate(2020, 1, 1) <= Socket::dateTime().date();

    const Data::StringMap codes = Model::rtaCodes(QStringLiteral("diagvalue"), false, QString());
    // The severity boxes need both a date from 1 January 2020 on and a user for whom
    // hasSpecialityGroupA holds; otherwise they are hidden and stay unfilled.
    const bool severity = Socket::user().hasSpecialityGroupA() && m_severityEnabled;
    const auto combos = ui->visitAddDiagBox->findChildren<QComboBox *>();
    for (QComboBox *combo : combos) {
        if (!combo->objectName().contains(QLatin1String("visitDiagnoseEditDiff")))
            continue;
        if (!severity) {
            combo->hide();
            continue;
        }
        // Emptying the box first keeps a second init from listing the codes twice. The code itself
        // is the item text, which setVisitData later searches for.
        combo->clear();
        QStringList tip = {tr("Raskusaste")};
        for (auto code = codes.cbegin(); code != codes.cend(); ++code) {
            combo->addItem(code.key(), code.key());
            tip << QStringLiteral("%1 - %2").arg(code.key(), code.value());
        }
        combo->setToolTip(tip.join(QLatin1Char('\n')));
    }
}

bool ToothMenu::eventFilter(QObject *watched, QEvent *event)
{
    // A press on the type view asks for the endo widget and goes no further; other events take the
    // normal path.
    if (watched == ui->visitAddTypeView && event->type() == QEvent::MouseButtonPress) {
        emit updateEndoWidget();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ToothMenu::keyPressEvent(QKeyEvent *event)
{
    if (!takeUnhandledReturn(event))
        QWidget::keyPressEvent(event);
}

// ---- page choice

void ToothMenu::showPage(QWidget *page)
{
    ui->stack->setCurrentWidget(page);
}

// Picks the page from view, tab and active tooth. inView2 matters only in view 2: Visit shows the
// visit page even without a tooth, the two WithTooth values need one, and whatever is left ends on
// the multi-tooth page. Pages that show indices have them recalculated as they appear.
void ToothMenu::choosePage(View2Page inView2)
{
    switch (m_activeView) {
    case 0:
        if (m_activeTab == 1 || m_activeTab == 2) {
            showPage(ui->paroPage);
            calcFormulas(0);
        } else if (m_activeTab == 3) {
            showPage(ui->ortoPage);
        } else if (m_activeTooth) {
            showToothPage();
        } else {
            showPage(ui->multiToothPage);
            calcFormulas(0);
        }
        break;
    case 1:
        showPage(ui->treatmentPage);
        break;
    case 2:
        if (inView2 == View2Page::Visit || (inView2 == View2Page::VisitWithTooth && m_activeTooth)) {
            showPage(ui->visitAddPage);
        } else if (inView2 == View2Page::ToothWithTooth && m_activeTooth) {
            showToothPage();
        } else {
            showPage(ui->multiToothPage);
            calcFormulas(0);
        }
        break;
    default:
        break;
    }
}

// The tooth is dropped before the choice, so view 0 with a tab other than 1 to 3 opens on the
// multi-tooth page until a tooth becomes active.
void ToothMenu::setActiveView(int index, bool showSinglePage)
{
    m_activeView = index;
    m_activeTooth = nullptr;
    choosePage(showSinglePage ? View2Page::Visit : View2Page::Overview);
}

void ToothMenu::setActiveTooth(Data::Tooth *data)
{
    // The visit page chooses its tooth by its own buttons. A tooth made active on the chart must
    // not replace it, or the comment being typed would go to the wrong record.
    if (ui->stack->currentWidget() == ui->visitAddPage)
        return;
    m_previousTooth = m_activeTooth;
    m_activeTooth = data;
    choosePage(View2Page::Visit);
}

void ToothMenu::setActiveStatusTooth(Data::Tooth *data)
{
    if (ui->stack->currentWidget() == ui->visitAddPage)
        return;
    m_previousTooth = m_activeTooth;
    m_activeTooth = data;
    showStatusPage();
}

// Shows the single-tooth page in view 2 too, where setActiveTooth would lead to the visit page.
void ToothMenu::showStatusPage()
{
    choosePage(View2Page::ToothWithTooth);
}

void ToothMenu::setActiveTab(int index)
{
    m_activeTab = index;
    choosePage(View2Page::VisitWithTooth);
}

// ---- chart-wide fields

void ToothMenu::loadStatusData(Data::Tooth *mouth)
{
    // Filling the fields would otherwise report each text as a change. The mouth record is used
    // without a check, so the caller has to pass a valid one.
    connectCommentSignals(false);
    // This comment belongs to the active tooth; the fields below belong to the mouth record.
    ui->statusComments->setPlainText(m_activeTooth ? m_activeTooth->additionalValue("comment").toString() : QString());
    ui->statusMultiComments->setPlainText(mouth->additionalValue("sMultiCom").toString());
    ui->paroComments->setPlainText(mouth->additionalValue("pComments").toString());
    ui->ortoModelNo->setText(mouth->additionalValue("oModelNo").toString());
    ui->ortoComments->setPlainText(mouth->additionalValue("oComments").toString());

    showDiagnosis(ui->paroMainDiagnoses, ui->paroMainDiagnosesDesc, mouth->additionalValue("pMainDiag").toString(),
                  mouth->additionalValue("pMainDesc").toString(), mouth->additionalValue("diagP").toInt());
    showDiagnosis(ui->sMainDiag, ui->sMainDiagDesc, mouth->additionalValue("sMainDiag").toString(),
                  mouth->additionalValue("sMainDesc").toString(), mouth->additionalValue("diagS").toInt());
    showDiagnosis(ui->oMainDiag, ui->oMainDiagDesc, mouth->additionalValue("oMainDiag").toString(),
                  mouth->additionalValue("oMainDesc").toString(), mouth->additionalValue("diagO").toInt());

    loadOrtoModel();
    connectCommentSignals(true);
    // The records were read again: the tooth page shows them, not what its fields held before.
    m_pageTooth = nullptr;
    // With m_pageTooth cleared, the commit inside showToothPage does nothing, so old widget texts
    // cannot overwrite the records just read.
    if (m_activeTooth && ui->stack->currentWidget() == ui->singleToothPage)
        showToothPage();
    // Cleared last, so that signals raised during the loading do not count as unsaved work.
    m_statusWritten = false;
}

// Compares in three steps: changes already written to records but not yet stored, the open edits
// of the tooth page, and then the chart-wide fields against the mouth record. Without a mouth
// record the last step has nothing to compare.
bool ToothMenu::hasUnsavedStatusData() const
{
    if (m_statusWritten || toothPageDiffers())
        return true;
    const Data::Tooth *mouth = m_teeth.value(0);
    if (!mouth)
        return false;
    const QList<QPair<QString, QByteArray>> fields = {
        {ui->statusMultiComments->toPlainText(), QByteArrayLiteral("sMultiCom")},
        {ui->paroComments->toPlainText(), QByteArrayLiteral("pComments")},
        {ui->ortoModelNo->text(), QByteArrayLiteral("oModelNo")},
        {ui->ortoComments->toPlainText(), QByteArrayLiteral("oComments")}};
    for (const auto &field : fields)
        if (field.first != mouth->additionalValue(field.second).toString())
            return true;
    const QList<QPair<PlainDiagnoseEdit *, QByteArray>> diagnoses = {
        {ui->sMainDiag, QByteArrayLiteral("sMainDiag")},
        {ui->paroMainDiagnoses, QByteArrayLiteral("pMainDiag")},
        {ui->oMainDiag, QByteArrayLiteral("oMainDiag")}};
    for (const auto &diagnosis : diagnoses)
        if (!sameDiagnosisCode(diagnosis.first->text(), mouth->additionalValue(diagnosis.second).toString()))
            return true;
    return false;
}

// Compares with the tooth the widgets were filled from, which may no longer be the active one.
bool ToothMenu::toothPageDiffers() const
{
    if (!m_pageTooth)
        return false;
    return !sameDiagnosisCode(ui->mainDiagnoses->text(), m_pageTooth->additionalValue("diag").toString())
        || ui->statusComments->toPlainText() != m_pageTooth->additionalValue("comment").toString();
}

// Writes the tooth page's widgets back to m_pageTooth, the tooth they were filled for. When the
// user moves to another tooth, m_activeTooth already points to the new one, and using it here
// would copy the old texts there. Each value that differs is stored and signalled on its own;
// unchanged ones cause no signal.
void ToothMenu::commitToothPage()
{
    Data::Tooth *tooth = m_pageTooth;
    if (!tooth)
        return;
    const uchar object = tooth->objectId();
    const QString code = ui->mainDiagnoses->text();
    if (!sameDiagnosisCode(code, tooth->additionalValue("diag").toString())) {
        tooth->setAdditionalValue("diag", code);
        emit updateAdditional(object, "diag", code);
    }
    const QString description = ui->mainDiagnoses->description();
    if (description != tooth->additionalValue("diagDesc").toString()) {
        tooth->setAdditionalValue("diagDesc", description);
        emit updateAdditional(object, "diagDesc", description);
    }
    if (tooth->additionalValue("diagS").toInt() != ui->mainDiagnoses->rhkId()) {
        // The id is kept as decimal digits, in the form the readers turn back with toInt.
        const QString id = QString::number(ui->mainDiagnoses->rhkId());
        tooth->setAdditionalValue("diagS", id.toLatin1());
        emit updateAdditional(object, "diagS", id);
    }
    const QString comment = ui->statusComments->toPlainText();
    if (comment != tooth->additionalValue("comment").toString()) {
        tooth->setAdditionalValue("comment", comment);
        emit updateAdditional(object, "comment", comment);
    }
}

// Brings the pending edits of all pages into the records: first the tooth page, then the four
// chart-wide texts, and last the three main diagnoses. Object 0 in the signals means the whole
// mouth.
void ToothMenu::saveStatusData(Data::Tooth *mouth)
{
    // The single-tooth page keeps its edits in the widgets until another tooth is shown; a save
    // right after typing, or after going on to another page, must not lose them.
    commitToothPage();
    const QList<QPair<QString, QByteArray>> fields = {
        {ui->statusMultiComments->toPlainText(), QByteArrayLiteral("sMultiCom")},
        {ui->paroComments->toPlainText(), QByteArrayLiteral("pComments")},
        {ui->ortoModelNo->text(), QByteArrayLiteral("oModelNo")},
        {ui->ortoComments->toPlainText(), QByteArrayLiteral("oComments")}};
    for (const auto &field : fields) {
        if (field.first != mouth->additionalValue(field.second).toString()) {
            mouth->setAdditionalValue(field.second, field.first);
            emit updateAdditional(0, field.second, field.first);
        }
    }
    setStatusMultiDiagDesc();
    setOrtoDiagDesc();
    setParoDiagDesc();
}

// Stores code, description and list id of one chart-wide diagnosis under three separate keys of
// the mouth record. Each is compared by itself, so a changed description alone sends one signal.
void ToothMenu::storeMainDiag(PlainDiagnoseEdit *field, const QByteArray &textKey, const QByteArray &descKey,
                              const QByteArray &idKey)
{
    Data::Tooth *mouth = m_teeth.value(0);
    if (!mouth)
        return;
    if (field->text() != mouth->additionalValue(textKey).toString()) {
        mouth->setAdditionalValue(textKey, field->text());
        emit updateAdditional(0, textKey, field->text());
    }
    if (field->description() != mouth->additionalValue(descKey).toString()) {
        mouth->setAdditionalValue(descKey, field->description());
        emit updateAdditional(0, descKey, field->description());
    }
    if (field->rhkId() != mouth->additionalValue(idKey).toInt()) {
        const QByteArray digits = QByteArray::number(field->rhkId());
        mouth->setAdditionalValue(idKey, digits);
        emit updateAdditional(0, idKey, QString::fromLatin1(digits));
    }
}

void ToothMenu::setStatusMultiDiagDesc()
{
    storeMainDiag(ui->sMainDiag, "sMainDiag", "sMainDesc", "diagS");
}

void ToothMenu::setParoDiagDesc()
{
    storeMainDiag(ui->paroMainDiagnoses, "pMainDiag", "pMainDesc", "diagP");
}

void ToothMenu::setOrtoDiagDesc()
{
    storeMainDiag(ui->oMainDiag, "oMainDiag", "oMainDesc", "diagO");
}

// Puts a diagnosis from the RhkList table into the tooth page's field, or empties the field for id
// 0. Only widgets change here; the record follows when commitToothPage runs. An id that is not
// found leaves the field as it was.
void ToothMenu::setMainDiag(int rhkId)
{
    if (rhkId == 0) {
        ui->mainDiagnoses->clear();
        ui->mainDiagnoses->setDescription(QString());
        ui->mainDiagnoses->setRhkId(0);
        ui->mainDiagnoses->setToolTip(QString());
        ui->mainDiagnosesDesc->setDescText(QString());
        return;
    }
    if (!m_activeTooth)
        return;
    QSqlQuery query;
    // The third column is the name in the user's language, Estonian or Latin, so the code below
    // reads column 2 in both cases.
    query.prepare(DiagnosesSession::estonian()
                      ? QStringLiteral("SELECT rhkID, rhkItem, rhkEst FROM RhkList WHERE rhkID = ? LIMIT 1")
                      : QStringLiteral("SELECT rhkID, rhkItem, rhkLat FROM RhkList WHERE rhkID = ? LIMIT 1"));
    query.addBindValue(rhkId);
    if (!query.exec() || !query.next())
        return;
    const QString description = query.value(2).toString();
    ui->mainDiagnoses->setText(query.value(1).toString());
    ui->mainDiagnoses->setDescription(description);
    ui->mainDiagnoses->setRhkId(query.value(0).toInt());
    ui->mainDiagnoses->setToolTip(description);
    ui->mainDiagnosesDesc->setDescText(description);
}

// The listed widgets are disabled as a whole, while the orthodontic fields turn read-only, which
// keeps their text selectable.
void ToothMenu::setMenuReadOnly(bool readOnly)
{
    const QList<QWidget *> enabled = {ui->mainDiagnoses, ui->sMainDiag,     ui->statusComments,
                                      ui->paroMainDiagnoses, ui->paroComments, ui->statusMultiComments,
                                      ui->modelBoxTop,       ui->modelBoxBottom};
    for (QWidget *widget : enabled)
        widget->setEnabled(!readOnly);
    ui->ortoModelNo->setReadOnly(readOnly);
    ui->ortoComments->setReadOnly(readOnly);
    ui->oMainDiag->setReadOnly(readOnly);
}

void ToothMenu::saveTab()
{
    if (Socket *socket = Socket::instance())
        socket->setValue("ortoTabWidget-currentIndex", Data::UserLevel, ui->ortoTabWidget->currentIndex());
}

// ---- single-tooth page

void ToothMenu::setStatusSingleDiagDesc()
{
    ui->mainDiagnosesDesc->setDescText(ui->mainDiagnoses->description());
}

// Fills the single-tooth page for the active tooth. The order is fixed: commit the widgets to the
// old tooth, fill them from the new one, then record the new owner in m_pageTooth. Filling first
// would lose the last edits.
void ToothMenu::showToothPage()
{
    showPage(ui->singleToothPage);
    if (!m_activeTooth)
        return;
    ui->toothNumLabel->setText(QString::number(m_activeTooth->toothId()));

    commitToothPage();

    const QString description = m_activeTooth->additionalValue("diagDesc").toString();
    showDiagnosis(ui->mainDiagnoses, ui->mainDiagnosesDesc, m_activeTooth->additionalValue("diag").toString(),
                  description, m_activeTooth->additionalValue("diagS").toInt());
    ui->mainDiagnoses->setToolTip(description);
    m_pageTooth = m_activeTooth;

    // Only this field is loaded here, so only its signal is taken off for the moment; otherwise
    // showing a tooth would report a changed comment.
    disconnect(ui->statusComments, &QTextEdit::textChanged, this, QOverload<>::of(&ToothMenu::statusDataChanged));
    ui->statusComments->setPlainText(m_activeTooth->additionalValue("comment").toString());
    connect(ui->statusComments, &QTextEdit::textChanged, this, QOverload<>::of(&ToothMenu::statusDataChanged),
            Qt::UniqueConnection);
    fillToothLists();
}

// Rebuilds the lists after a chart change without touching the diagnosis and comment fields, so
// text being typed stays.
void ToothMenu::refreshToothLists()
{
    if (m_activeTooth && ui->stack->currentWidget() == ui->singleToothPage)
        fillToothLists();
}

// Fills three lists from the active tooth, which must be set: actions by side, the legend lines
// with materials, and the root canals.
void ToothMenu::fillToothLists()
{
    SharedToothData *catalogue = SharedToothData::instance();
    ui->sideList->clear();
    QMap<quint8, QString> bySide;
    const QMap<quint16, quint8> sides = m_activeTooth->sideActions();
    for (auto entry = sides.cbegin(); entry != sides.cend(); ++entry) {
        const quint8 group = quint8(entry.key() >> 8);
        const quint8 side = quint8(entry.key() & 0xff);
        // Groups 3 to 79 are left out here; those that toothLegendMap accepts appear in the
        // materials list. Whole-tooth entries (side 0) and empty actions are skipped as well.
        if (side == 0 || entry.value() == 0 || (group >= 3 && group <= 79))
            continue;
        const QString description = catalogue ? catalogue->action(group, entry.value()).desc() : QString();
        QString &line = bySide[side];
        line = line.isEmpty() ? description : line + QStringLiteral(", ") + description;
    }
    // Sides that carry exactly the same actions share one line; the lines go by their side texts.
    QList<QPair<QString, QString>> lines; // side texts, descriptions
    for (auto side = bySide.cbegin(); side != bySide.cend(); ++side) {
        const QString sideText = Data::toothSideText(side.key());
        // If sides a and b both carry "X, Y", the second finds the first one's line and the result
        // reads "a,b - X, Y". The linear search is enough for the few sides of a tooth.
        auto same = std::find_if(lines.begin(), lines.end(), [&](const QPair<QString, QString> &line) {
            return line.second == side.value();
        });
        if (same == lines.end())
            lines.append({sideText, side.value()});
        else
            same->first += QLatin1Char(',') + sideText;
    }
    std::sort(lines.begin(), lines.end());
    for (const auto &line : lines)
        ui->sideList->addItem(line.first + QStringLiteral(" - ") + line.second);

    ui->materialsList->clear();
    ToothDataList single = SharedToothData::createToothMap();
    // toothLegendMap wants a map of teeth, so the active tooth is lent to key 0 of a temporary
    // one. The map's own record is kept aside and put back before qDeleteAll, which would
    // otherwise delete the chart's tooth.
    Data::Tooth *placeholder = single.value(0);
    single.insert(0, m_activeTooth);
    const QVariantMap legend = toothLegendMap(single);
    for (auto tooth = legend.cbegin(); tooth != legend.cend(); ++tooth) {
        const QVariantMap lines = tooth.value().toMap();
        for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
            const QString sideText = line.value().toString();
            // The text "0" stands for the whole tooth and is not shown as a side.
            ui->materialsList->addItem(sideText == QLatin1String("0") ? line.key()
                                                                        : sideText + QStringLiteral(" - ") + line.key());
        }
    }
    single.insert(0, placeholder);
    qDeleteAll(single);

    const QString implant = m_activeTooth->additionalValue("impNumber").toString();
    if (!implant.isEmpty())
        ui->materialsList->addItem(tr("Implantaadi nr") + QStringLiteral(": ") + implant);
    QSqlQuery query;
    // Grouping by code lists a material once, however many visits of this patient used it on this
    // tooth.
    query.prepare(QStringLiteral("SELECT t.desc FROM toothVisitMasterData m\n"
                                 "JOIN toothVisitData t ON (m.tmpID=t.masterId)\n"
                                 "WHERE m.patientID=? AND m.toothID=? AND t.dataType=?\n"
                                 "GROUP BY t.code"));
    query.addBindValue(m_patient.id());
    query.addBindValue(m_activeTooth->toothId());
    query.addBindValue(1);
    if (query.exec())
        while (query.next())
            ui->materialsList->addItem(query.value(0).toString());

    ui->endoList->clear();
    EndoModel canals;
    canals.setTooth(m_activeTooth);
    QStringList canalLines;
    // Each column is one canal, with the length in row 0 and the widening in row 1. A canal with
    // just one of them is still listed, with the other part empty.
    for (int column = 0; column < canals.columnCount(); ++column) {
        const QString length = canals.index(0, column).data().toString();
        const QString widening = canals.index(1, column).data().toString();
        if (!length.isEmpty() || !widening.isEmpty())
            canalLines << QStringLiteral("%1 (%2/%3)")
                              .arg(canals.headerData(column, Qt::Horizontal).toString(), length, widening);
    }
    if (!canalLines.isEmpty())
        ui->endoList->setPlainText(canalLines.join(QLatin1Char('\n')));
}

// ---- indices

void ToothMenu::calcStatus(uchar actionGroup)
{
    // Group 3 decides which teeth are counted at all, so it renews both kinds of index; groups 1
    // and 2 touch only the caries figures, and 20, 21 and 23 only their own periodontal one.
    switch (actionGroup) {
    case 1:
    case 2:
        calcStatusFormulas(false, false);
        break;
    case 3:
        calcStatusFormulas(false, false);
        calcFormulas(0);
        break;
    case 20:
    case 21:
    case 23:
        calcFormulas(actionGroup);
        break;
    default:
        break;
    }
}

// Does the work of calcStatus for a batch, with each kind of calculation run at most once. Groups
// 20 and 21 together lead to one full calcFormulas(0), while 21 alone updates just its own figure.
void ToothMenu::calcIndices(const QVector<quint8> &groups)
{
    const auto touched = [&groups](std::initializer_list<quint8> some) {
        return std::any_of(some.begin(), some.end(), [&groups](quint8 group) { return groups.contains(group); });
    };
    if (touched({1, 2, 3}))
        calcStatusFormulas(false, false);
    // The periodontal figures: all three at once when the tooth states or more than one of their
    // groups changed, else only the one changed.
    const int periodontal = int(groups.contains(20)) + int(groups.contains(21)) + int(groups.contains(23));
    if (groups.contains(3) || periodontal > 1)
        calcFormulas(0);
    else if (periodontal == 1)
        calcFormulas(groups.contains(20) ? 20 : groups.contains(21) ? 21 : 23);
}

void ToothMenu::calcStatusFormulas(bool clear, bool visit)
{
    Q_UNUSED(clear)
    Q_UNUSED(visit)
    showStatusFormulas(m_teeth);
}

// Computes DMF, DT and DMFS from the teeth handed in and writes them to the three fields. A tooth
// adds at most one to DMF and DT, but one for each affected surface to DMFS.
void ToothMenu::showStatusFormulas(const QMap<quint8, Data::Tooth *> &teeth)
{
    int dmf = 0, dt = 0, dmfs = 0;
    const auto counts = [](const Data::Tooth *tooth, quint8 group, int surface) {
        // A surface also has sides numbered from its own digit: surface 3 is found on sides 3, 32
        // and 34. One matching side is enough, so the surface is not counted twice.
        for (const int side : {surface, 10 * surface + 2, 10 * surface + 4}) {
            const quint8 action = tooth->sideAction(group, quint8(side));
            if (action == 1 || action == 4 || action == 9)
                return true;
        }
        return false;
    };
    for (auto it = teeth.cbegin(); it != teeth.cend(); ++it) {
        const Data::Tooth *tooth = it.value();
        const quint8 position = it.key();
        // Numbers above 50 are deciduous teeth in the two-digit notation, and positions outside 3
        // to 30 stay out of the index.
        if (!tooth || tooth->toothId() > 50 || position < 3 || position > 30)
            continue;
        // Positions 13 to 20 have four surfaces and the others five, so a crowned tooth at
        // position 15 adds 4 to DMFS and one at position 9 adds 5.
        const int surfaces = position >= 13 && position <= 20 ? 4 : 5;
        const quint8 state = tooth->groupAction(3);
        const quint8 crown = tooth->groupAction(4);
        const bool lost = state == 3 || state == 4 || tooth->groupAction(7) != 0 || tooth->groupAction(9) == 2;
        // A crowned tooth still in the mouth is a filled one (F): it counts in DMF with all its
        // surfaces, never as decayed. "Kroon puudub" (9) is no crown.
        if (!lost && crown != 0 && crown != 9) {
            ++dmf;
            dmfs += surfaces;
            continue;
        }
        if (lost || crown != 0) {
            ++dmf;
            ++dt;
            dmfs += surfaces;
            continue;
        }
        bool counted = false, decayed = false;
        for (int surface = 1; surface <= surfaces; ++surface) {
            // Group 2 is asked first, so a surface marked in both groups counts once and not as
            // decayed. With group 2 on surface 1 and group 1 on side 32, the tooth adds 2 to DMFS,
            // 1 to DMF and 1 to DT.
            if (counts(tooth, 2, surface)) {
                ++dmfs;
                counted = true;
            } else if (counts(tooth, 1, surface)) {
                ++dmfs;
                counted = true;
                decayed = true;
            }
        }
        dmf += counted ? 1 : 0;
        dt += decayed ? 1 : 0;
    }
    setChanged(ui->formula_DMF, QString::number(dmf));
    setChanged(ui->formula_DT, QString::number(dt));
    setChanged(ui->formula_DMFS, QString::number(dmfs));
}

// Goes through all teeth on each call to get the three percentages and the code of each sextant.
// The argument only limits which percentage fields are written, with 0 for all of them; the
// sextant table is written in any case.
void ToothMenu::calcFormulas(int actionGroup)
{
    int n = 0, bleeding = 0, plaque = 0, calculus = 0;
    QHash<int, int> sextants;
    for (auto it = m_teeth.cbegin(); it != m_teeth.cend(); ++it) {
        const Data::Tooth *tooth = it.value();
        const quint8 position = it.key();
        if (!tooth || position == 0)
            continue;
        // Deciduous teeth are counted only at positions 7 to 26.
        if (tooth->isDeciduous() && (position < 7 || position > 26))
            continue;
        const quint8 state = tooth->groupAction(3);
        // A tooth in state 3 or 4 is left out of both the counts and the divisor n.
        if (state == 3 || state == 4)
            continue;
        ++n;
        // The tooth's code is the highest found on its sides: 1 from group 20, 2 from group 21, 3
        // for a group 23 value of 8 or 9, and 4 from 10 up. Values 1 to 7 in group 23 raise the
        // calculus count but not the code.
        int code = 0;
        for (quint8 side = 1; side <= 5; ++side) {
            if (tooth->sideAction(20, side) != 0) {
                ++bleeding;
                code = qMax(code, 1);
            }
            if (tooth->sideAction(21, side) != 0) {
                ++plaque;
                code = qMax(code, 2);
            }
            const quint8 v = tooth->sideAction(23, side);
            if (v != 0)
                ++calculus;
            if (v == 8 || v == 9) {
                if (code < 3)
                    code = 3;
            } else if (v >= 10) {
                code = qMax(code, 4);
            }
        }
        const int id = tooth->toothId();
        // The tens digit is the table row and the units digit the column, both from 1. Tooth 36
        // gives 23, the last cell of the second row. Numbers that match no range, such as 18 or
        // 55, leave it at 0 and enter no sextant.
        int sextant = 0;
        if (id >= 14 && id <= 17)
            sextant = 11;
        else if ((id >= 11 && id <= 13) || (id >= 21 && id <= 23))
            sextant = 12;
        else if (id >= 24 && id <= 27)
            sextant = 13;
        else if (id >= 44 && id <= 47)
            sextant = 21;
        else if ((id >= 41 && id <= 43) || (id >= 31 && id <= 33))
            sextant = 22;
        else if (id >= 34 && id <= 37)
            sextant = 23;
        // The worst tooth sets the sextant's code. A sextant whose teeth all have code 0 still
        // gets an entry and shows "0", unlike one with no counted tooth, which stays empty.
        if (sextant)
            sextants[sextant] = qMax(sextants.value(sextant, 0), code);
    }
    // Every cell is written on each computation (a sextant without counted teeth empty), so no
    // sextant keeps a code of an earlier chart; each cell is set once, unchanged texts repaint nothing.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            const int sextant = 10 * (row + 1) + column + 1;
            if (QTableWidgetItem *cell = ui->CPItableWidget->item(row, column))
                cell->setText(n > 0 && sextants.contains(sextant) ? QString::number(sextants.value(sextant)) : QString());
        }
    // Without counted teeth the percentage would divide by zero, so all three fields get a fixed
    // text, whichever group was asked for.
    if (n == 0) {
        for (QLineEdit *field : {ui->formula_HI, ui->formula_BOP, ui->formula_VPI})
            setChanged(field, QStringLiteral("0%"));
        return;
    }
    const auto percent = [n](int count) {
        // Adding 0.5 before the cut to int rounds to the nearest whole number: 6 marked sides on
        // 20 teeth give 600 / 80 = 7.5 and show as "8%".
        return QString::number(int(count * 100.0 / (4 * n) + 0.5)) + QLatin1Char('%');
    };
    if (actionGroup == 0 || actionGroup == 23)
        setChanged(ui->formula_HI, percent(calculus));
    if (actionGroup == 0 || actionGroup == 20)
        setChanged(ui->formula_BOP, percent(bleeding));
    if (actionGroup == 0 || actionGroup == 21)
        setChanged(ui->formula_VPI, percent(plaque));
}

// ---- orthodontic model

void ToothMenu::loadOrtoModel()
{
    // Emptying the boxes first matters because the loop below writes a width only when it is not
    // zero; an old value would otherwise remain.
    for (QLineEdit *edit : ui->modelBoxTop->findChildren<QLineEdit *>())
        edit->clear();
    for (QLineEdit *edit : ui->modelBoxBottom->findChildren<QLineEdit *>())
        edit->clear();
    for (auto it = m_teeth.cbegin(); it != m_teeth.cend(); ++it) {
        if (!it.value())
            continue;
        if (it.key() == 0) {
            // All lengths sit in the mouth record under group 104, with the field's number as the
            // side, while each width sits in its own tooth under group 103, side 0.
            for (auto field = m_lengthFields.cbegin(); field != m_lengthFields.cend(); ++field) {
                const quint8 v = it.value()->sideAction(104, quint8(field.key()));
                if (v)
                    field.value()->setText(QString::number(v));
                else
                    field.value()->clear();
            }
            calcOrtoModelLengths();
        } else if (QLineEdit *field = m_widthFields.value(it.key())) {
            if (const quint8 v = it.value()->sideAction(103, 0))
                field->setText(QString::number(v));
        }
    }
    calcOrtoModelSums();
}

void ToothMenu::calcOrtoModelLengths()
{
    int lower = 0, upper = 0;
    // Fields 1 to 4 belong to the lower arch and 5 to 8 to the upper. Empty fields count as 0, and
    // a sum of 0 is shown as an empty field.
    for (int n = 1; n <= 8; ++n)
        if (QLineEdit *field = m_lengthFields.value(n))
            (n <= 4 ? lower : upper) += field->text().toInt();
    ui->h_bottom->setText(lower > 0 ? QString::number(lower) : QString());
    ui->h_top->setText(upper > 0 ? QString::number(upper) : QString());
}

void ToothMenu::calcOrtoModelSums()
{
    int upper = 0, lower = 0;
    // Odd positions are upper teeth and even ones lower, so 7 to 26 gives ten widths for each
    // arch.
    for (int n = 7; n <= 26; ++n)
        if (QLineEdit *field = m_widthFields.value(n))
            (n % 2 ? upper : lower) += field->text().toInt();
    ui->w_bottom->setText(lower > 0 ? QString::number(lower) : QString());
    ui->w_top->setText(upper > 0 ? QString::number(upper) : QString());
}

// Runs when a measurement field is left and takes the field's object name. The sums are refreshed
// from the widgets first; the record and the signals follow only if the value differs, since
// leaving a field without a change also brings the call here.
void ToothMenu::saveOrtoModelData(const QString &item)
{
    const int n = item.mid(7).toInt();
    if (item.left(6) == QLatin1String("orto_h")) {
        calcOrtoModelLengths();
        Data::Tooth *mouth = m_teeth.value(0);
        QLineEdit *field = m_lengthFields.value(n);
        if (!mouth || !field)
            return;
        const quint8 v = quint8(field->text().toInt());
        if (mouth->sideAction(104, quint8(n)) != v) {
            mouth->setSideAction(104, quint8(n), v);
            // The arguments are object, group and side: a length is reported on object 0 with the
            // field's number as side, a width on its own tooth with side 0.
            emit statusDataChanged(0, 104, uchar(n));
            emit updateOrtoScene();
        }
        return;
    }
    calcOrtoModelSums();
    Data::Tooth *tooth = m_teeth.value(quint8(n));
    QLineEdit *field = m_widthFields.value(n);
    if (!tooth || !field)
        return;
    const quint8 v = quint8(field->text().toInt());
    if (tooth->sideAction(103, 0) != v) {
        tooth->setSideAction(103, 0, v);
        emit statusDataChanged(uchar(n), 103, 0);
        emit updateOrtoScene();
    }
}

// ---- visit page

void ToothMenu::setVisitData(const QList<Data::ToothVisit> &visits)
{
    // Only buttons whose names carry a position are treated; others in the box keep their state.
    const auto buttons = ui->visitAddTeethGroupBox->findChildren<QToolButton *>();
    const QRegularExpression buttonName(QStringLiteral("toothButton_\\d{1,2}"));
    // Brings the tooth buttons back in line with the chart: number, availability and colour, all
    // unchecked. A deciduous tooth at a position that is not valid for it gets no text and no
    // style.
    const auto resetButtons = [&] {
        for (QToolButton *button : buttons) {
            if (!buttonName.match(button->objectName()).hasMatch())
                continue;
            const Data::Tooth *record = m_teeth.value(quint8(buttonPosition(button)));
            if (!record)
                continue;
            const bool valid = record->hasValidPosition();
            button->setText(QString::number(record->toothId()));
            button->setEnabled(valid);
            button->setChecked(false);
            if (record->isDeciduous() && valid) {
                button->setStyleSheet(QLatin1String(kCheckedPink));
            } else if (record->isDeciduous()) {
                button->setStyleSheet(QString());
                button->setText(QString());
            } else {
                button->setStyleSheet(QLatin1String(kCheckedWhite));
            }
        }
    };
    if (visits.isEmpty()) {
        // Nothing to show of a visit: only the buttons follow the chart again.
        resetButtons();
        return;
    }
    const Data::ToothVisit &first = visits.first();
    // The diagnoses are read from the first visit only; the others add just their teeth.
    showDiagnosis(ui->visitDiagnoseEdit, ui->visitDiagnoseEditDesc, QString::fromLatin1(first.rhkCode()),
                  first.rhkDescription(), 0);
    const QList<QPair<PlainDiagnoseEdit *, PlainDiagnoseDescEdit *>> rows = {
        {ui->visitDiagnoseEdit2, ui->visitDiagnoseEditDesc2},
        {ui->visitDiagnoseEdit3, ui->visitDiagnoseEditDesc3},
        {ui->visitDiagnoseEdit4, ui->visitDiagnoseEditDesc4}};
    // The index runs from 0 to 2 and the keys from "diag2" to "diag4", because the main diagnosis
    // was shown above.
    for (int i = 0; i < rows.size(); ++i)
        showDiagnosis(rows[i].first, rows[i].second, first.mapValue(QStringLiteral("diag%1").arg(i + 2)),
                      first.mapValue(QStringLiteral("desc%1").arg(i + 2)), 0);
    const QList<QComboBox *> firstMarks = {ui->visitDiagnoseEditAddl, ui->visitDiagnoseEditAddl2,
                                           ui->visitDiagnoseEditAddl3, ui->visitDiagnoseEditAddl4};
    const QList<QComboBox *> secondMarks = {ui->visitDiagnoseEditDiff1, ui->visitDiagnoseEditDiff2,
                                            ui->visitDiagnoseEditDiff3, ui->visitDiagnoseEditDiff4};
    // findText gives -1 for a mark that is not in the list, which leaves the box without a
    // selection and so removes the mark of an earlier visit.
    for (int i = 0; i < 4; ++i) {
        firstMarks[i]->setCurrentIndex(
            firstMarks[i]->findText(first.mapValue(QStringLiteral("diagA%1").arg(i + 1)), Qt::MatchExactly | Qt::MatchCaseSensitive));
        secondMarks[i]->setCurrentIndex(secondMarks[i]->findText(first.mapValue(QStringLiteral("diagDiff%1").arg(i + 1)),
                                                                 Qt::MatchExactly | Qt::MatchCaseSensitive));
    }

    // The buttons have to be reset before the visit's own teeth are checked below, or teeth of the
    // visit shown before would stay checked.
    resetButtons();

    if (first.firstTooth() && first.firstObject()) {
        for (const Data::ToothVisit &visit : visits)
            if (auto *button = ui->visitAddTeethGroupBox->findChild<QToolButton *>(
                    QStringLiteral("toothButton_%1").arg(visit.firstObject())))
                button->setChecked(true);
        // setVisitTooth reads the checked buttons, so it comes after them. With several visits it
        // hides the parts meant for one tooth.
        setVisitTooth(visits.size() > 1);
        bool recorded = false;
        for (const Data::ToothVisit &visit : visits) {
            // A local record is filled for each visit to see whether something was recorded at
            // that appointment; the chart's own records stay untouched. One hit is enough to lock
            // the choice of teeth.
            Data::Tooth tooth(visit.firstTooth());
            SharedToothData::toothActionsByToothDateTime(&tooth, visit.appoint(), 2);
            if (!tooth.sideActions().isEmpty())
                recorded = true;
        }
        ui->visitAddTeethGroupBox->setEnabled(!recorded);
        return;
    }
    ui->visitAddTeethGroupBox->setEnabled(true);
    // A visit without a tooth opens the visit page with no active tooth, unless that page is
    // already shown.
    if (ui->stack->currentWidget() != ui->visitAddPage) {
        m_previousTooth = m_activeTooth;
        m_activeTooth = nullptr;
        choosePage(View2Page::Visit);
    }
    ui->visitAddViewWidget->hide();
    ui->visitAddCommentsBox->hide();
    ui->visitAddImpNumberBox->hide();
}

// Shows the details of the one checked tooth on the visit page. With none, several checked or
// several visits, the tooth parts are hidden and m_activeTooth stays as it was.
void ToothMenu::setVisitTooth(bool multiVisit)
{
    ui->toothTypeComboBox->clear();
    QList<QAbstractButton *> checked;
    const auto buttons = ui->visitToothGroup->buttons();
    for (QAbstractButton *button : buttons)
        if (button->isChecked())
            checked << button;
    if (multiVisit || checked.size() != 1) {
        ui->visitAddViewWidget->hide();
        ui->visitAddCommentsBox->hide();
        ui->visitAddImpNumberBox->hide();
        return;
    }
    Data::Tooth *tooth = m_teeth.value(quint8(buttonPosition(checked.first())));
    if (!tooth)
        return;
    m_previousTooth = m_activeTooth;
    // Must be set before the fields below are filled: their change handlers compare with
    // m_activeTooth and would write this tooth's comment into the one shown before.
    m_activeTooth = tooth;
    ui->visitAddViewWidget->show();
    ui->visitAddCommentsBox->show();
    // Action 1 of group 9 marks an implant, and only then is there a number to ask for.
    ui->visitAddImpNumberBox->setVisible(tooth->groupAction(9) == 1);
    ui->visitAddComments->setPlainText(tooth->additionalValue("comment").toString());
    ui->visitAddImpNumber->setText(tooth->additionalValue("impNumber").toString());
    if (m_visitSideScene)
        m_visitSideScene->setTooth(tooth);
    if (m_visitGroupScene)
        m_visitGroupScene->setTooth(tooth);

    // A filled field holds what the doctor chose for this visit; only an empty one takes the
    // tooth's stored diagnosis.
    if (ui->visitDiagnoseEdit->text().isEmpty()) {
        showDiagnosis(ui->visitDiagnoseEdit, ui->visitDiagnoseEditDesc, tooth->additionalValue("diag").toString(),
                      tooth->additionalValue("diagDesc").toString(), 0);
    }
    // If the tooth has no diagnosis code either, the latest undeleted visit of this patient and
    // tooth supplies one. Visits stored without a code are passed over by the query.
    if (ui->visitDiagnoseEdit->text().isEmpty()) {
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT rhkID,rhkDesc FROM ToothVisitMasterData\n"
                                     "WHERE patientID=? AND toothID=? AND deleted=? AND rhkID <> 'CUSTOM'\n"
                                     "ORDER BY createdTime DESC LIMIT 1"));
        query.addBindValue(m_patient.id());
        query.addBindValue(tooth->toothId());
        query.addBindValue(0);
        if (query.exec() && query.next())
            showDiagnosis(ui->visitDiagnoseEdit, ui->visitDiagnoseEditDesc, query.value(0).toString(),
                          query.value(1).toString(), 0);
    }
    if (!m_endoScene)
        return;
    m_endoScene->setTooth(tooth);
    // The variants depend on the tooth, so the box is refilled after the scene has taken it. With
    // a single variant there is nothing to choose and the box is disabled.
    const QList<quint8> types = m_endoScene->toothTypes();
    for (quint8 type : types)
        ui->toothTypeComboBox->addItem(tr("%1. variant").arg(type), type);
    ui->toothTypeComboBox->setEnabled(ui->toothTypeComboBox->count() > 1);
    // Group 61 holds the tooth's variant; a value that is not among the items leaves the box
    // without a selection.
    ui->toothTypeComboBox->setCurrentIndex(ui->toothTypeComboBox->findData(tooth->groupAction(61)));
}

void ToothMenu::loadTypeImage(int index)
{
    if (m_endoScene)
        m_endoScene->setToothType(quint8(ui->toothTypeComboBox->itemData(index).toUInt()));
}

// Hands the active tooth to the scene again after its canal data changed elsewhere; without an
// active tooth the scene gets null.
void ToothMenu::updateEndoScene()
{
    if (m_endoScene)
        m_endoScene->setTooth(m_activeTooth);
}

void ToothMenu::followVisitTooth(uchar objectId)
{
    // The number field belongs to the page of the one tooth shown: a tooth made an implant on a
    // chart asks for its number there at once, one that no longer is one drops the field.
    if (!m_activeTooth || m_activeTooth->objectId() != objectId || !ui->visitAddViewWidget->isVisibleTo(this))
        return;
    const bool implant = m_activeTooth->groupAction(9) == 1;
    ui->visitAddImpNumberBox->setVisible(implant);
    const QString number = m_activeTooth->additionalValue("impNumber").toString();
    // An empty stored number leaves the field's text alone.
    if (implant && !number.isEmpty())
        ui->visitAddImpNumber->setText(number);
}

// Writes the comment to the record before the signal goes out, so a receiver that reads the tooth
// finds the new text.
void ToothMenu::saveToothCommentFromVisit()
{
    if (!m_activeTooth)
        return;
    const QString text = ui->visitAddComments->toPlainText();
    m_activeTooth->setAdditionalValue("comment", text);
    emit updateVisitAdditional(m_activeTooth->objectId(), "comment", text);
}
