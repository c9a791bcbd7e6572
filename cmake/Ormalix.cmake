# ormalix_library(<target> [DEPS <targets>...])
# One static library from the .cpp/.h files directly in the calling folder (subfolders are their own).
function(ormalix_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
endfunction()

# ormalix_test_suite(<name> [DEPS <targets>...])
# One GoogleTest binary test_<name> from the .cpp files in the calling tests/ folder.
function(ormalix_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} ormalix_test_main GTest::gtest GTest::gmock)
  set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
  target_compile_definitions(test_${name} PRIVATE
    ORMALIX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    ORMALIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORMALIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  # Names come from each case's own name, never from the bytes of its parameter.
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
