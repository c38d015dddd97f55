#pragma once

// The message editor: one message to a patient or payer as an SMS and/or an e-mail, from a
// clinic template whose marks are filled from the visit, patient, bill and clinic. It checks the
// form and prepares one record per chosen channel; the embedding code takes them with
// preparedMessage after msgInfoReady() and sends them.

#include "client/src/kit/hooktable.h"
#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/records/sms.h"
#include "data/stream/response.h"

#include <QLocale>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class LoadingOverlay;
class MultipleSortFilterProxyModel;
class QGroupBox;
class QModelIndex;
class QTimer;

namespace Data {
class Bill;
}

namespace Ui {
class SMSFormWidget;
}

class SMSFormWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SMSFormWidget(QWidget *parent = nullptr);
    ~SMSFormWidget() override;

    // 0 SMS, 1 e-mail, 2 both. A box is offered when its switch or the kind asks for it; the
    // kind's own box is checked.
    void setMessageKind(int kind, bool alsoSms, bool alsoEmail);
    // The base of every prepared message; an empty text with a template id fills from the template.
    void setSMS(const Data::SMS &sms);
    // The visit the message is about; its patient's full record is looked up.
    void setAppoint(const Data::Appoint &appoint);
    void setPatient(const Data::Patient &patient);
    void setBill(const Data::Bill &bill);
    void setEmail(const QString &address);
    void setPhoneNumber(const QString &number);
    // A window that mails its own record to its patient names a missing recipient address in its
    // own words; without, the form's own text.
    void setMissingRecipientRefusal(const QString &title, const QString &text);
    // Asks the server about the recipient number (request 112); the answer shows beside it.
    void checkPhoneNumber();
    void clearForm();
    // Checks every chosen channel, then prepares a record per channel and emits msgInfoReady();
    // any refusal leaves nothing prepared.
    void prepareMessages();
    // 0 the SMS, 1 the e-mail, 3 the e-invoice; (false, empty) for anything else.
    QPair<bool, Data::SMS> preparedMessage(int kind) const;
    // The template id of the current row; -1 without one.
    int selectedTemplateId() const;
    QString replyToAddress() const;
    void hideSendingOverlay();
    // The marks of the text that no operation applied to this message fills, in text order.
    QStringList unfillableTags(const QString &text) const;
    // Adds an attachment to the e-mail and shows its name.
    void addAttachment(const Data::SMSAttachment &attachment);
    Data::SMSAttachmentList attachments() const { return m_attachments; }

    // The files chosen from the patient's pictures ("Vali failid"), read into attachments on OK;
    // the picture strip's area sets it. Unset, "Lisa dokument patsiendi andmetest" is off.
    using PictureFilesPicker = std::function<QStringList(QWidget *parent, uint patientId, uint appointId)>;
    static void setPictureFilesPicker(const PictureFilesPicker &picker);
    // Opens a written attachment with the desktop; tests replace it.
    using FileOpener = std::function<bool(const QString &path)>;
    static void setFileOpener(const FileOpener &opener);
    static bool openFile(const QString &path);
    // The private folder (0700) attachments are opened from, emptied when the program ends.
    static QString attachmentFolder();
    // The file an attachment opens as: its base name in that folder, whatever folders it names.
    static QString attachmentPath(const QString &name);
    // Asks the personal code of an encryption recipient, filled with `code`; empty when cancelled.
    using CodeQuestion = std::function<QString(QWidget *parent, const QString &code)>;
    static void setCodeQuestion(const CodeQuestion &question);
    // Asks the directory for the certificates of a valid personal code (request 190).
    void searchRecipients(const QString &personalCode);
    // Programs and scripts are never opened from a message.
    static bool isExecutableType(const QString &name, const QByteArray &data);

    // The mobile-number rule of the editor and of the sender: trimmed, without "+372", "00372"
    // or (at 10-11 characters) "372", the number begins with 5 or 81-84.
    static bool isEstonianMobile(const QString &number);
    // The number as it is sent: without "+" or "00", with "372" before a local mobile number,
    // without blanks.
    static QString sendingNumber(const QString &number);
    // The number form of the check: "+" and the country code; empty when a local number is too short.
    static QString internationalNumber(QString number);

    Ui::SMSFormWidget *form() const { return ui; }

    // Edits of a mobile-looking number start a check; every check sets it.
    bool m_checkPhone = false;

