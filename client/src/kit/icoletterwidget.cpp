/*
 * Shows one tag as a check box whose letter, icon, tool tip and colour are looked up in the
 * settings by the tag's number. create turns away a tag with nothing to show; the constructor
 * makes no such check. The constructor fills the box once, while icon and letter read the settings
 * again at each call, so after a change they can differ from what is displayed.
 */
#include "client/src/kit/icoletterwidget.h"
#include "client/src/kit/kitresources.h"
#include "client/src/link/socket.h"
#include "ui_icoletterwidget.h"

IcoLetterWidget::IcoLetterWidget(uint tag, QWidget *parent) : QWidget(parent), m_tag(tag), ui(new Ui::IcoLetter)
{
    // Must come before tagIcon, which loads from the kit's resources.
    initKitResources();
    ui->setupUi(this);
    ui->checkBox->setText(letter());
    ui->checkBox->setIcon(tagIcon(tag));
    ui->checkBox->setToolTip(tagValue(QStringLiteral("Tags/name"), tag));
    QString colour = tagValue(QStringLiteral("Tags/color"), tag);
    if (colour.isEmpty())
        colour = QStringLiteral("palette(button)");
    setStyleSheet(QStringLiteral("QFrame {\n\tbackground-color: ") + colour
                  + QStringLiteral(";\n\tborder: 1px solid palette(mid);\n\tborder-radius: 3px;\n}"));
    ui->checkBox->setStyleSheet(QStringLiteral("QCheckBox { background-color: %1; }").arg(colour));
    connect(ui->checkBox, &QCheckBox::stateChanged, this, &IcoLetterWidget::stateChanged);
}

IcoLetterWidget::~IcoLetterWidget()
{
    delete ui;
}

IcoLetterWidget *IcoLetterWidget::create(uint tag)
{
    // One of the two is enough: a tag with a letter but no icon still gets a widget.
    if (tagIcon(tag).isNull() && tagValue(QStringLiteral("Tags/letter"), tag).isEmpty())
        return nullptr;
    return new IcoLetterWidget(tag);
}

QString IcoLetterWidget::tagValue(const QString &prefix, uint tag)
{
    // The number is appended to the prefix: "Tags/letter" and 7 give the key "Tags/letter7".
    return Socket::value((prefix + QString::number(tag)).toUtf8(), Data::FirmLevel).toString();
}

QIcon IcoLetterWidget::tagIcon(uint tag)
{
    const QString name = tagValue(QStringLiteral("Tags/icon"), tag);
    if (name.isEmpty())
        return QIcon();
    return QIcon(QStringLiteral(":/images/images/") + name);
}

uint IcoLetterWidget::tag() const
{
    return m_tag;
}

QIcon IcoLetterWidget::icon() const
{
    return tagIcon(m_tag);
}

QString IcoLetterWidget::letter() const
{
    return tagValue(QStringLiteral("Tags/letter"), m_tag);
}

bool IcoLetterWidget::isChecked() const
{
    return ui->checkBox->isChecked();
}

void IcoLetterWidget::setChecked(bool checked)
{
    // Emits stateChanged as a user's click does, if the state really changes.
    ui->checkBox->setChecked(checked);
}

void IcoLetterWidget::setCheckDisabled(bool disabled)
{
    ui->checkBox->setDisabled(disabled);
}

void IcoLetterWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    raise();
}
