#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <vector>

#include "app/NaCommandLine.h"

namespace {

// What the toolkit does with its arguments, as Qt does: it takes the options it knows (with the
// next argument where they take one) and leaves the rest, in order.
QStringList toolkitLeaves(int argc, char** argv) {
    QStringList left;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "-platform" || a == "-style") {
            ++i;
            continue;
        }
        if (a.startsWith("-style=") || a == "-reverse") continue;
        left.append(QString::fromLocal8Bit(a));
    }
    return left;
}

}  // namespace

// Files named like the toolkit's options open; the toolkit keeps its own options; files after
// "--" are files whatever they look like; names that are no file still reach the program (which
// says it cannot open them); and the files keep the order of the command line.
TEST(CommandLine, FilesAreToldFromTheToolkitsOptionsBeforeItReadsThem) {
    const QSet<QByteArray> existing = {"-style=x.vlm", "a.vlm", "-reverse", "fusion.vlm"};
    const auto isFile = [&existing](const QByteArray& a) { return existing.contains(a); };
    const struct {
        std::vector<const char*> args;
        QStringList files;
        QStringList toolkit;  // what the toolkit is given, after the program's name
    } cases[] = {
        {{"-style=x.vlm"}, {"-style=x.vlm"}, {}},
        {{"-style=fusion", "a.vlm"}, {"a.vlm"}, {"-style=fusion"}},
        {{"-platform", "offscreen", "-style=x.vlm", "a.vlm"},
         {"-style=x.vlm", "a.vlm"},
         {"-platform", "offscreen"}},
        // The value of an option that takes the next argument is the option's, even a file.
        {{"-style", "fusion.vlm", "a.vlm"}, {"a.vlm"}, {"-style", "fusion.vlm"}},
        // An existing file named like an option without a value is a file.
        {{"-reverse", "a.vlm"}, {"-reverse", "a.vlm"}, {}},
        {{"a.vlm", "--", "-platform", "-style=y.vlm"},
         {"a.vlm", "-platform", "-style=y.vlm"},
         {}},
        // A name that is no file stays in its place among the files.
        {{"missing.vlm", "-style=x.vlm", "-nofile", "a.vlm"},
         {"missing.vlm", "-style=x.vlm", "-nofile", "a.vlm"},
         {"missing.vlm", "-nofile"}},
        {{"a.vlm", "a.vlm"}, {"a.vlm", "a.vlm"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<QByteArray> storage = {"velmora"};
        for (const char* a : c.args) storage.emplace_back(a);
        std::vector<char*> argv;
        for (QByteArray& a : storage) argv.push_back(a.data());
        SCOPED_TRACE(QByteArrayList(storage.begin(), storage.end()).join(' ').toStdString());
        NaCommandLine line(int(argv.size()), argv.data(), isFile);
        QStringList toolkit;
        for (int i = 1; i < line.toolkitArgc(); ++i) toolkit.append(line.toolkitArgv()[i]);
        EXPECT_EQ(toolkit, c.toolkit);
        EXPECT_EQ(QByteArray(line.toolkitArgv()[0]), QByteArray("velmora"));
        EXPECT_EQ(line.toolkitArgv()[line.toolkitArgc()], nullptr);
        EXPECT_EQ(line.files(toolkitLeaves(line.toolkitArgc(), line.toolkitArgv())), c.files);
    }
}
