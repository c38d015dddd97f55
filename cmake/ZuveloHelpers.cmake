# Shared build helpers.

# Precompiled Qt headers keep every target's compile time down; one header set for all.
set(ZUVELO_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDataStream> <QtCore/QDateTime> <QtCore/QHash>
  <QtCore/QJsonArray> <QtCore/QJsonObject> <QtCore/QJsonValue> <QtCore/QList>
  <QtCore/QMap> <QtCore/QSharedData> <QtCore/QString> <QtCore/QVariant>)

function(zuvelo_pch target)
  target_precompile_headers(${target} PRIVATE ${ZUVELO_PCH_HEADERS})
endfunction()

# Every test program links the same Qt modules, so that all of them can share one precompiled
# header (made once by zuvelo_test_pch) instead of each making its own.
set(ZUVELO_TEST_QT Qt5::Test Qt5::Widgets Qt5::Network Qt5::Sql Qt5::Xml Qt5::Concurrent)

function(zuvelo_test_pch_target)
  if(NOT TARGET zuvelo_test_pch)
    file(WRITE ${CMAKE_BINARY_DIR}/zuvelo_test_pch.cpp "// The shared precompiled header of the test programs.\n")
    add_library(zuvelo_test_pch STATIC ${CMAKE_BINARY_DIR}/zuvelo_test_pch.cpp)
    target_link_libraries(zuvelo_test_pch PUBLIC ${ZUVELO_TEST_QT})
    target_precompile_headers(zuvelo_test_pch PRIVATE ${ZUVELO_PCH_HEADERS} <QtTest/QtTest>)
  endif()
endfunction()

# zuvelo_test(<name> SOURCES <files...> LIBS <libs...>)
# One Qt Test program per area and behaviour, registered with CTest; widget tests run offscreen.
function(zuvelo_test name)
  cmake_parse_arguments(ZT "" "" "SOURCES;LIBS" ${ARGN})
  zuvelo_test_pch_target()
  add_executable(${name} ${ZT_SOURCES})
  target_link_libraries(${name} PRIVATE ${ZUVELO_TEST_QT} ${ZT_LIBS})
  target_precompile_headers(${name} REUSE_FROM zuvelo_test_pch)
  add_test(NAME ${name} COMMAND ${name})
  # The sanitizers make a program several times slower; the suite's heaviest round trips (200
  # logins at once, whole-window sessions) need the room there.
  set(timeout 300)
  if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    set(timeout 900)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=Europe/Tallinn"
    TIMEOUT ${timeout})
endfunction()
