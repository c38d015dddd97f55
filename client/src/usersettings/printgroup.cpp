/*
 * Shows one document kind's printing choices as a row of widgets and moves them between the screen
 * and the user's settings. The constructor builds the row locked; loadSettings then picks the
 * stored entries, and saveSettings writes back whatever the widgets show. The ids 0 to 4 of the
 * radio buttons are the stored mode values, so the order of their texts is part of the settings
 * format.
 */
#include "client/src/usersettings/printgroup.h"

#include "client/src/kit/modaldialogs.h"
#include "client/src/link/socket.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

PrintGroup::PrintGroup(const QString &title, const QByteArray &key, const QByteArray &fixedPaperSize,
                       const QStringList &printers, QWidget *parent)
    : QGroupBox(title, parent)
    , m_key(key)
{
    auto *row = new QHBoxLayout(this);
    row->addWidget(new QLabel(tr("Paberi suurus"), this));
    m_sizes = new QComboBox(this);
    // A fixed size stays locked even after the owner enables the group, because Qt keeps a child
    // disabled that was disabled on its own.
    if (!fixedPaperSize.isEmpty()) {
        m_sizes->addItem(QString::fromLatin1(fixedPaperSize));
        m_sizes->setEnabled(false);
    } else {
        m_sizes->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter")});
        if (key == "print/BILL")
            m_sizes->addItem(QStringLiteral("Kassa"));
    }
    row->addWidget(m_sizes);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    m_printers = new QComboBox(this);
    m_printers->addItems(printers);
    const char *const texts[] = {QT_TR_NOOP("vaikimisi printer"), QT_TR_NOOP("näita alati printerite valikut"),
                                 QT_TR_NOOP("kasuta printerit"), QT_TR_NOOP("näita dokumendi eelvaadet"),
                                 QT_TR_NOOP("PDF")};
    for (int id = 0; id < 5; ++id) {
        auto *button = new QRadioButton(tr(texts[id]), this);
        m_modes->addButton(button, id);
        row->addWidget(button);
        if (id == 2)
            row->addWidget(m_printers);
    }
    setEnabled(false);
}

PrintGroup::~PrintGroup() = default;

void PrintGroup::loadSettings()
{
    // With no printer stored, the default printer's name is looked up. A name missing from the
    // list leaves the box as it is.
    const QString printer =
        Socket::value(m_key + "custom", Data::UserLevel, ModalDialogs::defaultPrinterName()).toString();
    const int printerRow = m_printers->findText(printer, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (printerRow >= 0)
        m_printers->setCurrentIndex(printerRow);
    const QString size = Socket::value(m_key + "size", Data::UserLevel, QStringLiteral("A4")).toString();
    const int sizeRow = m_sizes->findText(size, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (sizeRow >= 0)
        m_sizes->setCurrentIndex(sizeRow);
    // A mode outside the five leaves no button checked; saving then keeps the default printer.
    const int mode = Socket::value(m_key, Data::UserLevel, 0).toInt();
    if (QAbstractButton *button = m_modes->button(mode)) {
        button->setChecked(true);
    } else if (QAbstractButton *checked = m_modes->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // that moment.
        m_modes->setExclusive(false);
        checked->setChecked(false);
        m_modes->setExclusive(true);
    }
}

void PrintGroup::saveSettings()
{
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    // checkedId() is -1 when no button is checked; qMax turns that into 0, the default printer.
    socket->setValue(m_key, Data::UserLevel, qMax(0, m_modes->checkedId()));
    socket->setValue(m_key + "custom", Data::UserLevel, m_printers->currentText());
    socket->setValue(m_key + "size", Data::UserLevel, m_sizes->currentText());
}
