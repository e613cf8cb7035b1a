// The hall link against a hall listening on a real Unix-domain socket.
#include "platform/qt/qt_hall_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/qt/hall_socket_path.h"
#include "hall_server.h"
#include "wait_for.h"

namespace qfpy::platform {
namespace {

using testing::Frame;
using testing::HallServer;
using testing::WaitFor;

// The socket path is the runtime folder, then the private subfolder, then the name, then ".sock".
TEST(HallSocketPath, NameIsTheHashOfTheTitleInThePrivateFolder)
{
    const struct {
        const char* title;
        const char* name; // sha256(utf8(title)), first 32 hex digits
    } cases[] = {
        {"松风山居", "1af652a2539059f48ad765b768e0a5fa"},
        {"", "e3b0c44298fc1c149afbf4c8996fb924"},
    };
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_FALSE(runtime.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(HallSocketPath(QString::fromUtf8(c.title)),
            runtime + "/qfpy-hall/" + QString::fromLatin1(c.name) + ".sock");
    }

    // With XDG_RUNTIME_DIR unset, the folder falls back to the temp path plus the effective user
    // id. The variable is put back before the check, so a failed comparison does not leave it
    // unset for later tests in the process.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = HallSocketFolder();
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    EXPECT_EQ(fallback, QDir(QDir::tempPath()).filePath(QStringLiteral("qfpy-hall-%1").arg(::geteuid())));
}

TEST(HallSocketPath, PrivateFolderIsCreatedRepairedOrRefused)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString root = base.path();
    ASSERT_EQ(::mkdir(QFile::encodeName(root + "/wide").constData(), 0755), 0);
    // The chmod comes after the mkdir because mkdir's mode is trimmed by the umask, and this
    // folder must really be open to everyone.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/wide").constData(), 0777), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(root + "/real").constData(), 0700), 0);
    ASSERT_EQ(
        ::symlink(QFile::encodeName(root + "/real").constData(), QFile::encodeName(root + "/link").constData()), 0);
    QFile file(root + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const bool root_user = ::geteuid() == 0;
    if (root_user) {
        ASSERT_EQ(::mkdir(QFile::encodeName(root + "/theirs").constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(root + "/theirs").constData(), 65534, 65534), 0);
    }

    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"new", true},
        {"wide", true},
        {"real", true},
        {"link", false},
        {"file", false},
        {"theirs", false},
        {"missing/parent", false},
    };
    for (const auto& c : cases) {
        if (std::string_view(c.name) == "theirs" && !root_user)
            continue; // only root can make a folder that belongs to someone else
        SCOPED_TRACE(c.name);
        const QString path = root + "/" + c.name;
        QString error;
        EXPECT_EQ(EnsurePrivateFolder(path, &error), c.accepted) << error.toStdString();
        // The error text is empty exactly when the folder is accepted.
        EXPECT_EQ(error.isEmpty(), c.accepted);
        struct stat st { };
        if (c.accepted) {
            // lstat and not stat, so that a symlink to a directory would not count as one.
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
    }
    struct stat theirs { };
    if (root_user) {
        ASSERT_EQ(::stat(QFile::encodeName(root + "/theirs").constData(), &theirs), 0);
        // A refused folder of another user keeps its owner.
        EXPECT_EQ(theirs.st_uid, 65534u); // left as it was
    }
}

TEST(QtHallLink, WithNoHallEverythingAnswersFalseAtOnce)
{
    QtHallLink link;
    link.SetHallTitle("no hall has this title");
    QElapsedTimer clock;
    clock.start();
    // No hall listens for this title. Every call must fail, and the whole sequence must take under
    // 500 ms, so no call may sit waiting for a connection.
    EXPECT_FALSE(link.Exists());
    EXPECT_FALSE(link.PostCode(22));
    EXPECT_FALSE(link.SendRestore());
    EXPECT_FALSE(link.SendMinimize());
    link.Flush();
    EXPECT_LT(clock.elapsed(), 500);
}

TEST(QtHallLink, SendsEightByteLittleEndianFramesOnOneConnection)
{
    HallServer hall(QStringLiteral("松风山居"));
    QtHallLink link;
    link.SetHallTitle("松风山居");
    ASSERT_TRUE(link.Exists());
    EXPECT_TRUE(link.PostCode(1127));
    EXPECT_TRUE(link.SendRestore());
    EXPECT_TRUE(link.SendMinimize());
    EXPECT_TRUE(link.PostCode(0xA1B2C3D4));
    // Every call becomes one eight-byte frame on a single connection. The bytes are compared as
    // hex so that a mismatch is readable.
    link.Flush();

    const QByteArray want = QByteArray::fromHex("6704000000000000"
                                                "1201000020f10000"
                                                "1201000020f00000"
                                                "d4c3b2a100000000");
    EXPECT_EQ(hall.WaitForBytes(want.size()).toHex(), want.toHex());
    EXPECT_EQ(hall.Connections(), 1u);
}

TEST(QtHallLink, IncomingFramesSplitAcrossReadsArriveWhole)
{
    HallServer hall(QStringLiteral("split"));
    QtHallLink link;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
    link.SetIncomingHandler([&](HallMessage m) { got.emplace_back(m.msg, m.param); });
    link.SetHallTitle("split");
    ASSERT_TRUE(link.Exists());
    QLocalSocket* table = hall.Table();
    ASSERT_NE(table, nullptr);

    const QByteArray stream = Frame(1125, 0) + Frame(771, 0) + Frame(0x0112, 0xF020) + Frame(22, 7);
    // These pieces cover bytes 0 to 32 of the four eight-byte frames. They break inside frames at
    // offsets 3, 13, 14 and 31, so the link must join partial reads before it delivers a frame.
    for (const auto& [from, size] : {std::pair{0, 3}, {3, 10}, {13, 1}, {14, 17}, {31, 1}}) {
        table->write(stream.mid(from, size));
        table->flush();
        // A predicate that is never true just runs the event loop for 20 ms, so each piece is
        // written and read before the next.
        WaitFor([] { return false; }, 20); // let each piece be read on its own
    }
    ASSERT_TRUE(WaitFor([&] { return got.size() == 4; }));
    EXPECT_EQ(
        got, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1125, 0}, {771, 0}, {0x0112, 0xF020}, {22, 7}}));
}

