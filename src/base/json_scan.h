// A JSON scanner without recursion: checks any text against the JSON grammar, whatever its
// depth, and writes it in the program's text form without changing what it holds.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

/// The text form of json_text.h for any JSON text (whitespace around it allowed): members and
/// elements in their order, repeated member names kept, numbers exactly as written (1e400
/// included), strings re-escaped from their UTF-16 code units (lone surrogates kept). None
/// when the text is not JSON (ill-formed UTF-8 included).
std::optional<std::string> canonical_json(std::string_view json_text);

struct JsonMember {
    QString name;                ///< decoded, lone surrogates kept
    std::string_view name_text;  ///< the name's string literal as written, quotes included
    std::string_view value;      ///< the value's text, without the whitespace around it
};

/// The members of the JSON object json_text, in order; none when json_text is not one JSON
/// object (whitespace around it allowed).
std::optional<std::vector<JsonMember>> json_object_members(std::string_view json_text);

/// The elements' texts of the JSON array json_text, in order, each without the whitespace
/// around it; none when json_text is not one JSON array (whitespace around it allowed).
std::optional<std::vector<std::string_view>> json_array_elements(std::string_view json_text);

/// The text of a JSON string value, decoded; none for any other value or for text that is
/// not JSON.
std::optional<QString> json_string_value(std::string_view json_text);

/// The deepest nesting of arrays and objects in a JSON text: 0 for a scalar, 1 for [1].
size_t json_depth(std::string_view json_text);

/// A JSON string literal of the UTF-16 text in the program's text form.
void append_json_string(std::string& out, const QString& text);

}  // namespace trelvo
