// Pasted crosshair codes, CS:GO, CS2 and Valorant, through the readers and back. Beyond not
// crashing: a code that reads gives a crosshair within the controls' ranges, that draws; a CS
// code reads again from the code its fields write, to the same fields; the CS2 code written
// for any pasted crosshair reads again.
#include <QImage>
#include <string_view>

#include "codes/crosshair_code.h"
#include "fuzz_support.h"
#include "studio/crosshair_layer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace trelvo::codes;
    using trelvo::fuzz::require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const Read<CsCrosshair> fields = read_cs_code(text);
    if (fields) {
        const Read<CsCrosshair> again = read_cs_code(cs_code(fields.value()));
        require(again.ok() && again.value() == fields.value());
    }
    const Read<ValorantProfile> valorant = read_valorant_code(text);
    require(!(fields.ok() && valorant.ok()));  // no text is both

    for (int height : {1, 768, 1440, 65535}) {
        const Read<PastedCrosshair> pasted = read_crosshair_code(text, height);
        if (!pasted) {
            require(!pasted.error().empty());
            continue;
        }
        const Crosshair& c = pasted.value().crosshair;
        require(within_limits(c) == c);
        const CopiedCode copied = cs2_code_of(c, height);
        require(read_crosshair_code(copied.code, height).ok());
        if (height == 768) {
            const QImage img = trelvo::draw_crosshair(c, 200);
            require(img.width() == 200 && img.height() == 200);
        }
    }
    return 0;
}
