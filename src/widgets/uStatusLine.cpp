/*
 * Keeps one text and one listener for the whole program; Show and Clear both go through Set, which
 * tells the listener only of a real change.
 */
#include "uStatusLine.h"

namespace {
struct TLine
{
    QString Text;
    std::function<void(const QString &)> Listener;
};

TLine &Line()
{
    static TLine line;
    return line;
}

void Set(const QString &text)
{
    if (Line().Text == text)
        return;
    // Stored first, so a listener that calls Text gets the new line.
    Line().Text = text;
    if (Line().Listener)
        Line().Listener(text);
}
} // namespace

void TStatusLine::Show(const QString &text)
{
    Set(text);
}

void TStatusLine::Clear()
{
    Set(QString());
}

QString TStatusLine::Text()
{
    return Line().Text;
}

void TStatusLine::SetListener(std::function<void(const QString &)> listener)
{
    Line().Listener = std::move(listener);
}
