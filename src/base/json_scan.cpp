/*
 * Checks and walks JSON text in one pass without building a tree. A Scanner reads a string_view
 * from a position and, when given an output string, writes a canonical copy: whitespace between
 * tokens dropped, ", " and ": " as separators, numbers kept as written, strings re-escaped so that
 * only printable ASCII stays literal. canonical_json, json_object_members, json_array_elements,
 * json_string_value and json_depth each run their own Scanner over the text. The member and
 * element splitters return views into the caller's text, valid only as long as it is, and
 * append_json_string uses the same escaping as the canonical copy.
 */
#include "base/json_scan.h"

#include <algorithm>

namespace trelvo {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void append_unit(std::string& out, char16_t unit) {
    switch (unit) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    if (unit >= 0x20 && unit < 0x7F) {
        out += char(unit);
        return;
    }
    out += "\\u";
    // Shifts of 12, 8, 4 and 0 take the unit's four nibbles, highest first.
    for (int shift = 12; shift >= 0; shift -= 4) out += hex_digits[(unit >> shift) & 0xF];
}

// -1 marks a character that is not a hex digit, which escape treats as a syntax error.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Walks one JSON text; where out is given, writes what it reads in the program's form. The
// open containers are a stack of bytes, so depth costs memory, never the call stack.
class Scanner {
public:
    // A null out makes the scanner check only, writing nothing.
    Scanner(std::string_view text, std::string* out) : s_(text), out_(out) {}

