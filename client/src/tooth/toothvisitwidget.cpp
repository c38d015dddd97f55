/*
 * Shows one block of a patient's visit diary: entries read from two SQL tables become labels, code
 * and material lists, notes and small tooth pictures. The constructor loads the first entry
 * through initVisit; addEntry joins further ones, and the block then counts as grouped and drops
 * its pictures. The entries live in m_entries, which the buttons hand to the host and the context
 * menu changes through runAction. pushEntries sends changed entries and reads them back to learn
 * whether they were stored. An e-health cancellation runs apart from that: m_pendingCancel marks
 * it as open until nullifyCallBack settles it, even after cancelTimedOut has warned.
 */
#include "client/src/tooth/toothvisitwidget.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/chart/chartsession.h"
#include "client/src/chart/endomodel.h"
#include "client/src/chart/endoscene.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/kit/favoriteedit.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/link/socket.h"
#include "client/src/link/linktexts.h"
#include "client/src/tooth/visitdiary.h"
#include "data/core/blob.h"
#include "data/records/rights.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_teethdialog.h"
#include "ui_toothvisitwidget.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QShowEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QIcon>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTextDocument>
#include <QToolButton>

#include <utility>

// Kept outside the unnamed namespace because Q_INIT_RESOURCE declares an external function, which
// would not link if it were declared inside a namespace.
static void initToothResources()
{
    Q_INIT_RESOURCE(tooth);
}

namespace {

// The function-local static is built at first use and shared by all blocks. It is returned by
// reference, so setMenuRun can assign through it; while it is empty, contextMenuEvent runs the
// real menu.
ToothVisitWidget::MenuRun &menuRun()
{
    static ToothVisitWidget::MenuRun run;
    return run;
}

ToothVisitWidget::EditorRun &editorRun()
{
    static ToothVisitWidget::EditorRun run;
    return run;
}

ToothVisitWidget::PickerRun &pickerRun()
{
    static ToothVisitWidget::PickerRun run;
    return run;
}

// Milliseconds, read each time a cancellation starts its timer. A change made through setTimeouts
// therefore applies from the next cancellation and leaves a running timer alone.
int &cancelTimeoutMs()
{
    static int ms = 60000;
    return ms;
}

int &confirmTimeoutMs()
{
    static int ms = 5000;
    return ms;
}


// Tests the visible text and not the markup, so a document whose HTML holds nothing but empty
// paragraphs counts as blank. fillNotes relies on this, because toHtml() returns a page skeleton
// even for an empty document.
bool blank(const QTextDocument &document)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    return document.toPlainText().remove(space).isEmpty();
}

// The dots come on top of the kept length: with keep 25, a text of 25 characters stays whole,
// while one of 26 becomes 25 characters and three dots, 28 in all.
QString cut(const QString &text, int keep)
{
    return text.size() > keep ? text.left(keep) + QStringLiteral("...") : text;
}

// Whether the stored entry shows what the push carried.
bool shows(const Data::ToothVisit &stored, const Data::ToothVisit &pushed)
{
    // The fields compared cover what the menu actions can change: doctor, date, both comments,
    // teeth and diagnoses. The whole map is compared too, so the cBy value that pushEntries adds
    // has to come back as well. A new action that changes another field needs that field here, or
    // its loss would pass as stored.
    return stored.createdBy() == pushed.createdBy() && stored.appoint().appDate() == pushed.appoint().appDate()
        && stored.comment() == pushed.comment() && stored.commentC() == pushed.commentC()
        && stored.toothList() == pushed.toothList() && stored.rhkCode() == pushed.rhkCode()
        && stored.rhkDescription() == pushed.rhkDescription() && stored.map() == pushed.map();
}

// The block's icons, read from their files once for the session: a form's own icons are read
// and decoded again for every block of a long diary.
const QIcon &blockIcon(const char *path)
{
    // Allocated and never freed, so no QIcon is destroyed during static destruction, when the
    // application object is already gone. The key is a QByteArray and compares by the path's
    // characters, not by the pointer. The returned reference points into the hash and should be
    // used at once, before another insertion can move the elements.
    static auto *icons = new QHash<QByteArray, QIcon>;
    auto it = icons->find(path);
    if (it == icons->end())
        it = icons->insert(path, QIcon(QString::fromLatin1(path)));
    return *it;
}

} // namespace

ToothVisitHost::~ToothVisitHost() = default;

void ToothVisitWidget::setMenuRun(const MenuRun &run)
{
    menuRun() = run;
}

void ToothVisitWidget::setEditorRun(const EditorRun &run)
{
    editorRun() = run;
}

void ToothVisitWidget::setPickerRun(const PickerRun &run)
{
    pickerRun() = run;
}

// Takes both waits in milliseconds: the first for the answer to an e-health cancellation, the
// second for the re-read that confirms a pushed change.
void ToothVisitWidget::setTimeouts(int cancelMs, int confirmMs)
{
    cancelTimeoutMs() = cancelMs;
    confirmTimeoutMs() = confirmMs;
}

// Finds the host by casting the parent. A parent that is not a ToothVisitHost gives a null host:
// the block then forwards none of its signals itself, and hostEditsVisits answers true.
ToothVisitWidget::ToothVisitWidget(const Data::Appoint &appoint, int tmpId,
                                   const QMap<quint8, Data::Tooth *> &chartTeeth, ToothRenderer *renderer,
                                   QWidget *parent)
    : ToothVisitWidget(appoint, tmpId, chartTeeth, renderer, dynamic_cast<ToothVisitHost *>(parent), parent)
{
}

