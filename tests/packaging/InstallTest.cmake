# Installs the build into a fresh prefix, moves the installed tree elsewhere, and runs the
# programs from there as a user would: tvtool calculates and saves a return, draws a page with
# the renderer beside it, and the program opens that return given on its command line. The
# desktop entry and AppStream data pass their validators.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DHAS_PROGRAM=ON|OFF -DHAS_RENDER=ON|OFF -P InstallTest.cmake

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

# Runs a command; fails the test unless it exits 0. The output lands in the variable `out`.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr
                  TIMEOUT 120)
  if(NOT rc EQUAL 0)
    fail("${ARGN}\nexited ${rc}\n${stdout}\n${stderr}")
  endif()
  set(out "${stdout}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/usr)

# The layout: the programs are links into the program folder, which holds everything they load.
set(id example.harrowbrook.Tolvar2003)
foreach(path
    bin/tvtool lib/tolvar2003/tvtool lib/tolvar2003/FEDCALC.so lib/tolvar2003/FEDPRINT.so
    lib/tolvar2003/FEDERAL.DAT "lib/tolvar2003/PROGRAM HELP.DAT" lib/tolvar2003/bitmaps/IDB_CONTINUE.png
    share/applications/${id}.desktop share/metainfo/${id}.metainfo.xml share/mime/packages/${id}.xml
    share/icons/hicolor/16x16/apps/${id}.png share/icons/hicolor/256x256/apps/${id}.png
    share/icons/hicolor/48x48/mimetypes/application-x-tolvar2003-return.png share/man/man1/tolvar.1)
  if(NOT EXISTS "${WORK_DIR}/usr/${path}")
    fail("not installed: ${path}")
  endif()
endforeach()
if(NOT IS_SYMLINK ${WORK_DIR}/usr/bin/tvtool)
  fail("bin/tvtool is not a link into the program folder")
endif()

# Nothing may point back into the build: the tree works wherever it is moved.
file(RENAME ${WORK_DIR}/usr ${WORK_DIR}/moved)
set(prefix ${WORK_DIR}/moved)
set(env ${CMAKE_COMMAND} -E env HOME=${WORK_DIR}/home XDG_DATA_HOME=${WORK_DIR}/home/data
        XDG_CONFIG_HOME=${WORK_DIR}/home/config QT_QPA_PLATFORM=offscreen)

run(${env} ${prefix}/bin/tvtool calc USF1040.SINGLE=1 USDW2.WAGES=2000 USDW2.FEDWH=150
    --save ${WORK_DIR}/home/Single.ta3 --print Tax --print RefundOwe)
# 2003 Tax Table, single, taxable income 0 (wages below the standard deduction and exemption).
if(NOT out MATCHES "(^|\n)Tax=0\\.00\n" OR NOT out MATCHES "(^|\n)RefundOwe=150\\.00\n")
  fail("tvtool calc from the installed tree printed:\n${out}")
endif()
if(NOT EXISTS ${WORK_DIR}/home/Single.ta3)
  fail("tvtool calc --save wrote no return")
endif()

if(HAS_RENDER)
  run(${env} ${prefix}/bin/tvtool render "string:<p>Installed</p>" ${WORK_DIR}/page.png)
  if(NOT EXISTS ${WORK_DIR}/page.png)
    fail("tvtool render drew nothing")
  endif()
endif()

if(HAS_PROGRAM)
  run(${env} ${prefix}/bin/tolvar --screenshot ${WORK_DIR}/window.png ${WORK_DIR}/home/Single.ta3)
  if(NOT EXISTS ${WORK_DIR}/window.png)
    fail("the installed program saved no picture of its window")
  endif()
  file(READ "${WORK_DIR}/home/config/Harrow Brook Software/Tolvar 2003.conf" profile)
  if(NOT profile MATCHES "LAST%20FILE%20OPENED=${WORK_DIR}/home/Single\\.ta3")
    fail("the installed program did not open the return it was given:\n${profile}")
  endif()
  if(NOT IS_DIRECTORY ${WORK_DIR}/home/data/tolvar2003)
    fail("the program made no data folder under XDG_DATA_HOME")
  endif()
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  run(${DESKTOP_FILE_VALIDATE} ${prefix}/share/applications/${id}.desktop)
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  run(${APPSTREAMCLI} validate --no-net ${prefix}/share/metainfo/${id}.metainfo.xml)
endif()

file(REMOVE_RECURSE ${WORK_DIR})
