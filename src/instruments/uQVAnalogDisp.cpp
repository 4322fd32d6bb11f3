/*
 * Combines a TAnalogDisp gauge with caption lines, numbers and scale labels, and keeps them laid
 * out around each other. The instrument itself is the input; OutLine holds the name, source and
 * value of the output. A received value passes through UpdateDisplay to the needle as a fraction
 * of the scale, and a dragged knob goes the other way, to a number while it moves and to OutLine
 * and SendNumber on release. After a change of text, font or switches UpdateLabels has to run
 * before Relayout, because it sets the heights Relayout divides the space by. Describe ties the
 * settings to the property panel and their names in the file.
 */
#include "uQVAnalogDisp.h"

#include "uQVCaptionRow.h"
#include "uQVDrawing.h"
#include "uQVGaugeSettings.h"
#include "uQVScale.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint32_t AnalogBckGnd = 0x00F0F0F0;

bool ProjectLoading()
{
    // Without a loader nothing is being loaded, so a null FileLoad() counts as false.
    return FileLoad() && FileLoad()->Loading();
}

void CopyFont(const QLabel *from, QLabel *to)
{
    to->setFont(from->font());
    // The palette carries the text colour, which a font does not.
    to->setPalette(from->palette());
}

QLabel *MakeLabel(QWidget *parent, Qt::Alignment align, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    // Names and formulas are user text; with the default format QLabel would render something like
    // "<b>" as markup.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align | Qt::AlignVCenter);
    // Hidden explicitly, or the label would appear together with its parent before a layout has
    // placed it.
    l->hide();
    return l;
}

// One caption line: the name, the unit (when no number carries it), the formula and the closing
// "=" in front of a number.
QString Caption(bool showName, const QString &name, const QString &unitPart, bool showSource,
                const QString &sourcePrefix, const QString &source, bool closing)
{
    // With name "U", source "#5", prefix "=" and a closing sign the result is "U=#5="; without a
    // number but with the unit V it is "U in V=#5".
    QString c;
    if (showName)
        c += name;
    c += unitPart;
    if (showSource)
        c += sourcePrefix + source;
    if (closing)
        c += u'=';
    return c;
}
} // namespace

TQVAnalogDisp::TQVAnalogDisp(QWidget *owner) : TQVKind(owner)
{
    InputKind = 1;
    resize(200, 40);
    SetBckGndColor(AnalogBckGnd);
    OutLine = CreateSubElement(this, 3);
    Gauge = new TAnalogDisp(this);
    Gauge->move(0, 0);
    // Gives the knob position that belongs to the stored output value, worked out at each call so
    // that it follows a changed scale.
    Gauge->RestPos = [this] { return ValueToFraction(OutLine->TakeValue().Value); };
    connect(Gauge, &TQVGauge::Dragged, this, [this] { ShowOutValue(); });
    // Only the release sends; the drag signal above just updates the number shown.
    connect(Gauge, &TQVGauge::Released, this, [this] { SendSlider(); });

    NameLabel = MakeLabel(this, Qt::AlignLeft);
    OutNameLabel = MakeLabel(this, Qt::AlignLeft);
    ValueLabel = MakeLabel(this, Qt::AlignRight, QStringLiteral("0"));
    OutValueLabel = MakeLabel(this, Qt::AlignRight, QStringLiteral("0"));
    for (QLabel *l : {NameLabel, OutNameLabel, ValueLabel, OutValueLabel})
        l->setGeometry(8, 8, width() - 16, height() - 16);
    // NameLabel gets its font first because the other labels, those of the scale included, copy
    // theirs from it.
    ApplyFontValue(NameLabel, TFontValue{});
    for (QLabel *l : {OutNameLabel, ValueLabel, OutValueLabel})
        CopyFont(NameLabel, l);
    // The first scale label is never removed; UpdateLabels and PlaceScaleLabels call front() and
    // rely on it.
    ScaleLabels.push_back(MakeLabel(this, Qt::AlignLeft));

    CreateEditComp();
    Value = 0;
    ValueIsNumber = true;
    TimerRefresh = true;
    RebuildScaleLabels();
    UpdateLabels();
    Relayout();
}

