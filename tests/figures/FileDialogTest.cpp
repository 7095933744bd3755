// The file dialog as a user first meets it: ファイル > 開く... starts in the user's own folder
// (the desktop, or the home folder where there is no desktop), never in the folder the program
// was started from, and every text it shows is Japanese.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QStandardPaths>
#include <QTreeView>

#include "figures/NaAppSession.h"

TEST(FileDialog, StartsInTheUsersFolderAndSpeaksJapanese) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString expected = !desktop.isEmpty() && QFileInfo(desktop).isDir()
                                 ? QDir(desktop).absolutePath()
                                 : QDir::homePath();
    ASSERT_NE(QDir(expected).canonicalPath(), QDir::current().canonicalPath())
        << "the test must not start where the user's folder is";

    QString folder;
    QStringList english;
    NaAppSession::onNextDialog([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        folder = dialog->directory().absolutePath();
        // Every text on show: labels, buttons and their tool tips, the type list, the column
        // headers and the type of a folder in the list.
        QStringList texts;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->isVisible()) texts << l->text();
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
            if (b->isVisible()) texts << b->text() << b->toolTip();
        for (QComboBox* c : d->findChildren<QComboBox*>())
            if (c->isVisible() && c->objectName() == QLatin1String("fileTypeCombo"))
                for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
        for (QTreeView* v : d->findChildren<QTreeView*>()) {
            if (!v->isVisible() && !v->header()) continue;
            QAbstractItemModel* m = v->model();
            for (int s = 0; s < m->columnCount(); ++s)
                texts << m->headerData(s, Qt::Horizontal).toString();
        }
        if (auto* model = d->findChild<QFileSystemModel*>())
            for (const QString& path : {QDir::rootPath(), QDir::homePath()})
                texts << model->type(model->index(path));
        for (const QString& t : texts) {
            const QString plain = NaAppSession::plainText(t);
            if (plain.isEmpty()) continue;
            bool latinOnly = true;
            for (QChar ch : plain) latinOnly = latinOnly && ch.unicode() < 0x3000;
            // Letters only and no file pattern: a word left in English.
            if (latinOnly && !plain.contains(QLatin1Char('*')) && !plain.contains(QLatin1Char('/')))
                english << plain;
        }
        NaAppSession::saveArtifact(d->grab().toImage(), QStringLiteral("file_dialog_open.png"));
        ASSERT_TRUE(NaAppSession::clickButton(d, QStringLiteral("キャンセル")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("ファイル"), QStringLiteral("開く..")}));
    NaAppSession::settle();
    EXPECT_EQ(QDir(folder).canonicalPath(), QDir(expected).canonicalPath());
    EXPECT_TRUE(english.isEmpty()) << english.join(QStringLiteral(" | ")).toStdString();
}
