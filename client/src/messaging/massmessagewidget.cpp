/*
 * Composes a mass message, has the server count and preview its target group, and queues it for
 * sending. Both count and preview go through ask(), which sends what buildMassMessage() reads from
 * the form and remembers the request's id; setPreview() and showPreviewDialog() drop an answer
 * with any other id. Sending starts only from the preview dialog's send choice, and sendCallback()
 * then reports the result and resets most of the form. Sends are told apart by the counter
 * m_sends, which a cancel also advances. Languages are the indexes 0 to 4 throughout, in the order
 * Estonian, English, Russian, Finnish, Swedish.
 */
#include "client/src/messaging/massmessagewidget.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/emptyitemproxymodel.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/messagelists.h"
#include "data/records/clinic.h"
#include "data/records/language.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_massmessage.h"
#include "ui_massmessagepreview.h"
#include "ui_massmessagetab.h"

#include <QIntValidator>
#include <QRegularExpression>

// Outside any namespace: the resource initialisers are declared at global scope.
static void initMassMessageIcons()
{
    Q_INIT_RESOURCE(messaging);
    Q_INIT_RESOURCE(kit);
}

namespace {

// The function is empty unless setPreviewRun() stored one; showPreviewDialog() then runs the
// dialog with exec(). Being static, it is shared by all composers.
std::function<int(MassMessagePreviewDialog *)> &previewRun()
{
    static std::function<int(MassMessagePreviewDialog *)> run;
    return run;
}

} // namespace

// ---- one language ----

MassMessageTabWidget::MassMessageTabWidget(QWidget *parent) : QWidget(parent), ui(new Ui::MassMessageTab)
{
    ui->setupUi(this);
    ui->nobodyLabel->hide();
    ui->badTagsLabel->hide();
}

MassMessageTabWidget::~MassMessageTabWidget()
{
    delete ui;
}

QString MassMessageTabWidget::text() const
{
    return ui->text->toPlainText();
}

void MassMessageTabWidget::clearText()
{
    ui->text->clear();
}

void MassMessageTabWidget::setRecipientCount(int count)
{
    // The notice appears at exactly 0 recipients and goes away again with the next count above
    // that.
    ui->nobodyLabel->setVisible(count == 0);
}

// Group 1, the bare name, is compared with the known marks, while group 0, with its braces, is
// returned. The comparison is case-sensitive: "{kp} {KP} {x} {x}" gives "{KP}", "{x}", "{x}".
// Braces around something other than word characters, such as "{a b}", do not match and are not
// reported.
QStringList MassMessageTabWidget::unsupportedTags(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("\\{(\\w+)\\}"));
    static const QStringList filled{QStringLiteral("kp"), QStringLiteral("pfirst"), QStringLiteral("plast")};
    QStringList found;
    auto matches = tag.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (!filled.contains(match.captured(1)))
            found << match.captured(0);
    }
    return found;
}

void MassMessageTabWidget::on_text_textChanged()
{
    const QString text = ui->text->toPlainText();
    const QStringList tags = unsupportedTags(text);
    if (tags.isEmpty()) {
        ui->badTagsLabel->hide();
    } else {
        ui->badTagsLabel->setText(tr("Sõnumis kasutatud märke <b>%1</b> ei asendata reaalsete andmetega!")
                                      .arg(tags.join(QStringLiteral(", ")).toHtmlEscaped()));
        ui->badTagsLabel->show();
    }
    // Counted in UTF-16 units, so an emoji outside the basic plane counts as two.
    ui->charCount->setText(QString::number(text.size()));
}

// ---- the preview ----

MassMessagePreviewDialog::MassMessagePreviewDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(new Ui::MassMessagePreview)
{
    initMassMessageIcons();
    ui->setupUi(this);
}

MassMessagePreviewDialog::~MassMessagePreviewDialog()
{
    delete ui;
}

