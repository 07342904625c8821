# Run as a script: writes one class registration file.
#   cmake -DREGISTRY=folder -DEXECUTABLE=path -DCLSID={...} -DPROGIDS=A|B -P QuenlowWriteRegistration.cmake
foreach(required REGISTRY EXECUTABLE CLSID PROGIDS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "QuenlowWriteRegistration.cmake needs -D${required}=...")
  endif()
endforeach()

string(TOUPPER "${CLSID}" clsid)
string(REGEX REPLACE "^{(.*)}$" "\\1" bare "${clsid}")
if(NOT bare MATCHES "^[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+$")
  message(FATAL_ERROR "Not a class identifier: ${CLSID}")
endif()
file(RELATIVE_PATH server "${REGISTRY}" "${EXECUTABLE}")
string(REPLACE "|" ";" progids "${PROGIDS}")

set(text "# Class registration, written by the server's --regserver or by the build.\n")
string(APPEND text "CLSID={${bare}}\n")
foreach(progid ${progids})
  string(APPEND text "ProgID=${progid}\n")
endforeach()
string(APPEND text "LocalServer=${server}\n")

file(MAKE_DIRECTORY "${REGISTRY}")
file(WRITE "${REGISTRY}/${bare}.class.new" "${text}")
file(RENAME "${REGISTRY}/${bare}.class.new" "${REGISTRY}/${bare}.class")
