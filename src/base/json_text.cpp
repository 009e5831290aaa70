#include "base/json_text.h"

#include <nlohmann/json.hpp>

#include <QStringDecoder>
#include <string_view>
#include <utility>

namespace trelvo {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void append_u_escape(std::string& out, char16_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex_digits[(unit >> shift) & 0xF];
}

constexpr std::pair<char, const char*> short_escapes[] = {
    {'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
    {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"},
};

// The quotation mark, the backslash and the control characters (DEL included).
void append_ascii_escape(std::string& out, char c) {
    for (const auto& [raw, escaped] : short_escapes) {
        if (c == raw) {
            out += escaped;
            return;
        }
    }
    append_u_escape(out, static_cast<char16_t>(c));
}

// Qt's decoder yields the UTF-16 code units (surrogate pairs above U+FFFF) and turns
// malformed bytes into U+FFFD, so the output stays valid JSON whatever the input. A byte
// order mark is a character like any other here, not a header to drop.
void append_non_ascii(std::string& out, std::string_view run) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString units = decoder(QByteArrayView(run.data(), qsizetype(run.size())));
    for (QChar unit : units) append_u_escape(out, unit.unicode());
}

bool is_plain(char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

void append_string(std::string& out, std::string_view text) {
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        if (is_plain(text[i])) {
            while (end < text.size() && is_plain(text[end])) ++end;
            out.append(text.substr(i, end - i));
        } else if (static_cast<unsigned char>(text[i]) < 0x80) {
            append_ascii_escape(out, text[end++]);
        } else {
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
            append_non_ascii(out, text.substr(i, end - i));
        }
        i = end;
    }
    out += '"';
}

void append_object(std::string& out, const Json& object) {
    out += '{';
    const char* separator = "";
    for (const auto& [name, member] : object.items()) {
        out += separator;
        append_string(out, name);
        out += ": ";
        append_json_text(out, member);
        separator = ", ";
    }
    out += '}';
}

void append_array(std::string& out, const Json& array) {
    out += '[';
    const char* separator = "";
    for (const Json& element : array) {
        out += separator;
        append_json_text(out, element);
        separator = ", ";
    }
    out += ']';
}

}  // namespace

void append_json_text(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: append_object(out, value); return;
        case Json::value_t::array: append_array(out, value); return;
        case Json::value_t::string: append_string(out, value.get_ref<const std::string&>()); return;
        // Numbers, booleans and null: nlohmann's own forms (shortest round-trip floats).
        default: out += value.dump(); return;
    }
}

std::string to_json_text(const Json& value) {
    std::string out;
    append_json_text(out, value);
    return out;
}

}  // namespace trelvo
