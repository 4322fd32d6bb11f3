/*
 * Keeps one program-wide list with at most one text per source and hands the whole list to the
 * listener when it changes. Sources are only compared by address, so an object must withdraw its
 * notice before it is destroyed, or the text stays.
 */
#include "uQVNotice.h"

#include <utility>
#include <vector>

namespace {
struct TBoard
{
    std::vector<std::pair<const QObject *, QString>> Notices;
    std::function<void(const QStringList &)> Listener;
};

TBoard &Board()
{
    static TBoard board;
    return board;
}

void Tell()
{
    if (Board().Listener)
        Board().Listener(TNoticeBoard::Texts());
}
} // namespace

void TNoticeBoard::Post(const QObject *source, const QString &text)
{
    auto &notices = Board().Notices;
    for (auto &n : notices)
        if (n.first == source) {
            // Posting the same text again is silent, so a source may repeat it freely.
            if (n.second == text)
                return;
            // A replaced text keeps its place in the order.
            n.second = text;
            Tell();
            return;
        }
    notices.emplace_back(source, text);
    Tell();
}

void TNoticeBoard::Withdraw(const QObject *source)
{
    auto &notices = Board().Notices;
    const auto before = notices.size();
    std::erase_if(notices, [source](const auto &n) { return n.first == source; });
    if (notices.size() != before)
        Tell();
}

QStringList TNoticeBoard::Texts()
{
    QStringList texts;
    for (const auto &n : Board().Notices)
        texts << n.second;
    return texts;
}

void TNoticeBoard::SetListener(std::function<void(const QStringList &)> listener)
{
    // The new listener hears of notices already posted only at the next change.
    Board().Listener = std::move(listener);
}
