# Fails when a public header declares a name that docs/api.md does not
# mention. Run as `cmake "-DHEADERS=<dir>;<dir>" -DREFERENCE=<api.md> -P api_names.cmake`,
# with the source's and the build's include/vetsi/ (which holds version.h).
#
# The names a header declares, found in its text without its comments, its
# include guard and its string literals: classes, structs, enums and their
# enumerators, aliases, namespaces, macros, constants, the members of plain
# structs, and every name called or declared with a parameter list (not in std::, nor after "." or "->"); keywords, template
# parameters, private members (those ending in "_") and the compiler's own
# macros (those starting with "_") are left out.
cmake_minimum_required(VERSION 3.20)

set(keywords if for while switch return sizeof alignof decltype noexcept static_cast
    reinterpret_cast const_cast dynamic_cast defined catch throw operator)
set(identifier "[A-Za-z_][A-Za-z0-9_]*")

# strip_comments(VARIABLE): the text without its // and /* */ comments, each
# taken from where it opens, whichever kind comes first: a "//" inside a block
# comment ends nothing, and a "/*" after a "//" opens nothing.
function(strip_comments variable)
  set(rest "${${variable}}")
  set(kept "")
  while(TRUE)
    string(FIND "${rest}" "//" line)
    string(FIND "${rest}" "/*" block)
    if(line EQUAL -1 AND block EQUAL -1)
      break()
    endif()
    if(block EQUAL -1 OR (NOT line EQUAL -1 AND line LESS block))
      set(open ${line})
      set(close "\n")
      set(after 0)
    else()
      set(open ${block})
      set(close "*/")
      set(after 2)
    endif()
    string(SUBSTRING "${rest}" 0 ${open} before)
    string(APPEND kept "${before}")
    math(EXPR open "${open} + 2")
    string(SUBSTRING "${rest}" ${open} -1 rest)
    string(FIND "${rest}" "${close}" end)
    if(end EQUAL -1)
      set(rest "")
      break()
    endif()
    math(EXPR end "${end} + ${after}")
    string(SUBSTRING "${rest}" ${end} -1 rest)
  endwhile()
  set(${variable} "${kept}${rest}" PARENT_SCOPE)
endfunction()

# names_in(LIST TEXT BODY ITEM NAME): in each match of BODY in TEXT, the
# name that NAME matches in each match of ITEM, appended to LIST.
function(names_in list text body item name_pattern)
  set(names ${${list}})
  string(REGEX MATCHALL "${body}" bodies "${text}")
  foreach(one_body IN LISTS bodies)
    string(REGEX MATCHALL "${item}" items "${one_body}")
    foreach(one_item IN LISTS items)
      string(REGEX MATCH "${name_pattern}" name "${one_item}")
      list(APPEND names ${name})
    endforeach()
  endforeach()
  set(${list} "${names}" PARENT_SCOPE)
endfunction()

file(READ "${REFERENCE}" reference)
set(headers "")
foreach(directory IN LISTS HEADERS)
  file(GLOB found "${directory}/*.h")
  list(APPEND headers ${found})
endforeach()
set(missing "")
foreach(header IN LISTS headers)
  file(READ "${header}" text)
  strip_comments(text)
  # A ";" would split CMake's lists: "@" stands for it.
  string(REPLACE ";" "@" text "${text}")
  string(REGEX REPLACE "\"[^\"\n]*\"" "\"\"" text "${text}")
  # Template parameters are no names of the library.
  set(excluded "")
  string(REGEX MATCHALL "template *<[^>]*>" templates "${text}")
  foreach(template IN LISTS templates)
    string(REGEX MATCHALL "(class|typename|&|bool) +${identifier}" parameters "${template}")
    foreach(parameter IN LISTS parameters)
      string(REGEX REPLACE "^.* " "" parameter "${parameter}")
      list(APPEND excluded ${parameter})
    endforeach()
  endforeach()
  string(REGEX REPLACE "template *<[^>]*>" "" text "${text}")
  # An include guard is the header's own, no name of the library.
  if(text MATCHES "^[ \n]*#ifndef +(${identifier}) *\n#define +(${identifier})[ \n]"
     AND CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
    list(APPEND excluded ${CMAKE_MATCH_1})
  endif()
  # A macro's name counts, not what it stands for.
  string(REGEX REPLACE "(#define +${identifier})[^\n]*" "\\1" text "${text}")
  string(REGEX REPLACE "std::${identifier}" "" text "${text}")

  set(found "")
  foreach(pattern
      "(class|struct|namespace|enum) +(\\[\\[[a-z_]+\\]\\] +)?(VETSI_REALTEXT_API +)?${identifier}"
      "using +${identifier} +="
      "#define +${identifier}"
      "defined\\(${identifier}"
      "constexpr +[A-Za-z0-9_:]+ +${identifier} *[={]"
      "(^|[^A-Za-z0-9_.>:])${identifier} *\\("
      "[^A-Za-z0-9_.>]${identifier}::${identifier} *\\(")
    string(REGEX MATCHALL "${pattern}" matches "${text}")
    foreach(match IN LISTS matches)
      string(REGEX REPLACE " *[=({]$" "" match "${match}")
      string(REGEX REPLACE " *\\($" "" match "${match}")
      string(REGEX MATCH "${identifier}$" name "${match}")
      list(APPEND found ${name})
    endforeach()
  endforeach()
  # Operators, by their symbols.
  string(REGEX MATCHALL "operator[^A-Za-z0-9_ (]+ *\\(" operators "${text}")
  foreach(op IN LISTS operators)
    string(REGEX REPLACE " *\\($" "" op "${op}")
    list(APPEND found "${op}")
  endforeach()
  # The members of plain structs (marked [[nodiscard]] or not): the last name
  # before ";", " =" or "[".
  names_in(found "${text}" "struct +(\\[\\[[a-z_]+\\]\\] +)?${identifier} *{[^{}]*({[^}]*}[^{}]*)*}"
           "${identifier}( *=[^@]*| *\\[[0-9]+\\][^@]*)?@" "^${identifier}")
  # The enumerators: each name after the "{" or a ",".
  names_in(found "${text}" "enum +${identifier} *{[^}]*}" "[{,][ \n]*${identifier}"
           "${identifier}$")

  list(REMOVE_DUPLICATES found)
  if(VERBOSE)
    message("${header}: ${found}")
  endif()
  foreach(name IN LISTS found)
    if(name IN_LIST keywords OR name IN_LIST excluded OR name MATCHES "_$|^_")
      continue()
    endif()
    string(REGEX REPLACE "([][+*?.^$()|\\\\])" "\\\\\\1" escaped "${name}")
    if(NOT reference MATCHES "(^|[^A-Za-z0-9_])${escaped}([^A-Za-z0-9_]|$)")
      get_filename_component(file "${header}" NAME)
      list(APPEND missing "${name} (${file})")
    endif()
  endforeach()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "docs/api.md does not mention:\n  ${missing}")
endif()
