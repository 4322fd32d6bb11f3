#include "uFileHandling.h"

#include "uFileLoader.h"
#include "uFileNames.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {
TFileHandling *g_fileHandling = nullptr;
}

TFileHandling *FileHandling()
{
    return g_fileHandling;
}

void SetFileHandling(TFileHandling *handling)
{
    g_fileHandling = handling;
}

TFileHandling::TFileHandling(TFileLoad &loader, TFileHost &host, QString startDir, QWidget *parent)
    : m_loader(loader), m_host(host), m_startDir(std::move(startDir)), m_parent(parent)
{
    Dialogs.Open = [this](const QString &title, const QString &dir,
                          const QString &filter) -> std::optional<QString> {
        // getOpenFileName only offers existing files.
        const QString f = QFileDialog::getOpenFileName(m_parent, title, dir, filter);
        if (f.isEmpty())
            return std::nullopt;
        return f;
    };
    Dialogs.Save = [this](const QString &title, const QString &dir, const QString &filter,
                          const QString &suffix) -> std::optional<QString> {
        QFileDialog dialog(m_parent, title, dir, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
    Dialogs.Message = [this](const QString &text) {
        QMessageBox::information(m_parent, QStringLiteral("Quelvi"), text);
    };
    WriteBody = [](TFileLoad &l, QIODevice &device) { return l.SaveTo(device); };
}

QString TFileHandling::TitleFor(const QString &fileName, const QString &projectDir)
{
    if (fileName.isEmpty())
        return QStringLiteral("Quelvi");
    const QString name =
        StripExtension(MakeRelative(fileName, projectDir)).left(TitleNameLength);
    return name + QStringLiteral(" - Quelvi");
}

void TFileHandling::UpdateTitle()
{
    m_host.SetTitle(TitleFor(m_loader.FileName(), m_loader.ProjectDir()));
}

void TFileHandling::Message(const QString &text)
{
    if (Dialogs.Message)
        Dialogs.Message(text);
}

void TFileHandling::NewClick()
{
    m_host.ClearProject();
    m_loader.ClearFileName();
    m_host.SelectEditMode();
    UpdateTitle();
}

void TFileHandling::OpenClick()
{
    if (!Dialogs.Open)
        return;
    const auto chosen = Dialogs.Open(QString::fromUtf8(OpenTitle), m_startDir,
                                     QString::fromLatin1(ProjectFilter));
    if (!chosen || chosen->isEmpty())
        return;
    OpenFile(*chosen);
}

void TFileHandling::OpenFile(const QString &fileName)
{
    // Any file can be chosen; one that is no project (a text file, say) leaves the project as
    // it is, so that "Speichern" cannot overwrite that file with an empty project.
    if (!m_loader.IsProjectFile(fileName)) {
        Message(QString::fromUtf8(MsgOpenFailed));
        return;
    }
    NewClick();
    m_loader.SetProjectFile(fileName);
    m_host.ShowLoadingCover(true);
    const bool ok = m_loader.Load();
    if (!ok)
        Message(QString::fromUtf8(MsgOpenFailed));
    m_host.ShowLoadingCover(false);
    m_host.SelectEditMode();
    m_host.SelectFirstSheetTab();
    UpdateTitle();
}

void TFileHandling::SaveAsClick()
{
    std::optional<QString> chosen;
    if (Dialogs.Save)
        chosen = Dialogs.Save(QString::fromUtf8(SaveTitle), m_startDir,
                              QString::fromLatin1(ProjectFilter),
                              QString::fromLatin1(ProjectSuffix));
    if (chosen && !chosen->isEmpty()) {
        m_loader.SetProjectFile(*chosen);
        const bool ok = WriteProjectFile();
        UpdateTitle();
        if (!ok)
            Message(QString::fromUtf8(MsgSaveFailed));
    }
    m_host.HideProperties();
}

void TFileHandling::SaveClick()
{
    if (m_loader.FileName().isEmpty()) {
        SaveAsClick();
        return;
    }
    if (!WriteProjectFile())
        Message(QString::fromUtf8(MsgSaveFailed));
    m_host.HideProperties();
}

bool TFileHandling::WriteProjectFile()
{
    return WriteFileSafely(m_loader.FileName(), [this](QIODevice &device) {
        return WriteBody && WriteBody(m_loader, device);
    });
}