// Takes the host apart from the Qt parent, so the two may be different objects. The connections
// made here and in initVisit capture the host as a raw pointer, so it has to stay alive for as
// long as this block can emit.
ToothVisitWidget::ToothVisitWidget(const Data::Appoint &appoint, int tmpId,
                                   const QMap<quint8, Data::Tooth *> &chartTeeth, ToothRenderer *renderer,
                                   ToothVisitHost *host, QWidget *parent)
    : QWidget(parent), ui(new Ui::ToothVisitWidget), m_appoint(appoint), m_tmpId(tmpId), m_renderer(renderer),
      m_chartTeeth(chartTeeth), m_host(host)
{
    // Both resource sets have to be registered before the first blockIcon call, because that
    // function keeps for the whole session whatever it got from the path.
    initKitResources();
    initToothResources();
    ui->setupUi(this);
    for (const auto &[button, path] : {std::make_pair(ui->visitAddTooth, ":/images/images/add_16x16.png"),
                                       std::make_pair(ui->visitAddBill, ":/images/images/money2_edit_32x32.png"),
                                       std::make_pair(ui->visitRecipe, ":/images/images/form_green_48x48.png"),
                                       std::make_pair(ui->visitDirective, ":/images/images/contract_new_32x32.png"),
                                       std::make_pair(ui->visitProof, ":/images/images/comment_32x32.png"),
                                       std::make_pair(ui->btn_referral, ":/images/images/contract_new_32x32.png"),
                                       std::make_pair(ui->visitPrint, ":/images/images/printer3_32x32.png"),
                                       std::make_pair(ui->btnEtervis, ":/etervis/images/etervis16x16.png"),
                                       std::make_pair(ui->btnChange, ":/images/images/replace_16x16.png"),
                                       std::make_pair(ui->btnDelete, ":/images/images/delete_16x16.png")})
        button->setIcon(blockIcon(path));
    // Code lines are rows of a table: one line each, the height made for them below.
    ui->hk->setLineWrapMode(QTextEdit::NoWrap);
    ui->materials->setLineWrapMode(QTextEdit::NoWrap);
    m_billButtons = new QButtonGroup(this);
    // The group serves to gather the clicks of many buttons into one signal, not to make a choice
    // among them, so exclusivity is switched off.
    m_billButtons->setExclusive(false);
    m_billButtons->addButton(ui->visitAddBill);
    // Joins signal to signal: a click on any button of the group, including those added later by
    // addBillButton, leaves the block as visitBillButtonClicked.
    connect(m_billButtons, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &ToothVisitWidget::visitBillButtonClicked);
    m_cancelTimeout.setSingleShot(true);
    connect(&m_cancelTimeout, &QTimer::timeout, this, &ToothVisitWidget::cancelTimedOut);
    // A stored comment may carry any link; only web links are opened.
    connect(ui->edit, &QLabel::linkActivated, this, [](const QString &link) {
        const QUrl url(link);
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            UrlHandler::openOnDesktop(url);
    });
    if (m_host) {
        connect(this, &ToothVisitWidget::visitBillButtonClicked, this,
                [host = m_host](QAbstractButton *button) { host->visitBillButtonClicked(button); });
        connect(this, &ToothVisitWidget::updateAfterEtervisNullify, this,
                [host = m_host](const QString &field, const QStringList &ids) { host->updateAfterEtervisNullify(field, ids); });
    }

    // Runs after m_host is set and the form is built, since it connects to the host and fills the
    // form's widgets.
    initVisit(0, tmpId);

    // The filter swallows context menu events on these buttons. Without it, a right click that a
    // button ignores would travel up to the block and open its menu.
    for (QWidget *button : {static_cast<QWidget *>(ui->visitAddTooth), static_cast<QWidget *>(ui->visitAddBill),
                            static_cast<QWidget *>(ui->visitRecipe), static_cast<QWidget *>(ui->visitDirective),
                            static_cast<QWidget *>(ui->visitProof), static_cast<QWidget *>(ui->visitPrint),
                            static_cast<QWidget *>(ui->btnChange), static_cast<QWidget *>(ui->btnDelete)})
        button->installEventFilter(this);
    if (auto *host = m_host) {
        connect(this, &ToothVisitWidget::setAssistantsToAppointSig, this,
                [host](int appointId, int assistantId, int technicianId) {
                    host->setAssistantsToAppoint(appointId, assistantId, technicianId);
                });
    }
}

ToothVisitWidget::~ToothVisitWidget()
{
    // The tooth is a plain object without a Qt parent and belongs to this block. Deleting ui frees
    // just the struct of pointers; the widgets themselves are children and go with the QWidget
    // base.
    delete m_tooth;
    delete ui;
}

bool ToothVisitWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu)
        return true;
    return QWidget::eventFilter(watched, event);
}

// Builds the block's heading around the first entry. loadEntry has to come first, as everything
// below reads m_entries, and fillContent comes last, as it needs m_tooth for the pictures and the
// implant number. Running it again with index 0 would connect the host a second time and deliver
// each signal twice.
void ToothVisitWidget::initVisit(quint8 index, int tmpId)
{
    loadEntry(index, tmpId);
    if (auto *host = m_host) {
        // Once per block: the host rebuilds its blocks on visitSaved.
        if (index == 0) {
            connect(this, &ToothVisitWidget::visitChangeClicked, this,
                    [host](const QList<Data::ToothVisit> &entries) { host->visitChangeClicked(entries); });
            connect(this, &ToothVisitWidget::visitDeleteClicked, this,
                    [host](const QList<Data::ToothVisit> &entries) { host->visitDeleteClicked(entries); });
            connect(this, &ToothVisitWidget::visitSaved, this, [host] { host->visitSaved(); });
        }
    }
    // value(0) yields a default entry if the list is empty. loadEntry also leaves such an entry
    // when it finds no row, so the block still has something to show and takes the general branch
    // below.
    const Data::ToothVisit first = m_entries.value(0);
    ui->visitWell->setVisible(first.well());
    const QString hjn = first.mapValue(QStringLiteral("hjn"));
    if (!hjn.isEmpty())
        ui->customText->setText(tr("HJ#: %1").arg(hjn));
    // The button follows isSentToEHealth, while the tooltip looks at the stored mark itself: the
    // value 1 reads as delivered and any other value as not delivered.
    ui->btnEtervis->setVisible(first.isSentToEHealth());
    ui->btnEtervis->setToolTip(first.mapValue(QStringLiteral("xtee")) == QLatin1String("1")
                                   ? tr("E-tervisesse edastatud")
                                   : tr("E-tervisesse edastamata"));
    // A separate tooth that carries just this appointment's actions, not the patient's whole
    // chart, so the pictures and the surfaces line show this visit alone. A grouped block covers
    // several teeth and keeps the one it has. Deleting first allows a second run.
    if (!m_grouped) {
        delete m_tooth;
        m_tooth = new Data::Tooth(first.firstTooth());
        SharedToothData::toothActionsByToothDateTime(m_tooth, first.appoint(), 2);
    }
    QString diagnoses;
    // The code CUSTOM, in any letter case, is a placeholder and never shown. Code K02 with
    // description caries gives "K02 - caries", and each filled diag2 to diag4 adds a line of its
    // own with its desc value.
    if (!first.rhkCode().isEmpty() && QString::fromUtf8(first.rhkCode()).toUpper() != QLatin1String("CUSTOM"))
        diagnoses = QString::fromUtf8(first.rhkCode()) + QStringLiteral(" - ") + first.rhkDescription();
    for (int n = 2; n <= 4; ++n) {
        const QString code = first.mapValue(QStringLiteral("diag%1").arg(n));
        if (!code.isEmpty())
            diagnoses += QStringLiteral("\n%1 - %2").arg(code, first.mapValue(QStringLiteral("desc%1").arg(n)));
    }
    // Tooth number 0 means the entry belongs to no single tooth. It gets the word for general
    // instead of a framed number, and no surfaces line.
    if (first.firstTooth() != 0) {
        ui->toothLabel->setStyleSheet(QStringLiteral("background: white; border: 1px solid black; font: bold; font-size: 16px;"));
        ui->toothLabel->setText(QString::number(first.firstTooth()));
        // The starting width for one number; addEntry widens the label from here for each number
        // that joins.
        ui->toothLabel->setFixedWidth(30);
        m_toothNumbers << QString::number(first.firstTooth());
        ui->diagnosesLabel->setText(diagnoses);
        if (!m_grouped)
            surfacesLine();
        else
            ui->sidesLabel->hide();
    } else {
        ui->toothLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        ui->toothLabel->setStyleSheet(QStringLiteral("background: white; border: 0px; font: bold; font-size: 12px;"));
        ui->toothLabel->setText(tr("Üldine"));
        ui->sidesLabel->hide();
        // In a general entry the further diagnoses are shown just beside a main one; without a
        // main diagnosis the label is hidden.
        const bool mainDiagnosis = !first.rhkCode().isEmpty()
                                && QString::fromUtf8(first.rhkCode()).toUpper() != QLatin1String("CUSTOM");
        ui->diagnosesLabel->setText(mainDiagnosis ? diagnoses : QString());
        ui->diagnosesLabel->setVisible(mainDiagnosis);
    }
    fillContent(index);
}

