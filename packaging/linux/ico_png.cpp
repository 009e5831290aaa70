// Writes the PNG pictures that an .ico file holds, one file per size asked for, so that the
// icon theme gets the very pixels of the window icon.
//
//   ico_png ICO OUT_DIR SIZE...    writes OUT_DIR/<SIZE>x<SIZE>.png for each SIZE
//
// Fails when the .ico is malformed or holds no PNG picture of a size asked for.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t little(const Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

std::uint32_t big(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

int fail(const std::string& why) {
    std::fprintf(stderr, "ico_png: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return fail("usage: ico_png ICO OUT_DIR SIZE...");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return fail(std::string("cannot read ") + argv[1]);
    const Bytes ico((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    if (ico.size() < 6 || little(ico, 0, 2) != 0 || little(ico, 2, 2) != 1)
        return fail(std::string(argv[1]) + " is not an icon file");
    const std::size_t count = little(ico, 4, 2);
    if (ico.size() < 6 + 16 * count) return fail("the icon directory is cut short");

    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::map<std::uint32_t, Bytes> pngs;  // by side, square pictures only
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const std::size_t size = little(ico, entry + 8, 4);
        const std::size_t offset = little(ico, entry + 12, 4);
        if (offset > ico.size() || size > ico.size() - offset)
            return fail("an entry lies outside the file");
        // A PNG's signature, then IHDR with its width and height.
        if (size < 24 || !std::equal(signature, signature + 8, ico.begin() + offset)) continue;
        const std::uint32_t width = big(ico, offset + 16), height = big(ico, offset + 20);
        if (width == height) pngs[width] = Bytes(ico.begin() + offset, ico.begin() + offset + size);
    }

    const std::string out_dir = argv[2];
    for (int a = 3; a < argc; ++a) {
        const std::string side = argv[a];
        const auto found = pngs.find(std::uint32_t(std::stoul(side)));
        if (found == pngs.end())
            return fail(std::string(argv[1]) + " holds no PNG of " + side + " pixels");
        const std::string path = out_dir + "/" + side + "x" + side + ".png";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(found->second.data()),
                  std::streamsize(found->second.size()));
        if (!out.flush()) return fail("cannot write " + path);
    }
    return 0;
}
