#pragma once

// The notice dialog: a new thread to other users (receivers, topic, optional patient, the first
// entry), or an existing thread shown above the editor, whose receivers stay and whose answer
// goes out as a reply. Sends at most one record and deletes itself when it is done.

#include "client/src/kit/hooktable.h"
#include "data/records/appoint.h"
#include "data/records/message.h"
#include "data/records/patient.h"

#include <QDialog>
#include <QUrl>

#include <functional>

namespace Ui {
class NotificationWidget;
}
class NotificationReceiversModel;
class NotificationReceiverSelectionModel;
class Socket;

// The windows of other areas the dialog opens; the application sets them. Without one, its
// button stays disabled (the appointment link opens nothing).
struct NotificationHooks : Wiring::Listed<NotificationHooks>
{
    std::function<void(QWidget *parent, const Data::Patient &patient)> openPatientCard;
    std::function<void(QWidget *parent, const Data::Appoint &appoint)> openTreatmentCard;
    // Runs the appointment dialog modally on the visit (a default one when it was not found).
    std::function<void(QWidget *parent, const Data::Appoint &appoint)> openAppointment;
    // The clinic of a visit made for the patient's cards.
    std::function<quint16()> issuerClinic;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("openPatientCard", openPatientCard);
        t.member("openTreatmentCard", openTreatmentCard);
        t.member("openAppointment", openAppointment);
        t.member("issuerClinic", issuerClinic);
        return t;
    }
    QStringList unsetMembers() const { return table().names(); }

    static NotificationHooks &installed();
};

// Whether the signed-in user may open a treatment card from a notice: doctors, and others when
// the firm lets reception see the card.
bool canOpenTreatmentCard();

class NotificationWidget : public QDialog
{
    Q_OBJECT

public:
    NotificationWidget(const Data::Message &message, QWidget *parent);
    NotificationWidget(QWidget *parent, uint patientId);
    ~NotificationWidget() override;

    void setReceiver(uint userId);
    // The link the record goes out on; the program's by default.
    void setLink(Socket *link) { m_link = link; }

    // The thread's entries as the view shows them: stored text keeps only its line breaks.
    QString threadHtml() const;
    // The typed text as it is stored.
    static QString entryHtml(const QString &plainText);
    // A stored entry as plain text (its line breaks and entities undone).
    static QString entryText(const QString &stored);

    Ui::NotificationWidget *form() const { return ui; }
    NotificationReceiversModel *receiversModel() const { return m_receiversModel; }
    NotificationReceiverSelectionModel *receiverSelection() const { return m_selection; }
    Data::Message thread() const { return m_message; }

    // Tests answer the closing question ("Sulgen teated": true).
    static void setCloseQuestion(const std::function<bool(QWidget *)> &question);
    // Tests see the appointment request with a shorter wait.
    static void setAppointmentTimeout(int ms);

public slots:
    void on_patientInfo_clicked();
    void on_patientCard_clicked();
    void scrollToBottom();
    void verify();
    void anchorClicked(const QUrl &url);
    uint ipv4toDecimal(const QString &ipv4);
    void patient_changed(const Data::Patient &pat);
    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void initModels(bool newThread);
    bool confirmClose();
    Data::Patient shownPatient() const;

    Ui::NotificationWidget *ui;
    NotificationReceiversModel *m_receiversModel = nullptr;
    NotificationReceiverSelectionModel *m_selection = nullptr;
    Data::Message m_message;
    Socket *m_link = nullptr;
    bool m_finished = false;
};
