/*
 * Composes a message about a visit, a patient or a bill, and prepares it for e-mail, SMS and
 * e-invoice. The embedding code hands over the subject and the recipient; choosing a template
 * fills its marks into the editor, and prepareMessages fills the remaining ones, checks the chosen
 * channels and builds a record for each. E-mail and SMS are not sent here: msgInfoReady announces
 * them and preparedMessage hands them out. An e-invoice goes to the server first, and its accepted
 * answer is what then releases the others. m_appoint, m_patient and m_bill decide which marks can
 * be filled.
 */
#include "client/src/messaging/smsformwidget.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/multiplesortfilterproxymodel.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/messagetemplates.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/core/personalcode.h"
#include "data/core/textutil.h"
#include "data/core/xmlpath.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_smsformwidget.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QDomDocument>
#include <QSqlQuery>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QListWidget>
#include <QMimeDatabase>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>
#include "client/src/kit/wiring.h"

namespace {

Wiring::StaticHook<SMSFormWidget::PictureFilesPicker> pictureFilesPickerHook("SMSFormWidget", "pictureFilesPicker");

SMSFormWidget::PictureFilesPicker &pictureFilesPicker()
{
    return *pictureFilesPickerHook;
}

// The default question builds a message box with a line edit and returns the typed code, or an
// empty string unless the search button closed it. A reference is returned so that setCodeQuestion
// can put another function in its place.
SMSFormWidget::CodeQuestion &codeQuestion()
{
    static SMSFormWidget::CodeQuestion question = [](QWidget *, const QString &code) {
        QMessageBox box;
        box.setWindowTitle(SMSFormWidget::tr("Adressaadi otsimine"));
        box.setText(SMSFormWidget::tr("Sisesta isikukood:"));
        QPushButton *search = box.addButton(SMSFormWidget::tr("Otsi"), QMessageBox::ActionRole);
        box.addButton(QMessageBox::Cancel);
        auto *edit = new QLineEdit(code, &box);
        // The message box has no call for adding an input field, so the edit is put into the box's
        // own grid layout; the cast guards against a layout of another kind.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addWidget(edit, 1, 1);
        box.exec();
        return box.clickedButton() == search ? edit->text() : QString();
    };
    return question;
}

SMSFormWidget::FileOpener &fileOpener()
{
    static SMSFormWidget::FileOpener opener = [](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

const char *const HighlightStyle = "color: red; font-weight: bold;";
const char *const HtmlTemplateProperty = "isHtmlTempl";
// Joins the subject and the text while their marks are filled, so that each mark the server
// answers is asked once.
const QChar TextSeparator(0x1F);

const QStringList &appointTagNames()
{
    static const QStringList names{QStringLiteral("kp"),    QStringLiteral("vkp"),     QStringLiteral("vkpt"),
                                   QStringLiteral("vaeg"),  QStringLiteral("vpikkus"), QStringLiteral("vlopp"),
                                   QStringLiteral("vnp"),   QStringLiteral("pfirst"),  QStringLiteral("plast"),
                                   QStringLiteral("refNo")};
    return names;
}

const QStringList &patientTagNames()
{
    static const QStringList names{QStringLiteral("kp"), QStringLiteral("pfirst"), QStringLiteral("plast"),
                                   QStringLiteral("refNo")};
    return names;
}

const QStringList &doctorTagNames()
{
    static const QStringList names{QStringLiteral("varst"), QStringLiteral("varste"), QStringLiteral("varstp")};
    return names;
}

const QStringList &clinicTagNames()
{
    static const QStringList names{QStringLiteral("fnimi"),      QStringLiteral("ftel"),  QStringLiteral("faddr"),
                                   QStringLiteral("knimi"),      QStringLiteral("ktel"),  QStringLiteral("kaddr"),
                                   QStringLiteral("clinicText"), QStringLiteral("cemail"), QStringLiteral("cdirections")};
    return names;
}

const QStringList &billTagNames()
{
    static const QStringList names{QStringLiteral("mtkp"), QStringLiteral("mtno"), QStringLiteral("mtsum"),
                                   QStringLiteral("mtdebt")};
    return names;
}

const QStringList &debtTagNames()
{
    static const QStringList names{QStringLiteral("liability"), QStringLiteral("damount")};
    return names;
}

// One operation applied to a message: the marks it fills and how.
struct TagStep
{
    // Read by unfillableTags alone; fill runs over the whole text whatever is listed. A mark that
    // fill handles but the list omits is therefore still filled, yet the user is first asked about
    // it as unknown.
    QStringList names;
    std::function<QString(const QString &)> fill;
};

QString removePrefix(QString text, const QString &prefix)
{
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

} // namespace

SMSFormWidget::SMSFormWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::SMSFormWidget), m_bill(std::make_unique<Data::Bill>())
{
    initKitResources();
    ui->setupUi(this);
    connect(ui->msgTextEdit, &QTextEdit::textChanged, this, &SMSFormWidget::updateCharCount);

    m_templateProxy = new MultipleSortFilterProxyModel(this);
    // The template name sits in column 1, which is also the sort column; column 0 holds the id
    // that selectedTemplateId and applyTemplate work with. Columns 3 to 11 are hidden, which
    // leaves 1 and 2 to see.
    m_templateProxy->setFilterColumn(1);
    if (Model *model = Model::instance())
        m_templateProxy->setSourceModel(model->messageTemplatesModel());
    ui->msgTemplatesListView->setModel(m_templateProxy);
    ui->msgTemplatesListView->setSortingEnabled(true);
    ui->msgTemplatesListView->sortByColumn(1, Qt::AscendingOrder);
    ui->msgTemplatesListView->setColumnHidden(0, true);
    for (int column = 3; column <= 11; ++column)
        ui->msgTemplatesListView->setColumnHidden(column, true);
    ui->msgTemplatesListView->setColumnWidth(1, 90);
    ui->msgTemplatesListView->setColumnWidth(2, 45);

    connect(ui->smsPhoneNumber, &QLineEdit::textChanged, this, &SMSFormWidget::updatePhoneStatus);

    // buttonClicked comes from the user's clicks and not from setChecked, so loadEmailOptions
    // calls the two address methods itself after ticking a button.
    connect(ui->buttonGroup_senderOptions, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &SMSFormWidget::setSenderEmailAddress);
    connect(ui->buttonGroup_replyToOptions, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &SMSFormWidget::setReplyToEmailAddress);
    loadEmailOptions();
    // Requisites are stored once typing pauses, and on sending.
    m_requisitesTimer = new QTimer(this);
    m_requisitesTimer->setSingleShot(true);
    m_requisitesTimer->setInterval(1000);
    connect(m_requisitesTimer, &QTimer::timeout, this, &SMSFormWidget::storeRequisites);
    {
        // Filling in the default must not count as typing, which would start the timer and store
        // the text again.
        const QSignalBlocker quiet(ui->emailRequisites);
        ui->emailRequisites->setPlainText(defaultRequisites());
    }
    // With nothing stored yet, the text composed from the clinic's data is stored at once. From
    // then on defaultRequisites returns the stored text, so a later change of the clinic's address
    // does not reach it.
    if (Socket::value("SMSSettings/emailReq", Data::IntermediateLevel).toString().isEmpty())
        storeRequisites();
    connect(ui->attachments, &QListWidget::doubleClicked, this, &SMSFormWidget::displayAttachment);
    ui->attachments->hide();
    // Read once, here: a picker set after the form was made does not enable the button.
    ui->addAttachment2Button->setEnabled(bool(pictureFilesPicker()));

    ui->einvoiceGroupBox->hide();
    ui->encryptWidget->hide();

    m_sendingOverlay = new LoadingOverlay(this);
    m_sendingOverlay->setTitle(tr("Saadan teadet..."));
    m_sendingOverlay->hide();
    m_einvoiceOverlay = new LoadingOverlay(this);
    m_einvoiceOverlay->hide();
    // The operator may never answer: the layer must not stay over the form for good.
    m_einvoiceTimeout = new QTimer(this);
    m_einvoiceTimeout->setSingleShot(true);
    m_einvoiceTimeout->setInterval(60000);
    connect(m_einvoiceTimeout, &QTimer::timeout, this, [this] {
        m_einvoiceOverlay->hide();
        einvoiceWarning(tr("E-arveldaja ei vastanud."));
    });
}

SMSFormWidget::~SMSFormWidget()
{
    // Requisites typed just before the window closes are kept as well.
    if (m_requisitesTimer && m_requisitesTimer->isActive())
        storeRequisites();
    // Last, because storeRequisites reads the text from the form.
    delete ui;
}

// ---- what the embedding code hands over ----

void SMSFormWidget::setMessageKind(int kind, bool alsoSms, bool alsoEmail)
{
    // Kind 0 is SMS, 1 e-mail and 2 both. Kind 0 with alsoEmail shows both boxes and ticks only
    // SMS. Kind 2 shows both and ticks neither, so the user has to choose before prepareMessages
    // goes on. A hidden box is also made uncheckable, which chosen() then reads as not chosen.
    const bool email = alsoEmail || kind == 1 || kind == 2;
    ui->emailGroupBox->setVisible(email);
    ui->emailGroupBox->setCheckable(email);
    if (email)
        ui->emailGroupBox->setChecked(kind == 1);
    const bool sms = alsoSms || kind == 0 || kind == 2;
    ui->smsGroupBox->setVisible(sms);
    ui->smsGroupBox->setCheckable(sms);
    if (sms)
        ui->smsGroupBox->setChecked(kind == 0);
}

void SMSFormWidget::setSMS(const Data::SMS &sms)
{
    clearForm();
    // Becomes the base of what prepareMessages builds, so fields of the record that the form does
    // not show are carried along.
    m_message = sms;
    // The channels are ticked before a template is applied: applyTemplate replaces letters for SMS
    // according to the SMS box.
    ui->emailGroupBox->setChecked(sms.type() == 1 || sms.type() == 2);
    ui->smsGroupBox->setChecked(sms.type() == 0 || sms.type() == 2);
    ui->msgSubject->setText(sms.subject());
    ui->msgEmail->setText(QString::fromUtf8(sms.sendTo()));
    bool filled = false;
    // A stored text wins over the template. The template is searched by its id in column 0 of the
    // proxy, so one that the filter leaves out is not found, and the empty text is shown instead.
    // When it is found, its subject replaces the one set above.
    if (sms.text().isEmpty() && sms.templateId() != 0) {
        const QModelIndexList found = m_templateProxy->match(m_templateProxy->index(0, 0), Qt::DisplayRole,
                                                             sms.templateId(), 1, Qt::MatchExactly);
        if (!found.isEmpty()) {
            applyTemplate(found.first().data().toInt());
            filled = true;
        }
    }
    if (!filled)
        ui->msgTextEdit->setPlainText(sms.text());
    // After the template, because applyTemplate reloads the e-mail options and would overwrite
    // this address.
    if (!sms.sender().isEmpty())
        ui->input_senderEmailAddress->setText(sms.sender());
    const Data::SMSAttachmentList attachments = sms.attachments();
    for (const Data::SMSAttachment &attachment : attachments)
        addAttachment(attachment);
    if (!attachments.isEmpty())
        ui->attachments->show();
}

void SMSFormWidget::setAppoint(const Data::Appoint &appoint)
{
    m_appoint = appoint;
    const uint patientId = uint(appoint.appPat().id());
    Model *model = Model::instance();
    m_patient = model && patientId != 0 ? model->patientListModel()->patient(patientId, 2) : Data::Patient();
    // A patient the look-up cannot find is still the visit's patient.
    if (m_patient.id() == 0)
        m_patient = appoint.appPat();
    // Each call writes a log row for the patient to the server, so setting the same visit twice
    // logs it twice. It runs after the look-up, since the row carries the id of the patient
    // settled on above.
    if (Socket *link = Socket::instance()) {
        const Data::LogDataRow row(quint32(m_patient.id()), QStringLiteral("SMS ja e-kirjad"), 0, 14, QByteArray());
        link->write(Data::Request(Data::LogDataClientActionType, Data::ChangeAction, QVariant::fromValue(row), QString()).toVariant());
    }
}

void SMSFormWidget::setPatient(const Data::Patient &patient)
{
    m_patient = patient;
}

void SMSFormWidget::setBill(const Data::Bill &bill)
{
    *m_bill = bill;
    const uint patientId = uint(bill.patient().id());
    Model *model = Model::instance();
    // The bill may hold a shorter patient record, so the full one from the list replaces it in
    // both places. If the look-up finds nobody, the bill keeps its own patient and m_patient stays
    // as it was.
    if (model && patientId != 0) {
        const Data::Patient full = model->patientListModel()->patient(patientId, 2);
        if (full.id() != 0) {
            m_patient = full;
            m_bill->setPatient(full);
        }
    }
    // The payer counts as a company when the patient record is one or when the bill names a
    // company in its "comp" parameter.
    const bool company = m_bill->patient().isComp() || !bill.parameter(QStringLiteral("comp")).isEmpty();
    if (company) {
        // Next to an e-invoice the e-mail becomes optional: a found operator unticks this box,
        // which works only on a checkable one.
        ui->emailGroupBox->setCheckable(true);
        ui->einvoiceGroupBox->setVisible(Socket::value("EInvoice/earveldaja", Data::FirmLevel, false).toBool());
    }
}

void SMSFormWidget::setEmail(const QString &address)
{
    ui->msgEmail->setText(address);
}

void SMSFormWidget::setPhoneNumber(const QString &number)
{
    ui->smsPhoneNumber->setText(number);
}

void SMSFormWidget::setMissingRecipientRefusal(const QString &title, const QString &text)
{
    m_missingRecipientTitle = title;
    m_missingRecipientText = text;
}

void SMSFormWidget::clearForm()
{
    // The recipient's address, the phone number and m_message stay; only the contents, the
    // template choice, the attachments and the encryption recipients go.
    ui->msgSubject->clear();
    ui->msgTextEdit->clear();
    // The next text is the user's own until a template says otherwise: an HTML template chosen
    // before must not make a typed letter an HTML e-mail.
    ui->msgTextEdit->setProperty(HtmlTemplateProperty, false);
    ui->msgCharCount->clear();
    ui->smsCount->clear();
    ui->msgTemplatesListView->clearSelection();
    ui->msgTemplatesListView->setCurrentIndex(QModelIndex());
    ui->attachments->clear();
    ui->attachments->hide();
    m_attachments.clear();
    ui->encryptView->clear();
    ui->encryptRemove->setEnabled(false);
}

void SMSFormWidget::addAttachment(const Data::SMSAttachment &attachment)
{
    // The list widget and m_attachments run in parallel: row n of one is entry n of the other.
    // Opening and removing an attachment rely on it, so both must change together.
    m_attachments.append(attachment);
    ui->attachments->addItem(attachment.name());
    ui->attachments->show();
}

QPair<bool, Data::SMS> SMSFormWidget::preparedMessage(int kind) const
{
    // The flag tells whether a message was prepared for that channel. Kind 2 is no channel of its
    // own and gives false: a caller that wants both asks for 0 and 1 separately.
    switch (kind) {
    case 0: return m_smsMessage;
    case 1: return m_emailMessage;
    case 3: return m_einvoiceMessage;
    default: return qMakePair(false, Data::SMS());
    }
}

int SMSFormWidget::selectedTemplateId() const
{
    // Without a current row the result is -1. Any column may be current, so the id is taken from
    // column 0 of the same row.
    const QModelIndex current = ui->msgTemplatesListView->currentIndex();
    if (!current.isValid())
        return -1;
    return current.sibling(current.row(), 0).data().toInt();
}

QString SMSFormWidget::replyToAddress() const
{
    return ui->input_replyToEmailAddress->text().trimmed();
}

void SMSFormWidget::hideSendingOverlay()
{
    // The layer appears together with msgInfoReady, and no path in this class takes it off
    // afterwards: whoever handles the signal has to call this when the sending is over.
    m_sendingOverlay->hide();
}

// ---- templates and marks ----

bool SMSFormWidget::chosen(const QGroupBox *box) const
{
    // A box that cannot be ticked counts as chosen as long as it is not hidden. isHidden is used
    // because isVisible would be false for every box while the form itself is not on screen.
    return box->isCheckable() ? box->isChecked() : !box->isHidden();
}

QByteArray SMSFormWidget::languageKey() const
{
    // The visit's patient; a message about a patient alone speaks the patient's language.
    const Data::Patient patient = m_appoint.appId() != 0 ? m_appoint.appPat() : m_patient;
    // The order follows the language numbers in the patient's record: 0 is EST, 2 is RUS and 4 is
    // SWE. A number above 4 falls back to EST, so the index stays inside the array. The keys are
    // also those of the template's subject and text maps.
    static const QByteArray keys[] = {"EST", "ENG", "RUS", "FIN", "SWE"};
    return patient.language() <= 4 ? keys[patient.language()] : QByteArray("EST");
}

QLocale SMSFormWidget::patientLocale() const
{
    // Built on languageKey, so the format of filled values and the language of the text come from
    // the same patient; EST takes the last line.
    const QByteArray key = languageKey();
    if (key == "ENG")
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    if (key == "RUS")
        return QLocale(QLocale::Russian, QLocale::Russia);
    if (key == "FIN")
        return QLocale(QLocale::Finnish, QLocale::Finland);
    if (key == "SWE")
        return QLocale(QLocale::Swedish, QLocale::Sweden);
    return QLocale(QLocale::Estonian, QLocale::Estonia);
}

// The operations a message goes through: choosing a template also fills a bill's marks beside
// the patient's; sending fills the bill's only for a message about neither a visit nor a patient.
static QList<TagStep> tagSteps(const Data::Appoint &appoint, const Data::Patient &patient, const Data::Bill &bill,
                               const QLocale &locale, bool html, bool forTemplate)
{
    // The steps run in the order they are added, each on the result of the one before. Where two
    // of them can fill the same mark, the earlier one gets to it first.
    QList<TagStep> steps;
    if (!forTemplate)
        steps.append({{QStringLiteral("kp")}, [](const QString &text) { return SMSWidget::updateDateTag(text); }});
    // This lambda captures by reference because it runs before the function returns. The steps it
    // adds are called later, from fillTags, so they capture copies; references there would point
    // at locals that are gone.
    const auto billSteps = [&] {
        const Data::Patient billed = bill.patient();
        if (billed.id() != 0)
            steps.append({patientTagNames(), [billed, html](const QString &text) {
                              return SMSWidget::updatePatientTags(text, billed, html);
                          }});
        if (bill.clinic().id() != 0) {
            const Data::Clinic clinic = ClinicListModel::clinic(bill.clinic().id());
            steps.append({clinicTagNames(), [clinic, patient, html](const QString &text) {
                              return SMSWidget::updateClinicTags(text, clinic, patient, html);
                          }});
        }
        if (bill.doctor().id() != 0) {
            const Data::User doctor = Model::doctor(quint16(bill.doctor().id()), true);
            steps.append({doctorTagNames(), [doctor, html](const QString &text) {
                              return SMSWidget::updateDoctorTags(text, doctor, html);
                          }});
        }
        steps.append({billTagNames(), [bill, html](const QString &text) { return SMSWidget::updateBillTags(text, bill, html); }});
    };
    // A visit takes precedence over a patient, and a patient over a bill. When a message with both
    // a patient and a bill is sent, the bill steps do not run, so its marks must have been filled
    // when the template was chosen; unfillableTags reports {mtsum} typed in later.
    if (appoint.appId() != 0) {
        steps.append({appointTagNames() + doctorTagNames() + clinicTagNames(), [appoint, locale, html](const QString &text) {
                          return SMSWidget::updateAppointTags(text, appoint, locale, html);
                      }});
    } else if (patient.id() != 0) {
        steps.append({patientTagNames(), [patient, html](const QString &text) {
                          return SMSWidget::updatePatientTags(text, patient, html);
                      }});
        // Without a visit there is no clinic of its own to take, so the signed-in one fills the
        // clinic marks.
        const Data::Clinic clinic = Socket::clinic();
        steps.append({clinicTagNames(), [clinic, patient, html](const QString &text) {
                          return SMSWidget::updateClinicTags(text, clinic, patient, html);
                      }});
    } else if (bill.billId() != 0 && !forTemplate) {
        billSteps();
    }
    // Comes after the patient's steps: with a template the patient's and the signed-in clinic's
    // values go in first, and the bill fills what they left.
    if (forTemplate && bill.billId() != 0)
        billSteps();
    // Added beside whichever branch was taken above, as the debt belongs to the patient and not to
    // a visit or a bill.
    if (patient.id() != 0)
        steps.append({debtTagNames(), [patient](const QString &text) { return SMSWidget::updateDebtTags(text, patient); }});
    return steps;
}

QStringList SMSFormWidget::fillTags(const QStringList &texts, bool html, bool forTemplate) const
{
    // Uses the patient's own locale. applyTemplate calls the other overload, because its text may
    // have fallen back to Estonian.
    return fillTags(texts, patientLocale(), html, forTemplate);
}

QStringList SMSFormWidget::fillTags(const QStringList &texts, const QLocale &locale, bool html, bool forTemplate) const
{
    // Subject and text travel as one string, "subject", 0x1F, "text", and are split again at the
    // end, so the result has as many parts as went in and callers can pick them by position. That
    // needs texts without the separator in them.
    QString joined = texts.join(TextSeparator);
    for (const TagStep &step : tagSteps(m_appoint, m_patient, *m_bill, locale, html, forTemplate))
        joined = step.fill(joined);
    return joined.split(TextSeparator);
}

QStringList SMSFormWidget::unfillableTags(const QString &text) const
{
    // Collects the names of the steps that sending would run, without running them; that is why
    // the locale does not matter. For a message about a patient, "{pfirst} {foo}" gives the list
    // "{foo}". A mark that occurs twice is listed twice.
    QSet<QString> known;
    for (const TagStep &step : tagSteps(m_appoint, m_patient, *m_bill, QLocale(), false, false))
        known.unite(QSet<QString>(step.names.cbegin(), step.names.cend()));
    static const QRegularExpression mark(QStringLiteral("\\{(\\w+)\\}"));
    QStringList unknown;
    QRegularExpressionMatchIterator it = mark.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (!known.contains(match.captured(1)))
            unknown << match.captured(0);
    }
    return unknown;
}

void SMSFormWidget::applyTemplate(int templateId)
{
    ui->msgSubject->clear();
    ui->msgTextEdit->clear();
    ui->msgCharCount->clear();
    ui->smsCount->clear();
    // Resets the sender and reply-to addresses to the stored choices, so anything that sets an
    // address has to do it after this method.
    loadEmailOptions();
    const Data::MessageTemplate chosenTemplate = MessageTemplatesModel::templateById(templateId);
    const QByteArray key = languageKey();
    QLocale locale = patientLocale();
    QString subject = chosenTemplate.subject().value(key);
    QString text = chosenTemplate.text().value(key);
    // A template without a text in the patient's language is taken in Estonian, and the locale
    // changes with it so that the filled values match the words around them. The subject falls
    // back separately and leaves the locale alone.
    if (text.isEmpty()) {
        text = chosenTemplate.text().value("EST");
        locale = QLocale(QLocale::Estonian, QLocale::Estonia);
    }
    if (subject.isEmpty())
        subject = chosenTemplate.subject().value("EST");

    // A closing link tag is the sole sign of an HTML template. It is tested before the marks are
    // filled, so a link that comes in with a filled value does not turn a plain template into
    // HTML.
    const bool html = text.contains(QLatin1String("</a>"));
    const QStringList filled = fillTags({subject, text}, locale, html, true);
    subject = filled.value(0);
    text = filled.value(1);
    // Done after the marks, so that letters from filled names are replaced as well. With both
    // channels ticked the e-mail gets the replaced letters too, since the two share one editor.
    if (chosen(ui->smsGroupBox)) {
        subject = SMSWidget::replaceNonGsmLetters(subject);
        text = SMSWidget::replaceNonGsmLetters(text);
    }
    // A template with a link is an HTML e-mail: its markup stays visible and goes out as written.
    if (html)
        ui->msgTextEdit->setPlainText(text);
    else
        ui->msgTextEdit->setText(text);
    // prepareMessages reads this to decide on the HTML flag and the form of the requisites;
    // clearForm puts it back to false.
    ui->msgTextEdit->setProperty(HtmlTemplateProperty, html);
    ui->msgSubject->setText(subject);
}

void SMSFormWidget::on_msgTemplatesListView_clicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    applyTemplate(index.sibling(index.row(), 0).data().toInt());
}