// Meant to be called once per dialog, since the tabs of languages without recipients are removed
// and deleted. With counts of 3 for language 0 and 5 for language 2, two tabs remain, their titles
// ending in "(3)" and "(5)".
void MassMessagePreviewDialog::fillPreview(const QVariantMap &parameters)
{
    const int patients = parameters.value(QStringLiteral("patientCount")).toInt();
    const int messages = parameters.value(QStringLiteral("smsCount")).toInt();
    const Data::LanguageMap texts = parameters.value(QStringLiteral("text")).value<Data::LanguageMap>();
    const Data::LanguageMapToInt counts = parameters.value(QStringLiteral("languageCounts")).value<Data::LanguageMapToInt>();
    ui->patientCountLabel->setText(tr("%1 patsienti").arg(patients));
    ui->messageCountLabel->setText(tr("%1 sõnumit").arg(messages));
    // Both arrays are indexed by language value, so their order has to follow the language
    // numbers.
    QWidget *pages[] = {ui->tabEst, ui->tabEng, ui->tabRus, ui->tabFin, ui->tabSwe};
    QLabel *labels[] = {ui->textEst, ui->textEng, ui->textRus, ui->textFin, ui->textSwe};
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (it.key() >= 0 && it.key() < 5) {
            // Plain text keeps anything in the message that looks like markup visible as it was
            // typed.
            labels[it.key()]->setTextFormat(Qt::PlainText);
            labels[it.key()]->setText(it.value());
        }
    }
    for (int language = 0; language < 5; ++language) {
        const int count = counts.value(Data::Language(language), 0);
        // Looked up anew in each round because every removed tab shifts the ones after it.
        const int index = ui->tabWidget->indexOf(pages[language]);
        if (count == 0) {
            ui->tabWidget->removeTab(index);
            // removeTab() only takes the page out of the tab widget; the page itself has to be
            // deleted separately.
            pages[language]->deleteLater();
            continue;
        }
        ui->tabWidget->setTabText(index, QStringLiteral("%1 (%2)").arg(ui->tabWidget->tabText(index)).arg(count));
        // Recipients exist but the answer has no text for them: the tab stays and says in red that
        // nothing goes out in this language.
        if (!texts.contains(Data::Language(language))) {
            labels[language]->setStyleSheet(QStringLiteral("padding: 5px; background: white; border: 1px solid red; color: red;"));
            labels[language]->setText(tr("Antud keeles sõnumeid ei saadeta, kuna puudub tekst"));
        }
    }
    ui->sendButton->setEnabled(messages > 0);
}

void MassMessagePreviewDialog::on_cancelButton_clicked()
{
    // Hiding a dialog ends its exec(). The caller reads choice() and not the dialog's result code,
    // so the choice is set before hiding.
    m_choice = 1;
    hide();
}

void MassMessagePreviewDialog::on_sendButton_clicked()
{
    m_choice = 2;
    hide();
}

// ---- the composer ----