signals:
    void msgInfoReady();

public slots:
    void on_doneButton_clicked();
    void on_cancelButton_clicked();
    void on_msgTemplatesListView_clicked(const QModelIndex &index);
    void on_smsGroupBox_toggled(bool checked);
    void updateCharCount();
    void updatePhoneStatus(const QString &text);
    void receivePhoneStatus(const Data::Response &response);
    void setSenderEmailAddress();
    void setReplyToEmailAddress();
    void on_emailRequisites_textChanged();
    void on_addAttachmentButton_clicked();
    void on_addAttachment2Button_clicked();
    void on_removeAttachmentButton_clicked();
    void on_attachments_itemSelectionChanged();
    // Writes the attachment of the row to the private folder and opens it; false when it was not opened.
    bool displayAttachment(const QModelIndex &index);
    void on_einvoiceGroupBox_toggled(bool checked);
    void on_encrypt_toggled(bool checked);
    void on_encryptAdd_clicked();
    void on_encryptRemove_clicked();
    void on_encryptView_itemSelectionChanged();
    void receivedLdapResponse(const Data::Response &response);
    // Both answers of the e-invoicing operator (request 187): the operator query and the sending.
    void receivedResponse(const Data::Response &response);

private:
    bool chosen(const QGroupBox *box) const;
    // The language key ("EST" ...) and locale of the message's patient.
    QByteArray languageKey() const;
    QLocale patientLocale() const;
    // Fills every mark the message's records know, in all texts at once, so that a mark asked
    // from the server is asked once.
    QStringList fillTags(const QStringList &texts, bool html, bool forTemplate) const;
    QStringList fillTags(const QStringList &texts, const QLocale &locale, bool html, bool forTemplate) const;
    void applyTemplate(int templateId);
    void loadEmailOptions();
    QString defaultRequisites() const;
    void storeRequisites();
    // Reads files into attachments; those that cannot be read are named in one message.
    void attachFiles(const QStringList &paths);
    // The bill's payer: the company of its "comp" parameter, else its patient. False when the
    // company is missing from the local table.
    bool einvoicePayer(QString *registryCode, QString *name) const;
    void einvoiceWarning(const QString &text);
    void showEinvoiceBusy(const QString &subTitle);
    // One answer of the operator; true when it found the payer's operator or took the e-invoice.
    bool readEinvoiceAnswer(const Data::Response &response);

    Ui::SMSFormWidget *ui;
    Data::SMS m_message;
    QPair<bool, Data::SMS> m_emailMessage;
    QPair<bool, Data::SMS> m_smsMessage;
    QPair<bool, Data::SMS> m_einvoiceMessage;
    Data::Patient m_patient;
    Data::Appoint m_appoint;
    // Behind a pointer, so that this header only declares a bill (the windows that hold the form are not
    // compiled again with every change to bill.h).
    std::unique_ptr<Data::Bill> m_bill;
    Data::SMSAttachmentList m_attachments;
    QString m_missingRecipientTitle;
    QString m_missingRecipientText;
    QTimer *m_requisitesTimer = nullptr;
    QTimer *m_einvoiceTimeout = nullptr;
    // An e-invoice is with the operator; the e-mail and SMS prepared beside it wait for its answer.
    bool m_einvoiceSending = false;
    LoadingOverlay *m_einvoiceOverlay = nullptr;
    LoadingOverlay *m_sendingOverlay = nullptr;
    MultipleSortFilterProxyModel *m_templateProxy = nullptr;
};
