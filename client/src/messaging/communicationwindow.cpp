#include "client/src/messaging/communicationwindow.h"

#include "data/records/rights.h"

#include "client/src/link/socket.h"
#include "client/src/messaging/massmessagewidget.h"
#include "client/src/messaging/smslistwidget.h"
#include "client/src/messaging/templatessettingswidget.h"
#include "client/src/messaging/templateswidget.h"
#include "ui_communicationwindow.h"

#include <QButtonGroup>
#include <QToolButton>
#include <QVBoxLayout>

// Outside any namespace: the resource's initialiser is declared at global scope.
static void initWindowIcons()
{
    Q_INIT_RESOURCE(messaging);
}

CommunicationWindow::CommunicationWindow(QWidget *parent) : QWidget(parent), ui(new Ui::CommunicationWindow)
{
    initWindowIcons();
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    m_buttons = new QButtonGroup(this);
    QToolButton *buttons[] = {ui->buttonStatistics, ui->buttonFilter, ui->buttonPosting, ui->buttonTemplates, ui->buttonSettings};
    for (int id = 0; id < 5; ++id)
        m_buttons->addButton(buttons[id], id);
    connect(m_buttons, &QButtonGroup::idClicked, this, &CommunicationWindow::currentChanged);

    // The statistics page has no content: an empty page under a button that stays off.
    m_pages[0] = ui->statisticsTab;
    m_messages = new SMSListWidget;
    setPage(1, m_messages);
    setPage(2, new MassMessageWidget);
    m_templates = new TemplatesWidget;
    setPage(3, m_templates);
    m_settings = new TemplatesSettingsWidget;
    setPage(4, m_settings);
    for (int id = 0; id < 5; ++id)
        m_buttons->button(id)->setEnabled(mayOpen(id));
    currentChanged(1);
}

CommunicationWindow::~CommunicationWindow()
{
    delete ui;
}

bool CommunicationWindow::mayOpen(int index) const
{
    if (index == 0 || !m_pages[index])
        return false;
    const Data::Rights::Writer writer = Data::Rights::writerOf(Socket::user());
    switch (index) {
    case 1:
        return true;
    case 2:
        return Data::Rights::maySendMassMessages(writer);
    case 3:
        return Data::Rights::mayChangeMessageTemplates(writer);
    case 4:
        return Socket::user().level() & Data::User::ManagerLevel;
    default:
        return false;
    }
}

void CommunicationWindow::setPage(int index, QWidget *page)
{
    if (index < 1 || index > 4 || !page)
        return;
    QWidget *place = ui->tabs->widget(index);
    ui->tabs->insertWidget(index, page);
    if (place && place != page) {
        ui->tabs->removeWidget(place);
        place->deleteLater();
    }
    m_pages[index] = page;
    m_buttons->button(index)->setEnabled(mayOpen(index));
    // Changed templates reach the settings page, which offers them.
    if (m_pages[3] && m_pages[4] && (index == 3 || index == 4)
        && m_pages[3]->metaObject()->indexOfSignal("messagesChanged()") >= 0)
        connect(m_pages[3], SIGNAL(messagesChanged()), m_pages[4], SLOT(update()), Qt::UniqueConnection);
}

void CommunicationWindow::currentChanged(int index)
{
    if (index < 0 || index > 4)
        return;
    ui->tabs->setCurrentIndex(index);
    m_buttons->button(index)->setChecked(true);
    if (index >= 1 && m_pages[index])
        QMetaObject::invokeMethod(m_pages[index], "ensureLoaded");
}
