// The settings file's text through a load, a save and a load again. Beyond not crashing: a
// text that is no JSON object is refused as a whole; any other gives settings the file can
// hold, and what is saved reads again, without notes, to the same settings and the same kept
// members, and saves again to the same bytes.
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
    require(!centre_on_error(settings.centre_on));
    // The kept members are parts of the text: they cost no more than it does.
    size_t kept_bytes = 0;
    for (const UnknownMember& member : loaded->unknown) kept_bytes += member.value.size();
    require(kept_bytes <= size);

    const std::string saved = settings_text(settings, loaded->unknown);
    const std::optional<SettingsDocument> again = settings_from_text(saved);
    require(again.has_value());
    require(again->settings == settings);
    require(again->unknown == loaded->unknown);
    require(again->notes.empty());
    require(settings_text(again->settings, again->unknown) == saved);
    return 0;
}
