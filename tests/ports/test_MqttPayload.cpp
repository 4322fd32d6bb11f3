/*
 * Checks the conversions between MQTT messages and the terminal's frames, and the settings checks
 * made before a connect, all without a broker. Most tests walk a table that pairs an input with
 * its expected result and print the input on failure, so a broken row names itself. ChannelOfTopic
 * and ChannelFrame cover the way in, ChannelMessage the way out.
 */
#include "uMqttPayload.h"
#include "uMqttSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(MqttPayload, ChannelOfTopicTakesTheLastLevel)
{
    // The last level must be digits alone and at most 999: "007" gives 7, while "1000", "7a" and "
    // 7" give -1, which stands for no channel.
    const struct
    {
        const char *Topic;
        int Channel;
    } cases[] = {
        {"haus/7", 7},    {"a/b/999", 999}, {"007", 7},        {"x/0", 0},
        {"x/1000", -1},   {"x/", -1},       {"x/7a", -1},      {"x/-1", -1},
        {"x/7/y", -1},    {"x/ 7", -1},     {"", -1},          {"x/12.5", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChannelOfTopic(c.Topic), c.Channel) << c.Topic;
}

TEST(MqttPayload, ChannelFrameIsANumberOrAText)
{
    // A payload that reads as one number after trimming becomes an F frame with its comma kept,
    // anything else an S frame. Text stops at its first semicolon, since that ends a frame: "a;b;"
    // on channel 8 gives "#8Sa;".
    const struct
    {
        int Channel;
        const char *Payload;
        const char *Frame;
    } cases[] = {
        {7, "12.5", "#7F12.5;"},     {7, " 12,5 ", "#7F12,5;"},   {7, "-1e3", "#7F-1e3;"},
        {8, "an", "#8San;"},         {8, "", "#8S;"},             {8, "1.000,5", "#8S1.000,5;"},
        {9, "21 °C", "#9S21 °C;"},   {0, "Hallo", "#0SHallo;"},   {8, "a;b;", "#8Sa;"},
        {8, "#1F5;", "#8S#1F5;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChannelFrame(c.Channel, c.Payload), QByteArray(c.Frame)) << c.Payload;
}

TEST(MqttPayload, ChannelMessageSplitsAFrameIntoTopicAndPayload)
{
    // Only one complete frame is accepted. A number leaves with a dot, so "#9F1,5;" becomes "1.5",
    // and the channel loses its leading zeros, so "#007F2;" goes to pc/7.
    const struct
    {
        const char *Frame;
        bool Ok;
        const char *Topic;
        const char *Payload;
    } cases[] = {
        {"#9F1,5;", true, "pc/9", "1.5"},   {"#12STest;", true, "pc/12", "Test"},
        {"#007F2;", true, "pc/7", "2"},     {"#1S5F;", true, "pc/1", "5F"},
        {"#1S;", true, "pc/1", ""},         {"#1f10;", false, "", ""},
        {"#AF1;", false, "", ""},           {"#1000F1;", false, "", ""},
        {"1F2;", false, "", ""},            {"#1F2", false, "", ""},
        {"#1F2;#2F3;", false, "", ""},
    };
    for (const auto &c : cases) {
        TMqttMessage m;
        ASSERT_EQ(ChannelMessage(c.Frame, "pc", m), c.Ok) << c.Frame;
        if (!c.Ok)
            continue;
        EXPECT_EQ(m.Topic, QByteArray(c.Topic)) << c.Frame;
        EXPECT_EQ(m.Payload, QByteArray(c.Payload)) << c.Frame;
    }
}

TEST(MqttSettings, ProblemsAreNamedBeforeConnecting)
{
    const struct
    {
        const char *Host, *Subscribe, *Publish;
        int Port;
        const char *Expect; // part of the problem; empty: none
    } cases[] = {
        {"localhost", "a/+/b", "pc", 1883, ""},
        {"localhost", "a/#", "pc", 1883, ""},
        {" ", "a", "pc", 1883, "Kein Broker"},
        {"localhost", "a", "pc", 0, "Port 0"},
        {"localhost", "a/#/b", "pc", 1883, "Abo-Thema"},
        {"localhost", "a/b+", "pc", 1883, "Abo-Thema"},
        {"localhost", "", "pc", 1883, "Abo-Thema"},
        {"localhost", "a", "pc/+", 1883, "Sende-Thema"},
        {"localhost", "a", "", 1883, "Sende-Thema"},
    };
    for (const auto &c : cases) {
        TMqttSettings s;
        s.Host = QString::fromUtf8(c.Host);
        s.Subscribe = QString::fromUtf8(c.Subscribe);
        s.Publish = QString::fromUtf8(c.Publish);
        s.Port = c.Port;
        const QString problem = s.Problem();
        // Every string contains the empty one, so a row that expects no problem needs its own
        // check.
        if (*c.Expect == 0)
            EXPECT_TRUE(problem.isEmpty()) << c.Subscribe << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.Expect))) << problem.toStdString();
    }
    TMqttSettings tls;
    tls.Tls = true;
    tls.CaFile = QStringLiteral("/nicht/da.crt");
    EXPECT_TRUE(tls.Problem().contains(QStringLiteral("CA-Datei")));
}

TEST(MqttSettings, ChannelTopicsSubscribeEveryChannelUnderThePrefix)
{
    TMqttSettings s;
    s.Subscribe = QStringLiteral("haus/+");
    EXPECT_EQ(s.Subscription(), QByteArray("haus/+"));
    // In this form the channel is one more topic level, so the prefix "haus/+" gains a "/+".
    s.Form = TMqttPayloadForm::ChannelTopics;
    EXPECT_EQ(s.Subscription(), QByteArray("haus/+/+"));
}

} // namespace
