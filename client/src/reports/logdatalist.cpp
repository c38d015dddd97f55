/*
 * Shows the action log for chosen filters and lets the user read, compare, print and save its
 * rows. Filtering builds a request, logs it and sends it; loadData() then ends the busy state and
 * hands the rows to the model. Selection changes keep m_selectionOrder, newest last, and
 * applySelectionRule() trims it to one row or two of the same kind, setting the highlight and the
 * actions from it. Opening and comparing fetch the stored content by row id at that moment, going
 * by m_selectionOrder, which therefore has to match the view's selection.
 */
#include "client/src/reports/logdatalist.h"

#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/print/print.h"
#include "client/src/reports/logdatamodel.h"
#include "client/src/reports/managerreports.h"
#include "client/src/reports/reportview.h"
#include "data/core/enumtexts.h"
#include "data/core/variantjson.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_logdatalist.h"

#include <QAction>
#include <QSet>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// Blocks until the box is closed. The parent is ignored and the text edit is a child of the box,
// so both are gone on return.
void showInBox(QWidget *, const QString &title, const QString &text)
{
    QMessageBox box;
    box.setWindowTitle(title);
    auto *edit = new QPlainTextEdit(&box);
    edit->setPlainText(text);
    edit->setReadOnly(true);
    edit->setMinimumSize(800, 600);
    // QMessageBox arranges its parts in a grid layout; the cast yields null for another kind of
    // layout, and the edit is then not placed in one.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(edit, 1, 1);
    box.exec();
}

// Returned by reference so that setTextViewer() can replace the function in place. One viewer
// serves all dialogs of the process.
LogDataList::TextViewer &textViewer()
{
    static LogDataList::TextViewer viewer = showInBox;
    return viewer;
}

int &loadTimeout()
{
    static int ms = 2 * 60 * 1000;
    return ms;
}

QDate today() { return Socket::dateTime().date(); }

} // namespace

LogDataList::LogDataList(QWidget *parent) : PersistentDialog(parent), ui(new Ui::LogDataList)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("LogDataList"));
    ui->filterButton->setIcon(QIcon(QStringLiteral(":/images/images/document_find_48x48.png")));
    ui->printLogs->setIcon(QIcon(QStringLiteral(":/images/images/printer_48x48.png")));
    ui->savePDFLogs->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    ui->saveCSVLogs->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->dateTo->setDate(today());
    ui->dateFrom->setDate(QDate(today().year(), today().month(), 1));

    // Column 1 is what the user sees, while filtering reads column 0 of the same row as the value
    // to send. Without a cache the list gets no model and filtering sends an empty user.
    if (Model *cache = Model::instance()) {
        ui->userSelect->setModel(cache->allUsersComboModel());
        ui->userSelect->setModelColumn(1);
    }
    m_model = new LogDataModel(ui->logDataTree);
    ui->logDataTree->setModel(m_model);
    if (!(Socket::user().level() & Data::User::AdministratorLevel)) {
        ui->labelLogLevel->hide();
        ui->radioLogErrors->hide();
        ui->radioLogAll->hide();
    }
    connect(ui->patientSelect, &SearchPatientEdit::selected, this, &LogDataList::patientSelectSelected);

    // Any choice present before the refill is found again by its data. findData() gives -1 when it
    // is gone, which qMax turns into row 0, the blank entry.
    const QString previous = ui->docTypeSelect->currentData().toString();
    ui->docTypeSelect->clear();
    ui->docTypeSelect->addItem(QString(), QString());
    const Data::StringMap areas = Data::areaNames();
    for (auto it = areas.constBegin(); it != areas.constEnd(); ++it)
        ui->docTypeSelect->addItem(it.value(), it.key());
    ui->docTypeSelect->setCurrentIndex(qMax(0, ui->docTypeSelect->findData(previous)));

    // Row 0 is blank and means no filter: on_filterButton_clicked() reads a choice only from rows
    // above 0, here and in the document types.
    ui->actionSelect->addItem(QString(), 0);
    for (int code : LogDataModel::offeredActions())
        ui->actionSelect->addItem(LogDataModel::actionText(code), code);

    m_openAction = new QAction(QIcon(QStringLiteral(":/images/images/document_32x32.png")), tr("&Ava..."), this);
    m_compareAction = new QAction(QIcon(QStringLiteral(":/images/images/copy_16x16.png")), tr("&Võrdle..."), this);
    ui->logDataTree->addAction(m_openAction);
    ui->logDataTree->addAction(m_compareAction);
    connect(m_openAction, &QAction::triggered, this, &LogDataList::openJson);
    connect(m_compareAction, &QAction::triggered, this, &LogDataList::compareJson);
    // setModel() gives the view a new selection model, so this has to come after it. Another
    // setModel() later would leave the slot connected to the old selection model.
    connect(ui->logDataTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LogDataList::logDataSelectionChanged);
    ui->logDataTree->installEventFilter(this);
    ui->logDataTree->hideColumn(LogDataModel::IdColumn);
    ui->logDataTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_overlay = new LoadingOverlay(this);
    m_overlay->hide();
}