MassMessageWidget::MassMessageWidget(QWidget *parent) : QWidget(parent), ui(new Ui::MassMessage)
{
    initMassMessageIcons();
    ui->setupUi(this);
    Model *shared = Model::instance();
    // Without the shared model the clinic list has no selection model, which is why the other
    // methods test selectionModel() before using it.
    if (shared) {
        ui->clinicListView->setModel(shared->clinicListModel());
        ui->clinicListView->setModelColumn(1);
        auto *countries = new EmptyItemProxyModel(ui->country);
        countries->setSourceModel(shared->countryModel());
        ui->country->setModel(countries);
        ui->country->setModelColumn(0);
    }
    ui->ageFrom->setValidator(new QIntValidator(0, 125, ui->ageFrom));
    ui->ageTo->setValidator(new QIntValidator(0, 125, ui->ageTo));
    // findText() gives -1 when no entry starts with "EE". The combo box then has no current entry,
    // and buildMassMessage() sets no country.
    const int estonia = ui->country->findText(QStringLiteral("EE"), Qt::MatchStartsWith | Qt::MatchWrap);
    ui->country->setCurrentIndex(estonia);
    fillDoctors({});
    ui->visitTo->setDate(Socket::dateTime().date());

    if (ui->clinicListView->selectionModel()) {
        // Each change of a criterion goes to loadPreview(), which hides the count shown for the
        // former criteria.
        connect(ui->clinicListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MassMessageWidget::loadPreview);
        connect(ui->clinicListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &MassMessageWidget::clinicListViewSelectionChange);
    }
    connect(ui->country, qOverload<int>(&QComboBox::currentIndexChanged), this, &MassMessageWidget::loadPreview);
    connect(ui->ageFrom, &QLineEdit::textChanged, this, &MassMessageWidget::loadPreview);
    connect(ui->ageTo, &QLineEdit::textChanged, this, &MassMessageWidget::loadPreview);
    connect(ui->visitGroupBox, &QGroupBox::toggled, this, &MassMessageWidget::loadPreview);
    connect(ui->visitFrom, &QDateEdit::dateChanged, this, &MassMessageWidget::loadPreview);
    connect(ui->visitTo, &QDateEdit::dateChanged, this, &MassMessageWidget::loadPreview);
    connect(ui->visitInRadioButton, &QRadioButton::toggled, this, &MassMessageWidget::loadPreview);
    connect(ui->multiDocCombo, &QComboBox::currentTextChanged, this, &MassMessageWidget::loadPreview);
    connect(ui->visitFrom, &QDateEdit::dateChanged, this, &MassMessageWidget::adjustDateBounds);
    connect(ui->visitTo, &QDateEdit::dateChanged, this, &MassMessageWidget::adjustDateBounds);
    // The date of visitTo was set before the signals were connected, so the first bounds have to
    // be set by hand.
    adjustDateBounds();

    m_overlay = new LoadingOverlay(this);
    m_overlay->hide();
    connect(m_overlay, &LoadingOverlay::cancelled, this, &MassMessageWidget::cancelPreviewLoading);
    // Both groups stay off until a clinic is selected; clinicListViewSelectionChange() turns them
    // on.
    ui->patientGroupBox->setEnabled(false);
    ui->visitGroupBox->setEnabled(false);
    ui->patientCountLabel->hide();
}

MassMessageWidget::~MassMessageWidget()
{
    delete ui;
}

void MassMessageWidget::setPreviewRun(const std::function<int(MassMessagePreviewDialog *)> &run)
{
    previewRun() = run;
}

Socket *MassMessageWidget::link() const
{
    return m_link ? m_link : Socket::instance();
}

MassMessageTabWidget *MassMessageWidget::languageTab(int language) const
{
    MassMessageTabWidget *tabs[] = {ui->tabEst, ui->tabEng, ui->tabRus, ui->tabFin, ui->tabSwe};
    // Null outside 0 to 4. The callers here loop over exactly that range and use the result
    // unchecked.
    return language >= 0 && language < 5 ? tabs[language] : nullptr;
}

void MassMessageWidget::fillDoctors(const QList<uint> &clinicIds)
{
    // Refilling starts from an empty box, so a change of clinics also discards the doctors picked
    // before.
    ui->multiDocCombo->clear();
    Model *shared = Model::instance();
    if (!shared)
        return;
    QSqlQueryModelEx *doctors = shared->doctorsQueryModel(0, clinicIds, QStringLiteral("lastname|firstname"));
    // Keyed by doctor id, which is what selectedKeys() hands back to buildMassMessage(). A doctor
    // returned in two rows ends up as one entry.
    QMap<quint32, QString> items;
    for (int row = 0; row < doctors->rowCount(); ++row)
        items.insert(doctors->index(row, 0).data().toUInt(), doctors->index(row, 1).data().toString());
    ui->multiDocCombo->addItems(items, true);
}