double TQVAnalogDisp::ValueToFraction(double v) const
{
    return ScaleFraction(v, m_minScale, m_maxScale);
}

double TQVAnalogDisp::FractionToValue(double f) const
{
    return ScaleValue(f, m_minScale, m_maxScale);
}

QString TQVAnalogDisp::NumberText(double v) const
{
    QString t = ScaleNumberText(v, m_decimals);
    // The unit is joined to the digits without a space. BuildCaptions leaves it out of the caption
    // while numbers are shown, so it appears once.
    if (ShowUnit() && !UnitText().isEmpty())
        t += UnitText();
    return t;
}

void TQVAnalogDisp::UpdateDisplay()
{
    TQVElement::UpdateDisplay();
    // One snapshot serves the type check, the needle and the number, so they cannot come from
    // different values. A value that is no number leaves needle and text as they were.
    const TValueSnapshot v = TakeValue();
    if (!v.ValueIsNumber)
        return;
    Gauge->SetNeedlePos(ValueToFraction(v.Value));
    if (!m_showNumeric)
        return;
    const QString t = NumberText(v.Value);
    // An unchanged text needs no new layout, which spares the work for values that differ only
    // beyond the decimals shown.
    if (t == ValueLabel->text())
        return;
    ValueLabel->setText(t);
    // Only the width of the number has changed, not the row heights, so the full Relayout is not
    // needed.
    PlaceCaptionRows();
}

void TQVAnalogDisp::ResetValue()
{
    SetValueLocked(0);
    // Shows the zero at once instead of at the next refresh.
    UpdateDisplay();
}

void TQVAnalogDisp::ShowOutValue()
{
    if (!m_showNumeric)
        return;
    // Read from the knob, since OutLine->Value is not written until SendSlider runs.
    OutValueLabel->setText(NumberText(FractionToValue(Gauge->SliderPos())));
    PlaceCaptionRows();
}

TActivity TQVAnalogDisp::SendSlider()
{
    const double v = FractionToValue(Gauge->SliderPos());
    {
        // The lock covers the store alone; the block ends before SendNumber so that sending does
        // not run under it.
        auto lock = LockDecode();
        OutLine->Value = v;
    }
    return SendNumber(*OutLine, v);
}

void TQVAnalogDisp::ShowCompileState()
{
    if (!IsSubElement)
        SetFramePenColor(ModeCompileStateColor(Mode(), *this, *OutLine));
}

void TQVAnalogDisp::UpdateCaption()
{
    UpdateLabels();
    Relayout();
}

void TQVAnalogDisp::SourceChanged()
{
    UpdateLabels();
    Relayout();
}

void TQVAnalogDisp::BuildCaptions()
{
    // The caption names the unit only when no number carries it: "U in V" without numbers, "U="
    // followed by "12V" with them.
    const QString unitPart = ShowUnit() && !UnitText().isEmpty() && !m_showNumeric
                                 ? QStringLiteral(" in ") + UnitText()
                                 : QString();
    // The label of a direction the mode does not use keeps its old text; UpdateLabels hides it.
    // The closing "=" needs a name or source before it, otherwise it would stand alone.
    if (Mode() != TAnalogDisp::ModeOut)
        NameLabel->setText(Caption(ShowName(), Denom(), unitPart, ShowSource(), QStringLiteral("="),
                                   Source, m_showNumeric && (ShowName() || ShowSource())));
    if (Mode() != TAnalogDisp::ModeIn)
        OutNameLabel->setText(Caption(m_showOutName, OutLine->Denom(), unitPart, m_showOutSource,
                                      QStringLiteral("->"), OutLine->Source,
                                      m_showNumeric && (m_showOutName || m_showOutSource)));
}