// Defined here because unique_ptr needs the complete Ui::LogDataList to delete it, and the header
// only declares that class.
LogDataList::~LogDataList() = default;

// An empty function brings back the message box, so textViewer() can be called without a check.
void LogDataList::setTextViewer(const TextViewer &viewer) { textViewer() = viewer ? viewer : TextViewer(showInBox); }

void LogDataList::setLoadTimeout(int ms) { loadTimeout() = ms; }

// ---- period ----

void LogDataList::setPeriod(const QDate &from, const QDate &to)
{
    // Each end's change handler may drag the other end along. With 10 to 20 March shown and 1 to
    // 28 February asked for, setting the end pulls the start to 28 February, and the next line
    // puts the start on 1 February.
    ui->dateTo->setDate(to);
    ui->dateFrom->setDate(from);
    ui->dateTo->setDate(to);
}

// Pushes the end forward so that the period never runs backwards. The end's own handler then finds
// both dates equal and changes nothing, which stops the exchange.
void LogDataList::on_dateFrom_dateChanged(const QDate &date)
{
    if (ui->dateTo->date() < date)
        ui->dateTo->setDate(date);
}

void LogDataList::on_dateTo_dateChanged(const QDate &date)
{
    if (ui->dateFrom->date() > date)
        ui->dateFrom->setDate(date);
}

// 366 days is exactly the longest span that on_filterButton_clicked() accepts without a patient; a
// longer one here would be refused.
void LogDataList::on_dateAll_linkActivated() { setPeriod(today().addDays(-366), today()); }

void LogDataList::on_dateThisMonth_linkActivated() { setPeriod(QDate(today().year(), today().month(), 1), today()); }

void LogDataList::on_dateLastMonth_linkActivated()
{
    // addMonths() clamps to the length of the target month: 31 March gives 28 or 29 February, so
    // the result is always in the previous month and its year and month can be used directly.
    const QDate last = today().addMonths(-1);
    setPeriod(QDate(last.year(), last.month(), 1), QDate(last.year(), last.month(), last.daysInMonth()));
}

void LogDataList::on_dateFromLast_linkActivated()
{
    const QDate last = today().addMonths(-1);
    setPeriod(QDate(last.year(), last.month(), 1), today());
}

void LogDataList::on_dateToday_linkActivated() { setPeriod(today(), today()); }

void LogDataList::on_dateYesterday_linkActivated() { setPeriod(today().addDays(-1), today().addDays(-1)); }

// ---- filtering ----

