/*
 * Connects the reservation dialog to the slot search and the calendar. install() registers a
 * factory that wraps the dialog for the search, and an opener that leads to open(), where a stored
 * reservation is fetched, checked and shown.
 */
#include "client/src/reservations/reservations.h"

#include "client/src/calendar/reservationcells.h"
#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/reservations/reserveslots.h"
#include "client/src/schedules/timeslotsearchdialog.h"
#include "data/stream/requesttype.h"

namespace {

// The search dialog's view of the reservation dialog.
class ReservationStep : public SlotReservationDialog
{
public:
    // Passes the search dialog's calls on to a ReserveSlots that it owns from here until its
    // destructor.
    ReservationStep(QWidget *parent, const Data::Reserved &reserved, bool adding)
        : m_dialog(new ReserveSlots(parent, reserved, adding))
    {
    }
    ~ReservationStep() override { delete m_dialog; }
    void setMinutesLeft(int minutes) override { m_dialog->setMinutesLeft(minutes); }
    void setPatient(const Data::Patient &patient) override { m_dialog->setPatient(patient); }
    int run() override { return m_dialog->run(); }
    void cleanupReserved() override { m_dialog->cleanupReserved(); }

private:
    ReserveSlots *m_dialog;
};

} // namespace

namespace Reservations {

// Must run before the search or the calendar needs a reservation dialog, since both reach it
// through what is set here.
void install()
{
    TimeSlotSearchDialog::setReservationFactory([](QWidget *parent, const Data::Reserved &reserved, bool adding) {
        return std::unique_ptr<SlotReservationDialog>(new ReservationStep(parent, reserved, adding));
    });
    ReservationCells::setOpener([](QWidget *parent, quint32 id) { open(parent, id); });
}

void open(QWidget *parent, quint32 id)
{
    Socket *link = Socket::instance();
    if (!link || id == 0)
        return;
    Data::Request request(Data::ReserveTypeListType, QString());
    request.setParameter(QStringLiteral("id"), QString::number(id));
    const Data::ReservedList list = link->wait(request, 5000).data().value<Data::ReservedList>();
    const Data::Reserved reserved = list.isEmpty() ? Data::Reserved() : list.first();
    // The answer must be the reservation asked for. The signed cast makes a patient id with its
    // top bit set count as negative, so it is turned away together with 0.
    if (quint32(reserved.id()) != id || qint32(reserved.patientID()) <= 0)
        return;
    PatientListModel *patients = Model::instance() ? Model::instance()->patientListModel() : nullptr;
    const Data::Patient patient = patients ? patients->patient(reserved.patientID(), 2) : Data::Patient();
    // The false marks a stored reservation. The patient is set before run(), as the dialog's name
    // fields and e-mail text are filled from it.
    auto *dialog = new ReserveSlots(parent, reserved, false);
    dialog->setPatient(patient);
    dialog->run();
    delete dialog;
}

} // namespace Reservations
