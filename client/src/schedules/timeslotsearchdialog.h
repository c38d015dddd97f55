#pragma once

// The free periods of the doctors' schedules that a search of the free-slot panel found: the
// panel builds request 134 and hands it here. A click on a period hands it back to the panel
// (selected); the reservation path holds the selected periods for a patient (196, then 197) and
// completes them in the reservations area's dialog, reached through a factory that area sets.

#include "client/src/kit/hooktable.h"
#include "data/records/patient.h"
#include "data/records/reserved.h"
#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QModelIndexList>
#include <QTime>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TimeSlotSearchDialogUi;
}
class QLabel;
class QStandardItemModel;
class ReleaseSpot;
class SearchPatient;

// The reservations area's dialog that completes a reservation of held periods.
class SlotReservationDialog
{
public:
    virtual ~SlotReservationDialog();
    virtual void setMinutesLeft(int minutes) = 0;
    virtual void setPatient(const Data::Patient &patient) = 0;
    // Runs modally; accepted: the reservation was completed.
    virtual int run() = 0;
    // Cancels what is still held and reports its own failures.
    virtual void cleanupReserved() = 0;
};

class TimeSlotSearchDialog : public QDialog
{
    Q_OBJECT

public:
    using ReservationFactory =
        std::function<std::unique_ptr<SlotReservationDialog>(QWidget *parent, const Data::Reserved &reserved, bool send)>;
    // Set by the reservations area at start; without it nothing can be reserved.
    static void setReservationFactory(const ReservationFactory &factory);

    explicit TimeSlotSearchDialog(QWidget *parent = nullptr);
    ~TimeSlotSearchDialog() override;

    void setCodes(const QVariantMap &codes) { m_codes = codes; }
    void setServiceCost(double cost) { m_serviceCost = cost; }
    // The patient of the next reservation (the search dialog asks for one when none is set).
    void setPatient(const Data::Patient &patient) { m_patient = patient; }
    Data::Patient patient() const { return m_patient; }
    void search(const Data::Request &request);
    QVariantMap selectedSlots(const QModelIndexList &rows);
    // From when a free period of `date`, whose rows of `stepMinutes` run from `start` to the last
    // one starting at `lastStart`, can still be booked at `now` (the server's time): its start
    // while it lies ahead, the first of its rows not yet begun while it runs; none once every
    // row has begun.
    static std::optional<QTime> offeredFrom(const QDate &date, const QTime &start, const QTime &lastStart,
                                            const QDateTime &now, int stepMinutes);
    QStandardItemModel *resultModel() const { return m_model; }
    Ui::TimeSlotSearchDialogUi *form() const { return ui; }
    int minLength() const { return m_minLength; }
    static constexpr int ReserveTimeoutMs = 30000;

signals:
    void selected(QDate d, int doctorId, QTime startTime, int duration, int clinicId);

public slots:
    void updateQuery(Data::Response resp);
    void slot_rowClicked(QModelIndex i);
    void on_discardSearch_clicked();
    void on_reserveSlots_clicked();

private:
    void setHeaders();
    SearchPatient *searchPatient();
    void cancelReservation(quint32 id);

    Ui::TimeSlotSearchDialogUi *ui;
    QStandardItemModel *m_model;
    QLabel *m_busyLabel = nullptr;
    QVariantMap m_selected;
    SearchPatient *m_searchPatient = nullptr;
    Data::Patient m_patient;
    QVariantMap m_codes;
    int m_minLength = 0;
    double m_serviceCost = 0;
    ReleaseSpot *m_releaseSpot = nullptr;
};