void LogDataList::on_filterButton_clicked()
{
    const int userRow = ui->userSelect->currentIndex();
    const QString user = userRow > 0 && ui->userSelect->model()
                             ? ui->userSelect->model()->index(userRow, 0).data().toString()
                             : QString();
    // Both the text and a non-zero id are needed, so emptying the field is enough to drop the
    // patient from the filter.
    const bool patientChosen = !ui->patientSelect->text().isEmpty() && ui->patientSelect->patient().id() != 0;
    const QString patient = patientChosen ? QString::number(ui->patientSelect->patient().id()) : QString();
    // The limit counts the days between the dates: 1 January 2023 to 2 January 2024 is 366 and
    // passes, one day more is refused. A chosen patient lifts the limit.
    if (!patientChosen && ui->dateFrom->date().daysTo(ui->dateTo->date()) > 366) {
        Notifier::warning(this, tr("Filtreerimine"),
                          tr("Kui patsient ei ole valitud, siis kuupäevade vahemik ei saa olla pikem kui 1 aasta(t)!"));
        return;
    }
    const QString docType = ui->docTypeSelect->currentIndex() > 0 ? ui->docTypeSelect->currentData().toString() : QString();
    const QString action = ui->actionSelect->currentIndex() > 0 ? QString::number(ui->actionSelect->currentData().toInt()) : QString();
    if (!m_busyLabel) {
        m_busyLabel = listBusyLabel(this);
    }
    // The button stays disabled and the label visible until loadData() runs, so each way out below
    // has to lead there.
    ui->filterButton->setEnabled(false);
    m_busyLabel->show();
    m_busyLabel->raise();

    Data::Request request(Data::LogDataRowListType, QString());
    // Variants, so that empty filters travel as the empty texts they are.
    request.setParameter(QStringLiteral("dateFrom"), QVariant(QDateTime(ui->dateFrom->date(), QTime(0, 0, 0))));
    // The last day is included up to its last second; with midnight here, a period of a single day
    // would cover just one instant.
    request.setParameter(QStringLiteral("dateTo"), QVariant(QDateTime(ui->dateTo->date(), QTime(23, 59, 59))));
    request.setParameter(QStringLiteral("user"), QVariant(user));
    request.setParameter(QStringLiteral("patient"), QVariant(patient));
    request.setParameter(QStringLiteral("docType"), QVariant(docType));
    request.setParameter(QStringLiteral("docId"), QVariant(ui->docIdSelect->text()));
    request.setParameter(QStringLiteral("action"), QVariant(action));
    request.setParameter(QStringLiteral("logLevelErrors"), QVariant(ui->radioLogErrors->isChecked()));

    QJsonObject content;
    // The log row takes the parameters back from the request, so a filter added above is logged
    // without further work. The key "function" is added as an empty text when the request has
    // none.
    const QVariantMap parameters = request.parameters();
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        content.insert(it.key(), Data::toJson(it.value(), 0));
    if (!content.contains(QStringLiteral("function")))
        content.insert(QStringLiteral("function"), QString());
    writeReportLog(QStringLiteral("Logide filtreerimine"), content);

    Socket *link = Socket::instance();
    // Numbers the filterings so that a late answer can be recognised: if 4 and 5 are both under
    // way, the answer to 4 finds m_load at 5 and is dropped, whichever arrives first.
    const int load = ++m_load;
    // Without a link a failed answer takes the usual way through loadData(), which restores the
    // button and shows the warning.
    if (!link) {
        Data::Response failed(request);
        failed.setStatus(Data::StatusFailed);
        loadData(failed);
        return;
    }
    link->send(request, loadTimeout()).then(this, [this, load](const Data::Response &answer) {
        // A later filtering's answer replaces this one's.
        if (load == m_load)
            loadData(answer);
    });
}

void LogDataList::loadData(const Data::Response &answer)
{
    // The busy state ends before the answer is judged, so a failure leaves the dialog usable with
    // the earlier rows still listed. The label is null if no filtering has created it yet.
    if (m_busyLabel)
        m_busyLabel->hide();
    ui->filterButton->setEnabled(true);
    if (answer.status() != Data::StatusSuccess || !answer.data().canConvert<Data::LogDataRowList>()) {
        Notifier::warning(this, tr("Toimingute logi"), tr("Logide laadimine ebaõnnestus."));
        return;
    }
    // The order holds row numbers of the old list. Resetting the model empties the view's
    // selection without a selectionChanged signal, so the slot would not clear them.
    m_selectionOrder.clear();
    m_model->setRows(answer.data().value<Data::LogDataRowList>());
}

void LogDataList::patientSelectSelected(const Data::Patient &patient)
{
    ui->patientSelect->setText(QStringLiteral("%1 %2").arg(patient.lastName(), patient.firstName()));
}

// ---- selection ----

