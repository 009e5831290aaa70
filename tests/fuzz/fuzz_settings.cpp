// The settings file's text through a load, a save and a load again. Beyond not crashing: a
// text that is no JSON object is refused as a whole; any other gives settings the file can
// hold, and what is saved reads again, without notes (but the one on the game entries kept
// as read, which is told at every start), to the same settings and the same kept
// members (their names as written included), and saves again to the same bytes. The kept
// members, names and values alike, are parts of the text and cost no more than it, and what
// is written grows by no more than the known members (the game rules by their names' escapes)
// and a line for each kept one, so that a file within the reader's bound is written back
// within it unless its members are packed tighter than one a line.
#include "fuzz_support.h"
#include "settings/settings_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace trelvo;
    using fuzz::require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<SettingsDocument> loaded = settings_from_text(text);
    if (!loaded) return 0;
    const Settings& settings = loaded->settings;
    require(!settings.pause_key || !pause_key_error(*settings.pause_key));
    require(!settings.visibility_key || !visibility_key_error(*settings.visibility_key));
    require(!centre_on_error(settings.centre_on));
    require(!offset_error(settings.offset));
    // Game rules: each one the file can hold, its kept members and the entries that are no
    // rules parts of the text; written, its names cost at most a \u escape a UTF-16 unit.
    size_t game_bytes = 0;
    for (const GameRule& rule : settings.games) {
        require(!game_rule_error(rule));
        game_bytes +=
            6 * size_t(rule.match.size() + rule.profile.size()) + rule.kept_members.size() + 40;
    }
    for (const std::string& entry : settings.unread_games) {
        require(text.find(entry) != std::string_view::npos);
        game_bytes += entry.size() + 2;
    }
    size_t kept_bytes = 0;
    for (const UnknownMember& member : loaded->unknown) {
        require(text.find(member.name_text) != std::string_view::npos);
        require(text.find(member.value) != std::string_view::npos);
        kept_bytes += member.name_text.size() + member.value.size();
    }
    require(kept_bytes <= size);

    const std::string saved = settings_text(settings, loaded->unknown);
    require(!saved.starts_with("\xef\xbb\xbf"));
    // The known members as the program writes them: a screen's name of 256 UTF-16 units,
    // each a \u escape, is the longest; the offset takes 34 bytes at most.
    constexpr size_t known_bytes = 256 * 6 + 200 + 34;
    require(saved.size() <= kept_bytes + 8 * loaded->unknown.size() + known_bytes + game_bytes);
    const std::optional<SettingsDocument> again = settings_from_text(saved);
    require(again.has_value());
    require(again->settings == settings);
    require(again->unknown == loaded->unknown);
    // The one note a saved file may bring again: the entries of "games" that are no rules, and
    // rules that name the same game, are kept and told at every start.
    bool games_noted = !settings.unread_games.empty();
    for (size_t i = 0; i < settings.games.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            games_noted |=
                settings.games[i].match.compare(settings.games[j].match, Qt::CaseInsensitive) == 0;
    require(again->notes.size() == (games_noted ? 1u : 0u));
    require(!games_noted || again->notes.front().startsWith(QLatin1String("\"games\"")));
    require(settings_text(again->settings, again->unknown) == saved);
    return 0;
}
