#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include "figures/NaAppSession.h"

namespace nt {

// Types `path` into a file dialog and presses its button.
inline void acceptFileDialog(QDialog* dialog, const QString& path) {
    EXPECT_TRUE(NaAppSession::acceptFileDialog(dialog, path));
}

}  // namespace nt
