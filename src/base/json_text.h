// The one-line, pure ASCII JSON text form of the configuration and exchange files.
#pragma once

// Only the value type's name: most of what includes this (through the profile record) never
// looks inside a value, and the whole library costs every object a second to compile.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace trelvo {

using Json = nlohmann::ordered_json;

/// ", " and ": " separators; \b \f \n \r \t; lower-case \u escapes of UTF-16 code units for
/// everything outside U+0020..U+007E; the slash unescaped; no line break at the end.
std::string to_json_text(const Json& value);

/// to_json_text appended to out, so that a whole file is built without copying its records.
void append_json_text(std::string& out, const Json& value);

}  // namespace trelvo