// Prefers the surfaces marked on the visit's own tooth and falls back to the stored rows of type 2
// when the tooth has none. Root canal values follow behind them in the same label, which is hidden
// if nothing came together.
void ToothVisitWidget::surfacesLine()
{
    QString surfaces = m_tooth ? m_tooth->sidesText() : QString();
    if (surfaces.isEmpty()) {
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT `code` FROM toothVisitData WHERE masterId=? AND dataType='2'"));
        query.addBindValue(m_tmpId);
        if (query.exec() && query.next())
            surfaces = query.value(0).toString();
    }
    if (!surfaces.isEmpty())
        ui->sidesLabel->setText(tr("pinnad: %1").arg(surfaces));
    QStringList endo;
    // A temporary model, used for nothing but its formatting of the tooth's canal values. It is
    // given back with deleteLater, and its parent would free it at the latest.
    auto *model = new EndoModel(this);
    model->setTooth(m_tooth);
    // Each column is one canal, with row 0 and row 1 as its two values. A column headed MB with 19
    // and 25 gives "MB (19/25)". If one of the two is empty the column is still listed; if both
    // are, it is skipped.
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString length = model->data(model->index(0, column)).toString();
        const QString widening = model->data(model->index(1, column)).toString();
        if (!length.isEmpty() || !widening.isEmpty())
            endo << QStringLiteral("%1 (%2/%3)").arg(model->headerData(column, Qt::Horizontal).toString(), length, widening);
    }
    model->deleteLater();
    if (!endo.isEmpty())
        ui->sidesLabel->setText(QStringLiteral("%1   endo: %2").arg(ui->sidesLabel->text(), endo.join(QLatin1Char(','))));
    if (ui->sidesLabel->text().remove(QLatin1Char(' ')).isEmpty())
        ui->sidesLabel->hide();
}

// Puts the entry with this tmpId into m_entries at the given index. The empty entry goes in before
// the query runs, so callers can rely on there being one even if the query fails or the row is
// missing or marked deleted.
void ToothVisitWidget::loadEntry(quint8 index, int tmpId)
{
    m_entries.insert(qMin(int(index), m_entries.size()), Data::ToothVisit());
    m_currentIndex = index;
    QSqlQuery query;
    query.prepare(QStringLiteral("\nSELECT toothID, objectID, rhkID, appointType, comment, id, rhkDesc, appointProfile, "
                                 "createdBy, well, assistant, params, commentC, commentA, commentO\n"
                                 "FROM toothVisitMasterData\nWHERE tmpId=? AND deleted='0'\nLIMIT 1\n"));
    query.addBindValue(tmpId);
    if (!query.exec() || !query.next())
        return;
    // Clamped to size - 1 because the insertion has already made the list longer. With index 5 and
    // an empty list, the entry went in at 0 and is found again at min(5, 0) = 0.
    Data::ToothVisit &entry = m_entries[qMin(int(index), m_entries.size() - 1)];
    entry.addTooth(quint8(query.value(0).toUInt()));
    entry.prependObject(quint8(query.value(1).toUInt()));
    entry.setRhkCode(query.value(2).toByteArray());
    entry.setRhkDescription(query.value(6).toString());
    entry.setComment(query.value(4).toString());
    // Type and profile are stored with the entry but belong to the appointment object, so both are
    // written to m_appoint before setAppoint passes it to the entry below. After several loads
    // m_appoint holds the values of the entry loaded last.
    m_appoint.setAppType(quint8(query.value(3).toUInt()));
    m_appoint.setAppProfile(query.value(7).toByteArray());
    entry.setCreatedBy(quint16(query.value(8).toUInt()));
    entry.setWell(query.value(9).toBool());
    entry.setAssistant(quint16(query.value(10).toUInt()));
    entry.setMap(Data::StringMap(query.value(11).toByteArray()));
    entry.setAppoint(m_appoint);
    entry.setId(query.value(5).toInt());
    entry.setTmpId(tmpId);
    entry.setCommentC(query.value(12).toString());
    // Both texts are kept as plain text blobs under these names; fillNotes reads them back by the
    // same names and escapes them before showing them.
    entry.setBlob(Data::Blob("visitAnamnesisText", "plain", query.value(13).toString()));
    entry.setBlob(Data::Blob("visitObjectiveText", "plain", query.value(14).toString()));
}

// Joins a further entry to this block. m_grouped has to be set before fillContent, because
// fillPictures reads it and takes the pictures of the single tooth away. The index is the size
// before loading, so the entry lands at the end.
void ToothVisitWidget::addEntry(int tmpId)
{
    m_grouped = true;
    const quint8 index = quint8(m_entries.size());
    loadEntry(index, tmpId);
    fillContent(index);
    const QString number = QString::number(m_entries.value(index).firstTooth());
    ui->toothLabel->setText(QStringLiteral("%1, %2").arg(ui->toothLabel->text(), number));
    m_toothNumbers << number;
    // Room for every number at the label's own bold font.
    ui->toothLabel->ensurePolished();
    // Grows by 30 pixels at least, and further if the text needs it. A label 30 wide whose text
    // "11, 12" measures 40 becomes max(60, 50) = 60; if the text measured 70, it would become 80.
    ui->toothLabel->setFixedWidth(qMax(ui->toothLabel->width() + 30,
                                       ui->toothLabel->fontMetrics().horizontalAdvance(ui->toothLabel->text()) + 10));
}

