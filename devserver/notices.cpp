/*
 * Keeps message threads between users and each user's reminders in the server's store, and relays
 * broadcasts to connected sessions without storing them. A message sent by a client is a command:
 * its flag says whether to add an entry or to change how the sender sees a thread. The thread is
 * changed in a copy, written back, and then sent to the sessions concerned, each user getting his
 * own read flag. Lists are answered from the same stored threads. Reminders follow the same
 * pattern of copy, change and write back, with one list per user.
 */
#include "devserver/notices.h"

#include "data/records/rights.h"
#include "data/records/material.h"
#include "data/records/region.h"
#include "data/records/servermessage.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/storedrecords.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <QDataStream>

#include <memory>

namespace {

// The values a message's flag carries in both directions. Only Unread and Read are ever kept in a
// thread's state; the others are commands, and Removed is also what a workstation is told after a
// removal.
enum NoticeFlag : quint8 { Unread = 1, Read = 2, Remove = 3, Removed = 4, MarkUnread = 5 };

// One stored thread serves all its receivers: what differs between them is held beside the
// message, by user id, and put into a copy when it is sent.
struct Thread
{
    Data::Message message;            // entries and receivers as stored; its flag unused
    QMap<quint32, quint8> state;      // receiver -> Unread or Read
    QSet<quint32> removed;            // receivers who took it off their list

    // Writing and reading must name the same fields in the same order, or threads already in the
    // store are read back wrongly.
    friend QDataStream &operator<<(QDataStream &stream, const Thread &thread)
    {
        return stream << thread.message << thread.state << thread.removed;
    }
    friend QDataStream &operator>>(QDataStream &stream, Thread &thread)
    {
        return stream >> thread.message >> thread.state >> thread.removed;
    }
};

// Kept in the server's store: a thread is written again whenever it changes.
struct NoticeBook
{
    StoredMap<quint32, Thread> threads;
    StoredCounter threadIds;
    StoredCounter entryIds;