TEST(QtHallLink, ReopensWhenTheHallComesBackAndSaysNoWhenItIsGone)
{
    QtHallLink link;
    link.SetHallTitle("restarting hall");
    {
        HallServer hall(QStringLiteral("restarting hall"));
        ASSERT_TRUE(link.Exists());
        ASSERT_NE(hall.Table(), nullptr);
    }
    // The old connection is dead; a new hall at the same place gets the next message.
    {
        HallServer hall(QStringLiteral("restarting hall"));
        // The first hall and its connection were destroyed with the scope. Posting to the new hall
        // must open a new connection, and this server counts only its own.
        EXPECT_TRUE(link.PostCode(1024));
        EXPECT_EQ(hall.WaitForBytes(8), Frame(1024, 0));
        EXPECT_EQ(hall.Connections(), 1u);
    }
    // Once both halls are gone, the link reports no hall and refuses to post.
    EXPECT_FALSE(link.Exists());
    EXPECT_FALSE(link.PostCode(1024));
}

TEST(QtHallLink, AFolderOpenToOthersIsMadePrivateBeforeConnecting)
{
    HallServer hall(QStringLiteral("wide folder"));
    const QByteArray folder = QFile::encodeName(HallSocketFolder());
    // The server has already made the folder private, so the test widens it to 0755 to see the
    // link narrow it back before connecting.
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    QtHallLink link;
    link.SetHallTitle("wide folder");
    EXPECT_TRUE(link.Exists());
    struct stat st { };
    ASSERT_EQ(::stat(folder.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

} // namespace
} // namespace qfpy::platform
