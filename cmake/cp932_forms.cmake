# Makes the header of CP932 forms that the character column shows for UTF-8
# and EUC-JP text, from this machine's iconv, without transliteration: a
# character that CP932 lacks has no form. Run by the regenerate-tables
# target; the header is committed, so the build needs no iconv.
#   cmake -DOUTPUT=cp932_forms.h -P cp932_forms.cmake
#
# Each character to convert stands on a line of its own; `iconv -c` drops
# what it cannot convert, so a character without a form leaves an empty
# line and every line still stands for one character.

foreach(code RANGE 128 255)
  string(ASCII ${code} byte_${code})
endforeach()

# "@" followed by one byte and a newline, for each byte from `low` to
# `high`; the "@" is then replaced by the bytes before it.
function(lines_of_bytes out low high)
  set(lines "")
  foreach(code RANGE ${low} ${high})
    string(APPEND lines "@${byte_${code}}\n")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The CP932 forms of the lines of `text` converted from `encoding`, as C
# initialisers: "0," where there is none, "0xHH," for one byte, "0xHHHH,"
# for two. Fails unless there is one for each of `count` lines.
function(cp932_forms_of out encoding text count)
  set(input "${OUTPUT}.in")
  file(WRITE "${input}" "${text}")
  # glibc's iconv -c may end with 1 although it converted everything it
  # could, so the result is judged by its lines, not by the exit code.
  execute_process(COMMAND iconv -c -f ${encoding} -t CP932 "${input}" OUTPUT_FILE "${input}.out"
                  RESULT_VARIABLE rc ERROR_VARIABLE ignored)
  file(READ "${input}.out" hex HEX)
  file(REMOVE "${input}" "${input}.out")
  string(TOUPPER "${hex}" hex)
  # Every byte as " HH", so that a match cannot begin inside a byte; each
  # line ends with "|".
  string(REGEX REPLACE "(..)" " \\1" spaced "${hex}")
  string(REPLACE " 0A" "|" spaced "${spaced}")
  string(REGEX REPLACE " (..) (..)\\|" "0x\\1\\2," forms "${spaced}")
  string(REGEX REPLACE " (..)\\|" "0x\\1," forms "${forms}")
  string(REPLACE "|" "0," forms "${forms}")
  string(REGEX REPLACE "[^,]" "" commas "${forms}")
  string(LENGTH "${commas}" lines)
  if(NOT lines EQUAL count OR forms MATCHES " ")
    message(FATAL_ERROR "iconv gave ${lines} lines of CP932 forms from ${encoding}, not ${count}")
  endif()
  set(${out} "${forms}" PARENT_SCOPE)
endfunction()

# ---- UTF-8: every code point from U+0080 to U+FFFF ------------------------------

lines_of_bytes(continuations 128 191)
lines_of_bytes(continuations_below_a0 128 159)
lines_of_bytes(continuations_from_a0 160 191)

set(below_surrogates "")
set(above_surrogates "")
foreach(lead RANGE 194 223)  # C2h to DFh: U+0080 to U+07FF
  string(REPLACE "@" "${byte_${lead}}" lines "${continuations}")
  string(APPEND below_surrogates "${lines}")
endforeach()
foreach(lead RANGE 224 239)  # E0h to EFh: U+0800 to U+FFFF
  foreach(second RANGE 128 191)
    if(lead EQUAL 224 AND second LESS 160)
      continue()  # overlong forms
    endif()
    string(REPLACE "@" "${byte_${lead}}${byte_${second}}" lines "${continuations}")
    if(lead EQUAL 237 AND second GREATER_EQUAL 160)
      continue()  # the surrogates, which no UTF-8 text holds
    elseif(lead LESS 238)
      string(APPEND below_surrogates "${lines}")
    else()
      string(APPEND above_surrogates "${lines}")
    endif()
  endforeach()
endforeach()

