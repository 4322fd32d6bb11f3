// Project files written by an earlier build open to the same instruments and save to the same
// bytes, through the main window's own Open and Save As.
#include "uFileHandling.h"
#include "uFileLoader.h"
#include "uInit.h"
#include "uMain.h"
#include "uQVControls.h"
#include "uQVConvert.h"
#include "uQVKinds.h"
#include "uSheetList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString DataDir = QStringLiteral(QUELVI_SOURCE_DIR "/tests/app/data");
const QString ExamplesDir = QStringLiteral(QUELVI_SOURCE_DIR "/examples");

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Copies every file of from into to, so pictures named relative to a project stay beside it.
void CopyFolder(const QString &from, const QDir &to)
{
    for (const QString &name : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from + u'/' + name, to.filePath(name))) << name.toStdString();
}

class ProjectBytes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(u',');
        CopyFolder(ExamplesDir, QDir(dir.path()));
        CopyFolder(DataDir, QDir(dir.path()));
        form = std::make_unique<TMainForm>();
        Init(*form);
        form->Files->Dialogs.Save = [this](const QString &, const QString &, const QString &,
                                           const QString &) { return saveAnswer; };
        form->Files->Dialogs.Message = [this](const QString &text) { messages << text; };
    }
    void TearDown() override { form.reset(); }

    // Opens name from the copied folder and saves it under a new name there; returns the bytes.
    QByteArray OpenAndSave(const QString &name)
    {
        form->Files->OpenFile(dir.filePath(name));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        saveAnswer = dir.filePath(QStringLiteral("again_") + name);
        form->SaveAsClick();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        return ReadAll(*saveAnswer);
    }

    // The type tags of the instruments on every sheet, in sheet and list order.
    QStringList Kinds() const
    {
        QStringList tags;
        SheetList()->ForEachQVElement([&](TQVElement *e) {
            if (!e->IsSubElement)
                tags << e->TypeTag;
        });
        return tags;
    }

    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::optional<QString> saveAnswer;
    QStringList messages;
};

TEST_F(ProjectBytes, TheDemoSavesAsItDidBeforeAndAgainUnchanged)
{
    const QByteArray saved = OpenAndSave(QStringLiteral("demo.zorp"));
    EXPECT_EQ(saved, ReadAll(DataDir + QStringLiteral("/demo_saved.zorp")));
    const QByteArray again = OpenAndSave(QStringLiteral("demo_saved.zorp"));
    EXPECT_EQ(again, saved);
}

TEST_F(ProjectBytes, EveryKindWithChangedSettingsSavesToTheSameBytes)
{
    const QByteArray before = ReadAll(DataDir + QStringLiteral("/every_kind.zorp"));
    const QByteArray saved = OpenAndSave(QStringLiteral("every_kind.zorp"));
    EXPECT_EQ(saved, before);
    // The file holds every kind of the table, so none escapes the comparison.
    const QStringList opened = Kinds();
    for (const TInstrumentKind &kind : InstrumentKinds())
        EXPECT_TRUE(opened.contains(QString::fromLatin1(kind.TypeTag))) << kind.TypeTag;
}

} // namespace