// Reads the code rows of one entry and uses them twice: to complete the entry object and to fill
// the lists on screen. The object matters as much as the display, because the change and delete
// signals and pushEntries hand these entries on with their codes.
void ToothVisitWidget::fillContent(quint8 index)
{
    if (index >= m_entries.size())
        return;
    // A reference and not a copy, so that what is read below stays in m_entries.
    Data::ToothVisit &entry = m_entries[index];
    QString work;
    QString materials;
    QSqlQuery query;
    query.prepare(QStringLiteral("\nSELECT `code`,dataType,groupType, desc, qty, params\nFROM toothVisitData\n"
                                 "WHERE masterId=? AND patientId=?\nORDER BY `code`\n"));
    query.addBindValue(entry.tmpId());
    query.addBindValue(m_appoint.appPat().id());
    if (query.exec()) {
        while (query.next()) {
            const QByteArray code = query.value(0).toByteArray();
            const quint8 group = quint8(query.value(2).toUInt());
            const QString desc = query.value(3).toString();
            const double qty = query.value(4).toDouble();
            // The row's type decides where it goes: 0 is a work code, 1 a material, 2 a tooth
            // surface. Other types are passed over.
            switch (query.value(1).toInt()) {
            case 0:
                if (!m_workDescriptions.contains(code))
                    m_workDescriptions.insert(code, desc);
                entry.addHKCode(group, code, desc, qty, Data::StringMap(query.value(5).toByteArray()));
                // The quantity is kept twice, as the full number in addHKCode and as a whole
                // number here. A stored 1.5 becomes 1 here and in the line of text below.
                entry.setQuantity(code, quint8(qty));
                // The code is padded with spaces to 11 characters, so one of 5 characters gets 6
                // spaces behind it; a longer code is not shortened. Quantity 2 starts the line as
                // "2 x ".
                work += QStringLiteral("%3 x %1 %2\n")
                            .arg(QString::fromUtf8(code).leftJustified(11, QLatin1Char(' ')), cut(desc, 90))
                            .arg(qint64(qty));
                break;
            case 1:
                if (!m_materialDescriptions.contains(code))
                    m_materialDescriptions.insert(code, desc);
                entry.addMaterial(group, code, desc, qty);
                materials += QStringLiteral("%1\n").arg(cut(desc, 25));
                break;
            case 2:
                entry.addSide(code);
                break;
            default:
                break;
            }
        }
    }
    // Filled just while the edit is empty. In a grouped block the lines of the first entry that
    // had codes stay, and those of later entries are not added to them.
    if (ui->hk->toPlainText().isEmpty() && !work.isEmpty()) {
        ui->hk->setPlainText(work);
        ui->hk->adjustSize();
    }
    if (ui->materials->toPlainText().isEmpty() && !materials.isEmpty()) {
        ui->materials->setPlainText(materials);
        ui->materials->adjustSize();
    }
    if (m_materialDescriptions.isEmpty()) {
        ui->materialsLabel->hide();
        ui->materials->hide();
    }
    // Every line of codes and materials in sight: the lines at the edits' own spacing, with the
    // documents' margins and the dotted rule.
    const auto textHeight = [](const QTextEdit *edit) {
        // Counts text blocks as lines, which holds because the constructor turned wrapping off.
        // The newline at the end of the text adds one block: two codes make 3 blocks, and with a
        // spacing of 15 and a margin of 4 the height is 3 * 15 + 8 + 2 = 55.
        const QTextDocument *document = edit->document();
        return document->blockCount() * edit->fontMetrics().lineSpacing() + int(2 * document->documentMargin()) + 2;
    };
    ui->tableFrame->setFixedHeight(qMax(textHeight(ui->hk), textHeight(ui->materials)) + ui->codeLabel->sizeHint().height()
                                   + 8);
    if (ui->hk->toPlainText().remove(QLatin1Char(' ')).isEmpty() && work.isEmpty() && m_materialDescriptions.isEmpty())
        ui->tableFrame->hide();

    // Has to run before the implant number is added below: it may hide the comment frame, which
    // that step shows again, and it puts the entry's comment in just while the label is empty.
    fillNotes(index);

    if (m_tooth) {
        // The implant number is kept on the patient's chart tooth and not on the visit's own
        // m_tooth, so the chart is searched for the tooth with the same number. The value is
        // escaped because the label shows HTML.
        for (auto it = m_chartTeeth.cbegin(); it != m_chartTeeth.cend(); ++it) {
            const Data::Tooth *tooth = it.value();
            if (!tooth || tooth->toothId() != m_tooth->toothId())
                continue;
            const QString number = tooth->additionalValue("impNumber").toString();
            if (number.isEmpty())
                continue;
            ui->commentFrame->show();
            ui->edit->setText(ui->edit->text() + QStringLiteral("<br/>") + tr("Implantaadi nr") + QStringLiteral(": ")
                              + number.toHtmlEscaped());
        }
    }
    updateEditButtons(index);
    fillPictures();
}

