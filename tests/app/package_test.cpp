// The Debian package as a user gets it: CPack makes it from this build, dpkg installs it into a
// scratch root with a package database of its own, /usr/bin/orvanta from there opens its window
// and plays on a private desktop, and dpkg removes it again, leaving no file behind.
#include "desktop/app_run.h"
#include "desktop/child_process.h"
#include "desktop/desktop_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Every file and link under `root`, relative to it; none when it does not exist.
std::vector<std::string> filesUnder(const fs::path& root) {
    std::vector<std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), root).string());
    return files;
}

class DebianPackage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvanta-package-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    // Runs a tool to its end with its output in the scratch folder's log; true on exit 0.
    bool tool(const std::vector<std::string>& argv, std::chrono::seconds limit = 120s) {
        ChildProcess::Options options;
        options.stdoutPath = (scratch / "tool.log").string();
        options.stderrPath = (scratch / "tool.err").string();
        return runCommand(argv, options, limit) == std::optional<int>(0);
    }
    std::string toolOutput() const {
        std::ifstream out(scratch / "tool.log"), err(scratch / "tool.err");
        return std::string(std::istreambuf_iterator<char>(out), {}) + std::string(std::istreambuf_iterator<char>(err), {});
    }

    fs::path scratch;
};

TEST_F(DebianPackage, InstallsIntoAScratchRootRunsAndRemovesCleanly) {
    if (geteuid() != 0) GTEST_SKIP() << "installing with dpkg --root needs root";

    ASSERT_TRUE(tool({"cpack", "--config", ORVANTA_BUILD_DIR "/CPackConfig.cmake", "-B", (scratch / "deb").string()}, 300s))
        << toolOutput();
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(scratch / "deb"))
        if (entry.path().extension() == ".deb") deb = entry.path();
    ASSERT_FALSE(deb.empty()) << "cpack made no .deb";

    // A root of its own: dpkg's database and log live inside it, the libraries come from the
    // machine (their packages are not in this database, hence --force-depends).
    const fs::path root = scratch / "root";
    for (const char* dir : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/log"}) fs::create_directories(root / dir);
    for (const char* file : {"var/lib/dpkg/status", "var/lib/dpkg/available"}) std::ofstream(root / file).flush();
    const std::string rootOption = "--root=" + root.string();
    ASSERT_TRUE(tool({"dpkg", rootOption, "--force-depends", "--install", deb.string()})) << toolOutput();

    for (const char* file : {"usr/bin/orvanta", "usr/share/applications/orvanta.desktop",
                             "usr/share/metainfo/org.orvanta.orvanta.metainfo.xml",
                             "usr/share/icons/hicolor/64x64/apps/orvanta.png", "usr/share/man/man1/orvanta.1.gz",
                             "usr/share/doc/orvanta/copyright"})
        EXPECT_TRUE(fs::exists(root / file)) << file;

    {
        DesktopSession desktop;
        ASSERT_TRUE(desktop.ok()) << desktop.failure();
        AppRun run(&desktop, (root / "usr/bin/orvanta").string());
        ASSERT_TRUE(run.process.started());
        const auto window = run.waitForMainWindow(30s);
        ASSERT_TRUE(window) << "no window; standard error:\n" << run.errorOutput();
        EXPECT_EQ(window->className, "orvanta");
        EXPECT_EQ(window->width, 400);
        EXPECT_EQ(window->height, 400);

        // Music loud enough to be the track and not silence. The first track opens softly: the
        // two seconds measured are its third and fourth, counted from the first sound heard.
        constexpr std::size_t second = StereoCapture::rate;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        StereoCapture sound = run.capture();
        while ((sound.firstAbove(64) == sound.frames() || sound.frames() < sound.firstAbove(64) + 4 * second) &&
               std::chrono::steady_clock::now() < deadline) {
            waitMilliseconds(100);
            sound = run.capture();
        }
        const std::size_t heard = sound.firstAbove(64);
        ASSERT_GE(sound.frames(), heard + 4 * second) << "four seconds of music were not heard\n" << run.errorOutput();
        EXPECT_GT(std::max(sound.rms(heard + 2 * second, 2 * second, 0), sound.rms(heard + 2 * second, 2 * second, 1)), 300.0);

        ASSERT_TRUE(run.key("Escape"));
        EXPECT_EQ(run.process.waitExit(10s), 0);
    }

    ASSERT_TRUE(tool({"dpkg", rootOption, "--purge", "orvanta"})) << toolOutput();
    EXPECT_EQ(filesUnder(root / "usr"), std::vector<std::string>{});
    EXPECT_FALSE(tool({"dpkg-query", "--admindir=" + (root / "var/lib/dpkg").string(), "--show", "orvanta"}))
        << "dpkg still knows the package";
}

}  // namespace
