# Installation: `cmake --install <build> --prefix <prefix>` lays Quenlow out
# as it runs from the build folder, one folder holding the programs, the
# samples and the class registrations:
#
#   <prefix>/lib/quenlow/        quenlow, quenlow-word, quenlow-excel, quenlow-com,
#                                quenlow-word-desktop.so, quenlow-excel-desktop.so
#                                (the servers' windows, loaded from beside them
#                                when first needed),
#                                3.doc, opit.doc, tables.doc, xl.xls, AtExpl.jpg
#   <prefix>/lib/quenlow/registry/   one .class file per server class, written
#                                by each installed server's --regserver, with
#                                paths relative to that folder
#   <prefix>/lib/quenlow/python/ the quenlow Python module (PYTHONPATH names
#                                it; it finds the registry beside it)
#   <prefix>/bin/                links to the programs
#   <prefix>/share/applications/quenlow.desktop   started in lib/quenlow/
#   <prefix>/share/pixmaps/quenlow.xpm
#
# The programs find their folder through /proc/self/exe, which names the
# file a link points to, so a program started through bin/ still finds its
# samples and its registry in lib/quenlow/.
include(GNUInstallDirs)

set(QUENLOW_INSTALL_FOLDER lib/quenlow)

set(quenlow_programs quenlow quenlow-word quenlow-excel quenlow-com)
set(quenlow_servers quenlow-word quenlow-excel)

foreach(program ${quenlow_programs})
  install(TARGETS ${program} RUNTIME DESTINATION ${QUENLOW_INSTALL_FOLDER})
  install(CODE "
    set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(MAKE_DIRECTORY \"\${folder}/bin\")
    file(CREATE_LINK \"../${QUENLOW_INSTALL_FOLDER}/${program}\" \"\${folder}/bin/${program}\" SYMBOLIC)
    message(STATUS \"Linking: \${folder}/bin/${program}\")")
endforeach()

install(TARGETS quenlow-word-desktop quenlow-excel-desktop LIBRARY DESTINATION ${QUENLOW_INSTALL_FOLDER})

file(GLOB quenlow_install_samples
  ${PROJECT_SOURCE_DIR}/samples/*.doc ${PROJECT_SOURCE_DIR}/samples/*.xls ${PROJECT_SOURCE_DIR}/samples/*.jpg)
install(FILES ${quenlow_install_samples} DESTINATION ${QUENLOW_INSTALL_FOLDER})

# Each installed server registers its own classes, so the registry names the
# installed programs, not the built ones.
foreach(server ${quenlow_servers})
  install(CODE "
    set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUENLOW_INSTALL_FOLDER}\")
    file(MAKE_DIRECTORY \"\${folder}/registry\")
    set(ENV{QUENLOW_COM_REGISTRY} \"\${folder}/registry\")
    execute_process(COMMAND \"\${folder}/${server}\" --regserver
      RESULT_VARIABLE result ERROR_VARIABLE errors)
    unset(ENV{QUENLOW_COM_REGISTRY})
    if(NOT result EQUAL 0)
      message(FATAL_ERROR \"${server} --regserver failed (\${result}): \${errors}\")
    endif()
    message(STATUS \"Registered: ${server} in \${folder}/registry\")")
endforeach()

# The Python module is left out of sanitizer builds.
if(TARGET quenlow_python)
  install(TARGETS quenlow_python LIBRARY DESTINATION ${QUENLOW_INSTALL_FOLDER}/python)
endif()

# The picture buttons read "AtExpl.jpg" from the working folder: the entry
# starts the installed program in its own folder, where the picture is.
install(CODE "
  set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(READ \"${PROJECT_SOURCE_DIR}/app/quenlow.desktop\" entry)
  string(REPLACE \"Exec=quenlow\" \"Exec=\${CMAKE_INSTALL_PREFIX}/bin/quenlow\" entry \"\${entry}\")
  string(APPEND entry \"Path=\${CMAKE_INSTALL_PREFIX}/${QUENLOW_INSTALL_FOLDER}\\n\")
  file(MAKE_DIRECTORY \"\${prefix}/${CMAKE_INSTALL_DATADIR}/applications\")
  file(WRITE \"\${prefix}/${CMAKE_INSTALL_DATADIR}/applications/quenlow.desktop\" \"\${entry}\")
  message(STATUS \"Installing: \${prefix}/${CMAKE_INSTALL_DATADIR}/applications/quenlow.desktop\")")
install(FILES ${PROJECT_SOURCE_DIR}/app/quenlow_icon.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps
  RENAME quenlow.xpm)
