#include "client/src/manager/managerdialog.h"

#include "client/src/link/socket.h"
#include "client/src/reports/managerreports.h"
#include "data/records/setting.h"
#include "ui_managerdialog.h"

#include <QButtonGroup>
#include <QCloseEvent>

namespace {

// The firm's report slots (Reports/name0 ... name49); one titled slot is enough for the page.
constexpr int ManagerReportSlots = 50;

bool anyReportTitled()
{
    for (int slot = 0; slot < ManagerReportSlots; ++slot) {
        const QByteArray key = "Reports/name" + QByteArray::number(slot);
        if (!Socket::value(key, Data::FirmLevel).toString().isEmpty())
            return true;
    }
    return false;
}

} // namespace

ManagerDialog::ManagerDialog(QWidget *parent)
    : PersistentDialog(parent)
    , ui(new Ui::ManagerDialog)
{
    ui->setupUi(this);
    connect(ui->tabWidget, &QStackedWidget::currentChanged, this, &ManagerDialog::tabChanged);
    setAttribute(Qt::WA_DeleteOnClose);

    const bool timeSlots = Socket::value("WorkSchedule/v3enabled", Data::FirmLevel, false).toBool();

    m_pageButtons = new QButtonGroup(this);
    m_pageButtons->setExclusive(true);
    m_pageButtons->addButton(ui->buttonGeneral, 0);
    m_pageButtons->addButton(ui->buttonPriceList, 1);
    m_pageButtons->addButton(ui->buttonWorkSchedule, timeSlots ? 6 : 2);
    m_pageButtons->addButton(ui->buttonStatistics, 3);
    m_pageButtons->addButton(ui->buttonRaports, 4);
    m_pageButtons->addButton(ui->buttonHPAppReasons, 5);
    connect(m_pageButtons, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &ManagerDialog::tabChanged);

    // Pages whose tools are not in this window yet keep their buttons off.
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(ui->buttonPriceList), static_cast<QAbstractButton *>(ui->buttonWorkSchedule),
                                    static_cast<QAbstractButton *>(ui->buttonStatistics), static_cast<QAbstractButton *>(ui->buttonHPAppReasons)})
        button->setEnabled(false);
    ui->generalDocuments->setVisible(false);

    m_reports = new ManagerReports(ui->tabReportsMain);
    ui->reportsMainLayout->addWidget(m_reports);
    ui->buttonRaports->setEnabled(anyReportTitled());

    // The stored page is prepared when it differs from the one the form opens on; the window
    // itself always opens on the general page.
    ui->tabWidget->setCurrentIndex(Socket::value("ManagerDialog/tabWidget", Data::UserLevel, 1).toInt());
    tabChanged(0);

    if (Socket::value("Specialtys/enabled", Data::FirmLevel, false).toBool()
        && !Socket::value("Specialtys/NLKirurgia", Data::FirmLevel, false).toBool())
        ui->buttonStatistics->setVisible(false);

    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

ManagerDialog::~ManagerDialog()
{
    delete ui;
}

void ManagerDialog::tabChanged(int id)
{
    if (!m_pageButtons)
        return;
    QAbstractButton *button = m_pageButtons->button(id);
    if (!button)
        return;
    button->setChecked(true);
    // A different page makes the stack run this again, nested, for the same id.
    ui->tabWidget->setCurrentIndex(id);

    // The general and reports pages are ready from the form; the pages still to come bring their
    // first-show preparation here.
    m_preparedPages.insert(ui->tabWidget->currentWidget(), true);
}

void ManagerDialog::closeEvent(QCloseEvent *event)
{
    tabChanged(0);
    if (Socket *link = Socket::instance()) {
        link->setValue("ManagerDialog/geometry", Data::UserLevel, saveGeometry());
        link->setValue("ManagerDialog/state", Data::UserLevel, isMaximized());
        link->setValue("ManagerDialog/tabWidget", Data::UserLevel, ui->tabWidget->currentIndex());
    }
    PersistentDialog::closeEvent(event);
}

void ManagerDialog::showEvent(QShowEvent *event)
{
    const QByteArray geometry = Socket::value("ManagerDialog/geometry", Data::UserLevel).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    if (Socket::value("ManagerDialog/state", Data::UserLevel, false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
    PersistentDialog::showEvent(event);
}
