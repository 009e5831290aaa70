// The program's files on Windows' wide calls: a folder whose name is not ASCII, a backup kept
// beside the file, a rename that another program's hold on the file delays, and links.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_files.h"

namespace trelvo::win32::test {
namespace {

// A scratch folder of its own under the temporary folder, with a name that is no ASCII.
class Folder {
public:
    explicit Folder(const std::wstring& name) {
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        path_ = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~Folder() {
        for (const std::wstring& name : entries()) DeleteFileW((path_ + L"\\" + name).c_str());
        RemoveDirectoryW(path_.c_str());
    }
    const std::wstring& path() const { return path_; }
    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

    std::vector<std::wstring> entries() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

private:
    std::wstring path_;
};

std::string read_all(const std::wstring& path) {
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(h);
    bytes.resize(got);
    return bytes;
}

const std::wstring non_ascii = L"Spiele \u00dcber \u30b2\u30fc\u30e0 \U0001F3AF";

TEST(Files, ASaveIntoAFolderNamedBeyondAsciiKeepsTheBackupBesideIt) {
    Folder folder(non_ascii);
    const std::wstring config = folder.file(L"trelvo_config.json");
    const std::wstring backup = folder.file(L"trelvo_config.json.bak");
    ASSERT_EQ(replace_file(config, "{\"old\": true}"), std::nullopt);
    EXPECT_EQ(read_all(config), "{\"old\": true}");

    // What a save does with a file it could not read: keep it, then replace it.
    ASSERT_EQ(copy_new_file(config, backup), std::nullopt);
    ASSERT_EQ(replace_file(config, "{\"new\": 1}"), std::nullopt);
    EXPECT_EQ(read_all(config), "{\"new\": 1}");
    EXPECT_EQ(read_all(backup), "{\"old\": true}");
    EXPECT_EQ(folder.entries(),
              (std::vector<std::wstring>{L"trelvo_config.json", L"trelvo_config.json.bak"}));
    // A backup is never made over another one.
    EXPECT_NE(copy_new_file(config, backup), std::nullopt);
    EXPECT_NE(move_entry(config, backup), std::nullopt);
    EXPECT_EQ(read_all(backup), "{\"old\": true}");

    // Moved aside, not copied: the name is free afterwards.
    const std::wstring moved = folder.file(L"trelvo_config.json.bak2");
    ASSERT_EQ(move_entry(config, moved), std::nullopt);
    EXPECT_EQ(entry_at(config), Entry::none);
    EXPECT_EQ(read_all(moved), "{\"new\": 1}");
    EXPECT_TRUE(folder_takes_files(folder.path()));
    EXPECT_FALSE(folder_takes_files(folder.file(L"missing")));
}

// Another program holds the file without sharing it (as a scanner or a sync client does for a
// moment): the rename waits for it within its second, and fails, old file whole, without one.
TEST(Files, ARenameThatAHoldRefusesIsTriedAgain) {
    Folder folder(non_ascii);
    const std::wstring config = folder.file(L"trelvo_config.json");
    ASSERT_EQ(replace_file(config, "old"), std::nullopt);
    const auto hold = [&] {
        return CreateFileW(config.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    };

    HANDLE held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::optional<std::wstring> refused = replace_file(config, "new", 0);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(folder.entries(), std::vector<std::wstring>{L"trelvo_config.json"});

    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(held);
    });
    const auto start = std::chrono::steady_clock::now();
    const std::optional<std::wstring> error = replace_file(config, "new");
    release.join();
    EXPECT_EQ(error, std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(read_all(config), "new");
    EXPECT_EQ(folder.entries(), std::vector<std::wstring>{L"trelvo_config.json"});
}

TEST(Files, OnlyAPassingHoldIsTriedAgain) {
    struct Case {
        DWORD error;
        bool passing;
    };
    for (const Case c : {Case{ERROR_SHARING_VIOLATION, true}, Case{ERROR_ACCESS_DENIED, true},
                         Case{ERROR_LOCK_VIOLATION, true}, Case{ERROR_USER_MAPPED_FILE, true},
                         Case{ERROR_FILE_NOT_FOUND, false}, Case{ERROR_PATH_NOT_FOUND, false},
                         Case{ERROR_DISK_FULL, false}, Case{ERROR_ALREADY_EXISTS, false}}) {
        EXPECT_EQ(passing_error(c.error), c.passing) << c.error;
    }
}

TEST(Files, AFolderInTheFilesPlaceIsAFailureAndStaysEmpty) {
    Folder folder(non_ascii);
    const std::wstring taken = folder.file(L"trelvo_config.json");
    ASSERT_TRUE(CreateDirectoryW(taken.c_str(), nullptr));
    EXPECT_EQ(entry_at(taken), Entry::folder);
    EXPECT_NE(replace_file(taken, "{}"), std::nullopt);
    EXPECT_EQ(folder.entries(), std::vector<std::wstring>{L"trelvo_config.json"});
    RemoveDirectoryW(taken.c_str());
    EXPECT_EQ(entry_at(taken), Entry::none);
}

TEST(Files, TheLocalApplicationDataFolderIsKnown) {
    const std::optional<std::wstring> local = local_app_data();
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(entry_at(*local), Entry::folder);
    EXPECT_TRUE(folder_takes_files(*local));
}

}  // namespace
}  // namespace trelvo::win32::test