// Used for count, preview and send alike, so a criterion added here reaches all three. A criterion
// left open is mostly expressed by leaving its parameter out; the clinic list is set even when
// empty.
Data::MassMessage MassMessageWidget::buildMassMessage() const
{
    Data::MassMessage message;
    for (int language = 0; language < 5; ++language)
        message.setText(Data::Language(language), languageTab(language)->text());
    Data::ClinicIdList clinics;
    if (ui->clinicListView->selectionModel()) {
        QModelIndexList rows = ui->clinicListView->selectionModel()->selectedRows(0);
        // Selected rows come in no guaranteed order; sorting puts the clinics in list order
        // however they were clicked.
        std::sort(rows.begin(), rows.end());
        for (const QModelIndex &row : rows)
            clinics << row.data(Qt::EditRole).toUInt();
    }
    message.setParameter(QStringLiteral("target_clinics"), QVariant::fromValue(clinics));
    QList<quint32> doctors = ui->multiDocCombo->selectedKeys();
    // Doctors picked as 12 and then 3 are sent as "3,12".
    std::sort(doctors.begin(), doctors.end());
    if (!doctors.isEmpty()) {
        QStringList ids;
        for (quint32 id : doctors)
            ids << QString::number(id);
        message.setParameter(QStringLiteral("target_visit_doc"), ids.join(QLatin1Char(',')));
    }
    // An empty field converts to 0, and 0 sets no parameter. A lower age of 0 is therefore the
    // same as no lower limit, and an upper age of 0 the same as no upper limit.
    if (const int from = ui->ageFrom->text().toInt())
        message.setParameter(QStringLiteral("target_age_min"), from);
    if (const int to = ui->ageTo->text().toInt())
        message.setParameter(QStringLiteral("target_age_max"), to);
    // Row 0 and no selection (-1) both mean any country. The box shows column 0, while the number
    // that is sent comes from column 1 of the same row.
    if (ui->country->currentIndex() > 0)
        message.setParameter(QStringLiteral("target_country"),
                             ui->country->model()->index(ui->country->currentIndex(), 1).data(Qt::EditRole).toInt());
    if (ui->visitGroupBox->isChecked()) {
        message.setParameter(QStringLiteral("target_visit_date_min"), ui->visitFrom->date());
        message.setParameter(QStringLiteral("target_visit_date_max"), ui->visitTo->date());
        message.setParameter(QStringLiteral("target_visit_date_in"), ui->visitInRadioButton->isChecked());
    }
    return message;
}

void MassMessageWidget::ask(void (MassMessageWidget::*slot)(const Data::Response &))
{
    Data::Request request(Data::MassMessagePreviewType, QString());
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(buildMassMessage()));
    // Remembered before sending, so that the id is in place however soon the answer comes. A
    // second ask() overwrites it, and the answer to the first is then ignored.
    m_requestHash = request.hash();
    m_overlay->setCancelVisible(true);
    m_overlay->showDelayed(300);
    if (Socket *socket = link())
        socket->sendTo(request, this, slot);
}

void MassMessageWidget::on_patientCountButton_clicked()
{
    loadPatientCount();
}

void MassMessageWidget::loadPatientCount()
{
    ask(&MassMessageWidget::setPreview);
    qDebug() << "Request sent with hash:" << m_requestHash.toBase64();
}

void MassMessageWidget::on_previewButton_clicked()
{
    ask(&MassMessageWidget::showPreviewDialog);
}

// Shows the count and marks the languages nobody in the group speaks.
void MassMessageWidget::setPreview(const Data::Response &response)
{
    // A later count or a cancel makes this answer stale.
    if (m_requestHash.isEmpty() || response.hash() != m_requestHash)
        return;
    m_overlay->hide();
    if (failedCount(response))
        return;
    ui->patientCountLabel->show();
    const int count = response.parameter(QStringLiteral("patientCount")).toInt();
    QString text = tr("Valitud kriteeriumitele vastab %1 patsienti").arg(count);
    // Tells a count of 0 for lack of a clinic from a group that is really empty; only the former
    // gets the extra line.
    const bool noClinic = !ui->clinicListView->selectionModel() || !ui->clinicListView->selectionModel()->hasSelection();
    if (noClinic && count == 0)
        text += QLatin1Char('\n') + tr("Kliiniku valik tegemata!");
    ui->patientCountLabel->setText(text);
    // The preview can be opened after a count that found somebody.
    ui->previewButton->setEnabled(count > 0);
    const Data::LanguageMapToInt counts = response.parameter(QStringLiteral("languageCounts")).value<Data::LanguageMapToInt>();
    // A language absent from the answer counts as 0 and gets its notice.
    for (int language = 0; language < 5; ++language)
        languageTab(language)->setRecipientCount(counts.value(Data::Language(language), 0));
}

