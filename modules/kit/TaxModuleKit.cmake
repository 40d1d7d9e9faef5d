# tolvar_add_tax_module: builds one tax module of ours, its library and its data file.
#
#   tolvar_add_tax_module(
#     NAME FEDERAL               module name ("FEDERAL" or a state code); the data file is NAME.DAT
#     CALC_LIB FEDCALC           target and library name: FEDCALC.so
#     DEFINITIONS forms.def      the form definitions (FORMAT.md), relative to the calling folder
#     SOURCES calc.cpp ...       the module's calculations (they define MakeModuleHooks)
#     [LINK lib ...]             more libraries, linked privately
#     [DATA_ARGS args ...]       more sources for the data builder, e.g. --record KEY=file
#     [DATA_DEPENDS file ...]    files those sources read, so a change rebuilds the data file
#     [OUTPUT_DIR dir]           somewhere other than the program folder (test modules); such a
#                                module is not part of tolvar_modules
#     [PRINT])                   the library also holds the module's print manager (a state's)
#
# The definitions are checked and compiled into the library (so it knows its forms without a
# file) and the data file is built beside it, both at build time by tolvar-modbuild.
function(tolvar_add_tax_module)
  cmake_parse_arguments(PARSE_ARGV 0 TM "PRINT" "NAME;CALC_LIB;DEFINITIONS;OUTPUT_DIR" "SOURCES;LINK;DATA_ARGS;DATA_DEPENDS")
  foreach(required NAME CALC_LIB DEFINITIONS SOURCES)
    if(NOT TM_${required})
      message(FATAL_ERROR "tolvar_add_tax_module: ${required} is missing")
    endif()
  endforeach()
  get_filename_component(defs ${TM_DEFINITIONS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(defsName ${defs} NAME)
  if(TM_OUTPUT_DIR)
    set(outDir ${TM_OUTPUT_DIR})
  else()
    set(outDir ${TOLVAR_PROGRAM_DIR})
  endif()

  set(entry ${CMAKE_CURRENT_BINARY_DIR}/${TM_CALC_LIB}_entry.cpp)
  set(embedMode)
  if(TM_PRINT)
    set(embedMode --print)
  endif()
  add_custom_command(OUTPUT ${entry}
    COMMAND $<TARGET_FILE:tolvar-modbuild> embed ${defs} ${entry} ${embedMode}
    DEPENDS ${defs} tolvar-modbuild
    COMMENT "Checking and embedding the ${TM_NAME} form definitions"
    VERBATIM)

  add_library(${TM_CALC_LIB} SHARED ${TM_SOURCES} ${entry})
  set_target_properties(${TM_CALC_LIB} PROPERTIES
    OUTPUT_NAME ${TM_CALC_LIB}
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${outDir}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${TM_CALC_LIB} PRIVATE tolvar_modkit tolvar_base tolvar_warnings ${TM_LINK})
  # Only the two entry points leave the library: the kit and the base stay private to it, so two
  # modules loaded side by side never share or clash over them.
  target_link_options(${TM_CALC_LIB} PRIVATE "LINKER:--exclude-libs,ALL")
  if(NOT TOLVAR_SANITIZE AND NOT TOLVAR_FUZZ)
    target_link_options(${TM_CALC_LIB} PRIVATE "LINKER:--no-undefined")
  endif()

  set(dat ${outDir}/${TM_NAME}.DAT)
  add_custom_command(OUTPUT ${dat}
    COMMAND $<TARGET_FILE:tolvar-modbuild> build --module ${TM_NAME} --defs ${defs} --out ${dat} ${TM_DATA_ARGS}
    DEPENDS ${defs} tolvar-modbuild ${TM_DATA_DEPENDS}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Building ${TM_NAME}.DAT"
    VERBATIM)
  add_custom_target(${TM_CALC_LIB}_data DEPENDS ${dat})
  add_dependencies(${TM_CALC_LIB} ${TM_CALC_LIB}_data)
  if(NOT TM_OUTPUT_DIR)
    add_dependencies(tolvar_modules ${TM_CALC_LIB} ${TM_CALC_LIB}_data)
  endif()
endfunction()
