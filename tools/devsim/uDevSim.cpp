/*
 * Makes the frames a simulated device sends and cuts received bytes back into frames.
 * ParseChannelSpec fills a TSimChannel from one option text; MakeFrame then builds that channel's
 * next frame, moving on the counter or text index kept in it. Time and random generator come from
 * the caller. Feed keeps an unfinished frame between calls and hands finished ones to m_onFrame.
 */
#include "uDevSim.h"

#include <cmath>

bool ParseChannelSpec(const QString &chanSpec, TSimChannel &out, QString &error)
{
    const QStringList parts = chanSpec.split(u':');
    bool ok = false;
    out = TSimChannel{};
    out.Channel = parts.value(0).toInt(&ok);
    if (!ok || out.Channel < 0 || out.Channel > 999) {
        error = QStringLiteral("channel must be 0..999: ") + chanSpec;
        return false;
    }
    const QString kind = parts.value(1).toLower();
    // A missing field takes the fallback; one that is present but no number, even an empty one,
    // clears ok and fails the spec below.
    auto number = [&](int i, double fallback) {
        if (parts.size() <= i)
            return fallback;
        bool good = false;
        const double v = parts[i].toDouble(&good);
        if (!good)
            ok = false;
        return v;
    };
    ok = true;
    if (kind == u"sine") {
        out.Kind = TSimChannel::TKind::Sine;
        out.A = number(2, 10);
        out.B = number(3, 2);
    } else if (kind == u"ramp") {
        out.Kind = TSimChannel::TKind::Ramp;
        out.A = number(2, 100);
        out.B = number(3, 5);
    } else if (kind == u"random") {
        out.Kind = TSimChannel::TKind::Random;
        out.A = number(2, 0);
        out.B = number(3, 100);
    } else if (kind == u"count") {
        out.Kind = TSimChannel::TKind::Count;
    } else if (kind == u"text") {
        out.Kind = TSimChannel::TKind::Text;
        // Rejoins what the first split cut, so texts may contain colons: "25:text:a:b,c" gives
        // "a:b" and "c".
        out.Texts = parts.mid(2).join(u':').split(u',');
    } else {
        error = QStringLiteral("unknown kind (sine, ramp, random, text, count): ") + chanSpec;
        return false;
    }
    // Sine and ramp divide by the period B, so it must be above 0.
    if (!ok || ((out.Kind == TSimChannel::TKind::Sine || out.Kind == TSimChannel::TKind::Ramp) &&
                out.B <= 0)) {
        error = QStringLiteral("bad numbers in: ") + chanSpec;
        return false;
    }
    return true;
}

QByteArray MakeFrame(TSimChannel &ch, double t, QChar decimal, std::mt19937 &rng)
{
    QByteArray frame = "#" + QByteArray::number(ch.Channel);
    if (ch.Kind == TSimChannel::TKind::Text) {
        const QString text = ch.Texts.value(ch.NextText);
        // Wraps to the first text; max avoids a modulo by zero for an empty list.
        ch.NextText = (ch.NextText + 1) % std::max<qsizetype>(1, ch.Texts.size());
        return frame + "S" + text.toUtf8() + ";"; // devices speak UTF-8
    }
    double v = 0;
    switch (ch.Kind) {
    case TSimChannel::TKind::Sine: v = ch.A * std::sin(2 * M_PI * t / ch.B); break;
    // With A = 100 and B = 5, t = 6 is 1 second into the second ramp and gives 20.
    case TSimChannel::TKind::Ramp: v = ch.A * std::fmod(t, ch.B) / ch.B; break;
    case TSimChannel::TKind::Random:
        v = std::uniform_real_distribution<double>(ch.A, ch.B)(rng);
        break;
    case TSimChannel::TKind::Count: return frame + "F" + QByteArray::number(++ch.Sent) + ";";
    case TSimChannel::TKind::Text: break;
    }
    QByteArray number = QByteArray::number(v, 'g', 6);
    if (decimal != u'.')
        number.replace('.', char(decimal.toLatin1()));
    return frame + "F" + number + ";";
}

void TSimReceiver::Feed(const QByteArray &bytes)
{
    for (char c : bytes) {
        // Control characters, line ends included, become spaces within a frame.
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
        if (!m_inFrame) {
            if (c == '#') {
                m_frame = "#";
                m_inFrame = true;
            }
            continue;
        }
        m_frame.append(c);
        // At 255 characters a frame is handed on even without its semicolon; what follows is
        // skipped up to the next '#'.
        if (c == ';' || m_frame.size() >= 255) {
            m_inFrame = false;
            m_onFrame(m_frame);
        }
    }
}
