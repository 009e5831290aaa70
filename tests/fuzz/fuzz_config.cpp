// The configuration file's text through the start, a save and the start again. Beyond not
// crashing: the current profile's write-back succeeds, what is saved starts again to the same
// table, current profile and live state, every record is held in its written form, and a
// second save writes the same bytes.
#include "base/json_scan.h"
#include "fuzz_support.h"
#include "profiles/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace trelvo;
    using fuzz::require;
    StartState start =
        start_state_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& entry : start.profiles) {
        require(canonical_json(entry.second.text()) == entry.second.text());
    }
    Result<Profile> record = record_from_live_state(start.live);
    require(record.ok());
    start.profiles.set(start.current_profile_name, std::move(record.value()));
    const std::string saved = config_text(start.profiles, start.current_profile_name);

    const StartState again = start_state_from_text(saved);
    require(!again.unread_file);
    require(again.current_profile_name == start.current_profile_name);
    require(again.profiles == start.profiles);
    require(fuzz::same_live_state(again.live, start.live));
    require(config_text(again.profiles, again.current_profile_name) == saved);
    return 0;
}
