# Writes the GResource description of a page directory; run at build time, so a page rebuilt
# with new hashed file names is picked up without reconfiguring. Each file's hash goes into the
# description, which is rewritten only when its text changes: the description alone then tells
# the build whether the page changed.
#
# Inputs: OUTPUT (the .gresource.xml), PREFIX (resource path), PAGE_DIR (explicit, may be empty),
# AUTO_DIR (used when it holds index.html) and FALLBACK_DIR.
if(PAGE_DIR)
  set(dir ${PAGE_DIR})
elseif(EXISTS ${AUTO_DIR}/index.html)
  set(dir ${AUTO_DIR})
else()
  set(dir ${FALLBACK_DIR})
endif()
if(NOT EXISTS ${dir}/index.html)
  message(FATAL_ERROR "page directory ${dir} has no index.html")
endif()

file(GLOB_RECURSE files RELATIVE ${dir} LIST_DIRECTORIES false ${dir}/*)
list(SORT files)
string(REPLACE "--" "- -" dir_comment "${dir}")
set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- page: ${dir_comment} -->\n")
string(APPEND xml "<gresources>\n")
string(APPEND xml "  <gresource prefix=\"${PREFIX}\">\n")
foreach(file ${files})
  # Already compressed formats gain nothing from a second pass.
  if(file MATCHES "\\.(png|jpe?g|webp|woff2?|gz|br)$")
    set(compressed "")
  else()
    set(compressed " compressed=\"true\"")
  endif()
  set(alias ${file})
  set(path ${dir}/${file})
  foreach(var alias path)
    string(REPLACE "&" "&amp;" ${var} "${${var}}")
    string(REPLACE "<" "&lt;" ${var} "${${var}}")
    string(REPLACE "\"" "&quot;" ${var} "${${var}}")
  endforeach()
  file(SHA256 ${dir}/${file} hash)
  string(APPEND xml "    <!-- ${hash} -->\n")
  string(APPEND xml "    <file alias=\"${alias}\"${compressed}>${path}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")

if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
endif()
if(NOT "${previous}" STREQUAL "${xml}")
  file(WRITE ${OUTPUT} "${xml}")
endif()
