/*
 * Lists orders for a period picked by date edits or shortcuts, and acts on what is clicked in a
 * row. A click outside the badges emits orderDetailsRequested with the row's id; a badge's link
 * goes to handleUrl, which opens pdf and bdoc documents here and hands other accepted links to
 * UrlHandler. Opening fetches the document header under the overlay, writes the content to a
 * temporary file and gives that to the desktop. Editing a date does not load by itself: the list
 * follows when reload passes the period to the model.
 */
#include "client/src/ordering/materialsorderorderstabwidget.h"
#include "client/src/cache/tempfolder.h"
#include "client/src/kit/badgesviewdelegate.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/numericviewdelegate.h"
#include "client/src/link/socket.h"
#include "client/src/ordering/citocontext.h"
#include "client/src/ordering/citopickordersmodel.h"
#include "ui_materialsorderorderstab.h"

#include <QDir>
#include <QHeaderView>
#include <QTemporaryFile>

namespace {
const QString OrderLinkScheme = QStringLiteral("x-zuvelo");
const QString PdfAuthority = QStringLiteral("pdfcontent.cito.zuvelo");
const QString BdocAuthority = QStringLiteral("bdoc.cito.zuvelo");

// One folder for all instances: set from outside, or filled in by temporaryFolder at first need.
QString &folderSetting()
{
    static QString folder;
    return folder;
}

QDate today()
{
    return Socket::dateTime().date();
}
} // namespace

MaterialsOrderOrdersTabWidget::MaterialsOrderOrdersTabWidget(CitoContext *context, QWidget *parent)
    : QWidget(parent), UrlHandler(parent), ui(new Ui::MaterialsOrderOrdersTab), m_context(context)
{
    // The area library is static: the filter button's icon loads only once asked for.
    Q_INIT_RESOURCE(ordering);
    ui->setupUi(this);
    m_model = new CitoPickOrdersModel(context, this);
    m_badgesDelegate = new BadgesViewDelegate(this);
    m_badgesDelegate->setUrlHandling(2);
    m_overlay = new LoadingOverlay(this);
    m_overlay->setTitle(tr("Palun oota"));
    m_overlay->hide();

    ui->orders->setModel(m_model);
    ui->orders->hideColumn(CitoPickOrdersModel::IdColumn);
    ui->orders->setItemDelegateForColumn(CitoPickOrdersModel::BadgesColumn, m_badgesDelegate);
    auto *numeric = new NumericViewDelegate(this);
    for (int column : {CitoPickOrdersModel::SumColumn, CitoPickOrdersModel::VatColumn, CitoPickOrdersModel::TotalColumn})
        ui->orders->setItemDelegateForColumn(column, numeric);
    QHeaderView *header = ui->orders->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(CitoPickOrdersModel::PaymentDateColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(CitoPickOrdersModel::BadgesColumn, QHeaderView::ResizeToContents);
    connect(m_badgesDelegate, &BadgesViewDelegate::customUrlHandlerRequested, this,
            [this](const QUrl &url) { handleUrl(url); });
    connect(ui->filterButton, &QPushButton::clicked, this, &MaterialsOrderOrdersTabWidget::updateFilters);
    // The badges of new rows may be more than the column showed so far.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this] { ui->orders->resizeColumnToContents(CitoPickOrdersModel::BadgesColumn); });

    // The list loads the period the edits show from its first fetch on.
    const QSignalBlocker blockFrom(ui->dateFrom);
    // setupUi has already connected the date slots; both edits stay silent until the constructor
    // ends, and the period is handed to the model once by hand.
    const QSignalBlocker blockTo(ui->dateTo);
    ui->dateFrom->setDate(today());
    ui->dateTo->setDate(today());
    m_model->setPeriod(ui->dateFrom->date(), ui->dateTo->date());
}

MaterialsOrderOrdersTabWidget::~MaterialsOrderOrdersTabWidget()
{
    delete ui;
}

void MaterialsOrderOrdersTabWidget::setTemporaryFolder(const QString &folder)
{
    folderSetting() = folder;
}

QString MaterialsOrderOrdersTabWidget::temporaryFolder()
{
    QString &folder = folderSetting();
    // Tested on every call, so a folder deleted meanwhile, or a set one that does not exist, is
    // replaced. USERNAME is the Windows variable, USER the Unix one. The result goes into the
    // shared setting through the reference.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        QString user = qEnvironmentVariable("USERNAME");
        if (user.isEmpty())
            user = qEnvironmentVariable("USER");
        folder = prepareTemporaryFolder(QDir::tempPath(), user);
    }
    return folder;
}

void MaterialsOrderOrdersTabWidget::reload()
{
    m_model->setPeriod(ui->dateFrom->date(), ui->dateTo->date());
}

void MaterialsOrderOrdersTabWidget::updateFilters()
{
    reload();
}

void MaterialsOrderOrdersTabWidget::showDay(const QDate &date)
{
    ui->dateTo->setDate(date);
    ui->dateFrom->setDate(date);
    reload();
}

void MaterialsOrderOrdersTabWidget::setDates(const QDate &from, const QDate &to)
{
    // The start goes first. Moving from March to April sets 1 April, which pushes the end to 1
    // April, and then the end becomes 30 April. Given a start later than the end, both edits
    // finish on the end date.
    ui->dateFrom->setDate(from);
    ui->dateTo->setDate(to);
    reload();
}