// Fills the texts, decides which labels the mode shows and derives the two heights Relayout
// reserves. It moves nothing itself, so Relayout has to follow.
void TQVAnalogDisp::UpdateLabels()
{
    const int mode = Mode();
    if (m_showNumeric && mode != TAnalogDisp::ModeOut)
        ValueLabel->setText(NumberText(TakeValue().Value));
    if (m_showNumeric && mode != TAnalogDisp::ModeIn)
        OutValueLabel->setText(NumberText(OutLine->TakeValue().Value));
    BuildCaptions();

    const int h = TextHeightOf(NameLabel->font());
    // A hidden caption shrinks to height 0 so that the sum in m_captionHeight counts only the
    // lines in use. The numbers pass keepHeight, as they share a caption's row and do not enter
    // that sum.
    auto set = [h](QLabel *l, bool shown, bool keepHeight) {
        l->resize(l->width(), shown || keepHeight ? h : 0);
        l->setVisible(shown);
    };
    // The number alone is enough to open a caption line, even an empty one, because it stands in
    // that line's row.
    const bool inCaption = ShowName() || ShowUnit() || ShowSource() || m_showNumeric;
    const bool outCaption = m_showOutName || m_showOutSource || m_showNumeric;
    switch (mode) {
    case TAnalogDisp::ModeIn:
        set(NameLabel, inCaption, false);
        set(OutNameLabel, false, false);
        set(ValueLabel, m_showNumeric, true);
        set(OutValueLabel, false, true);
        break;
    // Here the output line is the only one, so the unit alone must be able to open it. In the
    // mixed mode the input line does that, which is why outCaption leaves ShowUnit out.
    case TAnalogDisp::ModeOut:
        set(OutNameLabel, outCaption || ShowUnit(), false);
        set(NameLabel, false, false);
        set(OutValueLabel, m_showNumeric, true);
        set(ValueLabel, false, true);
        break;
    default:
        set(NameLabel, inCaption, false);
        set(OutNameLabel, outCaption, false);
        set(ValueLabel, m_showNumeric, true);
        set(OutValueLabel, m_showNumeric, true);
    }
    // With a text height of 14 this is 14 for one line, 28 for both and 0 for none.
    m_captionHeight = NameLabel->height() + OutNameLabel->height();
    m_scaleLabelHeight = m_scaleLabeling ? TextHeightOf(ScaleLabels.front()->font()) : 0;
}

void TQVAnalogDisp::PlaceCaptionRows()
{
    const int w = FrameWidth();
    const int W = width();
    auto place = [&](QLabel *caption, QLabel *value, int top) {
        TCaptionRow row;
        row.CaptionLeft = w + 5;
        // Without a number the caption may reach 5 pixels further.
        row.ValueRight = value->isHidden() ? W - w : W - 5 - w;
        row.ValueLeftAlone = w + 5;
        row.CaptionTop = row.ValueTop = top;
        row.CaptionHeight = caption->height();
        row.ValueHeight = value->height();
        PlaceCaptionRow(row, caption, value, caption->text(),
                        value->isHidden() ? QString() : value->text());
    };
    place(NameLabel, ValueLabel, w + 3);
    // Depends on the input row having been placed just before. In ModeOut that row has height 0,
    // so the output row moves up into its place.
    place(OutNameLabel, OutValueLabel, NameLabel->y() + NameLabel->height());
}

// Makes one label per main mark, both ends included: a spacing of 4 gives 5 labels. At least two
// exist, so PlaceScaleLabels never divides by zero. New labels are hidden and without text until
// the next Relayout.
void TQVAnalogDisp::RebuildScaleLabels()
{
    QLabel *first = ScaleLabels.front();
    for (std::size_t i = 1; i < ScaleLabels.size(); ++i)
        delete ScaleLabels[i];
    ScaleLabels.resize(1);
    CopyFont(NameLabel, first);
    const int count = std::max(1, Spacing()) + 1;
    for (int i = 1; i < count; ++i) {
        QLabel *l = MakeLabel(this, Qt::AlignLeft);
        l->move(0, m_scaleLabelTop);
        CopyFont(NameLabel, l);
        ScaleLabels.push_back(l);
    }
}

