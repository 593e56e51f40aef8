# make uninstall: removes what the last make install from this build put there, as its install
# record lists it (package/install_record.cmake): every file, then every folder that install
# made and that is empty now. A folder holding anything else stays. The record goes last, so a
# removal that fails (a folder that needs root) leaves it for another try.
# Usage: cmake -DRECORD=<build>/install_record.txt -P package/uninstall.cmake
if(NOT RECORD)
  message(FATAL_ERROR "uninstall: no record given (-DRECORD=<build>/install_record.txt)")
endif()
if(NOT EXISTS "${RECORD}")
  message(STATUS "Nothing to uninstall: no make install from this build is on record (${RECORD})")
  return()
endif()

file(STRINGS "${RECORD}" lines)
foreach(line IN LISTS lines)
  if(line MATCHES "^(.+)/$")
    set(dir "${CMAKE_MATCH_1}")
    if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}")
      file(GLOB left LIST_DIRECTORIES true "${dir}/*")  # hidden entries too
      if(left)
        message(STATUS "Keeping: ${dir} (not empty)")
      else()
        message(STATUS "Removing: ${dir}")
        file(REMOVE_RECURSE "${dir}")
      endif()
    endif()
  elseif(IS_SYMLINK "${line}" OR (EXISTS "${line}" AND NOT IS_DIRECTORY "${line}"))
    message(STATUS "Removing: ${line}")
    file(REMOVE "${line}")
    if(EXISTS "${line}" OR IS_SYMLINK "${line}")
      message(FATAL_ERROR
        "uninstall: could not remove ${line} (installed as root? sudo make uninstall)")
    endif()
  elseif(IS_DIRECTORY "${line}")
    message(STATUS "Keeping: ${line} (a folder now, not the file that was installed)")
  else()
    message(STATUS "Already gone: ${line}")
  endif()
endforeach()
file(REMOVE "${RECORD}")
