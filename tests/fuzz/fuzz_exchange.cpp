// Exchange file bytes as an import reads them. Beyond not crashing: an accepted file holds a
// record that applies and can be written back, exporting that record reads back as the same
// name and record, and the file name proposed for the name stays in the dialog's folder.
#include <cstdlib>

#include "profiles/exchange_file.h"

namespace {

bool is_bare_file_name(const QString& name) {
    return name.endsWith(QStringLiteral(".trv")) && !name.contains(u'/') && !name.contains(u'\\') &&
           name.toUtf8().size() <= 200;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace trelvo;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Result<ExchangeFile> file = parse_exchange_file(bytes);
    if (!file) {
        if (file.error().isEmpty()) std::abort();  // every refusal says why
        return 0;
    }
    const Result<LiveState> live = live_state_from_record(file.value().data);
    if (!live) std::abort();
    const Result<Profile> record = record_from_live_state(live.value());
    if (!record) std::abort();
    const std::string exported = exchange_text(file.value().profile_name, record.value());
    const Result<ExchangeFile> again = parse_exchange_file(QByteArray::fromStdString(exported));
    if (!again || again.value().profile_name != file.value().profile_name ||
        again.value().data != record.value())
        std::abort();
    if (!is_bare_file_name(proposed_file_name(file.value().profile_name))) std::abort();
    return 0;
}
