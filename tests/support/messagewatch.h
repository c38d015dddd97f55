#pragma once

// Every test program runs under one message handler that fails the running test when the program logs
// an SQL error or one of Qt's warnings of a programming fault (a bad connection, an unregistered type,
// a query on a closed or missing database, a timer or object used from the wrong thread...). A test that
// provokes such a message on purpose says so with QTest::ignoreMessage, as for any message it expects.
//
// The watch sees each message first and hands it on to the handler below it: Qt Test's own while a test
// runs (which swallows what the test ignores and prints the rest), or the application's while a test
// runs one (`cover`). A fault logged on the main thread inside a test function fails that function at
// once; one from another thread fails the function the main thread is in when it next handles events;
// one outside every test function (the test object's construction and destruction, another thread after
// the last function) fails the program at its end.

#include <QtGlobal>

class QObject;

namespace MessageWatch {

// QTest::qExec with the watch over Qt Test's handler; its failures count in the result.
int exec(QObject *test, int argc, char **argv);

// The program installed a handler of its own over the watch (the application does): the watch goes back
// on top and hands every message on to it. `uncover` undoes the last `cover`, before the program puts its
// handler's predecessor back.
void cover();
void uncover();

// Whether the watch takes a message for a fault; the harmless ones of Qt's own are not.
bool isFault(QtMsgType type, const char *category, const QString &text);

} // namespace MessageWatch
