#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <vector>

// The program's command line, split between the files it opens and the options of the toolkit
// (Qt's "-platform xcb", "-style=fusion" and the like) before the toolkit reads its options, so
// that a file whose name looks like one of them ("-style=fusion.vlm") is opened, not taken as an
// option. In order:
// - every argument after "--" is a file ("--" itself is neither);
// - an argument that names an existing file is a file;
// - any other argument is the toolkit's, and so is the one after a toolkit option that takes its
//   value as the next argument ("-style fusion", "-platform offscreen");
// - what the toolkit leaves of its arguments (names that are no existing file, options it does
//   not know) are files too, so that the user hears that they could not be opened.
// files() gives every file in the order of the command line.
class NaCommandLine {
public:
    // Whether an argument (as the system gave it) names an existing file.
    using FileTest = std::function<bool(const QByteArray&)>;

    // `isFile` defaults to a look at the file system (a regular file, links followed).
    NaCommandLine(int argc, char** argv, FileTest isFile = {});
    NaCommandLine(const NaCommandLine&) = delete;
    NaCommandLine& operator=(const NaCommandLine&) = delete;

    // The toolkit's command line: the program's name and the toolkit's arguments. The toolkit
    // keeps both and may take arguments out; they live as long as this object.
    int& toolkitArgc() { return toolkitArgc_; }
    char** toolkitArgv() { return toolkitArgv_.data(); }

    // The files, in command-line order. `left` is what the toolkit left of its arguments
    // (QCoreApplication::arguments() without the program's name).
    QStringList files(const QStringList& left) const;

private:
    std::vector<QByteArray> arguments_;  // argv[1..], as given
    std::vector<int> fileArguments_;     // indices into arguments_ of the files taken before
    std::vector<int> toolkitArguments_;  // indices into arguments_ given to the toolkit
    std::vector<char*> toolkitArgv_;
    int toolkitArgc_ = 0;
};
