# Shared build helpers: one warnings target, one way to add a library and a test.

add_library(quillbox_warnings INTERFACE)
target_compile_options(quillbox_warnings INTERFACE -Wall -Wextra)
if(QUILLBOX_ASSERTIONS)
  target_compile_options(quillbox_warnings INTERFACE -UNDEBUG)
endif()
if(QUILLBOX_TSAN)
  target_compile_options(quillbox_warnings INTERFACE -fsanitize=thread -g)
  target_link_options(quillbox_warnings INTERFACE -fsanitize=thread)
endif()

# quillbox_layer(NAME <target> DIRS <subdirs...> LIBS <libs...> [AUTOMOC])
# Every .cpp/.h under the listed folders (relative to the current source dir,
# "." for the folder itself) belongs to the layer's library.
function(quillbox_layer)
  cmake_parse_arguments(QL "AUTOMOC" "NAME" "DIRS;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS QL_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT compiled)
    # A layer that has no code yet still exists, so that the layers above link.
    add_library(${QL_NAME} INTERFACE)
    target_include_directories(${QL_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${QL_NAME} INTERFACE ${QL_LIBS})
    return()
  endif()
  add_library(${QL_NAME} STATIC ${sources})
  target_include_directories(${QL_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${QL_NAME} PUBLIC ${QL_LIBS} PRIVATE quillbox_warnings)
  if(QL_AUTOMOC)
    set_target_properties(${QL_NAME} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
endfunction()

# quillbox_add_test(NAME <binary> DIRS <subdirs...> LIBS <libs...> [QT_MAIN])
# One GoogleTest binary from all .cpp files of the listed folders. With QT_MAIN
# the binary gets a main() that creates a QApplication on the offscreen platform.
function(quillbox_add_test)
  cmake_parse_arguments(QT "QT_MAIN" "NAME" "DIRS;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS QT_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(QT_QT_MAIN)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
    set(main_lib GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test)
  else()
    set(main_lib GTest::gtest_main GTest::gmock)
  endif()
  add_executable(${QT_NAME} ${sources})
  target_include_directories(${QT_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${QT_NAME} PRIVATE ${QT_LIBS} ${main_lib} quillbox_warnings)
  target_compile_definitions(${QT_NAME} PRIVATE QUILLBOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(QT_QT_MAIN)
    set_target_properties(${QT_NAME} PROPERTIES AUTOMOC ON)
  endif()
  gtest_discover_tests(${QT_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
