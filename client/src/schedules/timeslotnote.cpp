/*
 * Shows one calendar note and saves its changed text to the server. A stored note is kept in
 * m_slotNote and can be edited; saving sends a changed copy and waits for the answer. While
 * m_saving is set, neither a second save nor closing gets through. Success closes the dialog,
 * failure leaves it open with the typed text.
 */
#include "client/src/schedules/timeslotnote.h"

#include "ui_timeslotnote.h"

#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

TimeSlotNote::TimeSlotNote(const Data::WorkScheduleTimeSlotNote &note, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ui(new Ui::TimeSlotNote)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    if (note.id() != 0) {
        m_slotNote = note;
        fillForm();
    } else {
        // A note the server has not stored has nothing to change: shown, never sent.
        ui->noteText->setPlainText(note.note());
        ui->noteText->setReadOnly(true);
        ui->saveBtn->setEnabled(false);
    }
}

TimeSlotNote::~TimeSlotNote()
{
    delete ui;
}

void TimeSlotNote::fillForm()
{
    ui->noteText->setPlainText(m_slotNote.note());
    const Data::User author = Model::doctor(m_slotNote.cBy(), true);
    // An author who is not found is shown by the bare user number.
    const QString name = author.id() != 0 ? QStringLiteral("%1 %2").arg(author.lastName(), author.firstName())
                                          : QString::number(m_slotNote.cBy());
    ui->lastChangeInfoLbl->setText(
        QStringLiteral("%1  ( %2 )").arg(name, m_slotNote.cTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
}

void TimeSlotNote::on_saveBtn_clicked()
{
    if (m_slotNote.id() == 0 || m_saving)
        return;
    m_saving = true;
    ui->cancelBtn->setEnabled(false);
    // Braces are needed: with parentheses, this line would declare a function.
    Data::Request request{QString()};
    request.setType(Data::WorkScheduleTimeSlotsNotesListType);
    request.setAction(Data::ChangeAction);
    // The changes go into a copy, so a failed save leaves m_slotNote as the server has it.
    Data::WorkScheduleTimeSlotNote note = m_slotNote;
    note.setNote(ui->noteText->toPlainText());
    Data::StringMap parameters = note.parameters();
    parameters.insert(QStringLiteral("parent"), QString::number(note.id()));
    note.setParameters(parameters);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::WorkScheduleTimeSlotNoteList(QList<Data::WorkScheduleTimeSlotNote>{note})));
    request.setHash(Data::Request::generateHash());
    Socket *link = Socket::instance();
    const Data::Response response = link ? link->wait(request, SaveTimeoutMs) : Data::Response();
    // Has to be cleared before close(), which runs through reject(): with the flag still set, the
    // dialog would stay open.
    m_saving = false;
    ui->cancelBtn->setEnabled(true);
    if (response.status() == Data::StatusSuccess) {
        m_slotNote = note;
        close();
        return;
    }
    // The text stays for another try; the user must know it was not stored.
    Notifier::warning(this, tr("Viga"), tr("Märkuse salvestamine ebaõnnestus!"));
}

void TimeSlotNote::on_cancelBtn_clicked()
{
    reject();
}

void TimeSlotNote::reject()
{
    // Escape and the window's close button also arrive here, not only the cancel button.
    if (m_saving)
        return;
    QDialog::reject();
}
