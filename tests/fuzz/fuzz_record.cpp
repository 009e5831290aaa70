// One record, as JSON text, through the live state and back. Beyond not crashing: a record
// is held in a form that reads as itself, a record that applies writes back, and what it
// writes applies again to the same live state.
#include "base/json_scan.h"
#include "fuzz_support.h"
#include "profiles/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace trelvo;
    using fuzz::require;
    const auto record =
        Profile::from_json_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!record) return 0;
    require(canonical_json(record->text()) == record->text());
    const Result<LiveState> live = live_state_from_record(*record);
    if (!live) return 0;
    const Result<Profile> back = record_from_live_state(live.value());
    require(back.ok());
    const Result<LiveState> again = live_state_from_record(back.value());
    require(again.ok());
    require(fuzz::same_live_state(again.value(), live.value()));
    return 0;
}