// Sets text, size and visibility of the scale labels and their position along the axis; the other
// coordinate is left for Relayout. The gauge's scale range must be set before the call, as the
// marks are computed from it.
void TQVAnalogDisp::PlaceScaleLabels(int gaugeTop)
{
    const int count = int(ScaleLabels.size());
    for (QLabel *l : ScaleLabels)
        l->hide();
    const int w = FrameWidth();
    const QFont font = ScaleLabels.front()->font();
    const int th = TextHeightOf(font);
    const int spacing = count - 1;
    // In 64 bits, so that i * span below cannot overflow.
    const long long span = Gauge->ScaleEnd() - Gauge->ScaleStart();
    // Along the axis in instrument coordinates: rightwards from the scale start, or upwards from
    // the scale end of a vertical gauge.
    const bool vertical = Gauge->Vertical();
    // gaugeTop already includes the frame, so only the horizontal case adds w.
    const int origin = vertical ? gaugeTop + Gauge->ScaleEnd() : Gauge->ScaleStart() + w;
    auto markAt = [&](int i) {
        // Computed from i each time, so rounding does not add up. A span of 149 in 4 parts gives
        // 0, 37, 74, 111 and 149; adding a rounded step of 37 would end at 148.
        const int offset = int(i * span / spacing);
        return vertical ? origin - offset : origin + offset;
    };
    // Two finite ends can lie too far apart for a double: from -1e308 to 1e308 the difference is
    // infinite. Each label is then computed by ScaleValue instead of by adding a step. With Min
    // above Max the step is negative and the labels count down.
    const bool accumulate = std::isfinite(m_maxScale - m_minScale);
    const double step = accumulate ? (m_maxScale - m_minScale) / spacing : 0;
    auto place = [&](int i, const QString &text, int mark, int textWidth) {
        QLabel *l = ScaleLabels[std::size_t(i)];
        l->setText(text);
        if (vertical)
            l->setGeometry(l->x(), mark - th / 2, textWidth, th);
        else
            l->setGeometry(mark - textWidth / 2, l->y(), textWidth, th);
        // With labelling off the texts and places are still worked out, but all labels stay
        // hidden.
        l->setVisible(m_scaleLabeling);
    };

    double v = m_minScale;
    QString text = ScaleNumberText(v, m_decimals);
    int textWidth = TextWidthOf(text, font);
    int mark = origin;
    place(0, text, mark, textWidth);
    int lastMark = mark, lastWidth = textWidth, lastShown = 0;
    for (int i = 1; i < count; ++i) {
        // Runs for skipped labels too, so that v stays in step with the mark.
        v = accumulate ? v + step : ScaleValue(double(i) / spacing, m_minScale, m_maxScale);
        text = ScaleNumberText(v, m_decimals);
        textWidth = TextWidthOf(text, font);
        mark = markAt(i);
        // A label keeps clear of the last shown one: by half their widths plus 5 pixels along a
        // horizontal scale, by a text height along a vertical one.
        const bool fits =
            vertical ? th < lastMark - mark : (lastWidth + textWidth + 10) / 2 < mark - lastMark;
        // Widths of 20 and 24 need a distance of more than (20 + 24 + 10) / 2 = 27 pixels. A label
        // that does not fit stays hidden from the loop at the top.
        if (!fits)
            continue;
        place(i, text, mark, textWidth);
        lastMark = mark;
        lastWidth = textWidth;
        lastShown = i;
    }
    // The end of the scale is always labelled, in place of the last label before it.
    if (lastShown != count - 1 && lastShown != 0) {
        // With 5 divisions and room for every second label, 0, 2 and 4 are shown; 4 gives way and
        // the result is 0, 2, 5. If only label 0 fitted, it stays as the only one.
        ScaleLabels[std::size_t(lastShown)]->hide();
        // text, mark and textWidth still belong to the end of the scale, from the last pass of the
        // loop.
        place(count - 1, text, mark, textWidth);
    }
    m_maxLabelWidth = 0;
    // isHidden instead of isVisible, which would be false for all labels while the instrument
    // itself is not on screen.
    for (QLabel *l : ScaleLabels)
        if (!l->isHidden())
            m_maxLabelWidth = std::max(m_maxLabelWidth, l->width());
}

