#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <optional>

// Sets an environment variable (or removes it, for nullopt) while it lives, then puts back what
// was there.
class NaEnvironmentValue {
public:
    NaEnvironmentValue(const char* name, const std::optional<QString>& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~NaEnvironmentValue() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    NaEnvironmentValue(const NaEnvironmentValue&) = delete;
    NaEnvironmentValue& operator=(const NaEnvironmentValue&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};
