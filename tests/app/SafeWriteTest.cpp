/*
 * Checks how app::WriteFileAtomically replaces a file in a folder that takes new files, and what
 * it does in one that does not. The fixture puts a 300-byte project file into a folder of its own,
 * and a test may then close that folder and drop the superuser's rights before it writes 500
 * bytes. The results are judged by content, by inode number, which tells a replaced file from a
 * rewritten one, and by the folder listing, which would show a leftover temporary file.
 */
#include "AppFixture.h"

#include "app/AppResources.h"
#include "app/SafeWrite.h"
#include "res/resource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace {

// The superuser passes every permission check, so a write-protected folder would not refuse the
// test when it runs as root. For its lifetime the thread gives up that right (and takes it back
// after), so the folder refuses it as it refuses a user.
class ScopedPermissionChecks
{
public:
    ScopedPermissionChecks()
    {
        // Version 3 of the interface spreads the capability bits over two 32-bit words, hence the
        // arrays of two. A pid of 0 means the calling thread.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved.data()) != 0)
            return;
        m_bSaved = true;
        std::array<__user_cap_data_struct, 2> reduced = m_saved;
        // Dividing by 32 picks the word and the remainder picks the bit: capabilities 1 and 2 both
        // fall in word 0 and clear mask 0x6. The permitted set stays untouched, because the
        // destructor could not raise the effective bits again without it.
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[static_cast<std::size_t>(cap / 32)].effective &= ~(1u << (cap % 32));
        syscall(SYS_capset, &m_header, reduced.data());
    }
    ~ScopedPermissionChecks()
    {
        if (m_bSaved)
            syscall(SYS_capset, &m_header, m_saved.data());
    }
    ScopedPermissionChecks(const ScopedPermissionChecks &) = delete;
    ScopedPermissionChecks &operator=(const ScopedPermissionChecks &) = delete;

private:
    __user_cap_header_struct m_header{};
    std::array<__user_cap_data_struct, 2> m_saved{};
    bool m_bSaved = false;
};

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ino_t Inode(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class SafeWriteTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(Start()); // the messages come from the language library
        m_strFolder = TempPath("closed folder");
        ASSERT_TRUE(QDir().mkpath(m_strFolder));
        m_strFile = m_strFolder + "/project.kfb";
        QFile file(m_strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(m_old);
    }
    void TearDown() override
    {
        // Deleting an entry needs write permission on its folder, so both permissions come back
        // before the base class tears down.
        QFile::setPermissions(m_strFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(m_strFile, QFile::ReadOwner | QFile::WriteOwner);
        AppTest::TearDown();
    }
    // The folder takes no new file; its files keep their own permissions.
    void CloseFolder()
    {
        ASSERT_TRUE(QFile::setPermissions(m_strFolder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }
    QStringList Entries() const { return QDir(m_strFolder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    const QByteArray m_old = QByteArray(300, 'o');
    const QByteArray m_new = QByteArray(500, 'n');
    QString m_strFolder;
    QString m_strFile;
};

} // namespace

TEST_F(SafeWriteTest, OpenFolderGetsACompleteNewFile)
{
    const ino_t before = Inode(m_strFile);
    QString why;
    ASSERT_TRUE(app::WriteFileAtomically(m_strFile, m_new, &why)) << why.toStdString();
    EXPECT_EQ(ReadAll(m_strFile), m_new);
    // The old file still exists while a new one is written beside it, so the two cannot share an
    // inode number.
    EXPECT_NE(Inode(m_strFile), before) << "a new file replaced the old one, the old one was not rewritten";
    EXPECT_EQ(Entries(), QStringList{"project.kfb"});
}

TEST_F(SafeWriteTest, ClosedFolderRewritesAWritableFileInPlace)
{
    CloseFolder();
    ScopedPermissionChecks checks;
    const ino_t before = Inode(m_strFile);
    QString why;
    ASSERT_TRUE(app::WriteFileAtomically(m_strFile, m_new, &why)) << why.toStdString();
    EXPECT_EQ(ReadAll(m_strFile), m_new);
    EXPECT_EQ(Inode(m_strFile), before);
    EXPECT_EQ(Entries(), QStringList{"project.kfb"});

    // Shorter content leaves nothing of the longer one behind.
    ASSERT_TRUE(app::WriteFileAtomically(m_strFile, "short", &why)) << why.toStdString();
    EXPECT_EQ(ReadAll(m_strFile), "short");
}

TEST_F(SafeWriteTest, ClosedFolderRefusalsSayWhyAndChangeNothing)
{
    ASSERT_TRUE(QFile::setPermissions(m_strFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    CloseFolder();
    ScopedPermissionChecks checks;
    struct Case
    {
        QString name;
        int nReason;
    };
    // The first name exists but is read-only; the second does not exist and would need a new entry
    // in the closed folder. The two obstacles must give different messages.
    for (const Case &c : {Case{"project.kfb", IDS_SAVE_FILE_WRITE_PROTECTED}, Case{"new.kfb", IDS_SAVE_FOLDER_CLOSED}}) {
        SCOPED_TRACE(c.name.toStdString());
        QString why;
        EXPECT_FALSE(app::WriteFileAtomically(m_strFolder + "/" + c.name, m_new, &why));
        const QString expected = app::LoadString(c.nReason);
        // The text after %1 depends on the system, so the comparison stops there.
        EXPECT_TRUE(why.startsWith(expected.left(expected.indexOf("%1")))) << why.toStdString();
        EXPECT_FALSE(why.contains("%1")) << "the system's reason is filled in";
        EXPECT_EQ(ReadAll(m_strFile), m_old);
        EXPECT_EQ(Entries(), QStringList{"project.kfb"});
    }
}

TEST_F(SafeWriteTest, InterruptedRewriteInPlaceGivesTheOldContentBack)
{
    CloseFolder();
    ScopedPermissionChecks checks;
    // Against 300 old and 500 new bytes, the values lie at the very start, inside the old length,
    // and past the old end but one byte short of completion. Every pass must leave the old
    // content, which the next pass starts from.
    for (const qint64 nAfter : {qint64(0), qint64(120), qint64(499)}) {
        SCOPED_TRACE(nAfter);
        app::ScopedWriteFault fault(nAfter);
        QString why;
        EXPECT_FALSE(app::WriteFileAtomically(m_strFile, m_new, &why));
        const QString expected = app::LoadString(IDS_SAVE_IN_PLACE_RESTORED);
        EXPECT_TRUE(why.startsWith(expected.left(expected.indexOf("%1")))) << why.toStdString();
        EXPECT_EQ(ReadAll(m_strFile), m_old);
        EXPECT_EQ(Entries(), QStringList{"project.kfb"});
    }
}
