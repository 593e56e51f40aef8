# The install record: what the last make install from a build put where, for make uninstall
# (package/uninstall.cmake). Its lines are the installed files, then the folders the install
# made, each ending in "/", deepest first. make install runs orb_record_start before its first
# file and orb_record_finish after its last, which writes the record from CMake's install
# manifest. CMake's own install_manifest.txt cannot serve: packing (cpack) runs the same install
# into a staging folder and overwrites it with the package's paths, /usr/bin/orbwick among them.

# True when this install is cpack's, into its staging folder, which leaves the record alone.
function(orb_record_packing out)
  if("$ENV{DESTDIR}" MATCHES "/_CPack_Packages/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The folder the install writes into, DESTDIR included, as an absolute path without a final /.
function(orb_record_root out)
  get_filename_component(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

# Notes the folders among dirs (relative to the install's root), and their parents, that do not
# exist yet, in _orb_record_made for orb_record_finish. Folders that an earlier install into the
# same root made and that still exist stay the install's own.
function(orb_record_start record dirs)
  orb_record_packing(packing)
  if(packing)
    return()
  endif()
  orb_record_root(root)
  set(made "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" lines)
    foreach(line IN LISTS lines)
      string(FIND "${line}" "${root}/" at)
      if(line MATCHES "/$" AND at EQUAL 0 AND IS_DIRECTORY "${line}")
        list(APPEND made "${line}")
      endif()
    endforeach()
  endif()
  foreach(dir IN LISTS dirs)
    set(path "${root}/${dir}")
    while(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
      list(APPEND made "${path}/")
      get_filename_component(path "${path}" DIRECTORY)
    endwhile()
  endforeach()
  set(_orb_record_made "${made}" PARENT_SCOPE)
endfunction()

# Writes the record: the files CMake's install manifest lists, then the folders orb_record_start
# found missing, children before their parents.
function(orb_record_finish record)
  orb_record_packing(packing)
  if(packing)
    return()
  endif()
  set(lines "")
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    list(APPEND lines "$ENV{DESTDIR}${file}")
  endforeach()
  set(made ${_orb_record_made})
  list(REMOVE_DUPLICATES made)
  list(SORT made)
  list(REVERSE made)
  list(APPEND lines ${made})
  list(JOIN lines "\n" text)
  file(WRITE "${record}" "${text}\n")
endfunction()
