#pragma once

// The test files of a folder are linked into one program (one link instead of one per file), which
// runs the test named by its first argument; CTest passes it. Qt Test's main macros therefore
// register the test's main instead of defining main() (tests/support/testmain.cpp).

#include <QtTest/QtTest>

namespace ZuveloTestMain {
using Main = int (*)(int argc, char **argv);
int add(const char *name, Main main);
} // namespace ZuveloTestMain

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN

// The test's name comes from the build (ZUVELO_TEST_NAME). It is spelled by pasting here, because the
// precompiled header this file is part of would be refused by every test that defines a name it mentions.
#define ZUVELO_TEST_PASTE_(a, b) a##b
#define ZUVELO_TEST_ENTRY_(body) \
    static const int zuveloTestEntry = \
        ::ZuveloTestMain::add(ZUVELO_TEST_PASTE_(ZUVELO_TEST_, NAME), [](int argc, char **argv) -> int { body });

#define QTEST_MAIN(TestObject) ZUVELO_TEST_ENTRY_(QTEST_MAIN_IMPL(TestObject))

#define QTEST_GUILESS_MAIN(TestObject) \
    ZUVELO_TEST_ENTRY_(QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
                       QCoreApplication app(argc, argv); \
                       app.setAttribute(Qt::AA_Use96Dpi, true); \
                       TestObject tc; \
                       QTEST_SET_MAIN_SOURCE_PATH \
                       return QTest::qExec(&tc, argc, argv);)

#define QTEST_APPLESS_MAIN(TestObject) \
    ZUVELO_TEST_ENTRY_(TestObject tc; \
                       QTEST_SET_MAIN_SOURCE_PATH \
                       return QTest::qExec(&tc, argc, argv);)
