// Project-file text opened by the real main window, offscreen, through the file commands as
// "Öffnen" does: every section kind that start-up registers is read into real instruments,
// sheets, ports and settings. The project is then compiled as entering "Ausführen" does, and
// written, opened and written again: from the second writing on the text must not change.
// The project's folder holds files a project may name as pictures: a small picture, one whose
// size is refused before decoding, a FIFO and a file that is no picture.
#include "FuzzCheck.h"
#include "uFileHandling.h"
#include "uFileLoader.h"
#include "uInit.h"
#include "uMain.h"
#include "uQVConvert.h"
#include "uTabBar.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

namespace {

struct TWorld
{
    TWorld()
    {
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "fuzz_open";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv); // lives as long as the process
        }
        SetDecimalSeparator(u',');
        Form = std::make_unique<TMainForm>();
        Init(*Form);
        // No dialog may wait for a user: messages are counted, never shown.
        Form->Files->Dialogs.Message = [this](const QString &) { ++Messages; };
        Path = Dir.filePath(QStringLiteral("fuzz.zorp"));
        QImage small(8, 4, QImage::Format_RGB32);
        small.fill(Qt::red);
        small.save(Dir.filePath(QStringLiteral("bild.png")));
        QImage huge(5000, 5000, QImage::Format_Mono);
        huge.fill(0);
        huge.save(Dir.filePath(QStringLiteral("riesig.png")));
        ::mkfifo(QFile::encodeName(Dir.filePath(QStringLiteral("rohr.png"))).constData(), 0600);
        QFile text(Dir.filePath(QStringLiteral("text.png")));
        if (text.open(QIODevice::WriteOnly))
            text.write("kein Bild");
    }

    void OpenText(const QByteArray &text)
    {
        QFile file(Path);
        fuzz::Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the file is written");
        file.write(text);
        file.close();
        Form->Files->OpenFile(Path);
        fuzz::Check(Form->TabBar->SelectedIndex() == ModeEdit, "an opened project is in edit mode");
    }

    QByteArray Written()
    {
        QByteArray out;
        QBuffer target(&out);
        target.open(QIODevice::WriteOnly);
        fuzz::Check(FileLoad()->SaveTo(target), "the project is written");
        return out;
    }

    std::unique_ptr<TMainForm> Form;
    QTemporaryDir Dir;
    QString Path;
    int Messages = 0;
};

TWorld *g_world = nullptr; // lives until ReleaseOpen, in a fuzzer as long as the process

TWorld &World()
{
    if (!g_world)
        g_world = new TWorld;
    return *g_world;
}

} // namespace

int fuzz::Open(const uint8_t *data, size_t size)
{
    TWorld &w = World();
    w.OpenText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    w.Form->TabBar->SelectTab(ModeRun); // compiles every formula read
    w.Form->TabBar->SelectTab(ModeEdit);
    const QByteArray first = w.Written();
    w.OpenText(first);
    const QByteArray second = w.Written();
    w.OpenText(second);
    Check(w.Written() == second, "a written project opens to the same text");
    QCoreApplication::processEvents();
    return 0;
}

bool fuzz::WriteOpenDictionary(const char *path)
{
    World();
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const auto entry = [&file](const QString &token) {
        QByteArray escaped;
        for (char c : token.toUtf8()) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 32 || u > 126)
                escaped += QByteArray("\\x") + QByteArray::number(u, 16).rightJustified(2, '0');
            else if (c == '"' || c == '\\')
                escaped += QByteArray("\\") + c;
            else
                escaped += c;
        }
        file.write("\"" + escaped + "\"\n");
    };
    TFileLoad *loader = FileLoad();
    for (int i = 0; i < loader->SetCount(); ++i) {
        const TFLSet *set = loader->Set(i);
        entry(set->Name() + QStringLiteral("\r\n"));
        for (int k = 0; k < set->Count(); ++k)
            entry(set->Entry(k)->Name() + u' ');
    }
    return file.error() == QFileDevice::NoError;
}

void fuzz::ReleaseOpen()
{
    delete g_world;
    g_world = nullptr;
}
