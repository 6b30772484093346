/*
 * Checks which folder is chosen for runtime files such as locks, and that the lock and the
 * single-instance check refuse when no folder will do. The fixture starts each test without
 * XDG_RUNTIME_DIR and with a private temporary folder as HOME. The tests then change variables,
 * modes or owners and ask again, so GetRuntimeFolder has to look afresh on each call.
 * IsAlreadyRunning is called only in child processes, because a process that finds no other
 * station holds the lock from then on.
 */
#include "RuntimeDir.h"
#include "AppUtil.h"
#include "NamedLock.h"

#include "../support/ForkedChild.h"
#include "../support/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr uid_t kOtherUser = 65534; // nobody

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // Unlike stat, lstat does not follow a link, so a link cannot pass off its target's mode as
    // its own.
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

void CreateFolders(const std::string& path) {
    std::filesystem::create_directories(path);
}

// Each test chooses XDG_RUNTIME_DIR and HOME; both are restored afterwards.
class RuntimeFolder : public ::testing::Test {
protected:
    void SetUp() override {
        Save("XDG_RUNTIME_DIR", m_savedXdg);
        Save("HOME", m_savedHome);
        chmod(m_home.Path().c_str(), 0700);
        setenv("HOME", m_home.Path().c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override {
        Restore("XDG_RUNTIME_DIR", m_savedXdg);
        Restore("HOME", m_savedHome);
    }
    std::string Fallback() const { return m_home / ".cache/torvane-runtime/"; }

    CTempFolder m_home;

private:
    static void Save(const char* name, std::optional<std::string>& value) {
        const char* text = std::getenv(name);
        // An unset variable is kept apart from one set to empty text, so Restore can unset it
        // again. The text is copied because later setenv calls may change what getenv pointed to.
        value = text ? std::optional<std::string>(text) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> m_savedXdg, m_savedHome;
};

TEST_F(RuntimeFolder, WithoutXdgAPrivateFolderInTheHomeFolderIsUsed) {
    EXPECT_EQ(GetRuntimeFolder(), Fallback());
    EXPECT_EQ(ModeOf(Fallback()), 0700u);
    EXPECT_EQ(ModeOf(m_home / ".cache"), 0700u);
    EXPECT_EQ(GetRuntimeFolder(), Fallback()); // the same folder every time
}

TEST_F(RuntimeFolder, XdgFolderIsUsedOnlyWhenOursAndExactly0700) {
    CTempFolder xdg;
    setenv("XDG_RUNTIME_DIR", xdg.Path().c_str(), 1);
    chmod(xdg.Path().c_str(), 0700);
    EXPECT_EQ(GetRuntimeFolder(), xdg.Path());

    // 0500 gives nothing to others and is still refused: the mode has to be 0700 exactly, not
    // merely no wider.
    for (mode_t mode : {0755, 0770, 0711, 0500}) {
        chmod(xdg.Path().c_str(), mode);
        EXPECT_EQ(GetRuntimeFolder(), Fallback()) << std::oct << mode;
    }
    // Back to an accepted mode, so that the refusals below come from the link, the relative path
    // or the owner alone.
    chmod(xdg.Path().c_str(), 0700);

    CTempFolder links;
    const std::string link = links / "runtime";
    ASSERT_EQ(symlink(xdg.Path().c_str(), link.c_str()), 0);
    setenv("XDG_RUNTIME_DIR", link.c_str(), 1);
    EXPECT_EQ(GetRuntimeFolder(), Fallback());

    setenv("XDG_RUNTIME_DIR", "relative/runtime", 1);
    EXPECT_EQ(GetRuntimeFolder(), Fallback());

    if (geteuid() == 0) {
        // The mode is still 0700, so only the owner can be the reason. Giving a folder away takes
        // root.
        chown(xdg.Path().c_str(), kOtherUser, kOtherUser);
        setenv("XDG_RUNTIME_DIR", xdg.Path().c_str(), 1);
        EXPECT_EQ(GetRuntimeFolder(), Fallback());
    }
}

// When no folder is safe the callers get a refusal, and the station does not start unchecked.
TEST_F(RuntimeFolder, NoSafeFolderIsARefusalNeverASilentlyWeakerLock) {
    struct Case {
        const char* name;
        // Starts from a home folder with mode 0700 and no .cache in it, and spoils one thing.
        std::function<void()> prepare;
        bool needsRoot;
    };
    const std::string cache = m_home / ".cache";
    const std::string runtime = m_home / ".cache/torvane-runtime";
    const Case cases[] = {
        {"home open to others", [&] { chmod(m_home.Path().c_str(), 0777); }, false},
        {"cache open to others",
         [&] {
             mkdir(cache.c_str(), 0700);
             // The umask trims the mode given to mkdir but not the one given to chmod, so the wide
             // mode needs this second call.
             chmod(cache.c_str(), 0777);
         },
         false},
        {"runtime folder readable by others",
         [&] {
             CreateFolders(runtime);
             chmod(runtime.c_str(), 0755);
         },
         false},
        {"runtime folder of another user",
         [&] {
             CreateFolders(runtime);
             chown(runtime.c_str(), kOtherUser, kOtherUser);
         },
         true},
        {"runtime folder is a link",
         [&] {
             mkdir(cache.c_str(), 0700);
             // The link leads to the home folder, which is ours and 0700, so only its being a link
             // can cause the refusal.
             symlink(m_home.Path().c_str(), runtime.c_str());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0)
            continue;
        // Clears what the case before left. A link is removed itself, without following it into
        // the home folder.
        std::filesystem::remove_all(cache);
        chmod(m_home.Path().c_str(), 0700);
        c.prepare();
        EXPECT_EQ(GetRuntimeFolder(), std::nullopt);
        CNamedLock lock("TestLock");
        EXPECT_EQ(lock.TryAcquire(), CNamedLock::Result::Unavailable);
        // With no folder for the lock the answer is "already running", which keeps the station
        // from starting. The child keeps any lock taken by mistake out of the test process.
        EXPECT_EQ(RunInChild([] { return CAppUtil::IsAlreadyRunning() ? 1 : 0; }), 1);
    }
    chmod(m_home.Path().c_str(), 0700);
}

// The fault this guards against: another user creates /tmp/runtime-<uid> first, and two
// stations then ran side by side.
TEST_F(RuntimeFolder, SingleInstanceHoldsWhenAnotherUserPreparedATmpFolder) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    // The new /tmp is visible only inside the child's own mounts, so the real one is untouched and
    // there is nothing to clean up.
    int result = RunInPrivateMounts([] {
        if (mount("tmpfs", "/tmp", "tmpfs", 0, nullptr) != 0)
            return kChildSetupFailed;
        const std::string squatted = "/tmp/runtime-" + std::to_string(geteuid());
        if (mkdir(squatted.c_str(), 0700) != 0 ||
            chown(squatted.c_str(), kOtherUser, kOtherUser) != 0 || mkdir("/tmp/home", 0700) != 0)
            return kChildSetupFailed;
        setenv("HOME", "/tmp/home", 1);
        unsetenv("XDG_RUNTIME_DIR");
        int ready[2];
        if (pipe(ready) != 0)
            return kChildSetupFailed;
        pid_t first = fork();
        if (first == 0) {
            // 'y' means that this process found no other station and now holds the lock. It then
            // pauses, since ending would free the lock before the second check.
            char answer = CAppUtil::IsAlreadyRunning() ? 'n' : 'y';
            ssize_t ignored = write(ready[1], &answer, 1);
            (void)ignored;
            pause();
            _exit(0);
        }
        char answer = 0;
        // The read waits until the first process has its answer, so the second check cannot
        // overtake it. The faults are bits, and 3 means both.
        int faults = read(ready[0], &answer, 1) == 1 && answer == 'y' ? 0 : 1;
        if (!CAppUtil::IsAlreadyRunning())
            faults |= 2;
        kill(first, SIGKILL);
        waitpid(first, nullptr, 0);
        return faults;
    });
    ASSERT_NE(result, kChildSetupFailed);
    EXPECT_EQ(result, 0) << "1: the first station found no lock, 2: the second one started";
}

} // namespace
