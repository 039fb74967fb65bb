# no_image_magic.cmake - fails when FILE holds the 28-byte image magic
# ("QV18", 1F, "Desiged", 1F, "by", 1F, "Halvorsemink") anywhere: a stub that
# held it would be taken for an image header by a reader that looks for the
# first occurrence (the installer finding its archive).
#   cmake -DFILE=<file> -P no_image_magic.cmake

file(READ "${FILE}" hex HEX)
# The magic in hex, lower case as file(READ HEX) writes it.
set(magic "51563138" "1f" "44657369676564" "1f" "6279" "1f" "48616c766f7273656d696e6b")
string(REPLACE ";" "" magic "${magic}")
string(FIND "${hex}" "${magic}" at)
# A match must start on a byte boundary.
while(NOT at EQUAL -1)
  math(EXPR odd "${at} % 2")
  if(odd EQUAL 0)
    math(EXPR byte "${at} / 2")
    message(FATAL_ERROR "${FILE} holds the image magic at byte ${byte}")
  endif()
  math(EXPR next "${at} + 1")
  string(SUBSTRING "${hex}" ${next} -1 hex_rest)
  string(FIND "${hex_rest}" "${magic}" rel)
  if(rel EQUAL -1)
    break()
  endif()
  math(EXPR at "${next} + ${rel}")
endwhile()
