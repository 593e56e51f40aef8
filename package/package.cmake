# The Debian package (make package) and make uninstall; included after every other install rule.
# CPack's DEB generator packs exactly what the install rules install, under /usr, from the build
# that make test checks, and dpkg-shlibdeps works out the dependencies from the binaries.

# The documents a Debian package carries: the licence as its copyright file, and the changelog.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${ORB_DOCDIR} RENAME copyright)
orb_install_gzipped(package/changelog ${ORB_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Orbwick authors")
set(CPACK_PACKAGE_CONTACT "the Orbwick authors <orbwick@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animation of coloured discs settling into a dense packing")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Orbwick opens a window and animates 250 coloured discs settling into a dense
packing: every frame it rebuilds a Delaunay triangulation of the disc centres
and lets each disc shrink, grow and drift against its neighbours. Every run
shows the same frames.

orbwick-render draws the same frames without a window, into PNG images, a
video, or a hash of each frame.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# What SDL loads at run time (EGL and Mesa, for Wayland and 30-bit screens) and the font that
# fontconfig gives for "Arial": no binary links them, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libegl1, libgl1-mesa-dri, fonts-liberation2")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DRECORD=${ORB_INSTALL_RECORD}
          -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing what make install put there" VERBATIM)

# The install's last step writes the record that make uninstall reads.
install(CODE "include(\"${CMAKE_CURRENT_LIST_DIR}/install_record.cmake\")
orb_record_finish(\"\${ORB_INSTALL_RECORD}\")")
