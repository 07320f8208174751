# The clerk's guide, docs/clerks-guide.zh_CN.md, as it goes to the clerk: on Linux its Linux
# part installed beside the programs, as plain text to open and as Markdown; on Windows its
# Windows part, as plain text, the body of the zip's README.txt. docs/clerks-guide.md is its
# English translation for maintainers and goes nowhere.
#
# In the guide, a part between <!-- linux --> and <!-- /linux --> concerns Linux alone, one
# between <!-- windows --> and <!-- /windows --> Windows alone; every other HTML comment is a
# note for whoever keeps the guide. What the clerk gets has the other system's parts and every
# note taken out. The plain text is the Markdown less its marks: the guide uses only headings,
# "- " lists and indented commands, so a heading becomes 【heading】, a list item starts with
# "● ", and the rest reads as it is.
set(staff_clerks_guide_source ${CMAKE_CURRENT_SOURCE_DIR}/docs/clerks-guide.zh_CN.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${staff_clerks_guide_source})

# staff_clerks_guide(VAR SYSTEM): VAR is the guide's Markdown for SYSTEM (linux or windows).
function(staff_clerks_guide var system)
  if(system STREQUAL "linux")
    set(other windows)
  else()
    set(other linux)
  endif()
  file(READ ${staff_clerks_guide_source} text)
  # The parts do not nest: each ends at the first end mark after its start.
  while(TRUE)
    string(FIND "${text}" "<!-- ${other} -->" start)
    if(start EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" ${start} -1 rest)
    set(end_mark "<!-- /${other} -->\n")
    string(FIND "${rest}" "${end_mark}" length)
    if(length EQUAL -1)
      message(FATAL_ERROR "docs/clerks-guide.zh_CN.md: a ${other} part has no end mark")
    endif()
    string(LENGTH "${end_mark}" end_length)
    math(EXPR after "${start} + ${length} + ${end_length}")
    string(SUBSTRING "${text}" 0 ${start} before)
    string(SUBSTRING "${text}" ${after} -1 rest)
    set(text "${before}${rest}")
  endwhile()
  string(REGEX REPLACE "\n?[ ]*<!--[^>]*-->" "" text "${text}")
  # A part taken out leaves its blank lines behind: one blank line between paragraphs, two
  # before a heading, as the guide has them.
  string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")
  string(REPLACE "\n\n## " "\n\n\n## " text "${text}")
  string(STRIP "${text}" text)
  set(${var} "${text}\n" PARENT_SCOPE)
endfunction()

# staff_clerks_guide_text(VAR MARKDOWN): VAR is the guide's MARKDOWN as plain text.
function(staff_clerks_guide_text var markdown)
  string(REGEX REPLACE "^# " "" text "${markdown}")
  string(REGEX REPLACE "\n## ([^\n]*)" "\n【\\1】" text "${text}")
  string(REPLACE "\n- " "\n● " text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# staff_write_if_changed(FILE TEXT): writes through a copy, so that a configure that leaves the
# text alone leaves the file and what is made from it untouched.
function(staff_write_if_changed file text)
  file(WRITE ${file}.new "${text}")
  configure_file(${file}.new ${file} COPYONLY)
endfunction()

# staff_windows_readme(FILE): the zip's README.txt, a head naming the folder's files, then the
# guide's Windows part. Notepad of older Windows shows a file with bare LFs as one line, and
# takes a file without a byte order mark for the system's code page: the Chinese needs the
# mark to show as UTF-8. Every line end becomes CR LF, the guide's as well as the head's.
function(staff_windows_readme file)
  staff_clerks_guide(guide windows)
  staff_clerks_guide_text(STAFF_CLERKS_GUIDE "${guide}")
  string(STRIP "${STAFF_CLERKS_GUIDE}" STAFF_CLERKS_GUIDE)  # the head's last line ends it
  string(ASCII 239 187 191 STAFF_UTF8_BOM)
  set(head ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows-readme.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${head})
  file(READ ${head} readme)
  string(CONFIGURE "${readme}" readme @ONLY)
  string(REPLACE "\r\n" "\n" readme "${readme}")
  string(REPLACE "\n" "\r\n" readme "${readme}")
  staff_write_if_changed(${file} "${readme}")
endfunction()
