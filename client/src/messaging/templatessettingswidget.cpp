/*
 * Binds the notification settings page to the stored settings and builds it on first use.
 * ensureLoaded() fills the combo boxes, connects the inputs to generalChangeEvent() and then lets
 * the helper load the values; ui, null until then, marks whether this has happened. Edits enable
 * Save, which checks for equal day values and a live link before the helper stores anything.
 * Separately, a status request fills in the labels of today's reminder runs.
 */
#include "client/src/messaging/templatessettingswidget.h"

#include "client/src/kit/multicombobox.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/settingswidgethelper.h"
#include "client/src/kit/widgethighlight.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/socket.h"
#include "data/records/healthfund.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_templatessettingswidget.h"

#include <QDataStream>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTimeEdit>

// Outside any namespace: the resource's initialiser is declared at global scope.
static void initSettingsIcons()
{
    Q_INIT_RESOURCE(kit);
}

TemplatesSettingsWidget::TemplatesSettingsWidget(QWidget *parent) : QWidget(parent) {}

TemplatesSettingsWidget::~TemplatesSettingsWidget()
{
    delete ui;
}

void TemplatesSettingsWidget::ensureLoaded()
{
    if (ui)
        return;
    // Registers the icon resource before setupUi() builds widgets that may use it; Qt needs the
    // explicit call when a resource sits in a static library.
    initSettingsIcons();
    ui = new Ui::TemplatesSettingsWidget;
    ui->setupUi(this);
    m_templates = new QSqlQueryModel(this);
    // The added row with id 0 and an empty name is the "no template" choice. comboboxChanged()
    // takes index 0 as none, so this row has to stay first.
    m_templates->setQuery(QStringLiteral("SELECT 0,'' UNION SELECT id, name as 'malli nimi' FROM messageTemplates"));
    const QList<QComboBox *> combos = ui->content->findChildren<QComboBox *>();
    for (QComboBox *combo : combos) {
        // A combo box marked with this property keeps its own contents and does not drive a linked
        // check box.
        if (combo->property("skipTemplateModel").toBool())
            continue;
        combo->setModel(m_templates);
        combo->setModelColumn(1);
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &TemplatesSettingsWidget::comboboxChanged);
    }
    QMap<quint32, QString> clinics;
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT id, name FROM ClinicList"))) {
        while (query.next()) {
            if (query.value(0).toUInt() != 0)
                clinics.insert(query.value(0).toUInt(), query.value(1).toString());
        }
    }
    ui->reminderClinics->addItems(clinics);
    connect(ui->reminderClinics, &QComboBox::currentTextChanged, this, &TemplatesSettingsWidget::generalChangeEvent);
    // A row is switched on by choosing its template, never by its box.
    for (QGroupBox *box : {ui->smsBox, ui->emailBox}) {
        for (QCheckBox *check : box->findChildren<QCheckBox *>())
            check->setEnabled(false);
    }
    for (QCheckBox *check : findChildren<QCheckBox *>())
        connect(check, &QCheckBox::stateChanged, this, &TemplatesSettingsWidget::generalChangeEvent);
    for (QGroupBox *box : findChildren<QGroupBox *>())
        connect(box, &QGroupBox::toggled, this, &TemplatesSettingsWidget::generalChangeEvent);
    for (QSpinBox *spin : findChildren<QSpinBox *>())
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, &TemplatesSettingsWidget::generalChangeEvent);
    for (QTimeEdit *time : findChildren<QTimeEdit *>())
        connect(time, &QTimeEdit::timeChanged, this, &TemplatesSettingsWidget::generalChangeEvent);
    for (QComboBox *combo : findChildren<QComboBox *>())
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &TemplatesSettingsWidget::generalChangeEvent);
    m_helper = new SettingsWidgetHelper(this);
    // Loading after the connections lets a restored template tick its linked box. The changes it
    // signals also enable Save, which load() switches off again at its end.
    load();

    Data::Request status(Data::QuickListType, QString());
    status.setParameter(QStringLiteral("smsServiceStatus"), QVariant());
    status.setParameter(QStringLiteral("id"), 1);
    // A link given through setLink() takes precedence, but must be set before this point to carry
    // the request.
    if (Socket *link = m_link ? m_link : Socket::instance())
        link->sendTo(status, this, &TemplatesSettingsWidget::updateSmsServiceStatus);

    for (QWidget *hidden : {static_cast<QWidget *>(ui->label_22), static_cast<QWidget *>(ui->emailCheckBox_confirm),
                            static_cast<QWidget *>(ui->emailComboBox_confirm), static_cast<QWidget *>(ui->autoConfirmEmail)})
        hidden->hide();
    if (!Socket::value("HP/templateBasedEmail", Data::FirmLevel, false).toBool()) {
        for (QWidget *online : {static_cast<QWidget *>(ui->label_23), static_cast<QWidget *>(ui->emailCheckBox_confirmOnlineSelf),
                                static_cast<QWidget *>(ui->emailComboBox_confirmOnlineSelf), static_cast<QWidget *>(ui->label_24),
                                static_cast<QWidget *>(ui->emailCheckBox_confirmOnlineOther),
                                static_cast<QWidget *>(ui->emailComboBox_confirmOnlineOther)})
            online->hide();
    }
}