void LogDataList::logDataSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Walked by ranges of rows, not by index: a select-all hands over every cell of every row,
    // and a walk of the order per cell is quadratic in the rows.
    const auto rowsOf = [](const QItemSelection &selection, const std::function<void(int)> &each) {
        for (const QItemSelectionRange &range : selection) {
            // Only ranges that cover column 0 count, so a row is visited once even when its cells
            // arrive in several ranges.
            if (range.left() > 0 || range.right() < 0)
                continue;
            for (int row = range.top(); row <= range.bottom(); ++row)
                each(row);
        }
    };
    if (!deselected.isEmpty() && !m_selectionOrder.isEmpty()) {
        // The rows as runs sorted by their first row, looked up by halving.
        QVector<QPair<int, int>> gone;
        for (const QItemSelectionRange &range : deselected) {
            if (range.left() <= 0 && range.right() >= 0)
                gone.append({range.top(), range.bottom()});
        }
        std::sort(gone.begin(), gone.end());
        QVector<QPair<int, int>> runs;
        // Touching or overlapping ranges become one run: {2,4}, {5,6}, {9,9} turn into {2,6},
        // {9,9}. The lookup below relies on runs that are sorted and apart.
        for (const auto &run : qAsConst(gone)) {
            if (!runs.isEmpty() && run.first <= runs.last().second + 1)
                runs.last().second = qMax(runs.last().second, run.second);
            else
                runs.append(run);
        }
        // Finds the last run starting at or before the row. With runs {2,6} and {9,9}, row 5 lands
        // on {2,6} and is gone, row 7 lands there too but lies past 6 and stays, and row 1 has no
        // run before it.
        const auto isGone = [&runs](int row) {
            const auto after = std::upper_bound(runs.cbegin(), runs.cend(), qMakePair(row, INT_MAX));
            return after != runs.cbegin() && (after - 1)->second >= row;
        };
        if (!gone.isEmpty()) {
            // remove_if keeps the remaining rows in their relative order, which matters because
            // the last entry stands for the newest selection.
            m_selectionOrder.erase(std::remove_if(m_selectionOrder.begin(), m_selectionOrder.end(), isGone),
                                   m_selectionOrder.end());
        }
    }
    if (!selected.isEmpty()) {
        // A single range into an empty order cannot repeat a row, so the set is needed only in the
        // other case, where it spares a search of the list for each row.
        if (m_selectionOrder.isEmpty() && selected.size() == 1) {
            rowsOf(selected, [this](int row) { m_selectionOrder << row; });
        } else {
            QSet<int> listed(m_selectionOrder.cbegin(), m_selectionOrder.cend());
            rowsOf(selected, [this, &listed](int row) {
                if (!listed.contains(row)) {
                    listed.insert(row);
                    m_selectionOrder << row;
                }
            });
        }
    }
    if (!m_adjustingSelection)
        applySelectionRule();
}