    // A user without a state gets Read. With the state {7: Unread, 9: Read}, user 7 gets flag 1
    // and users 9 and 12 get flag 2; entries and receivers are the same for all three.
    Data::Message copyFor(const Thread &thread, quint32 userId) const
    {
        Data::Message copy = thread.message;
        copy.setFlag(thread.state.value(userId, Read));
        return copy;
    }
};

// The book hangs on a named child object of the server, made at the first call. The handlers,
// addNotice and storedThreads therefore work on the same threads and counters, whichever of them
// comes first.
std::shared_ptr<NoticeBook> bookOf(DevServer &server)
{
    static const char *const Key = "zuveloNoticeBook";
    auto *holder = server.findChild<QObject *>(QLatin1String(Key));
    if (!holder) {
        holder = new QObject(&server);
        holder->setObjectName(QLatin1String(Key));
        auto book = std::make_shared<NoticeBook>();
        book->threads.attach(server.store(), QStringLiteral("noticeThreads"));
        book->threadIds.attach(server.store(), QStringLiteral("noticeThreadIds"));
        book->entryIds.attach(server.store(), QStringLiteral("noticeEntryIds"));
        holder->setProperty("book", QVariant::fromValue(book));
    }
    return holder->property("book").value<std::shared_ptr<NoticeBook>>();
}

// A user logged in at several workstations has several sessions, and each one is sent the value.
// Without an exception the asking session gets it as well.
void sendToUser(DevServer &server, quint32 userId, const QVariant &value, const ServerSession *except = nullptr)
{
    for (ServerSession *session : server.sessions()) {
        if (session != except && session->user().id() == qint32(userId))
            session->send(value);
    }
}

// Nothing is answered to a command that does not apply, such as one for an unknown thread; only an
// unknown patient or receiver is reported to the sender.
void applyNotice(DevServer &server, NoticeBook &book, ServerSession *session, const Data::Message &message)
{
    const quint32 userId = quint32(session->user().id());
    switch (message.flag()) {
    case Unread: {
        Data::Message::DataList entries = message.data();
        if (entries.isEmpty())
            return;
        // A notice is about a patient the server holds, and goes to its users.
        QString unknown = message.id() == 0
            ? WriteChecks::unknownReference(server, {{"patsient", WriteChecks::Named::Patient, quint32(message.patient().id())}})
            : QString();
        // The first unknown name is the one reported; after it the remaining receivers are not
        // looked up.
        for (quint32 receiver : message.receivers()) {
            if (unknown.isEmpty())
                unknown = WriteChecks::unknownReference(server, {{"saaja", WriteChecks::Named::User, receiver}});
        }
        // Refused before any id is taken, so a refused notice leaves neither a thread nor a gap in
        // the numbers.
        if (!unknown.isEmpty())
            return WriteChecks::refused(session, "notices", unknown);
        Thread kept;
        Thread *thread = &kept;
        // Id 0 starts a thread. Its entries and receivers are emptied because the steps below add
        // them again, as they do for an answer; left in place, the first entry would be stored
        // twice.
        if (message.id() == 0) {
            kept.message = message;
            kept.message.setData({});
            kept.message.setReceivers({});
            kept.message.setId(book.threadIds.take());
        } else {
            // Only someone the thread was sent to may answer in it.
            if (!book.threads.contains(quint32(message.id())) || !book.threads.value(quint32(message.id())).message.receivers().contains(userId))
                return;
            // An answer takes only its entry and any new receivers from the message; the patient
            // and the rest stay as the thread was started.
            kept = book.threads.value(quint32(message.id()));
        }
        // The writer becomes a receiver too, otherwise he could not answer in his own thread or
        // see it in his list. User 5 writing to 7, 9 and 7 gives 7, 9, 5; an answer from 9 that
        // names 12 makes it 7, 9, 5, 12. Zeros are skipped.
        QList<quint32> receivers = thread->message.receivers();
        for (quint32 receiver : message.receivers() + QList<quint32>{userId}) {
            if (receiver != 0 && !receivers.contains(receiver))
                receivers << receiver;
        }
        thread->message.setReceivers(receivers);
        // Only the first entry sent is stored. Its id, author and time are set here, whatever the
        // client put there.
        Data::Message::MessageData entry = entries.first();
        entry.messageId = book.entryIds.take();
        entry.fromId = userId;
        entry.time = server.now();
        Data::Message::DataList stored = thread->message.data();
        stored << entry;
        thread->message.setData(stored);
        // A new entry makes the thread unread for everyone but its writer and brings it back to
        // the lists it was taken off.
        for (quint32 receiver : receivers) {
            thread->state[receiver] = receiver == userId ? Read : Unread;
            thread->removed.remove(receiver);
        }
        book.threads.insert(quint32(thread->message.id()), kept);
        // The writer's own session is not left out here, since the ids and the time given above
        // are new to it.
        for (quint32 receiver : receivers)
            sendToUser(server, receiver, QVariant::fromValue(book.copyFor(*thread, receiver)));
        return;
    }
    // These four change an existing thread and are open to its receivers only. No entry is added
    // and the receivers stay the same.
    case Read:
    case MarkUnread:
    case Removed: // the documents panel's removal
    case Remove: {
        if (!book.threads.contains(quint32(message.id())))
            return;
        Thread kept = book.threads.value(quint32(message.id()));
        Thread *found = &kept;
        if (!found->message.receivers().contains(userId))
            return;
        Data::Message told;
        // Removal only hides the thread: it stays in the store with its read states, and the next
        // entry shows it again.
        if (message.flag() == Remove || message.flag() == Removed) {
            found->removed.insert(userId);
            // The documents panel takes a thread off every receiver's list.
            if (message.flag() == Removed) {
                for (quint32 receiver : found->message.receivers())
                    found->removed.insert(receiver);
            }
            // The copy carries Read or Unread from the state, so the flag is replaced; a Remove is
            // told as Removed as well.
            told = book.copyFor(*found, userId);
            told.setFlag(Removed);
        } else {
            // MarkUnread is stored as plain Unread. A removed thread stays removed, whichever of
            // the two is set.
            found->state[userId] = message.flag() == Read ? Read : Unread;
            told = book.copyFor(*found, userId);
        }
        book.threads.insert(quint32(kept.message.id()), kept);
        // The user's other workstations follow; the one that asked has changed its row itself.
        sendToUser(server, userId, QVariant::fromValue(told), session);
        return;
    }
    default:
        return;
    }
}

// An empty list asks for the threads on the user's list, one default thread for every thread
// the user ever received.
void answerList(NoticeBook &book, ServerSession *session, const Data::MessageList &request)
{
    const quint32 userId = quint32(session->user().id());
    // Only whether the list is empty counts, not what its threads hold. If a user took thread 2
    // off his list, an empty list brings him thread 1 and a list with one default thread brings
    // him 1 and 2.
    const bool all = !request.isEmpty();
    Data::MessageList threads;
    for (const Thread &thread : qAsConst(book.threads)) {
        if (!thread.message.receivers().contains(userId))
            continue;
        if (!all && thread.removed.contains(userId))
            continue;
        threads << book.copyFor(thread, userId);
    }
    // Sent even when no thread was found, so the asker can tell an empty list from no answer.
    session->send(QVariant::fromValue(threads));
}

// Gives empty bytes when the login named no database, so two such sessions count as being in the
// same one.
QByteArray sessionDatabase(const ServerSession *session)
{
    return session->loginParameters().value(QStringLiteral("db")).toByteArray();
}

// Each user's reminders, kept in the server's store as one list per user; a user's list starts
// with a demo reminder, kept with the list once he first changes it.
constexpr qint32 DemoReminderId = 1;

// The lists are kept by user id, but one counter numbers the reminders of all users.
struct ReminderBook
{
    StoredMap<quint32, Data::ReminderList> byUser;
    StoredCounter ids;
};

std::shared_ptr<ReminderBook> reminderBookOf(DevServer &server)
{
    static const char *const Key = "zuveloReminderBook";
    auto *holder = server.findChild<QObject *>(QLatin1String(Key));
    if (!holder) {
        holder = new QObject(&server);
        holder->setObjectName(QLatin1String(Key));
        auto book = std::make_shared<ReminderBook>();
        book->byUser.attach(server.store(), QStringLiteral("reminders"));
        // The counter must not reach the demo reminder's id: changes find a reminder by id alone
        // and stop at the first match.
        book->ids.attach(server.store(), QStringLiteral("reminderIds"), 100);
        holder->setProperty("book", QVariant::fromValue(book));
    }
    return holder->property("book").value<std::shared_ptr<ReminderBook>>();
}

// Gives a copy, so a caller that changes it has to insert it again. The test is whether a list is
// kept, not whether it holds anything: a user who deleted his last reminder has an empty list and
// does not get the demo back.
Data::ReminderList remindersOf(DevServer &server, ReminderBook &book, quint32 userId)
{
    if (book.byUser.contains(userId))
        return book.byUser.value(userId);
    // Read without a write: the list is read while another workstation writes. The demo's id is
    // below those the counter hands out, the same at every read until the list is kept.
    Data::Reminder demo;
    demo.setReminderId(DemoReminderId);
    // Counted from the current time at each read, so the demo stays two days ahead until the
    // user's first change stores it with fixed dates.
    demo.setReminderDate(server.now().date().addDays(2));
    demo.setReminderTime(QTime(10, 0));
    demo.setReminderText(QStringLiteral("Helistada laborisse"));
    demo.setCTime(server.now().addDays(-1));
    return Data::ReminderList{demo};
}

} // namespace