void TemplatesSettingsWidget::load()
{
    m_helper->load();
    clearHighlights();
    // Last, because filling the fields runs generalChangeEvent() and enables the button.
    ui->buttonSave->setEnabled(false);
}

// Works on sender(), so it has an effect only when a combo box's signal calls it. The combo's
// "linked" property names the check box: index 3 ticks it, index 0 or -1 unticks it.
void TemplatesSettingsWidget::comboboxChanged(int)
{
    auto *combo = qobject_cast<QComboBox *>(sender());
    if (!combo || !ui)
        return;
    auto *check = ui->content->findChild<QCheckBox *>(combo->property("linked").toString());
    if (check)
        check->setChecked(combo->currentIndex() > 0);
}

void TemplatesSettingsWidget::clearHighlights()
{
    qDeleteAll(m_highlights);
    m_highlights.clear();
}

void TemplatesSettingsWidget::generalChangeEvent()
{
    if (!ui)
        return;
    ui->buttonSave->setEnabled(true);
    // Any edit may have ended the clash, so the red frames go at once and the next save checks
    // again.
    clearHighlights();
}

// Compares each pair of enabled boxes. With 3, 1 and 3 the first and third clash, and all three
// are framed, not just the equal two; if one of the 3s is disabled, the rest pass.
bool TemplatesSettingsWidget::checkUniqueValues(const QList<QSpinBox *> &group)
{
    QList<QSpinBox *> active;
    for (QSpinBox *spin : group) {
        if (spin->isEnabled())
            active << spin;
    }
    bool duplicate = false;
    for (int i = 0; i < active.size() && !duplicate; ++i) {
        for (int j = i + 1; j < active.size(); ++j)
            duplicate = duplicate || active.at(i)->value() == active.at(j)->value();
    }
    if (!duplicate)
        return true;
    for (QSpinBox *spin : active) {
        auto *frame = new WidgetHighlight(spin, this);
        frame->setColor(Qt::red);
        frame->show();
        m_highlights << frame;
    }
    Notifier::warning(this, tr("Viga"), tr("Punasega märgistatud väljad ei tohi sisaldada sama väärtust."));
    return false;
}

void TemplatesSettingsWidget::on_buttonSave_clicked()
{
    // Groups are checked one by one and the first clash ends the save, so one warning appears per
    // click and nothing is stored.
    if (!checkUniqueValues({ui->smsCheckDiff0, ui->smsCheckDiff1}))
        return;
    if (!checkUniqueValues({ui->emailCheckDiff0, ui->emailCheckDiff1}))
        return;
    if (!checkUniqueValues({ui->checkDiff, ui->checkDiff1, ui->checkDiff2}))
        return;
    // Settings that cannot reach the server are not shown as saved: the edits stay for another try.
    Socket *link = m_link ? m_link : Socket::instance();
    if (!link || link->linkState() != Socket::Connected) {
        Notifier::warning(this, tr("No connection"), LinkTexts::linkDown());
        return;
    }
    m_helper->store();
    ui->buttonSave->setEnabled(false);
}

void TemplatesSettingsWidget::on_buttonCancel_clicked()
{
    load();
}

void TemplatesSettingsWidget::update()
{
    if (!ui)
        return;
    // Running the same query again picks up templates added or renamed since. It resets the model
    // and with it the combos' choices, so load() must follow; unsaved edits are lost.
    m_templates->setQuery(m_templates->query().lastQuery());
    load();
}

void TemplatesSettingsWidget::on_resetReminderClinicCombo_clicked()
{
    ui->reminderClinics->clearSelection();
    // Called directly so that Save is enabled whatever signals the cleared selection emits.
    generalChangeEvent();
}

void TemplatesSettingsWidget::updateSmsServiceStatus(const Data::Response &resp)
{
    if (!ui)
        return;
    // An answer without the "data" map gives an empty map here and leaves the labels as they are.
    const QVariantMap runs = resp.data().value<Data::QuickList>().values().value(QByteArrayLiteral("data")).toMap();
    const QDate today = Socket::dateTime().date();
    const QHash<QString, QLabel *> labels{{QStringLiteral("lastRegular"), ui->regularRemStatus},
                                          {QStringLiteral("lastTodaySMS"), ui->samedaySMSStatus},
                                          {QStringLiteral("lastTodayEmail"), ui->samedayEmailStatus}};
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        // Each value is itself a serialized QVariant, so it is unpacked from its bytes before it
        // can be read as a time.
        QByteArray bytes = it.value().toByteArray();
        QDataStream stream(&bytes, QIODevice::ReadOnly);
        // The server writes these with stream version 10, unlike the link's 9.
        stream.setVersion(10);
        QVariant value;
        stream >> value;
        const QDateTime time = value.toDateTime();
        QLabel *label = labels.value(it.key());
        // Only a run of today is news: an older one leaves the red cross.
        if (label && time.isValid() && time.date() == today)
            label->setText(time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    }
}
