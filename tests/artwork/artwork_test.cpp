// The committed images are what the product embeds and what desktops install: each must be an
// 8-bit RGBA PNG of its fixed size (the window's images also at twice that size), the picture
// halves and the logo must stay inside their bounds at both sizes, the icon file must hold the
// six icon sizes, and the generator must reproduce every committed file exactly.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The root is compiled in through a macro, so the image checks read the files of the source tree
// itself and need no argument or working directory.
const fs::path assets = fs::path(ORVANTA_SOURCE_DIR) / "assets";

// A file that cannot be opened gives an empty vector, not an error. The tests that index into the
// result therefore check its size first.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Big-endian, the byte order of PNG: 00 00 01 90 gives 400. Each byte is widened before its shift
// so that a high bit never lands in a signed int. There is no bounds check; the caller must know
// that at + 3 lies inside.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Little-endian, the byte order of icon files: 20 00 gives 32. The result is already 32 bits wide,
// which lets le32 shift the upper half by 16.
std::uint32_t le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (std::uint32_t{b[at + 1]} << 8); }

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

// The header fields of a PNG file, read from its leading IHDR chunk.
struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // No byte of a file can give -1, so a header that was never filled in cannot pass for a valid
    // one; 0 would not do, being the value for no interlacing.
    int bitDepth = -1;
    int colourType = -1;
    int interlace = -1;
};

::testing::AssertionResult readHeader(const std::vector<std::uint8_t>& bytes, PngHeader& header) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the signature (8) and a whole IHDR chunk: length (4), type (4), data (13) and
    // checksum (4). Testing the size first keeps the comparison here and all the fixed offsets
    // below inside the file.
    if (bytes.size() < 33 || !std::equal(signature, signature + 8, bytes.begin()))
        return ::testing::AssertionFailure() << "not a PNG file (" << bytes.size() << " bytes)";
    if (be32(bytes, 8) != 13 || std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR")
        return ::testing::AssertionFailure() << "the first chunk is not a 13-byte IHDR";
    // The chunk's data starts at byte 16. Bytes 26 and 27, the compression and filter methods, are
    // passed over, and the checksum is not verified.
    header = {be32(bytes, 16), be32(bytes, 20), bytes[24], bytes[25], bytes[28]};
    return ::testing::AssertionSuccess();
}

// Decoded RGBA pixels, rows top first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // Points at the pixel's four bytes, alpha being [3]. In an image 400 wide, (201, 77) is at (77
    // * 400 + 201) * 4 = 124004. Coordinates are not checked, so callers assert the size before
    // they loop.
    const std::uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// A failure is recorded without ending the test, and the result is then 0 by 0 with no bytes.
// Callers must assert the width before calling at().
Pixels decode(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Pixels out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return out;
    }
    // The format has to be set before the buffer is sized, because PNG_IMAGE_SIZE depends on it.
    // libpng converts whatever the file holds to this format, so decoding proves nothing about the
    // stored one; ImageFormat reads the raw header for that.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, as at() assumes. No background colour
    // is needed since alpha is kept.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        out = {};
    }
    return out;
}

struct ImageCase {
    std::string path;  // below assets/
    std::uint32_t width;
    std::uint32_t height;
};

// The window's images at 1× and, under images/2x/, at 2×; then the icon theme's.
std::vector<ImageCase> imageCases() {
    // Sizes are those at 1×. The list is walked twice below, so a new window image needs one entry
    // here and gets its 2× case by doubling: 400 by 50 becomes 800 by 100. The file count in the
    // generator's test must change with it.
    const ImageCase window[] = {
        {"button-close.png", 30, 30},    {"button-minimise.png", 30, 30}, {"button-play.png", 30, 30},
        {"button-pause.png", 30, 30},    {"button-previous.png", 30, 30}, {"button-next.png", 30, 30},
        {"picture-left.png", 400, 400},  {"picture-right.png", 400, 400}, {"logo.png", 400, 400},
        {"title-1.png", 400, 50},        {"title-2.png", 400, 50},        {"title-3.png", 400, 50},
        {"title-4.png", 400, 50},        {"title-5.png", 400, 50},        {"title-6.png", 400, 50},
        {"title-7.png", 400, 50},        {"title-8.png", 400, 50},
    };
    std::vector<ImageCase> cases;
    for (const ImageCase& c : window) cases.push_back({"images/" + c.path, c.width, c.height});
    for (const ImageCase& c : window) cases.push_back({"images/2x/" + c.path, 2 * c.width, 2 * c.height});
    for (std::uint32_t side : {16u, 24u, 32u, 64u, 128u, 256u}) {
        const std::string n = std::to_string(side);
        cases.push_back({"icon/hicolor/" + n + "x" + n + "/apps/orvanta.png", side, side});
    }
    return cases;
}

