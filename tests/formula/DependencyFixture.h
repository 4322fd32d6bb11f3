/*
 * Shows which element receives what when a frame is decoded. Place puts elements into Lists,
 * CompileAll takes them from there and registers them with the channels of Term, and Feed decodes
 * a frame, after which Log tells what was handed to whom and in which order. Terminal and element
 * source are reached through global settings, so SetUp installs them and TearDown takes them back.
 */
#pragma once
// A terminal, an element source and recording elements for driving frames through Decode.
#include "FormulaTestUtil.h"
#include "uDependencies.h"
#include "WiredTerminal.h"
#include "uFormulaBase.h"
#include "uQVConvert.h"
#include "uTerminal.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Writes every hand-over into a shared log as "name=value" or "name:'text'".
class TRecordingElement : public TFormulaBase
{
public:
    TRecordingElement(std::vector<std::string> *log, std::string name, int inputKind,
                      const QString &source)
        : m_log(log), m_name(std::move(name))
    {
        InputKind = inputKind;
        Source = source;
        TypeTag = QString::fromStdString(m_name);
    }

    void SetValue(double v) override
    {
        // The entry is written after the base class has run. The number has up to six significant
        // digits, so 20.0 is logged as 20.
        TFormulaBase::SetValue(v);
        if (m_log)
            m_log->push_back(m_name + '=' + QString::number(v).toStdString());
    }
    void SetText(const QString &s) override
    {
        TFormulaBase::SetText(s);
        if (m_log)
            m_log->push_back(m_name + ":'" + s.toStdString() + '\'');
    }
    void UpdateDisplay() override
    {
        ++Updates;
        TFormulaBase::UpdateDisplay();
    }

    int Updates = 0;

private:
    std::vector<std::string> *m_log;
    std::string m_name;
};

class DependencyFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(u'.');
        SetTerminal(&Term);
        SetElementSource(&Lists);
    }
    void TearDown() override
    {
        // The pointers lead to members of this fixture and must not outlive it.
        SetElementSource(nullptr);
        SetTerminal(nullptr);
    }

    // Places a new element on sheet (0-based), after the ones already there.
    TRecordingElement *Place(int sheet, const std::string &name, int inputKind, const char *source,
                             std::vector<std::string> *log = nullptr)
    {
        // The fixture owns the element and the sheets hold only its address, which stays the same
        // when m_owned grows.
        m_owned.push_back(std::make_unique<TRecordingElement>(log ? log : &Log, name, inputKind,
                                                              QString::fromUtf8(source)));
        // Sheets are added as needed: placing on sheet 1 first also creates an empty sheet 0.
        if (int(Lists.Sheets.size()) <= sheet)
            Lists.Sheets.resize(std::size_t(sheet) + 1);
        Lists.Sheets[std::size_t(sheet)].push_back(m_owned.back().get());
        return m_owned.back().get();
    }

    // What a receive thread does for one frame.
    bool Feed(const char *frame)
    {
        // Decode is called with DecodeLock held, and so are Calculate and DeliverText where a test
        // calls them directly.
        std::lock_guard lock(Term.DecodeLock);
        return Term.Decode(QString::fromLatin1(frame), nullptr);
    }

    std::vector<TFormulaBase *> Dependents(int channel) const
    {
        const auto &list = Term.Kanal[std::size_t(channel)].Dependents;
        return std::vector<TFormulaBase *>(list.begin(), list.end());
    }
    std::vector<TFormulaBase *> Writers(int channel) const
    {
        const auto &list = Term.Kanal[std::size_t(channel)].Writers;
        return std::vector<TFormulaBase *>(list.begin(), list.end());
    }

    TWiredTerminal Term;
    TElementLists Lists;
    std::vector<std::string> Log;

private:
    std::vector<std::unique_ptr<TRecordingElement>> m_owned;
};
