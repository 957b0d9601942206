# Warnings every target of ours builds with; a warning is a fault to mend, not noise.
function(orva_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()

# Qt's core headers are the bulk of every translation unit; precompile them per target.
function(orva_pch target)
    target_precompile_headers(${target} PRIVATE
        <QtCore/QDateTime> <QtCore/QHash> <QtCore/QList> <QtCore/QObject> <QtCore/QString>
        <QtCore/QStringList> <memory> <optional> <vector>)
endfunction()

# orva_library(name SOURCES ... LIBS ...): one subsystem library with the common precompiled header.
function(orva_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    orva_warnings(${name})
    orva_pch(${name})
endfunction()

# orva_test(name SOURCES ... LIBS ... [WHOLE]): a GoogleTest program registered with CTest, a
# CTest test per case, or with WHOLE one test for the program (cases that share servers).
function(orva_test name)
    cmake_parse_arguments(ARG "WHOLE" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} orva_testmain GTest::gtest GTest::gmock)
    orva_warnings(${name})
    orva_pch(${name})
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> "${PROJECT_SOURCE_DIR}/tests/support/qtprinters.h")
    if(ARG_WHOLE)
        add_test(NAME ${name} COMMAND ${name})
        # A whole program runs longest: started first, a fresh clone's run (no timings kept yet)
        # does not end waiting for one of them.
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" COST 100)
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()

# The targets a directory and those below it define.
function(orva_directory_targets directory out)
    get_property(found DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        orva_directory_targets(${subdirectory} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Definitions that carry this build's paths (a program to start, a data folder) go only to the
# sources that name them: on the target, they would differ between clones in every compilation
# of the target and its precompiled header, and no clone would find another's in the cache.
function(orva_path_definitions target)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(READ ${path} text)
        foreach(definition IN LISTS ARGN)
            string(REGEX MATCH "^[A-Za-z_0-9]+" name "${definition}")
            string(FIND "${text}" "${name}" at)
            if(at GREATER -1)
                set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS "${definition}")
            endif()
        endforeach()
    endforeach()
endfunction()