Q_DECLARE_METATYPE(std::shared_ptr<NoticeBook>)
Q_DECLARE_METATYPE(std::shared_ptr<ReminderBook>)

void installNotices(DevServer &server)
{
    DevServer *self = &server;
    std::shared_ptr<NoticeBook> book = bookOf(server);
    server.setValueHandler(qMetaTypeId<Data::Message>(), [self, book](ServerSession *session, const QVariant &value) {
        applyNotice(*self, *book, session, value.value<Data::Message>());
    }, DevServer::ValueUse::Writes);
    // A list sent asks for the user's threads.
    server.setValueHandler(qMetaTypeId<Data::MessageList>(), [book](ServerSession *session, const QVariant &value) {
        answerList(*book, session, value.value<Data::MessageList>());
    }, DevServer::ValueUse::Reads);

    // The threads about a patient on the asking user's list (113, "id"), for the documents panel.
    server.setHandler(Data::MessageListType, [self, book](ServerSession *session, const Data::Request &request) {
        const quint32 userId = quint32(session->user().id());
        if (userId == 0) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        // A missing id or one that is no number becomes 0, which matches no thread: the answer is
        // then a success with an empty list.
        const quint32 patientId = request.parameter(QStringLiteral("id")).toUInt();
        Data::MessageList threads;
        for (const Thread &thread : qAsConst(book->threads)) {
            if (patientId != 0 && quint32(thread.message.patient().id()) == patientId
                && thread.message.receivers().contains(userId) && !thread.removed.contains(userId))
                threads << book->copyFor(thread, userId);
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(threads)));
    }, DevServer::Access::reads());

    server.setHandler(Data::BroadcastMessageType, [self](ServerSession *session, const Data::Request &request) {
        const Data::User sender = session->user();
        if (sender.id() == 0)
            return;
        // The dialog awaits no answer; a peer that asks is told why a message of nothing goes nowhere.
        const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::BroadcastMessage>());
        if (!missing.isEmpty()) {
            WriteChecks::refused(session, "broadcast messages", missing);
            return self->answer(session, refusal(request, missing));
        }
        const auto message = request.parameter(QStringLiteral("data")).value<Data::BroadcastMessage>();
        // Without this right the name and database in the message are ignored and the session's
        // own are used. With it, a blank name still falls back to the sender's display name.
        const bool privileged = Data::Rights::mayBroadcastAsAnyone(Data::Rights::writerOf(sender));
        // Who speaks and to which database is the session's, unless the service level says otherwise.
        QString from = message.from().trimmed();
        QByteArray database = message.targetDb().toUtf8();
        if (!privileged || from.isEmpty())
            from = sender.displayName(false);
        if (!privileged)
            database = sessionDatabase(session);
        const QString text = message.message().trimmed();
        // A message without text, or with none of the three level bits set, is dropped without a
        // word.
        if (text.isEmpty() || (message.targetLevel() & (Data::User::ReceptionLevel | Data::User::DoctorLevel | Data::User::ManagerLevel)) == 0)
            return;
        Data::ServerMessage relayed;
        relayed.setType(14);
        relayed.setParameters({{QStringLiteral("from"), from}, {QStringLiteral("message"), text}});
        // Only sessions connected now are reached, and the sender's own are not left out if the
        // level fits.
        for (ServerSession *target : self->sessions()) {
            const Data::User user = target->user();
            if (!Data::Rights::receivesBroadcast(Data::Rights::writerOf(user), message.targetLevel()))
                continue;
            // A privileged sender who names no database reaches all of them, and one who names a
            // database reaches only that one. For anyone else an empty database is compared like
            // any other and matches only sessions without one.
            if (!(privileged && database.isEmpty()) && sessionDatabase(target) != database)
                continue;
            target->send(QVariant::fromValue(relayed));
        }
    }, DevServer::Access::writes().takes<Data::BroadcastMessage>());
}

