/*
 * Builds the surroundings a property row needs and an object for it to edit. TPanelEnv sets up the
 * editor's shared static state and resets it on destruction, so it has to exist before a listing
 * or row is created, and one at a time. TARGET_ACC joins a getter and a setter of TTarget into the
 * accessor a row takes.
 */
#pragma once
// A property area and an object with one setting of every row type, bound like an instrument's.
#include "uPropertyEditor.h"
#include "uQVConvert.h"
#include "uQVFont.h"

#include <QObject>
#include <QWidget>
#include <memory>

class TTarget : public QObject
{
public:
    int Int = 0;
    int Int2 = 0;
    double Real = 0;
    double Real2 = 0;
    QString Text;
    bool Flag = false;
    uint32_t Colour = 0;
    TFontValue Font;
    int Choice = 0;
    QString File;
    // Counts setter calls, including those whose value was refused, so a test can tell "not
    // called" from "called without effect".
    int Sets = 0;

    int GetInt() const { return Int; }
    // Refuses what an instrument would refuse.
    void SetInt(int v)
    {
        ++Sets;
        if (v <= 9000)
            Int = v;
    }
    int GetInt2() const { return Int2; }
    void SetInt2(int v) { ++Sets, Int2 = v; }
    double GetReal() const { return Real; }
    void SetReal(double v) { ++Sets, Real = v; }
    double GetReal2() const { return Real2; }
    void SetReal2(double v) { ++Sets, Real2 = v; }
    QString GetText() const { return Text; }
    // Keeps ten characters at most: "abcdefghijkl" is stored as "abcdefghij", so the object may
    // hold something other than what was typed.
    void SetText(const QString &s) { ++Sets, Text = s.left(10); }
    bool GetFlag() const { return Flag; }
    void SetFlag(bool b) { ++Sets, Flag = b; }
    uint32_t GetColour() const { return Colour; }
    void SetColour(uint32_t c) { ++Sets, Colour = c; }
    TFontValue GetFont() const { return Font; }
    void SetFont(const TFontValue &f) { ++Sets, Font = f; }
    int GetChoice() const { return Choice; }
    void SetChoice(int c) { ++Sets, Choice = c; }
    QString GetFile() const { return File; }
    void SetFile(const QString &f) { ++Sets, File = f; }
};

#define TARGET_ACC(get, set) EEBind<TTarget>(&TTarget::get, &TTarget::set)

class TPanelEnv
{
public:
    explicit TPanelEnv(QChar separator = u',')
    {
        SetDecimalSeparator(separator);
        Area = std::make_unique<QWidget>();
        Area->resize(400, 900);
        TPropertyEditor::Init(Area.get());
        Area->hide();
        // The handler keeps a pointer to this object, which is why the destructor removes it and
        // copying is forbidden below.
        TPropertyEditor::SetMessageHandler([this](const QString &m) { Messages.push_back(m); });
    }
    ~TPanelEnv()
    {
        TPropertyEditor::SetMessageHandler({});
        TPropertyEditor::Dialogs() = TEEDialogs{};
        TPropertyEditor::Files() = TEEFileContext{};
        Area.reset();
    }
    TPanelEnv(const TPanelEnv &) = delete;
    TPanelEnv &operator=(const TPanelEnv &) = delete;

    std::unique_ptr<QWidget> Area;
    std::vector<QString> Messages;
};
