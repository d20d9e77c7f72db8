# Fails unless README holds the file QUOTED, whole and unchanged, as a block of code:
#   cmake -DREADME=README.md -DQUOTED=FILE -P ReadmeQuotes.cmake
file(READ "${README}" readme)
file(READ "${QUOTED}" quoted)
string(FIND "${readme}" "```cpp\n${quoted}```\n" at)
if(at EQUAL -1)
  cmake_path(GET QUOTED FILENAME name)
  message(FATAL_ERROR "README.md does not quote ${name} as it stands: copy the file into its block of code")
endif()
