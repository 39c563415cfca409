# cmake -DPROGRAM=<program> -DPAGE=<page.1> -P compare_options.cmake
#
# Fails unless the options that `PROGRAM --help` lists and those that the
# manual page PAGE describes in its OPTIONS section are the same, short and
# long spellings alike. In the help an option line opens with spaces and the
# option ("  -p, --png=OUT   ..."); in the page each option is the tag line
# after a .TP request (".BR \-p \", \" \-\-png =\fIOUT\fP").

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()

set(from_help "")
string(REGEX MATCHALL "\n +-[^\n]*" option_lines "\n${help}")
foreach(line IN LISTS option_lines)
  string(REGEX MATCH "^\n +(-[A-Za-z0-9])?(, )?(--[a-z0-9][a-z0-9-]*)?" found "${line}")
  list(APPEND from_help ${CMAKE_MATCH_1} ${CMAKE_MATCH_3})
endforeach()

set(from_page "")
file(STRINGS ${PAGE} page_lines)
set(in_options FALSE)
set(after_tp FALSE)
foreach(line IN LISTS page_lines)
  if(line MATCHES "^\\.SH")
    set(in_options FALSE)
    if(line MATCHES "^\\.SH +\"?OPTIONS\"?$")
      set(in_options TRUE)
    endif()
  elseif(in_options AND after_tp)
    string(REPLACE "\\-" "-" tag "${line}")
    string(REGEX MATCHALL "--?[A-Za-z0-9][A-Za-z0-9-]*" options "${tag}")
    list(APPEND from_page ${options})
  endif()
  set(after_tp FALSE)
  if(in_options AND line MATCHES "^\\.TP")
    set(after_tp TRUE)
  endif()
endforeach()

if(NOT from_help)
  message(FATAL_ERROR "${PROGRAM} --help lists no options")
endif()
set(missing_from_page ${from_help})
list(REMOVE_ITEM missing_from_page ${from_page})
set(missing_from_help ${from_page})
list(REMOVE_ITEM missing_from_help ${from_help})
if(missing_from_page OR missing_from_help)
  message(FATAL_ERROR "${PROGRAM} --help and ${PAGE} differ in their options:\n"
                      "  only in --help: ${missing_from_page}\n"
                      "  only in the page: ${missing_from_help}")
endif()
list(LENGTH from_help count)
message(STATUS "${count} options agree: ${from_help}")
