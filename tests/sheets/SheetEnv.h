/*
 * Builds a complete sheet host for the sheet tests and drives it the way a user would. The
 * constructor hands out the terminal and the loader through global setters, prepares the property
 * area and the kinds the loader can read, then creates the host with a first sheet. Tests add
 * instruments, send mouse and key events through Qt's own dispatch and read the outcome from the
 * public members. Save and Load pass a project through memory. Because the setters are global, two
 * environments must not be alive at once.
 */
#pragma once
// The sheet host with its tab strip, a property area, a channel list, a terminal and a file
// loader knowing the sheet and two instrument kinds: the world edit mode works in.
#include "uChannelTable.h"
#include "WiredTerminal.h"
#include "uDependencies.h"
#include "uEditMode.h"
#include "uEditPanel.h"
#include "uFileLoader.h"
#include "uPropertyEditor.h"
#include "uQVConvert.h"
#include "uQVKinds.h"
#include "uQVNumericDisp.h"
#include "uQVNumericOut.h"
#include "uRunSheet.h"
#include "uSheetBckgnd.h"
#include "uTabLeiste.h"
#include "uTerminal.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <memory>
#include <vector>

class TSheetEnv
{
public:
    explicit TSheetEnv(QChar separator = u',')
    {
        SetDecimalSeparator(separator);
        SetTerminal(&Term);
        SetFileLoad(&Loader);
        PropArea = std::make_unique<QWidget>();
        PropArea->resize(400, 900);
        TPropertyEditor::Init(PropArea.get());
        PropArea->show();
        TSheetBckgnd::EEInit();
        TSheetBckgnd::FLInit(Loader);
        InitInstrumentKinds(Loader);
        Host = std::make_unique<TRunSheet>();
        Host->resize(800, 621);
        Host->CreateFirstSheet();
        // Takes the place of popping a menu up: the menu is only noted, so a test can compare it
        // with the host's menus and is not held up by an open popup.
        Host->OpenMenu = [this](QMenu *m, const QPoint &) { OpenedMenus.push_back(m); };
        Host->show();
        Loader.SetProjectWriter([this](TFileLoad &l) { Host->SaveSheets(l); });
        ChannelArea = std::make_unique<QWidget>();
        Channels = new TChannelTable(ChannelArea.get());
    }
    // The widgets go first, while the global terminal and loader still lead to live objects. Only
    // then are the globals cleared, and Term and Loader themselves die after this body as members.
    ~TSheetEnv()
    {
        Host.reset();
        ChannelArea.reset();
        PropArea.reset();
        SetFileLoad(nullptr);
        SetTerminal(nullptr);
    }
    // The host's callbacks capture this and the globals hold the addresses of Term and Loader, so
    // a copy would share state tied to the original.
    TSheetEnv(const TSheetEnv &) = delete;
    TSheetEnv &operator=(const TSheetEnv &) = delete;

    TTabLeiste *Strip() const { return Host->TabLeiste(); }
    TEditMode &Edit() const { return Host->Edit(); }
    TSheet *Current() const { return CurrentSheet(); }
    TSheet *SheetAt(int i) const { return Host->Sheets().Sheet(i); }

    TQVNumericDisp *NewDisp(int left, int top)
    {
        TQVNumericDisp *d = TQVNumericDisp::CreateNew();
        d->SetLeft(left);
        d->SetTop(top);
        return d;
    }

    // Mouse input at a position in client coordinates of the current sheet, sent to w.
    void Mouse(QWidget *w, QEvent::Type type, QPoint sheetPos, Qt::MouseButton button,
               Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Going through global coordinates lets one sheet position serve any receiver: for a
        // snapshot at (100, 100), sheet position (110, 110) arrives as local (10, 10).
        const QPoint global = Current()->mapToGlobal(sheetPos);
        QMouseEvent e{type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, held,
                      mods};
        QApplication::sendEvent(w, &e);
    }
    void Press(QWidget *w, QPoint p, Qt::MouseButton b = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(w, QEvent::MouseButtonPress, p, b, b, mods);
    }
    void Move(QWidget *w, QPoint p, Qt::MouseButton held = Qt::LeftButton)
    {
        Mouse(w, QEvent::MouseMove, p, Qt::NoButton, held);
    }
    void Release(QWidget *w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        Mouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Sent to the host itself, whichever widget has the focus.
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(Host.get(), &e);
    }

    QByteArray Save()
    {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        Loader.SaveTo(buf);
        return buf.data();
    }
    void Load(const QByteArray &data)
    {
        // The present sheets are dropped first, so what a test finds afterwards came from the
        // data.
        Host->NewProject();
        QBuffer buf;
        buf.setData(data);
        buf.open(QIODevice::ReadOnly);
        Loader.LoadFrom(buf);
    }

    // Writes a one-colour picture file; empty when it cannot be written.
    static QString WritePicture(const QString &path, QSize size, const QColor &fill)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(fill);
        return img.save(path) ? path : QString();
    }
    // Lets queued layout work run: a scroll box shows or hides its scroll bars in a queued call.
    static void Settle()
    {
        // Several rounds, since a queued call may itself queue further work.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    TWiredTerminal Term;
    TFileLoad Loader;
    std::unique_ptr<QWidget> PropArea;
    std::unique_ptr<TRunSheet> Host;
    std::unique_ptr<QWidget> ChannelArea;
    TChannelTable *Channels = nullptr;
    std::vector<QMenu *> OpenedMenus;
};