// Divides the instrument from top to bottom: captions, gauge and, below a horizontal gauge, the
// scale labels; a vertical gauge has them on its right. The scale range comes first because the
// labels are placed by it, and the gauge's geometry last because it takes what they leave.
void TQVAnalogDisp::Relayout()
{
    const int w = FrameWidth();
    const int W = width(), H = height();
    PlaceCaptionRows();
    // The 5 pixels of distance exist only below a caption: with a frame of 1 and a caption height
    // of 14 the gauge starts at 20, without captions at 1.
    const int top = m_captionHeight != 0 ? w + m_captionHeight + 5 : w;
    if (!Gauge->Vertical()) {
        const int gw = std::max(0, W - 2 * w);
        // An eighth stays free at each end, where the labels centred on the end marks reach beyond
        // the scale. A gauge width of 198 gives a scale from 24 to 173.
        Gauge->SetScaleRange(gw / 8, 7 * gw / 8);
        PlaceScaleLabels(top);
        const int gh = std::max(0, H - top - w - std::max(0, m_scaleLabelHeight));
        // Kept as a member because RebuildScaleLabels puts new labels at this height.
        m_scaleLabelTop = top + gh;
        for (QLabel *l : ScaleLabels)
            l->move(l->x(), m_scaleLabelTop);
        Gauge->setGeometry(w, top, gw, gh);
    } else {
        const int gh = std::max(0, H - top - w);
        Gauge->SetScaleRange(gh / 8, 7 * gh / 8);
        PlaceScaleLabels(top);
        // The widest label is known only after PlaceScaleLabels. Of the 5 pixels, 2 lie between
        // gauge and labels and 3 between labels and frame.
        const int gw = std::max(0, m_scaleLabeling ? W - 2 * w - m_maxLabelWidth - 5 : W - 2 * w);
        m_scaleLabelLeft = gw + w + 2;
        for (QLabel *l : ScaleLabels)
            l->move(m_scaleLabelLeft, l->y());
        Gauge->setGeometry(w, top, gw, gh);
    }
}

// Notes the gauge size before a change. KeepGaugeSize restores it afterwards, so the two calls
// belong around the change and its Relayout.
void TQVAnalogDisp::StoreGaugeSize()
{
    m_targetGaugeWidth = Gauge->width();
    m_targetGaugeHeight = Gauge->height();
}

void TQVAnalogDisp::KeepGaugeSize()
{
    // The size is itself a stored setting, so while a project loads the instrument must not grow
    // or shrink on its own.
    if (ProjectLoading())
        return;
    // A new size can change which labels fit, and a vertical gauge's width depends on the widest
    // of them; the second round evens that out. The limit ends the loop even if the sizes do not
    // settle.
    for (int k = 0; k < 2; ++k) {
        const int dw = m_targetGaugeWidth - Gauge->width();
        // Opening a first caption line of 14 pixels costs the gauge 14 + 5, so dh is 19 and the
        // instrument grows by that much.
        const int dh = m_targetGaugeHeight - Gauge->height();
        if (dw == 0 && dh == 0)
            break;
        ResizeSelf(width() + dw, height() + dh);
    }
    SyncEditComp();
}

void TQVAnalogDisp::SetOutDenom(const QString &s)
{
    OutLine->SetDenom(s);
    UpdateCaption();
    SyncEditComp();
}

void TQVAnalogDisp::SetOutSource(const QString &s)
{
    OutLine->SetSource(s);
    SourceChanged();
    SyncEditComp();
}