// Keeps the newest row, and the one before it if both show the same type. For the order 3, 7, 9,
// row 3 is deselected when 7 and 9 are of one type, and both 3 and 7 when they differ.
void LogDataList::applySelectionRule()
{
    const int n = m_selectionOrder.size();
    const auto typeOf = [this](int row) { return m_model->index(row, LogDataModel::TypeColumn).data().toString().toUtf8(); };
    QByteArray type;
    int id = 0;
    if (n >= 1) {
        type = typeOf(m_selectionOrder.last());
        id = m_model->index(m_selectionOrder.last(), LogDataModel::DocumentColumn).data().toInt();
    }
    int keep = 2;
    if (n >= 2)
        keep = typeOf(m_selectionOrder.last()) == typeOf(m_selectionOrder.at(n - 2)) ? 2 : 1;
    if (n > keep) {
        // select() calls logDataSelectionChanged() before it returns, and that takes the
        // deselected rows out of m_selectionOrder. The flag keeps that call from starting this
        // rule again.
        m_adjustingSelection = true;
        // One deselection of the older rows, joined into runs: one per row lets the selection
        // model and this slot walk everything again for each.
        QList<int> oldest = m_selectionOrder.mid(0, n - keep);
        std::sort(oldest.begin(), oldest.end());
        QItemSelection older;
        for (int i = 0; i < oldest.size();) {
            // Extends over consecutive rows: 1, 2, 3, 7 become the ranges 1 to 3 and 7 to 7. The
            // list has to be sorted for this.
            int last = i;
            while (last + 1 < oldest.size() && oldest.at(last + 1) == oldest.at(last) + 1)
                ++last;
            // Column 0 is enough, as the Rows flag widens the ranges to whole rows.
            older.append(QItemSelectionRange(m_model->index(oldest.at(i), 0), m_model->index(oldest.at(last), 0)));
            i = last + 1;
        }
        ui->logDataTree->selectionModel()->select(older, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        m_adjustingSelection = false;
    }
    // One row left means its document is highlighted and can be opened. With none or a pair, the
    // empty type removes the highlight.
    if (n == 1 || keep == 1) {
        m_model->setHighlight(type, id, ui->logDataTree);
        m_openAction->setEnabled(true);
    } else {
        m_model->setHighlight(QByteArray(), 0, ui->logDataTree);
        m_openAction->setEnabled(false);
    }
    m_compareAction->setEnabled(n >= 2);
}

bool LogDataList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->logDataTree && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::SelectAll)) {
        selectAllRows();
        // Returning true keeps the key from the tree, whose own select-all would otherwise run as
        // well.
        return true;
    }
    return PersistentDialog::eventFilter(watched, event);
}

// Select-all as the selection rule leaves it, in one selection change: the rows not selected yet
// count as selected after the selected ones, top to bottom, so the rule keeps the newest of them,
// with the row counted just before it when both are of one kind. Selecting every row first and
// then deselecting all but those walked every row twice and repainted the view twice.
void LogDataList::selectAllRows()
{
    const int rows = m_model->rowCount();
    QList<int> order = m_selectionOrder;
    QList<int> newest;
    // Walks up from the bottom and prepends, so the two rows stay top to bottom. With six rows and
    // row 5 selected it finds 4, then 3, giving the order 5, 3, 4; the rule then leaves 3 and 4,
    // or just 4 if their types differ.
    for (int row = rows - 1; row >= 0 && newest.size() < 2; --row) {
        if (!m_selectionOrder.contains(row))
            newest.prepend(row);
    }
    // Nothing is left to add, or the list is empty, so the selection stays as it is.
    if (newest.isEmpty())
        return;
    order += newest;
    const auto typeOf = [this](int row) { return m_model->index(row, LogDataModel::TypeColumn).data().toString(); };
    const int n = order.size();
    const int keep = n >= 2 && typeOf(order.at(n - 1)) == typeOf(order.at(n - 2)) ? 2 : 1;
    order = order.mid(qMax(0, n - keep));
    QItemSelection kept;
    for (int row : qAsConst(order))
        kept.select(m_model->index(row, 0), m_model->index(row, 0));
    // The slot still updates m_selectionOrder during this call, but in the order the ranges
    // arrive. The computed order therefore replaces it afterwards, and the rule runs once to set
    // the highlight and the actions.
    m_adjustingSelection = true;
    ui->logDataTree->selectionModel()->select(kept, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_adjustingSelection = false;
    m_selectionOrder = order;
    applySelectionRule();
}

// Waits for the answer, so the caller gets the bytes directly. The result is empty without a link,
// and an answer that holds no log row yields the content of a default-constructed one.
QByteArray LogDataList::storedContent(int row) const
{
    Socket *link = Socket::instance();
    if (!link)
        return QByteArray();
    Data::Request request(Data::LogDataRowType, QString());
    request.setParameter(QStringLiteral("id"), QVariant(int(m_model->row(row).rowId())));
    const Data::Response answer = link->call(const_cast<LogDataList *>(this), request, 5000);
    return answer.data().value<Data::LogDataRow>().content();
}

QString LogDataList::contentText(const QByteArray &content)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(content, &error);
    // Indented output puts each member on its own line and writes object keys sorted, so a
    // different key order in two contents does not show up in compareTexts(). Input that fails to
    // parse, empty input included, is kept as it came.
    QByteArray text = error.error == QJsonParseError::NoError ? json.toJson(QJsonDocument::Indented) : content;
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return QString::fromUtf8(text);
}