    bool value();
    bool string(QString* decoded);
    void skip_space() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    // Skips whitespace first and consumes c only when it is next; otherwise pos_ is left after the
    // whitespace.
    bool take(char c) {
        skip_space();
        if (pos_ >= s_.size() || s_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    // True when nothing but whitespace remains.
    bool at_end() {
        skip_space();
        return pos_ == s_.size();
    }
    // Like take, but c is not consumed.
    bool at(char c) {
        skip_space();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    size_t pos() const { return pos_; }
    size_t max_depth() const { return max_depth_; }

private:
    void emit(std::string_view text) {
        if (out_) out_->append(text);
    }
    // The escaped form goes to the canonical output and the raw unit to decoded; both may be
    // written at once.
    void emit_unit(char16_t unit, QString* decoded) {
        if (out_) append_unit(*out_, unit);
        if (decoded) decoded->append(QChar(unit));
    }
    void emit_code_point(char32_t c, QString* decoded) {
        if (c < 0x10000) return emit_unit(char16_t(c), decoded);
        // A code point above the 16-bit range is split into a surrogate pair: U+1F600 leaves
        // 0xF600 after the subtraction, giving 0xD83D from its top ten bits and 0xDE00 from its
        // low ten.
        emit_unit(char16_t(0xD800 + ((c - 0x10000) >> 10)), decoded);
        emit_unit(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)), decoded);
    }
    // Reads a quoted name and its colon, writing "name": to the output; the name is not decoded.
    bool member_name() {
        skip_space();
        if (!string(nullptr) || !take(':')) return false;
        emit(": ");
        return true;
    }
    bool scalar();
    bool number();
    bool literal(std::string_view word);
    bool escape(QString* decoded);
    bool utf8_sequence(QString* decoded);
    bool after_value(std::vector<char>& open);

    // A view of the caller's text, which must outlive the scanner.
    std::string_view s_;
    size_t pos_ = 0;
    std::string* out_;
    // The deepest nesting seen so far; it stays 0 when the text is a scalar.
    size_t max_depth_ = 0;
};

// Reads one complete value from pos_, nested containers included. An opened container is pushed;
// an empty one is closed at once and then handled like a finished scalar; otherwise the loop goes
// on to read its first element, after the first member name for an object.
bool Scanner::value() {
    std::vector<char> open;
    for (;;) {
        skip_space();
        if (pos_ >= s_.size()) return false;
        const char c = s_[pos_];
        if (c == '[' || c == '{') {
            ++pos_;
            emit(std::string_view(&c, 1));
            open.push_back(c);
            // Depth counts open containers: "[1,[2]]" reaches 2.
            max_depth_ = std::max(max_depth_, open.size());
            const char close = c == '[' ? ']' : '}';
            if (at(close)) {
                ++pos_;
                emit(std::string_view(&close, 1));
                open.pop_back();
            } else {
                if (c == '{' && !member_name()) return false;
                continue;
            }
        } else if (!scalar()) {
            return false;
        }
        if (!after_value(open)) return false;
        // A top-level scalar returns after one pass, since nothing was opened.
        if (open.empty()) return true;
    }
}

// Closes what a value ended and steps to the next element; false on a syntax error.
bool Scanner::after_value(std::vector<char>& open) {
    // Closes as many containers as close in a row, as in "]]}", and stops after a comma, once the
    // next member's name has been read in an object; with nothing open it returns true at once.
    while (!open.empty()) {
        skip_space();
        if (pos_ >= s_.size()) return false;
        const char d = s_[pos_++];
        const char close = open.back() == '[' ? ']' : '}';
        if (d == close) {
            emit(std::string_view(&close, 1));
            open.pop_back();
            continue;
        }
        // Anything other than the closing bracket or a comma is an error. A trailing comma, as in
        // "[1,]", passes here but then fails in scalar, since "]" does not start a value.
        if (d != ',') return false;
        emit(", ");
        return open.back() == '[' || member_name();
    }
    return true;
}

bool Scanner::scalar() {
    // The first character picks the kind; anything unmatched is tried as a number, which fails on
    // a non-digit.
    switch (s_[pos_]) {
        case '"': return string(nullptr);
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: return number();
    }
}

bool Scanner::literal(std::string_view word) {
    // The whole word must be present: "tru" at the end of the text fails because the substring is
    // shorter.
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    emit(word);
    return true;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, kept as written: its value need not fit a
// double.
bool Scanner::number() {
    const size_t start = pos_;
    const auto digits = [&] {
        const size_t from = pos_;
        while (pos_ < s_.size() && is_digit(s_[pos_])) ++pos_;
        return pos_ > from;
    };
    // "-0.5e+3" is accepted as written. "1." and "-" fail, and in "01" only the 0 is taken,
    // leaving the 1 for the caller to reject.
    if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
    // A leading zero stands alone: no more digits may follow it in the integer part.
    if (pos_ < s_.size() && s_[pos_] == '0') {
        ++pos_;
    } else if (!digits()) {
        return false;
    }
    if (pos_ < s_.size() && s_[pos_] == '.') {
        ++pos_;
        if (!digits()) return false;
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
        ++pos_;
        if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
        if (!digits()) return false;
    }
    emit(s_.substr(start, pos_ - start));
    return true;
}

// Called with pos_ just after the backslash.
bool Scanner::escape(QString* decoded) {
    if (pos_ >= s_.size()) return false;
    const char c = s_[pos_++];
    switch (c) {
        case '"': emit_unit('"', decoded); return true;
        case '\\': emit_unit('\\', decoded); return true;
        case '/': emit_unit('/', decoded); return true;
        case 'b': emit_unit('\b', decoded); return true;
        case 'f': emit_unit('\f', decoded); return true;
        case 'n': emit_unit('\n', decoded); return true;
        case 'r': emit_unit('\r', decoded); return true;
        case 't': emit_unit('\t', decoded); return true;
        case 'u': break;
        default: return false;
    }
    if (s_.size() - pos_ < 4) return false;
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hex_value(s_[pos_ + size_t(i)]);
        if (h < 0) return false;
        unit = unit * 16 + h;
    }
    pos_ += 4;
    // Surrogates stay code units, paired or not: the text keeps exactly what was written.
    emit_unit(char16_t(unit), decoded);
    return true;
}

// One multi-byte UTF-8 character, held to the ranges of RFC 3629 (no overlong forms, no
// encoded surrogates, nothing above U+10FFFF).
bool Scanner::utf8_sequence(QString* decoded) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s_[pos_ + i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    // low and high bound only the second byte: after E0 it must be at least A0, after ED at most
    // 9F, after F0 at least 90 and after F4 at most 8F; E0 80 80 is therefore rejected.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text is an error.
    if (s_.size() - pos_ < length) return false;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. C3 A9 gives 3, then (3 << 6) | 0x29, which is 0xE9.
    char32_t c = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(i);
        if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return false;
        c = (c << 6) | (b & 0x3F);
    }
    pos_ += length;
    emit_code_point(c, decoded);
    return true;
}

// Copies each run of printable ASCII in one piece to both outputs, stopping at a quote, a
// backslash, a control character, DEL or a non-ASCII byte.
bool Scanner::string(QString* decoded) {
    if (pos_ >= s_.size() || s_[pos_] != '"') return false;
    ++pos_;
    emit("\"");
    for (;;) {
        const size_t run = pos_;
        while (pos_ < s_.size()) {
            const auto c = static_cast<unsigned char>(s_[pos_]);
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
            ++pos_;
        }
        emit(s_.substr(run, pos_ - run));
        // The run holds only printable ASCII, so reading it as Latin-1 gives the same characters.
        if (decoded) decoded->append(QLatin1String(s_.data() + run, qsizetype(pos_ - run)));
        if (pos_ >= s_.size()) return false;
        const auto c = static_cast<unsigned char>(s_[pos_]);
        if (c == '"') {
            ++pos_;
            emit("\"");
            return true;
        }
        if (c == '\\') {
            ++pos_;
            if (!escape(decoded)) return false;
        } else if (c == 0x7F) {
            ++pos_;
            emit_unit(0x7F, decoded);
        } else if (c < 0x20 || !utf8_sequence(decoded)) {
            return false;
        }
    }
}

}  // namespace

