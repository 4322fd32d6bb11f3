/*
 * Turns one table of setting declarations into two products: BuildListing walks it to make the
 * property rows, BuildSection walks it to bind the file keys. The declaring methods all end in
 * Custom, which appends to m_decls, so the order of the calls is the order of the rows. The row
 * and key callables are only stored at that point and run later, when a listing or a section is
 * built.
 */
#include "uQVSettings.h"

#include "uFileLoader.h"
#include "uQVControls.h"

#include <QtGlobal>

TEEListing *TSettingTable::BuildListing() const
{
    TEEListing *listing = TPropertyEditor::CreateListing();
    if (!listing)
        return nullptr;
    for (const TSettingDecl &d : m_decls) {
        // A declaration made by Key has an empty AddRow, and calling an empty std::function would
        // throw.
        if (!d.AddRow)
            continue;
        TEEEintrag *row = d.AddRow();
        // A row function may return null, and RowMade is then not called, so a pointer kept
        // through Keep is not set.
        if (row && d.RowMade)
            d.RowMade(row);
    }
    if (m_afterRows)
        m_afterRows();
    TPropertyEditor::ArrangeRows();
    return listing;
}

void TSettingTable::BuildSection(TFLSet *set) const
{
    TFLBinder<TQVElement> b(set);
    QStringList declared;
    for (const TSettingDecl &d : m_decls)
        for (const TSettingKey &k : d.Keys)
            declared << k.Name;
    // Without a FileOrder the keys are bound in the order they were declared.
    const QStringList order = m_fileOrder.isEmpty() ? declared : m_fileOrder;
    QStringList a = declared, o = order;
    a.sort();
    o.sort();
    // Sorted, the two lists differ as soon as a key is missing, extra or misspelt on either side.
    // Once they are equal, a duplicate in one is also in the other, and removeDuplicates returns
    // how many it took out: a, b, b on both sides gives 1 and stops the program.
    if (a != o || a.removeDuplicates() != 0)
        qFatal("%s: the keys declared and their file order do not match", qPrintable(set->Name()));
    for (const QString &name : order) {
        const TSettingKey *key = nullptr;
        for (const TSettingDecl &d : m_decls)
            for (const TSettingKey &k : d.Keys)
                if (k.Name == name)
                    key = &k;
        // key is not null here, because the check above has shown that each name in order is
        // declared exactly once.
        key->Bind(b);
        // Find looks the entry up by name, so Bind has to run first.
        if (key->WrittenFor)
            if (TFLEintrag *entry = set->Find(name))
                entry->WrittenFor = [f = key->WrittenFor](const TFLItem &item) {
                    // An item that As cannot give as a TQVElement is written, since the condition
                    // has nothing to judge it by.
                    TQVElement *e = item.As<TQVElement>();
                    return !e || f(e);
                };
    }
}

void TSettingTable::Keep(std::function<void(TEEEintrag *)> rowMade)
{
    // Applies to the declaration appended last, so it must directly follow it. A second call
    // replaces the first, and a call before any declaration has no effect.
    if (!m_decls.empty())
        m_decls.back().RowMade = std::move(rowMade);
}

void TSettingTable::Custom(std::function<TEEEintrag *()> row, std::vector<TSettingKey> keys)
{
    m_decls.push_back({std::move(row), std::move(keys), {}});
}

void TSettingTable::Title(const QString &caption)
{
    Custom([caption] { return TEEETitel::Add(caption); });
}

void TSettingTable::Line()
{
    Custom([] { return TEEELinie::Add(); });
}

void TSettingTable::Description(int height, const QString &text)
{
    Custom([height, text] { return TEEEBeschreibung::Add(height, text); });
}

using E = TQVElement;
using TElementSettings = TKindSettings<E>;

void TSettingTable::Geometry()
{
    // One row and one key carry both numbers, so left and top are bound together, as are width and
    // height below.
    Custom(
        [] {
            return TEEEIntPaar::Add(QStringLiteral("Position"), QStringLiteral("X ="),
                                    QStringLiteral("Y ="), EEBind<E>(&E::Left, &E::SetLeft),
                                    EEBind<E>(&E::Top, &E::SetTop));
        },
        {{QStringLiteral("position"), [](TFLBinder<E> &b) {
              b.IntXY(QStringLiteral("position"), &E::Left, &E::SetLeft, &E::Top, &E::SetTop);
          }}});
    Custom(
        [] {
            return TEEEIntPaar::Add(QStringLiteral("Abmaße"), QStringLiteral("Breite"),
                                    QStringLiteral("Höhe"), EEBind<E>(&E::Width, &E::SetWidth),
                                    EEBind<E>(&E::Height, &E::SetHeight));
        },
        {{QStringLiteral("size"), [](TFLBinder<E> &b) {
              b.IntXY(QStringLiteral("size"), &E::Width, &E::SetWidth, &E::Height, &E::SetHeight);
          }}});
}

void TSettingTable::BckGndColor()
{
    Custom(
        [] {
            return TEEEFarbe::Add(QStringLiteral("Hintergrundfarbe"),
                                  EEBind<E>(&E::GetBckGndColor, &E::SetBckGndColor));
        },
        {TElementSettings::ColorKey("bckGndColor", &E::GetBckGndColor, &E::SetBckGndColor)});
}

void TSettingTable::FrameLine()
{
    Custom(
        [] {
            return TEEEFarbe::Add(QStringLiteral("Rahmenfarbe"),
                                  EEBind<E>(&E::FrameColor, &E::SetFrameColor));
        },
        {TElementSettings::ColorKey("frameColor", &E::FrameColor, &E::SetFrameColor)});
    Custom(
        [] {
            return TEEEIntFeld::Add(QStringLiteral("Rahmenbreite"),
                                    EEBind<E>(&E::FrameWidth, &E::SetFrameWidth));
        },
        {TElementSettings::IntKey("framewidth", &E::FrameWidth, &E::SetFrameWidth)});
}

void TSettingTable::Frame()
{
    BckGndColor();
    FrameLine();
}