// Composes the notes label from six documents: comment and clinic comment of the first entry (a,
// c) and of the current one (b, d), then the first entry's anamnesis and findings (e, f). For
// index 0 the first and the current entry are the same, so the branches for differing texts stay
// idle.
void ToothVisitWidget::fillNotes(quint8 index)
{
    const Data::ToothVisit first = m_entries.value(0);
    const Data::ToothVisit current = m_entries.value(index);
    auto comment = [](const QString &text) {
        auto *document = new QTextDocument;
        // Qt writes a DOCTYPE HTML line at the head of its rich text, so the capital letters tell
        // stored rich text from typed text. A plain comment such as "a < b" goes in as plain text
        // and keeps its sign instead of being read as a tag.
        if (text.contains(QLatin1String("HTML")))
            document->setHtml(text);
        else
            document->setPlainText(text);
        return document;
    };
    auto html = [](const QString &text) {
        auto *document = new QTextDocument;
        document->setHtml(text);
        return document;
    };
    QScopedPointer<QTextDocument> a(comment(first.comment())), b(comment(current.comment()));
    QScopedPointer<QTextDocument> c(html(first.commentC())), d(html(current.commentC()));
    QScopedPointer<QTextDocument> e(new QTextDocument), f(new QTextDocument);
    if (ChartSession::specialties()) {
        // Plain text going into HTML: it is escaped first and its newlines are turned into breaks
        // afterwards. In the other order the break tags would be escaped as well and appear as
        // text.
        const QString anamnesis = first.blob("visitAnamnesisText").text();
        const QString objective = first.blob("visitObjectiveText").text();
        if (!anamnesis.isEmpty())
            e->setHtml(tr("Anamnees, kaebus:<br />%1").arg(anamnesis.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"))));
        if (!objective.isEmpty())
            f->setHtml(tr("Objektiivne leid, üldseisund:<br />%1").arg(objective.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"))));
        const QString speciality = first.mapValue(QStringLiteral("speciality"));
        // An entry that names a speciality shows these two texts just to users of the same one.
        // Without a stored speciality they are shown to everyone. Clearing the documents makes
        // them blank for the tests below.
        if (!speciality.isNull() && Socket::user().param(QStringLiteral("speciality")).toString() != speciality) {
            e->clear();
            f->clear();
        }
    }
    if (blank(*a) && blank(*b) && blank(*c) && blank(*d) && blank(*e) && blank(*f)) {
        ui->commentFrame->hide();
        return;
    }
    // Stored comments are shown as text with their own formatting; their links open only
    // through the program's handler (http and https).
    if (ui->edit->text().isEmpty() && !a->toPlainText().isEmpty())
        ui->edit->setText(a->toHtml());
    else if (current.comment() != first.comment())
        ui->edit->setText(ui->edit->text() + QStringLiteral("<br/>") + b->toHtml());
    // With no comment in the label, the clinic comment opens it; otherwise it follows behind a
    // break. The contains tests keep a clinic comment that is already in the label from being
    // added again when a further entry joins the block.
    if (ui->edit->text().isEmpty()) {
        if (!blank(*c))
            ui->edit->setText(c->toHtml());
        if (current.commentC() != first.commentC() && !blank(*d))
            ui->edit->setText(d->toHtml());
    } else {
        const QString text = ui->edit->text();
        if (!blank(*c) && !text.contains(c->toHtml()))
            ui->edit->setText(text + QStringLiteral("<br/>") + c->toHtml());
        else if (current.commentC() != first.commentC() && !blank(*d) && !text.contains(d->toHtml()))
            ui->edit->setText(text + QStringLiteral("<br/>") + d->toHtml());
    }
    if (ChartSession::specialties()) {
        if (!blank(*e))
            ui->edit->setText(ui->edit->text() + QStringLiteral("<br/>") + e->toHtml());
        if (!blank(*f))
            ui->edit->setText(ui->edit->text() + QStringLiteral("<br/>") + f->toHtml());
    }
}

// Decides which of the three pictures the block needs and sets the heights for them; the scenes
// themselves are left to makeScenes. In a grouped block, a general entry or one without a chart
// object, the three flags stay false and the pictures disappear.
void ToothVisitWidget::fillPictures()
{
    const Data::ToothVisit first = m_entries.value(0);
    bool surfaces = false, tooth = false, endo = false;
    if (!m_grouped && first.firstTooth() != 0 && first.firstObject() != 0 && m_tooth) {
        const QMap<quint16, quint8> actions = m_tooth->sideActions();
        for (auto it = actions.cbegin(); it != actions.cend() && !(surfaces && tooth && endo); ++it) {
            // An action with value 0 is not set and calls for no picture.
            if (it.value() == 0)
                continue;
            // The high byte of the key is the action's group. Key 0x0203 gives group 2, a surface;
            // 0x0501 gives 5, the tooth; 0x3D01 gives 61, a root canal. Group 60 and those above
            // 70 bring no picture.
            const int group = it.key() >> 8;
            if (group < 3)
                surfaces = true;
            else if (group <= 59)
                tooth = true;
            else if (group >= 61 && group <= 70)
                endo = true;
        }
    }
    m_wantsEndoScene = endo;
    m_wantsToothScene = tooth;
    m_wantsSideScene = surfaces;
    ui->endoWidget->setVisible(endo);
    if (tooth)
        ui->sceneFrame->setMinimumHeight(152);
    else
        ui->toothView->hide();
    // The frame's minimum height depends on which views remain: 202 for tooth and surfaces
    // together, 152 for the tooth alone, 50 for the surfaces alone. With neither, the whole frame
    // is hidden.
    if (surfaces)
        ui->sceneFrame->setMinimumHeight(tooth ? 202 : 50);
    else if (!tooth)
        ui->sceneFrame->hide();
    else
        ui->sideView->hide();
    // A block that is already on screen gets no further show event for this, so its scenes are
    // made now.
    if (isVisible())
        makeScenes();
}

// Can be called any number of times: each scene is made once, when it is wanted and its view has
// none yet. The test also protects scale(), which multiplies the view's present scale and would
// shrink the picture again at every call.
void ToothVisitWidget::makeScenes()
{
    if (m_wantsEndoScene && !ui->endoView->scene()) {
        auto *scene = new EndoScene(ui->endoView);
        scene->setTooth(m_tooth);
        ui->endoView->setScene(scene);
        ui->endoView->scale(0.38, 0.38);
    }
    if (m_wantsToothScene && !m_toothScene) {
        m_toothScene = new VisitScene(false, ToothDataList(), m_renderer, ui->toothView);
        m_toothScene->setTooth(m_tooth);
        ui->toothView->setScene(m_toothScene);
    }
    if (m_wantsSideScene && !m_sideScene) {
        m_sideScene = new VisitScene(true, ToothDataList(), m_renderer, ui->sideView);
        m_sideScene->setTooth(m_tooth);
        ui->sideView->setScene(m_sideScene);
    }
}

// Building the scenes waits for the first show, so blocks of a long diary that never come on
// screen cost none. Later show events find the scenes in place and change nothing.
void ToothVisitWidget::showEvent(QShowEvent *event)
{
    makeScenes();
    QWidget::showEvent(event);
}

bool ToothVisitWidget::hostEditsVisits() const
{
    return !m_host || m_host->editsVisits();
}

// Shows or hides change and delete for one entry, according to the user, the entry's age and its
// e-health state. It is run again after a cancellation, which can open the entry for change.
void ToothVisitWidget::updateEditButtons(quint8 index)
{
    // The value 255 stands for no index: given as the argument it means the current entry, and as
    // m_currentIndex it means entry 0.
    const int i = m_currentIndex == 255 ? 0 : (index == 255 ? m_currentIndex : index);
    const Data::ToothVisit entry = m_entries.value(i);
    const Data::User creator = Model::doctor(entry.createdBy(), false);
    const quint32 resident = creator.residentDoctor();
    const int visitDays = Socket::value("Bills/visitDays", Data::FirmLevel, 2).toInt();
    const QDate today = Socket::dateTime().date();
    // visitDays counts today as the first day. With the default 2 and today the 10th, the limit is
    // the 9th: an entry of the 9th may still be changed, one of the 8th is too old. The first
    // entry's date decides for the block.
    const bool tooOld = m_entries.value(0).appoint().appDate() < today.addDays(-(visitDays - 1));
    const Data::User user = Socket::user();
    // An entry without a creator (0) belongs to nobody, even to a user whose id is 0. The doctor
    // named as the creator's resident doctor counts as its owner too.
    const bool own = (entry.createdBy() != 0 && entry.createdBy() == user.id()) || (resident != 0 && resident == user.id());
    // Managers and owners are bound to the day limit, administrators are not. For administrators
    // too, the next line still hides the buttons if the entry was sent to e-health or the host
    // does not edit visits.
    const bool allowed = (((user.level() & Data::User::ManagerLevel) || own) && !tooOld) || (user.level() & Data::User::AdministratorLevel);
    const bool hidden = !allowed || entry.isSentToEHealth() || !hostEditsVisits();
    ui->btnChange->setHidden(hidden);
    ui->btnDelete->setHidden(hidden);
}

void ToothVisitWidget::hideActionButtons()
{
    for (QWidget *widget : {static_cast<QWidget *>(ui->visitAddTooth), static_cast<QWidget *>(ui->visitPrint),
                            ui->billsWidget, static_cast<QWidget *>(ui->visitAddBill),
                            static_cast<QWidget *>(ui->visitRecipe), static_cast<QWidget *>(ui->visitDirective),
                            static_cast<QWidget *>(ui->visitProof)})
        widget->hide();
}

void ToothVisitWidget::setFollowingEntry(bool same)
{
    hideActionButtons();
    m_sameDiagnosis = same;
}

bool ToothVisitWidget::hasChartMarks() const
{
    return m_tooth && !m_tooth->sideActions().isEmpty();
}

// Membership in the group is what makes the click leave as visitBillButtonClicked, and the filter
// keeps a right click on the button from opening the block's menu.
void ToothVisitWidget::addBillButton(QPushButton *button)
{
    m_billButtons->addButton(button);
    ui->billsLayout->addWidget(button);
    button->installEventFilter(this);
}

// Matches by a part of the object name. The button leaves the group at once, so it sends no more
// clicks through it, but is destroyed by deleteLater, which allows the call to come from that
// button's own click.
void ToothVisitWidget::removeBillButtons(const QString &text)
{
    for (QPushButton *button : ui->billsWidget->findChildren<QPushButton *>()) {
        if (!button->objectName().contains(text))
            continue;
        m_billButtons->removeButton(button);
        button->deleteLater();
    }
}

// Changes nothing here: the host opens the entries for editing, and they go to it as a whole,
// grouped ones included.
void ToothVisitWidget::on_btnChange_clicked()
{
    emit visitChangeClicked(m_entries);
}

void ToothVisitWidget::on_btnDelete_clicked()
{
    if (Questions::ask(nullptr, tr("Visiidi kustutamine"), tr("Oled kindel, et soovid visiiti kustutada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        emit visitDeleteClicked(m_entries);
}

void ToothVisitWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted even when no menu follows, so that a right click on the block does not go on to the
    // widgets around it.
    event->accept();
    const Data::User user = Socket::user();
    // A change waiting for its confirmation is not changed again meanwhile.
    if (!Data::Rights::mayChangeOthersToothEntries(Data::Rights::writerOf(user)) || m_confirming)
        return;
    const Data::ToothVisit first = m_entries.value(0);
    const QString speciality = first.mapValue(QStringLiteral("speciality"));
    const QString mark = first.mapValue(QStringLiteral("xtee"));
    QMenu menu(tr("Vali tegevus"));
    menu.setTitle(tr("Vali tegevus"));
    // The number stored in each action is the code that runAction switches on; a new menu item
    // needs its case in both of the switches there.
    auto add = [&menu](const QString &text, int code) { menu.addAction(text)->setData(code); };
    add(tr("Muuda raviarsti"), 0);
    add(tr("Muuda kuupäeva"), 1);
    // The assistants and the deletion are the card's to carry out.
    const bool hostEdits = hostEditsVisits();
    if (hostEdits)
        add(tr("Muuda assistenti/tehnikut"), 2);
    add(tr("Muuda kommentaari"), 3);
    if (!ChartSession::specialties() || speciality.isNull()
        || user.param(QStringLiteral("speciality")).toString() == speciality)
        add(tr("Muuda kliiniku kommentaari"), 9);
    // Offered just for a block with one entry, at most one tooth and no chart marks. Marks are
    // recorded for a tooth's place on the chart, and a new number would leave them behind at the
    // old one.
    if (!m_grouped && first.toothList().size() <= 1 && (!m_tooth || m_tooth->sideActions().isEmpty()))
        add(tr("Muuda hamba numbrit"), 5);
    add(tr("Muuda diagnoose"), 7);
    // Administrators may delete whatever the e-health mark says. Others may if there is no mark at
    // all, and managers also with a mark other than 2.
    if (hostEdits && ((user.level() & Data::User::AdministratorLevel) || mark.isNull() || ((user.level() & Data::User::ManagerLevel) && mark != QLatin1String("2"))))
        add(tr("Kustuta"), 8);
    QAction *chosen = menuRun() ? menuRun()(&menu) : menu.exec(QCursor::pos());
    if (!chosen)
        return;
    // The code is copied out here because the menu and its actions die with this function, while
    // the action runs later from the event loop. Queued with this as its context, the call is
    // dropped if the block is destroyed first.
    const int code = chosen->data().toInt();
    // The menu is gone before the action runs.
    QMetaObject::invokeMethod(this, [this, code] { runAction(code); }, Qt::QueuedConnection);
}

// Carries out one menu action in two steps: the first switch builds the input fields in a message
// box, the second applies them to the entries after Ok. Most actions end in pushEntries;
// assistants and deletion return earlier, because the host carries them out.
void ToothVisitWidget::runAction(int code)
{
    if (code == 5) {
        runToothPicker();
        return;
    }
    if (m_entries.isEmpty())
        m_entries << Data::ToothVisit();
    const Data::ToothVisit first = m_entries.first();
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    auto *grid = new QGridLayout;
    // QMessageBox lays itself out with a QGridLayout, and the fields go into its first cell. The
    // cast guards against a style or version where that is not so.
    if (auto *boxGrid = qobject_cast<QGridLayout *>(box.layout()))
        boxGrid->addLayout(grid, 0, 0);
    // Each pointer is set just in the case that needs it, and the second switch uses it under the
    // same code. The widgets belong to the box and live until this function returns.
    QComboBox *doctors = nullptr;
    QDateEdit *date = nullptr;
    QListView *assistants = nullptr;
    FavoriteEdit *text = nullptr;
    QList<PlainDiagnoseEdit *> diagnoses;
    switch (code) {
    case 0: {
        box.setWindowTitle(tr("Vali raviarst:"));
        doctors = new QComboBox(&box);
        doctors->setObjectName(QStringLiteral("doctors"));
        doctors->setModel(Model::instance()->doctorsQueryModel(0, {}, QStringLiteral("lastname|firstname")));
        doctors->setModelColumn(1);
        for (int row = 0; row < doctors->model()->rowCount(); ++row) {
            if (doctors->model()->index(row, 0).data(Qt::EditRole).toUInt() == first.createdBy()) {
                doctors->setCurrentIndex(row);
                break;
            }
        }
        grid->addWidget(doctors, 0, 0, 1, 2);
        break;
    }
    case 1:
        box.setWindowTitle(tr("Vali kuupäev:"));
        date = new QDateEdit(first.appoint().appDate(), &box);
        date->setObjectName(QStringLiteral("date"));
        date->setCalendarPopup(true);
        grid->addWidget(date, 0, 0, 1, 2);
        break;
    case 2: {
        assistants = new QListView(&box);
        assistants->setObjectName(QStringLiteral("assistants"));
        auto *model = new AssistantFilterModel(true, Model::instance()->assistantModel(), assistants);
        assistants->setModel(model);
        assistants->setModelColumn(1);
        assistants->setMinimumSize(200, 200);
        assistants->setEditTriggers(QAbstractItemView::NoEditTriggers);
        assistants->setAlternatingRowColors(true);
        assistants->setSelectionMode(QAbstractItemView::SingleSelection);
        assistants->setSelectionBehavior(QAbstractItemView::SelectRows);
        auto select = [&](quint32 id) {
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->index(row, 0).data(Qt::EditRole).toUInt() == id) {
                    assistants->setCurrentIndex(model->index(row, 1));
                    return;
                }
            }
        };
        if (first.assistant() != 0)
            select(first.assistant());
        if (first.mapValue(QStringLiteral("tId")).toUInt() != 0)
            select(first.mapValue(QStringLiteral("tId")).toUInt());
        grid->addWidget(assistants, 0, 0, 1, 2);
        break;
    }
    case 3:
    case 9: {
        box.setWindowTitle(code == 3 ? tr("Muuda kommentaari:") : tr("Muuda kliiniku kommentaari:"));
        text = new FavoriteEdit(&box);
        text->setObjectName(QStringLiteral("text"));
        text->setFavoriteId(code == 3 ? 1 : 34);
        text->setMinimumSize(300, 200);
        if (code == 3) {
            const QString comment = first.comment();
            text->setHtml(VisitDiary::noteHtml(comment));
        } else {
            text->setHtml(first.commentC());
        }
        grid->addWidget(text, 0, 0, 1, 2);
        break;
    }
    case 7:
        box.setWindowTitle(tr("Muuda diagnoose:"));
        for (int row = 0; row < 4; ++row) {
            grid->addWidget(new QLabel(tr("Diagnoos %1").arg(row + 1), &box), row, 0);
            auto *edit = new PlainDiagnoseEdit(&box);
            edit->setObjectName(QStringLiteral("diagnosis%1").arg(row + 1));
            if (row == 0) {
                // The placeholder CUSTOM is not a code to edit, so the field stays empty and the
                // description alone is shown.
                edit->setText(first.rhkCode() == "CUSTOM" ? QString() : QString::fromUtf8(first.rhkCode()));
                edit->setDescription(first.rhkDescription());
            } else {
                edit->setText(first.mapValue(QStringLiteral("diag%1").arg(row + 1)));
                edit->setDescription(first.mapValue(QStringLiteral("desc%1").arg(row + 1)));
            }
            grid->addWidget(edit, row, 1);
            diagnoses << edit;
        }
        break;
    case 8:
        box.setWindowTitle(tr("Kande kustutamine"));
        box.setText(tr("Oled kindel, et soovid selle kande kustutada?"));
        break;
    default:
        return;
    }
    // Whatever does not end with Ok leaves the entries as they were, since nothing has been
    // written to them up to this point.
    const int result = editorRun() ? editorRun()(&box, code) : box.exec();
    if (result != QMessageBox::Ok)
        return;

    switch (code) {
    case 0: {
        const quint16 doctor = quint16(doctors->model()->index(doctors->currentIndex(), 0).data(Qt::EditRole).toUInt());
        for (Data::ToothVisit &entry : m_entries)
            entry.setCreatedBy(doctor);
        break;
    }
    case 1: {
        Data::Appoint moved = first.appoint();
        moved.setAppDate(date->date());
        for (Data::ToothVisit &entry : m_entries)
            entry.setAppoint(moved);
        break;
    }
    case 2: {
        int assistant = 0, technician = 0;
        const QModelIndexList rows = assistants->selectionModel()->selectedRows();
        // Row 0 alone counts as no choice: both ids stay 0 and go out that way. For other rows the
        // type decides which id is set, 0 for the assistant and 1 for the technician.
        if (!(rows.size() == 1 && rows.first().row() == 0)) {
            for (const QModelIndex &row : rows) {
                const Data::Assistant chosen(row.data(Qt::UserRole));
                if (chosen.id() == 0)
                    continue;
                if (chosen.type() == 0)
                    assistant = chosen.id();
                else if (chosen.type() == 1)
                    technician = chosen.id();
            }
        }
        // Goes out by appointment number and not with the entries, because the change concerns the
        // whole appointment. Nothing is pushed or confirmed here: visitSaved follows at once.
        emit setAssistantsToAppointSig(int(first.appoint().appId()), assistant, technician);
        writeLog();
        emit visitSaved();
        return;
    }
    case 3:
        // The editor was filled with HTML, but this comment is stored as plain text; the clinic
        // comment in case 9 keeps its formatting.
        for (Data::ToothVisit &entry : m_entries)
            entry.setComment(text->toPlainText());
        break;
    case 7:
        for (Data::ToothVisit &entry : m_entries) {
            entry.setRhkCode(diagnoses.at(0)->text().toUtf8());
            entry.setRhkDescription(diagnoses.at(0)->description());
            // Empty rows are stored as empty values, which clear the earlier diagnoses.
            for (int row = 1; row < 4; ++row) {
                entry.setMapValue(QStringLiteral("diag%1").arg(row + 1), diagnoses.at(row)->text() + QLatin1String(""));
                entry.setMapValue(QStringLiteral("desc%1").arg(row + 1),
                                  diagnoses.at(row)->description() + QLatin1String(""));
            }
        }
        break;
    case 8:
        // The box has already asked for confirmation, so the request goes straight to the host.
        // Returning here keeps entries that are about to be deleted from being pushed.
        emit visitDeleteClicked(m_entries);
        return;
    case 9:
        // toHtml() gives a whole page even for an empty editor, so emptiness is tested on the
        // plain text and stored as an empty comment.
        for (Data::ToothVisit &entry : m_entries)
            entry.setCommentC(text->toPlainText().isEmpty() ? QString() : text->toHtml());
        break;
    }
    pushEntries();
}

// Lets the user move the entry to another tooth number, or to none, and pushes the change if the
// number is a different one. Button texts carry the tooth numbers, object names the chart
// positions.
void ToothVisitWidget::runToothPicker()
{
    if (m_entries.isEmpty())
        return;
    QDialog dialog;
    Ui::TeethDialog picker;
    picker.setupUi(&dialog);
    const Data::ToothVisit first = m_entries.first();
    for (QAbstractButton *button : picker.teethButtonGroup->buttons()) {
        if (first.toothList().contains(quint8(button->text().toUInt())))
            button->setChecked(true);
        // The position is the rest of the object name: toothButton_12 gives 12. m_chartTeeth is
        // keyed by position, so the tooth standing there now supplies the number to show, which
        // for a milk tooth differs from that of the permanent one.
        const quint8 position = quint8(button->objectName().mid(int(qstrlen("toothButton_"))).toUInt());
        if (Data::Tooth *tooth = m_chartTeeth.value(position, nullptr)) {
            button->setText(QString::number(tooth->toothId()));
            button->setEnabled(tooth->hasValidPosition());
            if (tooth->isDeciduous()) {
                // A milk tooth without a valid position loses its text, and the test below hides
                // buttons without text.
                if (tooth->hasValidPosition())
                    button->setStyleSheet(QStringLiteral("QToolButton::checked {background-color: #ffd3d3; border: 1px solid black;}"));
                else
                    button->setText(QString());
            }
        }
        if (button->text().isEmpty())
            button->hide();
    }
    // The dialog's result is not read: what is checked when it closes is what counts.
    if (pickerRun())
        pickerRun()(&dialog);
    else
        dialog.exec();
    QStringList checked;
    for (QAbstractButton *button : picker.teethButtonGroup->buttons()) {
        if (button->isChecked())
            checked << button->text();
    }
    if (checked.size() >= 2) {
        Notifier::warning(nullptr, tr("Visiidi salvestamine"), tr("Korraga saab valida ainult ühe hamba"));
        return;
    }
    // Nothing checked means 0, a general entry. An entry of tooth 11 with its button unchecked
    // thus goes from 11 to 0, while an unchanged number returns below without a push.
    const quint8 number = checked.isEmpty() ? 0 : quint8(checked.first().toUInt());
    const quint8 current = first.toothList().isEmpty() ? 0 : first.toothList().first();
    if (number == current)
        return;
    Data::ToothVisit &entry = m_entries.first();
    // The new number goes in front and the earlier ones stay behind it, a general entry's 0 too.
    entry.prependTooth(number);
    // The chart position has to follow the number, since the two are stored side by side. A
    // general entry has no position, so 0 is kept as it is and not looked up.
    entry.prependObject(number == 0 ? quint8(0) : Data::Tooth::positionForToothId(number));
    pushEntries();
}

// A note for the server's log. Its result is not looked at, so a log message that fails to go out
// does not disturb the save.
void ToothVisitWidget::writeLog()
{
    Data::Request log(Data::LogMessageType, QString());
    log.setParameter(QStringLiteral("msg"), QStringLiteral("Saved ToothDialog visitList manager"));
    if (Socket *link = Socket::instance())
        link->write(log.toVariant());
}

// Sends the entries as they stand in m_entries and learns from a re-read whether they arrived.
// visitSaved is emitted after that and not on sending, so the host does not reload a change the
// server never took.
void ToothVisitWidget::pushEntries()
{
    Data::ToothVisitList list;
    const QString changer = QString::number(Socket::user().id());
    for (const Data::ToothVisit &entry : m_entries) {
        Data::ToothVisit copy = entry;
        // The changing user is noted on copies, which leaves m_entries without it. The copies are
        // kept for the comparison, as the answer should carry this value too.
        copy.setMapValue(QStringLiteral("cBy"), changer);
        list << copy;
    }
    Socket *link = Socket::instance();
    // A missing link or a failed write ends the attempt here, before the log and the re-read, so
    // the wait for confirmation never begins.
    if (!link || !link->write(Data::Response(Data::ToothVisitTypeManager, QVariant::fromValue(list), QString()).toVariant())) {
        Notifier::warning(nullptr, QStringLiteral("No connection"), LinkTexts::linkDown());
        return;
    }
    writeLog();
    // The push has no answer: a re-read of the patient's entries on the same link, answered
    // after the push was applied, tells whether the server took it.
    Data::Request reread(Data::ToothVisitType, QString());
    reread.setParameter(QStringLiteral("id"), m_appoint.appPat().id());
    // The answer may come after the card has rebuilt its diary and destroyed this block. The
    // guarded pointer then reads null and both handlers return without touching it.
    QPointer<ToothVisitWidget> guard(this);
    // Keeps the context menu closed until the result is known. Both endings, answer and
    // cancellation, have to reset it, or the block could not be changed again.
    m_confirming = true;
    link->send(reread, confirmTimeoutMs())
        .then([guard, list](const Data::Response &answer) {
            if (!guard)
                return;
            guard->m_confirming = false;
            // Starts from the answer's status and stays true just while each pushed entry is
            // found. If 7 and 8 were pushed and the answer shows the new 7 but the old 8, the
            // result is false and the user is warned. An entry with id 0 cannot be matched and
            // counts as not stored.
            bool stored = answer.status() == Data::StatusSuccess;
            const Data::ToothVisitList found = answer.data().value<Data::ToothVisitList>();
            for (const Data::ToothVisit &pushed : list) {
                bool shown = false;
                for (const Data::ToothVisit &entry : found) {
                    if (entry.id() == pushed.id() && pushed.id() != 0 && shows(entry, pushed))
                        shown = true;
                }
                stored = stored && shown;
            }
            if (stored)
                emit guard->visitSaved();
            else
                Notifier::warning(nullptr, tr("Visiidi salvestamine"), tr("Muudatus ei jõudnud serverisse."));
        })
        .onCanceled([guard] {
            if (!guard)
                return;
            guard->m_confirming = false;
            Notifier::warning(nullptr, tr("Visiidi salvestamine"), tr("Muudatus ei jõudnud serverisse."));
        });
}

void ToothVisitWidget::on_btnEtervis_clicked()
{
    // A cancellation whose answer is late may still have cancelled the document: a second one
    // would take the first's place, so that a late success of the first were lost, and the
    // register would refuse it for a document no longer there. The first's answer decides.
    if (!m_pendingCancel.isEmpty()) {
        Notifier::warning(nullptr, tr("Tühistamise tulemus pole teada"),
                          tr("Eelmise tühistamise tulemus pole veel teada; vastus võetakse arvesse, kui see saabub."));
        return;
    }
    if (Questions::ask(nullptr, tr("Visiidi tühistamine (E-tervis)"),
                       tr("Oled kindel, et soovid E-tervises visiidi tühistada ? "), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Tested again after the question, on the entry as it is now: without an entry that was sent
    // there is nothing to cancel.
    if (m_entries.isEmpty() || !m_entries.first().isSentToEHealth())
        return;
    // Made once and reused. It lies over the parent where there is one, so the surroundings of the
    // block are covered during the wait as well.
    if (!m_overlay) {
        m_overlay = new LoadingOverlay(parentWidget() ? parentWidget() : this);
        m_overlay->setTitle(tr("Palun oodake\nToimub dokumendi tühistamine..."));
    }
    m_overlay->show();
    const Data::ToothVisit first = m_entries.first();
    Data::Request request(Data::XteeType, QString());
    request.setParameter(QStringLiteral("action"), 22);
    const Data::Clinic clinic = Socket::clinic();
    // Always sent: an empty code is the server's to refuse.
    QString clinic2 = QString::fromLatin1(clinic.hasRegNoAndLicenceNo() ? clinic.regNo() : Model::company().regNo());
    // A null string is replaced by an empty one, so that the parameter goes out with a text value
    // even when no registration number is known.
    if (clinic2.isNull())
        clinic2 = QLatin1String("");
    request.setParameter(QStringLiteral("clinic2"), QVariant(clinic2));
    // The e-health id is the first choice; without it the server gets the entry's own row id.
    // nullifyCallBack accepts either kind in the answer.
    const QString xteeId = first.mapValue(QStringLiteral("xteeId"));
    if (!xteeId.isEmpty())
        request.setParameter(QStringLiteral("xteeId"), xteeId);
    else
        request.setParameter(QStringLiteral("toothVisitMasterDataID"), first.id());
    request.setParameter(QStringLiteral("xtee"), first.mapValue(QStringLiteral("xtee")));
    // Stored before sending, because nullifyCallBack drops answers whose hash does not match. A
    // value here also means that a cancellation is open, and it survives the timeout on purpose.
    m_pendingCancel = request.hash();
    m_cancelTimeout.start(cancelTimeoutMs());
    Socket::instance()->sendTo(request, this, &ToothVisitWidget::nullifyCallBack);
}

void ToothVisitWidget::cancelTimedOut()
{
    // The register may still cancel the document: the answer stays awaited and is taken when it comes.
    if (m_overlay)
        m_overlay->hide();
    Notifier::warning(nullptr, tr("Tühistamise tulemus pole teada"),
                      tr("Server pole veel vastanud. Tühistamise tulemus pole teada; vastus võetakse arvesse, kui see saabub."));
}

// Takes the answer to the open cancellation, in time or after the timeout. The hash is cleared
// first, so a repeated answer is ignored and, after a refusal, the user may try again.
void ToothVisitWidget::nullifyCallBack(Data::Response response)
{
    if (m_pendingCancel.isEmpty() || response.hash() != m_pendingCancel)
        return;
    m_pendingCancel.clear();
    m_cancelTimeout.stop();
    if (response.status() == Data::StatusSuccess) {
        Notifier::information(nullptr, tr("Tühistamine õnnestus"), tr("Dokumendi tühistamine õnnestus"));
        // Splits a comma-separated list and skips empty parts: "4,,7" gives 4 and 7.
        auto ids = [&](const QString &key) {
            return response.parameter(key).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        };
        // Tells the host which field identifies the cancelled entries. Row ids are preferred, from
        // _docIds or else from toothVisitMasterDataID, and both go out as "id"; without either,
        // the e-health ids are used.
        if (response.parameters().contains(QStringLiteral("_docIds")))
            emit updateAfterEtervisNullify(QStringLiteral("id"), ids(QStringLiteral("_docIds")));
        else if (response.parameters().contains(QStringLiteral("toothVisitMasterDataID")))
            emit updateAfterEtervisNullify(QStringLiteral("id"), ids(QStringLiteral("toothVisitMasterDataID")));
        else
            emit updateAfterEtervisNullify(QStringLiteral("xteeId"), ids(QStringLiteral("xteeId")));
        // Cleared before updateEditButtons runs below, since that call reads the entry's e-health
        // state again to decide on change and delete.
        if (!m_entries.isEmpty())
            m_entries.first().updateMapValue(QStringLiteral("xtee"), QString());
        ui->btnEtervis->hide();
        updateEditButtons(0);
    } else {
        const QVariant data = response.data();
        // A refusal may carry something other than text; the warning then appears with its title
        // alone.
        const QString message = data.canConvert<QString>() ? data.toString() : QString();
        Notifier::warning(nullptr, tr("Tühistamine ebaõnnestus"), message);
    }
    // Hidden for success and refusal alike. After a timeout it is already hidden and this changes
    // nothing.
    if (m_overlay)
        m_overlay->hide();
}
