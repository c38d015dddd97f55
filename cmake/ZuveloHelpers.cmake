# Shared build helpers.

# Precompiled Qt headers keep every target's compile time down; one header set for all.
set(ZUVELO_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDataStream> <QtCore/QDateTime> <QtCore/QHash>
  <QtCore/QJsonArray> <QtCore/QJsonObject> <QtCore/QJsonValue> <QtCore/QList>
  <QtCore/QMap> <QtCore/QSharedData> <QtCore/QString> <QtCore/QVariant>)

function(zuvelo_pch target)
  target_precompile_headers(${target} PRIVATE ${ZUVELO_PCH_HEADERS})
endfunction()

# zuvelo_test(<name> SOURCES <files...> LIBS <libs...>)
# One Qt Test program per area and behaviour, registered with CTest; widget tests run offscreen.
function(zuvelo_test name)
  cmake_parse_arguments(ZT "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ZT_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${ZT_LIBS})
  zuvelo_pch(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=Europe/Tallinn"
    TIMEOUT 300)
endfunction()