// Test listings name the file, not the case's bytes.
void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.path; }

class ImageFormat : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageFormat, IsRgba8NotInterlacedAtItsSize) {
    const ImageCase& c = GetParam();
    PngHeader header;
    // Fatal, since the fields mean nothing without a header. A missing file ends here too,
    // reported as 0 bytes.
    ASSERT_TRUE(readHeader(readBytes(assets / c.path), header)) << c.path;
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.bitDepth, 8);
    EXPECT_EQ(header.colourType, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(header.interlace, PNG_INTERLACE_NONE);
}

INSTANTIATE_TEST_SUITE_P(Artwork, ImageFormat, ::testing::ValuesIn(imageCases()), [](const auto& param) {
    std::string name = param.param.path;
    // Test names may hold only letters, digits and underscores, and must be unique within the
    // suite: images/2x/logo.png becomes images_2x_logo_png. The cast is needed because isalnum is
    // undefined for negative values.
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
});

struct BoundsCase {
    const char* name;
    const char* path;
    int x0, y0, x1, y1;  // inclusive, in 1× pixels
    int scale = 1;
};

void PrintTo(const BoundsCase& c, std::ostream* out) { *out << c.path; }

class DrawnWithinBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(DrawnWithinBounds, TransparentOutsideAndVisibleInside) {
    const BoundsCase& c = GetParam();
    const Pixels pixels = decode(assets / c.path);
    ASSERT_EQ(pixels.width, 400 * c.scale);
    ASSERT_EQ(pixels.height, 400 * c.scale);
    int strayPixels = 0;
    int opaqueInside = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            // Division maps each scale by scale block to one 1× pixel, so both sizes share the
            // same bounds. At scale 2, columns 402 and 403 give 201, still inside the left half,
            // while 404 gives 202 and is outside.
            const int ux = x / c.scale;
            const int uy = y / c.scale;
            const bool inside = ux >= c.x0 && ux <= c.x1 && uy >= c.y0 && uy <= c.y1;
            const std::uint8_t alpha = pixels.at(x, y)[3];
            // Every stray pixel is counted, but only the first five are reported, so a badly
            // placed picture does not flood the log. The increment comes last in the condition so
            // that it runs for stray pixels alone.
            if (!inside && alpha != 0 && strayPixels++ < 5) ADD_FAILURE() << "alpha " << int{alpha} << " at " << x << "," << y;
            if (inside && alpha == 255) ++opaqueInside;
        }
    }
    EXPECT_EQ(strayPixels, 0);
    // An empty image would pass the stray check; this makes sure something is drawn. The threshold
    // is the same at both scales.
    EXPECT_GT(opaqueInside, 300);
}

INSTANTIATE_TEST_SUITE_P(Artwork, DrawnWithinBounds,
                         ::testing::Values(BoundsCase{"PictureLeft", "images/picture-left.png", 95, 77, 201, 326},
                                           BoundsCase{"PictureRight", "images/picture-right.png", 202, 73, 307, 327},
                                           BoundsCase{"Logo", "images/logo.png", 108, 170, 293, 249},
                                           BoundsCase{"PictureLeft2x", "images/2x/picture-left.png", 95, 77, 201, 326, 2},
                                           BoundsCase{"PictureRight2x", "images/2x/picture-right.png", 202, 73, 307, 327, 2},
                                           BoundsCase{"Logo2x", "images/2x/logo.png", 108, 170, 293, 249, 2}),
                         [](const auto& param) { return std::string(param.param.name); });

// The halves are one picture: along the centre line, the two columns that meet must agree.
TEST(Picture, HalvesMeetAtTheCentreLine) {
    const Pixels left = decode(assets / "images/picture-left.png");
    const Pixels right = decode(assets / "images/picture-right.png");
    ASSERT_EQ(left.width, 400);
    ASSERT_EQ(right.width, 400);
    int bothOpaque = 0;
    // These are the rows of the left half's bounds, which lie within the right half's 73 to 327.
    // Of the 250 rows, more than 200 must be opaque on both sides of the seam.
    for (int y = 77; y <= 326; ++y)
        if (left.at(201, y)[3] == 255 && right.at(202, y)[3] == 255) ++bothOpaque;
    EXPECT_GT(bothOpaque, 200);
}

