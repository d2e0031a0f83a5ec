# Where `cmake --install` puts the game: the executable in bin/, the authored assets in
# share/cubeway/ (GNU layout under CMAKE_INSTALL_PREFIX). The game looks for its assets at
# CUBEWAY_INSTALLED_ASSETS, relative to its own folder, so an installed tree can be moved or
# unpacked under any prefix.
include(GNUInstallDirs)

set(CUBEWAY_INSTALL_ASSETDIR "${CMAKE_INSTALL_DATADIR}/cubeway")
file(RELATIVE_PATH CUBEWAY_INSTALLED_ASSETS "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${CUBEWAY_INSTALL_ASSETDIR}")

# The rules themselves, once the targets exist.
function(cubeway_install_rules)
    install(TARGETS cubeway RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The assets' README documents the data for authors; players do not need it.
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CUBEWAY_INSTALL_ASSETDIR}
            PATTERN README.md EXCLUDE)
endfunction()
