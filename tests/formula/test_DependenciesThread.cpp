#include "DependencyFixture.h"

#include <atomic>
#include <thread>

namespace {

// Receive threads decode while the user-interface thread compiles again and again, as when the
// user switches pages while connected. Run under ThreadSanitizer this must stay silent.
TEST_F(DependencyFixture, DecodeOnThreadsWhileCompileAllRuns)
{
    constexpr int Channels = 8;
    constexpr int FramesPerThread = 3000;
    constexpr int Threads = 3;

    std::vector<TRecordingElement *> displays;
    for (int i = 0; i < 40; ++i) {
        const std::string src = "#" + std::to_string(1 + i % Channels) + "+#" +
                                std::to_string(1 + (i + 3) % Channels) + "*2";
        auto *e = Place(i % 3, "d" + std::to_string(i), 1, src.c_str(), nullptr);
        e->TimerRefresh = (i % 2) == 0;
        displays.push_back(e);
    }
    auto *text = Place(0, "text", 2, "#1", nullptr);
    auto *inout = Place(1, "inout", 4, "#2", nullptr);
    Place(2, "out", 3, "#3", nullptr);
    CompileAll();

    std::atomic<int> running{Threads};
    std::vector<std::thread> receivers;
    for (int t = 0; t < Threads; ++t)
        receivers.emplace_back([this, t, &running] {
            for (int i = 0; i < FramesPerThread; ++i) {
                const int ch = 1 + (i + t) % Channels;
                const std::string frame =
                    (i % 5 == 0) ? "#" + std::to_string(ch) + "Stext" + std::to_string(i) + ";"
                                 : "#" + std::to_string(ch) + "F" + std::to_string(i) + ";";
                Feed(frame.c_str());
            }
            running.fetch_sub(1);
        });

    // Alternate formulas while the receivers run; the sources belong to this thread.
    int compiles = 0;
    while (running.load() > 0 || compiles < 20) {
        for (std::size_t i = 0; i < displays.size(); ++i)
            displays[i]->Source = QString::fromStdString(
                (compiles % 2 ? "#" : "max(#") + std::to_string(1 + (i + compiles) % Channels) +
                (compiles % 2 ? "*3" : ";#4)"));
        CompileAll();
        Term.OnTimer();
        ++compiles;
    }
    for (auto &r : receivers)
        r.join();

    // After the storm the lists are those of the last compile, and one more frame lands.
    for (auto *e : displays) {
        ASSERT_TRUE(e->CompiledOk) << e->Source.toStdString();
        EXPECT_EQ(Dependents(e->ChannelList[0]).empty(), false);
    }
    EXPECT_TRUE(text->CompiledOk);
    EXPECT_FALSE(inout->ComplexFormula);
    Feed("#1Sdone;");
    EXPECT_EQ(text->TakeValue().Text, QStringLiteral("done"));
    Feed("#2F42;");
    EXPECT_EQ(inout->TakeValue().Value, 42.0);
}

} // namespace
