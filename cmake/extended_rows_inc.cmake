# extended_rows_inc.cmake - writes extended_rows.inc, the extended table the
# self-contained stub compiles in, from runtime/extended_rows.txt (the list
# src/qvfunc.cpp is written from): QV_EXT_DLL("name") per DLL row and
# QV_EXT_FUN("name", dll row) per function row, in the list's order.
#   cmake -DLIST=<extended_rows.txt> -DOUT=<extended_rows.inc> -P extended_rows_inc.cmake

file(STRINGS "${LIST}" lines)
set(text "/* Written by the build from runtime/extended_rows.txt. */\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  elseif(line MATCHES "^dll ([^ ]+)$")
    string(APPEND text "QV_EXT_DLL(\"${CMAKE_MATCH_1}\")\n")
  elseif(line MATCHES "^fun ([A-Za-z_][A-Za-z0-9_]*) ([0-9]+)$")
    string(APPEND text "QV_EXT_FUN(\"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_2})\n")
  else()
    message(FATAL_ERROR "${LIST}: not a row: ${line}")
  endif()
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")