// nullopt when the text is not one valid value or has anything but whitespace after it.
std::optional<std::string> canonical_json(std::string_view json_text) {
    std::string out;
    out.reserve(json_text.size());
    Scanner scanner(json_text, &out);
    if (!scanner.value() || !scanner.at_end()) return std::nullopt;
    return out;
}

// Only a top-level object is split. Each member keeps its decoded name, its raw name with quotes,
// and its value as raw, checked text; duplicate names are all kept, in order.
std::optional<std::vector<JsonMember>> json_object_members(std::string_view json_text) {
    Scanner scanner(json_text, nullptr);
    if (!scanner.take('{')) return std::nullopt;
    std::vector<JsonMember> members;
    if (!scanner.take('}')) {
        do {
            JsonMember member;
            scanner.skip_space();
            const size_t name_start = scanner.pos();
            // skip_space comes first because string does not skip whitespace itself.
            if (!scanner.string(&member.name)) return std::nullopt;
            member.name_text = json_text.substr(name_start, scanner.pos() - name_start);
            if (!scanner.take(':')) return std::nullopt;
            scanner.skip_space();
            const size_t start = scanner.pos();
            if (!scanner.value()) return std::nullopt;
            member.value = json_text.substr(start, scanner.pos() - start);
            members.push_back(std::move(member));
        } while (scanner.take(','));
        if (!scanner.take('}')) return std::nullopt;
    }
    if (!scanner.at_end()) return std::nullopt;
    return members;
}

// Splits a top-level array into raw, checked views of its elements, in order; "[]" gives an empty
// list.
std::optional<std::vector<std::string_view>> json_array_elements(std::string_view json_text) {
    Scanner scanner(json_text, nullptr);
    if (!scanner.take('[')) return std::nullopt;
    std::vector<std::string_view> elements;
    if (!scanner.take(']')) {
        do {
            scanner.skip_space();
            const size_t start = scanner.pos();
            if (!scanner.value()) return std::nullopt;
            elements.push_back(json_text.substr(start, scanner.pos() - start));
        } while (scanner.take(','));
        if (!scanner.take(']')) return std::nullopt;
    }
    if (!scanner.at_end()) return std::nullopt;
    return elements;
}

// Accepts only a single string, with whitespace around it allowed, and returns it decoded.
std::optional<QString> json_string_value(std::string_view json_text) {
    Scanner scanner(json_text, nullptr);
    QString text;
    scanner.skip_space();
    if (!scanner.string(&text) || !scanner.at_end()) return std::nullopt;
    return text;
}

// The result of value is ignored, so invalid text yields the depth reached before the error:
// "[[1]]" gives 2, "{}" gives 1, and a scalar gives 0.
size_t json_depth(std::string_view json_text) {
    Scanner scanner(json_text, nullptr);
    scanner.value();
    return scanner.max_depth();
}

void append_json_string(std::string& out, const QString& text) {
    out += '"';
    for (QChar unit : text) append_unit(out, unit.unicode());
    out += '"';
}

}  // namespace trelvo
