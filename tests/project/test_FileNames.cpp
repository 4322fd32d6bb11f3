/*
 * Checks how file names are split, shortened and completed, working on the text of the names
 * alone; the files need not exist. Tables of cases run through one parameterised test per
 * function, and the last test repeats the rules through TFileLoad. There SetProjectFile derives
 * the project directory, which MakeRelative and MakeAbsolute then use. Slash and backslash both
 * count as separators, whatever the platform.
 */
#include "uFileLoader.h"
#include "uFileNames.h"

#include <gtest/gtest.h>

namespace {
// One row for the tables of all four functions. dir stays empty for those that take just a name.
struct TNameCase
{
    const char *name;
    const char *dir; // project directory where the operation uses one
    const char *expected;
};

// Googletest finds this function through the namespace of TNameCase and uses it to name a failing
// case. Without it the struct would be shown as raw bytes.
void PrintTo(const TNameCase &c, std::ostream *os) { *os << '"' << c.name << "\" in \"" << c.dir << '"'; }

class ExtractPathTest : public ::testing::TestWithParam<TNameCase>
{
};
// The directory is returned with its separator, provided the first dot lies after the last
// separator and is not the final character. In "/home/data.old/plant.zorp" the dot is at index 10
// and the last slash at 14, so the result is empty.
TEST_P(ExtractPathTest, DirectoryPart)
{
    EXPECT_EQ(ExtractPath(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(
    Names, ExtractPathTest,
    ::testing::Values(TNameCase{"C:\\Daten\\anlage.zorp", "", "C:\\Daten\\"},
                      TNameCase{"/home/u/anlage.zorp", "", "/home/u/"},
                      TNameCase{"/home/u/a.b.c", "", "/home/u/"},
                      TNameCase{"C:\\x/y\\bild.png", "", "C:\\x/y\\"},
                      // the first "." lies in a directory name
                      TNameCase{"/home/data.old/plant.zorp", "", ""},
                      TNameCase{"./plant.zorp", "", ""},
                      TNameCase{"plant.zorp", "", ""},   // no separator
                      TNameCase{"/home/u/plant", "", ""}, // no dot
                      TNameCase{"/home/u/plant.", "", ""}, // dot is the last character
                      TNameCase{"", "", ""}));

class MakeRelativeTest : public ::testing::TestWithParam<TNameCase>
{
};
// The name is cut when its directory part equals the project directory exactly. "/p/sub/bild.png"
// lies in "/p/sub/", not "/p/", and stays whole. With an empty project directory there is nothing
// to cut.
TEST_P(MakeRelativeTest, StripsOnlyTheProjectDirectory)
{
    const auto &c = GetParam();
    EXPECT_EQ(MakeRelative(QString::fromUtf8(c.name), QString::fromUtf8(c.dir)),
              QString::fromUtf8(c.expected));
}
INSTANTIATE_TEST_SUITE_P(
    Names, MakeRelativeTest,
    ::testing::Values(TNameCase{"/p/bild.png", "/p/", "bild.png"},
                      TNameCase{"/q/bild.png", "/p/", "/q/bild.png"},
                      TNameCase{"/P/bild.png", "/p/", "/P/bild.png"}, // case-sensitive
                      TNameCase{"/p/sub/bild.png", "/p/", "/p/sub/bild.png"},
                      TNameCase{"/data.old/bild.png", "", "/data.old/bild.png"},
                      TNameCase{"bild.png", "", "bild.png"},
                      TNameCase{"", "/p/", ""}));

class MakeAbsoluteTest : public ::testing::TestWithParam<TNameCase>
{
};
// A name with any separator is left alone, even the relative "sub\bild.png". An empty name stays
// empty, so an unset picture does not turn into the project directory.
TEST_P(MakeAbsoluteTest, PrefixesBareNamesOnly)
{
    const auto &c = GetParam();
    EXPECT_EQ(MakeAbsolute(QString::fromUtf8(c.name), QString::fromUtf8(c.dir)),
              QString::fromUtf8(c.expected));
}
INSTANTIATE_TEST_SUITE_P(
    Names, MakeAbsoluteTest,
    ::testing::Values(TNameCase{"", "/p/", ""}, TNameCase{"bild.png", "/p/", "/p/bild.png"},
                      TNameCase{"bild.png", "", "bild.png"},
                      TNameCase{"/q/bild.png", "/p/", "/q/bild.png"},
                      // a full name whose directories contain a "." keeps its place
                      TNameCase{"/data.old/bild", "/p/", "/data.old/bild"},
                      TNameCase{"sub\\bild.png", "C:\\p\\", "sub\\bild.png"}));

class StripExtensionTest : public ::testing::TestWithParam<TNameCase>
{
};
// The last dot decides here, unlike the first one in ExtractPath: "a.b.c" becomes "a.b". A name
// that is nothing but an extension becomes empty.
TEST_P(StripExtensionTest, CutsAtTheLastDot)
{
    EXPECT_EQ(StripExtension(QString::fromUtf8(GetParam().name)),
              QString::fromUtf8(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Names, StripExtensionTest,
                         ::testing::Values(TNameCase{"anlage.zorp", "", "anlage"},
                                           TNameCase{"a.b.c", "", "a.b"},
                                           TNameCase{"ohne", "", "ohne"},
                                           TNameCase{".zorp", "", ""}, TNameCase{"", "", ""}));

TEST(ProjectFile, SetProjectFileDerivesTheDirectoryAndNewKeepsIt)
{
    TFileLoad loader;
    loader.SetProjectFile(QStringLiteral("/home/u/anlage.zorp"));
    EXPECT_EQ(loader.FileName(), QStringLiteral("/home/u/anlage.zorp"));
    EXPECT_EQ(loader.ProjectDir(), QStringLiteral("/home/u/"));
    EXPECT_EQ(loader.MakeRelative(QStringLiteral("/home/u/bild.png")), QStringLiteral("bild.png"));
    EXPECT_EQ(loader.MakeAbsolute(QStringLiteral("bild.png")), QStringLiteral("/home/u/bild.png"));

    // Clears the name but not the directory, so bare picture names still resolve against the
    // folder used last.
    loader.ClearFileName();
    EXPECT_TRUE(loader.FileName().isEmpty());
    EXPECT_EQ(loader.ProjectDir(), QStringLiteral("/home/u/"));

    // A project in a directory with a dot in its name: pictures keep their full names.
    loader.SetProjectFile(QStringLiteral("/srv/data.old/plant.zorp"));
    // The dot in "data.old" leaves the directory empty. MakeRelative then has nothing to strip,
    // and the picture keeps a name that can still be found.
    EXPECT_TRUE(loader.ProjectDir().isEmpty());
    EXPECT_EQ(loader.MakeRelative(QStringLiteral("/srv/data.old/pic.png")),
              QStringLiteral("/srv/data.old/pic.png"));
}
} // namespace
