# The Windows core: Win32 and standard C++ only, no Qt. Included by src/platform/CMakeLists.txt
# in the Windows build of the program, and by tests/win32/CMakeLists.txt, which builds it here
# with mingw-w64 and runs its tests under Wine.
set(_win32_core_dir ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(_trelvo_src ${_win32_core_dir}/../.. ABSOLUTE)

if(NOT TARGET trelvo_key_names)
    add_library(trelvo_key_names STATIC ${_trelvo_src}/platform/key_names.h
                ${_trelvo_src}/platform/key_names.cpp)
    target_include_directories(trelvo_key_names PUBLIC ${_trelvo_src})
endif()
if(NOT TARGET trelvo_hook_callbacks)
    add_library(trelvo_hook_callbacks STATIC ${_trelvo_src}/platform/keyboard_hook.h ${_trelvo_src}/platform/input_watch.h
                ${_trelvo_src}/platform/event_ring.h
                ${_trelvo_src}/platform/hook_callbacks.h ${_trelvo_src}/platform/hook_callbacks.cpp
                ${_trelvo_src}/platform/latency_trace.h ${_trelvo_src}/platform/latency_trace.cpp)
    target_include_directories(trelvo_hook_callbacks PUBLIC ${_trelvo_src})
    target_link_libraries(trelvo_hook_callbacks PUBLIC trelvo_key_names)
endif()
if(NOT TARGET trelvo_system_hints)
    add_library(trelvo_system_hints STATIC ${_trelvo_src}/platform/system_hints.h
                ${_win32_core_dir}/win32_system_hints.cpp)
    target_include_directories(trelvo_system_hints PUBLIC ${_trelvo_src})
endif()

add_library(trelvo_win32_core STATIC
    ${_win32_core_dir}/win32_window.h ${_win32_core_dir}/win32_window.cpp
    ${_win32_core_dir}/win32_active_window.h ${_win32_core_dir}/win32_active_window.cpp
    ${_win32_core_dir}/win32_identity.h ${_win32_core_dir}/win32_identity.cpp
    ${_win32_core_dir}/win32_autostart.h ${_win32_core_dir}/win32_autostart.cpp
    ${_win32_core_dir}/win32_single_instance.h ${_win32_core_dir}/win32_single_instance.cpp
    ${_win32_core_dir}/win32_files.h ${_win32_core_dir}/win32_files.cpp
    ${_win32_core_dir}/win32_key_names.h ${_win32_core_dir}/win32_key_names.cpp
    ${_win32_core_dir}/raw_input_hook.h ${_win32_core_dir}/raw_input_hook.cpp
    ${_win32_core_dir}/elevated_game.h ${_win32_core_dir}/elevated_game.cpp
    ${_win32_core_dir}/win32_keyboard_hook.h ${_win32_core_dir}/win32_keyboard_hook.cpp)
target_include_directories(trelvo_win32_core PUBLIC ${_trelvo_src})
# Unicode Win32 calls only; no min/max macros from <windows.h>.
target_compile_definitions(trelvo_win32_core PUBLIC UNICODE _UNICODE NOMINMAX
                           WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
target_link_libraries(trelvo_win32_core PUBLIC trelvo_hook_callbacks trelvo_key_names user32 shell32
                      ole32 advapi32 dwmapi wtsapi32 uuid)