void TQVAnalogDisp::UnitChanged()
{
    UpdateLabels();
    Relayout();
}

// member is the switch's own field, so the setters below share one order of steps: measure,
// change, relabel, lay out, resize.
void TQVAnalogDisp::SetCaptionSwitch(bool &member, bool b, bool rebuildScale)
{
    // The instrument grows or shrinks so that the scale keeps its size.
    StoreGaugeSize();
    member = b;
    if (rebuildScale)
        RebuildScaleLabels();
    UpdateLabels();
    Relayout();
    KeepGaugeSize();
    SyncEditComp();
}

void TQVAnalogDisp::SetShowOutName(bool b)
{
    SetCaptionSwitch(m_showOutName, b);
}

void TQVAnalogDisp::SetShowOutSource(bool b)
{
    SetCaptionSwitch(m_showOutSource, b);
}

void TQVAnalogDisp::SetShowNumeric(bool b)
{
    SetCaptionSwitch(m_showNumeric, b);
}

void TQVAnalogDisp::SetScaleLabeling(bool b)
{
    SetCaptionSwitch(m_scaleLabeling, b, true);
}

void TQVAnalogDisp::SetDecimals(int n)
{
    // More decimals widen the numbers, so the layout has to decide again which scale labels fit.
    // The instrument keeps its size here; a vertical gauge gives up the width.
    m_decimals = ClampTo(n, 0, MaxDecimals);
    UpdateLabels();
    Relayout();
    SyncEditComp();
}

void TQVAnalogDisp::SetMinScale(double v)
{
    if (!std::isfinite(v))
        return; // a scale needs a number at each end
    // Min is not compared with Max: going from 0..100 to 200..300 by setting Min first passes
    // through 200..100.
    m_minScale = v;
    ScaleChanged();
}

void TQVAnalogDisp::SetMaxScale(double v)
{
    if (!std::isfinite(v))
        return;
    m_maxScale = v;
    ScaleChanged();
}

void TQVAnalogDisp::ScaleChanged()
{
    Relayout();
    // Marks the value pending: the next refresh moves the needle on the new scale.
    SetValueLocked(TakeValue().Value);
    Gauge->update();
    SyncEditComp();
}

void TQVAnalogDisp::SetSpacing(int n)
{
    // The gauge comes first because the number of labels is taken from the spacing now in force.
    // Relayout then fills and shows the new ones.
    Gauge->SetSpacing(n);
    RebuildScaleLabels();
    Relayout();
    SyncEditComp();
}

void TQVAnalogDisp::SetSubSpacing(int n)
{
    // Fine ticks carry no labels, so nothing has to be rebuilt or laid out.
    Gauge->SetSubSpacing(n);
    SyncEditComp();
}

void TQVAnalogDisp::SetThickness(double t)
{
    Gauge->SetThickness(t);
    SyncEditComp();
}

void TQVAnalogDisp::SetSubThickness(double t)
{
    Gauge->SetSubThickness(t);
    SyncEditComp();
}

void TQVAnalogDisp::SetScaleBckGndColor(uint32_t c)
{
    Gauge->SetScaleBckGndColor(c);
    SyncEditComp();
}

void TQVAnalogDisp::SetScaleColor(uint32_t c)
{
    Gauge->SetScaleColor(c);
    SyncEditComp();
}

void TQVAnalogDisp::SetNeedleColor(uint32_t c)
{
    Gauge->SetNeedleColor(c);
    SyncEditComp();
}

void TQVAnalogDisp::SetMode(int mode)
{
    // Measured before the mode changes, as a mode with one more or one less caption line moves the
    // top of the gauge.
    StoreGaugeSize();
    Gauge->SetMode(mode);
    UpdateLabels();
    Relayout();
    KeepGaugeSize();
    SyncEditComp();
    // The listing is shared: only the instrument it shows decides its rows (a pasted or loaded
    // display does not).
    if (TPropertyEditor::CurrentObject() == this)
        ApplyRowVisibility(Mode());
}