void installReminders(DevServer &server)
{
    DevServer *self = &server;
    std::shared_ptr<ReminderBook> book = reminderBookOf(server);
    server.setPushHandler(Data::ReminderListType, [self, book](ServerSession *session, const Data::Response &pushed) {
        if (pushed.data().userType() != qMetaTypeId<Data::Reminder>()) {
            WriteChecks::refused(session, "reminders", QStringLiteral("no reminder"));
            return;
        }
        Data::Reminder reminder = pushed.data().value<Data::Reminder>();
        const quint32 userId = quint32(session->user().id());
        Data::ReminderList list = remindersOf(*self, *book, userId);
        // The action is 0 for a new reminder, 1 for a change and 2 for a deletion. It belongs to
        // this push only, so it is read out and cleared before the reminder is stored.
        const int action = reminder.action();
        const QString refusal = reminder.refusal();
        reminder.setAction(0);
        if (action == 0) {
            if (!refusal.isEmpty()) {
                WriteChecks::refused(session, "reminders", refusal);
                return;
            }
            // The id and creation time are the server's. A user's first reminder is added behind
            // the demo, and from then on both are in his stored list.
            reminder.setReminderId(qint32(book->ids.take()));
            reminder.setCTime(self->now());
            list << reminder;
            book->byUser.insert(userId, list);
            return;
        }
        // Only the user's own reminders can change: the list is the user's.
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).reminderId() != reminder.reminderId())
                continue;
            if (action == 2) {
                list.removeAt(i);
            } else if (action == 1) {
                // The creation time stays that of the stored reminder, because the list request
                // uses it to decide which completed ones are still shown.
                reminder.setCTime(list.at(i).cTime());
                list[i] = reminder;
            } else {
                // Any other action leaves before the insert, so nothing is written. An id that is
                // not in the list also ends without a change.
                return;
            }
            book->byUser.insert(userId, list);
            return;
        }
    }, CarriedRecord::of<Data::Reminder>(), DevServer::Pushers::Everyone); // the list is the user's own
    // The reminders stored here answer in place of the code tables' demo list.
    server.takeOver(Data::ReminderListType);
    server.setHandler(Data::ReminderListType, [self, book](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setParameters({});
        // A reminder is left out only if it is completed and was created before this limit. On 10
        // May the limit is 10 February: a completed one from 9 February is hidden, an open one
        // from January is shown, and so is a completed one without a valid creation time. Hidden
        // ones stay in the store.
        const QDateTime since = self->now().addMonths(-3);
        Data::ReminderList shown;
        for (const Data::Reminder &reminder : remindersOf(*self, *book, quint32(session->user().id()))) {
            if (!reminder.completed() || !reminder.cTime().isValid() || reminder.cTime() >= since)
                shown << reminder;
        }
        response.setStatus(Data::StatusSuccess);
        response.setData(QVariant::fromValue(shown));
        self->answer(session, response);
    }, DevServer::Access::reads());
}

