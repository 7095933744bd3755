#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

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