void MaterialsOrderOrdersTabWidget::on_dateFrom_dateChanged(const QDate &date)
{
    // Keeps the start no later than the end by moving the other edit. The slot this sets off finds
    // the dates equal and stops.
    if (ui->dateTo->date() < date)
        ui->dateTo->setDate(date);
}

void MaterialsOrderOrdersTabWidget::on_dateTo_dateChanged(const QDate &date)
{
    if (ui->dateFrom->date() > date)
        ui->dateFrom->setDate(date);
}

void MaterialsOrderOrdersTabWidget::on_dateToday_linkActivated()
{
    setDates(today(), today());
}

void MaterialsOrderOrdersTabWidget::on_dateCurrentMonth_linkActivated()
{
    const QDate day = today();
    setDates(QDate(day.year(), day.month(), 1), QDate(day.year(), day.month(), day.daysInMonth()));
}

void MaterialsOrderOrdersTabWidget::on_dateLastMonth_linkActivated()
{
    // addMonths shortens the day where needed: 31 March gives the last day of February, and
    // January goes to December of the year before.
    const QDate day = today().addMonths(-1);
    setDates(QDate(day.year(), day.month(), 1), QDate(day.year(), day.month(), day.daysInMonth()));
}

void MaterialsOrderOrdersTabWidget::on_orders_clicked(const QModelIndex &index)
{
    // Clicks on badges are left to the delegate, which reports their links by itself; otherwise
    // one click could also open the details.
    if (!index.isValid() || index.column() == CitoPickOrdersModel::BadgesColumn)
        return;
    const QString id = m_model->index(index.row(), CitoPickOrdersModel::IdColumn).data().toString();
    if (!id.isEmpty())
        emit orderDetailsRequested(id);
    ui->orders->clearSelection();
}

bool MaterialsOrderOrdersTabWidget::handleUrl(const QUrl &url)
{
    if (url.scheme() == OrderLinkScheme && url.authority() == PdfAuthority) {
        // The whole query is the document id: a query of 123 asks for document 123.
        openDocument(url.query(QUrl::FullyDecoded), tr("Faili avamine"), false);
        return true;
    }
    if (url.scheme() == OrderLinkScheme && url.authority() == BdocAuthority) {
        openDocument(url.query(QUrl::FullyDecoded), tr("Laadimine"), true);
        return true;
    }
    // Besides the program's own links (signing goes on to the window), only the supplier's web
    // links are passed on: another scheme could start a local program.
    if (url.scheme() != OrderLinkScheme && url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) {
        qWarning("ordering: a link of scheme %s dropped", qPrintable(url.scheme()));
        return false;
    }
    return UrlHandler::handleUrl(url);
}

void MaterialsOrderOrdersTabWidget::openDocument(const QString &id, const QString &subTitle, bool bdoc)
{
    m_overlay->setSubTitle(subTitle);
    m_overlay->show();
    // Both outcomes hide the overlay; a cancelled request skips the first lambda and opens
    // nothing.
    m_context->documentHeader(id)
        .then(this, [this, bdoc](const Data::Cito::DocumentHeader &header) {
            if (bdoc)
                showDocumentBdocContent(header);
            else
                showDocumentPdfContent(header);
            m_overlay->hide();
        })
        .onCanceled(this, [this] { m_overlay->hide(); });
}

bool MaterialsOrderOrdersTabWidget::showDocumentPdfContent(const Data::Cito::DocumentHeader &header)
{
    return openContent(header.pdfContent(), QStringLiteral("pdf"));
}

bool MaterialsOrderOrdersTabWidget::showDocumentBdocContent(const Data::Cito::DocumentHeader &header)
{
    return openContent(header.bdocContent(), QStringLiteral("bdoc"));
}

bool MaterialsOrderOrdersTabWidget::openContent(const QByteArray &content, const QString &suffix)
{
    // A document that is not cached, or has no such content, is not opened as an empty file.
    if (content.isEmpty()) {
        Notifier::warning(this, tr("Viga"), tr("Dokument ei ole saadaval"));
        return false;
    }
    const QString folder = temporaryFolder();
    // QTemporaryFile replaces XXXXXX to make the name unique and keeps the suffix, by which the
    // desktop can pick the program.
    QTemporaryFile file(QStringLiteral("%1/zuvelo-XXXXXX.%2").arg(folder, suffix));
    // The file has to outlive this object for the other program to read it, so only the failure
    // branch removes it.
    file.setAutoRemove(false);
    // The empty folder is tested first, before anything is created. A short write counts as a
    // failure, and flush brings out errors of data still in the buffer.
    if (folder.isEmpty() || !file.open() || file.write(content) != content.size() || !file.flush()) {
        file.remove();
        Notifier::warning(this, tr("Viga"), tr("Dokumendi avamine nurjus!"));
        return false;
    }
    const QString path = file.fileName();
    // Closed before it is handed over, since Windows may refuse another program a file still held
    // open.
    file.close();
    return UrlHandler::openOnDesktop(QUrl::fromLocalFile(path));
}
