/*
 * Holds the five pages of the window and keeps button ids, tab positions and the m_pages and
 * m_loads slots on the same index, 0 to 4. setPage() swaps a page into its slot and stores its
 * loader; currentChanged() brings a page to the front and runs that loader. mayOpen() decides from
 * the current user's rights which buttons are enabled.
 */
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
    // The window deletes itself when closed, so it has to be created with new, and a plain pointer
    // to it dangles after closing.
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
    // The loader runs at every showing, not just the first, so it calls ensureLoaded() rather than
    // an unconditional load.
    setPage(1, m_messages, [page = m_messages] { page->ensureLoaded(); });
    setPage(2, new MassMessageWidget);
    m_templates = new TemplatesWidget;
    setPage(3, m_templates, [page = m_templates] { page->ensureLoaded(); });
    m_settings = new TemplatesSettingsWidget;
    setPage(4, m_settings, [page = m_settings] { page->ensureLoaded(); });
    // Changed templates reach the settings page, which offers them.
    connect(m_templates, &TemplatesWidget::messagesChanged, m_settings, &TemplatesSettingsWidget::update);
    // Repeated for all five because setPage() never touches button 0.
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
        // A bit test: the level can carry other bits beside the manager's.
        return Socket::user().level() & Data::User::ManagerLevel;
    default:
        return false;
    }
}

void CommunicationWindow::setPage(int index, QWidget *page, std::function<void()> load)
{
    if (index < 1 || index > 4 || !page)
        return;
    QWidget *place = ui->tabs->widget(index);
    // The new page goes in before the old one comes out. The old one moves to index + 1 and is
    // then removed by pointer, so the later pages keep their positions.
    ui->tabs->insertWidget(index, page);
    if (place && place != page) {
        ui->tabs->removeWidget(place);
        place->deleteLater();
    }
    m_pages[index] = page;
    m_loads[index] = std::move(load);
    m_buttons->button(index)->setEnabled(mayOpen(index));
}

void CommunicationWindow::currentChanged(int index)
{
    if (index < 0 || index > 4)
        return;
    ui->tabs->setCurrentIndex(index);
    // Needed when the page is changed from code instead of by a click. setChecked() does not emit
    // idClicked, so this slot is not entered again.
    m_buttons->button(index)->setChecked(true);
    if (index >= 1 && m_pages[index] && m_loads[index])
        m_loads[index]();
}
