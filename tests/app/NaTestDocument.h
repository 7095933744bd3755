#pragma once

#include <QFile>
#include <QStringList>

#include "app/NaDocumentLink.h"

// A small document for the shell's tests: it reads and writes real files (a file "reads" when it
// exists and starts with "VLM") and records what the shell asked of it.
class NaTestDocument : public NaDocumentLink {
public:
    bool modified = false;
    QString path;
    bool failWrites = false;
    QStringList written, read, inserted;

    bool isModified() const override { return modified; }
    QString pathName() const override { return path; }
    void setPathName(const QString& p) override { path = p; }
    bool readFile(const QString& p) override {
        read.append(p);
        QFile f(p);
        return f.open(QIODevice::ReadOnly) && f.read(3) == "VLM";
    }
    bool insertFile(const QString& p) override {
        inserted.append(p);
        return true;
    }
    bool writeFile(const QString& p, QString& error) override {
        QFile f(p);
        if (failWrites || !f.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("書き込みできません: ") + p;
            return false;
        }
        f.write("VLM");
        written.append(p);
        modified = false;
        return true;
    }
};
