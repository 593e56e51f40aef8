# What make install needs before its first rule: the install directories, manual pages and
# documents compressed as man and Debian expect them, and the first step of the install record
# that make uninstall reads (package/install_record.cmake).
# Libraries go under lib/<triplet>, where Debian keeps a package's architecture-dependent
# private libraries, whatever the prefix; orbwick-render's video module in its orbwick/ folder.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH
      "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)
set(ORB_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/orbwick)
set(ORB_VIDEO_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/orbwick)

# Every folder an install rule writes into. The record's first step notes which of them (and of
# their parents) do not exist yet, so that make uninstall removes exactly those again; a folder
# missing here would outlive make uninstall, which tests/package/uninstall_test.sh catches.
set(ORB_INSTALL_DIRS
  ${CMAKE_INSTALL_BINDIR}
  ${CMAKE_INSTALL_MANDIR}/man1
  ${CMAKE_INSTALL_DATADIR}/applications
  ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
  ${CMAKE_INSTALL_DATADIR}/metainfo
  ${ORB_DOCDIR})
if(ORB_TOOLS)
  list(APPEND ORB_INSTALL_DIRS ${ORB_VIDEO_MODULE_DIR})
endif()
# The record is the build's install_record.txt; the install script takes another as
# -DORB_INSTALL_RECORD=FILE (tests/package/uninstall_test.sh).
set(ORB_INSTALL_RECORD ${CMAKE_BINARY_DIR}/install_record.txt)
install(CODE "include(\"${CMAKE_CURRENT_LIST_DIR}/install_record.cmake\")
if(NOT DEFINED ORB_INSTALL_RECORD)
  set(ORB_INSTALL_RECORD \"${ORB_INSTALL_RECORD}\")
endif()
orb_record_start(\"\${ORB_INSTALL_RECORD}\" \"${ORB_INSTALL_DIRS}\")")

# Installs a copy of source compressed with gzip -9n (no name, no time stamp: the same bytes on
# every build) into destination; the copy is made by the build's all target.
find_program(ORB_GZIP gzip REQUIRED)
function(orb_install_gzipped source destination)
  get_filename_component(name ${source} NAME)
  file(RELATIVE_PATH from_root ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  string(MAKE_C_IDENTIFIER "${from_root}" target)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${copy}
    COMMAND ${ORB_GZIP} -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  add_custom_target(gzip_${target} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()
