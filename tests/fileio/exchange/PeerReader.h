#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An independent reader of DXF and STL files: assimp's command-line tool (Debian package
// assimp-utils), which triangulates what it reads. Tests that compare with it skip their check
// when it is not installed.
inline QString peerReaderPath() {
    return QStandardPaths::findExecutable(QStringLiteral("assimp"));
}

// The number of faces the independent reader finds in a file; -1 when it read nothing.
inline int peerFaceCount(const QString& path) {
    QProcess run;
    run.start(peerReaderPath(), {QStringLiteral("info"), path});
    if (!run.waitForFinished(60000)) return -1;
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
    const QRegularExpressionMatch faces =
        QRegularExpression(QStringLiteral("\\nFaces:\\s+(\\d+)")).match(out);
    return faces.hasMatch() ? faces.captured(1).toInt() : -1;
}

// Another independent reader of DXF files: the Python library ezdxf (Debian package
// python3-ezdxf). `script` runs with the path of a file holding `bytes` as its argument.
struct EzdxfRun {
    bool available = false;  // false when no Python with ezdxf is installed
    int exitCode = -1;
    QStringList lines;  // what the script printed (UTF-8), without empty lines
    QString errors;
};

inline EzdxfRun runEzdxf(const QByteArray& bytes, const char* script) {
    EzdxfRun result;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                                          {QStringLiteral("/usr/bin")});
    if (python.isEmpty()) return result;
    // The interpreter is not ours: a sanitizer preloaded into the test must not follow it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    probe.waitForFinished(60000);
    if (probe.exitCode() != 0) return result;
    result.available = true;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return result;
    out.write(bytes);
    out.close();
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    run.waitForFinished(60000);
    result.exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.errors = QString::fromUtf8(run.readAllStandardError());
    result.lines = QString::fromUtf8(run.readAllStandardOutput())
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return result;
}