void TQVAnalogDisp::SetOrientation(int o)
{
    // The gauge turns: its height becomes the width to keep, and the other way round.
    m_targetGaugeWidth = Gauge->height();
    m_targetGaugeHeight = Gauge->width();
    const bool vertical = o != 0;
    // The targets set above do no harm on this way out: whoever calls KeepGaugeSize sets them anew
    // first.
    if (vertical == Gauge->Vertical())
        return;
    Gauge->SetVertical(vertical);
    // A first estimate: it leaves out the few pixels of distance around captions and labels and
    // uses the label width of the old orientation. KeepGaugeSize below corrects the rest.
    if (!ProjectLoading()) {
        const int w = FrameWidth();
        if (vertical)
            ResizeSelf(2 * w + m_targetGaugeWidth + m_maxLabelWidth,
                       2 * w + m_captionHeight + m_targetGaugeHeight);
        else
            ResizeSelf(2 * w + m_targetGaugeWidth,
                       2 * w + m_captionHeight + m_targetGaugeHeight + m_scaleLabelHeight);
    }
    UpdateLabels();
    Relayout();
    KeepGaugeSize();
    SyncEditComp();
    TPropertyEditor::Refresh();
}

void TQVAnalogDisp::ApplyFont(const TFontValue &f)
{
    ApplyFontValue(NameLabel, f);
    for (QLabel *l : {OutNameLabel, ValueLabel, OutValueLabel})
        CopyFont(NameLabel, l);
    // Between the two steps around it: the scale labels copy the new font from NameLabel, and
    // UpdateLabels measures the first of them for m_scaleLabelHeight.
    RebuildScaleLabels();
    UpdateLabels();
    // Twice: the first pass places the labels with the new text heights, the second with the
    // widths that follow from them.
    Relayout();
    Relayout();
}

// Works on the rows of the one shared listing and therefore needs no instrument, only a mode. The
// mixed mode shows both groups.
void TQVAnalogDisp::ApplyRowVisibility(int mode)
{
    const bool in = mode != TAnalogDisp::ModeOut;
    const bool out = mode != TAnalogDisp::ModeIn;
    // The rows are held by QPointer, so they read as null again once the listing has been
    // destroyed.
    if (!s_rows.Name || !s_rows.OutName || !s_rows.Input || !s_rows.Output || !s_rows.Steps)
        return; // no listing (yet)
    s_rows.Name->setVisible(in);
    s_rows.Input->setVisible(in);
    s_rows.OutName->setVisible(out);
    s_rows.Output->setVisible(out);
    // The steps row is greyed out rather than hidden when there is no knob to drag.
    s_rows.Steps->setEnabled(out);
    TPropertyEditor::ArrangeRows(Listing());
}

