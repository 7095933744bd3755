#include "app/NaCommandLine.h"

#include <QFile>
#include <algorithm>
#include <sys/stat.h>

namespace {

bool existingFile(const QByteArray& argument) {
    struct stat st {};
    return ::stat(argument.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The toolkit's options that take the next argument as their value (written with one dash or
// two): those of the application, the windowing system's and the widgets'.
bool takesNextArgument(QByteArray option) {
    if (option.startsWith("--")) option.remove(0, 1);
    static const char* const kOptions[] = {
        "-platform", "-platformpluginpath", "-platformtheme", "-plugin",  "-qwindowgeometry",
        "-geometry", "-qwindowtitle",       "-title",         "-qwindowicon", "-icon",
        "-display",  "-name",               "-session",       "-style",   "-stylesheet"};
    return std::any_of(std::begin(kOptions), std::end(kOptions),
                       [&option](const char* o) { return option == o; });
}

}  // namespace

NaCommandLine::NaCommandLine(int argc, char** argv, FileTest isFile) {
    if (!isFile) isFile = existingFile;
    for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
    bool filesOnly = false;
    for (int i = 0; i < int(arguments_.size()); ++i) {
        const QByteArray& a = arguments_[size_t(i)];
        if (filesOnly) {
            fileArguments_.push_back(i);
        } else if (a == "--") {
            filesOnly = true;
        } else if (isFile(a)) {
            fileArguments_.push_back(i);
        } else {
            toolkitArguments_.push_back(i);
            if (a.startsWith('-') && takesNextArgument(a) && i + 1 < int(arguments_.size()))
                toolkitArguments_.push_back(++i);
        }
    }
    toolkitArgv_.push_back(argc > 0 ? argv[0] : nullptr);
    for (const int i : toolkitArguments_) toolkitArgv_.push_back(arguments_[size_t(i)].data());
    toolkitArgc_ = int(toolkitArgv_.size());
    toolkitArgv_.push_back(nullptr);  // argv ends with a null pointer, as the system's does
}

QStringList NaCommandLine::files(const QStringList& left) const {
    // What the toolkit left keeps its order: each is found among the toolkit's arguments from
    // where the one before it was found.
    std::vector<int> indices = fileArguments_;
    size_t at = 0;
    for (const QString& l : left) {
        size_t j = at;
        while (j < toolkitArguments_.size() &&
               QFile::decodeName(arguments_[size_t(toolkitArguments_[j])]) != l)
            ++j;
        if (j == toolkitArguments_.size()) continue;  // not one of the command line's
        indices.push_back(toolkitArguments_[j]);
        at = j + 1;
    }
    std::sort(indices.begin(), indices.end());
    QStringList files;
    for (const int i : indices) files.append(QFile::decodeName(arguments_[size_t(i)]));
    return files;
}