// Buttons are white glyphs: any straight-alpha edge pixel is still white (a premultiplied file
// would show grey edges), and the glyph is centred. Glyphs made only of upright bars have their
// edges on whole pixels, so every pixel of them is either empty or fully opaque.
TEST(Buttons, WhiteCentredCrispGlyphs) {
    const struct {
        const char* name;
        bool onlyUprightBars;
    } buttons[] = {{"close", false}, {"minimise", true}, {"play", false}, {"pause", true}, {"previous", false}, {"next", false}};
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.name);
        const Pixels pixels = decode(assets / "images" / (std::string("button-") + button.name + ".png"));
        ASSERT_EQ(pixels.width, 30);
        double sumX = 0;
        double sumW = 0;
        int visible = 0;
        int opaque = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                const std::uint8_t* p = pixels.at(x, y);
                // The colour of a fully transparent pixel is never seen, so it is not held to
                // white.
                if (p[3] == 0) continue;
                EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << "colour at " << x << "," << y;
                ++visible;
                if (p[3] == 255) ++opaque;
                // Columns are weighted by alpha and taken at their centres, so a symmetric glyph
                // averages 15.0: equal alpha in columns 14 and 15 gives (14.5 + 15.5) / 2.
                sumX += (x + 0.5) * p[3];
                sumW += p[3];
            }
        }
        // Fatal, as it also keeps the division below from having a zero weight.
        ASSERT_GT(visible, 15);
        EXPECT_NEAR(sumX / sumW, 15.0, 2.0);
        if (button.onlyUprightBars) {
            EXPECT_EQ(opaque, visible);
        }
    }
}

// Each title strip carries its own name, centred across the strip.
TEST(Titles, CentredAndDistinct) {
    std::vector<std::vector<std::uint8_t>> seen;
    for (int track = 1; track <= 8; ++track) {
        SCOPED_TRACE(track);
        const Pixels pixels = decode(assets / "images" / ("title-" + std::to_string(track) + ".png"));
        ASSERT_EQ(pixels.width, 400);
        // The box starts inside out, so the first pixel found sets all four edges. If none is more
        // than half opaque, right stays below left and the assertion after the loop fails.
        int left = 400, right = -1, top = 50, bottom = -1;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 400; ++x)
                if (pixels.at(x, y)[3] > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left);
        // The + 1 turns inclusive columns into outer edges: text over columns 100 to 299 has its
        // centre at (100 + 299 + 1) / 2 = 200.
        EXPECT_NEAR((left + right + 1) / 2.0, 200.0, 1.5);
        EXPECT_GT(right - left, 60);
        EXPECT_GE(top, 8);
        EXPECT_LE(bottom, 42);
        // Comparing with all earlier strips covers each pair once.
        for (const auto& other : seen) EXPECT_NE(other, pixels.rgba);
        seen.push_back(pixels.rgba);
    }
}

