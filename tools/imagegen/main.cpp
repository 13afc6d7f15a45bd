// orvanta_imagegen <assets dir> [<contact sheet png>]
//
// Draws all of Orvanta's images into <assets dir>: images/*.png, the same at twice the size in
// images/2x/*.png, icon/orvanta.ico and icon/hicolor/<N>x<N>/apps/orvanta.png; with a second
// argument also the review contact sheet.
// The same build always writes the same bytes.
#include "artwork.h"
#include "contact_sheet.h"
#include "ico_file.h"
#include "png_file.h"
#include "typeface.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

void writePng(const std::filesystem::path& path, const RgbaPixels& pixels) {
    writeFile(path, encodePng(pixels));
    std::printf("%s\n", path.c_str());
}

// The window's images of one scale, one file each, under `folder`.
void writeImages(const std::filesystem::path& folder, const Artwork& art) {
    for (const auto& [glyph, pixels] : art.buttons) writePng(folder / buttonFileName(glyph), pixels);
    writePng(folder / "picture-left.png", art.leftHalf);
    writePng(folder / "picture-right.png", art.rightHalf);
    writePng(folder / "logo.png", art.logo);
    for (std::size_t i = 0; i < art.titles.size(); ++i)
        writePng(folder / ("title-" + std::to_string(i + 1) + ".png"), art.titles[i]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: orvanta_imagegen <assets dir> [<contact sheet png>]\n");
        return 2;
    }
    try {
        const std::filesystem::path assets = argv[1];
        const Typeface text(ORVANTA_FONT_SEMIBOLD);
        const Artwork art = drawArtwork(text, 1);
        writeImages(assets / "images", art);
        writeImages(assets / "images" / "2x", drawArtwork(text, 2));

        std::vector<IcoEntry> windowIcon;
        for (std::size_t i = 0; i < iconSizes.size(); ++i) {
            const std::string side = std::to_string(iconSizes[i]);
            writePng(assets / "icon" / "hicolor" / (side + "x" + side) / "apps" / "orvanta.png", art.icons[i]);
            windowIcon.push_back({iconSizes[i], encodePng(art.icons[i])});
        }
        writeFile(assets / "icon" / "orvanta.ico", buildIco(windowIcon));
        std::printf("%s\n", (assets / "icon" / "orvanta.ico").c_str());

        if (argc == 3) {
            const Typeface labels(ORVANTA_FONT_REGULAR);
            writePng(argv[2], drawContactSheet(art, labels));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvanta_imagegen: %s\n", error.what());
        return 1;
    }
    return 0;
}
