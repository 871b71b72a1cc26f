// Two starts at once, and the private folder of the single-instance socket.
// The starts are two SingleInstance objects of this process: the lock is
// taken per open file, so they contend as two processes do, and the test
// sets the order of their steps itself.

#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace {

QString uniqueKey(const char* what)
{
    static int n = 0;
    return QStringLiteral("quillbox-test-%1-%2-%3").arg(QLatin1String(what)).arg(getpid()).arg(++n);
}

/// Knocks from a helper thread while this thread serves the event loop,
/// until `raised` counts one answer; returns the knock's result.
SingleInstance::Knock knockAndServe(const QString& key, const int& raised)
{
    SingleInstance::Knock knock = SingleInstance::Knock::NobodyThere;
    std::thread knocker([&] { knock = SingleInstance(key).askRunningInstanceToRaise(5000, 5000); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 5000));
    knocker.join();
    return knock;
}

struct RaceCase {
    const char* name;
    bool firstListensBeforeSecondKnocks;
};

class TwoStartsAtOnce : public ::testing::TestWithParam<RaceCase> {};

TEST_P(TwoStartsAtOnce, TheSecondNeverTakesTheFirstsSocket)
{
    const QString key = uniqueKey("race");
    int raisedFirst = 0;
    int raisedSecond = 0;
    SingleInstance first(key);
    SingleInstance second(key);

    ASSERT_EQ(first.askRunningInstanceToRaise(200, 200), SingleInstance::Knock::NobodyThere);
    if (GetParam().firstListensBeforeSecondKnocks) {
        ASSERT_TRUE(first.listen([&] { ++raisedFirst; }));
    }
    // The first is still starting (its event loop does not run yet): the
    // second finds it under way, whether its socket is there or not.
    const SingleInstance::Knock knock = second.askRunningInstanceToRaise(200, 200);
    EXPECT_EQ(knock, SingleInstance::Knock::StartUnderWay);
    if (!GetParam().firstListensBeforeSecondKnocks) {
        ASSERT_TRUE(first.listen([&] { ++raisedFirst; }));
    }
    EXPECT_FALSE(second.listen([&] { ++raisedSecond; })) << "the second must not take the socket over";
    first.finishStart();

    // A later start finds the first.
    EXPECT_EQ(knockAndServe(key, raisedFirst), SingleInstance::Knock::Raised);
    EXPECT_EQ(raisedSecond, 0);
    first.release();
    EXPECT_FALSE(QFile::exists(first.socketPath()));
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoStartsAtOnce,
                         ::testing::Values(RaceCase{"FirstListensFirst", true}, RaceCase{"SecondKnocksFirst", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SingleInstanceStart, AStartThatWaitsForTheOneUnderWayFindsItOnceItsLoopRuns)
{
    const QString key = uniqueKey("wait");
    int raised = 0;
    SingleInstance first(key);
    ASSERT_EQ(first.askRunningInstanceToRaise(200, 200), SingleInstance::Knock::NobodyThere);
    ASSERT_TRUE(first.listen([&] { ++raised; }));
    SingleInstance::Knock knock = SingleInstance::Knock::NobodyThere;
    // Knocks while the first still holds the lock: it waits for it.
    std::thread knocker([&] { knock = SingleInstance(key).askRunningInstanceToRaise(5000, 5000); });
    first.finishStart();
    QTRY_COMPARE_WITH_TIMEOUT(raised, 1, 5000);
    knocker.join();
    EXPECT_EQ(knock, SingleInstance::Knock::Raised);
}

TEST(SingleInstanceStart, AnInstanceOnItsWayOutLeavesTheSocketOfTheOneThatTookOver)
{
    const QString key = uniqueKey("over");
    int raisedOld = 0;
    int raisedNew = 0;
    SingleInstance old(key);
    ASSERT_EQ(old.askRunningInstanceToRaise(200, 200), SingleInstance::Knock::NobodyThere);
    ASSERT_TRUE(old.listen([&] { ++raisedOld; }));
    old.finishStart();

    // The old one does not answer (this thread serves no events meanwhile):
    // the new start takes the name over.
    SingleInstance taker(key);
    ASSERT_EQ(taker.askRunningInstanceToRaise(200, 200), SingleInstance::Knock::NoAnswer);
    ASSERT_TRUE(taker.listen([&] { ++raisedNew; }));
    taker.finishStart();

    old.release();
    ASSERT_TRUE(QFile::exists(taker.socketPath())) << "the old instance removed the new one's socket";
    EXPECT_EQ(knockAndServe(key, raisedNew), SingleInstance::Knock::Raised);
    EXPECT_EQ(raisedOld, 0);
}

// Without a runtime folder: the temporary folder is set to one of the
// test's own, so that the folder of the user's sockets can be prepared.
class PrivateFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        savedTmp = qgetenv("TMPDIR");
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        qunsetenv("XDG_RUNTIME_DIR");
        folder = tmp.filePath(QStringLiteral("quillbox-runtime-%1").arg(geteuid()));
    }
    void TearDown() override
    {
        restore("TMPDIR", savedTmp);
        restore("XDG_RUNTIME_DIR", savedRuntime);
    }
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    static mode_t modeOf(const QString& path)
    {
        struct stat st{};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    QTemporaryDir tmp;
    QByteArray savedTmp;
    QByteArray savedRuntime;
    QString folder;
};

TEST_F(PrivateFolder, IsMadeWithMode0700AndHoldsTheSocket)
{
    QString problem;
    EXPECT_EQ(SingleInstance::privateFolder(&problem), folder) << problem.toStdString();
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    SingleInstance instance(QStringLiteral("quillbox-test-folder"));
    EXPECT_EQ(instance.socketPath(), folder + QStringLiteral("/quillbox-test-folder"));
    ASSERT_EQ(instance.askRunningInstanceToRaise(200, 200), SingleInstance::Knock::NobodyThere);
    ASSERT_TRUE(instance.listen([] {}));
    EXPECT_EQ(modeOf(instance.socketPath()) & 0077, mode_t(0)) << "the socket is the user's alone";
    instance.release();

    // A runtime folder that others may enter is not used either.
    QTemporaryDir runtime;
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                          | QFile::ReadOther | QFile::ExeOther));
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(SingleInstance::privateFolder(), folder);
}

