#pragma once
// The settings of an instrument kind, each declared once: its file key or keys, the caption and
// kind of its property row, and the kind's accessors. The kind's property listing and its file
// section are both made from the declarations. Files keep an order of their own, older than the
// listing's; FileOrder names it where it differs from the order of declaration.
//
//     s.Title(QStringLiteral("Numerische Ausgabe"));
//     s.Int(QStringLiteral("Nachkommastellen"), "decimal", &C::Decimals, &C::SetDecimals);
#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"
#include "uFLBind.h"
#include "uQVFont.h"

#include <QStringList>
#include <functional>
#include <vector>

class TQVElement;
class TFLSet;

// One file key of a setting and how it binds to the section.
struct TSettingKey
{
    QString Name;
    std::function<void(TFLBinder<TQVElement> &)> Bind;
    // Set for a key that older files lack: it is written only for the items this holds for
    // (those that leave its default), so that an older file keeps its bytes through a save.
    std::function<bool(TQVElement *)> WrittenFor = {};
};

// One declaration: the row it adds to the listing (none for a key the panel does not show) and
// its keys (none for titles, lines and descriptions).
struct TSettingDecl
{
    std::function<TEEEintrag *()> AddRow;
    std::vector<TSettingKey> Keys;
    std::function<void(TEEEintrag *)> RowMade;
};

class TSettingTable
{
public:
    // A new listing with a row per declaration, in declaration order, stacked; null without a
    // property panel.
    TEEListing *BuildListing() const;
    // The section's entries, in FileOrder. A key declared but not ordered, or ordered but not
    // declared, is a fault of the kind's description and stops the program at start-up.
    void BuildSection(TFLSet *set) const;

    // The order of the keys in files, where it differs from the order of declaration.
    void FileOrder(QStringList keys) { m_fileOrder = std::move(keys); }
    // Hands the row of the latest declaration to keep, once the listing is made.
    void Keep(std::function<void(TEEEintrag *)> rowMade);
    // Runs once every row of the listing is made, before they are stacked.
    void AfterRows(std::function<void()> f) { m_afterRows = std::move(f); }

    // A row of one's own (may be null: no row) with the keys it edits.
    void Custom(std::function<TEEEintrag *()> row, std::vector<TSettingKey> keys = {});
    // A key the panel does not show.
    void Key(TSettingKey key) { Custom({}, {std::move(key)}); }

    void Title(const QString &caption);
    void Line();
    void Description(int height, const QString &text);

    // The settings of the instrument base.
    void Geometry();    // "Position" and "Abmaße"; keys "position", "size"
    void BckGndColor(); // "Hintergrundfarbe"; key "bckGndColor"
    void FrameLine();   // "Rahmenfarbe", "Rahmenbreite"; keys "frameColor", "framewidth"
    void Frame();       // BckGndColor and FrameLine

protected:
    std::vector<TSettingDecl> m_decls;
    QStringList m_fileOrder;
    std::function<void()> m_afterRows;
};

// Which formula row a captioned kind shows first: its input or its target channel.
enum class TFormulaRow { Input, Output };