QString LogDataList::compareTexts(const QString &first, const QString &second)
{
    const QStringList a = first.split(QLatin1Char('\n'));
    const QStringList b = second.split(QLatin1Char('\n'));
    // The longest common run of lines, then both texts walked along it.
    const int n = a.size();
    const int m = b.size();
    // common[i][j] is the greatest number of lines that the rest of a from i and the rest of b
    // from j share in the same order, not necessarily adjacent. The extra row and column stay 0
    // for the ends. Size grows with the product of the line counts: 2000 lines each take about 16
    // MB.
    QVector<QVector<int>> common(n + 1, QVector<int>(m + 1, 0));
    for (int i = n - 1; i >= 0; --i) {
        for (int j = m - 1; j >= 0; --j)
            common[i][j] = a.at(i) == b.at(j) ? common[i + 1][j + 1] + 1 : qMax(common[i + 1][j], common[i][j + 1]);
    }
    QStringList lines;
    int i = 0;
    int j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a.at(i) == b.at(j)) {
            lines << QStringLiteral("  ") + a.at(i);
            ++i;
            ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            lines << QStringLiteral("+ ") + b.at(j++);
        } else {
            lines << QStringLiteral("- ") + a.at(i++);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void LogDataList::openJson(bool)
{
    if (m_selectionOrder.size() != 1)
        return;
    textViewer()(this, tr("Toimingute logi"), contentText(storedContent(m_selectionOrder.first())));
}

void LogDataList::compareJson(bool)
{
    // The pair is taken in the order of selection, not of time: lines found only in the row
    // selected first get "- ", those only in the later one "+ ".
    if (m_selectionOrder.size() != 2)
        return;
    // Compared here: the contents hold patients' data and go to no outside service.
    const QString first = contentText(storedContent(m_selectionOrder.at(0)));
    const QString second = contentText(storedContent(m_selectionOrder.at(1)));
    textViewer()(this, tr("Võrdlus"), compareTexts(first, second));
}

// ---- printing and saving ----

void LogDataList::printOut(bool pdf)
{
    // One map serves both as the settings of the printout and as the content of the log row, which
    // is written before printing starts.
    QVariantMap parameters;
    parameters.insert(QStringLiteral("title"), tr("Logid %1 - %2")
                                                   .arg(ui->dateFrom->date().toString(QStringLiteral("dd.MM.yyyy")),
                                                        ui->dateTo->date().toString(QStringLiteral("dd.MM.yyyy"))));
    parameters.insert(QStringLiteral("landscape"), QStringLiteral("true"));
    writeReportLog(pdf ? QStringLiteral("Logide salvestamine") : QStringLiteral("Logide printimine"),
             QJsonObject::fromVariantMap(parameters));
    m_overlay->setTitle(pdf ? tr("Salvestamine...") : tr("Printimine..."));
    m_overlay->show();
    if (Print *print = Print::instance())
        print->printTable(ui->logDataTree, parameters, pdf ? Print::PdfFile : Print::UserMode);
    m_overlay->hide();
}

void LogDataList::on_printLogs_clicked() { printOut(false); }

void LogDataList::on_savePDFLogs_clicked() { printOut(true); }

void LogDataList::on_saveCSVLogs_clicked()
{
    m_overlay->setTitle(tr("Salvestamine..."));
    m_overlay->show();
    ManagerReports::saveCSV(ui->logDataTree, ManagerReports::csvFileName(QStringLiteral("logi")));
    m_overlay->hide();
}

void LogDataList::closeEvent(QCloseEvent *event)
{
    // The choices are stored while the widgets still hold them, before the base class handles the
    // event. Without a link nothing is stored.
    if (Socket *link = Socket::instance()) {
        link->setValue("EtervisList/userSelect", Data::UserLevel, ui->userSelect->currentIndex());
        link->setValue("LogDataList/patientSelect", Data::UserLevel, ui->patientSelect->text());
        link->setValue("LogDataList/docTypeSelect", Data::UserLevel, ui->docTypeSelect->currentData());
    }
    PersistentDialog::closeEvent(event);
}
