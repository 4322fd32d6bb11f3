#include "uQVNumericDisp.h"
#include "uQVCaptionRow.h"
#include "uQVSharedSettings.h"

#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uQVConvert.h"
#include "uSheetList.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <vector>

int TextWidthOf(const QString &text, const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

int TextHeightOf(const QFont &font)
{
    return QFontMetrics(font).boundingRect(QStringLiteral("Qg")).height();
}

uint32_t BlendColor(uint32_t c1, uint32_t c2, double f)
{
    f = std::clamp(f, 0.0, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = double((c1 >> shift) & 0xFF);
        const double b = double((c2 >> shift) & 0xFF);
        out |= uint32_t(f * a + (1 - f) * b) << shift;
    }
    return out;
}

namespace {
struct TWeight
{
    int Src;
    double W;
};

// For each destination pixel the source pixels it covers and their weights (summing to 1).
std::vector<std::vector<TWeight>> AreaWeights(int srcLen, int dstLen)
{
    std::vector<std::vector<TWeight>> table(std::size_t(std::max(dstLen, 0)));
    if (srcLen <= 0 || dstLen <= 0)
        return table;
    const double s = double(srcLen) / dstLen;
    auto snap = [](double v) {
        const double r = std::round(v);
        return std::abs(v - r) < 0.000001 ? r : v;
    };
    for (int i = 0; i < dstLen; ++i) {
        const double from = snap(i * s);
        const double to = std::min(snap((i + 1) * s), double(srcLen));
        for (int j = int(std::floor(from)); j < to && j < srcLen; ++j) {
            const double part = std::min(to, j + 1.0) - std::max(from, double(j));
            if (part > 0)
                table[std::size_t(i)].push_back({j, part / s});
        }
    }
    return table;
}

template <class At> QRgb Mix(const std::vector<TWeight> &weights, At at)
{
    double r = 0, g = 0, b = 0;
    for (const TWeight &w : weights) {
        const QRgb p = at(w.Src);
        r += w.W * qRed(p);
        g += w.W * qGreen(p);
        b += w.W * qBlue(p);
    }
    auto ch = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return qRgb(ch(r), ch(g), ch(b));
}
} // namespace

void ResampleBitmap(const QImage &srcIn, QImage &dst)
{
    if (dst.isNull() || srcIn.isNull())
        return;
    const QImage src = srcIn.convertToFormat(QImage::Format_RGB32);
    if (dst.format() != QImage::Format_RGB32)
        dst = dst.convertToFormat(QImage::Format_RGB32);
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();

    QImage mid(dw, sh, QImage::Format_RGB32);
    const auto across = AreaWeights(sw, dw);
    for (int y = 0; y < sh; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(mid.scanLine(y));
        for (int x = 0; x < dw; ++x)
            out[x] = Mix(across[std::size_t(x)], [in](int i) { return in[i]; });
    }
    const auto down = AreaWeights(sh, dh);
    for (int x = 0; x < dw; ++x)
        for (int y = 0; y < dh; ++y)
            dst.setPixel(x, y, Mix(down[std::size_t(y)], [&mid, x](int i) {
                             return reinterpret_cast<const QRgb *>(mid.constScanLine(i))[x];
                         }));
}

void ApplyFontValue(QWidget *w, const TFontValue &f)
{
    w->setFont(ToQFont(f));
    QPalette pal = w->palette();
    const QColor c = ToQColorOr(f.Color, Qt::black);
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    w->setPalette(pal);
}

QString CaptionText(const TQVElement &e, bool showName, bool showSource)
{
    QString t;
    if (showName && !e.Denom().isEmpty())
        t = e.Denom() + u'=';
    if (showSource && !e.Source.isEmpty())
        t += e.Source + u'=';
    return t;
}

namespace {
TFontValue DefaultFont(int size)
{
    TFontValue f;
    f.Size = size;
    return f;
}
} // namespace

TQVNumericDisp::TQVNumericDisp(QWidget *owner) : TQVElement(owner)
{
    TypeTag = QStringLiteral("TQVNumericDisp");
    InputKind = 1;
    QVFileLoadSet = s_section;
    resize(200, 50);
    ValueLabel = new QLabel(QStringLiteral("0,00"), this);
    ValueLabel->setGeometry(8, 8, width() - 16, height() - 16);
    ValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    NameLabel = new QLabel(this);
    NameLabel->setGeometry(8, 8, width() - 16, height() - 16);
    NameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const TFontValue font = DefaultFont(16);
    ApplyFontValue(ValueLabel, font);
    ApplyFontValue(NameLabel, font);
    Relayout();
    CreateEditComp();
    Value = 0;
    ValueIsNumber = true;
    TimerRefresh = true;
    UpdateDisplay();
}

TQVNumericDisp *TQVNumericDisp::CreateNew()
{
    return CreateOnCurrentSheet<TQVNumericDisp>();
}

void TQVNumericDisp::UpdateDisplay()
{
    // The pending flag stays set: from the first value on, every refresh tick redraws.
    const TValueSnapshot v = TakeValue();
    if (!v.ValueIsNumber)
        return;
    QString t;
    if (!FloatToTextCheck(v.Value, t))
        return;
    QString shown = FormatDecimals(t, m_decimals, m_fixedDecimal);
    if (m_showUnit)
        shown += m_unitText;
    ValueLabel->setText(shown);
    Relayout(); // a longer number takes its room from the caption
}

void TQVNumericDisp::ResetValue()
{
    SetValueLocked(0);
    UpdateDisplay();
}

void TQVNumericDisp::UpdateCaption()
{
    NameLabel->setText(CaptionText(*this, m_showName, m_showSource));
    Relayout();
}

void TQVNumericDisp::Relayout()
{
    // The name from w + 3, the value up to W - w - 3, their labels overlapping by 6 pixels.
    const int w = FrameWidth();
    const int W = width(), H = height();
    TCaptionRow row;
    row.CaptionLeft = w + 3;
    row.ValueRight = W - w - 3;
    row.Gap = -6;
    row.ValueLeftAlone = w - 3;
    row.CaptionTop = row.ValueTop = w;
    row.CaptionHeight = row.ValueHeight = std::max(0, H - 2 * w);
    PlaceCaptionRow(row, NameLabel, ValueLabel, NameLabel->text(), ValueLabel->text());
}

void TQVNumericDisp::SetDecimals(int n)
{
    m_decimals = ClampTo(n, 0, MaxDecimals);
    SetValueLocked(TakeValue().Value);
    UpdateDisplay();
    SyncEditComp();
}

void TQVNumericDisp::SetFixedDecimal(bool b)
{
    m_fixedDecimal = b;
    UpdateDisplay();
    SyncEditComp();
}

void TQVNumericDisp::SetUnitText(const QString &s)
{
    m_unitText = s.left(MaxUnitLength);
    UpdateDisplay();
    SyncEditComp();
}

void TQVNumericDisp::SetShowName(bool b)
{
    m_showName = b;
    UpdateCaption();
    SyncEditComp();
}

void TQVNumericDisp::SetShowSource(bool b)
{
    m_showSource = b;
    UpdateCaption();
    SyncEditComp();
}

void TQVNumericDisp::SetShowUnit(bool b)
{
    m_showUnit = b;
    UpdateDisplay();
    SyncEditComp();
}

TFontValue TQVNumericDisp::Font() const
{
    return FromQFont(ValueLabel->font(), m_fontColor);
}

void TQVNumericDisp::SetFont(const TFontValue &f)
{
    m_fontColor = f.Color;
    ApplyFontValue(ValueLabel, f);
    ApplyFontValue(NameLabel, f);
    Relayout();
    SyncEditComp();
}

void TQVNumericDisp::EEInit()
{
    using C = TQVNumericDisp;
    s_listing = TPropertyEditor::CreateListing();
    if (!s_listing)
        return;
    TEEETitel::Add(QStringLiteral("Numerische Digitalanzeige"));
    TEEELinie::Add();
    TEEEZeichenUAuswahl::Add(QStringLiteral("Name"), QStringLiteral("Zeigen"),
                             EEBind<C>(&C::Denom, &C::SetDenom),
                             EEBind<C>(&C::ShowName, &C::SetShowName));
    TEEEEingangUAuswahl::Add(EEBind<C>(&C::GetSource, &C::SetSource),
                             EEBind<C>(&C::ShowSource, &C::SetShowSource));
    TEEEZeichenUAuswahl::Add(QStringLiteral("Einheit"), QStringLiteral("Zeigen"),
                             EEBind<C>(&C::UnitText, &C::SetUnitText),
                             EEBind<C>(&C::ShowUnit, &C::SetShowUnit));
    TEEELinie::Add();
    AddGeometryRows();
    TEEELinie::Add();
    TEEEIntFeld::Add(QStringLiteral("Nachkommastellen"), EEBind<C>(&C::Decimals, &C::SetDecimals));
    TEEEAuswahlFeld::Add(QStringLiteral("Feste Kommastellen"), QString(),
                         EEBind<C>(&C::FixedDecimal, &C::SetFixedDecimal));
    TEEELinie::Add();
    TEEEFont::Add(QStringLiteral("Schriftart"), EEBind<C>(&C::Font, &C::SetFont));
    AddFrameRows();
    TEEELinie::Add();
    TEEEBeschreibung::Add(
        140, QStringLiteral("Zeigt Zahlenwert numerisch an, der sich aus der in Eingang "
                            "definierten Berechnungsvorschrift bestimmt. Eingangswerte müssen "
                            "als Zahlenwert (\"F\") formatiert sein \r\nBsp: Eingang \"#5+1\" "
                            "führt mit Befehl \"#5F12,3;\" zur Anzeige \"13,3\""));
    TEEELinie::Add();
    TPropertyEditor::ArrangeRows();
}

TQVElement *TQVNumericDisp::Duplicate()
{
    return DuplicateInto(CreateNew());
}

void TQVNumericDisp::FLInit(TFileLoad &loader)
{
    using C = TQVNumericDisp;
    s_section = loader.AddSet(QStringLiteral("QVNUMERICDISP"),
                              [] { return TFLItem::Of<TQVElement>(CreateNew()); });
    TFLBinder<TQVElement> b(s_section);
    b.String(QStringLiteral("denom"), &C::Denom, &C::SetDenom);
    b.String(QStringLiteral("source"), &C::GetSource, &C::SetSource);
    b.String(QStringLiteral("unit"), &C::UnitText, &C::SetUnitText);
    BindGeometryKeys(b);
    b.Bool(QStringLiteral("showName"), &C::ShowName, &C::SetShowName);
    b.Bool(QStringLiteral("showSource"), &C::ShowSource, &C::SetShowSource);
    b.Bool(QStringLiteral("showUnit"), &C::ShowUnit, &C::SetShowUnit);
    b.Integer(QStringLiteral("decimal"), &C::Decimals, &C::SetDecimals);
    b.Bool(QStringLiteral("fixedDecimal"), &C::FixedDecimal, &C::SetFixedDecimal);
    BindFontKey<C>(b);
    BindFrameKeys(b);
}
