# Writes the desktop menu entry for an installation folder: the entry asks the middleware (started,
# or reached through the running one) to open the manager's main window.
#   cmake -DIN=<template> -DOUT=<file> -DFOLDER=<installation folder> -P desktop_entry.cmake
foreach(var IN ITEMS IN OUT FOLDER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "desktop_entry.cmake: ${var} is not set")
  endif()
endforeach()
cmake_path(ABSOLUTE_PATH FOLDER NORMALIZE OUTPUT_VARIABLE folder)
string(REGEX REPLACE "/$" "" folder "${folder}")
# The desktop's Exec rules: inside double quotes, a backslash, quote, dollar or backquote is escaped
# with a backslash; and the desktop file's own string rules double every backslash once more.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${folder}/middleware")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(KOLM_DESKTOP_EXEC "\"${quoted}\"")
set(KOLM_DESKTOP_ICON "${folder}/kolm-handset.svg")
configure_file(${IN} ${OUT} @ONLY)
