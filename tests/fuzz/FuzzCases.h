#pragma once
// The inputs kept in fuzz/: the seed corpus and the regression cases (inputs that once broke
// the program). The suites replay each through its harness, so a fault found by fuzzing stays
// fixed in every ordinary test run.
#include "FuzzCheck.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace fuzzcases {

struct TCase
{
    std::string Target; // receive, formula, project, open
    std::string Kind;   // corpus or regressions
    std::string File;
    std::string Name() const
    {
        std::string n = Target + "_" + Kind + "_" + File;
        for (char &c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    }
    QString Path() const
    {
        return QStringLiteral(QUELVI_FUZZ_DIR "/%1/%2/%3")
            .arg(QString::fromStdString(Kind), QString::fromStdString(Target),
                 QString::fromStdString(File));
    }
    friend void PrintTo(const TCase &c, std::ostream *os)
    {
        *os << c.Kind << '/' << c.Target << '/' << c.File;
    }
};

inline std::vector<TCase> Cases(const std::vector<std::string> &targets)
{
    std::vector<TCase> out;
    for (const std::string &target : targets)
        for (const char *kind : {"corpus", "regressions"}) {
            const QDir dir(QStringLiteral(QUELVI_FUZZ_DIR "/%1/%2")
                               .arg(QLatin1String(kind), QString::fromStdString(target)));
            for (const QString &f : dir.entryList(QDir::Files, QDir::Name))
                out.push_back({target, kind, f.toStdString()});
        }
    return out;
}

inline QByteArray Input(const TCase &c)
{
    QFile file(c.Path());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << c.Path().toStdString();
    return file.readAll();
}

// Broken invariants fail the running test instead of aborting.
inline void FailTests()
{
    fuzz::SetFailHandler([](const char *what) { ADD_FAILURE() << "fuzz invariant: " << what; });
}

inline int Run(int (*harness)(const uint8_t *, size_t), const QByteArray &input)
{
    return harness(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
}

} // namespace fuzzcases