void MassMessageWidget::showPreviewDialog(const Data::Response &response)
{
    if (m_requestHash.isEmpty() || response.hash() != m_requestHash)
        return;
    m_overlay->hide();
    if (failedCount(response))
        return;
    MassMessagePreviewDialog dialog;
    dialog.setModal(true);
    dialog.fillPreview(response.parameters());
    // Either way the call returns only when the preview has been answered, after which choice() is
    // valid.
    if (previewRun())
        previewRun()(&dialog);
    else
        dialog.exec();
    // 0 (closed otherwise) and 1 (back) both leave the form as it is and send nothing.
    if (dialog.choice() != 2)
        return;
    Data::Request request(Data::MassMessageType, QString());
    request.setAction(Data::AddAction);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(buildMassMessage()));
    m_overlay->setCancelVisible(true);
    m_overlay->show();
    // The lambda keeps the number of its own send. If this is send 1 and the user cancels, m_sends
    // becomes 2 and the answer to 1 is dropped without touching the page.
    const int send = ++m_sends;
    if (Socket *socket = link()) {
        socket->send(request, m_sendTimeoutMs).then(this, [this, send](const Data::Response &answer) {
            if (send == m_sends)
                sendCallback(answer);
        });
    }
}

bool MassMessageWidget::failedCount(const Data::Response &response)
{
    // An answer that did not come holds no count: it is no group of nobody.
    if (response.status() == Data::StatusSuccess)
        return false;
    // With the id cleared, no further answer to this request is taken.
    m_requestHash.clear();
    Notifier::warning(this, tr("Viga"), tr("Andmete laadimine ebaõnnestus"));
    return true;
}

void MassMessageWidget::sendCallback(const Data::Response &response)
{
    m_overlay->hide();
    // A failed send leaves criteria and texts in place, so the user can try again without
    // retyping.
    if (response.status() != Data::StatusSuccess) {
        Notifier::warning(this, tr("Massipostitus"), tr("Sõnumite saatmisel esines viga"));
        return;
    }
    // Clearing a selection also runs clinicListViewSelectionChange(), which disables the patient
    // and visit groups and refills the doctors. The country and the visit dates keep their values.
    ui->clinicListView->clearSelection();
    ui->ageFrom->clear();
    ui->ageTo->clear();
    ui->visitGroupBox->setChecked(false);
    ui->visitInRadioButton->setChecked(true);
    for (int language = 0; language < 5; ++language)
        languageTab(language)->clearText();
    m_requestHash.clear();
    // The answer carries the message as the server stored it; it goes straight into the shared
    // list, which is requeried at once instead of being reloaded from the server.
    if (Model *shared = Model::instance())
        shared->massMessageListModel()->insertMassMessage(response.data().value<Data::MassMessage>(), false);
    Notifier::information(this, tr("Massipostitus"), tr("Sõnumid on lisatud saatmisjärjekorda. Saatmine algab peatselt."));
}

// Despite the name nothing is requested: the shown count no longer fits the criteria and is hidden
// until the user asks again.
void MassMessageWidget::loadPreview()
{
    ui->patientCountLabel->hide();
}

void MassMessageWidget::adjustDateBounds()
{
    // Each date limits the other, so the range cannot turn around. With 1 March to 10 March, the
    // start cannot pass 10 March and the end cannot go before 1 March.
    ui->visitFrom->setMaximumDate(ui->visitTo->date());
    ui->visitTo->setMinimumDate(ui->visitFrom->date());
}

// Gives the page back on this side only; nothing is sent to the server, so a mass message already
// on its way may still be queued. Clearing the id covers a pending count or preview, the counter a
// pending send.
void MassMessageWidget::cancelPreviewLoading()
{
    m_overlay->hide();
    m_requestHash.clear();
    // A send given up on is not reported when its answer comes after all.
    ++m_sends;
}

void MassMessageWidget::on_resetDocSelection_clicked()
{
    ui->multiDocCombo->clearSelection();
    ui->multiDocCombo->emitDataChange();
}

void MassMessageWidget::clinicListViewSelectionChange()
{
    const bool any = ui->clinicListView->selectionModel() && ui->clinicListView->selectionModel()->hasSelection();
    ui->patientGroupBox->setEnabled(any);
    ui->visitGroupBox->setEnabled(any);
    // With no clinic selected the list stays empty, and the doctors are filled as they were at
    // construction.
    QList<uint> clinics;
    if (any) {
        for (const QModelIndex &row : ui->clinicListView->selectionModel()->selectedRows(0))
            clinics << row.data(Qt::EditRole).toUInt();
    }
    fillDoctors(clinics);
}
