# Registers an automation server beside the executables once it is built,
# so that a fresh build runs without a step by hand:
#
#   quenlow_register_server(quenlow-word
#     PROGID Word.Application.10 Word.Application
#     CLSID {000209FF-0000-0000-C000-000000000046})
#
# writes the class's file into QUENLOW_REGISTRY_DIR (bin/registry), in the
# form the runtime reads (platform/com/registry.h), with the executable's
# path relative to that folder.
set(QUENLOW_WRITE_REGISTRATION ${CMAKE_CURRENT_LIST_DIR}/QuenlowWriteRegistration.cmake)

function(quenlow_register_server target)
  cmake_parse_arguments(ARG "" "CLSID" "PROGID" ${ARGN})
  if(NOT ARG_CLSID OR NOT ARG_PROGID)
    message(FATAL_ERROR "quenlow_register_server(${target}) needs a CLSID and at least one PROGID")
  endif()
  string(REPLACE ";" "|" progids "${ARG_PROGID}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -DREGISTRY=${QUENLOW_REGISTRY_DIR}
      -DEXECUTABLE=$<TARGET_FILE:${target}>
      -DCLSID=${ARG_CLSID}
      -DPROGIDS=${progids}
      -P ${QUENLOW_WRITE_REGISTRATION}
    COMMENT "Registering ${target} as ${ARG_PROGID}"
    VERBATIM)
endfunction()