// ---- preparing ----

void SMSFormWidget::on_doneButton_clicked()
{
    prepareMessages();
}

void SMSFormWidget::on_cancelButton_clicked()
{
    clearForm();
}

void SMSFormWidget::on_smsGroupBox_toggled(bool checked)
{
    ui->smsRestrictionsLabel->setVisible(checked);
    // The highlight speaks of SMS parts: it follows the channel at once.
    updateCharCount();
}

void SMSFormWidget::prepareMessages()
{
    // Cleared first, so that an attempt refused below leaves no earlier e-mail or SMS for
    // preparedMessage to hand out.
    m_emailMessage = qMakePair(false, Data::SMS());
    m_smsMessage = qMakePair(false, Data::SMS());
    Data::SMS working = m_message;

    // The check is on the trimmed text, so blanks alone are refused, but the text goes on
    // untrimmed.
    const QString plain = ui->msgTextEdit->toPlainText();
    if (plain.trimmed().isEmpty()) {
        Notifier::warning(this, QString(), tr("Sisu puudub"));
        return;
    }
    const bool email = chosen(ui->emailGroupBox);
    const bool sms = chosen(ui->smsGroupBox);
    const bool einvoice = chosen(ui->einvoiceGroupBox);
    // With the e-invoice box shown, the choice is between e-mail and e-invoice: a ticked SMS alone
    // is not enough there. Without it, e-mail or SMS will do.
    if (!ui->einvoiceGroupBox->isHidden()) {
        if (!email && !einvoice) {
            Notifier::warning(this, QString(), tr("Palun valige, kas soovite saata e-kirja, e-arve või mõlemad."));
            return;
        }
    } else if (!email && !sms) {
        Notifier::warning(this, QString(), tr("Palun valige, kas soovite saata SMS lühisõnumi, e-kirja või mõlemad."));
        return;
    }
    // An encrypted e-mail needs at least one certificate, because the recipients' certificates are
    // attached to it further down.
    if (email && ui->encrypt->isChecked() && ui->encryptView->count() == 0) {
        Notifier::warning(this, QString(), tr("E-mail krüpteerimiseks ei ole valitud ühtegi adressaati!"));
        return;
    }
    // Looks at the text as typed, before filling, so a brace in a filled value is not mistaken for
    // a mark. "No" is the default answer and leaves the form as it is.
    const QStringList unknown = unfillableTags(plain);
    if (!unknown.isEmpty()) {
        const QMessageBox::StandardButton answer =
            Questions::ask(this, QString(),
                           tr("Sõnum sisaldab märke, mida ei saa asendada: %1\nKas soovite siiski jätkata?")
                               .arg(unknown.join(QStringLiteral(", "))),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }

    const bool html = ui->msgTextEdit->property(HtmlTemplateProperty).toBool();
    // Filled again although a template was already filled: the user may have typed marks since,
    // and the template step leaves the plain date step out. The result goes to the records and not
    // back into the editor, which keeps its marks.
    const QString filled = fillTags({plain}, html, false).value(0);
    working.setText(filled);
    if (m_appoint.appId() != 0) {
        // Links the message to the visit: data type 1 goes with the visit's id. Without a visit,
        // both fields stay as setSMS brought them.
        working.setDataType(1);
        working.setDataId(m_appoint.appId());
    }
    if (m_appoint.appPat().id() != 0)
        working.setTargetPatientId(quint32(m_appoint.appPat().id()));
    else if (m_patient.id() != 0)
        working.setTargetPatientId(quint32(m_patient.id()));

    // Every channel is checked before anything is handed out.
    // The e-invoice's own checks come first, as its sending leads the channels; it is sent only
    // once the e-mail and the SMS have passed theirs too.
    if (einvoice && !ui->einvoiceGroupBox->isHidden()) {
        // The operator field is filled when the look-up finds a channel for the payer, so an empty
        // one means that the look-up failed, found nothing or has not answered yet.
        if (ui->einvoiceOperator->text().trimmed().isEmpty()) {
            einvoiceWarning(tr("Sellel asutusel puudub e-arve vastuvõtmise kanal!"));
            return;
        }
        if (m_attachments.isEmpty()) {
            einvoiceWarning(tr("Arve PDF puudub!"));
            return;
        }
        // The request carries a single PDF, taken from the first attachment, so there must be
        // exactly one.
        if (m_attachments.size() > 1) {
            einvoiceWarning(tr("Saata saab ühe e-arve korraga!"));
            return;
        }
    }
    const bool waitForEinvoice = einvoice && !ui->einvoiceGroupBox->isHidden();
    const QString recipient = ui->msgEmail->text().trimmed();
    const QString subject = ui->msgSubject->text().trimmed();
    const QString sender = ui->input_senderEmailAddress->text().trimmed();
    if (email) {
        QString title;
        QString refusal;
        // The embedding code's own wording replaces the standard refusal for a missing address
        // alone; a missing subject or sender keeps the texts below.
        if (recipient.isEmpty() && !m_missingRecipientText.isEmpty()) {
            title = m_missingRecipientTitle;
            refusal = m_missingRecipientText;
        } else if (recipient.isEmpty()) {
            refusal = tr("Saaja e-posti aadress on puudu.");
        } else if (subject.isEmpty())
            refusal = tr("E-posti pealkiri on puudu.");
        else if (sender.isEmpty())
            refusal = tr("Teate saatja e-posti aadress on puudu");
        if (!refusal.isEmpty()) {
            Notifier::warning(this, title, refusal);
            return;
        }
    }
    const QString phone = ui->smsPhoneNumber->text().trimmed();
    if (sms) {
        if (phone.isEmpty()) {
            Notifier::warning(this, QString(), tr("Telefoninumber on puudu."));
            return;
        }
        // Tests the filled text, so a link that arrived through a mark also brings up the
        // question.
        if (filled.contains(QLatin1String("</a>"))
            && Questions::ask(this, tr("Sõnumis tuvastati HTML"),
                              tr("SMS Sõnumi sisus on HTML. SMS-dega antud kood ei tööta. Kas olete kindel, et soovite SMS saata?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        if (!isEstonianMobile(phone)
            && Questions::ask(this, tr("Kontrollige telefoninumbrit"),
                              tr("Telefoninumber %1 ei vasta Eesti mobiilinumbrite standardile! Kas olete kindel, et soovite "
                                 "sellele numbrile sõnumi saata?")
                                  .arg(phone),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            return;
    }


    // From here on nothing is refused any more: each record starts as a copy of the same working
    // message and then gets the type, text and recipient of its own channel.
    if (email) {
        Data::SMS mail = working;
        mail.setType(1);
        mail.setSubject(subject);
        mail.setSendTo(recipient.toUtf8());
        mail.setFrom(sender.toUtf8());
        QVariantMap parameters = mail.parameters();
        parameters.insert(QStringLiteral("replyTo"), replyToAddress());
        // The timer may still be waiting after the last keystroke, so the typed requisites are
        // stored now and the pending run is stopped.
        storeRequisites();
        QString requisites = ui->emailRequisites->toPlainText();
        if (html) {
            parameters.insert(QStringLiteral("html"), true);
            // The requisites are typed as plain text. In an HTML e-mail a "<" would otherwise be
            // read as markup and the line breaks would vanish: "A & B", a new line and "C" become
            // "A &amp; B<br>C".
            requisites = requisites.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        }
        mail.setParameters(parameters);
        // A copy: the certificates added below must not enter m_attachments, or they would pile up
        // with every attempt and upset the one-attachment rule of the e-invoice.
        Data::SMSAttachmentList files = m_attachments;
        // Each recipient's certificate travels with the e-mail, after its files.
        if (ui->encrypt->isChecked()) {
            for (int row = 0; row < ui->encryptView->count(); ++row) {
                Data::SMSAttachment certificate;
                certificate.setMimeType(QStringLiteral("cert"));
                certificate.setData(ui->encryptView->item(row)->data(Qt::UserRole).toByteArray());
                files << certificate;
            }
        }
        mail.setAttachments(files);
        mail.setText(filled + QStringLiteral("\n\n") + requisites);
        m_emailMessage = qMakePair(true, mail);
    }
    if (sms) {
        Data::SMS message = working;
        message.setType(0);
        // Replaced after filling, since names and addresses put in by the marks can hold letters
        // outside the GSM set.
        message.setText(SMSWidget::replaceNonGsmLetters(filled));
        message.setSendTo(sendingNumber(phone).toLatin1());
        m_smsMessage = qMakePair(true, message);
    }
    if (waitForEinvoice) {
        // The e-mail and SMS go out once the operator has accepted the e-invoice.
        const Data::Clinic company = Model::company();
        Data::Request request(Data::EInvoiceType);
        // Action 3 sends the invoice, while the look-up in on_einvoiceGroupBox_toggled uses 0.
        // readEinvoiceAnswer tells the two answers apart by whether this parameter is 0.
        request.setParameter(QStringLiteral("action"), 3);
        request.setParameter(QStringLiteral("clinic"), QVariant(company.regNo()));
        request.setParameter(QStringLiteral("clinicname"), company.name());
        request.setParameter(QStringLiteral("destination"), ui->einvoiceOperator->text());
        request.setParameter(QStringLiteral("invoicepdf"), QVariant(m_attachments.first().data().toBase64()));
        request.setParameter(QStringLiteral("invoice"), QVariant::fromValue(*m_bill));
        request.setParameter(QStringLiteral("company"), QVariant::fromValue(company));
        showEinvoiceBusy(tr("E-arve edastamine"));
        // Tells receivedResponse that the coming answer belongs to a sending: if it is a refusal,
        // the e-mail and SMS prepared above are dropped.
        m_einvoiceSending = true;
        if (Socket *link = Socket::instance())
            link->sendTo(request, this, &SMSFormWidget::receivedResponse);
        // msgInfoReady is not emitted on this path; readEinvoiceAnswer does it once the invoice is
        // accepted.
        return;
    }
    m_sendingOverlay->show();
    emit msgInfoReady();
}

// ---- SMS length and the recipient number ----

void SMSFormWidget::updateCharCount()
{
    const QString text = ui->msgTextEdit->toPlainText();
    // Counts the text as it stands in the editor, with the marks unfilled and the letters not yet
    // replaced, so the sent SMS can differ in length. The red highlight appears from the second
    // part on, and only while the SMS box is ticked.
    const int parts = Data::smsPartCount(text);
    ui->msgCharCount->setText(QString::number(text.size()));
    ui->smsCount->setText(QString::number(parts));
    const bool long_ = ui->smsGroupBox->isCheckable() && ui->smsGroupBox->isChecked() && parts > 1;
    ui->msgCharCount->setStyleSheet(long_ ? QString::fromLatin1(HighlightStyle) : QString());
}

bool SMSFormWidget::isEstonianMobile(const QString &given)
{
    QString number = given.trimmed();
    if (number.isEmpty())
        return false;
    // The country code is cut off in its three forms, so +3725xxxxxxx and 003725xxxxxxx both
    // become 5xxxxxxx. A bare 372 is taken for the code only at a total of 10 or 11 characters,
    // which leaves 7 or 8 for the number itself; otherwise the digits belong to the number.
    if (number.startsWith(QLatin1String("+372")))
        number = number.mid(4);
    else if (number.startsWith(QLatin1String("00372")))
        number = number.mid(5);
    else if (number.startsWith(QLatin1String("372")) && (number.size() == 10 || number.size() == 11))
        number = number.mid(3);
    // Only the beginning is tested, 5 or 81 to 84, and not the length. prepareMessages uses the
    // answer for a question to the user and not for a refusal.
    static const QRegularExpression mobile(QStringLiteral("^(5|8[1-4])"));
    return mobile.match(number).hasMatch();
}

QString SMSFormWidget::sendingNumber(const QString &given)
{
    QString number = given.trimmed();
    static const QRegularExpression local(QStringLiteral("^(5|8[1-4])"));
    // The result has the country code but no plus: +3725xxxxxxx, 003725xxxxxxx and 5xxxxxxx all
    // give 3725xxxxxxx. Any other number is taken as it is. Spaces are removed last, wherever they
    // stand.
    if (number.startsWith(QLatin1Char('+')))
        number = number.mid(1);
    else if (number.startsWith(QLatin1String("00")))
        number = number.mid(2);
    else if (local.match(number).hasMatch())
        number.prepend(QStringLiteral("372"));
    return number.remove(QLatin1Char(' '));
}

QString SMSFormWidget::internationalNumber(QString number)
{
    // Unlike sendingNumber, this gives the form with a plus for the number check: 5xxxxxxx becomes
    // +3725xxxxxxx, and so does 003725xxxxxxx. A number starting with 5 and shorter than 7
    // characters, or with 81 or 82 and shorter than 8, gives an empty string.
    if (number.startsWith(QLatin1String("00"))) {
        number = number.mid(2);
    } else if (number.startsWith(QLatin1Char('5'))) {
        if (number.size() < 7)
            return QString();
        number.prepend(QStringLiteral("372"));
    } else if (number.startsWith(QLatin1String("81")) || number.startsWith(QLatin1String("82"))) {
        if (number.size() < 8)
            return QString();
        number.prepend(QStringLiteral("372"));
    }
    if (!number.startsWith(QLatin1Char('+')))
        number.prepend(QLatin1Char('+'));
    return number;
}

void SMSFormWidget::updatePhoneStatus(const QString &text)
{
    const auto clear = [this] {
        ui->smsPhoneNumber->setStyleSheet(QString());
        ui->smsPhoneStatusLabel->clear();
    };
    // Runs on every keystroke, so a number still being typed is neither checked nor marked.
    if (text.size() < 7) {
        clear();
        return;
    }
    // The order matters: 003725xxxxxxx loses 00 first and then 372, leaving 5xxxxxxx. In the other
    // order the 372 would not stand at the front and would stay.
    const QString national = removePrefix(removePrefix(text, QStringLiteral("00")), QStringLiteral("372"));
    if (national.startsWith(QLatin1Char('5')) || national.startsWith(QLatin1String("81"))
        || national.startsWith(QLatin1String("82"))) {
        if (m_checkPhone)
            checkPhoneNumber();
        return;
    }
    clear();
}

void SMSFormWidget::checkPhoneNumber()
{
    Data::Request request(Data::CellValidationType, QString());
    request.setParameter(QStringLiteral("number"), internationalNumber(ui->smsPhoneNumber->text()));
    if (Socket *link = Socket::instance())
        link->sendTo(request, this, &SMSFormWidget::receivePhoneStatus);
    // From now on updatePhoneStatus repeats the check by itself whenever an edited number begins
    // like a mobile one.
    m_checkPhone = true;
}

void SMSFormWidget::receivePhoneStatus(const Data::Response &response)
{
    const QVariant data = response.data();
    if (!data.isValid() || data.isNull())
        return;
    // Anything that is not a JSON object, broken JSON included, gives an empty map here and leaves
    // the label as it was.
    const QVariantMap answer = QJsonDocument::fromJson(data.toByteArray()).object().toVariantMap();
    if (answer.isEmpty())
        return;
    // The first entry of "result" holds the status and the network. Without results, the message
    // of "error" is shown if there is one. Any status other than INVALID leads to the line with
    // the operator's name.
    const QVariantList results = answer.value(QStringLiteral("result")).toList();
    if (results.isEmpty()) {
        const QVariantMap error = answer.value(QStringLiteral("error")).toMap();
        if (!error.isEmpty()) {
            ui->smsPhoneStatusLabel->setStyleSheet(QString::fromLatin1(HighlightStyle));
            ui->smsPhoneStatusLabel->setText(error.value(QStringLiteral("message")).toString());
        }
        return;
    }
    const QVariantMap first = results.first().toMap();
    if (first.isEmpty())
        return;
    if (first.value(QStringLiteral("status")).toString() == QLatin1String("INVALID")) {
        ui->smsPhoneStatusLabel->setStyleSheet(QString::fromLatin1(HighlightStyle));
        ui->smsPhoneStatusLabel->setText(tr("Vigane number"));
        return;
    }
    const QVariantMap network = first.value(QStringLiteral("currentNetwork")).toMap();
    ui->smsPhoneStatusLabel->setStyleSheet(QString());
    ui->smsPhoneStatusLabel->setText(
        tr("Telefoni operaator: %1").arg(network.value(QStringLiteral("networkName")).toString()));
}

// ---- e-mail sender, reply-to, requisites and attachments ----

void SMSFormWidget::loadEmailOptions()
{
    const auto chosen = [](const char *key) { return Socket::value(key, Data::UserLevel, false).toBool(); };
    // The no-reply choice depends on the firm having set such an address. Without one, the button
    // is disabled and a stored choice of it is passed over.
    const bool noReply = !Socket::value("SMSSettings/noReplyEmail", Data::FirmLevel).toString().trimmed().isEmpty();
    ui->radioBtn_senderQuorvalent->setEnabled(noReply);
    // The first stored flag that is true wins, in the order tested; the clinic is the default when
    // none is. With both the user's and the clinic's flag set, the user's address is taken.
    QAbstractButton *sender = ui->radioBtn_senderClinic;
    if (noReply && chosen("SettingsDialog/sendQuorvalentEmail"))
        sender = ui->radioBtn_senderQuorvalent;
    else if (chosen("SettingsDialog/sendUserEmail"))
        sender = ui->radioBtn_senderUser;
    else if (chosen("SettingsDialog/sendClinicEmail"))
        sender = ui->radioBtn_senderClinic;
    else if (chosen("SettingsDialog/sendCompanyEmail"))
        sender = ui->radioBtn_senderCompany;
    sender->setChecked(true);
    // Fills the address field and also writes the choice back, so opening the form or applying a
    // template stores the choice in effect.
    setSenderEmailAddress();
    QAbstractButton *replyTo = ui->radioBtn_replyToClinic;
    if (chosen("SettingsDialog/replyToUserEmail"))
        replyTo = ui->radioBtn_replyToUser;
    else if (chosen("SettingsDialog/replyToClinicEmail"))
        replyTo = ui->radioBtn_replyToClinic;
    else if (chosen("SettingsDialog/replyToCompanyEmail"))
        replyTo = ui->radioBtn_replyToCompany;
    replyTo->setChecked(true);
    setReplyToEmailAddress();
}

namespace {

QString companyEmail()
{
    return QString::fromUtf8(Model::billingClinic(quint16(Socket::clinic().id()), true).email());
}

void storeChoices(const QList<QPair<const char *, bool>> &choices)
{
    Socket *link = Socket::instance();
    if (!link)
        return;
    // False values are written as well as true ones. After a change from user to clinic the user's
    // flag has to be cleared, or loadEmailOptions, which tests it first, would go back to the
    // user's address next time.
    for (const auto &choice : choices)
        link->setValue(choice.first, Data::UserLevel, choice.second);
}

} // namespace

void SMSFormWidget::setSenderEmailAddress()
{
    QString address;
    if (ui->radioBtn_senderQuorvalent->isChecked())
        address = Socket::value("SMSSettings/noReplyEmail", Data::FirmLevel).toString().trimmed();
    else if (ui->radioBtn_senderUser->isChecked())
        address = QString::fromUtf8(Socket::user().email());
    else if (ui->radioBtn_senderClinic->isChecked())
        address = QString::fromUtf8(Socket::clinic().email());
    else if (ui->radioBtn_senderCompany->isChecked())
        address = companyEmail();
    // The field is what prepareMessages reads as the sender. An address the chosen source lacks
    // leaves it empty, and the e-mail is then refused there.
    ui->input_senderEmailAddress->setText(address);
    storeChoices({{"SettingsDialog/sendCompanyEmail", ui->radioBtn_senderCompany->isChecked()},
                  {"SettingsDialog/sendClinicEmail", ui->radioBtn_senderClinic->isChecked()},
                  {"SettingsDialog/sendUserEmail", ui->radioBtn_senderUser->isChecked()},
                  {"SettingsDialog/sendQuorvalentEmail", ui->radioBtn_senderQuorvalent->isChecked()}});
}

void SMSFormWidget::setReplyToEmailAddress()
{
    QString address;
    if (ui->radioBtn_replyToUser->isChecked())
        address = QString::fromUtf8(Socket::user().email());
    else if (ui->radioBtn_replyToClinic->isChecked())
        address = QString::fromUtf8(Socket::clinic().email());
    else if (ui->radioBtn_replyToCompany->isChecked())
        address = companyEmail();
    ui->input_replyToEmailAddress->setText(address);
    storeChoices({{"SettingsDialog/replyToCompanyEmail", ui->radioBtn_replyToCompany->isChecked()},
                  {"SettingsDialog/replyToClinicEmail", ui->radioBtn_replyToClinic->isChecked()},
                  {"SettingsDialog/replyToUserEmail", ui->radioBtn_replyToUser->isChecked()}});
}

QString SMSFormWidget::defaultRequisites() const
{
    // Stored text comes first; the rest composes a default of four lines: name; address, postal
    // code and city; phone; e-mail.
    const QString stored = Socket::value("SMSSettings/emailReq", Data::IntermediateLevel).toString();
    if (!stored.isEmpty())
        return stored;
    const Data::Clinic company = Model::billingClinic(quint16(Socket::clinic().id()), true);
    // All six values go into one arg call, which replaces the places in a single pass: a "%2"
    // inside a name or an address is not taken for a place of its own.
    return QStringLiteral("%1\n%2, %3, %4\n%5\n%6")
        .arg(company.name(), company.address(), company.zip(), RegionModel::name(company.city()),
             QString::fromUtf8(company.phone1()), QString::fromUtf8(company.email()));
}

void SMSFormWidget::on_emailRequisites_textChanged()
{
    // Starting a running timer begins its second anew, so a run of keystrokes leads to one write
    // after the last.
    if (m_requisitesTimer)
        m_requisitesTimer->start();
}

void SMSFormWidget::storeRequisites()
{
    // Stopped first, so that a direct call from sending is not followed by a second run for the
    // same text. The comparison then saves a write when nothing has changed.
    if (m_requisitesTimer)
        m_requisitesTimer->stop();
    const QString text = ui->emailRequisites->toPlainText();
    Socket *link = Socket::instance();
    if (link && Socket::value("SMSSettings/emailReq", Data::IntermediateLevel).toString() != text)
        link->setValue("SMSSettings/emailReq", Data::IntermediateLevel, text);
}

void SMSFormWidget::attachFiles(const QStringList &paths)
{
    QStringList unreadable;
    QMimeDatabase types;
    for (const QString &path : paths) {
        QFile file(path);
        // A file that cannot be opened does not stop the others: its name is collected, and one
        // warning at the end lists them all.
        if (!file.open(QIODevice::ReadOnly)) {
            unreadable << QFileInfo(path).fileName();
            continue;
        }
        Data::SMSAttachment attachment;
        attachment.setName(QFileInfo(path).fileName());
        attachment.setData(file.readAll());
        // The type is judged by name and content together, so the data has to be set before this
        // line.
        attachment.setMimeType(types.mimeTypeForFileNameAndData(path, attachment.data()).name());
        addAttachment(attachment);
    }
    if (!unreadable.isEmpty())
        Notifier::warning(this, QString(), tr("Faili ei saanud lugeda: %1").arg(unreadable.join(QStringLiteral(", "))));
}

void SMSFormWidget::on_addAttachmentButton_clicked()
{
    const QString path = ModalDialogs::openFileName(this, QString(), QString(), QString());
    if (!path.isEmpty())
        attachFiles({path});
}

void SMSFormWidget::on_addAttachment2Button_clicked()
{
    if (!pictureFilesPicker())
        return;
    // Without a visit the pictures are the patient's own.
    const uint patientId = m_appoint.appPat().id() != 0 ? uint(m_appoint.appPat().id()) : uint(m_patient.id());
    // The picker's paths go the same way as files chosen from disk, so an unreadable picture is
    // reported there too.
    attachFiles(pictureFilesPicker()(this, patientId, m_appoint.appId()));
}

void SMSFormWidget::on_removeAttachmentButton_clicked()
{
    const int row = ui->attachments->currentRow();
    if (row < 0)
        return;
    // The stored attachment and the list row are removed together, which keeps their numbering
    // equal. takeItem hands the item over to the caller, hence the delete.
    if (row < m_attachments.size())
        m_attachments.removeAt(row);
    delete ui->attachments->takeItem(row);
    if (m_attachments.isEmpty())
        ui->attachments->hide();
}

void SMSFormWidget::on_attachments_itemSelectionChanged()
{
    ui->removeAttachmentButton->setEnabled(!ui->attachments->selectedItems().isEmpty());
}

void SMSFormWidget::setPictureFilesPicker(const PictureFilesPicker &picker)
{
    pictureFilesPicker() = picker;
}


void SMSFormWidget::setFileOpener(const FileOpener &opener)
{
    fileOpener() = opener;
}

QString SMSFormWidget::attachmentFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/attachments");
    QDir().mkpath(folder);
    // Opened attachments may be patients' documents, so the folder's permissions are limited to
    // its owner. They are set again on every call, also when the folder was already there.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    static bool cleanup = false;
    // The flag lets the clean-up be connected once, however many attachments are opened. It is set
    // only when an application object exists; without one, the next call tries again.
    if (!cleanup && QCoreApplication::instance()) {
        cleanup = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [folder] {
            QDir(folder).removeRecursively();
        });
    }
    return folder;
}

QString SMSFormWidget::attachmentPath(const QString &name)
{
    // Keeps the last part after either kind of slash, on every platform: "a/b\c.pdf" gives
    // "c.pdf". A name is thus never read as a path out of the folder. An empty name, "." and ".."
    // name no file and become "manus".
    QString base = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1).trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("manus");
    return attachmentFolder() + QLatin1Char('/') + base;
}

bool SMSFormWidget::isExecutableType(const QString &name, const QByteArray &data)
{
    static const QStringList suffixes{QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
                                      QStringLiteral("msi"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("lnk"),
                                      QStringLiteral("js"),  QStringLiteral("jse"), QStringLiteral("vbs"), QStringLiteral("vbe"),
                                      QStringLiteral("wsf"), QStringLiteral("ps1"), QStringLiteral("jar"), QStringLiteral("sh"),
                                      QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("run"),
                                      QStringLiteral("py"), QStringLiteral("pl"), QStringLiteral("hta"), QStringLiteral("reg")};
    // The suffix is tested first, in lower case and as the last part of the name:
    // "invoice.pdf.EXE" counts as exe. The content is looked at after that, which finds a program
    // under a harmless name.
    if (suffixes.contains(QFileInfo(name).suffix().toLower()))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(name, data);
    for (const char *executable : {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                                   "application/x-ms-dos-executable", "application/x-msdownload", "application/x-desktop",
                                   "application/x-elf", "application/x-pie-executable"}) {
        // inherits also accepts types derived from a listed one, so a script type based on the
        // shell script type is caught without being listed.
        if (type.inherits(QLatin1String(executable)))
            return true;
    }
    return false;
}

bool SMSFormWidget::openFile(const QString &path)
{
    // The opener is tested first, because calling an empty std::function throws.
    return fileOpener() && fileOpener()(path);
}

bool SMSFormWidget::displayAttachment(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= m_attachments.size())
        return false;
    const Data::SMSAttachment attachment = m_attachments.at(index.row());
    // Refused before anything is written to disk. The caller gets false here, just as when the
    // file could not be written or opened.
    if (isExecutableType(attachment.name(), attachment.data()))
        return false;
    const QString path = attachmentPath(attachment.name());
    // Two attachments of the same name share one path, so what an earlier opening left there is
    // removed and the file is created anew.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set while the file is still empty, so the contents are written under the narrow permissions
    // from the start.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(attachment.data());
    // Closed before opening: the data is flushed then, and the other program finds the whole file.
    file.close();
    return fileOpener() && fileOpener()(path);
}

// ---- e-invoice ----

void SMSFormWidget::einvoiceWarning(const QString &text)
{
    Notifier::warning(this, tr("E-arved"), text);
}

void SMSFormWidget::showEinvoiceBusy(const QString &subTitle)
{
    m_einvoiceOverlay->setTitle(tr("E-arveldaja"));
    m_einvoiceOverlay->setSubTitle(subTitle);
    m_einvoiceOverlay->show();
    // Goes together with the layer: receivedResponse stops the timer, and if no answer comes
    // within 60 seconds its handler removes the layer.
    m_einvoiceTimeout->start();
}

bool SMSFormWidget::einvoicePayer(QString *registryCode, QString *name) const
{
    *registryCode = QString::fromUtf8(m_bill->patient().patientCode());
    *name = m_bill->patient().lastName();
    // Without a company on the bill the patient pays, and the two values set above stand. With
    // one, they are replaced by its row in the Company table; false means the query failed or the
    // row is not there.
    const QString companyId = m_bill->parameter(QStringLiteral("comp"));
    if (companyId.isEmpty())
        return true;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM Company WHERE id=? LIMIT 1"));
    query.addBindValue(companyId);
    if (!query.exec() || !query.next())
        return false;
    *registryCode = query.value(2).toString();
    *name = query.value(1).toString();
    return true;
}

void SMSFormWidget::on_einvoiceGroupBox_toggled(bool checked)
{
    // Unticking forgets the operator and ticks the e-mail again, so a channel remains chosen.
    // Ticking only starts the look-up; the company and operator fields are filled when the answer
    // arrives.
    if (!checked) {
        ui->einvoiceCompany->clear();
        ui->einvoiceOperator->clear();
        ui->emailGroupBox->setChecked(true);
        return;
    }
    QString registryCode, name;
    if (!einvoicePayer(&registryCode, &name)) {
        einvoiceWarning(tr("Viga maksva ettevõtte andmete laadimisel!"));
        return;
    }
    showEinvoiceBusy(tr("Asutuste päring"));
    Data::Request request(Data::EInvoiceType);
    request.setParameter(QStringLiteral("action"), QVariant(0));
    request.setParameter(QStringLiteral("regcode"), registryCode);
    if (Socket *link = Socket::instance())
        link->sendTo(request, this, &SMSFormWidget::receivedResponse);
}

void SMSFormWidget::receivedResponse(const Data::Response &response)
{
    // Answers to the look-up and to the sending both arrive here. The timer stops first, or it
    // would report a missing answer while a warning from this one is still open.
    m_einvoiceTimeout->stop();
    m_einvoiceOverlay->hide();
    if (response.type() != Data::EInvoiceType)
        return;
    // Read and cleared before the answer is handled: readEinvoiceAnswer can emit msgInfoReady, and
    // a new sending started from there keeps its own flag.
    const bool sending = m_einvoiceSending;
    m_einvoiceSending = false;
    // An e-invoice the operator refused takes the e-mail and the SMS prepared beside it along:
    // nothing of that sending is handed out, also not to a window that reads them when it closes.
    if (!readEinvoiceAnswer(response) && sending) {
        m_emailMessage = qMakePair(false, Data::SMS());
        m_smsMessage = qMakePair(false, Data::SMS());
    }
}

bool SMSFormWidget::readEinvoiceAnswer(const Data::Response &response)
{
    if (response.status() == Data::StatusFailed) {
        // A failure the link made itself carries no text: the request never reached the operator.
        const QString reason = response.data().toString();
        einvoiceWarning(reason.isEmpty() ? LinkTexts::linkDown() : reason);
        return false;
    }
    QString registryCode, name;
    // The look-up answer is matched against this registry code, so the payer is worked out again
    // in the same way as for the request.
    einvoicePayer(&registryCode, &name);
    const QByteArray data = response.data().toByteArray();
    const auto showFound = [&](const QString &operatorCode) {
        // Fills both fields and unticks the e-mail, since the e-invoice now takes its place; the
        // user can tick it again to send both.
        ui->einvoiceCompany->setText(QStringLiteral("%1 - %2").arg(name, registryCode));
        ui->einvoiceOperator->setText(operatorCode);
        ui->emailGroupBox->setChecked(false);
    };
    const auto noChannel = [&] {
        // Unticking the box also runs on_einvoiceGroupBox_toggled, which clears the fields and
        // returns to the e-mail.
        ui->einvoiceGroupBox->setChecked(false);
        einvoiceWarning(tr("Sellel asutusel puudub e-arve vastuvõtmise kanal!"));
    };
    // A document is XML whatever it holds; only a short text answer speaks of "FOUND".
    if (!data.trimmed().startsWith('<') && data.contains("FOUND")) {
        // Must come before the rest of this branch, as "NOTFOUND" contains "FOUND" as well.
        if (data == "NOTFOUND") {
            noChannel();
            return false;
        }
        // The text is cut at the first zero byte, and what follows its last colon is the operator:
        // "FOUND:ABC" gives "ABC". Without a colon, lastIndexOf gives -1, and the whole text is
        // taken from position 0.
        const QByteArray text = data.left(data.indexOf('\0') >= 0 ? data.indexOf('\0') : data.size());
        showFound(QString::fromUtf8(text.mid(text.lastIndexOf(':') + 1)));
        return true;
    }
    QDomDocument document;
    if (!document.setContent(QString::fromUtf8(data))) {
        einvoiceWarning(tr("Viga XML vastuse töötlemisel"));
        return false;
    }
    // Elements are looked up by their prefixed names, as the document is parsed without namespace
    // processing. The same names under another prefix would count as missing.
    const QDomNodeList responses = document.elementsByTagName(QStringLiteral("tns:response"));
    if (responses.isEmpty()) {
        einvoiceWarning(tr("Viga XML vastuse töötlemisel\nPuudub element tns:response"));
        return false;
    }
    const QDomElement answer = responses.at(0).toElement();
    const QString status = Data::xmlPathText(answer, QStringLiteral("tns:status"));
    const QString message = Data::xmlPathText(answer, QStringLiteral("tns:message"));
    if (status != QLatin1String("OK")) {
        einvoiceWarning(message);
        return false;
    }
    // An accepted sending. The operator's message is shown, the record becomes type 3 with the
    // receiver's invoice id in its sender field, and msgInfoReady now releases it together with
    // the e-mail and SMS that were waiting.
    if (response.parameter(QStringLiteral("action")).toInt() != 0) {
        einvoiceWarning(message);
        m_message.setType(3);
        m_message.setFrom(Data::xmlPathText(answer, QStringLiteral("tns:receiver_invoice_id")).toUtf8());
        m_einvoiceMessage = qMakePair(true, m_message);
        m_sendingOverlay->show();
        emit msgInfoReady();
        return true;
    }
    const QDomElement clients = answer.firstChildElement(QStringLiteral("tns:clients"));
    if (clients.isNull()) {
        einvoiceWarning(tr("Ei leitud asutusi"));
        return false;
    }
    for (QDomElement client = clients.firstChildElement(QStringLiteral("tns:client")); !client.isNull();
         client = client.nextSiblingElement(QStringLiteral("tns:client"))) {
        // The answer may list several companies, so the one with exactly the payer's registry code
        // is taken. If none matches, the payer has no channel, even though others were found.
        if (Data::xmlPathText(client, QStringLiteral("tns:registry_code")) == registryCode) {
            showFound(Data::xmlPathText(client, QStringLiteral("tns:destination_provider_code")));
            return true;
        }
    }
    noChannel();
    return false;
}

// ---- encryption recipients ----

void SMSFormWidget::setCodeQuestion(const CodeQuestion &question)
{
    codeQuestion() = question;
}

void SMSFormWidget::on_encrypt_toggled(bool checked)
{
    // Unticking only hides the list. The certificates stay for the next tick, and prepareMessages
    // leaves them out as long as the box is unticked.
    ui->encryptWidget->setVisible(checked);
}

void SMSFormWidget::on_encryptAdd_clicked()
{
    // The patient's own code is offered first. An empty answer means the question was cancelled,
    // and nothing is searched.
    const QString code = codeQuestion()(this, QString::fromUtf8(m_patient.patientCode()));
    if (!code.trimmed().isEmpty())
        searchRecipients(code);
}

void SMSFormWidget::searchRecipients(const QString &personalCode)
{
    const QString code = personalCode.trimmed();
    // Only a real personal code goes to the directory: the search text is the person's key there.
    if (!Data::isValidPersonalCode(code)) {
        Notifier::warning(this, tr("Adressaadi otsimine"), tr("Vigane isikukood"));
        return;
    }
    Data::Request request(Data::LdapType);
    request.setParameter(QStringLiteral("search"), QStringLiteral("PNOEE-%1").arg(code));
    if (Socket *link = Socket::instance())
        link->sendTo(request, this, &SMSFormWidget::receivedLdapResponse);
}

void SMSFormWidget::receivedLdapResponse(const Data::Response &response)
{
    // The directory's error comes as a parameter of the answer, separate from an answer without
    // certificates.
    const QString error = response.parameter(QStringLiteral("error")).toString();
    if (!error.isEmpty()) {
        Notifier::warning(this, tr("Adressaadi otsimine"), tr("Viga Ldap otsingus:\n%1").arg(error));
        return;
    }
    const QStringList certificates = response.data().toStringList();
    if (certificates.isEmpty()) {
        Notifier::warning(this, tr("Adressaadi otsimine"), tr("Ei leitud ühtegi sertifikaati!"));
        return;
    }
    // Starts with the certificates already in the list and grows with each one added, so repeats
    // are skipped both across searches and within one answer. They are passed over without being
    // counted, unlike unreadable and expired ones.
    QSet<QByteArray> listed;
    for (int row = 0; row < ui->encryptView->count(); ++row)
        listed.insert(ui->encryptView->item(row)->data(Qt::UserRole).toByteArray());
    int unreadable = 0;
    int expired = 0;
    // The server's clock: a workstation set wrong must not take in a lapsed certificate.
    const QDateTime now = Socket::dateTime();
    for (const QString &text : certificates) {
        const QByteArray pem = text.toLatin1();
        const QSslCertificate certificate(pem, QSsl::Pem);
        if (certificate.isNull()) {
            ++unreadable;
            continue;
        }
        // An expired certificate could not be used to read the e-mail.
        if (certificate.expiryDate() < now) {
            ++expired;
            continue;
        }
        if (listed.contains(pem))
            continue;
        listed.insert(pem);
        const QStringList given = certificate.subjectInfo(QByteArray("GN"));
        const QStringList surname = certificate.subjectInfo(QByteArray("SN"));
        // The name is put together from given name and surname; a certificate with neither, such
        // as an organisation's, is shown by its common name.
        const QString name = given.isEmpty() && surname.isEmpty()
                                 ? certificate.subjectInfo(QSslCertificate::CommonName).join(QLatin1Char(' '))
                                 : given.join(QLatin1Char(' ')) + QLatin1Char(' ') + surname.join(QLatin1Char(' '));
        const QString organisation = certificate.subjectInfo(QSslCertificate::Organization).join(QLatin1Char(' '));
        const QString expiry = QLocale().toString(certificate.expiryDate().toLocalTime(), QStringLiteral("dd. MMMM yyyy"));
        auto *item = new QListWidgetItem(QStringLiteral("%1\t%2\tAegub: %3").arg(name, organisation, expiry));
        // The PEM text kept here is what prepareMessages attaches and what the duplicate check
        // compares; the visible line is for the user alone.
        item->setData(Qt::UserRole, pem);
        ui->encryptView->addItem(item);
    }
    // Shown even when some certificates were added, so the user knows why the list holds fewer
    // than were found.
    if (unreadable + expired > 0)
        Notifier::information(this, tr("Adressaadi otsimine"),
                              tr("Välja jäeti loetamatuid sertifikaate: %1, aegunud sertifikaate: %2").arg(unreadable).arg(expired));
}

void SMSFormWidget::on_encryptRemove_clicked()
{
    // takeItem only detaches the row, so the item is deleted here; its certificate is stored in
    // the item and goes with it.
    if (QListWidgetItem *item = ui->encryptView->currentItem())
        delete ui->encryptView->takeItem(ui->encryptView->row(item));
}

void SMSFormWidget::on_encryptView_itemSelectionChanged()
{
    ui->encryptRemove->setEnabled(!ui->encryptView->selectedItems().isEmpty());
}
