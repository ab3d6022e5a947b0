# Writes OUTPUT, a C++ source that holds each file of FILES as bytes behind a
# function of NAMES (same order) in namespace report, declared in report_assets.hpp.
# Bytes rather than string literals: the chart library is larger than the length a
# string literal may portably have, and it is not plain ASCII.
#
#   cmake -DOUTPUT=out.cpp "-DFILES=a.js;b.css" "-DNAMES=a;b" -P embed_files.cmake
set(source "// Made by embed_files.cmake from the files under tools/backend-console/report.\n")
string(APPEND source "#include \"report_assets.hpp\"\n\nnamespace report {\nnamespace {\n")
set(functions "")
foreach(file name IN ZIP_LISTS FILES NAMES)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND source "constexpr unsigned char ${name}_bytes[] = {${bytes}};\n")
  string(APPEND functions "std::string_view ${name}() {\n"
    "  return {reinterpret_cast<const char*>(${name}_bytes), sizeof ${name}_bytes};\n}\n")
endforeach()
string(APPEND source "}  // namespace\n\n${functions}\n}  // namespace report\n")
file(WRITE ${OUTPUT}.new "${source}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
