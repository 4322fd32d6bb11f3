/*
 * Carries out New, Open, Save and Save As on one TFileLoad and passes their effects on to the
 * TFileHost. NewClick and OpenClick go through MayDiscardChanges before anything is lost, and
 * OpenFile empties the project with NewProject before it reads. Both save commands end in
 * WriteProjectFile, which takes its path from the loader, so the file name has to be set before it
 * runs. UpdateTitle follows ProjectSaved wherever both are called, because the title's asterisk
 * comes from ProjectModified.
 */
#include "uFileHandling.h"

#include "uFileLoader.h"
#include "uFileNames.h"
#include "uQVConvert.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>

namespace {
// Not owned: installing another object deletes nothing, and FileHandling() returns null until one
// is installed.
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

// The default dialog hooks capture this, so the object has to stay alive and in place for as long
// as they can be called.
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
        // A dialog object instead of the static getSaveFileName, which takes no default suffix:
        // "plan" typed without an extension comes back as "plan.zorp".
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
    Dialogs.AskUnsaved = [this](const QString &text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quelvi"), text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_parent);
        box.button(QMessageBox::Save)->setText(QString::fromUtf8(CaptionSave));
        box.button(QMessageBox::Discard)->setText(QString::fromUtf8(CaptionDiscard));
        box.button(QMessageBox::Cancel)->setText(QString::fromUtf8(CaptionCancel));
        box.setDefaultButton(QMessageBox::Save);
        // Escape and the window's close button count as Cancel, so dismissing the question never
        // discards changes.
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Save:
            return TUnsavedAnswer::Save;
        case QMessageBox::Discard:
            return TUnsavedAnswer::Discard;
        default:
            return TUnsavedAnswer::Cancel;
        }
    };
    WriteBody = [](TFileLoad &l, QIODevice &device) { return l.SaveTo(device); };
}

// The name is cut before the mark is added, so a long name cannot push the asterisk out. For
// example "C:/p/plan.zorp" with projectDir "C:/p/" becomes "plan.zorp", then "plan", and a
// modified project shows "plan* - Quelvi".
QString TFileHandling::TitleFor(const QString &fileName, const QString &projectDir,
                                bool modified)
{
    const QString mark = modified ? QStringLiteral("*") : QString();
    if (fileName.isEmpty())
        return QStringLiteral("Quelvi") + mark;
    const QString name =
        CutText(StripExtension(MakeRelative(fileName, projectDir)), TitleNameLength);
    return name + mark + QStringLiteral(" - Quelvi");
}

void TFileHandling::UpdateTitle()
{
    m_host.SetTitle(TitleFor(m_loader.FileName(), m_loader.ProjectDir(), m_host.ProjectModified()));
}

bool TFileHandling::MayDiscardChanges()
{
    if (!m_host.ProjectModified())
        return true;
    // Without a hook nobody can agree to lose the changes, so the answer is Cancel.
    const TUnsavedAnswer answer = Dialogs.AskUnsaved
                                      ? Dialogs.AskUnsaved(QString::fromUtf8(MsgUnsaved))
                                      : TUnsavedAnswer::Cancel;
    switch (answer) {
    case TUnsavedAnswer::Save:
        // SaveClick returns nothing; whether it succeeded is read from the modified state, which
        // WriteProjectFile has reset only after a complete write.
        SaveClick();
        return !m_host.ProjectModified(); // cancelled or failed: nothing is lost
    case TUnsavedAnswer::Discard:
        return true;
    case TUnsavedAnswer::Cancel:
        break;
    }
    return false;
}

void TFileHandling::Message(const QString &text)
{
    if (Dialogs.Message)
        Dialogs.Message(text);
}

void TFileHandling::NewClick()
{
    if (!MayDiscardChanges())
        return;
    NewProject();
}

void TFileHandling::NewProject()
{
    m_host.ClearProject();
    m_loader.ClearFileName();
    m_host.SelectEditMode();
    // Comes after the clearing and the mode change, so that what they altered does not count as
    // unsaved.
    m_host.ProjectSaved();
    UpdateTitle();
}

void TFileHandling::OpenClick()
{
    // The question comes before the file dialog. Cancelling the dialog after "Verwerfen" still
    // keeps the project, since nothing is cleared until OpenFile.
    if (!Dialogs.Open || !MayDiscardChanges())
        return;
    const auto chosen = Dialogs.Open(QString::fromUtf8(OpenTitle), m_startDir,
                                     QString::fromLatin1(ProjectFilter));
    if (!chosen || chosen->isEmpty())
        return;
    OpenFile(*chosen);
}

bool TFileHandling::OpenFile(const QString &fileName)
{
    // Any file can be chosen; one that is no project (a text file, say) leaves the project as
    // it is, so that "Speichern" cannot overwrite that file with an empty project.
    if (!m_loader.IsProjectFile(fileName)) {
        Message(QString::fromUtf8(MsgOpenFailed));
        return false;
    }
    // Has to precede SetProjectFile, because NewProject clears the loader's file name.
    NewProject();
    m_loader.SetProjectFile(fileName);
    // Runs before the load so that values found in the file replace the defaults and not the other
    // way round.
    if (BeforeLoad)
        BeforeLoad();
    m_host.ShowLoadingCover(true);
    const bool ok = m_loader.Load();
    if (!ok)
        Message(QString::fromUtf8(MsgOpenFailed));
    m_host.ShowLoadingCover(false);
    m_host.SelectEditMode();
    m_host.SelectFirstSheetTab();
    // Reading goes through the same setters as editing, so the project is declared saved only once
    // loading and tab selection are over.
    m_host.ProjectSaved();
    UpdateTitle();
    return ok;
}

void TFileHandling::SaveAsClick()
{
    m_host.HideProperties(); // what is still being typed belongs to what is saved
    std::optional<QString> chosen;
    if (Dialogs.Save)
        chosen = Dialogs.Save(QString::fromUtf8(SaveTitle), m_startDir,
                              QString::fromLatin1(ProjectFilter),
                              QString::fromLatin1(ProjectSuffix));
    if (chosen && !chosen->isEmpty()) {
        // Set before writing, because WriteProjectFile writes to the loader's FileName.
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
    // A new project has no file name yet, so Save becomes Save As, which does its own hiding of
    // the properties, title update and failure message.
    if (m_loader.FileName().isEmpty()) {
        SaveAsClick();
        return;
    }
    m_host.HideProperties(); // what is still being typed belongs to what is saved
    if (!WriteProjectFile())
        Message(QString::fromUtf8(MsgSaveFailed));
    UpdateTitle();
    m_host.HideProperties();
}

// An empty WriteBody counts as a failed write. On failure ProjectSaved is not called, so the
// project stays modified and MayDiscardChanges still holds back the caller.
bool TFileHandling::WriteProjectFile()
{
    const bool ok = WriteFileSafely(m_loader.FileName(), [this](QIODevice &device) {
        return WriteBody && WriteBody(m_loader, device);
    });
    if (ok)
        m_host.ProjectSaved();
    return ok;
}
