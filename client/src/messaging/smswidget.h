#pragma once

// The patient's message panel: the message editor in one tab, the messages already sent to the
// patient in the other, with its own sender. Beside it, as statics, the marks of message templates ("{pfirst}", "{vaeg}", ...) and the small text rules of
// messages. Each operation returns a copy of the text with its own marks replaced, at every
// occurrence and case-sensitively; the caller chooses which operations a text goes through.
// With `html` every value put in is escaped, so that a name such as "<b>Mari</b>" reaches the
// reader of an HTML e-mail as text.

#include "client/src/kit/hooktable.h"
#include "data/records/appoint.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"
#include "data/records/reserved.h"
#include "data/records/user.h"

#include "data/records/sms.h"
#include "data/stream/response.h"

#include <QLocale>
#include <QString>
#include <QWidget>

#include <functional>

namespace Data {
class Bill;
}

class QButtonGroup;
class QModelIndex;
class SmsHandler;
namespace Ui {
class SMSWidget;
}

class SMSWidget : public QWidget
{
    Q_OBJECT

public:
    // As a window the panel gets its own title bar and its title names the patient.
    explicit SMSWidget(QWidget *parent = nullptr, bool asWindow = false);
    ~SMSWidget() override;

    // The visit goes to the handler (setAppoint) before the patient is set.
    SmsHandler *handler() const { return m_handler; }
    void setPatient(const Data::Patient &patient);
    void checkPhoneNumber();
    Ui::SMSWidget *form() const { return ui; }

    // Queues one prepared message and waits at most 30 s; on failure `error` gets the result's
    // text. Shows nothing.
    static bool sendMessage(const Data::SMS &message, QString *error);

    // Opens a message of the list (the message viewer's area sets it); unset, a click does nothing.
    using MessageViewer = std::function<void(const Data::SMS &message)>;
    static void setMessageViewer(const MessageViewer &viewer);
    // Opens the message in the viewer that is set; false without one.
    static bool viewMessage(const Data::SMS &message);

public slots:
    void getSMSList();
    void setSMSList(const Data::Response &response);
    void updateFilters(int checkBox);
    void on_emailTreeView_clicked(const QModelIndex &index);
    void on_form_msgInfoReady();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ui::SMSWidget *ui = nullptr;
    SmsHandler *m_handler = nullptr;
    QButtonGroup *m_filters = nullptr;
    bool m_shown = false;

public:
    // Visit ({kp}, {vkp}, {vkpt}, {vaeg}, {vpikkus}, {vlopp}, {vnp}), patient ({pfirst}, {plast},
    // {refNo}), then the doctor's (or the doctor's alias) and the visit clinic's marks. The
    // weekday is named in `locale`.
    static QString updateAppointTags(QString text, const Data::Appoint &appoint, const QLocale &locale, bool html = false);
    // {varst}, {varste}, {varstp}.
    static QString updateDoctorTags(QString text, const Data::User &doctor, bool html = false);
    // The firm's and the clinic's names, phones, addresses, free text, e-mail and arrival
    // directions in the patient's language; clinic id 0 takes the issuing clinic.
    static QString updateClinicTags(QString text, const Data::Clinic &clinic, const Data::Patient &patient,
                                    bool html = false);
    // {kp}, {pfirst}, {plast}, {refNo} (the patient's payment reference).
    static QString updatePatientTags(QString text, const Data::Patient &patient, bool html = false);
    // {kp}: today by the server's clock, "dd.MM".
    static QString updateDateTag(QString text);
    // {mtkp}, {mtno}, {mtsum}, {mtdebt}.
    static QString updateBillTags(QString text, const Data::Bill &bill, bool html = false);
    // {liability} (request 60) and {damount} (request 42), each asked only when its mark is there;
    // no answer counts as nothing owed.
    static QString updateDebtTags(QString text, const Data::Patient &patient);
    // "{reservedExpires}", "{reservedList}" (numbered booking links), "{reservedServices}", "{reservedSum}".
    static QString updateReservedTags(QString text, const Data::Reserved &reserved, bool html = false);
    // The clinic's own booking address (request 122); empty when the server gives none.
    static QString bookingHost();

    // The Estonian letters an SMS cannot carry in its 160-character parts: "õ"/"Õ" become a
    // small "ò", "š", "ž" lose their caron.
    static QString replaceNonGsmLetters(QString text);
    static bool isValidEmail(const QString &address);
};