struct NotPrivateCase {
    const char* name;
    const char* why;
    std::function<void(const QString& folder, const QString& elsewhere)> make;
};

class NotPrivate : public PrivateFolder, public ::testing::WithParamInterface<NotPrivateCase> {};

TEST_P(NotPrivate, IsNotTrustedAndNobodyIsKnockedAt)
{
    QTemporaryDir elsewhere;
    GetParam().make(folder, elsewhere.path());
    QString problem;
    EXPECT_TRUE(SingleInstance::privateFolder(&problem).isEmpty());
    EXPECT_TRUE(problem.contains(QLatin1String(GetParam().why))) << problem.toStdString();

    SingleInstance instance(QStringLiteral("quillbox-test-squat"));
    EXPECT_EQ(instance.askRunningInstanceToRaise(200, 200), SingleInstance::Knock::Unsafe);
    EXPECT_FALSE(instance.listen([] {}));
    EXPECT_TRUE(instance.problem().contains(folder)) << instance.problem().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Folders, NotPrivate,
    ::testing::Values(
        NotPrivateCase{"ALinkToAnotherFolder", "is not a folder",
                       [](const QString& folder, const QString& elsewhere) {
                           ASSERT_TRUE(QFile::link(elsewhere, folder));
                       }},
        NotPrivateCase{"AFile", "is not a folder",
                       [](const QString& folder, const QString&) {
                           QFile f(folder);
                           ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                       }},
        NotPrivateCase{"OpenToOthers", "is open to other users",
                       [](const QString& folder, const QString&) {
                           ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
                           ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

/// A socket at `path` that answers "raised" to the first knock, as a
/// squatter's would; stop() ends it.
class Squatter {
public:
    explicit Squatter(const QString& path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 4) == 0;
        if (bound_)
            thread_ = std::thread([this] {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c >= 0) {
                    answered_ = ::write(c, "raised\n", 7) == 7;
                    ::close(c);
                }
            });
    }
    ~Squatter() { stop(); }
    bool bound() const { return bound_; }
    bool answered() { stop(); return answered_; }
    void stop()
    {
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool bound_ = false;
    bool answered_ = false;
    std::thread thread_;
};

TEST_F(PrivateFolder, AnotherUsersFolderOrSocketIsNotAnswered)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder or a socket to another user";
    const uid_t nobody = 65534;
    const QString key = QStringLiteral("quillbox-test-squat");

    // Another user's folder at the predictable name, open to all, with a
    // socket in it that answers "raised".
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    {
        Squatter squatter(folder + u'/' + key);
        ASSERT_TRUE(squatter.bound());
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
        SingleInstance victim(key);
        EXPECT_EQ(victim.askRunningInstanceToRaise(300, 300), SingleInstance::Knock::Unsafe);
        EXPECT_TRUE(victim.problem().contains(QLatin1String("belongs to another user")))
            << victim.problem().toStdString();
        EXPECT_FALSE(squatter.answered()) << "the squatter was knocked at";
    }
    ASSERT_TRUE(QDir(folder).removeRecursively());

    // The user's own folder, but a socket in it of another user's.
    ASSERT_EQ(SingleInstance::privateFolder(), folder);
    Squatter squatter(folder + u'/' + key);
    ASSERT_TRUE(squatter.bound());
    ASSERT_EQ(::lchown(QFile::encodeName(folder + u'/' + key).constData(), nobody, nobody), 0);
    SingleInstance victim(key);
    EXPECT_EQ(victim.askRunningInstanceToRaise(300, 300), SingleInstance::Knock::Unsafe);
    EXPECT_FALSE(squatter.answered()) << "the socket of another user was knocked at";
}

} // namespace
