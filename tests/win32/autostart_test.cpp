/*
 * Exercises the run-at-login functions against the current user's real registry. It covers the Run
 * value the program writes, how that value is read back and matched to an executable path,
 * removal, and Task Manager's StartupApproved mark. Raw helpers read and write values with the
 * registry calls directly rather than through the functions under test, so each expectation is
 * checked against what is actually stored. The RunAtLogin fixture saves the program's Run value
 * and its mark before each test and restores them afterwards, so tests may delete and overwrite
 * both freely. A last test checks that executable_path names this test executable whatever buffer
 * size it starts from.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_autostart.h"

namespace trelvo::win32::test {
namespace {

// Spelled out here rather than taken from the header, so that a wrong key or name is caught.
constexpr wchar_t run_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// One name serves both the Run value and the StartupApproved entry, as read_raw and mark show by
// passing it with either key.
constexpr wchar_t value_name[] = L"TrelvoCrosshair";
// A second Run value, written only by the removal test to show that removal leaves other entries
// alone; TearDown deletes it whether or not it was written.
constexpr wchar_t neighbour_name[] = L"TrelvoCrosshairTestNeighbour";
// Holds Task Manager's mark for each Run entry, under HKEY_CURRENT_USER like the Run key, and
// keyed by the same value name.
constexpr wchar_t approved_key[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

/// A value of the Run key as the registry itself has it.
struct RawValue {
    // Defaults to not found; read_raw overwrites it with the status of its last registry call.
    LSTATUS status = ERROR_FILE_NOT_FOUND;
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;  // exactly as stored

    /// The data as a string, up to its first NUL.
    std::wstring text() const {
        // Reads the bytes as UTF-16; integer division drops an odd trailing byte, so 7 bytes give
        // 3 characters.
        std::wstring s(reinterpret_cast<const wchar_t*>(bytes.data()),
                       bytes.size() / sizeof(wchar_t));
        // With no NUL present, find returns npos and substr keeps the whole string.
        return s.substr(0, s.find(L'\0'));
    }
};

RawValue read_raw(const wchar_t* name, const wchar_t* key = run_key) {
    RawValue v;
    DWORD size = 0;
    // With a null buffer this call only learns the size. RRF_RT_ANY accepts every type, and
    // RRF_NOEXPAND leaves %variables% in expandable strings as written, so tests see the raw text.
    v.status = RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &v.type,
                            nullptr, &size);
    // An absent value returns here with its status and no bytes, which callers compare with
    // ERROR_FILE_NOT_FOUND.
    if (v.status != ERROR_SUCCESS) return v;
    v.bytes.resize(size);
    v.status = RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &v.type,
                            v.bytes.data(), &size);
    // Trims to the byte count the second call reports, which need not equal the size asked for.
    v.bytes.resize(size);
    return v;
}

/// How many bytes the value holds in the registry; RegGetValueW may add a NUL to a string that
/// lacks one, RegQueryValueExW reports what was written.
DWORD stored_size(const wchar_t* name) {
    HKEY key = nullptr;
    // Returns 0 if the Run key cannot be opened, a size no stored string can have.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, run_key, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    DWORD size = 0;
    // Asks only for the size in bytes as written, without the NUL that RegGetValueW may supply.
    RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    return size;
}

// RegSetKeyValueW creates the key if it is missing. ASSERT_EQ inside this void helper only returns
// from the helper on failure; the calling test carries on.
void write_raw(const wchar_t* name, DWORD type, const void* data, DWORD size,
               const wchar_t* key = run_key) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, type, data, size), ERROR_SUCCESS);
}

void write_raw_string(const wchar_t* name, const std::wstring& s, DWORD type = REG_SZ) {
    // The size includes the terminating NUL, so a 3-character string is written as (3 + 1) × 2 = 8
    // bytes.
    write_raw(name, type, s.c_str(), static_cast<DWORD>((s.size() + 1) * sizeof(wchar_t)));
}

// The stored form the tests expect: the path in double quotes, with nothing else added.
std::wstring quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// Swaps only ASCII letters, so every path, even one of T's alone, gets a twin that differs only in
// case.
std::wstring swap_ascii_case(std::wstring s) {
    for (wchar_t& c : s) {
        if (c >= L'a' && c <= L'z')
            c = c - L'a' + L'A';
        else if (c >= L'A' && c <= L'Z')
            c = c - L'A' + L'a';
    }
    return s;
}

// The known-good path that refused writes must leave in place.
const std::wstring program_files_exe = L"C:\\Program Files\\Trelvo Crosshair\\TrelvoCrosshair.exe";

/// A path of exactly `length` characters.
std::wstring path_of_length(std::size_t length) {
    const std::wstring tail = L"\\TrelvoCrosshair.exe";
    // Base plus tail is 8 + 20 = 28 characters. A shorter length skips the loop and gets those 28.
    std::wstring path = L"C:\\Games";
    // For 258: 230 are left, so a backslash and 200 T's are added; then 29 are left, so a
    // backslash and 28 T's are added, and 238 + 20 = 258.
    while (path.size() + tail.size() < length) {
        const std::size_t left = length - tail.size() - path.size();
        // A single character left has no room for a separator and a name, so one T lengthens the
        // last component instead.
        if (left == 1) {
            path += L'T';
            break;
        }
        // Keeps each component at most 200 characters, below the 255 a Windows file name can have.
        path += L"\\" + std::wstring(left - 1 < 200 ? left - 1 : 200, L'T');
    }
    return path + tail;
}

/// Each test starts without the program's value, and without Task Manager's mark, and leaves
/// both keys as it found them.
class RunAtLogin : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = read_raw(value_name);
        saved_mark_ = read_raw(value_name, approved_key);
        // Both deletions ignore their result; an already absent value is the state wanted.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key, value_name);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, approved_key, value_name);
        // Confirms the deletion held, since every test relies on starting with no Run value.
        ASSERT_EQ(read_raw(value_name).status, ERROR_FILE_NOT_FOUND);
    }
    void TearDown() override {
        // Each test's values are deleted first, so a saved value is written back into an empty
        // slot and an unsaved one stays absent.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key, neighbour_name);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key, value_name);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, approved_key, value_name);
        // The saved type and bytes are written back as read, so a non-string or oddly sized
        // original returns unchanged.
        if (saved_.status == ERROR_SUCCESS)
            write_raw(value_name, saved_.type, saved_.bytes.data(),
                      static_cast<DWORD>(saved_.bytes.size()));
        if (saved_mark_.status == ERROR_SUCCESS)
            write_raw(value_name, saved_mark_.type, saved_mark_.bytes.data(),
                      static_cast<DWORD>(saved_mark_.bytes.size()), approved_key);
    }

    /// Task Manager's entry for the program, as Windows writes it: a flag byte, three zeros and
    /// the time it was turned off.
    static void mark(BYTE flag) {
        // Twelve bytes with the given flag first. The tests pass 3, which the table below shows
        // turned_off_in_task_manager reports as off.
        const BYTE entry[12] = {flag, 0, 0, 0, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0x01};
        write_raw(value_name, REG_BINARY, entry, sizeof entry, approved_key);
    }

private:
    // Each saved status records whether there is anything to restore.
    RawValue saved_;
    RawValue saved_mark_;
};

struct PathCase {
    const char* what;
    std::wstring path;
    std::wstring other_case;  // the same path with letters in another case
};

std::vector<PathCase> path_cases() {
    // Quoted, 260 characters: the longest command Windows runs from the Run key.
    const std::wstring longest = path_of_length(258);
    return {
        {"spaces", program_files_exe, L"c:\\PROGRAM FILES\\trelvo crosshair\\trelvocrosshair.EXE"},
        {"no spaces", L"D:\\Games\\Trelvo\\crosshair.exe", L"d:\\gAMES\\tRELVO\\CROSSHAIR.EXE"},
        {"letters beyond ASCII", L"C:\\Users\\Zo\u00eb \u00c5ngstr\u00f6m\\TrelvoCrosshair.exe",
         L"C:\\USERS\\ZO\u00cb \u00e5NGSTR\u00d6M\\trelvocrosshair.exe"},
        {"network share", L"\\\\fileserver\\tools\\Trelvo\\TrelvoCrosshair.exe",
         L"\\\\FILESERVER\\Tools\\trelvo\\TRELVOCROSSHAIR.exe"},
        {"as long as Windows runs", longest, swap_ascii_case(longest)},
    };
}

TEST_F(RunAtLogin, StoresTheQuotedPathAndRecognisesItInAnyCase) {
    for (const PathCase& c : path_cases()) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.path.size(), 0u);
        // Each case overwrites the value left by the one before, without removing it first.
        ASSERT_TRUE(set_run_at_login(c.path));

        const RawValue raw = read_raw(value_name);
        ASSERT_EQ(raw.status, ERROR_SUCCESS);
        EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(raw.text(), quoted(c.path));
        // Checked with RegQueryValueExW because RegGetValueW may add a missing NUL. For
        // D:\Games\Trelvo\crosshair.exe, 29 characters become 31 quoted and 32 with the NUL, so 64
        // bytes.
        EXPECT_EQ(stored_size(value_name), (quoted(c.path).size() + 1) * sizeof(wchar_t))
            << "the size in bytes, with the terminating NUL";

        EXPECT_EQ(run_at_login_command(), quoted(c.path));
        EXPECT_TRUE(runs_at_login(c.path));
        // The match ignores case, including the non-ASCII letters of the third case.
        EXPECT_TRUE(runs_at_login(c.other_case));
        // A path one character short, one with a suffix, an unrelated path and the quoted form
        // must all fail. Matching is exact apart from case, and runs_at_login takes the bare path,
        // not the command.
        for (const std::wstring& other : {c.path.substr(0, c.path.size() - 1), c.path + L".bak",
                                          std::wstring(L"C:\\x.exe"), quoted(c.path)}) {
            EXPECT_FALSE(runs_at_login(other)) << "another executable";
        }
    }
}

TEST_F(RunAtLogin, ReplacesWhatWasThere) {
    ASSERT_TRUE(set_run_at_login(L"C:\\Old\\TrelvoCrosshair.exe"));
    ASSERT_TRUE(set_run_at_login(program_files_exe));
    EXPECT_EQ(read_raw(value_name).text(), quoted(program_files_exe));
    EXPECT_FALSE(runs_at_login(L"C:\\Old\\TrelvoCrosshair.exe"));

    // A value of the wrong type must be replaced by a string, not left alone or refused.
    const DWORD number = 1;
    write_raw(value_name, REG_DWORD, &number, sizeof number);
    ASSERT_TRUE(set_run_at_login(program_files_exe));
    const RawValue raw = read_raw(value_name);
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw.text(), quoted(program_files_exe));
}

TEST_F(RunAtLogin, RefusesAPathNoWindowsFileCanHave) {
    // The NUL case gives its length, 19, explicitly, so the wstring keeps the characters after the
    // embedded NUL.
    const struct {
        const char* what;
        std::wstring path;
    } cases[] = {
        {"a quote inside", L"C:\\Trelvo\"Crosshair\\TrelvoCrosshair.exe"},
        {"already quoted", quoted(program_files_exe)},
        {"a quote at the end", L"C:\\Trelvo\\TrelvoCrosshair.exe\""},
        {"empty", L""},
        {"a NUL inside", std::wstring(L"C:\\Trelvo\0\\evil.exe", 19)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(set_run_at_login(c.path));
        // Refusal is checked twice: first with no value, then with a good one in place. Both times
        // nothing may change.
        EXPECT_EQ(read_raw(value_name).status, ERROR_FILE_NOT_FOUND) << "nothing written";

        ASSERT_TRUE(set_run_at_login(program_files_exe));
        EXPECT_FALSE(set_run_at_login(c.path));
        EXPECT_EQ(read_raw(value_name).text(), quoted(program_files_exe)) << "the old one kept";
        EXPECT_FALSE(runs_at_login(c.path));
        // Removed so that the next case again starts with no value.
        ASSERT_TRUE(remove_run_at_login());
    }
}

TEST_F(RunAtLogin, ACommandLongerThanWindowsRunsIsRefusedAndNothingWritten) {
    // 259 is one past the longest accepted path, since 258 plus two quotes makes 260.
    for (std::size_t length : {259u, 300u, 4000u}) {
        SCOPED_TRACE(length);
        const std::wstring path = path_of_length(length);
        ASSERT_EQ(path.size(), length);
        // The quoted command can still be built; the refusal comes from its length alone.
        ASSERT_EQ(run_command_for(path), quoted(path));
        EXPECT_FALSE(set_run_at_login(path));
        EXPECT_EQ(read_raw(value_name).status, ERROR_FILE_NOT_FOUND) << "nothing written";

        ASSERT_TRUE(set_run_at_login(program_files_exe));
        EXPECT_FALSE(set_run_at_login(path));
        EXPECT_EQ(read_raw(value_name).text(), quoted(program_files_exe)) << "the old one kept";
        ASSERT_TRUE(remove_run_at_login());

        // Another tool may have written one that long: it is still read whole.
        write_raw_string(value_name, quoted(path));
        // The value was written directly, past set_run_at_login's limit, so this shows the reader
        // has no such limit.
        EXPECT_EQ(run_at_login_command(), quoted(path));
        ASSERT_TRUE(remove_run_at_login());
    }
}

TEST_F(RunAtLogin, TaskManagersMarkIsReadAndClearedByTurningItOnHere) {
    EXPECT_FALSE(turned_off_in_task_manager()) << "no mark";
    const struct {
        const char* what;
        std::vector<BYTE> data;
        DWORD type;
        bool off;
    } cases[] = {
        {"on, as Windows writes it", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, REG_BINARY, false},
        {"on, the other form", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, REG_BINARY, false},
        {"off", {3, 0, 0, 0, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0x01}, REG_BINARY, true},
        {"off, the other form", {7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, REG_BINARY, true},
        {"off, one byte", {1}, REG_BINARY, true},
        {"off, longer than Windows writes", std::vector<BYTE>(40, 3), REG_BINARY, true},
        {"empty", {}, REG_BINARY, false},
        {"not binary", {3, 0, 0, 0}, REG_DWORD, false},
    };
    // Only the first byte differs between the REG_BINARY cases that are on and those that are off.
    // An empty value or a REG_DWORD counts as not turned off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the previous entry in place, type included.
        write_raw(value_name, c.type, c.data.data(), static_cast<DWORD>(c.data.size()),
                  approved_key);
        EXPECT_EQ(turned_off_in_task_manager(), c.off);
    }

    // The entry is there and names this program, but Task Manager turned it off.
    ASSERT_TRUE(set_run_at_login(program_files_exe));
    // The Run value still names the program while the mark says off, so the two checks below
    // disagree.
    mark(3);
    EXPECT_TRUE(runs_at_login(program_files_exe));
    EXPECT_TRUE(turned_off_in_task_manager());
    // Writing the Run value again alone would not turn it back on; the mark goes with it.
    ASSERT_TRUE(set_run_at_login(program_files_exe));
    EXPECT_FALSE(turned_off_in_task_manager());
    // The mark is deleted outright rather than rewritten as on.
    EXPECT_EQ(read_raw(value_name, approved_key).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(read_raw(value_name).text(), quoted(program_files_exe));

    // A refused path leaves the mark as it was.
    mark(3);
    // 300 characters is over the limit, so the call fails before it touches the mark.
    EXPECT_FALSE(set_run_at_login(path_of_length(300)));
    EXPECT_TRUE(turned_off_in_task_manager());
}

TEST_F(RunAtLogin, OnlyTheExactCommandCountsAsThisExecutable) {
    // Windows expands an expandable string before running it, and so does the reader.
    ASSERT_TRUE(SetEnvironmentVariableW(L"TRELVO_AUTOSTART_TEST_DIR",
                                        L"C:\\Program Files\\Trelvo Crosshair"));
    // The quotes are inside the variable reference's string, so expanding it yields exactly the
    // quoted program_files_exe.
    const std::wstring via_variable = L"\"%TRELVO_AUTOSTART_TEST_DIR%\\TrelvoCrosshair.exe\"";
    const struct {
        const char* what;
        std::wstring stored;
        DWORD type;
        std::wstring command;  // as read back
        bool runs;
    } cases[] = {
        {"as the program writes it", quoted(program_files_exe), REG_SZ, quoted(program_files_exe),
         true},
        {"in another case", quoted(swap_ascii_case(program_files_exe)), REG_SZ,
         quoted(swap_ascii_case(program_files_exe)), true},
        {"without quotes", program_files_exe, REG_SZ, program_files_exe, false},
        {"with an argument", quoted(program_files_exe) + L" --minimized", REG_SZ,
         quoted(program_files_exe) + L" --minimized", false},
        {"with a leading space", L" " + quoted(program_files_exe), REG_SZ,
         L" " + quoted(program_files_exe), false},
        {"missing the closing quote", L"\"" + program_files_exe, REG_SZ, L"\"" + program_files_exe,
         false},
        {"empty", L"", REG_SZ, L"", false},
        {"expandable, naming it through a variable", via_variable, REG_EXPAND_SZ,
         quoted(program_files_exe), true},
        {"a variable kept unexpanded in a plain string", via_variable, REG_SZ, via_variable, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case goes through write_raw_string, so each stored value ends with a NUL.
        write_raw_string(value_name, c.stored, c.type);
        EXPECT_EQ(run_at_login_command(), c.command);
        // Only the exact quoted path, case aside, or an expandable string that expands to it
        // counts. Arguments, a leading space, a missing quote, and an unexpanded variable in a
        // REG_SZ value do not.
        EXPECT_EQ(runs_at_login(program_files_exe), c.runs);
    }
    // A null value deletes the variable, so later tests find none left over.
    SetEnvironmentVariableW(L"TRELVO_AUTOSTART_TEST_DIR", nullptr);
}

TEST_F(RunAtLogin, ReadsNothingWhenThereIsNoStringValue) {
    EXPECT_EQ(run_at_login_command(), std::nullopt);
    EXPECT_FALSE(runs_at_login(program_files_exe));

    const DWORD number = 1;
    // A REG_DWORD reads as no command at all, not as an empty one.
    write_raw(value_name, REG_DWORD, &number, sizeof number);
    EXPECT_EQ(run_at_login_command(), std::nullopt);
    EXPECT_FALSE(runs_at_login(program_files_exe));
}

TEST_F(RunAtLogin, RemovingDeletesOnlyTheProgramsValueAndCanBeRepeated) {
    ASSERT_TRUE(set_run_at_login(program_files_exe));
    write_raw_string(neighbour_name, L"\"C:\\Other\\other.exe\"");

    EXPECT_TRUE(remove_run_at_login());
    EXPECT_EQ(read_raw(value_name).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(run_at_login_command(), std::nullopt);
    EXPECT_FALSE(runs_at_login(program_files_exe));
    // The neighbour's text must be exactly what was written.
    EXPECT_EQ(read_raw(neighbour_name).text(), L"\"C:\\Other\\other.exe\"");

    // Removing a value that is already absent still reports success.
    EXPECT_TRUE(remove_run_at_login()) << "already absent";
    EXPECT_EQ(read_raw(value_name).status, ERROR_FILE_NOT_FOUND);
}

bool ends_with_ignoring_case(const std::wstring& s, const std::wstring& tail) {
    // The size check keeps the pointer arithmetic inside s; TRUE makes CompareStringOrdinal ignore
    // case.
    return s.size() >= tail.size() &&
           CompareStringOrdinal(s.c_str() + s.size() - tail.size(), static_cast<int>(tail.size()),
                                tail.c_str(), static_cast<int>(tail.size()), TRUE) == CSTR_EQUAL;
}

TEST(ExecutablePath, NamesThisExecutableWhateverTheFirstBufferSize) {
    // 32768 characters hold any extended-length path, so this gives the reference the smaller
    // starting sizes must reproduce.
    const std::optional<std::wstring> full = executable_path(32768);
    ASSERT_TRUE(full);
    EXPECT_TRUE(ends_with_ignoring_case(*full, L"\\win32_core_test.exe")) << *full;
    EXPECT_NE(GetFileAttributesW(full->c_str()), INVALID_FILE_ATTRIBUTES);
    // The path's module handle must equal the process's own, so it names this executable and not
    // just a file of that name.
    EXPECT_EQ(GetModuleHandleW(full->c_str()), GetModuleHandleW(nullptr)) << "this module";

    // Buffers smaller than the path make it grow, once or many times; one exactly as long as
    // the path has no room for the NUL and must grow too.
    for (std::size_t first : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7},
                              full->size(), full->size() + 1, std::size_t{260}}) {
        // full->size() + 1 is the first starting size that holds the path and its NUL without
        // growing.
        EXPECT_EQ(executable_path(first), full) << "first buffer of " << first;
    }
}

}  // namespace
}  // namespace trelvo::win32::test