// The window icon file: six 32-bit entries of 64, 32, 24, 16, 128 and 256 pixels (the larger
// ones for scaled desktops), each a PNG of its size identical to the icon theme's file of that
// size.
TEST(Icon, DirectoryHoldsTheSixWindowSizes) {
    // The order counts: entry i of the file must be the image of sizes[i].
    const std::uint32_t sizes[] = {64, 32, 24, 16, 128, 256};
    constexpr std::size_t count = std::size(sizes);
    const std::vector<std::uint8_t> ico = readBytes(assets / "icon/orvanta.ico");
    // A 6-byte header and six 16-byte entries make 102 bytes; past this check, every directory
    // read below is in range.
    ASSERT_GE(ico.size(), 6u + count * 16);
    EXPECT_EQ(le16(ico, 0), 0u);
    EXPECT_EQ(le16(ico, 2), 1u);
    ASSERT_EQ(le16(ico, 4), count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(sizes[i]);
        const std::size_t entry = 6 + 16 * i;
        // The field is one byte wide, and 256 & 0xFF is 0.
        EXPECT_EQ(ico[entry], sizes[i] & 0xFF) << "0 stands for 256";
        EXPECT_EQ(ico[entry + 1], sizes[i] & 0xFF);
        EXPECT_EQ(ico[entry + 2], 0);
        EXPECT_EQ(le16(ico, entry + 4), 1u);
        EXPECT_EQ(le16(ico, entry + 6), 32u);
        const std::uint32_t length = le32(ico, entry + 8);
        const std::uint32_t offset = le32(ico, entry + 12);
        // The sum is made in 64 bits, since two large 32-bit values could wrap round and seem to
        // fit. The copy below relies on this range.
        ASSERT_LE(std::uint64_t{offset} + length, ico.size());
        const std::vector<std::uint8_t> image(ico.begin() + offset, ico.begin() + offset + length);
        PngHeader header;
        ASSERT_TRUE(readHeader(image, header));
        EXPECT_EQ(header.width, sizes[i]);
        EXPECT_EQ(header.height, sizes[i]);
        EXPECT_EQ(header.colourType, PNG_COLOR_TYPE_RGB_ALPHA);
        const std::string side = std::to_string(sizes[i]);
        EXPECT_EQ(image, readBytes(assets / "icon/hicolor" / (side + "x" + side) / "apps/orvanta.png"));
    }
}

// Runs the generator with `arguments`; gives its exit code and everything it printed.
int runGenerator(const std::string& arguments, std::string& output) {
    // The command goes through the shell, so callers quote the paths in `arguments` themselves.
    // Standard error is joined to standard output to catch messages from both.
    const std::string command = std::string("'") + ORVANTA_IMAGEGEN + "' " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    // The exit code is only meaningful after a normal exit; a run ended by a signal gives -1,
    // which matches none of the codes the tests expect.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Owns a fresh folder for one test and removes it with its contents, also when a fatal assertion
// leaves the test early. If the folder could not be made, path is empty, which each user asserts
// against first.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the unique name over the six X's in place, so it needs a modifiable
        // string.
        std::string pattern = (fs::temp_directory_path() / "orvanta-artwork-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempDir() {
        // The overload taking an error code is used so that a failed removal does not throw from
        // the destructor.
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    fs::path path;
};

TEST(Generator, ReproducesEveryCommittedFileExactly) {
    TempDir out;
    ASSERT_FALSE(out.path.empty());
    std::string output;
    ASSERT_EQ(runGenerator("'" + (out.path / "assets").string() + "' '" + (out.path / "contact-sheet.png").string() + "'", output), 0)
        << output;

    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out.path / "assets")) {
        if (!entry.is_regular_file()) continue;
        // The path below the output folder is looked up below assets/, so the generator must lay
        // out its files just as they are committed.
        const fs::path relative = fs::relative(entry.path(), out.path / "assets");
        // The comparison is made inside EXPECT_TRUE so that a failure prints the message and not
        // two files' bytes.
        EXPECT_TRUE(readBytes(entry.path()) == readBytes(assets / relative))
            << relative << " differs from the committed file; after an intended change to the drawing, run "
            << "`cmake --build build --target orvanta_artwork` and commit the result";
        ++compared;
    }
    // The loop only visits what was generated, so a file the generator left out shows up here
    // alone: 17 window images, 17 at 2×, 6 theme icons and the icon file.
    EXPECT_EQ(compared, 17 + 17 + 6 + 1);
    EXPECT_TRUE(readBytes(out.path / "contact-sheet.png") == readBytes(fs::path(ORVANTA_SOURCE_DIR) / "docs/contact-sheet.png"))
        << "docs/contact-sheet.png differs from the generator's";
}

TEST(Generator, ReportsAnOutputItCannotWrite) {
    TempDir out;
    ASSERT_FALSE(out.path.empty());
    // A plain file stands where the output folder should go, so nothing can be created below it,
    // whatever the user's permissions.
    const fs::path blocker = out.path / "file";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // generator starts.
    std::ofstream(blocker) << "not a folder";
    std::string output;
    EXPECT_EQ(runGenerator("'" + blocker.string() + "'", output), 1);
    EXPECT_NE(output.find(blocker.string()), std::string::npos) << output;

    // runGenerator appends, so the first run's text has to go before the second is searched.
    output.clear();
    EXPECT_EQ(runGenerator("", output), 2);
    EXPECT_NE(output.find("usage"), std::string::npos) << output;
}

}  // namespace
