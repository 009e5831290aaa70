#!/usr/bin/env bash
# The bind and hook tests built with ThreadSanitizer and run: the display-free bind table and
# hook registrations, the ring the Windows hook's thread fills, the hand-over to the UI thread,
# bind captures, play settings and the slots made ready for the hook's thread through the
# control window on the offscreen platform, and the X11 hook and bound keys
# switching the overlay under Xvfb. Any report fails the command. Debian's Qt is not built for
# ThreadSanitizer, so accesses inside it are not checked (ignore_noninstrumented_modules).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-tsan"
tests=(bind_table_test hook_callbacks_test bind_capture_test x11_keyboard_hook_test play_rules_test
       play_settings_test quick_slots_test x11_hotkey_test event_ring_test ui_mailbox_test)

. "$top/scripts/lib.sh"
cmake -S "$top" -B "$build" "${sanitizer_build_options[@]}" -DTRELVO_WERROR=ON \
    -DTRELVO_BENCH=OFF -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${tests[@]}"

export TSAN_OPTIONS="ignore_noninstrumented_modules=1 halt_on_error=1 second_deadlock_stack=1"
pattern="^(bind_table_test|hook_callbacks_test|bind_capture_test|x11_keyboard_hook|play_rules_test|play_settings_test|quick_slots_test|x11_hotkeys|event_ring_test|ui_mailbox_test)\$"
count=$(ctest --test-dir "$build" -N -R "$pattern" | sed -n 's/^Total Tests: //p')
if [ "${count:-0}" -ne 10 ]; then
    echo "tsan layer: expected 10 test programs, found ${count:-0}: failing" >&2
    exit 1
fi
echo "== tsan: $count test programs"
ctest --test-dir "$build" -R "$pattern" --output-on-failure