// Stores a thread directly, without the checks of applyNotice and without telling any session; a
// user sees it when he next asks for his list. Authors and times stay as given, and every receiver
// starts with Unread.
void addNotice(DevServer &server, const Data::Message &message)
{
    std::shared_ptr<NoticeBook> book = bookOf(server);
    Thread thread;
    thread.message = message;
    const quint32 id = book->threadIds.take();
    thread.message.setId(id);
    Data::Message::DataList entries = message.data();
    for (Data::Message::MessageData &entry : entries)
        entry.messageId = book->entryIds.take();
    thread.message.setData(entries);
    for (quint32 receiver : message.receivers())
        thread.state[receiver] = Unread;
    book->threads.insert(id, thread);
}

// Returns all threads, also those the user does not receive or has removed; the user id only
// decides whose flag each copy carries. With 0 that is the thread's first receiver, and a thread
// without receivers comes out as Read.
Data::MessageList storedThreads(DevServer &server, quint32 userId)
{
    std::shared_ptr<NoticeBook> book = bookOf(server);
    Data::MessageList threads;
    for (const Thread &thread : qAsConst(book->threads)) {
        const quint32 as = userId ? userId : (thread.message.receivers().isEmpty() ? 0 : thread.message.receivers().first());
        threads << book->copyFor(thread, as);
    }
    return threads;
}
