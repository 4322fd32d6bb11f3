#pragma once
// The real main window with its file dialogs and the unsaved-changes question answered by the
// test, and the few inputs the edit tests give it.
#include "ControlEvents.h"
#include "uEditHistory.h"
#include "uEditMode.h"
#include "uEditPanel.h"
#include "uFileHandling.h"
#include "uFileLoader.h"
#include "uInit.h"
#include "uMain.h"
#include "uQVControls.h"
#include "uQVConvert.h"
#include "uRunSheet.h"
#include "uSheetList.h"
#include "uTab.h"
#include "uTabLeiste.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TMainFormEnv
{
public:
    TMainFormEnv()
    {
        SetDecimalSeparator(u',');
        Form = std::make_unique<TMainForm>();
        Init(*Form);
        TFileDialogs &d = Form->Files->Dialogs;
        WindowQuestion = d.AskUnsaved;
        d.Open = [this](const QString &, const QString &, const QString &) { return OpenAnswer; };
        d.Save = [this](const QString &, const QString &, const QString &, const QString &) {
            ++SaveDialogs;
            return SaveAnswer;
        };
        d.Message = [this](const QString &text) { Messages << text; };
        d.AskUnsaved = [this](const QString &text) {
            Questions << text;
            return Answer;
        };
    }
    ~TMainFormEnv() { Form.reset(); }
    TMainFormEnv(const TMainFormEnv &) = delete;
    TMainFormEnv &operator=(const TMainFormEnv &) = delete;

    TRunSheet &Sheets() const { return *Form->RunSheet; }
    TEditHistory &History() const { return Form->RunSheet->History(); }
    TTabLeiste &Strip() const { return *Form->RunSheet->TabLeiste(); }
    QString Path(const QString &name) const { return Dir.filePath(name); }

    // The project as "Speichern" would write it.
    QByteArray ProjectText() const
    {
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        Form->Loader->SaveTo(text);
        return text.data();
    }

    // The instruments of sheet i in stacking order, sub-elements left out.
    std::vector<TQVElement *> Instruments(int i) const
    {
        std::vector<TQVElement *> out;
        if (TSheet *s = Sheets().Sheets().Sheet(i))
            for (TQVElement *e : s->Elements())
                if (!e->IsSubElement)
                    out.push_back(e);
        return out;
    }

    // A key as the sheets receive it in edit mode.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods, QString(), autoRepeat);
        QApplication::sendEvent(Form->RunSheet, &e);
    }

    // A drag of e's snapshot by offset, in the sheet's coordinates.
    void Drag(TQVElement *e, QPoint offset)
    {
        TEditCompView *view = EditCompOf(e);
        QWidget *sheet = CurrentSheet();
        const QPoint start = e->pos() + QPoint(5, 5);
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
            const QPoint global = sheet->mapToGlobal(at);
            QMouseEvent ev{
                type,          QPointF(view->mapFromGlobal(global)), QPointF(global), b, held,
                Qt::NoModifier};
            QApplication::sendEvent(view, &ev);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, start + offset / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, start + offset, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + offset, Qt::LeftButton, Qt::NoButton);
    }

    // The tab strip's menu, opened on tab i, and its command.
    void SheetMenu(int i, const QString &command)
    {
        TTab *tab = Strip().Tab(i);
        ctlevents::Click(tab, tab->rect().center(), Qt::RightButton);
        for (QAction *a : Strip().Menu()->actions())
            if (a->text() == command)
                a->trigger();
        Strip().Menu()->hide();
    }

    std::unique_ptr<TMainForm> Form;
    QTemporaryDir Dir;
    std::optional<QString> OpenAnswer;
    std::optional<QString> SaveAnswer;
    int SaveDialogs = 0;
    QStringList Messages;
    TUnsavedAnswer Answer = TUnsavedAnswer::Cancel;
    QStringList Questions;
    // The question as the window asks it, in its own message box.
    std::function<TUnsavedAnswer(const QString &)> WindowQuestion;
};
