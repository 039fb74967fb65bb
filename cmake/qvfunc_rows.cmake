# qvfunc_rows.cmake - writes the module "src/qvfunc.cpp" of the install
# folder: the template with the rows of runtime/extended_rows.txt, one line
# each with its number.
#   cmake -DLIST=<extended_rows.txt> -DTEMPLATE=<qvfunc.cpp.in> -DOUT=<qvfunc.cpp> -P qvfunc_rows.cmake

# text padded with spaces to width (at least one space), then the comment.
function(row_line out text width number)
  string(LENGTH "${text}" len)
  set(pad " ")
  while(len LESS width)
    string(APPEND pad " ")
    math(EXPR len "${len} + 1")
  endwhile()
  set(${out} "    ${text}${pad}/* ${number} */\n" PARENT_SCOPE)
endfunction()

file(STRINGS "${LIST}" lines)
set(QV_DLL_ROWS "")
set(QV_FUN_ROWS "")
set(dll_count 0)
set(fun_row 928)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  elseif(line MATCHES "^dll ([^ ]+)$")
    row_line(text "{ \"${CMAKE_MATCH_1}\", 0 }," 27 ${dll_count})
    string(APPEND QV_DLL_ROWS "${text}")
    math(EXPR dll_count "${dll_count} + 1")
  elseif(line MATCHES "^fun ([A-Za-z_][A-Za-z0-9_]*) ([0-9]+)$")
    row_line(text "{ \"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_2}, 0 }," 43 ${fun_row})
    string(APPEND QV_FUN_ROWS "${text}")
    math(EXPR fun_row "${fun_row} + 1")
  else()
    message(FATAL_ERROR "${LIST}: not a row: ${line}")
  endif()
endforeach()
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
