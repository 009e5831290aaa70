// The configuration file's text through the session, then the profile actions on whatever it
// held. Beyond not crashing: nothing is unsaved before the player acts, a rename undone by hand
// is no change, a copy holds the live state it was made from, each delete makes another
// profile current or changes nothing, and the live state can always be written back.
#include <QFile>
#include <QTemporaryDir>

#include "fuzz_support.h"
#include "profiles/config_file.h"
#include "profiles/profile_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace trelvo;
    using fuzz::require;
    static const QTemporaryDir dir;
    const QString path = dir.filePath(config_file_name);
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    ProfileSession s;
    s.load(path);
    require(!s.has_unsaved_changes());

    const QString first = s.current_name();
    const Result<QString> renamed = s.rename_current(first + QStringLiteral(" renamed"));
    require(renamed.ok() && s.current_name() == renamed.value() && s.has_unsaved_changes());
    require(s.rename_current(first).ok() && s.current_name() == first);
    require(!s.has_unsaved_changes());

    const LiveState before = s.live();
    const bool listed = s.profiles().contains(first);
    const size_t count = s.profiles().size();
    if (s.duplicate_current(first).ok()) {
        require(s.current_name() != first && s.profiles().contains(first));
        require(s.profiles().size() == count + (listed ? 1 : 2));
        require(fuzz::same_live_state(s.live(), before));
        require(s.has_unsaved_changes());
    } else {
        require(s.current_name() == first && s.profiles().size() == count);
    }

    while (s.can_delete_current()) {
        const QString gone = s.current_name();
        const bool gone_listed = s.profiles().contains(gone);
        const size_t n = s.profiles().size();
        const Result<QString> next = s.delete_current();
        if (!next) {
            require(s.current_name() == gone && s.profiles().size() == n);
            break;
        }
        require(!s.profiles().contains(gone) && s.current_name() == next.value());
        require(s.profiles().contains(next.value()));
        require(s.profiles().size() == n - (gone_listed ? 1 : 0));
    }
    require(!s.store_live().has_value());
    return 0;
}
