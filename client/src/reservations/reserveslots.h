#pragma once

// One reservation of free periods held for a patient: who it is for, the held periods, how long
// they are held and the offer e-mail with a booking link per period. Opened right after the
// periods were held (adding: a give-up or a countdown that runs out releases everything through
// cleanupReserved) or on a stored reservation (saving then changes only its master record).

#include "client/src/kit/persistentdialog.h"
#include "data/records/patient.h"
#include "data/records/reserved.h"
#include "data/records/sms.h"
#include "data/stream/response.h"

#include <QModelIndex>

#include <functional>

namespace Ui {
class ReserveSlots;
}
class LoadingOverlay;
class MessageTemplatesModel;
class QStandardItemModel;

class ReserveSlots : public PersistentDialog
{
    Q_OBJECT

public:
    ReserveSlots(QWidget *parent, Data::Reserved reserved, bool adding);
    ~ReserveSlots() override;

    // Runs the dialog modally; tests answer it with a hook instead.
    using RunHook = std::function<int(ReserveSlots *dialog)>;
    static void setRunHook(const RunHook &hook);
    int run();

    void setPatient(const Data::Patient &patient);
    void setMinutesLeft(int minutes);
    // Releases the holds, then cancels the reservation; each failure is told.
    void cleanupReserved();

    // The marks of a text that no tag filler knows, in order, repeats included.
    static QStringList unlistedPlaceholders(const QString &text);
    void refreshEmailPreview();
    // The offer e-mail of the saved reservation; false when nothing went out.
    bool sendOfferEmail();
    bool sendMessage(const Data::SMS &message);

    Ui::ReserveSlots *form() const { return ui; }
    QStandardItemModel *slotModel() const { return m_slotModel; }
    Data::Reserved reserved() const { return m_reserved; }
    int minutesLeft() const { return m_minutesLeft; }
    bool isReadOnly() const { return m_readOnly; }
    bool timerRunning() const { return m_timerId > 0; }
    // The filled body as it is sent (HTML).
    QString emailBody() const { return m_body; }

    // Tests step the countdown instead of waiting a minute.
    void tick();

public slots:
    void on_patDialog_clicked();
    void on_cancelReserv_clicked();
    void on_slotList_clicked(QModelIndex index);
    void on_removeSlot_clicked();
    void on_reservTimeout_valueChanged(int timeout);
    void on_sendReserveSlots_clicked();
    void autosetEmailFrom(bool save);
    void autosetEmailFrom();
    void on_emailTempl_currentIndexChanged(int index);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void fillSlots();
    void updateCountdown();
    void lockSending();
    void setupEmail();
    Data::Response call(const Data::Request &request, int timeoutMs);
    QVariantMap savedSlots() const;

    Ui::ReserveSlots *ui;
    Data::Reserved m_reserved;
    Data::Patient m_patient;
    bool m_adding;
    bool m_readOnly = false;
    int m_minutesLeft = 15;
    int m_timerId = 0;
    QStandardItemModel *m_slotModel;
    MessageTemplatesModel *m_templatesModel = nullptr;
    int m_templateId = 0;
    LoadingOverlay *m_overlay = nullptr;
    QString m_body;
};
