#pragma once

// One message of the practice's log, read-only: its sender, status and times, the e-mail block
// with its attachments (fetched on request, request 141) or the SMS block with its length and
// part count, and its text.

#include "client/src/kit/persistentdialog.h"
#include "data/records/sms.h"
#include "data/stream/response.h"

namespace Ui {
class SMSViewDialog;
}
class LoadingOverlay;
class Socket;

class SMSViewDialog : public PersistentDialog
{
    Q_OBJECT

public:
    SMSViewDialog(const Data::SMS &sms, QWidget *parent = nullptr);
    ~SMSViewDialog() override;

    Ui::SMSViewDialog *form() const { return ui; }
    LoadingOverlay *overlay() const { return m_overlay; }
    void setLink(Socket *link) { m_link = link; }

    // Where a fetched attachment is written: its base name (folder parts of either kind
    // dropped) in the private attachments folder, numbered when the name is taken.
    static QString uniqueAttachmentPath(const QString &name);
    // Documents and pictures open with the desktop; anything else only lies in the folder.
    static bool isOpenableDocument(const QString &name, const QByteArray &data);
    // The path of the last attachment written, for the user's information and tests.
    QString lastWritten() const { return m_lastWritten; }

public slots:
    void loadAttachment(int id, const QString &fileName);
    void displayAttachment(const Data::Response &response);
    void cancelAttachmentRequest();

private:
    Ui::SMSViewDialog *ui;
    Data::SMS m_sms;
    int m_awaited = 0;   // the attachment request answered next; 0 when none
    int m_requests = 0;
    LoadingOverlay *m_overlay = nullptr;
    Socket *m_link = nullptr;
    QString m_lastWritten;
};