// The declarations of kind C, whose accessors are members of C (or of its bases) or callables
// taking C&. Reading an item of another kind gives a default value; writing one does nothing.
template <class C> class TKindSettings : public TSettingTable
{
public:
    // Accessors on C as the file section binds them.
    template <class G> static auto FileGet(G get)
    {
        using T = std::decay_t<std::invoke_result_t<G, C &>>;
        return [get](TQVElement *e) -> T {
            auto *c = dynamic_cast<C *>(e);
            return c ? std::invoke(get, *c) : T{};
        };
    }
    template <class S> static auto FileSet(S set)
    {
        return [set](TQVElement *e, const auto &v) {
            if (auto *c = dynamic_cast<C *>(e))
                std::invoke(set, *c, v);
        };
    }

    template <class G, class S> void Text(const QString &caption, const QString &key, G get, S set)
    {
        Custom([=] { return TEEEZeichenfeld::Add(caption, EEBind<C>(get, set)); },
               {StringKey(key, get, set)});
    }
    // A text with its switch ("Zeigen"), each with a key of its own.
    template <class G, class S, class GB, class SB>
    void TextShow(const QString &caption, const QString &key, G get, S set, const QString &showKey,
                  GB getShow, SB setShow, const QString &switchCaption = QStringLiteral("Zeigen"))
    {
        Custom(
            [=] {
                return TEEEZeichenUAuswahl::Add(caption, switchCaption, EEBind<C>(get, set),
                                                EEBind<C>(getShow, setShow));
            },
            {StringKey(key, get, set), BoolKey(showKey, getShow, setShow)});
    }
    // The formula row "Eingang" with its "Zeigen" switch (or captions of its own).
    template <class G, class S, class GB, class SB>
    void InputShow(const QString &key, G get, S set, const QString &showKey, GB getShow, SB setShow,
                   const QString &caption = QStringLiteral("Eingang"),
                   const QString &switchCaption = QStringLiteral("Zeigen"))
    {
        Custom(
            [=] {
                return TEEEEingangUAuswahl::Add(caption, switchCaption, EEBind<C>(get, set),
                                                EEBind<C>(getShow, setShow));
            },
            {StringKey(key, get, set), BoolKey(showKey, getShow, setShow)});
    }
    // The target channel row "Signalausgang" with its "Zeigen" switch.
    template <class G, class S, class GB, class SB>
    void OutputShow(const QString &key, G get, S set, const QString &showKey, GB getShow,
                    SB setShow)
    {
        Custom(
            [=] {
                return TEEEAusgangUAuswahl::Add(EEBind<C>(get, set), EEBind<C>(getShow, setShow));
            },
            {StringKey(key, get, set), BoolKey(showKey, getShow, setShow)});
    }
    // The formula row "Signaleingang".
    template <class G, class S> void Input(const QString &key, G get, S set)
    {
        Custom([=] { return TEEEEingang::Add(EEBind<C>(get, set)); }, {StringKey(key, get, set)});
    }
    // The target channel row "Ausgang".
    template <class G, class S> void Output(const QString &key, G get, S set)
    {
        Custom([=] { return TEEEAusgang::Add(EEBind<C>(get, set)); }, {StringKey(key, get, set)});
    }
    template <class G, class S>
    void Bool(const QString &caption, const QString &switchCaption, const QString &key, G get,
              S set)
    {
        Custom([=] { return TEEEAuswahlFeld::Add(caption, switchCaption, EEBind<C>(get, set)); },
               {BoolKey(key, get, set)});
    }
    // A choice box whose index is written as one of names.
    template <class G, class S>
    void Choice(const QString &caption, const QStringList &items, const QString &key,
                const QStringList &names, G get, S set)
    {
        Custom([=] { return TEEEAuswahlbox::Add(caption, items, EEBind<C>(get, set)); },
               {{key, [=](TFLBinder<TQVElement> &b) {
                     b.Enum(key, names, FileGet(get), FileSet(set));
                 }}});
    }
    template <class G, class S> void Int(const QString &caption, const QString &key, G get, S set)
    {
        Custom([=] { return TEEEIntFeld::Add(caption, EEBind<C>(get, set)); },
               {IntKey(key, get, set)});
    }
    template <class G, class S> void Real(const QString &caption, const QString &key, G get, S set)
    {
        Custom([=] { return TEEERealFeld::Add(caption, EEBind<C>(get, set)); },
               {RealKey(key, get, set)});
    }
    // Two whole numbers in one row and one key ("x=... y=...").
    template <class GX, class SX, class GY, class SY>
    void IntPairXY(const QString &caption, const QString &label1, const QString &label2,
                   const QString &key, GX getX, SX setX, GY getY, SY setY)
    {
        Custom(
            [=] {
                return TEEEIntPaar::Add(caption, label1, label2, EEBind<C>(getX, setX),
                                        EEBind<C>(getY, setY));
            },
            {{key, [=](TFLBinder<TQVElement> &b) {
                  b.IntXY(key, FileGet(getX), FileSet(setX), FileGet(getY), FileSet(setY));
              }}});
    }
    template <class G1, class S1, class G2, class S2>
    void RealPair(const QString &caption, const QString &label1, const QString &label2,
                  const QString &key1, G1 get1, S1 set1, const QString &key2, G2 get2, S2 set2)
    {
        Custom(
            [=] {
                return TEEERealPaar::Add(caption, label1, label2, EEBind<C>(get1, set1),
                                         EEBind<C>(get2, set2));
            },
            {RealKey(key1, get1, set1), RealKey(key2, get2, set2)});
    }
    template <class G1, class S1, class G2, class S2>
    void IntDouble(const QString &caption1, const QString &caption2, const QString &key1, G1 get1,
                   S1 set1, const QString &key2, G2 get2, S2 set2)
    {
        Custom(
            [=] {
                return TEEEIntDoppel::Add(caption1, caption2, EEBind<C>(get1, set1),
                                          EEBind<C>(get2, set2));
            },
            {IntKey(key1, get1, set1), IntKey(key2, get2, set2)});
    }
    template <class G1, class S1, class G2, class S2>
    void RealDouble(const QString &caption1, const QString &caption2, const QString &key1, G1 get1,
                    S1 set1, const QString &key2, G2 get2, S2 set2)
    {
        Custom(
            [=] {
                return TEEERealDoppel::Add(caption1, caption2, EEBind<C>(get1, set1),
                                           EEBind<C>(get2, set2));
            },
            {RealKey(key1, get1, set1), RealKey(key2, get2, set2)});
    }
    template <class G, class S> void Color(const QString &caption, const QString &key, G get, S set)
    {
        Custom([=] { return TEEEFarbe::Add(caption, EEBind<C>(get, set)); },
               {ColorKey(key, get, set)});
    }
    // "Schriftart", key "font", for a kind whose Font()/SetFont() hold a TFontValue.
    void Font()
    {
        Custom(
            [] {
                return TEEEFont::Add(QStringLiteral("Schriftart"),
                                     EEBind<C>(&C::Font, &C::SetFont));
            },
            {FontKey()});
    }
    template <class G, class S>
    void FileName(const QString &caption, const QString &key, G get, S set)
    {
        Custom([=] { return TEEEDateiauswahl::Add(caption, EEBind<C>(get, set)); },
               {StringKey(key, get, set)});
    }
    template <class G, class S>
    void PictureFile(const QString &caption, const QString &key, G get, S set)
    {
        Custom([=] { return TEEEBildDatei::Add(caption, EEBind<C>(get, set)); },
               {StringKey(key, get, set)});
    }

    // The start that the captioned kinds share: the title, a line, "Name" and the formula row
    // ("Eingang", or "Signalausgang" for a kind that sends), each with its "Zeigen" switch.
    void CaptionStart(const QString &title, const QString &showNameKey,
                      TFormulaRow row = TFormulaRow::Input,
                      const QString &sourceKey = QStringLiteral("source"))
    {
        Title(title);
        Line();
        NameShow(showNameKey);
        if (row == TFormulaRow::Output)
            OutputSourceShow(sourceKey, QStringLiteral("showSource"));
        else
            SourceShow(sourceKey, QStringLiteral("showSource"));
    }

    // The caption rows of a kind with name, formula and unit switches (TQVCaptioned).
    void NameShow(const QString &showKey)
    {
        TextShow(QStringLiteral("Name"), "denom", &C::Denom, &C::SetDenom, showKey, &C::ShowName,
                 &C::SetShowName);
    }
    void SourceShow(const QString &key, const QString &showKey)
    {
        InputShow(key, &C::GetSource, &C::SetSource, showKey, &C::ShowSource, &C::SetShowSource);
    }
    void OutputSourceShow(const QString &key, const QString &showKey)
    {
        OutputShow(key, &C::GetSource, &C::SetSource, showKey, &C::ShowSource, &C::SetShowSource);
    }
    void UnitShow()
    {
        TextShow(QStringLiteral("Einheit"), "unit", &C::UnitText, &C::SetUnitText, "showUnit",
                 &C::ShowUnit, &C::SetShowUnit);
    }

    // Single keys, for Custom rows and keys without a row.
    template <class G, class S> static TSettingKey StringKey(const QString &key, G get, S set)
    {
        return {key, [=](TFLBinder<TQVElement> &b) { b.String(key, FileGet(get), FileSet(set)); }};
    }
    template <class G, class S> static TSettingKey BoolKey(const QString &key, G get, S set)
    {
        return {key, [=](TFLBinder<TQVElement> &b) { b.Bool(key, FileGet(get), FileSet(set)); }};
    }
    template <class G, class S> static TSettingKey IntKey(const QString &key, G get, S set)
    {
        return {key, [=](TFLBinder<TQVElement> &b) { b.Integer(key, FileGet(get), FileSet(set)); }};
    }
    template <class G, class S> static TSettingKey RealKey(const QString &key, G get, S set)
    {
        return {key, [=](TFLBinder<TQVElement> &b) { b.Real(key, FileGet(get), FileSet(set)); }};
    }
    template <class G, class S> static TSettingKey ColorKey(const QString &key, G get, S set)
    {
        return {key, [=](TFLBinder<TQVElement> &b) { b.Color(key, FileGet(get), FileSet(set)); }};
    }
    // Entries at a position: get(c, index), set(c, index, value).
    template <class G, class S>
    static TSettingKey StringAtKey(const QString &key, int index, G get, S set)
    {
        return {key, [=](TFLBinder<TQVElement> &b) { b.StringAt(key, index, get, set); }};
    }
    template <class G, class S>
    static TSettingKey ColorAtKey(const QString &key, int index, G get, S set)
    {
        return {key, [=](TFLBinder<TQVElement> &b) { b.ColorAt(key, index, get, set); }};
    }
    static TSettingKey FontKey()
    {
        return {QStringLiteral("font"), [](TFLBinder<TQVElement> &b) { BindFontKey<C>(b); }};
    }
    // key, written only where get gives something other than its default.
    template <class G, class V> static TSettingKey NewerKey(TSettingKey key, G get, V defaultValue)
    {
        key.WrittenFor = [get, defaultValue](TQVElement *e) {
            auto *c = dynamic_cast<C *>(e);
            return !c || !(std::invoke(get, *c) == defaultValue);
        };
        return key;
    }
};
