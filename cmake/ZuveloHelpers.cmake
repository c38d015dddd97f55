# Shared build helpers.

# Precompiled Qt headers keep every target's compile time down; one header set for all.
set(ZUVELO_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDataStream> <QtCore/QDateTime> <QtCore/QHash>
  <QtCore/QJsonArray> <QtCore/QJsonObject> <QtCore/QJsonValue> <QtCore/QList>
  <QtCore/QMap> <QtCore/QSharedData> <QtCore/QString> <QtCore/QVariant>)

# The static libraries share one precompiled header (made once by zuvelo_lib_pch), so each links the same Qt
# modules; the shared data library makes its own.
set(ZUVELO_LIB_QT Qt5::Widgets Qt5::Network Qt5::Sql Qt5::Xml Qt5::Concurrent)
function(zuvelo_pch target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    zuvelo_resources(${target})
    if(NOT TARGET zuvelo_lib_pch)
      file(WRITE ${CMAKE_BINARY_DIR}/zuvelo_lib_pch.cpp "// The shared precompiled header of the static libraries.\n")
      add_library(zuvelo_lib_pch STATIC ${CMAKE_BINARY_DIR}/zuvelo_lib_pch.cpp)
      target_link_libraries(zuvelo_lib_pch PRIVATE ${ZUVELO_LIB_QT})
      target_precompile_headers(zuvelo_lib_pch PRIVATE ${ZUVELO_PCH_HEADERS})
    endif()
    target_link_libraries(${target} PRIVATE ${ZUVELO_LIB_QT})
    target_precompile_headers(${target} REUSE_FROM zuvelo_lib_pch)
    # An area's sources compile in batches: most of a small file's cost is the headers it shares with its
    # neighbours. A file's anonymous-namespace helpers therefore need names unique within its library.
    zuvelo_unity_batches(${target} 8)
  else()
    target_precompile_headers(${target} PRIVATE ${ZUVELO_PCH_HEADERS})
  endif()
endfunction()

# The headers whose readers compile in batches of their own: the most-read record header. A batch is compiled
# again when any of its files reads a changed header, so a target's files that read one (directly or through
# the project's headers) are batched apart from the others; one line changed in bill.h then recompiles the
# batches of its readers only, not every batch that holds one of them. It costs a target at most one batch more.
get_filename_component(ZUVELO_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(ZUVELO_UNITY_APART ${ZUVELO_SOURCE_ROOT}/data/records/bill.h)

# zuvelo_reads_apart(<file> <result>)
# Whether <file> includes one of ZUVELO_UNITY_APART, directly or through the project's own headers, those of
# the custom widgets of the forms it includes among them (the answer per header is kept for the whole configure).
function(zuvelo_reads_apart file result)
  string(MAKE_C_IDENTIFIER "${file}" key)
  get_property(known GLOBAL PROPERTY ZUVELO_APART_${key} SET)
  if(known)
    get_property(reads GLOBAL PROPERTY ZUVELO_APART_${key})
    set(${result} ${reads} PARENT_SCOPE)
    return()
  endif()
  # No for now: a header met again on its own include path adds nothing.
  set_property(GLOBAL PROPERTY ZUVELO_APART_${key} FALSE)
  set(reads FALSE)
  if(file IN_LIST ZUVELO_UNITY_APART)
    set(reads TRUE)
  elseif(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
    if(file MATCHES "\\.ui$")
      # A form: the headers of its custom widgets, which uic's header includes.
      file(STRINGS ${file} lines REGEX "<header>[^<]+</header>")
      list(TRANSFORM lines REPLACE "^.*<header>([^<]+)</header>.*$" "\\1")
    else()
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      list(TRANSFORM lines REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1")
    endif()
    get_filename_component(dir ${file} DIRECTORY)
    foreach(name ${lines})
      # uic's header, not made yet, includes the headers of the form's custom widgets.
      string(REGEX REPLACE "^ui_([^/]+)\\.h$" "\\1.ui" form "${name}")
      if(EXISTS ${ZUVELO_SOURCE_ROOT}/${name})
        set(header ${ZUVELO_SOURCE_ROOT}/${name})
      elseif(EXISTS ${dir}/${name})
        get_filename_component(header ${dir}/${name} ABSOLUTE)
      elseif(NOT form STREQUAL name AND EXISTS ${dir}/${form})
        set(header ${dir}/${form})
      else()
        continue()
      endif()
      zuvelo_reads_apart(${header} reads)
      if(reads)
        break()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY ZUVELO_APART_${key} ${reads})
  set(${result} ${reads} PARENT_SCOPE)
endfunction()

# zuvelo_unity_batches(<target> <size>)
# Builds the target's sources in batches of <size> files, the readers of ZUVELO_UNITY_APART in batches of their
# own (call it once the target has its sources).
function(zuvelo_unity_batches target size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(count_apart 0)
  set(count_rest 0)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(cpp|cxx|cc)$" OR source MATCHES "\\$<")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
    zuvelo_reads_apart(${path} reads)
    if(reads)
      set(kind apart)
    else()
      set(kind rest)
    endif()
    math(EXPR batch "${count_${kind}} / ${size}")
    math(EXPR count_${kind} "${count_${kind}} + 1")
    set_property(SOURCE ${source} PROPERTY UNITY_GROUP ${kind}_${batch})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# zuvelo_resources(<target>)
# Moves a target's Qt resources (its .qrc files and the qrc_*.cpp of qt5_add_resources) into an object
# library of their own, <target>_resources, whose objects the target takes in as before. Under Ninja every
# custom command of a target (rcc's among them) waits until all the libraries the target links are built,
# and the target's compiles wait for its custom commands: left in the area, rcc made each floor's compiles
# wait for every floor below it to be archived, so the floors built one after another.
function(zuvelo_resources target)
  get_target_property(sources ${target} SOURCES)
  set(resources)
  foreach(source ${sources})
    if(source MATCHES "\\.qrc$" OR source MATCHES "(^|/)qrc_[^/]*\\.cpp$")
      list(APPEND resources ${source})
    endif()
  endforeach()
  if(NOT resources)
    return()
  endif()
  list(REMOVE_ITEM sources ${resources})
  set_property(TARGET ${target} PROPERTY SOURCES ${sources})
  add_library(${target}_resources OBJECT ${resources})
  set_target_properties(${target}_resources PROPERTIES AUTORCC ON AUTOMOC OFF AUTOUIC OFF)
  target_link_libraries(${target}_resources PRIVATE Qt5::Core)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_resources>)
endfunction()

# Every test program links the same Qt modules, so that all of them can share one precompiled
# header (made once by zuvelo_test_pch) instead of each making its own.
set(ZUVELO_TEST_QT Qt5::Test Qt5::Widgets Qt5::Network Qt5::Sql Qt5::Xml Qt5::Concurrent)

# Test code is glue around the libraries' optimised code: compiled unoptimised it builds in about half the
# time and runs as fast where it counts. Its precompiled header must be made the same way to be used.
set(ZUVELO_TEST_CXX_OPTIONS -O0)

function(zuvelo_test_pch_target)
  if(NOT TARGET zuvelo_test_pch)
    file(WRITE ${CMAKE_BINARY_DIR}/zuvelo_test_pch.cpp "// The shared precompiled header of the test programs.\n")
    add_library(zuvelo_test_pch STATIC ${CMAKE_BINARY_DIR}/zuvelo_test_pch.cpp)
    target_link_libraries(zuvelo_test_pch PUBLIC ${ZUVELO_TEST_QT})
    target_compile_options(zuvelo_test_pch PRIVATE ${ZUVELO_TEST_CXX_OPTIONS})
    # testmain.h names the program's meta-types that every test file must see first.
    target_include_directories(zuvelo_test_pch PRIVATE ${PROJECT_SOURCE_DIR})
    target_precompile_headers(zuvelo_test_pch PRIVATE ${ZUVELO_PCH_HEADERS} <QtTest/QtTest>
                              ${PROJECT_SOURCE_DIR}/tests/support/testmain.h)
  endif()
endfunction()

# The benchmark programs measure their baselines in their own code, so they stay optimised, with a
# precompiled header of their own.
function(zuvelo_bench_pch target)
  if(NOT TARGET zuvelo_bench_pch_objects)
    file(WRITE ${CMAKE_BINARY_DIR}/zuvelo_bench_pch.cpp "// The shared precompiled header of the benchmarks.\n")
    add_library(zuvelo_bench_pch_objects STATIC ${CMAKE_BINARY_DIR}/zuvelo_bench_pch.cpp)
    target_link_libraries(zuvelo_bench_pch_objects PUBLIC ${ZUVELO_TEST_QT})
    target_precompile_headers(zuvelo_bench_pch_objects PRIVATE ${ZUVELO_PCH_HEADERS} <QtTest/QtTest>)
  endif()
  target_link_libraries(${target} PRIVATE ${ZUVELO_TEST_QT})
  target_precompile_headers(${target} REUSE_FROM zuvelo_bench_pch_objects)
endfunction()

# zuvelo_test(<name> SOURCES <files...> LIBS <libs...>)
# A Qt Test program per behaviour, registered with CTest; widget tests run offscreen. A test with Qt Test's
# own main is compiled into its folder's one object library (<folder>_testobjects: one moc pass and one moc
# compilation per folder, not per test) and linked into the folder's one program (<folder>_tests,
# tests/support/testmain.cpp), which runs the test named by its first argument: one link per folder. A test
# with a main of its own stays a program of its own. ZUVELO_TEST_TARGET names, in the caller's scope, the
# target that compiles the test, for the properties a folder adds.
function(zuvelo_test name)
  cmake_parse_arguments(ZT "" "" "SOURCES;LIBS" ${ARGN})
  zuvelo_test_pch_target()
  set(test_sources)
  set(shared_sources)
  set(qt_main FALSE)
  foreach(source ${ZT_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    if(path MATCHES "\\.cpp$")
      file(STRINGS ${path} mains REGEX "^QTEST_(MAIN|GUILESS_MAIN|APPLESS_MAIN)\\(")
      if(mains)
        set(qt_main TRUE)
        list(APPEND test_sources ${path})
      else()
        list(APPEND shared_sources ${path})
      endif()
    else()
      list(APPEND test_sources ${path})
    endif()
  endforeach()
  if(NOT qt_main)
    add_executable(${name} ${ZT_SOURCES})
    target_link_libraries(${name} PRIVATE ${ZUVELO_TEST_QT} zuvelo_messagewatch ${ZT_LIBS})
    target_compile_options(${name} PRIVATE ${ZUVELO_TEST_CXX_OPTIONS})
    target_precompile_headers(${name} REUSE_FROM zuvelo_test_pch)
    add_test(NAME ${name} COMMAND ${name})
    set(ZUVELO_TEST_TARGET ${name} PARENT_SCOPE)
  else()
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(program ${folder}_tests)
    set(objects ${folder}_testobjects)
    if(NOT TARGET ${objects})
      add_library(${objects} OBJECT)
      target_link_libraries(${objects} PRIVATE ${ZUVELO_TEST_QT})
      target_compile_options(${objects} PRIVATE ${ZUVELO_TEST_CXX_OPTIONS})
      target_precompile_headers(${objects} REUSE_FROM zuvelo_test_pch)
      if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
        target_compile_options(${objects} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/testmain.h)
        # The header names the data library's files by their path below the sources, which a folder whose
        # tests link no area (the support folder's own) does not get from its libraries.
        target_include_directories(${objects} PRIVATE ${PROJECT_SOURCE_DIR})
      endif()
      # Most of a test file's compile is the headers and templates it shares with its neighbours: the folder's
      # test files compile in batches, so a file's anonymous-namespace names must be unique in its folder.
      set_target_properties(${objects} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
      # Included into a batch, a test file counts as a header: its test class would be warned of for holding
      # the file's own anonymous-namespace helpers.
      target_compile_options(${objects} PRIVATE -Wno-subobject-linkage)
      add_executable(${program} ${PROJECT_SOURCE_DIR}/tests/support/testmain.cpp)
      target_link_libraries(${program} PRIVATE ${ZUVELO_TEST_QT} zuvelo_messagewatch ${objects})
      target_compile_options(${program} PRIVATE ${ZUVELO_TEST_CXX_OPTIONS})
      # The program's table of test names and the files that register them, written once every test of
      # the folder has been added.
      set(names_dir ${CMAKE_CURRENT_BINARY_DIR}/${program}_names)
      file(GENERATE OUTPUT ${names_dir}/testnames.h
           CONTENT "$<JOIN:$<TARGET_PROPERTY:${program},ZUVELO_TEST_NAMES>,\n>\n")
      target_include_directories(${program} PRIVATE ${names_dir})
    endif()
    get_target_property(object_sources ${objects} SOURCES)
    foreach(source ${test_sources})
      if(NOT source IN_LIST object_sources)
        target_sources(${objects} PRIVATE ${source})
        if(source MATCHES "\\.cpp$")
          # A file-scope using-directive reaches every file after it in its batch: a batch holds files
          # with the same directives only.
          file(STRINGS ${source} directives REGEX "^using namespace [A-Za-z0-9_:]+;")
          list(TRANSFORM directives REPLACE "^using namespace ([A-Za-z0-9_:]+);$" "_\\1")
          string(MAKE_C_IDENTIFIER "tests${directives}" kind)
          # The readers of ZUVELO_UNITY_APART are batched apart.
          zuvelo_reads_apart(${source} reads)
          if(reads)
            string(APPEND kind "_apart")
          endif()
          get_target_property(count ${objects} ZUVELO_BATCH_${kind})
          if(NOT count)
            set(count 0)
          endif()
          math(EXPR batch "${count} / 16")
          math(EXPR count "${count} + 1")
          set_target_properties(${objects} PROPERTIES ZUVELO_BATCH_${kind} ${count})
          set_property(SOURCE ${source} PROPERTY UNITY_GROUP ${kind}_${batch})
        endif()
      endif()
      if(source MATCHES "\\.cpp$")
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
        set_property(TARGET ${program} APPEND PROPERTY ZUVELO_TEST_NAMES "{\"${name}\", \"${relative}\"},")
      endif()
    endforeach()
    target_link_libraries(${objects} PRIVATE ${ZT_LIBS})
    # Helper sources several tests of the folder share are linked once.
    get_target_property(program_sources ${program} SOURCES)
    foreach(source ${shared_sources})
      if(NOT source IN_LIST program_sources)
        target_sources(${program} PRIVATE ${source})
      endif()
    endforeach()
    target_link_libraries(${program} PRIVATE ${ZT_LIBS})
    add_test(NAME ${name} COMMAND ${program} ${name})
    set(ZUVELO_TEST_TARGET ${objects} PARENT_SCOPE)
  endif()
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

# A target with nothing for moc, uic or rcc still gets an autogen step and an empty moc file compiled
# against its precompiled header (test programs, benchmarks, precompiled-header holders): about a second
# each on a two-core machine. Run once from the top folder, when every target has its sources.
function(zuvelo_drop_idle_autogen dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "LIBRARY|EXECUTABLE" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(autouic ${target} AUTOUIC)
    get_target_property(autorcc ${target} AUTORCC)
    if(NOT automoc AND NOT autouic AND NOT autorcc)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(needed FALSE)
    foreach(source ${sources})
      if(source MATCHES "\\$<" OR source MATCHES "\\.(ui|qrc)$")
        set(needed TRUE)
        break()
      endif()
      if(NOT IS_ABSOLUTE ${source})
        set(source ${source_dir}/${source})
      endif()
      set(files ${source})
      if(source MATCHES "^(.*)\\.cpp$" AND EXISTS ${CMAKE_MATCH_1}.h)
        list(APPEND files ${CMAKE_MATCH_1}.h)
      endif()
      foreach(file ${files})
        if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
          file(STRINGS ${file} hits LIMIT_COUNT 1
               REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include [\"<](moc_|ui_)|\\.moc[\">]")
          if(hits)
            set(needed TRUE)
            break()
          endif()
        endif()
      endforeach()
      if(needed)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    zuvelo_drop_idle_autogen(${subdir})
  endforeach()
endfunction()