void TQVAnalogDisp::Describe(TKindSettings<TQVAnalogDisp> &s)
{
    using C = TQVAnalogDisp;
    // The returned function keeps a reference to its slot. That holds after Describe has returned
    // because the slots are fields of the static s_rows.
    const auto keep = [](QPointer<TEEEintrag> &slot) {
        return [&slot](TEEEintrag *row) { slot = row; };
    };
    s.Title(QStringLiteral("Analoganzeige/-schieber"));
    s.Line();
    s.NameShow("showName");
    // Each Keep stands directly after the row it stores. A row that is moved must take its Keep
    // along, or ApplyRowVisibility would act on the wrong one.
    s.Keep(keep(s_rows.Name));
    s.TextShow(QStringLiteral("Name Ausgang"), "outDenom", &C::OutDenom, &C::SetOutDenom,
               "showOutName", &C::ShowOutName, &C::SetShowOutName);
    s.Keep(keep(s_rows.OutName));
    s.SourceShow("source", "showSource");
    s.Keep(keep(s_rows.Input));
    s.OutputShow("outSource", &C::OutSource, &C::SetOutSource, "showOutSource", &C::ShowOutSource,
                 &C::SetShowOutSource);
    s.Keep(keep(s_rows.Output));
    s.UnitShow();
    s.Line();
    // Reading the mode into the panel also shows the rows that fit it.
    ModeSettings(s, [](C &c) {
        ApplyRowVisibility(c.Mode());
        return c.Mode();
    });
    s.Line();
    s.Bool(QStringLiteral("Numerischen Wert"), QStringLiteral("zeigen"), "showNumeric",
           &C::ShowNumeric, &C::SetShowNumeric);
    s.Bool(QStringLiteral("Skalenbeschriftung"), QStringLiteral("zeigen"), "scaleLabeling",
           &C::ScaleLabeling, &C::SetScaleLabeling);
    s.Int(QStringLiteral("Nachkommastellen"), "decimal", &C::Decimals, &C::SetDecimals);
    s.Line();
    s.Geometry();
    s.Line();
    s.RealPair(QStringLiteral("Skalenbereich"), QStringLiteral("Min"), QStringLiteral("Max"),
               "minScale", &C::MinScale, &C::SetMinScale, "maxScale", &C::MaxScale,
               &C::SetMaxScale);
    s.Line();
    s.IntDouble(QStringLiteral("Teilung"), QStringLiteral("Feinteilung"), "spacing", &C::Spacing,
                &C::SetSpacing, "subspacing", &C::SubSpacing, &C::SetSubSpacing);
    s.RealDouble(QStringLiteral("Skalenstärke"), QStringLiteral("Fein"), "thickness", &C::Thickness,
                 &C::SetThickness, "subThickness", &C::SubThickness, &C::SetSubThickness);
    s.Line();
    // The file name says slideSpacing, but the value is the number of steps, SlideSteps.
    s.Int(QStringLiteral("Schritte Schieber"), "slideSpacing", &C::SlideSteps, &C::SetSlideSteps);
    s.Keep(keep(s_rows.Steps));
    s.Line();
    s.Font();
    s.Color(QStringLiteral("Zeigerfarbe"), "needleColor", &C::NeedleColor, &C::SetNeedleColor);
    s.Color(QStringLiteral("Skalenfarbe"), "scaleColor", &C::ScaleColor, &C::SetScaleColor);
    s.BckGndColor();
    s.Color(QStringLiteral("Skalenhintergrund"), "scaleBckGndColor", &C::ScaleBckGndColor,
            &C::SetScaleBckGndColor);
    s.FrameLine();
    s.Line();
    s.Description(
        200,
        QStringLiteral(
            "Zeigt Zahlenwert, der sich aus der in Eingang definierten Berechnungsvorschrift "
            "bestimmt, auf einer Analogskala an (Modus Eingang). Alternativ kann das Instrument "
            "als Schieberegler konfiguriert werden (Modus Augang) oder beides gemischt (Modus Ein- "
            "und Ausgang). Eingangswerte müssen als Zahlenwert (\"F\") formatiert sein \r\nBsp: "
            "Eingang \"#5\" führt mit Befehl \"#5F12;\" zur Darstellung des Wertes \"12\" auf "
            "der Skala."));
    s.Line();
    // Placed after the last Keep, as ApplyRowVisibility does nothing until all five rows are
    // known. The listing starts with the rows of ModeIn until a display's mode is read.
    s.AfterRows([] { ApplyRowVisibility(TAnalogDisp::ModeIn); });
    // An order of its own, different from that of the rows above. The names must match the strings
    // used there, so a setting renamed above has to be renamed here as well.
    s.FileOrder({"denom",       "outDenom",         "source",       "outSource",     "unit",
                 "showName",    "showOutName",      "showSource",   "showOutSource", "showUnit",
                 "mode",        "orientation",      "showNumeric",  "scaleLabeling", "position",
                 "size",        "decimal",          "minScale",     "maxScale",      "spacing",
                 "subspacing",  "thickness",        "subThickness", "slideSpacing",  "font",
                 "bckGndColor", "scaleBckGndColor", "needleColor",  "scaleColor",    "frameColor",
                 "framewidth"});
}