cp932_forms_of(low_forms UTF-8 "${below_surrogates}" 55168)  # U+0080 to U+D7FF
cp932_forms_of(high_forms UTF-8 "${above_surrogates}" 8192)  # U+E000 to U+FFFF
string(REPEAT "0," 2048 surrogate_forms)

# Above U+FFFF CP932 has nothing, so the column needs no table there; the
# build stops should this iconv ever convert one of those characters.
set(input "${OUTPUT}.in")
file(WRITE "${input}" "")
set(planes 0)
foreach(lead RANGE 240 244)  # F0h to F4h: U+10000 to U+10FFFF
  set(low 128)
  set(high 191)
  if(lead EQUAL 240)
    set(low 144)
  elseif(lead EQUAL 244)
    set(high 143)
  endif()
  foreach(second RANGE ${low} ${high})
    set(lines "")
    foreach(third RANGE 128 191)
      string(REPLACE "@" "${byte_${lead}}${byte_${second}}${byte_${third}}" block "${continuations}")
      string(APPEND lines "${block}")
    endforeach()
    file(APPEND "${input}" "${lines}")
    math(EXPR planes "${planes} + 4096")
  endforeach()
endforeach()
execute_process(COMMAND iconv -c -f UTF-8 -t CP932 "${input}" OUTPUT_FILE "${input}.out"
                RESULT_VARIABLE rc ERROR_VARIABLE ignored)
file(SIZE "${input}.out" converted)
file(REMOVE "${input}" "${input}.out")
if(NOT converted EQUAL planes)
  message(FATAL_ERROR "iconv converts characters above U+FFFF to CP932; the column ignores them")
endif()

# ---- EUC-JP: JIS X 0212, 8Fh and two bytes A1h to FEh -------------------------------

set(x0212 "")
set(x0208_twins "")
foreach(row RANGE 161 254)
  lines_of_bytes(cells 161 254)
  string(REPLACE "@" "${byte_143}${byte_${row}}" lines "${cells}")
  string(APPEND x0212 "${lines}")
  string(REPLACE "@" "${byte_${row}}" lines "${cells}")
  string(APPEND x0208_twins "${lines}")
endforeach()
cp932_forms_of(x0212_forms EUC-JP "${x0212}" 8836)
cp932_forms_of(twin_forms EUC-JP "${x0208_twins}" 8836)

# glibc's iconv -c skips only the 8Fh of a code that JIS X 0212 does not
# assign, and reads the two bytes after it as a JIS X 0208 code. Such a
# line gives what the same two bytes give alone; no assigned JIS X 0212
# character shares its form with the JIS X 0208 character of the same code,
# so that form is taken for none.
string(REPLACE "," ";" x0212_list "${x0212_forms}")
string(REPLACE "," ";" twin_list "${twin_forms}")
set(x0212_forms "")
foreach(form twin IN ZIP_LISTS x0212_list twin_list)
  if(form STREQUAL "")
    break()  # behind the last ","
  elseif(form STREQUAL twin)
    string(APPEND x0212_forms "0,")
  else()
    string(APPEND x0212_forms "${form},")
  endif()
endforeach()

file(WRITE "${OUTPUT}"
  "// Generated by cmake/cp932_forms.cmake from iconv; make it again with the\n"
  "// regenerate-tables target, never by hand.\n"
  "// A form is 0 where CP932 has none, a byte value below 100h for one byte,\n"
  "// else its first byte times 100h plus its second.\n"
  "#pragma once\n\n"
  "// U+0080 to U+FFFF, at the code point less 80h (the surrogates have none).\n"
  "inline constexpr unsigned short cp932_forms_of_bmp[0xFF80] = {\n"
  "${low_forms}\n${surrogate_forms}\n${high_forms}\n};\n\n"
  "// JIS X 0212 through glibc's EUC-JP: 8Fh r c at (r - A1h) * 94 + (c - A1h).\n"
  "inline constexpr unsigned short cp932_forms_of_jis_x0212[94 * 94] = {\n"
  "${x0212_forms}\n};\n")
