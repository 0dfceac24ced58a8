/*
 * Checks the wrappers for file URLs and for the program's bundle against real files in temporary
 * folders. The fixture builds a new installation for each of its tests, and a CFBundle opened on
 * the folder above share/glimwaver looks resources up by name or by type. Calls that must fail run
 * through refusal, which turns the exception into a value whose method and class names can be
 * compared. The last test uses the bundle of the running program instead.
 */
#include "platform/foundation/cf_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An assertion that fails here ends only this helper, not the function that called it.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// An installation in a temporary folder: share/glimwaver with a few
// resources, and a secret beside it that no resource name may reach.
class BundleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        resources = dir.path() + "/share/glimwaver";
        ASSERT_TRUE(QDir().mkpath(resources + "/help"));
        touch(resources + "/Rain.aiff");
        touch(resources + "/Surf.AIFF");
        touch(resources + "/notes.txt");
        touch(resources + "/help/index.html");
        touch(dir.path() + "/secret.txt");
        // The name of this link holds no "..", so only following it to its target shows that it
        // leads outside.
        ASSERT_TRUE(QFile::link(dir.path() + "/secret.txt", resources + "/link.txt"));
    }
    QTemporaryDir dir;
    QString resources;
};

// Hands back a copy of the exception that body raises. If nothing is raised it records a failure
// and returns empty names, since ASSERT cannot be used in a function that returns a value. Other
// exception types pass through to the test.
CFNilObjectException refusal(const std::function<void()>& body)
{
    try {
        body();
    } catch (const CFNilObjectException& e) {
        return e;
    }
    ADD_FAILURE() << "nothing was raised";
    return CFNilObjectException(QString(), QString());
}

} // namespace

TEST(CFURLTest, PathsFolderItemsAndMissingFiles)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/a b.glwv";
    touch(file);
    const CFURL url(file, 0, false);
    // Compared in canonical form, because the temporary folder may itself be reached through a
    // link.
    EXPECT_EQ(url.GetFolderItem(), QFileInfo(file).canonicalFilePath());
    EXPECT_EQ(CFURL::FromFolderItem(file).GetFolderItem(), url.GetFolderItem());
    EXPECT_EQ(CFURL(dir.path(), 0, true).GetString()->Value().back(), u'/');

    // A URL may name a file that does not exist; its text can still be read, and only the lookup
    // of the file fails.
    const CFURL missing(dir.path() + "/gone.aiff", 0, false);
    EXPECT_FALSE(missing.GetFSRef().has_value());
    EXPECT_THROW(missing.GetFolderItem(), NilObjectException);
    EXPECT_TRUE(missing.GetString()->Value().endsWith("gone.aiff"));

    for (const auto& make : std::vector<std::function<void()>> {
             [] { CFURL("", 0, false); },
             [] { CFURL("C:\\x", 2, false); },
             [&] { CFURL::FromFolderItem(dir.path() + "/gone.aiff"); },
         }) {
        const auto e = refusal(make);
        EXPECT_EQ(e.MethodName, "Constructor");
        EXPECT_EQ(e.ClassName, "CFURL");
    }
}

TEST_F(BundleFixture, NamedResourcesStayInsideTheResourceFolder)
{
    const CFBundle bundle(dir.path());
    EXPECT_EQ(bundle.GetResourceFolder(), QFileInfo(resources).canonicalFilePath());
    EXPECT_EQ(
        bundle.GetNamedResource("Rain", "aiff"), QFileInfo(resources + "/Rain.aiff").canonicalFilePath());
    EXPECT_EQ(bundle.GetNamedResource("index", "html", "help"),
        QFileInfo(resources + "/help/index.html").canonicalFilePath());

    // "../../secret" climbs from share/glimwaver to the secret.txt that SetUp made, so it is
    // refused although the file exists.
    const std::pair<QString, QString> refused[] = {
        { "Missing", "aiff" },
        { "../../secret", "txt" },
        { "link", "txt" },
        { "", "aiff" },
    };
    for (const auto& entry : refused) {
        // Named copies, not a structured binding: clang before 16 cannot capture one in a lambda.
        const QString& name = entry.first;
        const QString& type = entry.second;
        const auto e = refusal([&] { bundle.GetNamedResource(name, type); });
        // The names are those of a CFObject built on an empty reference, not of CFBundle or
        // GetNamedResource.
        EXPECT_EQ(e.MethodName, "Constructor") << name.toStdString();
        EXPECT_EQ(e.ClassName, "CFObject") << name.toStdString();
    }
    EXPECT_THROW(bundle.GetNamedResource("secret", "txt", ".."), CFNilObjectException);
}

TEST_F(BundleFixture, ResourcesOfATypeIgnoreCaseAndNeverLeaveTheFolder)
{
    const CFBundle bundle(dir.path());
    const QStringList sounds = bundle.GetResourcesOfType("aiff");
    ASSERT_EQ(sounds.size(), 2);
    EXPECT_TRUE(sounds[0].endsWith("Rain.aiff"));
    EXPECT_TRUE(sounds[1].endsWith("Surf.AIFF"));
    EXPECT_TRUE(bundle.GetResourcesOfType("txt").filter("secret").isEmpty());
    EXPECT_TRUE(bundle.GetResourcesOfType("wav").isEmpty());
    EXPECT_EQ(bundle.GetResourcesOfType("html", "help").size(), 1);
    EXPECT_TRUE(bundle.GetResourcesOfType("txt", "..").isEmpty());
    EXPECT_TRUE(bundle.GetPlugins().isEmpty());
    EXPECT_TRUE(bundle.GetIdentifier().isEmpty());
}

TEST(CFBundleTest, TheMainBundleAndItsIdentifier)
{
    const CFBundle main;
    EXPECT_EQ(main.GetIdentifier(), "com.qnwd.glimwaver");
    EXPECT_EQ(main.GetExecutable(), QCoreApplication::applicationFilePath());
    const CFString id("com.qnwd.glimwaver");
    EXPECT_EQ(CFBundle(&id).GetLocation(), main.GetLocation());
    const CFString other("org.example.other");
    EXPECT_THROW(CFBundle { &other }, CFNilObjectException);
    EXPECT_THROW(CFBundle(static_cast<const CFString*>(nullptr)), CFNilObjectException);
    EXPECT_THROW(CFBundle(QString("/no/such/folder")), CFNilObjectException);
    // The key stands in for an empty value, and a null table name gives no text at all.
    EXPECT_EQ(main.GetLocalizedString("Key", "", "Table"), "Key");
    EXPECT_EQ(main.GetLocalizedString("Key", "Value", "Table"), "Value");
    EXPECT_FALSE(main.GetLocalizedString("Key", "Value", QString()).has_value());
    // A name with a path in it gives an empty result here, where GetNamedResource throws.
    EXPECT_TRUE(main.GetAuxiliaryExecutable("../bin/sh").isEmpty());
}
