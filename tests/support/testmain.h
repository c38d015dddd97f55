#pragma once

// The test files of a folder are linked into one program (one link instead of one per file), which
// runs the test named by its first argument; CTest passes it. Qt Test's main macros therefore
// register the test's main instead of defining main() (tests/support/testmain.cpp).

// Every test file sees this header first (the precompiled header, or -include): the program's own
// name of QList<quint32> comes before any test column of that type.
#include "data/core/clinicidlist.h"
#include "messagewatch.h" // beside this header

#include <QtTest/QtTest>

namespace ZuveloTestMain {
using Main = int (*)(int argc, char **argv);
// source: the test file's path as the compiler saw it.
int add(const char *source, Main main);
} // namespace ZuveloTestMain

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN

// A test is registered under its source file; the build's table (testnames.h) gives each file its test's name.
// Several test files can share one translation unit (the folder's sources compile in batches), hence the counter.
#define ZUVELO_TEST_CAT2_(a, b) a##b
#define ZUVELO_TEST_CAT_(a, b) ZUVELO_TEST_CAT2_(a, b)
#define ZUVELO_TEST_ENTRY_(body) \
    static const int ZUVELO_TEST_CAT_(zuveloTestEntry, __COUNTER__) = \
        ::ZuveloTestMain::add(__FILE__, [](int argc, char **argv) -> int { body });

// Qt Test's main, run under the message watch (tests/support/messagewatch.h).
#define QTEST_MAIN(TestObject) \
    ZUVELO_TEST_ENTRY_(QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
                       QApplication app(argc, argv); \
                       app.setAttribute(Qt::AA_Use96Dpi, true); \
                       QTEST_DISABLE_KEYPAD_NAVIGATION \
                       TestObject tc; \
                       QTEST_SET_MAIN_SOURCE_PATH \
                       return ::MessageWatch::exec(&tc, argc, argv);)

#define QTEST_GUILESS_MAIN(TestObject) \
    ZUVELO_TEST_ENTRY_(QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
                       QCoreApplication app(argc, argv); \
                       app.setAttribute(Qt::AA_Use96Dpi, true); \
                       TestObject tc; \
                       QTEST_SET_MAIN_SOURCE_PATH \
                       return ::MessageWatch::exec(&tc, argc, argv);)

#define QTEST_APPLESS_MAIN(TestObject) \
    ZUVELO_TEST_ENTRY_(TestObject tc; \
                       QTEST_SET_MAIN_SOURCE_PATH \
                       return ::MessageWatch::exec(&tc, argc, argv);)
